#include "output/report_parser.h"

#include "output/report_attributes.h"
#include "output/report_line.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace {

constexpr qint64 maxFileSize = 1024 * 1024;
constexpr double maxLength = 2000.0; // mm, far beyond any paper
constexpr std::size_t maxPages = 100;

using Result = std::optional<QString>; // the fault of one line, if any

struct PaperName {
    QString name;
    QSizeF size;
};

const std::vector<PaperName>& paperNames() {
    static const std::vector<PaperName> names{
        {QStringLiteral("A4"), {210, 297}},         {QStringLiteral("A5"), {148, 210}},
        {QStringLiteral("A3"), {297, 420}},         {QStringLiteral("B5"), {176, 250}},
        {QStringLiteral("Letter"), {215.9, 279.4}}, {QStringLiteral("Legal"), {215.9, 355.6}},
    };
    return names;
}

Result readPage(ReportAttributes& in, ReportPageSetup& page) {
    const QString size = in.text(QStringLiteral("size"), QStringLiteral("A4"));
    const auto paper = std::find_if(paperNames().begin(), paperNames().end(),
                                    [&](const PaperName& p) { return p.name == size; });
    if (paper == paperNames().end()) {
        return QStringLiteral("unknown paper size \"%1\" (use A3, A4, A5, B5, Letter, Legal)")
            .arg(size);
    }
    page.paperSize = paper->size;
    page.landscape = in.choice<bool>(
        QStringLiteral("orientation"),
        {{QStringLiteral("portrait"), false}, {QStringLiteral("landscape"), true}}, false);
    const double all = in.number(QStringLiteral("margin"), 0, 100, 15.0);
    page.margins = QMarginsF(in.number(QStringLiteral("left"), 0, 100, all),
                             in.number(QStringLiteral("top"), 0, 100, all),
                             in.number(QStringLiteral("right"), 0, 100, all),
                             in.number(QStringLiteral("bottom"), 0, 100, all));
    return std::nullopt;
}

void readFrame(ReportAttributes& in, ReportObject& object) {
    object.rect = QRectF(in.number(QStringLiteral("x"), -maxLength, maxLength),
                         in.number(QStringLiteral("y"), -maxLength, maxLength),
                         in.number(QStringLiteral("w"), 0, maxLength),
                         in.number(QStringLiteral("h"), 0, maxLength));
    object.name = in.text(QStringLiteral("name"));
}

void readPen(ReportAttributes& in, ReportObject& object) {
    object.penWidth = in.number(QStringLiteral("pen"), 0, 20, 0.3);
    object.color = in.color(QStringLiteral("color"), Qt::black);
    object.penStyle = in.choice<Qt::PenStyle>(QStringLiteral("style"),
                                              {{QStringLiteral("solid"), Qt::SolidLine},
                                               {QStringLiteral("dash"), Qt::DashLine},
                                               {QStringLiteral("dot"), Qt::DotLine}},
                                              Qt::SolidLine);
}

void readFont(ReportAttributes& in, ReportObject& object) {
    object.font.family = in.text(QStringLiteral("font"), object.font.family);
    object.font.size = in.number(QStringLiteral("size"), 1, 200, object.font.size);
    object.font.bold = in.flag(QStringLiteral("bold"));
    object.font.italic = in.flag(QStringLiteral("italic"));
    object.font.underline = in.flag(QStringLiteral("underline"));
    object.color = in.color(QStringLiteral("color"), Qt::black);
}

void readText(ReportAttributes& in, ReportObject& object) {
    readFrame(in, object);
    readFont(in, object);
    const Qt::Alignment horizontal =
        in.choice<Qt::Alignment>(QStringLiteral("align"),
                                 {{QStringLiteral("left"), Qt::AlignLeft},
                                  {QStringLiteral("center"), Qt::AlignHCenter},
                                  {QStringLiteral("right"), Qt::AlignRight},
                                  {QStringLiteral("justify"), Qt::AlignJustify}},
                                 Qt::AlignLeft);
    const Qt::Alignment vertical =
        in.choice<Qt::Alignment>(QStringLiteral("valign"),
                                 {{QStringLiteral("top"), Qt::AlignTop},
                                  {QStringLiteral("middle"), Qt::AlignVCenter},
                                  {QStringLiteral("bottom"), Qt::AlignBottom}},
                                 Qt::AlignTop);
    object.alignment = horizontal | vertical;
    object.wrap = in.flag(QStringLiteral("wrap"));
}

void readLine(ReportAttributes& in, ReportObject& object) {
    const double x1 = in.number(QStringLiteral("x1"), -maxLength, maxLength);
    const double y1 = in.number(QStringLiteral("y1"), -maxLength, maxLength);
    const double x2 = in.number(QStringLiteral("x2"), -maxLength, maxLength);
    const double y2 = in.number(QStringLiteral("y2"), -maxLength, maxLength);
    object.rect = QRectF(QPointF(x1, y1), QPointF(x2, y2));
    object.name = in.text(QStringLiteral("name"));
    readPen(in, object);
}

void readBox(ReportAttributes& in, ReportObject& object) {
    readFrame(in, object);
    readPen(in, object);
    object.fill = in.optionalColor(QStringLiteral("fill"));
}

void readPicture(ReportAttributes& in, ReportObject& object) {
    readFrame(in, object);
    object.keepAspect = in.flag(QStringLiteral("keepaspect"));
    object.pictureFile = in.text(QStringLiteral("file"));
}

void readBarcode(ReportAttributes& in, ReportObject& object) {
    readFrame(in, object);
    readFont(in, object);
    object.barcodeType = in.choice<BarcodeType>(QStringLiteral("type"),
                                                {{QStringLiteral("code128"), BarcodeType::Code128},
                                                 {QStringLiteral("qrcode"), BarcodeType::QRCode}},
                                                BarcodeType::Code128);
    object.showText = in.flag(QStringLiteral("showtext"));
}

struct ObjectReader {
    QString keyword;
    ReportObjectKind kind;
    void (*read)(ReportAttributes&, ReportObject&);
    bool hasContent;
};

const std::vector<ObjectReader>& objectReaders() {
    static const std::vector<ObjectReader> readers{
        {QStringLiteral("text"), ReportObjectKind::Text, readText, true},
        {QStringLiteral("line"), ReportObjectKind::Line, readLine, false},
        {QStringLiteral("box"), ReportObjectKind::Box, readBox, false},
        {QStringLiteral("picture"), ReportObjectKind::Picture, readPicture, false},
        {QStringLiteral("barcode"), ReportObjectKind::Barcode, readBarcode, true},
    };
    return readers;
}

const ObjectReader* findReader(const QString& keyword) {
    for (const ObjectReader& reader : objectReaders()) {
        if (reader.keyword == keyword) {
            return &reader;
        }
    }
    return nullptr;
}

// Builds the template line by line.
class TemplateBuilder {
public:
    Result addLine(const QString& text, int lineNumber) {
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#')) {
            return std::nullopt;
        }
        ReportTemplateLineSplit split = splitTemplateLine(trimmed);
        if (!split.line) {
            return split.error;
        }
        return addParts(*split.line, lineNumber);
    }

    ReportTemplate take() { return std::move(report_); }

private:
    Result addParts(const ReportTemplateLine& line, int lineNumber) {
        const ObjectReader* reader = findReader(line.keyword);
        const bool isPage = line.keyword == QStringLiteral("page");
        const bool isNewPage = line.keyword == QStringLiteral("newpage");
        if (!reader && !isPage && !isNewPage) {
            return QStringLiteral("unknown keyword \"%1\"").arg(line.keyword);
        }
        if (line.content && !(reader && reader->hasContent)) {
            return QStringLiteral("\"%1\" takes no text after \"|\"").arg(line.keyword);
        }
        ReportAttributes in(line.attributes);
        Result result = isPage ? addPage(in) : isNewPage ? addNewPage() : std::nullopt;
        if (reader) {
            addObject(*reader, line, in, lineNumber);
        }
        in.finish();
        if (!result && !in.error().isEmpty()) {
            result = in.error();
        }
        return result;
    }

    Result addPage(ReportAttributes& in) {
        if (seenObject_ || seenPage_) {
            return QStringLiteral("\"page\" must come once, before every object");
        }
        seenPage_ = true;
        return readPage(in, report_.page);
    }

    Result addNewPage() {
        if (report_.pages.size() >= maxPages) {
            return QStringLiteral("a template has at most %1 pages").arg(maxPages);
        }
        seenObject_ = true;
        report_.pages.emplace_back();
        return std::nullopt;
    }

    void addObject(const ObjectReader& reader, const ReportTemplateLine& line, ReportAttributes& in,
                   int lineNumber) {
        seenObject_ = true;
        ReportObject object;
        object.kind = reader.kind;
        object.line = lineNumber;
        object.content = line.content.value_or(QString());
        reader.read(in, object);
        report_.pages.back().push_back(std::move(object));
    }

    ReportTemplate report_;
    bool seenPage_ = false;
    bool seenObject_ = false;
};

ReportTemplateLoad failure(const QString& file, int line, const QString& message) {
    return {std::nullopt, ReportTemplateError{file, line, message}};
}

} // namespace

QString ReportTemplateError::describe() const {
    if (line <= 0) {
        return QStringLiteral("%1: %2").arg(file, message);
    }
    return QStringLiteral("%1, line %2: %3").arg(file).arg(line).arg(message);
}

ReportTemplateLoad parseTemplate(const QByteArray& utf8, const QString& fileName) {
    QByteArray bytes = utf8;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
    }
    TemplateBuilder builder;
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int lineNumber = static_cast<int>(i + 1);
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder.decode(lines[i]);
        if (decoder.hasError()) {
            return failure(fileName, lineNumber, QStringLiteral("the text is not UTF-8"));
        }
        if (const Result fault = builder.addLine(text, lineNumber)) {
            return failure(fileName, lineNumber, *fault);
        }
    }
    return {builder.take(), std::nullopt};
}

ReportTemplateLoad loadReportTemplate(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) {
        return failure(path, 0, QStringLiteral("the report template does not exist"));
    }
    if (!info.isFile()) {
        return failure(path, 0, QStringLiteral("the report template is not a file"));
    }
    if (info.size() > maxFileSize) {
        return failure(path, 0, QStringLiteral("the report template is larger than 1 MiB"));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return failure(
            path, 0,
            QStringLiteral("the report template cannot be read (%1)").arg(file.errorString()));
    }
    const QByteArray bytes = file.read(maxFileSize + 1);
    if (bytes.size() > maxFileSize) {
        return failure(path, 0, QStringLiteral("the report template is larger than 1 MiB"));
    }
    return parseTemplate(bytes, path);
}

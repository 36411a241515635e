/*
 * Reads template text into a ReportTemplate, one line at a time, and stops at the first fault.
 * LoadReportTemplate checks and reads the file, ParseTemplate decodes each line, and
 * TemplateBuilder splits it and picks a reader by keyword, which moves the attributes into the
 * page setup or a new object. The builder carries the state between lines: the pages so far, and
 * whether a page setup or an object has been seen. A fault drops everything built, so callers get
 * either a whole template or an error.
 */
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
    QString Name;
    QSizeF Size;
};

// Sizes are upright and in millimetres; landscape is kept apart in ReportPageSetup. Names are
// compared with case, so a4 is unknown.
const std::vector<PaperName>& PaperNames() {
    static const std::vector<PaperName> names{
        {QStringLiteral("A4"), {210, 297}},         {QStringLiteral("A5"), {148, 210}},
        {QStringLiteral("A3"), {297, 420}},         {QStringLiteral("B5"), {176, 250}},
        {QStringLiteral("Letter"), {215.9, 279.4}}, {QStringLiteral("Legal"), {215.9, 355.6}},
    };
    return names;
}

Result ReadPage(ReportAttributes& in, ReportPageSetup& page) {
    const QString size = in.Text(QStringLiteral("size"), QStringLiteral("A4"));
    const auto paper = std::find_if(PaperNames().begin(), PaperNames().end(),
                                    [&](const PaperName& p) { return p.Name == size; });
    // Returning here leaves the other attributes unread, and AddParts reports this fault ahead of
    // any that the attributes hold.
    if (paper == PaperNames().end()) {
        return QStringLiteral("unknown paper size \"%1\" (use A3, A4, A5, B5, Letter, Legal)")
            .arg(size);
    }
    page.PaperSize = paper->Size;
    page.Landscape = in.Choice<bool>(
        QStringLiteral("orientation"),
        {{QStringLiteral("portrait"), false}, {QStringLiteral("landscape"), true}}, false);
    // This is the fallback for all four sides: margin=10 left=20 gives 20 on the left and 10
    // elsewhere, and without any of these attributes each side is 15.
    const double all = in.Number(QStringLiteral("margin"), 0, 100, 15.0);
    page.Margins = QMarginsF(in.Number(QStringLiteral("left"), 0, 100, all),
                             in.Number(QStringLiteral("top"), 0, 100, all),
                             in.Number(QStringLiteral("right"), 0, 100, all),
                             in.Number(QStringLiteral("bottom"), 0, 100, all));
    return std::nullopt;
}

void ReadFrame(ReportAttributes& in, ReportObject& object) {
    // x and y may be negative, since they count from the corner inside the margins and an object
    // may reach into them; w and h may not.
    object.Rect = QRectF(in.Number(QStringLiteral("x"), -maxLength, maxLength),
                         in.Number(QStringLiteral("y"), -maxLength, maxLength),
                         in.Number(QStringLiteral("w"), 0, maxLength),
                         in.Number(QStringLiteral("h"), 0, maxLength));
    object.Name = in.Text(QStringLiteral("name"));
}

void ReadPen(ReportAttributes& in, ReportObject& object) {
    // pen=0 is allowed and draws no outline, as PenOf turns it into NoPen.
    object.PenWidth = in.Number(QStringLiteral("pen"), 0, 20, 0.3);
    object.Color = in.Color(QStringLiteral("color"), Qt::black);
    object.PenStyle = in.Choice<Qt::PenStyle>(QStringLiteral("style"),
                                              {{QStringLiteral("solid"), Qt::SolidLine},
                                               {QStringLiteral("dash"), Qt::DashLine},
                                               {QStringLiteral("dot"), Qt::DotLine}},
                                              Qt::SolidLine);
}

void ReadFont(ReportAttributes& in, ReportObject& object) {
    // The values already in object.Font serve as fallbacks, so the default family and size are not
    // decided here.
    object.Font.Family = in.Text(QStringLiteral("font"), object.Font.Family);
    object.Font.Size = in.Number(QStringLiteral("size"), 1, 200, object.Font.Size);
    object.Font.Bold = in.Flag(QStringLiteral("bold"));
    object.Font.Italic = in.Flag(QStringLiteral("italic"));
    object.Font.Underline = in.Flag(QStringLiteral("underline"));
    object.Color = in.Color(QStringLiteral("color"), Qt::black);
}

void ReadText(ReportAttributes& in, ReportObject& object) {
    ReadFrame(in, object);
    ReadFont(in, object);
    const Qt::Alignment horizontal =
        in.Choice<Qt::Alignment>(QStringLiteral("align"),
                                 {{QStringLiteral("left"), Qt::AlignLeft},
                                  {QStringLiteral("center"), Qt::AlignHCenter},
                                  {QStringLiteral("right"), Qt::AlignRight},
                                  {QStringLiteral("justify"), Qt::AlignJustify}},
                                 Qt::AlignLeft);
    const Qt::Alignment vertical =
        in.Choice<Qt::Alignment>(QStringLiteral("valign"),
                                 {{QStringLiteral("top"), Qt::AlignTop},
                                  {QStringLiteral("middle"), Qt::AlignVCenter},
                                  {QStringLiteral("bottom"), Qt::AlignBottom}},
                                 Qt::AlignTop);
    object.Alignment = horizontal | vertical;
    object.Wrap = in.Flag(QStringLiteral("wrap"));
    object.Shrink = in.Flag(QStringLiteral("shrink"));
}

void ReadLine(ReportAttributes& in, ReportObject& object) {
    const double x1 = in.Number(QStringLiteral("x1"), -maxLength, maxLength);
    const double y1 = in.Number(QStringLiteral("y1"), -maxLength, maxLength);
    const double x2 = in.Number(QStringLiteral("x2"), -maxLength, maxLength);
    const double y2 = in.Number(QStringLiteral("y2"), -maxLength, maxLength);
    // The two corners are not put in order, because the direction matters: (50, 10) to (20, 40)
    // gives width -30 and height 30, and drawing from topLeft to bottomRight still joins the two
    // points. Normalizing the rectangle would draw the other diagonal.
    object.Rect = QRectF(QPointF(x1, y1), QPointF(x2, y2));
    object.Name = in.Text(QStringLiteral("name"));
    ReadPen(in, object);
}

void ReadBox(ReportAttributes& in, ReportObject& object) {
    ReadFrame(in, object);
    ReadPen(in, object);
    object.Fill = in.OptionalColor(QStringLiteral("fill"));
}

void ReadPicture(ReportAttributes& in, ReportObject& object) {
    ReadFrame(in, object);
    object.KeepAspect = in.Flag(QStringLiteral("keepaspect"));
    // Just the name is stored. The image is read in PrepareObject, so a missing file is no
    // template fault and a handler can still change the name.
    object.PictureFile = in.Text(QStringLiteral("file"));
}

void ReadBarcode(ReportAttributes& in, ReportObject& object) {
    ReadFrame(in, object);
    ReadFont(in, object);
    object.Barcode = in.Choice<BarcodeType>(QStringLiteral("type"),
                                            {{QStringLiteral("code128"), BarcodeType::Code128},
                                             {QStringLiteral("qrcode"), BarcodeType::QRCode}},
                                            BarcodeType::Code128);
    object.ShowText = in.Flag(QStringLiteral("showtext"));
}

// Ties a keyword to its kind and reader. HasContent allows text after the bar but does not demand
// it. A new kind also needs a case in PrepareObject and in PaintObject.
struct ObjectReader {
    QString Keyword;
    ReportObjectKind Kind;
    void (*Read)(ReportAttributes&, ReportObject&);
    bool HasContent;
};

const std::vector<ObjectReader>& ObjectReaders() {
    // The table is built once and does not change afterwards, so the pointers that FindReader
    // hands out stay valid.
    static const std::vector<ObjectReader> readers{
        {QStringLiteral("text"), ReportObjectKind::Text, ReadText, true},
        {QStringLiteral("line"), ReportObjectKind::Line, ReadLine, false},
        {QStringLiteral("box"), ReportObjectKind::Box, ReadBox, false},
        {QStringLiteral("picture"), ReportObjectKind::Picture, ReadPicture, false},
        {QStringLiteral("barcode"), ReportObjectKind::Barcode, ReadBarcode, true},
    };
    return readers;
}

const ObjectReader* FindReader(const QString& keyword) {
    for (const ObjectReader& reader : ObjectReaders()) {
        if (reader.Keyword == keyword) {
            return &reader;
        }
    }
    return nullptr;
}

// Builds the template line by line.
class TemplateBuilder {
public:
    Result AddLine(const QString& text, int lineNumber) {
        // Trimming also removes the carriage return that splitting at \n leaves in files with
        // Windows line ends. A # opens a comment only as the first character, so color=#ff0000 is
        // not cut.
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#')) {
            return std::nullopt;
        }
        ReportTemplateLineSplit split = SplitTemplateLine(trimmed);
        if (!split.Value) {
            return split.Error;
        }
        return AddParts(*split.Value, lineNumber);
    }

    // Moves the template out, so it is meant to be called once, after the last line.
    ReportTemplate Take() { return std::move(Report); }

private:
    Result AddParts(const ReportTemplateLine& line, int lineNumber) {
        const ObjectReader* reader = FindReader(line.Keyword);
        const bool isPage = line.Keyword == QStringLiteral("page");
        const bool isNewPage = line.Keyword == QStringLiteral("newpage");
        if (!reader && !isPage && !isNewPage) {
            return QStringLiteral("unknown keyword \"%1\"").arg(line.Keyword);
        }
        // Even an empty text counts as content, so a box line that ends in a bar is refused.
        if (line.Content && !(reader && reader->HasContent)) {
            return QStringLiteral("\"%1\" takes no text after \"|\"").arg(line.Keyword);
        }
        ReportAttributes in(line.Attributes);
        // The attributes are read before Finish and Error are called, and a fault from the page
        // rules comes ahead of one from the attributes. An object with bad attributes is still
        // added; ParseTemplate then drops the whole builder.
        Result result = isPage ? AddPage(in) : isNewPage ? AddNewPage() : std::nullopt;
        if (reader) {
            AddObject(*reader, line, in, lineNumber);
        }
        in.Finish(line.Keyword);
        if (!result && !in.Error().isEmpty()) {
            result = in.Error();
        }
        return result;
    }

    Result AddPage(ReportAttributes& in) {
        if (SeenObject || SeenPage) {
            return QStringLiteral("\"page\" must come once, before every object");
        }
        SeenPage = true;
        return ReadPage(in, Report.Page);
    }

    Result AddNewPage() {
        if (Report.Pages.size() >= maxPages) {
            return QStringLiteral("a template has at most %1 pages").arg(maxPages);
        }
        // A page break counts as an object here, so a page line after it is refused.
        SeenObject = true;
        Report.Pages.emplace_back();
        return std::nullopt;
    }

    void AddObject(const ObjectReader& reader, const ReportTemplateLine& line, ReportAttributes& in,
                   int lineNumber) {
        SeenObject = true;
        ReportObject object;
        object.Kind = reader.Kind;
        object.Line = lineNumber;
        object.Content = line.Content.value_or(QString());
        reader.Read(in, object);
        // Objects go to the last page, so Pages must hold one before the first object line.
        Report.Pages.back().push_back(std::move(object));
    }

    ReportTemplate Report;
    bool SeenPage = false;
    bool SeenObject = false;
};

ReportTemplateLoad Failure(const QString& file, int line, const QString& message) {
    return {std::nullopt, ReportTemplateError{file, line, message}};
}

} // namespace

QString ReportTemplateError::Describe() const {
    if (Line <= 0) {
        return QStringLiteral("%1: %2").arg(File, Message);
    }
    return QStringLiteral("%1, line %2: %3").arg(File).arg(Line).arg(Message);
}

ReportTemplateLoad ParseTemplate(const QByteArray& utf8, const QString& fileName) {
    QByteArray bytes = utf8;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
    }
    TemplateBuilder builder;
    // Splitting the bytes first works because in UTF-8 the byte of \n does not occur inside a
    // longer character, and it lets a decoding fault name its line. Empty input gives one empty
    // line, which is skipped, so it loads as a template without objects.
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int lineNumber = static_cast<int>(i + 1);
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // decode does its work when its result becomes a QString, so the type must be written out
        // and hasError called afterwards. Stateless makes a character cut off at the line end an
        // error instead of waiting for more bytes.
        const QString text = decoder.decode(lines[i]);
        if (decoder.hasError()) {
            return Failure(fileName, lineNumber, QStringLiteral("the text is not UTF-8"));
        }
        if (const Result fault = builder.AddLine(text, lineNumber)) {
            return Failure(fileName, lineNumber, *fault);
        }
    }
    return {builder.Take(), std::nullopt};
}

ReportTemplateLoad LoadReportTemplate(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) {
        return Failure(path, 0, QStringLiteral("the report template does not exist"));
    }
    if (!info.isFile()) {
        return Failure(path, 0, QStringLiteral("the report template is not a file"));
    }
    if (info.size() > maxFileSize) {
        return Failure(path, 0, QStringLiteral("the report template is larger than 1 MiB"));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return Failure(
            path, 0,
            QStringLiteral("the report template cannot be read (%1)").arg(file.errorString()));
    }
    // One byte more than the limit is requested, so a file that grew after the size check is still
    // caught.
    const QByteArray bytes = file.read(maxFileSize + 1);
    if (bytes.size() > maxFileSize) {
        return Failure(path, 0, QStringLiteral("the report template is larger than 1 MiB"));
    }
    return ParseTemplate(bytes, path);
}

#include "output/report_engine.h"

#include "output/report_painter.h"
#include "output/report_parser.h"
#include "output/report_preview.h"

#include <QImageReader>

namespace {

QImage readPicture(const QString& file) {
    if (file.isEmpty()) {
        return {};
    }
    QImageReader reader(file);
    reader.setAutoTransform(true);
    return reader.read(); // a null image when the file is missing or broken
}

TPreparedObject prepareObject(const TReportObject& source, const TGetValue& getValue,
                              const TEnterRect& enterRect) {
    TPreparedObject prepared{source, {}, {}, std::nullopt};
    if (enterRect) {
        enterRect(prepared.object);
    }
    const TReportObject& object = prepared.object;
    if (!object.visible) {
        return prepared;
    }
    switch (object.kind) {
    case TReportObjectKind::Text:
        prepared.text = fillVariables(object.content, getValue);
        break;
    case TReportObjectKind::Barcode:
        prepared.text = fillVariables(object.content, getValue);
        prepared.symbol = encodeSymbol(object.barcodeType, prepared.text.toUtf8()).symbol;
        break;
    case TReportObjectKind::Picture:
        prepared.picture =
            object.picture.isNull() ? readPicture(object.pictureFile) : object.picture;
        break;
    case TReportObjectKind::Line:
    case TReportObjectKind::Box:
        break;
    }
    return prepared;
}

} // namespace

TPreparedReport prepareReport(const TReportTemplate& report, const TGetValue& getValue,
                              const TEnterRect& enterRect) {
    TPreparedReport prepared{report.page, {}};
    for (const auto& page : report.pages) {
        auto& preparedPage = prepared.pages.emplace_back();
        for (const TReportObject& object : page) {
            preparedPage.push_back(prepareObject(object, getValue, enterRect));
        }
    }
    return prepared;
}

std::optional<TTemplateError> TReport::loadFromFile(const QString& path) {
    TTemplateLoad load = loadReportTemplate(path);
    template_ = std::move(load.report);
    prepared_ = {};
    return load.error;
}

void TReport::setTemplate(TReportTemplate report) {
    template_ = std::move(report);
    prepared_ = {};
}

bool TReport::prepare() {
    if (!template_) {
        return false;
    }
    prepared_ = prepareReport(*template_, getValue_, enterRect_);
    return true;
}

std::optional<QString> TReport::exportPdf(const QString& path) const {
    return writeReportPdf(prepared_, path);
}

bool TReport::showPreview(QWidget* parent) {
    if (!prepare()) {
        return false;
    }
    TReportPreview preview(prepared_, parent);
    preview.exec();
    return true;
}

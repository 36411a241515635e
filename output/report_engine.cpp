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

PreparedObject prepareObject(const ReportObject& source, const GetValueHandler& getValue,
                             const EnterRectHandler& enterRect) {
    PreparedObject prepared{source, {}, {}, std::nullopt};
    if (enterRect) {
        enterRect(prepared.object);
    }
    const ReportObject& object = prepared.object;
    if (!object.visible) {
        return prepared;
    }
    switch (object.kind) {
    case ReportObjectKind::Text:
        prepared.text = fillVariables(object.content, getValue);
        break;
    case ReportObjectKind::Barcode:
        prepared.text = fillVariables(object.content, getValue);
        prepared.symbol = encodeSymbol(object.barcodeType, prepared.text.toUtf8()).symbol;
        break;
    case ReportObjectKind::Picture:
        prepared.picture =
            object.picture.isNull() ? readPicture(object.pictureFile) : object.picture;
        break;
    case ReportObjectKind::Line:
    case ReportObjectKind::Box:
        break;
    }
    return prepared;
}

} // namespace

PreparedReport prepareReport(const ReportTemplate& report, const GetValueHandler& getValue,
                             const EnterRectHandler& enterRect) {
    PreparedReport prepared{report.page, {}};
    for (const auto& page : report.pages) {
        auto& preparedPage = prepared.pages.emplace_back();
        for (const ReportObject& object : page) {
            preparedPage.push_back(prepareObject(object, getValue, enterRect));
        }
    }
    return prepared;
}

std::optional<ReportTemplateError> Report::loadFromFile(const QString& path) {
    ReportTemplateLoad load = loadReportTemplate(path);
    template_ = std::move(load.report);
    prepared_ = {};
    return load.error;
}

void Report::setTemplate(ReportTemplate report) {
    template_ = std::move(report);
    prepared_ = {};
}

bool Report::prepare() {
    if (!template_) {
        return false;
    }
    prepared_ = prepareReport(*template_, getValue_, enterRect_);
    return true;
}

std::optional<QString> Report::exportPdf(const QString& path) const {
    return writeReportPdf(prepared_, path);
}

bool Report::showPreview(QWidget* parent) {
    if (!prepare()) {
        return false;
    }
    ReportPreview preview(prepared_, parent);
    preview.exec();
    return true;
}

/*
 * Turns a template into pages ready to draw, and gives a window one object to load, prepare,
 * export and preview them. PrepareReport walks the pages and PrepareObject fills a copy of each
 * object, so the same template can be prepared again with other answers. Report keeps the template
 * beside the latest prepared pages: a new template empties the pages, Prepare fills them, and
 * ExportPdf writes whatever they hold, so Prepare must come first.
 */
#include "output/report_engine.h"

#include "output/report_painter.h"
#include "output/report_parser.h"
#include "output/report_preview.h"

#include <QImageReader>

namespace {

QImage ReadPicture(const QString& file) {
    if (file.isEmpty()) {
        return {};
    }
    QImageReader reader(file);
    // Applies the orientation stored in the picture's metadata, as cameras write it.
    reader.setAutoTransform(true);
    return reader.read(); // a null image when the file is missing or broken
}

PreparedObject PrepareObject(const ReportObject& source, const GetValueHandler& getValue,
                             const EnterRectHandler& enterRect) {
    // The handler gets this copy before anything is filled, so its changes to visibility or
    // picture file take effect below and leave the template as it was.
    PreparedObject prepared{source, {}, {}, {}, std::nullopt};
    if (enterRect) {
        enterRect(prepared.Object);
    }
    const ReportObject& object = prepared.Object;
    // A hidden object keeps its place in the page, but no values are asked for it.
    if (!object.Visible) {
        return prepared;
    }
    switch (object.Kind) {
    case ReportObjectKind::Text: {
        FilledText filled = FillVariablesWithPlaces(object.Content, getValue);
        prepared.Text = std::move(filled.Text);
        prepared.Values = std::move(filled.Values);
        break;
    }
    case ReportObjectKind::Barcode:
        prepared.Text = FillVariables(object.Content, getValue);
        prepared.Symbol = EncodeSymbol(object.Barcode, prepared.Text.toUtf8()).Value;
        break;
    case ReportObjectKind::Picture:
        // An image already set in the object wins over its file name.
        prepared.Picture =
            object.Picture.isNull() ? ReadPicture(object.PictureFile) : object.Picture;
        break;
    case ReportObjectKind::Line:
    case ReportObjectKind::Box:
        break;
    }
    return prepared;
}

} // namespace

PreparedReport PrepareReport(const ReportTemplate& report, const GetValueHandler& getValue,
                             const EnterRectHandler& enterRect) {
    PreparedReport prepared{report.Page, {}};
    for (const auto& page : report.Pages) {
        auto& preparedPage = prepared.Pages.emplace_back();
        for (const ReportObject& object : page) {
            preparedPage.push_back(PrepareObject(object, getValue, enterRect));
        }
    }
    return prepared;
}

std::optional<ReportTemplateError> Report::LoadFromFile(const QString& path) {
    ReportTemplateLoad load = LoadReportTemplate(path);
    Template = std::move(load.Report);
    // Pages made from the earlier template are dropped even when loading fails.
    PreparedPages = {};
    return load.Error;
}

void Report::SetTemplate(ReportTemplate report) {
    Template = std::move(report);
    PreparedPages = {};
}

bool Report::Prepare() {
    if (!Template) {
        return false;
    }
    PreparedPages = PrepareReport(*Template, GetValue, EnterRect);
    return true;
}

std::optional<QString> Report::ExportPdf(const QString& path) const {
    return WriteReportPdf(PreparedPages, path);
}

bool Report::ShowPreview(QWidget* parent) {
    if (!Prepare()) {
        return false;
    }
    ReportPreview preview(PreparedPages, parent);
    preview.exec();
    return true;
}

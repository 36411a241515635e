#pragma once

#include "output/report_template.h"

#include <QByteArray>
#include <QString>

// Reads a report template from its file. Any fault (a file that cannot be
// read, an unknown keyword, a bad number...) gives an error with the file
// name and the line, never an exception.
ReportTemplateLoad LoadReportTemplate(const QString& path);

// The same for template text already in memory; `fileName` names it in errors.
ReportTemplateLoad ParseTemplate(const QByteArray& utf8, const QString& fileName);

/*
 * Names one fixed subfolder of Qt's per-user runtime location and does not create it.
 */
#include "reading/runtime_folder.h"

#include <QStandardPaths>

std::filesystem::path ProgramRuntimeFolder() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return std::filesystem::path(runtime.toStdString()) / "koraven";
}

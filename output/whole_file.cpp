#include "output/whole_file.h"

#include <QSaveFile>

// The bytes usually fit in the device's buffer and reach the disk only when
// it is flushed, and commit() reports success even when that flush fails
// (the file then appears empty or cut). So the flush is checked first.
std::optional<QString> WriteWholeFile(const QString& path, std::string_view bytes) {
    QSaveFile file(path);
    const auto size = static_cast<qint64>(bytes.size());
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), size) != size ||
        !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit()) {
        return file.errorString();
    }
    return std::nullopt;
}

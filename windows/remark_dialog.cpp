#include "windows/remark_dialog.h"

#include <QInputDialog>

std::optional<QString> AskForRemark(QWidget* parent, const QString& remark) {
    QInputDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("RemarkDialog"));
    dialog.setWindowTitle(QStringLiteral("แก้ไขหมายเหตุ"));
    dialog.setLabelText(QStringLiteral("ระบุข้อความที่ต้องการพิมพ์ลงในภาพ"));
    dialog.setTextValue(remark);
    dialog.setOkButtonText(QStringLiteral("ตกลง"));
    dialog.setCancelButtonText(QStringLiteral("ยกเลิก"));
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.textValue();
}

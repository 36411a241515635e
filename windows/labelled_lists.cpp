#include "windows/labelled_lists.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>

#include <mutex>

namespace {

// A drop-down list as Qt presents it (its pop-up list and edit line as
// children, the pop-up as its action), named by its label.
class LabelledList : public QAccessibleWidget {
public:
    explicit LabelledList(QComboBox* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) {
            return Entry();
        }
        const QString text = QAccessibleWidget::text(kind);
        return kind == QAccessible::Name && text.isEmpty() ? Entry() : text;
    }

    int childCount() const override { return List()->isEditable() ? 2 : 1; }

    QAccessibleInterface* child(int index) const override {
        if (index == 0) {
            return QAccessible::queryAccessibleInterface(List()->view());
        }
        if (index == 1 && List()->isEditable()) {
            return QAccessible::queryAccessibleInterface(List()->lineEdit());
        }
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child->object() == List()->view()) {
            return 0;
        }
        return List()->isEditable() && child->object() == List()->lineEdit() ? 1 : -1;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

    void doAction(const QString& action) override {
        if (action != showMenuAction() && action != pressAction()) {
            return;
        }
        if (List()->view()->isVisible()) {
            List()->hidePopup();
        } else {
            List()->showPopup();
        }
    }

private:
    QComboBox* List() const { return static_cast<QComboBox*>(object()); }

    QString Entry() const {
        return List()->isEditable() ? List()->lineEdit()->text() : List()->currentText();
    }
};

QAccessibleInterface* LabelledListFor(const QString& /*className*/, QObject* object) {
    auto* list = qobject_cast<QComboBox*>(object);
    return list != nullptr ? new LabelledList(list) : nullptr;
}

} // namespace

void NameListsByTheirLabels() {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(LabelledListFor); });
}

#include "fillform/list_keys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QListWidget>

#include <utility>

namespace {

// The keypad's arrows and Enter count as the others.
Qt::KeyboardModifiers Modifiers(const QKeyEvent& key) {
    return key.modifiers() & ~Qt::KeypadModifier;
}

class ListKeyFilter : public QObject {
public:
    ListKeyFilter(QListWidget* list, ListKeyActions actions)
        : QObject(list), List(list), Actions(std::move(actions)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn && Actions.FocusArrived) {
            Actions.FocusArrived();
        }
        if (event->type() == QEvent::KeyPress) {
            return KeyPressed(static_cast<const QKeyEvent&>(*event));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool KeyPressed(const QKeyEvent& key) {
        const std::function<void()> action = ActionFor(key);
        if (!action || List->currentRow() < 0) {
            return false;
        }
        List->setCurrentRow(List->currentRow());
        action();
        return true;
    }

    std::function<void()> ActionFor(const QKeyEvent& key) const {
        const Qt::KeyboardModifiers modifiers = Modifiers(key);
        const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
        if (enter && modifiers == Qt::NoModifier) {
            return Actions.Enter;
        }
        if (key.key() == Qt::Key_Delete && modifiers == Qt::NoModifier) {
            return Actions.Delete;
        }
        const bool up = key.key() == Qt::Key_Up;
        if ((up || key.key() == Qt::Key_Down) && modifiers == Qt::ControlModifier && Actions.Move) {
            return [this, up] { Actions.Move(up ? -1 : 1); };
        }
        return {};
    }

    QListWidget* List;
    ListKeyActions Actions;
};

} // namespace

void SetListKeyActions(QListWidget* list, ListKeyActions actions) {
    list->installEventFilter(new ListKeyFilter(list, std::move(actions)));
}

#pragma once

#include <functional>

class QListWidget;

// What the keyboard does in one of the designer's lists, beside moving the
// current row as every list does. Enter, Delete and Ctrl+Up / Ctrl+Down act
// on the current row, which they select first, as a click would; a key whose
// action is left empty stays the list's own.
struct ListKeyActions {
    std::function<void()> FocusArrived{};
    std::function<void()> Enter{};
    std::function<void()> Delete{};
    std::function<void(int step)> Move{}; // -1 up, +1 down
};

// Gives the list these actions for as long as it lives.
void SetListKeyActions(QListWidget* list, ListKeyActions actions);

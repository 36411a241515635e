#pragma once

#include <QIcon>

// A filled navy arrow head pointing up, left, right or down, for
// the designer's arrow buttons.
enum class ArrowDirection { Up, Left, Right, Down };

QIcon ArrowIcon(ArrowDirection direction);

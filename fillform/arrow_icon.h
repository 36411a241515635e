#pragma once

#include <QIcon>

// A filled arrow head pointing up, left, right or down, drawn for the
// designer's arrow buttons.
enum class ArrowDirection { Up, Left, Right, Down };

QIcon arrowIcon(ArrowDirection direction);

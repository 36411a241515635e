#pragma once

#include <QIcon>

// A filled arrow head pointing up, left, right or down (resources/pictures/arrow.svg, turned), for
// the designer's arrow buttons.
enum class ArrowDirection { Up, Left, Right, Down };

QIcon ArrowIcon(ArrowDirection direction);

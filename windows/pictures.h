#pragma once

#include <QIcon>
#include <QPixmap>

// The program's own pictures, SVG files of resources/pictures.

// A picture by its file name without ".svg", drawn at that size in the
// desktop's device pixels.
QPixmap Picture(const char* name, int width, int height);

// A square picture as an icon, drawn at 1x and 2x: sharp on every screen of
// the desktop, scaled or not.
QIcon IconOf(const char* name, int size);

// The toolbar picture of an image index: 0 manual, 1 automatic, 2 Fill
// Form, 4 auto-save, 10 print, 12 options, 14 photo, 20 about.
QIcon ToolbarImage(int index);
// The card picture of the read button.
QIcon ReadButtonImage();
// The window's and the tray's icon.
QIcon ProgramIcon();

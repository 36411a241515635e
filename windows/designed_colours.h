#pragma once

class QWidget;

// Draws the widget and its children on the light colours its own text
// colours were chosen for (maroon, navy, red on the window's grey), whatever
// the desktop's theme: on a dark theme they would be dark on dark.
void KeepDesignedColours(QWidget& widget);

#pragma once

#include <QWidget>

#include <string>

// What the X server and its window manager know of a top-level window.

// The title that the window manager shows (_NET_WM_NAME), empty when unset.
std::string XWindowTitle(const QWidget& window);

// Whether the window manager lists the window among its clients and does not
// keep it out of the task bar.
bool XWindowInTaskBar(const QWidget& window);

#pragma once

#include <QIcon>
#include <QPixmap>

// The pictures of the splash screen, the about dialog and the options dialog,
// drawn by the program from its own SVG text.

// The splash screen's background, 592 × 242.
QPixmap SplashBackground();
// The card picture in the lower half of the splash screen, 120 × 63.
QPixmap SplashEmblem();
// The background of the about dialog's support page.
QPixmap AboutBackground(int width, int height);
// The two small pictures of the support page: a heart and a letter, 40 × 40.
QPixmap SupportPicture();
QPixmap ContactPicture();
// The window icons of the options and the about dialog.
QIcon OptionsIcon();
QIcon AboutIcon();

#include "windows/dialog_pictures.h"

#include "windows/pictures.h"

QPixmap SplashBackground() {
    return Picture("splash_background", 592, 242);
}

QPixmap SplashEmblem() {
    return Picture("card", 120, 63);
}

QPixmap AboutBackground(int width, int height) {
    return Picture("about_background", width, height);
}

QPixmap SupportPicture() {
    return Picture("heart", 40, 40);
}

QPixmap ContactPicture() {
    return Picture("letter", 40, 40);
}

QIcon OptionsIcon() {
    return IconOf("gear", 32);
}

QIcon AboutIcon() {
    return IconOf("info", 32);
}

// A window that accepts pictures: on Ctrl+V it prints the size of the picture
// on the clipboard and a checksum of its pixels, "WIDTHxHEIGHT CHECKSUM", or
// "none" when the clipboard holds no picture.
#include "tests/support/image_checksum.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QWidget>

#include <cstdio>

namespace {

class PasteTarget : public QWidget {
protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (!event->matches(QKeySequence::Paste)) {
            QWidget::keyPressEvent(event);
            return;
        }
        const QImage image = QApplication::clipboard()->image();
        if (image.isNull()) {
            std::printf("none\n");
        } else {
            std::printf("%dx%d %llu\n", image.width(), image.height(),
                        static_cast<unsigned long long>(ImageChecksum(image)));
        }
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    PasteTarget window;
    window.setWindowTitle(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("target"));
    window.resize(200, 150);
    window.show();
    return app.exec();
}

#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("KORAVEN Professional");
    QLabel window("KORAVEN");
    window.setWindowTitle("KORAVEN Professional");
    window.resize(710, 599);
    window.show();
    return QApplication::exec();
}

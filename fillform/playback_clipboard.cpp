#include "fillform/playback_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

// Clipboard content that notes when a program fetches it. The clipboard owns
// and deletes it, so the note lives in a flag that both share.
class ServedMimeData : public QMimeData {
public:
    explicit ServedMimeData(std::shared_ptr<bool> served) : Served(std::move(served)) {}

protected:
    QVariant retrieveData(const QString& format, QMetaType type) const override {
        *Served = true;
        return QMimeData::retrieveData(format, type);
    }

private:
    std::shared_ptr<bool> Served;
};

} // namespace

void SystemClipboard::SetText(const QString& text) {
    Served = std::make_shared<bool>(false);
    auto* data = new ServedMimeData(Served);
    data->setText(text);
    QGuiApplication::clipboard()->setMimeData(data);
}

void SystemClipboard::SetImage(const QImage& image) {
    Served = std::make_shared<bool>(false);
    auto* data = new ServedMimeData(Served);
    data->setImageData(image);
    QGuiApplication::clipboard()->setMimeData(data);
}

void SystemClipboard::Clear() {
    QGuiApplication::clipboard()->clear();
}

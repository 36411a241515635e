#pragma once

#include <QImage>
#include <QString>

#include <memory>

// The clipboard as keystroke playback uses it.
class PlaybackClipboard {
public:
    virtual ~PlaybackClipboard() = default;
    virtual void SetText(const QString& text) = 0;
    virtual void SetImage(const QImage& image) = 0;
    virtual void Clear() = 0;
    // Whether another program has fetched what was set last.
    virtual bool PasteServed() const = 0;
};

// The system clipboard (QGuiApplication::clipboard()). On X11 this program
// owns the clipboard while it holds something and serves each paste itself,
// from its event loop.
class SystemClipboard : public PlaybackClipboard {
public:
    void SetText(const QString& text) override;
    void SetImage(const QImage& image) override;
    void Clear() override;
    bool PasteServed() const override { return *Served; }

private:
    std::shared_ptr<bool> Served = std::make_shared<bool>(false);
};

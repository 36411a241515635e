#pragma once

#include <QImage>
#include <QString>

#include <memory>

// The clipboard as keystroke playback uses it.
class PlaybackClipboard {
public:
    virtual ~PlaybackClipboard() = default;
    virtual void setText(const QString& text) = 0;
    virtual void setImage(const QImage& image) = 0;
    virtual void clear() = 0;
    // Whether another program has fetched what was set last.
    virtual bool pasteServed() const = 0;
};

// The system clipboard (QGuiApplication::clipboard()). On X11 this program
// owns the clipboard while it holds something and serves each paste itself,
// from its event loop.
class SystemClipboard : public PlaybackClipboard {
public:
    void setText(const QString& text) override;
    void setImage(const QImage& image) override;
    void clear() override;
    bool pasteServed() const override { return *Served; }

private:
    std::shared_ptr<bool> Served = std::make_shared<bool>(false);
};

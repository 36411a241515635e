#pragma once

#include "card/card_record.h"
#include "card/field_text.h"
#include "fillform/event_loop_wait.h"
#include "fillform/key_sender.h"
#include "fillform/playback_clipboard.h"

#include <QImage>

#include <functional>
#include <string>
#include <string_view>

// Waits the given number of milliseconds.
using PlaybackWait = std::function<void(int milliseconds)>;

// The photograph as playback sees it.
struct PlaybackPhoto {
    bool ReadPhoto = false; // the photo toggle btReadPic was down at the read
    QImage Picture;         // the photo of the read, decoded; null when none
};

// Types Fill Form templates into the window that has the keyboard focus:
// field values and the photo through the clipboard and Ctrl+V, key tokens as
// key presses.
class TemplatePlayer {
public:
    TemplatePlayer(KeySender& keys, PlaybackClipboard& clipboard,
                   PlaybackWait wait = WaitServingEvents);

    // Types the template (its stored text) for the card under the styles.
    // An empty template does nothing at all. Returns false, sending nothing,
    // while a playback of this player is still running: its waits run the
    // event loop, where another read can try to start one.
    bool playTemplate(std::string_view templateText, const ThaiNationalID& card,
                      const OutputStyles& styles, const PlaybackPhoto& photo);

    // One UTF-8 text through the clipboard and Ctrl+V; the empty text too.
    void pasteText(const std::string& text);

    // The picture through the clipboard and Ctrl+V; a null picture sends
    // nothing.
    void pastePhoto(const QImage& photo);

    // 1 Up, 2 Left, 3 Right, 4 Down; any other number sends nothing.
    void pressArrow(int direction);

    bool IsPlaying() const { return Playing; }

private:
    void PlayItem(const std::string& item, const ThaiNationalID& card, const OutputStyles& styles,
                  const PlaybackPhoto& photo);
    void PasteClipboard();

    KeySender& Keys;
    PlaybackClipboard& Clipboard;
    PlaybackWait Wait;
    bool Playing = false;
};

/*
 * Plays a template item by item: splitTemplate cuts the text, PlayItem sorts each piece, and
 * values go out through the clipboard while tokens become key presses. Each paste follows one
 * fixed order of fill, wait, Ctrl+V, wait and clear, so the items reach the target in template
 * order. The waits may run other code, which is why Playing guards the whole run.
 */
#include "fillform/template_player.h"

#include "settings/template_items.h"

#include <optional>
#include <utility>

namespace {

constexpr int kClipboardWaitMs = 100;
// A target slowed down by a busy machine may fetch a paste later than the
// wait after Ctrl+V; the content stays until it is fetched, this long at
// most, so that no field receives the next field's value.
constexpr int kLateFetchLimitMs = 500;
constexpr int kLateFetchStepMs = 10;

std::optional<VirtualKey> KeyOfToken(std::string_view token) {
    if (token == "[TAB]") {
        return VirtualKey::Tab;
    }
    if (token == "[CRLF]") {
        return VirtualKey::Enter;
    }
    return std::nullopt;
}

// The result is the direction number pressArrow takes, so "[LEFT]" gives 2; 0 stands for no arrow
// and makes pressArrow send nothing.
int ArrowOfToken(std::string_view token) {
    if (token == "[UP]") {
        return 1;
    }
    if (token == "[LEFT]") {
        return 2;
    }
    if (token == "[RIGHT]") {
        return 3;
    }
    if (token == "[DOWN]") {
        return 4;
    }
    return 0;
}

} // namespace

TemplatePlayer::TemplatePlayer(KeySender& keys, PlaybackClipboard& clipboard, PlaybackWait wait)
    : Keys(keys), Clipboard(clipboard), Wait(std::move(wait)) {}

bool TemplatePlayer::playTemplate(std::string_view templateText, const ThaiNationalID& card,
                                  const OutputStyles& styles, const PlaybackPhoto& photo) {
    if (Playing) {
        return false;
    }
    if (templateText.empty()) {
        return true;
    }
    // Set before the first wait, so that a read handled during playback gets false from
    // playTemplate. The card, styles and photo are held by reference throughout and must outlive
    // those waits.
    Playing = true;
    Clipboard.Clear();
    for (const std::string& item : splitTemplate(templateText)) {
        PlayItem(item, card, styles, photo);
    }
    Playing = false;
    return true;
}

void TemplatePlayer::PlayItem(const std::string& item, const ThaiNationalID& card,
                              const OutputStyles& styles, const PlaybackPhoto& photo) {
    switch (RecogniseTemplateItem(item)) {
    case TemplateItemKind::FieldKey:
        if (item != "PHOTO") {
            pasteText(fieldText(card, item, styles));
        } else if (photo.ReadPhoto) {
            // Without ReadPhoto the PHOTO item is passed over, leaving the clipboard and the
            // target untouched.
            pastePhoto(photo.Picture);
        }
        return;
    case TemplateItemKind::KeyToken:
        if (const std::optional<VirtualKey> key = KeyOfToken(item)) {
            PressKey(Keys, *key);
        } else {
            pressArrow(ArrowOfToken(item));
        }
        return;
    case TemplateItemKind::Empty:
    case TemplateItemKind::Unknown:
        return;
    }
}

void TemplatePlayer::pasteText(const std::string& text) {
    Clipboard.SetText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    PasteClipboard();
}

void TemplatePlayer::pastePhoto(const QImage& photo) {
    if (photo.isNull()) {
        return;
    }
    Clipboard.SetImage(photo);
    PasteClipboard();
}

// Expects the clipboard to be filled already. The wait before the keys gives the new content time
// to be in place, and the V press must lie between Ctrl down and Ctrl up to be read as a paste.
void TemplatePlayer::PasteClipboard() {
    Wait(kClipboardWaitMs);
    Keys.KeyDown(VirtualKey::Control);
    PressKey(Keys, VirtualKey::V);
    Keys.KeyUp(VirtualKey::Control);
    Wait(kClipboardWaitMs);
    // A paste already served skips this loop. Otherwise it looks again every 10 ms, at most 50
    // times, so one paste waits about 700 ms at worst, and the clipboard is cleared either way.
    for (int waited = 0; !Clipboard.PasteServed() && waited < kLateFetchLimitMs;
         waited += kLateFetchStepMs) {
        Wait(kLateFetchStepMs);
    }
    Clipboard.Clear();
}

void TemplatePlayer::pressArrow(int direction) {
    static constexpr VirtualKey kArrows[] = {VirtualKey::Up, VirtualKey::Left, VirtualKey::Right,
                                             VirtualKey::Down};
    if (direction >= 1 && direction <= 4) {
        // Directions count from 1 and the array from 0: direction 3 picks index 2, Right.
        PressKey(Keys, kArrows[direction - 1]);
    }
}

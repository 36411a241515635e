/*
 * Turns key and clipboard calls into lines of text instead of carrying them out. Both recorders
 * append to a list they hold by reference, so given the same list they show how key presses and
 * clipboard changes interleave. The list must outlive them.
 */
#include "tests/support/recording_playback.h"

const char* KeyName(VirtualKey key) {
    switch (key) {
    case VirtualKey::Tab:
        return "Tab";
    case VirtualKey::Enter:
        return "Enter";
    case VirtualKey::Control:
        return "Ctrl";
    case VirtualKey::Left:
        return "Left";
    case VirtualKey::Up:
        return "Up";
    case VirtualKey::Right:
        return "Right";
    case VirtualKey::Down:
        return "Down";
    case VirtualKey::V:
        return "V";
    }
    // A value outside the cases still gives a readable text, so the callers can build a string
    // from it without a null check.
    return "?";
}

void RecordingKeySender::KeyDown(VirtualKey key) {
    Record.push_back(std::string("down ") + KeyName(key));
}

void RecordingKeySender::KeyUp(VirtualKey key) {
    Record.push_back(std::string("up ") + KeyName(key));
}

void RecordingClipboard::SetText(const QString& text) {
    Record.push_back("text " + text.toStdString());
}

void RecordingClipboard::SetImage(const QImage& image) {
    // Only the size is kept: two different pictures of 4 by 3 pixels leave the same line.
    Record.push_back("image " + std::to_string(image.width()) + "x" +
                     std::to_string(image.height()));
}

void RecordingClipboard::Clear() {
    Record.push_back("clear");
}

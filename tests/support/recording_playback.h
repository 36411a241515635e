#pragma once

#include "fillform/key_sender.h"
#include "fillform/playback_clipboard.h"

#include <string>
#include <vector>

// Stand-ins for the keyboard and the clipboard that write what they are
// given, in order, into one shared list of lines:
//   "down Ctrl", "up V"            key events (Tab, Enter, Ctrl, Left, Up, Right, Down, V)
//   "text 1-2345", "image 4x3"     clipboard filled
//   "clear"                        clipboard emptied
using PlaybackRecord = std::vector<std::string>;

class RecordingKeySender : public KeySender {
public:
    explicit RecordingKeySender(PlaybackRecord& record) : Record(record) {}
    void KeyDown(VirtualKey key) override;
    void KeyUp(VirtualKey key) override;

private:
    PlaybackRecord& Record;
};

class RecordingClipboard : public PlaybackClipboard {
public:
    explicit RecordingClipboard(PlaybackRecord& record) : Record(record) {}
    void SetText(const QString& text) override;
    void SetImage(const QImage& image) override;
    void Clear() override;
    bool PasteServed() const override { return true; }

private:
    PlaybackRecord& Record;
};

// The name of a key as the record writes it.
const char* KeyName(VirtualKey key);

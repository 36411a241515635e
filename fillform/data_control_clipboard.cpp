/*
 * Puts one piece of content at a time on the seat's clipboard and hands it out when another
 * program asks. SetText and SetImage turn their input into bytes and pass them to Offer, which
 * announces a new source; the compositor's events then come back through the static callbacks into
 * Send and Cancelled. Source and Content always belong together, and a request for an older source
 * gets no bytes.
 */
#include "fillform/data_control_clipboard.h"

#include "fillform/protocols/data_control_protocol.h"
#include "fillform/wayland_connection.h"

#include <QBuffer>
#include <QImage>

#include <wayland-client.h>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <ctime>

namespace {

// A program that asks for the content and then stops reading is not waited
// for longer than this at each turn.
constexpr int kWriteLimitMs = 2000;

void OnSend(void* data, zwlr_data_control_source_v1* source, const char*, int32_t fd) {
    static_cast<DataControlClipboard*>(data)->Send(source, fd);
}

void OnCancelled(void* data, zwlr_data_control_source_v1* source) {
    static_cast<DataControlClipboard*>(data)->Cancelled(source);
}

const zwlr_data_control_source_v1_listener kSourceListener = {OnSend, OnCancelled};

// Offers of the clipboard's content, this program's own included, are of no
// use to playback: each is let go when it is announced.
void OnDataOffer(void*, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1*) {}

// An offer is destroyed here and not in OnDataOffer, because this event names it again after the
// announcement. It is null when the selection is empty.
void OnSelection(void*, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
    if (offer != nullptr) {
        zwlr_data_control_offer_v1_destroy(offer);
    }
}

void OnFinished(void*, zwlr_data_control_device_v1*) {}

// The last entry is for the primary selection, whose offers have to be destroyed in the same way.
const zwlr_data_control_device_v1_listener kDeviceListener = {OnDataOffer, OnSelection, OnFinished,
                                                              OnSelection};

// Writes all of the content; a reader that has gone must not end this
// program with SIGPIPE, so the signal is held back and taken here.
void WriteQuietly(int fd, const QByteArray& content) {
    sigset_t pipe, previous;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &previous);
    qsizetype written = 0;
    pollfd ready = {fd, POLLOUT, 0};
    // A write may take only part of the content, so the loop goes on from `written`; the time
    // limit starts afresh before each write.
    while (written < content.size() && poll(&ready, 1, kWriteLimitMs) > 0) {
        const ssize_t n = write(fd, content.constData() + written,
                                static_cast<std::size_t>(content.size() - written));
        if (n <= 0) {
            break;
        }
        written += n;
    }
    // The zero timeout only collects a SIGPIPE that is already pending. This must come before the
    // old mask is restored, or the signal would be delivered at that moment.
    const timespec now = {0, 0};
    while (sigtimedwait(&pipe, nullptr, &now) == SIGPIPE) {
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

QByteArray PngOf(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

std::unique_ptr<DataControlClipboard>
DataControlClipboard::Create(const std::shared_ptr<WaylandConnection>& connection) {
    if (connection->ClipboardManager() == nullptr || connection->Seat() == nullptr) {
        return nullptr;
    }
    zwlr_data_control_device_v1* device = zwlr_data_control_manager_v1_get_data_device(
        connection->ClipboardManager(), connection->Seat());
    return std::unique_ptr<DataControlClipboard>(new DataControlClipboard(connection, device));
}

DataControlClipboard::DataControlClipboard(std::shared_ptr<WaylandConnection> connection,
                                           zwlr_data_control_device_v1* device)
    : Connection(std::move(connection)), Device(device) {
    zwlr_data_control_device_v1_add_listener(Device, &kDeviceListener, this);
}

// The source and the device go before the base connection is let go; the flush sends these last
// requests, as no round trip follows.
DataControlClipboard::~DataControlClipboard() {
    DropSource();
    zwlr_data_control_device_v1_destroy(Device);
    Connection->Flush();
}

void DataControlClipboard::SetText(const QString& text) {
    Offer(text.toUtf8(),
          {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain", "TEXT", "STRING"});
}

void DataControlClipboard::SetImage(const QImage& image) {
    Offer(PngOf(image), {"image/png"});
}

// The compositor has the new content before playback presses Ctrl+V.
void DataControlClipboard::Offer(const QByteArray& content, const QStringList& types) {
    // Content and Served are set before the new source is announced, so a Send that follows at
    // once finds the new bytes and its mark is not wiped out afterwards.
    DropSource();
    Content = content;
    Served = false;
    Source = zwlr_data_control_manager_v1_create_data_source(Connection->ClipboardManager());
    zwlr_data_control_source_v1_add_listener(Source, &kSourceListener, this);
    for (const QString& type : types) {
        zwlr_data_control_source_v1_offer(Source, type.toUtf8().constData());
    }
    zwlr_data_control_device_v1_set_selection(Device, Source);
    Connection->RoundTrip();
}

void DataControlClipboard::Clear() {
    zwlr_data_control_device_v1_set_selection(Device, nullptr);
    DropSource();
    Content.clear();
    Connection->RoundTrip();
}

// Owns the descriptor and closes it on every path; the reader takes the close as the end of the
// content.
void DataControlClipboard::Send(zwlr_data_control_source_v1* source, int fd) {
    if (source == Source) {
        WriteQuietly(fd, Content);
        Served = true;
    }
    close(fd);
}

// Source is cleared before the proxy is destroyed, so that DropSource cannot destroy it a second
// time.
void DataControlClipboard::Cancelled(zwlr_data_control_source_v1* source) {
    if (source == Source) {
        Source = nullptr;
    }
    zwlr_data_control_source_v1_destroy(source);
}

void DataControlClipboard::DropSource() {
    if (Source != nullptr) {
        zwlr_data_control_source_v1_destroy(Source);
        Source = nullptr;
    }
}

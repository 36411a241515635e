#pragma once

#include "fillform/playback_clipboard.h"

#include <QByteArray>
#include <QStringList>

#include <memory>

class WaylandConnection;
struct zwlr_data_control_device_v1;
struct zwlr_data_control_source_v1;

// The seat's clipboard set through the data-control protocol of wlroots
// compositors (zwlr_data_control_manager_v1), which needs no window of this
// program: sway hands native programs no clipboard of XWayland's while one
// of them has the focus. This program serves each paste from its event loop.
class DataControlClipboard : public PlaybackClipboard {
public:
    // Null when the compositor does not offer the protocol.
    static std::unique_ptr<DataControlClipboard>
    Create(const std::shared_ptr<WaylandConnection>& connection);
    ~DataControlClipboard() override;
    DataControlClipboard(const DataControlClipboard&) = delete;
    DataControlClipboard& operator=(const DataControlClipboard&) = delete;

    void SetText(const QString& text) override;
    void SetImage(const QImage& image) override;
    void Clear() override;
    bool PasteServed() const override { return Served; }

    // The source's callbacks: another program fetches the content, or it
    // is no longer the clipboard's.
    void Send(zwlr_data_control_source_v1* source, int fd);
    void Cancelled(zwlr_data_control_source_v1* source);

private:
    DataControlClipboard(std::shared_ptr<WaylandConnection> connection,
                         zwlr_data_control_device_v1* device);
    void Offer(const QByteArray& content, const QStringList& types);
    void DropSource();

    std::shared_ptr<WaylandConnection> Connection;
    zwlr_data_control_device_v1* Device;
    zwlr_data_control_source_v1* Source = nullptr;
    QByteArray Content;
    bool Served = false;
};

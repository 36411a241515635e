#pragma once

#include <QImage>
#include <QString>

#include <string_view>

// Decodes a JPEG image with libjpeg. A damaged or truncated file gives an
// error text instead of ending the program.
struct TJpegResult {
    QImage Image;
    QString Error; // empty on success
};

TJpegResult DecodeJpeg(std::string_view bytes);

#pragma once

#include <QImage>
#include <QString>

#include <string_view>

// Decodes a JPEG image with libjpeg. A damaged or truncated file gives an
// error text instead of ending the program.
struct JpegResult {
    QImage Image;
    QString Error; // empty on success
};

JpegResult DecodeJpeg(std::string_view bytes);

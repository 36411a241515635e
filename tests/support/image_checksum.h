#pragma once

#include <QImage>

#include <cstdint>
#include <string>

// FNV-1a over the pixels as 32-bit ARGB, row by row: equal for two images
// with the same pixels whatever their storage format.
inline std::uint64_t ImageChecksum(const QImage& image) {
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    std::uint64_t hash = 14695981039346656037ull;
    for (int y = 0; y < pixels.height(); ++y) {
        const uchar* row = pixels.constScanLine(y);
        for (qsizetype i = 0; i < qsizetype(pixels.width()) * 4; ++i) {
            hash = (hash ^ row[i]) * 1099511628211ull;
        }
    }
    return hash;
}

// What the picture targets print when they get this picture:
// "WIDTHxHEIGHT CHECKSUM".
inline std::string PictureLine(const QImage& image) {
    return std::to_string(image.width()) + "x" + std::to_string(image.height()) + " " +
           std::to_string(ImageChecksum(image));
}

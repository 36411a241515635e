#pragma once

#include "output/parse_result.h"

#include <QImage>

#include <string_view>

// Decodes a JPEG image with libjpeg. A damaged or truncated file gives an
// error text instead of ending the program.
using JpegResult = ParseResult<QImage>;

JpegResult DecodeJpeg(std::string_view bytes);

#include "output/jpeg_image.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

// libjpeg's default error handler ends the process; this one jumps back to
// the decoder with the library's message.
struct ErrorManager {
    jpeg_error_mgr Base;
    std::jmp_buf Escape;
    char Message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->Message);
    std::longjmp(manager->Escape, 1);
}

void OnWarning(j_common_ptr, int) {}

// A card's photo is a few hundred pixels a side. A header that claims
// tens of thousands, which a few damaged bytes can do, would have the picture
// take gigabytes.
constexpr JDIMENSION kMaxPhotoSide = 4096;

// Kept apart from the function that calls setjmp, so that no object with a
// destructor lives across the jump. Why the bytes give no picture, nothing
// when they gave one.
const char* DecodeInto(jpeg_decompress_struct& info, QImage& image) {
    jpeg_read_header(&info, TRUE);
    if (info.image_width > kMaxPhotoSide || info.image_height > kMaxPhotoSide) {
        return "The photo is too large to be the photo of a card.";
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_components != 3 || info.output_width == 0 || info.output_height == 0) {
        return "The photo is not a colour or grey JPEG image.";
    }
    image = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                   QImage::Format_RGB888);
    if (image.isNull()) {
        return "There is not enough memory for the photo.";
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.scanLine(static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return nullptr;
}

} // namespace

JpegResult DecodeJpeg(std::string_view bytes) {
    JpegResult result;
    QImage image;
    if (bytes.empty()) {
        result.Error = QStringLiteral("The photo file is empty.");
        return result;
    }
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.Base);
    errors.Base.error_exit = OnError;
    errors.Base.emit_message = OnWarning;
    if (setjmp(errors.Escape) != 0) {
        jpeg_destroy_decompress(&info);
        result.Error = QString::fromLocal8Bit(errors.Message);
        return result;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    if (const char* error = DecodeInto(info, image)) {
        result.Error = QString::fromLatin1(error);
    } else {
        result.Value = std::move(image);
    }
    jpeg_destroy_decompress(&info);
    return result;
}

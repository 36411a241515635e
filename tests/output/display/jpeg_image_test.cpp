/*
 * Decodes a sample card photo and altered copies of it, and checks that a result holds either a
 * picture or an error text. The photo comes from the folder that the build names in
 * KORAVEN_CARDS_DIR. The copies keep the picture data and change only the size in the frame
 * header.
 */
#include "output/jpeg_image.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

std::string SamplePhoto() {
    // A file that cannot be opened reads as an empty string, which the tests then report as a
    // failed decode or a missing frame header.
    std::ifstream file(std::string(KORAVEN_CARDS_DIR) + "/somchai.jpg", std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The photo with its frame header claiming this height and width.
std::string WithSize(std::string photo, int height, int width) {
    // The bound keeps photo[i + 8] inside the data. After FF C0 (baseline) or FF C2 (progressive)
    // come two length bytes and one precision byte, then height and width, high byte first: 4097
    // is stored as 10 01.
    for (std::size_t i = 0; i + 9 < photo.size(); ++i) {
        const auto marker = static_cast<unsigned char>(photo[i + 1]);
        if (photo[i] == '\xFF' && (marker == 0xC0 || marker == 0xC2)) {
            photo[i + 5] = static_cast<char>(height >> 8);
            photo[i + 6] = static_cast<char>(height & 0xFF);
            photo[i + 7] = static_cast<char>(width >> 8);
            photo[i + 8] = static_cast<char>(width & 0xFF);
            return photo;
        }
    }
    ADD_FAILURE() << "no frame header";
    return photo;
}

TEST(DecodeJpeg, ACardPhotoDecodes) {
    const JpegResult photo = DecodeJpeg(SamplePhoto());
    EXPECT_TRUE(photo.Error.isEmpty()) << photo.Error.toStdString();
    ASSERT_TRUE(photo.Value);
    EXPECT_FALSE(photo.Value->isNull());
}

// A few damaged bytes can claim a picture of gigabytes.
TEST(DecodeJpeg, AHeaderClaimingAHugePictureGivesAnErrorNotAnAllocation) {
    // At four bytes a pixel the first size would need 14.4 GB. The other two are too long on one
    // side only.
    for (const auto& [height, width] : {std::pair{60000, 60000}, {4097, 300}, {300, 65535}}) {
        const JpegResult photo = DecodeJpeg(WithSize(SamplePhoto(), height, width));
        EXPECT_FALSE(photo.Error.isEmpty()) << height << "x" << width;
        EXPECT_FALSE(photo.Value) << height << "x" << width;
    }
}

} // namespace

// The photo as a card returns it: the input's first byte is the length of the
// citizen number that follows it, the rest the JPEG bytes. The bytes are
// decoded, and the number goes through the rules of the photo file's name.

#include "output/jpeg_image.h"
#include "output/log_paths.h"
#include "tests/fuzz/fuzz_support.h"

#include <algorithm>

namespace {

bool IsThirteenDigits(std::string_view cid) {
    return cid.size() == 13 &&
           std::all_of(cid.begin(), cid.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void CheckPhotoFile(std::string_view cid) {
    const std::string dataFolder = " /home/user/Documents ";
    const std::optional<std::filesystem::path> file = PhotoFileFor(dataFolder, cid);
    FuzzCheck(file.has_value() == IsThirteenDigits(cid),
              "a photo file exists for a 13-digit number alone");
    FuzzCheck(PhotoFileText(dataFolder, cid).empty() != file.has_value(),
              "the log names the photo file there is");
    if (file) {
        FuzzCheck(file->filename() == std::string(cid) + ".jpg" &&
                      file->parent_path() == LogFolderFor(dataFolder),
                  "the photo file lies beside the log under the number");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input = InputText(data, size);
    const std::size_t cidLength =
        input.empty() ? 0 : std::min<std::size_t>(static_cast<std::uint8_t>(input[0]), size - 1);
    CheckPhotoFile(input.substr(std::min<std::size_t>(1, size), cidLength));
    input.remove_prefix(std::min(size, 1 + cidLength));
    const JpegResult photo = DecodeJpeg(input);
    FuzzCheck(photo.Error.isEmpty() == (photo.Value && !photo.Value->isNull()),
              "a photo decodes to a picture or says why not");
    return 0;
}

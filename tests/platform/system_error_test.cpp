// The system's own words for its errors.

#include "platform/files.h"
#include "platform/system_error.h"
#include "platform/utf8_path.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace {

// Opens a missing file to get a real system error, then checks how error numbers and error codes
// turn into text.
TEST(SystemError, TheSystemsWordsForAFailedCallComeWithoutALineEnd) {
    TempFolder folder;
    std::error_code error;
    const platform::File file =
        platform::File::OpenForReading(platform::Utf8Path(folder.Path() / "missing"), error);
    ASSERT_TRUE(error);
    const std::string text =
        platform::SystemErrorMessage(static_cast<std::uint32_t>(error.value()));
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
    EXPECT_NE(text.back(), ' ') << text;
    EXPECT_EQ(platform::ErrorMessage(error), text);
}

TEST(SystemError, ANumberTheSystemDoesNotKnowHasNoWords) {
    // An unknown number gives an empty string, not a placeholder text.
    EXPECT_EQ(platform::SystemErrorMessage(0x7FFFFFFEu), "");
}

TEST(SystemError, AnErrorOfAnotherKindKeepsItsOwnWords) {
    // make_error_code puts an errc value in the generic category, so its number must not be looked
    // up as a system one.
    const std::error_code error = std::make_error_code(std::errc::no_space_on_device);
    EXPECT_EQ(platform::ErrorMessage(error), error.message());
}

} // namespace

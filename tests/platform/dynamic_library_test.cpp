// Libraries loaded at run time: the system's own by name only, never one
// placed in the working folder.

#include "platform/dynamic_library.h"
#include "platform/pcsc_library.h"
#include "platform/utf8_path.h"
#include "tests/support/library_file.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace {

// A library opened by name gives a handle from which functions are looked up, and a null pointer
// stands for a library or function that is not found. The second test copies a real library into
// the working folder, to show that a bare name does not reach it while its full path does.
TEST(DynamicLibrary, TheSystemsPcscLibraryOpensByNameAndGivesItsFunctions) {
    void* library = platform::OpenLibrary(platform::kPcscLibraryName);
    ASSERT_NE(library, nullptr);
    EXPECT_NE(platform::LibrarySymbol(library, "SCardEstablishContext"), nullptr);
    EXPECT_EQ(platform::LibrarySymbol(library, "NoSuchFunctionOfKoraven"), nullptr);
    platform::CloseLibrary(library);
    EXPECT_EQ(platform::OpenLibrary("no-such-library-of-koraven"), nullptr);
}

TEST(DynamicLibrary, ALibraryInTheWorkingFolderOpensByItsPathAloneNeverByName) {
    void* system = platform::OpenLibrary(platform::kPcscLibraryName);
    ASSERT_NE(system, nullptr);
    // The path is asked for while the library is still open, since the handle is of no use after
    // CloseLibrary.
    const std::filesystem::path original = platform::PathOfUtf8(LibraryFileOf(system));
    platform::CloseLibrary(system);
    TempFolder folder;
    // The copy gets a name of its own, so a hit by bare name could only come from the working
    // folder.
    const std::string planted = "koraven-planted" + original.extension().string();
    std::filesystem::copy_file(original, folder.Path() / planted);
    const std::filesystem::path working = std::filesystem::current_path();
    // The current folder belongs to the whole process. The checks below are EXPECT, not ASSERT,
    // because an early return would skip putting it back.
    std::filesystem::current_path(folder.Path());

    EXPECT_EQ(platform::OpenLibrary(planted), nullptr);
    void* byPath = platform::OpenLibrary(platform::Utf8Path(folder.Path() / planted));
    EXPECT_NE(byPath, nullptr);
    if (byPath != nullptr) {
        platform::CloseLibrary(byPath);
    }
    std::filesystem::current_path(working);
}

} // namespace

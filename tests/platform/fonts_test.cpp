// The installed fonts with Thai letters (the tests' machine has the TLWG
// fonts).

#include "platform/fonts.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(ThaiFonts, TheInstalledThaiFamiliesAreListedOnceEachInOrder) {
    const std::vector<std::string> families = platform::ThaiFontFamilies();
    ASSERT_FALSE(families.empty());
    EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
    EXPECT_EQ(std::adjacent_find(families.begin(), families.end()), families.end());
    EXPECT_NE(std::find(families.begin(), families.end(), "Garuda"), families.end())
        << "fonts-thai-tlwg";
}

} // namespace

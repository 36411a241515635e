/*
 * Writes small settings files and checks what the reader makes of their service section. A missing
 * file or an unusable port ends in the default value, not in a failure. Each test has its own
 * temporary folder, so no file is left over from another.
 */
#include "settings/service_settings.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

TEST(ServiceSettings, OffWithTheDefaultPortUntilTheFileSaysOtherwise) {
    TempFolder folder;
    const std::filesystem::path ini = folder.Path() / "koraven.INI";
    const Loaded<ServiceSettings> missing = ReadServiceSettings(ini);
    EXPECT_FALSE(missing.Error);
    EXPECT_FALSE(missing.Value.ENABLED);
    EXPECT_EQ(missing.Value.PORT, kDefaultServicePort);
    EXPECT_EQ(missing.Value.ORIGINS, "");
    EXPECT_EQ(missing.Value.TOKEN, "");
    EXPECT_TRUE(missing.Value.PHOTO);

    WriteBytes(ini, "[SERVICE]\r\nENABLED=1\r\nPORT=50000\r\n"
                    "ORIGINS=http://localhost:8080 https://hotel.example\r\n"
                    "TOKEN= s3cret \r\nPHOTO=0\r\n");
    // The spaces around the token are dropped, while the one between the two origins stays: the
    // list is kept as one string.
    const ServiceSettings set = ReadServiceSettings(ini).Value;
    EXPECT_TRUE(set.ENABLED);
    EXPECT_EQ(set.PORT, 50000);
    EXPECT_EQ(set.ORIGINS, "http://localhost:8080 https://hotel.example");
    EXPECT_EQ(set.TOKEN, "s3cret");
    EXPECT_FALSE(set.PHOTO);
}

TEST(ServiceSettings, APortOutsideTheUnprivilegedRangeGivesTheDefault) {
    TempFolder folder;
    const std::filesystem::path ini = folder.Path() / "koraven.INI";
    // 1024 and 65536 lie just outside the range; 1025, tried below, is the lowest port accepted.
    for (const char* port : {"80", "1024", "65536", "-1", "abc", ""}) {
        WriteBytes(ini, std::string("[SERVICE]\nPORT=") + port + "\n");
        EXPECT_EQ(ReadServiceSettings(ini).Value.PORT, kDefaultServicePort) << port;
    }
    WriteBytes(ini, "[SERVICE]\nPORT=1025\n");
    EXPECT_EQ(ReadServiceSettings(ini).Value.PORT, 1025);
}

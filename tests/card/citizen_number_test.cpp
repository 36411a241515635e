#include "card/citizen_number.h"

#include <gtest/gtest.h>

TEST(CitizenNumber, TheThirteenthDigitIsTheCheckDigitOfTheTwelveBefore) {
    const struct {
        const char* Number;
        bool Valid;
    } cases[] = {
        {"3409900123451", true},   {"1101700987655", true},
        {"3100500456783", true},   {"1234567890121", true},
        {"0000000000001", true},  // sum 0: (11 - 0) mod 10
        {"1111111111119", true},  // sum 78, 78 mod 11 = 1: check digit 10 mod 10
        {"3409900123452", false}, // last digit off by one
        {"4309900123451", false}, // two digits swapped
        {"340990012345", false},  // 12 digits
        {"34099001234510", false}, {"3-4099-00123-45-1", false},
        {"34099OO123451", false},  {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HasValidCheckDigit(c.Number), c.Valid) << c.Number;
    }
}

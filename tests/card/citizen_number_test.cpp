/*
 * Runs a table of number texts through HasValidCheckDigit and compares its verdicts with the
 * expected ones.
 */
#include "card/citizen_number.h"

#include <gtest/gtest.h>

// Weights run from 13 down to 2: 123456789012 sums to 352, a multiple of 11, so the check digit is
// 1.
TEST(HasValidCheckDigit, FollowsTheElevenRuleAndWantsThirteenDigits) {
    const struct {
        const char* cid;
        bool valid;
    } cases[] = {
        {"3409900123451", true},
        {"1234567890121", true},
        {"1234567890123", false},
        {"0000000000001", true}, // sum 0: 11 mod 10 gives 1
        {"0100000000000", true}, // sum 12: 10 mod 10 gives 0
        {"0100000000001", false},
        {"340990012345", false},
        {"34099001234511", false},
        {"34099OO123451", false},
        {"", false},
        {"3409900-23451", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HasValidCheckDigit(c.cid), c.valid) << c.cid;
    }
}

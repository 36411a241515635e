#include "pcsc/lost_service.h"

#include <gtest/gtest.h>

TEST(IsLostService, OnlyTheCodesOfAServiceGoneOrRestartedNeedANewContext) {
    const struct {
        scard::Result Code;
        bool Lost;
    } cases[] = {
        {scard::E_NO_SERVICE, true},      // pcsc-lite: a context older than its service
        {scard::E_INVALID_HANDLE, true},  // a context the service never made, or forgot
        {scard::E_SERVICE_STOPPED, true}, // Windows: the service stopped
        {scard::WIN_ERROR_INVALID_HANDLE, true},
        {scard::WIN_ERROR_BROKEN_PIPE, true},
        {scard::S_SUCCESS, false},
        {scard::E_TIMEOUT, false},
        {scard::E_CANCELLED, false},
        {scard::E_NO_READERS_AVAILABLE, false},
        {scard::E_SHARING_VIOLATION, false},
        {scard::E_NO_ACCESS, false},           // refused: a new context is refused too
        {scard::E_UNSUPPORTED_FEATURE, false}, // no library
        {scard::F_INTERNAL_ERROR, false},
        {0x8010000C, false}, // SCARD_E_NO_SMARTCARD
        {0x80100017, false}, // SCARD_E_READER_UNAVAILABLE
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsLostService(c.Code), c.Lost) << std::hex << c.Code;
    }
}

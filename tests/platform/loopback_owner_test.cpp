// The owner of the other end of a loopback connection.

#include "platform/loopback_owner.h"
#include "tests/support/loopback_connection.h"
#include "tests/support/under_wine.h"

#include <gtest/gtest.h>

namespace {

// The test makes a real connection to itself over IPv4 and then IPv6, and asks PeerRunsAsThisUser
// about its client end. Both ends belong to this process, so the answer has to be yes.
TEST(LoopbackOwner, AConnectionOfThisProgramIsThisUsersAndAnUnknownOneIsNoOnes) {
    if (UnderWine()) {
        GTEST_SKIP() << "Wine 8.0's GetExtendedTcpTable names no process (0) for any connection";
    }
    for (const bool ipv6 : {false, true}) {
        const LoopbackConnection connection(ipv6);
        ASSERT_TRUE(connection.Connected()) << (ipv6 ? "::1" : "127.0.0.1");
        EXPECT_TRUE(platform::PeerRunsAsThisUser(connection.ClientEnd(), connection.ServerEnd()))
            << (ipv6 ? "::1" : "127.0.0.1");
        platform::TcpEndpoint unknown = connection.ClientEnd();
        // One port further, the pair of ends matches no connection. An owner that can't be found
        // has to count as a stranger, not as this user.
        ++unknown.Port;
        EXPECT_FALSE(platform::PeerRunsAsThisUser(unknown, connection.ServerEnd()))
            << "a connection that is not listed belongs to no one known";
    }
}

} // namespace

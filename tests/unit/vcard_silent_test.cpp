// koraven-vcard --silent-after, against a reader that the test plays itself
// on a loopback port of its own (no pcscd): the card answers so many
// commands after each power-on or reset and then takes every further command
// without answering, while power, reset and ATR messages are still answered.
// The tool processes the reader's messages in order, so an ATR that arrives
// first after a command shows that the command was never answered.

#include "pcsc/hex.h"
#include "tests/support/virtual_card.h"
#include "tools/vcard/vpcd_link.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const Bytes kSelect = HexToBytes("00 A4 04 00 08 A0 00 00 00 54 48 00 01");
const Bytes kAtr = HexToBytes("3B 67 00 00 4B 52 56 43 41 52 44"); // the sample cards'

// The reader's end of the virtual reader link: it listens, the card
// connects, and messages go both ways in the tool's framing.
class ReaderEnd {
public:
    ReaderEnd() {
        Listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(bind(Listener, reinterpret_cast<sockaddr*>(&address), length), 0);
        EXPECT_EQ(listen(Listener, 1), 0);
        getsockname(Listener, reinterpret_cast<sockaddr*>(&address), &length);
        Port = ntohs(address.sin_port);
    }
    ~ReaderEnd() {
        CloseLink();
        close(Listener);
    }
    ReaderEnd(const ReaderEnd&) = delete;
    ReaderEnd& operator=(const ReaderEnd&) = delete;

    // Takes the card's link and powers the card on.
    void TakeCard() {
        CloseLink();
        Link = accept(Listener, nullptr, nullptr);
        ASSERT_GE(Link, 0);
        Send({VpcdLink::kPowerOn});
    }
    void CloseLink() {
        if (Link >= 0) {
            close(Link);
            Link = -1;
        }
    }
    void Send(const Bytes& message) {
        Bytes frame{0, static_cast<std::uint8_t>(message.size())};
        frame.insert(frame.end(), message.begin(), message.end());
        ASSERT_EQ(send(Link, frame.data(), frame.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(frame.size()));
    }
    // The card's next message, in hex; "closed" when the card closed the
    // link, "nothing" when it sent nothing for long (a failure's safety
    // limit, not a measure).
    std::string Receive() {
        std::uint8_t header[2];
        if (!ReadExactly(header, 2)) {
            return LastRead;
        }
        Bytes message((static_cast<std::size_t>(header[0]) << 8) | header[1]);
        return ReadExactly(message.data(), message.size()) ? BytesToHex(message) : LastRead;
    }
    // The command's answer, or, for a command left unanswered, the ATR
    // that the card sends when asked next.
    std::string Exchange(const Bytes& command) {
        Send(command);
        Send({VpcdLink::kGetAtr});
        const std::string first = Receive();
        if (first == BytesToHex(kAtr)) {
            return "unanswered";
        }
        EXPECT_EQ(Receive(), BytesToHex(kAtr));
        return first;
    }

    int Port = 0;

private:
    bool ReadExactly(std::uint8_t* data, std::size_t size) {
        for (std::size_t done = 0; done < size;) {
            pollfd p{Link, POLLIN, 0};
            if (poll(&p, 1, 15000) <= 0) {
                LastRead = "nothing";
                return false;
            }
            const ssize_t n = recv(Link, data + done, size - done, 0);
            if (n <= 0) {
                LastRead = "closed";
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    int Listener = -1;
    int Link = -1;
    std::string LastRead;
};

} // namespace

// Each round starts with a power-on or a reset: four selections in a row get
// the answers of the case, and a command is left unanswered at the round's
// end: when the card is reset, pulled, and stopped with SIGTERM.
TEST(SilentCard, AnswersSoManyCommandsAfterEachPowerOnAndThenNone) {
    const std::string selected = "61 0C"; // the sample card's answer to the selection
    const struct {
        int Answered;
        std::vector<std::string> Answers;
    } cases[] = {
        {0, {"unanswered", "unanswered", "unanswered", "unanswered"}},
        {2, {selected, selected, "unanswered", "unanswered"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Answered);
        ReaderEnd reader;
        VirtualCard card("somchai", reader.Port, "--silent-after " + std::to_string(c.Answered));
        ASSERT_TRUE(card.Inserted());
        const auto round = [&] {
            std::vector<std::string> answers;
            for (int i = 0; i < 4; ++i) {
                answers.push_back(reader.Exchange(kSelect));
            }
            EXPECT_EQ(answers, c.Answers);
        };
        reader.TakeCard(); // powers it on
        round();
        reader.Send({VpcdLink::kReset});
        round();
        ASSERT_TRUE(card.Pull());
        EXPECT_EQ(reader.Receive(), "closed");
        ASSERT_TRUE(card.Insert());
        reader.TakeCard();
        round();
    }
}

/*
 * Runs the program's own card detection and reading against the virtual applet in memory, with no
 * reader or pcscd involved. Each command goes as hex text through AppletAnswer, which splits the
 * reply as a session would.
 */
#include "tests/support/sample_card.h"

#include "card/reading_sequence.h"
#include "tests/support/card_file.h"
#include "tools/vcard/card_applet.h"
#include "tools/vcard/card_profile.h"

#include <gtest/gtest.h>

ApduAnswer AppletAnswer(CardApplet& applet, const std::string& command) {
    const Bytes reply = applet.Process(HexToBytes(command));
    // The last two bytes are the status word, high byte first: 90 00 gives 0x9000. The reply must
    // hold at least these two.
    return ApduAnswer{
        false, Bytes(reply.begin(), reply.end() - 2),
        static_cast<std::uint16_t>((reply[reply.size() - 2] << 8) | reply[reply.size() - 1])};
}

ThaiNationalID CardFileRecord(const std::string& cardName) {
    CardProfile profile;
    std::string error;
    EXPECT_TRUE(LoadCardProfile(CardFile(cardName), profile, error)) << error;
    CardApplet applet(profile, CardKind::ThaiId);
    const ExchangeFunction exchange = [&applet](const std::string& command) {
        return AppletAnswer(applet, command);
    };
    // A mismatch marks the test as failed but does not stop it; the fields are still read.
    EXPECT_EQ(DetectCardType(exchange), kThaiIdCard);
    GetResponseForm form;
    return ReadCardFields(exchange, form).Record;
}

std::string CardFilePhoto(const std::string& cardName) {
    CardProfile profile;
    std::string error;
    EXPECT_TRUE(LoadCardProfile(CardFile(cardName), profile, error)) << error;
    // Taken straight from the profile, without any card command.
    return std::string(profile.Photo.begin(), profile.Photo.end());
}

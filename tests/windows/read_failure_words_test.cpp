// The Fill Form balloon's words for a read that failed: every fault the
// engine can give is said in Thai, each in its own words.

#include "windows/read_failure_words.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

TEST(ReadFailureWords, EveryFaultIsSaidInThaiWithNoEnglishLeft) {
    QSet<QString> said;
    for (int value = static_cast<int>(ReadFault::CardHeldElsewhere);
         value <= static_cast<int>(ReadFault::OtherCardType); ++value) {
        const QString words = ThaiWordsFor(static_cast<ReadFault>(value));
        SCOPED_TRACE(value);
        EXPECT_TRUE(words.contains(QRegularExpression(QStringLiteral("\\p{Thai}"))))
            << words.toStdString();
        EXPECT_FALSE(words.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))))
            << words.toStdString();
        said.insert(words);
    }
    EXPECT_EQ(said.size(), static_cast<int>(ReadFault::OtherCardType));
    EXPECT_TRUE(ThaiWordsFor(ReadFault::None).isEmpty());
}

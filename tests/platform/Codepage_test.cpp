#include "platform/Codepage.h"

#include <gtest/gtest.h>

TEST(Codepage, RoundTripsCyrillicAndAscii)
{
    const QString text = QStringLiteral("Привет, Ёжик! №5 €");
    QByteArray bytes;
    ASSERT_TRUE(Cp1251::fromUnicode(text, bytes));
    EXPECT_EQ(uint8_t(bytes[0]), 0xCF); // П
    EXPECT_EQ(uint8_t(bytes[8]), 0xA8); // Ё
    EXPECT_EQ(Cp1251::toUnicode(bytes), text);
}

TEST(Codepage, RefusesWhatHasNoByte)
{
    QByteArray bytes;
    EXPECT_FALSE(Cp1251::fromUnicode(QStringLiteral("ab\u4E2D"), bytes));
    EXPECT_EQ(bytes, "ab");
    EXPECT_FALSE(Cp1251::canEncode(QStringLiteral("\u00E9")));
    EXPECT_EQ(Cp1251::fromUnicodeLossy(QStringLiteral("a\u4E2Db")), "a?b");

    QString text;
    EXPECT_FALSE(Cp1251::toUnicode(QByteArray("a\x98", 2), text));
    EXPECT_EQ(text, QStringLiteral("a\uFFFD"));
}

/*
 * Checks the conversion between Unicode text and single Cyrillic bytes in both directions. The
 * strict calls return false when something has no counterpart, the lossy one writes a question
 * mark instead, and a third way writes numeric character references. Decoding is also compared
 * between one lone byte and the same byte inside a longer run.
 */
#include "platform/Codepage.h"

#include <gtest/gtest.h>

namespace Codepage_test {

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
    // What could be encoded stays in the output although the call fails, so a caller has to look
    // at the result and not at whether bytes is empty.
    EXPECT_EQ(bytes, "ab");
    EXPECT_FALSE(Cp1251::canEncode(QStringLiteral("\u00E9")));
    EXPECT_EQ(Cp1251::fromUnicodeLossy(QStringLiteral("a\u4E2Db")), "a?b");

    QString text;
    // Byte 0x98 has no character: the call returns false, yet the text keeps its length with
    // U+FFFD in that place.
    EXPECT_FALSE(Cp1251::toUnicode(QByteArray("a\x98", 2), text));
    EXPECT_EQ(text, QStringLiteral("a\uFFFD"));
}

TEST(Codepage, CharacterReferencesForWhatHasNoByte)
{
    // A reference counts code points, not UTF-16 units: the surrogate pair of U+1F600 gives the
    // one &#128512;. A lone surrogate is written as U+FFFD, 65533. An existing & or < is left
    // unescaped.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Москва & <Ёж> №5 €"), QStringLiteral("Москва & <Ёж> №5 €")},
        {QStringLiteral("C\u00F4te d'Ivoire"), QStringLiteral("C&#244;te d'Ivoire")},
        {QStringLiteral("\u4E2D\u6587"), QStringLiteral("&#20013;&#25991;")},
        {QStringLiteral("a\U0001F600b"), QStringLiteral("a&#128512;b")},
        {QString(QChar(0xD800)) + QStringLiteral("x"), QStringLiteral("&#65533;x")},
        {QString(), QString()},
    };
    for (const auto& [text, expected] : cases) {
        const QString written = Cp1251::withCharacterReferences(text);
        EXPECT_EQ(written, expected) << text.toStdString();
        EXPECT_TRUE(Cp1251::canEncode(written)) << text.toStdString();
    }
}

// Long ASCII runs are skipped in words: a byte of the upper half must be found at every offset inside one.
TEST(Codepage, DecodesEveryByteAtEveryOffset)
{
    for (int offset = 0; offset < 10; ++offset) {
        for (int b = 0; b < 256; ++b) {
            QByteArray bytes(offset, 'a');
            bytes += char(b);
            bytes += QByteArray(9, 'z');
            QString one, text;
            // The byte decoded alone is the yardstick for the same byte behind 0 to 9 letters.
            const bool defined = Cp1251::toUnicode(QByteArray(1, char(b)), one);
            ASSERT_EQ(Cp1251::toUnicode(bytes, text), defined) << b;
            ASSERT_EQ(text.size(), bytes.size());
            EXPECT_EQ(text.at(offset), one.at(0)) << offset << ' ' << b;
            EXPECT_EQ(text.left(offset), QString(offset, u'a'));
            EXPECT_EQ(text.mid(offset + 1), QString(9, u'z'));
        }
    }
    QString text;
    // The length is given because the leading NUL would otherwise end the literal.
    ASSERT_TRUE(Cp1251::toUnicode(QByteArray("\0\xC0", 2), text));
    EXPECT_EQ(text, QString(QChar(0)) + QChar(0x0410));
}

} // namespace Codepage_test

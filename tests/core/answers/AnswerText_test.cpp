// The answer's text for the result and, masked and in pieces, for the request log.
#include "core/answers/AnswerText.h"
#include "core/answers/LogRedaction.h"
#include "platform/Codepage.h"

#include <gtest/gtest.h>

namespace AnswerText_test {

namespace {

// The declaration picks the reading where there is one; without it the bytes do: UTF-8 when they
// are valid as such, Latin-1 when they are not.
TEST(AnswerText, ByDeclarationAndBytes)
{
    const QByteArray cp1251 = "<?xml version=\"1.0\" encoding=\"windows-1251\"?><r>" + Cp1251::fromUnicodeLossy(QStringLiteral("Ёж")) + "</r>";
    EXPECT_EQ(AnswerText(cp1251), QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?><r>Ёж</r>"));
    EXPECT_EQ(AnswerText(QStringLiteral("<r>Ёж</r>").toUtf8()), QStringLiteral("<r>Ёж</r>"));
    EXPECT_EQ(AnswerText("\xEF\xBB\xBF<r/>"), QStringLiteral("<r/>"));
    // E9 followed by "<" is no UTF-8, so each byte becomes the character of the same number: é,
    // not the й that 1251 would give.
    EXPECT_EQ(AnswerText("<r>\xE9</r>"), QString::fromLatin1("<r>\xE9</r>"));
}

// The log's pieces put together are the text of the masked answer, whatever its bytes and wherever the pieces end.
TEST(AnswerText, LogPiecesAreTheMaskedAnswersText)
{
    const QByteArray ru = QStringLiteral("Ёлка и ёж").toUtf8();
    struct Case { const char* name; QByteArray body; };
    const QList<Case> cases = {
        {"UTF-8", "<r><note>" + ru + "</note><key>" + ru + "</key></r>"},
        {"byte order mark", "\xEF\xBB\xBF<r><key>k</key>" + ru + "</r>"},
        {"windows-1251", "<?xml version=\"1.0\" encoding=\"windows-1251\"?><r><note>"
                             + Cp1251::fromUnicodeLossy(QStringLiteral("Ёлка")) + "</note><cvc>1</cvc></r>"},
        {"not UTF-8", "<r><note>caf\xE9</note><key>\xFF</key>" + ru + "</r>"},
        {"not UTF-8 only in a secret", "<r><key>\xFF\xFE</key><note>" + ru + "</note></r>"},
        {"a character cut at the end", "<r>" + ru + "</r>" + ru.left(1)},
        {"a surrogate's bytes", "<r>\xED\xA0\x80</r>"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Masking runs on the bytes before they are decoded, so bytes that vanish with a masked
        // value have no say in how the rest is read; the pieces must settle on the same reading.
        const QByteArray expected = AnswerText(LogRedaction::RedactAnswerBytes(c.body)).toUtf8();
        // A Cyrillic letter takes two bytes in UTF-8, so sizes 1, 3 and 5 can end a piece inside
        // one; 1 << 20 is larger than every body here.
        for (qsizetype size : {1, 2, 3, 5, 64, 1 << 20}) {
            SCOPED_TRACE(size);
            QByteArray joined;
            RedactedAnswerUtf8(c.body, QString(), size, [&](QByteArrayView piece) { joined += piece; });
            EXPECT_EQ(joined, expected);
        }
    }
}

} // namespace

} // namespace AnswerText_test

// Card numbers are told by their digits and the Luhn check, not by a name; a file parameter by its command, even
// when its body is too short to look like one.
#include "core/answers/LogRedaction.h"

#include <gtest/gtest.h>

#include <QString>

namespace CardNumberRedaction_test {

TEST(CardNumberRedaction, OnlyLuhnValidRunsOfThirteenToNineteenDigitsAreMasked)
{
    struct Case
    {
        const char* text;
        const char* logged;
    };
    const Case cases[] = {
        {"4276380777777777", "427638******7777"},
        {"card=4276380777777777;", "card=427638******7777;"},
        {"4000001777776", "400000***7776"},
        {"6762300777777777771", "676230*********7771"},
        {"2200701777777779,5536913777777778", "220070******7779,553691******7778"},
        {"4276380777777778", "4276380777777778"},            // fails the check
        {"427638077777", "427638077777"},                    // too short for a card
        {"40817810000000000042", "40817810000000000042"},    // an account: 20 digits
        {"20240115093000", "20240115093000"},                // a date that fails the check
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogRedaction::MaskCardNumbers(QString::fromLatin1(c.text)), QString::fromLatin1(c.logged)) << c.text;
}

TEST(CardNumberRedaction, AnswersAreMaskedInEveryFormAndPieceSize)
{
    const QByteArray answer("<advanced><num>4276380777777777</num><name>\xC8\xE2\xE0\xED 5536913777777778</name>"
                            "<t a=\"2200701777777779\"/></advanced>");
    const QByteArray whole = LogRedaction::RedactAnswerBytes(answer);
    for (const char* number : {"4276380777777777", "5536913777777778", "2200701777777779"})
        EXPECT_FALSE(whole.contains(number)) << number;
    EXPECT_TRUE(whole.contains("<num>427638******7777</num>"));
    EXPECT_TRUE(whole.contains("\xC8\xE2\xE0\xED 553691******7778"));
    EXPECT_TRUE(whole.contains("a=\"220070******7779\""));
    EXPECT_EQ(LogRedaction::RedactAnswer(QString::fromLatin1(answer)).toLatin1(), whole);
    for (qsizetype piece : {1, 3, 7, 64}) {
        QByteArray joined;
        LogRedaction::RedactAnswerPieces(answer, QString(), piece, [&](QByteArrayView p) { joined.append(p); });
        EXPECT_EQ(joined, whole) << piece;
    }
}

TEST(CardNumberRedaction, RequestsMaskCardsAndShowFileParametersBySize)
{
    auto params = CreateHybridArray();
    params->SetItems(QStringLiteral("to_number"), QStringLiteral("4276380777777777"));
    params->SetItems(QStringLiteral("count"), 4276380777777777LL);
    params->SetItems(QStringLiteral("file"), QStringLiteral("<form>1</form>"));
    params->SetItems(QStringLiteral("scans"), QStringLiteral("a.pdf:JVBER"));
    const QString plain = LogRedaction::RedactedParams(params, QStringLiteral("free_report"));
    EXPECT_FALSE(plain.contains(QStringLiteral("4276380777777777"))) << plain.toStdString();
    EXPECT_TRUE(plain.contains(QStringLiteral("to_number=427638******7777")));
    EXPECT_TRUE(plain.contains(QStringLiteral("count=427638******7777")));
    EXPECT_TRUE(plain.contains(QStringLiteral("file=<14 bytes>")));
    EXPECT_TRUE(plain.contains(QStringLiteral("scans=a.pdf:JVBER"))) << "not a file parameter of this command";

    LogRedaction::DeclareFileParams({{QStringLiteral("free_report"), QStringLiteral("scans")}});
    EXPECT_TRUE(LogRedaction::RedactedParams(params, QStringLiteral("free_report")).contains(QStringLiteral("scans=<11 bytes>")));
    EXPECT_FALSE(LogRedaction::IsFileParam(QStringLiteral("scans"), QStringLiteral("other_cmd")));
    LogRedaction::DeclareFileParams({});
    EXPECT_FALSE(LogRedaction::IsFileParam(QStringLiteral("scans"), QStringLiteral("free_report")));
    EXPECT_TRUE(LogRedaction::IsFileParam(QStringLiteral("TEMPLATE"), QStringLiteral("setparams_borrow_type")));
}

} // namespace CardNumberRedaction_test

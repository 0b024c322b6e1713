// Card numbers are told by the field that carries them whatever their digits, and in free text by their digits and
// the Luhn check; identifiers keep their digits even when they pass it; a file parameter by its command, even when
// its body is too short to look like one; a document the program writes is logged as a document.
#include "core/answers/LogRedaction.h"

#include <gtest/gtest.h>

#include <QString>

namespace CardNumberRedaction_test {

// The mask keeps the first six and the last four digits and puts one star for each digit between
// them, so the length stays readable: 13 digits give three stars, 16 give six and 19 give nine.
TEST(CardNumberRedaction, OnlyLuhnValidRunsOfThirteenToNineteenDigitsAreMasked)
{
    struct Case
    {
        const char* text;
        const char* logged;
    };
    // Worked check for 4276380777777777: every second digit from the right but one is doubled,
    // less 9 when above 9, which gives 39; the other digits give 51, and 90 divides by ten. With a
    // last digit of 8 the sum is 91, so that number stays. The 14-digit date has a card's length
    // and is spared here by the check alone.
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
    // The number stands in element text, after letters and in an attribute. The four high bytes
    // are no valid UTF-8, so they come through unchanged only if masking works on bytes and
    // doesn't decode and encode them again.
    const QByteArray answer("<advanced><note>4276380777777777</note><name>\xC8\xE2\xE0\xED 5536913777777778</name>"
                            "<t a=\"2200701777777779\"/></advanced>");
    const QByteArray whole = LogRedaction::RedactAnswerBytes(answer);
    for (const char* number : {"4276380777777777", "5536913777777778", "2200701777777779"})
        EXPECT_FALSE(whole.contains(number)) << number;
    EXPECT_TRUE(whole.contains("<note>427638******7777</note>"));
    EXPECT_TRUE(whole.contains("\xC8\xE2\xE0\xED 553691******7778"));
    EXPECT_TRUE(whole.contains("a=\"220070******7779\""));
    // Latin-1 maps each byte to one character and back, so the string form can be compared with
    // the byte form exactly.
    EXPECT_EQ(LogRedaction::RedactAnswer(QString::fromLatin1(answer)).toLatin1(), whole);
    // Sizes 1, 3 and 7 are shorter than a sixteen-digit number, so a piece can end inside one; the
    // join must still equal the answer masked whole.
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
    // Set as an integer, not as text, under a name that says nothing of cards: the digits are
    // checked once the value is written out.
    params->SetItems(QStringLiteral("count"), 4276380777777777LL);
    params->SetItems(QStringLiteral("file"), QStringLiteral("<form>1</form>"));
    params->SetItems(QStringLiteral("scans"), QStringLiteral("a.pdf:JVBER"));
    const QString plain = LogRedaction::RedactedParams(params, QStringLiteral("free_report"));
    EXPECT_FALSE(plain.contains(QStringLiteral("4276380777777777"))) << plain.toStdString();
    EXPECT_TRUE(plain.contains(QStringLiteral("to_number=427638******7777")));
    EXPECT_TRUE(plain.contains(QStringLiteral("count=427638******7777")));
    // The size is the length of the value: "<form>1</form>" is 6 + 1 + 7 = 14. Below,
    // "a.pdf:JVBER" is 5 + 1 + 5 = 11, the name in front included.
    EXPECT_TRUE(plain.contains(QStringLiteral("file=<14 bytes>")));
    EXPECT_TRUE(plain.contains(QStringLiteral("scans=a.pdf:JVBER"))) << "not a file parameter of this command";

    // Each pair is a command and a parameter of it. The declaration holds for later calls until
    // another replaces it, and it covers the parameter in that command only.
    LogRedaction::DeclareFileParams({{QStringLiteral("free_report"), QStringLiteral("scans")}});
    EXPECT_TRUE(LogRedaction::RedactedParams(params, QStringLiteral("free_report")).contains(QStringLiteral("scans=<11 bytes>")));
    EXPECT_FALSE(LogRedaction::IsFileParam(QStringLiteral("scans"), QStringLiteral("other_cmd")));
    // An empty list withdraws the pair declared above. Without this the declaration would outlive
    // the test and change how later ones see "scans" in free_report.
    LogRedaction::DeclareFileParams({});
    EXPECT_FALSE(LogRedaction::IsFileParam(QStringLiteral("scans"), QStringLiteral("free_report")));
    // This one holds with the declared list empty, so it doesn't depend on DeclareFileParams, and
    // the name matches in capitals too.
    EXPECT_TRUE(LogRedaction::IsFileParam(QStringLiteral("TEMPLATE"), QStringLiteral("setparams_borrow_type")));
}

// Luhn-valid: 4276380777777777, 710000000000001, 1000000000012102. Luhn-invalid: 2200123400000001, 5213000000000011.
TEST(CardNumberRedaction, RequestFieldsAreReadByWhatTheyCarry)
{
    struct Case
    {
        const char* cmd;
        const char* name;
        const char* value;
        const char* logged;
    };
    // In a card field each run of digits is judged by itself, split at a space, comma or colon:
    // next to a masked card, a 20-digit account stays whole. The Luhn check is waived there but
    // the length is not, so "2200%0001" and "17" stay as they are. The same 4276380777777777 is
    // kept in "sum" and masked in "message", which shows that the field decides before the digits
    // do.
    const Case cases[] = {
        // Card fields, whatever the digits: the stock's test cards fail the check.
        {"adm_set_blocked_card", "card_number", "2200123400000001", "220012******0001"},
        {"adm_set_varnelcard_status", "card_numbers", "2200123400000001 2200123400000002",
         "220012******0001 220012******0002"},
        {"create_varnel_card", "card_numbers", "2200123400000001,40817810000000000001",
         "220012******0001,40817810000000000001"},
        {"add_incass_atm_order", "card12", "5213000000000011", "521300******0011"},
        {"pay_mcard", "mcard_num", "5213000000000011", "521300******0011"},
        {"adm_getlist_varnel_card", "to_number", "2200%0001", "2200%0001"},
        {"sub_getlist_users", "card_zenk", "5213000000000011:40903810000000000011", "521300******0011:40903810000000000011"},
        // Identifiers, accounts, dates and sums keep their digits, a run that passes the check too.
        {"sub_get_user_info", "uid", "710000000000001", "710000000000001"},
        {"get_transact_notice", "ext_transact", "1000000000012102", "1000000000012102"},
        {"getlist_finst", "id_corr", "4276380777777777", "4276380777777777"},
        {"getlist_finst", "date_start", "4276380777777777", "4276380777777777"},
        {"getlist_finst", "transact_num", "4276380777777777", "4276380777777777"},
        {"pay_mcard", "sum", "4276380777777777", "4276380777777777"},
        {"pay_mcard", "zenk", "4276380777777777", "4276380777777777"},
        // Free text by the shape of a card.
        {"send_support_message", "message", "карта 4276380777777777", "карта 427638******7777"},
        {"send_support_message", "message", "карта 2200123400000001", "карта 2200123400000001"},
        // "num" is a card only where the command's answer says so; elsewhere its digits are read by their shape.
        {"getlist_mcard", "num", "2200123400000001", "220012******0001"},
        {"getlist_mcard_type", "num", "2200123400000001", "2200123400000001"},
        {"getlist_mcard_type", "num", "4276380777777777", "427638******7777"},
        // The stock's range to generate: whole card numbers where the template is all digits.
        {"create_varnel_card", "number_start", "2200123400000001", "220012******0001"},
        {"create_varnel_card", "number_end", "17", "17"},
    };
    // One parameter in a new array for each case, so the whole log line is known and compared in
    // full: a change to the name or to text around the number fails too.
    for (const Case& c : cases) {
        auto params = CreateHybridArray();
        params->SetItems(QLatin1String(c.name), QString::fromUtf8(c.value));
        const QString plain = LogRedaction::RedactedParams(params, QLatin1String(c.cmd));
        EXPECT_EQ(plain, QLatin1String(c.name) + u'=' + QString::fromUtf8(c.logged)) << c.cmd << " " << c.name;
    }
}

// The "value" parameter has no meaning of its own; the text of "alias" beside it says which
// field's rule applies.
TEST(CardNumberRedaction, ANamedValueIsReadAsTheFieldItNames)
{
    const auto logged = [](const char* field, const char* value) {
        auto params = CreateHybridArray();
        params->SetItems(QStringLiteral("alias"), QLatin1String(field));
        params->SetItems(QStringLiteral("value"), QLatin1String(value));
        return LogRedaction::RedactedParams(params, QStringLiteral("sub_set_user_info"));
    };
    // 2200123400000001 fails the Luhn check, so only the alias can have it masked. The next number
    // passes the check and stays because the alias is "uid"; under "password" the same digits go
    // entirely, with no first six or last four left.
    EXPECT_EQ(logged("card_number", "2200123400000001"), QStringLiteral("alias=card_number&value=220012******0001"));
    EXPECT_EQ(logged("uid", "710000000000001"), QStringLiteral("alias=uid&value=710000000000001"));
    EXPECT_EQ(logged("password", "710000000000001"), QStringLiteral("alias=password&value=***"));
}

TEST(CardNumberRedaction, DocumentsTheProgramWritesAreLoggedAsDocuments)
{
    // Three postings, each purpose the Base64 of its 1251 text: the accounts and the amounts read back.
    const QString purpose = QString::fromLatin1(QByteArray("Returning the deposit of card 4276380777777777").toBase64());
    // Each posting is two accounts, an amount, the purpose and a 1, joined by colons, with
    // semicolons between postings. In Base64 the card number in the purpose can't be found by its
    // digits, so the field has to be taken apart and decoded before masking.
    const QString postings = QStringLiteral("40817810000000000042:40817810000000000043:10.50:") + purpose
                             + QStringLiteral(":1;40817810000000000043:40817810000000000044:1200.00:") + purpose
                             + QStringLiteral(":1;40817810000000000044:40817810000000000042:0.01:") + purpose
                             + QStringLiteral(":1");
    auto params = CreateHybridArray();
    params->SetItems(QStringLiteral("postings"), postings);
    const QString plain = LogRedaction::RedactedParams(params, QStringLiteral("create_free_transact"));
    // A value logged by its size would end in " bytes>"; a long one with Base64 inside must not be
    // taken for a file body.
    EXPECT_FALSE(plain.contains(QStringLiteral(" bytes>"))) << plain.toStdString();
    EXPECT_TRUE(plain.contains(QStringLiteral(
        "40817810000000000043:40817810000000000044:1200.00:\"Returning the deposit of card 427638******7777\":1")))
        << plain.toStdString();
    // The encoded purpose must be gone as well: anyone could decode it back to the full card
    // number.
    EXPECT_FALSE(plain.contains(purpose));

    // An XML document: its elements are read as an answer's are.
    auto xml = CreateHybridArray();
    // The digits are chosen against their shape: the card number fails the Luhn check and is
    // masked, the uid passes it and is kept.
    xml->SetItems(QStringLiteral("fields"),
                  QStringLiteral("<fields><card_number>2200123400000001</card_number><uid>710000000000001</uid>"
                                 "<password>x</password></fields>"));
    EXPECT_EQ(LogRedaction::RedactedParams(xml, QStringLiteral("setparams_fields")),
              QStringLiteral("fields=<fields><card_number>220012******0001</card_number><uid>710000000000001</uid>"
                             "<password>***</password></fields>"));
}

TEST(CardNumberRedaction, AnswersReadEachElementByWhatItCarries)
{
    // In the last two rows the "value" cell is read by the cell before it: after "uid" the number
    // stays though it passes the check, after "card_number" it is masked though it fails. In
    // result_text only the check counts, so one number is masked and the other, which fails it, is
    // kept.
    const QByteArray answer(
        "<response><transact>1000000000012102</transact><date>4276380777777777</date>"
        "<result_text>card 4276380777777777, stock 2200123400000001</result_text>"
        "<advanced><uid>710000000000001</uid><card_zenk>5213000000000011:40903810000000000011,2200123400000001"
        "</card_zenk></advanced>"
        "<table name=\"t\"><colnames><card_number type=\"str\">Номер карты</card_number></colnames>"
        "<colvalues><card_number>2200123400000001</card_number><user_id>710000000000001</user_id>"
        "<num>5213000000000011</num></colvalues>"
        "<colvalues><key>uid</key><value>710000000000001</value></colvalues>"
        "<colvalues><param>card_number</param><value>2200123400000001</value></colvalues>"
        "</table></response>");
    // The command is passed because "num" depends on it: for getlist_mcard it is a card, so
    // 5213000000000011 is masked although it fails the check.
    const QString text = QString::fromUtf8(LogRedaction::RedactAnswerBytes(answer, QStringLiteral("getlist_mcard")));
    // The same digits stand in several elements, so most strings carry the opening tag to tell
    // which one is meant, and the closing "<" to prove that nothing follows the value.
    for (const char* kept : {"<transact>1000000000012102<", "<date>4276380777777777<", "<uid>710000000000001<",
                             "<user_id>710000000000001<", "<value>710000000000001<", "stock 2200123400000001",
                             "<card_number type=\"str\">Номер карты<"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(kept))) << kept << "\n" << text.toStdString();
    for (const char* masked : {"card 427638******7777", "<card_zenk>521300******0011:40903810000000000011,220012******0001<",
                               "<card_number>220012******0001<", "<num>521300******0011<", "<value>220012******0001<"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(masked))) << masked << "\n" << text.toStdString();
    // Elsewhere "num" is a code.
    EXPECT_TRUE(LogRedaction::RedactAnswer(QStringLiteral("<num>5213000000000011</num>"), QStringLiteral("getlist_mcard_type"))
                    .contains(QStringLiteral("5213000000000011")));
}

TEST(CardNumberRedaction, AnswerFileBodiesGoAsTheirSizeHoweverShort)
{
    struct Case
    {
        const char* cmd;
        const char* element;
    };
    // The pair decides, not the element alone: "body" is a file in both notice commands, while the
    // last check of this test finds it untouched under another command.
    const Case cases[] = {{"get_registry", "sign"},   {"get_registry", "registry"},     {"document_print", "file_body"},
                          {"get_zenk_notice", "body"}, {"get_transact_notice", "body"}, {"free_report", "file"}};
    for (const Case& c : cases) {
        // The body is 12 characters of Base64, and that is the size logged, not the 8 bytes it
        // decodes to. The name beside it must stay readable.
        const QString answer = QStringLiteral("<advanced><%1>JVBERi0xLjQ=</%1><name>a.pdf</name></advanced>")
                                   .arg(QLatin1String(c.element));
        const QString text = LogRedaction::RedactAnswer(answer, QLatin1String(c.cmd));
        EXPECT_EQ(text, QStringLiteral("<advanced><%1><12 bytes></%1><name>a.pdf</name></advanced>")
                            .arg(QLatin1String(c.element)))
            << c.cmd;
    }
    // So short a body isn't recognised as a file by its look; without a command that is known to
    // send one it is logged as it stands.
    EXPECT_TRUE(LogRedaction::RedactAnswer(QStringLiteral("<body>JVBERi0xLjQ=</body>"), QStringLiteral("other_cmd"))
                    .contains(QStringLiteral("JVBERi0xLjQ=")));
}

} // namespace CardNumberRedaction_test

// Parts of the channel that need no server: body decoding, the redaction list, texts.
#include "core/answers/LogRedaction.h"
#include "core/channel/CMD.h"
#include "tests/standin/StandinServer.h"

#include <QRegularExpression>

#include <gtest/gtest.h>
#include <zlib.h>

namespace CMDParts_test {

namespace {

// 15 is zlib's largest window, and adding 16 selects a gzip header and trailer instead of the zlib
// ones.
QByteArray gzip(const QByteArray& data)
{
    return standin::zlibCompress(data, 15 + 16);
}

TEST(DecodeHTTPData, ByContentEncoding)
{
    const QByteArray text = "<?xml version=\"1.0\"?><response>Привет</response>";
    const QByteArray packed = gzip(text);
    struct Case { const char* name; THttpHeaders headers; QByteArray body; bool ok; QByteArray data; QString err; };
    // Header name and value match in any letter case, and blanks around the value are ignored.
    // Gzip allows several members in a row, so decoding must go on after the first trailer: the
    // two members give text followed by "tail". The deflate and br cases carry a body that gzip
    // could unpack, which shows that the header alone decides. Damaged and cut-off data get
    // different texts.
    const QList<Case> cases = {
        {"no header", {{"Content-Type", "text/xml"}}, text, true, text, {}},
        {"gzip", {{"Content-Encoding", "gzip"}}, packed, true, text, {}},
        {"upper case, blanks", {{"content-encoding", " GZIP "}}, packed, true, text, {}},
        {"two gzip members", {{"Content-Encoding", "gzip"}}, packed + gzip("tail"), true, text + "tail", {}},
        {"deflate", {{"Content-Encoding", "deflate"}}, packed, false, {},
         QStringLiteral("Compress method not implemented: deflate")},
        {"other", {{"Content-Encoding", "br"}}, packed, false, {}, QStringLiteral("Unknown compress method: br")},
        {"not gzip", {{"Content-Encoding", "gzip"}}, text, false, {},
         QStringLiteral("Ошибка распаковки gzip: данные повреждены")},
        {"truncated", {{"Content-Encoding", "gzip"}}, packed.left(packed.size() / 2), false, {},
         QStringLiteral("Ошибка распаковки gzip: данные оборваны")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Old content in the output shows that a refusal leaves data empty and not with what the
        // caller had in it.
        QByteArray data = "stale";
        QString err;
        EXPECT_EQ(DecodeHTTPData(c.headers, c.body, data, err), c.ok);
        EXPECT_EQ(data, c.data);
        EXPECT_EQ(err, c.err);
    }
}

TEST(DecodeHTTPData, UnpackedSizeLimit)
{
    // A single repeated letter packs to a tiny fraction of its 3 MB, so a limit applied to the
    // packed size would let it through.
    const QByteArray text(3 * 1024 * 1024, 'x');
    const QByteArray packed = gzip(text);
    const THttpHeaders headers = {{"Content-Encoding", "gzip"}};
    QByteArray data;
    QString err;
    EXPECT_TRUE(DecodeHTTPData(headers, packed, data, err, text.size())) << "exactly the limit";
    EXPECT_EQ(data.size(), text.size());
    // 3 MB against a limit of 2 MB: the output must be empty afterwards, not hold the first 2 MB.
    EXPECT_FALSE(DecodeHTTPData(headers, packed, data, err, 2 * 1024 * 1024));
    EXPECT_TRUE(data.isEmpty());
    EXPECT_EQ(err, AnswerTooLargeText(2 * 1024 * 1024));
    // Two members together count.
    EXPECT_FALSE(DecodeHTTPData(headers, packed + gzip("y"), data, err, text.size()));
}

TEST(LogRedaction, SecretNames)
{
    // The rule is neither plain equality nor a search for a part of the name: "key", "p_key" and
    // "dekey" are secret, but "keys", "monkey", "identity" and "crt_date" are not. "card_pass" is
    // secret while "pass" alone is ordinary, so a change to the matching has to be checked against
    // both lists.
    for (const char* name : {"password", "new_password", "OldPassword", "passwd2", "p_key", "ONE_KEY", "control_code",
                             "protect_code", "secret_word", "cvc", "card_pass", "list_pincode", "skeys", "ident",
                             "disposable_keys", "key", "dekey", "pfx", "crt"})
        EXPECT_TRUE(LogRedaction::IsSecretName(QString::fromLatin1(name))) << name;
    for (const char* name : {"login", "uid", "keys", "monkey", "identity", "pass", "cmd", "crt_date", "num"})
        EXPECT_FALSE(LogRedaction::IsSecretName(QString::fromLatin1(name))) << name;
}

TEST(LogRedaction, AnswerElements)
{
    struct Case { QString in; QString out; };
    // The content is replaced and the tags stay as written, with attribute, letter case and the
    // blank in "</KEY >". An element without content, "<pfx/>", gets no mark. One that is not
    // closed, "<key>x", is masked to the end of the text, so an answer cut in the middle shows
    // nothing of it.
    const QList<Case> cases = {
        {"<a><key>S</key><b>v</b></a>", "<a><key>***</key><b>v</b></a>"},
        {"<KEY attr=\"1\">line1\nline2</KEY >", "<KEY attr=\"1\">***</KEY >"},
        {"<pfx/><crt>C</crt>", "<pfx/><crt>***</crt>"},
        {"<monkey>visible</monkey><key>x", "<monkey>visible</monkey><key>***"},
        {"<colvalues><number>1</number><cvc>123</cvc></colvalues>", "<colvalues><number>1</number><cvc>***</cvc></colvalues>"},
        {"<user_password>p</user_password>", "<user_password>***</user_password>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogRedaction::RedactAnswer(c.in), c.out) << c.in.toStdString();
}

TEST(LogRedaction, CommandScopedNames)
{
    struct Case { const char* name; const char* cmd; bool secret; };
    // "num" depends on the command: secret for "end" and, in any letter case, for
    // "key_generation", ordinary for "getlist_how" or with no command given. "num_crt" is secret
    // without a command.
    const QList<Case> cases = {
        {"num", "end", true},           {"NUM", "Key_Generation", true}, {"num", "getlist_how", false},
        {"num", "", false},             {"num_crt", "", true},           {"control_code", "getlist_how", true},
        {"new_password", "any", true},  {"uid", "end", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogRedaction::IsSecretName(QString::fromLatin1(c.name), QString::fromLatin1(c.cmd)), c.secret)
            << c.name << " in " << c.cmd;
}

TEST(LogRedaction, AliasRowsOfAnswers)
{
    struct Case { const char* name; QString cmd; QString in; QString out; };
    // The alias or param cell of a row names what its value cells hold, so a secret name there
    // masks value and value_text and itself stays readable. The value may stand before the alias,
    // so a row's value cannot be judged until the alias is known. The effect ends with the row.
    // Comments, CDATA and processing instructions are not tags, and a ">" inside a quoted
    // attribute does not end one.
    const QList<Case> cases = {
        {"secret alias", {},
         "<colvalues><alias>pay_password</alias><value>1</value><value_text>2</value_text></colvalues>",
         "<colvalues><alias>pay_password</alias><value>***</value><value_text>***</value_text></colvalues>"},
        {"value before alias, other letter case", {},
         "<COLVALUES><Value>1</Value><ALIAS> Secret_Word </ALIAS></COLVALUES>",
         "<COLVALUES><Value>***</Value><ALIAS> Secret_Word </ALIAS></COLVALUES>"},
        {"older answer's param column", {}, "<colvalues><param>cvc</param><value>123</value></colvalues>",
         "<colvalues><param>cvc</param><value>***</value></colvalues>"},
        {"ordinary alias", {}, "<colvalues><alias>full_name</alias><value>Иван</value></colvalues>",
         "<colvalues><alias>full_name</alias><value>Иван</value></colvalues>"},
        {"only its own row", {},
         "<colvalues><alias>key</alias><value>S</value></colvalues><colvalues><alias>a</alias><value>v</value></colvalues>",
         "<colvalues><alias>key</alias><value>***</value></colvalues><colvalues><alias>a</alias><value>v</value></colvalues>"},
        {"command-scoped alias", QStringLiteral("end"), "<colvalues><alias>num</alias><value>7</value></colvalues>",
         "<colvalues><alias>num</alias><value>***</value></colvalues>"},
        {"same alias elsewhere", QStringLiteral("getlist"), "<colvalues><alias>num</alias><value>7</value></colvalues>",
         "<colvalues><alias>num</alias><value>7</value></colvalues>"},
        {"row never closed", {}, "<colvalues><alias>crt</alias><value>C", "<colvalues><alias>crt</alias><value>***"},
        {"markup is not a tag", {}, "<!-- <key> --><![CDATA[<key>x</key>]]><?pi <key>?><b>v</b>",
         "<!-- <key> --><![CDATA[<key>x</key>]]><?pi <key>?><b>v</b>"},
        {"a stray '<'", {}, "<a>1 < 2</a><key a=\"x>y\">S</key>", "<a>1 < 2</a><key a=\"x>y\">***</key>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LogRedaction::RedactAnswer(c.in, c.cmd), c.out);
        // The byte form works on UTF-8 and must agree with the text form, the row with Cyrillic
        // content included.
        EXPECT_EQ(LogRedaction::RedactAnswerBytes(c.in.toUtf8(), c.cmd), c.out.toUtf8());
    }
}

// Every way of cutting an answer into pieces gives the masked text of the whole, a secret element whose tags and
// content fall on both sides of a boundary included.
TEST(LogRedaction, AnswerInPiecesIsTheWholeAnswerMaskedForEverySize)
{
    const QByteArray answer = QStringLiteral(
        "<response><key>PRIVATE-KEY</key><note>Ёж</note><table name=\"fhf\"><colnames><value/></colnames>"
        "<colvalues><alias>pay_password</alias><value>ROW-SECRET</value><value_text>ROW-TEXT</value_text></colvalues>"
        "<colvalues><value>FHF-VALUE</value></colvalues></table><!-- <key>c</key> --><cvc>CVC-1</cvc>"
        "<new_password>PW</new_password><crt>unclosed CRT")
        .toUtf8();
    // The value in the last row of table "fhf" has no alias beside it, yet it must be masked too
    // in the answer to this command.
    const QString cmd = QStringLiteral("getparams_multiprocessing");
    const QByteArray whole = LogRedaction::RedactAnswerBytes(answer, cmd);
    // Fatal on purpose: the pieces are compared with this text, and matching a text that still
    // shows a secret would prove nothing.
    for (const char* secret : {"PRIVATE-KEY", "ROW-SECRET", "ROW-TEXT", "FHF-VALUE", "CVC-1", "PW<", "CRT"})
        ASSERT_FALSE(whole.contains(secret)) << secret;
    // Starts at one byte, which puts boundaries inside tags and inside two-byte characters, and
    // ends past the answer's length, where one piece holds everything.
    for (qsizetype size = 1; size <= answer.size() + 1; ++size) {
        SCOPED_TRACE(size);
        QByteArray joined;
        int pieces = 0;
        LogRedaction::RedactAnswerPieces(answer, cmd, size, [&](QByteArrayView piece) {
            EXPECT_LE(piece.size(), size);
            EXPECT_FALSE(piece.isEmpty());
            joined += piece;
            ++pieces;
        });
        EXPECT_EQ(joined, whole);
        // Division rounded up, the fewest pieces that can hold the masked text: 10 bytes at size 4
        // give (10 + 3) / 4 = 3.
        EXPECT_EQ(pieces, (whole.size() + size - 1) / size);
    }
}

TEST(LogRedaction, AliasEntriesOfRequests)
{
    auto bag = CreateHybridArray();
    bag->SetItems(QStringLiteral("alias"), QStringLiteral("Protect_Code"));
    bag->SetItems(QStringLiteral("value"), QStringLiteral("S1"));
    bag->SetItems(QStringLiteral("value_text"), QStringLiteral("S2"));
    bag->SetItems(QStringLiteral("num"), 5);
    // In a request the alias entry governs value and value_text of the same bag, in any letter
    // case. "num" is shown here and masked in the next call, where the command makes it secret.
    EXPECT_EQ(LogRedaction::RedactedParams(bag), QStringLiteral("alias=Protect_Code&value=***&value_text=***&num=5"));
    EXPECT_EQ(LogRedaction::RedactedParams(bag, QStringLiteral("key_generation")),
              QStringLiteral("alias=Protect_Code&value=***&value_text=***&num=***"));
    // The same bag with an ordinary alias shows S1 and S2 again, so the earlier calls wrote no
    // mask into it.
    bag->SetItems(QStringLiteral("alias"), QStringLiteral("full_name"));
    EXPECT_EQ(LogRedaction::RedactedParams(bag), QStringLiteral("alias=full_name&value=S1&value_text=S2&num=5"));
}

TEST(LogRedaction, RequestParamsKeepOrderAndMaskValues)
{
    auto bag = CreateHybridArray();
    bag->SetItems(QStringLiteral("cmd"), QStringLiteral("x"));
    bag->SetItems(QStringLiteral("password"), QStringLiteral("h"));
    bag->SetItems(QStringLiteral("uid"), 5);
    EXPECT_EQ(LogRedaction::RedactedParams(bag), QStringLiteral("cmd=x&password=***&uid=5"));
    // Masking may touch the returned text alone; the caller's bag keeps the real value.
    EXPECT_EQ(bag->GetItems(QStringLiteral("password")).toString(), QStringLiteral("h"));
}

TEST(CMDTexts, StatusCaptions)
{
    EXPECT_EQ(CMDStatusToString(csResolving), QStringLiteral("Определение параметров соединения"));
    EXPECT_EQ(CMDStatusToString(csCreate), QStringLiteral("Создание сокета"));
    EXPECT_EQ(CMDStatusToString(csBind), QStringLiteral("Привязка к IP"));
    EXPECT_EQ(CMDStatusToString(csConnect), QStringLiteral("Соединение"));
    EXPECT_EQ(CMDStatusToString(csRead), QStringLiteral("Чтение данных"));
    EXPECT_EQ(CMDStatusToString(csWait), QStringLiteral("Ожидание"));
    EXPECT_EQ(CMDStatusToString(csParseResponse), QStringLiteral("Парсинг ответа"));
    // Numbers outside the known states, below as well as above, get one common caption.
    EXPECT_EQ(CMDStatusToString(7), QStringLiteral("Неизвестен"));
    EXPECT_EQ(CMDStatusToString(-1), QStringLiteral("Неизвестен"));
}

TEST(CMDTexts, MacAddressFormatAndMd5)
{
    const QString mac = GetMACAddress();
    // An empty address is accepted, as a machine may have no adapter to report; the format is
    // checked when there is one.
    if (!mac.isEmpty()) {
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{2}(-[0-9A-F]{2}){5}$")).match(mac).hasMatch())
            << mac.toStdString();
    }
    // Without a certificate asked for, a channel can be made with no files and no log, which is
    // all that md5 needs.
    auto cmd = CreateCMD(QStringLiteral("h"), nullptr, QString(), QString(), QString(), QString(), false);
    EXPECT_EQ(cmd->md5(QStringLiteral("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    // 1251 bytes: "я" is 0xFF.
    EXPECT_EQ(cmd->md5(QStringLiteral("я")), QStringLiteral("00594fd4f42ba43fc1ca0427a0576295"));
}

} // namespace

} // namespace CMDParts_test

// The support desk's pure rules: status words, row colours, names of files from the other side, passport lines,
// notification kinds and the avatar value.
#include "access/support/MassReg.h"
#include "access/support/SupportModel.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace SupportModel_test {

using namespace support;

TEST(SupportModel, StatusParameterFollowsTheEntriesOrder)
{
    struct Case { QList<int> checked; const char* sent; };
    // Six entries give seven words because entry 4 stands for both archive and close. The words
    // follow the order of the entries and not of the ticks, so {5, 0} starts with wait_admin. With
    // nothing ticked "-1" is sent instead of an empty value.
    const Case cases[] = {
        {{0, 1, 2, 3, 4, 5}, "wait_admin,read_admin,wait_user,read_user,archive,close,ignore_admin"},
        {{5, 0}, "wait_admin,ignore_admin"},
        {{4}, "archive,close"},
        {{}, "-1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatusParam(c.checked), QString::fromLatin1(c.sent)) << c.sent;
    EXPECT_EQ(GetStatusText(4), QStringLiteral("archive,close"));
    // A number without an entry gives a readable text that includes it.
    EXPECT_EQ(GetStatusText(9), QStringLiteral("status not found (9)"));
}

TEST(SupportModel, RowsWaitingForStaffArePinkAndTheCurrentOneDarker)
{
    EXPECT_EQ(TopicRowColor(QStringLiteral("wait_admin"), false), QColor(245, 197, 221));
    // The current row is its normal colour with 51 taken from each channel: 245, 197, 221 becomes
    // 194, 146, 170, and white becomes 204, 204, 204.
    EXPECT_EQ(TopicRowColor(QStringLiteral("read_admin"), true), QColor(194, 146, 170));
    EXPECT_EQ(TopicRowColor(QStringLiteral("close"), false), QColor(Qt::white));
    EXPECT_EQ(TopicRowColor(QStringLiteral("wait_user"), true), QColor(204, 204, 204));
}

TEST(SupportModel, NamesFromTheOtherSideKeepOnlyTheirLastPart)
{
    struct Case { const char* name; const char* kept; };
    // Both slashes count as separators whatever the platform. A colon and control characters are
    // dropped from what remains, and when nothing usable is left, as with ".." or a trailing
    // slash, the fallback is taken.
    const Case cases[] = {
        {"screen.png", "screen.png"},
        {"../x.png", "x.png"},
        {"..\\..\\windows\\evil.exe", "evil.exe"},
        {"/etc/passwd", "passwd"},
        {"..", "fallback"},
        {"dir/", "fallback"},
        {"", "fallback"},
        {"C:evil.txt", "Cevil.txt"},
        {"a\tb\x7f\xc2\x85.png", "ab.png"},   // TAB, DEL and a C1 control
        {"\x7f", "fallback"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SafeFileName(QString::fromUtf8(c.name), QStringLiteral("fallback")), QString::fromUtf8(c.kept))
            << c.name;
}

TEST(SupportModel, PassportLinesAreNormalisedOrRefusedWithTheirParts)
{
    struct Case { const char* line; bool ok; const char* out; };
    // Blanks are removed, then the first four characters are the series and the rest the number,
    // which must be six digits. "4510-123456" thus splits into 4510 and -123456. Fewer than ten
    // characters are refused for length before any split.
    const Case cases[] = {
        {"4510123456", true, "4510 123456"},
        {"45 10 123 456", true, "4510 123456"},
        {"4510 12345", true, "4510 12345"},          // four, blank, five: accepted unchanged
        {"4510 123456", true, "4510 123456"},
        {"4510-123456", false, "Некорректные данные: серия (4510) или номер (-123456)"},
        {"45101234567", false, "Некорректные данные: серия (4510) или номер (1234567)"},
        {"451012345", false, "Длина серии и номера паспорта меньше 10 символов (451012345)"},
        {"abcd123456", false, "Некорректные данные: серия (abcd) или номер (123456)"},
    };
    for (const Case& c : cases) {
        QString out, err;
        EXPECT_EQ(PrepairData(QString::fromUtf8(c.line), out, err), c.ok) << c.line;
        // The last column holds the normalised line for accepted input and the error text for
        // refused input.
        EXPECT_EQ(c.ok ? out : err, QString::fromUtf8(c.out)) << c.line;
    }
}

TEST(SupportModel, NotificationKindsAndFileExtensions)
{
    EXPECT_EQ(InformerKind(QStringLiteral("Сообщение от технической поддержки по теме 5")), TInformerKind::Support);
    EXPECT_EQ(InformerKind(QStringLiteral("Приход средств в размере 10 RUB")), TInformerKind::Money);
    EXPECT_EQ(InformerKind(QStringLiteral("Новые тарифы")), TInformerKind::News);
    EXPECT_EQ(WithXlsExtension(QStringLiteral("/tmp/a.XLS")), QStringLiteral("/tmp/a.XLS"));
    EXPECT_EQ(WithXlsExtension(QStringLiteral("/tmp/a")), QStringLiteral("/tmp/a.xls"));
    // Only a final .xls counts, in either case, so .xlsx gets a second suffix.
    EXPECT_EQ(WithXlsExtension(QStringLiteral("/tmp/a.xlsx")), QStringLiteral("/tmp/a.xlsx.xls"));
    // Lengths are given where the bytes are not plain text: without one, the zero byte in the
    // second entry would end the array early. Content that is too short or empty falls back to
    // .xls.
    const std::pair<QByteArray, const char*> kinds[] = {
        {QByteArray("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8), ".xls"},
        {QByteArray("PK\x03\x04\x14\x00", 6), ".xlsx"},
        {QByteArray("{\\rtf1\\ansi text}"), ".rtf"},
        {QByteArray("PK"), ".xls"},
        {QByteArray(), ".xls"},
    };
    for (const auto& [bytes, suffix] : kinds)
        EXPECT_EQ(ReceivedFileKind(bytes).Suffix, QLatin1String(suffix)) << bytes.toHex().toStdString();
    EXPECT_EQ(WithSuffix(QStringLiteral("/tmp/a.RTF"), QStringLiteral(".rtf")), QStringLiteral("/tmp/a.RTF"));
}

TEST(SupportModel, AvatarValueGivesPictureAndName)
{
    QByteArray picture;
    QString name;
    // The value is the picture and the name, each in Base64, joined by a colon. What follows the
    // semicolon is ignored, even though it contains another colon.
    const QString value = QString::fromLatin1(QByteArray("PNGDATA").toBase64()) + u':'
                          + QString::fromLatin1(QStringLiteral("фото.png").toUtf8().toBase64()) + QStringLiteral(";x:y");
    ASSERT_TRUE(DecodeAvatar(value, picture, name));
    EXPECT_EQ(picture, QByteArray("PNGDATA"));
    EXPECT_EQ(name, QStringLiteral("фото.png"));
    // A name that is not UTF-8 comes as its bytes.
    ASSERT_TRUE(DecodeAvatar(QStringLiteral("UE5H:") + QString::fromLatin1(QByteArray("\xe0\xe1.png").toBase64()),
                             picture, name));
    EXPECT_EQ(name, QString::fromLatin1("\xe0\xe1.png"));
    EXPECT_FALSE(DecodeAvatar(QString(), picture, name));
    EXPECT_FALSE(DecodeAvatar(QStringLiteral("!!!:"), picture, name));

    qint64 days = 0;
    // Only full days count: from noon on the 10th to 11:00 on the 15th is 4 days and 23 hours,
    // which gives 4 and not the calendar difference of 5.
    ASSERT_TRUE(DaysSince(QStringLiteral("2024-01-10 12:00:00"), QDateTime(QDate(2024, 1, 15), QTime(11, 0)), days));
    EXPECT_EQ(days, 4);
    // A text that is not a date makes the call return false.
    EXPECT_FALSE(DaysSince(QStringLiteral("вчера"), QDateTime::currentDateTime(), days));
}

} // namespace SupportModel_test

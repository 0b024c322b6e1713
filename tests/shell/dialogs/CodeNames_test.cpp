/*
 * Checks the conversion between comma lists of codes and of commands against a small in-memory
 * table. A fixture test fills its table, calls one of the converters and compares the joined
 * result, and where misses matter also the messages that were shown. For this the fixture puts a
 * recording double in place of the shared message service before each test and takes it out
 * afterwards, so error boxes land in a list the test can read. Splitting a text into items needs
 * neither table nor service and is tested apart from the fixture.
 */
#include "platform/MemTable.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/dialogs/CodeNames.h"

#include <gtest/gtest.h>

#include <memory>

namespace CodeNames_test {

namespace {

struct Row
{
    const char* code;
    const char* cmd;
};

TFieldDef Field(const char* name, TFieldType type)
{
    TFieldDef d;
    d.Name = QString::fromLatin1(name);
    d.DataType = type;
    return d;
}

// A commands table as the lists keep it: "code" an integer column, "cmd" a text.
std::unique_ptr<TMemTable> Commands(std::initializer_list<Row> rows)
{
    auto t = std::make_unique<TMemTable>();
    // The order here fixes the indexes used below: SetValue(0) fills "code" and SetValue(1) fills
    // "cmd". "description" is left unset in each row.
    t->SetFieldDefs({Field("code", TFieldType::Largeint), Field("cmd", TFieldType::String),
                     Field("description", TFieldType::String)});
    t->Open();
    for (const Row& r : rows) {
        t->Append();
        t->SetValue(0, QString::fromUtf8(r.code));
        t->SetValue(1, QString::fromUtf8(r.cmd));
        t->Post();
    }
    return t;
}

class CodeNames : public ::testing::Test
{
protected:
    void SetUp() override
    {
        messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
    }
    void TearDown() override { ui::setMessageService(nullptr); }

    // Keeps only the error texts, in the order shown, so a test can compare them as one list.
    QStringList errors() const
    {
        QStringList out;
        for (const auto& s : messages->shown)
            if (s.kind == ui::MessageKind::Error)
                out.append(s.text);
        return out;
    }

    std::shared_ptr<ui::RecordingMessageService> messages;
};

TEST(CodeNamesSplit, ItemsAsCommaListsAreTyped)
{
    const struct
    {
        const char* text;
        QStringList items;
    } cases[] = {
        {"", {}},
        {"a,b", {"a", "b"}},
        {" a , b ,, c ", {"a", "b", "c"}},
        {"a b", {"a", "b"}},
        {"\"a b\",c", {"a b", "c"}},
        {"\"say \"\"x\"\"\"", {"say \"x\""}},
        {",,,", {}},
        {"\"\",x", {"x"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(codenames::SplitItems(QString::fromUtf8(c.text)), c.items) << c.text;
}

TEST_F(CodeNames, BothDirectionsIgnoringCase)
{
    // The result follows the order of the list passed in, not of the table: "2003, 2001" gives
    // Transfer_ID first. Commands match in either case, while the name returned is spelled as the
    // table has it.
    auto t = Commands({{"2001", "pay_operator"}, {"2002", "pay_shop"}, {"2003", "Transfer_ID"}});
    EXPECT_EQ(codenames::CodesToCommands(t.get(), QStringLiteral("2003, 2001")), QStringLiteral("Transfer_ID,pay_operator"));
    EXPECT_EQ(codenames::CommandsToCodes(t.get(), QStringLiteral("PAY_SHOP,transfer_id")), QStringLiteral("2002,2003"));
    EXPECT_TRUE(messages->shown.isEmpty());
}

TEST_F(CodeNames, MissesAreReportedOneBoxEachAndLeftOut)
{
    auto t = Commands({{"2001", "pay_operator"}, {"2002", ""}});
    // An unknown name, and a row whose counterpart is empty: both misses; the known name still converts.
    EXPECT_EQ(codenames::CommandsToCodes(t.get(), QStringLiteral("bogus,pay_operator,nothing")), QStringLiteral("2001"));
    EXPECT_EQ(codenames::CodesToCommands(t.get(), QStringLiteral("2002")), QString());
    // The double is not emptied between the two calls, so the list spans both: two misses from the
    // names, then one for code 2002, whose command is empty.
    EXPECT_EQ(errors(), (QStringList{QStringLiteral("Для команды \"bogus\" не найден код!"),
                                     QStringLiteral("Для команды \"nothing\" не найден код!"),
                                     QStringLiteral("Для команды \"2002\" не найден код!")}));
}

TEST_F(CodeNames, FirstMatchingRowWinsAndTheTableIsLeftAtItsFirstRow)
{
    auto t = Commands({{"1", "a"}, {"2", "b"}, {"3", "b"}});
    // Starts on the last row, so finding "b" in the second row (code 2, not 3) shows that the
    // search does not begin at the current record.
    t->SetRecNo(2);
    EXPECT_EQ(codenames::CommandsToCodes(t.get(), QStringLiteral("b")), QStringLiteral("2"));
    EXPECT_EQ(t->RecNo(), 0);
}

TEST_F(CodeNames, NoTableOrAClosedOneGivesNothingSilently)
{
    EXPECT_EQ(codenames::CodesToCommands(nullptr, QStringLiteral("2001")), QString());
    auto t = Commands({{"2001", "pay_operator"}});
    t->Close();
    EXPECT_EQ(codenames::CodesToCommands(t.get(), QStringLiteral("2001")), QString());
    EXPECT_TRUE(messages->shown.isEmpty());
}

TEST_F(CodeNames, OwnMissHandlerMayPassAnItemThrough)
{
    auto t = std::make_unique<TMemTable>();
    t->SetFieldDefs({Field("code", TFieldType::String), Field("small_name", TFieldType::String)});
    t->Open();
    t->Append();
    t->SetValue(0, QStringLiteral("643"));
    t->SetValue(1, QStringLiteral("RUB"));
    t->Post();
    // Returns the item itself for "fiat" in either case and an empty text otherwise. Below, "rub"
    // is found as 643, "Fiat" comes through as typed, and the empty answer for "XYZ" leaves it
    // out. With a handler given, no message box appears.
    const auto keepWords = [](const QString& item) {
        return item.compare(QStringLiteral("fiat"), Qt::CaseInsensitive) == 0 ? item : QString();
    };
    EXPECT_EQ(codenames::FindValues(t.get(), QStringLiteral("rub,Fiat,XYZ"), QStringLiteral("small_name"),
                                    QStringLiteral("code"), keepWords),
              QStringLiteral("643,Fiat"));
    EXPECT_TRUE(messages->shown.isEmpty());
}

} // namespace

} // namespace CodeNames_test

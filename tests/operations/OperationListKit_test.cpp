// The operation-list kit: filters record, amount condition, column list and totals.
#include "core/answers/GridTableCopy.h"
#include "core/service/Face.h"
#include "core/text/TextUtils.h"
#include "operations/finstat/OperationListKit.h"
#include "platform/IniFile.h"
#include "platform/MemTable.h"
#include "tests/support/ServiceFixture.h"

#include <QDateTime>
#include <QDir>
#include <QLocale>

#include <gtest/gtest.h>

namespace OperationListKit_test {

using namespace OperationList;

namespace {

// The ColumnList test writes the chooser's switches to this path and ColumnList then reads them,
// so both must come to the same Fields.ini in the layout folder.
QString FieldsFile() { return QDir(TFace::LayoutFolder()).filePath(QStringLiteral("Fields.ini")); }

} // namespace

// The record has three kinds of neutral value, "-1", a zero and the empty text, and each field is
// held to its own kind. Reset is checked by changing fields and comparing the record with a fresh
// one through its operator==.
TEST(TypeLocal, StartsAndResetsWithTheListsValues)
{
    TTypeLocal filter;
    // "-1" is also what PutRecordFilters sends for a blank filter, so an untouched field and a
    // cleared one reach the server alike.
    for (const QString* field : {&filter.check_num, &filter.optdata, &filter.subj_param, &filter.zenk,
                                 &filter.object_num, &filter.subj, &filter.transact_num, &filter.real_how, &filter.curr,
                                 &filter.curr_corr, &filter.sum_type, &filter.card_index, &filter.card_number,
                                 &filter.subj_code, &filter.program_code, &filter.point_code})
        EXPECT_EQ(*field, QStringLiteral("-1"));
    EXPECT_EQ(filter.sum, QStringLiteral("0.00"));
    EXPECT_EQ(filter.sum2, QStringLiteral("0.00"));
    EXPECT_EQ(filter.is_archive, QStringLiteral("0"));
    for (const QString* field :
         {&filter.typelocal, &filter.date_start, &filter.date_end, &filter.status, &filter.num_point, &filter.cmd_codes})
        EXPECT_TRUE(field->isEmpty());

    // The changed fields cover two kinds of default: zenk and sum_type go back to "-1", num_point
    // and cmd_codes to the empty text. A Reset that gave them one common value would fail.
    TTypeLocal changed = filter;
    changed.zenk = QStringLiteral("4100");
    changed.num_point = QStringLiteral("7");
    changed.cmd_codes = QStringLiteral("12,14");
    changed.sum_type = QStringLiteral("7");
    changed.Reset();
    EXPECT_EQ(changed, filter);
}

// ReadAmount tidies the text instead of converting it to a number: " 1 000,5 " loses its blanks
// and gets a point, "1000.5", while the last zero of "100.50" stays. Digits must stand on both
// sides of the separator, so ".5" and "5." are refused, as is the exponent in "1e5".
TEST(AmountCondition, ReadAmountTakesNumbersOnly)
{
    InitGSxBigInt(); // "," is the program's separator
    const struct
    {
        const char* typed;
        const char* expected; // nullptr: refused
    } cases[] = {
        {"100.50", "100.50"}, {"100,50", "100.50"}, {" 1 000,5 ", "1000.5"}, {"1\u00a0000", "1000"},
        {"-3", "-3"},         {"10", "10"},         {"", nullptr},         {"   ", nullptr},
        {"10; drop", nullptr}, {"1.2.3", nullptr},  {"1e5", nullptr},      {"' or 1=1", nullptr},
        {".5", nullptr},      {"5.", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<QString> read = ReadAmount(QString::fromUtf8(c.typed));
        if (c.expected)
            EXPECT_EQ(read.value_or(QStringLiteral("<refused>")), QString::fromUtf8(c.expected)) << c.typed;
        else
            EXPECT_FALSE(read.has_value()) << c.typed;
    }
}

// The type picks the operator: 1 to 6 take one amount, as in "4" with "1,25" giving ">1.25", and 7
// takes two for "between". Types outside that range give the neutral "-1", which counts as
// success.
TEST(AmountCondition, ByConditionType)
{
    InitGSxBigInt();
    const struct
    {
        const char* type;
        const char* sum;
        const char* sum2;
        const char* expected; // nullptr: refused
    } cases[] = {
        {"1", "5", "0.00", "=5"},
        {"2", "5", "0.00", "!=5"},
        {"3", "100.50", "0.00", ">=100.50"},
        {"4", "1,25", "0.00", ">1.25"},
        {"5", "5", "0.00", "<5"},
        {"6", "5", "0.00", "<=5"},
        {"7", "10", "20", "between 10 and 20"},
        {"-1", "10", "20", "-1"},
        {"-1", "10; drop", "x", "-1"}, // amounts are not used, so not read
        {"8", "10", "20", "-1"},
        {"", "10", "20", "-1"},
        {"3", "10; drop", "0.00", nullptr},
        {"7", "10", "20 or 1=1", nullptr},
    };
    for (const auto& c : cases) {
        TTypeLocal filter;
        filter.sum_type = QString::fromUtf8(c.type);
        filter.sum = QString::fromUtf8(c.sum);
        filter.sum2 = QString::fromUtf8(c.sum2);
        // Both texts are new for each case, so a reason left by an earlier refusal cannot satisfy
        // the check on the next one.
        QString condition, reason;
        const bool ok = AmountCondition(filter, condition, reason);
        if (c.expected) {
            EXPECT_TRUE(ok) << c.type << " " << c.sum;
            EXPECT_EQ(condition, QString::fromUtf8(c.expected));
        } else {
            EXPECT_FALSE(ok) << c.type << " " << c.sum;
            EXPECT_FALSE(reason.isEmpty());
        }
    }
}

// A parameter's name may differ from the field's: point_code is sent as num_point, while the
// record's own num_point field stays empty here.
TEST(RequestParams, RecordFiltersAndPeriod)
{
    TTypeLocal filter;
    filter.subj = QStringLiteral("9");  // the list sends subj_code, not subj
    filter.subj_code = QString();
    filter.zenk = QStringLiteral("4100");
    filter.subj_param = QString();
    // Blanks alone count as no filter and go as "-1", but a filled value is sent untouched: " 4276
    // " below keeps its outer blanks.
    filter.card_index = QStringLiteral("   ");
    filter.card_number = QStringLiteral(" 4276 ");
    filter.point_code = QStringLiteral("12");
    filter.program_code = QString();
    IHybridArrayPtr p = CreateHybridArray();
    PutRecordFilters(*p, filter);
    const struct
    {
        const char* name;
        const char* sent;
    } expected[] = {{"subj", "-1"},         {"object_num", "-1"},  {"check_num", "-1"},     {"optdata", "-1"},
                    {"real_how", "-1"},     {"zenk", "4100"},      {"curr", "-1"},          {"curr_corr", "-1"},
                    {"transact_num", "-1"}, {"subj_param", "-1"},  {"index_card", "-1"},    {"card_number", " 4276 "},
                    {"num_point", "12"},    {"type_program", "-1"}};
    EXPECT_EQ(p->GetCount(), int(std::size(expected)));
    for (const auto& e : expected)
        EXPECT_EQ(p->GetItems(QLatin1String(e.name)).toString(), QString::fromUtf8(e.sent)) << e.name;

    IHybridArrayPtr period = CreateHybridArray();
    // Each moment is split into a date and a time parameter. Five seconds past midnight shows the
    // padding to two digits, "00:00:05".
    PutPeriod(*period, QDateTime(QDate(2024, 3, 1), QTime(0, 0, 5)), QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59)));
    EXPECT_EQ(period->GetItems(QStringLiteral("date_start")).toString(), QStringLiteral("2024-03-01"));
    EXPECT_EQ(period->GetItems(QStringLiteral("time_start")).toString(), QStringLiteral("00:00:05"));
    EXPECT_EQ(period->GetItems(QStringLiteral("date_end")).toString(), QStringLiteral("2024-03-31"));
    EXPECT_EQ(period->GetItems(QStringLiteral("time_end")).toString(), QStringLiteral("23:59:59"));
}

TEST(ColumnList, ObligatoryNamesComparedWhole)
{
    const QStringList obligatory = FinOperationObligatoryFields();
    // "sum" is part of "summ_start" and is added all the same; a substring search would take it
    // for present. "transact" is there as a whole name and is not repeated.
    EXPECT_EQ(AppendObligatory(QStringLiteral("transact,summ_start"), obligatory),
              QStringLiteral("transact,summ_start,done,typelocal,sum,dcomiss,pcomiss,itogo,zenk_pay,subj_param,num_point"));
    // Names already there, in any case and with blanks around, are not added again.
    EXPECT_EQ(AppendObligatory(QStringLiteral("DONE, sum ,result"), {QStringLiteral("done"), QStringLiteral("sum")}),
              QStringLiteral("DONE, sum ,result"));
    EXPECT_EQ(AppendObligatory(QString(), {QStringLiteral("transact"), QStringLiteral("done")}),
              QStringLiteral("transact,done"));
}

// The sources are tried on one fixture, each step building on what the previous one saved. The
// steps cannot be reordered: the first needs a layout with nothing saved for the key.
TEST(ColumnList, ChooserThenSavedThenDefault)
{
    testsupport::ServiceFixture f;
    const QString key = FinOperationKey;
    QString list, reason;

    // Nothing saved: the default list is sent and saved as the key's list.
    ASSERT_TRUE(ColumnList(key, FinOperationDefaultFields(), FinOperationObligatoryFields(), list, reason))
        << reason.toStdString();
    EXPECT_EQ(list, AppendObligatory(FinOperationDefaultFields(), FinOperationObligatoryFields()));
    // The default list is saved as it is; the obligatory names are added to the returned list, not
    // to the saved one.
    EXPECT_EQ(TFace::GetListFields(key), FinOperationDefaultFields());

    // Only a saved list.
    ASSERT_TRUE(TFace::SaveDefaultListFields(key, QStringLiteral("transact,summ_start"), reason));
    ASSERT_TRUE(ColumnList(key, FinOperationDefaultFields(), FinOperationObligatoryFields(), list, reason));
    EXPECT_EQ(list, QStringLiteral("transact,summ_start,done,typelocal,sum,dcomiss,pcomiss,itogo,zenk_pay,subj_param,"
                                   "num_point"));

    // The chooser's switched-on names win, in the section's order.
    TIniFile ini(FieldsFile());
    ASSERT_TRUE(ini.WriteString(key + QStringLiteral("_vis"), QStringLiteral("name_pay"), QStringLiteral("1"), reason));
    ASSERT_TRUE(ini.WriteString(key + QStringLiteral("_vis"), QStringLiteral("result"), QStringLiteral("0"), reason));
    ASSERT_TRUE(ini.WriteString(key + QStringLiteral("_vis"), QStringLiteral("sum"), QStringLiteral("1"), reason));
    ASSERT_TRUE(ColumnList(key, FinOperationDefaultFields(), FinOperationObligatoryFields(), list, reason));
    // result is off and drops out, sum is on and so is not added a second time, and transact comes
    // back as an obligatory name. summ_start is gone because the saved list is not mixed with the
    // chooser's.
    EXPECT_EQ(list, QStringLiteral("name_pay,sum,transact,done,typelocal,dcomiss,pcomiss,itogo,zenk_pay,subj_param,"
                                   "num_point"));
    EXPECT_EQ(TFace::GetListFields(key), QStringLiteral("transact,summ_start"));
}

// ---- Totals ----------------------------------------------------------------------------------------

namespace {

// The two directions a typelocal cell can name: outgoing payments here, incoming ones below.
const QString kOut = QStringLiteral("Расход");
const QString kIn = QStringLiteral("Приход");

// An answer as the list gets it (amounts as decimal texts), copied into a grid table.
void FillTable(TMemTable& memTable, const QStringList& columns, const QList<QStringList>& rows,
               const QString& amountType = QStringLiteral("str"), const QString& doneType = QStringLiteral("str"))
{
    IDataSetPtr table = CreateDataSet(8, 8, QStringLiteral("fin"));
    // typelocal is text in every table; done and the remaining columns, transact among them, take
    // the types passed in, which lets one helper build text, decimal and integer answers.
    for (const QString& column : columns)
        table->AddColumn(column, column, ctNone, true,
                         column == QLatin1String("typelocal") ? QStringLiteral("str")
                         : column == QLatin1String("done")    ? doneType
                                                              : amountType);
    for (const QStringList& row : rows) {
        TArrayOfVariant values;
        for (const QString& v : row)
            values.push_back(v);
        table->AddRow(values);
    }
    QString error;
    // ASSERT_TRUE returns from the function it stands in, so the helper must return void and give
    // its table back through a parameter. A failure ends the helper, not the calling test.
    ASSERT_TRUE(CopyTo(table, memTable, nullptr, error)) << error.toStdString();
}

const QStringList kColumns{QStringLiteral("transact"), QStringLiteral("done"),    QStringLiteral("typelocal"),
                           QStringLiteral("sum"),      QStringLiteral("dcomiss"), QStringLiteral("pcomiss"),
                           QStringLiteral("itogo")};

// The parse result is taken without a check, so the text must be a number that Currency can read.
Currency C(const char* text) { return *Currency::parse(QString::fromLatin1(text)); }

} // namespace

// A row is successful when done is "1"; "0", "-2" and "-3" fall on the other side. Directions are
// matched without regard to case, and a row of neither direction adds nothing.
TEST(FinTotals, EightPairsOverBothDirections)
{
    TMemTable table;
    FillTable(table, kColumns,
              {
                  // outputs, successful
                  {"1", "1", "Расход", "1000.10", "10.01", "5.5", "994.6"},
                  {"2", "1", "расход", "0.20", "0.10", "0", "0.10"},
                  // outputs, not successful
                  {"3", "0", "Расход", "300", "3", "1.5", "295.5"},
                  {"4", "-2", "РАСХОД", "50.05", "", "0.05", "50"},
                  // inputs: pcomiss and itogo only
                  {"5", "1", "Приход", "999", "999", "2.25", "97.75"},
                  {"6", "-3", "Приход", "1", "1", "1", "9"},
                  // neither direction
                  {"7", "1", "Другое", "77", "7", "7", "7"},
              });
    const TFinTotals t = ComputeFinTotals(table, kOut, kIn);
    EXPECT_FALSE(t.MissingTypeLocal);
    // The empty dcomiss of row 4 adds 0 and is not counted as unreadable.
    EXPECT_EQ(t.Unreadable, 0);
    EXPECT_TRUE(FinTotalsState(t).isEmpty());

    const std::array<TTotalPair, 8> lines = t.Lines();
    // For outputs the fourth and fifth lines are worked out, not read from itogo: 1000.30 - 10.11
    // = 990.19, less 5.5 gives 984.69, while the itogo cells would add up to 994.70. For inputs
    // the received sum is itogo plus pcomiss, 97.75 + 2.25 = 100, and the 999 in sum is ignored.
    const std::array<TTotalPair, 8> expected{{
        {C("1000.30"), C("350.05")},           // Сумма платежей
        {C("10.11"), C("3")},                  // Комиссия дилера
        {C("5.5"), C("1.55")},                 // Комиссия системы
        {C("990.19"), C("347.05")},            // Списано со счета
        {C("984.69"), C("345.50")},            // Итого получателю
        {C("100"), C("10")},                   // Сумма поступлений
        {C("2.25"), C("1")},                   // Комиссия системы (приход)
        {C("97.75"), C("9")},                  // Итого на счет
    }};
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].Successful, expected[i].Successful) << "line " << i;
        EXPECT_EQ(lines[i].Unsuccessful, expected[i].Unsuccessful) << "line " << i;
    }
}

TEST(FinTotals, MissingColumnsAndUnreadableAmounts)
{
    {
        TMemTable table;
        FillTable(table, {QStringLiteral("transact"), QStringLiteral("done"), QStringLiteral("sum")},
                  {{"1", "1", "10"}});
        const TFinTotals t = ComputeFinTotals(table, kOut, kIn);
        // Without typelocal no row has a direction, so the 10 in sum goes nowhere and the pair
        // stays empty.
        EXPECT_TRUE(t.MissingTypeLocal);
        EXPECT_EQ(t.Lines()[0], TTotalPair());
        EXPECT_EQ(FinTotalsState(t), QStringLiteral("В настройке столбцов выключен столбец \"Пр./расх.\", программа "
                                                    "может некорректно работать."));
    }
    {
        // Outputs need sum, dcomiss and pcomiss: without dcomiss only inputs are summed.
        TMemTable table;
        FillTable(table, {QStringLiteral("done"), QStringLiteral("typelocal"), QStringLiteral("sum"),
                          QStringLiteral("pcomiss"), QStringLiteral("itogo")},
                  {{"1", "Расход", "10", "1", "9"}, {"1", "Приход", "0", "2", "8"}});
        const TFinTotals t = ComputeFinTotals(table, kOut, kIn);
        // The output's 10 is left out although the sum column is there; the input row needs itogo
        // and pcomiss and still counts.
        EXPECT_EQ(t.Sum, TTotalPair());
        EXPECT_EQ(t.InItogo.Successful, C("8"));
        EXPECT_EQ(t.InPComiss.Successful, C("2"));
    }
    {
        // An unreadable amount counts as 0; the rest of the load is summed.
        TMemTable table;
        FillTable(table, kColumns,
                  {{"1", "1", "Расход", "12,5", "1", "0", "0"},
                   {"2", "1", "Расход", "n/a", "1", "0", "0"},
                   {"3", "1", "Расход", "7.5", "1", "0", "0"}});
        const TFinTotals t = ComputeFinTotals(table, kOut, kIn);
        EXPECT_EQ(t.Unreadable, 1);
        // "12,5" is read with its comma, so 12.5 + 0 + 7.5 = 20. The row with "n/a" stays in the
        // other totals, and dcomiss comes to 3.
        EXPECT_EQ(t.Sum.Successful, C("20"));
        EXPECT_EQ(t.DComiss.Successful, C("3"));
        EXPECT_EQ(FinTotalsState(t), QStringLiteral("Суммы, не прочитанные как число, посчитаны как 0: 1"));
        // Both notes at once: neither hides the other.
        TFinTotals both = t;
        // FinTotalsState works from the record alone, so setting the flag by hand is enough to get
        // both notes. The missing column's note comes first.
        both.MissingTypeLocal = true;
        EXPECT_EQ(FinTotalsState(both), QStringLiteral("В настройке столбцов выключен столбец \"Пр./расх.\", "
                                                       "программа может некорректно работать. Суммы, не прочитанные "
                                                       "как число, посчитаны как 0: 1"));
    }
    {
        // Columns the answer declares decimal arrive as exact decimals; empty ones as null.
        TMemTable table;
        // 0.1 + 0.2 must be exactly 0.3, which a sum in binary doubles would miss, and 0.0001 uses
        // the last of the four decimals kept.
        FillTable(table, kColumns, {{"1", "1", "Расход", "0.1", "", "0.0001", "0"}, {"2", "1", "Расход", "0.2", "1", "0", "0"}},
                  QStringLiteral("decimal"));
        const TFinTotals t = ComputeFinTotals(table, kOut, kIn);
        EXPECT_EQ(t.Unreadable, 0);
        EXPECT_EQ(t.Sum.Successful, C("0.3"));
        EXPECT_EQ(t.DComiss.Successful, C("1"));
        EXPECT_EQ(t.PComiss.Successful, C("0.0001"));
    }
    {
        // Decimals past the fourth round half away from zero, on either sign, as the text would read; an
        // integer "done" column tells the successful rows as its text would.
        TMemTable table;
        FillTable(table, kColumns,
                  {{"1", "1", "Расход", "0.00005", "-0.00005", "0.00004999", "0"},
                   {"2", "0", "Расход", "-12.34565", "12.34564999", "-0.00004999", "0"}},
                  QStringLiteral("decimal"), QStringLiteral("int"));
        const TFinTotals t = ComputeFinTotals(table, kOut, kIn);
        // 0.00005 goes to 0.0001 and -12.34565 to -12.3457, both away from zero. Just under the
        // half, 12.34564999 gives 12.3456 and 0.00004999 gives 0 on either sign.
        EXPECT_EQ(t.Sum, (TTotalPair{C("0.0001"), C("-12.3457")}));
        EXPECT_EQ(t.DComiss, (TTotalPair{C("-0.0001"), C("12.3456")}));
        EXPECT_EQ(t.PComiss, (TTotalPair{C("0"), C("0")}));
    }
}

TEST(FinTotals, FormatLikePercent14_2n)
{
    // The program's amount rule under every system locale: "," and a no-break space between groups.
    const QString g(QChar(0x00A0));
    for (const char* name : {"C", "en_US", "de_DE", "ru_RU"}) {
        // The default locale changes for the whole process. If FormatTotal took its separators
        // from it, the expected texts would differ from one round to the next.
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        EXPECT_EQ(FormatTotal(C("1234567.891")), QStringLiteral("  1") + g + "234" + g + "567,89") << name;
        EXPECT_EQ(FormatTotal(Currency()), QStringLiteral("          0,00")) << name;
        EXPECT_EQ(FormatTotal(C("-1000.005")), QStringLiteral("     -1") + g + "000,01") << name;
        EXPECT_EQ(FormatTotal(C("999")), QStringLiteral("        999,00")) << name;
        // This text has eighteen characters: the width of 14 is a minimum, and a longer amount is
        // not cut.
        EXPECT_EQ(FormatTotal(C("123456789012.5")), QStringLiteral("123") + g + "456" + g + "789" + g + "012,50") << name;
    }
    // Leaves the C locale to the tests that run after this one.
    QLocale::setDefault(QLocale::c());
}

} // namespace OperationListKit_test

#include "core/answers/GridTableCopy.h"

#include <QDateTime>

#include <algorithm>

#include <gtest/gtest.h>

namespace GridTableCopy_test {

namespace {

// One column of the given type text and one row per cell text.
IDataSetPtr column(const QString& type, const QStringList& cells)
{
    IDataSetPtr t = CreateDataSet(1, 16, "list");
    t->AddColumn("c", "Колонка", ctNone, true, type);
    for (const QString& c : cells)
        t->AddRow({c});
    return t;
}

} // namespace

TEST(GridTableCopy, ConvertsEachTypeTextsCells)
{
    struct Case { const char* type; const char* cell; QVariant expected; TFieldType field; };
    const QDateTime moment(QDate(2023, 9, 13), QTime(10, 20, 30));
    const Case cases[] = {
        {"decimal", "1234.5", QVariant::fromValue(Decimal::fromRaw(123450000000)), TFieldType::Decimal},
        {"decimal", "1234,5", QVariant::fromValue(Decimal::fromRaw(123450000000)), TFieldType::Decimal},
        {"decimal", "0.123456789", QVariant::fromValue(Decimal::fromRaw(12345679)), TFieldType::Decimal},
        {"decimal", "", QVariant(), TFieldType::Decimal},
        {"decimal", "None", QVariant(), TFieldType::Decimal},
        {"datetime", "2023-09-13 10:20:30", moment, TFieldType::DateTime},
        {"datetime", "", QVariant(), TFieldType::DateTime},
        {"datetime", "None", QVariant(), TFieldType::DateTime},
        {"DateTime", "2023-09-13", QDateTime(QDate(2023, 9, 13), QTime(0, 0)), TFieldType::DateTime},
        {"int", "12", qlonglong(12), TFieldType::Largeint},
        {"int", "", QVariant(), TFieldType::Largeint},
        {"int", "None", QVariant(), TFieldType::Largeint},
        {"str", "None", QString("None"), TFieldType::Variant},
        {"str", "Оплата «услуг»", QString::fromUtf8("Оплата «услуг»"), TFieldType::Variant},
        {"str", "", QVariant(), TFieldType::Variant},
        {"date", "2023-09-13", QString("2023-09-13"), TFieldType::Variant},
        {"date", "None", QVariant(), TFieldType::Variant},
        {"internal_str", "None", QString("None"), TFieldType::String},
        {"internal_str", "", QString(""), TFieldType::String},
        {"", "7", QString("7"), TFieldType::Variant},
        {"money", "7", QString("7"), TFieldType::Variant}, // unknown type text: nothing lost
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " [" + c.cell + "]");
        TMemTable mem;
        QString error;
        ASSERT_TRUE(CopyTo(column(c.type, {QString::fromUtf8(c.cell)}), mem, nullptr, error)) << error.toStdString();
        ASSERT_EQ(mem.RecordCount(), 1);
        EXPECT_EQ(mem.Field(0).DataType, c.field);
        EXPECT_EQ(mem.Field(0).DisplayLabel, QString::fromUtf8("Колонка"));
        const QVariant& v = mem.Cell(0, 0);
        EXPECT_EQ(v.isValid(), c.expected.isValid());
        if (c.expected.isValid()) {
            EXPECT_EQ(v.metaType(), c.expected.metaType());
            EXPECT_EQ(v, c.expected);
        }
    }
}

TEST(GridTableCopy, StopsAtTheFirstCellItsFieldCannotTakeAndKeepsTheRowsBefore)
{
    for (const auto& [type, bad, message] :
         {std::tuple{"decimal", "1.234,56", "'1.234,56' не является числом"},
          std::tuple{"int", "12a", "'12a' не является целым числом"},
          std::tuple{"datetime", "13.09.2023", "'13.09.2023' не является датой и временем"}}) {
        TMemTable mem;
        QString error;
        const QString good = QString(type) == "datetime" ? "2023-09-13" : "1";
        EXPECT_FALSE(CopyTo(column(type, {good, bad, good}), mem, nullptr, error)) << type;
        EXPECT_EQ(error, QString::fromUtf8(message));
        EXPECT_EQ(mem.RecordCount(), 1);
        EXPECT_EQ(mem.State(), TMemTable::TState::Browse);
        EXPECT_FALSE(mem.ControlsDisabled());
    }
}

TEST(GridTableCopy, ChoosesColumnsInTheTablesOrder)
{
    IDataSetPtr t = CreateDataSet(4, 4, "list");
    t->AddColumn("a", ctNone, true, "int");
    t->AddColumn("b", ctNone, false, "str");
    t->AddColumn("c", ctNone, true, "str");
    t->AddColumn("flag", ctBoolean, true, "");
    t->AddRow({"1", "x", "y", QVariant()});
    TMemTable mem;
    QString error;
    ASSERT_TRUE(CopyTo(t, mem, CreateStringCollection(QStringList{"B", "a", "missing"}), error));
    ASSERT_EQ(mem.FieldCount(), 2);
    EXPECT_EQ(mem.Field(0).Name, "a");
    EXPECT_EQ(mem.Field(1).Name, "b");
    EXPECT_FALSE(mem.Field(1).Visible);
    EXPECT_EQ(mem.RecNo(), 0);

    ASSERT_TRUE(CopyTo(t, mem, CreateStringCollection(), error));
    ASSERT_EQ(mem.FieldCount(), 4);
    EXPECT_EQ(mem.Field(3).DataType, TFieldType::Boolean);
    EXPECT_TRUE(mem.IsNull(0, 3)); // a screen's Boolean column stays null until set

    EXPECT_FALSE(CopyTo(t, mem, CreateStringCollection(QStringList{"nothing"}), error));
    EXPECT_EQ(error, "Empty column names");
    EXPECT_EQ(mem.FieldCount(), 0);
}

TEST(GridTableCopy, AllAsTextMakesTextFieldsAndMarksTheAnswerColumns)
{
    IDataSetPtr t = CreateDataSet(2, 2, "list");
    t->AddColumn("n", ctNone, true, "int");
    t->AddColumn("d", ctNone, true, "decimal");
    t->AddRow({"007", "1.50"});
    TMemTable mem;
    QString error;
    ASSERT_TRUE(CopyTo(t, mem, nullptr, true, error));
    EXPECT_EQ(mem.Field(0).DataType, TFieldType::String);
    EXPECT_EQ(mem.Cell(0, 0).toString(), "007");
    EXPECT_EQ(mem.Cell(0, 1).toString(), "1.50");
    EXPECT_EQ(t->GetHeader()->GetItemByName("d")->GetProcType(), "internal_str");
}

TEST(GridTableCopy, TableWithoutRowsGivesEveryFieldAndNoRows)
{
    TMemTable mem;
    QString error;
    ASSERT_TRUE(CopyTo(column("decimal", {}), mem, nullptr, error));
    EXPECT_EQ(mem.FieldCount(), 1);
    EXPECT_TRUE(mem.Active());
    EXPECT_TRUE(mem.IsEmpty());
}

namespace {

// A table big enough to be converted in slices: an int, a decimal and a date-time column among texts.
IDataSetPtr bigTable(int rows, std::initializer_list<int> badRows)
{
    IDataSetPtr t = CreateDataSet(1, 16, "list");
    t->AddColumn("n", "N", ctNone, true, "int");
    t->AddColumn("sum", "Сумма", ctNone, true, "decimal");
    t->AddColumn("at", "Дата", ctNone, true, "datetime");
    for (int c = 0; c < 17; ++c)
        t->AddColumn(QStringLiteral("s%1").arg(c), "S", ctNone, true, "str");
    for (int r = 0; r < rows; ++r) {
        TArrayOfVariant row;
        const bool bad = std::find(badRows.begin(), badRows.end(), r) != badRows.end();
        row << QString::number(r) << (bad ? QStringLiteral("x%1").arg(r) : QStringLiteral("%1.25").arg(r))
            << QStringLiteral("2023-09-13 10:20:30");
        for (int c = 0; c < 17; ++c)
            row << QStringLiteral("т%1").arg(r);
        t->AddRow(row);
    }
    return t;
}

} // namespace

TEST(GridTableCopy, BigTableKeepsRowsInOrderAndTypes)
{
    TMemTable mem;
    QString err;
    // Converted in slices on several threads: rows on both sides of the slices' ends.
    ASSERT_TRUE(CopyTo(bigTable(25000, {}), mem, nullptr, err)) << err.toStdString();
    ASSERT_EQ(mem.RecordCount(), 25000);
    EXPECT_EQ(mem.RecNo(), 0);
    for (int r : {0, 1499, 1500, 2499, 2500, 3001, 9999, 10000, 20000, 24999}) {
        EXPECT_EQ(mem.Cell(r, 0), QVariant(qlonglong(r)));
        EXPECT_EQ(mem.Cell(r, 1).value<Decimal>().toString(), Decimal::fromRaw(qint64(r) * 100000000 + 25000000).toString());
        EXPECT_EQ(mem.Cell(r, 2).toDateTime(), QDateTime(QDate(2023, 9, 13), QTime(10, 20, 30)));
        EXPECT_EQ(mem.Cell(r, 19).toString(), QStringLiteral("т%1").arg(r));
    }
}

TEST(GridTableCopy, BigTableStopsAtItsFirstBadRow)
{
    TMemTable mem;
    QString err;
    EXPECT_FALSE(CopyTo(bigTable(6000, {5000, 2500}), mem, nullptr, err));
    EXPECT_TRUE(err.contains(QStringLiteral("x2500"))) << err.toStdString();
    EXPECT_EQ(mem.RecordCount(), 2500) << "the rows before the bad one stay, as a row-by-row copy leaves them";
    // A bad row in a middle slice, with more in the slices after it.
    EXPECT_FALSE(CopyTo(bigTable(25000, {22000, 17000, 12345}), mem, nullptr, err));
    EXPECT_TRUE(err.contains(QStringLiteral("x12345"))) << err.toStdString();
    EXPECT_EQ(mem.RecordCount(), 12345);
    EXPECT_EQ(mem.Cell(12344, 0), QVariant(qlonglong(12344)));
}

} // namespace GridTableCopy_test

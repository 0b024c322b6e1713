/*
 * Shows registry payments in a banded grid backed by an in-memory table of strings. The
 * constructor lays out the columns, Fill copies an answer into the table and keeps the total and
 * currency, and Totals later turns those into a summary line. TColumn values serve as table
 * column, caption index and answer offset at once, so their order must not change on its own.
 */
#include "settlement/paysystems/ReestrPaysGrid.h"

#include "core/text/AmountFormat.h"
#include "core/text/TextUtils.h"
#include "platform/Currency.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"

#include <QTableView>

namespace {

// Indexed by TColumn, so the captions must stay in the order of that enum.
const char* const kCaptions[] = {"Транзакция", "Дата",     "Ввод/вывод",    "Сумма", "Валюта",
                                 "Корр.ID",    "Аккаунт",  "Примечание",    "Вн.транзакция", "№ п/п"};

} // namespace

// Text that does not parse as an amount is shown as a default Currency value instead of being
// refused.
QString ShortestNumber(const QString& decimal)
{
    const std::optional<Currency> value = Currency::parse(decimal);
    return (value ? *value : Currency()).toPlainString(DecimalSeparator());
}

TReestrPaysGrid::TReestrPaysGrid(QWidget* parent, const QString& name, bool marks)
    : FTable(std::make_unique<TMemTable>())
{
    std::vector<TFieldDef> defs;
    // The bound is inclusive because cNumber (9) is itself a column, which gives fields c0 to c9.
    for (int c = 0; c <= cNumber; ++c)
        defs.push_back({QStringLiteral("c%1").arg(c), TFieldType::String, 0, QString::fromUtf8(kCaptions[c]), true});
    FTable->SetFieldDefs(std::move(defs));
    FTable->Open();
    Grid = new TGrid(parent);
    Grid->setObjectName(name);
    Grid->SetTable(FTable.get());
    Grid->SetCheckColumnVisible(marks);
    const int payment = Grid->AddBand(QStringLiteral("Платеж"));
    const int amount = Grid->AddBand(QStringLiteral("Сумма платежа"));
    const int payer = Grid->AddBand(QStringLiteral("Плательщик"));
    for (int c : {cTransact, cDate, cInOut})
        Grid->SetColumnBand(c, payment);
    for (int c : {cSum, cCurr})
        Grid->SetColumnBand(c, amount);
    for (int c : {cCorrId, cAccount})
        Grid->SetColumnBand(c, payer);
    Grid->SetColumnAlignment(cSum, Qt::AlignRight | Qt::AlignVCenter);
}

TReestrPaysGrid::~TReestrPaysGrid()
{
    // The grid works on FTable through a raw pointer, so it goes first; the table is destroyed
    // only after this body ends.
    delete Grid;
}

void TReestrPaysGrid::Fill(const uCMD_::TResultCMD* answer)
{
    FTable->Close();
    FTable->Open();
    Currency total;
    FCurr.clear();
    const uCMD_::TResultFields* t = answer ? answer->Table.get() : nullptr;
    const int rows = t ? t->RowCount : 0;
    FTable->ReserveRows(rows);
    for (int row = 0; row < rows; ++row) {
        FTable->Append();
        // Answer positions run one ahead of the grid's: cSum (3) reads position 4. The row number
        // is not in the answer and is added below.
        for (int c = 0; c < cNumber; ++c)
            FTable->SetValue(c, c == cSum ? FormatAmountText(t->Cell(row, c + 1)) : t->Cell(row, c + 1));
        FTable->SetValue(int(cNumber), QString::number(row + 1));
        FTable->Post();
        // A sum that does not parse is left out of the total, though its row is still shown.
        if (const std::optional<Currency> sum = Currency::parse(t->GetFieldValue(QStringLiteral("sum"), row)))
            total += *sum;
    }
    if (rows > 0)
        FCurr = t->GetFieldValue(QStringLiteral("curr"), 0);
    FTotal = FormatAmount(total);
    FTable->SetAllMarked(false);
    if (rows > 0)
        FTable->SetRecNo(0);
    Grid->FitColumnsToContents(220);
}

int TReestrPaysGrid::RowCount() const
{
    return FTable->RecordCount();
}

QString TReestrPaysGrid::Cell(int row, TColumn column) const
{
    return FTable->Cell(row, column).toString();
}

void TReestrPaysGrid::SetNote(int row, const QString& note)
{
    // This moves the current record to the row and leaves it there.
    FTable->SetRecNo(row);
    FTable->Edit();
    FTable->SetValue(int(cNote), note);
    FTable->Post();
}

int TReestrPaysGrid::CurrentRow() const
{
    return FTable->IsEmpty() ? -1 : FTable->RecNo();
}

void TReestrPaysGrid::SetCurrentRow(int row)
{
    FTable->SetRecNo(row);
}

QString TReestrPaysGrid::Totals(const QString& countText, const QString& sumText) const
{
    return countText + QStringLiteral(": ") + QString::number(RowCount()) + QLatin1Char(' ') + sumText
           + QStringLiteral(": ") + FTotal + QLatin1Char(' ') + FCurr;
}

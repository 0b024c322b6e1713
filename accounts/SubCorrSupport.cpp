/*
 * Helpers for the corrective-credit dialogs: translation, reading answer tables by column name,
 * filling the account list and converting amounts. Cell is the common way into a table and turns
 * any missing piece into an empty string, so the functions built on it need no checks per column.
 */
#include "accounts/SubCorrSupport.h"

#include "core/LangFile.h"
#include "core/LocalData.h"
#include "core/ServiceHelpers.h"
#include "core/TextUtils.h"
#include "core/dmApi.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace subcorr {

QString Lang(const QString& name)
{
    return dmApi ? dmApi->LangMsg.GetMessage(name) : name;
}

void ApplyLang(QWidget* form)
{
    if (!dmApi)
        return;
    QString err;
    // A failed translation is logged and the form stays usable.
    if (!SetFormLang(form, dmApi->LangFile, {}, err) && !err.isEmpty())
        dmApi->WriteError(err);
}

// Null when there is no answer, no table collection or no table in it; the other helpers here
// accept that null.
IDataSetPtr FirstTable(const IResultCMDPtr& res)
{
    const IDataSetCollectionPtr tables = res ? res->GetTables() : nullptr;
    return tables && tables->GetCount() > 0 ? tables->GetItemByIndex(0) : nullptr;
}

namespace {

// Column names match without regard to case; -1 when none does.
int Column(const IDataSetPtr& table, const QString& column)
{
    const IColumnHeadCollectionPtr header = table->GetHeader();
    for (int i = 0; i < header->GetCount(); ++i)
        if (header->GetItemByIndex(i)->GetName().compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

QString Cell(const IDataSetPtr& table, int row, const QString& column)
{
    if (!table || row < 0 || row >= table->GetRowCount())
        return QString();
    const int index = Column(table, column);
    return index < 0 ? QString() : table->GetItem(row, index).toString();
}

// An empty number is refused at once, as it would otherwise match a row whose zenk cell is empty
// or missing.
int ZenkRow(const IDataSetPtr& table, const QString& zenk)
{
    if (!table || zenk.isEmpty())
        return -1;
    for (int row = 0; row < table->GetRowCount(); ++row)
        if (Cell(table, row, QStringLiteral("zenk")) == zenk)
            return row;
    return -1;
}

void FillZenks(QComboBox* combo, const IDataSetPtr& table)
{
    // The combo's signals are held back throughout, so the caller must itself refresh whatever
    // depends on the selected account.
    const QSignalBlocker blocker(combo);
    combo->clear();
    if (!table)
        return;
    for (int row = 0; row < table->GetRowCount(); ++row) {
        const QString zenk = Cell(table, row, QStringLiteral("zenk"));
        // Reads like "USD 12345 (10.50)", with the bare account number kept as the item's data.
        ComboAddItem(combo,
                     Cell(table, row, QStringLiteral("curr")) + u' ' + zenk + QStringLiteral(" (")
                         + Cell(table, row, QStringLiteral("summ")) + u')',
                     zenk);
    }
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}

QString OverdraftText(const IDataSetPtr& table, int row)
{
    if (!table || row < 0 || row >= table->GetRowCount())
        return QString();
    // With "over" 100.00 and "curr" USD this gives "-100.00 USD"; the minus is added here and not
    // taken from the table.
    return u'-' + Cell(table, row, QStringLiteral("over")) + u' ' + Cell(table, row, QStringLiteral("curr"));
}

// Room for sixteen digits plus 16 pixels for the frame and margins.
void FitIdWidth(QLineEdit* edit)
{
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000000000000000")) + 16);
}

QString ZeroAmount()
{
    return u'0' + QString(DecimalSeparator()) + QStringLiteral("00");
}

QString AmountForServer(const QLineEdit* edit)
{
    return DigitalToString(edit->text());
}

// Parses the very text that would be sent, so the amount checked is the amount ordered. Empty when
// it is not a number.
std::optional<Currency> TypedAmount(const QLineEdit* edit)
{
    return Currency::parse(AmountForServer(edit));
}

std::optional<Currency> AnswerAmount(const QString& text)
{
    // A blank answer means no amount, which callers can tell from a zero.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return Currency::parse(text);
}

} // namespace subcorr

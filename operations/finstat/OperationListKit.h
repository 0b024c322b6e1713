#pragma once

#include "core/answers/HybridArray.h"
#include "core/local/ConfigColor.h"
#include "platform/Currency.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class IHybridArray;
class QDateTime;
class QLineEdit;
class QListWidget;
class TGrid;
class TListScreen;
class TMemTable;

// What the operation lists (financial statistics, manual processing, free transactions) share:
// the record of their additional filters, the amount condition they send, the server-side
// column list, the row colours by completion status and the totals of the listed amounts.

// The additional filters of an operation list. "-1" sets no filter wherever a list sends a field.
// A new record holds the values a list starts with; Reset() puts them back.
struct TTypeLocal
{
    QString typelocal;
    QString date_start;
    QString date_end;
    QString subj = QStringLiteral("-1");
    QString object_num = QStringLiteral("-1");
    QString status;
    QString check_num = QStringLiteral("-1");
    QString optdata = QStringLiteral("-1");
    QString subj_param = QStringLiteral("-1");
    QString zenk = QStringLiteral("-1");
    QString num_point;
    QString transact_num = QStringLiteral("-1");
    QString real_how = QStringLiteral("-1");
    QString curr = QStringLiteral("-1");
    QString curr_corr = QStringLiteral("-1");
    // Amounts in "." form ("0.00" when unset); see ReadAmount.
    QString sum = QStringLiteral("0.00");
    QString sum2 = QStringLiteral("0.00");
    // "-1" none, "1" "=", "2" "!=", "3" ">=", "4" ">", "5" "<", "6" "<=", "7" range.
    QString sum_type = QStringLiteral("-1");
    QString card_index = QStringLiteral("-1");
    QString card_number = QStringLiteral("-1");
    QString subj_code = QStringLiteral("-1");
    QString program_code = QStringLiteral("-1");
    QString is_archive = QStringLiteral("0");
    QString point_code = QStringLiteral("-1");
    QString cmd_codes;

    void Reset() { *this = TTypeLocal(); }
    bool operator==(const TTypeLocal&) const = default;
};

namespace OperationList {

// ---- Amount condition ---------------------------------------------------------------------

// A typed amount as the lists send it: digits with an optional sign and one decimal separator
// ("." or the program's DecimalSeparator()), blanks (thousands groups) ignored; the result uses ".".
// Nothing for any other text, an empty one included.
std::optional<QString> ReadAmount(const QString& typed);

// The "sum" parameter from the record's sum_type and amounts: "=", "!=", ">=", ">", "<", "<=" followed
// by sum (">=100.50"), "between <sum> and <sum2>" for 7, "-1" for anything else. The amounts are read
// again with ReadAmount, so no other text reaches the server's condition: false, with the reason,
// when a used amount does not read.
bool AmountCondition(const TTypeLocal& filter, QString& condition, QString& reason);

// ---- Request parameters ----------------------------------------------------------------------

// A filter value as sent: "-1" when empty.
QString FieldOrNone(const QString& value);

// "date_start"/"date_end" ("yyyy-MM-dd") and "time_start"/"time_end" ("hh:mm:ss") of the period.
void PutPeriod(IHybridArray& params, const QDateTime& begin, const QDateTime& end);

// The "done" codes of the ticked statuses of the list (the item's user data), comma-joined; all the
// list's codes when none is ticked.
QString DoneCodes(const QListWidget& statuses);

// The record's filters in the parameters: "subj" (from subj_code), "object_num", "check_num", "optdata",
// "real_how", "zenk", "curr", "curr_corr", "transact_num", "subj_param", "index_card", "card_number",
// "num_point" (from point_code) and "type_program" (from program_code); "-1" for an empty one, for a
// card field also for one of blanks only.
void PutRecordFilters(IHybridArray& params, const TTypeLocal& filter);

// ---- Column list ----------------------------------------------------------------------------

// The financial statistics' grid key, its default column list and the columns it relies on.
inline const QString FinOperationKey = QStringLiteral("getlist_finoperation");
QString FinOperationDefaultFields();
QStringList FinOperationObligatoryFields();

// Appends to the comma list each obligatory name that is not already one of its names (compared
// whole, ignoring case), after a ",".
QString AppendObligatory(const QString& list, const QStringList& obligatory);

// The "list_fields" of a list with the grid key `key`: the chooser's switched-on fields, else the
// key's saved list, else `defaultList` (then saved as the key's list); then the obligatory names.
// `list` is filled even when saving the default fails (false with the reason).
bool ColumnList(const QString& key, const QString& defaultList, const QStringList& obligatory, QString& list,
                QString& reason);

// ---- Row colours by completion status ("done") ---------------------------------------------

// The colours of the "done" codes, read once from the settings and kept as QColor.
class TDoneColors
{
public:
    // [Colors] clrYellow, clrGreen and clrRed of the settings in force.
    TDoneColors();
    TDoneColors(TColor yellow, TColor green, TColor red);

    // 0 yellow, 1 green, 2/-1/-2 red, 3/-3 grey; nothing for any other code or a text that is not
    // an integer (such a row is white and takes no override).
    std::optional<QColor> StatusColor(const QString& done) const;

    // The colour of a row: the status colour, replaced by the override of "T" + transact when
    // `overrides` has one (a decimal colour value, red in the low byte); white for other codes;
    // darkened when selected or current.
    QColor RowColor(const QString& done, const QString& transact, const IHybridArray* overrides,
                    bool selected) const;

    // Each channel 51 darker, stopping at 0.
    static QColor Darken(const QColor& color);
    static QColor FromTColor(TColor color);
    static TColor ToTColor(const QColor& color);
    // "T" + the transaction number: the key of an override.
    static QString BuildTransactName(const QString& transact);

private:
    QColor FYellow, FGreen, FRed;
};

// Colours the grid's rows by the rule above through the model's background role, the current and
// selected rows darkened (the view repaints them as the selection moves), text black. Rows of a
// table without a "done" column keep the grid's own colours. `overrides` is read at every paint and
// may be null; it must outlive the grid or be cleared with it.
void InstallDoneColors(TGrid& grid, const TDoneColors& colors, std::function<IHybridArrayPtr()> overrides);

// The "done" column shows the completion states by the names the keyword dictionary gives them for the operations
// list; the cells keep the codes that the colours, totals and actions read.
void ShowDoneWords(TGrid& grid);

// ---- Totals -----------------------------------------------------------------------------------

// A sum over the successful ("done" = "1") rows and over the others.
struct TTotalPair
{
    Currency Successful;
    Currency Unsuccessful;
    bool operator==(const TTotalPair&) const = default;
};

struct TFinTotals
{
    // Outputs: sum, dealer commission, system commission.
    TTotalPair Sum, DComiss, PComiss;
    // Inputs: system commission and total.
    TTotalPair InPComiss, InItogo;
    // The table has no "typelocal" column: nothing was summed.
    bool MissingTypeLocal = false;
    // Amount cells that did not read as numbers, counted as 0.
    int Unreadable = 0;

    // The eight lines of the totals panel in its order: payments, dealer commission, system
    // commission, written off, to the receiver; receipts, system commission, to the account.
    std::array<TTotalPair, 8> Lines() const;
};

// Sums the grid table's rows: outputs ("typelocal" equal to `outputText`, ignoring case) with "sum",
// "dcomiss" and "pcomiss" columns, inputs (`inputText`) with "pcomiss" and "itogo" columns. Amounts
// are decimal texts with "." (or decimal cells); an empty cell is 0.
TFinTotals ComputeFinTotals(const TMemTable& table, const QString& outputText, const QString& inputText);

// "%14.2n": a shown amount with two decimals, right-aligned in 14 characters.
QString FormatTotal(Currency value);

// The status text of the totals (empty when all is well): the missing "typelocal" column and the
// count of unreadable amounts, each note that applies.
QString FinTotalsState(const TFinTotals& totals);

// "Столбцы" of an operation list whose columns the server offers: a list not loaded yet is loaded first (and
// nothing more happens when it stays unloaded); a changed choice loads it again.
void EditColumns(TListScreen& list, const QString& allFields, const QString& allCaptions, const QString& gridKey,
                 const std::function<bool()>& loaded);
// The subdealer filter's "...": the picked numbers go into `edit` and the list loads again.
void PickSubdealers(TListScreen& list, QLineEdit& edit);

} // namespace OperationList

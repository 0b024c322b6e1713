#pragma once

// What the ATM cash-collection screens share: cassette and card records, the cassette ID rules, the money
// totals, the status dictionary, the ATM combo, the device-group lines and the card-range expansion.

#include "core/answers/ResultCMD.h"
#include "platform/Currency.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QDialog;
class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class QWidget;
class TGrid;
class TMemTable;

namespace incass {

// ---- Records -----------------------------------------------------------------------------

// One banknote cassette; each screen fills the counts and texts it needs.
struct RMoneyData
{
    QString ID;          // at most 45 characters
    int Nominal = 0;
    int Count = 0;       // notes loaded
    int LastCount = 0;   // by the server
    int CountDevice = 0; // by the ATM's counter
    int CountFact = 0;   // counted by hand
    QString Comment, LoadInfo, UnLoadInfo, IncassMans, Mans;

    void SetID(const QString& id) { ID = id.left(45); }
};
using TMoneyData = QList<RMoneyData>;

// One card of an order.
struct RCardData
{
    QString Number;   // at most 16 characters
    void SetNumber(const QString& number) { Number = number.left(16); }
};
using TCardData = QList<RCardData>;

// One card found at unloading.
struct RCardListRest
{
    bool Checked = false;
    QString CardType;   // at most 96 characters
    int CodeType = 0;
    QString Number;     // at most 24 characters

    static RCardListRest Make(const QString& cardType, int codeType, const QString& number);
};
using TCardListRest = QList<RCardListRest>;

// "number,code" of each card (of the marked ones only when markedOnly), joined by ";"; with finalSeparator
// every card, the last included, is followed by ";".
QString CardRestText(const TCardListRest& cards, bool markedOnly, bool finalSeparator = false);

// ---- Cassette IDs ------------------------------------------------------------------------

// The slots of the current model, "01" to "06".
const QStringList& CassetteSlots();
// The nominals of the current model and of the older one.
const QList<int>& CurrentNominals();
const QList<int>& OlderNominals();

// ATM number, ".", slot.
QString CassetteId(const QString& atm, const QString& slot);
// Split at the last ".": false (atm = id, slot empty) when id has none.
bool SplitCassetteId(const QString& id, QString& atm, QString& slot);
// The order editor's parameter prefix: "cassette" + the part after the first "." as a whole number without
// leading zeros ("1234.05" gives "cassette5"); empty when that part is no whole number.
QString OrderCassettePrefix(const QString& id);
// The rests editor's parameter prefix: "cassette_" + the row index from 0.
QString RestCassettePrefix(int row);

// ---- Money -------------------------------------------------------------------------------

// nominal × count in the money type.
Currency CassetteMoney(int64_t nominal, int64_t count);
// A total as the program shows amounts (FormatAmount).
QString FormatMoneyTotal(Currency amount);
// A figure of the server, the device or the hand count as its box shows it: the sums (a field named "…_sum") by the
// program's amount rule, which the amount fields of the hand count read back; counts and texts as they came.
QString FigureText(QLatin1String field, const QString& value);
// A whole amount with the locale's group separator; "-" when nominal or count is 0.
QString WholeAmountText(int64_t nominal, int64_t count);
// "Заряжено: … руб., Сервер: … руб., Банкомат: … руб., Факт: …руб.", the amounts by the program's rule.
QString TotalsLine(Currency load, Currency server, Currency atm, Currency fact);

// ---- Status dictionary -------------------------------------------------------------------

struct TIncassStatus
{
    QString Code;
    QString Name;
};
using TIncassStatuses = QList<TIncassStatus>;

// "getlist_incass_status" on the older command path: the answer's first table ("code", "name"). The failure
// box and the silent abort are the older path's.
TIncassStatuses LoadIncassStatusesOlder();
// The same through the service object's gateway (wait title "Получение статусов заявок на инкассацию", one
// try, no pause). False after the error box when the request failed or the table is missing.
bool LoadIncassStatuses(TIncassStatuses& statuses);

// ---- ATM combo ---------------------------------------------------------------------------

inline const QString kRefreshAtmsText = QStringLiteral("== Обновить список ==");

// The user's accepted ATMs (points of type "6", no "all" item), then the refresh item with refreshValue;
// nothing selected.
void LoadAtmCombo(QComboBox* combo, const QString& refreshValue);
// Choosing the refresh item fills the combo again.
void InstallAtmRefresh(QComboBox* combo, const QString& refreshValue);
// The chosen ATM's number; empty when none (or the refresh item) is chosen.
QString ChosenAtm(const QComboBox* combo, const QString& refreshValue);
// Selects the item of that value; none when no item has it.
void SelectAtm(QComboBox* combo, const QString& atm);

// "Банкомат:" with the ATM choice ("cbNumPoint") and "Получить информацию" ("btnGetInfo"), the top row of the
// counters and the rests windows.
struct TAtmChoiceRow
{
    QComboBox* Atm;
    QPushButton* GetInfo;
    QHBoxLayout* Row;
};
TAtmChoiceRow AtmChoiceRow(QWidget* parent);

// " Диспенсер " ("gbDispenser") with the cassette grid ("grdCassettes") over `table` at the top of its layout.
struct TDispenserBox
{
    QGroupBox* Box;
    TGrid* Grid;
    QVBoxLayout* Layout;
};
TDispenserBox DispenserBox(QWidget* parent, TMemTable* table, int minimumHeight);

// "getcounters_incass_atm_rest" of one ATM ("num_point") in the status group `groupStatus`, behind the wait
// title "Получение остатков инкассации". False after the error box when the request failed.
bool LoadAtmCounters(const QString& atm, const QString& groupStatus, IResultCMDPtr& answer);

// ---- Tables and dialogs ------------------------------------------------------------------

// The text of a cell by its field's name; empty when the table has no such field.
QString CellText(const TMemTable& table, int row, const QString& field);

// The confirming button (named `applyName`, the default) and "btnCancel", which rejects the dialog, at the right
// of a row the dialog lays out where it wants them.
struct TApplyCancel
{
    QPushButton* Apply;
    QPushButton* Cancel;
    QHBoxLayout* Row;
};
TApplyCancel ApplyCancelRow(QDialog* dialog, const QString& applyText, const QString& cancelText,
                            const char* applyName = "btnApply");

// ---- Grid pictures and device groups -----------------------------------------------------

// The picture of a "zero" cell: -1 for none (empty), 1 for a value other than "0" below 60, else 0.
int ZeroPictureIndex(const QString& value);

// A device group is enabled while its answer flag is "1" and saving is still possible.
inline bool DeviceGroupEnabled(const QString& flag, bool saveEnabled) { return flag == QLatin1String("1") && saveEnabled; }

// The six values of one device's information line, read with a prefix ("rr_", "validator_", …).
struct TIncassInfo
{
    QString Number, Code, LoadDate, UnloadDate, LoadMans, UnloadMans;
    static TIncassInfo Read(const QString& prefix, const std::function<QString(const QString&)>& value);
    bool Complete() const { return !Code.isEmpty() && !LoadDate.isEmpty() && !UnloadDate.isEmpty(); }
    // Empty unless Complete().
    QString Line() const;
    QString Hint() const;
};

// ---- Card ranges -------------------------------------------------------------------------

// The most cards one range may add: a larger range would build an order no ATM loads.
inline constexpr int64_t kMaxCardsPerRange = 10000;

enum class TRangeResult { Added, Empty, NotANumber, TooLarge };

// Every number from first to last inclusive as decimal text (leading zeros dropped). Empty when either is 0 or
// below or last < first; NotANumber (with the message in err) when either is no whole 64-bit number; TooLarge
// (with the message) above kMaxCardsPerRange cards.
TRangeResult ExpandCardRange(const QString& first, const QString& last, QStringList& numbers, QString& err);

} // namespace incass

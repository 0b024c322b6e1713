#pragma once

// What every card screen shares: the scripts, the card states with "0" for all, the owner groups, the
// period as the card commands send it, and a card row read by its column names.

#include "core/answers/HybridArray.h"
#include "platform/report/ReportDataSource.h"

#include <QDateTime>
#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class TDateField;
class QLineEdit;
class TMemTable;

namespace cards {

inline const QString kAdminScript = QStringLiteral("semtra/admin.py");
inline const QString kCardScript = QStringLiteral("semtra/varnel_card.py");
inline const QString kCardsScript = QStringLiteral("semtra/cards.py");
// The first item of every state filter; its value stands for all states.
inline const QString kAllStatesText = QStringLiteral("==ВСЕ СТАТУСЫ==");
inline const QString kAllStates = QStringLiteral("0");
// The state the card stock list starts on when the dictionary holds it.
inline const QString kDefaultListState = QStringLiteral("30");
inline const QString kStatesTitle = QStringLiteral("Получение списка статусов карт");
inline const QString kCardListTitle = QStringLiteral("Получение списка пластиковых карт");
inline const QString kCardListCmd = QStringLiteral("adm_getlist_varnel_card");

struct TCardState
{
    QString Code;
    QString Text;
};

// The states dictionary "adm_getlist_varnel_state" in the answer's order; false with the reason.
bool LoadCardStates(QList<TCardState>& states, QString& err);

// Fills a state filter: "==ВСЕ СТАТУСЫ==" ("0") and the states; `forSale` leaves out states whose text is
// empty or whose code is "0". Loads the dictionary and shows a failure in the error box (the filter then
// holds its first item only); `showFailure` false keeps it silent. The first item is selected.
bool FillStateFilter(QComboBox* combo, bool forSale, bool showFailure = true);
// The filter's value, or empty while its first item (all states) is selected.
QString ChosenState(const QComboBox* combo);

// Fills a combo with the card order statuses "getlist_mcard_status" (after "==ВСЕ СТАТУСЫ==" / "0" when `withAll`)
// and selects the first item; a failure is shown in the error box: false.
bool FillOrderStatuses(QComboBox* combo, bool withAll);

// The five owner groups with the value each sends as "owner_group".
struct TOwnerGroup
{
    QString Text;
    QString Value;
};
const QList<TOwnerGroup>& OwnerGroups();
void FillOwnerGroups(QComboBox* combo);

// "yyyy-mm-dd hh:nn:ss", as every card command sends a period.
QString DateTimeParam(const QDateTime& value);
// A period box that enables its two fields; the fields start today 00:00:00 and 23:59:59.
void BindPeriod(QCheckBox* box, TDateField* begin, TDateField* end);
// While the box is checked, both fields read (else the first one that does not is refused by name); true when
// the request may go.
bool TakePeriod(const QCheckBox* box, TDateField* begin, TDateField* end);
// Adds date_start and date_end while the box is checked.
void AddPeriod(const IHybridArrayPtr& params, const QCheckBox* box, const TDateField* begin, const TDateField* end);

// A free-text filter field with the wildcard hint.
void SetWildcardHint(QLineEdit* edit);

// One card row of the list answer, every column read as text by its name (empty when the server sent none).
struct TCardRow
{
    QString CardNumber, Zenk, UserId, UserName, AgentId, AgentName, StateText, InStat, OutStat, NeedConfiscate,
        Index, SecretWord, Balance, CurrText, DateSell, ValidThru;
};
TCardRow ReadCardRow(const TMemTable& table, int row);

// The card-list print's data set "frxUserDataSet": one record per card in the given order, numbered from 1.
TReportDataSourcePtr CardListPrintSource(const QList<TCardRow>& rows);

// The column the grid keeps hidden and out of every export.
inline const QString kSecretWordField = QStringLiteral("secret_word");

} // namespace cards

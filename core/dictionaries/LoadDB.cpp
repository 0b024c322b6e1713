/*
 * Fetches reference lists from the server and puts them into combo boxes, check lists, maps and
 * string lists. A typical loader builds a parameter bag, sends it through Send or SendForTable,
 * checks the answer's table for the columns it reads and then fills the target. The registration
 * lists call the gateway directly and add the protocol version. Accounts can also be fetched by a
 * worker thread: it is made on the user-interface thread, sends in run and delivers back on the
 * user-interface thread, where the box is filled only if it still exists and the same login is
 * current.
 */
#include "core/dictionaries/LoadDB.h"

#include "core/OffThreadCall.h"
#include "core/ThreadLog.h"
#include "core/channel/CMD.h"
#include "core/channel/CMDOruma.h"
#include "core/dictionaries/LocalData.h"
#include "core/local/ConfigKRV.h"
#include "core/service/FieldCaption.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "core/text/AccountText.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <atomic>
#include <exception>

using namespace listload;

namespace {

const QString kLoadingText = QStringLiteral("Идет загрузка...");
const QString kZenkCaption = QStringLiteral("Загрузка перечня счетов");

// Counts worker objects rather than running threads: the constructor raises it and the destructor
// lowers it, so a worker whose list still waits to be delivered is included.
std::atomic<int> gZenkThreads{0};

// The account request: its command, script and parameters.
struct TZenkRequest
{
    QString cmd, script;
    IHybridArrayPtr params;
};

// The status code goes out even when empty, the other two only when filled. A uid changes command
// and script together: with "17" the request is sub_getlist_zenk of semtra/subdealer.py, without
// one it is getlist_zenk of semtra/zenk.py.
TZenkRequest ZenkRequest(const QString& summ, const QString& statCode, const QString& uid)
{
    TZenkRequest r;
    r.params = CreateHybridArray();
    r.params->SetItems(QStringLiteral("stat_code"), statCode);
    if (!summ.isEmpty())
        r.params->SetItems(QStringLiteral("summ"), summ);
    if (uid.isEmpty()) {
        r.cmd = QStringLiteral("getlist_zenk");
        r.script = QStringLiteral("semtra/zenk.py");
    } else {
        r.params->SetItems(QStringLiteral("uid"), uid);
        r.cmd = QStringLiteral("sub_getlist_zenk");
        r.script = QStringLiteral("semtra/subdealer.py");
    }
    return r;
}

const QStringList kZenkColumns{QStringLiteral("curr"), QStringLiteral("zenk"), QStringLiteral("summ"),
                               QStringLiteral("name")};

// "curr zenk (summ) name" of each row, with its account.
QList<QPair<QString, QString>> ZenkItems(const IDataSetPtr& table)
{
    // The column positions are used for each row without a test, so callers pass only a table that
    // ZenkTable has accepted.
    QList<QPair<QString, QString>> items;
    const int cCurr = Column(table, QStringLiteral("curr"));
    const int cZenk = Column(table, QStringLiteral("zenk"));
    const int cSumm = Column(table, QStringLiteral("summ"));
    const int cName = Column(table, QStringLiteral("name"));
    for (int row = 0; row < table->GetRowCount(); ++row) {
        const QString zenk = Cell(table, row, cZenk);
        items.append({AccountItemText(Cell(table, row, cCurr), zenk, Cell(table, row, cSumm), Cell(table, row, cName)),
                      zenk});
    }
    return items;
}

// The columns are checked only once a table was found. The table can still be set when this
// returns false, so a caller that keeps it must go by the result, as the worker's run does.
bool ZenkTable(const IResultCMDPtr& res, IDataSetPtr& table, QString& err)
{
    return FirstTable(res, table, err) && HasColumns(table, kZenkColumns, err);
}

void SelectFirst(QComboBox* combo)
{
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}

// An account's item ends in its name, the part a user tells accounts by. The closed box keeps room for a usual
// item from the start, so a dialog keeps its size when the list arrives after it opened; names longer still are
// read whole in the open list and in the box's tip.
constexpr int kAccountItemChars = 44;
const char* const kWholeTipProperty = "brevantoWholeTip";

void KeepRoomForAccounts(QComboBox* combo)
{
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(kAccountItemChars);
    // The mark shows that the box already has its tip handler. LoadZenks comes through here on
    // each reload, and without the mark every reload would connect one more handler.
    if (combo->property(kWholeTipProperty).toBool())
        return;
    combo->setProperty(kWholeTipProperty, true);
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                     [combo] { combo->setToolTip(combo->currentText()); });
}

void ShowAccountsWhole(QComboBox* combo)
{
    QAbstractItemView* list = combo->view();
    const QFontMetrics metrics(list->font());
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(combo->itemText(i)));
    // The item's own margins and the scroll bar of a long list come on top of the text.
    int width = widest + 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width() + 16;
    // Text 600 wide, a frame of 1 and a scroll bar of 17 give 600 + 2 + 17 + 16 = 635; a screen
    // with 620 available cuts that to 600, so the open list does not run past its edge.
    if (const QScreen* screen = combo->screen())
        width = std::min(width, screen->availableGeometry().width() - 20);
    list->setMinimumWidth(width);
    // Set by hand because the callers select the first item under a signal blocker, which keeps
    // the handler from KeepRoomForAccounts from running for that first choice.
    combo->setToolTip(combo->currentText());
}

// Clear, the all item when asked, one item per row, the first selected.
void FillSelectFirst(QComboBox* combo, bool addAll, const QString& allText, const IDataSetPtr& table,
                     const std::function<void(int row)>& addRow)
{
    // Keeps change handlers from running on a half-built list. The final selection is silent too,
    // so a screen that depends on it must read the box after the load.
    const QSignalBlocker blocker(combo);
    combo->clear();
    if (addAll)
        ComboAddItem(combo, AllItemText(allText), QStringLiteral("-1"));
    // A null table is allowed: the box then holds the all item alone, or nothing and no selection.
    if (table)
        for (int row = 0; row < table->GetRowCount(); ++row)
            addRow(row);
    SelectFirst(combo);
}

// Clear, then "text" by "num" for the rows taken, nothing selected: the user chooses.
void FillNoneSelected(QComboBox* combo, const IDataSetPtr& table, const std::function<bool(int row)>& take)
{
    const int cText = Column(table, QStringLiteral("text"));
    const int cNum = Column(table, QStringLiteral("num"));
    // The blocker covers the clearing, the filling and the final step. That last step is needed
    // because an emptied box may take the first item added to it as its current one.
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (int row = 0; row < table->GetRowCount(); ++row)
        if (take(row))
            ComboAddItem(combo, Cell(table, row, cText), Cell(table, row, cNum));
    combo->setCurrentIndex(-1);
}

// The error box when a load failed; `ok` passed on.
bool ShownIfFailed(bool ok, const QString& err)
{
    // The text is taken by reference, so a caller may fill it in the very expression that gives
    // the first argument; it is read only here, after both arguments are done.
    if (!ok)
        ShowError(err);
    return ok;
}

// key = value of each row, from two of the table's columns.
IHybridArrayPtr ColumnMap(const IDataSetPtr& table, const QString& key, const QString& value)
{
    IHybridArrayPtr map = CreateHybridArray();
    const int cKey = Column(table, key);
    const int cValue = Column(table, value);
    for (int row = 0; row < table->GetRowCount(); ++row)
        map->SetItems(Cell(table, row, cKey), Cell(table, row, cValue));
    return map;
}

// Names are read as Latin-1, so they have to be plain literals; the values are full texts and may
// hold Cyrillic.
IHybridArrayPtr LoadParams(std::initializer_list<std::pair<const char*, QString>> items)
{
    IHybridArrayPtr bag = CreateHybridArray();
    for (const auto& [name, value] : items)
        bag->SetItems(QString::fromLatin1(name), value);
    return bag;
}

} // namespace

bool TLoadDB::Send(const QString& Caption, const QString& Cmd, const QString& Script, const IHybridArrayPtr& Params,
                   int Tries, int WaitMs, IResultCMDPtr& Res, QString& Err)
{
    // Cleared first, so a reason left by an earlier call cannot be taken for this one's. True
    // needs both a delivered answer and one that Accepted takes. No box is shown here: the caller
    // either shows the reason or passes it on.
    Err.clear();
    if (!FApi->SendCMDUI(Caption, Cmd, Script, Params ? Params : CreateHybridArray(), Tries, WaitMs, Res, Err))
        return false;
    return Accepted(Res, Err);
}

bool TLoadDB::SendForTable(const QString& Caption, const QString& Cmd, const QString& Script,
                           const IHybridArrayPtr& Params, int Tries, int WaitMs, const QStringList& Columns,
                           IDataSetPtr& Table)
{
    IResultCMDPtr res;
    QString err;
    // The chain stops at the first step that fails and leaves that step's reason in the text, so
    // there is one box for whichever step it was. The table may be used only when this returns
    // true.
    return ShownIfFailed(Send(Caption, Cmd, Script, Params, Tries, WaitMs, res, err) && FirstTable(res, Table, err)
                             && HasColumns(Table, Columns, err),
                         err);
}

bool TLoadDB::SendForTable(const QString& Caption, const QString& Cmd, const QString& Script,
                           const IHybridArrayPtr& Params, int Tries, int WaitMs, int ColumnCount, IDataSetPtr& Table)
{
    IResultCMDPtr res;
    QString err;
    return ShownIfFailed(Send(Caption, Cmd, Script, Params, Tries, WaitMs, res, err) && FirstTable(res, Table, err)
                             && HasColumnCount(Table, ColumnCount, err),
                         err);
}

// ---------------------------------------------------------------- combo boxes

bool TLoadDB::LoadZenks(QComboBox* Combo, QString& Err, const QString& Summ, const QString& StatCode,
                        const QString& UID, const QString& AllText, bool AddAll, bool Async)
{
    // A missing box counts as success and nothing is sent. The other combo loaders send first and
    // look at the box afterwards.
    if (!Combo)
        return true;
    const TZenkRequest request = ZenkRequest(Summ, StatCode, UID);
    {
        // The blocker ends with this block, before the request goes out, so the box is not muted
        // during the wait. Being editable lets it show the loading text without holding it as an
        // item that could be chosen.
        const QSignalBlocker blocker(Combo);
        KeepRoomForAccounts(Combo);
        Combo->setEditable(true);
        Combo->clear();
        if (AddAll)
            ComboAddItem(Combo, AllItemText(AllText), QStringLiteral("-1"));
        Combo->setCurrentIndex(-1);
        Combo->setEditText(kLoadingText);
    }
    if (Async) {
        // Marks the box as still loading, with a text for those who read the property. Deliver
        // takes the mark away before it adds the accounts.
        Combo->setProperty(kListLoadingProperty, QStringLiteral("Список счетов ещё загружается"));
        // Nothing here keeps the pointer: the worker deletes itself after delivering. True
        // therefore means only that it was started; a later failure is shown by Deliver and never
        // reaches Err.
        auto* worker = new TThreadListZenk(Combo, request.script, request.cmd, request.params, AddAll);
        worker->start(QThread::LowPriority);
        return true;
    }
    IResultCMDPtr res;
    IDataSetPtr table;
    if (!Send(kZenkCaption, request.cmd, request.script, request.params, 2, 100, res, Err)
        || !ZenkTable(res, table, Err)) {
        ShowError(Err);
        return false;
    }
    const QSignalBlocker blocker(Combo);
    // The accounts go in behind the all item added before the request, so when that item was asked
    // for it stays first and becomes the selected one.
    for (const auto& [text, zenk] : ZenkItems(table))
        ComboAddItem(Combo, text, zenk);
    Combo->setEditable(false);
    SelectFirst(Combo);
    ShowAccountsWhole(Combo);
    return true;
}

bool TLoadDB::LoadZenkTypes(QComboBox* Combo, QString& Err, const QString& AllText, bool AddAll)
{
    IResultCMDPtr res;
    // A failed request is the only way to get false, and it shows no box: the reason is left in
    // Err for the caller.
    if (!Send(QStringLiteral("Получить список типов счетов"), QStringLiteral("getlist_typezenk"),
              QStringLiteral("semtra/zenk.py"), LoadParams({{"sort", QStringLiteral("pref_descript")}}), 2, 100, res, Err))
        return false;
    if (!Combo)
        return true;
    IDataSetPtr table;
    QString tableErr;
    // An answer without the needed table or columns still counts as loaded. The table is dropped,
    // its reason stays in the separate text, and the box gets the all item at most.
    if (!FirstTable(res, table, tableErr)
        || !HasColumns(table, {QStringLiteral("pref"), QStringLiteral("descript"), QStringLiteral("type")}, tableErr))
        table.reset();
    // The -1 positions are never read, because without a table the filler does not call the row
    // function.
    const int cPref = table ? Column(table, QStringLiteral("pref")) : -1;
    const int cDescript = table ? Column(table, QStringLiteral("descript")) : -1;
    const int cType = table ? Column(table, QStringLiteral("type")) : -1;
    FillSelectFirst(Combo, AddAll, AllText, table, [&](int row) {
        ComboAddItem(Combo, Cell(table, row, cPref) + QStringLiteral(": ") + Cell(table, row, cDescript),
                     Cell(table, row, cType));
    });
    return true;
}

void TLoadDB::LoadCurrencies(QComboBox* Combo, bool AddAll, const QString& AllText)
{
    IDataSetPtr table;
    if (!SendForTable(QStringLiteral("Получение списка валют"), QStringLiteral("getlist_curr"),
                      QStringLiteral("semtra/direct.py"),
                      LoadParams({{"active", QStringLiteral("1")}, {"full_name", QStringLiteral("-1")}}), 2, 100,
                      {QStringLiteral("small_name"), QStringLiteral("full_name"), QStringLiteral("code")}, table))
        return;
    if (!Combo)
        return;
    const int cSmall = Column(table, QStringLiteral("small_name"));
    const int cFull = Column(table, QStringLiteral("full_name"));
    const int cCode = Column(table, QStringLiteral("code"));
    // A row with "EUR", "Euro" and "978" becomes the item "EUR - Euro" with the value "978".
    FillSelectFirst(Combo, AddAll, AllText, table, [&](int row) {
        ComboAddItem(Combo, Cell(table, row, cSmall) + QStringLiteral(" - ") + Cell(table, row, cFull),
                     Cell(table, row, cCode));
    });
}

void TLoadDB::LoadNumPoint(QComboBox* Combo, const QString& TypePoint, const QString& Accept, const QString& AllText,
                           bool AddAll)
{
    IResultCMDPtr res;
    QString err;
    if (!Send(QStringLiteral("Получение списка своих точек"), QStringLiteral("getlist_point"),
              QStringLiteral("semtra/direct.py"), LoadParams({{"type_point", TypePoint}, {"accept", Accept}}), 2, 100, res,
              err)) {
        ShowError(err);
        return;
    }
    if (!Combo)
        return;
    IDataSetPtr table;
    QString tableErr;
    // Cells are read by position here, hence the check for two columns instead of names. A table
    // that does not pass is dropped without a box, while a failed request above shows one.
    if (!FirstTable(res, table, tableErr) || !HasColumnCount(table, 2, tableErr))
        table.reset();
    FillSelectFirst(Combo, AddAll, AllText, table, [&](int row) {
        ComboAddItem(Combo, Cell(table, row, 0) + QStringLiteral(" (") + Cell(table, row, 1) + QStringLiteral(")"),
                     Cell(table, row, 0));
    });
}

void TLoadDB::LoadProcessor(QComboBox* Combo, bool AddAll, const QString& AllText)
{
    IDataSetPtr table;
    if (!SendForTable(QStringLiteral("Получение списка процессингов"), QStringLiteral("getlist_processing"),
                      QStringLiteral("semtra/register_partner.py"), nullptr, 1, 0, 3, table))
        return;
    if (!Combo)
        return;
    // The text comes from the third column and the value from the first, which is why three
    // columns are asked for above.
    FillSelectFirst(Combo, AddAll, AllText, table,
                    [&](int row) { ComboAddItem(Combo, Cell(table, row, 2), Cell(table, row, 0)); });
}

void TLoadDB::LoadSelfPayforms(QComboBox* Combo, bool AddAll, const QString& AllText)
{
    IDataSetPtr table;
    if (!SendForTable(QStringLiteral("Получить список своих платежных форм"), QStringLiteral("getlist_self_payform"),
                      QStringLiteral("semtra/direct.py"), nullptr, 1, 0, 1, table))
        return;
    if (!Combo)
        return;
    // The form's name follows its number: the column "name", else the second column.
    int cText = table->GetHeader()->IndexOf(QStringLiteral("name"));
    // The check above asks for one column only, so the second is used just when it exists. With
    // neither, form 5 reads "5 - " and still has the value "5".
    if (cText < 0 && table->GetColCount() > 1)
        cText = 1;
    FillSelectFirst(Combo, AddAll, AllText, table, [&](int row) {
        const QString number = Cell(table, row, 0);
        ComboAddItem(Combo, number + QStringLiteral(" - ") + (cText >= 0 ? Cell(table, row, cText) : QString()),
                     number);
    });
}

bool TLoadDB::LoadStatus(QComboBox* Combo, const QString& TransactNum, const QString& Done)
{
    IDataSetPtr table;
    if (!SendForTable(QStringLiteral("Получение списка статусов"), QStringLiteral("getlist_status_transact"),
                      QStringLiteral("semtra/reg_transact.py"), LoadParams({{"transact_num", TransactNum}}), 2, 100,
                      {QStringLiteral("done"), QStringLiteral("text"), QStringLiteral("num")}, table))
        return false;
    if (Combo) {
        const int cDone = Column(table, QStringLiteral("done"));
        // Offers only the rows whose "done" cell equals Done, ignoring case. When none does, the
        // box ends up empty and the method still returns true.
        FillNoneSelected(Combo, table, [&](int row) {
            return Cell(table, row, cDone).compare(Done, Qt::CaseInsensitive) == 0;
        });
    }
    return true;
}

bool TLoadDB::LoadResult(QComboBox* Combo, const QString& TransactNum)
{
    IDataSetPtr table;
    if (!SendForTable(QStringLiteral("Получение списка результатов"), QStringLiteral("getlist_result"),
                      QStringLiteral("semtra/direct.py"), LoadParams({{"transact_num", TransactNum}}), 1, 0,
                      {QStringLiteral("text"), QStringLiteral("num")}, table))
        return false;
    if (Combo)
        FillNoneSelected(Combo, table, [](int) { return true; });
    return true;
}

namespace {

bool LoadSupportList(const std::function<bool(IResultCMDPtr&, QString&)>& send, QComboBox* combo,
                     bool addAll, IResultCMDPtr& answer, QString& err, const QString& allText)
{
    // The two support lists differ only in caption, command and tries, so the caller passes the
    // sending in. The answer lands in the caller's variable and stays there even when a later
    // check fails. Failures are returned in the text, with no box.
    if (!send(answer, err))
        return false;
    // Tested before FirstTable so that an answer without tables gets this fixed text as its
    // reason.
    if (!answer || !answer->GetTables() || answer->GetTables()->GetCount() == 0) {
        err = QStringLiteral("Empty response table count");
        return false;
    }
    IDataSetPtr table;
    if (!FirstTable(answer, table, err) || !HasColumns(table, {QStringLiteral("name"), QStringLiteral("code")}, err))
        return false;
    if (!combo)
        return true;
    const int cName = Column(table, QStringLiteral("name"));
    const int cCode = Column(table, QStringLiteral("code"));
    FillSelectFirst(combo, addAll, allText, table,
                    [&](int row) { ComboAddItem(combo, Cell(table, row, cName), Cell(table, row, cCode)); });
    // With no rows the all item would be left selected by the filler, so the selection is taken
    // back. The filler's signal blocker has ended by now, so change handlers do see this step.
    if (table->GetRowCount() == 0)
        combo->setCurrentIndex(-1);
    return true;
}

} // namespace

bool TLoadDB::LoadSupportCategory(QComboBox* Combo, bool AddAll, IResultCMDPtr& Answer, QString& Err,
                                  const QString& AllText)
{
    return LoadSupportList(
        [this](IResultCMDPtr& res, QString& err) {
            return Send(QStringLiteral("Получение списка категорий в техподдержке"),
                        QStringLiteral("getlist_support_category"), QStringLiteral("semtra/support.py"), nullptr, 2,
                        100, res, err);
        },
        Combo, AddAll, Answer, Err, AllText);
}

bool TLoadDB::LoadSupportUrgency(QComboBox* Combo, bool AddAll, IResultCMDPtr& Answer, QString& Err,
                                 const QString& AllText)
{
    return LoadSupportList(
        [this](IResultCMDPtr& res, QString& err) {
            return Send(QStringLiteral("Получение списка приоритетов в техподдержке"),
                        QStringLiteral("getlist_support_urgency"), QStringLiteral("semtra/support.py"), nullptr, 1, 0,
                        res, err);
        },
        Combo, AddAll, Answer, Err, AllText);
}

namespace {

// The registration lists: value = first column, text = second, no all item.
void LoadRegistrationList(TdmApi* api, QComboBox* combo, const QString& caption, const QString& cmd,
                          const IHybridArrayPtr& params, int tries, int waitMs, bool keepSelection)
{
    // Writes into the caller's bag, which must not be null; the three callers each pass a new one.
    // The answer then goes straight to the table checks, without the Accepted step that Send adds.
    params->SetItems(QStringLiteral("semtra_protocol_version"), api->ConfigKRV->Main->SEMTRAVer());
    IResultCMDPtr res;
    QString err;
    IDataSetPtr table;
    // The gateway takes a new client transaction mark for each call.
    if (!api->SendCMDUI(caption, cmd, QStringLiteral("qm/reg.py"), params, tries, waitMs, res, err)
        || !FirstTable(res, table, err) || !HasColumnCount(table, 2, err)) {
        ShowError(err);
        return;
    }
    if (!combo)
        return;
    // Read before the box is cleared and put back by value, since its position may differ in the
    // new list. Only the country list asks for this; regions and cities start with nothing
    // selected.
    const QString kept = ComboGetValue(combo);
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (int row = 0; row < table->GetRowCount(); ++row)
        ComboAddItem(combo, Cell(table, row, 1), Cell(table, row, 0));
    if (keepSelection)
        ComboSetValue(combo, kept);
    else
        combo->setCurrentIndex(-1);
}

} // namespace

void TLoadDB::LoadCountriesNotSEMTRA(QComboBox* Combo)
{
    LoadRegistrationList(FApi, Combo, QStringLiteral("Получение списка стран"), QStringLiteral("getcountry"),
                         CreateHybridArray(), 2, 100, true);
}

void TLoadDB::LoadRegionsNotSEMTRA(QComboBox* Combo, const QString& Country)
{
    LoadRegistrationList(FApi, Combo, QStringLiteral("Получение списка регионов"), QStringLiteral("getregion"),
                         LoadParams({{"country", Country}}), 1, 0, false);
}

void TLoadDB::LoadCitiesNotSEMTRA(QComboBox* Combo, const QString& Country, const QString& Region)
{
    LoadRegistrationList(FApi, Combo, QStringLiteral("Загрузка перечня городов"), QStringLiteral("getcity"),
                         LoadParams({{"region", Region}, {"country", Country}}), 1, 0, false);
}

// ---------------------------------------------------------------- check lists

bool TLoadDB::LoadZenks(QListWidget* CheckCombo, QString& Err, const QString& Summ, const QString& StatCode,
                        const QString& UID)
{
    const TZenkRequest request = ZenkRequest(Summ, StatCode, UID);
    IResultCMDPtr res;
    IDataSetPtr table;
    if (!Send(kZenkCaption, request.cmd, request.script, request.params, 2, 100, res, Err)
        || !ZenkTable(res, table, Err)) {
        ShowError(Err);
        return false;
    }
    // Added after whatever the list already holds, while the other check lists in this class are
    // cleared before they are filled.
    if (CheckCombo)
        for (const auto& [text, zenk] : ZenkItems(table))
            CheckListAddItem(CheckCombo, text, zenk);
    return true;
}

bool TLoadDB::LoadListHows(QListWidget* CheckCombo, QObject*)
{
    IDataSetPtr table;
    if (!SendForTable(QStringLiteral("Получение списка шлюзов для переключения"), QStringLiteral("getlist_how"),
                      QStringLiteral("semtra/module.py"), nullptr, 2, 100,
                      {QStringLiteral("num"), QStringLiteral("name")}, table))
        return false;
    if (!CheckCombo)
        return true;
    CheckCombo->clear();
    const int cNum = Column(table, QStringLiteral("num"));
    const int cName = Column(table, QStringLiteral("name"));
    // The text keeps the number as received and the value is its integer: "7" and "Gate" give "7
    // Gate" with 7. A cell that is not a number gives 0.
    for (int row = 0; row < table->GetRowCount(); ++row)
        CheckListAddItem(CheckCombo, Cell(table, row, cNum) + QStringLiteral(" ") + Cell(table, row, cName),
                         Cell(table, row, cNum).toInt());
    return true;
}

bool TLoadDB::LoadPrograms(QListWidget* CheckCombo, IResultCMDPtr& Answer)
{
    // Without a command channel the load ends quietly, with neither a request nor a box.
    if (!FApi->CMD())
        return false;
    QString err;
    if (!Send(QStringLiteral("Получение списка программ"), QStringLiteral("getlist_program"),
              QStringLiteral("semtra/register_partner.py"), nullptr, 2, 100, Answer, err)) {
        ShowError(err);
        return false;
    }
    IDataSetPtr table;
    // The answer has arrived by now and is in the caller's hands, so an unusable table shows its
    // box but still returns true. True does not promise a filled list.
    if (!FirstTable(Answer, table, err)
        || !HasColumns(table, {QStringLiteral("name"), QStringLiteral("num_program")}, err)) {
        ShowError(err);
        return true;
    }
    if (!CheckCombo)
        return true;
    CheckCombo->clear();
    const int cName = Column(table, QStringLiteral("name"));
    const int cNum = Column(table, QStringLiteral("num_program"));
    for (int row = 0; row < table->GetRowCount(); ++row)
        CheckListAddItem(CheckCombo, Cell(table, row, cName), Cell(table, row, cNum).toInt());
    return true;
}

void TLoadDB::LoadOperatorsGroup(QListWidget* CheckCombo, IResultCMDPtr& Answer)
{
    QString err;
    IDataSetPtr table;
    if (!Send(QStringLiteral("Чтение групп операторов"), QStringLiteral("getlist_group"),
              QStringLiteral("semtra/direct.py"), LoadParams({{"visible", QStringLiteral("1")}}), 2, 100, Answer, err)
        || !FirstTable(Answer, table, err) || !HasColumnCount(table, 3, err)) {
        ShowError(err);
        return;
    }
    if (!CheckCombo)
        return;
    CheckCombo->clear();
    // Text from the third column, integer value from the first; a first cell that is not a number
    // gives 0.
    for (int row = 0; row < table->GetRowCount(); ++row)
        CheckListAddItem(CheckCombo, Cell(table, row, 2), Cell(table, row, 0).toInt());
}

// ---------------------------------------------------------------- maps, lists and texts

void TLoadDB::LoadZenks(QStringList& List, QString& Err, IResultCMDPtr& Answer, const QString& Summ,
                        const QString& StatCode, const QString& UID, const QString& AllText, bool AddAll,
                        bool ShowFailure)
{
    const TZenkRequest request = ZenkRequest(Summ, StatCode, UID);
    IDataSetPtr table;
    if (!Send(kZenkCaption, request.cmd, request.script, request.params, 2, 100, Answer, Err)
        || !ZenkTable(Answer, table, Err)) {
        // The flag decides only about the box. Nothing is returned, so a caller learns of a
        // failure from Err, and the list keeps what it had.
        if (ShowFailure)
            ShowError(Err);
        return;
    }
    // Lines have the form value=text and are appended to the list, the all item first as "-1=...".
    // The text may hold "=" itself, so a reader should split at the first one.
    if (AddAll)
        List.append(QStringLiteral("-1=") + AllItemText(AllText));
    for (const auto& [text, zenk] : ZenkItems(table))
        List.append(zenk + QLatin1Char('=') + text);
}

bool TLoadDB::LoadZenks(IHybridArrayPtr& Map, QString& Err, const QString& Summ, const QString& StatCode,
                        const QString& UID)
{
    const TZenkRequest request = ZenkRequest(Summ, StatCode, UID);
    IResultCMDPtr res;
    IDataSetPtr table;
    // Sent once with no retry. The amount column is not asked for because SortStrings does not use
    // it. On failure the caller's map is left as it was.
    if (!Send(kZenkCaption, request.cmd, request.script, request.params, 1, 0, res, Err)
        || !FirstTable(res, table, Err)
        || !HasColumns(table, {QStringLiteral("curr"), QStringLiteral("zenk"), QStringLiteral("name")}, Err)) {
        ShowError(Err);
        return false;
    }
    SortStrings(table, Map);
    return true;
}

// Builds account = "(curr) name", set in the order of the texts, then adds the accounts that got
// no text of their own under their number. Rows USD 101 "Main", USD 102 "Main" and EUR 103 without
// a name give 102 = "(USD) Main", then 101 = "101" and 103 = "103".
void TLoadDB::SortStrings(const IDataSetPtr& Table, IHybridArrayPtr& Map)
{
    Map = CreateHybridArray();
    if (!Table)
        return;
    const int cCurr = Column(Table, QStringLiteral("curr"));
    const int cZenk = Column(Table, QStringLiteral("zenk"));
    const int cName = Column(Table, QStringLiteral("name"));
    QStringList texts;
    QHash<QString, QString> accountByText;
    for (int row = 0; row < Table->GetRowCount(); ++row) {
        const QString name = Cell(Table, row, cName);
        if (name.isEmpty())
            continue;
        const QString text = QStringLiteral("(") + Cell(Table, row, cCurr) + QStringLiteral(") ") + name;
        // Accounts with the same currency and name share one text. It is listed once, and the
        // insert below lets the last such account take it; the earlier ones are picked up by the
        // final loop.
        if (!accountByText.contains(text))
            texts.append(text);
        accountByText.insert(text, Cell(Table, row, cZenk));
    }
    // Case is ignored, and the stable sort keeps texts that differ only in case in table order, so
    // the result does not change between runs on the same table.
    std::stable_sort(texts.begin(), texts.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (const QString& text : texts)
        Map->SetItems(accountByText.value(text), text);
    // Covers rows without a name and those that lost a shared text. The test keeps a text set
    // above from being replaced by the bare number.
    for (int row = 0; row < Table->GetRowCount(); ++row) {
        const QString zenk = Cell(Table, row, cZenk);
        if (!Map->NameExist(zenk))
            Map->SetItems(zenk, zenk);
    }
}

void TLoadDB::LoadListHows(IResultCMDPtr& Answer, IHybridArrayPtr& Map)
{
    QString err;
    IDataSetPtr table;
    if (!Send(QStringLiteral("Получение списка шлюзов для переключения"), QStringLiteral("getlist_how"),
              QStringLiteral("semtra/module.py"), nullptr, 2, 100, Answer, err)
        || !FirstTable(Answer, table, err)
        || !HasColumns(table, {QStringLiteral("num"), QStringLiteral("name")}, err)) {
        ShowError(err);
        return;
    }
    // Reached only after the checks have passed, so a failed load leaves the caller's earlier map
    // in place.
    Map = ColumnMap(table, QStringLiteral("num"), QStringLiteral("name"));
}

void TLoadDB::LoadProtocolMultiProcessing(IHybridArrayPtr& Map)
{
    IResultCMDPtr res;
    QString err;
    if (!Send(QStringLiteral("Получение списка протоколов"), QStringLiteral("getlist_protocol"),
              QStringLiteral("semtra/module.py"), nullptr, 2, 100, res, err)) {
        ShowError(err);
        return;
    }
    IDataSetPtr table;
    QString tableErr;
    // An answer without a table ends quietly, while a table lacking its columns shows a box. The
    // map keeps its earlier content in both cases.
    if (!FirstTable(res, table, tableErr))
        return;
    if (!HasColumns(table, {QStringLiteral("code"), QStringLiteral("name")}, err)) {
        ShowError(err);
        return;
    }
    Map = ColumnMap(table, QStringLiteral("code"), QStringLiteral("name"));
}

void TLoadDB::LoadPassports(IHybridArrayPtr& Map)
{
    // Made new before the request, so after a failure the caller holds an empty map and not the
    // entries of an earlier load.
    Map = CreateHybridArray();
    IDataSetPtr table;
    // Shows its own box on failure and leaves the table null, so the test below adds no second
    // one.
    LoadPassportsTable(table);
    QString err;
    if (!table || !HasColumns(table, {QStringLiteral("code"), QStringLiteral("serial")}, err))
        return;
    Map = ColumnMap(table, QStringLiteral("code"), QStringLiteral("serial"));
}

void TLoadDB::LoadPassportsTable(IDataSetPtr& Table)
{
    IResultCMDPtr res;
    QString err;
    // Emptied at the start and again on failure, so a table from an earlier call cannot survive
    // and null tells the caller that the load failed.
    Table.reset();
    if (!Send(QStringLiteral("Получение списка серий цифровых паспортов"), QStringLiteral("adm_getlist_type_passport"),
              QStringLiteral("semtra/rights.py"), nullptr, 2, 100, res, err)
        || !NamedTable(res, QStringLiteral("digital_passports"), Table, err)) {
        Table.reset();
        ShowError(err);
    }
}

QString TLoadDB::GetSubName(const QString& UID)
{
    IResultCMDPtr res;
    QString err;
    if (!Send(QStringLiteral("Получение параметров субдилера"), QStringLiteral("sub_getparams_id"),
              QStringLiteral("semtra/subdealer.py"), LoadParams({{"uid", UID}}), 1, 0, res, err)) {
        ShowError(err);
        return QString();
    }
    // The name comes as the answer's result text and not in a table. An empty return can mean a
    // failed request, already shown, or an answer without text.
    return res->GetResult_text();
}

// ---------------------------------------------------------------- background accounts

TThreadListZenk::TThreadListZenk(QComboBox* ComboBox, const QString& Script, const QString& Cmd,
                                 const IHybridArrayPtr& Params, bool All)
    : FComboBox(ComboBox), FParams(CreateHybridArray(Params)), FCmd(Cmd), FScript(Script), FAll(All)
{
    // Raised ahead of the early return below, so it pairs with the destructor's decrement even
    // when there is no session.
    ++gZenkThreads;
    KeepUntilTheApplicationGoes(this);
    // The result comes back on the user-interface thread, where this object lives.
    connect(this, &QThread::finished, this, [this] {
        // The end signal comes while the thread is still finishing. Waiting makes the fields
        // written by run complete before Deliver reads them, and keeps the deletion from hitting a
        // running thread.
        wait();
        Deliver();
        deleteLater();
    });
    // Everything taken from the service object is read here, on the user-interface thread.
    if (!dmApi || !dmApi->CMD() || !dmApi->UserKey)
        return;
    FLog = std::make_unique<TThreadLog>(dmApi->LogDir() + QStringLiteral("LogThreadOperation.log"));
    try {
        FChannel = CreateWorkerCMD(FLog.get(), true);
    } catch (const std::exception& e) {
        // The worker is started all the same: run finds no channel and returns, and Deliver
        // reports this text.
        FErr = QString::fromUtf8(e.what());
    }
}

TThreadListZenk::~TThreadListZenk()
{
    // The order matters: the thread uses the channel until it ends, and the channel was given a
    // bare pointer to the log, so the log has to go last.
    wait();
    FChannel.reset();
    FLog.reset();
    --gZenkThreads;
}

int TThreadListZenk::Running()
{
    return gZenkThreads.load();
}

void TThreadListZenk::run()
{
    // No channel means either no session or a failure the constructor recorded; Deliver tells the
    // two apart by whether FErr is empty.
    if (!FChannel)
        return;
    try {
        // Lets the screen that asked finish opening first.
        QThread::msleep(100);
        IResultCMDPtr res;
        const QString mark = FChannel->GetExtTransact();
        if (!FChannel->SendCMDUI(kZenkCaption, FCmd, FScript, FParams, 2, 100, res, FErr, mark, nullptr, true, false,
                                 false))
            return;
        // Each early return from here on leaves FOk false with the reason in FErr, which is all
        // Deliver needs to report it.
        if (!Accepted(res, FErr))
            return;
        if (!ZenkTable(res, FTable, FErr)) {
            FTable.reset();
            return;
        }
        // Set as the last step, so it stands for an accepted answer whose table has all account
        // columns.
        FOk = true;
    } catch (const std::exception& e) {
        // An exception leaving a thread's run would end the program, so its text is kept for
        // Deliver instead.
        FErr = QString::fromUtf8(e.what());
    }
}

void TThreadListZenk::Deliver()
{
    if (!FChannel && FErr.isEmpty())
        return;  // no session: nothing to deliver
    // Logged ahead of the tests below, so a failure leaves its line even when the box is gone or
    // the login has changed.
    if (!FOk && FLog && !FErr.isEmpty())
        FLog->WriteError(FCmd + QStringLiteral(": ") + FErr);
    QComboBox* combo = FComboBox.data();
    // The loading mark goes even when another login has begun, since no other delivery will come
    // from this worker to remove it.
    if (combo)
        combo->setProperty(kListLoadingProperty, QVariant());
    if (!combo || !FSession.Current())
        return;  // the screen was closed or another user logged in meanwhile
    if (!FOk) {
        ShowError(FErr);
        return;
    }
    const QSignalBlocker blocker(combo);
    // The accounts follow the all item LoadZenks may have added before the start. With an empty
    // table the box stays editable, and SelectFirst chooses the all item or, without one, nothing.
    if (FTable && FTable->GetRowCount() > 0) {
        for (const auto& [text, zenk] : ZenkItems(FTable))
            ComboAddItem(combo, text, zenk);
        combo->setEditable(false);
    }
    SelectFirst(combo);
    ShowAccountsWhole(combo);
}

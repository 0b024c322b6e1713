/*
 * Fetches reference lists such as countries, currencies, bank accounts, passports and keywords
 * from the server and puts them into combos, check lists, menus and maps. For the cached lists an
 * Update method sends the request and writes the answer's text to an XML file, and a Load method
 * reads that file back through _ReadDirect and fills the widget. Other lists go straight from the
 * answer to the widget. The keyword loaders walk two tables held by the global service object, so
 * those must be set first, as GetListKeywords does. The command map is fetched by a thread of its
 * own, which copies what it needs in its constructor.
 */
#include "core/dictionaries/LocalData.h"

#include "core/OffThreadCall.h"
#include "core/ThreadLog.h"
#include "core/answers/AnswerParser.h"
#include "core/channel/CMD.h"
#include "core/channel/CMDOruma.h"
#include "core/local/ConfigKRV.h"
#include "core/local/PrivateFiles.h"
#include "core/local/UserKey.h"
#include "core/service/MessageBoxes.h"
#include "core/service/WaitWindow.h"
#include "core/service/dmApi.h"
#include "core/text/CodeWords.h"
#include "platform/Codepage.h"
#include "platform/ErrorTexts.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QListWidget>
#include <QMenu>
#include <QSaveFile>

#include <pugixml.hpp>

#include <atomic>
#include <exception>
#include <stdexcept>

using namespace listload;

namespace {

const QString kDirect = QStringLiteral("semtra/direct.py");
const QString kRights = QStringLiteral("semtra/rights.py");

// Gives the global service object, or throws when there is none, so that callers can use the
// reference without a check. Outside a try block the exception goes on to the caller of the
// loader.
TdmApi& Api()
{
    if (!dmApi)
        throw std::runtime_error("Программа не готова к работе");
    return *dmApi;
}

// One list request through the gateway: progress shown, the result checked (and the status, unless the
// caller reads it itself).
bool Request(const QString& caption, const QString& cmd, const QString& script, const IHybridArrayPtr& params,
             IResultCMDPtr& res, QString& err, int tries = 2, int waitMs = 100, bool checkStatus = true)
{
    // Cleared first, so that a reason left by an earlier request is not taken for this one's.
    err.clear();
    // A null params becomes an empty array here, which lets the updates without parameters pass
    // nullptr.
    if (!Api().SendCMDUI(caption, cmd, script, params ? params : CreateHybridArray(), tries, waitMs, res, err))
        return false;
    // With checkStatus false a sent request counts as a success whatever its status says, and the
    // caller has to look at res itself.
    return !checkStatus || Accepted(res, err);
}

bool SameTextAnyCase(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Builds request parameters from name and value pairs. The values are text, so numbers are
// converted by the caller, as UpdatePayform does.
IHybridArrayPtr Bag(std::initializer_list<std::pair<const char*, QString>> items)
{
    IHybridArrayPtr bag = CreateHybridArray();
    for (const auto& [name, value] : items)
        bag->SetItems(QString::fromLatin1(name), value);
    return bag;
}

void ComboClear(QComboBox* combo)
{
    combo->clear();
}

// A QComboBox picks its first item by itself; the lists here decide their selection themselves.
void ComboSelectNone(QComboBox* combo)
{
    combo->setCurrentIndex(-1);
}

void ComboSelectFirst(QComboBox* combo)
{
    // An empty combo gets -1, which Qt takes as no selection.
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}

// The bytes the server sent, from the text the channel kept: the encoding its declaration names.
QByteArray AnswerBytes(const QString& text)
{
    // The declaration is looked for in the first 200 characters and in lower case, so the way its
    // letters are written does not matter.
    const QString head = text.left(200).toLower();
    // The search ends at "?>", so a 1251 inside the data does not change the encoding. A
    // declaration with windows-1251 gives one byte per character; another encoding, or no
    // declaration, gives UTF-8. The bytes must agree with the declaration, because the parser
    // reads the stored file by it.
    if (head.startsWith(QLatin1String("<?xml")) && head.left(head.indexOf(QLatin1String("?>"))).contains(QLatin1String("1251")))
        return Cp1251::fromUnicodeLossy(text);
    return text.toUtf8();
}

// Puts a readable prefix before the reason from WriteDataFile. On success err stays as it was.
bool WriteReplacing(const QString& fileName, const QByteArray& bytes, QString& err)
{
    QString reason;
    if (WriteDataFile(fileName, bytes, reason))
        return true;
    err = QStringLiteral("Файл не записывается: ") + reason;
    return false;
}

// Fetches a dictionary and stores its answer.
bool UpdateFile(const QString& caption, const QString& cmd, const QString& script, const IHybridArrayPtr& params,
                const QString& fileName, QString& err, IResultCMDPtr& res)
{
    // User files have an empty name before login. They are refused here, before anything is sent
    // to the server.
    if (fileName.isEmpty()) {
        err = QStringLiteral("Нет имени файла для ") + cmd;
        return false;
    }
    {
        // The file takes the answer as it came: its text is kept for it.
        const TAnswerSourceKept kept(Api().CMD());
        if (!Request(caption, cmd, script, params, res, err))
            return false;
    }
    // Reached only with an accepted answer, so a failed or refused request leaves the stored file
    // as it was.
    return TLocalData::UpdateDirect(fileName, res, err);
}

// For callers that need just the file; the parsed answer is dropped.
bool UpdateFile(const QString& caption, const QString& cmd, const QString& script, const IHybridArrayPtr& params,
                const QString& fileName, QString& err)
{
    IResultCMDPtr res;
    return UpdateFile(caption, cmd, script, params, fileName, err, res);
}

// A user file; empty before login, when there is no user folder.
QString UserFile(const QString& name)
{
    // The name is appended as it is, so PathUser has to end with a separator. The same holds for
    // PathXML in the file methods below.
    const QString folder = Api().PathUser;
    return folder.isEmpty() ? QString() : folder + name;
}

using TRowText = std::function<QString(const IDataSetPtr&, int row)>;
using TRowFilter = std::function<bool(const IDataSetPtr&, int row)>;

// Says how a stored table becomes combo items: one column for the hidden value, one or more for
// the shown text, and an optional test for the rows. FillFromFile checks the columns of all three
// lists before it touches the combo.
struct TComboFill
{
    QString valueColumn;
    QStringList textColumns;      // joined by " - "
    TRowFilter filter;            // empty: every row
    // Columns the filter looks up by name. Column throws on a missing name, so a column used in a
    // filter but not listed here would raise an exception halfway through the fill instead of
    // giving an error text.
    QStringList filterColumns;
};

// Reads a stored answer into the combo (selection kept). False with the reason, the combo untouched,
// when the file cannot be read or lacks a column.
bool FillFromFile(QComboBox* combo, const QString& fileName, const QString& allText, bool addAll,
                  const TComboFill& fill, QString& err)
{
    IResultCMDPtr res;
    // A known dictionary that is not on disk is fetched inside this call, so filling a combo can
    // send a request and take time.
    if (!TLocalData::_ReadDirect(fileName, res, err))
        return false;
    IDataSetPtr table;
    if (!FirstTable(res, table, err))
        return false;
    // Checked before the combo is cleared. The Column calls below then find their names, and a
    // file of the wrong shape leaves the old list in place.
    if (!HasColumns(table, QStringList{fill.valueColumn} + fill.textColumns + fill.filterColumns, err))
        return false;
    // Without a combo the call still tells whether the file can be read and has its columns.
    if (!combo)
        return true;

    const int valueCol = Column(table, fill.valueColumn);
    QList<int> textCols;
    for (const QString& name : fill.textColumns)
        textCols.append(Column(table, name));

    // Remembered by value and not by index, since the rows may have moved. If "840" stood at index
    // 3 and now stands at 5, it is found again at 5.
    const QString kept = ComboGetValue(combo);
    // Holds back the combo's signals until the function returns, so handlers see neither the
    // clearing nor the new selection. A caller that wants its handlers to run must set the
    // selection afterwards.
    const QSignalBlocker blocker(combo);
    ComboClear(combo);
    if (addAll)
        ComboAddItem(combo, AllItemText(allText), QStringLiteral("-1"));
    for (int row = 0; row < table->GetRowCount(); ++row) {
        if (fill.filter && !fill.filter(table, row))
            continue;
        QStringList parts;
        for (int c : textCols)
            parts.append(Cell(table, row, c));
        // With the text columns small_name "USD" and full_name "US dollar" the item reads "USD -
        // US dollar", while its value comes from the value column.
        ComboAddItem(combo, parts.join(QStringLiteral(" - ")), Cell(table, row, valueCol));
    }
    // Also undoes Qt's own choice of the first item: if the kept value is empty or no longer in
    // the list, nothing is selected.
    ComboSetValue(combo, kept);
    return true;
}

// For loaders without an error argument: the reason is shown to the user and the caller learns
// just that the fill failed.
bool FillFromFileShowing(QComboBox* combo, const QString& fileName, const QString& allText, bool addAll,
                         const TComboFill& fill)
{
    QString err;
    if (FillFromFile(combo, fileName, allText, addAll, fill, err))
        return true;
    ShowError(err);
    return false;
}

// Shared by the full and the short country list, so both files need these columns.
const TComboFill kCountryFill{QStringLiteral("code"), {QStringLiteral("country")}, {}, {}};
// Shared by the full and the short currency list, so a change here alters the item text of both.
const TComboFill kCurrFill{QStringLiteral("code"), {QStringLiteral("small_name"), QStringLiteral("full_name")}, {}, {}};

// Runs `work` off the user-interface thread while a local event loop keeps the windows alive.
void RunKeepingWindowsAlive(const std::function<void()>& work)
{
    // The work must not touch widgets, which Qt allows only in the user-interface thread. Because
    // events are handled meanwhile, other user actions can run before this returns.
    RunOffThread(work, dmApi ? static_cast<QObject*>(dmApi) : QCoreApplication::instance());
}

// Hides the wait window when the cache read ends, whichever way.
struct WaitWindowGuard
{
    explicit WaitWindowGuard(const QString& text)
    {
        if (dmApi && dmApi->fmWaitMiniApi)
            dmApi->fmWaitMiniApi->FormWaitMiniStart(text, 0);
    }
    ~WaitWindowGuard()
    {
        // Both pointers are tested again, since the constructor does not record whether the window
        // was shown.
        if (dmApi && dmApi->fmWaitMiniApi)
            dmApi->fmWaitMiniApi->FormWaitMiniHide();
    }
};

// The group of (cmd, param) in `Keywords`: the last matching row wins.
bool KeywordGroup(const QString& cmd, const QString& param, QString& group, QString& err)
{
    const QString tail = QStringLiteral("(Cmd:") + cmd + QStringLiteral(", Param:") + param + QStringLiteral(")");
    // Must not be null here; WalkKeywordValues tests it before calling.
    const IDataSetPtr keywords = Api().Keywords;
    const int cCmd = Column(keywords, QStringLiteral("cmd"));
    const int cParam = Column(keywords, QStringLiteral("cmd_param"));
    const int cGroup = Column(keywords, QStringLiteral("group"));
    bool found = false;
    // The scan goes on after a match. If the same pair is listed with group 3 and later with group
    // 7, the result is 7.
    for (int row = 0; row < keywords->GetRowCount(); ++row) {
        if (SameTextAnyCase(Cell(keywords, row, cCmd), cmd) && SameTextAnyCase(Cell(keywords, row, cParam), param)) {
            group = Cell(keywords, row, cGroup);
            found = true;
        }
    }
    if (!found)
        err = QStringLiteral("Empty GpoupIndex. ") + tail;
    return found;
}

// Steps shared by the keyword loaders: the inputs, then `add` for each value of the group in order.
// Returns false with Err for a missing input or group; `clear` runs once the inputs are sound.
bool WalkKeywordValues(const QString& cmd, const QString& param, QString& err, const std::function<void()>& clear,
                       const std::function<void(const QString& code, const QString& value)>& add)
{
    const QString tail = QStringLiteral("(Cmd:") + cmd + QStringLiteral(", Param:") + param + QStringLiteral(")");
    if (cmd.isEmpty()) {
        err = QStringLiteral("Empty CMD. ") + tail;
        return false;
    }
    if (param.isEmpty()) {
        err = QStringLiteral("Empty Param. ") + tail;
        return false;
    }
    // Runs before the tables are looked at, so a later failure leaves the target empty and not
    // with a former list. An empty cmd or param has returned by now, and then the target keeps its
    // contents.
    clear();
    // A missing table is thrown, while a missing group is returned as false with err. Callers of
    // the keyword loaders can meet both.
    if (!Api().Keywords)
        throw std::runtime_error("Table \"Keywords\" is nil.");
    if (!Api().KeywordsVal)
        throw std::runtime_error("Table \"KeywordsVal\" is nil.");
    QString group;
    if (!KeywordGroup(cmd, param, group, err))
        return false;
    const IDataSetPtr values = Api().KeywordsVal;
    // Column throws if the table lacks one of these three names, before anything has been added.
    const int cGroup = Column(values, QStringLiteral("group"));
    const int cCode = Column(values, QStringLiteral("code"));
    const int cValue = Column(values, QStringLiteral("value"));
    // The group found in Keywords picks the rows of KeywordsVal. Group "12" gives its rows in
    // table order. A group without rows still returns true, so the callers check for themselves
    // whether anything was added.
    for (int row = 0; row < values->GetRowCount(); ++row)
        if (SameTextAnyCase(Cell(values, row, cGroup), group))
            add(Cell(values, row, cCode), Cell(values, row, cValue));
    return true;
}

// Text for a group that is known but gave no values. An unknown group gets its own message in
// KeywordGroup.
QString NoKeywordData(const QString& cmd, const QString& param)
{
    return QStringLiteral("Отсутствуют данные для \"Выпадающего списка\" (Cmd:") + cmd + QStringLiteral(", Param:")
           + param + QStringLiteral(")");
}

// Counts TThreadLoadCmdDict objects from constructor to destructor, so a thread that has done its
// work but is not yet deleted still counts. Atomic, so that it can be read and changed from
// different threads.
std::atomic<int> gCmdDictThreads{0};

// The passport command shared by the passport loaders; no box.
bool FetchPassports(IDataSetPtr& groups, IDataSetPtr& passports, IResultCMDPtr& res, QString& groupErr,
                    QString& err)
{
    // Reset first, so that a failed request does not leave the tables of an earlier call in the
    // caller's hands.
    groups.reset();
    passports.reset();
    if (!Request(QStringLiteral("Получение списка серий цифровых паспортов"),
                 QStringLiteral("adm_getlist_type_passport"), kRights, CreateHybridArray(), res, err))
        return false;
    // The group table is optional: without it groups stays null and the reason goes to groupErr,
    // apart from err, while the passport table alone decides the result.
    if (!NamedTable(res, QStringLiteral("digital_passports_group"), groups, groupErr))
        groups.reset();
    if (!NamedTable(res, QStringLiteral("digital_passports"), passports, err)) {
        passports.reset();
        return false;
    }
    return true;
}

} // namespace

namespace listload {

// An answer is accepted only with status 2 and result 0 together. Status 2 with result 5 is
// refused, and the reason is the result text, else the status text, else "Status:2. Result:5", so
// a refusal never comes with an empty err.
bool Accepted(const IResultCMDPtr& res, QString& err)
{
    if (!res) {
        err = QStringLiteral("Empty response");
        return false;
    }
    if (res->GetStatus() == 2 && res->GetResult() == 0)
        return true;
    err = res->GetResult_text();
    if (err.isEmpty())
        err = res->GetStatus_text();
    if (err.isEmpty())
        err = QStringLiteral("Status:") + QString::number(res->GetStatus()) + QStringLiteral(". Result:")
              + QString::number(res->GetResult());
    return false;
}

// Tests the answer for null, so that loaders can chain this after a request and still get a reason
// in err.
bool FirstTable(const IResultCMDPtr& res, IDataSetPtr& table, QString& err)
{
    if (!res) {
        err = QStringLiteral("Empty response");
        return false;
    }
    return res->GetTableByIndex(0, table, err);
}

bool NamedTable(const IResultCMDPtr& res, const QString& name, IDataSetPtr& table, QString& err)
{
    if (!res) {
        err = QStringLiteral("Empty response");
        return false;
    }
    return res->GetTableByName(name, table, err);
}

// The column's position; a missing column is refused with the table's own words.
int Column(const IDataSetPtr& table, const QString& name)
{
    // IndexOf gives a negative number for an unknown name. Callers that want an error text and not
    // an exception run HasColumns first.
    const int index = table->GetHeader()->IndexOf(name);
    if (index < 0)
        throw EDataSet(QStringLiteral("Name not exist:") + name);
    return index;
}

// Stops at the first missing name, so err names one column even when several are absent.
bool HasColumns(const IDataSetPtr& table, const QStringList& names, QString& err)
{
    for (const QString& name : names) {
        if (table->GetHeader()->IndexOf(name) < 0) {
            err = QStringLiteral("Column not exist:") + name;
            return false;
        }
    }
    return true;
}

// For tables read by position. With a count of 2 and a single column present, err names column 1,
// the highest index the caller needs.
bool HasColumnCount(const IDataSetPtr& table, int count, QString& err)
{
    if (table->GetColCount() < count) {
        err = QStringLiteral("Column not exist:") + QString::number(count - 1);
        return false;
    }
    return true;
}

QString Cell(const IDataSetPtr& table, int row, int column)
{
    return table->GetItem(row, column).toString();
}

} // namespace listload

// ---------------------------------------------------------------- list conventions

QString ComboGetValue(const QComboBox* Combo)
{
    // No combo and no selection both give an empty string, which ComboSetValue turns back into no
    // selection.
    if (!Combo || Combo->currentIndex() < 0)
        return QString();
    return Combo->currentData(Qt::UserRole).toString();
}

void ComboSetValue(QComboBox* Combo, const QString& Value)
{
    if (!Combo)
        return;
    int index = -1;
    // An empty value clears the selection without a search, so an item stored with an empty value
    // cannot be chosen this way.
    if (!Value.isEmpty()) {
        for (int i = 0; i < Combo->count(); ++i) {
            // The comparison is exact, letter case included, and the first of several equal values
            // wins.
            if (Combo->itemData(i, Qt::UserRole).toString() == Value) {
                index = i;
                break;
            }
        }
    }
    Combo->setCurrentIndex(index);
}

void ComboAddItem(QComboBox* Combo, const QString& Text, const QString& Value)
{
    // QComboBox keeps the second argument under Qt::UserRole, where ComboGetValue and
    // ComboSetValue look for it. The first item added to an empty combo also becomes current,
    // which is why the loaders set the selection after filling.
    Combo->addItem(Text, Value);
}

void CheckListAddItem(QListWidget* List, const QString& Text, const QVariant& Tag)
{
    // Giving the list as the parent appends the item and makes the list its owner.
    auto* item = new QListWidgetItem(Text, List);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    // The check box appears only once a check state is set; the flag alone does not show one.
    item->setCheckState(Qt::Unchecked);
    item->setData(Qt::UserRole, Tag);
}

QString AllItemText(const QString& AllText)
{
    // Just this exact default text is swapped for the translated message. Other texts come back as
    // given, and so does this one while there is no service object.
    if (AllText == QStringLiteral("==ВСЕ==") && dmApi)
        return dmApi->LangMsg.GetMessage(QStringLiteral("message230"));
    return AllText;
}

// ---------------------------------------------------------------- cache primitives

bool TLocalData::UpdateDirect(const QString& FileName, const IResultCMDPtr& Answer, QString& Err)
{
    if (!Answer) {
        Err = QStringLiteral("Empty response");
        return false;
    }
    // Stores the source text and not the parsed form, so that _ReadDirect can later parse it like
    // a fresh answer. This relies on the text that UpdateFile has the channel keep during the
    // request.
    return WriteReplacing(FileName, AnswerBytes(Answer->GetSourceXML()), Err);
}

bool TLocalData::FetchMissingDictionary(const QString& FileName, QString& Err)
{
    // The reason for a file that is not in the table below: no request is known for it, so it
    // stays not found.
    Err = QStringLiteral("File not found: ") + FileName;
    // Tested before the table is built, because the file methods in it call Api(), which would
    // throw.
    if (!dmApi)
        return false;
    using TUpdate = bool (*)(QString&);
    // Ties each file to the update that writes it. A new dictionary that should be fetched on
    // first use needs an entry here. The names are built on each call, as they depend on the
    // folders in the service object and, for user files, on the login.
    const std::pair<QString, TUpdate> dictionaries[] = {
        {CountriesFile(), &TLocalData::UpdateCountries}, {CountriesMiniFile(), &TLocalData::UpdateCountriesMini},
        {RegionsFile(), &TLocalData::UpdateRegions},     {CitiesFile(), &TLocalData::UpdateCities},
        {CurrFile(), qOverload<QString&>(&TLocalData::UpdateCurr)},
        {CurrMiniFile(), &TLocalData::UpdateCurrMini},   {StatusFile(), &TLocalData::UpdateStatus},
        {ResultFile(), &TLocalData::UpdateResult},       {BankselfFile(), &TLocalData::UpdateBankself},
        {PointsFile(), &TLocalData::UpdatePoints},
        // The payment forms of every country and region, as the menu's update fetches them.
        {PayformFile(), [](QString& why) { return TLocalData::UpdatePayform(why, -1, -1, 0); }}};
    for (const auto& [file, update] : dictionaries) {
        if (file != FileName)
            continue;
        QString why;
        // The file is looked for on disk as well, because _ReadDirect opens it right after this
        // returns.
        if (update(why) && QFileInfo::exists(FileName)) {
            Err.clear();
            return true;
        }
        // An empty reason can mean that the update reported success and yet no file is there; the
        // fallback text then says that it was not written.
        Err = QStringLiteral("Справочник «%1» не получен с сервера: %2")
                  .arg(QFileInfo(FileName).fileName(), why.isEmpty() ? QStringLiteral("файл не записан") : why);
        return false;
    }
    return false;
}

bool TLocalData::_ReadDirect(const QString& FileName, IResultCMDPtr& Answer, QString& Err)
{
    Err.clear();
    // A dictionary not cached yet (a fresh data folder) is fetched on first use, for every screen alike.
    if (!QFileInfo::exists(FileName) && !FetchMissingDictionary(FileName, Err))
        return false;
    // Created after the fetch, so it covers the reading and parsing but not the server request.
    WaitWindowGuard wait(QStringLiteral("Загрузка справочника операторов"));
    // The stored text goes through the channel's own parser, which gives the caller the same kind
    // of answer as a request would. A channel is therefore needed even though nothing is sent
    // here.
    const ICMDPtr channel = dmApi ? dmApi->CMD() : nullptr;
    if (!channel) {
        Err = QStringLiteral("CMD is empty");
        return false;
    }
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) {
        Err = QStringLiteral("Файл %1 не читается: %2").arg(FileName, FileErrorText(file));
        return false;
    }
    const QByteArray text = file.readAll();
    IResultCMDPtr res;
    bool ok = false;
    try {
        ok = channel->ParseXML(QString(), CreateHybridArray(), QString(), text, res, Err);
    } catch (const std::exception& e) {
        // A damaged cache file is reported like any unreadable answer.
        Err = QString::fromUtf8(e.what());
        ok = false;
    }
    if (!ok) {
        // The callers show Err to the user, so a failure without a reason is given one.
        if (Err.isEmpty())
            Err = QStringLiteral("Пустой файл: ") + FileName;
        return false;
    }
    // Set only after a successful parse; on failure the caller's former answer stays.
    Answer = res;
    return true;
}

bool TLocalData::FillCombo(QComboBox* Combo, const QString& FileName, const QString& AllText, bool AddAll,
                           const QString& ValueColumn, const QString& TextColumn)
{
    return FillFromFileShowing(Combo, FileName, AllText, AddAll, TComboFill{ValueColumn, {TextColumn}, {}, {}});
}

// ---------------------------------------------------------------- files

QString TLocalData::CountriesFile() { return Api().PathXML + QStringLiteral("countries.xml"); }
QString TLocalData::CountriesMiniFile() { return Api().PathXML + QStringLiteral("countries_mini.xml"); }
QString TLocalData::RegionsFile() { return Api().PathXML + QStringLiteral("regions.xml"); }
QString TLocalData::CitiesFile() { return Api().PathXML + QStringLiteral("cities.xml"); }
QString TLocalData::CurrFile() { return Api().PathXML + QStringLiteral("curr.xml"); }
QString TLocalData::CurrMiniFile() { return Api().PathXML + QStringLiteral("curr_mini.xml"); }
QString TLocalData::PayformFile() { return Api().PathXML + QStringLiteral("payform.xml"); }
QString TLocalData::StatusFile() { return Api().PathXML + QStringLiteral("status.xml"); }
QString TLocalData::ResultFile() { return Api().PathXML + QStringLiteral("result.xml"); }
// The lists in the user folder have an empty name until that folder is known, and UpdateFile
// refuses an empty name.
QString TLocalData::BankselfFile() { return UserFile(QStringLiteral("bankself.xml")); }
QString TLocalData::PointsFile() { return UserFile(QStringLiteral("point.xml")); }
QString TLocalData::ResponsPersonFile() { return UserFile(QStringLiteral("respons_person.xml")); }

// ---------------------------------------------------------------- updates

bool TLocalData::UpdateCountries(QString& Err)
{
    return UpdateFile(QStringLiteral("Получение списка стран"), QStringLiteral("getlist_countries"), kDirect,
                      nullptr, CountriesFile(), Err);
}

bool TLocalData::UpdateCountriesMini(QString& Err)
{
    return UpdateFile(QStringLiteral("Получение сокращенного справочника стран"),
                      QStringLiteral("getlist_countries_mini"), kDirect, nullptr, CountriesMiniFile(), Err);
}

bool TLocalData::UpdateRegions(QString& Err)
{
    return UpdateFile(QStringLiteral("Получение списка регионов"), QStringLiteral("getlist_regions"), kDirect,
                      nullptr, RegionsFile(), Err);
}

bool TLocalData::UpdateCities(QString& Err)
{
    return UpdateFile(QStringLiteral("Получение списка городов"), QStringLiteral("getlist_cities"), kDirect,
                      nullptr, CitiesFile(), Err);
}

bool TLocalData::UpdateCurr(QString& Err)
{
    IResultCMDPtr answer;
    return UpdateCurr(Err, answer);
}

// Also hands out the parsed answer, for callers that need it besides the stored file.
bool TLocalData::UpdateCurr(QString& Err, IResultCMDPtr& Answer)
{
    return UpdateFile(QStringLiteral("Получить список валют"), QStringLiteral("getlist_curr"), kDirect,
                      Bag({{"active", QStringLiteral("1")}, {"full_name", QStringLiteral("-1")}}), CurrFile(), Err,
                      Answer);
}

bool TLocalData::UpdateCurrMini(QString& Err)
{
    return UpdateFile(QStringLiteral("Получить краткий список валют"), QStringLiteral("getlist_curr_mini"), kDirect,
                      Bag({{"active", QStringLiteral("1")}, {"full_name", QStringLiteral("-1")}}), CurrMiniFile(),
                      Err);
}

// Region comes before Country, and both are plain numbers, so swapped arguments would compile. The
// answer replaces the same payform.xml whatever is asked for, so the cache holds the latest
// selection and not one per region.
bool TLocalData::UpdatePayform(QString& Err, int Region, int Country, int NumPoint)
{
    return UpdateFile(QStringLiteral("Получение списка операторов для моментальной оплаты"),
                      QStringLiteral("get_tree_momental"), kDirect,
                      Bag({{"add_all", QStringLiteral("1")},
                           {"with_field_info", QStringLiteral("1")},
                           {"num_point", QString::number(NumPoint)},
                           {"country", QString::number(Country)},
                           {"region", QString::number(Region)}}),
                      PayformFile(), Err);
}

bool TLocalData::UpdateStatus(QString& Err)
{
    return UpdateFile(QStringLiteral("Получение списка статусов"), QStringLiteral("getlist_status"), kDirect,
                      nullptr, StatusFile(), Err);
}

bool TLocalData::UpdateResult(QString& Err)
{
    return UpdateFile(QStringLiteral("Получение списка результатов"), QStringLiteral("getlist_result"), kDirect,
                      nullptr, ResultFile(), Err);
}

bool TLocalData::UpdateBankself(QString& Err)
{
    return UpdateFile(QStringLiteral("Получение списка своих банковских счетов"), QStringLiteral("getlist_bankself"),
                      kDirect, nullptr, BankselfFile(), Err);
}

bool TLocalData::UpdatePoints(QString& Err)
{
    return UpdateFile(QStringLiteral("Обновление справочника своих точек"), QStringLiteral("getlist_point"), kDirect,
                      nullptr, PointsFile(), Err);
}

// This file has no entry in FetchMissingDictionary; LoadResponsPerson runs the update itself
// before it reads.
bool TLocalData::UpdateResponsPerson(QString& Err)
{
    return UpdateFile(QStringLiteral("Получить список ответственных лиц"), QStringLiteral("getlist_respons_person"),
                      QStringLiteral("semtra/statistics.py"), nullptr, ResponsPersonFile(), Err);
}

// ---------------------------------------------------------------- loads from the cache

void TLocalData::LoadCountries(QComboBox* Combo, bool AddAll, const QString& AllText)
{
    FillFromFileShowing(Combo, CountriesFile(), AllText, AddAll, kCountryFill);
}

void TLocalData::LoadCountriesMini(QComboBox* Combo, bool AddAll, const QString& AllText)
{
    if (!Combo)
        return;
    // Taken before the fill, since the fill may drop the selection.
    const QString before = ComboGetValue(Combo);
    if (!FillFromFileShowing(Combo, CountriesMiniFile(), AllText, AddAll, kCountryFill))
        return;
    // Code 643 goes before the earlier selection: with "840" chosen and "643" in the list, the
    // combo ends on "643". If the list lacks it, findData gives -1 and the earlier value is tried
    // again. The fill has released its signal blocker by now, so the combo's handlers do see this
    // change.
    const int russia = Combo->findData(QStringLiteral("643"), Qt::UserRole);
    if (russia >= 0)
        Combo->setCurrentIndex(russia);
    else
        ComboSetValue(Combo, before);
}

void TLocalData::LoadRegions(QComboBox* Combo, const QString& Country, const QString& AllText, bool AddAll)
{
    // Without a definite country, empty or the "all" value -1, nothing is read and the combo keeps
    // what it holds. Emptying it is up to the caller.
    if (Country.isEmpty() || Country == QStringLiteral("-1"))
        return;
    TComboFill fill{QStringLiteral("code"), {QStringLiteral("region")}, {}, {QStringLiteral("country_code")}};
    // Country is captured by value. The column is looked up by name for each row, so it has to
    // stay in the filterColumns list above.
    fill.filter = [Country](const IDataSetPtr& table, int row) {
        return SameTextAnyCase(Cell(table, row, Column(table, QStringLiteral("country_code"))), Country);
    };
    FillFromFileShowing(Combo, RegionsFile(), AllText, AddAll, fill);
}

void TLocalData::LoadCities(QComboBox* Combo, const QString& Country, const QString& Region, const QString& AllText,
                            bool AddAll)
{
    if (Country.isEmpty() || Country == QStringLiteral("-1") || Region.isEmpty() || Region == QStringLiteral("-1"))
        return;
    // A row has to match both codes, so region 5 of one country does not bring in the cities of
    // region 5 of another. Both code columns are listed for the check before the fill.
    TComboFill fill{QStringLiteral("code"),
                    {QStringLiteral("city")},
                    {},
                    {QStringLiteral("country_code"), QStringLiteral("region_code")}};
    fill.filter = [Country, Region](const IDataSetPtr& table, int row) {
        return SameTextAnyCase(Cell(table, row, Column(table, QStringLiteral("country_code"))), Country)
               && SameTextAnyCase(Cell(table, row, Column(table, QStringLiteral("region_code"))), Region);
    };
    FillFromFileShowing(Combo, CitiesFile(), AllText, AddAll, fill);
}

// Asks the server and rewrites curr.xml; there is no combo to fill, so the caller works from
// Answer.
bool TLocalData::LoadCurr(IResultCMDPtr& Answer)
{
    QString err;
    if (UpdateCurr(err, Answer))
        return true;
    ShowError(err);
    return false;
}

bool TLocalData::LoadCurr(QComboBox* Combo, IResultCMDPtr& Answer, const QString& AllText, bool AddAll)
{
    QString err;
    // The server is asked on every call, and the combo is then filled from the file just written.
    // A failed request ends the load even if an older curr.xml exists. LoadCurrMini, by contrast,
    // starts from its cached file.
    if (!UpdateCurr(err, Answer) || !FillFromFile(Combo, CurrFile(), AllText, AddAll, kCurrFill, err)) {
        ShowError(err);
        return false;
    }
    return true;
}

bool TLocalData::LoadCurr(QComboBox* Combo, bool AddAll, const QString& AllText)
{
    IResultCMDPtr answer;
    return LoadCurr(Combo, answer, AllText, AddAll);
}

bool TLocalData::LoadCurr(IHybridArrayPtr& Map, bool AddAll, const QString& AllText)
{
    QString err;
    IResultCMDPtr answer, stored;
    IDataSetPtr table;
    if (!UpdateCurr(err, answer) || !_ReadDirect(CurrFile(), stored, err) || !FirstTable(stored, table, err)
        || !HasColumns(table, {QStringLiteral("code"), QStringLiteral("small_name")}, err)) {
        ShowError(err);
        return false;
    }
    // Made after all the checks, so on failure the caller's map is left as it was.
    Map = CreateHybridArray();
    if (AddAll)
        Map->SetItems(QStringLiteral("-1"), AllItemText(AllText));
    // The code is the key and the short name the value: "840" leads to "USD", and "-1" to the text
    // for all.
    const int cCode = Column(table, QStringLiteral("code"));
    const int cName = Column(table, QStringLiteral("small_name"));
    for (int row = 0; row < table->GetRowCount(); ++row)
        Map->SetItems(Cell(table, row, cCode), Cell(table, row, cName));
    return true;
}

void TLocalData::LoadCurrMini(QComboBox* Combo, bool AddAll, const QString& AllText)
{
    FillFromFileShowing(Combo, CurrMiniFile(), AllText, AddAll, kCurrFill);
}

void TLocalData::LoadBankself(QComboBox* Combo, bool AddAll, const QString& AllText)
{
    QString err;
    const QString file = BankselfFile();
    bool ok = true;
    // With an empty name the update refuses at once and supplies the reason. Fetching a missing
    // file here puts a failure under the message prefix used below.
    if (file.isEmpty() || !QFileInfo::exists(file))
        ok = UpdateBankself(err);
    if (ok)
        ok = FillFromFile(Combo, file, AllText, AddAll,
                          TComboFill{QStringLiteral("bank_code"),
                                     {QStringLiteral("bank_name"), QStringLiteral("settlaccount")},
                                     {},
                                     {}},
                          err);
    if (!ok)
        ShowError(QStringLiteral("Ошибка при получении списка банковских счетов: ") + err);
}

bool TLocalData::LoadResponsPerson(QComboBox* Combo)
{
    QString err;
    if (!UpdateResponsPerson(err)) {
        ShowError(QStringLiteral("Ошибка при получении списка ответственных лиц: ") + err);
        return false;
    }
    // The file was written a moment ago, so the list is as fresh as the server's. FillCombo shows
    // its own error, and nothing more is shown here.
    return FillCombo(Combo, ResponsPersonFile(), QString(), false, QStringLiteral("code"), QStringLiteral("name"));
}

// ---------------------------------------------------------------- keyword dictionaries

bool TLocalData::GetListKeywords(IResultCMDPtr& Answer)
{
    TdmApi& api = Api();
    QString err;
    const ICMDPtr session = api.CMD();
    // The keyword request goes over a channel of its own. The session channel just supplies the
    // server name, and UserKey the certificate file.
    if (!session || !api.UserKey) {
        ShowError(QStringLiteral("CMD is empty"));
        return false;
    }
    bool sent = false;
    try {
        ICMDPtr channel = CreateCMDOruma(session->GetServerName(), api.Log(), QStringLiteral("global"),
                                         api.UserKey->GetCrtFile(), QString(), QString(), true,
                                         SessionSemtraVersion(), QString(), GetMACAddress(), api.ConfigKRV->Main->Lang(),
                                         {}, QStringLiteral("1.1"), OrumaProgramCode);
        TdmApi* target = &api;
        channel->SetOnWorkStart([target](ICMD* sender, const QString& title, qint64 min, qint64 max) {
            target->OnWorkBegin(sender, title, max, min);
        });
        channel->SetOnWorkStatusChange([target](ICMD* sender, TCMDStatus state, const QString& detail) {
            target->OnWorkStatusChange(sender, state, detail);
        });
        channel->SetOnWorkEnd([target](ICMD* sender) { target->OnWorkEnd(sender); });
        const QString mark = channel->GetExtTransact();
        // The lambda uses locals by reference. That holds because the call returns only when the
        // sending is over, and sent and err are read after it.
        RunKeepingWindowsAlive([&] {
            sent = channel->SendCMDUI(QStringLiteral("Получение списка ключевых слов"), QStringLiteral("getlist_keywords"),
                                      QStringLiteral("qm/direct.py"), CreateHybridArray(), 2, 100, Answer, err, mark,
                                      nullptr, true, false, true);
        });
    } catch (const std::exception& e) {
        // A channel that cannot be created or used ends up on the same path as a request that was
        // not sent.
        err = QString::fromUtf8(e.what());
        sent = false;
    }
    if (!sent) {
        ShowError(err);
        return false;
    }
    // The result code is tested here directly and not through Accepted, so the status plays no
    // part.
    if (!Answer || Answer->GetResult() != 0) {
        ShowError(Answer ? Answer->GetResult_text() : QStringLiteral("Empty response"));
        return false;
    }
    IDataSetPtr groups, values;
    // Both tables are found before either is stored. Keywords refers to KeywordsVal by group, so
    // the two have to be replaced together; if one is missing, the former pair stays in use.
    if (!NamedTable(Answer, QStringLiteral("keywords_group"), groups, err)
        || !NamedTable(Answer, QStringLiteral("keywords_values"), values, err)) {
        api.WriteError(err);
        return false;
    }
    api.Keywords = groups;
    api.KeywordsVal = values;
    return true;
}

bool TLocalData::GetListSemtraCmdParams(IResultCMDPtr& Answer)
{
    QString err;
    IDataSetPtr table;
    if (!Request(QStringLiteral("Получение списка параметров команды"), QStringLiteral("getlist_semtra_cmd_params"),
                 QStringLiteral("semtra/options.py"), CreateHybridArray(), Answer, err)
        || !NamedTable(Answer, QStringLiteral("semtra_cmd_params"), table, err)) {
        ShowError(err);
        return false;
    }
    // Stored after the request and the table have both been checked, so a failure keeps the former
    // table.
    Api().CheckParam = table;
    return true;
}

bool TLocalData::LoadToComboBox(QComboBox* Combo, const QString& Cmd, bool AddAll, QString& Err,
                                const QString& CmdParam)
{
    if (!Combo)
        return false;
    // Lives to the end of the function, so the combo's handlers do not hear of the new list or its
    // selection.
    const QSignalBlocker blocker(Combo);
    const bool walked = WalkKeywordValues(
        Cmd, CmdParam, Err,
        [&] {
            ComboClear(Combo);
            if (AddAll)
                ComboAddItem(Combo, QStringLiteral("==ВСЕ=="), QStringLiteral("-1"));
            ComboSelectNone(Combo);
        },
        [&](const QString& code, const QString& value) { ComboAddItem(Combo, value, code); });
    // The first item added became current by itself, so the selection is taken away again, after a
    // failed walk as well.
    ComboSelectNone(Combo);
    if (!walked)
        return false;
    if (Combo->count() == 0) {
        Err = NoKeywordData(Cmd, CmdParam);
        return false;
    }
    // With AddAll the item for all is chosen; otherwise the combo ends with nothing selected and
    // the user has to pick.
    if (AddAll)
        ComboSetValue(Combo, QStringLiteral("-1"));
    return true;
}

// Fills a map with the code as key and the shown text as value. It is made anew once cmd and param
// are sound, so a later failure leaves it empty and not with old entries.
bool TLocalData::LoadToComboBox(IHybridArrayPtr& Map, const QString& Cmd, QString& Err, const QString& CmdParam)
{
    const bool walked = WalkKeywordValues(
        Cmd, CmdParam, Err, [&] { Map = CreateHybridArray(); },
        [&](const QString& code, const QString& value) { Map->SetItems(code, value); });
    if (!walked)
        return false;
    if (Map->GetCount() == 0) {
        Err = NoKeywordData(Cmd, CmdParam);
        return false;
    }
    return true;
}

// The same walk into a TCodeWords, which is replaced by an empty one first, so words of an earlier
// command do not mix in.
bool TLocalData::LoadKeywordWords(TCodeWords& Words, const QString& Cmd, const QString& CmdParam, QString& Err)
{
    const bool walked = WalkKeywordValues(
        Cmd, CmdParam, Err, [&] { Words = TCodeWords(); },
        [&](const QString& code, const QString& value) { Words.Add(code, value); });
    if (!walked)
        return false;
    if (Words.IsEmpty()) {
        Err = NoKeywordData(Cmd, CmdParam);
        return false;
    }
    return true;
}

bool TLocalData::LoadToCheckComboBox(QListWidget* CheckCombo, const QString& Cmd, bool CheckAll, QString& Err,
                                     const QString& CmdParam)
{
    if (!CheckCombo)
        return false;
    int added = 0;
    const bool walked = WalkKeywordValues(
        Cmd, CmdParam, Err, [&] { CheckCombo->clear(); },
        [&](const QString& code, const QString& value) {
            // The tag is a number, unlike the text values of the combos. toInt gives 0 for text
            // that is not a number, so this loader suits dictionaries with numeric codes.
            CheckListAddItem(CheckCombo, value, code.toInt());
            ++added;
        });
    if (!walked)
        return false;
    if (added == 0) {
        Err = NoKeywordData(Cmd, CmdParam);
        return false;
    }
    // Done in a pass of its own, because CheckListAddItem adds every item unchecked.
    if (CheckAll)
        for (int i = 0; i < CheckCombo->count(); ++i)
            CheckCombo->item(i)->setCheckState(Qt::Checked);
    return true;
}

// ---------------------------------------------------------------- command map

void TLocalData::LoadCMDDict(const QString& Server)
{
    QThread::msleep(10);
    // Made without starting, so that the deletion on finish is connected before the thread runs.
    // Started earlier, a short run could end before anyone listens for its finished signal.
    auto* thread = new TThreadLoadCmdDict(true, Server);
    thread->SetFreeOnTerminate(true);
    thread->start(QThread::NormalPriority);
}

TThreadLoadCmdDict::TThreadLoadCmdDict(bool CreateSuspended, const QString& Server) : FServer(Server)
{
    // Read here, on the user-interface thread, so the worker never touches the service object.
    TdmApi& api = Api();
    // Raised after Api() has returned: if that throws, no destructor runs to lower the count
    // again.
    ++gCmdDictThreads;
    KeepUntilTheApplicationGoes(this);
    FLogFile = api.LogDir() + QStringLiteral("LogThreadOperation.log");
    FTargetFile = api.PathXML + QStringLiteral("cmd.xml");
    FLang = api.ConfigKRV->Main->Lang();
    FUid = api.ConfigKRV->Main->CmdDictUid();
    FVer = api.ConfigKRV->Main->CmdDictVer();
    FSemtraVersion = SessionSemtraVersion();
    FMacAddress = GetMACAddress();
    // Comes last, because run() reads the fields set above.
    if (!CreateSuspended)
        start();
}

TThreadLoadCmdDict::~TThreadLoadCmdDict()
{
    // A QThread must not be destroyed while it runs, and the worker uses the fields until it ends.
    // For a thread that was not started or has finished this returns at once.
    wait();
    --gCmdDictThreads;
}

void TThreadLoadCmdDict::SetFreeOnTerminate(bool Value)
{
    // The former value is tested so that a repeated call with true does not connect a second time.
    // deleteLater leaves the deletion to the event loop of the thread the object belongs to.
    if (Value && !FFreeOnTerminate)
        connect(this, &QThread::finished, this, &QObject::deleteLater);
    FFreeOnTerminate = Value;
}

int TThreadLoadCmdDict::Running()
{
    return gCmdDictThreads.load();
}

void TThreadLoadCmdDict::run()
{
    LoadCmdDict();
}

void TThreadLoadCmdDict::LoadCmdDict()
{
    TThreadLog log(FLogFile);
    const QString cmd = QStringLiteral("new");
    const QString script = QStringLiteral("qm/dict_cmd.py");
    try {
        // Uses just the values copied by the constructor and the log opened in this thread.
        ICMDPtr channel = CreateCMDOruma(FServer, &log, QStringLiteral("global"), QString(), QString(), QString(), false,
                                         FSemtraVersion, QString(), FMacAddress, FLang);
        channel->SetTitle(QStringLiteral("Получение справочника команд"));
        const IHybridArrayPtr params = Bag({{"uid", FUid}, {"ver", FVer}});
        const QString mark = channel->GetExtTransact();
        const int tries = 2;
        QString err;
        // Up to two attempts, 100 ms apart. A failed transfer or one of the codes 5536, 5601 and
        // 7020 asks for another. If both attempts end with 5601, the loop runs out and the text of
        // the second one is logged.
        for (int attempt = 1; attempt <= tries; ++attempt) {
            QByteArray body;
            bool again = false;
            if (!channel->GetContent(cmd, script, params, body, err, mark, nullptr, true, false)) {
                again = true;
            } else if (body.startsWith('+')) {
                // The map comes as "+" and the document; anything else leaves the stored map alone.
                const QByteArray document = body.mid(1);
                // Parsed just to prove that the document is well formed before it replaces the
                // stored map. The bytes written are the received ones without the leading "+", not
                // the parser's output.
                pugi::xml_document doc;
                if (!doc.load_buffer(document.constData(), size_t(document.size()))) {
                    log.WriteError(QStringLiteral("LoadCmdDict: the command map is not well-formed XML; ")
                                   + FTargetFile + QStringLiteral(" kept"));
                    return;
                }
                // A failed write is logged and not tried again, since another download would not
                // help it.
                if (!WriteReplacing(FTargetFile, document, err))
                    log.WriteError(QStringLiteral("LoadCmdDict: ") + err);
                return;
            } else {
                IResultCMDPtr res;
                QString parseErr;
                bool parsed = false;
                try {
                    parsed = ::ParseXML(cmd, params, script, body, res, parseErr);
                } catch (const std::exception&) {
                    parsed = false;
                }
                if (parsed && res) {
                    const int code = res->GetResult();
                    if (code == 5536 || code == 5601 || code == 7020) {
                        err = QStringLiteral("Code:") + QString::number(code) + QStringLiteral(". Description:")
                              + res->GetResult_text();
                        again = true;
                    } else if (code != 0) {
                        // again stays false, so the loop ends after this answer and the text is
                        // logged below.
                        err = res->GetResult_text();
                    } else {
                        // Result 0 without a document brings no new map, so the stored one stays
                        // and nothing is logged.
                        return;
                    }
                } else {
                    // An answer that cannot be parsed ends the load the same quiet way. The inner
                    // catch keeps a parser exception from reaching the outer one, which would log
                    // it.
                    return;
                }
            }
            if (!again)
                break;
            // No pause after the last attempt, as nothing follows it.
            if (attempt < tries)
                QThread::msleep(100);
        }
        // Reached when the attempts are used up or the server's refusal is final. The other
        // outcomes have returned above.
        log.WriteError(QStringLiteral("LoadCmdDict: ") + err);
    } catch (const std::exception& e) {
        log.WriteError(QStringLiteral("LoadCmdDict: ") + QString::fromUtf8(e.what()));
    }
}

// ---------------------------------------------------------------- on line

namespace {

// Shared by both LoadPoints methods. The request names a user, and its answer is not written to
// point.xml, which holds the list that UpdatePoints fetches without a user id.
bool FetchPoints(IResultCMDPtr& answer, const QString& userId, IDataSetPtr& table, QString& err)
{
    if (!Request(QStringLiteral("Загрузка списка своих точек"), QStringLiteral("getlist_point"), kDirect,
                 Bag({{"uid", userId}}), answer, err))
        return false;
    return FirstTable(answer, table, err)
           && HasColumns(table, {QStringLiteral("num_point"), QStringLiteral("name")}, err);
}

} // namespace

bool TLocalData::LoadPoints(QComboBox* Combo, QString& Err, IResultCMDPtr& Answer, const QString& UserID,
                            const QString& AllText, bool AddAll)
{
    IDataSetPtr table;
    // Comes before any change to the combo, so a failed request or a missing column leaves the old
    // list standing.
    if (!FetchPoints(Answer, UserID, table, Err))
        return false;
    if (!Combo)
        return true;
    const QString kept = ComboGetValue(Combo);
    const QSignalBlocker blocker(Combo);
    ComboClear(Combo);
    if (AddAll)
        ComboAddItem(Combo, AllItemText(AllText), QStringLiteral("-1"));
    // Point 7 named "Office" is shown as "7 - Office" and has the value "7".
    const int cNum = Column(table, QStringLiteral("num_point"));
    const int cName = Column(table, QStringLiteral("name"));
    for (int row = 0; row < table->GetRowCount(); ++row)
        ComboAddItem(Combo, Cell(table, row, cNum) + QStringLiteral(" - ") + Cell(table, row, cName),
                     Cell(table, row, cNum));
    // With no points at all nothing is selected, even if the item for all was added and had been
    // chosen before.
    if (table->GetRowCount() > 0)
        ComboSetValue(Combo, kept);
    else
        ComboSelectNone(Combo);
    return true;
}

bool TLocalData::LoadPoints(IHybridArrayPtr& Map, QString& Err, IResultCMDPtr& Answer, const QString& UserID,
                            const QString& AllText, bool AddAll)
{
    IDataSetPtr table;
    if (!FetchPoints(Answer, UserID, table, Err))
        return false;
    if (!Map)
        Map = CreateHybridArray();
    // An existing map is emptied and refilled, not replaced by a new one as in the currency
    // loader.
    Map->Clear();
    // Here the shown text is the key and the number the value, the reverse of the currency map: "7
    // - Office" leads to "7".
    if (AddAll)
        Map->SetItems(AllItemText(AllText), QStringLiteral("-1"));
    const int cNum = Column(table, QStringLiteral("num_point"));
    const int cName = Column(table, QStringLiteral("name"));
    for (int row = 0; row < table->GetRowCount(); ++row)
        Map->SetItems(Cell(table, row, cNum) + QStringLiteral(" - ") + Cell(table, row, cName), Cell(table, row, cNum));
    return true;
}

bool TLocalData::LoadLevelTrust(QComboBox* Combo)
{
    IResultCMDPtr res;
    QString err;
    IDataSetPtr table;
    if (!Request(QStringLiteral("Получение уровня доверия к пользователю"), QStringLiteral("getlist_level_trust"),
                 kRights, CreateHybridArray(), res, err)
        || !FirstTable(res, table, err) || !HasColumnCount(table, 2, err)) {
        ShowError(err);
        return false;
    }
    if (!Combo)
        return true;
    const QSignalBlocker blocker(Combo);
    ComboClear(Combo);
    ComboAddItem(Combo, Api().LangMsg.GetMessage(QStringLiteral("message230")), QStringLiteral("-1"));
    // This table is read by position: column 0 is the value and column 1 the text. That is why two
    // columns were required above.
    for (int row = 0; row < table->GetRowCount(); ++row)
        ComboAddItem(Combo, Cell(table, row, 1), Cell(table, row, 0));
    // The item for all was added first, so it is the one selected. The earlier choice is not kept.
    ComboSelectFirst(Combo);
    return true;
}

void TLocalData::LoadRegTypeDocument(QComboBox* Combo, const QString& Value)
{
    IResultCMDPtr res;
    QString err;
    if (!Request(QStringLiteral("Получение списка типов документов"), QStringLiteral("gettype_document"),
                 QStringLiteral("semtra/western.py"),
                 Bag({{"user_data_visible", QStringLiteral("1")}, {"format", QStringLiteral("pipe")}}), res, err, 2,
                 100, false)) {
        ShowError(err);
        return;
    }
    // Request was told not to check the status. A status other than 2 is therefore handled here
    // and shown as information, not as an error.
    if (res->GetStatus() != 2) {
        ShowInfo(res->GetResult_text());
        return;
    }
    if (!Combo)
        return;
    // The answer carries two lists with "|" between the entries. Values "1|2|5" with texts
    // "Passport|Visa" give two items, with the values 1 and 2, and the 5 is dropped.
    const QStringList values = res->GetAnswerValue(QStringLiteral("type_num_val")).split(QLatin1Char('|'));
    const QStringList texts = res->GetAnswerValue(QStringLiteral("type_text_val")).split(QLatin1Char('|'));
    const QSignalBlocker blocker(Combo);
    ComboClear(Combo);
    // Pairs by position; a value without its text (or the reverse) is left out.
    for (int i = 0; i < values.size() && i < texts.size(); ++i)
        ComboAddItem(Combo, texts[i], values[i]);
    // Selects the caller's value; one that is empty or not in the list leaves nothing selected.
    ComboSetValue(Combo, Value);
}

bool TLocalData::LoadListPersons(IDataSetPtr& Table, QComboBox* Combo)
{
    IResultCMDPtr res;
    QString err;
    if (!Request(QStringLiteral("Получение списка пользователей с ограниченными правами"),
                 QStringLiteral("getlist_advuser"), QStringLiteral("semtra/notfin_service.py"), CreateHybridArray(),
                 res, err)
        || !FirstTable(res, Table, err)
        || (Combo && !HasColumns(Table, {QStringLiteral("num"), QStringLiteral("name")}, err))) {
        ShowError(err);
        return false;
    }
    // The persons are appended to what the combo already holds. Without a combo the table is
    // handed out and its columns are not checked, so the caller has to check those it reads.
    if (Combo) {
        const int cNum = Column(Table, QStringLiteral("num"));
        const int cName = Column(Table, QStringLiteral("name"));
        for (int row = 0; row < Table->GetRowCount(); ++row)
            ComboAddItem(Combo, Cell(Table, row, cNum) + QStringLiteral(" / ") + Cell(Table, row, cName),
                         Cell(Table, row, cNum));
    }
    return true;
}

bool TLocalData::LoadPassports(IDataSetPtr& Groups, IDataSetPtr& Passports, IResultCMDPtr& Answer)
{
    QString groupErr, err;
    const bool ok = FetchPassports(Groups, Passports, Answer, groupErr, err);
    // A missing group table is shown and the load goes on; a failed request or passport table ends it.
    if (!groupErr.isEmpty())
        ShowError(groupErr);
    if (!ok)
        ShowError(err);
    return ok;
}

bool TLocalData::LoadPassportsToCheckList(QListWidget* CheckList, IHybridArrayPtr& GroupIndexByCode,
                                          IHybridArrayPtr& CodeBySerial)
{
    IDataSetPtr groups, passports;
    IResultCMDPtr answer;
    if (!LoadPassports(groups, passports, answer))
        return false;
    if (!CheckList)
        return true;
    // A map given by the caller is added to; a missing one is created.
    if (!GroupIndexByCode)
        GroupIndexByCode = CreateHybridArray();
    if (!CodeBySerial)
        CodeBySerial = CreateHybridArray();
    CheckList->clear();

    // Header items of the groups, then each passport after the last item of its group.
    QList<QListWidgetItem*> lastOfGroup;
    // Runs parallel to lastOfGroup: one index gives both the code of a group and the list item
    // after which its next passport goes.
    QStringList groupCodes;
    QString err;
    if (groups && HasColumns(groups, {QStringLiteral("code"), QStringLiteral("name")}, err)) {
        const int cCode = Column(groups, QStringLiteral("code"));
        const int cName = Column(groups, QStringLiteral("name"));
        for (int row = 0; row < groups->GetRowCount(); ++row) {
            auto* header = new QListWidgetItem(Cell(groups, row, cName), CheckList);
            // Enabled and nothing more, so a header can be neither selected nor ticked like a
            // passport.
            header->setFlags(Qt::ItemIsEnabled);
            QFont font = header->font();
            font.setBold(true);
            header->setFont(font);
            // The size before the append is the index this group is about to get, so the first
            // group gets 0.
            const int index = int(groupCodes.size());
            header->setData(Qt::UserRole, Cell(groups, row, cCode));
            header->setData(CheckListGroupRole, index);
            GroupIndexByCode->SetItems(Cell(groups, row, cCode), index);
            groupCodes.append(Cell(groups, row, cCode));
            lastOfGroup.append(header);
        }
    } else if (!err.isEmpty()) {
        // Shown only when the group table is there but lacks a column. A null table leaves err
        // empty, and LoadPassports has shown its reason already. The passports are then listed
        // without headers.
        ShowError(err);
    }
    if (!HasColumns(passports, {QStringLiteral("serial"), QStringLiteral("code"), QStringLiteral("group")}, err)) {
        ShowError(err);
        return false;
    }
    const int cSerial = Column(passports, QStringLiteral("serial"));
    const int cCode = Column(passports, QStringLiteral("code"));
    const int cGroup = Column(passports, QStringLiteral("group"));
    for (int row = 0; row < passports->GetRowCount(); ++row) {
        const QString serial = Cell(passports, row, cSerial);
        const QString code = Cell(passports, row, cCode);
        // Stays -1 when no group has this code. Of several groups with the same code the last one
        // is taken, as the loop does not stop at a match.
        int group = -1;
        for (int g = 0; g < groupCodes.size(); ++g)
            if (SameTextAnyCase(groupCodes[g], Cell(passports, row, cGroup)))
                group = g;
        // Made without a parent list, because that would append it at the end; its place is chosen
        // below.
        auto* item = new QListWidgetItem(serial);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setData(Qt::UserRole, code.toInt());
        item->setData(CheckListGroupRole, group);
        if (group >= 0) {
            // The row is asked for anew each time, since every insertion moves the items below it.
            // With headers A at 0 and B at 1, the first passport of A goes to row 1 and pushes B
            // to 2, so the first passport of B goes to row 3.
            CheckList->insertItem(CheckList->row(lastOfGroup[group]) + 1, item);
            // The next passport of this group goes after this one, which keeps the order of the
            // table within the group.
            lastOfGroup[group] = item;
        } else {
            // A passport without a known group goes to the end of the list, after the groups.
            CheckList->addItem(item);
        }
        // Keeps the code as text, while the item itself holds it as a number.
        CodeBySerial->SetItems(serial, code);
    }
    return true;
}

bool TLocalData::LoadParamTrustToPM(const QString& UserID, QMenu* PopupMenu, IResultCMDPtr& Answer, QString& Err)
{
    if (!Request(QStringLiteral("Получение параметров доверия к пользователю"), QStringLiteral("right_getparams_trust"),
                 kRights, Bag({{"id_user", UserID}}), Answer, Err))
        return false;
    // A failed request has returned above and leaves the old menu. An answer with bad tables,
    // found out in the next call, leaves an empty one.
    if (PopupMenu)
        PopupMenu->clear();
    return SetParamTrustToPM(PopupMenu, Answer, Err);
}

bool TLocalData::SetParamTrustToPM(QMenu* PopupMenu, const IResultCMDPtr& Answer, QString& Err)
{
    IDataSetPtr groups, passports;
    if (!NamedTable(Answer, QStringLiteral("digital_passports_group"), groups, Err)
        || !NamedTable(Answer, QStringLiteral("passport_list"), passports, Err))
        return false;
    if (!passports->FindField(QStringLiteral("group"))) {
        Err = QStringLiteral("Column not exist:group");
        return false;
    }
    if (!HasColumns(groups, {QStringLiteral("code"), QStringLiteral("name")}, Err)
        || !HasColumns(passports, {QStringLiteral("serial"), QStringLiteral("name"), QStringLiteral("code")}, Err))
        return false;
    // Without a menu the call just tells whether the answer has the needed tables and columns.
    if (!PopupMenu)
        return true;
    const int gCode = Column(groups, QStringLiteral("code"));
    const int gName = Column(groups, QStringLiteral("name"));
    const int pGroup = Column(passports, QStringLiteral("group"));
    const int pSerial = Column(passports, QStringLiteral("serial"));
    const int pName = Column(passports, QStringLiteral("name"));
    const int pCode = Column(passports, QStringLiteral("code"));
    for (int row = 0; row < groups->GetRowCount(); ++row) {
        const int tag = Cell(groups, row, gCode).toInt();
        QMenu* sub = PopupMenu->addMenu(Cell(groups, row, gName));
        // The submenu's own action carries the group code, as the actions inside it carry the
        // passport codes.
        sub->menuAction()->setData(tag);
        // The passports are scanned once for each group. One whose group is not in the group table
        // does not appear in the menu, while the check list puts it at the end.
        for (int p = 0; p < passports->GetRowCount(); ++p) {
            bool numeric = false;
            const int group = Cell(passports, p, pGroup).toInt(&numeric);
            // toInt gives 0 for text that is not a number. Without the numeric test a passport
            // with a blank group would show up under a group with code 0.
            if (!numeric || group != tag)
                continue;
            QAction* action =
                sub->addAction(Cell(passports, p, pSerial) + QStringLiteral(" ") + Cell(passports, p, pName));
            action->setData(Cell(passports, p, pCode).toInt());
        }
    }
    return true;
}

QString TLocalData::GetUserName(const QString& UserID)
{
    // An id that is not exactly 15 characters long gives an empty name without a request.
    if (UserID.size() != 15)
        return QString();
    IResultCMDPtr res;
    QString err;
    IDataSetPtr table;
    // The whole list is fetched on every call and searched here; nothing is kept between calls, so
    // looking up many ids costs a request for each.
    if (!Request(QStringLiteral("Получение списка субдилеров"), QStringLiteral("sub_getlist_id"),
                 QStringLiteral("semtra/subdealer.py"), CreateHybridArray(), res, err)
        || !FirstTable(res, table, err) || !HasColumns(table, {QStringLiteral("id"), QStringLiteral("name")}, err)) {
        ShowError(err);
        return QString();
    }
    const int cId = Column(table, QStringLiteral("id"));
    const int cName = Column(table, QStringLiteral("name"));
    for (int row = 0; row < table->GetRowCount(); ++row)
        if (SameTextAnyCase(Cell(table, row, cId), UserID))
            return Cell(table, row, cName);
    // An unknown id also gives an empty string, but without a message; a failed request has shown
    // one above.
    return QString();
}

void TLocalData::OnAddressKeyPress(QObject*, QChar& Key)
{
    // The typed character is replaced by a null one, so the caller has to take a null character as
    // nothing typed.
    Key = QChar();
}

IDataSetPtr TLocalData::LoadTablePassports(QString& Err)
{
    IDataSetPtr groups, passports;
    IResultCMDPtr answer;
    QString groupErr;
    if (!FetchPassports(groups, passports, answer, groupErr, Err))
        return nullptr;
    // The passports are returned, while their groups go to the service object. The groups can be
    // null here, since the group table is optional and its absence is not reported by this method.
    Api().FTablePassportsGrps = groups;
    return passports;
}

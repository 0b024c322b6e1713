#pragma once

#include "core/answers/DataSet.h"
#include "core/answers/HybridArray.h"
#include "core/answers/ResultCMD.h"

#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariant>

#include <functional>

class QChar;
class TCodeWords;
class QComboBox;
class QListWidget;
class QMenu;
class QObject;

// How lists hold their values here. A combo box keeps each item's value in Qt::UserRole and its
// "value" is the current item's. A check list is a QListWidget of checkable items whose Qt::UserRole
// holds the item's tag (an integer) or its short text. A popup menu's actions carry their tag as data().
// The loaders fill and select with the controls' signals blocked, as a program's own changes should be.
QString ComboGetValue(const QComboBox* Combo);
// Selects the first item of that value; no selection when none has it (or the value is empty).
void ComboSetValue(QComboBox* Combo, const QString& Value);
void ComboAddItem(QComboBox* Combo, const QString& Text, const QString& Value);
void CheckListAddItem(QListWidget* List, const QString& Text, const QVariant& Tag);

// The role of a check list's items that holds the index of the group they belong to.
inline constexpr int CheckListGroupRole = Qt::UserRole + 1;

// Reading the answers of list commands.
namespace listload {
// False with the answer's own words when the server refused: a status other than 2 or a result
// other than 0 (a status-1 answer may carry result 0).
bool Accepted(const IResultCMDPtr& res, QString& err);
// The answer's table 0; false with the result's own reason.
bool FirstTable(const IResultCMDPtr& res, IDataSetPtr& table, QString& err);
bool NamedTable(const IResultCMDPtr& res, const QString& name, IDataSetPtr& table, QString& err);
// The column's position; throws EDataSet for a missing column.
int Column(const IDataSetPtr& table, const QString& name);
// False with "Column not exist:<name>" for the first missing one.
bool HasColumns(const IDataSetPtr& table, const QStringList& names, QString& err);
bool HasColumnCount(const IDataSetPtr& table, int count, QString& err);
QString Cell(const IDataSetPtr& table, int row, int column);
} // namespace listload

// The caption of an "all" item: "==ВСЕ==" stands for the language message "message230".
QString AllItemText(const QString& AllText);

// The reference dictionaries: the file cache of rarely changing lists, the keyword lists loaded at login,
// the background refresh of the command map and a few lists fetched on line. Stateless: everything is
// static and works on the service object `dmApi`.
class TLocalData
{
public:
    TLocalData() = delete;

    // ---- cache primitives
    // The answer's text as the server sent it, replacing the file in one step (the old file stays
    // whole when writing fails).
    static bool UpdateDirect(const QString& FileName, const IResultCMDPtr& Answer, QString& Err);
    // A stored answer parsed again with the session channel's parser; a dictionary file of the updates below
    // that is not cached yet is fetched first.
    static bool _ReadDirect(const QString& FileName, IResultCMDPtr& Answer, QString& Err);
    // The same for the screens that read a stored answer themselves (behind the same wait window).
    static bool ReadDirect(const QString& FileName, IResultCMDPtr& Answer, QString& Err)
    {
        return _ReadDirect(FileName, Answer, Err);
    }
    // Fills the combo from the default table of a stored answer, keeping its selection; a read failure
    // shows the error box and leaves the combo as it was.
    static bool FillCombo(QComboBox* Combo, const QString& FileName, const QString& AllText, bool AddAll,
                          const QString& ValueColumn, const QString& TextColumn);

    // ---- updates: fetch a dictionary and store the answer; false with Err when the request fails or
    // is refused (the old file then stays)
    static bool UpdateCountries(QString& Err);
    static bool UpdateCountriesMini(QString& Err);
    static bool UpdateRegions(QString& Err);
    static bool UpdateCities(QString& Err);
    static bool UpdateCurr(QString& Err);
    static bool UpdateCurr(QString& Err, IResultCMDPtr& Answer);
    static bool UpdateCurrMini(QString& Err);
    static bool UpdatePayform(QString& Err, int Region, int Country, int NumPoint);
    static bool UpdateStatus(QString& Err);
    static bool UpdateResult(QString& Err);
    static bool UpdateBankself(QString& Err);
    static bool UpdatePoints(QString& Err);
    static bool UpdateResponsPerson(QString& Err);

    // Fetches the dictionary that FileName caches with its update; false with Err (in Russian) when the
    // fetch fails, "File not found: " + FileName for a file no update writes.
    static bool FetchMissingDictionary(const QString& FileName, QString& Err);

    // The files the updates write.
    static QString CountriesFile();
    static QString CountriesMiniFile();
    static QString RegionsFile();
    static QString CitiesFile();
    static QString CurrFile();
    static QString CurrMiniFile();
    static QString PayformFile();
    static QString StatusFile();
    static QString ResultFile();
    static QString BankselfFile();
    static QString PointsFile();
    static QString ResponsPersonFile();

    // ---- loads from the cache
    static void LoadCountries(QComboBox* Combo, bool AddAll, const QString& AllText);
    // Then selects Russia ("643") when listed.
    static void LoadCountriesMini(QComboBox* Combo, bool AddAll, const QString& AllText);
    // Nothing happens for an empty country or "-1".
    static void LoadRegions(QComboBox* Combo, const QString& Country, const QString& AllText, bool AddAll);
    static void LoadCities(QComboBox* Combo, const QString& Country, const QString& Region, const QString& AllText,
                           bool AddAll);
    // The currency forms refresh curr.xml from the server first.
    static bool LoadCurr(IResultCMDPtr& Answer);
    static bool LoadCurr(QComboBox* Combo, IResultCMDPtr& Answer, const QString& AllText, bool AddAll);
    static bool LoadCurr(QComboBox* Combo, bool AddAll, const QString& AllText);
    // code = "small_name", after "-1" = the all text when AddAll.
    static bool LoadCurr(IHybridArrayPtr& Map, bool AddAll, const QString& AllText);
    // From the stored short list only.
    static void LoadCurrMini(QComboBox* Combo, bool AddAll, const QString& AllText);
    // Fetches bankself.xml first when it is missing.
    static void LoadBankself(QComboBox* Combo, bool AddAll, const QString& AllText);
    // Always fetches first.
    static bool LoadResponsPerson(QComboBox* Combo);

    // ---- keyword dictionaries of the login
    static bool GetListKeywords(IResultCMDPtr& Answer);
    static bool GetListSemtraCmdParams(IResultCMDPtr& Answer);
    // The values of the group that `Keywords` names for (Cmd, CmdParam). A missing `Keywords` or
    // `KeywordsVal` throws std::runtime_error.
    static bool LoadToComboBox(QComboBox* Combo, const QString& Cmd, bool AddAll, QString& Err,
                               const QString& CmdParam);
    static bool LoadToComboBox(IHybridArrayPtr& Map, const QString& Cmd, QString& Err, const QString& CmdParam);
    static bool LoadToCheckComboBox(QListWidget* CheckCombo, const QString& Cmd, bool CheckAll, QString& Err,
                                    const QString& CmdParam);
    // The group's codes with their values as words, in the group's order, for a grid column or a label that shows
    // codes of that parameter. False with Err, as the loaders above, for a missing input or group.
    static bool LoadKeywordWords(TCodeWords& Words, const QString& Cmd, const QString& CmdParam, QString& Err);

    // ---- command map
    // Starts a background refresh of the command map for Server.
    static void LoadCMDDict(const QString& Server);

    // ---- on line
    static bool LoadPoints(QComboBox* Combo, QString& Err, IResultCMDPtr& Answer, const QString& UserID,
                           const QString& AllText, bool AddAll);
    // Text = number: "<num_point> - <name>" = "<num_point>", after the all text = "-1" when AddAll.
    static bool LoadPoints(IHybridArrayPtr& Map, QString& Err, IResultCMDPtr& Answer, const QString& UserID,
                           const QString& AllText, bool AddAll);
    // False, after the error box, when the request fails, is refused or brings no trust table.
    static bool LoadLevelTrust(QComboBox* Combo);
    static void LoadRegTypeDocument(QComboBox* Combo, const QString& Value);
    static bool LoadListPersons(IDataSetPtr& Table, QComboBox* Combo);
    static bool LoadPassports(IDataSetPtr& Groups, IDataSetPtr& Passports, IResultCMDPtr& Answer);
    // Group rows become header items; GroupIndexByCode: group code = group index; CodeBySerial:
    // serial = code. The maps are made when absent.
    static bool LoadPassportsToCheckList(QListWidget* CheckList, IHybridArrayPtr& GroupIndexByCode,
                                         IHybridArrayPtr& CodeBySerial);
    static bool LoadParamTrustToPM(const QString& UserID, QMenu* PopupMenu, IResultCMDPtr& Answer, QString& Err);
    static bool SetParamTrustToPM(QMenu* PopupMenu, const IResultCMDPtr& Answer, QString& Err);
    // The name of a 15-character user ID; empty otherwise and on failure.
    static QString GetUserName(const QString& UserID);
    // Discards every typed character.
    static void OnAddressKeyPress(QObject* Sender, QChar& Key);

    // The digital-passport series table for the service object's `LoadTablePassports`; the group table
    // goes to `FTablePassportsGrps`. Null with Err on failure; shows nothing.
    static IDataSetPtr LoadTablePassports(QString& Err);
};

// One background refresh of the command map: "new" on "qm/dict_cmd.py", an answer "+<document>" replaces
// PathXML + "cmd.xml", which the channels read before the map shipped beside the program. Everything it
// needs from the service object is read when it is made.
class TThreadLoadCmdDict : public QThread
{
    Q_OBJECT
public:
    TThreadLoadCmdDict(bool CreateSuspended, const QString& Server);
    ~TThreadLoadCmdDict() override;

    // Deletes the object once it has finished.
    void SetFreeOnTerminate(bool Value);

    // Workers of this kind not yet deleted.
    static int Running();

protected:
    void run() override;

private:
    void LoadCmdDict();

    QString FServer;
    QString FLogFile;
    QString FTargetFile;
    QString FLang, FSemtraVersion, FMacAddress;
    QString FUid, FVer;   // the program's identity from the settings ([Main] CmdDictUid, CmdDictVer)
    bool FFreeOnTerminate = false;
};

#pragma once

#include "core/answers/DataSet.h"
#include "core/answers/HybridArray.h"
#include "core/answers/ResultCMD.h"
#include "core/channel/SessionStamp.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>

#include <memory>

class QComboBox;
class QListWidget;
class QObject;
class TdmApi;
class TThreadLog;
class ICMD;
using ICMDPtr = std::shared_ptr<ICMD>;

// The service object's list loaders: each asks the server again (nothing is cached) and fills a combo
// box, a check list or a map from the first table of the answer. The list conventions are those of
// core/dictionaries/LocalData.h; fills do not emit the controls' signals.
class TLoadDB
{
public:
    explicit TLoadDB(TdmApi* api) : FApi(api) {}

    // ---- combo boxes
    // Accounts: "getlist_zenk", or "sub_getlist_zenk" for a subdealer UID. With Async the request runs on
    // a worker and the combo shows "Идет загрузка..." until the accounts arrive (never, when the combo is
    // gone by then), and the call returns true at once. Otherwise a failed or refused request gives false
    // with Err, after the error box, and leaves the loading text.
    bool LoadZenks(QComboBox* Combo, QString& Err, const QString& Summ, const QString& StatCode, const QString& UID,
                   const QString& AllText, bool AddAll, bool Async);
    bool LoadZenkTypes(QComboBox* Combo, QString& Err, const QString& AllText, bool AddAll);
    void LoadCurrencies(QComboBox* Combo, bool AddAll, const QString& AllText);
    void LoadNumPoint(QComboBox* Combo, const QString& TypePoint, const QString& Accept, const QString& AllText,
                      bool AddAll);
    void LoadProcessor(QComboBox* Combo, bool AddAll, const QString& AllText);
    void LoadSelfPayforms(QComboBox* Combo, bool AddAll, const QString& AllText);
    bool LoadStatus(QComboBox* Combo, const QString& TransactNum, const QString& Done);
    bool LoadResult(QComboBox* Combo, const QString& TransactNum);
    bool LoadSupportCategory(QComboBox* Combo, bool AddAll, IResultCMDPtr& Answer, QString& Err,
                             const QString& AllText);
    bool LoadSupportUrgency(QComboBox* Combo, bool AddAll, IResultCMDPtr& Answer, QString& Err,
                            const QString& AllText);
    void LoadCountriesNotSEMTRA(QComboBox* Combo);
    void LoadRegionsNotSEMTRA(QComboBox* Combo, const QString& Country);
    void LoadCitiesNotSEMTRA(QComboBox* Combo, const QString& Country, const QString& Region);

    // ---- check lists (items unchecked)
    // Appends; the short text (the account) is the items' value.
    bool LoadZenks(QListWidget* CheckCombo, QString& Err, const QString& Summ, const QString& StatCode,
                   const QString& UID);
    bool LoadListHows(QListWidget* CheckCombo, QObject* Sender);
    // False at once before login, and after the error box when the request fails or is refused; an
    // answer without the programs' table is shown and gives true.
    bool LoadPrograms(QListWidget* CheckCombo, IResultCMDPtr& Answer);
    void LoadOperatorsGroup(QListWidget* CheckCombo, IResultCMDPtr& Answer);

    // ---- maps, lists and texts
    // Appends "zenk=description" lines, after "-1=<all text>" when AddAll. A failure leaves List as it
    // was, with Err; the error box only with ShowFailure.
    void LoadZenks(QStringList& List, QString& Err, IResultCMDPtr& Answer, const QString& Summ,
                   const QString& StatCode, const QString& UID, const QString& AllText, bool AddAll,
                   bool ShowFailure = true);
    // zenk = "(curr) name" ordered by that text, then the accounts without a (distinct) text by number.
    bool LoadZenks(IHybridArrayPtr& Map, QString& Err, const QString& Summ, const QString& StatCode,
                   const QString& UID);
    void LoadListHows(IResultCMDPtr& Answer, IHybridArrayPtr& Map);
    void LoadProtocolMultiProcessing(IHybridArrayPtr& Map);
    // code = serial; an empty map when the load failed.
    void LoadPassports(IHybridArrayPtr& Map);
    void LoadPassportsTable(IDataSetPtr& Table);
    // The subdealer's name (the answer's result text); empty on failure.
    QString GetSubName(const QString& UID);

    static void SortStrings(const IDataSetPtr& Table, IHybridArrayPtr& Map);

private:
    bool Send(const QString& Caption, const QString& Cmd, const QString& Script, const IHybridArrayPtr& Params,
              int Tries, int WaitMs, IResultCMDPtr& Res, QString& Err);
    // Send, then the answer's first table holding the given columns; false after the error box otherwise.
    bool SendForTable(const QString& Caption, const QString& Cmd, const QString& Script, const IHybridArrayPtr& Params,
                      int Tries, int WaitMs, const QStringList& Columns, IDataSetPtr& Table);
    // The same for a table read by position: at least ColumnCount columns.
    bool SendForTable(const QString& Caption, const QString& Cmd, const QString& Script, const IHybridArrayPtr& Params,
                      int Tries, int WaitMs, int ColumnCount, IDataSetPtr& Table);

    TdmApi* FApi;
};

// One background account request for a combo. The combo is reached only on the user-interface thread and
// only while it exists and its session is still logged in; the worker's own channel and log are made when the worker is.
class TThreadListZenk : public QThread
{
    Q_OBJECT
public:
    TThreadListZenk(QComboBox* ComboBox, const QString& Script, const QString& Cmd, const IHybridArrayPtr& Params,
                    bool All);
    ~TThreadListZenk() override;

    // Workers of this kind not yet deleted.
    static int Running();

protected:
    void run() override;

private:
    void Deliver();

    IDataSetPtr FTable;
    QPointer<QComboBox> FComboBox;
    TSessionStamp FSession;
    IHybridArrayPtr FParams;
    QString FCmd;
    QString FScript;
    bool FAll = false;

    std::unique_ptr<TThreadLog> FLog;
    ICMDPtr FChannel;
    bool FOk = false;
    QString FErr;
};

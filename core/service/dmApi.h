#pragma once

#include "core/answers/DataSet.h"
#include "core/answers/HybridArray.h"
#include "core/answers/ResultCMD.h"
#include "core/channel/CMD.h"
#include "core/local/FileSignature.h"
#include "core/local/LangFile.h"
#include "core/local/UserKey.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

class QAction;
class QMenu;
class QWidget;
class TConfigKRV;
class TSignOpt;
class TThreadLog;
class TfmWaitMini;
class TLoadDB;
class TPrintDataSources;
class ICmdCache;
using ICmdCachePtr = std::shared_ptr<ICmdCache>;
namespace uCMD_ { class TCMD; }

// A grid style of the shared visual resources.
struct TGridStyle
{
    QFont Font;
    QColor TextColor;
    QColor Color;
};

// The application-wide service object: the settings, the log, the language tables, the user key, the shared
// folders and the session channel. Its single instance is `dmApi`, made once at start and freed at exit.
class TdmApi : public QObject
{
    Q_OBJECT
public:
    // Runs DataModuleCreate; throws std::runtime_error with the reason when the start-up cannot go on
    // (a data folder that cannot be made, a language file that is missing and cannot be seeded or that
    // cannot be read; settings that cannot be read and so name no language are said to be the cause).
    // Failed reads of the settings that let the start go on are shown once the language is loaded.
    // The per-user data folder and the program folder are those of UserFolders (InitGlobalVars first).
    explicit TdmApi(QObject* parent = nullptr);
    ~TdmApi() override;
    TdmApi(const TdmApi&) = delete;
    TdmApi& operator=(const TdmApi&) = delete;

    // The screens' gateway to the session channel. The transfer runs off the calling thread while a local
    // event loop keeps the windows alive; a call made while another runs (from a timer, a shown event, a worker's
    // result inside that loop) waits for its transfer to end, then runs. With CheckResult a
    // non-zero result gives false and the answer's result text in Err (the answer stays in Res).
    bool SendCMDUI(const QString& Title, const QString& Cmd, const QString& Script, const IHybridArrayPtr& Params,
                   int Tries, int WaitMs, IResultCMDPtr& Res, QString& Err, const IProxyParamsPtr& Proxy = nullptr,
                   bool Gzip = true, const QString& ExtTransact = QString(), bool PlainPassword = false,
                   bool CheckResult = true, bool ShowProgress = true);
    // True while a gateway request is under way.
    bool Busy() const { return FBusy; }

signals:
    // A gateway transfer has ended: a request waiting for it may go.
    void transferEnded();

public:

    uCMD_::TCMD* GetCMD_() const { return FCMD_.get(); }
    uCMD_::TCMD* CMD_() const { return FCMD_.get(); }

    // The update check at login: true when the user accepted an update (the window's loop is then ended).
    // Channel judges the answer (and asks again when there is none); the session channel when absent.
    bool InstallUpdate(QWidget* Window, const QString& Version, IResultCMDPtr Answer,
                       const ICMDPtr& Channel = nullptr);
    // Starts the terminal-management client "admin/Client.exe" of the program folder; false when it is not
    // there or a value would not make a sound argument.
    bool StartAdminClient(const QString& Server = QString());

    // The three progress handlers of the session channel. Called on any thread; the window is touched only
    // on the user-interface thread.
    void OnWorkBegin(ICMD* Sender, const QString& Title, qint64 Max, qint64 Pos);
    void OnWorkStatusChange(ICMD* Sender, TCMDStatus State, const QString& Detail);
    void OnWorkEnd(ICMD* Sender);

    void WriteError(const QString& Text);
    QString GetAbout() const { return FAbout; }
    void SetAbout(const QString& Text) { FAbout = Text; }
    // The digital-passport series table, read through the dictionary cache on first use.
    IDataSetPtr GetTablePassports();

    ICmdCachePtr Cache() const { return FCache; }
    TThreadLog* Log() const { return FLog.get(); }
    QString LogDir() const { return FLogDir; }
    QString LogFileName() const { return FLogFileName; }

    // The session channel: absent before the first login. Setting it attaches the three progress handlers
    // (and detaches them from the one it replaces).
    ICMDPtr CMD() const { return FCMD; }
    void SetCMD(const ICMDPtr& channel);

    // The file signer the signing settings choose ("SimpleHash" any case, "SignalCom"); none for another type.
    static TDigitalSignaturePtr MakeSigner(const TSignOpt& sign);

    // Localises a form from the language file, with the period presets and the skin's colours.
    bool SetFormLang(QWidget* Form);
    // Matches the colours of the form's component number Index (in the form's component order) to the active
    // skin; nothing while skins are off.
    void DoInternalCall(QWidget* Form, int Index);
    static void MatchSkinColours(QObject* Component);

    // Loads the message table and the language list from LangFile again. False, with the reason, when
    // the file cannot be loaded: the tables in force stay.
    bool ReloadLanguage(QString& Err);
    // The language of the code (the language folder + Code + ".xml"): true when loaded. Otherwise the
    // "message657" box, and the file and tables in force stay.
    bool ChangeLanguage(const QString& Code);

    // Fills the language-choice menu of the editors that keep a text per language from the section
    // of Fields.ini in the data folder: one item per entry ({"caption": ..., "ImageIndex": n}), in
    // order, its picture number as the item's data; "RU" (0) and "EN" (1) when the section gives
    // none. A click runs OnItemClick with the item. OnAdd is accepted and not used.
    void LoadLanguage(QMenu* Menu, const QString& Section, const std::function<void(QAction*)>& OnItemClick,
                      const std::function<void(QAction*)>& OnAdd = {});

    // Owned for the whole run.
    QString PathSettings;   // the per-user data folder
    QString PathTemplate;   // the program folder's "Template/"
    QString PathXML, PathDraft, PathReport, PathLogs, PathLang;
    QString LangFile;
    std::unique_ptr<TConfigKRV> ConfigKRV;
    TDigitalSignaturePtr FSign;
    std::unique_ptr<TLoadDB> LoadDB;
    // The printable reports fed by answers.
    std::unique_ptr<TPrintDataSources> Print;
    TLangMessages LangMsg;
    TLangList LangLst;
    QString yes_text, no_text;
    QPointer<TfmWaitMini> fmWaitMiniApi;

    // Session, set by the login and replaced by the next one.
    IUserKeyPtr UserKey;
    QString PathUser;               // "users_cms/<ID>/" of the data folder
    double TimeDifference = 0;      // local time minus the server's, in days
    bool UserConnected = false;

    // Answer tables the screens share.
    IDataSetPtr Keywords, KeywordsVal, CheckParam;
    // The file types the server accepts (a command and its file parameter a row). Set only here, so that the
    // request log shows those parameters by their size.
    void SetFilesInfo(IDataSetPtr table);
    const IDataSetPtr& FilesInfo() const { return FFilesInfo; }
    IDataSetPtr FTablePassports, FTablePassportsGrps;
    IDataSetPtr FCommisType, FTableTransactForms, TableFormsTransact, TableHows, dbUserVer;

    // Shared visual resources.
    QMenu* pmStandart() const { return FPmStandart; }
    // The cash-collection state pictures drawn in grid cells: 0 settled, 1 needs attention.
    QList<QIcon> ImageListIncass() const;
    TGridStyle cxStyle1, cxStyle2, cxStyle3, cxStyle4, cxStyleHeader;

    // What the dictionary cache supplies (set by it; a stand-in for tests).
    std::function<IDataSetPtr(QString& Err)> LoadTablePassports;

private:
    IDataSetPtr FFilesInfo;
    void DataModuleCreate();
    void DataModuleDestroy();
    void CreateVisualResources();
    void AttachHandlers(const ICMDPtr& channel);
    static void DetachHandlers(const ICMDPtr& channel);
    // What the wait window should show, as the progress handlers last left it. A worker's handlers change it
    // and queue one showing of it, only when none is waiting and only when it changed: a transfer that
    // reports every block it receives queues one update, not one for every block.
    struct TWaitState
    {
        bool Shown = false;
        quint64 Starts = 0;   // one more for every start, so that a new try shows the window anew
        QString Title;
        QString State;
        bool operator==(const TWaitState&) const = default;
    };
    void ChangeWaitState(const std::function<void(TWaitState&)>& change);
    // Brings the wait window to the latest state; on the user-interface thread only. It never runs the
    // event loop, so no other update is delivered inside it.
    void ShowWaitState();
    IProxyParamsPtr SettingsProxy() const;
    // A failed write or read of the settings: the warning box and the log. Until the language and the log
    // are there, kept for them.
    void SettingsWarning(const QString& messageName, const QString& detail);
    // Why the start stops when the settings could not be read, before any language was.
    QString UnreadSettingsText() const;

    ICmdCachePtr FCache;
    std::unique_ptr<uCMD_::TCMD> FCMD_;
    ICMDPtr FCMD;
    QString FLogDir, FLogFileName;
    std::unique_ptr<TThreadLog> FLog;
    QString FAbout;
    QMenu* FPmStandart = nullptr;
    // Keeps the windows alive until no gateway transfer runs.
    void WaitForTransfer();
    std::atomic<bool> FBusy{false};
    bool FLangReady = false;
    QList<std::pair<QString, QString>> FPendingWarnings;
    std::mutex FWaitLock;
    TWaitState FWaitWanted;      // under FWaitLock
    bool FWaitQueued = false;    // under FWaitLock
    TWaitState FWaitShown;       // user-interface thread only
};

// The single instance; null before the start-up made it and after exit.
extern TdmApi* dmApi;

// The language file's text of a message id; the id itself while there is no service object.
QString LangMessage(const QString& name);

/*
 * Builds and owns the program's shared service object, which the global dmApi points to: folders,
 * settings, texts, log, wait window and the current channel. Startup keeps a fixed order because
 * steps read what earlier ones set; settings warnings raised before the texts or the log exist are
 * queued for later. SendCMDUI runs a request on a worker, with FBusy holding back the next one,
 * while the channel's events change FWaitWanted under FWaitLock and ShowWaitState brings the
 * window to it on the object's own thread. The update check uses the same sending path unless it
 * is given a channel of its own.
 */
#include "core/service/dmApi.h"

#include "core/OffThreadCall.h"
#include "core/ThreadLog.h"
#include "core/answers/DataSet.h"
#include "core/answers/LogRedaction.h"
#include "core/answers/RequestBody.h"
#include "core/answers/ResultCmdCollection.h"
#include "core/channel/OlderCMD.h"
#include "core/dictionaries/LoadDB.h"
#include "core/dictionaries/LocalData.h"
#include "core/local/ConfigKRV.h"
#include "core/local/PrivateFiles.h"
#include "core/local/UserFolders.h"
#include "core/service/FieldCaption.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "core/service/PrintDataSources.h"
#include "core/service/UpdateDialog.h"
#include "core/service/WaitWindow.h"
#include "core/text/TextUtils.h"
#include "platform/IniFile.h"
#include "platform/ui/FocusedWheel.h"
#include "platform/ui/PlainTexts.h"
#include "platform/ui/ProcessRunner.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/Skins.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QThread>
#include <QHeaderView>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QWizard>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <thread>

// Set at the end of the constructor and cleared before teardown starts, so code called from
// DataModuleCreate or DataModuleDestroy does not find this object here.
TdmApi* dmApi = nullptr;

// Without a service object the message's name stands in for its text.
QString LangMessage(const QString& name) { return dmApi ? dmApi->LangMsg.GetMessage(name) : name; }

namespace {

// Qt ends the process when a QWidget is made without a QApplication, so the visual parts are
// created only when this is true.
bool HaveWidgets()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// Removes each trailing slash: "logs//" becomes "logs", and "/" alone becomes empty.
QString StripSlash(QString path)
{
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

TdmApi::TdmApi(QObject* parent) : QObject(parent)
{
    KeepWheelForFocusedInputs();
    ShowTextsPlain();
    DataModuleCreate();
    // Reached only when DataModuleCreate did not throw, so a failed start never publishes a
    // half-built object.
    dmApi = this;
}

TdmApi::~TdmApi()
{
    // The pointer may already name another service object, which must stay in place.
    if (dmApi == this)
        dmApi = nullptr;
    DataModuleDestroy();
}

void TdmApi::DataModuleCreate()
{
    FCache = CreateCmdCache();
    PathSettings = PathData();
    PathTemplate = PathProgram() + QStringLiteral("Template/");
    PathXML = GetTemplateDirictory(PathSettings, QStringLiteral("XML/"));
    PathDraft = StripSlash(GetTemplateDirictory(PathSettings, QStringLiteral("Draft/")));
    PathReport = GetTemplateDirictory(PathSettings, QStringLiteral("Reports/"));
    QStringList seedErrors;   // written once the log exists
    {
        // Report templates a newer program ships reach an older folder; the user's own templates stay.
        QString reason;
        if (!RefreshSeededFiles(PathTemplate + QStringLiteral("Reports/"), PathReport, false, reason))
            seedErrors << reason;
    }
    // The spreadsheet and receipt templates and the empty dBase tables of the exports are read from the data
    // folder as well, and reach it the same way.
    for (const QString& sub : {QStringLiteral("report/"), QStringLiteral("dbf/")}) {
        const QString folder = GetTemplateDirictory(PathSettings, sub);
        QString reason;
        if (!RefreshSeededFiles(PathTemplate + sub, folder, false, reason))
            seedErrors << reason;
    }
    PathLogs = GetTemplateDirictory(PathSettings, QStringLiteral("Logs/"));
    TIniFile::RemoveStaleTemporaries(PathSettings);

    // The handlers go into the constructor because reading the settings can already raise
    // warnings. At that point neither texts nor log exist, and SettingsWarning queues them.
    TConfigEvents events;
    events.Warning = [this](const QString& messageName, const QString& detail) {
        SettingsWarning(messageName, detail);
    };
    events.LangChanged = [this](const QString& code) { return ChangeLanguage(code); };
    ConfigKRV = std::make_unique<TConfigKRV>(PathSettings, events);
    // Every channel made from now on takes the answer size limit of the settings.
    TCMDOptions channelOptions = DefaultCMDOptions();
    // Widened before multiplying: 2048 MB is 2147483648 bytes, one more than a 32-bit int holds.
    channelOptions.MaxAnswerBytes = qint64(ConfigKRV->Main->MaxAnswerMB()) * 1024 * 1024;
    SetDefaultCMDOptions(channelOptions);

    FCMD_ = std::make_unique<uCMD_::TCMD>(this);
    FCMD_->RefreshResponsPerson = &TLocalData::UpdateResponsPerson;
    FSign = MakeSigner(*ConfigKRV->Sign);
    LoadDB = std::make_unique<TLoadDB>(this);
    UserConnected = false;
    Print = std::make_unique<TPrintDataSources>(this);
    LoadTablePassports = &TLocalData::LoadTablePassports;

    PathLang = GetTemplateDirictory(PathSettings, QStringLiteral("LANG/"));
    {
        // The language files of a newer program replace older copies: their texts would otherwise show as keys.
        QString reason;
        if (!RefreshSeededFiles(PathTemplate + QStringLiteral("LANG/"), PathLang, true, reason))
            seedErrors << reason;
    }
    const QString lang = ConfigKRV->Main->Lang();
    LangFile = PathLang + lang + QStringLiteral(".xml");
    // Ends the start by throwing, so the code after each check can rely on a language file that is
    // there and has been read.
    const auto stopStart = [&](const QString& cause) {
        // Without the [Main] section the language is a consequence; the settings are the cause.
        const QString text = lang.isEmpty() && !FPendingWarnings.isEmpty() ? UnreadSettingsText() : cause;
        throw std::runtime_error(text.toStdString());
    };
    if (!QFileInfo::exists(LangFile)) {
        QFile seed(PathTemplate + QStringLiteral("LANG/") + lang + QStringLiteral(".xml"));
        if (seed.copy(LangFile))
            KeepDataFilePrivate(LangFile);
        else
            stopStart(QStringLiteral("Возникла ошибка: ") + QString::number(int(seed.error()))
                      + QStringLiteral("\rпри загрузке файла: ") + LangFile);
    }
    QString langError;
    if (!ReloadLanguage(langError))
        stopStart(QStringLiteral("Возникла ошибка: ") + langError + QStringLiteral("\rпри загрузке файла: ") + LangFile);
    // The settings' failures so far waited for the texts to say them in.
    FLangReady = true;
    // The queue is shown here but not cleared: the same warnings still have to reach the log,
    // which is made further down.
    for (const auto& [name, detail] : FPendingWarnings)
        ShowMessage(LangMsg.GetMessage(name) + QLatin1Char('\n') + detail, TMsgDlgType::mtWarning);

    // Without widgets fmWaitMiniApi stays null, and ShowWaitState then only keeps its record of
    // the state.
    if (HaveWidgets()) {
        fmWaitMiniApi = new TfmWaitMini();
        QString err;
        fmWaitMiniApi->LoadBackground(PathLang, lang, PathTemplate + QStringLiteral("LANG/"), err);
        CreateVisualResources();
    }

    const QString dirLogs = ConfigKRV->Main->DirLogs();
    // A configured folder ends in exactly one slash however it was typed: "D:/logs" and "D:/logs/"
    // both give "D:/logs/".
    FLogDir = dirLogs.isEmpty() ? PathLogs : StripSlash(dirLogs) + QLatin1Char('/');
    FLogFileName = FLogDir + QStringLiteral("Brevanto.log");
    FLog = std::make_unique<TThreadLog>(FLogFileName);
    // The settings and the message boxes get a plain pointer to the log, which FLog owns.
    // DataModuleDestroy therefore takes it back from both before it resets FLog.
    ConfigKRV->SetProgramLog(FLog.get());
    SetMessageLog(FLog.get());
    for (const auto& [name, detail] : FPendingWarnings)
        FLog->WriteWarning(LangMsg.GetMessage(name) + QStringLiteral(" ") + detail);
    FPendingWarnings.clear();
    for (const QString& error : seedErrors)
        FLog->WriteError(error);
}

// Works in three phases. Before the texts are loaded a warning is only queued; with texts but no
// log it is shown at once and queued for the log; with both it is shown and logged straight away.
void TdmApi::SettingsWarning(const QString& messageName, const QString& detail)
{
    const bool logNow = FLangReady && FLog;
    if (!logNow) {
        const std::pair<QString, QString> warning{messageName, detail};
        // An unreadable file fails every section alike: once is enough.
        if (!FPendingWarnings.contains(warning))
            FPendingWarnings.append(warning);
    }
    if (!FLangReady)
        return;
    const QString text = LangMsg.GetMessage(messageName);
    ShowMessage(text + QLatin1Char('\n') + detail, TMsgDlgType::mtWarning);
    if (logNow)
        FLog->WriteWarning(text + QStringLiteral(" ") + detail);
}

QString TdmApi::UnreadSettingsText() const
{
    // No language could be read yet: the texts of the shipped default language.
    TLangMessages seed;
    QString ignored;
    seed.Load(PathTemplate + QStringLiteral("LANG/") + TMainOpt::DefaultLang + QStringLiteral(".xml"), ignored);
    QStringList lines;
    for (const auto& [name, detail] : FPendingWarnings) {
        const QString text = seed.GetMessage(name);
        // A text shared by several warnings is written once, while each detail is kept: two
        // warnings of one name give three lines, the text and then both details.
        if (!lines.contains(text))
            lines << text;
        lines << detail;
    }
    return lines.join(QLatin1Char('\n'));
}

// The new file is tried first. ReloadLanguage leaves the loaded texts alone when it fails, so only
// LangFile has to be put back, and the error message still appears in the previous language. The
// result tells the settings whether the change took effect.
bool TdmApi::ChangeLanguage(const QString& Code)
{
    const QString previous = LangFile;
    LangFile = PathLang + Code + QStringLiteral(".xml");
    QString err;
    if (ReloadLanguage(err))
        return true;
    LangFile = previous;
    WriteError(err);
    ShowMessage(LangMsg.GetMessage(QStringLiteral("message657")) + QLatin1Char('\n') + err,
                TMsgDlgType::mtInformation);
    return false;
}

// Fills the menu from one section of Fields.ini, where each value is a JSON object such as
// {"caption": "EN", "ImageIndex": 1}. An entry without a text caption is logged and skipped. The
// picture's index is kept as the action's data.
void TdmApi::LoadLanguage(QMenu* Menu, const QString& Section, const std::function<void(QAction*)>& OnItemClick,
                          const std::function<void(QAction*)>& /*OnAdd*/)
{
    if (!Menu)
        return;
    const auto add = [&](const QString& caption, int image) {
        QAction* action = Menu->addAction(caption);
        action->setData(image);
        // The handler is copied into the lambda because it outlives this call, and the connection
        // ends with its action.
        if (OnItemClick)
            connect(action, &QAction::triggered, action, [OnItemClick, action] { OnItemClick(action); });
    };
    const TIniFile fields(PathSettings + QStringLiteral("Fields.ini"));
    if (!fields.LoadError().isEmpty())
        WriteError(fields.LoadError());
    int added = 0;
    for (const auto& [key, value] : fields.ReadSectionValues(Section)) {
        const QJsonObject entry = QJsonDocument::fromJson(value.toUtf8()).object();
        const QJsonValue caption = entry.value(QStringLiteral("caption"));
        if (!caption.isString()) {
            WriteError(QStringLiteral("Fields.ini [%1] %2: not a language entry: %3").arg(Section, key, value.left(200)));
            continue;
        }
        const QJsonValue image = entry.value(QStringLiteral("ImageIndex"));
        // The index may be written as text or as a number: "1" and 1 both give 1. A missing one
        // gives -1, and text that is not a number gives 0.
        add(caption.toString(), image.isString() ? image.toString().toInt() : image.toInt(-1));
        ++added;
    }
    // Also reached when the section has entries but none could be used, so the menu is never left
    // empty.
    if (added == 0) {
        add(QStringLiteral("RU"), 0);
        add(QStringLiteral("EN"), 1);
    }
}

// Keeps the table and declares its cmd and param_file pairs to the log redaction. With a null
// table, or when either column is missing, the declared list is empty.
void TdmApi::SetFilesInfo(IDataSetPtr table)
{
    FFilesInfo = std::move(table);
    QList<QPair<QString, QString>> pairs;
    if (FFilesInfo) {
        const int cmd = FFilesInfo->GetHeader() ? FFilesInfo->GetHeader()->IndexOf(QStringLiteral("cmd")) : -1;
        const int param =
            FFilesInfo->GetHeader() ? FFilesInfo->GetHeader()->IndexOf(QStringLiteral("param_file")) : -1;
        if (cmd >= 0 && param >= 0)
            for (int row = 0; row < FFilesInfo->GetRowCount(); ++row)
                pairs.append({FFilesInfo->GetItem(row, cmd).toString(), FFilesInfo->GetItem(row, param).toString()});
    }
    LogRedaction::DeclareFileParams(pairs);
}

// The order matters: the log is withdrawn from its users before it is destroyed, and the channel
// loses its handlers before it is released. The settings, log and language texts are gone
// afterwards, so nothing that reads them may be called from here on.
void TdmApi::DataModuleDestroy()
{
    SetFilesInfo(nullptr);
    SetMessageLog(nullptr);
    if (ConfigKRV)
        ConfigKRV->SetProgramLog(nullptr);
    FLog.reset();
    LoadDB.reset();
    Print.reset();
    ConfigKRV.reset();
    FCMD_.reset();
    // A request still under way holds its own reference to the channel, so the channel can outlive
    // this object; its handlers capture this and must go first.
    DetachHandlers(FCMD);
    FCMD.reset();
    LangLst = TLangList();
    LangMsg = TLangMessages();
    FSign.reset();
    // The window is held by QPointers, so a TWaitMiniScope or TWaitJob that is still alive sees
    // null instead of a deleted window.
    delete fmWaitMiniApi.data();
    delete FPmStandart;
    FPmStandart = nullptr;
}

bool TdmApi::ReloadLanguage(QString& Err)
{
    // Loaded into a local first, so a file that cannot be read leaves the texts in use untouched.
    TLangMessages messages;
    if (!messages.Load(LangFile, Err))
        return false;
    LangMsg = messages;
    LangLst.Load(LangFile);
    // Copies of two texts, which have to be renewed with each change of language.
    yes_text = LangMsg.GetMessage(QStringLiteral("message641"));
    no_text = LangMsg.GetMessage(QStringLiteral("message642"));
    return true;
}

// Picks the signer by the type in the settings. "SimpleHash" matches in any letter case,
// "SignalCom" only as written; any other value, an empty one included, gives null, and FSign is
// then empty.
TDigitalSignaturePtr TdmApi::MakeSigner(const TSignOpt& sign)
{
    const QString type = sign.SignType();
    if (type.compare(QStringLiteral("SimpleHash"), Qt::CaseInsensitive) == 0)
        return std::make_unique<TDigitalSignatureHashFunction>(sign.ParamKey(), QString(), &Md5Digest,
                                                               TDigitalSignatureEncodeType::dsetPEM,
                                                               sign.HashPrefix(), sign.HashSuffix());
    if (type == QStringLiteral("SignalCom"))
        return std::make_unique<TDigitalSignatureMessagePro>(
            sign.ParamMesPro(), sign.Password(), sign.ParamServerCert(), TDigitalSignatureEncodeType::dsetPEM,
            sign.ParamCert(), sign.ParamCrl(), sign.ParamCa(), sign.ParamKey(), sign.ParamPse());
    return nullptr;
}

QList<QIcon> TdmApi::ImageListIncass() const
{
    // The theme's pictures, with the style's own where the theme has none (a widgets application only).
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    auto picture = [app](const char* name, QStyle::StandardPixmap fallback) {
        return QIcon::fromTheme(QString::fromLatin1(name), app ? app->style()->standardIcon(fallback) : QIcon());
    };
    // The order is part of the result: index 0 is the confirming picture, index 1 the warning.
    return {picture("dialog-ok", QStyle::SP_DialogApplyButton), picture("dialog-warning", QStyle::SP_MessageBoxWarning)};
}

void TdmApi::CreateVisualResources()
{
    FPmStandart = new QMenu();
    FPmStandart->setObjectName(QStringLiteral("pmStandart"));
    // An entry without a name becomes a separator.
    struct Item { const char* name; const char* caption; QKeySequence keys; };
    const Item items[] = {
        {"actUndo", "&Отменить", QKeySequence::Undo},     {nullptr, nullptr, {}},
        {"actCut", "&Вырезать", QKeySequence::Cut},       {"actCopy", "&Копировать", QKeySequence::Copy},
        {"actPaste", "Вст&авить", QKeySequence::Paste},   {"actDelete", "&Удалить", QKeySequence::Delete},
        {nullptr, nullptr, {}},                           {"actSelectAll", "Выделить в&се", QKeySequence::SelectAll},
    };
    for (const Item& item : items) {
        if (!item.name) {
            FPmStandart->addSeparator();
            continue;
        }
        QAction* action = FPmStandart->addAction(QString::fromUtf8(item.caption));
        action->setObjectName(QString::fromLatin1(item.name));
        action->setShortcut(item.keys);
        const QString name = action->objectName();
        // The target is whatever widget has the focus when the action fires, so one menu serves
        // all editors. In each of the three chains the last else is "select all": a new menu item
        // needs its own branch in all three, or it selects the text instead.
        connect(action, &QAction::triggered, this, [name] {
            QWidget* w = QApplication::focusWidget();
            if (auto* edit = qobject_cast<QLineEdit*>(w)) {
                if (name == QLatin1String("actUndo")) edit->undo();
                else if (name == QLatin1String("actCut")) edit->cut();
                else if (name == QLatin1String("actCopy")) edit->copy();
                else if (name == QLatin1String("actPaste")) edit->paste();
                else if (name == QLatin1String("actDelete")) edit->del();
                else edit->selectAll();
            } else if (auto* text = qobject_cast<QPlainTextEdit*>(w)) {
                if (name == QLatin1String("actUndo")) text->undo();
                else if (name == QLatin1String("actCut")) text->cut();
                else if (name == QLatin1String("actCopy")) text->copy();
                else if (name == QLatin1String("actPaste")) text->paste();
                else if (name == QLatin1String("actDelete")) text->textCursor().removeSelectedText();
                else text->selectAll();
            } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
                if (name == QLatin1String("actUndo")) rich->undo();
                else if (name == QLatin1String("actCut")) rich->cut();
                else if (name == QLatin1String("actCopy")) rich->copy();
                else if (name == QLatin1String("actPaste")) rich->paste();
                else if (name == QLatin1String("actDelete")) rich->textCursor().removeSelectedText();
                else rich->selectAll();
            }
        });
    }

    const QPalette palette = QApplication::palette();
    const QColor caption = palette.color(QPalette::Active, QPalette::Highlight).lighter(150);
    QFont tahoma(QStringLiteral("Tahoma"), 8);
    QFont bold = tahoma;
    bold.setBold(true);
    QFont italic = tahoma;
    italic.setItalic(true);
    cxStyle1 = {bold, Qt::black, caption};
    cxStyle2 = {tahoma, palette.color(QPalette::ToolTipText), palette.color(QPalette::ToolTipBase)};
    cxStyle3 = {tahoma, palette.color(QPalette::Text), caption};
    cxStyleHeader = cxStyle3;
    cxStyle4 = {italic, palette.color(QPalette::Text), palette.color(QPalette::Base)};
}

// Applies a change to the wanted state from any thread. On the object's own thread it is shown at
// once; elsewhere one call is queued and later changes join it. If a worker reports three states
// before the loop turns, the first queues the call, the other two only change FWaitWanted, and the
// window shows the third.
void TdmApi::ChangeWaitState(const std::function<void(TWaitState&)>& change)
{
    bool queue = false;
    {
        std::lock_guard lock(FWaitLock);
        const TWaitState before = FWaitWanted;
        change(FWaitWanted);
        // An event that changes nothing costs no repaint and queues nothing.
        if (FWaitWanted == before)
            return;
        if (QThread::currentThread() != thread() && !FWaitQueued)
            queue = FWaitQueued = true;
    }
    // Outside the block above, because ShowWaitState takes FWaitLock itself.
    if (QThread::currentThread() == thread())
        ShowWaitState();
    else if (queue)
        // Dropped if the service object goes first.
        QMetaObject::invokeMethod(this, [this] { ShowWaitState(); }, Qt::QueuedConnection);
}

// Compares the wanted state with the one last shown and makes only the calls that differ. It
// touches widgets, so it must run on the object's thread, which ChangeWaitState sees to.
void TdmApi::ShowWaitState()
{
    TWaitState wanted;
    {
        std::lock_guard lock(FWaitLock);
        wanted = FWaitWanted;
        // Cleared under the same lock as the copy: a change made after this point queues a new
        // call, so the last state is not lost.
        FWaitQueued = false;
    }
    if (!fmWaitMiniApi) {
        FWaitShown = wanted;
        return;
    }
    try {
        // Starts tells a new operation from a running one. If one ends and the next begins before
        // this runs, Shown is true both times, but Starts has gone from 3 to 4, say, and the
        // window starts anew.
        if (wanted.Shown && (!FWaitShown.Shown || wanted.Starts != FWaitShown.Starts))
            fmWaitMiniApi->ShowStatus(wanted.Title, true);
        else if (wanted.Shown && wanted.Title != FWaitShown.Title)
            fmWaitMiniApi->ShowStatus(wanted.Title, false);
        // Compared with the window's own text, not with FWaitShown: a start has just cleared that
        // line, and the new operation may be in the very state the previous one showed last.
        if (wanted.Shown && wanted.State != fmWaitMiniApi->StateText())
            fmWaitMiniApi->ShowState(wanted.State);
        if (!wanted.Shown && FWaitShown.Shown)
            fmWaitMiniApi->FormWaitMiniHide();
    } catch (const std::exception& e) {
        WriteError(QStringLiteral("ShowWaitState : ") + QString::fromUtf8(e.what()));
    }
    FWaitShown = wanted;
}

// The channel may call these handlers on the worker that sends, so they reach the window only
// through ChangeWaitState. OnWorkBegin takes max before min, the reverse of what the channel
// passes.
void TdmApi::AttachHandlers(const ICMDPtr& channel)
{
    if (!channel)
        return;
    channel->SetOnWorkStart([this](ICMD* sender, const QString& title, qint64 min, qint64 max) {
        OnWorkBegin(sender, title, max, min);
    });
    channel->SetOnWorkStatusChange([this](ICMD* sender, TCMDStatus state, const QString& detail) {
        OnWorkStatusChange(sender, state, detail);
    });
    channel->SetOnWorkEnd([this](ICMD* sender) { OnWorkEnd(sender); });
}

// The handlers capture this, so they are replaced by empty ones whenever the object lets go of a
// channel.
void TdmApi::DetachHandlers(const ICMDPtr& channel)
{
    if (!channel)
        return;
    channel->SetOnWorkStart({});
    channel->SetOnWorkStatusChange({});
    channel->SetOnWorkEnd({});
}

void TdmApi::SetCMD(const ICMDPtr& channel)
{
    if (FCMD == channel)
        return;
    // The old channel may live on with another holder; without this its events would still drive
    // the wait window.
    DetachHandlers(FCMD);
    FCMD = channel;
    AttachHandlers(FCMD);
}

void TdmApi::OnWorkBegin(ICMD*, const QString& Title, qint64, qint64)
{
    ChangeWaitState([&](TWaitState& w) {
        w.Shown = true;
        // Counted even when the window is already up, so that ShowWaitState sees a new operation
        // under an unchanged title.
        ++w.Starts;
        w.Title = Title;
        w.State.clear();
    });
}

void TdmApi::OnWorkStatusChange(ICMD*, TCMDStatus State, const QString&)
{
    // The status keeps naming the operation; the state goes to the line under it.
    const QString text = CMDStatusToString(State);
    ChangeWaitState([&](TWaitState& w) { w.State = text; });
}

void TdmApi::OnWorkEnd(ICMD* Sender)
{
    // Asked here, on the sending thread, while the channel still stands at this attempt's end.
    // Between two tries the window stays up, so nothing is clicked into the pause.
    if (Sender && Sender->ResendFollows())
        return;
    ChangeWaitState([](TWaitState& w) { w.Shown = false; });
}

// Text written before the log exists or after it is gone is dropped.
void TdmApi::WriteError(const QString& Text)
{
    if (FLog)
        FLog->WriteError(Text);
}

// The settings' proxy counts only when server, login and password are all filled in; otherwise the
// result is null.
IProxyParamsPtr TdmApi::SettingsProxy() const
{
    const TProxy& proxy = *ConfigKRV->Proxy;
    if (proxy.Server().isEmpty() || proxy.Login().isEmpty() || proxy.Password().isEmpty())
        return nullptr;
    return CreateProxyParams(proxy.Server(), QString::number(proxy.Port()), proxy.Login(), proxy.Password());
}

// Sends one request over the current channel on a worker and returns when it is done. An earlier
// transfer is waited for first. False comes with the reason in Err, both when sending fails and,
// with CheckResult, when the server answers with a nonzero result; in that second case Res still
// holds the answer.
bool TdmApi::SendCMDUI(const QString& Title, const QString& Cmd, const QString& Script,
                       const IHybridArrayPtr& Params, int Tries, int WaitMs, IResultCMDPtr& Res, QString& Err,
                       const IProxyParamsPtr& Proxy, bool Gzip, const QString& ExtTransact, bool PlainPassword,
                       bool CheckResult, bool ShowProgress)
{
    if (!FCMD) {
        Err = QStringLiteral("CMD is empty");
        return false;
    }
    WaitForTransfer();
    // The copy keeps this channel alive and in use even if SetCMD replaces FCMD while the request
    // runs.
    const ICMDPtr channel = FCMD;
    const QString mark = ExtTransact.isEmpty() ? channel->GetExtTransact() : ExtTransact;
    // The caller's proxy comes before the one from the settings.
    const IProxyParamsPtr proxy = Proxy ? Proxy : SettingsProxy();

    bool sent = false;
    TRefusedCharacter refused;
    FBusy = true;
    // The transfer is over when the worker is done with the channel, before this call's loop returns: a request
    // asked inside that loop goes then, and this one returns after it.
    const auto ended = [this] {
        // The flag falls before the signal is queued, so a waiter woken by the signal finds the
        // channel free unless another request has already taken it.
        FBusy = false;
        QMetaObject::invokeMethod(this, &TdmApi::transferEnded, Qt::QueuedConnection);
    };
    try {
        RunOffThread(
            [&] {
                try {
                    sent = channel->SendCMDUI(Title, Cmd, Script, Params, Tries, WaitMs, Res, Err, mark, proxy,
                                              Gzip, PlainPassword, ShowProgress);
                    // Read before ended(): once the flag falls, another request may use the
                    // channel and change this value.
                    refused = channel->RefusedCharacter();
                } catch (...) {
                    // A failed transfer must end like a finished one, or WaitForTransfer would go
                    // on waiting.
                    ended();
                    throw;
                }
                ended();
            },
            this);
    } catch (...) {
        // Covers a throw from RunOffThread that comes without the worker's lambda having run.
        FBusy = false;
        throw;
    }

    if (!sent) {
        // A character the request cannot carry in one of the caller's parameters is the user's to mend: the refusal
        // names the input as the window shows it, where one holds it, rather than the parameter's wire name.
        if (const QString text = InputRefusalText(Params, refused); !text.isEmpty()) {
            Err = text;
            WriteError(Err);
        }
        return false;
    }
    // The exchange worked but the server refused the command: its own text becomes the error. With
    // CheckResult off, judging the answer is left to the caller.
    if (CheckResult && Res && Res->GetResult() != 0) {
        Err = Res->GetResult_text();
        return false;
    }
    return true;
}

// Returns once no transfer holds the channel. The object's own thread waits in a local event loop,
// so the window stays alive; other threads poll every 5 ms.
void TdmApi::WaitForTransfer()
{
    // A loop, not a single wait: one signal releases all the waiters, and the first to go on may
    // start a transfer that the others have to wait for in turn.
    while (FBusy) {
        if (QThread::currentThread() != thread()) {
            QThread::msleep(5);
            continue;
        }
        QEventLoop wait;
        connect(this, &TdmApi::transferEnded, &wait, &QEventLoop::quit);
        // Checked again after connecting, since the transfer may have ended in between. If it ends
        // after this check, the queued signal is still to come and is delivered inside exec().
        if (FBusy)
            wait.exec();
    }
}

// Asks the server for an update and, if a newer version is offered, lets the user install it
// through TfmUpdateForm. True means that the installer has been started and the program's end is
// queued; false covers errors, no newer version and a refusal by the user. With a Channel given,
// the request goes over it and leaves FCMD and its waiting out.
bool TdmApi::InstallUpdate(QWidget* Window, const QString& Version, IResultCMDPtr Answer, const ICMDPtr& Channel)
{
    auto params = CreateHybridArray();
    params->SetItems(QStringLiteral("version"), Version);
    const QString title = QStringLiteral("Получение списка текущих обновлений");
    const QString cmd = QStringLiteral("getlist_program_update"), script = QStringLiteral("semtra/updates.py");
    QString err;
    bool checked = false;
    if (Channel) {
        const QString mark = Channel->GetExtTransact();
        RunOffThread([&] { checked = Channel->SendCMDUI(title, cmd, script, params, 2, 100, Answer, err, mark,
                                                        nullptr, true, false, true); },
                     this);
        // The member SendCMDUI can check the server's result; on this path a nonzero one is turned
        // into a failure here.
        if (checked && Answer && Answer->GetResult() != 0) {
            err = Answer->GetResult_text();
            checked = false;
        }
    } else {
        checked = SendCMDUI(title, cmd, script, params, 2, 100, Answer, err);
    }
    if (!checked) {
        ShowError(err);
        return false;
    }
    const QString installer = PathSettings + QLatin1String(UpdateInstallerName);
    if (QFileInfo::exists(installer)) {
        QFile file(installer);
        // Done before the versions are compared, so an installer left by an earlier update is
        // removed even when nothing new is offered. One that cannot be deleted stops the update,
        // since the new file takes the same name.
        if (!file.remove()) {
            ShowError(QStringLiteral("Cant delete file ") + installer + QStringLiteral(". Code error:")
                      + QString::number(int(file.error())));
            return false;
        }
    }
    IDataSetCollectionPtr tables = Answer ? Answer->GetTables() : nullptr;
    if (!tables || tables->GetCount() == 0) {
        ShowError(QStringLiteral("Empty response table count"));
        return false;
    }
    IDataSetPtr table;
    try {
        table = tables->GetItemByIndex(0);
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
        return false;
    }
    // An answer with an empty table means that nothing is offered, so it ends without a message,
    // unlike an answer with no table at all.
    if (!table || table->GetRowCount() == 0)
        return false;
    table->First();
    const QString newVersion = table->GetFieldByName(QStringLiteral("version")).toString();
    if (!IsOldVersion(Version, newVersion))
        return false;
    const QString code = table->GetFieldByName(QStringLiteral("code")).toString();
    // The server's text for a missing number; toInt() below would turn it into 0 unnoticed.
    if (code.compare(QStringLiteral("None"), Qt::CaseInsensitive) == 0) {
        ShowError(QStringLiteral("При получении списка обновлений не удалось получить номер программы: ") + code);
        return false;
    }
    RUpdateData data;
    data.Code = code.toInt();
    data.Active = table->GetFieldByName(QStringLiteral("active")).toString() == QStringLiteral("1");
    // Cut to the lengths RUpdateData allows, only after the full version has been compared.
    data.Version = newVersion.left(16);
    data.Description = table->GetFieldByName(QStringLiteral("description")).toString();
    data.URL = table->GetFieldByName(QStringLiteral("url")).toString().left(255);

    TUpdateSource source;
    source.DataFolder = PathSettings;
    source.PublicKey = ConfigKRV->Main->UpdatePublicKey();
    source.MaxInstallerMB = ConfigKRV->Main->MaxInstallerMB();
    TfmUpdateForm form(data, source, Window);
    // Accepted comes only after the installer has been started, so closing or cancelling the form
    // leaves the program running.
    if (form.exec() != QDialog::Accepted)
        return false;
    // Both calls are queued so that this function can return to its caller first; the window's
    // close is posted before the quit.
    if (Window)
        QMetaObject::invokeMethod(Window, "close", Qt::QueuedConnection);
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    return true;
}

// Starts the admin client with the current user's login, password and ID, and with the server when
// one is given. False without a user key, on a refused value or when the start fails; the last two
// are logged.
bool TdmApi::StartAdminClient(const QString& Server)
{
    if (!UserKey)
        return false;
    // The values become arguments of another program: none may pass for an option or carry control characters.
    static const QRegularExpression hostPattern(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*)(:[0-9]{1,5})?$"));
    auto sound = [](const QString& v) {
        if (v.startsWith(QLatin1Char('-')))
            return false;
        for (QChar c : v)
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                return false;
        return true;
    };
    const QString login = UserKey->GetLogin(), password = UserKey->GetPassword(), id = UserKey->GetID();
    if (!sound(login) || !sound(password) || !sound(id)) {
        WriteError(QStringLiteral("StartAdminClient: refused an unsound argument"));
        return false;
    }
    QStringList arguments{QStringLiteral("-l"), login, QStringLiteral("-p"), password, QStringLiteral("-i"), id};
    if (!Server.isEmpty()) {
        // "srv-01.local:8080" matches; "-srv", "my host" and "srv:123456" do not, because of the
        // leading dash, the space and the sixth digit of the port.
        if (!hostPattern.match(Server).hasMatch()) {
            WriteError(QStringLiteral("StartAdminClient: refused the server name ") + Server.left(100));
            return false;
        }
        arguments << QStringLiteral("-s") << Server;
    }
    const QString program = PathProgram() + QStringLiteral("admin/Client.exe");
    QString error;
    if (!ui::processes().startDetached(program, arguments, PathProgram() + QStringLiteral("admin"), error)) {
        WriteError(QStringLiteral("StartAdminClient: ") + error);
        return false;
    }
    return true;
}

// Loads the table at the first request and keeps it. A failed load is not remembered, so the next
// call tries again; the user sees a message only when the loader gave a reason.
IDataSetPtr TdmApi::GetTablePassports()
{
    if (!FTablePassports && LoadTablePassports) {
        QString err;
        FTablePassports = LoadTablePassports(err);
        if (!FTablePassports && !err.isEmpty())
            ShowError(err);
    }
    return FTablePassports;
}

bool TdmApi::SetFormLang(QWidget* Form)
{
    TFormLangOptions options;
    options.fillPeriod = [](QComboBox* combo) { TFace::FillPeriod(*combo); };
    options.showInfo = [](const QString& text) { ShowInfo(text); };
    options.matchColours = &TdmApi::MatchSkinColours;
    QString error;
    // The leading :: picks the free function; without it the name would be this method.
    const bool ok = ::SetFormLang(Form, LangFile, options, error);
    if (!ok)
        WriteError(error);
    return ok;
}

void TdmApi::DoInternalCall(QWidget* Form, int Index)
{
    // Index counts through all descendants in findChildren's order, nested ones included. An index
    // outside the list is ignored.
    const QList<QObject*> components = Form->findChildren<QObject*>();
    if (Index >= 0 && Index < components.size())
        MatchSkinColours(components[Index]);
}

// Gives one control the colours of the active skin by its kind; without an active skin nothing
// changes. Grids and tab controls are dealt with first and return, and controls of no listed kind
// keep their palette.
void TdmApi::MatchSkinColours(QObject* Component)
{
    if (!ui::SkinManager::Active())
        return;
    auto* widget = qobject_cast<QWidget*>(Component);
    if (!widget)
        return;
    const QPalette skin = QApplication::palette();
    const QColor g = skin.color(QPalette::Window), h = skin.color(QPalette::Highlight),
                 f = skin.color(QPalette::WindowText);
    QPalette p = widget->palette();
    if (auto* grid = qobject_cast<QTableWidget*>(widget)) {
        // Only the headers change; the grid's own palette, and so its cells, stay as they were.
        for (QHeaderView* header : {grid->horizontalHeader(), grid->verticalHeader()}) {
            QPalette hp = header->palette();
            hp.setColor(QPalette::Button, g);
            header->setPalette(hp);
        }
        return;
    }
    if (qobject_cast<QTabWidget*>(widget)) {
        // The control's own background and buttons only: a Base colour set here would reach every edit and grid
        // on its pages and grey them all.
        p.setColor(QPalette::Window, g);
        p.setColor(QPalette::Button, g);
        p.setColor(QPalette::Highlight, h);
        widget->setPalette(p);
        // The text colours are the tab captions' only: set on the whole control they would reach every control
        // on its pages and make the disabled ones read as enabled.
        if (auto* bar = widget->findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly)) {
            QPalette bp = bar->palette();
            // Disabled captions are 17 lighter per channel: black becomes (17, 17, 17). The cap at
            // 255 matters for light text, where 250 would become 267, outside QColor's range.
            const QColor disabled(qMin(255, f.red() + 0x11), qMin(255, f.green() + 0x11), qMin(255, f.blue() + 0x11));
            for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText}) {
                bp.setColor(QPalette::Active, role, f);
                bp.setColor(QPalette::Inactive, role, f);
                bp.setColor(QPalette::Disabled, role, disabled);
            }
            bar->setPalette(bp);
        }
        return;
    }
    // A page sits inside the tab control's internal stacked widget, so the QTabWidget is its
    // grandparent, not its parent.
    if (qobject_cast<ui::RadioGroup*>(widget) || qobject_cast<QWizard*>(widget) || qobject_cast<QWizardPage*>(widget) ||
        qobject_cast<QTabWidget*>(widget->parentWidget() ? widget->parentWidget()->parentWidget() : nullptr)) {
        // Radio groups, wizards and their pages, and the sheets of a page control take the skin's colour.
        p.setColor(QPalette::Window, g);
        widget->setPalette(p);
    }
}

/*
 * Logs a user in: a dialog collects login, password, key file and server, typed or taken from a
 * saved template, and turns them into a session held by the shared service object dmApi.
 * btnAuthorizateClick passes the fields to DoAuthorizate, which sends the login request and lets
 * RunSessionSteps fetch the start data into a TSession set aside. TSession::Install then replaces
 * the running session, and the click handler adds the user's rights and offers to save a template.
 * Requests run on another thread while events are still handled here, so FBusy keeps the dialog
 * from closing or starting a second login.
 */
#include "shell/login/Authorization.h"

#include "core/OffThreadCall.h"
#include "core/ThreadLog.h"
#include "core/channel/CMDOruma.h"
#include "core/channel/OlderCMD.h"
#include "core/channel/SEMTRAOperation.h"
#include "core/channel/SessionStamp.h"
#include "core/dictionaries/LocalData.h"
#include "core/local/ConfigKRV.h"
#include "core/local/LangFile.h"
#include "core/local/UserFolders.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/WaitWindow.h"
#include "core/service/dmApi.h"
#include "platform/ErrorTexts.h"
#include "platform/IniFile.h"
#include "platform/ui/MessageService.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/DlgSelectSubdealerOne.h"
#include "shell/dialogs/OneValueDialogs.h"
#include "shell/login/LoginTemplates.h"
#include "shell/login/ServerList.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <optional>
#include <thread>

namespace {

const QString LoginScript = QStringLiteral("semtra/krv.py");
const QString KeyFileFilter = QStringLiteral("Файл ключа (*.dlk *.dat);;Все файлы (*)");
// The item data of the first entry in the template list. Handlers test both this value and the
// index before they treat an entry as a saved template.
const QString NewTemplateValue = QStringLiteral("-1");

// A function-local static holds the hook, so it exists whenever SetRegistrationOpener is called.
// It is empty until then, which leaves the registration button disabled in UserAuthorization.
TRegistrationOpener& RegistrationOpener()
{
    static TRegistrationOpener opener;
    return opener;
}

// Holds at most one newly registered user, from SetRegisteredUser until a dialog takes it in
// TakeRegisteredUser.
std::optional<TRegisteredUser>& RegisteredUser()
{
    static std::optional<TRegisteredUser> user;
    return user;
}

// A file name given by the caller wins; otherwise the settings folder of the service object is
// used, or PathData() while there is no such object.
QString OptionsFile(const QString& given)
{
    if (!given.isEmpty())
        return given;
    return (dmApi ? dmApi->PathSettings : PathData()) + QStringLiteral("Options.ini");
}

QIcon ThemeIcon(const QString& name, QStyle::StandardPixmap fallback)
{
    return QIcon::fromTheme(name, QApplication::style()->standardIcon(fallback));
}


// Does nothing without a service object or its log, so it may be called at any stage of the start.
void LogInfo(const QString& text)
{
    if (dmApi && dmApi->Log())
        dmApi->Log()->WriteInfo(text);
}

// The program file's version, four numbers.
QString ProgramVersion()
{
    const QString version = FileVersion(QCoreApplication::applicationFilePath());
    return version.isEmpty() ? QStringLiteral("0.0.0.0") : version;
}

// Callers index the first four numbers without a check, so shorter versions are filled with zeros:
// "2.5" gives 2, 5, 0, 0. A part that is not a number becomes 0.
QList<int> VersionNumbers(const QString& version)
{
    QList<int> n;
    for (const QString& part : version.split(u'.'))
        n.append(part.trimmed().toInt());
    while (n.size() < 4)
        n.append(0);
    return n;
}

// Runs `send` on a thread of its own while a local event loop keeps the windows alive (the wait window is
// fed by the channel's progress events meanwhile). An exception of `send` is raised again here.
bool SendOffThread(const std::function<bool()>& send)
{
    // The lambda writes to this local from the other thread, so RunOffThread must not return
    // before `send` has ended.
    bool ok = false;
    RunOffThread([&] { ok = send(); }, dmApi);
    return ok;
}

// A channel of the new session for a post-login step, with the wait window fed by it; null with Err when it
// cannot be made.
ICMDPtr StepChannel(const TWorkerChannelValues& Session, QString& Err)
{
    ICMDPtr channel;
    try {
        channel = CreateWorkerCMD(Session, dmApi->Log());
    } catch (const std::exception& e) {
        Err = QString::fromUtf8(e.what());
        return nullptr;
    }
    AttachWaitProgress(channel);
    return channel;
}

// Judges an answer of a post-login step on a channel of the new session (sending the command again when
// the batch brought none), as the service object's gateway does for the running session: false with the
// reason for a failed request or a refusal.
bool StepAnswer(const TWorkerChannelValues& Session, const QString& Caption, const QString& Cmd,
                const QString& Script, IResultCMDPtr& Answer, QString& Err)
{
    Err.clear();
    // A copy, because the caller goes on using the same session values, login and password
    // included, for its other steps.
    TWorkerChannelValues values = Session;
    // As in the batch: "qm/" scripts go without login and password.
    if (Script.contains(QStringLiteral("qm/"))) {
        values.Login.clear();
        values.Password.clear();
    }
    const ICMDPtr channel = StepChannel(values, Err);
    if (!channel)
        return false;
    bool sent = false;
    try {
        const QString mark = channel->GetExtTransact();
        sent = SendOffThread([&] {
            return channel->SendCMDUI(Caption, Cmd, Script, CreateHybridArray(), 2, 100, Answer, Err, mark, nullptr,
                                      true, false, true);
        });
    } catch (const std::exception& e) {
        Err = QString::fromUtf8(e.what());
        return false;
    }
    if (!sent)
        return false;
    // A send can succeed and still bring no answer. After a true return callers use Answer without
    // a null check, so this test has to stay.
    if (!Answer) {
        Err = QStringLiteral("Empty response");
        return false;
    }
    // Any result other than 0 is a refusal, and the answer's own text becomes the reason.
    if (Answer->GetResult() != 0) {
        Err = Answer->GetResult_text();
        return false;
    }
    return true;
}

// The items of a comma-separated answer value, blank ones left out.
QStringList CommaList(const QString& text)
{
    // "a, ,b," gives "a" and "b": pieces are trimmed, and order and duplicates are kept.
    QStringList items;
    for (const QString& piece : text.split(u','))
        if (!piece.trimmed().isEmpty())
            items.append(piece.trimmed());
    return items;
}

} // namespace

// What the service object holds of a session. The login builds the new one aside and installs it whole
// once every step after the login request succeeded, so a failed login never touches the running one.
struct TfmAuthorization::TSession
{
    ICMDPtr CMD;
    IUserKeyPtr UserKey;
    // In days, local time minus the server's; see AnswerTimeDifference.
    double TimeDifference = 0;
    // The folder of the key's certificate, with a slash at the end.
    QString PathUser;
    QString OlderServer;
    IDataSetPtr Keywords, KeywordsVal, CheckParam, FilesInfo;

    void Install() const
    {
        // Whatever a worker of the previous session still brings is dropped from here on.
        TSessionStamp::BeginSession();
        dmApi->UserKey = UserKey;
        dmApi->TimeDifference = TimeDifference;
        dmApi->PathUser = PathUser;
        // The older command path has a channel object of its own, which may be absent. It is kept
        // and only pointed at the new server.
        if (dmApi->CMD_())
            dmApi->CMD_()->ServerName = OlderServer;
        dmApi->Keywords = Keywords;
        dmApi->KeywordsVal = KeywordsVal;
        dmApi->CheckParam = CheckParam;
        dmApi->SetFilesInfo(FilesInfo);
        dmApi->SetCMD(CMD);
        DropSharedSubdealerPicker();
    }
};

QList<int32_t> ParseAccessCommands(const QString& Text)
{
    // "1, 7,x,12" gives 1, 7, 12: a piece that is not a number, or does not fit an int, is skipped
    // without a word.
    QList<int32_t> numbers;
    for (const QString& piece : Text.split(u',')) {
        bool ok = false;
        const int n = piece.trimmed().toInt(&ok);
        if (ok)
            numbers.append(n);
    }
    return numbers;
}

// The result is in days and positive when the local clock is ahead: local 12:00 against an answer
// of 09:00 is 10800000 ms, or 0.125. An invalid time on either side gives 0.
double AnswerTimeDifference(const QDateTime& Local, const QDateTime& AnswerDate)
{
    if (!AnswerDate.isValid() || !Local.isValid())
        return 0;
    // Both are wall-clock times: compare them as such, whatever the zone's rules.
    const QDateTime a(Local.date(), Local.time(), Qt::UTC);
    const QDateTime b(AnswerDate.date(), AnswerDate.time(), Qt::UTC);
    return double(b.msecsTo(a)) / 86400000.0;
}

QString FormatVersionLabel(const QString& Format, const QString& Version)
{
    const QList<int> n = VersionNumbers(Version);
    const QString text = QStringLiteral("%1.%2.%3 (Сборка:%4)").arg(n[0]).arg(n[1]).arg(n[2]).arg(n[3]);
    QString out = Format;
    return out.replace(QStringLiteral("__v__"), text);
}

void SetRegistrationOpener(TRegistrationOpener opener) { RegistrationOpener() = std::move(opener); }

// An empty login withdraws the waiting user; otherwise a later call replaces an earlier one that
// no dialog has taken yet.
void SetRegisteredUser(const TRegisteredUser& User)
{
    if (User.Login.isEmpty())
        RegisteredUser().reset();
    else
        RegisteredUser() = User;
}

// Builds the widgets, connects them and then fills them. The filling steps at the end depend on
// their order, since each may overwrite what the one before it selected.
TfmAuthorization::TfmAuthorization(QWidget* parent, const QString& IniFileName) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAuthorization"));
    setWindowTitle(QStringLiteral("Вход пользователя"));

    auto* band = new QFrame(this);
    band->setObjectName(QStringLiteral("pnlTop"));
    band->setAutoFillBackground(true);
    QPalette palette = band->palette();
    palette.setColor(QPalette::Window, QColor(0x2B, 0x57, 0x9A));
    palette.setColor(QPalette::WindowText, Qt::white);
    band->setPalette(palette);
    lblAppName = new QLabel(QStringLiteral("Oruma"), band);
    lblAppName->setObjectName(QStringLiteral("lblAppName"));
    QFont title = lblAppName->font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.6);
    lblAppName->setFont(title);
    lblVersion = new QLabel(QStringLiteral("Версия __v__"), band);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    auto* bandLayout = new QVBoxLayout(band);
    bandLayout->setContentsMargins(14, 10, 14, 10);
    bandLayout->addWidget(lblAppName);
    bandLayout->addWidget(lblVersion);

    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    lblUserName = new QLabel(QStringLiteral("<>"), this);
    lblUserName->setObjectName(QStringLiteral("lblUserName"));
    QFont bold = lblUserName->font();
    bold.setBold(true);
    lblUserName->setFont(bold);

    cbTemplate = new QComboBox(this);
    cbTemplate->setObjectName(QStringLiteral("cbTemplate"));
    // Stays disabled until GetListTemplates finds at least one saved template.
    cbTemplate->setEnabled(false);
    btnDel = new QToolButton(this);
    btnDel->setObjectName(QStringLiteral("btnDel"));
    btnDel->setIcon(ThemeIcon(QStringLiteral("edit-delete"), QStyle::SP_TrashIcon));
    btnDel->setToolTip(QStringLiteral("Удалить шаблон"));
    btnDel->setEnabled(false);

    edtLogin = new QLineEdit(this);
    edtLogin->setObjectName(QStringLiteral("edtLogin"));
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    edtKeyFileName = new QLineEdit(this);
    edtKeyFileName->setObjectName(QStringLiteral("edtKeyFileName"));
    // The file picker sits inside the key field as a trailing icon; its action opens
    // btnKeyFileClick.
    actKeyFile = edtKeyFileName->addAction(ThemeIcon(QStringLiteral("document-open"), QStyle::SP_DialogOpenButton),
                                           QLineEdit::TrailingPosition);
    actKeyFile->setObjectName(QStringLiteral("OpenDialog"));
    actKeyFile->setToolTip(QStringLiteral("Выбрать файл ключа"));

    cbServerName = new QComboBox(this);
    cbServerName->setObjectName(QStringLiteral("cbServerName"));
    btnEditServers = new QToolButton(this);
    btnEditServers->setObjectName(QStringLiteral("btnEditServers"));
    btnEditServers->setIcon(ThemeIcon(QStringLiteral("document-properties"), QStyle::SP_FileDialogDetailedView));
    btnEditServers->setToolTip(QStringLiteral("Сервера"));

    btnAuthorizate = new QPushButton(QStringLiteral("Войти"), this);
    btnAuthorizate->setObjectName(QStringLiteral("btnAuthorizate"));
    btnAuthorizate->setDefault(true);
    btnRegister = new QPushButton(QStringLiteral("Регистрация"), this);
    btnRegister->setObjectName(QStringLiteral("btnRegister"));
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* grid = new QGridLayout;
    grid->setContentsMargins(14, 10, 14, 4);
    grid->setHorizontalSpacing(8);
    int row = 0;
    grid->addWidget(label("lblUser", QStringLiteral("Пользователь:")), row, 0);
    grid->addWidget(lblUserName, row++, 1, 1, 2);
    grid->addWidget(label("lblTemplate", QStringLiteral("Шаблоны:")), row, 0);
    grid->addWidget(cbTemplate, row, 1);
    grid->addWidget(btnDel, row++, 2);
    grid->addWidget(label("lblLogin", QStringLiteral("Логин:")), row, 0);
    grid->addWidget(edtLogin, row++, 1, 1, 2);
    grid->addWidget(label("lblPassword", QStringLiteral("Пароль:")), row, 0);
    grid->addWidget(edtPassword, row++, 1, 1, 2);
    grid->addWidget(label("lblKey", QStringLiteral("Ключ:")), row, 0);
    grid->addWidget(edtKeyFileName, row++, 1, 1, 2);
    grid->addWidget(label("lblServer", QStringLiteral("Сервер:")), row, 0);
    grid->addWidget(cbServerName, row, 1);
    grid->addWidget(btnEditServers, row++, 2);
    grid->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(14, 6, 14, 12);
    buttons->addWidget(btnRegister);
    buttons->addStretch();
    buttons->addWidget(btnAuthorizate);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(band);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(460, sizeHint().height());

    // `activated` comes only from the user's choice, not from setCurrentIndex. Code that selects
    // an entry itself has to call cbTemplateChange where the fields should follow.
    connect(cbTemplate, &QComboBox::activated, this, [this] { cbTemplateChange(); });
    connect(btnDel, &QToolButton::clicked, this, &TfmAuthorization::btnDelClick);
    connect(btnEditServers, &QToolButton::clicked, this, &TfmAuthorization::btnEditServersClick);
    connect(cbServerName, &QComboBox::activated, this, &TfmAuthorization::cbServerNameChange);
    connect(actKeyFile, &QAction::triggered, this, &TfmAuthorization::btnKeyFileClick);
    connect(btnAuthorizate, &QPushButton::clicked, this, &TfmAuthorization::btnAuthorizateClick);
    connect(btnRegister, &QPushButton::clicked, this, &TfmAuthorization::btnRegisterClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfmAuthorization::reject);

    // Opening: templates first, then the server list; so the first server is selected whatever the
    // template named, while the template's login, password and key stay filled.
    FIni = std::make_unique<TIniFile>(OptionsFile(IniFileName));
    GetListTemplates(*cbTemplate, *FIni);

    cbServerName->clear();
    if (dmApi) {
        dmApi->SetFormLang(this);
    }
    AppendServers(*cbServerName, *FIni);
    // With an empty list the index is -1, and btnAuthorizateClick then refuses to start.
    cbServerName->setCurrentIndex(cbServerName->count() > 0 ? 0 : -1);

    lblAppName->setText(lblAppName->text() + QStringLiteral(". Brevanto"));
    // The format is read back from the label, so the text it holds at this point must still
    // contain "__v__" for the version to appear.
    lblVersion->setText(FormatVersionLabel(lblVersion->text(), ProgramVersion()));
    // Comes last, so that a user who has just registered overrides the preselected template and
    // the first server.
    TakeRegisteredUser();
}

// Puts a waiting registered user into the fields. Runs when the dialog opens and again after the
// registration window returns; without a waiting user it changes nothing.
void TfmAuthorization::TakeRegisteredUser()
{
    std::optional<TRegisteredUser>& pending = RegisteredUser();
    if (!pending)
        return;
    // Copied and cleared before use, so the record is applied once and the next dialog does not
    // find it again.
    const TRegisteredUser user = *pending;
    pending.reset();
    {
        // A new user: no saved template applies, and "Войти" offers to save one.
        const QSignalBlocker block(cbTemplate);
        cbTemplate->setCurrentIndex(0);
    }
    // cbTemplateChange is not run here, so the button has to be switched off by hand.
    btnDel->setEnabled(false);
    edtLogin->setText(user.Login);
    edtPassword->clear();
    edtKeyFileName->setText(user.KeyFile);
    SelectServerByAddress(user.Server);
    QString reason;
    // An unreadable key is only logged. The fields stay filled, and the login itself will report
    // the key if it still cannot be opened.
    if (!ShowKeyUserName(user.KeyFile, reason))
        LogInfo(QStringLiteral("The registered key file cannot be read: ") + reason);
    edtPassword->setFocus();
}

// Shows whose key the file holds. No file at all counts as success and shows "<>"; a key that does
// not open clears the label and leaves it to the caller what to do with Reason: cbTemplateChange
// asks the user, TakeRegisteredUser logs.
bool TfmAuthorization::ShowKeyUserName(const QString& KeyFile, QString& Reason)
{
    Reason.clear();
    if (KeyFile.isEmpty()) {
        lblUserName->setText(QStringLiteral("<>"));
        return true;
    }
    // Only read: the running session's certificate stays where it is.
    IUserKeyPtr key = CreateUserKey();
    if (!key->OpenAside(KeyFile, QString(), Reason)) {
        lblUserName->clear();
        return false;
    }
    lblUserName->setText(key->GetUserName());
    return true;
}

TfmAuthorization::~TfmAuthorization() = default;

void TfmAuthorization::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    const QString version = FileVersion(QCoreApplication::applicationFilePath());
    if (!version.isEmpty()) {
        const QList<int> n = VersionNumbers(version);
        FVersion = QStringLiteral("v%1.%2.%3.%4").arg(n[0]).arg(n[1]).arg(n[2]).arg(n[3]);
        lblVersion->setText(FVersion);
    }
}

void TfmAuthorization::reject()
{
    // Closing while a request or the post-login batch runs would pull the dialog from under them.
    if (FBusy)
        return;
    QDialog::reject();
}

// ---- templates --------------------------------------------------------------------------------------------

void TfmAuthorization::GetListTemplates(QComboBox& List, TIniFile& Ini)
{
    // Clearing and refilling move the current index several times. Signals are held back, and
    // cbTemplateChange runs once at the end for the final selection.
    const QSignalBlocker block(&List);
    List.clear();
    List.addItem(QStringLiteral("Новый шаблон"), NewTemplateValue);
    const QStringList ids = TemplateIds(Ini);
    if (!ids.isEmpty())
        List.setEnabled(true);
    for (const QString& id : ids)
        List.addItem(Ini.ReadString(TemplateSection, QStringLiteral("TemplateName_") + id, QString()), id);
    // Two entries mean "Новый шаблон" and a single saved template. That one is selected at once,
    // with the focus on the login button; with more templates the user has to choose.
    if (List.count() == 2) {
        List.setCurrentIndex(1);
        btnAuthorizate->setFocus();
    } else {
        List.setCurrentIndex(0);
    }
    cbTemplateChange();
}

// Fills the fields from the chosen template. The first entry reads as an empty TLoginTemplate, so
// choosing it clears login, password, key and server alike.
void TfmAuthorization::cbTemplateChange()
{
    const QString id = cbTemplate->currentData().toString();
    const bool saved = cbTemplate->currentIndex() > 0 && id != NewTemplateValue;
    btnDel->setEnabled(saved);

    const TLoginTemplate t = saved ? ReadTemplate(*FIni, id) : TLoginTemplate{};
    edtLogin->setText(t.User);
    edtPassword->setText(t.Password);
    edtKeyFileName->setText(t.Key);
    // An address that is empty or not in the server list leaves no server selected.
    SelectServerByAddress(t.Server);

    QString reason;
    if (ShowKeyUserName(edtKeyFileName->text(), reason))
        return;
    const QString question = QStringLiteral("Ошибка при загрузке файла ключа:") + reason + QStringLiteral(".")
                             + QStringLiteral("\r") + QStringLiteral("Сбросить имя файла ключа?");
    // Only the key field is cleared on "yes"; the other fields of the template stay. The stored
    // template itself is not changed here.
    if (ui::messages().ask(ui::MessageKind::Confirmation, QStringLiteral("Подтвердить"), question, this)
        == ui::Answer::Yes)
        edtKeyFileName->clear();
}

void TfmAuthorization::btnDelClick()
{
    const QString id = cbTemplate->currentData().toString();
    if (cbTemplate->currentIndex() <= 0 || id == NewTemplateValue)
        return;
    QString err;
    if (!DeleteTemplate(*FIni, id, err))
        ShowError(err);
    // Rebuilt after a failed deletion too, so the list shows what the settings hold.
    GetListTemplates(*cbTemplate, *FIni);
    // The refill enables the button when it preselects a lone remaining template; it is switched
    // off again until the user makes a choice in the list.
    btnDel->setEnabled(false);
}

bool TfmAuthorization::AskSaveTemplate()
{
    return ui::messages().showMessage(ui::MessageKind::Confirmation, QStringLiteral("Запрос на сохранение шаблона"),
                                      QStringLiteral("Сохранить шаблон?"), this)
           == ui::Answer::Ok;
}

// Runs after a successful login. Without a saved template chosen it offers to store the values as
// a new one; otherwise it asks only when the values differ from the template, which is then
// rewritten under its own id and caption.
void TfmAuthorization::OfferTemplate(const QString& TemplateName, const QString& Login, const QString& Password,
                                     const QString& KeyFile, const QString& Server)
{
    const QString id = cbTemplate->currentData().toString();
    if (cbTemplate->currentIndex() <= 0 || id == NewTemplateValue) {
        if (AskSaveTemplate())
            DoSaveTemplate(TemplateName, QString(), Login, *FIni, Server, KeyFile, Password);
        return;
    }
    const TLoginTemplate t = ReadTemplate(*FIni, id);
    auto same = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
    if (same(t.User, Login) && same(t.Password, Password) && same(t.Key, KeyFile) && same(t.Server, Server))
        return;
    if (AskSaveTemplate())
        DoSaveTemplate(cbTemplate->currentText(), id, Login, *FIni, Server, KeyFile, Password);
}

// ---- servers ----------------------------------------------------------------------------------------------

void TfmAuthorization::SelectServerByAddress(const QString& Address)
{
    const QSignalBlocker block(cbServerName);
    int found = -1;
    // The loop does not run for an empty address, so an entry with empty data is not matched by
    // accident. Of several entries with the same address the first wins.
    for (int i = 0; i < cbServerName->count() && !Address.isEmpty(); ++i)
        if (cbServerName->itemData(i).toString() == Address) {
            found = i;
            break;
        }
    // Without a match this sets -1, so a server selected earlier does not stay on as if it
    // belonged to the template.
    cbServerName->setCurrentIndex(found);
}

// The address kept as item data, not the caption shown; empty when no server is selected.
QString TfmAuthorization::SelectedServer() const
{
    return cbServerName->currentIndex() < 0 ? QString() : cbServerName->currentData().toString();
}

void TfmAuthorization::btnEditServersClick()
{
    EditServersAndReload(*cbServerName, FIni);
}

// Reached by the user's own choice in the list; an index set by code does not emit `activated`.
void TfmAuthorization::cbServerNameChange(int)
{
    const QString server = SelectedServer();
    if (!server.isEmpty())
        TLocalData::LoadCMDDict(server);
}

// ---- key file ---------------------------------------------------------------------------------------------

void TfmAuthorization::btnKeyFileClick()
{
    // The chooser opens at the present key file, or at the folder of the last chosen key when the
    // field is empty.
    const QString start = edtKeyFileName->text().isEmpty()
                              ? FIni->ReadString(TemplateSection, QStringLiteral("KeyPath"), QString())
                              : edtKeyFileName->text();
    const QString chosen = ui::messages().chooseFile(QStringLiteral("Файл ключа"), start, KeyFileFilter, false, this);
    if (chosen.isEmpty())
        return;
    IUserKeyPtr key = CreateUserKey();
    QString reason;
    // The key is opened before its name is taken over. On failure the field keeps the previous
    // file name, while the user name is cleared.
    if (!key->OpenAside(chosen, QString(), reason)) {
        ShowError(QStringLiteral("Ошибка при загрузке ключа: ") + reason);
        lblUserName->clear();
        return;
    }
    edtKeyFileName->setText(chosen);
    ShowInfo(QStringLiteral("Ключ успешно загружен.\r Имя пользователя: ") + key->GetUserName());
    lblUserName->setText(key->GetUserName());
    QString folder = QFileInfo(chosen).absolutePath();
    // absolutePath() has no slash at the end except for a root folder, so "/keys/a.dlk" is stored
    // as "/keys/" and a root does not get a second slash.
    if (!folder.endsWith(u'/'))
        folder += u'/';
    QString err;
    // The folder is only a convenience for the next choice: the key is already accepted, so a
    // failed write goes to the log.
    if (!FIni->WriteString(TemplateSection, QStringLiteral("KeyPath"), folder, err))
        LogInfo(QStringLiteral("KeyPath not saved: ") + err);
}

// ---- login ------------------------------------------------------------------------------------------------

bool TfmAuthorization::DoLoadKey(const IUserKeyPtr& Key, const QString& FileName, QString& Err,
                                 const QString& CertFolder)
{
    Err.clear();
    return Key->OpenAside(FileName, CertFolder, Err);
}

// Sorts the login answer into three outcomes, which DoAuthorizate tells apart by the result and
// Err: true is accepted, false with a text is a failure, and false with an empty Err means that a
// one-time password is to be asked for.
bool TfmAuthorization::PreProcessresponse(const ICMDPtr&, const IResultCMDPtr& Answer, QString& Err)
{
    Err.clear();
    if (!Answer) {
        Err = QStringLiteral("Нет ответа сервера");
        return false;
    }
    switch (Answer->GetResult()) {
    case 0:
        return true;
    // Err stays empty on purpose here: that sends the loop in DoAuthorizate into another round
    // with the one-time password.
    case 6085:
    case 6088:
        return false;
    default:
        Err = Answer->GetResult_text();
        return false;
    }
}

// Builds the options of the user who has just logged in. It takes the ID from dmApi->UserKey, so
// it must run after TSession::Install; earlier it would read the previous user's key.
bool TfmAuthorization::ProcessResponse(const ICMDPtr&, const IResultCMDPtr&, QString& Err)
{
    Err.clear();
    TConfigKRV& config = *dmApi->ConfigKRV;
    // Dropped first so that the old options object is gone before the new one is constructed; the
    // assignment alone would have both alive for a moment.
    config.UserOpt.reset();
    config.UserOpt = std::make_unique<TUserOpt>(config, dmApi->UserKey->GetID());
    return true;
}

// Fetches the file table again for the session that is already running. The login uses
// ReadFileInfo directly instead, because its table must wait in the TSession.
bool TfmAuthorization::GetFileInfo(IResultCMDPtr& Answer)
{
    TWorkerChannelValues session;
    try {
        session = TakeWorkerChannelValues(true);
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
        return false;
    }
    IDataSetPtr table;
    // On failure the table held by the service object stays as it was.
    if (!ReadFileInfo(Answer, session, table))
        return false;
    dmApi->SetFilesInfo(table);
    return true;
}

// Shows its error itself, so callers only pass the false on. Answer may come in filled from the
// batch; when it is null, StepAnswer sends the command.
bool TfmAuthorization::ReadFileInfo(IResultCMDPtr& Answer, const TWorkerChannelValues& Session, IDataSetPtr& Table)
{
    QString err;
    // The order of the two tests matters: Answer is known to be non-null only after StepAnswer
    // returned true.
    if (!StepAnswer(Session, QStringLiteral("Получение информации по загружаемым файлам"),
                    QStringLiteral("getlist_files_info"), QStringLiteral("semtra/direct.py"), Answer, err)
        || !Answer->GetTableByName(QStringLiteral("type_files_info"), Table, err)) {
        ShowError(err);
        return false;
    }
    return true;
}

// Checks the fields, opens the key, sends the login request until it is accepted or fails, runs
// the post-login steps and installs the session. Before Install each failure returns with the
// running session untouched. False with an empty Err means that the reason was already shown or
// logged, or that an update was accepted.
bool TfmAuthorization::DoAuthorizate(const QString& Login, const QString& Password, QString& Err,
                                     QList<int32_t>& AccessCommands, ICMDPtr& Channel, const QString& MacAddress,
                                     const QString& Script, const QString& CmdName, const QString& Caption,
                                     const QString& Server, const QString& KeyFile)
{
    Err.clear();
    AccessCommands.clear();
    Channel.reset();
    // Belongs to one attempt: btnAuthorizateClick reads it after a false return, so a value left
    // from an earlier attempt would close the dialog.
    FUpdateAccepted = false;
    if (Login.isEmpty()) {
        Err = LangMessage(QStringLiteral("set_login"));
        return false;
    }
    if (Password.isEmpty()) {
        Err = LangMessage(QStringLiteral("set_password"));
        return false;
    }
    if (KeyFile.isEmpty()) {
        Err = LangMessage(QStringLiteral("select_key_file"));
        return false;
    }

    // The attempt's certificate and private key stay in a folder of its own (only the user may enter it;
    // removed on return) until the login succeeded: the user folder may hold the running session's, of a
    // key with the same ID.
    QTemporaryDir attempt(QDir::tempPath() + QStringLiteral("/brevanto-login-XXXXXX"));
    if (!attempt.isValid()) {
        Err = QStringLiteral("Не удалось создать временную папку для ключа: ") + TemporaryDirErrorText(attempt);
        return false;
    }

    const IUserKeyPtr key = CreateUserKey();
    bool oneTimePassword = false;
    const QString lang = dmApi->ConfigKRV->Main->Lang();
    const QString semtraVersion = SessionSemtraVersion();
    // A session channel for the key's certificate where it is at the time (the attempt's folder, then the
    // user folder); null with Err when it cannot be made.
    auto openChannel = [&]() -> ICMDPtr {
        ICMDPtr made;
        // The certificate path is read from the key at each call. That is why the key must be
        // loaded before the first use, and the certificates saved before the last one.
        try {
            made = CreateCMDOruma(Server, dmApi->Log(), QStringLiteral("global"), key->GetCrtFile(), Login,
                                  Password, true, semtraVersion, key->GetID(), MacAddress, lang, {},
                                  QStringLiteral("1.1"), OrumaProgramCode);
        } catch (const std::exception& e) {
            Err = QString::fromUtf8(e.what());
            return nullptr;
        }
        AttachWaitProgress(made);
        return made;
    };
    ICMDPtr channel;
    // Each round opens the key again and makes a new channel. The first goes without a one-time
    // password; when the answer asks for one, the next round adds it, and an answer that asks
    // again leads to another prompt. The loop ends with acceptance, an error or the user's cancel.
    for (;;) {
        if (!DoLoadKey(key, KeyFile, Err, attempt.path()))
            return false;
        channel = openChannel();
        if (!channel)
            return false;

        const IHybridArrayPtr params = CreateHybridArray();
        params->SetItems(QStringLiteral("id"), key->GetID());
        params->SetItems(QStringLiteral("p_key"), key->GetpKey());
        if (oneTimePassword) {
            QString value;
            if (!GetValue(QStringLiteral("Введите одноразовый пароль"), QStringLiteral("Одноразовый пароль"), false,
                          value)) {
                Err = QStringLiteral("Отменено пользователем.");
                return false;
            }
            params->SetItems(QStringLiteral("one_key"), value);
        }

        // The previous round's answer is dropped, so a failed send cannot leave it behind as if it
        // were the new one.
        FResultCmd.reset();
        const QString mark = channel->GetExtTransact();
        IResultCMDPtr answer;
        QString sendErr;
        bool sent = false;
        try {
            sent = SendOffThread([&] {
                return channel->SendCMDUI(Caption, CmdName, Script, params, 1, 0, answer, sendErr, mark, nullptr,
                                          true, false, true);
            });
        } catch (const std::exception& e) {
            sendErr = QString::fromUtf8(e.what());
        }
        FResultCmd = answer;
        // Also reached after an exception, with its text in sendErr, because `sent` is still false
        // then.
        if (!sent) {
            Err = sendErr;
            return false;
        }
        if (PreProcessresponse(channel, FResultCmd, Err))
            break;
        if (!Err.isEmpty())
            return false;
        // Stays set for the remaining rounds, so each of them asks for a fresh value.
        oneTimePassword = true;
    }

    // From here the login is accepted; the key object gathers what belongs to the user before it
    // becomes dmApi->UserKey.
    key->SetLogin(Login);
    key->SetPassword(Password);
    key->SetPassports(CommaList(FResultCmd->GetAnswerValue(QStringLiteral("passport_serial"))));
    key->SetPassportsCode(CommaList(FResultCmd->GetAnswerValue(QStringLiteral("passport_code"))));
    key->SetFormPersonofication(FResultCmd->GetAnswerValue(QStringLiteral("form_pay_agent_personification")));

    // The steps below work on the new session's own values; the service object keeps the running session
    // until all of them succeeded.
    TWorkerChannelValues session;
    session.Server = Server;
    // This path still points into the attempt's temporary folder, which is removed when the
    // function returns. The steps must therefore be finished before that.
    session.KeyPath = key->GetCrtFile();
    session.Login = Login;
    session.Password = Password;
    session.KeyId = key->GetID();
    session.SemtraVersion = semtraVersion;
    session.MacAddress = MacAddress;
    session.Lang = lang;
    TSession next;
    if (!RunSessionSteps(FResultCmd, session, next, AccessCommands, Err)) {
        // RunSessionSteps may have filled the list before a later step failed; a failed login must
        // not hand out access commands.
        AccessCommands.clear();
        return false;
    }

    // Only now the certificate goes into the user folder, and the session channel is made for it there.
    if (!key->SaveCertificates(Err)) {
        AccessCommands.clear();
        return false;
    }
    // The first channel was made for the certificate in the temporary folder and cannot serve the
    // lasting session, so it is replaced by one for the saved file.
    channel = openChannel();
    if (!channel) {
        AccessCommands.clear();
        return false;
    }
    next.CMD = channel;
    next.UserKey = key;
    next.TimeDifference = AnswerTimeDifference(QDateTime::currentDateTime(), FResultCmd->GetDateLabel());
    next.PathUser = QFileInfo(key->GetCrtFile()).absolutePath() + u'/';
    next.OlderServer = Server;
    // The point of no return: everything that can fail without harm to the running session has to
    // come before this line.
    next.Install();
    Channel = channel;
    return ProcessResponse(Channel, FResultCmd, Err);
}

// Fetches what a new session needs in one batch and puts it into Next, without touching the
// service object's session. The update offer is dealt with first, then the access commands, the
// command parameters, the keywords and the file table; the first table that fails ends the login.
bool TfmAuthorization::RunSessionSteps(const IResultCMDPtr& LoginAnswer, const TWorkerChannelValues& Session,
                                       TSession& Next, QList<int32_t>& AccessCommands, QString& Err)
{
    const QString version = ProgramVersion();
    const ISEMTRAOperationPtr update =
        CreateSEMTRAOperation(QStringLiteral("getlist_program_update"), QStringLiteral("semtra/updates.py"));
    update->GetParams()->SetItems(QStringLiteral("version"), version);
    const ISEMTRAOperationPtr cmdParams =
        CreateSEMTRAOperation(QStringLiteral("getlist_semtra_cmd_params"), QStringLiteral("semtra/options.py"));
    const ISEMTRAOperationPtr keywords =
        CreateSEMTRAOperation(QStringLiteral("getlist_keywords"), QStringLiteral("qm/direct.py"));
    const ISEMTRAOperationPtr filesInfo =
        CreateSEMTRAOperation(QStringLiteral("getlist_files_info"), QStringLiteral("semtra/direct.py"));
    // The answers are later looked up by command name, so the names here and in the GetResult
    // calls must match.
    const ICollectionOperationPtr batch = CreateCollectionOperation({update, cmdParams, keywords, filesInfo});
    CreateThreadCollection()->Run(batch, Session);

    const ICMDPtr judge = StepChannel(Session, Err);
    if (!judge)
        return false;
    // An accepted update ends the login on purpose. Err is emptied and FUpdateAccepted set, so the
    // click handler closes the dialog without an error box.
    if (dmApi->InstallUpdate(this, version, batch->GetResult(QStringLiteral("getlist_program_update")), judge)) {
        FUpdateAccepted = true;
        Err.clear();
        return false;
    }

    QString value, lookupErr;
    // A missing value is shown but does not stop the login: it goes on with an empty command list.
    if (LoginAnswer->GetAnswerValue(QStringLiteral("access_comands"), value, lookupErr))
        AccessCommands = ParseAccessCommands(value);
    else
        ShowError(lookupErr);

    // Each failure shows or logs its own reason; the login then stops without a further word.
    QString err;
    IResultCMDPtr answer = batch->GetResult(QStringLiteral("getlist_semtra_cmd_params"));
    // The batch's answer is judged here, and a null one is fetched again. NamedTable runs only
    // after StepAnswer accepted the answer.
    if (!StepAnswer(Session, QStringLiteral("Получение списка параметров команды"),
                    QStringLiteral("getlist_semtra_cmd_params"), QStringLiteral("semtra/options.py"), answer, err)
        || !listload::NamedTable(answer, QStringLiteral("semtra_cmd_params"), Next.CheckParam, err)) {
        ShowError(err);
        return false;
    }
    answer = batch->GetResult(QStringLiteral("getlist_keywords"));
    if (!StepAnswer(Session, QStringLiteral("Получение списка ключевых слов"), QStringLiteral("getlist_keywords"),
                    QStringLiteral("qm/direct.py"), answer, err)) {
        ShowError(err);
        return false;
    }
    // Both keyword tables come from the same answer and both are needed. A missing one is written
    // to the log, not shown in a box.
    if (!listload::NamedTable(answer, QStringLiteral("keywords_group"), Next.Keywords, err)
        || !listload::NamedTable(answer, QStringLiteral("keywords_values"), Next.KeywordsVal, err)) {
        dmApi->WriteError(err);
        return false;
    }
    answer = batch->GetResult(QStringLiteral("getlist_files_info"));
    return ReadFileInfo(answer, Session, Next.FilesInfo);
}

void TfmAuthorization::btnAuthorizateClick()
{
    if (FBusy)
        return;
    LogInfo(QStringLiteral("Brevanto ") + lblVersion->text());
    if (cbServerName->currentIndex() < 0) {
        ShowError(QStringLiteral("Необходимо выбрать сервер!"));
        return;
    }
    const QString server = SelectedServer();
    // Copied before the request starts: events are still handled while it runs, so the fields
    // could be edited meanwhile, and the values stored afterwards must be those that were sent.
    const QString login = edtLogin->text(), password = edtPassword->text(), keyFile = edtKeyFileName->text();

    QString err;
    QList<int32_t> access;
    ICMDPtr channel;
    bool ok = false;
    // Set around the whole call. The catch below matters for this too: without it an exception
    // would leave FBusy set, and the dialog could no longer be closed.
    FBusy = true;
    try {
        ok = DoAuthorizate(login, password, err, access, channel, GetMACAddress(), LoginScript, FCMDName, FCMDCaption,
                           server, keyFile);
    } catch (const std::exception& e) {
        err = QString::fromUtf8(e.what());
    }
    FBusy = false;
    if (!ok) {
        if (FUpdateAccepted) {
            // Works only because FBusy was cleared above; reject() ignores the call while it is
            // set.
            reject();
            return;
        }
        if (!err.isEmpty())
            ShowError(err);
        return;
    }

    // A new template is named from the key's user, the login and the server address, in the form
    // "user / login (server)". With a saved template chosen its caption is kept.
    const QString templateName =
        cbTemplate->currentIndex() > 0 && cbTemplate->currentData().toString() != NewTemplateValue
            ? cbTemplate->currentText()
            : lblUserName->text() + QStringLiteral(" / ") + login + QStringLiteral(" (") + server + QStringLiteral(")");

    TAuthorization& auth = *dmApi->ConfigKRV->Authorization;
    auth.SetIsAuth(true);
    auth.SetHost(server);
    auth.SetKeyFile(keyFile);
    auth.SetLogin(login);
    auth.SetPassword(password);

    OfferTemplate(templateName, login, password, keyFile, server);

    // dmApi->UserKey is by now the key that Install put there, so the login, password and access
    // commands go to the new session's key. They are set before accept() lets the caller continue.
    dmApi->UserKey->SetLogin(login);
    dmApi->UserKey->SetPassword(password);
    dmApi->UserKey->SetAccessComands(access);
    accept();
}

void TfmAuthorization::btnRegisterClick()
{
    const QString server = SelectedServer();
    if (server.isEmpty()) {
        ShowInfo(QStringLiteral("Необходимо выбрать сервер!"));
        return;
    }
    // Without an opener a click does nothing. With one, the registration window is expected to
    // have called SetRegisteredUser by the time it returns; if it did not, TakeRegisteredUser
    // leaves the fields alone.
    if (const TRegistrationOpener& open = RegistrationOpener()) {
        open(server, LangMessage(QStringLiteral("reg_user")), this);
        TakeRegisteredUser();
    }
}

// Runs the dialog modally and reports whether a session was installed. The server text is the
// caption shown in the list, not the address, and stays empty when the user gives up.
bool UserAuthorization(const QString& Caption, const QString& CmdName, bool EnableRegister, QString& ServerText,
                       QWidget* parent)
{
    ServerText.clear();
    TfmAuthorization form(parent);
    // Both the caller's permission and a registered opener are needed.
    form.btnRegister->setEnabled(EnableRegister && bool(RegistrationOpener()));
    // Caption and command must be set before the dialog runs, since btnAuthorizateClick passes
    // them on with the login request.
    form.FCMDCaption = Caption;
    form.FCMDName = CmdName;
    if (ExecModal(form) != QDialog::Accepted)
        return false;
    dmApi->UserConnected = true;
    ServerText = form.cbServerName->currentText();
    return true;
}

/*
 * Changes a login, password or payment password, for the logged-in user or for another one, after
 * the new value has been typed twice. One base dialog does the work from a set of texts and
 * command names; the three dialogs built on it supply that set and, where the running session
 * depends on the value, an override of OwnChangeDone. Control runs from Execute, which may first
 * ask for a subdealer, to btnOkClick, which checks, sends and closes. After an own login or
 * password change the user key takes the new value first, and the session channel is replaced
 * afterwards.
 */
#include "users/operations/SecChangePassword.h"

#include "core/channel/CMDOruma.h"
#include "core/local/ConfigKRV.h"
#include "core/local/UserKey.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/DlgSelectSubdealerOne.h"
#include "shell/dialogs/FieldRefusal.h"
#include "shell/dialogs/RequiredInput.h"
#include "users/UserDialogSupport.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// Takes the commands on the logged-in user's own account; the script below takes those on another
// user's, and Command picks between the two.
const QString kSecurity = QStringLiteral("semtra/security.py");
const QString kSubdealer = QStringLiteral("semtra/subdealer.py");

// ParamCommand gets the single name and value; "uid" is added for another user only. An own
// command goes out without it, so a uid left set in the dialog has no effect there.
TOneCommand MakeCommand(const QString& title, const QString& cmd, const QString& script, const QString& name,
                        const QString& value, const QString& uid, bool own)
{
    TOneCommand c = userdlg::ParamCommand(title, cmd, script, name, value);
    if (!own)
        c.Params->SetItems(QStringLiteral("uid"), uid);
    return c;
}

// Gives the key or throws, so callers need no null test of their own. It has tested dmApi as well,
// which is why the OwnChangeDone overrides use dmApi directly once this has returned.
IUserKey& SessionKey()
{
    if (!dmApi || !dmApi->UserKey)
        throw std::runtime_error("Ключ пользователя не открыт");
    return *dmApi->UserKey;
}

} // namespace

// ---- shared part --------------------------------------------------------------------------------------

TSecChangeDialog::TSecChangeDialog(const TTexts& texts, QWidget* parent) : TOneCommandDialog(parent), FTexts(texts)
{
    // The texts come as a temporary built in a derived constructor's initialiser, so FTexts keeps
    // a copy for btnOkClick and Command, which run after that temporary is gone. Designated
    // initialisers must name the fields in the order TTexts declares them, so a new field needs
    // the same place in both.
    setObjectName(texts.FormName);
    setWindowTitle(texts.Caption);

    auto* band = new QFrame(this);
    band->setObjectName(QStringLiteral("pnlInformation"));
    band->setFrameShape(QFrame::StyledPanel);
    lblCaption = new QLabel(texts.Band, band);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblCaption->setWordWrap(true);
    auto* bandLayout = new QHBoxLayout(band);
    bandLayout->addWidget(lblCaption);

    // Holds texts by reference, so it must not outlive this constructor. The object names differ
    // between dialogs (edtPassword, edtLogin), while the shared code reaches the two fields
    // through edtValue and edtReValue.
    auto edit = [this, &texts](const QString& name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        if (texts.Secret)
            e->setEchoMode(QLineEdit::Password);
        return e;
    };
    edtValue = edit(texts.ValueName);
    edtReValue = edit(texts.ReValueName);
    lblValue = new QLabel(texts.ValueLabel, this);
    lblValue->setObjectName(QStringLiteral("lblValue"));
    lblValue->setBuddy(edtValue);
    lblReValue = new QLabel(texts.ReValueLabel, this);
    lblReValue->setObjectName(QStringLiteral("lblReValue"));
    lblReValue->setBuddy(edtReValue);
    MarkRequired(edtValue, true, lblValue);
    MarkRequired(edtReValue, true, lblReValue);

    // btnOk is null until this call fills it, so the connect has to come after.
    QHBoxLayout* buttons = userdlg::ButtonRow(this, btnOk, QStringLiteral("btnOk"), texts.Button, btnCancel,
                                              QStringLiteral("Отмена"), false);
    connect(btnOk, &QPushButton::clicked, this, &TSecChangeDialog::btnOkClick);

    auto* fields = new QGridLayout;
    fields->addWidget(lblValue, 0, 0);
    fields->addWidget(edtValue, 0, 1);
    fields->addWidget(lblReValue, 1, 0);
    fields->addWidget(edtReValue, 1, 1);
    fields->setColumnStretch(1, 1);
    userdlg::StackLayout(this, band, fields, buttons);
    setMinimumWidth(420);

    userdlg::ApplyLang(this);
}

bool TSecChangeDialog::Execute()
{
    // The picker is needed only when another user is meant and the caller has not named one. A
    // caller that sets both admin and uid goes straight to the dialog.
    if (admin && uid.isEmpty()) {
        TfmDlgSelectSubdealerOne& picker = SharedSubdealerPicker();
        // The picker is shared, so its flag may still hold the outcome of an earlier use; clearing
        // it makes the test below speak for this run alone.
        picker.ok = false;
        if (ExecModal(picker) != QDialog::Accepted || !picker.ok || picker.id.isEmpty())
            return false;
        // Kept in the public field, so running Execute again on the same dialog goes on with this
        // user and does not ask a second time.
        uid = picker.id;
    }
    return TOneCommandDialog::Execute();
}

// A chain of early returns: a refused value or a failed send leaves the dialog open with what was
// typed, and only the end of the chain accepts.
void TSecChangeDialog::btnOkClick()
{
    GuardedAction([this] {
        const QString value = edtValue->text();
        // Trimming serves this test alone. Three blanks are refused as empty, while "abc " is
        // compared and sent with its trailing blank.
        if (value.trimmed().isEmpty()) {
            RefuseTypedField(edtValue, message(FTexts.EmptyMessage));
            return;
        }
        // Compared exactly: a repeat that differs in letter case is a different secret.
        if (value != edtReValue->text()) {
            RefuseTypedField(edtValue, message(FTexts.MismatchMessage));
            return;
        }
        // The admin flag alone decides whose value changes; uid is not consulted here.
        const bool own = !admin;
        IResultCMDPtr res;
        // res is used further down only because this call returned true.
        if (!userdlg::SendQuiet(Command(value, own), res))
            return;
        // Another user's new login or password has no bearing on the running session, so the key
        // and the channel are touched for an own change only.
        if (own) {
            // The server has taken the new value: the dialog closes whatever happens to the session here.
            try {
                OwnChangeDone(value);
            } catch (const std::exception& e) {
                // Caught here so that the steps below still run: letting the exception out would
                // skip accept, and Execute would report a change the server has made as not done.
                ShowError(QString::fromUtf8(e.what()));
            }
        }
        ShowInfo(res->GetResult_text());
        accept();
    });
}

QString TSecChangeDialog::message(const QString& text) const
{
    // The password dialog gives finished texts, whereas the login and payment password dialogs
    // give names such as "message391" that have to be looked up first.
    return FTexts.LangMessages ? userdlg::Lang(text) : text;
}

TOneCommand TSecChangeDialog::Command(const QString& value, bool own) const
{
    // The same parameter name serves both cases; title, command name and script change together.
    // For example, a new login goes as "new_login" in "change_login" for oneself and in
    // "sub_change_login" for a subdealer.
    return own ? MakeCommand(FTexts.OwnTitle, FTexts.OwnCmd, kSecurity, FTexts.ValueParam, value, uid, true)
               : MakeCommand(FTexts.SubTitle, FTexts.SubCmd, kSubdealer, FTexts.ValueParam, value, uid, false);
}

void RenewSessionChannel()
{
    // Tested before anything is built, because both the log passed to the new channel and the
    // place it is stored in belong to dmApi.
    if (!dmApi)
        throw std::runtime_error("Программа не готова к связи с сервером");
    const TWorkerChannelValues v = TakeWorkerChannelValues(true);
    ICMDPtr channel = CreateCMDOruma(v.Server, dmApi->Log(), QStringLiteral("global"), v.KeyPath, v.Login,
                                     v.Password, true, v.SemtraVersion, v.KeyId, v.MacAddress, v.Lang, {},
                                     QStringLiteral("1.1"), OrumaProgramCode);
    // Comes last, so when reading the values or making the channel throws, dmApi still has its
    // earlier channel.
    dmApi->SetCMD(channel);
}

// ---- password ---------------------------------------------------------------------------------------------

TfmSecChangePassword::TfmSecChangePassword(QWidget* parent)
    : TSecChangeDialog({.FormName = QStringLiteral("fmSecChangePassword"),
                        .Caption = QStringLiteral("Изменение пароля"),
                        .Band = QStringLiteral("Задайте новый пароль для авторизации пользователя"),
                        .ValueLabel = QStringLiteral("Новый пароль:"),
                        .ReValueLabel = QStringLiteral("Повторите пароль:"),
                        .ValueName = QStringLiteral("edtPassword"),
                        .ReValueName = QStringLiteral("edtRePassword"),
                        .Button = QStringLiteral("Изменить пароль"),
                        .Secret = true,
                        .EmptyMessage = QStringLiteral("Введите пароль"),
                        .MismatchMessage = QStringLiteral("Введенные пароли не совпадают"),
                        .LangMessages = false,
                        .OwnTitle = QStringLiteral("Изменение пароля"),
                        .OwnCmd = QStringLiteral("change_password"),
                        .SubTitle = QStringLiteral("Смена пароля субдилеру"),
                        .SubCmd = QStringLiteral("sub_change_password"),
                        .ValueParam = QStringLiteral("new_password")},
                       parent)
{
}

void TfmSecChangePassword::OwnChangeDone(const QString& value)
{
    // The key must hold the new password before RenewSessionChannel runs, since the channel is
    // made from the key's login and password; the other way round it would be opened with the old
    // one. If the renewal then throws, the key keeps the new value, which matches what the server
    // has already accepted.
    SessionKey().SetPassword(value);
    // The configuration is optional and skipped when absent; when present, its Authorization is
    // used without a test.
    if (dmApi->ConfigKRV)
        dmApi->ConfigKRV->Authorization->SetPassword(value);
    RenewSessionChannel();
}

// ---- login ------------------------------------------------------------------------------------------------

TfmSecChangeLogin::TfmSecChangeLogin(QWidget* parent)
    : TSecChangeDialog({.FormName = QStringLiteral("fmSecChangeLogin"),
                        .Caption = QStringLiteral("Изменение логина пользователя"),
                        .Band = QStringLiteral("Логин служит для входа в эту программу и в другую клиентскую "
                                               "программу системы"),
                        .ValueLabel = QStringLiteral("Новый логин:"),
                        .ReValueLabel = QStringLiteral("Повторите логин:"),
                        .ValueName = QStringLiteral("edtLogin"),
                        .ReValueName = QStringLiteral("edtReLogin"),
                        .Button = QStringLiteral("Сохранить"),
                        .Secret = false,
                        .EmptyMessage = QStringLiteral("message391"),
                        .MismatchMessage = QStringLiteral("message392"),
                        .LangMessages = true,
                        .OwnTitle = QStringLiteral("Изменение логина"),
                        .OwnCmd = QStringLiteral("change_login"),
                        .SubTitle = QStringLiteral("Смена логина субдилеру"),
                        .SubCmd = QStringLiteral("sub_change_login"),
                        .ValueParam = QStringLiteral("new_login")},
                       parent)
{
}

void TfmSecChangeLogin::OwnChangeDone(const QString& value)
{
    // Same order as for the password: key, then configuration, then channel. The payment password
    // dialog has no such override, so the empty base version runs there and the session goes on
    // unchanged.
    SessionKey().SetLogin(value);
    if (dmApi->ConfigKRV)
        dmApi->ConfigKRV->Authorization->SetLogin(value);
    RenewSessionChannel();
}

// ---- payment password -------------------------------------------------------------------------------------

TfmSecChangePayPassword::TfmSecChangePayPassword(QWidget* parent)
    : TSecChangeDialog({.FormName = QStringLiteral("fmSecChangePayPassword"),
                        .Caption = QStringLiteral("Смена платежного пароля"),
                        .Band = QStringLiteral("Платежный пароль используется \nдля подтверждения финансовых операций"),
                        .ValueLabel = QStringLiteral("Новый платежный пароль:"),
                        .ReValueLabel = QStringLiteral("Повторите еще раз:"),
                        .ValueName = QStringLiteral("edtPassword"),
                        .ReValueName = QStringLiteral("edtRePassword"),
                        .Button = QStringLiteral("Изменить платежный пароль"),
                        .Secret = true,
                        .EmptyMessage = QStringLiteral("message395"),
                        .MismatchMessage = QStringLiteral("message396"),
                        .LangMessages = true,
                        .OwnTitle = QStringLiteral("Смена платежного пароля"),
                        .OwnCmd = QStringLiteral("change_pay_password"),
                        .SubTitle = QStringLiteral("Смена платежного пароля"),
                        .SubCmd = QStringLiteral("sub_change_pay_password"),
                        .ValueParam = QStringLiteral("new_password")},
                       parent)
{
}

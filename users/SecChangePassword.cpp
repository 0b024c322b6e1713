/*
 * Changes a login password, a login or a payment password, for the logged-in user or for a
 * subdealer. TSecChangeDialog does the common work: it finds the user, checks the value against
 * its repeat, sends the command and closes. The derived classes supply the texts, the validation
 * messages and the command. After the logged-in user's own password or login change, OwnChangeDone
 * first updates the stored credentials and then calls RenewSessionChannel, which depends on that
 * order. The state shared here is dmApi with its user key, configuration and channel, and one
 * subdealer picker kept between dialogs.
 */
#include "users/SecChangePassword.h"

#include "core/CMDOruma.h"
#include "core/ConfigKRV.h"
#include "core/MessageBoxes.h"
#include "core/UserKey.h"
#include "core/dmApi.h"
#include "shell/DlgSelectSubdealerOne.h"
#include "shell/ModalRunner.h"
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

const QString kSecurity = QStringLiteral("semtra/security.py");
const QString kSubdealer = QStringLiteral("semtra/subdealer.py");

// Builds a command with one named value. The user ID is added only for somebody else's change; an
// own change goes out without it, so `uid` is ignored when `own` is true.
TOneCommand MakeCommand(const QString& title, const QString& cmd, const QString& script, const QString& name,
                        const QString& value, const QString& uid, bool own)
{
    TOneCommand c;
    c.Title = title;
    c.Cmd = cmd;
    c.Script = script;
    c.Params = CreateHybridArray();
    c.Params->SetItems(name, value);
    if (!own)
        c.Params->SetItems(QStringLiteral("uid"), uid);
    return c;
}

// Turns a missing service object or key into an exception, which btnOkClick shows as an error.
// Code after a successful call may therefore use dmApi without testing it again.
IUserKey& SessionKey()
{
    if (!dmApi || !dmApi->UserKey)
        throw std::runtime_error("No user key for the session");
    return *dmApi->UserKey;
}

} // namespace

// ---- shared part --------------------------------------------------------------------------------------

TfmDlgSelectSubdealerOne& SharedSubdealerPicker()
{
    // QPointer becomes null when its object is destroyed, so the next call makes a new picker
    // instead of returning a dangling reference. The picker has no parent, so closing a credential
    // dialog does not destroy it.
    static QPointer<TfmDlgSelectSubdealerOne> picker;
    if (!picker)
        picker = new TfmDlgSelectSubdealerOne(nullptr);
    return *picker;
}

TSecChangeDialog::TSecChangeDialog(const TTexts& texts, QWidget* parent) : TOneCommandDialog(parent)
{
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

    // Both fields go through this helper, so the value and its repeat are either both masked or
    // both readable, depending on Secret.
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

    btnOk = new QPushButton(texts.Button, this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    connect(btnOk, &QPushButton::clicked, this, &TSecChangeDialog::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* fields = new QGridLayout;
    fields->addWidget(lblValue, 0, 0);
    fields->addWidget(edtValue, 0, 1);
    fields->addWidget(lblReValue, 1, 0);
    fields->addWidget(edtReValue, 1, 1);
    fields->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(band);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(buttons);
    setMinimumWidth(420);

    userdlg::ApplyLang(this);
}

// `admin` and `uid` have to be set before this call. An ID found by the picker stays in `uid`, so
// a second Execute on the same object does not ask again.
bool TSecChangeDialog::Execute()
{
    if (admin && uid.isEmpty()) {
        TfmDlgSelectSubdealerOne& picker = SharedSubdealerPicker();
        // The picker is shared and may still hold the outcome of an earlier run; without the reset
        // an old `ok` could pass for a new choice.
        picker.ok = false;
        // An accepted dialog is not enough: the picker must also have set `ok` and have a
        // non-empty ID.
        if (ExecModal(picker) != QDialog::Accepted || !picker.ok || picker.id.isEmpty())
            return false;
        uid = picker.id;
    }
    return TOneCommandDialog::Execute();
}

void TSecChangeDialog::btnOkClick()
{
    GuardedAction([this] {
        const QString value = edtValue->text();
        // Blanks are removed for this test only. Three spaces are refused as empty, while " abc "
        // passes and is sent with its blanks.
        if (value.trimmed().isEmpty()) {
            ShowMessage(EmptyMessage(), TMsgDlgType::mtInformation, edtValue);
            return;
        }
        // Compared exactly: a repeat that differs in letter case is a different secret.
        if (value != edtReValue->text()) {
            ShowMessage(MismatchMessage(), TMsgDlgType::mtInformation, edtValue);
            return;
        }
        // `admin` alone decides whose credential changes. A `uid` given with `admin` off is not
        // sent.
        const bool own = !admin;
        TOneCommandReport report;
        // The success text is shown further down, once the session has been dealt with.
        report.InfoOnSuccess = false;
        IResultCMDPtr res;
        // On failure the dialog stays open with the typed values, so the user can try again.
        if (!SendOneCommand(Command(value, own), &res, nullptr, report))
            return;
        // Another user's change does not touch the credentials or the channel of this session.
        if (own) {
            // The server has taken the new value: the dialog closes whatever happens to the session here.
            try {
                // An exception here means only that the local session was not renewed. It is shown
                // and then dropped, since leaving the dialog open would suggest that the change
                // itself had failed.
                OwnChangeDone(value);
            } catch (const std::exception& e) {
                ShowError(QString::fromUtf8(e.what()));
            }
        }
        ShowInfo(res->GetResult_text());
        accept();
    });
}

void RenewSessionChannel()
{
    if (!dmApi)
        throw std::runtime_error("No service object for a session channel");
    // The login and password are among these values, so callers update the user key first;
    // otherwise the new channel would carry the old credentials.
    const TWorkerChannelValues v = TakeWorkerChannelValues(true);
    ICMDPtr channel = CreateCMDOruma(v.Server, dmApi->Log(), QStringLiteral("global"), v.KeyPath, v.Login,
                                     v.Password, true, v.SemtraVersion, v.KeyId, v.MacAddress, v.Lang, {},
                                     QStringLiteral("1.1"), OrumaProgramCode);
    // Reached only once the new channel exists: an exception while making it leaves the current
    // one in place.
    dmApi->SetCMD(channel);
}

// ---- password ---------------------------------------------------------------------------------------------

TfmSecChangePassword::TfmSecChangePassword(QWidget* parent)
    : TSecChangeDialog({QStringLiteral("fmSecChangePassword"), QStringLiteral("Изменение пароля"),
                        QStringLiteral("Задайте новый пароль для авторизации пользователя"),
                        QStringLiteral("Новый пароль: *"), QStringLiteral("Повторите пароль: *"),
                        QStringLiteral("edtPassword"), QStringLiteral("edtRePassword"),
                        QStringLiteral("Изменить пароль"), true},
                       parent)
{
}

QString TfmSecChangePassword::EmptyMessage() const
{
    return QStringLiteral("Введите пароль");
}

QString TfmSecChangePassword::MismatchMessage() const
{
    return QStringLiteral("Введенные пароли не совпадают");
}

TOneCommand TfmSecChangePassword::Command(const QString& value, bool own) const
{
    // An own change goes to the security script. A subdealer's goes to the subdealer script under
    // a "sub_" command and with the user ID. The parameter name is the same in both.
    return own ? MakeCommand(QStringLiteral("Изменение пароля"), QStringLiteral("change_password"), kSecurity,
                             QStringLiteral("new_password"), value, uid, true)
               : MakeCommand(QStringLiteral("Смена пароля субдилеру"), QStringLiteral("sub_change_password"),
                             kSubdealer, QStringLiteral("new_password"), value, uid, false);
}

void TfmSecChangePassword::OwnChangeDone(const QString& value)
{
    // The key comes first because RenewSessionChannel builds the channel from it. SessionKey
    // throws when dmApi is null, which covers the uses of dmApi below.
    SessionKey().SetPassword(value);
    // The configuration is optional; when there is one, its stored password has to follow the key,
    // or the two would disagree.
    if (dmApi->ConfigKRV)
        dmApi->ConfigKRV->Authorization->SetPassword(value);
    RenewSessionChannel();
}

// ---- login ------------------------------------------------------------------------------------------------

TfmSecChangeLogin::TfmSecChangeLogin(QWidget* parent)
    : TSecChangeDialog({QStringLiteral("fmSecChangeLogin"), QStringLiteral("Изменение логина пользователя"),
                        QStringLiteral("Логин служит для входа в эту программу и в другую клиентскую программу "
                                       "системы"),
                        QStringLiteral("Новый логин: *"), QStringLiteral("Повторите логин: *"),
                        QStringLiteral("edtLogin"), QStringLiteral("edtReLogin"), QStringLiteral("Сохранить"),
                        false},
                       parent)
{
}

QString TfmSecChangeLogin::EmptyMessage() const
{
    return userdlg::Lang(QStringLiteral("message391"));
}

QString TfmSecChangeLogin::MismatchMessage() const
{
    return userdlg::Lang(QStringLiteral("message392"));
}

TOneCommand TfmSecChangeLogin::Command(const QString& value, bool own) const
{
    // Follows the same split as the password command, with "new_login" as the parameter.
    return own ? MakeCommand(QStringLiteral("Изменение логина"), QStringLiteral("change_login"), kSecurity,
                             QStringLiteral("new_login"), value, uid, true)
               : MakeCommand(QStringLiteral("Смена логина субдилеру"), QStringLiteral("sub_change_login"), kSubdealer,
                             QStringLiteral("new_login"), value, uid, false);
}

void TfmSecChangeLogin::OwnChangeDone(const QString& value)
{
    // Same order as after a password change: key, configuration, then the channel that is built
    // from them.
    SessionKey().SetLogin(value);
    if (dmApi->ConfigKRV)
        dmApi->ConfigKRV->Authorization->SetLogin(value);
    RenewSessionChannel();
}

// ---- payment password -------------------------------------------------------------------------------------

TfmSecChangePayPassword::TfmSecChangePayPassword(QWidget* parent)
    : TSecChangeDialog({QStringLiteral("fmSecChangePayPassword"), QStringLiteral("Смена платежного пароля"),
                        QStringLiteral("Платежный пароль используется \nдля подтверждения финансовых операций"),
                        QStringLiteral("Новый платежный пароль: *"), QStringLiteral("Повторите еще раз: *"),
                        QStringLiteral("edtPassword"), QStringLiteral("edtRePassword"),
                        QStringLiteral("Изменить платежный пароль"), true},
                       parent)
{
}

QString TfmSecChangePayPassword::EmptyMessage() const
{
    return userdlg::Lang(QStringLiteral("message395"));
}

QString TfmSecChangePayPassword::MismatchMessage() const
{
    return userdlg::Lang(QStringLiteral("message396"));
}

TOneCommand TfmSecChangePayPassword::Command(const QString& value, bool own) const
{
    // Title and parameter name are shared, while the command and the script both depend on `own`
    // and have to change together. OwnChangeDone is not overridden for this dialog, so an accepted
    // change leaves the key and the channel alone.
    return MakeCommand(QStringLiteral("Смена платежного пароля"),
                       own ? QStringLiteral("change_pay_password") : QStringLiteral("sub_change_pay_password"),
                       own ? kSecurity : kSubdealer, QStringLiteral("new_password"), value, uid, own);
}

/*
 * Edits a user's access to the web cabinet: whether it is allowed, the phone and e-mail, the kind
 * of authorization and two passwords. Load fills the controls from the server, and SaveClick
 * checks the passwords against their repeats and sends the whole set in one command. Two rules
 * shape the window in between. ApplyAccess enables or disables what is inside the groups according
 * to chkAccess, and ApplyAuthKind shows either the certificate group or the two password groups.
 * Both read the controls directly and keep no state of their own, so they have to be called after
 * code changes those controls.
 */
#include "access/rights/SecWeb.h"

#include "access/rights/RightsCommon.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/FieldRefusal.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/RequiredInput.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace rights;

namespace {

// Masks what is typed; both passwords and their repeats are made here.
QLineEdit* secret(QWidget* parent, const char* name)
{
    auto* edit = Named<QLineEdit>(parent, name);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// The fields arrive with the dialog as their parent and move into the group. That way they are
// hidden together with it and ApplyAccess finds them among its children.
QGroupBox* passwordGroup(QWidget* parent, const char* name, const QString& title, const QString& label,
                         QLineEdit* password, QLineEdit* repeat)
{
    auto* group = Named<QGroupBox>(parent, name, title);
    auto* form = new QFormLayout(group);
    password->setParent(group);
    repeat->setParent(group);
    form->addRow(label, password);
    form->addRow(QStringLiteral("Повтор:"), repeat);
    return group;
}

} // namespace

TfmSecWeb::TfmSecWeb(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSecWeb"));
    setWindowTitle(QStringLiteral("Доступ к Web-кабинету"));
    auto* header = CreateHeaderBand(
        QStringLiteral("Доступ в Web-кабинет открывается под вашей собственной учётной записью.\n"
                       "Web-кабинет защищён слабее, чем программа, поэтому используйте сложные пароли.\n"
                       "Авторизация по паролю и платежному паролю открывает и доступ к мобильным приложениям."),
        this);
    header->setWordWrap(true);
    chkAccess = Named<QCheckBox>(this, "chkAccess", QStringLiteral("Разрешить доступ в Web-кабинет"));

    grpLogin = Named<QGroupBox>(this, "grpLogin", QStringLiteral("Данные для входа"));
    edtPhone = Named<QLineEdit>(grpLogin, "edtPhone");
    SetPhoneInput(edtPhone);
    edtEmail = Named<QLineEdit>(grpLogin, "edtEmail");
    auto* loginForm = new QFormLayout(grpLogin);
    auto* phone = new QHBoxLayout;
    phone->addWidget(new QLabel(QStringLiteral("+"), grpLogin));
    phone->addWidget(edtPhone, 1);
    loginForm->addRow(QStringLiteral("Номер телефона:"), phone);
    loginForm->addRow(QStringLiteral("Адрес электронной почты:"), edtEmail);

    grpAuth = Named<QGroupBox>(this, "grpAuth", QStringLiteral("Тип авторизации"));
    rbCertificate = Named<QRadioButton>(grpAuth, "rbCertificate", QStringLiteral("По сертификату"));
    rbPassword = Named<QRadioButton>(grpAuth, "rbPassword", QStringLiteral("По паролю и платежному паролю"));
    auto* authLayout = new QVBoxLayout(grpAuth);
    authLayout->addWidget(rbCertificate);
    authLayout->addWidget(rbPassword);
    // The toggled connection is made further down, so this choice does not yet arrange the groups;
    // the constructor calls ApplyAuthKind itself.
    rbPassword->setChecked(true);
    rbCertificate->setEnabled(false);

    grpCertificate = Named<QGroupBox>(this, "grpCertificate", QStringLiteral("Сертификат для авторизации"));
    auto* certLayout = new QVBoxLayout(grpCertificate);
    certLayout->addWidget(
        new QLabel(QStringLiteral("Сертификат будет отправлен на адрес указанной электронной почты."), grpCertificate));
    edtPassword = secret(this, "edtPassword");
    edtPasswordRepeat = secret(this, "edtPasswordRepeat");
    grpPassword = passwordGroup(this, "grpPassword", QStringLiteral("Пароль для входа"), QStringLiteral("Пароль:"),
                                edtPassword, edtPasswordRepeat);
    edtPayPassword = secret(this, "edtPayPassword");
    edtPayPasswordRepeat = secret(this, "edtPayPasswordRepeat");
    grpPayPassword = passwordGroup(this, "grpPayPassword", QStringLiteral("Платежный пароль"),
                                   QStringLiteral("Платежный пароль:"), edtPayPassword, edtPayPasswordRepeat);

    btnSave = Named<QPushButton>(this, "btnSave", QStringLiteral("Сохранить"));
    btnCancel = Named<QPushButton>(this, "btnCancel", QStringLiteral("Отмена"));
    auto* layout = new QVBoxLayout(this);
    // The window follows its layout's size hint, so it shrinks and grows as ApplyAuthKind hides
    // and shows groups, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(header);
    layout->addWidget(chkAccess);
    for (QGroupBox* g : {grpLogin, grpAuth, grpCertificate, grpPassword, grpPayPassword})
        layout->addWidget(g);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    // clicked reports the user's clicks but not setChecked, which is why Load calls ApplyAccess
    // after setting the box.
    connect(chkAccess, &QCheckBox::clicked, this, [this] { ApplyAccess(); });
    // The two radio buttons share a parent and exclude each other, so a change of either choice
    // toggles this one and a single connection is enough.
    connect(rbCertificate, &QRadioButton::toggled, this, [this] { ApplyAuthKind(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { GuardedAction([this] { SaveClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    ApplyAuthKind();
    // The rule on the groups' controls holds from the start, access being off.
    ApplyAccess();
    rbCertificate->setEnabled(false);
    if (dmApi)
        dmApi->SetFormLang(this);
}

bool TfmSecWeb::Execute()
{
    return ExecModal(*this) == QDialog::Accepted;
}

// A failed request returns before any control is touched, so the window keeps the values it had.
// The passwords are not filled in from the answer; their fields stay as they are.
void TfmSecWeb::Load()
{
    IResultCMDPtr res;
    if (!Send(QStringLiteral("Получение настроек доступа к Web-кабинету"), QStringLiteral("getparams_cabinet_access"),
              kSecurityScript, Params(), 2, res))
        return;
    // Only "1" grants access; an empty or unknown value counts as off.
    chkAccess->setChecked(res->GetAnswerValue(QStringLiteral("is_access")) == QLatin1String("1"));
    ApplyAccess();
    edtPhone->setText(res->GetAnswerValue(QStringLiteral("mobilenumber")));
    edtEmail->setText(res->GetAnswerValue(QStringLiteral("email")));
    // "crt" selects the certificate, and any other value, an empty one included, falls back to the
    // password.
    if (res->GetAnswerValue(QStringLiteral("typeauth")) == QLatin1String("crt"))
        rbCertificate->setChecked(true);
    else
        rbPassword->setChecked(true);
    // toggled is not emitted when the type read is the one already chosen, so the groups are
    // arranged here in any case.
    ApplyAuthKind();
}

// Works on the controls inside the groups, nested ones and labels included, and not on the groups
// themselves. chkAccess and the two buttons lie outside the groups, so access can still be
// switched on and saved.
void TfmSecWeb::ApplyAccess()
{
    const bool on = chkAccess->isChecked();
    for (QGroupBox* g : {grpLogin, grpAuth, grpCertificate, grpPassword, grpPayPassword})
        for (QWidget* w : g->findChildren<QWidget*>())
            w->setEnabled(on);
}

// Certificate and password groups are never shown together: one flag drives the first and its
// negation the other two.
void TfmSecWeb::ApplyAuthKind()
{
    const bool certificate = rbCertificate->isChecked();
    grpCertificate->setVisible(certificate);
    grpPassword->setVisible(!certificate);
    grpPayPassword->setVisible(!certificate);
    adjustSize();
}

void TfmSecWeb::SaveClick()
{
    // A password is set only as typed twice the same.
    const std::tuple<QLineEdit*, QLineEdit*, QString> pairs[] = {
        {edtPassword, edtPasswordRepeat, QStringLiteral("Пароль для входа")},
        {edtPayPassword, edtPayPasswordRepeat, QStringLiteral("Платежный пароль")}};
    // The first pair that differs stops the save before anything is sent. Two empty fields count
    // as equal, so a password left blank passes and goes out as an empty string.
    for (const auto& [password, repeat, field] : pairs)
        if (password->text() != repeat->text()) {
            RefuseTypedField(repeat, QStringLiteral("Пароль и его повтор не совпадают: ") + field);
            return;
        }
    IResultCMDPtr res;
    // The fields go out together whatever the switch says: with access off is_access is "0" and
    // the rest is still sent. The type is written as "crt" or "email_paypass", and Load recognizes
    // the first of them.
    if (!Send(QStringLiteral("Установка настроек доступа к Web-кабинету"), QStringLiteral("setparams_cabinet_access"),
              kSecurityScript,
              Params({{QStringLiteral("is_access"), chkAccess->isChecked() ? QStringLiteral("1") : QStringLiteral("0")},
                      {QStringLiteral("mobilenumber"), edtPhone->text()},
                      {QStringLiteral("email"), edtEmail->text()},
                      {QStringLiteral("typeauth"),
                       rbCertificate->isChecked() ? QStringLiteral("crt") : QStringLiteral("email_paypass")},
                      {QStringLiteral("cabinet_password"), edtPassword->text()},
                      {QStringLiteral("pay_password"), edtPayPassword->text()}}),
              2, res))
        return;
    // Saving does not close the window, so the user can go on changing the settings and save
    // again.
    ShowInfo(res->GetResult_text());
}

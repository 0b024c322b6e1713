/*
 * Sends one command that allows or forbids a class of operations, under a login and password typed
 * for this request. The constructor fills the lists with captions and the codes behind them;
 * SendClick checks the input, takes a transaction mark from the session, mixes it into the
 * password digest and sends everything in a single call. The same mark has to go into the digest
 * and into the call. After a success the dialog stays open.
 */
#include "access/rights/AdmSuperCMD.h"

#include "access/rights/RightsCommon.h"
#include "core/channel/CMD.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "platform/Codepage.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/FieldRefusal.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/RequiredInput.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace rights;

TfmAdmSuperCMD::TfmAdmSuperCMD(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAdmSuperCMD"));
    setWindowTitle(QStringLiteral("Суперпользовательские команды"));
    edtLogin = Named<QLineEdit>(this, "edtLogin");
    edtPassword = Named<QLineEdit>(this, "edtPassword");
    edtPassword->setEchoMode(QLineEdit::Password);
    grpCmd = Named<QListWidget>(this, "grpCmd");
    grpCmd->addItem(QStringLiteral("Блокировка"));
    // The list has a single command, selected from the start; SendClick still checks the
    // selection, since it reads currentRow.
    grpCmd->setCurrentRow(0);
    grpCmd->setFixedHeight(44);
    cbBlockOperation = Named<QComboBox>(this, "cbBlockOperation");
    // Left is the caption the user sees, right the code that goes out as the operation. The
    // captions are UTF-8 literals, hence fromUtf8 below.
    const std::pair<const char*, const char*> operations[] = {
        {"Работа процессинга", "activity"},
        {"Авторизация пользователей", "autorize"},
        {"Прием платежей в адрес операторов Ulvenor", "ulvenor_operators"},
        {"Финансовые операции", "fin"},
        {"Регистрация в программе", "register"},
        {"Терминальные платежи", "terminal"}};
    for (const auto& [caption, value] : operations)
        ComboAddItem(cbBlockOperation, QString::fromUtf8(caption), QLatin1String(value));
    // A combo box selects its first item as soon as one is added. Clearing that makes the user
    // choose the operation, and likewise the state below, instead of sending a preset one.
    cbBlockOperation->setCurrentIndex(-1);
    cbBlockStatus = Named<QComboBox>(this, "cbBlockStatus");
    ComboAddItem(cbBlockStatus, QStringLiteral("Разрешить"), QStringLiteral("1"));
    ComboAddItem(cbBlockStatus, QStringLiteral("Запретить"), QStringLiteral("0"));
    cbBlockStatus->setCurrentIndex(-1);
    btnSend = Named<QPushButton>(this, "btnSend", QStringLiteral("Послать команду"));
    btnCancel = Named<QPushButton>(this, "btnCancel", QStringLiteral("Отмена"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    AddRequiredRow(form, QStringLiteral("Суперлогин:"), edtLogin);
    AddRequiredRow(form, QStringLiteral("Суперпароль:"), edtPassword);
    form->addRow(QStringLiteral(" Команда "), grpCmd);
    AddRequiredRow(form, QStringLiteral("Операция:"), cbBlockOperation);
    AddRequiredRow(form, QStringLiteral("Выполнение операции:"), cbBlockStatus);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSend);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    resize(460, 260);
    connect(btnSend, &QPushButton::clicked, this, [this] { GuardedAction([this] { SendClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    if (dmApi)
        dmApi->SetFormLang(this);
}

bool TfmAdmSuperCMD::Execute()
{
    return ExecModal(*this) == QDialog::Accepted;
}

void TfmAdmSuperCMD::SendClick()
{
    if (!RequiredFilled(this))
        return;
    if (grpCmd->currentRow() < 0) {
        RefuseTypedField(grpCmd, Msg("message621"));
        return;
    }
    // Checked before the mark is asked for, because both the mark and the sending go through
    // dmApi.
    if (!dmApi || !dmApi->CMD()) {
        ShowError(NoSessionText());
        return;
    }
    // The super credentials travel in this one request only: the session's key keeps the user's own, so no
    // request made meanwhile (a background worker's) can go out under the super login.
    const QString mark = dmApi->CMD()->GetExtTransact();
    // MD5 over the password's Windows-1251 bytes followed directly by those of the mark, written
    // as hex digits. The code page and the order are part of the result: UTF-8 bytes of a Cyrillic
    // password, or the mark put first, would give another digest.
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(Cp1251::fromUnicodeLossy(edtPassword->text()) + Cp1251::fromUnicodeLossy(mark),
                                 QCryptographicHash::Md5)
            .toHex());
    // The active value comes from the second list: "1" allows the operation, "0" forbids it.
    IHybridArrayPtr params = Params({{QStringLiteral("superuser"), QStringLiteral("1")},
                                     {QStringLiteral("operation"), ComboGetValue(cbBlockOperation)},
                                     {QStringLiteral("active"), ComboGetValue(cbBlockStatus)},
                                     {QStringLiteral("login"), edtLogin->text()},
                                     {QStringLiteral("password"), hash}});
    IResultCMDPtr res;
    QString err;
    // The mark is passed along because the digest in the parameters was made with it; asking for a
    // fresh one here would part the two. A call that returns true but leaves res empty counts as a
    // failure too.
    if (!dmApi->SendCMDUI(Msg("message650"), QStringLiteral("super_block"), kAdminScript, params, 2, 100, res, err,
                          nullptr, true, mark, false, false, true)
        || !res) {
        ShowError(err);
        return;
    }
    ShowMessage(res->GetResult_text(), TMsgDlgType::mtInformation);
    // The work is done, so the cancel button gets another caption and the focus; pressing it still
    // ends the dialog as rejected.
    btnCancel->setText(Msg("message624"));
    btnCancel->setFocus();
}

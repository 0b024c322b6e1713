/*
 * Builds a modal form that moves money between two of the user's accounts and sends it as the
 * "transfer_zenk" command. The constructor lays out the fields and fills both account lists;
 * pressing the pay button reads them through TransferFields and sends them. One particular answer
 * code leads to a question and, on consent, a second sending of the same fields with an extra
 * flag. The dialog closes as accepted only on result 0, and ShowPayZenk passes that on as true.
 */
#include "accounts/zenks/PayZenk.h"

#include "accounts/payments/PaymentKit.h"
#include "core/Abort.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/AccountCurrencyLabel.h"
#include "shell/dialogs/RequiredInput.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmPayZenk::TfmPayZenk(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmPayZenk"));
    setWindowTitle(QStringLiteral("Перевод по своим счетам"));

    lblHeader = NewDialogHeader(QStringLiteral("Перевод по своим счетам"), this);
    lblNote = new QLabel(
        QStringLiteral("Перевод по своим счетам позволяет перевести средства с одного своего счета на другой. При "
                       "этом, если валюты счетов отличаются, сумма может быть автоматически сконвертирована в "
                       "валюту пополняемого счета, если в настройках программы у Вас включена автоматическая "
                       "конвертация валют."),
        this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->setWordWrap(true);

    cbZenkFrom = new QComboBox(this);
    cbZenkFrom->setObjectName(QStringLiteral("cbZenkFrom"));
    cbZenkFrom->setMinimumWidth(360);
    cbZenkTo = new QComboBox(this);
    cbZenkTo->setObjectName(QStringLiteral("cbZenkTo"));
    edtSumm = NewTransferSum(this, "edtSumm");
    lblCurr = new QLabel(this);
    lblCurr->setObjectName(QStringLiteral("lblCurr"));
    lblCurr->setMinimumWidth(30);

    btnPay = new QPushButton(QStringLiteral("Перевести"), this);
    btnPay->setObjectName(QStringLiteral("btnPay"));
    btnPay->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Without auto-default this button does not become the default when it gets the focus, so
    // Enter stays with btnPay.
    btnCancel->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Счет, с которого переводите средства:"), cbZenkFrom);
    MarkRequired(cbZenkFrom);
    form->addRow(QStringLiteral("Счет, на который переводите средства:"), cbZenkTo);
    MarkRequired(cbZenkTo);
    auto* sum = new QHBoxLayout;
    sum->addWidget(edtSumm);
    sum->addWidget(lblCurr);
    sum->addStretch();
    form->addRow(QStringLiteral("Сумма перевода:"), sum);
    MarkRequired(sum);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnPay);
    buttons->addWidget(btnCancel);
    auto* root = new QVBoxLayout(this);
    root->addWidget(lblHeader);
    root->addWidget(lblNote);
    root->addLayout(form);
    root->addLayout(buttons);

    connect(btnPay, &QPushButton::clicked, this, &TfmPayZenk::btnPayClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The currency label is tied to the source account before the lists are filled. A null dmApi
    // only skips the translation here, while btnPayClick does nothing without it.
    BindAccountCurrencyLabel(cbZenkFrom, lblCurr);
    if (dmApi)
        dmApi->SetFormLang(this);
    LoadOwnAccounts(cbZenkFrom);
    LoadOwnAccounts(cbZenkTo);
}

// Accounts go out as the item data of the combo boxes, not as the visible text; a combo box with
// no current item gives an empty string. The amount is read from the field itself, so btnPayClick
// calls Take on it first.
uCMD_::TFormFields TfmPayZenk::TransferFields(bool accessDeposit) const
{
    uCMD_::TFormFields fields;
    fields.AddFormField(QStringLiteral("zenk_from"), cbZenkFrom->currentData().toString());
    fields.AddFormField(QStringLiteral("zenk_to"), cbZenkTo->currentData().toString());
    fields.AddFormField(QStringLiteral("summ"), edtSumm->Wire());
    fields.AddFormField(QStringLiteral("auto_rate"), AutoRateText());
    if (accessDeposit)
        fields.AddFormField(QStringLiteral("access_deposit"), QStringLiteral("1"));
    return fields;
}

// Stops without sending when there is no command channel, the amount is not taken or a required
// field is empty. A null answer also ends it quietly, with the dialog left open.
void TfmPayZenk::btnPayClick()
{
    QString sum;
    if (!dmApi || !dmApi->GetCMD_() || !edtSumm->Take(sum))
        return;
    uCMD_::TResultCMDPtr res;
    try {
        if (!RequiredFilled(this))
            return;
        res = dmApi->GetCMD_()->SendCMD(TransferFields(false), QStringLiteral("transfer_zenk"), false);
        // The first sending goes without "access_deposit". On 1025 and a confirmed question the
        // second answer replaces the first in res; when the user declines, res still holds 1025,
        // so its text is shown below and the dialog stays open.
        if (res && res->result == kConfirmDeposit
            && ShowConfirm(dmApi->LangMsg.GetMessage(QStringLiteral("message245"))) == 1)
            res = dmApi->GetCMD_()->SendCMD(TransferFields(true), QStringLiteral("transfer_zenk"), false);
    } catch (const EAbort&) {
        return;  // the failure is shown; the input stays
    }
    if (!res)
        return;
    ShowInfo(res->result_text);
    if (res->result == 0)
        accept();
}

bool ShowPayZenk(QWidget* parent)
{
    TfmPayZenk dialog(parent);
    return ExecModal(dialog) == QDialog::Accepted;
}

/*
 * Builds the form for a transfer to a messenger number and hands the entered values to the shared
 * transfer dialog, which holds the account list and the protection controls. The button first
 * checks the required rows, then passes the amount field and the command name to SendTransfer.
 * PayFields is the override through which the base class can ask this form for its fields.
 */
#include "accounts/payments/OpPayUin.h"

#include "accounts/payments/PaymentKit.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/AccountCurrencyLabel.h"
#include "shell/dialogs/RequiredInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TfmOpPayUin::TfmOpPayUin(QWidget* parent)
    : TTransferDialog("fmOpPayUin", QStringLiteral("Прямой платеж на UIN"), QStringLiteral("Перевод в Mirvex"), parent)
{
    edtUin = new QLineEdit(this);
    edtUin->setObjectName(QStringLiteral("edtUin"));
    edtSum = NewTransferSum(this, "edtSum");
    mComment = new QPlainTextEdit(this);
    mComment->setObjectName(QStringLiteral("mComment"));
    mComment->setFixedHeight(60);

    // The base class makes the protection controls; the code button and the days field are kept
    // here as well, so both can be reached through this dialog's own members.
    const TProtectDeal& protect = AddProtect(QStringLiteral("Код протекции"), QStringLiteral("Срок протекции"), 255,
                                             "btnProtectGenCode", "edtProtectDay");
    btnProtectGenCode = protect.generate;
    edtProtectDay = protect.days;

    btnOk = NewConfirmButton(this, "btnOk", QStringLiteral("Перевести"));

    auto* form = new QFormLayout;
    auto* account = new QHBoxLayout;
    // cbZenk and lblCurr come from the base class and are just placed here.
    account->addWidget(cbZenk, 1);
    account->addWidget(lblCurr);
    form->addRow(QStringLiteral("Счет, с которого\nпереводите средства"), account);
    MarkRequired(account);
    form->addRow(QStringLiteral("Номер получателя\n(UIN, SN, JID)"), edtUin);
    MarkRequired(edtUin);
    auto* sum = new QHBoxLayout;
    sum->addWidget(edtSum);
    sum->addStretch();
    form->addRow(QStringLiteral("Сумма перевода"), sum);
    MarkRequired(sum);
    // This row is not marked as required, unlike the account, recipient and sum rows above.
    form->addRow(QStringLiteral("Комментарий"), mComment);

    connect(btnOk, &QPushButton::clicked, this, &TfmOpPayUin::btnOkClick);
    LayOut(form, btnOk);
}

uCMD_::TFormFields TfmOpPayUin::PayFields() const
{
    // The recipient is sent as typed, without trimming, and the sum as the field's Wire text
    // rather than its displayed text.
    return Fields(QStringLiteral("uin"), edtUin->text(), edtSum->Wire(), mComment->toPlainText());
}

void TfmOpPayUin::btnOkClick()
{
    // An unfilled required row ends the click before anything is sent, and the dialog stays open
    // with its input.
    if (!RequiredFilled(this))
        return;
    SendTransfer(edtSum, QStringLiteral("pay_uin"));
}

bool ShowOpPayUin(QWidget* parent)
{
    TfmOpPayUin dialog(parent);
    // The dialog lives on the stack, so it must be run modally before this function returns; any
    // result but Accepted gives false.
    return ExecModal(dialog) == QDialog::Accepted;
}

#include "accounts/payments/OpPayUin.h"

#include "accounts/payments/PaymentKit.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/AccountCurrencyLabel.h"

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

TfmOpPayUin::TfmOpPayUin(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmOpPayUin"));
    setWindowTitle(QStringLiteral("Прямой платеж на UIN"));

    lblHeader = NewDialogHeader(QStringLiteral("Перевод в Mirvex"), this);

    cbZenk = NewOwnAccountBox(this);
    lblCurr = NewCurrencyLabel(this);

    edtUin = new QLineEdit(this);
    edtUin->setObjectName(QStringLiteral("edtUin"));
    edtSum = NewTransferSum(this, "edtSum");
    mComment = new QPlainTextEdit(this);
    mComment->setObjectName(QStringLiteral("mComment"));
    mComment->setFixedHeight(60);

    FProtect = NewProtectDeal(this, QStringLiteral("Код протекции"), QStringLiteral("Срок протекции"), 255,
                              "btnProtectGenCode", "edtProtectDay");
    chkProtect = FProtect.check;
    gbProtect = FProtect.box;
    edtProtectCode = FProtect.code;
    btnProtectGenCode = FProtect.generate;
    edtProtectDay = FProtect.days;

    btnOk = NewConfirmButton(this, "btnOk", QStringLiteral("Перевести"));
    btnClose = NewCloseButton(this);

    auto* form = new QFormLayout;
    auto* account = new QHBoxLayout;
    account->addWidget(cbZenk, 1);
    account->addWidget(lblCurr);
    form->addRow(QStringLiteral("Счет, с которого\nпереводите средства*"), account);
    form->addRow(QStringLiteral("Номер получателя\n(UIN, SN, JID)*"), edtUin);
    auto* sum = new QHBoxLayout;
    sum->addWidget(edtSum);
    sum->addStretch();
    form->addRow(QStringLiteral("Сумма перевода*"), sum);
    form->addRow(QStringLiteral("Комментарий"), mComment);

    connect(btnOk, &QPushButton::clicked, this, &TfmOpPayUin::btnOkClick);
    LayOutTransferDialog(this, lblHeader, form, FProtect, btnOk, btnClose, cbZenk, lblCurr);
}

uCMD_::TFormFields TfmOpPayUin::PayFields() const
{
    return TransferFields(cbZenk->currentData().toString(), QStringLiteral("uin"), edtUin->text(), edtSum->Wire(),
                          mComment->toPlainText(), FProtect);
}

void TfmOpPayUin::btnOkClick()
{
    if (!TransferInputReads(edtSum, FProtect))
        return;
    SendTransferAndClose(this, PayFields(), QStringLiteral("pay_uin"));
}

bool ShowOpPayUin(QWidget* parent)
{
    TfmOpPayUin dialog(parent);
    return ExecModal(dialog) == QDialog::Accepted;
}

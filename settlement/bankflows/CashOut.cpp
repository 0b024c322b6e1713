/*
 * Runs the form that pays cash out of a subdealer's account. Typing an account leads to LookUp,
 * which stores the owner's ID in FOwner; CheckInput refuses to go on without it, and PayoutFields
 * sends it along with the typed values. btnOkClick ties these together: check, send, then close or
 * reset for the next payout. FOwner is the state shared between the lookup and the payout, so
 * whatever changes the account has to keep it in step.
 */
#include "settlement/bankflows/CashOut.h"

#include "core/Abort.h"
#include "core/local/ConfigKRV.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "core/text/AmountFormat.h"
#include "core/text/TextUtils.h"
#include "platform/Currency.h"
#include "settlement/bankflows/BankEntryForm.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/FieldRefusal.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/OrderInput.h"
#include "shell/dialogs/RequiredInput.h"
#include "shell/dialogs/SubdealerIdEdit.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

TfmCashOut::TfmCashOut(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmCashOut"));
    setWindowTitle(QStringLiteral("Выдача наличных средств субдилера"));
    auto* root = new QVBoxLayout(this);
    root->addWidget(CreateHeaderBand(QStringLiteral("Выдача наличных средств"), this));
    auto* form = new QFormLayout;
    auto* zenk = new QHBoxLayout;
    edtZenk = new TSubdealerIdEdit(this, kZenkLength);
    edtZenk->setObjectName(QStringLiteral("edtZenk"));
    btnLookUp = new QToolButton(this);
    btnLookUp->setObjectName(QStringLiteral("btnLookUp"));
    btnLookUp->setText(QStringLiteral("..."));
    zenk->addWidget(edtZenk, 1);
    zenk->addWidget(btnLookUp);
    form->addRow(QStringLiteral("Счет субдилера:"), zenk);
    MarkRequired(zenk);
    lblOwner = new QLabel(QStringLiteral("<Выберите счет>"), this);
    lblOwner->setObjectName(QStringLiteral("lblOwner"));
    lblOwner->setTextFormat(Qt::PlainText);
    form->addRow(QString(), lblOwner);
    edtSum = bankentry::NewAmount(this, "edtSum", QStringLiteral("Сумма списания"));
    form->addRow(QStringLiteral("Сумма списания:"), edtSum);
    MarkRequired(edtSum);
    memReason = bankentry::NewMemo(this, "memReason");
    memReason->setPlainText(QStringLiteral("Выдача наличных средств с субдилерского счета"));
    form->addRow(QStringLiteral("Основание списания:"), memReason);
    edtSerial = bankentry::AddRequiredLine(form, this, "edtSerial", QStringLiteral("Серийный номер чековой книжки:"));
    // A page number is digits.
    edtPage = NewAmountField(this, "edtPage", QStringLiteral("Номер листка чековой книжки"), TAmountField::TKind::Code);
    edtPage->SetOptional(true);
    form->addRow(QStringLiteral("Номер листка чековой книжки:"), edtPage);
    MarkRequired(edtPage);
    edtSymbol = bankentry::AddRequiredLine(form, this, "edtSymbol", QStringLiteral("Кассовый символ:"));
    root->addLayout(form);
    const bankentry::TButtons buttons =
        bankentry::AddButtons(this, root, QStringLiteral("Списать средства"), QStringLiteral("Отмена"));
    chkClose = buttons.close;
    btnOk = buttons.ok;
    btnCancel = buttons.cancel;
    // The owner is asked once the account is whole, or when the typing pauses, not for every digit on the way.
    FLookUpPause = new QTimer(this);
    FLookUpPause->setSingleShot(true);
    FLookUpPause->setInterval(kLookUpPauseMs);
    connect(FLookUpPause, &QTimer::timeout, this, [this] { GuardedAction([this] { LookUp(); }); });
    // The timer is stopped first, so a lookup pending from an earlier keystroke cannot run after
    // this one. With 1 to 19 characters the stored owner is dropped at once, so a payout cannot
    // carry the owner of the previous account during the pause, and the 600 ms start again. A full
    // or empty field goes straight to LookUp. Changes made by code, such as the clear() after a
    // payout, arrive here too.
    connect(edtZenk, &QLineEdit::textChanged, this, [this](const QString& text) {
        FLookUpPause->stop();
        if (!text.isEmpty() && text.size() < kZenkLength) {
            FOwner.clear();
            FLookUpPause->start();
            return;
        }
        GuardedAction([this] { LookUp(); });
    });
    connect(btnLookUp, &QToolButton::clicked, this, [this] { GuardedAction([this] { LookUp(); }); });
    connect(btnOk, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnOkClick(); }); });
    if (dmApi)
        dmApi->SetFormLang(this);
}

bool TfmCashOut::Execute()
{
    return ExecModal(*this) == QDialog::Accepted;
}

QString TfmCashOut::CashDeskZenk()
{
    // Without a loaded configuration the built-in default account is used.
    return dmApi && dmApi->ConfigKRV ? dmApi->ConfigKRV->Main->CashDeskZenk() : TMainOpt::DefaultCashDeskZenk;
}

void TfmCashOut::LookUp()
{
    if (edtZenk->text().isEmpty()) {
        ShowMessage(LangMessage(QStringLiteral("message429")), TMsgDlgType::mtInformation, edtZenk);
        return;
    }
    // Cleared before the request, so a missing channel, a failure or a refusal leaves no owner and
    // CheckInput will not let the payout through.
    FOwner.clear();
    if (!dmApi || !dmApi->GetCMD_())
        return;
    // The "id" sent is that of the current user; the "id" in the answer is the account owner's,
    // and that one is kept.
    const QString me = dmApi->UserKey ? dmApi->UserKey->GetID() : QString();
    const uCMD_::TResultCMDPtr answer = dmApi->GetCMD_()->SendCMD(
        {{QStringLiteral("zenk"), edtZenk->text()}, {QStringLiteral("id"), me}}, QStringLiteral("get_corr_name"), false);
    if (answer->status == 2 && answer->result == 0) {
        FOwner = answer->GetAnswerValue(QStringLiteral("id"));
        lblOwner->setText(answer->GetAnswerValue(QStringLiteral("name")));
        return;
    }
    ShowMessage(QStringLiteral("Все плохо....(") + answer->result_text + u')', TMsgDlgType::mtInformation);
}

// Stops at the first problem, so the user deals with one at a time. The owner comes first, because
// a filled account field proves nothing until its lookup has succeeded.
bool TfmCashOut::CheckInput()
{
    if (FOwner.isEmpty()) {
        RefuseTypedField(edtZenk, QStringLiteral("Необходимо указать счет для списывания !"));
        return false;
    }
    // The fields marked required are checked before the money moves.
    if (!RequiredFilled(this) || !bankentry::AmountReads(edtSum))
        return false;
    const std::optional<Decimal> amount = edtSum->Value();
    // An amount that gives no value is refused like zero or a negative one; 0 fails and 0.01
    // passes.
    if (!amount || *amount <= Decimal()) {
        RefuseTypedField(edtSum, QStringLiteral("Укажите сумму списания больше нуля"));
        return false;
    }
    // Take is called for its verdict here; the text it returns is dropped, since PayoutFields
    // reads the page through Wire().
    QString page;
    return edtPage->Take(page);
}

// Reads the widgets as they stand, so it belongs right after a successful CheckInput. "zenk" is
// the account debited, "uid" its owner and "zenk_self" the cash desk's account.
uCMD_::TFormFields TfmCashOut::PayoutFields() const
{
    return {{QStringLiteral("zenk"), edtZenk->text()},
            {QStringLiteral("sum"), edtSum->Wire()},
            {QStringLiteral("description"), memReason->toPlainText()},
            {QStringLiteral("uid"), FOwner},
            {QStringLiteral("serial_number_checkbook"), edtSerial->text()},
            {QStringLiteral("page_number_checkbook"), edtPage->Wire()},
            {QStringLiteral("symbol"), edtSymbol->text()},
            {QStringLiteral("zenk_self"), CashDeskZenk()}};
}

void TfmCashOut::btnOkClick()
{
    if (!CheckInput())
        return;
    // Without an answer the method ends here, before any field is reset, so the user can correct
    // the form and try again.
    const uCMD_::TResultCMDPtr answer = SendOrder(PayoutFields(), QStringLiteral("sub_pay_corr"));
    if (!answer)
        return;
    ShowMessage(answer->result_text, TMsgDlgType::mtInformation);
    if (chkClose->isChecked()) {
        accept();
        return;
    }
    // Just the account, owner label and sum are reset; the reason, checkbook serial, page and
    // symbol stay for the next payout. The sum is written with the local decimal separator, and as
    // it is zero CheckInput demands a new one.
    edtZenk->clear();
    lblOwner->setText(u'<' + LangMessage(QStringLiteral("message430")) + u'>');
    edtSum->setText(QStringLiteral("0") + DecimalSeparator() + QStringLiteral("00"));
}

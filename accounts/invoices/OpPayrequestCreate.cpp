/*
 * Runs the two modal invoice dialogs: one issues a new invoice or shows an existing one, the other
 * pays a received invoice or refuses it. The two Show functions at the end build a dialog on the
 * stack, set its public fields, call Prepare and only then run it, because Prepare picks its mode
 * and its request from those fields. Requests are lists of named text fields; they go through
 * Send, except for the payment itself, which uses SendOrder. An answer carries a text for the user
 * and a table whose row 0 fills the widgets. The dialogs can open each other, and the withDetails
 * flag ends that chain.
 */
#include "accounts/invoices/OpPayrequestCreate.h"

#include "accounts/payments/PaymentKit.h"
#include "core/Abort.h"
#include "core/channel/SessionOlderCmd.h"
#include "core/local/ConfigKRV.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "core/text/AmountFormat.h"
#include "core/text/DateText.h"
#include "core/text/TextUtils.h"
#include "platform/ui/MessageService.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/AccountCurrencyLabel.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/FieldRefusal.h"
#include "shell/dialogs/PickListSupport.h"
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
#include <QStackedWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// Five groups of three digits with fixed blanks between them; the part after the semicolon makes
// the blank the filler for unfilled positions. An empty field therefore still reads as its four
// separators, so its text has to pass through Blankless before it is tested or sent.
const QString kPayerMask = QStringLiteral("999 999 999 999 999; ");

// Sends on the older path; a delivery failure was shown already and gives null.
uCMD_::TResultCMDPtr Send(const uCMD_::TFormFields& fields, const QString& cmd)
{
    // Both handlers end in null, so a caller has one failure test and no std::exception leaves a
    // button handler. They differ in what the user sees: EAbort stays silent here, other
    // exceptions show their text.
    try {
        return SessionOlderCmd().SendCMD(fields, cmd, false);
    } catch (const EAbort&) {
        return nullptr;
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
        return nullptr;
    }
}

// The wire form of a tick; ShowInvoice compares with the same "1" when it reads such fields back.
QString Flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// Takes each "None" out of a server text, so that a missing date becomes empty and not a printed
// word: "None" gives "". The copy is needed because remove() changes the string it is called on.
QString NoNone(const QString& text)
{
    QString s = text;
    return s.remove(QStringLiteral("None"));
}

// "123 456 789 012 345" becomes "123456789012345", and a masked field without digits becomes "",
// which is what the emptiness test in CheckFailed relies on. Only the ordinary blank is removed.
QString Blankless(const QString& text)
{
    QString s = text;
    s.remove(u' ');
    return s;
}

// The message is a language key such as "message203", not the text itself. Only Ok counts as
// consent; any other answer gives false.
bool AskWarning(QWidget* parent, const QString& message)
{
    return ui::messages().showMessage(ui::MessageKind::WarningConfirmation, QStringLiteral("Предупреждение"),
                                      picklists::LangText(message), parent)
           == ui::Answer::Ok;
}

// The text can be selected with the mouse, so that a value such as the invoice number can be
// copied although it is not in an edit field.
QLabel* ValueLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

} // namespace

// Shared by both dialogs and the invoice list. Without consent nothing is sent. The answer's text
// is shown as it comes, without telling success from refusal, and nothing is reloaded or closed
// here: that is left to the calling window.
void RefusePayrequest(QWidget* parent, const QString& num, const QString& question)
{
    if (!AskWarning(parent, question))
        return;
    uCMD_::TResultCMDPtr answer = Send({{QStringLiteral("payrequest_num"), num}}, QStringLiteral("refuse_in_payrequest"));
    if (answer)
        ShowInfo(answer->result_text);
}

// The result has the layout of the input mask, so it can be put straight into the masked payer
// fields. "0" counts as no payer and leaves the field empty.
QString GroupedPayer(const QString& text)
{
    const QString s = text.trimmed();
    if (s.isEmpty() || s == QLatin1String("0"))
        return {};
    // At most five groups are taken, so characters after the fifteenth are dropped. A short text
    // ends early: "1234567" has 7 characters, i runs over 0, 1 and 2, and the result is "123 456
    // 7", because mid() returns what is left for the last group.
    QStringList groups;
    for (int i = 0; i < 5 && i * 3 < s.size(); ++i)
        groups << s.mid(i * 3, 3);
    return groups.join(u' ');
}

// ---- TfmOpPayrequestCreate ----------------------------------------------------------------------

TfmOpPayrequestCreate::TfmOpPayrequestCreate(QWidget* parent) : QDialog(parent)
{
    // Creates the widgets of both modes in one go; Prepare later shows either pnlView or
    // pnlCreate. The input fields above these panels are common to both.
    setObjectName(QStringLiteral("fmOpPayrequestCreate"));
    setWindowTitle(QStringLiteral("Платежное требование (Счет на оплату)"));

    edtSystemNum = new QLineEdit(this);
    edtSystemNum->setObjectName(QStringLiteral("edtSystemNum"));
    auto* gbFirst = new QGroupBox(this);
    cbPosteRestante = new QCheckBox(QStringLiteral("Заказ на  оплату \"До востребования\""), gbFirst);
    cbPosteRestante->setObjectName(QStringLiteral("cbPosteRestante"));
    dDate = NewDateField(gbFirst, "dDate", QStringLiteral("Заказ действителен до"));
    dDate->setCalendarPopup(true);
    // Only a starting value, today plus ten days. It is sent just for a "poste restante" invoice,
    // and viewing replaces it with the invoice's own date.
    dDate->setDate(QDate::currentDate().addDays(10));
    // An invoice without a date shows a blank box in the date's place.
    edtNoDate = new QLineEdit(gbFirst);
    edtNoDate->setObjectName(QStringLiteral("edtNoDate"));
    edtNoDate->setEnabled(false);
    stDate = new QStackedWidget(gbFirst);
    stDate->addWidget(dDate);
    stDate->addWidget(edtNoDate);
    // The stack takes over the date field's policy and is capped at its height, so that the form
    // row does not grow and keeps its size when the blank box is on top.
    stDate->setSizePolicy(dDate->sizePolicy());
    stDate->setMaximumHeight(dDate->sizeHint().height());
    auto* first = new QFormLayout(gbFirst);
    first->addRow(cbPosteRestante);
    first->addRow(QStringLiteral("Заказ действителен до:"), stDate);

    auto* gbInternet = new QGroupBox(QStringLiteral(" Оплата через Интернет "), this);
    edtIdPay = new QLineEdit(gbInternet);
    edtIdPay->setObjectName(QStringLiteral("edtIdPay"));
    edtIdPay->setInputMask(kPayerMask);
    edtZenkPay = new QLineEdit(gbInternet);
    edtZenkPay->setObjectName(QStringLiteral("edtZenkPay"));
    edtZenkPay->setInputMask(kPayerMask);
    auto* internet = new QFormLayout(gbInternet);
    internet->addRow(QStringLiteral("ID плательщика (опционально):"), edtIdPay);
    internet->addRow(QStringLiteral("Счет плательщика (опционально):"), edtZenkPay);

    edtSum = NewAmountField(this, "edtSum", QStringLiteral("Сумма к получению"));
    // The amount starts at zero, which CheckFailed refuses, so the user has to enter one before an
    // invoice can go out.
    edtSum->SetValue(Decimal());
    lblCurr = NewCurrencyLabel(this);
    chkCanMore = new QCheckBox(QStringLiteral("Принять сумму больше указанной"), this);
    chkCanMore->setObjectName(QStringLiteral("chkCanMore"));
    chkCanLess = new QCheckBox(QStringLiteral("Принять сумму меньше указанной"), this);
    chkCanLess->setObjectName(QStringLiteral("chkCanLess"));
    mDescription = new QPlainTextEdit(this);
    mDescription->setObjectName(QStringLiteral("mDescription"));
    mDescription->setFixedHeight(60);
    cbZenk = NewOwnAccountBox(this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("№ счета (получателя):"), edtSystemNum);
    MarkRequired(edtSystemNum);
    // This row and the tick column below are made without a parent; adding them to the form
    // further down gives them their owner.
    auto* sum = new QHBoxLayout;
    sum->addWidget(edtSum);
    sum->addWidget(lblCurr);
    sum->addStretch();
    auto* more = new QVBoxLayout;
    more->addWidget(chkCanMore);
    more->addWidget(chkCanLess);

    // View panel.
    pnlView = new QWidget(this);
    pnlView->setObjectName(QStringLiteral("pnlView"));
    lblPayrequestNum = ValueLabel(pnlView, "lblPayrequestNum");
    lblSumPay = ValueLabel(pnlView, "lblSumPay");
    lblRealSumPay = ValueLabel(pnlView, "lblRealSumPay");
    lblDateIn = ValueLabel(pnlView, "lblDateIn");
    lblDateOut = ValueLabel(pnlView, "lblDateOut");
    lblStatus = ValueLabel(pnlView, "lblStatus");
    lblResult = ValueLabel(pnlView, "lblResult");
    btnPay = NewSecondaryButton(pnlView, "btnPay", QStringLiteral("Оплатить счет"));
    btnRefuse = NewSecondaryButton(pnlView, "btnRefuse", QStringLiteral("Отказаться от оплаты"));
    btnViewClose = NewSecondaryButton(pnlView, "btnViewClose", QStringLiteral("Закрыть"));
    // Hidden until ShowInvoice has found the invoice open for payment. When loading fails, they
    // stay hidden and the user can only close the dialog.
    btnPay->hide();
    btnRefuse->hide();
    auto* view = new QFormLayout;
    view->addRow(QStringLiteral("Номер платежного требования"), lblPayrequestNum);
    view->addRow(QStringLiteral("Сумма для уплаты плательщика"), lblSumPay);
    view->addRow(QStringLiteral("Сумма, уплаченная плательщиком"), lblRealSumPay);
    view->addRow(QStringLiteral("Начало обработки"), lblDateIn);
    view->addRow(QStringLiteral("Конец обработки"), lblDateOut);
    view->addRow(QStringLiteral("Статус"), lblStatus);
    view->addRow(QStringLiteral("Результат"), lblResult);
    auto* viewButtons = new QHBoxLayout;
    viewButtons->addStretch();
    viewButtons->addWidget(btnPay);
    viewButtons->addWidget(btnRefuse);
    viewButtons->addWidget(btnViewClose);
    auto* viewLayout = new QVBoxLayout(pnlView);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    viewLayout->addLayout(view);
    viewLayout->addLayout(viewButtons);

    // Issue panel.
    pnlCreate = new QWidget(this);
    pnlCreate->setObjectName(QStringLiteral("pnlCreate"));
    // Each panel has its own closing button, because just one of the two panels is visible at a
    // time.
    btnCreate = NewConfirmButton(pnlCreate, "btnCreate", QStringLiteral("Выписать счет"));
    btnClose = NewCloseButton(pnlCreate);
    mResult = new QPlainTextEdit(pnlCreate);
    mResult->setObjectName(QStringLiteral("mResult"));
    // A running log: btnCreateClick appends each answer, so the results of several invoices issued
    // in a row stay readable.
    mResult->setReadOnly(true);
    mResult->setFixedHeight(60);
    auto* createButtons = new QHBoxLayout;
    createButtons->addStretch();
    createButtons->addWidget(btnCreate);
    createButtons->addWidget(btnClose);
    auto* createLayout = new QVBoxLayout(pnlCreate);
    createLayout->setContentsMargins(0, 0, 0, 0);
    createLayout->addWidget(mResult);
    createLayout->addLayout(createButtons);

    auto* root = new QVBoxLayout(this);
    root->addLayout(form);
    root->addWidget(gbFirst);
    root->addWidget(gbInternet);
    auto* rest = new QFormLayout;
    rest->addRow(QStringLiteral("Сумма к получению:"), sum);
    MarkRequired(sum);
    rest->addRow(QString(), more);
    rest->addRow(QStringLiteral("Назначение платежа:"), mDescription);
    MarkRequired(mDescription);
    rest->addRow(QStringLiteral("Счет для поступления средств:"), cbZenk);
    MarkRequired(cbZenk);
    root->addLayout(rest);
    root->addWidget(pnlView);
    root->addWidget(pnlCreate);

    // toggled also fires when code sets the tick, as ShowInvoice does; the slot has to cope with
    // that in view mode.
    connect(cbPosteRestante, &QCheckBox::toggled, this, &TfmOpPayrequestCreate::cbPosteRestanteClick);
    connect(btnCreate, &QPushButton::clicked, this, &TfmOpPayrequestCreate::btnCreateClick);
    // Both closing buttons reject, and no handler of this class accepts, so closing with them
    // makes ShowPayrequestDialog return false.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnViewClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnPay, &QPushButton::clicked, this, &TfmOpPayrequestCreate::btnPayClick);
    connect(btnRefuse, &QPushButton::clicked, this, &TfmOpPayrequestCreate::btnRefuseClick);
    // No toggled signal has fired yet, so the first enabled states are set by hand: with the box
    // unticked the date is disabled and the payer fields are open. At this point editing still has
    // its default, true.
    cbPosteRestanteClick();
    // The label takes its text from the account chosen in the box, which is why ShowInvoice clears
    // it again after filling the box.
    BindAccountCurrencyLabel(cbZenk, lblCurr);
    // The language is applied last, when all widgets exist. Without dmApi the texts given above
    // simply stay.
    if (dmApi)
        dmApi->SetFormLang(this);
}

// The tick chooses between two kinds of invoice: one with an expiry date and no named payer, or
// one for a given payer without a date. Just the fields of the chosen kind can be edited.
void TfmOpPayrequestCreate::cbPosteRestanteClick()
{
    // In view mode Prepare has disabled the fields, and ShowInvoice then sets the tick, which
    // leads here. Without this return the date or the payer fields would become editable again.
    if (!editing)
        return;
    const bool poste = cbPosteRestante->isChecked();
    dDate->setEnabled(poste);
    edtIdPay->setEnabled(!poste);
    edtZenkPay->setEnabled(!poste);
}

// Needs editing, payrequest_type and payrequest_num to be set, and must run before the dialog is
// shown.
void TfmOpPayrequestCreate::Prepare()
{
    pnlView->setVisible(!editing);
    pnlCreate->setVisible(editing);
    if (editing) {
        cbPosteRestanteClick();
        LoadOwnAccounts(cbZenk);
        return;
    }
    // The list type is written out because the pointers belong to different classes, and the loop
    // could not deduce a common one. The fields are disabled before the request, so they are
    // read-only even when no answer comes.
    for (QWidget* w : std::initializer_list<QWidget*>{edtSystemNum, cbPosteRestante, dDate, edtIdPay, edtZenkPay,
                                                      edtSum, chkCanMore, chkCanLess, mDescription, cbZenk})
        w->setEnabled(false);
    // The kind is part of the command name: "in" gives "getparams_in_payrequest".
    uCMD_::TResultCMDPtr answer = Send({{QStringLiteral("payrequest_num"), payrequest_num}},
                                       QStringLiteral("getparams_") + payrequest_type + QStringLiteral("_payrequest"));
    if (answer)
        ShowInvoice(*answer);
}

// Reads row 0 of the answer. An answer without a table yields empty strings throughout, so the
// fields are cleared, the blank date box appears and the pay and refuse buttons are hidden.
void TfmOpPayrequestCreate::ShowInvoice(const uCMD_::TResultCMD& a)
{
    const uCMD_::TResultFields* t = a.Table.get();
    auto value = [t](const char* name) { return t ? t->GetFieldValue(QLatin1String(name), 0) : QString(); };
    edtSystemNum->setText(value("system_num"));
    cbPosteRestante->setChecked(value("poste_restante") == QLatin1String("1"));
    edtIdPay->setText(GroupedPayer(value("id_pay")));
    edtZenkPay->setText(GroupedPayer(value("zenk_pay")));
    // The server may send a time behind the day or "None" in place of it. Cutting to ten
    // characters leaves just the yyyy-MM-dd part; "None" becomes an empty text, which gives an
    // invalid date.
    const QString day = NoNone(value("actual_day")).trimmed();
    const QDate date = QDate::fromString(day.left(10), QStringLiteral("yyyy-MM-dd"));
    if (date.isValid())
        dDate->setDate(date);
    // The date field cannot show "no date", so for an invalid one the disabled empty box comes to
    // the front and the old value of dDate stays hidden. The cast gives both branches the common
    // type QWidget*.
    stDate->setCurrentWidget(date.isValid() ? static_cast<QWidget*>(dDate) : edtNoDate);
    edtSum->SetWireText(value("sum_shop"));
    mDescription->setPlainText(value("description"));
    lblPayrequestNum->setText(value("payrequest_num"));
    lblSumPay->setText(FormatAmountText(value("sum_pay")));
    lblRealSumPay->setText(FormatAmountText(value("real_sum_pay")));
    chkCanMore->setChecked(value("can_more") == QLatin1String("1"));
    chkCanLess->setChecked(value("can_less") == QLatin1String("1"));
    lblDateIn->setText(FormatDateText(NoNone(value("date_in"))));
    lblDateOut->setText(FormatDateText(NoNone(value("date_out"))));
    lblStatus->setText(value("status_text"));
    lblResult->setText(value("result_text"));
    // The own accounts are not loaded for viewing, so the box holds one entry, the invoice's
    // receiving account, as both text and data.
    cbZenk->clear();
    const QString zenk = value("zenk_shop");
    cbZenk->addItem(zenk, zenk);
    cbZenk->setCurrentIndex(0);
    // A bare account number carries no currency code in front: the label would show its first digits.
    lblCurr->clear();
    // Only a received invoice with status "1" can be paid, and refusing also needs result "23".
    // For kind "in" with status "1" and result "24", for example, the pay button shows and the
    // refuse button does not.
    const bool payable = payrequest_type == QLatin1String("in") && value("status") == QLatin1String("1");
    btnPay->setVisible(payable);
    btnRefuse->setVisible(payable && value("result") == QLatin1String("23"));
}

// Reads the widgets without checking them; btnCreateClick calls CheckFailed first.
uCMD_::TFormFields TfmOpPayrequestCreate::CreateFields() const
{
    const bool poste = cbPosteRestante->isChecked();
    uCMD_::TFormFields f;
    f.AddFormField(QStringLiteral("poste_restante"), Flag(poste));
    f.AddFormField(QStringLiteral("sum"), edtSum->Wire());
    f.AddFormField(QStringLiteral("can_more"), Flag(chkCanMore->isChecked()));
    f.AddFormField(QStringLiteral("can_less"), Flag(chkCanLess->isChecked()));
    f.AddFormField(QStringLiteral("description"), mDescription->toPlainText());
    // The account comes from the entry's data, not from its visible text. An empty box gives an
    // empty string.
    f.AddFormField(QStringLiteral("zenk_shop"), cbZenk->currentData().toString());
    // The field is sent in either case; without the tick its value is empty, so the preset date in
    // the disabled field does not reach the server.
    f.AddFormField(QStringLiteral("actual_day"), poste ? WireDate(dDate->date()) : QString());
    f.AddFormField(QStringLiteral("system_num"), edtSystemNum->text());
    f.AddFormField(QStringLiteral("id_pay"), Blankless(edtIdPay->text()));
    f.AddFormField(QStringLiteral("zenk_pay"), Blankless(edtZenkPay->text()));
    return f;
}

// The checks run in a fixed order (required fields, payer, amount) and stop at the first failure,
// so the user gets one complaint at a time. Mind the sense of the result: true means "do not
// send".
bool TfmOpPayrequestCreate::CheckFailed()
{
    // Returns true so that a check can report, move the focus and leave in a single statement.
    auto fail = [](const char* message, QWidget* focus) {
        RefuseTypedField(focus, picklists::LangText(QLatin1String(message)));
        return true;
    };
    if (!RequiredFilled(this))
        return true;
    // An ID or an account is enough, and the tick waives both. With no tick, an empty ID and a
    // filled account the check passes.
    if (!cbPosteRestante->isChecked() && Blankless(edtIdPay->text()).isEmpty()
        && Blankless(edtZenkPay->text()).isEmpty())
        return fail("message200", edtIdPay);
    // Take comes before Value, so that a text that is no amount ends here and the comparison below
    // works on an accepted number. The wire text itself is not needed; CreateFields reads it
    // again.
    QString wire;
    if (!edtSum->Take(wire))
        return true;
    // Refuses zero as well as negative amounts.
    if (!(edtSum->Value() > Decimal()))
        return fail("message202", edtSum);
    return false;
}

// The date is taken only with the tick, since it is disabled and not sent otherwise, and only
// after the other checks have passed.
void TfmOpPayrequestCreate::btnCreateClick()
{
    if (CheckFailed() || (cbPosteRestante->isChecked() && !dDate->Take()))
        return;
    uCMD_::TResultCMDPtr answer = Send(CreateFields(), QStringLiteral("create_payrequest"));
    // The dialog stays open with its input, so another invoice can be issued from the same values.
    if (answer)
        mResult->appendPlainText(answer->result_text);
}

// The details are already on screen, so the pay dialog opens without its button to them; otherwise
// the two dialogs could be stacked without end.
void TfmOpPayrequestCreate::btnPayClick()
{
    ShowPayrequestPay(this, payrequest_num, false);
}

void TfmOpPayrequestCreate::btnRefuseClick()
{
    RefusePayrequest(this, payrequest_num, QStringLiteral("message203"));
}

// ---- TfmOpPayrequestPay -------------------------------------------------------------------------

TfmOpPayrequestPay::TfmOpPayrequestPay(QWidget* parent) : QDialog(parent)
{
    // Builds the form without any invoice data; the number, the hints, the sum and the refuse
    // button are settled in Prepare.
    setObjectName(QStringLiteral("fmOpPayrequestPay"));
    setWindowTitle(QStringLiteral("Оплата выставленного счета"));
    lblNum = ValueLabel(this, "lblNum");
    // font() returns a copy, so the changed font has to be set again.
    QFont bold = lblNum->font();
    bold.setBold(true);
    lblNum->setFont(bold);
    lblCanMore = new QLabel(QStringLiteral("Вы можете заплатить сумму БОЛЬШЕ указанной"), this);
    lblCanMore->setObjectName(QStringLiteral("lblCanMore"));
    lblCanLess = new QLabel(QStringLiteral("Вы можете заплатить сумму МЕНЬШЕ указанной"), this);
    lblCanLess->setObjectName(QStringLiteral("lblCanLess"));
    lblCanMore->hide();
    lblCanLess->hide();
    edtSum = NewAmountField(this, "edtSum", QStringLiteral("Сумма к оплате"));
    cbZenk = NewOwnAccountBox(this);
    lblCurr = NewCurrencyLabel(this);
    btnPay = NewConfirmButton(this, "btnPay", QStringLiteral("Оплатить счет"));
    btnRefuse = NewSecondaryButton(this, "btnRefuse", QStringLiteral("Отказаться от оплаты"));
    btnRefuse->hide();
    btnClose = NewCloseButton(this);
    btnOperation = NewSecondaryButton(this, "btnOperation", QStringLiteral("Подробности платежного требования"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Номер платежного поручения"), lblNum);
    form->addRow(QString(), lblCanMore);
    form->addRow(QString(), lblCanLess);
    auto* sum = new QHBoxLayout;
    sum->addWidget(edtSum);
    sum->addWidget(lblCurr);
    sum->addStretch();
    form->addRow(QStringLiteral("Сумма к оплате:"), sum);
    form->addRow(QStringLiteral("Счет для списания средств"), cbZenk);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnOperation);
    buttons->addStretch();
    buttons->addWidget(btnPay);
    buttons->addWidget(btnRefuse);
    buttons->addWidget(btnClose);
    auto* root = new QVBoxLayout(this);
    root->addLayout(form);
    root->addLayout(buttons);

    connect(btnPay, &QPushButton::clicked, this, &TfmOpPayrequestPay::btnPayClick);
    connect(btnRefuse, &QPushButton::clicked, this, &TfmOpPayrequestPay::btnRefuseClick);
    connect(btnOperation, &QPushButton::clicked, this, &TfmOpPayrequestPay::btnOperationClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    BindAccountCurrencyLabel(cbZenk, lblCurr);
    if (dmApi)
        dmApi->SetFormLang(this);
}

// Expects payrequest_num to be set. The accounts and the number are filled before the request, so
// they are there even when the invoice cannot be read.
void TfmOpPayrequestPay::Prepare()
{
    LoadOwnAccounts(cbZenk);
    lblNum->setText(payrequest_num);
    uCMD_::TResultCMDPtr answer =
        Send({{QStringLiteral("payrequest_num"), payrequest_num}}, QStringLiteral("getparams_in_payrequest"));
    // t is null both without an answer and for an answer without a table; value() then returns
    // empty strings, which hides both hints and the refuse button.
    const uCMD_::TResultFields* t = answer ? answer->Table.get() : nullptr;
    auto value = [t](const char* name) { return t ? t->GetFieldValue(QLatin1String(name), 0) : QString(); };
    lblCanMore->setVisible(value("can_more") == QLatin1String("1"));
    lblCanLess->setVisible(value("can_less") == QLatin1String("1"));
    // The sum due is only a proposal in an editable field; the two hints tell the user in which
    // direction it may differ.
    edtSum->SetWireText(value("sum_pay"));
    // The same rule as in ShowInvoice, without the test of the kind, because this dialog asks for
    // received invoices only.
    btnRefuse->setVisible(value("status") == QLatin1String("1") && value("result") == QLatin1String("23"));
}

uCMD_::TFormFields TfmOpPayrequestPay::PayFields() const
{
    // Each link is tested before the next is used, and -1 is sent when one of them is missing.
    const int point = dmApi && dmApi->ConfigKRV && dmApi->ConfigKRV->Place ? dmApi->ConfigKRV->Place->NumPoint() : -1;
    uCMD_::TFormFields f;
    f.AddFormField(QStringLiteral("payrequest_num"), payrequest_num);
    f.AddFormField(QStringLiteral("zenk"), cbZenk->currentData().toString());
    // A fixed layout on the wire, whatever the desktop's time format.
    f.AddFormField(QStringLiteral("date_pay"),
                   QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    f.AddFormField(QStringLiteral("sum"), edtSum->Wire());
    f.AddFormField(QStringLiteral("num_point"), QString::number(point));
    f.AddFormField(QStringLiteral("auto_rate"), AutoRateText());
    return f;
}

// The sum is taken before PayFields reads it, so a text that is no amount stops the payment before
// anything is sent.
void TfmOpPayrequestPay::btnPayClick()
{
    QString sum;
    if (!edtSum->Take(sum))
        return;
    // A null answer keeps the dialog open, so the user can correct the input and try again.
    uCMD_::TResultCMDPtr answer = SendOrder(PayFields(), QStringLiteral("pay_in_payrequest"));
    if (!answer)
        return;
    ShowInfo(answer->result_text);
    // The one place that accepts this dialog, and so what makes ShowPayrequestPay return true.
    accept();
}

void TfmOpPayrequestPay::btnRefuseClick()
{
    RefusePayrequest(this, payrequest_num, QStringLiteral("message205"));
}

// Opens the invoice for viewing on top of this dialog. If the user goes on to pay from there, that
// pay dialog has no details button and the chain stops.
void TfmOpPayrequestPay::btnOperationClick()
{
    ShowPayrequestDialog(this, false, QStringLiteral("in"), payrequest_num);
}

bool ShowPayrequestDialog(QWidget* parent, bool editing, const QString& type, const QString& num)
{
    TfmOpPayrequestCreate dialog(parent);
    dialog.editing = editing;
    // An empty kind keeps the default "in"; copied over, it would produce the command name
    // "getparams__payrequest".
    if (!type.isEmpty())
        dialog.payrequest_type = type;
    dialog.payrequest_num = num;
    // Comes after the fields above, which decide between issuing and viewing and name the invoice
    // to load.
    dialog.Prepare();
    return ExecModal(dialog) == QDialog::Accepted;
}

// True only after a payment that went through; closing the dialog gives false, and so does
// refusing the invoice and then closing it.
bool ShowPayrequestPay(QWidget* parent, const QString& num, bool withDetails)
{
    TfmOpPayrequestPay dialog(parent);
    dialog.payrequest_num = num;
    dialog.btnOperation->setVisible(withDetails);
    dialog.Prepare();
    return ExecModal(dialog) == QDialog::Accepted;
}

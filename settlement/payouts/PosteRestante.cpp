/*
 * Finds an invoice by its number and pays it from an account picked in cbZenk. It goes in three
 * steps: btnSearchClick fetches the invoice and fills the read-only fields, btnGoPayClick opens
 * the payment part with the invoice's amount already entered, and btnPayClick checks the sum and
 * sends the payment. The steps share FNumber, FAmount, FCanMore and FCanLess, which the search
 * sets and the payment reads, so a search has to come first. Prepare fills the account list and
 * belongs between construction and display.
 */
#include "settlement/payouts/PosteRestante.h"

#include "core/channel/SessionOlderCmd.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "core/text/AmountFormat.h"
#include "core/text/DateText.h"
#include "settlement/payouts/PayoutKit.h"
#include "settlement/payouts/WesternRecount.h"
#include "shell/dialogs/DialogKit.h"
#include "shell/dialogs/FieldRefusal.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/RequiredInput.h"
#include "shell/dialogs/SteadyDialogSize.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// The boxes of this dialog are titled by the language text "message".
QString MessageCaption()
{
    return LangMessage(QStringLiteral("message"));
}

const QString kMark = QStringLiteral("\"До востребования\"");

QLineEdit* ReadOnly(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    return edit;
}

} // namespace

TfmPosteRestante::TfmPosteRestante(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmPosteRestante"));
    setWindowTitle(QStringLiteral("Оплата ") + kMark);
    lblHeading = NewDialogHeader(QStringLiteral("Оплата счета, выписанного ") + kMark, this);
    auto* intro = new QLabel(
        QStringLiteral("Здесь можно оплатить любой выписанный счет (запрос на оплату),\n"
                       "который поставщик услуг пометил как \"До востребования\".\n"
                       "Для оплаты достаточно знать номер счета.\n"
                       "Получатель узнает об оплате сразу после ее проведения."),
        this);
    intro->setObjectName(QStringLiteral("lblIntro"));
    edtNumber = new QLineEdit(this);
    edtNumber->setObjectName(QStringLiteral("edtNumber"));
    // Up to 18 digits, with none also acceptable: Enter in an empty field therefore still emits
    // returnPressed and reaches the refusal in btnSearchClick.
    edtNumber->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,18}")), edtNumber));
    btnSearch = new QPushButton(QStringLiteral("Поиск"), this);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));

    pnlInvoice = new QWidget(this);
    pnlInvoice->setObjectName(QStringLiteral("pnlInvoice"));
    edtShopId = ReadOnly("edtShopId", pnlInvoice);
    edtShopZenk = ReadOnly("edtShopZenk", pnlInvoice);
    edtDateIn = ReadOnly("edtDateIn", pnlInvoice);
    edtActualDay = ReadOnly("edtActualDay", pnlInvoice);
    edtAmount = ReadOnly("edtAmount", pnlInvoice);
    lblAmountCurr = new QLabel(pnlInvoice);
    lblAmountCurr->setObjectName(QStringLiteral("lblAmountCurr"));
    lblAmountCurr->setTextFormat(Qt::PlainText);
    edtDescription = ReadOnly("edtDescription", pnlInvoice);
    btnGoPay = new QPushButton(QStringLiteral("Перейти к оплате"), pnlInvoice);
    btnGoPay->setObjectName(QStringLiteral("btnGoPay"));

    // A child of pnlInvoice, so hiding the invoice takes the payment part off the screen with it.
    pnlPay = new QWidget(pnlInvoice);
    pnlPay->setObjectName(QStringLiteral("pnlPay"));
    cbZenk = new QComboBox(pnlPay);
    cbZenk->setObjectName(QStringLiteral("cbZenk"));
    cbZenk->setMinimumWidth(300);
    edtSum = NewAmountField(pnlPay, "edtSum", QStringLiteral("Сумма"));
    lblSumCurr = new QLabel(pnlPay);
    lblSumCurr->setObjectName(QStringLiteral("lblSumCurr"));
    lblSumCurr->setTextFormat(Qt::PlainText);
    btnPay = new QPushButton(QStringLiteral("Оплатить"), pnlPay);
    btnPay->setObjectName(QStringLiteral("btnPay"));
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Keeps Enter in a field from triggering Cancel as the dialog's auto-default button.
    btnCancel->setAutoDefault(false);

    auto* sum = new QHBoxLayout;
    sum->addWidget(edtSum);
    sum->addWidget(lblSumCurr);
    sum->addStretch();
    auto* payForm = new QFormLayout(pnlPay);
    payForm->setContentsMargins(0, 0, 0, 0);
    payForm->addRow(QStringLiteral("Счет списания:"), cbZenk);
    payForm->addRow(QStringLiteral("Сумма:"), sum);
    payForm->addRow(QString(), btnPay);

    auto* amount = new QHBoxLayout;
    amount->addWidget(edtAmount);
    amount->addWidget(lblAmountCurr);
    amount->addStretch();
    auto* invoiceForm = new QFormLayout;
    invoiceForm->addRow(QStringLiteral("ID получателя:"), edtShopId);
    invoiceForm->addRow(QStringLiteral("Счет получателя:"), edtShopZenk);
    invoiceForm->addRow(QStringLiteral("Дата выписки:"), edtDateIn);
    invoiceForm->addRow(QStringLiteral("Действителен до:"), edtActualDay);
    invoiceForm->addRow(QStringLiteral("Сумма:"), amount);
    invoiceForm->addRow(QStringLiteral("Назначение:"), edtDescription);
    invoiceForm->addRow(QString(), btnGoPay);
    auto* invoice = new QVBoxLayout(pnlInvoice);
    invoice->setContentsMargins(0, 0, 0, 0);
    invoice->addLayout(invoiceForm);
    invoice->addWidget(pnlPay);

    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("Номер счета:"), this));
    search->addWidget(edtNumber, 1);
    search->addWidget(btnSearch);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    auto* root = new QVBoxLayout(this);
    root->addWidget(lblHeading);
    root->addWidget(intro);
    root->addLayout(search);
    root->addWidget(pnlInvoice);
    // The dialog opens at the size of its every panel; until they are shown, the room stays below them.
    root->addStretch(1);
    root->addLayout(buttons);

    pnlPay->hide();
    pnlInvoice->hide();
    connect(btnSearch, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnSearchClick(); }); });
    connect(edtNumber, &QLineEdit::returnPressed, this, [this] { GuardedAction([this] { btnSearchClick(); }); });
    connect(btnGoPay, &QPushButton::clicked, this, [this] { btnGoPayClick(); });
    connect(btnPay, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnPayClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    if (dmApi)
        dmApi->SetFormLang(this);
    KeepSteadySize(*this);
}

TfmPosteRestante::~TfmPosteRestante() = default;

void TfmPosteRestante::Prepare()
{
    LoadOwnAccounts(cbZenk);
}

void TfmPosteRestante::SetPanelShown(QWidget* panel, bool shown)
{
    panel->setVisible(shown);
}

// Only 0 forbids in SumAllowed, so -1 and 1 come to the same there. " 1" gives 1 and "0" gives 0,
// while an empty text or "yes" gives -1.
int TfmPosteRestante::Permission(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : -1;
}

// `message` is written only on refusal. For an invoice of 100.10, a sum of 100 compares as 10000
// against 10010: with canLess 0 it is refused with message307, with 1 or -1 it passes. A sum of
// 150 depends on canMore in the same way, and an equal sum passes whatever the permissions are.
bool TfmPosteRestante::SumAllowed(double sum, double amount, int canLess, int canMore, QString& message)
{
    // Amounts are compared in whole hundredths so that a typed "100,10" equals a received "100.1".
    const qint64 s = qRound64(sum * 100);
    const qint64 a = qRound64(amount * 100);
    if (s == a)
        return true;
    if (s < a && canLess == 0) {
        message = QStringLiteral("message307");
        return false;
    }
    if (s > a && canMore == 0) {
        message = QStringLiteral("message308");
        return false;
    }
    return true;
}

void TfmPosteRestante::btnSearchClick()
{
    FNumber.clear();
    FCanMore = FCanLess = -1;
    const QString number = edtNumber->text().trimmed();
    if (number.isEmpty()) {
        RefuseTypedField(edtNumber, LangMessage(QStringLiteral("message304")));
        return;
    }
    uCMD_::TResultCMDPtr res = SessionOlderCmd().SendCMD({{QStringLiteral("payrequest_num"), number}},
                                                         QStringLiteral("getparams_post_payrequest"), false);
    const uCMD_::TResultFields* t = res ? res->Table.get() : nullptr;
    if (!t || t->ColCount == 0 || t->RowCount == 0)
        return;
    // When the answer has several rows, the last one is taken as the invoice: of three rows, row 2
    // is read.
    const int last = t->RowCount - 1;
    auto value = [t, last](const char* name) { return t->GetFieldValue(QLatin1String(name), last); };
    const QString status = value("status").trimmed();
    // Only statuses 0 and 1 go on to be shown; anything else, an empty one included, takes both
    // panels away, and FNumber stays empty from the clearing above.
    if (status != QLatin1String("0") && status != QLatin1String("1")) {
        SetPanelShown(pnlPay, false);
        SetPanelShown(pnlInvoice, false);
        ShowMessage(LangMessage(QStringLiteral("message305")), TMsgDlgType::mtInformation, MessageCaption());
        return;
    }
    edtShopId->setText(value("id_shop"));
    edtShopZenk->setText(value("zenk_shop"));
    // If no valid date comes out, the field shows the server's text as it came instead of a
    // formatted date.
    const QDate issued = DateFromMysqlformat(value("date_in"), QDate());
    edtDateIn->setText(issued.isValid() ? FormatDate(issued) : value("date_in"));
    edtActualDay->setText(FormatDateText(value("actual_day")));
    // Kept as the server's text, since the pre-filled sum and the comparison in btnPayClick are
    // taken from it; edtAmount holds just the formatted copy for reading.
    FAmount = value("sum_pay");
    edtAmount->setText(FormatAmountText(FAmount));
    edtDescription->setText(value("description"));
    lblAmountCurr->setText(value("curr_shop_text"));
    // The number that was searched for is what gets paid: editing edtNumber afterwards changes
    // nothing until the next search. It is set only once the status is accepted, together with the
    // permissions of the same row.
    FNumber = number;
    FCanMore = Permission(value("can_more"));
    FCanLess = Permission(value("can_less"));
    SetPanelShown(pnlInvoice, true);
    // Showing a new invoice closes the payment part, so btnGoPayClick has to run again and replace
    // the sum left from the previous invoice.
    SetPanelShown(pnlPay, false);
}

// Starts from the full invoice amount and its currency. Whether a different sum is permitted is
// checked only in btnPayClick.
void TfmPosteRestante::btnGoPayClick()
{
    edtSum->SetWireText(FAmount);
    lblSumCurr->setText(lblAmountCurr->text());
    SetPanelShown(pnlPay, true);
}

void TfmPosteRestante::btnPayClick()
{
    QString sum;
    // The required fields are checked first and Take is reached only when they pass; if either
    // check fails, nothing is sent.
    if (!RequiredFilled(this) || !edtSum->Take(sum))
        return;
    QString refusal;
    // Both texts go through the same conversion for the comparison, while the command below
    // carries the sum as text, so no rounding of a double reaches the server.
    if (!SumAllowed(western::WireAmount(sum), western::WireAmount(FAmount), FCanLess, FCanMore, refusal)) {
        RefuseTypedField(edtSum, LangMessage(refusal));
        return;
    }
    uCMD_::TResultCMDPtr res = SessionOlderCmd().SendCMD({{QStringLiteral("payrequest_num"), FNumber},
                                                          {QStringLiteral("sum"), sum},
                                                          {QStringLiteral("zenk"), ComboGetValue(cbZenk)}},
                                                         QStringLiteral("pay_payrequest"), false);
    if (!res)
        return;
    // The server's text is shown for success and refusal alike, before accept() closes the dialog.
    ShowMessage(res->result_text, TMsgDlgType::mtInformation, MessageCaption());
    // A refused payment keeps the invoice and the sum for another try.
    if (Succeeded(res))
        accept();
}

// Blocks until the dialog closes. True means the payment succeeded, since accept() is called only
// in btnPayClick after Succeeded; cancelling gives false.
bool ShowPosteRestante(QWidget* parent)
{
    TfmPosteRestante dialog(parent);
    dialog.Prepare();
    return ExecModal(dialog) == QDialog::Accepted;
}

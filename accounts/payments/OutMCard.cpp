/*
 * Orders a payout from an own account to one of the user's cards. The constructor builds an empty
 * form, Prepare fills the two lists, and the order button checks the input, sends "pay_mcard" and
 * closes the dialog once an answer has come. Prepare has to succeed before the dialog is shown,
 * which ShowOutMCard sees to. The combo boxes keep the number to be sent as item data, apart from
 * the text the user reads.
 */
#include "accounts/payments/OutMCard.h"

#include "accounts/payments/PaymentKit.h"
#include "core/Abort.h"
#include "core/channel/SessionOlderCmd.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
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

TfmOutMCard::TfmOutMCard(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmOutMCard"));
    setWindowTitle(QStringLiteral("Заказ вывода на пластиковую карту"));

    lblHeader = NewDialogHeader(QStringLiteral("Заказ вывода средств на пластиковую карту"), this);
    auto* lblInfo = new QLabel(
        QStringLiteral("Средства будут переведены на Вашу пластиковую\nкарту после обработки заказа оператором"), this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));

    cbMCard = new QComboBox(this);
    cbMCard->setObjectName(QStringLiteral("cbMCard"));
    cbMCard->setMinimumWidth(320);
    // Whole amounts only.
    edtSum = NewAmountField(this, "edtSum", QStringLiteral("Сумма вывода"), TAmountField::TKind::Whole);
    edtSum->setText(QStringLiteral("0"));
    edtSum->setMaximumWidth(140);
    lblCurr = NewCurrencyLabel(this);
    cbZenk = new QComboBox(this);
    cbZenk->setObjectName(QStringLiteral("cbZenk"));
    cbZenk->setMinimumWidth(320);

    btnOrder = NewConfirmButton(this, "btnOrder", QStringLiteral("Заказать"));
    btnCancel = NewSecondaryButton(this, "btnCancel", QStringLiteral("Отмена"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Вывести на карту:"), cbMCard);
    auto* sum = new QHBoxLayout;
    sum->addWidget(edtSum);
    sum->addWidget(lblCurr);
    sum->addStretch();
    form->addRow(QStringLiteral("Сумма вывода:"), sum);
    form->addRow(QStringLiteral("Счет списания:"), cbZenk);
    QHBoxLayout* buttons = NewButtonRow({btnOrder, btnCancel});
    auto* root = new QVBoxLayout(this);
    root->addWidget(lblHeader);
    root->addWidget(lblInfo);
    root->addLayout(form);
    root->addLayout(buttons);

    connect(btnOrder, &QPushButton::clicked, this, &TfmOutMCard::btnOrderClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Needs both the account list and the label, so it follows their creation; it comes before
    // Prepare loads the accounts.
    BindAccountCurrencyLabel(cbZenk, lblCurr);
    if (dmApi)
        dmApi->SetFormLang(this);
}

TfmOutMCard::~TfmOutMCard() = default;

bool TfmOutMCard::Prepare()
{
    // The accounts are requested before the cards, so this has already been started even when the
    // card request fails and false is returned.
    LoadOwnAccounts(cbZenk);
    try {
        ResMCard = SessionOlderCmd().SendCMD({}, QStringLiteral("getlist_mcard"));
    } catch (const EAbort&) {
        // An aborted command becomes a plain false here, so callers of Prepare need not catch
        // EAbort for the card request.
        return false;
    }
    if (!ResMCard)
        return false;
    // Clearing first keeps a second Prepare from listing the cards twice. An answer without a
    // table leaves the list empty but still counts as success.
    cbMCard->clear();
    if (const uCMD_::TResultFields* table = ResMCard->Table.get())
        for (int row = 0; row < table->RowCount; ++row) {
            const QString num = table->GetFieldValue(QStringLiteral("num"), row);
            // "0" stands in a row that is no card.
            if (num == QLatin1String("0"))
                continue;
            // A row with uname_card "Main" and num "17" is shown as "Main (17)" and carries "17"
            // as its data, which OrderFields sends.
            cbMCard->addItem(table->GetFieldValue(QStringLiteral("uname_card"), row) + QStringLiteral(" (") + num
                                 + u')',
                             num);
        }
    return true;
}

uCMD_::TFormFields TfmOutMCard::OrderFields() const
{
    uCMD_::TFormFields fields;
    // With no card chosen currentData is invalid and the field is sent as an empty string; the
    // same holds for the account below.
    fields.AddFormField(QStringLiteral("mcard_num"), cbMCard->currentData().toString());
    fields.AddFormField(QStringLiteral("sum"), edtSum->Wire());
    fields.AddFormField(QStringLiteral("zenk"), cbZenk->currentData().toString());
    return fields;
}

void TfmOutMCard::btnOrderClick()
{
    QString sum;
    // Take comes first, so when it refuses the amount the required rows are not checked. The local
    // sum is just a receiver: the request takes its amount from Wire in OrderFields.
    if (!edtSum->Take(sum) || !RequiredFilled(this))
        return;
    const uCMD_::TResultCMDPtr res = SendOrder(OrderFields(), QStringLiteral("pay_mcard"));
    // Without an answer the dialog stays open with its input, and the order can be tried again.
    if (!res)
        return;
    // The server's text is shown while the dialog is still open; accept() then makes ShowOutMCard
    // return true.
    ShowInfo(res->result_text);
    accept();
}

bool ShowOutMCard(QWidget* parent, const QString& card)
{
    TfmOutMCard dialog(parent);
    // False covers both a failed preparation and a cancelled dialog, so the caller cannot tell
    // them apart.
    if (!dialog.Prepare())
        return false;
    // The card can be chosen only after Prepare, which clears and refills the list.
    if (!card.isEmpty())
        ComboSetValue(dialog.cbMCard, card);
    return ExecModal(dialog) == QDialog::Accepted;
}

/*
 * Sells licences for software products: the user picks a product, may have its price recalculated
 * for the chosen account, and buys. Prepare fetches the product table once and keeps it in
 * ResShow; each combo item stores its row number there, and ChosenRow and Field turn the current
 * choice back into table values. The labels, the recalculation and the purchase all read through
 * these two. Prepare must succeed before the dialog is shown, because without the table no product
 * can be chosen.
 */
#include "accounts/payments/PayLicense.h"

#include "accounts/payments/PaymentKit.h"
#include "core/Abort.h"
#include "core/channel/SessionOlderCmd.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "core/text/AmountFormat.h"
#include "core/text/DateText.h"
#include "shell/ModalRunner.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmPayLicense::TfmPayLicense(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmPayLicense"));
    const QString title = QStringLiteral("Приобретение лицензий");
    setWindowTitle(title);

    lblHeader = NewDialogHeader(title, this);
    auto* lblInfo = new QLabel(QStringLiteral("Лицензии позволяют расширить стандартный функционал программного "
                                              "обеспечения и получить доступ к дополнительным возможностям"),
                               this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);

    cbProgram = new QComboBox(this);
    cbProgram->setObjectName(QStringLiteral("cbProgram"));
    cbProgram->setMinimumWidth(360);
    edtPrice = new QLineEdit(this);
    edtPrice->setObjectName(QStringLiteral("edtPrice"));
    edtPrice->setReadOnly(true);
    edtPrice->setAlignment(Qt::AlignRight);
    edtPrice->setMaximumWidth(140);
    lblCurr = new QLabel(this);
    lblCurr->setObjectName(QStringLiteral("lblCurr"));
    cbZenk = new QComboBox(this);
    cbZenk->setObjectName(QStringLiteral("cbZenk"));
    lblRecount = new QLabel(QStringLiteral("<a href=\"#\">Пересчитать цену на валюту выбранного счета</a>"), this);
    lblRecount->setObjectName(QStringLiteral("lblRecount"));
    lblRecount->setTextFormat(Qt::RichText);
    // These flags make the link answer to the mouse and the keyboard; its "#" target is a mere
    // placeholder, as the handler does not use it.
    lblRecount->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    mDescription = new QPlainTextEdit(this);
    mDescription->setObjectName(QStringLiteral("mDescription"));
    mDescription->setReadOnly(true);
    mDescription->setFixedHeight(80);
    lblLicenseIs = new QLabel(this);
    lblLicenseIs->setObjectName(QStringLiteral("lblLicenseIs"));

    btnOk = new QPushButton(QStringLiteral("Купить лицензию"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    form->addRow(QStringLiteral("Выберите приобретаемый продукт:"), cbProgram);
    auto* price = new QHBoxLayout;
    price->addWidget(edtPrice);
    price->addWidget(lblCurr);
    price->addStretch();
    form->addRow(QStringLiteral("Цена:"), price);
    form->addRow(QStringLiteral("Счет:"), cbZenk);
    form->addRow(QString(), lblRecount);
    auto* root = new QVBoxLayout(this);
    root->addWidget(lblHeader);
    root->addWidget(lblInfo);
    root->addLayout(form);
    root->addWidget(new QLabel(QStringLiteral("Срок действия, дополнительные условия приобретения:"), this));
    root->addWidget(mDescription);
    auto* held = new QHBoxLayout;
    held->addWidget(new QLabel(QStringLiteral("Наличие лицензии:"), this));
    held->addWidget(lblLicenseIs, 1);
    root->addLayout(held);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);

    // Connected before the list is filled, so changes of the index made by Prepare also reach
    // cbProgramChange.
    connect(cbProgram, &QComboBox::currentIndexChanged, this, &TfmPayLicense::cbProgramChange);
    // An aborted recalculation ends here quietly: the exception must not travel out of the slot
    // into Qt's event loop, and the fields keep their former price.
    connect(lblRecount, &QLabel::linkActivated, this, [this] {
        try {
            RecountClick();
        } catch (const EAbort&) {
        }
    });
    connect(btnOk, &QPushButton::clicked, this, &TfmPayLicense::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    if (dmApi)
        dmApi->SetFormLang(this);
}

TfmPayLicense::~TfmPayLicense() = default;

QString TfmPayLicense::Lang(const QString& name) const
{
    return LangMessage(name);
}

bool TfmPayLicense::Prepare()
{
    try {
        // ResShow is set before the combo box is filled, because the change handler already reads
        // from it while items are being added.
        ResShow = SessionOlderCmd().SendCMD({}, QStringLiteral("getlist_license"));
    } catch (const EAbort&) {
        return false;
    }
    if (!ResShow)
        return false;
    // Emptying the list first keeps a repeated Prepare from mixing old row numbers with the new
    // table.
    cbProgram->clear();
    if (const uCMD_::TResultFields* table = ResShow->Table.get())
        for (int row = 0; row < table->RowCount; ++row)
            cbProgram->addItem(table->GetFieldValue(QStringLiteral("name"), row) + u' '
                                   + table->GetFieldValue(QStringLiteral("version"), row),
                               QString::number(row));
    // Nothing is chosen until the user picks a product.
    cbProgram->setCurrentIndex(-1);
    // Runs after the product list has been fetched, so a failed fetch returns without asking for
    // the accounts.
    LoadOwnAccounts(cbZenk);
    return true;
}

// Gives the table row of the chosen product, or -1 when nothing is chosen, no table is there or
// the stored number does not fit. Callers must test for a negative result before using it as an
// index.
int TfmPayLicense::ChosenRow() const
{
    if (cbProgram->currentIndex() < 0 || !ResShow || !ResShow->Table)
        return -1;
    bool ok = false;
    const int row = cbProgram->currentData().toString().toInt(&ok);
    // The item data is text, so it is parsed and checked against the table: "2" gives row 2 when
    // RowCount is 3, but -1 when RowCount is 2, where the last row is 1.
    return ok && row >= 0 && row < ResShow->Table->RowCount ? row : -1;
}

QString TfmPayLicense::Field(const QString& column) const
{
    const int row = ChosenRow();
    // Without a chosen row the value is an empty string, the same as for an empty cell, so code
    // that must know the difference asks ChosenRow.
    return row < 0 ? QString() : ResShow->Table->GetFieldValue(column, row);
}

// Fills the form from the chosen row. When the index goes back to -1, Field returns empty strings,
// so the currency and the description of the former product disappear.
void TfmPayLicense::cbProgramChange()
{
    // This is the price from the fetched list, so picking another product replaces a price that
    // was recalculated for an account.
    edtPrice->setText(FormatAmountText(Field(QStringLiteral("price"))));
    lblCurr->setText(Field(QStringLiteral("curr")));
    mDescription->setPlainText(Field(QStringLiteral("description")));
    lblLicenseIs->setText(FormatDatesInText(Field(QStringLiteral("license_is_text"))));
}

void TfmPayLicense::RecountClick()
{
    // Without a product there is no code to send, so the user gets a hint and no request is made.
    if (ChosenRow() < 0) {
        ShowMessage(Lang(QStringLiteral("message248")), TMsgDlgType::mtInformation, cbProgram);
        return;
    }
    // The server is given the product's "code" column, not the row number held in the combo box,
    // which has a meaning only within ResShow.
    const uCMD_::TResultCMDPtr res = SessionOlderCmd().SendCMD(
        {{QStringLiteral("num_program"), Field(QStringLiteral("code"))},
         {QStringLiteral("zenk"), cbZenk->currentData().toString()}},
        QStringLiteral("get_license_price"));
    if (!res)
        return;
    // The new price and currency go to the form alone. ResShow keeps its values, so choosing a
    // different product and coming back shows the listed price again.
    edtPrice->setText(FormatAmountText(res->GetAnswerValue(QStringLiteral("price"))));
    lblCurr->setText(res->GetAnswerValue(QStringLiteral("curr_name")));
}

void TfmPayLicense::btnOkClick()
{
    // Without a product there is nothing to buy: the same hint as the recalculation gives.
    if (ChosenRow() < 0) {
        ShowMessage(Lang(QStringLiteral("message248")), TMsgDlgType::mtInformation, cbProgram);
        return;
    }
    // A licence that is already held does not block the purchase; it just adds a question. Any
    // other value of "license_is" goes straight to the order.
    if (Field(QStringLiteral("license_is")) == QLatin1String("1")) {
        // The question has three lines: the first message, the licence text in brackets with its
        // dates formatted, and the second message.
        const QString question = Lang(QStringLiteral("message246")) + QStringLiteral("\n(")
                                 + FormatDatesInText(Field(QStringLiteral("license_is_text"))) + QStringLiteral(")\n")
                                 + Lang(QStringLiteral("message247"));
        // Only the result 1 goes on; with any other the dialog stays open and nothing is ordered.
        if (ShowConfirm(question) != 1)
            return;
    }
    // The order names the account and the product but not the price, so a recalculation beforehand
    // changes what is displayed, not what is sent.
    const uCMD_::TResultCMDPtr res = SendOrder({{QStringLiteral("zenk"), cbZenk->currentData().toString()},
                                                {QStringLiteral("num_program"), Field(QStringLiteral("code"))}},
                                               QStringLiteral("pay_license"));
    // No answer means no success message and no closing, so the choice stays in place.
    if (!res)
        return;
    ShowInfo(res->result_text);
    accept();
}

bool ShowPayLicense(QWidget* parent)
{
    TfmPayLicense dialog(parent);
    // A failed Prepare returns false before anything is shown, the same result as a cancelled
    // purchase.
    if (!dialog.Prepare())
        return false;
    return ExecModal(dialog) == QDialog::Accepted;
}

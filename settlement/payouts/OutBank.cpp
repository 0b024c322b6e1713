/*
 * Places an order to pay money out from one of the user's accounts to a bank account. Prepare
 * fetches the countries into FCountries, and the combo holds just each row's key, through which
 * CountryValue reads the other columns. Choosing a country asks the server which requisites it
 * needs and builds an edit for each, remembered in FRequisites with its field name. Ordering
 * checks the input, gathers the fixed fields and these edits into one form, and closes the dialog
 * once the server accepts it.
 */
#include "settlement/payouts/OutBank.h"

#include "core/Abort.h"
#include "core/channel/SessionOlderCmd.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "settlement/payouts/PayoutKit.h"
#include "shell/dialogs/DialogKit.h"
#include "shell/dialogs/FieldRefusal.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/AccountCurrencyLabel.h"
#include "shell/dialogs/RequiredInput.h"
#include "shell/dialogs/SteadyDialogSize.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

TfmOutBank::TfmOutBank(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmOutBank"));
    setWindowTitle(QStringLiteral("Заказ на вывод средств"));
    lblHeader = NewDialogHeader(QStringLiteral("Заказ вывода средств на банковский счет"), this);
    cbCountry = new QComboBox(this);
    cbCountry->setObjectName(QStringLiteral("cbCountry"));
    cbCountry->setMinimumWidth(300);
    btnInfo = new QToolButton(this);
    btnInfo->setObjectName(QStringLiteral("btnInfo"));
    btnInfo->setText(QStringLiteral("?"));
    lblCountryCurr = new QLabel(this);
    lblCountryCurr->setObjectName(QStringLiteral("lblCountryCurr"));
    // Plain text keeps Qt from treating a server value that looks like markup as rich text.
    lblCountryCurr->setTextFormat(Qt::PlainText);
    // The chosen country's currency takes room kept for it from the start: the dialog does not widen.
    lblCountryCurr->setMinimumWidth(lblCountryCurr->fontMetrics().horizontalAdvance(QStringLiteral("WWWW")));
    pnlRequisites = new QWidget(this);
    pnlRequisites->setObjectName(QStringLiteral("pnlRequisites"));
    pnlRequisites->setFixedHeight(132);
    // Whole amounts only.
    edtSum = NewAmountField(this, "edtSum", QStringLiteral("Сумма"), TAmountField::TKind::Whole);
    // An empty sum is refused below with the zero one.
    edtSum->SetOptional(true);
    edtSum->setText(QStringLiteral("0"));
    lblCurr = new QLabel(this);
    lblCurr->setObjectName(QStringLiteral("lblCurr"));
    lblCurr->setTextFormat(Qt::PlainText);
    lblCurr->setMinimumWidth(30);
    cbZenk = new QComboBox(this);
    cbZenk->setObjectName(QStringLiteral("cbZenk"));
    mStatement = new QPlainTextEdit(this);
    mStatement->setObjectName(QStringLiteral("mStatement"));
    mStatement->setFixedHeight(60);
    btnOrder = new QPushButton(QStringLiteral("Подать заявку"), this);
    btnOrder->setObjectName(QStringLiteral("btnOrder"));
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);

    auto* country = new QHBoxLayout;
    country->addWidget(cbCountry, 1);
    country->addWidget(btnInfo);
    country->addWidget(lblCountryCurr);
    auto* sum = new QHBoxLayout;
    sum->addWidget(edtSum);
    sum->addWidget(lblCurr);
    sum->addStretch();
    auto* form = new QFormLayout;
    AddRequiredRow(form, QStringLiteral("Страна банка:"), country);
    AddRequiredRow(form, QStringLiteral("Сумма:"), sum);
    AddRequiredRow(form, QStringLiteral("Счет списания:"), cbZenk);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOrder);
    buttons->addWidget(btnClose);
    auto* root = new QVBoxLayout(this);
    // The layout holds the dialog at its size hint, so the user cannot resize it. The fixed
    // heights of the panel and the statement field keep that hint from following their contents.
    root->setSizeConstraint(QLayout::SetFixedSize);
    root->addWidget(lblHeader);
    root->addLayout(form);
    root->addWidget(pnlRequisites);
    root->addWidget(new QLabel(QStringLiteral("Формулировка платежного поручения:"), this));
    root->addWidget(mStatement);
    root->addLayout(buttons);
    pnlRequisites->setFixedWidth(460);

    connect(cbCountry, &QComboBox::currentIndexChanged, this, [this] { GuardedAction([this] { CountryChosen(); }); });
    connect(btnInfo, &QToolButton::clicked, this,
            [] { ShowMessage(LangMessage(QStringLiteral("message227")), TMsgDlgType::mtInformation); });
    connect(btnOrder, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnOrderClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    BindAccountCurrencyLabel(cbZenk, lblCurr);
    if (dmApi)
        dmApi->SetFormLang(this);
    KeepSteadySize(*this);
}

TfmOutBank::~TfmOutBank() = default;

void TfmOutBank::Prepare()
{
    LoadOwnAccounts(cbZenk);
    GuardedAction([this] {
        FCountries = SessionOlderCmd().SendCMD({}, QStringLiteral("getlist_bankout_countries"), false);
        // Filling an empty combo makes its first item current. Without the blocker that would run
        // CountryChosen and request requisites for a country the user has not picked.
        const QSignalBlocker block(cbCountry);
        cbCountry->clear();
        if (const uCMD_::TResultFields* t = FCountries ? FCountries->Table.get() : nullptr)
            for (int row = 0; row < t->RowCount; ++row)
                cbCountry->addItem(t->GetFieldValue(QStringLiteral("country_text"), row) + QStringLiteral(" - ")
                                       + t->GetFieldValue(QStringLiteral("curr_name"), row),
                                   t->GetFieldValue(QStringLiteral("inc"), row));
        // Leaves nothing chosen; OrderInputReady relies on the index being below zero to notice a
        // country that was never picked.
        cbCountry->setCurrentIndex(-1);
    });
}

// Looks up the row by "inc", the key kept as the combo item's data. The country code, currency
// code and currency text are thus all taken from the same row the user picked.
QString TfmOutBank::CountryValue(const QString& column) const
{
    if (!FCountries || !FCountries->Table)
        return QStringLiteral("-1");
    return FCountries->Table->FindFieldValue(QStringLiteral("inc"), column, ComboGetValue(cbCountry));
}

// The captions label the edits, while the names in "param" are what the order is sent under. Both
// lists are filled row by row, so index i ties an edit to its field name. Without an answer or a
// table the panel is left with no requisites.
void TfmOutBank::CountryChosen()
{
    lblCountryCurr->setText(CountryValue(QStringLiteral("curr_text")));
    uCMD_::TResultCMDPtr res = SessionOlderCmd().SendCMD(
        {{QStringLiteral("country"), CountryValue(QStringLiteral("country_code"))}},
        QStringLiteral("getlist_bankout_requisite"), false);
    const uCMD_::TResultFields* t = res ? res->Table.get() : nullptr;
    QStringList captions, params;
    for (int i = 0; t && i < t->RowCount; ++i) {
        captions << t->GetFieldValue(QStringLiteral("r_param"), i);
        params << t->GetFieldValue(QStringLiteral("param"), i);
    }
    // The previous country's edits go before the new ones are made.
    const QList<QLineEdit*> edits = FillRequisitePanel(pnlRequisites, captions, 150, 132);
    // The list still points to the edits that the panel has just replaced, so it is emptied before
    // the new ones are recorded.
    FRequisites.clear();
    for (int i = 0; i < edits.size(); ++i) {
        // A requisite named "bik" gives the object name "edt_bik".
        edits.at(i)->setObjectName(QStringLiteral("edt_") + params.at(i));
        FRequisites.append({params.at(i), edits.at(i)});
    }
}

// Reads the controls as they stand and checks nothing itself; btnOrderClick calls OrderInputReady
// first. The requisites the country asked for go in ahead of the fixed fields.
uCMD_::TFormFields TfmOutBank::OrderFields() const
{
    uCMD_::TFormFields f;
    for (const auto& [param, edit] : FRequisites)
        f.AddFormField(param, edit->text());
    f.AddFormField(QStringLiteral("country"), CountryValue(QStringLiteral("country_code")));
    // This is the currency of the chosen country entry, not the one shown beside the sum, which
    // follows the account.
    f.AddFormField(QStringLiteral("curr"), CountryValue(QStringLiteral("curr_code")));
    f.AddFormField(QStringLiteral("sum"), edtSum->Wire());
    f.AddFormField(QStringLiteral("zenk"), ComboGetValue(cbZenk));
    f.AddFormField(QStringLiteral("full_statement"), mStatement->toPlainText());
    return f;
}

bool TfmOutBank::OrderInputReady()
{
    // The server accepted an order without a country or with a zero sum: such an order is refused here.
    QString wire;
    if (!RequiredFilled(this) || !edtSum->Take(wire))
        return false;
    // The field is optional, so Take lets an empty sum through. It arrives here without a value,
    // and the rule below tests for that before comparing with zero.
    const std::optional<Decimal> sum = edtSum->Value();
    // All conditions are worked out when the table is built, and the loop then reports the first
    // that failed. The order of the rows is therefore the order in which the user is asked to put
    // things right: country, sum, account.
    const struct
    {
        bool failed;
        const char* text;
        QWidget* focus;
    } rules[] = {
        {cbCountry->currentIndex() < 0 || CountryValue(QStringLiteral("country_code")).isEmpty(), "Выберите страну.",
         cbCountry},
        {!sum || *sum <= Decimal(), "Укажите сумму больше нуля.", edtSum},
        {cbZenk->currentIndex() < 0 || ComboGetValue(cbZenk).isEmpty(), "Выберите счет.", cbZenk},
    };
    for (const auto& rule : rules)
        if (rule.failed) {
            RefuseTypedField(rule.focus, QString::fromUtf8(rule.text));
            return false;
        }
    return true;
}

// OrderFields is called after the checks have passed, so the form carries the input that was just
// checked.
void TfmOutBank::btnOrderClick()
{
    if (!OrderInputReady())
        return;
    uCMD_::TResultCMDPtr res = SessionOlderCmd().SendCMD(OrderFields(), QStringLiteral("order_bankout"), false);
    if (!res)
        return;
    // Shown before accept can close the dialog, so the user reads the server's text in either
    // outcome.
    ShowInfo(res->result_text);
    // A refused order keeps the dialog and its input for another try.
    if (res->status == 2 && res->result == 0)
        accept();
}

// True means that the server took the order, since the dialog accepts itself in btnOrderClick
// alone.
bool ShowOutBank(QWidget* parent)
{
    TfmOutBank dialog(parent);
    dialog.Prepare();
    return ExecModal(dialog) == QDialog::Accepted;
}

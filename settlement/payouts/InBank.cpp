/*
 * Issues an invoice for topping up one of the user's accounts by bank transfer and prints it.
 * Prepare fetches one bank list, FBanks, and that single answer feeds both the country and the
 * bank combo. Choosing a country filters the list in memory, while choosing a bank asks the server
 * for the requisites shown in the panel. A successful create command leaves its answer in
 * FInvoice, and printing builds the report from that answer, so an invoice has to be issued before
 * anything can be printed.
 */
#include "settlement/payouts/InBank.h"

#include "core/channel/SessionOlderCmd.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/PrintDataSources.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "core/text/AmountFormat.h"
#include "core/text/AmountInWords.h"
#include "core/text/DateText.h"
#include "platform/report/Report.h"
#include "settlement/payouts/PayoutKit.h"
#include "settlement/payouts/WesternRecount.h"
#include "shell/dialogs/DialogKit.h"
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
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The bare file name; BuildInvoice puts the report folder in front of it.
const QString kInvoiceTemplate = QStringLiteral("BankTopUpInvoice.fr3");

} // namespace

TfmInBank::TfmInBank(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmInBank"));
    setWindowTitle(QStringLiteral("Пополнение счета банковским переводом"));
    lblHeader = NewDialogHeader(QStringLiteral("Пополнение счета банковским переводом"), this);
    cbCountry = new QComboBox(this);
    cbCountry->setObjectName(QStringLiteral("cbCountry"));
    cbCountry->setMinimumWidth(300);
    cbBank = new QComboBox(this);
    cbBank->setObjectName(QStringLiteral("cbBank"));
    // The requisites of a bank scroll inside room kept for the usual six, so a choice of bank leaves the
    // dialog's size alone.
    scrRequisites = new QScrollArea(this);
    scrRequisites->setObjectName(QStringLiteral("scrRequisites"));
    scrRequisites->setFrameShape(QFrame::NoFrame);
    scrRequisites->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pnlRequisites = new QWidget;
    pnlRequisites->setObjectName(QStringLiteral("pnlRequisites"));
    // This is the opening size of the empty panel, and its 520 px are the width that the scroll
    // area is calculated from.
    pnlRequisites->setFixedSize(520, 60);
    scrRequisites->setWidget(pnlRequisites);
    // The vertical bar's width is added to the panel's 520 px. When the bar appears it takes its
    // own strip instead of covering the right end of the edits, which matters because horizontal
    // scrolling is switched off.
    scrRequisites->setFixedSize(520 + scrRequisites->verticalScrollBar()->sizeHint().width(),
                                RequisitePanelHeight(5));
    cbZenk = new QComboBox(this);
    cbZenk->setObjectName(QStringLiteral("cbZenk"));
    edtSum = NewAmountField(this, "edtSum", QStringLiteral("Сумма"));
    edtSum->setText(QStringLiteral("0"));
    lblCurr = new QLabel(this);
    lblCurr->setObjectName(QStringLiteral("lblCurr"));
    lblCurr->setMinimumWidth(30);
    btnCreate = new QPushButton(QStringLiteral("Выписать счет"), this);
    btnCreate->setObjectName(QStringLiteral("btnCreate"));
    btnPrint = new QPushButton(QStringLiteral("Печать счета"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    // Stays disabled until btnCreateClick has stored an invoice in FInvoice.
    btnPrint->setEnabled(false);
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // Without this the button, like others in a QDialog, could become the one that Enter presses
    // and close the dialog.
    btnClose->setAutoDefault(false);

    auto* sum = new QHBoxLayout;
    sum->addWidget(edtSum);
    sum->addWidget(lblCurr);
    sum->addStretch();
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Страна:"), cbCountry);
    form->addRow(QStringLiteral("Банк:"), cbBank);
    auto* order = new QFormLayout;
    order->addRow(QStringLiteral("Пополняемый счет:"), cbZenk);
    order->addRow(QStringLiteral("Сумма:"), sum);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnCreate);
    buttons->addWidget(btnPrint);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* root = new QVBoxLayout(this);
    root->addWidget(lblHeader);
    root->addLayout(form);
    root->addWidget(scrRequisites);
    root->addLayout(order);
    root->addLayout(buttons);

    // CountryChosen works on the list already in memory and runs directly. The handlers for the
    // bank and for issuing send server commands and go through GuardedAction; printing reports its
    // own errors.
    connect(cbCountry, &QComboBox::currentIndexChanged, this, [this] { CountryChosen(); });
    connect(cbBank, &QComboBox::currentIndexChanged, this, [this] { GuardedAction([this] { BankChosen(); }); });
    connect(btnCreate, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnCreateClick(); }); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    BindAccountCurrencyLabel(cbZenk, lblCurr);
    if (dmApi)
        dmApi->SetFormLang(this);
    KeepSteadySize(*this);
}

TfmInBank::~TfmInBank() = default;

// Columns of the bank list are read by position, here and in CountryChosen: 0 is the bank's key, 1
// and 4 form its text, 2 is the country code and 3 the country's name. A change in the server's
// column order would break both methods.
void TfmInBank::Prepare()
{
    LoadOwnAccounts(cbZenk);
    GuardedAction([this] {
        FBanks = SessionOlderCmd().SendCMD({}, QStringLiteral("getlist_bank"), false);
        // The first item added to an empty combo becomes current and fires currentIndexChanged.
        // The blocker keeps CountryChosen from running while the list is still being filled.
        const QSignalBlocker block(cbCountry);
        cbCountry->clear();
        if (const uCMD_::TResultFields* t = FBanks ? FBanks->Table.get() : nullptr)
            for (int row = 0; row < t->RowCount; ++row) {
                const QString code = t->Cell(row, 2);
                // The list has a row per bank, so a country comes up repeatedly. Rows with the
                // codes 643, 643 and 100 give two entries, and the first row of each code supplies
                // the name.
                if (cbCountry->findData(code) < 0)
                    cbCountry->addItem(t->Cell(row, 3), code);
            }
        // No country is preselected. The user's first pick therefore always changes the index and
        // fires CountryChosen, even when the list holds a single country.
        cbCountry->setCurrentIndex(-1);
    });
}

void TfmInBank::CountryChosen()
{
    // Without the blocker the first matching bank would become current and BankChosen would ask
    // the server about a bank nobody picked. Since BankChosen stays silent here, the requisites
    // have to be cleared by hand at the end.
    const QSignalBlocker block(cbBank);
    cbBank->clear();
    const QString country = ComboGetValue(cbCountry);
    if (const uCMD_::TResultFields* t = FBanks ? FBanks->Table.get() : nullptr)
        for (int row = 0; row < t->RowCount; ++row)
            if (t->Cell(row, 2) == country)
                cbBank->addItem(t->Cell(row, 1) + u' ' + t->Cell(row, 4), t->Cell(row, 0));
    // With no current bank, picking the only bank of a country is still a change of index and
    // loads its requisites.
    cbBank->setCurrentIndex(-1);
    // The requisites shown belong to the bank of the earlier country, which is no longer chosen.
    FillRequisitePanel(pnlRequisites, {}, 190, -1);
}

// Collects captions and values as two parallel lists, has the panel build one edit per caption,
// then writes the values by index. Rows whose "sort" is "-1" are left out of both lists: seven
// rows with two such rows give five edits. A missing answer or table gives empty lists.
void TfmInBank::BankChosen()
{
    uCMD_::TResultCMDPtr res = SessionOlderCmd().SendCMD({{QStringLiteral("bank_code"), ComboGetValue(cbBank)}},
                                                         QStringLiteral("get_bank_requisite"), false);
    const uCMD_::TResultFields* t = res ? res->Table.get() : nullptr;
    QStringList captions, values;
    for (int row = 0; t && row < t->RowCount; ++row)
        if (t->GetFieldValue(QStringLiteral("sort"), row) != QLatin1String("-1")) {
            captions << t->GetFieldValue(QStringLiteral("r_param"), row);
            values << t->GetFieldValue(QStringLiteral("value"), row);
        }
    // A bank without shown requisites leaves the sizes as they are.
    const QList<QLineEdit*> edits = FillRequisitePanel(pnlRequisites, captions, 190, -1);
    // Index i must mean the same row in edits and values, so both lists above have to be filled
    // under the same condition and in the same order.
    for (int i = 0; i < edits.size(); ++i) {
        edits.at(i)->setText(values.at(i));
        // A read-only QLineEdit still lets the user select and copy the text for the transfer.
        edits.at(i)->setReadOnly(true);
    }
}

// Checks the input locally first, so a sum that does not read or an empty required field never
// reaches the server.
void TfmInBank::btnCreateClick()
{
    QString sum;
    if (!edtSum->Take(sum))
        return;
    if (!RequiredFilled(this))
        return;
    uCMD_::TResultCMDPtr res = SessionOlderCmd().SendCMD({{QStringLiteral("bank_code"), ComboGetValue(cbBank)},
                                                          {QStringLiteral("zenk"), ComboGetValue(cbZenk)},
                                                          {QStringLiteral("sum"), sum}},
                                                         QStringLiteral("create_bankorder"), false);
    if (!res)
        return;
    // The server's text is shown for an issued invoice and for a refusal alike, before the two are
    // told apart.
    ShowInfo(res->result_text);
    // Only an issued invoice is kept for printing; a refusal leaves the previous one and the typed sum.
    if (!Succeeded(res))
        return;
    // The move empties res, so every use of the answer has to come before this line.
    FInvoice = std::move(res);
    btnPrint->setEnabled(true);
    edtSum->setText(QStringLiteral("0"));
}

// FInvoice must be set: it is dereferenced here without a test, and btnPrintClick makes that test
// before calling. The data sets are added after the template has loaded, the first with the
// order's fields, the second with the recipient's requisites.
bool TfmInBank::BuildInvoice(TReport& report, QString& error) const
{
    // The folder and the file name are joined without a separator, so PathReport has to end with
    // one.
    if (!report.LoadFromFile((dmApi ? dmApi->PathReport : QString()) + kInvoiceTemplate, error))
        return false;
    QList<std::pair<QString, QVariant>> order;
    for (const char* name : {"order_num", "full_statement", "zenk", "curr_text", "curr_fullname", "user_contract",
                             "user_name"})
        order.append({QLatin1String(name), FInvoice->GetAnswerValue(QLatin1String(name))});
    // The invoice shows its sum as money ("1 500,00"), not as the server writes it.
    order.append({QStringLiteral("sum"), FormatAmountText(FInvoice->GetAnswerValue(QStringLiteral("sum")))});
    // The date is taken from the local clock when the report is built, not from the server's
    // answer.
    order.append({QStringLiteral("order_date"), FormatDate(QDate::currentDate())});
    // The same answer value is turned into a number and then into words, so the words and the
    // figure above come from one source.
    order.append({QStringLiteral("sum_words"), RealToRouble(western::WireAmount(FInvoice->GetAnswerValue(QStringLiteral("sum"))))});
    report.AddDataSource(TReportDataSource::FromValues(QStringLiteral("dsOrder"), order));
    QList<std::pair<QString, QVariant>> requisites;
    for (const char* name : {"recipient", "recipient_inn", "kpp", "org_jur_address", "bank_name", "settlaccount",
                             "corraccount", "bik", "dir_post", "org_name", "dir_name"}) {
        // The requisites are rows of name and value: for "bik" the row whose "param" is "bik"
        // gives its "value". If the answer has no table, each name gets "-1" and the data set
        // still has all its fields.
        const QString value = FInvoice->Table ? FInvoice->Table->FindFieldValue(QStringLiteral("param"),
                                                                               QStringLiteral("value"),
                                                                               QLatin1String(name))
                                              : QStringLiteral("-1");
        requisites.append({QLatin1String(name), value});
    }
    report.AddDataSource(TReportDataSource::FromValues(QStringLiteral("dsRequisite643"), requisites));
    return true;
}

void TfmInBank::btnPrintClick()
{
    if (!FInvoice)
        return;
    // Only the Russian invoice has a form; other countries are told so rather than left without a word.
    if (ComboGetValue(cbCountry) != QLatin1String("643")) {
        ShowError(QStringLiteral("Код не реализован"));
        return;
    }
    TReport report;
    QString err;
    bool shown = BuildInvoice(report, err);
    // The application's own ShowReport is used when it is set, otherwise the report's preview
    // opens over this dialog. Both write to the same err as the loading step, so one error box
    // below serves each failure.
    if (shown)
        shown = dmApi && dmApi->Print && dmApi->Print->ShowReport ? dmApi->Print->ShowReport(report, err)
                                                                  : report.ShowPreview(this, err);
    if (!shown)
        ShowError(err);
}

bool ShowInBank(QWidget* parent)
{
    TfmInBank dialog(parent);
    dialog.Prepare();
    return ExecModal(dialog) == QDialog::Accepted;
}

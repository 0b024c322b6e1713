/*
 * Edits one posting row of a rule in a modal dialog, working directly on the caller's in-memory
 * table. AddTariffAdditionTransactRule builds the dialog, lets ReadRow fill the controls from the
 * current row unless the mode is otAdd, and calls WriteRow only after the dialog is accepted, so a
 * cancelled dialog leaves the table as it was. Cells are found by field name and a missing field
 * is tolerated both ways, which lets the same code serve a table defined locally and one copied
 * from a server answer. Nothing is sent from here; the changed table is the whole result.
 */
#include "services/tariffs/TariffAdditionalTransactRuleItem.h"

#include "core/service/dmApi.h"
#include "platform/MemTable.h"
#include "services/tariffs/CommissionBlock.h"
#include "services/tariffs/TariffModel.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/OneCommandDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Gives empty text for a missing field, for a table without a current row and for a null cell, so
// ReadRow can fill every control without checking the table first.
QString cellText(const TMemTable& table, const char* name)
{
    const int f = table.FindField(QLatin1String(name));
    if (f < 0 || table.RecNo() < 0 || table.IsNull(table.RecNo(), f))
        return QString();
    return table.Value(f).toString();
}

// Compares as text, so the flag may be held as an integer or as a string. Empty text counts as not
// set, which leaves the check box clear.
bool isOne(const QString& text)
{
    return text.trimmed() == QLatin1String("1");
}

// Sets a cell by name when the table has the field; the integer fields take 1 or 0.
void setCell(TMemTable& table, const char* name, const QVariant& value)
{
    // A negative index means that the table has no such field; the value is then dropped and the
    // rest of the row is still written.
    const int f = table.FindField(QLatin1String(name));
    if (f >= 0)
        table.SetValue(f, value);
}

} // namespace

TfmTariffAdditionalTransactRuleItem::TfmTariffAdditionalTransactRuleItem(TOperationType mode, QWidget* parent)
    : QDialog(parent)
    , FMode(mode)
{
    setObjectName(QStringLiteral("fmTariffAdditionalTransactRuleItem"));
    setWindowTitle(QStringLiteral("Дополнительные проводки"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CreateHeaderBand(QStringLiteral("Можно добавить несколько дополнительных проводок к каждому правилу"), this));

    // The limit of 255 equals the size of the text fields that TfmTariffItem::newPostingTable
    // defines; change both together.
    const auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(255);
        return e;
    };
    const auto memo = [this](const char* name) {
        auto* m = new QPlainTextEdit(this);
        m->setObjectName(QLatin1String(name));
        m->setMaximumHeight(60);
        return m;
    };

    auto* main = new QGroupBox(QStringLiteral(" Основные настройки проводки "), this);
    auto* mainForm = new QFormLayout(main);
    edtDebetZenk = edit("edtDebetZenk");
    edtCreditZenk = edit("edtCreditZenk");
    edtSum = edit("edtSum");
    mmPurpose = memo("mmPurpose");
    mainForm->addRow(QStringLiteral("Счет дебета:"), edtDebetZenk);
    mainForm->addRow(QStringLiteral("Счет кредита:"), edtCreditZenk);
    mainForm->addRow(QStringLiteral("Сумма отчисления:"), edtSum);
    mainForm->addRow(QStringLiteral("Назначение проводки:"), mmPurpose);
    layout->addWidget(main);

    auto* summary = new QGroupBox(QStringLiteral(" Консолидированный учет "), this);
    auto* summaryForm = new QFormLayout(summary);
    edtSummaryDebet = edit("edtSummaryDebet");
    edtSummaryCredit = edit("edtSummaryCredit");
    mmSummaryPurpose = memo("mmSummaryPurpose");
    chkVisConsolidated = new QCheckBox(this);
    chkVisConsolidated->setObjectName(QStringLiteral("chkVisConsolidated"));
    summaryForm->addRow(QStringLiteral("Консолидированный счет дебета:"), edtSummaryDebet);
    summaryForm->addRow(QStringLiteral("Консолидированный счет кредита:"), edtSummaryCredit);
    summaryForm->addRow(QStringLiteral("Назначение консолидированной проводки:"), mmSummaryPurpose);
    summaryForm->addRow(QStringLiteral("Отображать в консолидированном реестре:"), chkVisConsolidated);
    layout->addWidget(summary);

    auto* more = new QGroupBox(QStringLiteral(" Дополнительные настройки "), this);
    auto* moreForm = new QFormLayout(more);
    cbVO = new QComboBox(this);
    cbVO->setObjectName(QStringLiteral("cbVO"));
    // The item data is the code that belongs in the row, the caption is only shown. The first
    // entry added becomes the current one, so a new posting starts with "09".
    cbVO->addItem(QStringLiteral("Списано, зачислено по мемориальному ордеру, а также по первичным учетным документам с "
                                 "реквизитами счетов по дебету и кредиту"),
                  QStringLiteral("09"));
    cbVO->addItem(QStringLiteral("Списано, зачислено по банковскому ордеру"), QStringLiteral("17"));
    cbVO->addItem(QStringLiteral("Списано, зачислено по платежному поручению, по поручению банка"), QStringLiteral("01"));
    // The captions are long sentences; sizing by about 40 characters keeps the longest of them
    // from dictating the width of the dialog.
    cbVO->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbVO->setMinimumContentsLength(40);
    chkReturn = new QCheckBox(this);
    chkReturn->setObjectName(QStringLiteral("chkReturn"));
    cbMission = new QComboBox(this);
    cbMission->setObjectName(QStringLiteral("cbMission"));
    cbMission->addItem(QStringLiteral("Нет назначения"), QStringLiteral("nothing"));
    cbMission->addItem(QStringLiteral("Добавка к комиссии с плательщика"), QStringLiteral("add_to_comiss_pay"));
    cbMission->addItem(QStringLiteral("Добавка к комиссии с получателя"), QStringLiteral("add_to_comiss_shop"));
    moreForm->addRow(QStringLiteral("Вид операции:"), cbVO);
    moreForm->addRow(QStringLiteral("Возвращать при аннулировании:"), chkReturn);
    moreForm->addRow(QStringLiteral("Особое назначение проводки:"), cbMission);
    layout->addWidget(more);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // A clone is captioned like an addition, since WriteRow appends a row for it as well.
    btnOk = new QPushButton(mode == otEdit ? QStringLiteral("Сохранить") : QStringLiteral("Добавить"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    buttons->addWidget(btnOk);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    resize(620, 560);
    if (dmApi)
        dmApi->SetFormLang(this);
}

// Relies on the caller having a current row: without one each cell reads as empty and the controls
// are blanked instead of an error being raised.
void TfmTariffAdditionalTransactRuleItem::ReadRow(const TMemTable& table)
{
    edtDebetZenk->setText(cellText(table, "debet_zenk"));
    edtCreditZenk->setText(cellText(table, "credit_zenk"));
    edtSum->setText(cellText(table, "sum"));
    // The purposes have a stored and a shown form. PurposeToShown here and PurposeToStored in
    // WriteRow have to stay a pair, or a row opened and accepted unchanged would come back
    // altered.
    mmPurpose->setPlainText(tariffs::PurposeToShown(cellText(table, "purpose")));
    edtSummaryDebet->setText(cellText(table, "summary_debet"));
    edtSummaryCredit->setText(cellText(table, "summary_credit"));
    mmSummaryPurpose->setPlainText(tariffs::PurposeToShown(cellText(table, "summary_purpose")));
    chkVisConsolidated->setChecked(isOne(cellText(table, "visible_consolidated")));
    chkReturn->setChecked(isOne(cellText(table, "return")));
    // The code goes through PadVo before the search, because the entries of the list carry
    // two-character codes such as "09".
    SetComboValue(cbVO, tariffs::PadVo(cellText(table, "vo")));
    SetComboValue(cbMission, cellText(table, "mission"));
}

void TfmTariffAdditionalTransactRuleItem::WriteRow(TMemTable& table) const
{
    // Edit and Append both open a row for the setCell calls below, and Post at the end closes it;
    // a return in between would leave the table in the middle of an edit.
    if (FMode == otEdit)
        table.Edit();
    else
        table.Append();
    // An appended row has no code of its own yet, so the field is set to null. In edit mode the
    // code is not touched and the row keeps its identity.
    if (FMode != otEdit)
        setCell(table, "entry_code", QVariant());
    setCell(table, "debet_zenk", edtDebetZenk->text().trimmed());
    setCell(table, "credit_zenk", edtCreditZenk->text().trimmed());
    setCell(table, "sum", edtSum->text().trimmed());
    setCell(table, "purpose", tariffs::PurposeToStored(mmPurpose->toPlainText()));
    setCell(table, "summary_debet", edtSummaryDebet->text().trimmed());
    setCell(table, "summary_credit", edtSummaryCredit->text().trimmed());
    setCell(table, "summary_purpose", tariffs::PurposeToStored(mmSummaryPurpose->toPlainText()));
    setCell(table, "visible_consolidated", chkVisConsolidated->isChecked() ? 1 : 0);
    setCell(table, "return", chkReturn->isChecked() ? 1 : 0);
    setCell(table, "vo", ComboValue(cbVO));
    setCell(table, "mission", ComboValue(cbMission));
    table.Post();
}

// Edit and clone need a current row and return false without showing anything when there is none;
// otAdd also works on an empty table.
bool AddTariffAdditionTransactRule(TOperationType mode, TMemTable& table, QWidget* parent)
{
    if (mode != otAdd && table.RecNo() < 0)
        return false;
    TfmTariffAdditionalTransactRuleItem dialog(mode, parent);
    if (mode != otAdd)
        dialog.ReadRow(table);
    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
    // The controls can still be read after the dialog has closed, because it lives on this stack
    // frame until the return.
    dialog.WriteRow(table);
    return true;
}

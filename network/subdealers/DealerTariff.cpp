/*
 * Builds the dialog that plans a subdealer's move to another dealer tariff from a given date. The
 * constructor fills the tariff choice with one server request, and Prepare then looks up the
 * planned tariff in that list, so it has to run after construction and before each showing. OK
 * sends what SaveFields gathers from the widgets, and the dialog closes as accepted only when the
 * server answers with result 0.
 */
#include "network/subdealers/DealerTariff.h"

#include "core/Abort.h"
#include "core/channel/SessionOlderCmd.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "shell/dialogs/DateField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

} // namespace

TfmSubTariff::TfmSubTariff(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSubTariff"));
    setWindowTitle(QStringLiteral("Настройка тарифа субдилера"));
    lblHeader = new QLabel(QStringLiteral("Тариф субдилера"), this);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    QFont bold = lblHeader->font();
    bold.setBold(true);
    lblHeader->setFont(bold);
    lblTariff = new QLabel(this);
    lblTariff->setObjectName(QStringLiteral("lblTariff"));
    chkNextTariff = new QCheckBox(QStringLiteral("Запланировать переключение тарифа"), this);
    chkNextTariff->setObjectName(QStringLiteral("chkNextTariff"));
    grpNextTariff = new QGroupBox(this);
    grpNextTariff->setObjectName(QStringLiteral("grpNextTariff"));
    dtpFrom = NewDateField(grpNextTariff, "dtpFrom", QStringLiteral("С даты"));
    dtpFrom->setDate(QDate::currentDate());
    dtpFrom->setCalendarPopup(true);
    cbTariff = new QComboBox(grpNextTariff);
    cbTariff->setObjectName(QStringLiteral("cbTariff"));
    cbTariff->setMinimumContentsLength(24);
    auto* group = new QFormLayout(grpNextTariff);
    group->addRow(QStringLiteral("С даты:"), dtpFrom);
    group->addRow(QStringLiteral("Тариф:"), cbTariff);
    // Matches the unticked box by hand, because toggled fires on a change and not for the starting
    // state.
    grpNextTariff->setEnabled(false);

    btnOk = new QPushButton(QStringLiteral("ОК"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* current = new QHBoxLayout;
    current->addWidget(new QLabel(QStringLiteral("Текущий тариф:"), this));
    current->addWidget(lblTariff, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeader);
    layout->addLayout(current);
    layout->addWidget(chkNextTariff);
    layout->addWidget(grpNextTariff);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(chkNextTariff, &QCheckBox::toggled, grpNextTariff, &QWidget::setEnabled);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Exceptions end inside the slot, since Qt does not support them passing through its event
    // loop. EAbort ends the action without a message.
    connect(btnOk, &QPushButton::clicked, this, [this] {
        try {
            btnOkClick();
        } catch (const EAbort&) {
        } catch (const std::exception& e) {
            ShowError(QString::fromUtf8(e.what()));
        }
    });

    if (dmApi)
        dmApi->SetFormLang(this);
    // An exception leaving the constructor would undo the whole dialog, so a failed load is
    // reported and the dialog still comes up.
    try {
        loadTariffs();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

// An item shows the tariff's name and carries its code as data: Prepare matches by the name,
// SaveFields sends the code.
void TfmSubTariff::loadTariffs()
{
    cbTariff->clear();
    const uCMD_::TResultCMDPtr answer = SessionOlderCmd().SendCMD({}, QStringLiteral("getlist_dealer_tariff"), false);
    if (answer->result != 0) {
        ShowError(answer->result_text);
        return;
    }
    const uCMD_::TResultFields* table = answer->Table.get();
    if (!table)
        return;
    for (int r = 0; r < table->RowCount; ++r)
        cbTariff->addItem(table->GetFieldValue(QStringLiteral("name"), r), table->GetFieldValue(QStringLiteral("tariff"), r));
    // A combo box selects the first item added to it by itself; this takes that back, so no tariff
    // looks chosen.
    cbTariff->setCurrentIndex(-1);
}

// The dialog is reused, so both branches overwrite the date, the choice and the tick left from the
// previous subdealer.
void TfmSubTariff::Prepare(const QString& id, const QString& tariff, const QString& tariffNext)
{
    lblTariff->setText(tariff);
    subdealer = id;
    if (tariffNext.isEmpty()) {
        chkNextTariff->setChecked(false);
        dtpFrom->setDate(QDate::currentDate());
        cbTariff->setCurrentIndex(-1);
        grpNextTariff->setEnabled(false);
        return;
    }
    chkNextTariff->setChecked(true);
    grpNextTariff->setEnabled(true);
    // "Оптовый/2024-03-01" gives the name "Оптовый" and 1 March 2024. Without a slash value(1) is
    // empty, the date is invalid and today is used.
    const QStringList halves = tariffNext.split(u'/');
    const QDate from = QDate::fromString(halves.value(1).trimmed(), QStringLiteral("yyyy-MM-dd"));
    dtpFrom->setDate(from.isValid() ? from : QDate::currentDate());
    // Stays -1, nothing chosen, when the planned name is not in the list; with equal names the
    // last one wins.
    int chosen = -1;
    for (int i = 0; i < cbTariff->count(); ++i)
        if (cbTariff->itemText(i) == halves.value(0))
            chosen = i;
    cbTariff->setCurrentIndex(chosen);
}

uCMD_::TFormFields TfmSubTariff::SaveFields() const
{
    uCMD_::TFormFields fields;
    fields.AddFormField(QStringLiteral("from_date"), WireDate(dtpFrom->date()));
    fields.AddFormField(QStringLiteral("tariff"), cbTariff->currentIndex() >= 0 ? cbTariff->currentData().toString() : QString());
    fields.AddFormField(QStringLiteral("subdealer"), subdealer);
    return fields;
}

void TfmSubTariff::btnOkClick()
{
    // When Take returns false nothing is sent and the dialog stays open.
    if (!dtpFrom->Take())
        return;
    const uCMD_::TResultCMDPtr answer = SessionOlderCmd().SendCMD(SaveFields(), QStringLiteral("set_dealer_tariff"), false);
    // A refusal keeps the dialog and its input.
    if (answer->result != 0) {
        ShowError(answer->result_text);
        return;
    }
    ShowMessage(answer->result_text, TMsgDlgType::mtInformation);
    // The accepted result is what makes the subdealer list reload.
    accept();
}

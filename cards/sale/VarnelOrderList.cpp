/*
 * Shows the user's card orders, filtered by status and period, and opens the dialog that places a
 * new one. Both constructors end in build(), which creates the filters and actions and only then
 * starts the first load. A fetch checks the period, collects the filters in ListFields(), sends
 * them under GridKeyName and hands the answer to the base class for display. The listShown handler
 * then sizes the columns from that same answer. An accepted order dialog runs the fetch again.
 */
#include "cards/sale/VarnelOrderList.h"

#include "cards/sale/VarnelOrder.h"
#include "cards/stock/CardModel.h"
#include "core/channel/SessionOlderCmd.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/dmApi.h"
#include "shell/ModalRunner.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/DateField.h"
#include "shell/lists/ColumnFit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// "==ВСЕ СТАТУСЫ==" and the order statuses, asked through the older command service as this list's own
// requests are; a failure has been shown by that service and leaves the first item alone.
void FillStatuses(QComboBox* combo)
{
    // Clearing and refilling moves the current index; the blocker keeps those changes from
    // reaching connected slots until the function returns.
    const QSignalBlocker block(combo);
    combo->clear();
    ComboAddItem(combo, cards::kAllStatesText, cards::kAllStates);
    // Index 0 has to be the "all statuses" item, because ListFields() sends a status only for an
    // index above 0.
    combo->setCurrentIndex(0);
    const uCMD_::TResultCMDPtr res = SessionOlderCmd().SendCMD({}, QStringLiteral("getlist_mcard_status"));
    // The condition tests the answer and its table before reading RowCount, so a null answer or
    // one without a table adds nothing. The num value is what ListFields() later sends as the
    // status.
    for (int row = 0; res && res->Table && row < res->Table->RowCount; ++row)
        ComboAddItem(combo, res->Table->GetFieldValue(QStringLiteral("name"), row),
                     res->Table->GetFieldValue(QStringLiteral("num"), row));
}

} // namespace

// The two constructors differ only in whether the base class is given a tab sheet; the key, the
// title and the controls are the same for both.
TfmVarnelOrderList::TfmVarnelOrderList(QWidget* owner, QWidget* tabSheet)
    : TOlderListScreen(owner, tabSheet, GridKeyName, QStringLiteral("Заявки на карты"))
{
    build();
}

TfmVarnelOrderList::TfmVarnelOrderList(QWidget* owner)
    : TOlderListScreen(owner, GridKeyName, QStringLiteral("Заявки на карты"))
{
    build();
}

// Every control is created before LoadAfterRightCheck at the end, since the load it starts reads
// the combo, the box and both date fields.
void TfmVarnelOrderList::build()
{
    setObjectName(QStringLiteral("fmVarnelOrderList"));
    setWindowTitle(QStringLiteral("Заявки на карты"));
    auto* lblStatus = new QLabel(QStringLiteral("Статус:"), this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    cbStatus = new QComboBox(this);
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    cbStatus->setMinimumWidth(200);
    chkPeriod = new QCheckBox(QStringLiteral("Период"), this);
    chkPeriod->setObjectName(QStringLiteral("chkPeriod"));
    auto* lblBegin = new QLabel(QStringLiteral("с"), this);
    dtpBegin = NewDateField(this, "dtpBegin", QStringLiteral("Период с"), TDateField::TKind::DateTime);
    auto* lblEnd = new QLabel(QStringLiteral("по"), this);
    dtpEnd = NewDateField(this, "dtpEnd", QStringLiteral("Период по"), TDateField::TKind::DateTime);
    cards::BindPeriod(chkPeriod, dtpBegin, dtpEnd);
    FilterArea->addWidget(lblStatus, 0, 0);
    FilterArea->addWidget(cbStatus, 0, 1);
    FilterArea->addWidget(chkPeriod, 0, 2);
    FilterArea->addWidget(lblBegin, 0, 3);
    FilterArea->addWidget(dtpBegin, 0, 4);
    FilterArea->addWidget(lblEnd, 1, 3);
    FilterArea->addWidget(dtpEnd, 1, 4);
    // Column 5 holds nothing and takes the spare width, so the filters in columns 0 to 4 stay
    // together on the left.
    FilterArea->setColumnStretch(5, 1);
    btnShow->setText(QStringLiteral("Обновить"));
    btnAdd = new QPushButton(QStringLiteral("Добавить заявку"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    ButtonArea->addWidget(btnAdd);

    miRefresh = new QAction(QStringLiteral("Обновить"), this);
    miRefresh->setObjectName(QStringLiteral("miRefresh"));
    miParams = new QAction(QStringLiteral("Параметры заявки..."), this);
    miParams->setObjectName(QStringLiteral("miParams"));
    miParams->setEnabled(false);
    // Each insertion goes in front of the former first action, so the menu reads refresh,
    // parameters, separator, then the old entries. With an empty menu value(0) is null and Qt
    // appends instead.
    QAction* first = pmGrid->actions().value(0);
    pmGrid->insertAction(first, miRefresh);
    pmGrid->insertAction(first, miParams);
    pmGrid->insertSeparator(first);

    connect(miRefresh, &QAction::triggered, this, [this] { Guarded([this] { btnShowClick(); }); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { Guarded([this] { AddOrderClick(); }); });
    if (dmApi)
        dmApi->SetFormLang(this);
    // Columns nobody has sized yet fit their captions and texts.
    connect(this, &TOlderListScreen::listShown, this, [this] {
        // Without an answer or a table there are no field names to match the captions with, and
        // the widths stay as they are.
        if (const uCMD_::TResultCMD* answer = Answer(); answer && answer->Table)
            FitUnstoredWidths(sgList, FieldsByCaption(sgList, answer->Table->ColName, answer->Table->ColRName),
                              GridKey());
    });
    // The statuses come first, so the first fetch finds the combo on its "all" item and goes out
    // without a status. Each step has its own guard.
    LoadAfterRightCheck(this, [this] {
        Guarded([this] { FillStatuses(cbStatus); });
        Guarded([this] { btnShowClick(); });
    });
}

// Builds the filter fields of the request. With the first status chosen and the period box clear
// the result is empty, which asks for the list without a filter.
uCMD_::TFormFields TfmVarnelOrderList::ListFields() const
{
    uCMD_::TFormFields fields;
    // Leaves out both index 0, "all statuses", and -1, an empty combo.
    if (cbStatus->currentIndex() > 0)
        fields.AddFormField(QStringLiteral("status"), cbStatus->currentData().toString());
    // The two dates go together or not at all; what the fields hold while the box is clear is
    // ignored.
    if (chkPeriod->isChecked()) {
        fields.AddFormField(QStringLiteral("date_start"), cards::DateTimeParam(dtpBegin->dateTime()));
        fields.AddFormField(QStringLiteral("date_end"), cards::DateTimeParam(dtpEnd->dateTime()));
    }
    return fields;
}

void TfmVarnelOrderList::btnShowClick()
{
    // The period is checked before anything else, so a refused one leaves the widths, the columns
    // and the list untouched.
    if (!cards::TakePeriod(chkPeriod, dtpBegin, dtpEnd))
        return;
    // The widths belong to the columns now on screen and must be saved before the new answer
    // replaces them.
    SaveWidths();
    uCMD_::TResultCMDPtr res = SessionOlderCmd().SendCMD(ListFields(), GridKeyName, false);
    if (!res)
        return;
    // Has to be read before the next line, which moves the answer away and leaves res empty.
    SetShownColumns(res->GetAnswerValue(QStringLiteral("only_fields")));
    ShowAnswer(std::move(res));
}

void TfmVarnelOrderList::AddOrderClick()
{
    TfmVarnelOrder dialog(this);
    // A failed load has told why; the dialog still opens, its checks then ask for what is missing.
    LoadAfterRightCheck(&dialog, [&dialog] { dialog.Load(); });
    // Only an accepted dialog fetches again; after a cancel the list and its current filters stay
    // as they are.
    if (ExecModal(dialog) == QDialog::Accepted)
        btnShowClick();
}

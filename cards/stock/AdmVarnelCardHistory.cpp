/*
 * Shows the change history of one card in a modal window, optionally limited to a period.
 * GetHistCardState() builds the window, gives the screen its card number and only then refreshes
 * it. BuildRequest() turns that number and the date fields into the command parameters. The layout
 * is saved once the modal loop has ended, while the screen still exists.
 */
#include "cards/stock/AdmVarnelCardHistory.h"

#include "cards/stock/CardDialogs.h"
#include "cards/stock/CardModel.h"
#include "cards/stock/ListDialogFrame.h"
#include "core/service/dmApi.h"
#include "platform/grid/Grid.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/DateField.h"

#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

using namespace cards;

TfmAdmVarnelCardHistory::TfmAdmVarnelCardHistory(QWidget* owner, QWidget* sheet) : TListScreen(owner, sheet)
{
    setObjectName(QStringLiteral("fmAdmVarnelCardHistory"));
    setWindowTitle(QStringLiteral("История изменений карты"));
    SetGridKey(GridKeyName);
    Grid()->SetSearchPanelVisible(true);
    Grid()->View()->setSelectionMode(QAbstractItemView::ExtendedSelection);

    QGridLayout* grid = FilterGrid();
    chkPeriod = FilterControl<QCheckBox>("chkPeriod", QStringLiteral("Период"));
    grid->addWidget(chkPeriod, 0, 0);
    grid->addWidget(FilterControl<QLabel>("lblBegin", QStringLiteral("с")), 0, 1);
    dtpBegin = FilterControl<TDateField>("dtpBegin", QStringLiteral("Период с"), TDateField::TKind::DateTime);
    grid->addWidget(dtpBegin, 0, 2);
    grid->addWidget(FilterControl<QLabel>("lblEnd", QStringLiteral("по")), 0, 3);
    dtpEnd = FilterControl<TDateField>("dtpEnd", QStringLiteral("Период по"), TDateField::TKind::DateTime);
    grid->addWidget(dtpEnd, 0, 4);
    grid->setColumnStretch(5, 1);
    // The fields start empty, and one left empty is not sent.
    for (TDateField* e : {dtpBegin, dtpEnd}) {
        e->SetOptional(true);
        e->setCalendarPopup(true);
        // The box starts unchecked and toggled fires only on a change, so the disabled state has
        // to be set here by hand.
        e->setEnabled(false);
    }
    connect(chkPeriod, &QCheckBox::toggled, this, [this](bool on) {
        dtpBegin->setEnabled(on);
        dtpEnd->setEnabled(on);
    });
    btnShow->setText(QStringLiteral("Обновить"));
    if (dmApi)
        dmApi->SetFormLang(this);
}

// Returns false without touching the request when the period is refused. The card number goes into
// every request, the dates only while the box is checked.
bool TfmAdmVarnelCardHistory::BuildRequest(TListRequest& request)
{
    if (!TakePeriod(chkPeriod, dtpBegin, dtpEnd))
        return false;
    request.Title = QStringLiteral("Получение истории действий с картой");
    request.Cmd = QStringLiteral("adm_getlist_varnel_card_history");
    request.Script = kAdminScript;
    request.Tries = 1;
    request.WaitMs = 0;
    request.Params->SetItems(QStringLiteral("card_number"), FCardNumber);
    // A date field left empty is not sent.
    if (chkPeriod->isChecked()) {
        // Each bound stands alone: with only the first date filled in, date_start is sent without
        // date_end.
        if (!dtpBegin->IsEmpty())
            request.Params->SetItems(QStringLiteral("date_start"), DateTimeParam(dtpBegin->dateTime()));
        if (!dtpEnd->IsEmpty())
            request.Params->SetItems(QStringLiteral("date_end"), DateTimeParam(dtpEnd->dateTime()));
    }
    return true;
}

bool cards::GetHistCardState(const QString& cardNumber, QWidget* parent)
{
    QDialog window(parent);
    window.setObjectName(QStringLiteral("dlgAdmVarnelCardHistory"));
    window.setWindowTitle(QStringLiteral("История изменений карты"));
    window.resize(900, 480);
    // The window is the owner of the screen and lives on the stack, so both are gone when this
    // function returns.
    auto* screen = new TfmAdmVarnelCardHistory(&window, BuildListDialog(window, {}).Sheet);
    // The number has to be in place before Refresh(), because BuildRequest() reads it.
    screen->SetCardNumber(cardNumber);
    screen->Refresh();
    const int result = ExecModal(window);
    // Runs whatever the result was, so column changes are kept even when the window is simply
    // closed.
    screen->SaveLayout();
    return result == QDialog::Accepted;
}

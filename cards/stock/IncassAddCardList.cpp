/*
 * Shows cards in a modal picker where the operator ticks some, and copies the ticked numbers into
 * the caller's table. The list screen builds its request from the state and number filters, shows
 * just the number column and keeps a count of ticks under the grid. The picker fetches the list
 * once its state filter is filled, and GetListCards reads the ticks after the dialog closes but
 * before the picker is destroyed.
 */
#include "cards/stock/IncassAddCardList.h"

#include "cards/stock/CardModel.h"
#include "cards/stock/ListDialogFrame.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/dmApi.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "shell/ModalRunner.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace cards;

TFreeCardList::TFreeCardList(QWidget* owner, QWidget* sheet) : TCardNumberListScreen(owner, sheet)
{
    setObjectName(QStringLiteral("fmFreeCardList"));
    SetGridKey(kCardListCmd);
    SetRowKeyField(QStringLiteral("card_number"));
    Grid()->SetCheckColumnVisible(true);
    QGridLayout* grid = AddStateAndNumber();
    grid->setColumnStretch(2, 1);
    WatchFilter(cbState);
    WatchFilter(edtNumber);
    btnShow->setText(QStringLiteral("Обновить"));
    lblMarked = new QLabel(this);
    lblMarked->setObjectName(QStringLiteral("lblMarked"));
    BottomArea()->addWidget(lblMarked);
    // The label must exist before this connection and the first showMarked call, since both write
    // to it.
    connect(this, &TListScreen::marksChanged, this, &TFreeCardList::showMarked);
    showMarked();
}

bool TFreeCardList::BuildRequest(TListRequest& request)
{
    request.Title = kCardListTitle;
    request.Cmd = kCardListCmd;
    request.Script = kAdminScript;
    request.Tries = 1;
    request.WaitMs = 0;
    // An empty choice is replaced by the value for all states, so the parameter is never sent
    // empty.
    request.Params->SetItems(QStringLiteral("state"), ComboGetValue(cbState).isEmpty() ? kAllStates
                                                                                       : ComboGetValue(cbState));
    request.Params->SetItems(QStringLiteral("owner_group"), QStringLiteral("-1"));
    AddNumberParam(request.Params);
    return true;
}

// Goes by field name, not position, so the result does not depend on the column order of the
// answer.
void TFreeCardList::ApplyColumnRules()
{
    for (int field = 0; field < Grid()->FieldCount(); ++field)
        Grid()->SetColumnVisible(field, Grid()->FieldName(field) == QLatin1String("card_number"));
}

void TFreeCardList::AfterFill()
{
    showMarked();
}

// Before the first fetch the data set is not active and the count shows as 0. New ticks and each
// refill both lead here.
void TFreeCardList::showMarked()
{
    const int marked = DataSet()->Active() ? DataSet()->MarkedCount() : 0;
    lblMarked->setText(QStringLiteral("Отмечено карт - ") + QString::number(marked) + QStringLiteral(";"));
}

TfmIncassAddCardList::TfmIncassAddCardList(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmIncassAddCardList"));
    setWindowTitle(QStringLiteral("Выбор карт из списка..."));
    resize(520, 560);
    const TListDialogFrame frame = BuildListDialog(
        *this, {{"btnApply", QStringLiteral("Применить")}, {"btnCancel", QStringLiteral("Отмена")}});
    List = new TFreeCardList(this, frame.Sheet);
    btnApply = frame.Buttons.at(0);
    btnApply->setDefault(true);
    btnCancel = frame.Buttons.at(1);
    connect(btnApply, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    if (dmApi)
        dmApi->SetFormLang(this);
    // A failed state dictionary is shown and nothing is fetched.
    if (FillStateFilter(List->cbState, false))
        List->Refresh();
}

// On false, `cards` is left untouched. The layout is saved even when the operator cancels.
bool GetListCards(TMemTable& cards, QWidget* parent)
{
    TfmIncassAddCardList picker(parent);
    const bool ok = ExecModal(picker) == QDialog::Accepted;
    picker.List->SaveLayout();
    TMemTable* list = picker.List->DataSet();
    if (!ok || !list->Active() || list->MarkedCount() == 0)
        return false;
    const int kept = list->RecNo();
    // The column is looked up once; the caller's table must already have "card_num".
    const int target = cards.FindField(QStringLiteral("card_num"));
    for (int row = 0; row < list->RecordCount(); ++row) {
        if (!list->IsMarked(row))
            continue;
        cards.Append();
        cards.SetValue(target, picker.List->Value(row, QStringLiteral("card_number")));
        cards.Post();
    }
    // Returns to the row that was current, or to the first one if that position is out of range; a
    // row exists because at least one is ticked.
    list->SetRecNo(kept >= 0 && kept < list->RecordCount() ? kept : 0);
    return true;
}

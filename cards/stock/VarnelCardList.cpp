/*
 * Shows a modal picker of cards for sale and hands back the chosen card numbers as one string. The
 * dialog builds its frame and puts a list screen on the sheet; the list turns its filter controls
 * into the parameters of a server request. A caller may preset the state, then runs Execute, which
 * loads the list and returns when the dialog closes, and reads the result after that. The select
 * button fills the result, and Execute's answer depends on it as well as on how the dialog was
 * closed.
 */
#include "cards/stock/VarnelCardList.h"

#include "cards/stock/CardModel.h"
#include "cards/stock/ListDialogFrame.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/OneCommandDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <algorithm>

using namespace cards;

TVarnelCardToTradeList::TVarnelCardToTradeList(QWidget* owner, QWidget* sheet)
    : TCardNumberListScreen(owner, sheet)
{
    setObjectName(QStringLiteral("fmVarnelCardToTrade"));
    SetGridKey(GridKeyName);
    SetRowKeyField(QStringLiteral("card_number"));
    Grid()->View()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Grid()->View()->verticalHeader()->setVisible(true); // record numbers
    Grid()->View()->setSelectionBehavior(QAbstractItemView::SelectRows);

    QGridLayout* grid = AddStateAndNumber();
    chkOrder = FilterControl<QCheckBox>("chkOrder", QStringLiteral("Привязанные к заявке : "));
    grid->addWidget(chkOrder, 0, 2);
    edtOrder = FilterControl<TAmountField>("edtOrder", QStringLiteral("Привязанные к заявке"), TAmountField::TKind::Code);
    edtOrder->SetOptional(true);
    // Starts disabled to match the unticked box; the connection below then keeps the two in step.
    edtOrder->setEnabled(false);
    grid->addWidget(edtOrder, 0, 3);
    connect(chkOrder, &QCheckBox::toggled, edtOrder, &QWidget::setEnabled);
    chkPeriod = FilterControl<QCheckBox>("chkPeriod", QStringLiteral("выдана агенту с"));
    grid->addWidget(chkPeriod, 1, 2);
    dtpBegin = FilterControl<TDateField>("dtpBegin", QStringLiteral("Период с"), TDateField::TKind::DateTime);
    grid->addWidget(dtpBegin, 1, 3);
    grid->addWidget(FilterControl<QLabel>("lblEnd", QStringLiteral("по")), 1, 4);
    dtpEnd = FilterControl<TDateField>("dtpEnd", QStringLiteral("Период по"), TDateField::TKind::DateTime);
    grid->addWidget(dtpEnd, 1, 5);
    BindPeriod(chkPeriod, dtpBegin, dtpEnd);
    grid->setColumnStretch(6, 1);
    for (QWidget* w : std::initializer_list<QWidget*>{cbState, edtNumber, chkOrder, edtOrder, chkPeriod, dtpBegin, dtpEnd})
        WatchFilter(w);
    btnShow->setText(QStringLiteral("Обновить"));
    Quietly([this] { FillStateFilter(cbState, true); });
}

bool TVarnelCardToTradeList::BuildRequest(TListRequest& request)
{
    // The collection order's number is digits alone, looked at only while its box is ticked.
    QString order;
    // Either failure stops the request before anything is put into it. With the order box clear,
    // Take is not called, so a half-typed number there cannot block the list.
    if ((chkOrder->isChecked() && !edtOrder->Take(order)) || !TakePeriod(chkPeriod, dtpBegin, dtpEnd))
        return false;
    request.Title = QStringLiteral("Получение актуального списка карт");
    request.Cmd = QStringLiteral("getlist_varnel_card_to_trade");
    request.Script = kCardScript;
    request.Tries = 1;
    request.WaitMs = 0;
    const IHybridArrayPtr& p = request.Params;
    const QString state = ChosenState(cbState);
    // With no state chosen the parameter is left out, not sent empty.
    if (!state.isEmpty())
        p->SetItems(QStringLiteral("state"), state);
    AddNumberParam(p);
    if (chkOrder->isChecked())
        p->SetItems(QStringLiteral("incass_order"), order);
    AddPeriod(p, chkPeriod, dtpBegin, dtpEnd);
    return true;
}

TfmVarnelCardList::TfmVarnelCardList(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmVarnelCardList"));
    setWindowTitle(QStringLiteral("Список карт на продажу"));
    resize(900, 520);
    // The order of this list fixes the indexes used below: 0 is cancel and 1 is select.
    const TListDialogFrame frame = BuildListDialog(
        *this, {{"btnCancel", QStringLiteral("Отмена")}, {"btnSelect", QStringLiteral("Выбрать")}});
    List = new TVarnelCardToTradeList(this, frame.Sheet);
    btnCancel = frame.Buttons.at(0);
    btnSelect = frame.Buttons.at(1);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnSelect, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnSelectClick(); }); });
    if (dmApi)
        dmApi->SetFormLang(this);
}

void TfmVarnelCardList::SetStatus(const QString& status)
{
    ComboSetValue(List->cbState, status);
}

bool TfmVarnelCardList::Execute()
{
    List->Refresh();
    // Acceptance alone is not enough, the result must hold text too: one selected row with an
    // empty card_number joins to an empty string, and the call then returns false.
    const bool ok = ExecModal(*this) == QDialog::Accepted && !FResultValue.isEmpty();
    // Runs after a cancel as well, so layout changes are kept whichever way the dialog closes.
    List->SaveLayout();
    return ok;
}

void TfmVarnelCardList::btnSelectClick()
{
    // Drops an earlier pick, so that a click that finds no cards leaves the result empty.
    FResultValue.clear();
    std::vector<int> rows;
    if (List->HasRows())
        for (const QModelIndex& index : List->Grid()->View()->selectionModel()->selectedRows())
            rows.push_back(index.row());
    // The selection model promises no row order, while the result has to follow the list: rows
    // selected as 7, 2, 4 give the numbers of rows 2, 4, 7.
    std::sort(rows.begin(), rows.end());
    QStringList numbers;
    for (const int row : rows)
        numbers.append(List->Value(row, QStringLiteral("card_number")));
    if (numbers.isEmpty()) {
        ShowInfo(QStringLiteral("Не выбрано ни одной карты"));
        // Returns without accept(), so the dialog stays open for another try.
        return;
    }
    FResultValue = numbers.join(QLatin1Char(';'));
    ShowInfo(FResultValue);
    accept();
}

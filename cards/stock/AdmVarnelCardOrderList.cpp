/*
 * Lists card orders by status, user and period and opens the chosen one for editing. Both
 * constructors run build, which creates the filter, the menu and the connections, then leaves the
 * first load to the right check. From there each Refresh takes its parameters from BuildRequest.
 * The menu item and a double click both end in EditClick, which reloads the list only after a
 * successful save.
 */
#include "cards/stock/AdmVarnelCardOrderList.h"

#include "cards/stock/AdmVarnelCardOrder.h"
#include "cards/stock/CardModel.h"
#include "core/service/dmApi.h"
#include "platform/grid/Grid.h"
#include "shell/Pickers.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/DateField.h"
#include "shell/lists/CellFillDelegate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

using namespace cards;

TfmAdmVarnelCardOrderList::TfmAdmVarnelCardOrderList(QWidget* owner, QWidget* tabSheet) : TListScreen(owner, tabSheet)
{
    build();
}

TfmAdmVarnelCardOrderList::TfmAdmVarnelCardOrderList(QWidget* owner) : TListScreen(owner)
{
    build();
}

void TfmAdmVarnelCardOrderList::build()
{
    setObjectName(QStringLiteral("fmAdmVarnelCardOrderList"));
    setWindowTitle(QStringLiteral("Заказы карт"));
    SetGridKey(GridKeyName);
    // The same field identifies a row here and is handed to the order editor in EditClick.
    SetRowKeyField(QStringLiteral("inc"));
    // A Qt view does not take ownership of its item delegate, so the pointer is kept in a member.
    FDelegate = TCellFillDelegate::WithoutHover(Grid()->View());
    Grid()->View()->setItemDelegate(FDelegate);

    QGridLayout* grid = FilterGrid();
    grid->addWidget(FilterControl<QLabel>("lblStatus", QStringLiteral("Статус:")), 0, 0);
    cbStatus = FilterControl<QComboBox>("cbStatus");
    cbStatus->setMinimumWidth(200);
    grid->addWidget(cbStatus, 0, 1, 1, 2);
    grid->addWidget(FilterControl<QLabel>("lblUserId", QStringLiteral("ID пользователя:")), 1, 0);
    // A user ID, with the wildcards of a search.
    edtUserId = FilterControl<TAmountField>("edtUserId", QStringLiteral("ID пользователя"), TAmountField::TKind::Code);
    // An empty user ID is a valid entry; BuildRequest then leaves the user out of the request.
    edtUserId->SetOptional(true);
    edtUserId->SetWildcards(true);
    SetWildcardHint(edtUserId);
    grid->addWidget(edtUserId, 1, 1);
    btnSearchUser = FilterControl<QToolButton>("btnSearchUser");
    btnSearchUser->setText(QStringLiteral("..."));
    btnSearchUser->setToolTip(QStringLiteral("Поиск пользователя"));
    grid->addWidget(btnSearchUser, 1, 2);
    chkPeriod = FilterControl<QCheckBox>("chkPeriod", QStringLiteral("Период"));
    grid->addWidget(chkPeriod, 0, 3);
    grid->addWidget(FilterControl<QLabel>("lblBegin", QStringLiteral("с")), 0, 4);
    dtpBegin = FilterControl<TDateField>("dtpBegin", QStringLiteral("Период с"), TDateField::TKind::DateTime);
    grid->addWidget(dtpBegin, 0, 5);
    grid->addWidget(FilterControl<QLabel>("lblEnd", QStringLiteral("по")), 1, 4);
    dtpEnd = FilterControl<TDateField>("dtpEnd", QStringLiteral("Период по"), TDateField::TKind::DateTime);
    grid->addWidget(dtpEnd, 1, 5);
    // These three controls work as one filter: BuildRequest passes the same trio to TakePeriod and
    // AddPeriod.
    BindPeriod(chkPeriod, dtpBegin, dtpEnd);
    grid->setColumnStretch(6, 1);
    // The element type is spelled out because the controls are of different classes and a plain
    // braced list would not deduce a common pointer type.
    for (QWidget* w : std::initializer_list<QWidget*>{cbStatus, edtUserId, chkPeriod, dtpBegin, dtpEnd})
        WatchFilter(w);
    btnShow->setText(QStringLiteral("Обновить"));

    pmOrders = new QMenu(this);
    pmOrders->setObjectName(QStringLiteral("pmOrders"));
    QAction* refresh = pmOrders->addAction(QStringLiteral("Обновить"));
    refresh->setObjectName(QStringLiteral("miRefresh"));
    connect(refresh, &QAction::triggered, this, [this] { Guard([this] { Refresh(); }); });
    QAction* edit = pmOrders->addAction(QStringLiteral("Редактировать заказ..."));
    edit->setObjectName(QStringLiteral("miEdit"));
    // This only marks the item as the default in the menu; the double click itself is handled in
    // RowDoubleClicked.
    pmOrders->setDefaultAction(edit);
    connect(edit, &QAction::triggered, this, [this] { Guard([this] { EditClick(); }); });
    connect(btnSearchUser, &QToolButton::clicked, this, [this] { Guard([this] { SearchUserClick(); }); });

    if (dmApi)
        dmApi->SetFormLang(this);
    // The list is fetched only after the statuses are in the combo, since BuildRequest reads its
    // status filter from there. The flag starts as false, so a fill that does not finish also
    // skips the fetch.
    LoadAfterRightCheck(this, [this] {
        bool loaded = false;
        Quietly([&] { loaded = FillOrderStatuses(cbStatus, true); });
        if (loaded)
            Refresh();
    });
}

// Returns false when the user ID or the period cannot be taken from its controls, before anything
// is written to the request. Status and user are added only when set, so an empty filter sends
// neither parameter.
bool TfmAdmVarnelCardOrderList::BuildRequest(TListRequest& request)
{
    QString user;
    // The user ID is checked first; if it fails, the period is not looked at in this pass.
    if (!edtUserId->Take(user) || !TakePeriod(chkPeriod, dtpBegin, dtpEnd))
        return false;
    request.Title = QStringLiteral("Получение списка заявок на пластиковые карты");
    request.Cmd = QStringLiteral("adm_getlist_varnelcard_order");
    request.Script = kAdminScript;
    request.Tries = 1;
    request.WaitMs = 0;
    const IHybridArrayPtr& p = request.Params;
    const QString status = ChosenState(cbStatus);
    if (!status.isEmpty())
        p->SetItems(QStringLiteral("status"), status);
    AddPeriod(p, chkPeriod, dtpBegin, dtpEnd);
    if (!user.isEmpty())
        p->SetItems(QStringLiteral("user_id"), user);
    return true;
}

QMenu* TfmAdmVarnelCardOrderList::PopupMenu()
{
    return pmOrders;
}

void TfmAdmVarnelCardOrderList::RowDoubleClicked()
{
    EditClick();
}

// Puts the picked IDs in place of the current filter text and reloads at once. Cancelling the
// picker leaves both the filter and the list alone; the returned names are not used.
void TfmAdmVarnelCardOrderList::SearchUserClick()
{
    QString ids, names;
    if (!pickers::GetSubdialer(false, ids, names, this))
        return;
    edtUserId->setText(ids);
    Refresh();
}

void TfmAdmVarnelCardOrderList::EditClick()
{
    // An empty list has no current order to open, though the menu item can still be chosen.
    if (!HasRows())
        return;
    // Cancelling the editor or failing to load the order returns false, and the list then stays as
    // it is.
    if (EditParamsCardOrder(CurrentValue(QStringLiteral("inc")), this))
        Refresh();
}

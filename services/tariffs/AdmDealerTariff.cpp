/*
 * Lists the tariff plans on a TListScreen and starts the plan editor from them. Both constructors
 * run build(), which prepares the grid, the buttons and the context menu; BuildRequest describes
 * the command whose answer fills the list, and AfterFill then adapts the menu to it. Buttons, menu
 * items and a double click end in the same click handlers. A handler that adds, changes or deletes
 * a plan calls Refresh() only when its dialog or command returned true, so a cancelled action
 * leaves the list as it was.
 */
#include "services/tariffs/AdmDealerTariff.h"

#include "core/service/MessageBoxes.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "services/tariffs/TariffAdd.h"
#include "services/tariffs/TariffModel.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/lists/ListColumns.h"
#include "shell/lists/ListScreenParts.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Serves as grid key, as the command sent by BuildRequest and as the key for choosing columns, so
// a change here also changes the request.
const QString kGridKey = QStringLiteral("getlist_tariff_plans");
}

TfmAdmDealerTariff::TfmAdmDealerTariff(QWidget* owner) : TListScreen(owner)
{
    build();
}

TfmAdmDealerTariff::TfmAdmDealerTariff(QWidget* owner, QWidget* tabSheet) : TListScreen(owner, tabSheet)
{
    build();
}

void TfmAdmDealerTariff::build()
{
    setObjectName(QStringLiteral("fmAdmDealerTariff"));
    setWindowTitle(QStringLiteral("Тарифные планы"));
    SetGridKey(kGridKey);
    SetRowKeyField(QStringLiteral("code"));

    TGrid* grid = Grid();
    grid->View()->verticalHeader()->show();
    grid->View()->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Rows count from 0, so the second, fourth and later even lines are shaded: row 1 gives 1 % 2
    // == 1, while rows 0 and 2 keep their background.
    grid->SetRowColorHook([](const TMemTable&, int row, QColor& background, QColor&) {
        if (row % 2 == 1)
            background = QColor(0xEF, 0xEF, 0xEF);
    });

    btnColumns = NewColumnsButton(this);
    ButtonArea()->addWidget(btnColumns);
    // The panel takes the addresses of the button members, which are null until then, so it must
    // be made before the connect calls that use them as senders.
    BottomArea()->addWidget(NewActionPanel(this, {{&btnAdd, "btnAdd", QStringLiteral("Добавить")},
                                                  {&btnClone, "btnClone", QStringLiteral("Клонировать")},
                                                  {&btnEdit, "btnEdit", QStringLiteral("Настроить")},
                                                  {&btnDel, "btnDel", QStringLiteral("Удалить")}}));

    pmTariffs = new QMenu(this);
    pmTariffs->setObjectName(QStringLiteral("pmTariffs"));
    miClone = pmTariffs->addAction(QStringLiteral("Клонировать"));
    miClone->setObjectName(QStringLiteral("miClone"));
    // Nothing is loaded yet, so there is no plan to clone; AfterFill sets the state again after a
    // fill. The edit and delete items stay enabled and rely on the HasRows tests in their
    // handlers.
    miClone->setEnabled(false);
    miEdit = pmTariffs->addAction(QStringLiteral("Настроить"));
    miEdit->setObjectName(QStringLiteral("miEdit"));
    pmTariffs->addSeparator();
    miDel = pmTariffs->addAction(QStringLiteral("Удалить"));
    miDel->setObjectName(QStringLiteral("miDel"));

    connect(btnColumns, &QPushButton::clicked, this, [this] { Guard([this] { btnColumnsClick(); }); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { Guard([this] { btnAddClick(); }); });
    connect(btnClone, &QPushButton::clicked, this, [this] { Guard([this] { btnCloneClick(); }); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { Guard([this] { btnEditClick(); }); });
    connect(btnDel, &QPushButton::clicked, this, [this] { Guard([this] { btnDelClick(); }); });
    connect(miClone, &QAction::triggered, this, [this] { Guard([this] { btnCloneClick(); }); });
    connect(miEdit, &QAction::triggered, this, [this] { Guard([this] { btnEditClick(); }); });
    connect(miDel, &QAction::triggered, this, [this] { Guard([this] { btnDelClick(); }); });
}

void TfmAdmDealerTariff::showEvent(QShowEvent* event)
{
    TListScreen::showEvent(event);
    RefreshAfterFirstShow(*this, *event, FShownOnce);
}

bool TfmAdmDealerTariff::BuildRequest(TListRequest& request)
{
    request.Title = QStringLiteral("Получение списка тарифов");
    request.Cmd = kGridKey;
    request.Script = tariffs::Script();
    request.Tries = 2;
    request.WaitMs = 100;
    return true;
}

void TfmAdmDealerTariff::AfterFill()
{
    miClone->setEnabled(HasRows());
}

QMenu* TfmAdmDealerTariff::PopupMenu()
{
    return pmTariffs;
}

void TfmAdmDealerTariff::RowDoubleClicked()
{
    btnEditClick();
}

void TfmAdmDealerTariff::btnAddClick()
{
    // The three empty strings stand where openEditor passes the allowed passports, the name and
    // the code of the current plan.
    if (SetTariffPlanAsync(QString(), QString(), QString(), otAdd, this))
        Refresh();
}

// Cloning and editing pass the same three values of the current row and differ only in the mode:
// true gives otEdit, false gives otAdd, so a clone is an addition that starts from an existing
// plan.
void TfmAdmDealerTariff::openEditor(bool edit)
{
    if (!WasShow() || !HasRows())
        return;
    if (SetTariffPlanAsync(CurrentValue(QStringLiteral("passports_allow")), CurrentValue(QStringLiteral("name")),
                           CurrentValue(QStringLiteral("code")), edit ? otEdit : otAdd, this))
        Refresh();
}

void TfmAdmDealerTariff::btnCloneClick()
{
    openEditor(false);
}

void TfmAdmDealerTariff::btnEditClick()
{
    openEditor(true);
}

void TfmAdmDealerTariff::btnDelClick()
{
    if (!HasRows())
        return;
    IHybridArrayPtr params = CreateHybridArray();
    // The plan is identified by "code", the same field that build() sets as the row key.
    params->SetItems(QStringLiteral("tariff_plan"), CurrentValue(QStringLiteral("code")));
    if (SendOneCommand({QStringLiteral("Удаление тарифного плана"), QStringLiteral("del_tariff_plan"),
                        tariffs::Script(), params, 1, 0}))
        Refresh();
}

void TfmAdmDealerTariff::btnColumnsClick()
{
    ChooseListColumns(*this, kGridKey);
}

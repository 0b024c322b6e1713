/*
 * Runs the list screen of antifraud checks and opens the rule editor for its rows. The constructor
 * builds the widgets and hands the lookup loading to LoadAfterRightCheck; the answers end up in
 * member tables, except the gateways, which go to dmApi. The list is filled through the base
 * class: BuildRequest describes the command, and AfterFill matches the row actions to the result.
 * Buttons, menu items and a double click meet in openEditor, which lends the lookup tables to the
 * editor and refreshes the list when the editor returns true.
 */
#include "operations/antifraud/AdmAntifraud.h"

#include "core/answers/GridTableCopy.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "operations/antifraud/AntifraudSettings.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "shell/ScreenRight.h"
#include "shell/lists/ListColumns.h"
#include "shell/lists/ListScreenParts.h"

#include <QAbstractItemView>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// One string in three roles: the grid's key, the key for choosing columns and the command
// BuildRequest() sends. A change for one role changes the others.
const QString kAntifraudGridKey = QStringLiteral("getlist_anti_fraud");
const QString kAntiFraud = QStringLiteral("semtra/anti_fraud.py");
const QString kModule = QStringLiteral("semtra/module.py");
const QString kDirect = QStringLiteral("semtra/direct.py");
const QString kRights = QStringLiteral("semtra/rights.py");
const QString kTariffPlan = QStringLiteral("semtra/tariff_plan.py");

// Cmd is also the key under which the batch's answer is found, so it must be unique in kLookups.
// Title holds UTF-8 text and needs fromUtf8, while Cmd is plain ASCII.
struct TLookup
{
    const char* Cmd;
    QString Script;
    const char* Title;
};

// In the order the answers are taken over.
const TLookup kLookups[] = {
    {"getlist_how", kModule, "Получение списка шлюзов для переключения"},
    {"getlist_point", kDirect, "Получение списка точек"},
    {"getlist_cmd", kRights, "Получение справочника команд"},
    {"getlist_tariff_plans", kTariffPlan, "Получение списка тарифных планов"},
    {"getlist_level_trust", kRights, "Получение уровня доверия к пользователю"},
};

} // namespace

TfmAdmAntifraud::TfmAdmAntifraud(QWidget* owner, QWidget* tabSheet)
    : TListScreen(owner, tabSheet)
    , FDSListCmd(std::make_unique<TMemTable>())
    , FDSListPoints(std::make_unique<TMemTable>())
    , FDSListTariffs(std::make_unique<TMemTable>())
{
    build();
    LoadAfterRightCheck(this, [this] { LoadLookups(); });
}

// Defined here, where MemTable.h is included: the header only forward-declares TMemTable, and
// unique_ptr needs the complete type to delete it.
TfmAdmAntifraud::~TfmAdmAntifraud() = default;

void TfmAdmAntifraud::build()
{
    setObjectName(QStringLiteral("fmAdmAntifraud"));
    setWindowTitle(QStringLiteral("Антифрод"));
    SetGridKey(kAntifraudGridKey);
    SetRowKeyField(QStringLiteral("code"));
    Grid()->View()->setSelectionBehavior(QAbstractItemView::SelectRows);

    btnColumns = NewColumnsButton(this);
    ButtonArea()->addWidget(btnColumns);
    // NewActionPanel takes the addresses of the button members, which are still null here.
    // setRowActions() and the connects below use those pointers, so the panel has to be made
    // first.
    BottomArea()->addWidget(NewActionPanel(this, {{&btnAdd, "btnAdd", QStringLiteral("Добавить")},
                                                  {&btnEdit, "btnEdit", QStringLiteral("Настроить")},
                                                  {&btnClone, "btnClone", QStringLiteral("Клонировать")}}));

    pmAntifraud = new QMenu(this);
    pmAntifraud->setObjectName(QStringLiteral("pmAntifraud"));
    miEdit = pmAntifraud->addAction(QStringLiteral("Настроить"));
    miEdit->setObjectName(QStringLiteral("miEdit"));
    miClone = pmAntifraud->addAction(QStringLiteral("Клонировать"));
    miClone->setObjectName(QStringLiteral("miClone"));
    setRowActions();

    connect(btnColumns, &QPushButton::clicked, this, [this] { Guard([this] { btnColumnsClick(); }); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { Guard([this] { btnAddClick(); }); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { Guard([this] { btnEditClick(); }); });
    connect(btnClone, &QPushButton::clicked, this, [this] { Guard([this] { btnCloneClick(); }); });
    connect(miEdit, &QAction::triggered, this, [this] { Guard([this] { btnEditClick(); }); });
    connect(miClone, &QAction::triggered, this, [this] { Guard([this] { btnCloneClick(); }); });
}

void TfmAdmAntifraud::LoadLookups()
{
    QList<ISEMTRAOperationPtr> operations;
    for (const TLookup& l : kLookups)
        operations.append(CreateSEMTRAOperation(QLatin1String(l.Cmd), l.Script));
    const ICollectionOperationPtr batch = CreateCollectionOperation(operations);
    CreateThreadCollection()->Run(batch);
    ApplyLookups(batch);
}

void TfmAdmAntifraud::ApplyLookups(const ICollectionOperationPtr& batch)
{
    // Without dmApi there is nothing to send with and no place for the gateways, so the members
    // keep what they had.
    if (!dmApi)
        return;
    for (const TLookup& l : kLookups) {
        const QString cmd = QLatin1String(l.Cmd);
        IResultCMDPtr res = batch ? batch->GetResult(cmd) : nullptr;
        IHybridArrayPtr params = CreateHybridArray();
        // Sent on its own, the points list asks for the points of one kind.
        if (!res && cmd == QLatin1String("getlist_point"))
            params->SetItems(QStringLiteral("type_point"), QStringLiteral("1"));
        QString err;
        IDataSetPtr table;
        // res goes in holding the batch's answer, or null when the command has to be sent now. The
        // order of the || matters: res is read only after SendCMDUI has succeeded. A failure is
        // shown and skips just this lookup, so the remaining ones still load.
        if (!dmApi->SendCMDUI(QString::fromUtf8(l.Title), cmd, l.Script, params, 2, 100, res, err)
            || !res->GetTableByIndex(0, table, err)) {
            ShowError(err);
            continue;
        }
        if (cmd == QLatin1String("getlist_how")) {
            dmApi->TableHows = table;
        } else if (cmd == QLatin1String("getlist_level_trust")) {
            FTableLevelTrust = table;
        } else {
            // The last choice is a catch-all: a command added to kLookups without a branch of its
            // own would be copied into FDSListTariffs.
            TMemTable& target = cmd == QLatin1String("getlist_point") ? *FDSListPoints
                                : cmd == QLatin1String("getlist_cmd") ? *FDSListCmd
                                                                      : *FDSListTariffs;
            if (!CopyTo(table, target, nullptr, true, err))
                ShowError(err);
        }
    }
}

void TfmAdmAntifraud::showEvent(QShowEvent* event)
{
    TListScreen::showEvent(event);
    RefreshAfterFirstShow(*this, *event, FShownOnce);
}

bool TfmAdmAntifraud::BuildRequest(TListRequest& request)
{
    request.Title = QStringLiteral("Получение списка антифрод проверок");
    request.Cmd = kAntifraudGridKey;
    request.Script = kAntiFraud;
    request.Params = CreateHybridArray();
    request.Tries = 2;
    request.WaitMs = 100;
    return true;
}

void TfmAdmAntifraud::AfterFill()
{
    setRowActions();
}

void TfmAdmAntifraud::setRowActions()
{
    // Editing and cloning need a row, adding does not, so btnAdd is left alone.
    const bool rows = HasRows();
    btnEdit->setEnabled(rows);
    btnClone->setEnabled(rows);
    miEdit->setEnabled(rows);
    miClone->setEnabled(rows);
}

QMenu* TfmAdmAntifraud::PopupMenu()
{
    return pmAntifraud;
}

void TfmAdmAntifraud::RowDoubleClicked()
{
    btnEditClick();
}

bool TfmAdmAntifraud::openEditor(TOperationType mode, const QString& code)
{
    // Mode and code together choose the case: otAdd with an empty code starts a new rule, otAdd
    // with a code clones that rule, and otEdit with a code changes it. The three tables stay owned
    // by this screen and exist since the constructor, but FTableLevelTrust is null if its lookup
    // failed.
    if (antifraud::SetAntifraud(mode, code, FDSListPoints.get(), FDSListCmd.get(),
                                FDSListTariffs.get(), FTableLevelTrust, this)) {
        Refresh();
        return true;
    }
    return false;
}

void TfmAdmAntifraud::btnAddClick()
{
    openEditor(otAdd, QString());
}

void TfmAdmAntifraud::btnEditClick()
{
    // Checked here as well as through the disabled button, because a double click arrives through
    // RowDoubleClicked() whatever the button's state.
    if (WasShow() && HasRows())
        openEditor(otEdit, CurrentValue(QStringLiteral("code")));
}

void TfmAdmAntifraud::btnCloneClick()
{
    if (WasShow() && HasRows())
        openEditor(otAdd, CurrentValue(QStringLiteral("code")));
}

void TfmAdmAntifraud::btnColumnsClick()
{
    ChooseListColumns(*this, kAntifraudGridKey);
}

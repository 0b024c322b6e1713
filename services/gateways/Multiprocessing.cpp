/*
 * Builds the gateway list screen and opens the dialogs that work on one gateway. The constructor
 * sets up two filters, the buttons and the grid menu; BuildRequest turns the filter values into
 * the list request, and the inherited Refresh fetches it. The listFetched signal then leads to
 * updateActions, which enables the buttons that need a row. Edit, clone, balance and dictionary
 * refresh take the gateway's num from the current row, the first three its protocol_code too, so
 * they return at once when the list is empty.
 */
#include "services/gateways/Multiprocessing.h"

#include "core/dictionaries/LocalData.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "services/gateways/GatewayBalance.h"
#include "services/gateways/GetDict.h"
#include "services/gateways/MultiprocessingParams.h"
#include "shell/dialogs/EditorDialog.h"
#include "shell/lists/ColumnChooser.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QToolButton>

namespace {

const QString kScript = QStringLiteral("semtra/module.py");

QPushButton* makeButton(const char* name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

TfmMultiprocessing::TfmMultiprocessing(QWidget* owner, QWidget* tabSheet) : TListScreen(owner, tabSheet)
{
    setObjectName(QStringLiteral("fmMultiprocessing"));
    setWindowTitle(QStringLiteral("Шлюзы"));
    SetGridKey(GridKeyName);
    SetRowKeyField(QStringLiteral("num"));

    QGridLayout* grid = FilterGrid();
    lblActive = FilterControl<QLabel>("lblActive", QStringLiteral("Активность:"));
    cbActive = FilterControl<QComboBox>("cbActive");
    ComboAddItem(cbActive, QStringLiteral("== ВСЕ =="), QStringLiteral("-1"));
    ComboAddItem(cbActive, QStringLiteral("Активные"), QStringLiteral("1"));
    ComboAddItem(cbActive, QStringLiteral("Не активные"), QStringLiteral("0"));
    cbActive->setCurrentIndex(0);
    lblExport = FilterControl<QLabel>("lblExport", QStringLiteral("Принадлежность шлюзов:"));
    cbExport = FilterControl<QComboBox>("cbExport");
    ComboAddItem(cbExport, QStringLiteral("==ВСЕ=="), QStringLiteral("-1"));
    ComboAddItem(cbExport, QStringLiteral("Только мои"), QStringLiteral("0"));
    ComboAddItem(cbExport, QStringLiteral("Только импортированные"), QStringLiteral("1"));
    // Item 1 carries the value 0, so the first fetch asks for the user's own gateways, while the
    // activity filter starts at -1, the value of its "ВСЕ" item.
    cbExport->setCurrentIndex(1);
    grid->addWidget(lblActive, 0, 0);
    grid->addWidget(cbActive, 0, 1);
    grid->addWidget(lblExport, 1, 0);
    grid->addWidget(cbExport, 1, 1);
    grid->setColumnStretch(2, 1);
    // The two filters stay at the top of a panel as tall as the buttons beside it.
    grid->setRowStretch(2, 1);
    WatchFilter(cbActive);
    WatchFilter(cbExport);

    btnColumns = makeButton("btnColumns", QStringLiteral("Столбцы"), this);
    btnAdd = makeButton("btnAdd", QStringLiteral("Добавить обработчик"), this);
    btnClone = makeButton("btnClone", QStringLiteral("Клонировать"), this);
    btnEdit = makeButton("btnEdit", QStringLiteral("Настроить"), this);
    btnDelete = makeButton("btnDelete", QStringLiteral("Удалить"), this);
    btnDelete->setEnabled(false);
    btnBalance = makeButton("btnBalance", QStringLiteral("Обновить баланс"), this);
    btnUpdateDict = new QToolButton(this);
    btnUpdateDict->setObjectName(QStringLiteral("btnUpdateDict"));
    btnUpdateDict->setText(QStringLiteral("Обновить справочник"));
    btnUpdateDict->setPopupMode(QToolButton::InstantPopup);
    btnUpdateDict->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnUpdateDict->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // What these two should request is not settled: they stay without an action.
    pmUpdateDict = new QMenu(btnUpdateDict);
    pmUpdateDict->setObjectName(QStringLiteral("pmUpdateDict"));
    pmUpdateDict->addAction(QStringLiteral("Операторов моментальной оплаты"));
    pmUpdateDict->addAction(QStringLiteral("Направлений денежных переводов"));
    btnUpdateDict->setMenu(pmUpdateDict);
    for (QWidget* w : std::initializer_list<QWidget*>{btnColumns, btnAdd, btnClone, btnEdit, btnDelete, btnBalance,
                                                     btnUpdateDict})
        ButtonArea()->addWidget(w);

    pmGrid = new QMenu(this);
    pmGrid->setObjectName(QStringLiteral("pmGrid"));
    miEdit = pmGrid->addAction(QStringLiteral("Настроить"));
    miEdit->setObjectName(QStringLiteral("miEdit"));
    miBalance = pmGrid->addAction(QStringLiteral("Обновить баланс"));
    miBalance->setObjectName(QStringLiteral("miBalance"));
    miUpdateDict = pmGrid->addAction(QStringLiteral("Обновить справочник"));
    miUpdateDict->setObjectName(QStringLiteral("miUpdateDict"));

    connect(btnColumns, &QPushButton::clicked, this, [this] { Guard([this] { btnColumnsClick(); }); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { Guard([this] { btnAddClick(); }); });
    connect(btnClone, &QPushButton::clicked, this, [this] { Guard([this] { btnCloneClick(); }); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { Guard([this] { btnEditClick(); }); });
    connect(miEdit, &QAction::triggered, this, [this] { Guard([this] { btnEditClick(); }); });
    connect(btnBalance, &QPushButton::clicked, this, [this] { Guard([this] { btnBalanceClick(); }); });
    connect(miBalance, &QAction::triggered, this, [this] { Guard([this] { btnBalanceClick(); }); });
    connect(miUpdateDict, &QAction::triggered, this, [this] { Guard([this] { miUpdateDictClick(); }); });
    // A fetch can bring the first row or take away the last, so the buttons are set again after
    // it; the direct call below covers the time before the first one.
    connect(this, &TListScreen::listFetched, this, [this] { updateActions(); });
    updateActions();
}

TfmMultiprocessing::~TfmMultiprocessing() = default;

void TfmMultiprocessing::showEvent(QShowEvent* event)
{
    TListScreen::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Together with FFirstShown this limits the automatic fetch to the first real
    // showing, so coming back to the tab keeps the rows and the current record.
    if (event->spontaneous() || FFirstShown)
        return;
    FFirstShown = true;
    Guard([this] { Refresh(); });
}

// Reads the filters at the moment of the request, so a refresh after editing uses whatever is
// chosen then. With the starting choices it sends active=-1 and export=0.
bool TfmMultiprocessing::BuildRequest(TListRequest& request)
{
    request.Title = QStringLiteral("Получение списка шлюзов");
    request.Cmd = QStringLiteral("getlist_how");
    request.Script = kScript;
    request.Params->SetItems(QStringLiteral("active"), ComboGetValue(cbActive));
    request.Params->SetItems(QStringLiteral("export"), ComboGetValue(cbExport));
    request.Tries = 1;
    request.WaitMs = 0;
    return true;
}

void TfmMultiprocessing::ApplyColumnRules()
{
    // The protocol code is hidden, not removed: clone, edit and balance still read it from the
    // current row. An answer without this field is accepted.
    const int f = DataSet()->FindField(QStringLiteral("protocol_code"));
    if (f >= 0)
        Grid()->SetColumnVisible(f, false);
}

bool TfmMultiprocessing::RefreshKeeping()
{
    // The number has to be read before Refresh replaces the rows. If gateway 17 was current and
    // the new list of 5 rows lacks it, the record becomes 4, the last one; with no row before, the
    // position is left as Refresh set it.
    const QString key = HasRows() ? CurrentValue(QStringLiteral("num")) : QString();
    const bool ok = Refresh();
    if (ok && !key.isEmpty() && HasRows() && FindRow(QStringLiteral("num"), key) < 0)
        DataSet()->SetRecNo(DataSet()->RecordCount() - 1);
    updateActions();
    return ok;
}

void TfmMultiprocessing::updateActions()
{
    const bool rows = HasRows();
    btnEdit->setEnabled(rows);
    btnBalance->setEnabled(rows);
    btnUpdateDict->setEnabled(rows);
}

QMenu* TfmMultiprocessing::PopupMenu()
{
    return pmGrid;
}

void TfmMultiprocessing::RowDoubleClicked()
{
    Guard([this] { btnEditClick(); });
}

void TfmMultiprocessing::btnColumnsClick()
{
    if (!DataSet()->Active())
        return;
    if (EditFieldsWithParam(*Grid(), FTable, GridKeyName, QStringLiteral("Fields"), this))
        Grid()->View()->viewport()->update();
}

void TfmMultiprocessing::btnAddClick()
{
    // The new gateway is listed after the next "Показать".
    GetParamMultiprocessing(QString(), QString(), otAdd, this);
}

void TfmMultiprocessing::btnCloneClick()
{
    if (!HasRows())
        return;
    // Uses the add mode, as btnAddClick does, but hands over the current row's protocol and number
    // as the source of the copy.
    if (GetParamMultiprocessing(CurrentValue(QStringLiteral("protocol_code")), CurrentValue(QStringLiteral("num")),
                                otAdd, this))
        RefreshKeeping();
}

void TfmMultiprocessing::btnEditClick()
{
    if (!HasRows())
        return;
    if (GetParamMultiprocessing(CurrentValue(QStringLiteral("protocol_code")), CurrentValue(QStringLiteral("num")),
                                otEdit, this))
        RefreshKeeping();
}

void TfmMultiprocessing::btnBalanceClick()
{
    if (!HasRows())
        return;
    btnBalance->setEnabled(false);
    // The destructor runs on return and on an exception alike, so the button can't stay disabled.
    // It goes through updateActions instead of enabling the button outright, because the state
    // still depends on there being a row.
    struct Restore
    {
        TfmMultiprocessing* self;
        ~Restore() { self->updateActions(); }
    } restore{this};
    ShowGatewayBalance(CurrentValue(QStringLiteral("num")), CurrentValue(QStringLiteral("protocol_code")), this);
}

void TfmMultiprocessing::miUpdateDictClick()
{
    if (!HasRows())
        return;
    // The grid is locked as well, so the row the dialog works on can't be changed by a click
    // meanwhile. The guard lives until the end of the method, so the grid comes back after the
    // refresh below, not between dialog and refresh.
    Grid()->setEnabled(false);
    btnUpdateDict->setEnabled(false);
    struct Restore
    {
        TfmMultiprocessing* self;
        ~Restore()
        {
            self->Grid()->setEnabled(true);
            self->updateActions();
        }
    } restore{this};
    if (DoUpdateDict(CurrentValue(QStringLiteral("num")), this) && DataSet()->Active())
        Refresh();
}

/*
 * Edits one tariff plan in a modal dialog: its name, its passports and two ordered grids,
 * commission rules and limits. SetTariffPlanAsync fetches the dictionaries in one batch, Prepare
 * turns them into tables the dialog keeps, and later reloads go through LoadRules and LoadLimits.
 * FOperationType and FTariffPlanCode steer the rest: outside otEdit the rule and limit buttons
 * stay off, and the first successful save of a new plan switches to otEdit with the code the
 * server gave. Moves of rows reach the server with the next save, while adding, changing or
 * deleting a rule or limit does not wait for it.
 */
#include "services/tariffs/TariffAdd.h"

#include "core/answers/GridTableCopy.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "platform/MemTable.h"
#include "platform/MemTableModel.h"
#include "platform/grid/Grid.h"
#include "services/tariffs/TariffItem.h"
#include "services/tariffs/TariffLimitAdd.h"
#include "services/tariffs/TariffModel.h"
#include "services/tariffs/TariffRequest.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/AdmPassportCheck.h"
#include "shell/dialogs/CodeNames.h"
#include "shell/dialogs/OneCommandDialog.h"

#include <QAbstractItemView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// The two keys select the stored column settings of the grids, while the constants after them name
// commands and scripts. kRulesKey and kRules hold the same text for these separate purposes, so a
// change to one must not be carried over to the other.
const QString kRulesKey = QStringLiteral("getlist_tariff_plan_rules");
const QString kLimitsKey = QStringLiteral("getlist_tariff_plan_limits_temp");
const QString kHows = QStringLiteral("getlist_how");
const QString kCmds = QStringLiteral("getlist_cmd");
const QString kPoints = QStringLiteral("getlist_point");
const QString kPassports = QStringLiteral("adm_getlist_type_passport");
const QString kRules = QStringLiteral("getlist_tariff_plan_rules");
const QString kCurr = QStringLiteral("getlist_curr");
const QString kModule = QStringLiteral("semtra/module.py");
const QString kRights = QStringLiteral("semtra/rights.py");
const QString kDirect = QStringLiteral("semtra/direct.py");

IResultCMDPtr ResultOf(const ICollectionOperationPtr& batch, const QString& cmd)
{
    return batch ? batch->GetResult(cmd) : nullptr;
}

QPushButton* Button(const char* name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // QDialog makes push buttons auto-default, so that Enter would press whichever of them has the
    // focus. With this off, Enter stays with btnSave, the declared default.
    b->setAutoDefault(false);
    return b;
}

// A column whose codes are shown by their captions; the table keeps the codes.
class TShownAsDelegate : public QStyledItemDelegate
{
public:
    TShownAsDelegate(std::function<QString(const QString&)> show, QObject* parent)
        : QStyledItemDelegate(parent), FShow(std::move(show))
    {
    }
    QString displayText(const QVariant& value, const QLocale&) const override { return FShow(value.toString()); }

private:
    std::function<QString(const QString&)> FShow;
};

// Shows the grid's column `field` through `show` (a refill may have moved it); nothing without that column.
void ShowColumnAs(TGrid& grid, const QString& field, std::function<QString(const QString&)> show)
{
    QTableView* view = grid.View();
    // Delegates of earlier fills are taken off first, or one left on its old column would
    // translate whatever field has moved there. The view does not own its delegates and does not
    // delete a replaced one, so without deleteLater each reload would leave another behind until
    // the view itself goes.
    for (int c = 0; c < view->model()->columnCount(); ++c)
        if (auto* old = dynamic_cast<TShownAsDelegate*>(view->itemDelegateForColumn(c))) {
            view->setItemDelegateForColumn(c, nullptr);
            old->deleteLater();
        }
    const int f = grid.FindColumn(field);
    if (f >= 0)
        view->setItemDelegateForColumn(TMemTableModel::ColumnOfField(f), new TShownAsDelegate(std::move(show), view));
}

void SetGridEnabled(TGrid& grid, bool enabled)
{
    grid.setEnabled(enabled);
    QPalette palette = grid.View()->palette();
    // setColor without a colour group sets the active, inactive and disabled groups alike, so the
    // text follows `enabled` in each state of the window and turns black again when the grid is
    // switched back on.
    palette.setColor(QPalette::Text, enabled ? Qt::black : Qt::gray);
    grid.View()->setPalette(palette);
}

} // namespace

TfmTariffAdd::TfmTariffAdd(QWidget* parent)
    : QDialog(parent)
    , FDataSet(std::make_unique<TMemTable>())
    , FDataSetLimit(std::make_unique<TMemTable>())
    , FDSListCmd(std::make_unique<TMemTable>())
    , FDSListPoints(std::make_unique<TMemTable>())
    , FCurrencies(std::make_unique<TMemTable>())
{
    build();
}

TfmTariffAdd::~TfmTariffAdd()
{
    // The table sits in the global dmApi and would otherwise be kept there after the dialog is
    // gone.
    if (dmApi)
        dmApi->TableFormsTransact.reset();
}

void TfmTariffAdd::build()
{
    setObjectName(QStringLiteral("fmTariffAdd"));
    setWindowTitle(QStringLiteral("Добавление / редактирование тарифа"));

    lblInfo = CreateHeaderBand(QStringLiteral("Сохраните тариф, чтобы получить возможность настроить его условия и "
                                              "комиссии."),
                               this, QStringLiteral("lblInfo"));
    auto* lblName = new QLabel(QStringLiteral("Название тарифа:"), this);
    lblName->setObjectName(QStringLiteral("lblTariffName"));
    edtTariffName = new QLineEdit(this);
    edtTariffName->setObjectName(QStringLiteral("edtTariffName"));
    auto* lblPassports = new QLabel(QStringLiteral("Паспорта:"), this);
    lblPassports->setObjectName(QStringLiteral("lblPassports"));
    cePassports = new QLineEdit(this);
    cePassports->setObjectName(QStringLiteral("cePassports"));
    cePassports->installEventFilter(this);
    btnPassports = new QToolButton(this);
    btnPassports->setObjectName(QStringLiteral("btnPassports"));
    btnPassports->setText(QStringLiteral("..."));

    auto* lblRules = new QLabel(QStringLiteral("Условия и комиссии по тарифу:"), this);
    lblRules->setObjectName(QStringLiteral("lblRules"));
    DBGrid = new TGrid(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->SetTable(FDataSet.get());
    btnAdd = Button("btnAdd", QStringLiteral("Добавить"), this);
    btnClone = Button("btnClone", QStringLiteral("Клонировать"), this);
    btnEdit = Button("btnEdit", QStringLiteral("Настроить"), this);
    btnDel = Button("btnDel", QStringLiteral("Удалить"), this);
    btnFieldsUp = Button("btnFieldsUp", QStringLiteral("Вверх"), this);
    btnFieldsDown = Button("btnFieldsDown", QStringLiteral("Вниз"), this);

    auto* lblLimits = new QLabel(QStringLiteral("Лимиты по тарифу:"), this);
    lblLimits->setObjectName(QStringLiteral("lblLimits"));
    DBGridLimit = new TGrid(this);
    DBGridLimit->setObjectName(QStringLiteral("DBGridLimit"));
    DBGridLimit->SetTable(FDataSetLimit.get());
    btnAddLimit = Button("btnAddLimit", QStringLiteral("Добавить"), this);
    btnCloneLimit = Button("btnCloneLimit", QStringLiteral("Клонировать"), this);
    btnEditLimit = Button("btnEditLimit", QStringLiteral("Настроить"), this);
    btnDelLimit = Button("btnDelLimit", QStringLiteral("Удалить"), this);
    btnUpLimit = Button("btnUpLimit", QStringLiteral("Вверх"), this);
    btnDownLimit = Button("btnDownLimit", QStringLiteral("Вниз"), this);
    btnSave = new QPushButton(QStringLiteral("Сохранить"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);

    // The buttons act on the current record as a whole, so a click selects the row and not a
    // single cell.
    for (TGrid* grid : {DBGrid, DBGridLimit})
        grid->View()->setSelectionBehavior(QAbstractItemView::SelectRows);

    auto* fields = new QGridLayout;
    fields->addWidget(lblName, 0, 0);
    fields->addWidget(edtTariffName, 0, 1, 1, 2);
    fields->addWidget(lblPassports, 1, 0);
    fields->addWidget(cePassports, 1, 1);
    fields->addWidget(btnPassports, 1, 2);
    // Puts a grid beside a column of its buttons, with the stretch at the end holding the buttons
    // at the top. The returned row has no parent yet; addLayout of the main layout takes ownership
    // of it.
    auto list = [](TGrid* grid, std::initializer_list<QPushButton*> buttons) {
        auto* column = new QVBoxLayout;
        for (QPushButton* b : buttons)
            column->addWidget(b);
        column->addStretch();
        auto* row = new QHBoxLayout;
        row->addWidget(grid, 1);
        row->addLayout(column);
        return row;
    };
    auto* saveRow = new QHBoxLayout;
    saveRow->addStretch();
    saveRow->addWidget(btnSave);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblInfo);
    layout->addLayout(fields);
    layout->addWidget(lblRules);
    layout->addLayout(list(DBGrid, {btnAdd, btnClone, btnEdit, btnDel, btnFieldsUp, btnFieldsDown}), 3);
    layout->addWidget(lblLimits);
    layout->addLayout(list(DBGridLimit, {btnAddLimit, btnCloneLimit, btnEditLimit, btnDelLimit, btnUpLimit,
                                         btnDownLimit}),
                      2);
    layout->addLayout(saveRow);
    resize(860, 640);

    TFace::LoadStringWidth(*DBGrid, kRulesKey);
    TFace::LoadStringWidth(*DBGridLimit, kLimitsKey);

    // Wires a button to a handler run inside GuardedAction. `handler` is captured by value because
    // the connection outlives build, and a reference to the parameter would dangle.
    const auto on = [this](QAbstractButton* b, void (TfmTariffAdd::*handler)()) {
        connect(b, &QAbstractButton::clicked, this, [this, handler] { GuardedAction([this, handler] { (this->*handler)(); }); });
    };
    on(btnPassports, &TfmTariffAdd::PickPassports);
    on(btnAdd, &TfmTariffAdd::btnAddClick);
    on(btnClone, &TfmTariffAdd::btnCloneClick);
    on(btnEdit, &TfmTariffAdd::btnEditClick);
    on(btnDel, &TfmTariffAdd::btnDelClick);
    on(btnFieldsUp, &TfmTariffAdd::btnFieldsUpClick);
    on(btnFieldsDown, &TfmTariffAdd::btnFieldsDownClick);
    on(btnAddLimit, &TfmTariffAdd::btnAddLimitClick);
    on(btnCloneLimit, &TfmTariffAdd::btnCloneLimitClick);
    on(btnEditLimit, &TfmTariffAdd::btnEditLimitClick);
    on(btnDelLimit, &TfmTariffAdd::btnDelLimitClick);
    on(btnUpLimit, &TfmTariffAdd::btnUpLimitClick);
    on(btnDownLimit, &TfmTariffAdd::btnDownLimitClick);
    // btnSaveClick returns bool and so does not fit the void handler type that `on` accepts, which
    // is why it is connected separately.
    connect(btnSave, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnSaveClick(); }); });
    connect(DBGrid->View(), &QAbstractItemView::doubleClicked, this, [this] { GuardedAction([this] { btnEditClick(); }); });
    connect(DBGrid->View(), &QAbstractItemView::clicked, this, [this] { setRuleButtons(); });
    connect(DBGridLimit->View(), &QAbstractItemView::doubleClicked, this,
            [this] { GuardedAction([this] { btnEditLimitClick(); }); });
    setRuleButtons();
    setLimitButtons();
}

bool TfmTariffAdd::eventFilter(QObject* watched, QEvent* event)
{
    // The series are chosen in the picker only.
    if (watched == cePassports && event->type() == QEvent::KeyPress)
        return true;
    return QDialog::eventFilter(watched, event);
}

// Must run before the dialog is shown. Without the gateways, the commands or, for an existing
// plan, the rules it returns false and the dialog is not opened. A failure of the points, the
// passport answer or the limits shows its error but lets the dialog open.
bool TfmTariffAdd::Prepare(const QString& passports, const QString& name, const QString& code, TOperationType mode,
                           const ICollectionOperationPtr& batch)
{
    IResultCMDPtr res;
    QString err;
    // The currency answer is kept in two forms: FResCurr goes whole into the arguments of each
    // rule call, while the FCurrencies table serves to turn the codes of the rules grid into
    // names.
    FResCurr = ResultOf(batch, kCurr);
    if (IDataSetPtr currencies; listload::FirstTable(FResCurr, currencies, err))
        tariffs::CurrencyTable(currencies, *FCurrencies, err);
    IDataSetPtr table;
    if (!tariffs::ReadOrSend(ResultOf(batch, kHows), QStringLiteral("Получение списка шлюзов для переключения"), kHows,
                             kModule, CreateHybridArray(), 2, res, err)
        || !listload::FirstTable(res, table, err)) {
        ShowError(err);
        return false;
    }
    dmApi->TableHows = table;
    if (!tariffs::ReadOrSend(ResultOf(batch, kCmds), QStringLiteral("Получение справочника команд"), kCmds, kRights,
                             CreateHybridArray(), 2, res, err)
        || !listload::FirstTable(res, table, err) || !CopyTo(table, *FDSListCmd, nullptr, true, err)) {
        ShowError(err);
        return false;
    }
    IHybridArrayPtr pointParams = CreateHybridArray();
    pointParams->SetItems(QStringLiteral("type_point"), QStringLiteral("1"));
    if (!tariffs::ReadOrSend(ResultOf(batch, kPoints), QStringLiteral("Получение списка точек"), kPoints, kDirect,
                             pointParams, 2, res, err)
        || !listload::FirstTable(res, table, err) || !CopyTo(table, *FDSListPoints, nullptr, true, err))
        ShowError(err);

    // One answer carries two named tables, the passports and their groups. The groups are looked
    // up only once the passports were found, so at most one error box appears here. Without an
    // answer in the batch TLocalData::LoadPassports is asked for both tables.
    const IResultCMDPtr passportAnswer = ResultOf(batch, kPassports);
    if (passportAnswer) {
        QString groupErr;
        if (!listload::Accepted(passportAnswer, err)
            || !listload::NamedTable(passportAnswer, QStringLiteral("digital_passports"), FTablePassports, err))
            ShowError(err);
        else if (!listload::NamedTable(passportAnswer, QStringLiteral("digital_passports_group"), FTableGroups, groupErr))
            ShowError(groupErr);
    } else {
        IResultCMDPtr answer;
        TLocalData::LoadPassports(FTableGroups, FTablePassports, answer);
    }
    // Group codes mapped to group names for the passport picker. The array is created even when
    // there are no groups or one of the two columns is missing, so PickPassports has an array to
    // pass on, if an empty one.
    FPassportGroups = CreateHybridArray();
    if (FTableGroups && FTableGroups->FindField(QStringLiteral("code")) && FTableGroups->FindField(QStringLiteral("name"))) {
        const int cCode = listload::Column(FTableGroups, QStringLiteral("code"));
        const int cName = listload::Column(FTableGroups, QStringLiteral("name"));
        for (int row = 0; row < FTableGroups->GetRowCount(); ++row)
            FPassportGroups->SetItems(listload::Cell(FTableGroups, row, cCode), listload::Cell(FTableGroups, row, cName));
    }

    FOperationType = mode;
    setRuleButtons();
    setLimitButtons();
    // A plan code without otEdit means a new plan made from an existing one: the source's rules
    // and limits are shown, the name is left empty for the user to fill in, and FTariffPlanCode
    // holds the source's code until the save. With neither otEdit nor a code the form stays blank.
    // The code has to be set before LoadLimits and LoadRules, since both send it as a parameter.
    if (mode == otEdit || !code.isEmpty()) {
        cePassports->setText(passports);
        FTariffPlanCode = code;
        LoadLimits();
        edtTariffName->setText(mode == otEdit ? name : QString());
        if (!LoadRules(ResultOf(batch, kRules)))
            return false;
    }
    return true;
}

// Refills `table` from the answer and sets up its grid, for the rules and the limits alike. An
// empty `tableName` takes the first table of the answer, any other name looks the table up. False
// with `err` set up by the failing step leaves the message to the caller.
bool TfmTariffAdd::readList(const IResultCMDPtr& answer, const QString& tableName, TMemTable& table, TGrid& grid,
                            const QString& key, QString& err)
{
    IDataSetPtr source;
    const bool found = tableName.isEmpty() ? listload::FirstTable(answer, source, err)
                                           : listload::NamedTable(answer, tableName, source, err);
    if (!found || !CopyTo(source, table, nullptr, true, err))
        return false;
    // Columns without a stored width fit their captions and texts.
    TFace::SetColumnsNames(grid, QString(), source);
    // The fit measures captions, so it follows the call that sets them, and it comes before
    // LoadStringWidth so that stored widths win. Swapped, each reload would overwrite the widths
    // the user has saved.
    grid.FitColumnsToContents(260);
    TFace::LoadStringWidth(grid, key, source);
    TFace::SetColumnsNames(grid, key, source);
    // The column is hidden but stays in the table: LoadLimits sorts by it and btnEditClick passes
    // it on with the rule.
    const int sort = grid.FindColumn(QStringLiteral("sort"));
    if (sort >= 0)
        grid.SetColumnVisible(sort, false);
    return true;
}

// Takes the opening batch's answer in `fetched`; the reloads after a rule's action pass none. The
// shown order and the current rule are noted as codes before the refill replaces the rows, and
// both are restored by code afterwards, because a row number may mean another rule by then. On
// failure the buttons are still brought in line with the table.
bool TfmTariffAdd::LoadRules(const IResultCMDPtr& fetched)
{
    const QStringList shown = tariffs::ShownValues(*FDataSet, QStringLiteral("code"));
    const QString current = FDataSet->Active() && !FDataSet->IsEmpty() ? FDataSet->Value(QStringLiteral("code")).toString()
                                                                        : QString();
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("tariff_plan"), FTariffPlanCode);
    IResultCMDPtr res;
    QString err;
    if (!tariffs::ReadOrSend(fetched, QStringLiteral("Получение правил тарифного плана"), kRules, tariffs::Script(),
                             params, 2, res, err)
        || !readList(res, QStringLiteral("tariff_plans"), *FDataSet, *DBGrid, kRulesKey, err)) {
        ShowError(err);
        setRuleButtons();
        return false;
    }
    ShowColumnAs(*DBGrid, QStringLiteral("operation_curr"), [this](const QString& codes) {
        return tariffs::CodesToNames(tariffs::TCodeKind::Currencies, FCurrencies.get(), codes);
    });
    // A reload after a rule's action must not undo the moves the next save of the plan is to send.
    tariffs::KeepShownOrder(*FDataSet, DBGrid, QStringLiteral("code"), shown);
    // With codes 7, 3, 9 and rule 3 current, the cursor returns to 3 wherever it now stands. If 3
    // was deleted, indexOf gives -1 and the first row becomes current.
    const int row = current.isEmpty() ? -1 : int(tariffs::ShownValues(*FDataSet, QStringLiteral("code")).indexOf(current));
    if (row >= 0)
        FDataSet->SetRecNo(row);
    else
        FDataSet->First();
    setRuleButtons();
    return true;
}

// Works like LoadRules, but takes no answer from the batch: the limits are requested anew each
// time, on opening too. FTariffPlanCode must already name the plan whose limits are wanted.
bool TfmTariffAdd::LoadLimits()
{
    const QStringList shown = tariffs::ShownValues(*FDataSetLimit, QStringLiteral("code"));
    const QString current = FDataSetLimit->Active() && !FDataSetLimit->IsEmpty()
        ? FDataSetLimit->Value(QStringLiteral("code")).toString()
        : QString();
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("tariff_plan"), FTariffPlanCode);
    IResultCMDPtr res;
    QString err;
    if (!tariffs::Send(QStringLiteral("Лимиты тарифа"), QStringLiteral("getlist_tariff_plan_limits"), params, 2, res, err)
        || !readList(res, QString(), *FDataSetLimit, *DBGridLimit, kLimitsKey, err)) {
        ShowError(err);
        setLimitButtons();
        return false;
    }
    // The limit_strategy codes get their captions for display in the grid from the same map that
    // tariffs keeps for them.
    TCodeWords strategies;
    for (auto it = tariffs::LimitStrategyCaptions().cbegin(); it != tariffs::LimitStrategyCaptions().cend(); ++it)
        strategies.Add(it.key(), it.value());
    codenames::ShowCodeWords(*DBGridLimit, QStringLiteral("limit_strategy"), strategies);
    // By "sort" as a number, ties in the order they came.
    const QStringList sorts = tariffs::ShownValues(*FDataSetLimit, QStringLiteral("sort"));
    QList<int> order;
    for (int row = 0; row < FDataSetLimit->RecordCount(); ++row)
        order.append(row);
    // `order` holds row numbers, not codes. For the sort values "10", "9", "2" it becomes 2, 1, 0,
    // where a comparison as text would put "10" first. A text that is not a number counts as 0 and
    // so comes before the positive values.
    std::stable_sort(order.begin(), order.end(),
                     [&sorts](int a, int b) { return sorts.value(a).toLongLong() < sorts.value(b).toLongLong(); });
    tariffs::ReorderRows(*FDataSetLimit, DBGridLimit, order, 0);
    // The order on screen is applied after the sort, so that moves not yet saved win over the
    // server's numbers. In the reverse order the sort would undo them.
    tariffs::KeepShownOrder(*FDataSetLimit, DBGridLimit, QStringLiteral("code"), shown);
    const int row = current.isEmpty() ? -1
                                      : int(tariffs::ShownValues(*FDataSetLimit, QStringLiteral("code")).indexOf(current));
    if (row >= 0)
        FDataSetLimit->SetRecNo(row);
    else
        FDataSetLimit->First();
    setLimitButtons();
    return true;
}

// Works out the button states from the mode and the row count alone, so it has to be called after
// a change of either. In otEdit one rule enables cloning, editing and deleting, but moving needs a
// second one; with no rules just btnAdd is left. The hint to save the plan first is visible until
// the mode is otEdit.
void TfmTariffAdd::setRuleButtons()
{
    const bool edit = FOperationType == otEdit;
    const int rows = FDataSet->Active() ? FDataSet->RecordCount() : 0;
    btnAdd->setEnabled(edit);
    for (QWidget* w : std::initializer_list<QWidget*>{btnClone, btnEdit, btnDel})
        w->setEnabled(edit && rows >= 1);
    btnFieldsUp->setEnabled(edit && rows >= 2);
    btnFieldsDown->setEnabled(edit && rows >= 2);
    SetGridEnabled(*DBGrid, edit && rows >= 1);
    lblInfo->setVisible(!edit);
}

void TfmTariffAdd::setLimitButtons()
{
    const bool edit = FOperationType == otEdit;
    const int rows = FDataSetLimit->Active() ? FDataSetLimit->RecordCount() : 0;
    // A limit is attached to a stored plan, so adding needs the plan's code besides the mode.
    // btnAddLimitClick checks the code again and tells the user why nothing opens.
    btnAddLimit->setEnabled(edit && !FTariffPlanCode.isEmpty());
    for (QWidget* w : std::initializer_list<QWidget*>{btnCloneLimit, btnEditLimit, btnDelLimit})
        w->setEnabled(edit && rows >= 1);
    btnUpLimit->setEnabled(edit && rows >= 2);
    btnDownLimit->setEnabled(edit && rows >= 2);
    SetGridEnabled(*DBGridLimit, edit && rows >= 1);
}

// In otEdit it sends the changes and closes the dialog. A new plan is added and the dialog stays
// open in otEdit, so that its rules and limits can be set up next. If the send fails, neither the
// mode nor the plan code changes, and the user can correct the input and save again.
bool TfmTariffAdd::btnSaveClick()
{
    const bool edit = FOperationType == otEdit;
    IHybridArrayPtr params = CreateHybridArray();
    if (edit)
        params->SetItems(QStringLiteral("tariff_plan"), FTariffPlanCode);
    params->SetItems(QStringLiteral("name"), edtTariffName->text());
    params->SetItems(QStringLiteral("passports_allow"), cePassports->text());
    // The orders are sent for an existing plan only. Before the first save the grids are empty or
    // show the source plan's rows, whose codes do not belong to the plan being created.
    if (edit) {
        params->SetItems(QStringLiteral("rule_sort"),
                         tariffs::SortString(tariffs::ShownValues(*FDataSet, QStringLiteral("code"))));
        params->SetItems(QStringLiteral("limit_sort"),
                         tariffs::SortString(tariffs::ShownValues(*FDataSetLimit, QStringLiteral("code"))));
    }
    IResultCMDPtr res;
    QString err;
    if (!tariffs::Send(QStringLiteral("Настройка тарифного плана"),
                       edit ? QStringLiteral("setparams_tariff_plan") : QStringLiteral("add_tariff_plan"), params, 2,
                       res, err)) {
        ShowError(err);
        return false;
    }
    // From here on the server's data has changed. The flag is set before the two cases part,
    // because a plan just added must be reported to the caller even if the dialog is cancelled
    // later.
    FNeedRefresh = true;
    if (edit) {
        ShowInfo(res->GetResult_text());
        accept();
        return true;
    }
    const QString newCode = res->GetAnswerValue(QStringLiteral("tariff_plan"));
    // A code present before the first save is that of the source plan. Its rows have to be cloned
    // while the grids still show them; only then may FTariffPlanCode change, and the reloads come
    // last because they ask for the plan it names and replace the source's rows with the copies.
    if (!FTariffPlanCode.isEmpty()) {
        CloneRulesAndLimits(newCode);
        FOperationType = otEdit;
        FTariffPlanCode = newCode;
        LoadRules();
        LoadLimits();
    } else {
        FTariffPlanCode = newCode;
        FOperationType = otEdit;
    }
    setRuleButtons();
    setLimitButtons();
    ShowInfo(res->GetResult_text());
    return true;
}

// Copies what the grids show of the source plan into the plan `newCode`, one call per rule and per
// limit. It relies on both tables still holding the source's rows, so it must run before they are
// reloaded.
void TfmTariffAdd::CloneRulesAndLimits(const QString& newCode)
{
    // Each copy takes its source's position: the order decides which rule applies.
    const QStringList rules = tariffs::ShownValues(*FDataSet, QStringLiteral("code"));
    for (int i = 0; i < rules.size(); ++i) {
        TTariffRuleArgs args;
        args.Mode = otClone;
        args.Rule = rules[i];
        args.Plan = newCode;
        args.Currencies = FResCurr;
        // The position is counted from 1 along the shown order and not taken from the source's
        // "sort": rules 12, 5, 8 become "1", "2", "3", moves made before the save included.
        args.Sort = QString::number(i + 1);
        args.Commands = FDSListCmd.get();
        args.Points = FDSListPoints.get();
        QString error;
        // A rule that could not be read is named in an error box and the loop goes on, so the
        // remaining rules are still copied.
        if (AddTariffRule(args, &error) == TRuleCopy::NotRead)
            ShowError(QStringLiteral("Правило ") + rules[i] + QStringLiteral(" не скопировано: ") + error);
    }
    // SetTarifLimitAsync takes no position, unlike the rule arguments above, so the limits are
    // simply copied one after another in the order shown.
    for (const QString& limit : tariffs::ShownValues(*FDataSetLimit, QStringLiteral("code")))
        SetTarifLimitAsync(limit, newCode, FDSListCmd.get(), otClone, this);
}

void TfmTariffAdd::btnAddClick()
{
    // A new rule goes to the end: with three rules it gets position "4", and with no active table
    // the count is 0 and the position "1".
    TTariffRuleArgs args{otAdd, QString(), FTariffPlanCode, FResCurr,
                         QString::number((FDataSet->Active() ? FDataSet->RecordCount() : 0) + 1), FDSListCmd.get(),
                         FDSListPoints.get()};
    if (SetTariffRule(args, this))
        LoadRules();
}

void TfmTariffAdd::btnCloneClick()
{
    if (!FDataSet->Active() || FDataSet->IsEmpty())
        return;
    // The clone belongs to the same plan and is placed last, not beside its source: cloning any of
    // three rules gives position "4".
    TTariffRuleArgs args{otClone, FDataSet->Value(QStringLiteral("code")).toString(), FTariffPlanCode, FResCurr,
                         QString::number(FDataSet->RecordCount() + 1), FDSListCmd.get(), FDSListPoints.get()};
    if (SetTariffRule(args, this))
        LoadRules();
}

void TfmTariffAdd::btnEditClick()
{
    // A double click on the grid leads here as well as the button does, so the mode is checked
    // here and not left to the button's state.
    if (!FDataSet->Active() || FDataSet->IsEmpty() || FOperationType != otEdit)
        return;
    // An edited rule passes its own "sort" on; the place after the last row is for added and
    // cloned rules.
    TTariffRuleArgs args{otEdit, FDataSet->Value(QStringLiteral("code")).toString(), FTariffPlanCode, FResCurr,
                         FDataSet->Value(QStringLiteral("sort")).toString(), FDSListCmd.get(), FDSListPoints.get()};
    if (SetTariffRule(args, this))
        LoadRules();
}

void TfmTariffAdd::btnDelClick()
{
    if (!FDataSet->Active() || FDataSet->IsEmpty())
        return;
    // Any answer other than 1 counts as a refusal. Once confirmed, the deletion is sent at once
    // and not with the save, so cancelling the dialog afterwards does not bring the rule back.
    if (ShowConfirm(QStringLiteral("Удалить условие комиссии по тарифу?")) != 1)
        return;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("tariff_plan_rule"), FDataSet->Value(QStringLiteral("code")).toString());
    IResultCMDPtr res;
    QString err;
    if (!tariffs::Send(QStringLiteral("Удаление правила тарифного плана"), QStringLiteral("del_tariff_plan_rule"),
                       params, 2, res, err)) {
        ShowError(err);
        return;
    }
    LoadRules();
}

void TfmTariffAdd::btnFieldsUpClick()
{
    // The move is made in the table alone; the server learns of it from "rule_sort" when the plan
    // is saved.
    tariffs::MoveCurrentRow(*FDataSet, DBGrid, -1);
}

void TfmTariffAdd::btnFieldsDownClick()
{
    tariffs::MoveCurrentRow(*FDataSet, DBGrid, +1);
}

void TfmTariffAdd::btnAddLimitClick()
{
    if (FTariffPlanCode.isEmpty()) {
        ShowError(QStringLiteral("Сначала необходимо сохранить новый тарифный план."));
        return;
    }
    if (SetTarifLimitAsync(QString(), FTariffPlanCode, FDSListCmd.get(), otAdd, this))
        LoadLimits();
}

void TfmTariffAdd::btnCloneLimitClick()
{
    if (!FDataSetLimit->Active() || FDataSetLimit->IsEmpty())
        return;
    if (ShowConfirm(QStringLiteral("Вы действительно хотите клонировать лимит и все вложенные условия?")) != 1)
        return;
    // The result is not looked at: the limits are reloaded either way, so the grid shows what the
    // server holds after the attempt.
    SetTarifLimitAsync(FDataSetLimit->Value(QStringLiteral("code")).toString(), FTariffPlanCode, FDSListCmd.get(),
                       otClone, this);
    LoadLimits();
}

void TfmTariffAdd::btnEditLimitClick()
{
    if (!FDataSetLimit->Active() || FDataSetLimit->IsEmpty() || FOperationType != otEdit)
        return;
    // The grid's double click comes here too, hence the mode check above. The limits are reloaded
    // only when the call reports true; otherwise the grid and its current row stay as they are.
    if (SetTarifLimitAsync(FDataSetLimit->Value(QStringLiteral("code")).toString(), FTariffPlanCode, FDSListCmd.get(),
                           otEdit, this))
        LoadLimits();
}

void TfmTariffAdd::btnDelLimitClick()
{
    if (!FDataSetLimit->Active() || FDataSetLimit->IsEmpty())
        return;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("code"), FDataSetLimit->Value(QStringLiteral("code")).toString());
    IResultCMDPtr res;
    QString err;
    if (!tariffs::Send(QStringLiteral("Удаление лимита тарифного плана"), QStringLiteral("del_tariff_plan_limit"),
                       params, 1, res, err)) {
        ShowError(err);
        return;
    }
    LoadLimits();
}

void TfmTariffAdd::btnUpLimitClick()
{
    // The button is off while the move runs. setLimitButtons then derives its state again from the
    // mode and the row count, and without that call the button would stay off after the first
    // click.
    btnUpLimit->setEnabled(false);
    tariffs::MoveCurrentRow(*FDataSetLimit, DBGridLimit, -1);
    setLimitButtons();
}

void TfmTariffAdd::btnDownLimitClick()
{
    btnDownLimit->setEnabled(false);
    tariffs::MoveCurrentRow(*FDataSetLimit, DBGridLimit, +1);
    setLimitButtons();
}

void TfmTariffAdd::PickPassports()
{
    QString codes;
    // The picker starts from the codes now in the field, and the field is overwritten only when it
    // returns true.
    if (GetCheckedPassports(FTablePassports, FPassportGroups, cePassports->text(), true, codes, this))
        cePassports->setText(codes);
}

// accept and reject both end in done, as does closing the window, so the column widths are saved
// however the dialog is left, after a cancel too. `reason` is not shown: a failed save of the
// widths must not hold up the closing.
void TfmTariffAdd::done(int result)
{
    QString reason;
    TFace::SaveStringWidth(*DBGrid, kRulesKey, reason);
    TFace::SaveStringWidth(*DBGridLimit, kLimitsKey, reason);
    QDialog::done(result);
}

// Returns only after the dialog is closed. True means that the caller's list of plans may be out
// of date: the dialog was accepted, or a plan was saved and the dialog cancelled afterwards. For a
// plan added and then left with the window's close button, `accepted` is false but NeedRefresh is
// true.
bool SetTariffPlanAsync(const QString& passports, const QString& name, const QString& code, TOperationType mode,
                        QWidget* parent)
{
    TfmTariffAdd dialog(parent);
    // The empty slot at index 4 is for the rules, which can be asked for only when there is a plan
    // code; for a blank new plan it stays null. An operation inserted ahead of it would shift the
    // slot, so the index used below has to change with the list.
    QList<ISEMTRAOperationPtr> operations{CreateSEMTRAOperation(kHows, kModule), CreateSEMTRAOperation(kCmds, kRights),
                                          CreateSEMTRAOperation(kPoints, kDirect),
                                          CreateSEMTRAOperation(kPassports, kRights), nullptr,
                                          CreateSEMTRAOperation(kCurr, kDirect)};
    if (!code.isEmpty()) {
        operations[4] = CreateSEMTRAOperation(kRules, tariffs::Script());
        operations[4]->GetParams()->SetItems(QStringLiteral("tariff_plan"), code);
    }
    const ICollectionOperationPtr batch = CreateCollectionOperation(operations);
    CreateThreadCollection()->Run(batch);
    if (!dialog.Prepare(passports, name, code, mode, batch))
        return false;
    const bool accepted = ExecModal(dialog) == QDialog::Accepted;
    return accepted || dialog.NeedRefresh();
}

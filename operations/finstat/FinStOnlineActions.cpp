/*
 * Drives the actions on the operations list: it creates the menu items and buttons from the
 * FinStControls() table, decides which of them are usable, and carries out the chosen one. A click
 * goes through RunAction to a handler, which reads the current row by column name, calls a dialog
 * or a service request, and in several cases reloads the list. FControls maps control names to
 * objects and is what UpdateActions walks whenever the current row or the running state changes.
 * The second half holds the mass re-posting panel, whose row marks live in the screen's table and
 * whose steps are driven by FMassRun. The controls are built before that panel, so UpdateActions
 * has to work without a run, while RunAction needs one.
 */
#include "operations/finstat/FinStOnlineActions.h"

#include "core/local/UserKey.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "operations/actions/MassRun.h"
#include "operations/actions/MassRunPanel.h"
#include "operations/actions/OperationRequests.h"
#include "platform/Currency.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageService.h"
#include "shell/dialogs/CellAmount.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/lists/ListScreen.h"
#include "shell/export/GridPrintPreview.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using picklists::LangText;

// Right number that AnnulAboveClick passes to Granted before it asks for a bound.
constexpr int kRightAnnulAbove = 51949;

// Without dmApi or its UserKey the answer is false, so a right that cannot be checked counts as
// not granted. UpdateActions also hands this function to the control table as its HasRight test.
bool Granted(int command)
{
    return dmApi && dmApi->UserKey && dmApi->UserKey->HasAccess(command);
}

} // namespace

// The screen is the QObject parent, so it deletes this object along with its own children. FList
// and FScreen are two views of the same list: the first for what the actions ask of it, the second
// for the grid, the data and the common list work. The grid, and any buttons the control table
// should reuse, must exist before this constructor runs, because buildActions looks for them.
TFinStOnlineActions::TFinStOnlineActions(IFinStOnlineList& list)
    : QObject(&list.Screen()), FList(list), FScreen(list.Screen())
{
    // This order matters to UpdateActions, which runs once inside buildActions while FMassRun is
    // not yet set and tests the pointer for that reason.
    buildActions();
    buildMassRepay();
}

// ---- The controls ----------------------------------------------------------------------------------------

void TFinStOnlineActions::addControl(const TFinStControl& control, QObject* object)
{
    // The object name and the FControls key are the same string, so the control found by name
    // through Qt is the one UpdateActions switches.
    object->setObjectName(control.Name);
    FControls.insert(control.Name, object);
    if (auto* action = qobject_cast<QAction*>(object)) {
        // The action code is copied into the lambda, so the connection does not depend on the
        // table entry staying alive.
        connect(action, &QAction::triggered, this, [this, a = control.Action] { TListScreen::Guard([&] { RunAction(a); }); });
    } else if (auto* button = qobject_cast<QPushButton*>(object); button && !button->menu()) {
        // A button that already has a menu only opens it and gets no click handler. Its menu must
        // therefore be attached before this method is called, as buildActions does for btnCopy and
        // btnAnnul.
        connect(button, &QPushButton::clicked, this, [this, a = control.Action] { TListScreen::Guard([&] { RunAction(a); }); });
    }
}

void TFinStOnlineActions::buildActions()
{
    // Several rows can be selected at once, which SelectedRows relies on when the check column is
    // hidden.
    FScreen.Grid()->View()->setSelectionMode(QAbstractItemView::ExtendedSelection);

    pmGrid = new QMenu(&FScreen);
    pmGrid->setObjectName(QStringLiteral("pmGrid"));
    pnlRowButtons = new QGroupBox(QStringLiteral("Операции со строками"), &FScreen);
    pnlRowButtons->setObjectName(QStringLiteral("pnlRowButtons"));
    auto* rowButtons = new QHBoxLayout(pnlRowButtons);
    rowButtons->setContentsMargins(6, 2, 6, 4);
    auto* toolbar = new QVBoxLayout;
    QHash<QString, QMenu*> menus;

    // The order of the table is the order on the screen. It also matters for row menus: the button
    // that owns a menu has to come before the entries placed in it.
    for (const TFinStControl& c : FinStControls()) {
        switch (c.Place) {
        case TFinStPlace::Popup: {
            if (c.SeparatorBefore)
                pmGrid->addSeparator();
            QAction* a = pmGrid->addAction(c.Caption);
            addControl(c, a);
            break;
        }
        case TFinStPlace::RowButton: {
            // The colour buttons live beside their caption in the totals panel.
            if (QWidget* existing = FScreen.findChild<QWidget*>(c.Name)) {
                // A widget that the screen already built under this name is registered but not
                // wired here, so its clicks stay with whoever created it. Being in FControls, it
                // still follows UpdateActions and the run's lock.
                FControls.insert(c.Name, existing);
                break;
            }
            auto* b = new QPushButton(c.Caption, pnlRowButtons);
            if (c.Name == QLatin1String("btnCopy") || c.Name == QLatin1String("btnAnnul")) {
                auto* menu = new QMenu(b);
                menu->setObjectName(c.Name == QLatin1String("btnCopy") ? QStringLiteral("pmCopy")
                                                                       : QStringLiteral("pmAnnul"));
                // Set before addControl below, which looks at menu() to decide whether a click
                // runs an action.
                b->setMenu(menu);
                menus.insert(c.Name, menu);
            }
            rowButtons->addWidget(b);
            addControl(c, b);
            break;
        }
        case TFinStPlace::RowMenu:
            // The menu is found by the parent button's name in the menus collected so far. An
            // entry whose parent has no menu yet is skipped without a message and never reaches
            // FControls.
            if (QMenu* menu = menus.value(c.Parent))
                addControl(c, menu->addAction(c.Caption));
            break;
        case TFinStPlace::Toolbar: {
            auto* b = new QPushButton(c.Caption, &FScreen);
            toolbar->addWidget(b);
            addControl(c, b);
            break;
        }
        }
    }
    rowButtons->addStretch(1);
    pmCopy = menus.value(QStringLiteral("btnCopy"));
    pmAnnul = menus.value(QStringLiteral("btnAnnul"));
    // A name absent from the table gives a null pointer here, as the cast passes null through.
    miDetails = qobject_cast<QAction*>(FControls.value(QStringLiteral("miDetails")));
    miRefresh = qobject_cast<QAction*>(FControls.value(QStringLiteral("miRefresh")));
    pmGrid->setDefaultAction(miDetails);
    Toolbar = toolbar;

    // The row buttons and the toolbar follow the run's lock besides the table's rule.
    for (QObject* o : std::as_const(FControls))
        if (auto* w = qobject_cast<QWidget*>(o))
            FScreen.LockWhileRunning(w);
    // Moving to another row re-evaluates the controls without the row's status, which is read only
    // when the popup is about to need it.
    connect(FScreen.Grid(), &TGrid::currentRowChanged, this, [this] { UpdateActions(false); });
    UpdateActions(false);
}

// Collects the rights, the presence of rows and the running state into one situation, then lets
// DecideFinStControl judge each entry of the table against it. With popup false the operation's
// status stays at its default value, so rules that depend on it see the real status only when
// called with true.
void TFinStOnlineActions::UpdateActions(bool popup)
{
    TFinStSituation situation;
    situation.HasRight = Granted;
    situation.Rows = FList.Loaded() && FScreen.HasRows();
    // Either kind of work counts as running: the screen's own load or a mass re-posting. The
    // pointer is tested because the first call comes before the panel is built.
    situation.Running = FScreen.Running() || (FMassRun && FMassRun->Running());
    if (popup && situation.Rows) {
        // The column setting can leave out the status column. The operator is then told through
        // the status label, and the decision goes on without a status.
        if (FScreen.DataSet()->FindField(QStringLiteral("done")) < 0) {
            FList.AddProgramStateNote(QStringLiteral("В настройке столбцов выключен столбец \"Признак завершения\", "
                                               "программа может работать некорректно."));
        } else {
            // The text must be a whole number to count: "-1" gives Done = -1, while an empty value
            // sets ok to false and leaves Done untouched, so it is not mistaken for status 0.
            bool ok = false;
            const int done = FScreen.CurrentValue(QStringLiteral("done")).trimmed().toInt(&ok);
            if (ok)
                situation.Done = done;
        }
    }
    for (const TFinStControl& c : FinStControls()) {
        // The table may name a control that was not created, such as a menu entry without its
        // parent menu, so a missing object is passed over.
        QObject* o = FControls.value(c.Name);
        if (!o)
            continue;
        const TFinStControlState state = DecideFinStControl(c, situation);
        if (auto* a = qobject_cast<QAction*>(o)) {
            a->setVisible(state.Visible);
            a->setEnabled(state.Enabled);
        } else if (auto* w = qobject_cast<QWidget*>(o)) {
            w->setVisible(state.Visible);
            // During a run the run's lock holds the widget and gives its state back afterwards.
            if (!situation.Running)
                w->setEnabled(state.Enabled);
        }
    }
}

// The single way from a control, or from a caller of the list's RunAction, to a handler. A request
// that arrives during a load or a mass run is dropped silently. The control table is not consulted
// again here, so the handlers test for themselves what they need, such as a loaded list or a
// transaction number.
void TFinStOnlineActions::RunAction(TFinStAction action)
{
    if (FScreen.Running() || FMassRun->Running())
        return;
    switch (action) {
    case TFinStAction::Details: FList.ShowDetails(); break;
    case TFinStAction::Refresh: FScreen.Refresh(); break;
    case TFinStAction::StatusRequest: StatusRequestClick(); break;
    case TFinStAction::ExchangeLog: {
        const QString transact = FScreen.CurrentValue(QStringLiteral("transact"));
        if (!transact.isEmpty())
            FList.ActionDialogs().ExchangeLog(transact, &FScreen);
        break;
    }
    case TFinStAction::CopyTransact: CopyField(QStringLiteral("transact")); break;
    case TFinStAction::CopyZenkPay: CopyField(QStringLiteral("zenk_pay")); break;
    case TFinStAction::CopyZenkShop: CopyField(QStringLiteral("zenk_shop")); break;
    case TFinStAction::Recolor: FList.RecolorCurrentRow(); break;
    case TFinStAction::AnnulOne: AnnulOneClick(); break;
    case TFinStAction::AnnulAbove: AnnulAboveClick(); break;
    case TFinStAction::CancelPayment: CancelPaymentClick(); break;
    case TFinStAction::Complete: CompleteClick(); break;
    case TFinStAction::QuickRepay: QuickRepayClick(); break;
    case TFinStAction::Repay: RepayClick(); break;
    case TFinStAction::RepayHistory: {
        const QString transact = FScreen.CurrentValue(QStringLiteral("transact"));
        if (!transact.isEmpty())
            FList.ActionDialogs().RepayHistory(transact, &FScreen);
        break;
    }
    case TFinStAction::Rehow: {
        const QString transact = FScreen.CurrentValue(QStringLiteral("transact"));
        if (!transact.isEmpty())
            FList.ActionDialogs().Rehow(transact, &FScreen);
        break;
    }
    case TFinStAction::MassRepay: MassRepayShow(); break;
    case TFinStAction::Export: ExportClick(); break;
    case TFinStAction::Print: PrintClick(); break;
    case TFinStAction::Notice: NoticeClick(); break;
    }
}

// ---- One operation -------------------------------------------------------------------------------------

void TFinStOnlineActions::refreshKeepingRow()
{
    const QString transact = FScreen.CurrentValue(QStringLiteral("transact"));
    if (!FScreen.Refresh() || transact.isEmpty())
        return;
    const int row = FScreen.FindRow(QStringLiteral("transact"), transact);
    if (row >= 0)
        FScreen.DataSet()->SetRecNo(row);
}

void TFinStOnlineActions::CopyField(const QString& field)
{
    const QString value = FScreen.CurrentValue(field);
    // An empty value leaves the clipboard as it was instead of wiping it.
    if (!value.isEmpty())
        StrToClipbrd(value, dmApi ? dmApi->Log() : nullptr);
}

void TFinStOnlineActions::AnnulOneClick()
{
    if (!FList.Loaded() || FScreen.CurrentValue(QStringLiteral("transact")).isEmpty())
        return;
    // In the single-operation mode the default Currency() merely fills the argument that
    // AnnulAboveClick uses for its bound. The list is reloaded only when the dialog reports true.
    if (FList.ActionDialogs().Annul(FScreen.DataSet(), TAnulateType::atOneTransact, false, Currency(), &FScreen))
        FScreen.Refresh();
}

// Asks for a bound, makes sure that something exceeds it, and hands the whole table with the bound
// to the annulment dialog. The right is tested here as well as through the control table, because
// RunAction can be called without a visible control.
void TFinStOnlineActions::AnnulAboveClick()
{
    if (!FList.Loaded())
        return;
    if (!Granted(kRightAnnulAbove)) {
        ShowInfo(QStringLiteral("Недостаточно прав для совершения операции."));
        return;
    }
    // A bound that does not read is refused as the amount field refuses it and asked for again with what was
    // typed: taken for 0, it would annul every positive operation of the list.
    QString typed, wire;
    // The loop ends in two ways: a readable amount goes on, while a cancelled prompt or a list
    // without rows leaves the method. Entering "abc" shows the refusal and opens the prompt again
    // with "abc" still in it, since typed lives outside the loop. Rows are tested after the prompt
    // closes, right before the bound is put to use.
    for (;;) {
        if (!ui::messages().inputValue(QStringLiteral("Аннулирование всего что больше"), QStringLiteral("Введите сумму"),
                                       typed, &FScreen)
            || !FScreen.HasRows())
            return;
        QString refusal;
        if (ReadCellAmount({QStringLiteral("Сумма")}, typed, wire, refusal))
            break;
        ShowError(refusal);
    }
    // ReadCellAmount leaves the accepted amount in wire, and that is what gets parsed, not the
    // operator's own spelling in typed. A bound that still does not parse ends the action instead
    // of falling back to zero.
    const std::optional<Currency> bound = Currency::parse(wire);
    if (!bound)
        return;
    // Nothing to annul: saying so beats a comment asked for nothing.
    if (AnnulCandidates(*FScreen.DataSet(), *bound).empty()) {
        // The operator's own text is quoted, trimmed, so the message shows the amount as it was
        // entered.
        ShowInfo(QStringLiteral("В списке нет успешных операций на сумму больше %1.").arg(typed.trimmed()));
        return;
    }
    if (FList.ActionDialogs().Annul(FScreen.DataSet(), TAnulateType::atManyTransact, false, *bound, &FScreen))
        FScreen.Refresh();
}

void TFinStOnlineActions::CancelPaymentClick()
{
    const QString transact = FScreen.CurrentValue(QStringLiteral("transact"));
    if (transact.isEmpty())
        return;
    QString err;
    if (operations::CancelPayment(transact, err))
        ShowInfo(QStringLiteral("Операция успешно отменена."));
    else
        ShowError(err);
}

// On success the answer's text is appended to the fixed sentence; on failure only err is shown.
void TFinStOnlineActions::StatusRequestClick()
{
    const QString transact = FScreen.CurrentValue(QStringLiteral("transact"));
    if (transact.isEmpty())
        return;
    QString text, err;
    if (operations::RequestStatusTransact(transact, text, err))
        ShowInfo(QStringLiteral("Операция успешно совершена. ") + text);
    else
        ShowError(err);
}

void TFinStOnlineActions::CompleteClick()
{
    // The number is tested first, so the status dialog does not open for a row without one, and
    // the list is reloaded only when the dialog returns true.
    const QString transact = FScreen.CurrentValue(QStringLiteral("transact"));
    // An operation that changed shows its new state at once: the next operator would act on the old one.
    if (!transact.isEmpty() && FList.ActionDialogs().Status(transact, &FScreen))
        refreshKeepingRow();
}

void TFinStOnlineActions::QuickRepayClick()
{
    const QString transact = FScreen.CurrentValue(QStringLiteral("transact"));
    if (!FList.Loaded() || transact.isEmpty())
        return;
    QString text;
    // The text is shown for both outcomes, so it carries the refusal as well as the confirmation.
    // The returned flag alone decides whether the list is reloaded.
    const bool reposted = operations::QuickRepay(transact, text);
    ShowInfo(text);
    if (reposted)
        refreshKeepingRow();
}

// Gathers the payment parameters of the current row, checks that the columns the dialog depends on
// are present, and then opens the re-posting dialog with the row's values. Nothing is opened
// unless these checks pass.
void TFinStOnlineActions::RepayClick()
{
    if (!FList.Loaded())
        return;
    const QString transact = FScreen.CurrentValue(QStringLiteral("transact"));
    if (transact.isEmpty()) {
        ShowError(QStringLiteral("Не выбрана операция для перепроводки: у строки нет номера транзакции."));
        return;
    }
    IHybridArrayPtr params = CreateHybridArray();
    // The first pair of columns has no number and the others run from 2 to 11, so the names go
    // param_num and param, param_num2 and param2, up to param_num11 and param11: eleven pairs in
    // all.
    QStringList suffixes{QString()};
    for (int i = 2; i <= 11; ++i)
        suffixes << QString::number(i);
    for (const QString& suffix : suffixes) {
        const QString num = QStringLiteral("param_num") + suffix, param = QStringLiteral("param") + suffix;
        // A pair is used only when both of its columns are in the table. The item's key is the
        // column name itself, so for suffix 2 the value of param2 is stored under "param_num2".
        if (FScreen.DataSet()->FindField(num) >= 0 && FScreen.DataSet()->FindField(param) >= 0)
            params->SetItems(num, FScreen.CurrentValue(param));
    }
    // These columns can be switched off in the column setting, and the dialog would then be opened
    // with values the list does not have. Each one therefore has its own message naming the column
    // to bring back.
    static const QList<QPair<const char*, const char*>> needed{
        {"zenk_pay", "Поле \"Счет плательщика\" отсутствует или скрыто настройкой столбцов"},
        {"subj_param", "Поле \"Параметр субъекта\" отсутствует или скрыто настройкой столбцов"},
        {"name_corr", "Поле \"Наименование платежа\" (\"Корреспондент\") отсутствует или скрыто настройкой столбцов"},
        {"sum", "Поле \"Сумма\" отсутствует или скрыто настройкой столбцов"},
        {"transact", "Поле \"№ Транзакции\" отсутствует или скрыто настройкой столбцов"},
        {"id_pay", "Поле \"ID плательщика\" отсутствует или скрыто настройкой столбцов"},
    };
    // The search stops at the first absent column, so with several hidden the operator is told
    // about one at a time, in the order of the list above.
    for (const auto& [field, message] : needed)
        if (FScreen.DataSet()->FindField(QLatin1String(field)) < 0) {
            ShowError(QString::fromUtf8(message));
            return;
        }
    const bool reposted = FList.ActionDialogs().Repay(transact, FScreen.CurrentValue(QStringLiteral("id_pay")), FScreen.CurrentValue(QStringLiteral("name_corr")),
                  FScreen.CurrentValue(QStringLiteral("sum")), params, true, FScreen.CurrentValue(QStringLiteral("subj_param")),
                  FScreen.CurrentValue(QStringLiteral("zenk_pay")), &FScreen);
    if (reposted)
        refreshKeepingRow();
}

// ---- The list --------------------------------------------------------------------------------------------

std::vector<int> TFinStOnlineActions::SelectedRows() const
{
    // While the mass re-posting panel shows its check column, the ticks are the selection;
    // otherwise the grid's highlighted rows are. MassRepayShow and MassRepayHide thus also switch
    // what NoticeClick works on.
    if (FScreen.Grid()->CheckColumnVisible())
        return FScreen.DataSet()->MarkedRows();
    std::vector<int> rows;
    // selectedRows returns the rows selected across all columns, and the range test keeps out an
    // index that no longer matches a record.
    if (QItemSelectionModel* selection = FScreen.Grid()->View()->selectionModel())
        for (const QModelIndex& index : selection->selectedRows())
            if (index.row() >= 0 && index.row() < FScreen.DataSet()->RecordCount())
                rows.push_back(index.row());
    // Qt does not promise an order for the selected rows, so they are sorted: clicking rows 7, 2
    // and 5 still gives 2, 5, 7.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TFinStOnlineActions::NoticeClick()
{
    const std::vector<int> rows = SelectedRows();
    QString numbers;
    // With nothing selected the operation the operator looks at is the current row: a notice for no
    // operation at all is never what is meant.
    if (rows.size() <= 1) {
        numbers = FScreen.CurrentValue(QStringLiteral("transact"));
    } else {
        QStringList list;
        for (int row : rows)
            list << FScreen.Value(row, QStringLiteral("transact"));
        // Several numbers travel as one string without spaces, for example "101,102,105".
        numbers = list.join(u',');
    }
    FList.ActionDialogs().Notice(numbers, &FScreen);
}

void TFinStOnlineActions::ExportClick()
{
    // The test is whether the table is active, not whether it has rows, so an active table with no
    // records still goes on to the export.
    if (!FScreen.DataSet()->Active()) {
        ShowInfo(QStringLiteral("Отсутствуют данные для выгрузки."));
        return;
    }
    FScreen.ExportToXls();
}

void TFinStOnlineActions::PrintClick()
{
    if (!FScreen.DataSet()->Active()) {
        ShowInfo(QStringLiteral("Отсутствуют данные для выгрузки."));
        return;
    }
    // The selection would otherwise mark the printed rows as it marks them on the screen.
    FScreen.Grid()->View()->clearSelection();
    ShowGridPrintPreview(*FScreen.Grid(), FScreen.windowTitle(), &FScreen);
}

// ---- Mass quick re-posting -------------------------------------------------------------------------------

void TFinStOnlineActions::buildMassRepay()
{
    auto* panel = new TMassRunPanel(FScreen);
    pMassQR = panel;
    lblQSelect = new QLabel(pMassQR);
    lblQSelect->setObjectName(QStringLiteral("lblQSelect"));
    btnMassQR = new QPushButton(QStringLiteral("Перепровести выбранные"), pMassQR);
    btnMassQR->setObjectName(QStringLiteral("btnMassQR"));
    // The button's caption is inserted from the button itself, so the hint follows it if the
    // caption changes.
    lblQSelect->setText(QStringLiteral("Отметьте транзакции к перепроводке, затем\nнажмите кнопку \"%1\"")
                            .arg(btnMassQR->text()));
    btnQSelect = new QToolButton(pMassQR);
    btnQSelect->setObjectName(QStringLiteral("btnQSelect"));
    btnQSelect->setText(QStringLiteral("Выделить"));
    btnQSelect->setToolTip(QStringLiteral("Выделить все"));
    // The button has no action of its own: a press opens the menu at once.
    btnQSelect->setPopupMode(QToolButton::InstantPopup);
    pmQSelect = new QMenu(btnQSelect);
    pmQSelect->setObjectName(QStringLiteral("pmQSelect"));
    mnuSelectAllRefused = pmQSelect->addAction(QStringLiteral("Выделить все отказанные"));
    mnuSelectAllRefused->setObjectName(QStringLiteral("mnuSelectAllRefused"));
    mnuSelectOnly = pmQSelect->addAction(LangText(QStringLiteral("message706")));
    mnuSelectOnly->setObjectName(QStringLiteral("mnuSelectOnly"));
    mnuSelectAdd = pmQSelect->addAction(LangText(QStringLiteral("message707")));
    mnuSelectAdd->setObjectName(QStringLiteral("mnuSelectAdd"));
    mnuSelectNone = pmQSelect->addAction(QStringLiteral("Убрать выделение со всех"));
    mnuSelectNone->setObjectName(QStringLiteral("mnuSelectNone"));
    btnQSelect->setMenu(pmQSelect);
    btnMassQRCancel = new QPushButton(QStringLiteral("Отмена"), pMassQR);
    btnMassQRCancel->setObjectName(QStringLiteral("btnMassQRCancel"));
    btnMassQRCancel->setToolTip(QStringLiteral("Отмена"));
    lblQCount = new QLabel(pMassQR);
    lblQCount->setObjectName(QStringLiteral("lblQCount"));
    // The panel's Process, Log, Break and Run are read only after this call.
    panel->Build(QStringLiteral("Состояние перепроводки"), lblQSelect, btnMassQR, btnQSelect, btnMassQRCancel, lblQCount);
    gbMassQR = panel->Process;
    mMassQR = panel->Log;
    btnMassQRBreak = panel->Break;
    FMassRun = panel->Run;
    // The start and the end of a run both change what is allowed, so the controls are judged again
    // at each.
    connect(FMassRun, &TMassRun::runningChanged, this, [this] { UpdateActions(false); });
    connect(btnMassQR, &QPushButton::clicked, this, [this] { TListScreen::Guard([this] { MassRepayRun(); }); });
    // Cancel puts the panel away and does not stop a run; MassRepayHide ignores it while one is
    // going.
    connect(btnMassQRCancel, &QPushButton::clicked, this, [this] { MassRepayHide(); });
    // The captions quote the current row's result, so they are refreshed each time the menu opens.
    connect(pmQSelect, &QMenu::aboutToShow, this, [this] { updateSelectionCaptions(); });
    connect(mnuSelectAllRefused, &QAction::triggered, this, [this] { SelectAllRefused(); });
    connect(mnuSelectOnly, &QAction::triggered, this, [this] { SelectOnlyByResult(); });
    connect(mnuSelectAdd, &QAction::triggered, this, [this] { SelectAddByResult(); });
    connect(mnuSelectNone, &QAction::triggered, this, [this] { SelectNone(); });
}

void TFinStOnlineActions::MassRepayShow()
{
    // Showing the check column also makes SelectedRows return the ticked rows instead of the
    // highlighted ones.
    FScreen.Grid()->SetCheckColumnVisible(true);
    pMassQR->show();
    btnMassQR->setDefault(true);
}

void TFinStOnlineActions::MassRepayHide()
{
    if (FMassRun->Running())
        return;
    // The ticks leave with the panel, so that the other actions work on the grid's selection again; the
    // table keeps them for when the panel comes back.
    FScreen.Grid()->SetCheckColumnVisible(false);
    pMassQR->hide();
    btnMassQR->setDefault(false);
}

// Runs quick re-posting through FMassRun, with one log line for each step, and returns what Run
// returned. The step captures local variables by reference and sent is read straight after Run, so
// the steps have to be finished by the time Run returns.
bool TFinStOnlineActions::MassRepayRun()
{
    if (!FList.Loaded())
        return false;
    const QString of = LangText(QStringLiteral("message711")), transactText = LangText(QStringLiteral("message712"));
    bool sent = false;
    const bool ran = FMassRun->Run(
        [&](const TMassRun::TStep& step) {
            const QString transact = FScreen.Value(step.Row, QStringLiteral("transact"));
            const QString done = FScreen.Value(step.Row, QStringLiteral("done"));
            // The line is opened before the request so that the log shows which operation is being
            // worked on; the outcome is appended to it later. For step 3 of 10 it begins with 3,
            // the message711 text and "10.", followed by the message712 text and the transaction
            // number.
            FMassRun->AddLine(QStringLiteral("%1 %2 %3. %4 %5. ")
                                  .arg(step.Ordinal)
                                  .arg(of)
                                  .arg(step.Count)
                                  .arg(transactText, transact));
            // A payment that went through or is still in processing would be paid a second time.
            if (!QuickRepayAllowed(done)) {
                FMassRun->AppendToLine(skippedText(done));
                return;
            }
            QString text;
            operations::QuickRepay(transact, text);
            // Set once a request has gone out, whatever its answer. A run in which every row was
            // skipped leaves it false, and the list is not reloaded for nothing.
            sent = true;
            FMassRun->AppendToLine(text);
        },
        LangText(QStringLiteral("message710")), LangText(QStringLiteral("message713")));
    // The rows re-posted show their new states; a stopped run may be closing its screen and leaves the list.
    if (ran && sent)
        refreshKeepingRow();
    return ran;
}

QString TFinStOnlineActions::skippedText(const QString& done) const
{
    // A payment that went through or is still in processing would be paid a second time.
    QStringList allowed;
    // The statuses named to the operator as eligible. Keep them in step with QuickRepayAllowed,
    // which makes the actual decision in MassRepayRun, or the log will explain a skip by the wrong
    // rule.
    for (const char* code : {"-1", "-2", "2"})
        allowed << FList.StatusName(QLatin1String(code));
    // Both names go in through one arg call, so a percent sign inside a status name is not taken
    // for a placeholder.
    return QStringLiteral("Пропущена: операция в статусе %1 не перепроводится, перепроводятся только операции в "
                          "статусах %2.")
        .arg(FList.StatusName(done), allowed.join(QStringLiteral(", ")));
}

void TFinStOnlineActions::updateSelectionCaptions()
{
    const QString result = FScreen.CurrentValue(QStringLiteral("result"));
    // Without a result there is nothing to compare rows with, so both items are disabled and get
    // their general captions.
    const bool any = !result.isEmpty();
    mnuSelectOnly->setEnabled(any);
    mnuSelectAdd->setEnabled(any);
    if (!any) {
        mnuSelectOnly->setText(LangText(QStringLiteral("message706")));
        mnuSelectAdd->setText(LangText(QStringLiteral("message707")));
    } else {
        // The arg call applies to the quoted part alone, before the joining, so a percent sign in
        // the translated text is left as it is.
        mnuSelectOnly->setText(LangText(QStringLiteral("message708")) + QStringLiteral(" \"%1\"").arg(result));
        mnuSelectAdd->setText(LangText(QStringLiteral("message709")) + QStringLiteral(" \"%1\"").arg(result));
    }
}

void TFinStOnlineActions::showSelectedCount()
{
    // Five pieces joined by spaces: with 3 of 120 rows ticked, the numbers 3 and 120 stand between
    // the three translated texts.
    lblQCount->setText(QStringList{LangText(QStringLiteral("message699")), QString::number(FScreen.DataSet()->MarkedCount()),
                                   LangText(QStringLiteral("message103")), QString::number(FScreen.DataSet()->RecordCount()),
                                   LangText(QStringLiteral("message700"))}
                           .join(u' '));
}

void TFinStOnlineActions::SelectAllRefused()
{
    // Only adds ticks: rows with another status keep the mark they had.
    FMassRun->ChangeMarks([this](TMemTable& table) {
        for (int row = 0; row < table.RecordCount(); ++row)
            if (FScreen.Value(row, QStringLiteral("done")) == QLatin1String("-1"))
                table.SetMarked(row, true);
    });
}

void TFinStOnlineActions::SelectOnlyByResult()
{
    // Read before the marks change, so all rows are compared with the same row's result.
    const QString result = FScreen.CurrentValue(QStringLiteral("result"));
    FMassRun->ChangeMarks([&](TMemTable& table) {
        for (int row = 0; row < table.RecordCount(); ++row) {
            const QString done = FScreen.Value(row, QStringLiteral("done"));
            // Each row's mark is set to the outcome of the test, so earlier ticks on rows that
            // fail it are removed. With rows 1 and 4 ticked and rows 2 and 4 matching, rows 2 and
            // 4 remain.
            table.SetMarked(row, (done == QLatin1String("-2") || done == QLatin1String("2"))
                                     && FScreen.Value(row, QStringLiteral("result")).compare(result, Qt::CaseInsensitive) == 0);
        }
    });
    showSelectedCount();
}

void TFinStOnlineActions::SelectAddByResult()
{
    const QString result = FScreen.CurrentValue(QStringLiteral("result"));
    // Matching rows gain a tick and no tick is removed, unlike in SelectOnlyByResult: with rows 1
    // and 4 ticked and rows 2 and 4 matching, the result is 1, 2 and 4.
    FMassRun->ChangeMarks([&](TMemTable& table) {
        for (int row = 0; row < table.RecordCount(); ++row)
            if (FScreen.Value(row, QStringLiteral("done")) == QLatin1String("-1")
                && FScreen.Value(row, QStringLiteral("result")) == result)
                table.SetMarked(row, true);
    });
    showSelectedCount();
}

void TFinStOnlineActions::SelectNone()
{
    FMassRun->ChangeMarks([](TMemTable& table) { table.SetAllMarked(false); });
    showSelectedCount();
}

/*
 * Shows a user's accounts in a grid and runs commands on the current one. Each fetch leaves the
 * answer in FList and a copy of it in FDataSet, which the grid displays; the commands read their
 * values through current(), which leads from the grid's row back to the answer. A block, unblock
 * or rename that succeeds is followed by Refresh, so the grid shows the server's state and not a
 * local guess. FUId has to be set before the dialog is shown, because the first show starts the
 * fetch.
 */
#include "users/operations/AdmZenksSet.h"

#include "core/answers/GridTableCopy.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "core/text/TextUtils.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "shell/ModalRunner.h"
#include "shell/Openers.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/OneValueDialogs.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/lists/CellFillDelegate.h"
#include "shell/lists/ChildForm.h"
#include "users/operations/BlockReasons.h"
#include "users/operations/CommentWithBlockAccount.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One name serves both as the command that fetches the list and as the key of the stored column
// widths and names, so changing it would also detach the layouts already saved.
const QString kGridKey = QStringLiteral("adm_getlist_zenk");

// What one block action needs: the column to test, the text it must hold, the message when it does
// not, the command with its caption, and the two direction flags. RuleOf fills it by position and
// all members are strings, so the order matters.
struct TBlockRule
{
    QString Column, Required, Refusal, Cmd, Caption, BlockIn, BlockOut;
};

TBlockRule RuleOf(TfmAdmZenksSet::TBlockAction action)
{
    const QString block = QStringLiteral("adm_block_zenk");
    const QString unblock = QStringLiteral("adm_unblock_zenk");
    const QString blockCaption = QStringLiteral("Блокировка счета на ввод или вывод");
    const QString unblockCaption = QStringLiteral("Разблокировка счета на ввод или вывод");
    // The flags name the direction a command acts on, not the wanted state. Blocking and
    // unblocking the input both send block_in "1" and block_out "-1"; only the command differs.
    const QString on = QStringLiteral("1"), off = QStringLiteral("-1");
    switch (action) {
    case TfmAdmZenksSet::TBlockAction::BlockIn:
        return {QStringLiteral("instat"), on, QStringLiteral("Ввод средств на счет заблокирован"), block, blockCaption,
                on, off};
    case TfmAdmZenksSet::TBlockAction::BlockOut:
        return {QStringLiteral("outstat"), on, QStringLiteral("Вывод средств со счета заблокирован"), block,
                blockCaption, off, on};
    // The state columns hold "1" for an open direction, so the unblocking rules ask for "0" where
    // the blocking ones ask for "1".
    case TfmAdmZenksSet::TBlockAction::UnblockIn:
        return {QStringLiteral("instat"), QStringLiteral("0"), QStringLiteral("Ввод средств на счет разблокирован"),
                unblock, unblockCaption, on, off};
    case TfmAdmZenksSet::TBlockAction::UnblockOut:
        return {QStringLiteral("outstat"), QStringLiteral("0"),
                QStringLiteral("Вывод средств со счета разблокирован"), unblock, unblockCaption, off, on};
    }
    // The switch has no default label, which lets compilers warn when an action is added to the
    // enum without a rule.
    return {};
}

} // namespace

// Builds the window without fetching the accounts, since FUId is not known until after
// construction. The blocking reasons do not depend on the user and are fetched here.
TfmAdmZenksSet::TfmAdmZenksSet(QWidget* parent)
    : QDialog(parent)
    , FDataSet(std::make_unique<TMemTable>())
{
    setObjectName(QStringLiteral("fmAdmZenksSet"));
    setWindowTitle(QStringLiteral("Управление счетами пользователя..."));

    lblHeader = CreateHeaderBand(QStringLiteral("Управление счетами пользователя"), this);
    DBGridEh1 = new TGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->SetTable(FDataSet.get());
    // One delegate serves both state columns; Refresh assigns it once the columns are known. The
    // view does not take ownership of a column delegate, so it can be lifted and assigned again.
    FStateDelegate = new TCellFillDelegate(TCellFillDelegate::TContent::StateIcon, DBGridEh1->View());
    DBGridEh1->SetRowColorHook([](const TMemTable&, int row, QColor& background, QColor&) {
        if (row % 2 == 1)
            background = QColor(0xEF, 0xEF, 0xEF);
    });

    const auto action = [this](const char* name, const QString& text) {
        auto* a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    actBlockIn = action("actBlockIn", QStringLiteral("Заблокировать ввод средств"));
    actBlockOut = action("actBlockOut", QStringLiteral("Заблокировать вывод средств"));
    actUnblockIn = action("actUnblockIn", QStringLiteral("Разблокировать ввод средств"));
    actUnblockOut = action("actUnblockOut", QStringLiteral("Разблокировать вывод средств"));
    actRefresh = action("actRefresh", QStringLiteral("Обновить"));
    actRename = action("actRename", QStringLiteral("Переименовать счет"));
    actHistory = action("actHistory", QStringLiteral("История баланса"));
    actTransacts = action("actTransacts", QStringLiteral("Проводки по счету"));
    actCopyZenk = action("actCopyZenk", QStringLiteral("Номер счета"));
    actCopySumm = action("actCopySumm", QStringLiteral("Сумма"));
    actCopyDate = action("actCopyDate", QStringLiteral("Дата создания"));

    pmBlocks = new QMenu(this);
    pmBlocks->setObjectName(QStringLiteral("pmBlocks"));
    pmBlocks->addActions({actBlockIn, actUnblockIn, actBlockOut, actUnblockOut});
    pmGrid = new QMenu(this);
    pmGrid->setObjectName(QStringLiteral("pmGrid"));
    pmGrid->addAction(actRefresh);
    miBlocks = pmGrid->addMenu(QStringLiteral("Блокировки"));
    miBlocks->setObjectName(QStringLiteral("miBlocks"));
    // The same action objects sit in both menus, so the visibility set by UpdateBlockActions holds
    // for the two of them.
    miBlocks->addActions({actBlockIn, actUnblockIn, actBlockOut, actUnblockOut});
    pmGrid->addAction(actRename);
    pmGrid->addAction(actHistory);
    pmGrid->addAction(actTransacts);
    QMenu* miCopy = pmGrid->addMenu(QStringLiteral("Копировать"));
    miCopy->setObjectName(QStringLiteral("miCopy"));
    miCopy->addActions({actCopyZenk, actCopySumm, actCopyDate});

    btnRefresh = new QPushButton(QStringLiteral("Обновить"), this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnBlocks = new QToolButton(this);
    btnBlocks->setObjectName(QStringLiteral("btnBlocks"));
    btnBlocks->setText(QStringLiteral(" Блокировки"));
    btnBlocks->setMenu(pmBlocks);
    // The button has no click handler of its own; pressing it opens the menu at once.
    btnBlocks->setPopupMode(QToolButton::InstantPopup);
    btnBlocks->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnHistory = new QPushButton(QStringLiteral("История баланса"), this);
    btnHistory->setObjectName(QStringLiteral("btnHistory"));
    // Push buttons in a QDialog are auto-default, so without this the Enter key could press one of
    // them.
    for (QPushButton* b : {btnRefresh, btnHistory})
        b->setAutoDefault(false);

    // Wraps a member that takes no arguments in GuardedAction. The block actions also need their
    // kind, so they get a lambda of their own below.
    const auto guarded = [this](auto member) {
        return [this, member] { GuardedAction([this, member] { (this->*member)(); }); };
    };
    connect(btnRefresh, &QPushButton::clicked, this, [this] { GuardedAction([this] { Refresh(); }); });
    connect(actRefresh, &QAction::triggered, this, [this] { GuardedAction([this] { Refresh(); }); });
    connect(btnHistory, &QPushButton::clicked, this, guarded(&TfmAdmZenksSet::History));
    connect(actHistory, &QAction::triggered, this, guarded(&TfmAdmZenksSet::History));
    connect(actRename, &QAction::triggered, this, guarded(&TfmAdmZenksSet::Rename));
    connect(actTransacts, &QAction::triggered, this, guarded(&TfmAdmZenksSet::Transacts));
    // The clicked index is not passed on: Rename works on the table's current row.
    connect(DBGridEh1->View(), &QTableView::doubleClicked, this, guarded(&TfmAdmZenksSet::Rename));
    const std::pair<QAction*, TBlockAction> blocks[] = {{actBlockIn, TBlockAction::BlockIn},
                                                       {actBlockOut, TBlockAction::BlockOut},
                                                       {actUnblockIn, TBlockAction::UnblockIn},
                                                       {actUnblockOut, TBlockAction::UnblockOut}};
    // `kind = kind` makes a copy under the same name, because a structured binding cannot be
    // captured directly before C++20.
    for (const auto& [a, kind] : blocks)
        connect(a, &QAction::triggered, this,
                [this, kind = kind] { GuardedAction([this, kind] { RunBlockAction(kind); }); });
    const std::pair<QAction*, QString> copies[] = {{actCopyZenk, QStringLiteral("zenk")},
                                                   {actCopySumm, QStringLiteral("summ")},
                                                   {actCopyDate, QStringLiteral("date_create")}};
    for (const auto& [a, field] : copies)
        connect(a, &QAction::triggered, this, [this, field = field] {
            // The popup also opens over an empty grid, where there is no value to copy.
            if (FDataSet->Active() && !FDataSet->IsEmpty())
                StrToClipbrd(current(field), dmApi ? dmApi->Log() : nullptr);
        });
    // Run each time a menu opens, because the fitting actions depend on the row that is current at
    // that moment.
    connect(pmBlocks, &QMenu::aboutToShow, this, &TfmAdmZenksSet::UpdateBlockActions);
    connect(miBlocks, &QMenu::aboutToShow, this, &TfmAdmZenksSet::UpdateBlockActions);
    DBGridEh1->View()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1->View(), &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex index = DBGridEh1->View()->indexAt(pos);
        // The commands act on the table's current row, so the row under the pointer becomes
        // current before the menu opens. A click below the last row leaves the current row alone,
        // and the menu then applies to that one.
        if (index.isValid())
            FDataSet->SetRecNo(index.row());
        pmGrid->popup(DBGridEh1->View()->viewport()->mapToGlobal(pos));
    });

    auto* tools = new QHBoxLayout;
    tools->addWidget(btnRefresh);
    tools->addWidget(btnBlocks);
    tools->addWidget(btnHistory);
    tools->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeader);
    layout->addLayout(tools);
    layout->addWidget(DBGridEh1, 1);
    resize(820, 440);
    updateButtons();

    // A failure leaves FTable null and the dialog still opens; the reasons are not asked for a
    // second time.
    QString err;
    if (!GetFinReasonsBlocking(FTable, err))
        ShowError(err);
}

// Defined here because the header only declares TMemTable, and unique_ptr needs the complete type
// to delete it.
TfmAdmZenksSet::~TfmAdmZenksSet() = default;

void TfmAdmZenksSet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored; FShown covers a second show by the program. This handler therefore loads the list
    // once.
    if (event->spontaneous() || FShown)
        return;
    FShown = true;
    GuardedAction([this] { FormShow(); });
}

void TfmAdmZenksSet::FormShow()
{
    // Refresh starts by saving the grid's widths, so the stored ones are loaded first; otherwise
    // those of the untouched grid would be saved.
    TFace::LoadStringWidth(*DBGridEh1, kGridKey);
    Refresh();
}

// Turns the table's position into a storage row and reads that row of FList. This relies on both
// holding the same rows in the same storage order, which is why Refresh replaces them together. No
// current row, or a column the answer lacks, gives empty text.
QString TfmAdmZenksSet::current(const QString& field) const
{
    if (!FDataSet->Active() || FDataSet->IsEmpty() || FDataSet->RecNo() < 0)
        return QString();
    // The answer's own text: the grid's cells may have been converted for display.
    return AnswerCell(FList, FDataSet->StorageRow(FDataSet->RecNo()), field);
}

// btnRefresh is left out, as it has to work on an empty list too.
void TfmAdmZenksSet::updateButtons()
{
    const bool rows = FDataSet->Active() && !FDataSet->IsEmpty();
    btnBlocks->setEnabled(rows);
    btnHistory->setEnabled(rows);
}

// When the request fails or its answer has no table, FList and FDataSet stay as they were, so the
// old rows remain usable after the error box.
bool TfmAdmZenksSet::Refresh()
{
    QString err;
    // The widths the user has set are saved before the fit to contents below can replace them.
    TFace::SaveStringWidth(*DBGridEh1, kGridKey, err);
    const int keep = FDataSet->Active() ? FDataSet->RecNo() : -1;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("uid"), FUId);
    IResultCMDPtr res;
    IDataSetPtr table;
    // The assignment sits inside the condition so that the answer is read only after a successful
    // request, and a null table counts as a failure.
    bool ok = picklists::Send(QStringLiteral("Получение списка своих счетов"), kGridKey,
                              QStringLiteral("semtra/admin.py"), params, 1, 0, res, err)
              && (table = picklists::AnswerTable(res, QString(), err));
    if (ok) {
        FList = table;
        ok = CopyTo(table, *FDataSet, nullptr, err);
        if (ok) {
            // Columns without a stored width fit their contents.
            DBGridEh1->View()->resizeColumnsToContents();
            // Comes after the fit, so that a stored width wins over the fitted one.
            TFace::LoadStringWidth(*DBGridEh1, kGridKey, table);
            TFace::SetColumnsNames(*DBGridEh1, kGridKey, table);
            QTableView* view = DBGridEh1->View();
            // The columns may stand in another order than in the last answer, so the delegates are
            // cleared everywhere first; otherwise state icons could stay on a column that now
            // holds something else.
            for (int c = 0; c < view->model()->columnCount(); ++c)
                view->setItemDelegateForColumn(c, nullptr);
            for (const char* state : {"instat", "outstat"}) {
                // A state column that is missing from the answer is skipped. A field number is not
                // a view column, hence the conversion through ColumnOfField.
                const int field = FDataSet->FindField(QLatin1String(state));
                if (field >= 0)
                    view->setItemDelegateForColumn(TMemTableModel::ColumnOfField(field), FStateDelegate);
            }
            FWasShow = true;
        }
        if (!FDataSet->IsEmpty()) {
            // The row number is kept, not the account. With row 4 current, an answer of five rows
            // returns to row 4 and one of four rows goes to the first, as does the first load,
            // where `keep` is -1.
            if (keep >= 0 && keep < FDataSet->RecordCount())
                FDataSet->SetRecNo(keep);
            else
                FDataSet->First();
        }
    }
    updateButtons();
    if (!ok)
        ShowError(err);
    return ok;
}

// An account with instat "1" and outstat "0" gets the actions to block input and to unblock
// output. Any text but "1" counts as blocked here, while RunBlockAction asks for the exact state.
void TfmAdmZenksSet::UpdateBlockActions()
{
    const bool inOpen = SameText(current(QStringLiteral("instat")), QStringLiteral("1"));
    const bool outOpen = SameText(current(QStringLiteral("outstat")), QStringLiteral("1"));
    actBlockIn->setVisible(inOpen);
    actUnblockIn->setVisible(!inOpen);
    actBlockOut->setVisible(outOpen);
    actUnblockOut->setVisible(!outOpen);
}

void TfmAdmZenksSet::RunBlockAction(TBlockAction action)
{
    if (!FDataSet->Active() || FDataSet->IsEmpty())
        return;
    const TBlockRule rule = RuleOf(action);
    // The menus hide the action that does not fit, but this public slot can also be called without
    // them. BlockIn on an account whose instat is "0" ends here with the message, before any input
    // is asked for.
    if (!SameText(current(rule.Column), rule.Required)) {
        ShowInfo(rule.Refusal);
        return;
    }
    QString comment, cause;
    if (!GetCommentAndBlockReasons(FTable, comment, cause, this))
        return;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("comment"), comment);
    params->SetItems(QStringLiteral("cause"), cause);
    params->SetItems(QStringLiteral("zenk"), current(QStringLiteral("zenk")));
    params->SetItems(QStringLiteral("block_in"), rule.BlockIn);
    params->SetItems(QStringLiteral("block_out"), rule.BlockOut);
    if (SendOneCommand({rule.Caption, rule.Cmd, QStringLiteral("semtra/admin.py"), params}))
        Refresh();
}

void TfmAdmZenksSet::Rename()
{
    if (!FDataSet->Active() || FDataSet->IsEmpty())
        return;
    // Read before the input box opens, so the request names the account the renaming started from.
    const QString zenk = current(QStringLiteral("zenk"));
    QString name;
    if (!GetValueWithOld(QStringLiteral("Новое название счета"), QStringLiteral("Название счета"), false, name,
                         QString(), current(QStringLiteral("name"))))
        return;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("hide"), QStringLiteral("1"));
    params->SetItems(QStringLiteral("zenk"), zenk);
    params->SetItems(QStringLiteral("name"), name);
    if (SendOneCommand({QStringLiteral("Переименование счета"), QStringLiteral("rename_zenk"),
                        QStringLiteral("semtra/zenk.py"), params, 2, 100}))
        Refresh();
}

void TfmAdmZenksSet::History()
{
    if (!FDataSet->Active() || FDataSet->IsEmpty())
        return;
    const QString zenk = current(QStringLiteral("zenk"));
    // An answer without the zenk column gives empty text, and then no history is opened.
    if (!zenk.isEmpty())
        ViewHistoryBalance(zenk, this);
}

void TfmAdmZenksSet::Transacts()
{
    if (!FDataSet->Active() || FDataSet->IsEmpty())
        return;
    // Asked before the window is created, so that the user gets a hint and not an empty frame.
    if (!Openers().HasScreen(QStringLiteral("TfmZenkTransacts"))) {
        ShowInfo(NotYetAvailableHint());
        return;
    }
    // A window of its own, not owned by this dialog, so it stays open after the dialog closes.
    auto* window = new QWidget(nullptr, Qt::Window);
    // The window has no parent to delete it, so closing it has to.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(QStringLiteral("wndZenkTransacts"));
    window->setWindowTitle(QStringLiteral("Проводки по счету"));
    const QDateTime now = QDateTime::currentDateTime();
    // The start values are addressed by control name: the account and a period from seven days ago
    // until now. The clock is read once, so both ends of the period rest on the same moment.
    TChildForm* screen = Openers().OpenScreen(QStringLiteral("TfmZenkTransacts"), nullptr, window,
                                              {{QStringLiteral("edtAccount"), current(QStringLiteral("zenk"))},
                                               {QStringLiteral("dtpBegin"), now.addDays(-7)},
                                               {QStringLiteral("dtpEnd"), now}});
    if (!screen) {
        // The window has not been shown and so will not be closed by the user; delete-on-close
        // would not remove it.
        delete window;
        return;
    }
    screen->show();
    window->resize(900, 560);
    window->show();
    // Presses the screen's own button so that the entries load without another click; a screen
    // without such a button is just shown.
    if (auto* show = screen->findChild<QAbstractButton*>(QStringLiteral("btnShow")))
        show->click();
}

// Accepting, rejecting and closing the window all pass through done(), so the widths are saved
// here. A failed save is not reported and does not hold up the closing.
void TfmAdmZenksSet::done(int result)
{
    QString reason;
    TFace::SaveStringWidth(*DBGridEh1, kGridKey, reason);
    QDialog::done(result);
}

void ShowUserZenks(const QString& uid, QWidget* parent)
{
    TfmAdmZenksSet dialog(parent);
    // Set between construction and the first show, which is when the list is fetched for it.
    dialog.FUId = uid;
    ExecModal(dialog);
}

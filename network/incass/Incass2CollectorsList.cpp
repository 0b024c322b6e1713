/*
 * Shows the server's list of collectors, either to tick some for an order or, after SetPlain, as a
 * plain directory to maintain. Execute checks the rights, and Prepare stores the IDs to tick and
 * loads the list through Refresh, which keeps the answer in FAnswer and has PaintRows colour and
 * tick the rows. The other methods read their data from FAnswer by row index. Adding, editing and
 * deleting go through SendChange, which reloads the list on success, while ApplyClick leaves the
 * ticked names and IDs in FNames and FIds. A small second dialog edits one collector's name.
 */
#include "network/incass/Incass2CollectorsList.h"

#include "core/service/GridFill.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "network/incass/IncassKit.h"
#include "platform/ui/MessageService.h"
#include "shell/ModalRunner.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/RequiredInput.h"

#include <QAction>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

const QString kListCmd = QStringLiteral("getlist_collectors");
// The key for the stored column widths. Its text equals the command's, but Refresh and SaveWidths
// must agree on this one, or saved widths would not be found again.
const QString kWidthKey = QStringLiteral("getlist_collectors");

// Throws instead of returning null, so callers can use the result directly. The handlers that
// reach it run inside GuardedAction.
uCMD_::TCMD* OlderCmd()
{
    if (!dmApi || !dmApi->GetCMD_())
        throw std::runtime_error("CMD is empty");
    return dmApi->GetCMD_();
}

} // namespace

TfmIncass2CollectorsList::TfmIncass2CollectorsList(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmIncass2CollectorsList"));
    setWindowTitle(QStringLiteral("Инкассаторы..."));
    resize(560, 420);
    auto button = [this](const char* name, const QString& caption, const QKeySequence& keys = {}) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // In a QDialog an auto-default button takes over Enter when it has the focus. With that
        // off, btnApply stays the default button wherever the focus is.
        b->setAutoDefault(false);
        // The tip names the action and its key as the keyboard labels it ("Enter", not Qt's "Return").
        if (!keys.isEmpty())
            b->setToolTip(caption + QStringLiteral(" (")
                          + keys.toString(QKeySequence::NativeText).replace(QStringLiteral("Return"), QStringLiteral("Enter"))
                          + u')');
        return b;
    };
    btnRefresh = button("btnRefresh", QStringLiteral("Обновить"), QKeySequence(Qt::Key_F5));
    btnAdd = button("btnAdd", QStringLiteral("Добавить"), QKeySequence(Qt::Key_Insert));
    btnEdit = button("btnEdit", QStringLiteral("Изменить"), QKeySequence(Qt::Key_Return));
    btnDelete = button("btnDelete", QStringLiteral("Удалить"), QKeySequence(Qt::Key_Delete));

    lvList = new QTreeWidget(this);
    lvList->setObjectName(QStringLiteral("lvList"));
    lvList->setRootIsDecorated(false);
    lvList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvList->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvList->setContextMenuPolicy(Qt::CustomContextMenu);

    pmList = new QMenu(this);
    pmList->setObjectName(QStringLiteral("pmList"));
    QAction* miRefresh = pmList->addAction(QStringLiteral("Обновить"));
    pmList->addSeparator();
    QAction* miAdd = pmList->addAction(QStringLiteral("Добавить"));
    QAction* miEdit = pmList->addAction(QStringLiteral("Изменить"));
    QAction* miDelete = pmList->addAction(QStringLiteral("Удалить"));

    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    btnCancel = button("btnCancel", QStringLiteral("Отменить"));
    btnApply = button("btnApply", QStringLiteral("Применить"), QKeySequence(Qt::CTRL | Qt::Key_Return));
    btnApply->setDefault(true);
    auto* bottom = new QHBoxLayout(pnlBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addStretch();
    bottom->addWidget(btnCancel);
    bottom->addWidget(btnApply);

    auto* top = new QHBoxLayout;
    for (QPushButton* b : {btnRefresh, btnAdd, btnEdit, btnDelete})
        top->addWidget(b);
    top->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lvList, 1);
    layout->addWidget(pnlBottom);

    // Turns a method into a slot without arguments that runs it inside GuardedAction. A button,
    // its menu item and a double click can thus share one handler, whatever arguments their
    // signals carry.
    auto guarded = [this](void (TfmIncass2CollectorsList::*handler)()) {
        return [this, handler] { GuardedAction([this, handler] { (this->*handler)(); }); };
    };
    connect(btnRefresh, &QPushButton::clicked, this, guarded(&TfmIncass2CollectorsList::Refresh));
    connect(miRefresh, &QAction::triggered, this, guarded(&TfmIncass2CollectorsList::Refresh));
    connect(btnAdd, &QPushButton::clicked, this, guarded(&TfmIncass2CollectorsList::AddClick));
    connect(miAdd, &QAction::triggered, this, guarded(&TfmIncass2CollectorsList::AddClick));
    connect(btnEdit, &QPushButton::clicked, this, guarded(&TfmIncass2CollectorsList::EditClick));
    connect(miEdit, &QAction::triggered, this, guarded(&TfmIncass2CollectorsList::EditClick));
    connect(lvList, &QTreeWidget::itemDoubleClicked, this, guarded(&TfmIncass2CollectorsList::EditClick));
    connect(btnDelete, &QPushButton::clicked, this, guarded(&TfmIncass2CollectorsList::DeleteClick));
    connect(miDelete, &QAction::triggered, this, guarded(&TfmIncass2CollectorsList::DeleteClick));
    connect(btnApply, &QPushButton::clicked, this, guarded(&TfmIncass2CollectorsList::ApplyClick));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A key clicks its button instead of calling the handler, so it works just when the button is
    // visible and enabled. In the plain directory, for example, Ctrl+Enter does nothing, because
    // btnApply is hidden with its panel.
    auto shortcut = [this](const QKeySequence& keys, QPushButton* target) {
        auto* s = new QShortcut(keys, this);
        connect(s, &QShortcut::activated, target, [target] {
            if (target->isVisible() && target->isEnabled())
                target->click();
        });
    };
    shortcut(QKeySequence(Qt::Key_F5), btnRefresh);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_F), btnRefresh);
    shortcut(QKeySequence(Qt::Key_Insert), btnAdd);
    shortcut(QKeySequence(Qt::Key_Delete), btnDelete);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), btnApply);
    // Enter on the list edits its row; Ctrl+Enter is what picks.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* edit = new QShortcut(QKeySequence(key), lvList);
        // Limits the key to the moments when the list itself has the focus. The loop covers both
        // the main Enter key and the one on the number pad.
        edit->setContext(Qt::WidgetShortcut);
        connect(edit, &QShortcut::activated, btnEdit, [this] {
            if (btnEdit->isEnabled())
                btnEdit->click();
        });
    }
    connect(lvList, &QWidget::customContextMenuRequested, this, [this, miAdd, miEdit, miDelete](const QPoint& pos) {
        // The change items follow btnAdd, which Execute shows or hides together with the edit and
        // delete buttons. isHidden tells whether the button itself was hidden, regardless of the
        // window's state.
        for (QAction* change : {miAdd, miEdit, miDelete})
            change->setVisible(!btnAdd->isHidden());
        miEdit->setEnabled(btnEdit->isEnabled());
        miDelete->setEnabled(btnDelete->isEnabled());
        pmList->popup(lvList->viewport()->mapToGlobal(pos));
    });
    connect(lvList, &QTreeWidget::currentItemChanged, this, [this] { UpdateActions(); });
    // Ticks set while the list is being filled also arrive here; FFilling lets them through
    // unchecked, since PaintRows already leaves removed collectors unticked.
    connect(lvList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        // A removed collector cannot be picked.
        if (FFilling || column != 0)
            return;
        const int row = lvList->indexOfTopLevelItem(item);
        if (item->checkState(0) == Qt::Checked && Removed(row)) {
            // Clearing the tick would emit itemChanged again, so the list's signals are blocked
            // for that one call.
            const QSignalBlocker block(lvList);
            item->setCheckState(0, Qt::Unchecked);
        }
    });
    UpdateActions();
}

TfmIncass2CollectorsList::~TfmIncass2CollectorsList() = default;

// Switches from picking to the plain directory. It belongs before Execute, which reads FCheckBoxes
// to decide whether to call SetPickerUse. Rows that are already shown are repainted to lose their
// boxes.
void TfmIncass2CollectorsList::SetPlain()
{
    FCheckBoxes = false;
    pnlBottom->hide();
    if (FAnswer)
        PaintRows();
}

// Splits a comma-separated list of IDs and stops at the first empty piece: "12,7,,9" gives 12 and
// 7. An empty string splits into one empty piece and so gives an empty list. Each ID is cut to 32
// characters.
QStringList TfmIncass2CollectorsList::ReadIds(const QString& ids)
{
    QStringList out;
    for (const QString& piece : ids.split(QLatin1Char(','))) {
        if (piece.isEmpty())
            break;
        out.append(piece.left(32));
    }
    return out;
}

void TfmIncass2CollectorsList::Prepare(const QString& ids)
{
    // Stored before Refresh, because PaintRows takes the ticks from here. On the first load
    // FAnswer is still empty, so Refresh does not replace these IDs with ticks read from the list.
    FCheckIds = ReadIds(ids);
    if (dmApi)
        dmApi->SetFormLang(this);
    GuardedAction([this] { Refresh(); });
}

bool TfmIncass2CollectorsList::Execute(const QString& ids)
{
    // Picking for an order is the order's business; the directory's own changes stay with its command.
    if (FCheckBoxes)
        SetPickerUse(this);
    if (!CheckRight(this))
        return false;
    const bool changes = DirectoryGranted(this);
    // Hiding the buttons also silences the Insert and Delete keys and hides the matching menu
    // items. Enter and a double click can still reach EditClick, which is why the handlers ask
    // DirectoryGranted themselves.
    for (QPushButton* change : {btnAdd, btnEdit, btnDelete})
        change->setVisible(changes);
    Prepare(ids);
    return ExecModal(*this) == QDialog::Accepted;
}

// Before the first answer there are no columns to save, so nothing is written. Refresh calls this
// as well, because it is about to rebuild the columns.
void TfmIncass2CollectorsList::SaveWidths()
{
    if (FAnswer)
        GridFill::SaveColumnWidth(lvList, FAnswer.get(), QString(), QString(), kWidthKey);
}

void TfmIncass2CollectorsList::closeEvent(QCloseEvent* event)
{
    SaveWidths();
    QDialog::closeEvent(event);
}

// Accepting and rejecting a QDialog both end in done, so widths are kept after applying as well as
// after cancelling.
void TfmIncass2CollectorsList::done(int r)
{
    SaveWidths();
    QDialog::done(r);
}

void TfmIncass2CollectorsList::Refresh()
{
    // The checks survive a refresh: they are what the user is picking.
    if (FAnswer) {
        // Must run while FAnswer is still the old answer, since Cell turns the row numbers of the
        // shown list into IDs from it. In the plain directory the rows have no check state, which
        // reads as unchecked, so the list of IDs ends up empty.
        FCheckIds.clear();
        for (int row = 0; row < lvList->topLevelItemCount(); ++row)
            if (lvList->topLevelItem(row)->checkState(0) == Qt::Checked)
                FCheckIds.append(Cell(row, QStringLiteral("inc")));
    }
    SaveWidths();
    // The new answer goes into a local first. If the request throws, FAnswer and the rows on
    // screen stay as they were and still match each other.
    uCMD_::TResultCMDPtr answer = OlderCmd()->SendCMD({}, kListCmd);
    FAnswer = std::move(answer);
    FFilling = true;
    GridFill::ShowResInListView(lvList, FAnswer.get(), kWidthKey, QString(), true,
                                FAnswer->GetAnswerValue(QStringLiteral("only_fields")));
    PaintRows();
    FFilling = false;
    // Makes the first row current when none is, so that editing and deleting have a row to work
    // on.
    if (!lvList->currentItem() && lvList->topLevelItemCount() > 0)
        lvList->setCurrentItem(lvList->topLevelItem(0));
    UpdateActions();
}

void TfmIncass2CollectorsList::PaintRows()
{
    // The earlier value is restored at the end rather than set to false: Refresh calls this with
    // FFilling already on and still needs it afterwards, while SetPlain calls it with the flag
    // off.
    const bool filling = FFilling;
    FFilling = true;
    for (int row = 0; row < lvList->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = lvList->topLevelItem(row);
        const bool removed = Removed(row);
        const bool even = row % 2 == 0;
        const QColor text = removed ? QColor(Qt::gray) : QColor(0x00, 0x80, 0x00);
        // Removed collectors are grey and the others green, each in two alternating shades.
        const QColor back = removed ? (even ? QColor(0xEC, 0xEC, 0xEC) : QColor(0xDC, 0xDC, 0xDC))
                                    : (even ? QColor(0xEC, 0xFF, 0xEC) : QColor(0xDC, 0xFF, 0xDC));
        for (int c = 0; c < lvList->columnCount(); ++c) {
            item->setForeground(c, text);
            item->setBackground(c, back);
        }
        if (FCheckBoxes) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // A removed collector loses its tick even if the order named it. With IDs 5 and 8
            // given and 8 removed, just 5 is ticked, and ApplyClick then returns "5".
            const bool checked = !removed && FCheckIds.contains(Cell(row, QStringLiteral("inc")));
            item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
        } else {
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
            // Taking the flag away stops the user from ticking but leaves the box drawn; it
            // disappears when the item has no check state, so the stored value is emptied too.
            item->setData(0, Qt::CheckStateRole, QVariant());
        }
    }
    FFilling = filling;
}

// Goes by the current row, not by the selection: several rows can be selected, but editing and
// deleting act on this one. Without a current row the result is -1.
int TfmIncass2CollectorsList::SelectedRow() const
{
    return lvList->indexOfTopLevelItem(lvList->currentItem());
}

// Takes the list's row number as the row of the answer's table, so the list must keep the answer's
// order; sorting it would pair rows with other collectors' IDs. Without an answer or a table the
// result is empty.
QString TfmIncass2CollectorsList::Cell(int row, const QString& column) const
{
    return FAnswer && FAnswer->Table ? FAnswer->Table->GetFieldValue(column, row) : QString();
}

bool TfmIncass2CollectorsList::Removed(int row) const
{
    return Cell(row, QStringLiteral("removed")) == QLatin1String("1");
}

void TfmIncass2CollectorsList::UpdateActions()
{
    const int row = SelectedRow();
    const bool rows = FAnswer && FAnswer->Table && FAnswer->Table->RowCount > 0;
    // Needs exactly "0" in removed; an empty or different value leaves editing and deleting
    // disabled. This is stricter than the opposite of Removed, which tests for "1".
    const bool editable = rows && row >= 0 && Cell(row, QStringLiteral("removed")) == QLatin1String("0");
    btnEdit->setEnabled(editable);
    btnDelete->setEnabled(editable);
}

// Status 2 with result 0 counts as success and reloads the list, so the rows show what the server
// now holds. On another answer its text is shown and the list stays untouched.
void TfmIncass2CollectorsList::SendChange(const QString& cmd, const uCMD_::TFormFields& fields)
{
    const uCMD_::TResultCMDPtr answer = OlderCmd()->SendCMD(fields, cmd, false);
    if (answer->status == 2 && answer->result == 0)
        Refresh();
    else
        ShowMessage(answer->result_text, TMsgDlgType::mtInformation);
}

// The right is asked before the dialog opens, so nobody types a name in vain. Just the name is
// sent: a new collector has no ID yet, and the dialog shows that field empty.
void TfmIncass2CollectorsList::AddClick()
{
    if (!DirectoryGranted(this))
        return;
    TfmIncass2Collector dialog(this);
    dialog.SetId(QString());
    dialog.SetFio(QString());
    if (!dialog.Execute())
        return;
    SendChange(QStringLiteral("add_collector"), {{QStringLiteral("name"), dialog.GetFio()}});
}

void TfmIncass2CollectorsList::EditClick()
{
    // A double click or the menu gets here without passing the button, so the button's state is
    // brought up to date and then used as the test. A double click on a removed collector ends at
    // the next check.
    UpdateActions();
    if (!btnEdit->isEnabled() || !DirectoryGranted(this))
        return;
    const int row = SelectedRow();
    TfmIncass2Collector dialog(this);
    dialog.SetId(Cell(row, QStringLiteral("inc")));
    dialog.SetFio(Cell(row, QStringLiteral("name")));
    if (!dialog.Execute())
        return;
    // Sends the whole record, with removed left at "0"; DeleteClick uses the same command with
    // "1".
    SendChange(QStringLiteral("setparams_collector"), {{QStringLiteral("inc"), dialog.GetId()},
                                                       {QStringLiteral("name"), dialog.GetFio()},
                                                       {QStringLiteral("removed"), QStringLiteral("0")}});
}

// Deleting is an edit that sets removed to "1" and sends the ID and name unchanged. It applies to
// the current row even when several are selected, and the question names that collector.
void TfmIncass2CollectorsList::DeleteClick()
{
    UpdateActions();
    if (!btnDelete->isEnabled() || !DirectoryGranted(this))
        return;
    const int row = SelectedRow();
    const QString name = Cell(row, QStringLiteral("name"));
    if (ui::messages().ask(ui::MessageKind::Warning, windowTitle(),
                           QStringLiteral("Вы действительно хотите удалить отмеченного инкассатора ") + name
                               + QStringLiteral(" ?"),
                           this)
        != ui::Answer::Yes)
        return;
    SendChange(QStringLiteral("setparams_collector"), {{QStringLiteral("inc"), Cell(row, QStringLiteral("inc"))},
                                                       {QStringLiteral("name"), name},
                                                       {QStringLiteral("removed"), QStringLiteral("1")}});
}

// Collects names and IDs in row order, so the two lists run in parallel: ticked rows with IDs 5
// and 8 give "5,8" and their two names in that order. The IDs have the form that ReadIds takes.
// With nothing ticked both strings are empty and the dialog is still accepted, which leaves the
// order without collectors.
void TfmIncass2CollectorsList::ApplyClick()
{
    QStringList names, ids;
    for (int row = 0; row < lvList->topLevelItemCount(); ++row) {
        if (lvList->topLevelItem(row)->checkState(0) != Qt::Checked)
            continue;
        names.append(Cell(row, QStringLiteral("name")));
        ids.append(Cell(row, QStringLiteral("inc")));
    }
    FNames = names.join(QLatin1Char(','));
    FIds = ids.join(QLatin1Char(','));
    accept();
}

TfmIncass2Collector::TfmIncass2Collector(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmIncass2Collector"));
    setWindowTitle(QStringLiteral("Инкассатор..."));
    edtId = new QLineEdit(this);
    edtId->setObjectName(QStringLiteral("edtId"));
    // The ID is for display; it cannot be typed over, so GetId returns what SetId was given.
    edtId->setEnabled(false);
    edtFio = new QLineEdit(this);
    edtFio->setObjectName(QStringLiteral("edtFio"));
    edtFio->setMinimumWidth(320);
    const incass::TApplyCancel buttons =
        incass::ApplyCancelRow(this, QStringLiteral("Применить"), QStringLiteral("Отменить"));
    btnApply = buttons.Apply;
    btnCancel = buttons.Cancel;
    connect(btnApply, &QPushButton::clicked, this, [this] {
        // A collector without a name could be told from no other in the order's list.
        if (RequiredFilled(this))
            accept();
    });
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Идентификатор: "), edtId);
    AddRequiredRow(form, QStringLiteral("ФИО: "), edtFio);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons.Row);
    if (dmApi)
        dmApi->SetFormLang(this);
}

void TfmIncass2Collector::SetId(const QString& id)
{
    edtId->setText(id);
}

void TfmIncass2Collector::SetFio(const QString& fio)
{
    edtFio->setText(fio);
}

QString TfmIncass2Collector::GetId() const
{
    return edtId->text();
}

QString TfmIncass2Collector::GetFio() const
{
    return edtFio->text();
}

bool ShowCollectorsDirectory(QWidget* parent)
{
    TfmIncass2CollectorsList directory(parent);
    // Comes before Execute, so that the directory runs without SetPickerUse and its rows are
    // painted without boxes from the first load.
    directory.SetPlain();
    return directory.Execute(QString());
}

/*
 * Shows operating rooms on the left and the terminals of the chosen room on the right, with
 * dialogs that add and edit both. Two server answers are the shared state: ResRoom matches the
 * room list row for row, ResTerm stands behind the terminal grid, and codes and field values are
 * read from them. RefreshRooms loads the rooms, a click goes through RoomClick to RefreshTerms,
 * and an accepted dialog or confirmed deletion reloads the list it concerns. Column widths are
 * saved from the old answer before a new one replaces it.
 */
#include "network/points/OperRoom.h"

#include "core/Abort.h"
#include "core/answers/LogRedaction.h"
#include "core/channel/SessionOlderCmd.h"
#include "core/dictionaries/LoadDB.h"
#include "core/dictionaries/LocalData.h"
#include "core/local/ConfigColor.h"
#include "core/service/Face.h"
#include "core/service/GridFill.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "shell/ModalRunner.h"
#include "shell/Named.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/FieldRefusal.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/RequiredInput.h"
#include "shell/lists/RowColors.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// One key for storing the column widths, for showing the grid and for deciding which field names
// are secret; the save and the fill must agree on it.
const QString kTermKey = QStringLiteral("getlist_oper_term");

// A terminal's row colour by its "status".
QColor StatusColor(const QString& status)
{
    if (status == QLatin1String("1"))
        return ColorToQColor(0xC4FFC4);
    if (status == QLatin1String("2"))
        return ColorToQColor(0xC4FFFF);
    if (status == QLatin1String("3"))
        return ColorToQColor(0x9797FF);
    // Any other status ends here, "0" and the empty text of a row without a value included.
    return ColorToQColor(0xEEEEEE);
}

// The terminal grid: the title row and the number column in the button colour, data rows in their status
// colour (a shade darker for the current row), black text 2 pixels in.
class TTermCellDelegate : public QStyledItemDelegate
{
public:
    // The grid is also the delegate's Qt parent, so the delegate does not outlive the grid it
    // points to. The function receives a grid row, with the title row counted as 0.
    TTermCellDelegate(QTableWidget* grid, std::function<QString(int row)> status)
        : QStyledItemDelegate(grid), FGrid(grid), FStatus(std::move(status))
    {
    }

    // Draws the cell entirely by itself and does not call the base class, so the usual selection
    // highlight and focus frame do not appear. The darker shade is what marks the current row.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int row = index.row();
        QColor background;
        if (row == 0 || index.column() == 0) {
            background = FGrid->palette().color(QPalette::Button);
        } else {
            // Asked again for each data cell painted, so the status function has to stay a cheap
            // lookup without server calls.
            background = StatusColor(FStatus(row));
            if (row == FGrid->currentRow())
                background = DarkenRowColor(background);
        }
        painter->fillRect(option.rect, background);
        // The view uses one painter for many cells; without save and restore the pen and font set
        // here would carry over to the next one.
        painter->save();
        painter->setPen(Qt::black);
        painter->setFont(FGrid->font());
        // A cell of 100 by 20 leaves the text 96 by 18: two pixels are taken off the left, the top
        // and the right, none off the bottom.
        painter->drawText(option.rect.adjusted(2, 2, -2, 0), Qt::AlignLeft | Qt::AlignTop,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }

private:
    QTableWidget* FGrid;
    std::function<QString(int)> FStatus;
};

QPushButton* Button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = Named(new QPushButton(caption, parent), name);
    b->setAutoDefault(false);
    return b;
}

// "Добавить" (the default, running `ok` guarded) and "Отмена" (rejects) at the right of a row.
QHBoxLayout* OkCancelRow(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel, const std::function<void()>& onOk)
{
    // Both pointers are references to the dialog's own members. They are filled here so that the
    // dialog and its openers can later change the caption or disable the button.
    ok = Named(new QPushButton(QStringLiteral("Добавить"), dialog), "btnOk");
    ok->setDefault(true);
    cancel = Named(new QPushButton(QStringLiteral("Отмена"), dialog), "btnCancel");
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    // The handler is captured by value, because the parameter is gone by the time of the click.
    // The required fields are checked first, so an OkClick handler runs only once RequiredFilled
    // agrees.
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog, onOk] {
        if (RequiredFilled(dialog))
            GuardedAction(onOk);
    });
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return buttons;
}

// Asks `confirm` about `name`; once confirmed, sends `command` for `code` and shows the server's text, whatever
// it answered. False when the user declined.
bool ConfirmedDelete(const char* confirm, const QString& name, const QString& code, const QString& command)
{
    // The user sees the message, a space and the name; a reply other than 1 counts as declined and
    // nothing is sent.
    if (ShowConfirm(LangMessage(QLatin1String(confirm)) + QLatin1Char(' ') + name) != 1)
        return false;
    // The result code is not looked at: true means that the question was confirmed and the command
    // answered, so callers reload their list to see what really remains.
    uCMD_::TResultCMDPtr answer = SessionOlderCmd().SendCMD({{QStringLiteral("code"), code}}, command, false);
    ShowMessage(answer->result_text, TMsgDlgType::mtInformation);
    return true;
}

QString ComboValue(const QComboBox* combo)
{
    // Without a current entry the value is empty text, which is the state both dialogs can produce
    // with setCurrentIndex(-1).
    return combo->currentIndex() < 0 ? QString() : combo->currentData().toString();
}

} // namespace

// ---------------------------------------------------------------- screen

TfmOperRoom::TfmOperRoom(QWidget* owner, QWidget* tabSheet) : TChildForm(owner, tabSheet)
{
    build();
}

TfmOperRoom::TfmOperRoom(QWidget* owner) : TChildForm(owner)
{
    build();
}

TfmOperRoom::~TfmOperRoom() = default;

void TfmOperRoom::build()
{
    setObjectName(QStringLiteral("fmOperRoom"));
    setWindowTitle(QStringLiteral("Терминалы в оперзалах"));

    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto* roomButtons = new QHBoxLayout;
    btnAddRoom = Button(left, "btnAddRoom", QStringLiteral("Добавить зал"));
    btnRefreshRooms = Button(left, "btnRefreshRooms", QStringLiteral("Обновить список"));
    btnDelRoom = Button(left, "btnDelRoom", QStringLiteral("Удалить"));
    for (QPushButton* b : {btnAddRoom, btnRefreshRooms, btnDelRoom})
        roomButtons->addWidget(b);
    roomButtons->addStretch();
    listRoom = Named(new QListWidget(left), "listRoom");
    // This policy makes the list emit customContextMenuRequested, which the handler further down
    // answers with pmRoom.
    listRoom->setContextMenuPolicy(Qt::CustomContextMenu);
    leftLayout->addLayout(roomButtons);
    leftLayout->addWidget(listRoom, 1);

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    lblRoom = Named(new QLabel(right), "lblRoom");
    QFont bold = lblRoom->font();
    bold.setBold(true);
    lblRoom->setFont(bold);
    auto* termButtons = new QHBoxLayout;
    btnAddTerm = Button(right, "btnAddTerm", QStringLiteral("Добавить терминал"));
    btnEditTerm = Button(right, "btnEditTerm", QStringLiteral("Редактировать"));
    btnDelTerm = Button(right, "btnDelTerm", QStringLiteral("Удалить"));
    btnRefreshTerm = Button(right, "btnRefreshTerm", QStringLiteral("Обновить"));
    for (QPushButton* b : {btnAddTerm, btnEditTerm, btnDelTerm, btnRefreshTerm})
        termButtons->addWidget(b);
    termButtons->addStretch();
    sgTerm = Named(new QTableWidget(right), "sgTerm");
    // Both headers are hidden because the grid carries them as ordinary cells: row 0 holds the
    // titles and column 0 the row numbers. Data therefore starts at row 1.
    sgTerm->horizontalHeader()->hide();
    sgTerm->verticalHeader()->hide();
    // One line high, as the other string grids: the cells draw their text from the top corner.
    sgTerm->verticalHeader()->setDefaultSectionSize(sgTerm->fontMetrics().height() + 8);
    sgTerm->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgTerm->setSelectionMode(QAbstractItemView::SingleSelection);
    sgTerm->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgTerm->setContextMenuPolicy(Qt::CustomContextMenu);
    // Finds the record by the number shown in column 0, not by the grid row: a row numbered 3
    // reads record 2. A title cell or any other text that is not a number yields an empty status.
    sgTerm->setItemDelegate(new TTermCellDelegate(sgTerm, [this](int gridRow) {
        const QTableWidgetItem* number = sgTerm->item(gridRow, 0);
        bool ok = false;
        const int n = number ? number->text().toInt(&ok) : 0;
        return ok && ResTerm && ResTerm->Table ? ResTerm->Table->GetFieldValue(QStringLiteral("status"), n - 1)
                                                : QString();
    }));
    rightLayout->addWidget(lblRoom);
    rightLayout->addLayout(termButtons);
    rightLayout->addWidget(sgTerm, 1);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(left);
    splitter->addWidget(right);
    // Extra width goes to the terminals when the window grows, while the room list keeps its size.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 640});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter);

    pmRoom = Named(new QMenu(this), "pmRoom");
    miAddRoom = pmRoom->addAction(QStringLiteral("Добавить зал"));
    miEditRoom = pmRoom->addAction(QStringLiteral("Редактировать"));
    miDelRoom = pmRoom->addAction(QStringLiteral("Удалить"));
    pmRoom->addSeparator();
    miRefreshRooms = pmRoom->addAction(QStringLiteral("Обновить список"));
    pmTerm = Named(new QMenu(this), "pmTerm");
    miAddTerm = pmTerm->addAction(QStringLiteral("Добавить терминал"));
    miEditTerm = pmTerm->addAction(QStringLiteral("Редактировать"));
    miDelTerm = pmTerm->addAction(QStringLiteral("Удалить"));
    pmTerm->addSeparator();
    miRefreshTerm = pmTerm->addAction(QStringLiteral("Обновить список"));

    // Turns a member function into a slot that runs under GuardedAction. The pointer is captured
    // by value, since the slot is called long after build has returned.
    auto guarded = [this](void (TfmOperRoom::*handler)()) {
        return [this, handler] { GuardedAction([this, handler] { (this->*handler)(); }); };
    };
    connect(btnAddRoom, &QPushButton::clicked, this, guarded(&TfmOperRoom::AddRoomClick));
    connect(miAddRoom, &QAction::triggered, this, guarded(&TfmOperRoom::AddRoomClick));
    connect(miEditRoom, &QAction::triggered, this, guarded(&TfmOperRoom::EditRoomClick));
    connect(btnDelRoom, &QPushButton::clicked, this, guarded(&TfmOperRoom::DeleteRoomClick));
    connect(miDelRoom, &QAction::triggered, this, guarded(&TfmOperRoom::DeleteRoomClick));
    connect(btnRefreshRooms, &QPushButton::clicked, this, guarded(&TfmOperRoom::RefreshRooms));
    connect(miRefreshRooms, &QAction::triggered, this, guarded(&TfmOperRoom::RefreshRooms));
    connect(btnAddTerm, &QPushButton::clicked, this, guarded(&TfmOperRoom::AddTermClick));
    connect(miAddTerm, &QAction::triggered, this, guarded(&TfmOperRoom::AddTermClick));
    connect(btnEditTerm, &QPushButton::clicked, this, guarded(&TfmOperRoom::EditTermClick));
    connect(miEditTerm, &QAction::triggered, this, guarded(&TfmOperRoom::EditTermClick));
    // A double click arrives whether or not editing is allowed, so the title row and the state of
    // the button are both tested here.
    connect(sgTerm, &QTableWidget::cellDoubleClicked, this, [this](int row) {
        if (row > 0 && btnEditTerm->isEnabled())
            GuardedAction([this] { EditTermClick(); });
    });
    connect(btnDelTerm, &QPushButton::clicked, this, guarded(&TfmOperRoom::DeleteTermClick));
    connect(miDelTerm, &QAction::triggered, this, guarded(&TfmOperRoom::DeleteTermClick));
    connect(btnRefreshTerm, &QPushButton::clicked, this, guarded(&TfmOperRoom::RefreshTerms));
    connect(miRefreshTerm, &QAction::triggered, this, guarded(&TfmOperRoom::RefreshTerms));
    // The signal gives an item while RoomClick works with row numbers, so the item is translated
    // first.
    connect(listRoom, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int row = listRoom->row(item);
        GuardedAction([this, row] { RoomClick(row); });
    });
    connect(listRoom, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The right press can itself change the selection without passing through RoomClick, so
        // the edit entry is set afresh before the menu opens.
        miEditRoom->setEnabled(ChosenRoom() >= 0);
        pmRoom->popup(listRoom->viewport()->mapToGlobal(pos));
    });
    connect(sgTerm, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // rowAt gives -1 below the last row and 0 for the titles; in both cases the current row
        // stays as it was.
        const int row = sgTerm->rowAt(pos.y());
        // The menu acts on the current row, so the row under the pointer is made current first.
        // The column is kept at 1 or more, off the number column.
        if (row > 0)
            sgTerm->setCurrentCell(row, qMax(1, sgTerm->currentColumn()));
        pmTerm->popup(sgTerm->viewport()->mapToGlobal(pos));
    });
    // The shade covers whole rows, so a change of the current cell needs both the old and the new
    // row painted again, not just two cells.
    connect(sgTerm, &QTableWidget::currentCellChanged, this, [this] {
        UpdateTermActions();
        sgTerm->viewport()->update();
    });

    if (dmApi)
        dmApi->SetFormLang(this);
    // With no terminals loaded yet, this switches the edit and delete actions off until a row is
    // there to act on.
    UpdateTermActions();
    LoadAfterRightCheck(this, [this] { GuardedAction([this] { RefreshRooms(); }); });
}

int TfmOperRoom::ChosenRoom() const
{
    // A list can have a current row that is not selected, so both are required. -1 stands for no
    // chosen room throughout this class.
    const int row = listRoom->currentRow();
    return row >= 0 && listRoom->item(row) && listRoom->item(row)->isSelected() ? row : -1;
}

QString TfmOperRoom::RoomCode(int row) const
{
    // The list gets one item per record in the same order, so a list row serves directly as a
    // record number. Before the first answer the code is empty.
    return ResRoom && ResRoom->Table ? ResRoom->Table->GetFieldValue(QStringLiteral("code"), row) : QString();
}

void TfmOperRoom::UpdateRoomActions()
{
    const bool chosen = ChosenRoom() >= 0;
    btnDelRoom->setEnabled(chosen);
    miDelRoom->setEnabled(chosen);
    miEditRoom->setEnabled(chosen);
    // The prompt replaces the room's text. RoomClick compares against this label, so after the
    // reset a click on any room loads its terminals again.
    if (!chosen)
        lblRoom->setText(LangMessage(QStringLiteral("select_left_operroom")));
}

void TfmOperRoom::RefreshRooms()
{
    // Kept in a local until the old choice has been read from the list, which still matches the
    // old ResRoom at that point.
    uCMD_::TResultCMDPtr answer = SessionOlderCmd().SendCMD({}, QStringLiteral("getlist_oper_room"));
    const QListWidgetItem* chosen = ChosenRoom() >= 0 ? listRoom->item(ChosenRoom()) : nullptr;
    const QString text = chosen ? chosen->text() : QString();
    // Answer and list are replaced together, because RoomCode pairs them by row number.
    ResRoom = std::move(answer);
    listRoom->clear();
    const uCMD_::TResultFields* table = ResRoom ? ResRoom->Table.get() : nullptr;
    for (int r = 0; table && r < table->RowCount; ++r)
        listRoom->addItem(table->GetFieldValue(QStringLiteral("code"), r) + QStringLiteral(": ")
                          + table->GetFieldValue(QStringLiteral("name"), r));
    // The earlier choice is found by its whole text: "5: North" is chosen again if it still reads
    // so, while a room renamed to "5: South" counts as gone.
    if (!text.isEmpty()) {
        const auto same = listRoom->findItems(text, Qt::MatchExactly);
        if (!same.isEmpty())
            listRoom->setCurrentItem(same.first());
    }
    // Also the path of the first load, when nothing was chosen before.
    if (ChosenRoom() < 0) {
        // The room whose terminals were shown is gone: so are they.
        ResTerm.reset();
        // Comes after the answer is dropped: emptying the grid can change the current cell, and
        // the handler of that signal must find no terminal any more.
        sgTerm->setRowCount(0);
        sgTerm->setColumnCount(0);
        UpdateTermActions();
    }
    UpdateRoomActions();
}

void TfmOperRoom::RoomClick(int row)
{
    QListWidgetItem* item = listRoom->item(row);
    // The label shows the text of the room last loaded, so a second click on the same room does
    // not ask the server again.
    if (!item || item->text() == lblRoom->text())
        return;
    // RefreshTerms takes the room from ChosenRoom and not from a parameter, so the item has to be
    // current before that call.
    listRoom->setCurrentItem(item);
    btnDelRoom->setEnabled(true);
    miDelRoom->setEnabled(true);
    // Records which room is shown, for the comparison at the top of the next click.
    lblRoom->setText(item->text());
    RefreshTerms();
}

QStringList TfmOperRoom::ShownColumns() const
{
    QStringList out;
    if (!ResTerm)
        return out;
    QStringList named;
    // The server may name the columns it wants shown: "name, ,login" gives the two columns name
    // and login, with blanks trimmed and empty parts skipped.
    for (const QString& name : ResTerm->GetAnswerValue(QStringLiteral("only_fields")).split(QLatin1Char(',')))
        if (!name.trimmed().isEmpty())
            named.append(name.trimmed());
    // Without such a list all columns of the table are candidates. The secret names are taken out
    // afterwards, so the filter covers both sources.
    if (named.isEmpty() && ResTerm->Table)
        named = ResTerm->Table->ColName;
    // The terminals' passwords come with the rows for the terminal dialog; no column shows a secret.
    for (const QString& name : named)
        if (!LogRedaction::IsSecretName(name, kTermKey))
            out.append(name);
    return out;
}

void TfmOperRoom::SaveWidths()
{
    // Before the first fill there are no widths worth keeping, and after RefreshRooms has emptied
    // the grid ResTerm is null, so a grid without columns does not overwrite the stored widths.
    if (WasShow && ResTerm)
        GridFill::SaveStringWidth(sgTerm, ResTerm.get(), QString(), ShownColumns().join(QLatin1Char(',')), kTermKey);
}

void TfmOperRoom::RefreshTerms()
{
    // Must come before ResTerm is replaced: the widths belong to the columns of the old answer,
    // which ShownColumns reads from it.
    SaveWidths();
    const int room = ChosenRoom();
    // With no room chosen the grid and its answer stay as they are.
    if (room < 0)
        return;
    ResTerm = SessionOlderCmd().SendCMD({{QStringLiteral("room"), RoomCode(room)}}, QStringLiteral("getlist_oper_term"));
    QStringList columns = ShownColumns();
    // An empty list would mean every column, secrets included.
    const QString list = columns.isEmpty() ? QStringLiteral(",") : columns.join(QLatin1Char(','));
    GridFill::ShowResInGrid(sgTerm, ResTerm.get(), QString(), QString(), QString(), 0, list, kTermKey);
    // Set after the fill, so that the number column ends up 32 pixels wide whatever the fill gave
    // it.
    sgTerm->setColumnWidth(0, 32);
    WasShow = true;
    // One row would be the titles alone, so data exists from two rows on. The first data row
    // becomes current, in column 1, or in column 0 if the grid has no other.
    if (sgTerm->rowCount() > 1)
        sgTerm->setCurrentCell(1, qMin(1, sgTerm->columnCount() - 1));
    // Called directly because currentCellChanged stays silent when the current cell is the same as
    // before, although the terminal behind it may have another status.
    UpdateTermActions();
    sgTerm->viewport()->update();
}

int TfmOperRoom::CurrentTermRow() const
{
    const int row = sgTerm->currentRow();
    // Row 0 is the title row and -1 means no current cell; neither is a terminal.
    if (!ResTerm || !ResTerm->Table || row < 1)
        return -1;
    const QTableWidgetItem* number = sgTerm->item(row, 0);
    bool ok = false;
    const int n = number ? number->text().trimmed().toInt(&ok) : 0;
    // Turns the shown number into a record number and checks it against the answer. With 12
    // records "12" gives 11, while "13", "0" and text that is not a number give -1.
    return ok && n >= 1 && n <= ResTerm->Table->RowCount ? n - 1 : -1;
}

QString TfmOperRoom::TermValue(const QString& field) const
{
    const int row = CurrentTermRow();
    // A row of 0 or more proves that ResTerm and its table exist, so they are used here without
    // another test.
    return row < 0 ? QString() : ResTerm->Table->GetFieldValue(field, row);
}

void TfmOperRoom::UpdateTermActions()
{
    const QString status = TermValue(QStringLiteral("status"));
    // Editing and deletion are open for the statuses "0" and "1". Any other status, or no current
    // terminal, disables both buttons and both menu entries.
    const bool editable = CurrentTermRow() >= 0 && (status == QLatin1String("0") || status == QLatin1String("1"));
    for (QPushButton* b : {btnEditTerm, btnDelTerm})
        b->setEnabled(editable);
    for (QAction* a : {miEditTerm, miDelTerm})
        a->setEnabled(editable);
}

void TfmOperRoom::OpenRoom(const QString& code, bool edit)
{
    TfmOperRoomCreate dialog(this);
    // The dialog is built with the caption for adding, so editing replaces it before the window
    // opens.
    if (edit)
        dialog.btnOk->setText(LangMessage(QStringLiteral("commit")));
    // For a code other than "0" this already asks the server for the room's values, so the fields
    // are filled before the dialog is shown.
    dialog.SetCode(code);
    if (ExecModal(dialog) == QDialog::Accepted)
        RefreshRooms();
}

void TfmOperRoom::AddRoomClick()
{
    // "0" is the code of a room that does not exist yet; SetCode then loads nothing and OkClick
    // sends the adding command.
    OpenRoom(QStringLiteral("0"), false);
}

void TfmOperRoom::EditRoomClick()
{
    const int room = ChosenRoom();
    if (room >= 0)
        OpenRoom(RoomCode(room), true);
}

void TfmOperRoom::DeleteRoomClick()
{
    const int room = ChosenRoom();
    // The question shows the list text, that is code and name, while the command gets the code
    // alone. Declining leaves the list untouched.
    if (room >= 0 && ConfirmedDelete("del_operroom_confirm", listRoom->item(room)->text(), RoomCode(room),
                                     QStringLiteral("del_oper_room")))
        RefreshRooms();
}

void TfmOperRoom::AddTermClick()
{
    // The dialog copies the rooms into its combo box while it is constructed and does not keep the
    // answer. A choice of -1 leaves the room open for the user to pick.
    TfmOperTermCreate dialog(ResRoom.get(), ChosenRoom(), this);
    // Reloads the room chosen on the left. If another room was picked in the dialog, the new
    // terminal appears once that room is clicked.
    if (ExecModal(dialog) == QDialog::Accepted)
        RefreshTerms();
}

void TfmOperRoom::EditTermClick()
{
    const int row = CurrentTermRow();
    // The button state is the one place where the status rule is kept, so this handler reads it
    // instead of testing the status again.
    if (row < 0 || !btnEditTerm->isEnabled())
        return;
    TfmOperTermCreate dialog(ResRoom.get(), ChosenRoom(), this);
    // A code other than "0" is what makes the dialog's OkClick send a change rather than a new
    // terminal.
    dialog.code = TermValue(QStringLiteral("code"));
    dialog.edtName->setText(TermValue(QStringLiteral("name")));
    dialog.edtLogin->setText(TermValue(QStringLiteral("login")));
    dialog.edtPassword->setText(TermValue(QStringLiteral("password")));
    // Both boxes get the stored password, so saving without touching them passes the comparison in
    // OkClick and sends the same password back.
    dialog.edtPassword2->setText(TermValue(QStringLiteral("password")));
    // The constructor ticks all three boxes, so each has to be set from the record. A value other
    // than "1", a missing one included, clears the box.
    dialog.chkRecreate->setChecked(TermValue(QStringLiteral("disable_recreate")) == QLatin1String("1"));
    dialog.chkMulticheck->setChecked(TermValue(QStringLiteral("disable_multicheck")) == QLatin1String("1"));
    dialog.chkOtheractive->setChecked(TermValue(QStringLiteral("disable_otheractive")) == QLatin1String("1"));
    dialog.btnOk->setText(LangMessage(QStringLiteral("commit")));
    if (ExecModal(dialog) == QDialog::Accepted)
        RefreshTerms();
}

void TfmOperRoom::DeleteTermClick()
{
    if (CurrentTermRow() < 0 || !btnDelTerm->isEnabled())
        return;
    // Name and code are read before the question opens, so they belong to the terminal that was
    // current at the click.
    if (ConfirmedDelete("del_operterm_confirm", TermValue(QStringLiteral("name")), TermValue(QStringLiteral("code")),
                        QStringLiteral("del_oper_term")))
        RefreshTerms();
}

void TfmOperRoom::closeEvent(QCloseEvent* event)
{
    // The last chance to store the widths; otherwise that happens when the terminals are loaded
    // again.
    SaveWidths();
    TChildForm::closeEvent(event);
}

// ---------------------------------------------------------------- room dialog

TfmOperRoomCreate::TfmOperRoomCreate(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmOperRoomCreate"));
    setWindowTitle(QStringLiteral("Добавление операционного зала"));
    auto* room = Named(new QGroupBox(QStringLiteral(" Операционный зал "), this), "gbRoom");
    auto* roomForm = new QFormLayout(room);
    edtName = Named(new QLineEdit(room), "edtName");
    cbZenk = Named(new QComboBox(room), "cbZenk");
    cbZenk->setMinimumWidth(360);
    roomForm->addRow(QStringLiteral("Название зала:"), edtName);
    MarkRequired(edtName);
    roomForm->addRow(QStringLiteral("Счет:"), cbZenk);
    MarkRequired(cbZenk);
    auto* address = Named(new QGroupBox(QStringLiteral(" Адрес "), this), "gbAddress");
    auto* addressForm = new QFormLayout(address);
    edtAddress = Named(new QLineEdit(address), "edtAddress");
    addressForm->addRow(QStringLiteral("Адрес:"), edtAddress);
    MarkRequired(edtAddress);
    QHBoxLayout* buttons = OkCancelRow(this, btnOk, btnCancel, [this] { OkClick(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(room);
    layout->addWidget(address);
    layout->addLayout(buttons);

    // Saving before the accounts are there would send whatever the list holds meanwhile.
    btnOk->setEnabled(false);
    // rowsInserted can fire while the loader is still adding entries. The zero timer puts
    // AccountsArrived off until control is back in the event loop. The connection is made before
    // LoadZenks so that no insertion is missed.
    connect(cbZenk->model(), &QAbstractItemModel::rowsInserted, this,
            [this] { QTimer::singleShot(0, this, [this] { AccountsArrived(); }); });
    if (dmApi) {
        dmApi->SetFormLang(this);
        QString err;
        dmApi->LoadDB->LoadZenks(cbZenk, err, QString(), QStringLiteral("-1"), QString(), QString(), false, true);
    }
}

void TfmOperRoomCreate::SetCode(const QString& code)
{
    // An empty code is taken as "0", so the rest of the class has a single value to test for a new
    // room.
    FCode = code.isEmpty() ? QStringLiteral("0") : code;
    if (FCode == QLatin1String("0"))
        return;
    uCMD_::TResultCMDPtr answer =
        SessionOlderCmd().SendCMD({{QStringLiteral("code"), FCode}}, QStringLiteral("getparams_oper_room"));
    if (!answer || !answer->Table)
        return;
    edtName->setText(answer->Table->GetFieldValue(QStringLiteral("name"), 0));
    edtAddress->setText(answer->Table->GetFieldValue(QStringLiteral("address"), 0));
    FZenk = answer->Table->GetFieldValue(QStringLiteral("zenk"), 0);
    // The room's values and the accounts can arrive in either order. If the accounts came first,
    // the selection is made now; otherwise AccountsArrived makes it later from FZenk.
    if (FAccounts)
        AccountsArrived();
}

void TfmOperRoomCreate::AccountsArrived()
{
    // An editable box without entries does not count as filled, so OK stays disabled.
    if (cbZenk->isEditable() && cbZenk->count() == 0)
        return;
    FAccounts = true;
    btnOk->setEnabled(true);
    // A new room keeps whatever entry the loaded list stands on. For an existing room, an account
    // missing from the list leaves nothing selected, because findData returns -1.
    if (FCode == QLatin1String("0"))
        return;
    // An edited room keeps its own account; without one the user picks it.
    cbZenk->setCurrentIndex(FZenk.isEmpty() ? -1 : cbZenk->findData(FZenk));
}

void TfmOperRoomCreate::OkClick()
{
    // The handler runs under GuardedAction through OkCancelRow, which is where this exception
    // goes.
    if (!dmApi)
        throw std::runtime_error("CMD is empty");
    // This one flag picks the title, the command and whether the code is sent, so adding and
    // editing share a single request.
    const bool existing = FCode != QLatin1String("0");
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("name"), edtName->text());
    params->SetItems(QStringLiteral("address"), edtAddress->text());
    params->SetItems(QStringLiteral("zenk"), ComboValue(cbZenk));
    if (existing)
        params->SetItems(QStringLiteral("code"), FCode);
    IResultCMDPtr res;
    QString err;
    if (!dmApi->SendCMDUI(existing ? QStringLiteral("Редактирование параметров операционного зала")
                                   : QStringLiteral("Добавление операционного зала"),
                          existing ? QStringLiteral("setparams_oper_room") : QStringLiteral("add_oper_room"),
                          QStringLiteral("semtra/operroom.py"), params, 1, 0, res, err)) {
        ShowError(err);
        // Leaves the dialog open with the typed values, so the user can correct them and press OK
        // again.
        return;
    }
    ShowInfo(res->GetResult_text());
    // Accepting is what tells OpenRoom to load the rooms again.
    accept();
}

// ---------------------------------------------------------------- terminal dialog

TfmOperTermCreate::TfmOperTermCreate(uCMD_::TResultCMD* rooms, int room, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmOperTermCreate"));
    setWindowTitle(QStringLiteral("Создание терминала в операционный зал"));
    auto* params = Named(new QGroupBox(QStringLiteral("Параметры терминала"), this), "gbParams");
    auto* paramsForm = new QFormLayout(params);
    edtName = Named(new QLineEdit(params), "edtName");
    cbRoom = Named(new QComboBox(params), "cbRoom");
    AddRequiredRow(paramsForm, QStringLiteral("Название терминала:"), edtName);
    AddRequiredRow(paramsForm, QStringLiteral("Операционный зал:"), cbRoom);
    auto* auth = Named(new QGroupBox(QStringLiteral(" Настройки авторизации терминала "), this), "gbAuth");
    auto* authForm = new QFormLayout(auth);
    edtLogin = Named(new QLineEdit(auth), "edtLogin");
    edtPassword = Named(new QLineEdit(auth), "edtPassword");
    edtPassword2 = Named(new QLineEdit(auth), "edtPassword2");
    for (QLineEdit* e : {edtPassword, edtPassword2})
        e->setEchoMode(QLineEdit::Password);
    AddRequiredRow(authForm, QStringLiteral("Логин:"), edtLogin);
    // The password rows are added without the required mark, unlike the login: two empty boxes are
    // equal and pass OkClick.
    authForm->addRow(QStringLiteral("Пароль:"), edtPassword);
    authForm->addRow(QStringLiteral("Повтор пароля:"), edtPassword2);
    auto* more = Named(new QGroupBox(QStringLiteral(" Дополнительные настройки "), this), "gbMore");
    auto* moreLayout = new QVBoxLayout(more);
    chkRecreate = Named(new QCheckBox(QStringLiteral("Запретить создание новых чеков, если не активирован предыдущий"),
                                      more),
                        "chkRecreate");
    chkMulticheck = Named(new QCheckBox(QStringLiteral("Запретить создание нескольких чеков"), more), "chkMulticheck");
    chkOtheractive = Named(
        new QCheckBox(QStringLiteral("Запретить активацию чеков этого терминала на других терминалах"), more),
        "chkOtheractive");
    for (QCheckBox* c : {chkRecreate, chkMulticheck, chkOtheractive}) {
        // A new terminal starts with all three restrictions switched on; EditTermClick overwrites
        // them from the record.
        c->setChecked(true);
        moreLayout->addWidget(c);
    }
    QHBoxLayout* buttons = OkCancelRow(this, btnOk, btnCancel, [this] { OkClick(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(params);
    layout->addWidget(auth);
    layout->addWidget(more);
    layout->addLayout(buttons);

    if (dmApi)
        dmApi->SetFormLang(this);
    // Without an answer or a table the room list stays empty and nothing is chosen.
    const uCMD_::TResultFields* table = rooms ? rooms->Table.get() : nullptr;
    // One entry per record in the order of the answer, which lets the caller's room row double as
    // the combo index below.
    for (int r = 0; table && r < table->RowCount; ++r)
        ComboAddItem(cbRoom, table->GetFieldValue(QStringLiteral("name"), r),
                     table->GetFieldValue(QStringLiteral("code"), r));
    // With three rooms, row 2 chooses the last one, while 3 or -1 chooses none.
    cbRoom->setCurrentIndex(room >= 0 && room < cbRoom->count() ? room : -1);
}

void TfmOperTermCreate::OkClick()
{
    // Compared before anything is sent; the refusal goes to the first password box and the dialog
    // stays open.
    if (edtPassword->text() != edtPassword2->text()) {
        RefuseTypedField(edtPassword, LangMessage(QStringLiteral("pass_and_repass_not_correct")));
        return;
    }
    // The flags travel as the texts "1" and "0", the form in which EditTermClick reads them back.
    const auto flag = [](const QCheckBox* c) { return c->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); };
    // The room goes out as its code from the item data, not as the name shown. Login and password
    // are sent under term_ names, though the list delivers them as "login" and "password".
    uCMD_::TFormFields fields{{QStringLiteral("name"), edtName->text()},
                              {QStringLiteral("room"), ComboValue(cbRoom)},
                              {QStringLiteral("term_login"), edtLogin->text()},
                              {QStringLiteral("term_password"), edtPassword->text()},
                              {QStringLiteral("disable_recreate"), flag(chkRecreate)},
                              {QStringLiteral("disable_multicheck"), flag(chkMulticheck)},
                              {QStringLiteral("disable_otheractive"), flag(chkOtheractive)}};
    // The code separates the two cases: "0" adds a terminal, and any other value changes the one
    // that carries it.
    const bool existing = code != QLatin1String("0");
    if (existing)
        fields.AddFormField(QStringLiteral("code"), code);
    uCMD_::TResultCMDPtr answer =
        SessionOlderCmd().SendCMD(fields, existing ? QStringLiteral("setparams_oper_term") : QStringLiteral("add_oper_term"),
                                  false);
    // A refusal keeps the dialog and what was typed.
    if (answer->result != 0) {
        ShowError(answer->result_text);
        return;
    }
    ShowMessage(answer->result_text, TMsgDlgType::mtInformation);
    // Only this path ends with Accepted, so the terminal list is reloaded after a successful save
    // and not after a refusal or a cancel.
    accept();
}

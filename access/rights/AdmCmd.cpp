/*
 * Shows and edits command groups and their subgroups, with every change sent to the server as a
 * command and the lists then read again. Two in-memory tables feed the two grids: the current
 * group row sets a row filter on the subgroup grid, and the row left visible there decides what
 * the subgroup buttons act on. Refresh is the centre: it remembers the current codes, saves column
 * widths, reloads both tables, then puts the rows and widths back. The command directory and the
 * passport list are loaded separately by the constructor and shared with the pickers and the
 * subgroup editor.
 */
#include "access/rights/AdmCmd.h"

#include "access/rights/RightsCommon.h"
#include "core/answers/GridTableCopy.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageService.h"
#include "shell/ModalRunner.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/AdmCmdList.h"
#include "shell/dialogs/AdmPassportCheck.h"
#include "shell/dialogs/CheckListCombo.h"
#include "shell/dialogs/CodeNames.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/OneValueDialogs.h"
#include "shell/dialogs/RequiredInput.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <functional>

using namespace rights;

namespace {

// Keys under which each grid's column widths are saved and loaded; Refresh passes the same keys
// when it names the columns.
const QString kGroupKey = QStringLiteral("group_adm_cmd");
const QString kSubgroupKey = QStringLiteral("sub_group_adm_cmd");

// Reads a cell as text without failing: an unknown field, a row outside 0..RecordCount-1 or an
// invalid value all give an empty string. Callers can therefore pass RecNo() unchecked, but cannot
// tell a missing field from an empty one.
QString cell(const TMemTable& table, int row, const char* field)
{
    const int f = table.FindField(QLatin1String(field));
    if (f < 0 || row < 0 || row >= table.RecordCount())
        return QString();
    const QVariant v = table.Cell(row, f);
    return v.isValid() ? v.toString() : QString();
}

// One entry of a subgroup's command list: "code: name (description)".
QString commandEntry(const QString& code, const QString& name, const QString& description, bool withDescription)
{
    // The ": " after the code is more than decoration, because entryCodes cuts the text there to
    // get the code back. Code 12, name Reset and description Restart give "12: Reset (Restart)".
    QString text = code + QStringLiteral(": ") + name;
    if (withDescription)
        text += QStringLiteral(" (") + description + QLatin1Char(')');
    return text;
}

// Rewinds the table first, so the result does not depend on where an earlier reader stopped; the
// cursor is left at the end. An empty table gives an empty list.
QStringList commandEntries(const IDataSetPtr& table)
{
    QStringList out;
    table->ResetRowCur();
    while (table->Next())
        out << commandEntry(table->GetFieldByName(QStringLiteral("cmd")).toString(),
                            table->GetFieldByName(QStringLiteral("name")).toString(),
                            table->GetFieldByName(QStringLiteral("description")).toString(), true);
    return out;
}

// Reverses commandEntry by keeping what stands before the first ": ", so a later ": " inside a
// name or description does no harm. "12: Reset" and "15: Halt: now" give "12,15"; an entry without
// the separator is kept whole.
QString entryCodes(const QStringList& entries)
{
    QStringList codes;
    for (const QString& e : entries)
        codes << e.section(QStringLiteral(": "), 0, 0);
    return codes.join(u',');
}

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    return Named<QPushButton>(parent, name, text);
}

} // namespace

// ---- Delete confirmation --------------------------------------------------------------------------------

TfmDlgDelete::TfmDlgDelete(QWidget* parent) : QDialog(parent)
{
    // The question and the force box get no text here: the caller sets both before running the
    // dialog. Both buttons only end it, so the caller reads chkForce after an accepted result.
    setObjectName(QStringLiteral("fmDlgDelete"));
    setWindowTitle(QStringLiteral("Подтверждение удаления"));
    lblQuestion = Named<QLabel>(this, "lblQuestion");
    lblQuestion->setWordWrap(true);
    chkForce = Named<QCheckBox>(this, "chkForce");
    btnDelete = button(this, "btnDelete", QStringLiteral("Удалить"));
    btnCancel = button(this, "btnCancel", QStringLiteral("Отмена"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblQuestion);
    layout->addWidget(chkForce);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnDelete);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnDelete, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// ---- Subgroup editor ------------------------------------------------------------------------------------

TfmAdmCmdSubgroup::TfmAdmCmdSubgroup(TOperationType mode, TMemTable* commands, const QString& subgroup,
                                     QWidget* parent)
    : QDialog(parent), FDataSetListCMD(commands), FOperationType(mode), FSubgroup(subgroup)
{
    // The command table is borrowed from the caller and must outlive the dialog. Nothing is loaded
    // here: the caller fills cbGroup, and in edit mode also calls LoadSubgroup, before the dialog
    // is shown.
    setObjectName(QStringLiteral("fmAdmCmdSubgroup"));
    setWindowTitle(QStringLiteral("Подгруппы"));
    lblInfo = Named<QLabel>(this, "lblInfo", QStringLiteral("Настройка субгруппы"));
    cbGroup = Named<QComboBox>(this, "cbGroup");
    edtName = Named<QLineEdit>(this, "edtName");
    mComment = Named<QPlainTextEdit>(this, "mComment");
    mComment->setFixedHeight(60);
    ListCMD = Named<QListWidget>(this, "ListCMD");
    btnAddCmd = button(this, "btnAddCmd", QStringLiteral("Добавить"));
    btnDelCmd = button(this, "btnDelCmd", QStringLiteral("Удалить"));
    btnSave = button(this, "btnSave", QStringLiteral("Сохранить"));
    btnCancel = button(this, "btnCancel", QStringLiteral("Отмена"));
    // Without a loaded command directory there is nothing to pick from, so the command list is
    // locked in both directions while the name, group and description stay editable.
    const bool haveCommands = FDataSetListCMD && FDataSetListCMD->Active();
    btnAddCmd->setEnabled(haveCommands);
    btnDelCmd->setEnabled(haveCommands);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblInfo);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Группа:"), cbGroup);
    // This row is registered as required, which is what RequiredFilled looks for in SaveClick.
    AddRequiredRow(form, QStringLiteral("Название:"), edtName);
    form->addRow(QStringLiteral("Описание:"), mComment);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("Разрешённые команды:"), this));
    auto* list = new QHBoxLayout;
    list->addWidget(ListCMD, 1);
    auto* listButtons = new QVBoxLayout;
    listButtons->addWidget(btnAddCmd);
    listButtons->addWidget(btnDelCmd);
    listButtons->addStretch();
    list->addLayout(listButtons);
    layout->addLayout(list, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    resize(560, 460);

    // Adding and saving run inside GuardedAction; deleting only touches the list widget and is
    // called directly.
    connect(btnAddCmd, &QPushButton::clicked, this, [this] { GuardedAction([this] { AddCommandsClick(); }); });
    connect(btnDelCmd, &QPushButton::clicked, this, [this] { DeleteCommandClick(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { GuardedAction([this] { SaveClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    if (dmApi)
        dmApi->SetFormLang(this);
}

// Expects cbGroup to hold its groups already, since the subgroup's group is selected by code.
// Entries are appended to ListCMD without clearing it, so a second call would double them. The
// text fields are set before the table is checked, so after false the dialog may be half filled
// and the caller drops it.
bool TfmAdmCmdSubgroup::LoadSubgroup()
{
    IResultCMDPtr res;
    if (!Send(QStringLiteral("Получение параметров подгруппы команд"), QStringLiteral("getparams_cmd_subgroup"),
              kRightsScript, Params({{QStringLiteral("subgroup"), FSubgroup}}), 2, res))
        return false;
    edtName->setText(res->GetAnswerValue(QStringLiteral("name")));
    mComment->setPlainText(res->GetAnswerValue(QStringLiteral("comment")));
    ComboSetValue(cbGroup, res->GetAnswerValue(QStringLiteral("group")));
    IDataSetPtr table;
    if (!FirstAnswerTable(res, table))
        return false;
    ListCMD->addItems(commandEntries(table));
    return true;
}

// The picker gets empty codes each time, so it starts afresh and its result is appended to the
// list instead of replacing it.
void TfmAdmCmdSubgroup::AddCommandsClick()
{
    if (!FDataSetListCMD || !FDataSetListCMD->Active())
        return;
    QString codes, names, description;
    if (!EditListCMD(*FDataSetListCMD, codes, names, true, description, this))
        return;
    const QStringList codeList = codes.split(u',', Qt::SkipEmptyParts);
    const QStringList nameList = names.split(u',', Qt::SkipEmptyParts);
    if (codeList.size() != nameList.size())
        ShowError(QStringLiteral("Получено разное количество кодов и команд соответствующих этим кодам."));
    // There is one description for the whole pick, so it is shown only when a single command was
    // chosen: "12" gives "12: Reset (Restart)", while "12,15" gives "12: Reset" and "15: Halt".
    // nameList.value(i) yields an empty name past the end instead of reading out of range.
    for (int i = 0; i < codeList.size(); ++i)
        ListCMD->addItem(commandEntry(codeList[i], nameList.value(i), description, codeList.size() == 1));
}

void TfmAdmCmdSubgroup::DeleteCommandClick()
{
    // An item can be current without being selected, and then nothing is removed. Deleting a
    // QListWidgetItem also takes it out of its list, so no separate removal is needed.
    if (QListWidgetItem* item = ListCMD->currentItem(); item && item->isSelected())
        delete item;
}

// The visible texts are the only place the codes are kept, so every entry put into ListCMD has to
// come in the commandEntry format.
QString TfmAdmCmdSubgroup::Commands() const
{
    QStringList entries;
    for (int i = 0; i < ListCMD->count(); ++i)
        entries << ListCMD->item(i)->text();
    return entryCodes(entries);
}

// Sends the complete state of the form, including the full command list rather than the changes to
// it. The dialog closes only when the server accepts; after a refusal it stays open with
// everything the user typed.
void TfmAdmCmdSubgroup::SaveClick()
{
    if (!RequiredFilled(this))
        return;
    const bool add = FOperationType == otAdd;
    // A new subgroup has no code yet, so the "subgroup" key goes out only in edit mode. The same
    // test picks the command below, and the two must agree.
    IHybridArrayPtr params = add ? Params() : Params({{QStringLiteral("subgroup"), FSubgroup}});
    params->SetItems(QStringLiteral("commands"), Commands());
    params->SetItems(QStringLiteral("comment"), mComment->toPlainText());
    params->SetItems(QStringLiteral("group"), ComboGetValue(cbGroup));
    params->SetItems(QStringLiteral("name"), edtName->text());
    IResultCMDPtr res;
    if (Send(QStringLiteral("Настройка подгруппы команд"),
             add ? QStringLiteral("add_cmd_subgroup") : QStringLiteral("setparams_cmd_subgroup"), kRightsScript,
             params, 2, res))
        accept();
}

// ---- Command directory ----------------------------------------------------------------------------------

TfmAdmCmd::TfmAdmCmd(QWidget* owner, QWidget* tabSheet)
    : TChildForm(owner, tabSheet), FDatasetGroup(std::make_unique<TMemTable>()),
      FDataSetSubgroup(std::make_unique<TMemTable>()), FDataSetListCMD(std::make_unique<TMemTable>()),
      FPassportGroups(CreateHybridArray())
{
    // Builds the widgets and wires them, then hands the two start-up reads to LoadAfterRightCheck.
    // The group lists are not read here but on the first show.
    setObjectName(QStringLiteral("fmAdmCmd"));
    setWindowTitle(QStringLiteral("Справочник команд"));

    btnShow = button(this, "btnShow", QStringLiteral("Показать"));
    cbPassports = Named<TCheckListCombo>(this, "cbPassports");
    cbPassports->SetEmptyText(QStringLiteral("==ВСЕ=="));
    cbPassports->setMinimumWidth(260);
    btnFindCmd = button(this, "btnFindCmd", QStringLiteral("Поиск по команде"));
    btnClearFilter = button(this, "btnClearFilter", QStringLiteral("Сбросить фильтр"));
    btnAddGroup = button(this, "btnAddGroup", QStringLiteral("Добавить группу"));
    btnRename = button(this, "btnRename", QStringLiteral("Переименовать"));
    btnDelete = button(this, "btnDelete", QStringLiteral("Удалить"));
    btnClone = button(this, "btnClone", QStringLiteral("Клонировать"));
    btnAddSubgroup = button(this, "btnAddSubgroup", QStringLiteral("Добавить подгруппу"));
    btnEditSubgroup = button(this, "btnEditSubgroup", QStringLiteral("Настройка подгруппы"));
    btnDeleteSubgroup = button(this, "btnDeleteSubgroup", QStringLiteral("Удалить подгруппу"));
    btnCloneSubgroup = button(this, "btnCloneSubgroup", QStringLiteral("Клонировать подгруппу"));
    btnAccess = button(this, "btnAccess", QStringLiteral("Настройка прав"));
    gridGroup = Named<TGrid>(this, "gridGroup");
    gridSubgroup = Named<TGrid>(this, "gridSubgroup");
    // The grids keep pointers to tables this form owns, so the destructor has to detach them.
    gridGroup->SetTable(FDatasetGroup.get());
    gridSubgroup->SetTable(FDataSetSubgroup.get());

    auto* layout = new QVBoxLayout(this);
    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("Серии паспортов:"), this));
    filters->addWidget(cbPassports);
    filters->addWidget(btnFindCmd);
    filters->addWidget(btnClearFilter);
    filters->addStretch();
    filters->addWidget(btnShow);
    layout->addLayout(filters);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    // Puts a grid and its column of buttons into one splitter pane. The buttons were created as
    // children of the form, and the layout moves them under the pane widget.
    auto pane = [&](TGrid* grid, std::initializer_list<QPushButton*> buttons) {
        auto* w = new QWidget(splitter);
        auto* row = new QHBoxLayout(w);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(grid, 1);
        auto* column = new QVBoxLayout;
        for (QPushButton* b : buttons)
            column->addWidget(b);
        column->addStretch();
        row->addLayout(column);
        splitter->addWidget(w);
    };
    pane(gridGroup, {btnAddGroup, btnRename, btnDelete, btnClone});
    pane(gridSubgroup, {btnAddSubgroup, btnEditSubgroup, btnDeleteSubgroup, btnCloneSubgroup, btnAccess});
    layout->addWidget(splitter, 1);

    // Adds an entry to the grid's context menu; with ActionsContextMenu, Qt builds the menu from
    // the grid's own actions in the order they were added. The handler is captured by value
    // because it has to outlive this constructor.
    auto popup = [this](TGrid* grid, const QString& text, std::function<void()> handler) {
        auto* action = new QAction(text, grid);
        connect(action, &QAction::triggered, this, [handler] { GuardedAction(handler); });
        grid->setContextMenuPolicy(Qt::ActionsContextMenu);
        grid->addAction(action);
    };
    popup(gridGroup, QStringLiteral("Обновить данные"), [this] { Refresh(); });
    popup(gridGroup, QStringLiteral("Добавить группу"), [this] { AddGroupClick(); });
    popup(gridGroup, QStringLiteral("Переименовать"), [this] { RenameGroupClick(); });
    popup(gridGroup, QStringLiteral("Удалить"), [this] { DeleteGroupClick(); });
    popup(gridSubgroup, QStringLiteral("Добавить подгруппу"), [this] { AddSubgroupClick(); });
    popup(gridSubgroup, QStringLiteral("Настройка"), [this] { EditSubgroupClick(); });
    popup(gridSubgroup, QStringLiteral("Удалить подгруппу"), [this] { DeleteSubgroupClick(); });

    // Takes only handlers that return void. Refresh returns bool, so btnShow is connected by hand
    // below.
    const auto on = [this](QPushButton* b, void (TfmAdmCmd::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] { GuardedAction([this, handler] { (this->*handler)(); }); });
    };
    connect(btnShow, &QPushButton::clicked, this, [this] { GuardedAction([this] { Refresh(); }); });
    on(btnFindCmd, &TfmAdmCmd::FindCmdClick);
    on(btnClearFilter, &TfmAdmCmd::ClearFilterClick);
    on(btnAddGroup, &TfmAdmCmd::AddGroupClick);
    on(btnRename, &TfmAdmCmd::RenameGroupClick);
    on(btnDelete, &TfmAdmCmd::DeleteGroupClick);
    on(btnClone, &TfmAdmCmd::CloneGroupClick);
    on(btnAddSubgroup, &TfmAdmCmd::AddSubgroupClick);
    on(btnEditSubgroup, &TfmAdmCmd::EditSubgroupClick);
    on(btnDeleteSubgroup, &TfmAdmCmd::DeleteSubgroupClick);
    on(btnCloneSubgroup, &TfmAdmCmd::CloneSubgroupClick);
    on(btnAccess, &TfmAdmCmd::AccessClick);
    // A new current group changes which subgroups are visible, so the filter is rebuilt. A new
    // current subgroup can only affect the buttons.
    connect(FDatasetGroup.get(), &TMemTable::currentChanged, this, [this] { applyDetail(); });
    connect(FDataSetSubgroup.get(), &TMemTable::currentChanged, this, [this] { updateButtons(); });
    // Ticking a passport sends nothing; it only marks btnShow as a sign that the lists no longer
    // match the ticks. Refresh takes the mark off.
    connect(cbPassports->List(), &QListWidget::itemChanged, this, [this] { SetHotTrackBtn(true, btnShow); });

    // These buttons need a row or an active filter to work on. updateButtons enables the row
    // buttons once data is there, while btnClearFilter is switched by FindCmdClick and
    // ClearFilterClick. The two add buttons stay enabled throughout.
    for (QPushButton* b : {btnRename, btnDelete, btnClone, btnEditSubgroup, btnDeleteSubgroup, btnAccess,
                           btnCloneSubgroup, btnClearFilter})
        b->setEnabled(false);

    // The passport series and the command directory are read once, when the screen may first open.
    LoadAfterRightCheck(this, [this] {
    IResultCMDPtr res;
    QString err;
    if (Send(QStringLiteral("Получение списка серий цифровых паспортов"), QStringLiteral("adm_getlist_type_passport"),
             kRightsScript, Params({{QStringLiteral("active"), QStringLiteral("1")}}), 2, res)) {
        IDataSetPtr groups;
        // Both tables are needed together. If either is missing, FTablePassports is reset and the
        // combo stays empty, so no half of the answer is used later by AccessClick.
        if (!res->GetTableByName(QStringLiteral("digital_passports_group"), groups, err)
            || !res->GetTableByName(QStringLiteral("digital_passports"), FTablePassports, err)) {
            FTablePassports.reset();
            ShowError(err);
        } else {
            groups->ResetRowCur();
            // Keeps group names under their codes for the passport picker that AccessClick opens.
            while (groups->Next())
                FPassportGroups->SetItems(groups->GetFieldByName(QStringLiteral("code")).toString(),
                                          groups->GetFieldByName(QStringLiteral("name")).toString());
            FTablePassports->ResetRowCur();
            while (FTablePassports->Next()) {
                auto* item = new QListWidgetItem(FTablePassports->GetFieldByName(QStringLiteral("serial")).toString()
                                                     + QStringLiteral(" - ")
                                                     + FTablePassports->GetFieldByName(QStringLiteral("name")).toString(),
                                                 cbPassports->List());
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(Qt::Unchecked);
                // The visible text is the serial and the name, such as "AB - Main"; the code sent
                // to the server sits in UserRole, where checkedPassports reads it.
                item->setData(Qt::UserRole, FTablePassports->GetFieldByName(QStringLiteral("code")).toString());
            }
        }
    }
    // This read does not depend on the passports and runs even if they failed. Without the
    // directory a search by command is impossible, so its button is switched off; the rest of the
    // screen still works.
    if (!Send(QStringLiteral("Получение справочника команд"), QStringLiteral("getlist_cmd"), kRightsScript, Params(),
              2, res)) {
        btnFindCmd->setEnabled(false);
    } else if (!res->GetTableByIndex(0, FTableCMD, err) || !CopyTo(FTableCMD, *FDataSetListCMD, nullptr, err)) {
        ShowError(err);
    }
    });
    if (dmApi)
        dmApi->SetFormLang(this);
}

TfmAdmCmd::~TfmAdmCmd()
{
    // Widths are written on closing only if at least one Refresh succeeded.
    if (FWasShow)
        saveLayouts();
    // Members are destroyed before the QWidget base deletes its child widgets, so the grids
    // outlive the tables for a moment. Detaching them here keeps them from holding pointers to
    // freed tables.
    gridGroup->SetTable(nullptr);
    gridSubgroup->SetTable(nullptr);
}

// A form can be shown many times, for instance when its tab is switched, but the lists load by
// themselves only the first time.
void TfmAdmCmd::showEvent(QShowEvent* event)
{
    TChildForm::showEvent(event);
    if (FShown)
        return;
    // Set before loading, so that another show event arriving while Refresh is still running does
    // not start a second load.
    FShown = true;
    // Has to come before Refresh, which begins by saving the current widths; in the other order
    // the stored widths could be overwritten with the initial ones.
    loadLayouts();
    GuardedAction([this] { Refresh(); });
}

// The reason for a failed save is dropped: losing column widths is not worth interrupting the
// user.
void TfmAdmCmd::saveLayouts()
{
    QString reason;
    TFace::SaveStringWidth(*gridGroup, kGroupKey, reason);
    TFace::SaveStringWidth(*gridSubgroup, kSubgroupKey, reason);
}

// FGroupTable and FSubgroupTable hold the last server answers and are still null on the first call
// from showEvent.
void TfmAdmCmd::loadLayouts()
{
    TFace::LoadStringWidth(*gridGroup, kGroupKey, FGroupTable);
    TFace::LoadStringWidth(*gridSubgroup, kSubgroupKey, FSubgroupTable);
}

// An empty result means no restriction by passport, which is what the combo shows as "==ВСЕ==".
QStringList TfmAdmCmd::checkedPassports() const
{
    QStringList codes;
    for (int i = 0; i < cbPassports->List()->count(); ++i)
        if (cbPassports->List()->item(i)->checkState() == Qt::Checked)
            codes << cbPassports->List()->item(i)->data(Qt::UserRole).toString();
    return codes;
}

// Returns true only when the code was really found, ignoring case. The current row moves in the
// other cases too, unless the table is closed or empty.
bool TfmAdmCmd::selectRow(TMemTable& table, const QString& code)
{
    if (!table.Active() || table.IsEmpty())
        return false;
    // Nothing to return to (the first list): the list starts at its top.
    if (code.isEmpty()) {
        table.SetRecNo(0);
        return false;
    }
    const int f = table.FindField(QStringLiteral("code"));
    for (int r = 0; r < table.RecordCount(); ++r)
        if (f >= 0 && table.Cell(r, f).toString().compare(code, Qt::CaseInsensitive) == 0) {
            table.SetRecNo(r);
            return true;
        }
    // The remembered row is gone, or there is no "code" field, so the last row is taken: with 5
    // rows that is record 4.
    table.SetRecNo(table.RecordCount() - 1);
    return false;
}

// Gives an empty string when the table is closed or has no current row, so callers can use it at
// any time.
QString TfmAdmCmd::CurrentGroup(const char* field) const
{
    if (!FDatasetGroup->Active())
        return QString();
    return cell(*FDatasetGroup, FDatasetGroup->RecNo(), field);
}

// The row filter hides rows without moving the table's current record, so that record may belong
// to another group. A hidden row counts as no selection; otherwise editing or deleting could hit a
// subgroup the user does not see.
QString TfmAdmCmd::CurrentSubgroup(const char* field) const
{
    if (!FDataSetSubgroup->Active() || !gridSubgroup->RowShown(FDataSetSubgroup->RecNo()))
        return QString();
    return cell(*FDataSetSubgroup, FDataSetSubgroup->RecNo(), field);
}

QList<int> TfmAdmCmd::ShownSubgroups() const
{
    QList<int> rows;
    if (!FDataSetSubgroup->Active())
        return rows;
    for (int r : gridSubgroup->ShownRows())
        rows << r;
    return rows;
}

// Rebuilds the subgroup filter from the current group and the passport ticks. The lambda holds
// copies of the group code and field positions, so it goes stale after a reload or a change of
// group and must be set again.
void TfmAdmCmd::applyDetail()
{
    const QString group = CurrentGroup();
    const bool byPassports = !checkedPassports().isEmpty();
    TMemTable* sub = FDataSetSubgroup.get();
    const int groupField = sub->FindField(QStringLiteral("group"));
    const int passportsField = sub->FindField(QStringLiteral("passport_list"));
    gridSubgroup->SetRowFilter([sub, group, groupField, passportsField, byPassports](int row) {
        // With group "7" current, a row of group "8" is hidden. If passports are ticked, a row of
        // group "7" with a null passport_list is hidden as well. Which passports are in the list
        // is not compared here, since Refresh sends their codes to the server.
        if (groupField < 0 || sub->Cell(row, groupField).toString() != group)
            return false;
        return !byPassports || (passportsField >= 0 && !sub->IsNull(row, passportsField));
    });
    updateButtons();
}

// Until the first successful load the group table is closed, and the buttons keep the disabled
// state the constructor gave them.
void TfmAdmCmd::updateButtons()
{
    if (!FDatasetGroup->Active())
        return;
    const bool groups = !FDatasetGroup->IsEmpty();
    for (QPushButton* b : {btnClone, btnRename, btnDelete})
        b->setEnabled(groups);
    // Counts the rows left by the filter, not the whole table: a group without visible subgroups
    // disables the buttons even if other groups have some.
    const bool subgroups = !ShownSubgroups().isEmpty();
    for (QPushButton* b : {btnCloneSubgroup, btnDeleteSubgroup, btnEditSubgroup, btnAccess})
        b->setEnabled(subgroups);
    // A disabled grid opens no context menu either, so for an empty group btnAddSubgroup is the
    // way to create the first subgroup.
    gridSubgroup->setEnabled(subgroups);
}

// Everything that restores the user's place hangs on the order here: codes and widths are taken
// before the reload, and widths are put back after the columns were rebuilt and fitted.
bool TfmAdmCmd::Refresh()
{
    // Must be read before CopyTo replaces the rows. Either is empty on the first load, and the
    // subgroup also when its row is hidden.
    const QString group = CurrentGroup(), subgroup = CurrentSubgroup();
    saveLayouts();
    // The command filter is sent even when empty, while the passport key is added only when
    // something is ticked.
    IHybridArrayPtr params = Params({{QStringLiteral("cmd_info"), FFiltre}});
    const QStringList passports = checkedPassports();
    if (!passports.isEmpty())
        params->SetItems(QStringLiteral("passports_code"), passports.join(u','));
    IResultCMDPtr res;
    QString err;
    // Errors are collected in err and shown once at the end, after the widths and buttons have
    // been restored.
    bool ok = Send(QStringLiteral("Получение списка групп команд"), QStringLiteral("getlist_cmd_group"), kRightsScript,
                   params, 2, res, &err, false);
    IDataSetPtr groups, subgroups;
    // Each step runs only if the one before it succeeded, so err describes the first failure.
    if (ok)
        ok = res->GetTableByName(QStringLiteral("group"), groups, err)
             && res->GetTableByName(QStringLiteral("subgroup"), subgroups, err)
             && CopyTo(groups, *FDatasetGroup, nullptr, err) && CopyTo(subgroups, *FDataSetSubgroup, nullptr, err);
    if (ok) {
        // The answers are kept because loadLayouts needs them each time it applies the stored
        // widths.
        FGroupTable = groups;
        FSubgroupTable = subgroups;
        TFace::SetColumnsNames(*gridGroup, kGroupKey, groups);
        TFace::SetColumnsNames(*gridSubgroup, kSubgroupKey, subgroups);
        // A subgroup's group reads by the name the group list gives it; the cell keeps the code the filter reads.
        TCodeWords groupNames;
        for (int r = 0; r < FDatasetGroup->RecordCount(); ++r)
            groupNames.Add(cell(*FDatasetGroup, r, "code"), cell(*FDatasetGroup, r, "name"));
        codenames::ShowCodeWords(*gridSubgroup, QStringLiteral("group"), groupNames);
        // Widths the user set come back with the layout below; new columns fit their texts.
        gridGroup->FitColumnsToContents(300);
        gridSubgroup->FitColumnsToContents(300);
        selectRow(*FDatasetGroup, group);
        // Called directly as well as through currentChanged, so the filter is rebuilt even if the
        // current record number did not change.
        applyDetail();
        // The remembered subgroup among the rows shown; else the first of them.
        bool found = false;
        for (int r : ShownSubgroups())
            if (cell(*FDataSetSubgroup, r, "code").compare(subgroup, Qt::CaseInsensitive) == 0) {
                FDataSetSubgroup->SetRecNo(r);
                found = true;
                break;
            }
        // With nothing remembered the first visible row is taken; a remembered subgroup that is no
        // longer visible leads to the last one, as selectRow does for groups. For visible rows 4,
        // 6 and 9 that means 4 or 9.
        if (!found && !ShownSubgroups().isEmpty())
            FDataSetSubgroup->SetRecNo(subgroup.isEmpty() ? ShownSubgroups().constFirst() : ShownSubgroups().constLast());
        SetHotTrackBtn(false, btnShow);
        FWasShow = true;
    }
    // Runs after a failure too, so the widths saved at the start are applied again whatever
    // happened.
    loadLayouts();
    updateButtons();
    if (!ok)
        ShowError(err);
    return ok;
}

// The picker opens with the commands of the current filter, and cancelling leaves that filter
// untouched. Only the codes are used; the names and the description are dropped.
void TfmAdmCmd::FindCmdClick()
{
    if (!FDataSetListCMD->Active())
        return;
    QString codes = FFiltre, names, description;
    if (!EditListCMD(*FDataSetListCMD, codes, names, true, description, this))
        return;
    // Stored before Refresh, which reads the filter from this field.
    FFiltre = codes;
    Refresh();
    btnClearFilter->setEnabled(true);
}

void TfmAdmCmd::ClearFilterClick()
{
    FFiltre.clear();
    // Goes through the button so that the reload takes the same guarded path as a click by the
    // user. The filter has to be cleared first.
    btnShow->click();
    btnClearFilter->setEnabled(false);
}

void TfmAdmCmd::AddGroupClick()
{
    QString name;
    if (!GetValue(Msg("message506"), Msg("message507"), false, name))
        return;
    // The trimmed copy serves only this check, which turns away a name made of spaces; the name is
    // sent as typed.
    if (name.trimmed().isEmpty()) {
        RefuseMissing(nullptr, Msg("message506"));
        return;
    }
    // A group is told from the others by its name: one without a name is not created.
    if (name.trimmed().isEmpty()) {
        RefuseMissing(nullptr, Msg("message506"));
        return;
    }
    IResultCMDPtr res;
    if (!Send(QStringLiteral("Создание группы команд"), QStringLiteral("add_cmd_group"), kRightsScript,
              Params({{QStringLiteral("name"), name}}), 1, res))
        return;
    ShowInfo(res->GetResult_text());
    // Reloading returns to the group that was current before, so the new group is listed but not
    // selected.
    Refresh();
}

void TfmAdmCmd::RenameGroupClick()
{
    const QString current = CurrentGroup("name");
    QString name = current;
    // Cancelling puts the old name back and so ends in the "unchanged" branch below, with its
    // message and no command sent.
    if (!ui::messages().inputValue(Msg("message511"), Msg("message512"), name, this))
        name = current;
    // Case is ignored, so changing "Abc" to "abc" counts as no change.
    if (name.compare(current, Qt::CaseInsensitive) == 0) {
        ShowInfo(Msg("message513"));
        return;
    }
    if (name.trimmed().isEmpty()) {
        ShowError(Msg("message514"));
        return;
    }
    IResultCMDPtr res;
    if (!Send(QStringLiteral("Переименование группы команд"), QStringLiteral("rename_cmd_group"), kRightsScript,
              Params({{QStringLiteral("name"), name}, {QStringLiteral("group"), CurrentGroup()}}), 2, res))
        return;
    ShowInfo(res->GetResult_text());
    Refresh();
}

void TfmAdmCmd::DeleteGroupClick()
{
    bool force = false;
    {
        // The inner block destroys the dialog before the command is sent; only the force flag is
        // carried out of it.
        TfmDlgDelete dialog(this);
        dialog.lblQuestion->setText(Msg("message508"));
        dialog.chkForce->setText(Msg("message509"));
        if (ExecModal(dialog) != QDialog::Accepted)
            return;
        force = dialog.chkForce->isChecked();
    }
    IResultCMDPtr res;
    // The flag is sent in both cases, as "1" or "0", never left out.
    if (!Send(QStringLiteral("Удаление группы команд"), QStringLiteral("delete_cmd_group"), kRightsScript,
              Params({{QStringLiteral("group"), CurrentGroup()},
                      {QStringLiteral("forse"), force ? QStringLiteral("1") : QStringLiteral("0")}}),
              2, res))
        return;
    ShowInfo(res->GetResult_text());
    // Refresh looks for the code of the current row. From the first row it looks for that group
    // instead of the deleted one, unless the first row was the one deleted.
    FDatasetGroup->First();
    Refresh();
}

// Creates an empty group and then copies the subgroups into it one by one. Subgroups hidden by the
// passport filter are not copied.
void TfmAdmCmd::CloneGroupClick()
{
    QString name;
    if (!GetValue(Msg("message506"), Msg("message507"), false, name))
        return;
    // The rows to copy are fixed before anything is sent: the subgroups shown under the filters now.
    QStringList sources;
    for (int r : ShownSubgroups())
        sources << cell(*FDataSetSubgroup, r, "code");
    IResultCMDPtr res;
    if (!Send(QStringLiteral("Создание группы команд"), QStringLiteral("add_cmd_group"), kRightsScript,
              Params({{QStringLiteral("name"), name}}), 1, res))
        return;
    // The new group is listed even when it got no subgroups to copy.
    const QString code = res->GetAnswerValue(QStringLiteral("code"));
    // The copies need the new group's code from the answer. Each copy takes two commands, one to
    // read and one to add, so three subgroups mean six more; a copy that fails does not stop the
    // rest.
    if (!code.isEmpty())
        for (const QString& source : sources)
            AddSubroupDontShow(source, code);
    Refresh();
}

// Reads the source's parameters and sends them back as a new subgroup. Name, comment and commands
// are taken over unchanged, and only the group is replaced. The command codes go through the same
// entry text as in the editor.
bool TfmAdmCmd::AddSubroupDontShow(const QString& subgroup, const QString& targetGroup)
{
    IResultCMDPtr res;
    if (!Send(QStringLiteral("Получение параметров подгруппы команд"), QStringLiteral("getparams_cmd_subgroup"),
              kRightsScript, Params({{QStringLiteral("subgroup"), subgroup}}), 2, res))
        return false;
    IDataSetPtr table;
    if (!FirstAnswerTable(res, table))
        return false;
    IResultCMDPtr added;
    return Send(QStringLiteral("Настройка подгруппы команд"), QStringLiteral("add_cmd_subgroup"), kRightsScript,
                Params({{QStringLiteral("name"), res->GetAnswerValue(QStringLiteral("name"))},
                        {QStringLiteral("group"), targetGroup},
                        {QStringLiteral("commands"), entryCodes(commandEntries(table))},
                        {QStringLiteral("comment"), res->GetAnswerValue(QStringLiteral("comment"))}}),
                2, added);
}

// Returns true only after a successful save, which tells the callers to reload.
bool TfmAdmCmd::EditCMDSubGroup(TOperationType mode, const QString& subgroup)
{
    TfmAdmCmdSubgroup editor(mode, FDataSetListCMD.get(), subgroup, this);
    for (int r = 0; r < FDatasetGroup->RecordCount(); ++r)
        ComboAddItem(editor.cbGroup, cell(*FDatasetGroup, r, "name"), cell(*FDatasetGroup, r, "code"));
    // A default for a new subgroup. In edit mode LoadSubgroup then selects the group the server
    // reports, so this line has to come first.
    ComboSetValue(editor.cbGroup, CurrentGroup());
    // If the parameters cannot be read the editor is not shown, so the user cannot save a
    // half-filled form over the existing subgroup.
    if (mode == otEdit && !editor.LoadSubgroup())
        return false;
    return ExecModal(editor) == QDialog::Accepted;
}

void TfmAdmCmd::AddSubgroupClick()
{
    // The empty code is never sent, because the editor leaves out the "subgroup" key in add mode.
    if (EditCMDSubGroup(otAdd, QString()))
        Refresh();
}

void TfmAdmCmd::EditSubgroupClick()
{
    const QString code = CurrentSubgroup();
    if (!code.isEmpty() && EditCMDSubGroup(otEdit, code))
        Refresh();
}

void TfmAdmCmd::DeleteSubgroupClick()
{
    // The code is taken before the question is asked, so the deletion applies to the subgroup that
    // was current then.
    const QString code = CurrentSubgroup();
    if (code.isEmpty())
        return;
    if (ShowConfirm(QStringLiteral("Удалить подгруппу \"") + CurrentSubgroup("name") + QStringLiteral("\"?")) != 1)
        return;
    IResultCMDPtr res;
    if (!Send(QStringLiteral("Удаление подгруппы команд"), QStringLiteral("delete_cmd_subgroup"), kRightsScript,
              Params({{QStringLiteral("subgroup"), code}}), 2, res))
        return;
    ShowInfo(res->GetResult_text());
    // Moves to the first record of the whole table, which may belong to another group. If it is
    // hidden, CurrentSubgroup gives an empty code and Refresh selects the first visible subgroup
    // instead of searching for the deleted one.
    FDataSetSubgroup->First();
    Refresh();
}

void TfmAdmCmd::CloneSubgroupClick()
{
    const QString code = CurrentSubgroup();
    // The copy goes into the source's own group, under the same name.
    if (!code.isEmpty() && AddSubroupDontShow(code, CurrentSubgroup("group")))
        Refresh();
}

// Works in two steps: the passports that now have access are read and ticked in the picker, then
// the chosen set is sent as a whole. Cancelling the picker changes nothing on the server.
void TfmAdmCmd::AccessClick()
{
    const QString code = CurrentSubgroup();
    if (code.isEmpty())
        return;
    IResultCMDPtr res;
    if (!Send(QStringLiteral("Настройка прав доступа к подгруппам"), QStringLiteral("getparams_subgroup_access"),
              kRightsScript, Params({{QStringLiteral("subgroup_code"), code}}), 2, res))
        return;
    IDataSetPtr table;
    if (!FirstAnswerTable(res, table))
        return;
    QStringList checked;
    table->ResetRowCur();
    while (table->Next())
        checked << table->GetFieldByName(QStringLiteral("passport_code")).toString();
    QString picked;
    // The picker is built from the passports and groups loaded by the constructor, and is matched
    // to the current rights by comma-joined passport codes.
    if (!GetCheckedPassports(FTablePassports, FPassportGroups, checked.join(u','), true, picked, this))
        return;
    IResultCMDPtr set;
    if (Send(QStringLiteral("Настройка параметров прав на подгруппу команд"), QStringLiteral("setparams_subgroup_access"),
             kRightsScript, Params({{QStringLiteral("subgroup_code"), code}, {QStringLiteral("passports_code"), picked}}),
             2, set))
        btnShow->click();
}

/*
 * Shows the payment forms of the system in a filtered, coloured grid and sends the commands that
 * change them. Both constructors run build(), which creates the filters, buttons, menus and grid
 * hooks before the groups are loaded. A fetch asks BuildRequest for its parameters, which checks
 * the subdealer field and takes the values from FilterParams; AfterFill then brings the screen up
 * to date. The click handlers work on the current or marked rows, send a command or open another
 * window, and after a deletion or acceptance patch the local table instead of fetching the list
 * again. UpdateAccept has to run after a change of the current row or of its "accept" value,
 * because btnAcceptClick relies on the enabled state it leaves.
 */
#include "services/forms/MnTransactList.h"

#include "core/ThreadLog.h"
#include "core/dictionaries/LoadDB.h"
#include "core/dictionaries/LocalData.h"
#include "core/local/UserKey.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageService.h"
#include "services/forms/ControlTransact.h"
#include "services/forms/FormValidation.h"
#include "services/forms/MnTransactCurr.h"
#include "services/forms/TransactParams.h"
#include "shell/Pickers.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/CheckListCombo.h"
#include "shell/dialogs/CodeNames.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/lists/RowColors.h"
#include "shell/lists/TitleSortWait.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>

namespace {

using picklists::LangText;

// The list, the deletion and the acceptance all go to this one script; the command name tells them
// apart.
const QString kRegTransact = QStringLiteral("semtra/reg_transact.py");

// A missing dmApi or UserKey counts as a missing right, so callers can ask before the connection
// exists.
bool HasRight(int command)
{
    return dmApi && dmApi->UserKey && dmApi->UserKey->HasAccess(command);
}

} // namespace

TfmMnTransactList::TfmMnTransactList(QWidget* owner, QWidget* tabSheet) : TListScreen(owner, tabSheet)
{
    build();
}

TfmMnTransactList::TfmMnTransactList(QWidget* owner) : TListScreen(owner)
{
    build();
}

TfmMnTransactList::~TfmMnTransactList() = default;

// The opener is a function-local static, created on the first call and returned by reference.
// Assigning to the result therefore replaces the editor for every list in the process until it is
// assigned again.
TfmMnTransactList::TEditorOpener& TfmMnTransactList::EditorOpener()
{
    static TEditorOpener opener = [](const QString& code, TOperationType mode, QWidget* parent) {
        return GetFormData(code, mode, parent);
    };
    return opener;
}

// The match is exact and on the displayed text, not on the numeric codes the status filter sends.
// A status reworded by the server gives no colour here, and the colour hook in build() then falls
// back to its striped tint.
std::optional<QColor> TfmMnTransactList::StatusColor(const QString& statusText)
{
    if (statusText == QStringLiteral("Рабочий"))
        return QColor(196, 255, 196);
    if (statusText == QStringLiteral("Отказано"))
        return QColor(255, 151, 151);
    if (statusText == QStringLiteral("На рассмотрении"))
        return QColor(255, 255, 196);
    if (statusText == QStringLiteral("Системный"))
        return QColor(100, 150, 200);
    return std::nullopt;
}

// The order matters: buildFilters needs the grid, and UpdateAccept at the end dereferences the two
// accept actions that buildButtons creates.
void TfmMnTransactList::build()
{
    setObjectName(QStringLiteral("fmMnTransactList"));
    setWindowTitle(QStringLiteral("Формы"));
    SetGridKey(GridKeyName);
    SetRowKeyField(QStringLiteral("form"));
    btnShow->setDefault(true);
    buildFilters();
    buildButtons();

    // Stays hidden except while btnDeleteClick works through several marked rows.
    lblLoading = new QLabel(this);
    lblLoading->setObjectName(QStringLiteral("lblLoading"));
    lblLoading->hide();
    BottomArea()->addWidget(lblLoading);

    TGrid* grid = Grid();
    // The check column supplies the marks that btnDeleteClick reads to delete several forms at
    // once.
    grid->SetCheckColumnVisible(true);
    grid->SetSearchPanelVisible(true);
    SortTitlesWithWait(*grid);
    QTableView* view = grid->View();
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The grid keeps the hook, so the hook holds the view by a guarded pointer, which becomes null
    // when the view is destroyed, where a raw pointer would dangle.
    QPointer<QTableView> guard(view);
    grid->SetRowColorHook([guard](const TMemTable& table, int row, QColor& background, QColor& foreground) {
        const int status = table.FindField(QStringLiteral("status_text"));
        // Without a "status_text" column the colours stay as the grid passed them in.
        if (status < 0)
            return;
        // Rows of a status the list does not know keep the grid's alternate tint.
        QColor color = StatusColor(table.Cell(row, status).toString())
                           .value_or(row % 2 ? QColor(239, 239, 239) : QColor(Qt::white));
        // The current or a selected row gets a darker shade of its own colour, so its status can
        // still be told from the others.
        background = IsRowCurrentOrSelected(guard, row) ? DarkenRowColor(color) : color;
        // The backgrounds are fixed colours, so the text colour is fixed as well; a light text
        // from the user's palette could be unreadable on them.
        foreground = Qt::black;
    });
    InstallRowColorDelegate(*grid);
    connect(grid, &TGrid::currentRowChanged, this, &TfmMnTransactList::UpdateAccept);
    // Both objects are watched because Qt delivers key events to the view but mouse events to its
    // viewport.
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);

    LoadAfterRightCheck(this, [this] { loadGroups(); });
    // With no rows loaded yet this disables both accept actions, so neither can be chosen before
    // the first fetch.
    UpdateAccept();
}

// Each combo keeps the code to send as the data of its item, and "-1" stands for no restriction.
// FilterParams reads these codes, so an item added here needs no change there.
void TfmMnTransactList::buildFilters()
{
    QGridLayout* grid = FilterGrid();
    auto label = [this](const char* name, const QString& text) { return FilterControl<QLabel>(name, text); };
    auto combo = [this](const char* name, std::initializer_list<std::pair<const char*, const char*>> items) {
        auto* c = FilterControl<QComboBox>(name);
        for (const auto& [text, value] : items)
            ComboAddItem(c, QString::fromUtf8(text), QString::fromUtf8(value));
        // The first item is the one without restriction, so a new screen starts unfiltered.
        c->setCurrentIndex(0);
        return c;
    };

    cbStatus = combo("cbStatus", {{"==ВСЕ==", "-1"}, {"На рассмотрении", "1"}, {"Отказанные", "2"}, {"Рабочие", "3"}});
    cbGroup = FilterControl<TCheckListCombo>("cbGroup");
    cbGroup->SetEmptyText(QStringLiteral("==ВСЕ=="));
    // clbGroup is the list inside cbGroup, not a second control: the checks made in the drop-down
    // are what FilterParams counts through this pointer.
    clbGroup = cbGroup->List();
    clbGroup->setObjectName(QStringLiteral("clbGroup"));
    edtInfo = FilterControl<QLineEdit>("edtInfo");
    cbActive = combo("cbActive", {{"==ВСЕ==", "-1"}, {"Не активные", "0"}, {"Активные", "1"}});
    cbAccept = combo("cbAccept", {{"==ВСЕ==", "-1"}, {"Не акцептованные", "0"}, {"Акцептованные", "1"}});
    cbValidation = combo("cbValidation", {{"==ВСЕ==", "-1"}});
    // The words hold the code first and the text second, the reverse of what ComboAddItem takes.
    for (const TCodeWords::TItem& state : FormValidationWords().Items())
        ComboAddItem(cbValidation, state.second, state.first);
    // The list names the validation states as the filter does, and its two flags read as a yes or a no.
    codenames::ShowCodeWords(*Grid(), QStringLiteral("validation_status"), FormValidationWords());
    for (const char* flag : {"active", "accept"})
        codenames::ShowCodeWords(*Grid(), QLatin1String(flag), TCodeWords::YesNo());
    edtForm = FilterControl<QLineEdit>("edtForm");
    // Subdealers' user IDs, one or several picked, as digits.
    edtSubdealer = FilterControl<TAmountField>("edtSubdealer", QStringLiteral("Субдилер"), TAmountField::TKind::Code);
    // An empty field is acceptable: FilterParams then leaves out the subdealer parameters
    // altogether.
    edtSubdealer->SetOptional(true);
    edtSubdealer->SetList(true);
    btnSubdealer = FilterControl<QToolButton>("btnSubdealer");
    btnSubdealer->setText(QStringLiteral("..."));
    chkAllSubdealers = FilterControl<QCheckBox>("chkAllSubdealers", QStringLiteral("Все субдилеры"));

    grid->addWidget(label("lblStatus", QStringLiteral("Статус:")), 0, 0);
    grid->addWidget(cbStatus, 0, 1);
    grid->addWidget(label("lblGroup", QStringLiteral("Группа:")), 0, 2);
    grid->addWidget(cbGroup, 0, 3);
    grid->addWidget(label("lblInfo", QStringLiteral("Название или его часть:")), 0, 4);
    grid->addWidget(edtInfo, 0, 5);
    grid->addWidget(label("lblActive", QStringLiteral("Активность:")), 1, 0);
    grid->addWidget(cbActive, 1, 1);
    grid->addWidget(label("lblAccept", QStringLiteral("Акцепт:")), 1, 2);
    grid->addWidget(cbAccept, 1, 3);
    grid->addWidget(label("lblValidation", QStringLiteral("Статус валидации:")), 1, 4);
    grid->addWidget(cbValidation, 1, 5);
    grid->addWidget(label("lblForm", QStringLiteral("Код:")), 2, 0);
    grid->addWidget(edtForm, 2, 1);
    grid->addWidget(label("lblSubdealer", QStringLiteral("Субдилер:")), 2, 2);
    auto* sub = new QHBoxLayout;
    sub->addWidget(edtSubdealer, 1);
    sub->addWidget(btnSubdealer);
    grid->addLayout(sub, 2, 3);
    grid->addWidget(chkAllSubdealers, 2, 4, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 2);

    // The group list itself is watched, since the checks change there and not in the combo around
    // it. The subdealer controls are not in this set; btnSubdealerClick calls Refresh itself after
    // a pick.
    for (QWidget* w : std::initializer_list<QWidget*>{cbStatus, clbGroup, edtInfo, cbActive, cbAccept, cbValidation,
                                                      edtForm})
        WatchFilter(w);
    connect(btnSubdealer, &QToolButton::clicked, this, [this] { Guard([this] { btnSubdealerClick(); }); });
}

void TfmMnTransactList::buildButtons()
{
    // The button becomes a child of the screen, which owns it, and joins the button area in the
    // order of the calls.
    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setMinimumWidth(110);
        ButtonArea()->addWidget(b);
        return b;
    };
    btnAdd = button("btnAdd", QStringLiteral("Добавить"));
    btnClone = button("btnClone", QStringLiteral("Клонировать"));
    btnDelete = button("btnDelete", QStringLiteral("Удалить"));
    btnSettings = new QToolButton(this);
    btnSettings->setObjectName(QStringLiteral("btnSettings"));
    btnSettings->setText(QStringLiteral("Настроить"));
    btnSettings->setPopupMode(QToolButton::InstantPopup);
    btnSettings->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnSettings->setMinimumWidth(110);
    ButtonArea()->addWidget(btnSettings);

    // Takes the handler as a member pointer, so that the settings menu and the grid's context menu
    // can lead to the same method. Every call runs inside Guard, as the button clicks do.
    auto action = [this](QMenu* menu, const char* name, const QString& text, void (TfmMnTransactList::*handler)()) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, handler] { Guard([this, handler] { (this->*handler)(); }); });
        return a;
    };
    pmSettings = new QMenu(this);
    pmSettings->setObjectName(QStringLiteral("pmSettings"));
    miGeneral = action(pmSettings, "miGeneral", QStringLiteral("Общей информации"), &TfmMnTransactList::btnEditClick);
    miAccept = action(pmSettings, "miAccept", QStringLiteral("Акцепт формы"), &TfmMnTransactList::btnAcceptClick);
    miCurr = action(pmSettings, "miCurr", QStringLiteral("Курсов валют"), &TfmMnTransactList::miCurrClick);
    // The action is created and connected but hidden, so miCurrClick cannot be reached from the
    // menu.
    miCurr->setVisible(false);
    btnSettings->setMenu(pmSettings);

    pmGrid = new QMenu(this);
    pmGrid->setObjectName(QStringLiteral("pmGrid"));
    miGridAdd = action(pmGrid, "miGridAdd", QStringLiteral("Добавить"), &TfmMnTransactList::btnAddClick);
    miGridClone = action(pmGrid, "miGridClone", QStringLiteral("Клонировать"), &TfmMnTransactList::btnCloneClick);
    miGridDelete = action(pmGrid, "miGridDelete", QStringLiteral("Удалить"), &TfmMnTransactList::btnDeleteClick);
    // Repeats the settings menu inside the context menu with actions of its own. UpdateAccept must
    // therefore switch miAccept and miGridAccept together.
    QMenu* sub = pmGrid->addMenu(QStringLiteral("Настройка"));
    sub->setObjectName(QStringLiteral("pmGridSettings"));
    miGridGeneral = action(sub, "miGridGeneral", QStringLiteral("Общей информации"), &TfmMnTransactList::btnEditClick);
    miGridAccept = action(sub, "miGridAccept", QStringLiteral("Акцепт формы"), &TfmMnTransactList::btnAcceptClick);

    pmControl = new QMenu(this);
    pmControl->setObjectName(QStringLiteral("pmControl"));
    miControl = action(pmControl, "miControl", QStringLiteral("Контроль оператором"),
                       &TfmMnTransactList::miControlClick);

    connect(btnAdd, &QPushButton::clicked, this, [this] { Guard([this] { btnAddClick(); }); });
    connect(btnClone, &QPushButton::clicked, this, [this] { Guard([this] { btnCloneClick(); }); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { Guard([this] { btnDeleteClick(); }); });
}

// Without a connection, or when the load brings nothing, the list stays without checks and
// FilterParams sends "-1" for the group, so the screen still works.
void TfmMnTransactList::loadGroups()
{
    if (!dmApi || !dmApi->LoadDB)
        return;
    IResultCMDPtr answer;
    Quietly([&] { dmApi->LoadDB->LoadOperatorsGroup(clbGroup, answer); });
}

// Builds the parameters anew from the controls on each call. "admin" and "uid" appear only when
// subdealers are asked for, while the other parameters are present in every request.
IHybridArrayPtr TfmMnTransactList::FilterParams() const
{
    IHybridArrayPtr p = CreateHybridArray();
    // The check box wins over typed IDs: with it set, "uid" is "-1" whatever the field holds.
    if (chkAllSubdealers->isChecked()) {
        p->SetItems(QStringLiteral("admin"), QStringLiteral("1"));
        p->SetItems(QStringLiteral("uid"), QStringLiteral("-1"));
    } else if (!edtSubdealer->Wire().isEmpty()) {
        p->SetItems(QStringLiteral("admin"), QStringLiteral("1"));
        p->SetItems(QStringLiteral("uid"), edtSubdealer->Wire());
    }
    p->SetItems(QStringLiteral("info"), edtInfo->text());
    p->SetItems(QStringLiteral("accept"), ComboGetValue(cbAccept));
    p->SetItems(QStringLiteral("active"), ComboGetValue(cbActive));
    p->SetItems(QStringLiteral("validation_status"), ComboGetValue(cbValidation));
    p->SetItems(QStringLiteral("type_transact"), ComboGetValue(cbStatus));
    // A code made of spaces alone counts as empty and is sent as "-1".
    p->SetItems(QStringLiteral("form"), edtForm->text().trimmed().isEmpty() ? QStringLiteral("-1") : edtForm->text());
    // No group checked and every group checked both mean no restriction. With five groups, 0 or 5
    // checks send "-1", while 2 checks send the values of those two.
    const int checked = TFace::GetChkCount(*clbGroup);
    p->SetItems(QStringLiteral("group"), checked == 0 || checked == clbGroup->count()
                                             ? QStringLiteral("-1")
                                             : TFace::GetValChkComboBox(*clbGroup));
    return p;
}

// Take checks the subdealer field and refuses a bad entry, which stops here with false before
// anything is filled in. The value it returns is not used, since FilterParams reads the field
// again. With all subdealers chosen the field is not sent, so its content is not checked either.
bool TfmMnTransactList::BuildRequest(TListRequest& request)
{
    if (QString uids; !chkAllSubdealers->isChecked() && !edtSubdealer->Take(uids))
        return false;
    request.Title = QStringLiteral("Получение списка операторов");
    request.Cmd = QStringLiteral("getlist_transact");
    request.Script = kRegTransact;
    request.Params = FilterParams();
    request.Tries = 1;
    return true;
}

// A fill replaces the rows without a click or key press, so the accept state is worked out again
// for the row that is current now.
void TfmMnTransactList::AfterFill()
{
    InstallRowColorDelegate(*Grid());
    UpdateAccept();
}

// The states are set each time the menu is asked for, because rows may have come or gone since the
// last time. Adding needs no row and is left enabled.
QMenu* TfmMnTransactList::PopupMenu()
{
    const bool rows = HasRows();
    miGridClone->setEnabled(rows);
    miGridDelete->setEnabled(rows);
    miGridGeneral->setEnabled(rows);
    UpdateAccept();
    return pmGrid;
}

void TfmMnTransactList::RowDoubleClicked()
{
    btnEditClick();
}

// Only schedules UpdateAccept and never consumes the event: everything goes on to the base class,
// whose own filtering would be lost without the last call.
bool TfmMnTransactList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Grid()->View() || watched == Grid()->View()->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            // After the grid has handled the event, so the current row is the new one.
            QMetaObject::invokeMethod(this, &TfmMnTransactList::UpdateAccept, Qt::QueuedConnection);
            break;
        default:
            break;
        }
    }
    return TListScreen::eventFilter(watched, event);
}

// The comparison is with the text "0", so a missing or empty "accept" keeps the actions disabled.
// A form with "0" can be accepted by a user who has the right; once btnAcceptClick has written
// "1", the same row disables them.
void TfmMnTransactList::UpdateAccept()
{
    const bool on = HasRight(RightAccept) && HasRows() && CurrentValue(QStringLiteral("accept")) == QStringLiteral("0");
    miAccept->setEnabled(on);
    miGridAccept->setEnabled(on);
}

// An empty code together with otAdd means a form started from nothing.
void TfmMnTransactList::btnAddClick()
{
    EditorOpener()(QString(), otAdd, this);
}

// Cloning differs from adding only by the code it passes, and from editing only by the mode: otAdd
// with an existing code.
void TfmMnTransactList::btnCloneClick()
{
    if (!HasRows())
        return;
    EditorOpener()(CurrentValue(QStringLiteral("form")), otAdd, this);
}

// Also serves a double click on a row, which can come without the menu's enabled state, hence the
// check for rows here.
void TfmMnTransactList::btnEditClick()
{
    if (!HasRows())
        return;
    EditorOpener()(CurrentValue(QStringLiteral("form")), otEdit, this);
}

// Deletes on the server only; the caller removes the local row after true. On false the error box
// has been shown already and resultText is unchanged.
bool TfmMnTransactList::deleteForm(const QString& code, QString& resultText)
{
    IHybridArrayPtr p = CreateHybridArray();
    p->SetItems(QStringLiteral("form"), code);
    IResultCMDPtr res;
    QString err;
    if (!dmApi || !dmApi->SendCMDUI(QStringLiteral("Удаление формы транзакции"), QStringLiteral("del_transact"),
                                    kRegTransact, p, 1, 100, res, err)) {
        // Without dmApi no command ran and err is empty, so that case brings its own text.
        ShowError(dmApi ? err : QStringLiteral("CMD is empty"));
        return false;
    }
    resultText = res->GetResult_text();
    return true;
}

void TfmMnTransactList::btnDeleteClick()
{
    if (!HasRows())
        return;
    // Only an explicit yes goes on; any other answer leaves server and list as they are.
    if (ui::messages().ask(ui::MessageKind::Confirmation, LangText(QStringLiteral("del_payform")),
                           LangText(QStringLiteral("are_you_shure_del_payform")) + QStringLiteral("?"), this)
        != ui::Answer::Yes)
        return;
    TMemTable& table = *DataSet();
    const int form = table.FindField(QStringLiteral("form"));
    if (form < 0)
        return;
    if (table.MarkedCount() > 1) {
        lblLoading->setText(QStringLiteral("Удаляются записи"));
        lblLoading->show();
        // The codes of the deleted forms are collected first and their rows removed afterwards.
        // Removing a row inside the loop would shift the ones below: with rows 2 and 5 marked,
        // taking out row 2 moves the other to 4 and the index would miss it.
        QStringList removed;
        QString text;
        for (int row = 0; row < table.RecordCount(); ++row) {
            if (!table.IsMarked(row))
                continue;
            const QString code = Value(row, QStringLiteral("form"));
            if (deleteForm(code, text)) {
                // Only a deleted form loses its mark, so the forms the server refused stay marked
                // after the loop.
                table.SetMarked(row, false);
                removed << code;
            }
        }
        for (const QString& code : removed) {
            // The row is looked up again by its code, because each earlier removal may have moved
            // it.
            const int row = FindRow(QStringLiteral("form"), code);
            if (row >= 0) {
                table.SetRecNo(row);
                table.Delete();
            }
        }
        // An emptied table has no first row to go to.
        if (!table.IsEmpty())
            table.First();
        lblLoading->clear();
        lblLoading->hide();
    } else {
        QString text;
        // The row number is taken before the command and set again after it, so that Delete
        // removes the confirmed row even if the current row has moved meanwhile.
        const int row = table.RecNo();
        if (!deleteForm(CurrentValue(QStringLiteral("form")), text))
            return;
        table.SetRecNo(row);
        table.Delete();
        ShowInfo(text);
    }
    UpdateAccept();
}

void TfmMnTransactList::btnAcceptClick()
{
    // The enabled action stands for three conditions at once: the right, a current row and
    // "accept" equal to "0". As HasRight is false without dmApi, it also covers the pointer used
    // below.
    if (!HasRows() || !miAccept->isEnabled())
        return;
    IHybridArrayPtr p = CreateHybridArray();
    p->SetItems(QStringLiteral("form"), CurrentValue(QStringLiteral("form")));
    p->SetItems(QStringLiteral("status"), QStringLiteral("3"));
    IResultCMDPtr res;
    QString err;
    if (!dmApi->SendCMDUI(QStringLiteral("Установка статуса транзакции"), QStringLiteral("adm_setstatus_transact"),
                          kRegTransact, p, 1, 100, res, err)) {
        ShowError(err);
        return;
    }
    ShowInfo(res->GetResult_text());
    // The accepted state is written into the local row, so the grid shows it without a new fetch.
    // UpdateAccept then reads "1" and disables the actions, which prevents a second acceptance of
    // the same form.
    TMemTable& table = *DataSet();
    const int accept = table.FindField(QStringLiteral("accept"));
    if (accept >= 0) {
        table.Edit();
        table.SetValue(accept, QStringLiteral("1"));
        table.Post();
    }
    UpdateAccept();
}

// Cancelling the picker changes neither the field nor the list. After a pick the field is set
// before Refresh, because the request reads its IDs from there.
void TfmMnTransactList::btnSubdealerClick()
{
    QString ids;
    if (!pickers::GetSubdialers(ids, this))
        return;
    edtSubdealer->setText(ids);
    Refresh();
}

void TfmMnTransactList::miCurrClick()
{
    if (!HasRows())
        return;
    // The form's name is the grid's third column.
    const QString name = DataSet()->FieldCount() > 2 ? Value(DataSet()->RecNo(), DataSet()->Field(2).Name) : QString();
    // The code goes on as a number here, and a code that is not numeric becomes 0. The name is
    // found by position, so a change in the column order changes what is passed; with fewer than
    // three columns it is empty.
    ShowTransactCurr(CurrentValue(QStringLiteral("form")).toInt(), name, this);
}

void TfmMnTransactList::miControlClick()
{
    if (!HasRows())
        return;
    // The form's code is the grid's second column.
    const QString code = DataSet()->FieldCount() > 1 ? Value(DataSet()->RecNo(), DataSet()->Field(1).Name) : QString();
    // The column is found by position and its value passed on as text. With a single column the
    // code is empty.
    ShowControlTransact(code, this);
}

/*
 * Shows the older cash collection orders of ATMs as a filtered, coloured list with running totals,
 * and opens or prints the order chosen in it. Refresh turns the filter controls into wire fields,
 * sends them through the older command session and keeps the answer in FResShow. Painting, totals,
 * the current row and the print data all read that answer, on the rule that list item N stands for
 * table row N. Column widths belong to the answer on display, so they are saved before a new one
 * replaces it. The actions that need an order follow CurrentRow, and the list is refreshed after a
 * dialog reports a saved change.
 */
#include "network/incass/IncassOrderList.h"

#include "core/channel/SessionOlderCmd.h"
#include "core/dictionaries/LocalData.h"
#include "core/local/ConfigColor.h"
#include "core/service/GridFill.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "core/text/AmountInWords.h"
#include "core/text/DateText.h"
#include "core/text/TextUtils.h"
#include "network/incass/IncassOrderEdit.h"
#include "network/incass/IncassRests.h"
#include "platform/IniFile.h"
#include "platform/grid/GridLayout.h"
#include "shell/Named.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/lists/ListScreen.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// On the wire "-1" means no restriction. It is the value of the first status item, and ListFields
// also sends it for an unchecked box.
const QString kAll = QStringLiteral("-1");
// Has to equal the value LoadOrderAtms gives its refresh item, otherwise choosing that item would
// no longer reload the ATMs.
const QString kListRefreshAtms = QStringLiteral("-100");

// A number of an answer cell; a text that does not read counts 0.
Currency Floating(const QString& text)
{
    // The exception stops here so that one unreadable cell adds nothing instead of ending the
    // whole totals pass.
    try {
        return Currency::fromDouble(StrToFloating(text));
    } catch (const std::exception&) {
        return Currency();
    }
}

// Colours of one list row: the text colour and two background shades that alternate down the list.
struct TRowLook
{
    // Parity is that of the zero-based row, so the first visible row (row 0) takes Even and the
    // second takes Odd.
    quint32 Text, Odd, Even;
};

// Picks the row colours from the status code, compared as text. The groups differ from the
// below-40 test of OlderOrderTotals: "50" looks like "10" here but is not counted as waiting, and
// "15" is counted as waiting but has a look of its own.
TRowLook LookOf(const QString& status)
{
    if (status == QLatin1String("60") || status == QLatin1String("45"))
        return {0x00808080, 0x00DCDCDC, 0x00ECECEC};
    for (const char* s : {"10", "20", "30", "35", "50"})
        if (status == QLatin1String(s))
            return {0x00008080, 0x00DCFFFF, 0x00ECFFFF};
    if (status == QLatin1String("15"))
        return {0x000000FF, 0x00DCDCFF, 0x00ECECFF};
    // Every other status ends here, for instance "40" or an empty cell.
    return {0x00008000, 0x00DCFFDC, 0x00ECFFEC};
}

QLabel* Figure(QWidget* parent, const char* name)
{
    // Starts at "0" because the panel is visible before the first RecalcTotals fills it.
    auto* l = Named(new QLabel(QStringLiteral("0"), parent), name);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(110);
    return l;
}

} // namespace

// Adds up the table in one pass. The groups overlap: an out-of-turn row of 500 with status 10 and
// a plain row of 300 with status 50 give All 800, Out 500 and Wait 500. `selected` holds
// zero-based table rows; an index outside the table matches nothing.
TOlderOrderTotals OlderOrderTotals(const uCMD_::TResultFields* table, const QList<int>& selected)
{
    TOlderOrderTotals t;
    // Before the first answer there is no table, and the totals stay as constructed.
    if (!table)
        return t;
    t.Rows = table->RowCount;
    for (int row = 0; row < table->RowCount; ++row) {
        const Currency amount = Floating(table->GetFieldValue(QStringLiteral("full_amount"), row));
        // The count is taken from the "comment" column, which is text, so it goes through
        // DeleteSymbolInNumber before it is read as a number.
        const Currency count = Floating(DeleteSymbolInNumber(table->GetFieldValue(QStringLiteral("comment"), row)));
        t.AllAmount += amount;
        t.AllCount += count;
        if (table->GetFieldValue(QStringLiteral("special_loading"), row) == QLatin1String("1")) {
            t.OutAmount += amount;
            t.OutCount += count;
        }
        // Compared as a number: 35 still waits, 40 no longer does.
        if (StrToInteger(table->GetFieldValue(QStringLiteral("status"), row)) < 40) {
            t.WaitAmount += amount;
            t.WaitCount += count;
        }
        if (selected.contains(row)) {
            t.MarkedAmount += amount;
            t.MarkedCount += count;
            ++t.Marked;
        }
    }
    return t;
}

TfmIncassOrderList::TfmIncassOrderList(QWidget* owner, QWidget* tabSheet) : TChildForm(owner, tabSheet)
{
    build();
}

TfmIncassOrderList::TfmIncassOrderList(QWidget* owner) : TChildForm(owner)
{
    build();
}

// Defined here, where the headers of both dialogs are included, so that FEditor and FRests delete
// complete types.
TfmIncassOrderList::~TfmIncassOrderList() = default;

// Shared by both constructors. Widgets and actions come first, then the connections, then
// UpdateActions, which touches actions and buttons that must already exist; loading from the
// server is left to the end.
void TfmIncassOrderList::build()
{
    setObjectName(QStringLiteral("fmIncassOrderList"));
    setWindowTitle(QStringLiteral("Заявки на инкассацию"));

    // Statuses and ATMs come from the server: a long name is cut in the box rather than widening the screen (the
    // open list still shows it whole).
    cbStatus = Named(new QComboBox(this), "cbStatus");
    cbStatus->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbStatus->setMinimumContentsLength(20);
    btnRefreshStatus = Named(new QToolButton(this), "btnRefreshStatus");
    btnRefreshStatus->setText(QStringLiteral("..."));
    cbNumPoint = Named(new QComboBox(this), "cbNumPoint");
    cbNumPoint->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbNumPoint->setMinimumContentsLength(24);
    cbNumPoint->setMaxVisibleItems(60);
    btnRefreshAtms = Named(new QToolButton(this), "btnRefreshAtms");
    btnRefreshAtms->setText(QStringLiteral("..."));
    chkPeriod = Named(new QCheckBox(this), "chkPeriod");
    chkPeriod->setChecked(true);
    // Read once, so both ends of the period start on the same day even if midnight passes in
    // between.
    const QDate today = QDate::currentDate();
    dtpBegin = NewDateField(this, "dtpBegin", QStringLiteral("Период с"));
    dtpEnd = NewDateField(this, "dtpEnd", QStringLiteral("Период по"));
    for (TDateField* d : {dtpBegin, dtpEnd}) {
        d->setDate(today);
        d->setCalendarPopup(true);
    }
    chkNoArchive = Named(new QCheckBox(QStringLiteral("Не показывать архивные инкассации и замененные."), this),
                         "chkNoArchive");
    chkNoArchive->setChecked(true);
    chkNoCanceled = Named(new QCheckBox(QStringLiteral("Не показывать отмененные инкассации"), this), "chkNoCanceled");
    chkNoCanceled->setChecked(true);
    btnPrintOrder = Named(new QPushButton(QStringLiteral("Напечатать заявку"), this), "btnPrintOrder");
    btnPrintAct = Named(new QPushButton(QStringLiteral("Напечатать акт"), this), "btnPrintAct");
    btnRests = Named(new QPushButton(QStringLiteral("Инкассационные остатки"), this), "btnRests");
    btnRefresh = Named(new QPushButton(QStringLiteral("Обновить"), this), "btnRefresh");
    btnAdd = Named(new QPushButton(QStringLiteral("Добавить заявку"), this), "btnAdd");

    auto* filters = new QGridLayout;
    filters->addWidget(new QLabel(QStringLiteral("Статус:"), this), 0, 0);
    auto* status = new QHBoxLayout;
    status->addWidget(cbStatus, 1);
    status->addWidget(btnRefreshStatus);
    filters->addLayout(status, 0, 1);
    filters->addWidget(new QLabel(QStringLiteral("Банкомат:"), this), 1, 0);
    auto* atm = new QHBoxLayout;
    atm->addWidget(cbNumPoint, 1);
    atm->addWidget(btnRefreshAtms);
    filters->addLayout(atm, 1, 1);
    auto* period = new QHBoxLayout;
    period->addWidget(chkPeriod);
    period->addWidget(new QLabel(QStringLiteral("с"), this));
    period->addWidget(dtpBegin);
    period->addWidget(new QLabel(QStringLiteral("по"), this));
    period->addWidget(dtpEnd);
    period->addStretch();
    filters->addLayout(period, 0, 2);
    auto* boxes = new QVBoxLayout;
    boxes->addWidget(chkNoArchive);
    boxes->addWidget(chkNoCanceled);
    filters->addLayout(boxes, 1, 2);
    // The filters stay at the top of the taller column of buttons.
    filters->setRowStretch(2, 1);
    // One column of buttons beside the filters: in rows side by side they made the screen wider than a small display.
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(4);
    for (QPushButton* b : {btnRefresh, btnPrintOrder, btnPrintAct, btnAdd, btnRests})
        buttons->addWidget(b);
    auto* top = new QHBoxLayout;
    top->addLayout(filters, 1);
    top->addLayout(buttons);

    lvList = Named(new QTreeWidget(this), "lvList");
    lvList->setRootIsDecorated(false);
    lvList->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvList->setContextMenuPolicy(Qt::CustomContextMenu);
    // Mouse events of an item view arrive at its viewport, so a filter on lvList itself would miss
    // the releases that eventFilter waits for.
    lvList->viewport()->installEventFilter(this);

    auto* panel = Named(new QWidget(this), "pnlTotals");
    auto* totals = new QGridLayout(panel);
    const auto heading = [panel](const QString& text) {
        auto* l = new QLabel(text, panel);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    totals->addWidget(heading(QStringLiteral("СВОДНЫЕ ДАННЫЕ ПО ЗАЯВКАМ")), 0, 0, 1, 3);
    lblWaitAmount = Figure(panel, "lblWaitAmount");
    lblWaitCount = Figure(panel, "lblWaitCount");
    lblMarkedAmount = Figure(panel, "lblMarkedAmount");
    lblMarkedCount = Figure(panel, "lblMarkedCount");
    lblOutAmount = Figure(panel, "lblOutAmount");
    lblOutCount = Figure(panel, "lblOutCount");
    lblAllAmount = Figure(panel, "lblAllAmount");
    lblAllCount = Figure(panel, "lblAllCount");
    // Each line pairs an amount with its count. The captions are narrow UTF-8 literals, hence
    // fromUtf8 below.
    const std::pair<const char*, std::pair<QLabel*, QLabel*>> lines[] = {
        {"Сумма (Ожидает загрузки):", {lblWaitAmount, lblWaitCount}},
        {"Сумма (Отмеченных):", {lblMarkedAmount, lblMarkedCount}},
        {"Сумма (Загрузка вне очереди):", {lblOutAmount, lblOutCount}},
        {"Сумма (Всех):", {lblAllAmount, lblAllCount}}};
    int r = 1;
    for (const auto& [caption, figures] : lines) {
        totals->addWidget(new QLabel(QString::fromUtf8(caption), panel), r, 0);
        totals->addWidget(figures.first, r, 1);
        totals->addWidget(figures.second, r, 2);
        ++r;
    }
    // r goes on from the four lines above: this heading takes row 5, the two list figures rows 6
    // and 7, and the stretch row 8, which keeps everything pushed to the top.
    totals->addWidget(heading(QStringLiteral("СВОДНЫЕ ДАННЫЕ ПО СПИСКУ")), r++, 0, 1, 3);
    lblListRows = Figure(panel, "lblListRows");
    lblListMarked = Figure(panel, "lblListMarked");
    totals->addWidget(new QLabel(QStringLiteral("Всего в списке:"), panel), r, 0);
    totals->addWidget(lblListRows, r++, 1);
    totals->addWidget(new QLabel(QStringLiteral("Всего отмечено:"), panel), r, 0);
    totals->addWidget(lblListMarked, r++, 1);
    totals->setRowStretch(r, 1);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(lvList);
    split->addWidget(panel);
    // Extra width goes to the list; the totals panel keeps its own.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);

    // Makes a named action whose handler runs through GuardedAction. `run` is captured by value
    // because the connection outlives this call.
    const auto action = [this](const char* name, const QString& text, const std::function<void()>& run) {
        auto* a = Named(new QAction(text, this), name);
        connect(a, &QAction::triggered, this, [run] { GuardedAction(run); });
        return a;
    };
    miRefresh = action("miRefresh", QStringLiteral("Обновить"), [this] { Refresh(); });
    miAdd = action("miAdd", QStringLiteral("Добавить заявку"), [this] { AddClick(); });
    miEdit = action("miEdit", QStringLiteral("Редактировать"), [this] { EditClick(); });
    miRests = action("miRests", QStringLiteral("Инкассационные остатки"), [this] { RestsClick(); });
    miPrintOrder = action("miPrintOrder", QStringLiteral("Напечатать заявку"), [this] { PrintClick(false); });
    miPrintAct = action("miPrintAct", QStringLiteral("Напечатать акт"), [this] { PrintClick(true); });
    pmList = Named(new QMenu(this), "pmList");
    pmList->addAction(miRefresh);
    pmList->addSeparator();
    pmList->addAction(miAdd);
    pmList->addAction(miEdit);
    pmList->addAction(miRests);
    pmList->addSeparator();
    pmList->addAction(miPrintOrder);
    pmList->addAction(miPrintAct);
    miOutOfTurn = Named(new QAction(this), "miOutOfTurn");
    miOutOfTurn->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F12));
    // The shortcut works while the focus is on this screen or one of its children, so other open
    // screens do not react to it.
    miOutOfTurn->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // miOutOfTurn is in no menu, so it has to be added to the widget itself for its shortcut to be
    // active.
    addAction(miOutOfTurn);
    connect(miOutOfTurn, &QAction::triggered, this, [this] { ToggleOutOfTurn(); });

    // The position comes in viewport coordinates, so it is the viewport, not the list, that maps
    // it to the screen.
    connect(lvList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmList->popup(lvList->viewport()->mapToGlobal(pos)); });
    connect(lvList, &QTreeWidget::itemDoubleClicked, this, [this] { GuardedAction([this] { EditClick(); }); });
    connect(lvList, &QTreeWidget::currentItemChanged, this, [this] { UpdateActions(); });
    // The buttons trigger the menu actions instead of calling the methods, so both ways share one
    // handler, and a disabled action does nothing whichever way it is reached.
    connect(btnRefresh, &QPushButton::clicked, miRefresh, &QAction::trigger);
    connect(btnAdd, &QPushButton::clicked, miAdd, &QAction::trigger);
    connect(btnRests, &QPushButton::clicked, miRests, &QAction::trigger);
    connect(btnPrintOrder, &QPushButton::clicked, miPrintOrder, &QAction::trigger);
    connect(btnPrintAct, &QPushButton::clicked, miPrintAct, &QAction::trigger);
    connect(btnRefreshStatus, &QToolButton::clicked, this, [this] { GuardedAction([this] { LoadStatuses(); }); });
    connect(btnRefreshAtms, &QToolButton::clicked, this, [this] { GuardedAction([this] { LoadAtms(); }); });
    // `activated` comes only from a choice by the user, so the refill inside LoadAtms, which
    // selects the first item, does not set this handler off again.
    connect(cbNumPoint, &QComboBox::activated, this, [this](int index) {
        if (cbNumPoint->itemData(index).toString() == kListRefreshAtms)
            GuardedAction([this] { LoadAtms(); });
    });
    connect(chkPeriod, &QCheckBox::toggled, this, [this](bool on) {
        dtpBegin->setEnabled(on);
        dtpEnd->setEnabled(on);
    });

    UpdateActions();
    if (dmApi)
        dmApi->SetFormLang(this);
    // The order matters: ListFields reads both combo boxes, so they are filled before the first
    // Refresh. Each step has its own GuardedAction.
    LoadAfterRightCheck(this, [this] {
        GuardedAction([this] { LoadStatuses(); });
        GuardedAction([this] { LoadAtms(); });
        GuardedAction([this] { Refresh(); });
    });
}

void TfmIncassOrderList::LoadStatuses()
{
    // Fetched before the box is cleared, so an exception from the request leaves the old choices
    // in place.
    const incass::TIncassStatuses statuses = incass::LoadIncassStatusesOlder();
    const QSignalBlocker block(cbStatus);
    cbStatus->clear();
    ComboAddItem(cbStatus, QStringLiteral("==ВСЕ СТАТУСЫ=="), kAll);
    for (const incass::TIncassStatus& s : statuses)
        ComboAddItem(cbStatus, s.Name, s.Code);
    // Refilling drops the earlier choice: the filter goes back to all statuses.
    cbStatus->setCurrentIndex(0);
}

void TfmIncassOrderList::LoadAtms()
{
    incass::LoadOrderAtms(cbNumPoint);
}

// Builds the filter of the list request from the controls. The dates are left out altogether when
// the period is off, while the other fields are always sent.
uCMD_::TFormFields TfmIncassOrderList::ListFields() const
{
    uCMD_::TFormFields fields;
    fields.AddFormField(QStringLiteral("status"), ComboGetValue(cbStatus));
    if (chkPeriod->isChecked()) {
        fields.AddFormField(QStringLiteral("date_start"), WireDate(dtpBegin->date()));
        fields.AddFormField(QStringLiteral("date_end"), WireDate(dtpEnd->date()));
    }
    // A checked box sends "60" here, not the "1" of the next field; unchecked, both send "-1".
    fields.AddFormField(QStringLiteral("no_archive"), chkNoArchive->isChecked() ? QStringLiteral("60") : kAll);
    fields.AddFormField(QStringLiteral("no_canceled"), chkNoCanceled->isChecked() ? QStringLiteral("1") : kAll);
    fields.AddFormField(QStringLiteral("num_point"), ComboGetValue(cbNumPoint));
    return fields;
}

// Stores the widths under the columns of the answer now on display. It does nothing until a first
// answer has been shown, as there are no columns worth keeping yet.
void TfmIncassOrderList::SaveWidths()
{
    if (FWasShow && FResShow)
        GridFill::SaveColumnWidth(lvList, FResShow.get(), QString(),
                                  FResShow->GetAnswerValue(QStringLiteral("only_fields")), GridKeyName);
}

// Asks for the list with the current filters and redraws it. A refused date or a null answer
// returns early, and the rows already shown stay.
void TfmIncassOrderList::Refresh()
{
    // Take is tried on the end date only if the begin date passed, so at most one field refuses at
    // a time.
    if (chkPeriod->isChecked() && (!dtpBegin->Take() || !dtpEnd->Take()))
        return;
    // Must come before FResShow is replaced, because the widths are saved against the fields of
    // the old answer.
    SaveWidths();
    uCMD_::TResultCMDPtr answer = SessionOlderCmd().SendCMD(ListFields(), QStringLiteral("getlist_incass_bankomat_orders"), false);
    if (!answer)
        return;
    FResShow = std::move(answer);
    // The same "only_fields" value and GridKeyName go into SaveWidths; they have to agree, or
    // widths would be stored for one set of columns and looked up for another.
    GridFill::ShowResInListView(lvList, FResShow.get(), GridKeyName, QString(), true,
                                FResShow->GetAnswerValue(QStringLiteral("only_fields")));
    // Fitting and painting work on the columns and items that were just created, so both follow
    // the fill.
    FitUnstoredWidths();
    FWasShow = true;
    PaintRows();
    UpdateActions();
    // Comes last: an answer with an error code is still shown, and the message box opens over the
    // finished list.
    if (FResShow->result != 0)
        ShowError(FResShow->result_text);
}

void TfmIncassOrderList::FitUnstoredWidths()
{
    // Until the user stored widths, the columns fit their titles and texts instead of one width for all.
    if (!dmApi)
        return;
    // A width found in this settings file belongs to the user and is left alone; the others are
    // fitted on each refresh.
    const TIniFile ini(TGridLayout(dmApi->PathSettings).FieldsFile());
    for (int n = 0; n < lvList->columnCount(); ++n)
        if (!ini.ValueExists(GridKeyName, QStringLiteral("Column.%1.Width").arg(n))) {
            lvList->resizeColumnToContents(n);
            // Adds 8 to the fitted width and keeps the result within 40 to 260: 20 becomes 40, 100
            // becomes 108 and 300 becomes 260.
            lvList->setColumnWidth(n, qBound(40, lvList->columnWidth(n) + 8, 260));
        }
}

// Colours the rows in place from the answer. It stops at the shorter of list and table, so neither
// is read past its end.
void TfmIncassOrderList::PaintRows()
{
    const uCMD_::TResultFields* table = FResShow ? FResShow->Table.get() : nullptr;
    if (!table)
        return;
    for (int row = 0; row < lvList->topLevelItemCount() && row < table->RowCount; ++row) {
        QTreeWidgetItem* item = lvList->topLevelItem(row);
        const TRowLook look = LookOf(table->GetFieldValue(QStringLiteral("status"), row));
        const bool bold = FShowOutOfTurn
                          && table->GetFieldValue(QStringLiteral("special_loading"), row) == QLatin1String("1");
        // Starts from the list's own font each time, so a row loses its bold again when the
        // marking is switched off.
        QFont font = lvList->font();
        font.setBold(bold);
        for (int c = 0; c < item->columnCount(); ++c) {
            item->setForeground(c, ColorToQColor(look.Text));
            item->setBackground(c, ColorToQColor(row % 2 ? look.Odd : look.Even));
            item->setFont(c, font);
        }
    }
}

// Only repaints from the answer already held; nothing is requested from the server.
void TfmIncassOrderList::ToggleOutOfTurn()
{
    FShowOutOfTurn = !FShowOutOfTurn;
    PaintRows();
}

// Table row of the current item, or -1 when there is none. The item must also be selected: a
// Ctrl+click can deselect a row that stays current, and such a row must not be edited or printed.
int TfmIncassOrderList::CurrentRow() const
{
    QTreeWidgetItem* item = lvList->currentItem();
    const int row = item ? lvList->indexOfTopLevelItem(item) : -1;
    if (!FResShow || !FResShow->Table || row < 0 || row >= FResShow->Table->RowCount || !item->isSelected())
        return -1;
    return row;
}

// Gives an empty string both for no row and for an empty cell, so callers that must tell them
// apart check CurrentRow.
QString TfmIncassOrderList::CurrentValue(const QString& field) const
{
    const int row = CurrentRow();
    return row < 0 ? QString() : FResShow->Table->GetFieldValue(field, row);
}

// Refreshing and adding need no row and stay enabled. The buttons are set apart from the actions
// because they are joined only by the clicked signal, which carries no enabled state.
void TfmIncassOrderList::UpdateActions()
{
    const bool on = CurrentRow() >= 0;
    for (QAction* a : {miEdit, miRests, miPrintOrder, miPrintAct})
        a->setEnabled(on);
    for (QPushButton* b : {btnRests, btnPrintOrder, btnPrintAct})
        b->setEnabled(on);
}

void TfmIncassOrderList::RecalcTotals()
{
    QList<int> selected;
    for (QTreeWidgetItem* item : lvList->selectedItems())
        selected.append(lvList->indexOfTopLevelItem(item));
    FTotals = OlderOrderTotals(FResShow ? FResShow->Table.get() : nullptr, selected);
    // Replaces the number counted in the table pass, so the figure is what the list shows as
    // selected even when there is no table.
    FTotals.Marked = int(selected.size());
    ShowTotals();
    // Needed besides currentItemChanged, because a click can change the selection while the
    // current item stays the same.
    UpdateActions();
}

void TfmIncassOrderList::ShowTotals()
{
    // The counts are Currency values too, so they share the format of the amounts; only the row
    // numbers below are plain integers.
    const auto money = [](QLabel* l, Currency value) { l->setText(incass::FormatMoneyTotal(value)); };
    money(lblWaitAmount, FTotals.WaitAmount);
    money(lblWaitCount, FTotals.WaitCount);
    money(lblMarkedAmount, FTotals.MarkedAmount);
    money(lblMarkedCount, FTotals.MarkedCount);
    money(lblOutAmount, FTotals.OutAmount);
    money(lblOutCount, FTotals.OutCount);
    money(lblAllAmount, FTotals.AllAmount);
    money(lblAllCount, FTotals.AllCount);
    lblListRows->setText(incass::PatternWhole(FTotals.Rows));
    lblListMarked->setText(incass::PatternWhole(FTotals.Marked));
}

bool TfmIncassOrderList::eventFilter(QObject* watched, QEvent* event)
{
    // The totals follow every click on the list, after the selection it makes.
    if (watched == lvList->viewport() && event->type() == QEvent::MouseButtonRelease)
        QMetaObject::invokeMethod(this, [this] { RecalcTotals(); }, Qt::QueuedConnection);
    return TChildForm::eventFilter(watched, event);
}

void TfmIncassOrderList::mousePressEvent(QMouseEvent* event)
{
    // A click on the screen's own background switches the out-of-turn marking.
    ToggleOutOfTurn();
    TChildForm::mousePressEvent(event);
}

void TfmIncassOrderList::closeEvent(QCloseEvent* event)
{
    // Refresh saves the widths only before it replaces an answer, so those set since the last
    // refresh are saved here.
    SaveWidths();
    TChildForm::closeEvent(event);
}

void TfmIncassOrderList::AddClick()
{
    // A fresh dialog for each new order, so an editor kept by EditClick is not disturbed.
    TfrmIncassOrder editor(this);
    if (editor.Execute(true))
        Refresh();
}

void TfmIncassOrderList::EditClick()
{
    const QString code = CurrentValue(QStringLiteral("code"));
    if (CurrentRow() < 0)
        return;
    // Created on first use and kept for later edits. It has this form as parent as well, but the
    // member is destroyed before the base class deletes its children, so it is deleted once.
    if (!FEditor)
        FEditor = std::make_unique<TfrmIncassOrder>(this);
    // The editor opens only if the order loaded, and the list is read again only if it was saved.
    if (FEditor->LoadOrderParams(code) && FEditor->Execute(false))
        Refresh();
}

void TfmIncassOrderList::RestsClick()
{
    if (CurrentRow() < 0)
        return;
    if (!FRests)
        FRests = std::make_unique<TfrmIncassRest>(this);
    const QString code = CurrentValue(QStringLiteral("code"));
    // The order's number, date and ATM are handed over before LoadOrderParams and Execute, since
    // the dialog is reused and would otherwise still hold those of the previous order.
    FRests->OrderNumber = code;
    FRests->DateOrderStr = CurrentValue(QStringLiteral("date_order"));
    FRests->NumPoint = CurrentValue(QStringLiteral("num_point"));
    if (FRests->LoadOrderParams(code) && FRests->Execute())
        Refresh();
}

// Requests the chosen order and builds two report data sets, cassettes and cards. OrderNumber,
// FMoneys and FCards are overwritten on the way, so they hold the order printed last.
QList<TReportDataSourcePtr> TfmIncassOrderList::PrintSources()
{
    OrderNumber = CurrentValue(QStringLiteral("code"));
    // Both lists are members that outlive a print; without clearing, the rows of the previous
    // order would be printed again.
    FMoneys.clear();
    FCards.clear();
    uCMD_::TResultCMDPtr answer = SessionOlderCmd().SendCMD({{QStringLiteral("order"), OrderNumber}},
                                                            QStringLiteral("getparams_incass_bankomat_order"));
    uCMD_::TResultFields* cassettes = answer->GetNamedTable(QStringLiteral("cassetes"), true);
    uCMD_::TResultFields* cards = answer->GetNamedTable(QStringLiteral("cards"), true);
    for (int row = 0; row < cassettes->RowCount; ++row) {
        const auto cell = [&](const char* name) { return cassettes->GetFieldValue(QLatin1String(name), row); };
        incass::RMoneyData m;
        m.SetID(cell("cassete_id"));
        m.Nominal = StrToInteger(cell("nominal"));
        m.Count = StrToInteger(cell("count"));
        m.CountDevice = StrToInteger(cell("count_device"));
        m.CountFact = StrToInteger(cell("count_fact"));
        FMoneys.append(m);
    }
    for (int row = 0; row < cards->RowCount; ++row) {
        incass::RCardData c;
        c.SetNumber(cards->GetFieldValue(QStringLiteral("card_number"), row));
        FCards.append(c);
    }

    const QList<QPair<QString, QVariant>> common = PrintVariables();
    // The order of columns is the order in which the row values are appended below: five cassette
    // columns, then the common variables. Change both together.
    QStringList columns{"mSlotNumber", "mCasseteID", "mNominal", "mCount", "mNominalSum"};
    for (const auto& [name, value] : common)
        columns << name;
    auto set = std::make_shared<TReportDataSource>(QStringLiteral("frxUserDataSet"), columns);
    for (int i = 0; i < FMoneys.size(); ++i) {
        const incass::RMoneyData& m = FMoneys.at(i);
        // Slots are numbered from 1. The nominal is widened to 64 bits before multiplying, as 5000
        // by 500000 is 2500000000 and passes the 32-bit limit. A nominal of 1000 with a count of
        // 2500 prints "2 500 000=".
        QVariantList row{i + 1, m.ID, m.Nominal, m.Count,
                         incass::PatternWhole(qint64(m.Nominal) * m.Count) + QLatin1Char('=')};
        // The common values are repeated in each cassette row, so the template can take them from
        // the same data set.
        for (const auto& [name, value] : common)
            row << value;
        set->AppendRow(row);
    }
    auto cardSet = std::make_shared<TReportDataSource>(QStringLiteral("frxUserDataSetCard"),
                                                       QStringList{"mCardPos", "mCardNumber"});
    for (int i = 0; i < FCards.size(); ++i)
        cardSet->AppendRow({i + 1, FCards.at(i).Number});
    return {set, cardSet};
}

// Header values of the printed form. Most come from the current list row, so that row must stay
// chosen until printing has read them.
QList<QPair<QString, QVariant>> TfmIncassOrderList::PrintVariables() const
{
    // Only the first ten characters are parsed, which drops a time of day that may follow the
    // date.
    const QDate day = QDate::fromString(CurrentValue(QStringLiteral("date_order")).left(10), QStringLiteral("yyyy-MM-dd"));
    const double sum = Floating(CurrentValue(QStringLiteral("full_amount"))).toDouble();
    // These values belong to the list answer as a whole, not to a row, so they are the same for
    // all its orders.
    const auto named = [this](const char* name) {
        return FResShow ? FResShow->GetAnswerValue(QLatin1String(name)) : QString();
    };
    // mSumma is rounded to a whole number, so 1500.5 becomes "1 501"; mCurciveSumma is made from
    // the sum as read.
    return {{QStringLiteral("mOrderNumber"), CurrentValue(QStringLiteral("code"))},
            {QStringLiteral("mCurDate"), FormatDate(day)},
            {QStringLiteral("mNumPoint"), CurrentValue(QStringLiteral("num_point"))},
            {QStringLiteral("mAddress"), CurrentValue(QStringLiteral("address"))},
            {QStringLiteral("mSumma"), incass::PatternWhole(qRound64(sum))},
            {QStringLiteral("mCurciveSumma"), RealToRouble(sum)},
            {QStringLiteral("mPost"), named("post")},
            {QStringLiteral("mHuman"), named("human")}};
}

// Prints the chosen order through one of two templates, the act or the loading order; both get the
// same data sets and variables.
void TfmIncassOrderList::PrintClick(bool act)
{
    // Checked before PrintSources, which would otherwise ask the server for an order with an empty
    // number.
    if (CurrentRow() < 0)
        return;
    const QList<TReportDataSourcePtr> sources = PrintSources();
    TListScreen::ShowTemplateReport(act ? QStringLiteral("IncassActOrder.fr3") : QStringLiteral("IncassLoadOrder.fr3"),
                                    sources, PrintVariables(), QStringLiteral("Файл шаблона не найден: "));
}

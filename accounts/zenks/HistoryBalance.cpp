/*
 * Shows the day-by-day balance history of one account and, below it, the entries behind those
 * days. BuildRequest describes the request for the upper list; AfterFill then totals the answer
 * and installs the delegate that marks days by DayVerdict. LoadEntries gathers entries for one day
 * or the whole period into FDataSetEntries, BuildTabs adds the day tabs, and ApplyEntriesFilter
 * shows the current tab's entries and recounts their footer. The tab caption is the key of a day,
 * so captions must keep one date format. Entering another complete account number empties both
 * lists.
 */
#include "accounts/zenks/HistoryBalance.h"

#include "core/answers/GridTableCopy.h"
#include "core/local/ConfigColor.h"
#include "core/local/ConfigKRV.h"
#include "shell/dialogs/DateField.h"
#include "shell/lists/DateFilter.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "platform/IniFile.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridLayout.h"
#include "platform/ui/MessageService.h"
#include "shell/Openers.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/export/GridExportSource.h"
#include "shell/lists/RowColors.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QStyleOptionTab>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kScript = QStringLiteral("semtra/statistics.py");
const QString kDaysKey = QStringLiteral("get_chart_user_turnover");
const QString kEntriesKey = QStringLiteral("getlist_finoperation_entry");
const QString kNoAccount = QStringLiteral("Введите номер счета.");
const QString kTotal = QStringLiteral("ИТОГО:");
const QString kShortDate = QStringLiteral("dd.MM.yyyy");
const QString kMysqlDate = QStringLiteral("yyyy-MM-dd");

// Maps an entry's "done_code" to a row colour: 1 is green, 0 yellow, -1, -2 and 2 red, 3 and -3
// gray. Other codes, and text that is not a whole number (an empty cell included), stay white. The
// literal colours stand in when no configuration is loaded.
QColor DoneColor(const QVariant& done)
{
    bool ok = false;
    const qlonglong code = done.toString().trimmed().toLongLong(&ok);
    const TColors* colors = dmApi && dmApi->ConfigKRV ? dmApi->ConfigKRV->Color.get() : nullptr;
    if (ok) {
        switch (code) {
        case 1:
            return ColorToQColor(colors ? colors->ClrGreen() : 0x00C4FFC4);
        case 0:
            return ColorToQColor(colors ? colors->ClrYellow() : 0x00C4FFFF);
        case -1:
        case -2:
        case 2:
            return ColorToQColor(colors ? colors->ClrRed() : 0x009797FF);
        case 3:
        case -3:
            return ColorToQColor(TColors::ClrGray);
        default:
            break;
        }
    }
    return QColor(Qt::white);
}

// The day check's mark drawn over the "balance_ending" cell, 2 pixels from its left edge.
class TDayCheckDelegate : public QStyledItemDelegate
{
public:
    TDayCheckDelegate(TfmHistoryBalance* screen, QObject* parent) : QStyledItemDelegate(parent), FScreen(screen) {}

    // The ordinary cell is painted first and the mark goes over it. Only dvVerifi gives the green
    // tick; every other verdict, dvNone included, gives the red cross.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        TFace::DrawDataCell(*painter, option, index);
        if (!FScreen)
            return;
        const bool verified = FScreen->DayVerdict(index.row()) == history::TDrawVerification::dvVerifi;
        // Centres the 14-pixel mark vertically: in a row 24 pixels high it starts 5 pixels below
        // the top.
        const QRect icon(option.rect.left() + 2, option.rect.top() + (option.rect.height() - 14) / 2, 14, 14);
        // The view uses the same painter for the cells that follow, so the pen, brush and
        // antialiasing changed here must be restored.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(verified ? QColor(0x2E, 0x9D, 0x3A) : QColor(0xD3, 0x2F, 0x2F));
        painter->drawEllipse(icon);
        QPen pen(Qt::white, 2);
        painter->setPen(pen);
        if (verified) {
            painter->drawPolyline(QPolygon({icon.topLeft() + QPoint(3, 7), icon.topLeft() + QPoint(6, 10),
                                            icon.topLeft() + QPoint(11, 4)}));
        } else {
            painter->drawLine(icon.topLeft() + QPoint(4, 4), icon.topLeft() + QPoint(10, 10));
            painter->drawLine(icon.topLeft() + QPoint(10, 4), icon.topLeft() + QPoint(4, 10));
        }
        painter->restore();
    }

private:
    // Becomes null once the screen is destroyed; paint then draws the plain cell and asks for no
    // verdict.
    QPointer<TfmHistoryBalance> FScreen;
};

} // namespace

// ---- Day tabs ------------------------------------------------------------------------------------

THistoryDayTabs::THistoryDayTabs(QWidget* parent) : QTabBar(parent)
{
    setShape(QTabBar::RoundedSouth);
    setExpanding(false);
    setUsesScrollButtons(true);
    setDrawBase(false);
}

// The colour is kept in the tab's own data, so it stays with its day when tabs before it are
// removed and the indexes shift.
void THistoryDayTabs::SetTabColor(int index, const QColor& color)
{
    setTabData(index, color);
    update();
}

// A tab that was given no colour yields an invalid QColor, which paintEvent takes as "no fill".
QColor THistoryDayTabs::TabColor(int index) const
{
    return tabData(index).value<QColor>();
}

// The current tab is drawn in bold, so the width is reserved for bold text on every tab; otherwise
// a caption could be cut off when its tab is selected. A bold caption of 80 pixels gets at least
// 100.
QSize THistoryDayTabs::tabSizeHint(int index) const
{
    QFont bold = font();
    bold.setBold(true);
    const QSize base = QTabBar::tabSizeHint(index);
    return QSize(std::max(base.width(), QFontMetrics(bold).horizontalAdvance(tabText(index)) + 20), base.height());
}

void THistoryDayTabs::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    for (int i = 0; i < count(); ++i) {
        QStyleOptionTab opt;
        initStyleOption(&opt, i);
        const QString text = opt.text;
        // The style draws the shape without text, because the colour fill comes next and would
        // cover it. The caption is drawn last, over the fill.
        opt.text.clear();
        p.drawControl(QStyle::CE_TabBarTabShape, opt);
        const QColor color = TabColor(i);
        if (color.isValid())
            p.fillRect(opt.rect.adjusted(2, 1, -2, -3), color);
        QFont f = font();
        f.setBold(i == currentIndex());
        p.setFont(f);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(opt.rect, Qt::AlignCenter, text);
    }
}

// ---- The screen ------------------------------------------------------------------------------------

TfmHistoryBalance::TfmHistoryBalance(QWidget* owner) : TListScreen(owner)
{
    build();
}

TfmHistoryBalance::TfmHistoryBalance(QWidget* owner, QWidget* tabSheet) : TListScreen(owner, tabSheet)
{
    build();
}

TfmHistoryBalance::~TfmHistoryBalance() = default;

// Both constructors come here, so the screen is put together the same way as a window and as a tab
// sheet.
void TfmHistoryBalance::build()
{
    setObjectName(QStringLiteral("fmHistoryBalance"));
    setWindowTitle(QStringLiteral("История баланса"));
    SetGridKey(kDaysKey);
    SetRowKeyField(QStringLiteral("date"));
    FListHistory = std::make_unique<TListHistory>();
    FDataSetEntries = new TMemTable(this);

    QGridLayout* grid = FilterGrid();
    auto* period = FilterControl<QWidget>("pnlDate");
    FDFilter = CreateDataFiler(period, btnShow, 55);
    // BuildRequest and the entry loads pass on only the dates, so the time fields are not open for
    // input.
    FDFilter->timeBegin->setEnabled(false);
    FDFilter->timeEnd->setEnabled(false);
    // The frame is placed, not laid out: the panel must reserve its room.
    period->setMinimumSize(FDFilter->sizeHint() + QSize(55, 0));
    grid->addWidget(period, 0, 0, 1, 3);
    const QDateTime now = QDateTime::currentDateTime();
    // The range is set before the handlers are connected, so the default period does not mark the
    // Show button as if the user had changed it. On 15 March it runs from 8 to 15 March.
    FDFilter->SetRange(now.addDays(-7), now);
    connect(FDFilter->dtpBegin, &TDateField::dateChanged, this, [this] { MarkShow(true); });
    connect(FDFilter->dtpEnd, &TDateField::dateChanged, this, [this] { MarkShow(true); });
    connect(FDFilter->timeBegin, &TDateField::timeChanged, this, [this] { MarkShow(true); });
    connect(FDFilter->timeEnd, &TDateField::timeChanged, this, [this] { MarkShow(true); });

    grid->addWidget(FilterControl<QLabel>("lblAccount", QStringLiteral("Счет")), 1, 0);
    edtAccount = FilterControl<QLineEdit>("edtAccount");
    // Room for 24 zeros, a little more than the 20 characters that edtAccountChange takes as a
    // complete account.
    edtAccount->setMinimumWidth(edtAccount->fontMetrics().horizontalAdvance(QString(24, u'0')));
    grid->addWidget(edtAccount, 1, 1);
    grid->setColumnStretch(2, 1);

    btnShow->setDefault(true);
    btnCorrectHistory = new QPushButton(QStringLiteral("Исправить историю"), this);
    btnCorrectHistory->setObjectName(QStringLiteral("btnCorrectHistory"));
    btnCorrectHistory->setEnabled(IsRootUser());
    btnCorrectBalance = new QPushButton(QStringLiteral("Исправить остаток"), this);
    btnCorrectBalance->setObjectName(QStringLiteral("btnCorrectBalance"));
    btnCorrectBalance->setEnabled(false);
    btnExportHistory = new QPushButton(QStringLiteral("Экспорт истории"), this);
    btnExportHistory->setObjectName(QStringLiteral("btnExportHistory"));
    for (QPushButton* b : {btnCorrectHistory, btnCorrectBalance, btnExportHistory})
        ButtonArea()->addWidget(b);

    Grid()->SetFooterVisible(true);

    // The lower panel: the entries with their buttons and day tabs, resizable against the day list.
    auto* lower = new QWidget(this);
    lower->setObjectName(QStringLiteral("pnlEntries"));
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->setSpacing(2);
    auto* buttons = new QHBoxLayout;
    btnLoadDay = new QPushButton(QStringLiteral("Загрузить проводки за день"), lower);
    btnLoadDay->setObjectName(QStringLiteral("btnLoadDay"));
    btnLoadAll = new QPushButton(QStringLiteral("Загрузить проводки за все дни"), lower);
    btnLoadAll->setObjectName(QStringLiteral("btnLoadAll"));
    btnExportEntries = new QPushButton(QStringLiteral("Экспорт проводок"), lower);
    btnExportEntries->setObjectName(QStringLiteral("btnExportEntries"));
    cbOnlySuccess = new QCheckBox(QStringLiteral("Только успешные операции"), lower);
    cbOnlySuccess->setObjectName(QStringLiteral("cbOnlySuccess"));
    cbOnlySuccess->setChecked(true);
    buttons->addWidget(btnLoadDay);
    buttons->addWidget(btnLoadAll);
    buttons->addWidget(btnExportEntries);
    buttons->addWidget(cbOnlySuccess);
    buttons->addStretch();
    lowerLayout->addLayout(buttons);

    DBGridEh = new TGrid(lower);
    DBGridEh->setObjectName(QStringLiteral("DBGridEh"));
    DBGridEh->SetTable(FDataSetEntries);
    DBGridEh->SetFooterVisible(true);
    // No day is chosen yet, so no entry row passes; ApplyEntriesFilter replaces this filter once
    // there is a tab.
    DBGridEh->SetRowFilter([](int) { return false; });
    DBGridEh->SetRowColorHook([this](const TMemTable& table, int row, QColor& background, QColor&) {
        // The field is looked up again for each row because the table's columns come from the
        // server's answer; without "done_code" the row is white. The current and selected rows get
        // a darker shade of the same colour, so their state stays readable.
        const int done = table.FindField(QStringLiteral("done_code"));
        QColor color = done >= 0 ? DoneColor(table.StoredCell(row, done)) : QColor(Qt::white);
        if (IsRowCurrentOrSelected(DBGridEh->View(), row))
            color = DarkenRowColor(color);
        background = color;
    });
    InstallRowColorDelegate(*DBGridEh);
    lowerLayout->addWidget(DBGridEh, 1);
    tcDays = new THistoryDayTabs(lower);
    tcDays->setObjectName(QStringLiteral("tcDays"));
    // The strip keeps its room while it has no tab, so the entries above do not jump.
    tcDays->setMinimumHeight(tcDays->fontMetrics().height() + 12);
    DBGridEh->setMinimumHeight(80);
    lowerLayout->addWidget(tcDays);

    FSplitter = new QSplitter(Qt::Vertical, this);
    FSplitter->setObjectName(QStringLiteral("splHistory"));
    FSplitter->setChildrenCollapsible(false);
    // The splitter must take the grid's place while the grid is still in the layout; adding the
    // grid to the splitter first would take it out and leave nothing to replace. Qt hands the old
    // layout item to the caller, who has to delete it, while the grid widget itself lives on.
    if (QLayoutItem* replaced = layout()->replaceWidget(Grid(), FSplitter))
        delete replaced;
    FSplitter->addWidget(Grid());
    FSplitter->addWidget(lower);
    FSplitter->setStretchFactor(0, 1);
    FSplitter->setStretchFactor(1, 1);

    pmEntries = new QMenu(this);
    QMenu* copy = pmEntries->addMenu(QStringLiteral("Копировать"));
    miCopyTransact = copy->addAction(QStringLiteral("Номер транзакции"));
    miCopyPurpose = copy->addAction(QStringLiteral("Назначение платежа"));
    miCopyZenkCorr = copy->addAction(QStringLiteral("Номер счета корреспондента"));
    DBGridEh->View()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh->View(), &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex index = DBGridEh->View()->indexAt(pos);
        if (!index.isValid() || !FDataSetEntries->Active())
            return;
        // The clicked row becomes the current record before the menu opens, because the copy
        // actions read their value through CurrentEntryValue, which looks only at the current
        // record.
        FDataSetEntries->SetRecNo(index.row());
        pmEntries->popup(DBGridEh->View()->viewport()->mapToGlobal(pos));
    });
    connect(miCopyTransact, &QAction::triggered, this, [this] {
        StrToClipbrd(CurrentEntryValue(QStringLiteral("transact")), dmApi ? dmApi->Log() : nullptr);
    });
    connect(miCopyPurpose, &QAction::triggered, this,
            [this] { SetClipboardText(CurrentEntryValue(QStringLiteral("purpose"))); });
    connect(miCopyZenkCorr, &QAction::triggered, this, [this] {
        StrToClipbrd(CurrentEntryValue(QStringLiteral("zenk_corr")), dmApi ? dmApi->Log() : nullptr);
    });

    connect(edtAccount, &QLineEdit::textChanged, this, [this] { edtAccountChange(); });
    connect(btnLoadDay, &QPushButton::clicked, this, [this] { Guard([this] { btnLoadDayClick(); }); });
    connect(btnLoadAll, &QPushButton::clicked, this, [this] { Guard([this] { btnLoadAllClick(); }); });
    connect(btnCorrectHistory, &QPushButton::clicked, this, [this] { Guard([this] { btnCorrectHistoryClick(); }); });
    connect(btnExportHistory, &QPushButton::clicked, this, [this] { Guard([this] { btnExportHistoryClick(); }); });
    connect(btnExportEntries, &QPushButton::clicked, this, [this] { Guard([this] { btnExportEntriesClick(); }); });
    connect(tcDays, &QTabBar::currentChanged, this, [this] { Guard([this] { ApplyEntriesFilter(); }); });
    // Without a tab there is no day to filter, so the tick is then only remembered and read by the
    // next load.
    connect(cbOnlySuccess, &QCheckBox::clicked, this, [this] {
        if (tcDays->currentIndex() >= 0)
            Guard([this] { ApplyEntriesFilter(); });
    });
}

// True when the current user's ID equals the configured root ID, both trimmed. An empty root ID
// gives false, so a missing setting cannot match an empty user ID. A null dmApi leaves root empty
// too, and the first condition then keeps the rest from touching it.
bool TfmHistoryBalance::IsRootUser()
{
    QString root;
    if (dmApi && dmApi->ConfigKRV && dmApi->ConfigKRV->Main)
        root = dmApi->ConfigKRV->Main->RootUserID().trimmed();
    return !root.isEmpty() && dmApi->UserKey && dmApi->UserKey->GetID().trimmed() == root;
}

// Also the key of a day's tab: TabOfDay compares these captions and ApplyEntriesFilter parses them
// back with the same format, so a change to one must be made in all of them.
QString TfmHistoryBalance::DayCaption(const QDate& day)
{
    return day.toString(kShortDate);
}

// Gives the index of the day's tab, or -1 when the day has none.
int TfmHistoryBalance::TabOfDay(const QDate& day) const
{
    const QString caption = DayCaption(day);
    for (int i = 0; i < tcDays->count(); ++i)
        if (tcDays->tabText(i) == caption)
            return i;
    return -1;
}

void TfmHistoryBalance::showEvent(QShowEvent* event)
{
    TListScreen::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. The saved entry column widths are applied only on the first real show, so later
    // ones do not undo what the user has set.
    if (event->spontaneous() || FShownOnce)
        return;
    FShownOnce = true;
    TFace::LoadStringWidth(*DBGridEh, kEntriesKey, FTableEntries);
}

void TfmHistoryBalance::closeEvent(QCloseEvent* event)
{
    SaveEntriesLayout();
    TListScreen::closeEvent(event);
}

void TfmHistoryBalance::SaveEntriesLayout()
{
    // A grid without columns has no widths to keep, and saving it could only record an empty
    // layout. A failed save is logged as a warning and does not stop the close or load that called
    // it.
    if (DBGridEh->FieldCount() == 0)
        return;
    QString reason;
    if (!TFace::SaveStringWidth(*DBGridEh, kEntriesKey, reason) && dmApi && dmApi->Log())
        dmApi->Log()->WriteWarning(reason);
}

void TfmHistoryBalance::btnRefrashClick()
{
    Refresh();
}

// Refuses with a message when the account is blank. Otherwise the account goes out trimmed, with
// the period cut down to its two dates.
bool TfmHistoryBalance::BuildRequest(TListRequest& request)
{
    if (edtAccount->text().trimmed().isEmpty()) {
        ShowInfo(kNoAccount);
        return false;
    }
    request.Title = QStringLiteral("Получение истории баланса");
    request.Cmd = kDaysKey;
    request.Script = kScript;
    request.Params->SetItems(QStringLiteral("zenk"), edtAccount->text().trimmed());
    request.Params->SetItems(QStringLiteral("date_start"), WireDate(FDFilter->Begin().date()));
    request.Params->SetItems(QStringLiteral("date_end"), WireDate(FDFilter->End().date()));
    return true;
}

void TfmHistoryBalance::AfterFill()
{
    // The day check compares against this history, so it is renewed together with the list;
    // DayVerdict would otherwise judge the new days by the previous answer.
    FListHistory->InitiallSource(FTable);
    FSummArrival = Currency();
    FSummExpense = Currency();
    if (FTable) {
        // Reading starts from the first row whatever position the cursor was left at. A row
        // without a readable amount adds nothing to the sums.
        FTable->ResetRowCur();
        while (FTable->Next()) {
            QVariant v;
            if (FTable->GetFieldValue(QStringLiteral("income"), v))
                FSummArrival += history::Amount(v);
            if (FTable->GetFieldValue(QStringLiteral("outcome"), v))
                FSummExpense += history::Amount(v);
        }
    }
    const int ending = Grid()->FindColumn(QStringLiteral("balance_ending"));
    QTableView* view = Grid()->View();
    // The place of "balance_ending" can differ between answers, so the mark is first taken off
    // whichever column had it. The cast leaves delegates of other kinds alone.
    for (int c = 0; c < view->model()->columnCount(); ++c)
        if (view->itemDelegateForColumn(c) && dynamic_cast<TDayCheckDelegate*>(view->itemDelegateForColumn(c)))
            view->setItemDelegateForColumn(c, nullptr);
    if (ending >= 0)
        view->setItemDelegateForColumn(TMemTableModel::ColumnOfField(ending), new TDayCheckDelegate(this, view));
    UpdateDaysFooter();
}

// Puts the sums from AfterFill under their columns, with the decimal separator the grid itself
// uses. A column the answer lacks is skipped.
void TfmHistoryBalance::UpdateDaysFooter()
{
    const QChar sep = Grid()->Model()->DecimalSeparator();
    auto set = [this](const char* field, const QString& text) {
        const int f = Grid()->FindColumn(QLatin1String(field));
        if (f >= 0)
            Grid()->SetFooter(f, TFooterKind::Text, text);
    };
    set("date", kTotal);
    set("income", history::FormatAmount(FSummArrival, sep));
    set("outcome", history::FormatAmount(FSummExpense, sep));
}

// Judges one row of the day list: its opening balance, income, outcome and closing balance go to
// CheckDay with the end balance that FListHistory holds for the date. Without an active table, or
// with a row out of range, the verdict is dvNone.
history::TDrawVerification TfmHistoryBalance::DayVerdict(int row) const
{
    const TMemTable* days = DataSet();
    if (!days->Active() || row < 0 || row >= days->RecordCount())
        return history::TDrawVerification::dvNone;
    auto cell = [days, row](const char* field) {
        const int f = days->FindField(QLatin1String(field));
        return f >= 0 ? days->Cell(row, f) : QVariant();
    };
    const QVariant date = cell("date");
    // The history is looked up by text, so a real date is written as yyyy-MM-dd, such as
    // 2024-03-05; a date that came as text is used as it stands.
    const QString dateText = date.metaType() == QMetaType::fromType<QDate>() ? date.toDate().toString(kMysqlDate)
                                                                              : date.toString();
    return history::CheckDay(cell("balance_starting"), cell("income"), cell("outcome"), cell("balance_ending"),
                             FListHistory->GetEndBalance(dateText));
}

// Reacts only to a complete number of 20 characters that differs from the last complete one.
// Deleting the last character and typing it again therefore keeps the lists, while a different
// account drops them and marks the Show button.
void TfmHistoryBalance::edtAccountChange()
{
    const QString account = edtAccount->text().trimmed();
    if (account.size() != 20 || account == FAccount)
        return;
    DropLists();
    MarkShow(true);
    FAccount = account;
}

// Empties both lists with their sums, tabs and history, so nothing of the former account stays on
// screen or enters the next merge in LoadEntries.
void TfmHistoryBalance::DropLists()
{
    DataSet()->SetFieldDefs({});
    FWasShow = false;
    FTable.reset();
    FResShow.reset();
    FListHistory = std::make_unique<TListHistory>();
    FSummArrival = FSummExpense = Currency();
    FDataSetEntries->SetFieldDefs({});
    FTableEntries.reset();
    {
        // Removing tabs changes the current one and would run the filter again and again; it runs
        // once below instead, where the absence of tabs hides all entries and sets their totals to
        // zero.
        const QSignalBlocker quiet(tcDays);
        while (tcDays->count() > 0)
            tcDays->removeTab(0);
    }
    ApplyEntriesFilter();
}

void TfmHistoryBalance::btnLoadAllClick()
{
    if (edtAccount->text().trimmed().isEmpty()) {
        ShowInfo(kNoAccount);
        return;
    }
    {
        // BuildTabs only appends, so the old tabs go first; days already present would otherwise
        // get a second tab.
        const QSignalBlocker quiet(tcDays);
        while (tcDays->count() > 0)
            tcDays->removeTab(0);
    }
    QDate first, last;
    if (!FDFilter->dtpBegin->Take(first) || !FDFilter->dtpEnd->Take(last))
        return;
    if (first.isValid() && last.isValid())
        LoadEntries(first, last, QStringLiteral("За выбранный период проводок не найдено"));
}

// Loads the entries for the current row of the day list and opens that day's tab. Tabs of other
// days stay, as do their entries, because LoadEntries merges into what is already there.
void TfmHistoryBalance::btnLoadDayClick()
{
    if (edtAccount->text().trimmed().isEmpty()) {
        ShowInfo(kNoAccount);
        return;
    }
    if (!WasShow() || !HasRows())
        return;
    const QVariant value = DataSet()->Value(QStringLiteral("date"));
    // The date may arrive as a date or as text. Text is cut to its first 10 characters, so
    // 2024-03-05 00:00:00 still parses as 2024-03-05.
    const QDate day = value.metaType() == QMetaType::fromType<QDate>()
                          ? value.toDate()
                          : QDate::fromString(value.toString().trimmed().left(10), kMysqlDate);
    if (!day.isValid())
        return;
    {
        const QSignalBlocker quiet(tcDays);
        const int old = TabOfDay(day);
        // The day gets a fresh tab from BuildTabs, so its old one is removed to avoid two tabs
        // with one caption.
        if (old >= 0)
            tcDays->removeTab(old);
    }
    LoadEntries(day, day,
                QStringLiteral("За выбранную дату (") + DayCaption(day) + QStringLiteral(") проводок не найдено"));
    // BuildTabs leaves the first tab current, so the requested day is looked up by its caption and
    // selected here.
    const int tab = TabOfDay(day);
    if (tab >= 0)
        tcDays->setCurrentIndex(tab);
    // Selecting a tab that is already current emits no signal, and the old tab was removed with
    // signals blocked, so the filter is applied explicitly, also after a failed load.
    ApplyEntriesFilter();
}

// Fetches the entries from first to last, both passed as dates, and adds them to those already
// loaded. Errors are shown and give false; a successful answer without entries still gives true,
// after emptyMessage.
bool TfmHistoryBalance::LoadEntries(const QDate& first, const QDate& last, const QString& emptyMessage)
{
    // Widths the user has dragged must be saved before the request, because LoadStringWidth below
    // sets the columns from the saved layout again.
    SaveEntriesLayout();
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("zenk"), edtAccount->text().trimmed());
    params->SetItems(QStringLiteral("date_start"), WireDate(first));
    params->SetItems(QStringLiteral("date_end"), WireDate(last));
    IResultCMDPtr res;
    if (!SendOneCommand({QStringLiteral("Получение информации по счету"), kEntriesKey, kScript, params, 2, 100}, &res,
                        nullptr, {false, true}))
        return false;
    IDataSetPtr table;
    QString err;
    if (!res->GetTableByIndex(0, table, err)) {
        ShowError(err);
        return false;
    }
    TMemTable fresh;
    if (!CopyTo(table, fresh, nullptr, err)) {
        ShowError(err);
        return false;
    }
    // With entries already loaded the new ones are merged in, which keeps the other days; an empty
    // table is simply filled from the answer and takes its columns.
    const bool merge = FDataSetEntries->Active() && !FDataSetEntries->IsEmpty();
    if (merge ? !history::MergeEntries(*FDataSetEntries, fresh, err) : !CopyTo(table, *FDataSetEntries, nullptr, err)) {
        ShowError(err);
        return false;
    }
    FTableEntries = table;
    TFace::LoadStringWidth(*DBGridEh, kEntriesKey, table);
    TFace::SetColumnsNames(*DBGridEh, kEntriesKey, table);
    // This looks at the whole table, not the answer: when a merge brings nothing new but earlier
    // entries exist, there is no message and the tabs are still built.
    if (FDataSetEntries->IsEmpty()) {
        ShowInfo(emptyMessage);
        ApplyEntriesFilter();
        return true;
    }
    BuildTabs(first, last);
    FitNewEntryColumns();
    return true;
}

void TfmHistoryBalance::FitNewEntryColumns()
{
    // A column the layout has no width for yet fits its content, within reason.
    const TGridLayout layout(TFace::LayoutFolder());
    const TIniFile fields(layout.FieldsFile());
    const QString section = layout.LayoutSection(kEntriesKey);
    QTableView* view = DBGridEh->View();
    for (int field = 0; field < DBGridEh->FieldCount(); ++field) {
        // The layout file stores a width under the field name plus "Wdth", for example
        // purposeWdth. A field with such a key keeps its saved width, and hidden columns are left
        // alone.
        if (!DBGridEh->ColumnVisible(field)
            || fields.ValueExists(section, DBGridEh->FieldName(field) + QStringLiteral("Wdth")))
            continue;
        const int column = TMemTableModel::ColumnOfField(field);
        view->resizeColumnToContents(column);
        // Long text must not push the other columns out of view: content of 500 pixels is cut to
        // 320, while 120 stays 120.
        if (view->columnWidth(column) > 320)
            view->setColumnWidth(column, 320);
    }
}

// Appends the tabs that BuildDayTabs works out from the loaded entries and the success tick. The
// day list is passed along only when it has been shown; otherwise the tabs are built without it.
void TfmHistoryBalance::BuildTabs(const QDate& first, const QDate& last)
{
    const std::vector<history::TDayTab> tabs = history::BuildDayTabs(
        *FDataSetEntries, first, last, cbOnlySuccess->isChecked(), WasShow() ? DataSet() : nullptr);
    {
        // The first tab added to an empty bar becomes current at once and would start the filter
        // before the rest exist. The call after this block does it once for the finished strip.
        const QSignalBlocker quiet(tcDays);
        for (const history::TDayTab& tab : tabs) {
            const int i = tcDays->addTab(DayCaption(tab.Day));
            tcDays->SetTabColor(i, tab.Color);
        }
        if (tcDays->count() > 0)
            tcDays->setCurrentIndex(0);
    }
    ApplyEntriesFilter();
}

// Brings the entry grid, its totals and its footer in line with the current tab and the success
// tick. It must run after any change to the entries or tabs made with signals blocked.
void TfmHistoryBalance::ApplyEntriesFilter()
{
    const int tab = tcDays->currentIndex();
    const QDate day = tab >= 0 ? QDate::fromString(tcDays->tabText(tab), kShortDate) : QDate();
    // The same day in the other format: the tab 05.03.2024 gives 2024-03-05, and no tab gives an
    // empty string.
    FTabSheetActive = day.isValid() ? day.toString(kMysqlDate) : QString();
    const int dateField = FDataSetEntries->FindField(QStringLiteral("date_out"));
    const int doneField = FDataSetEntries->FindField(QStringLiteral("done_code"));
    const bool onlySuccess = cbOnlySuccess->isChecked();
    TMemTable* entries = FDataSetEntries;
    if (!day.isValid() || dateField < 0)
        DBGridEh->SetRowFilter([](int) { return false; });
    else
        DBGridEh->SetRowFilter([entries, day, dateField, doneField, onlySuccess](int row) {
            return history::EntryOnDay(*entries, row, dateField, doneField, day, onlySuccess);
        });
    // Counted over the rows that pass the filter, so the new filter must be in place first. The
    // footer thus covers the visible day, not all loaded entries.
    const history::TEntryTotals totals =
        FDataSetEntries->Active() ? history::EntryTotals(*FDataSetEntries, DBGridEh->ShownRows()) : history::TEntryTotals();
    FSummDebit = totals.Income;
    FSummCredit = totals.Outcome;
    UpdateEntriesFooter();
    DBGridEh->View()->viewport()->update();
}

void TfmHistoryBalance::UpdateEntriesFooter()
{
    const QChar sep = DBGridEh->Model()->DecimalSeparator();
    auto set = [this](const char* field, const QString& text) {
        const int f = DBGridEh->FindColumn(QLatin1String(field));
        if (f >= 0)
            DBGridEh->SetFooter(f, TFooterKind::Text, text);
    };
    set("date_out", kTotal);
    set("income", history::FormatAmount(FSummDebit, sep));
    set("outcome", history::FormatAmount(FSummCredit, sep));
}

// Text of a field in the current entry, or an empty string when the table is inactive, has no such
// field or has no current record.
QString TfmHistoryBalance::CurrentEntryValue(const QString& field) const
{
    const int f = FDataSetEntries->FindField(field);
    const int row = FDataSetEntries->Active() ? FDataSetEntries->RecNo() : -1;
    if (f < 0 || row < 0)
        return QString();
    return FDataSetEntries->Cell(row, f).toString();
}

// Sends the account alone, without a period. Nothing on screen is reloaded afterwards, so the
// lists keep their values until they are requested again.
void TfmHistoryBalance::btnCorrectHistoryClick()
{
    const QString account = edtAccount->text().trimmed();
    if (account.isEmpty()) {
        ShowError(kNoAccount);
        return;
    }
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("zenk"), account);
    SendOneCommand({QStringLiteral("Исправление истории баланса"), QStringLiteral("setparams_rep_days_main"), kScript,
                    params, 2, 100});
}

void TfmHistoryBalance::btnExportHistoryClick()
{
    if (DataSet()->Active())
        ExportToXls();
}

void TfmHistoryBalance::btnExportEntriesClick()
{
    if (FDataSetEntries->Active())
        ExportGridToChosenXls(*DBGridEh, this);
}

// ---- Openers ------------------------------------------------------------------------------------------

bool ViewHistoryBalanceDialog(const QString& account, QWidget* parent)
{
    auto* screen = new TfmHistoryBalance(parent ? parent->window() : QApplication::activeWindow());
    // The screen is deleted below by hand; with this attribute left on, closing it would delete it
    // as well and the pointer would be dead by then.
    screen->setAttribute(Qt::WA_DeleteOnClose, false);
    screen->btnCorrectHistory->setEnabled(TfmHistoryBalance::IsRootUser());
    // A complete number fires edtAccountChange, which remembers it as the current account and
    // marks the Show button.
    screen->edtAccount->setText(account);
    const QDateTime now = QDateTime::currentDateTime();
    screen->FDFilter->SetRange(now.addDays(-7), now);
    screen->ShowModal();
    delete screen;
    return true;
}

void RegisterHistoryBalanceOpeners()
{
    Openers().RegisterScreen(QStringLiteral("TfmHistoryBalance"),
                             [](QWidget* owner, QWidget* sheet, const TOpenArgs& args) -> TChildForm* {
                                 auto* screen = new TfmHistoryBalance(owner, sheet);
                                 const QDateTime begin = args.value(QStringLiteral("dtpBegin")).toDateTime();
                                 const QDateTime end = args.value(QStringLiteral("dtpEnd")).toDateTime();
                                 // The period from the arguments is taken only when both ends are
                                 // valid; otherwise the seven days back set by build stay.
                                 if (begin.isValid() && end.isValid())
                                     screen->FDFilter->SetRange(begin, end);
                                 // Comes after SetRange, since changed dates mark the Show button
                                 // through the handlers connected in build; the screen is to open
                                 // unmarked.
                                 screen->MarkShow(false);
                                 return screen;
                             });
    Openers().RegisterDialog(QStringLiteral("ViewHistoryBalance"), [](QWidget* parent, const TOpenArgs& args) {
        return ViewHistoryBalanceDialog(args.value(QStringLiteral("edtAccount")).toString(), parent);
    });
}

/*
 * Lists the incassation orders of the ATMs with filters, row colours by status, totals, editing
 * and printing. The base screen asks BuildRequest for the request and calls AfterFill once rows
 * are there; AfterFill parses each row's figures into FFigures, and every change of the marks then
 * sums from that cache without reading the table's texts again. The combos must be loaded before
 * the first refresh, because the request takes its values from them. The row actions open a dialog
 * for the current row and refresh the list when it reports success. Printing asks the server for
 * the order again and hands the report three data sets and a set of variables.
 */
#include "network/incass/Incass2OrderList.h"

#include "core/dictionaries/LoadDB.h"
#include "core/dictionaries/LocalData.h"
#include "core/local/ConfigColor.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "core/text/AmountInWords.h"
#include "core/text/DateText.h"
#include "core/text/TextUtils.h"
#include "network/incass/Incass2ChangeStatus.h"
#include "network/incass/Incass2Counter.h"
#include "network/incass/IncassKit.h"
#include "network/incass/IncassOrder.h"
#include "network/incass/IncassRest.h"
#include "platform/Decimal.h"
#include "platform/MemTable.h"
#include "platform/MemTableModel.h"
#include "platform/grid/Grid.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/CodeNames.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/lists/RowColors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

namespace {

const QString kScript = QStringLiteral("semtra/incass.py");
// Stands for "no restriction", both as the value of the combos' first entries and in the request's
// parameters.
const QString kAll = QStringLiteral("-1");

QPushButton* MakeButton(const char* name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QToolButton* MakeRefresh(const char* name, const QString& hint, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(QStringLiteral("↻"));
    b->setToolTip(hint);
    return b;
}

// Cutting three characters relies on the formatter ending in a separator and two digits: 5
// formatted as "5.00" becomes "5". The digit grouping is thus the same as in the sums.
QString CountText(int n)
{
    return incass::FormatMoneyTotal(Currency::fromInt(n)).chopped(3);
}

// A column the server did not send reads as an empty text instead of failing.
QString CellText(const IDataSetPtr& table, const char* field)
{
    return table->FindField(QLatin1String(field)) ? table->GetFieldByName(QLatin1String(field)).toString() : QString();
}

} // namespace

// The invalid colour for an empty status tells the grid's hook to leave the row as it is. A status
// named in none of the branches keeps the starting colour.
QColor IncassStatusColor(const QString& status, bool selected)
{
    if (status.isEmpty())
        return QColor();
    quint32 bgr = 0xBEFFBE;
    static const QStringList kWaiting = {"10", "20", "30", "35", "50"};
    if (kWaiting.contains(status))
        bgr = 0xBEFFFF;
    else if (status == QLatin1String("15"))
        bgr = 0xBEBEFF;
    else if (status == QLatin1String("45") || status == QLatin1String("60"))
        bgr = 0xE6E6E6;
    // Darkens each of the three bytes by 0x33. The smallest byte in use is 0xBE, so none borrows
    // from its neighbour: 0xBEFFBE becomes 0x8BCC8B. A new colour with a byte below 0x33 would
    // break this.
    if (selected)
        bgr -= 0x333333;
    return ColorToQColor(bgr);
}

// Joins every digit of the text into one number, whatever stands between them: "1 250" gives 1250,
// but "12 and 3" gives 123. A comment without digits counts as zero.
Currency CommentCount(const QString& comment)
{
    QString digits;
    for (const QChar c : comment)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    return Currency::parse(digits).value_or(Currency());
}

// Turns the texts of each row into figures once per fill. An inactive table gives an empty list,
// and a missing column gives empty texts, so amount and count fall to zero.
std::vector<TIncassRowFigure> IncassRowFigures(const TMemTable& table)
{
    std::vector<TIncassRowFigure> out;
    if (!table.Active())
        return out;
    const int fAmount = table.FindField(QStringLiteral("full_amount"));
    const int fComment = table.FindField(QStringLiteral("comment"));
    const int fStatus = table.FindField(QStringLiteral("status"));
    const int fSpecial = table.FindField(QStringLiteral("special_loading"));
    // A server that types the amount as "decimal" gives a number cell, not a text.
    const auto text = [&](int row, int field) {
        if (field < 0)
            return QString();
        const QVariant cell = table.Cell(row, field);
        return cell.metaType() == QMetaType::fromType<Decimal>() ? cell.value<Decimal>().toPlainString() : cell.toString();
    };
    out.resize(size_t(table.RecordCount()));
    for (int row = 0; row < table.RecordCount(); ++row) {
        // The slot is the row's storage number, not its place on the screen. IncassOrderTotals
        // looks up marked rows by the same number, so the figures still fit after the rows change
        // their order.
        TIncassRowFigure& f = out[size_t(table.StorageRow(row))];
        f.Amount = Currency::parse(text(row, fAmount)).value_or(Currency());
        f.Count = CommentCount(text(row, fComment));
        // Everything below 40 counts as waiting, which is not the grouping of the colours: 15 has
        // its own colour but is counted here, while 50 shares the colour of 10 and 20 and is not.
        f.Waiting = StrToInteger(text(row, fStatus)) < 40;
        f.OutOfTurn = text(row, fSpecial) == QLatin1String("1");
    }
    return out;
}

// Sums the prepared figures without reading cells. An inactive table gives zeros, even if figures
// of an earlier fill are passed.
TIncassOrderTotals IncassOrderTotals(const TMemTable& table, const std::vector<TIncassRowFigure>& figures)
{
    TIncassOrderTotals t;
    if (!table.Active())
        return t;
    // The list's groups sum every order it shows, so that they hold figures before anything is marked.
    for (const TIncassRowFigure& f : figures) {
        // The groups overlap: an order of 1000 that is both out of turn and waiting adds 1000 to
        // the out-of-turn, the waiting and the overall sum, so the lines are not meant to add up.
        if (f.OutOfTurn) {
            t.OutAmount += f.Amount;
            t.OutCount += f.Count;
        }
        if (f.Waiting) {
            t.WaitAmount += f.Amount;
            t.WaitCount += f.Count;
        }
        t.AllAmount += f.Amount;
        t.AllCount += f.Count;
    }
    if (table.MarkedCount() == 0)
        return t;
    for (const int row : table.MarkedRows()) {
        const size_t storage = size_t(table.StorageRow(row));
        // The figures date from the last fill; a marked row that has none is left out of the sums
        // and of the marked count instead of reading past the end.
        if (storage >= figures.size())
            continue;
        const TIncassRowFigure& f = figures[storage];
        t.MarkedAmount += f.Amount;
        t.MarkedCount += f.Count;
        ++t.Marked;
    }
    return t;
}

// For callers without prepared figures: parses the whole table on each call. The screen itself
// uses the other form with FFigures.
TIncassOrderTotals IncassOrderTotals(const TMemTable& table)
{
    return IncassOrderTotals(table, IncassRowFigures(table));
}

// Gives at least one entry: with no collectors the list holds one empty name, so the act still
// gets a row in its data set of people.
QStringList ActCollectors(const QString& collectorsText)
{
    QStringList names = SplitString(collectorsText, QStringLiteral(","), QStringLiteral(" "), true);
    if (names.isEmpty())
        names.append(QString());
    return names;
}

TfmIncass2OrderList::TfmIncass2OrderList(QWidget* owner, QWidget* tabSheet) : TListScreen(owner, tabSheet)
{
    build();
}

TfmIncass2OrderList::TfmIncass2OrderList(QWidget* owner) : TListScreen(owner)
{
    build();
}

// Shared by both constructors. Widgets come first, then the menu and the connections, and the
// first load last, since it fills the combos and reads the filters created here.
void TfmIncass2OrderList::build()
{
    setObjectName(QStringLiteral("fmIncass2OrderList"));
    setWindowTitle(QStringLiteral("Инкассация банкоматов"));
    SetGridKey(GridKeyName);
    SetRowKeyField(QStringLiteral("code"));
    // The check column makes the marks from which the "Отмеченных" line is summed.
    Grid()->SetCheckColumnVisible(true);
    // The hook is stored in the grid and captures the view weakly: a QPointer turns null when the
    // view is destroyed, where a plain pointer would dangle.
    QPointer<QTableView> view(Grid()->View());
    Grid()->SetRowColorHook([view](const TMemTable& table, int row, QColor& background, QColor& foreground) {
        const int field = table.FindField(QStringLiteral("status"));
        const QColor colour = field < 0 ? QColor()
                                        : IncassStatusColor(table.Cell(row, field).toString(),
                                                            IsRowCurrentOrSelected(view, row));
        // An empty or missing status leaves both colours as the grid set them. For the others the
        // text is made black as well, so that a selected row keeps dark text on its pale
        // background.
        if (!colour.isValid())
            return;
        background = colour;
        foreground = Qt::black;
    });
    // The out-of-turn flag reads as a yes or a no; the statuses get their names once their dictionary is loaded.
    codenames::ShowCodeWords(*Grid(), QStringLiteral("special_loading"), TCodeWords::YesNo());
    InstallRowColorDelegate(*Grid());

    QGridLayout* grid = FilterGrid();
    grid->addWidget(FilterControl<QLabel>("lblStatus", QStringLiteral("Статус:")), 0, 0);
    // Statuses and ATMs come from the server: a long name is cut in the box rather than widening the screen (the
    // open list still shows it whole).
    cbStatus = FilterControl<QComboBox>("cbStatus");
    cbStatus->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbStatus->setMinimumWidth(220);
    grid->addWidget(cbStatus, 0, 1, 1, 3);
    btnRefreshStatus = MakeRefresh("btnRefreshStatus", QStringLiteral(" Обновить список статусов с сервера "), FilterArea());
    grid->addWidget(btnRefreshStatus, 0, 4);
    grid->addWidget(FilterControl<QLabel>("lblNumPoint", QStringLiteral("Банкомат:")), 1, 0);
    cbNumPoint = FilterControl<QComboBox>("cbNumPoint");
    cbNumPoint->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbNumPoint->setMaxVisibleItems(60);
    grid->addWidget(cbNumPoint, 1, 1, 1, 3);
    btnRefreshAtms = MakeRefresh("btnRefreshAtms", QStringLiteral(" Обновить список банкоматов с сервера "), FilterArea());
    grid->addWidget(btnRefreshAtms, 1, 4);

    chkPeriod = FilterControl<QCheckBox>("chkPeriod", QStringLiteral("Период"));
    chkPeriod->setChecked(true);
    grid->addWidget(chkPeriod, 0, 5);
    const QDate today = QDate::currentDate();
    grid->addWidget(FilterControl<QLabel>("lblBegin", QStringLiteral("с")), 0, 6);
    dtpBegin = FilterControl<TDateField>("dtpBegin", QStringLiteral("Период с"));
    dtpBegin->setDate(today);
    dtpBegin->setCalendarPopup(true);
    grid->addWidget(dtpBegin, 0, 7);
    grid->addWidget(FilterControl<QLabel>("lblEnd", QStringLiteral("по")), 1, 6);
    dtpEnd = FilterControl<TDateField>("dtpEnd", QStringLiteral("Период по"));
    dtpEnd->setDate(today);
    dtpEnd->setCalendarPopup(true);
    grid->addWidget(dtpEnd, 1, 7);
    // Both date fields are enabled when created, which matches the box ticked above, so the
    // handler is not needed for the starting state.
    connect(chkPeriod, &QCheckBox::toggled, this, [this](bool on) {
        dtpBegin->setEnabled(on);
        dtpEnd->setEnabled(on);
    });
    chkNoArchive = FilterControl<QCheckBox>("chkNoArchive", QStringLiteral("Не показывать архивные инкассации и замененные."));
    chkNoArchive->setChecked(true);
    // Below the lists and the period: beside them the two long captions would make the screen wider than a small
    // display.
    grid->addWidget(chkNoArchive, 2, 0, 1, 5);
    chkNoCanceled = FilterControl<QCheckBox>("chkNoCanceled", QStringLiteral("Не показывать отмененные инкассации"));
    chkNoCanceled->setChecked(true);
    grid->addWidget(chkNoCanceled, 2, 5, 1, 4);
    grid->setColumnStretch(8, 1);
    // The filters keep together at the top of the taller column of buttons.
    grid->setRowStretch(3, 1);
    for (QWidget* w : std::initializer_list<QWidget*>{cbStatus, cbNumPoint, chkPeriod, dtpBegin, dtpEnd, chkNoArchive,
                                                      chkNoCanceled})
        WatchFilter(w);

    btnShow->setText(QStringLiteral("Обновить"));
    btnPrintOrder = MakeButton("btnPrintOrder", QStringLiteral("Напечатать заявку"), this);
    btnPrintAct = MakeButton("btnPrintAct", QStringLiteral("Напечатать акт"), this);
    btnCounters = MakeButton("btnCounters", QStringLiteral("Текущие счетчики"), this);
    btnAdd = MakeButton("btnAdd", QStringLiteral("Добавить заявку"), this);
    btnRests = MakeButton("btnRests", QStringLiteral("Инкассационные остатки"), this);
    for (QPushButton* b : {btnPrintOrder, btnPrintAct, btnCounters, btnAdd, btnRests})
        ButtonArea()->addWidget(b);

    // The totals of the marked orders.
    auto* panel = new QGroupBox(this);
    panel->setObjectName(QStringLiteral("pnlTotals"));
    auto* totals = new QGridLayout(panel);
    auto label = [panel](const char* name, const QString& text) {
        auto* l = new QLabel(text, panel);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto value = [&](const char* name) {
        QLabel* l = label(name, QStringLiteral("0.00"));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(130);
        return l;
    };
    QLabel* head1 = label("lblHeadOrders", QStringLiteral("СВОДНЫЕ ДАННЫЕ ПО ЗАЯВКАМ"));
    head1->setStyleSheet(QStringLiteral("font-weight: bold"));
    totals->addWidget(head1, 0, 0, 1, 3);
    // Each line holds the addresses of two label members, and the loop creates the labels and
    // stores them there. The name is the stem for the object names: "lblWait" is the caption,
    // "lblWaitAmount" and "lblWaitCount" are the figures. Another line of totals needs an entry
    // here and its text in showTotals.
    const QList<std::tuple<const char*, QString, QLabel**, QLabel**>> lines = {
        {"lblWait", QStringLiteral("Сумма (Ожидает загрузки):"), &lblWaitAmount, &lblWaitCount},
        {"lblAll", QStringLiteral("Сумма (Всех):"), &lblAllAmount, &lblAllCount},
        {"lblOut", QStringLiteral("Сумма (Загрузка вне очереди):"), &lblOutAmount, &lblOutCount},
        {"lblMarked", QStringLiteral("Сумма (Отмеченных):"), &lblMarkedAmount, &lblMarkedCount}};
    int r = 1;
    for (const auto& [name, caption, amount, count] : lines) {
        totals->addWidget(label(name, caption), r, 0);
        *amount = value((QByteArray(name) + "Amount").constData());
        *count = value((QByteArray(name) + "Count").constData());
        (*amount)->setObjectName(QString::fromLatin1(name) + QStringLiteral("Amount"));
        (*count)->setObjectName(QString::fromLatin1(name) + QStringLiteral("Count"));
        totals->addWidget(*amount, r, 1);
        totals->addWidget(*count, r, 2);
        ++r;
    }
    QLabel* head2 = label("lblHeadList", QStringLiteral("СВОДНЫЕ ДАННЫЕ ПО СПИСКУ"));
    head2->setStyleSheet(QStringLiteral("font-weight: bold"));
    totals->addWidget(head2, 0, 4, 1, 2);
    totals->addWidget(label("lblListRowsCaption", QStringLiteral("Всего в списке:")), 1, 4);
    lblListRows = value("lblListRows");
    // Replaces the "0.00" that value() starts with, as this label shows a number of rows.
    lblListRows->setText(QStringLiteral("0"));
    totals->addWidget(lblListRows, 1, 5);
    totals->addWidget(label("lblListMarkedCaption", QStringLiteral("Всего отмечено:")), 2, 4);
    lblListMarked = value("lblListMarked");
    lblListMarked->setText(QStringLiteral("0"));
    totals->addWidget(lblListMarked, 2, 5);
    totals->setColumnMinimumWidth(3, 24);
    totals->setColumnStretch(6, 1);
    BottomArea()->addWidget(panel);

    FPopup = new QMenu(this);
    // The handler is captured by copy, because the parameter is gone by the time the item is
    // chosen. Guard wraps it here once, so the entries below need no guard of their own.
    const auto item = [this](const char* name, const QString& caption, std::function<void()> handler) {
        QAction* a = FPopup->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [handler] { Guard(handler); });
        return a;
    };
    item("miRefresh", QStringLiteral("Обновить"), [this] { Refresh(); });
    FPopup->addSeparator();
    item("miChangeStatus", QStringLiteral("Изменить статус заявки..."), [this] { ChangeStatusClick(); });
    FPopup->addSeparator();
    item("miAdd", QStringLiteral("Добавить заявку"), [this] { btnAddClick(); });
    item("miEdit", QStringLiteral("Редактировать"), [this] { EditClick(); });
    FPopup->addSeparator();
    item("miPrintOrder", QStringLiteral("Напечатать заявку"), [this] { PrintClick(false); });
    item("miPrintAct", QStringLiteral("Напечатать акт"), [this] { PrintClick(true); });

    connect(btnPrintOrder, &QPushButton::clicked, this, [this] { Guard([this] { PrintClick(false); }); });
    connect(btnPrintAct, &QPushButton::clicked, this, [this] { Guard([this] { PrintClick(true); }); });
    connect(btnCounters, &QPushButton::clicked, this, [this] { Guard([this] { CountersClick(); }); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { Guard([this] { btnAddClick(); }); });
    connect(btnRests, &QPushButton::clicked, this, [this] { Guard([this] { RestsClick(); }); });
    connect(btnRefreshStatus, &QToolButton::clicked, this, [this] { Guard([this] { LoadStatuses(); }); });
    connect(btnRefreshAtms, &QToolButton::clicked, this, [this] { Guard([this] { LoadAtms(); }); });
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // LoadAtms, which selects the first entry itself, does not start this again. Both the first
    // entry and the refresh entry at the end carry "-1", so either of them reloads the list.
    connect(cbNumPoint, &QComboBox::activated, this, [this](int index) {
        if (cbNumPoint->itemData(index).toString() == kAll)
            Guard([this] { LoadAtms(); });
    });
    // A changed mark costs a new summing only; the figures were parsed when the list was filled.
    connect(this, &TListScreen::marksChanged, this, [this] { RecalcTotals(); });
    // The print, counters and rests buttons depend on there being rows, which can change with
    // every fetch.
    connect(this, &TListScreen::listFetched, this, [this] { updateActions(); });

    updateActions();
    if (dmApi)
        dmApi->SetFormLang(this);
    // The combos are filled before the refresh because BuildRequest reads both of them, and the
    // status names are then in place when the rows appear.
    LoadAfterRightCheck(this, [this] {
        LoadStatuses();
        LoadAtms();
        Refresh();
    });
}

// Fills the filter and the names of the status column from one answer. When the request fails, the
// filter still offers its "all" entry and the list can be fetched.
void TfmIncass2OrderList::LoadStatuses()
{
    incass::TIncassStatuses statuses;
    const bool ok = incass::LoadIncassStatuses(statuses);
    Quietly([&] {
        cbStatus->clear();
        ComboAddItem(cbStatus, QStringLiteral("==ВСЕ СТАТУСЫ=="), kAll);
        if (ok)
            for (const incass::TIncassStatus& s : statuses)
                ComboAddItem(cbStatus, s.Name, s.Code);
        cbStatus->setCurrentIndex(0);
    });
    // Starts from an empty set, so that names from an earlier load do not linger; after a failure
    // no status has a name.
    FStatusWords = TCodeWords();
    if (ok)
        for (const incass::TIncassStatus& s : statuses)
            FStatusWords.Add(s.Code, s.Name);
    codenames::ShowCodeWords(*Grid(), QStringLiteral("status"), FStatusWords);
}

// Rebuilds the ATM filter with "all" first and the refresh entry last. The earlier choice is not
// restored: after a reload the filter stands on "all".
void TfmIncass2OrderList::LoadAtms()
{
    Quietly([this] {
        const QString all = picklists::LangText(QStringLiteral("message230"));
        cbNumPoint->clear();
        if (dmApi && dmApi->LoadDB)
            dmApi->LoadDB->LoadNumPoint(cbNumPoint, QStringLiteral("6"), QStringLiteral("1"), all, true);
        // Makes sure of the "all" entry at the top, whether the loader put it there, filled the
        // list without it, or was not there to be called.
        if (cbNumPoint->count() == 0 || cbNumPoint->itemData(0).toString() != kAll)
            cbNumPoint->insertItem(0, all, kAll);
        // Has the value of "all", so if a request is built while this entry is chosen, it asks for
        // every ATM.
        ComboAddItem(cbNumPoint, incass::kRefreshAtmsText, kAll);
        cbNumPoint->setCurrentIndex(0);
    });
}

// Translates the filters into the request's parameters. False means a date field did not accept
// its text, and the request is then left unfilled.
bool TfmIncass2OrderList::BuildRequest(TListRequest& request)
{
    // The dates are looked at just when the period is on, and the end is not taken once the
    // beginning was refused.
    if (chkPeriod->isChecked() && (!dtpBegin->Take() || !dtpEnd->Take()))
        return false;
    // Reset after the check of the dates, so a refused date leaves the totals of the list still on
    // the screen.
    FTotals = TIncassOrderTotals();
    request.Title = QStringLiteral("Получение списка инкассаций");
    request.Cmd = QStringLiteral("getlist_incass_atm_orders");
    request.Script = kScript;
    request.Tries = 1;
    request.WaitMs = 0;
    request.Params = CreateHybridArray();
    // An empty combo gives an empty text, which is sent as "-1", the same as the "all" entry.
    const QString status = ComboGetValue(cbStatus);
    request.Params->SetItems(QStringLiteral("status"), status.isEmpty() ? kAll : status);
    // With the period off, neither date is put into the parameters.
    if (chkPeriod->isChecked()) {
        request.Params->SetItems(QStringLiteral("date_start"), WireDate(dtpBegin->date()));
        request.Params->SetItems(QStringLiteral("date_end"), WireDate(dtpEnd->date()));
    }
    // The two flags are sent either way: an unticked box sends "-1" rather than leaving its
    // parameter out.
    request.Params->SetItems(QStringLiteral("no_archive"), chkNoArchive->isChecked() ? QStringLiteral("60") : kAll);
    request.Params->SetItems(QStringLiteral("no_canceled"), chkNoCanceled->isChecked() ? QStringLiteral("1") : kAll);
    const QString point = ComboGetValue(cbNumPoint);
    request.Params->SetItems(QStringLiteral("num_point"), point.isEmpty() ? kAll : point);
    return true;
}

// The figures must be renewed before the totals, because RecalcTotals sums FFigures and does not
// look at the amounts in the table.
void TfmIncass2OrderList::AfterFill()
{
    FFigures = IncassRowFigures(*DataSet());
    RecalcTotals();
}

// Also runs on each change of the marks; then FFigures is unchanged and the marked sums are what
// differs.
void TfmIncass2OrderList::RecalcTotals()
{
    FTotals = IncassOrderTotals(*DataSet(), FFigures);
    showTotals();
}

// The sums and the counts taken from the comments are both Currency and share the money format.
// The two row numbers are plain integers and go through CountText.
void TfmIncass2OrderList::showTotals()
{
    lblWaitAmount->setText(incass::FormatMoneyTotal(FTotals.WaitAmount));
    lblWaitCount->setText(incass::FormatMoneyTotal(FTotals.WaitCount));
    lblAllAmount->setText(incass::FormatMoneyTotal(FTotals.AllAmount));
    lblAllCount->setText(incass::FormatMoneyTotal(FTotals.AllCount));
    lblOutAmount->setText(incass::FormatMoneyTotal(FTotals.OutAmount));
    lblOutCount->setText(incass::FormatMoneyTotal(FTotals.OutCount));
    lblMarkedAmount->setText(incass::FormatMoneyTotal(FTotals.MarkedAmount));
    lblMarkedCount->setText(incass::FormatMoneyTotal(FTotals.MarkedCount));
    lblListRows->setText(CountText(HasRows() ? DataSet()->RecordCount() : 0));
    lblListMarked->setText(CountText(FTotals.Marked));
}

void TfmIncass2OrderList::updateActions()
{
    const bool rows = HasRows();
    // The button that adds an order is left out, since it needs no current row and must work on an
    // empty list.
    for (QPushButton* b : {btnPrintOrder, btnPrintAct, btnCounters, btnRests})
        b->setEnabled(rows);
}

void TfmIncass2OrderList::btnAddClick()
{
    // Hands over the ATM chosen in the filter, not that of the current row; with "all" chosen this
    // is "-1".
    if (AddCassetInBancomat(ComboGetValue(cbNumPoint), this))
        Refresh();
}

void TfmIncass2OrderList::EditClick()
{
    // A double click on a row also ends up here, so the check covers the menu and the mouse alike.
    if (!WasShow() || !HasRows())
        return;
    TfmIncass2Order editor(this);
    // The editor opens when the order's data was loaded, and the list is fetched again when the
    // editor returns true; otherwise it stays as it was.
    if (editor.LoadOrderParams(CurrentValue(QStringLiteral("code"))) && editor.Execute(false))
        Refresh();
}

void TfmIncass2OrderList::RowDoubleClicked()
{
    EditClick();
}

void TfmIncass2OrderList::ChangeStatusClick()
{
    TfmIncassChangeStatus dialog(this);
    if (dialog.Execute(CurrentValue(QStringLiteral("status")), CurrentValue(QStringLiteral("code"))))
        Refresh();
}

void TfmIncass2OrderList::CountersClick()
{
    if (!WasShow() || !HasRows())
        return;
    // Here the ATM comes from the current row, whatever the filter says.
    TfmIncass2Counter dialog(this);
    if (dialog.LoadOrderParams(CurrentValue(QStringLiteral("num_point"))) && dialog.Execute())
        Refresh();
}

void TfmIncass2OrderList::RestsClick()
{
    if (!WasShow() || !HasRows())
        return;
    // The editor is prepared from the current row: its ATM and the date of its order are set
    // before the loading, which takes the number from the field just filled.
    TfmIncass2Rest editor(this);
    editor.Status = QStringLiteral("50");
    editor.setWindowTitle(QStringLiteral("Инкассационные остатки..."));
    editor.DateOrderStr = CurrentValue(QStringLiteral("date_order"));
    editor.NumPoint = CurrentValue(QStringLiteral("num_point"));
    if (editor.LoadOrderParams(editor.NumPoint) && editor.Execute(false))
        Refresh();
}

QMenu* TfmIncass2OrderList::PopupMenu()
{
    return FPopup;
}

// Collects the data of the printed form for the current order. The same request is sent twice: the
// first answer gives the flags and the collectors, the second the tables. A failed first request
// returns an empty list, which stops the printing; a failed second one shows its text and the form
// is printed without cassette and card rows.
QList<TReportDataSourcePtr> TfmIncass2OrderList::PrintSources(bool act)
{
    const QString order = CurrentValue(QStringLiteral("code"));
    // Captures the order's code taken above, so both requests ask for the same order. Without
    // dmApi it returns false and err stays empty.
    const auto send = [&](IResultCMDPtr& res, QString& err) {
        IHybridArrayPtr params = CreateHybridArray();
        params->SetItems(QStringLiteral("incass_atm"), order);
        return dmApi && dmApi->SendCMDUI(QStringLiteral("Получение параметров заявки на инкассацию"),
                                         QStringLiteral("getparams_incass_atm_order"), kScript, params, 1, 0, res, err);
    };
    IResultCMDPtr first;
    QString err;
    if (!send(first, err)) {
        ShowError(err);
        return {};
    }
    const bool isRR = first->GetAnswerValue(QStringLiteral("rr_is")) == QLatin1String("1");
    const bool isValidator = first->GetAnswerValue(QStringLiteral("validator_is")) == QLatin1String("1");
    const bool isRC = first->GetAnswerValue(QStringLiteral("card_reject_is")) == QLatin1String("1");
    // Only the act names the collectors; for the order the list stays empty and so does the data
    // set built from it.
    const QStringList collectors = act ? ActCollectors(first->GetAnswerValue(QStringLiteral("collectors_text")))
                                       : QStringList();

    IDataSetPtr cassettes, cards;
    IResultCMDPtr second;
    if (!send(second, err)) {
        ShowError(err);
    } else {
        if (!second->GetTableByName(QStringLiteral("cassette"), cassettes, err)) {
            // A null pointer marks the table as not received, and the filling below skips it. The
            // other table is still tried, so one missing table does not cost the form both.
            cassettes.reset();
            ShowError(err);
        }
        if (!second->GetTableByName(QStringLiteral("cards"), cards, err)) {
            cards.reset();
            ShowError(err);
        }
    }

    // The first ten characters are the date part in the form yyyy-MM-dd; a time after it is cut
    // off, because fromString must match the whole text.
    const QString date = CurrentValue(QStringLiteral("date_order")).left(10);
    const QDate day = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    const Currency sum = Currency::parse(CurrentValue(QStringLiteral("full_amount"))).value_or(Currency());
    // Post and name come from the answer of the list, not of the order; without such an answer
    // they are printed blank.
    const IResultCMDPtr list = ListAnswer();
    const QString post = list ? list->GetAnswerValue(QStringLiteral("post")) : QString();
    const QString human = list ? list->GetAnswerValue(QStringLiteral("human")) : QString();

    // The rows are appended by position, so the values in AppendRow below must follow these 17
    // names in the same order. A name added here needs its value at the same place there.
    auto set = std::make_shared<TReportDataSource>(
        QStringLiteral("frxUserDataSet"),
        QStringList{"mOrderNumber", "mSlotNumber", "mCasseteID", "mNominal", "mCount", "mNominalSum",
                    "mNominalSumCurcive", "mCurDate", "mNumPoint", "mAddress", "mSumma", "mCurciveSumma", "mPost",
                    "mHuman", "mIsRR", "mIsValidator", "mIsRC"});
    if (cassettes) {
        // Slots are numbered by the order of the rows, from 1: the increment comes before the use.
        // The number is not taken from the table.
        int slot = 0;
        // Back to the start, since Next moves on from wherever the table's cursor stands.
        cassettes->ResetRowCur();
        while (cassettes->Next()) {
            const int nominal = StrToInteger(CellText(cassettes, "cassette_nominal"));
            const int count = StrToInteger(CellText(cassettes, "cassette_count"));
            const Currency money = incass::CassetteMoney(nominal, count);
            // Nominal, count and money differ from row to row; the order's own values, such as
            // address, full amount and flags, are repeated in each, so that a band of the report
            // finds them in any row. Without cassettes there is no row to carry them.
            set->AppendRow({order, ++slot, CellText(cassettes, "cassette_id").left(45), nominal, count,
                            incass::FormatMoneyTotal(money), RealToRouble(money.toDouble()),
                            FormatDate(day),
                            CurrentValue(QStringLiteral("num_point")), CurrentValue(QStringLiteral("address")),
                            incass::FormatMoneyTotal(sum), RealToRouble(sum.toDouble()), post, human, isRR,
                            isValidator, isRC});
        }
    }
    auto cardSet = std::make_shared<TReportDataSource>(QStringLiteral("frxUserDataSetCard"),
                                                       QStringList{"mCardPos", "mCardNumber", "mCardCount"});
    if (cards) {
        // The numbers are gathered first because each row also carries how many there are: three
        // cards give rows with positions 1, 2 and 3 and the count 3 in each.
        QStringList numbers;
        cards->ResetRowCur();
        while (cards->Next())
            numbers.append(CellText(cards, "card_number").left(16));
        for (int i = 0; i < numbers.size(); ++i)
            cardSet->AppendRow({i + 1, numbers.at(i), int(numbers.size())});
    }
    // For the act one row per collector, with a single blank one if none is named; for the order
    // no row.
    auto men = std::make_shared<TReportDataSource>(QStringLiteral("frxUserDataSetMan"), QStringList{"mFio"});
    for (const QString& name : collectors)
        men->AppendRow({name});
    // The three sets are returned even when they have no rows, so an empty list means the failed
    // first request and nothing else.
    return {set, cardSet, men};
}

QList<QPair<QString, QVariant>> TfmIncass2OrderList::PrintVariables() const
{
    // The order's own figures once more as variables, for the headings outside the data bands.
    const QDate day = QDate::fromString(CurrentValue(QStringLiteral("date_order")).left(10), QStringLiteral("yyyy-MM-dd"));
    // Read from the current row again, in the same way as in PrintSources, so the headings and the
    // data rows show the same amount; an unreadable amount prints as zero in both.
    const Currency sum = Currency::parse(CurrentValue(QStringLiteral("full_amount"))).value_or(Currency());
    const IResultCMDPtr list = ListAnswer();
    // The names are those of the matching columns in "frxUserDataSet", so both places must change
    // together if one is renamed.
    return {{QStringLiteral("mOrderNumber"), CurrentValue(QStringLiteral("code"))},
            {QStringLiteral("mCurDate"), FormatDate(day)},
            {QStringLiteral("mNumPoint"), CurrentValue(QStringLiteral("num_point"))},
            {QStringLiteral("mAddress"), CurrentValue(QStringLiteral("address"))},
            {QStringLiteral("mSumma"), incass::FormatMoneyTotal(sum)},
            {QStringLiteral("mCurciveSumma"), RealToRouble(sum.toDouble())},
            {QStringLiteral("mPost"), list ? list->GetAnswerValue(QStringLiteral("post")) : QString()},
            {QStringLiteral("mHuman"), list ? list->GetAnswerValue(QStringLiteral("human")) : QString()}};
}

void TfmIncass2OrderList::PrintClick(bool act)
{
    if (!HasRows())
        return;
    const QList<TReportDataSourcePtr> sources = PrintSources(act);
    // The reason has been shown by PrintSources already, so this ends without a second message.
    if (sources.isEmpty())
        return;
    // Act and order differ in the template and in the collectors; the data sets have the same
    // names and columns for both.
    ShowTemplateReport(act ? QStringLiteral("Incass2ActOrder.fr3") : QStringLiteral("Incass3LoadOrder.fr3"), sources,
                       PrintVariables(), QStringLiteral("Файл шаблона не найден: "));
}

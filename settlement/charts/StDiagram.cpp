/*
 * Draws statistics charts in a child window: the user picks one of six kinds of chart, a period
 * and the options for that kind, and the server's answer becomes a pie, bars, an area or a line.
 * Redraw carries the whole path: it checks the dates, sends the fields from RequestFields, turns
 * the answer's rows into FPoints, then has DrawPoints rebuild the chart and FillTable the side
 * table. The kind's number ties together the radio button, its row in kKinds, its option page and
 * the branches in each step. The first request waits until payment forms and points have been
 * loaded.
 */
#include "settlement/charts/StDiagram.h"

#include "core/channel/SessionOlderCmd.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "core/text/AmountFormat.h"
#include "core/text/DateText.h"
#include "core/text/ProgramLocale.h"
#include "core/text/TextUtils.h"
#include "platform/Decimal.h"
#include "platform/ui/Skins.h"
#include "settlement/payouts/PayoutKit.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/ModalRunner.h"
#include "shell/export/GridPrintPreview.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGraphicsSimpleTextItem>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QPageLayout>
#include <QPainter>
#include <QPieSeries>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScatterSeries>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <cmath>

// Supplies "today" for the opening period. While it is empty, build takes the system date. Set it
// before a form is created, since it is read only there.
std::function<QDate()> TfmStDiagram::Clock;

namespace {

// What one kind of chart needs outside the switch statements. Rows are found by position, with the
// number from Kind() as the index.
struct TKindInfo
{
    // Caption of the radio button, and also the name of the drawn series in the legend.
    const char* entry;
    // Key of the chart's title in the language file, resolved by LangMessage on each draw.
    const char* title;
    // Server command that returns the figures for this kind.
    const char* command;
};
// The order is fixed by three other places: the numeric values of TKind, the button ids given in
// build, and the pages added in BuildOptions. A row moved or inserted here alone would send one
// kind's command with another kind's fields.
const TKindInfo kKinds[] = {
    {"Оборот по провайдерам", "message410", "get_chart_provider"},
    {"Оборот по периодам", "message412", "sub_get_chart_period"},
    {"Оборот по точкам", "message413", "get_chart_point"},
    {"Точки по дням недели", "message414", "get_chart_weekday"},
    {"Поступления на счет", "message415", "get_chart_income"},
    {"Оборот по субдилерам", "message416", "get_chart_subdealer"},
};
// Besides painting the reward line, this colour marks a point as a reward: DrawPoints sorts points
// into sums and rewards by whether their colour is valid. Sum points must therefore keep an empty
// colour.
const QColor kRewardColor(0xFF, 0, 0);
QString Flag(const QCheckBox* box)
{
    return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

// Reads a server figure with "." as the separator, whatever the system's locale: "12.5" gives
// 12.5. Empty text, text that is no number, and "nan" or "inf" give 0, so one bad cell cannot
// spoil the axis range or the pie's shares.
double Number(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

// A sum drawn on the chart by the program's amount rule.
QString Formatted(double value)
{
    // Going through text with two decimals drops the binary tail of the double before the amount
    // is formatted: 1234.567 goes on as "1234.57".
    const std::optional<Decimal> exact = Decimal::parse(QString::number(value, 'f', 2));
    return exact ? FormatAmount(*exact) : QString::number(value);
}

// A figure of the side table in the program's form with the decimals it has, a period's date by the date rule; whole
// numbers (points, counts) and texts as they came.
QString TableFigure(const QString& text)
{
    // The decimal point alone decides the path: "12.50" takes the amount rule, while "12" goes to
    // the date rule.
    return text.contains(u'.') ? FormatAmountText(text, 2, 8) : FormatDatesInText(text);
}

// The button ids 0 to 3 are hour, day, week and month, and PeriodValue turns them into the
// server's words, so the order of the entries matters. The object name goes to the frame; the
// returned group belongs to that frame and is deleted with it.
QButtonGroup* PeriodGroup(QWidget* parent, QVBoxLayout* layout, const char* name)
{
    auto* box = new QGroupBox(QStringLiteral(" Период "), parent);
    box->setObjectName(QLatin1String(name));
    auto* group = new QButtonGroup(box);
    auto* row = new QHBoxLayout(box);
    const char* const entries[] = {"Час", "День", "Неделя", "Месяц"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(entries[i]), box);
        group->addButton(b, i);
        row->addWidget(b);
    }
    // Starting on the day also fits the "group hours" boxes, which their pages create hidden
    // because they count only for hours.
    group->button(1)->setChecked(true);
    layout->addWidget(box);
    return group;
}

} // namespace

std::pair<QDate, QDate> DefaultChartPeriod(const QDate& today)
{
    const QDate back = today.addDays(-today.daysInMonth());
    const QDate first(back.year(), back.month(), 1);
    // The last day comes from the next month's first day less one, so that month lengths and leap
    // years need no table: 1 February 2024 leads to 1 March and back to 29 February.
    return {first, first.addMonths(1).addDays(-1)};
}

// Both constructors differ only in what they pass to the base class; the whole form is made in
// build.
TfmStDiagram::TfmStDiagram(QWidget* owner, QWidget* tabSheet) : TChildForm(owner, tabSheet)
{
    build();
}

TfmStDiagram::TfmStDiagram(QWidget* owner) : TChildForm(owner)
{
    build();
}

// Child widgets are deleted by the base class's destructor, when this class's own members are
// already gone. A plotAreaChanged signal at that moment would make PlaceBarLabels walk a destroyed
// FBarLabels.
TfmStDiagram::~TfmStDiagram()
{
    // The chart goes with the view after this object: its last layouts place no labels.
    disconnect(chart, nullptr, this, nullptr);
}

// Creates the controls, lays them out, connects them and only then starts the loading. Defaults
// are set before the connections exist, so that building the form sends no request.
void TfmStDiagram::build()
{
    setObjectName(QStringLiteral("fmStDiagram"));
    setWindowTitle(QStringLiteral("Диаграммы"));
    auto* kinds = new QGroupBox(QStringLiteral(" Выберите тип диаграммы "), this);
    kinds->setObjectName(QStringLiteral("rgKind"));
    rgKind = new QButtonGroup(kinds);
    // Two columns of three: one column of six makes the screen taller than a small screen.
    auto* kindsLayout = new QGridLayout(kinds);
    // The button id is the kind's number. It also gives the place in the grid: i = 4 stands in row
    // 1 of column 1.
    for (int i = 0; i < 6; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(kKinds[i].entry), kinds);
        rgKind->addButton(b, i);
        kindsLayout->addWidget(b, i % 3, i / 3);
    }
    rgKind->button(0)->setChecked(true);

    const std::pair<QDate, QDate> period = DefaultChartPeriod(Clock ? Clock() : QDate::currentDate());
    auto date = [this](const char* name, const QString& caption, const QDate& value) {
        TDateField* d = NewDateField(this, name, caption);
        d->setDate(value);
        d->setCalendarPopup(true);
        return d;
    };
    dtpFrom = date("dtpFrom", QStringLiteral("Период с"), period.first);
    dtpTo = date("dtpTo", QStringLiteral("Период по"), period.second);
    chkWithSub = new QCheckBox(QStringLiteral("Учитывать движения субдилеров"), this);
    chkWithSub->setObjectName(QStringLiteral("chkWithSub"));
    chkExcludeUser = new QCheckBox(QStringLiteral("Исключить пользовательских операторов"), this);
    chkExcludeUser->setObjectName(QStringLiteral("chkExcludeUser"));
    // Must come after chkWithSub is created, because the page of points connects to that box, and
    // before the layouts below, which take pcOptions.
    BuildOptions();
    btnRedraw = new QPushButton(QStringLiteral("Перерисовать"), this);
    btnRedraw->setObjectName(QStringLiteral("btnRedraw"));
    btnTable = new QPushButton(LangMessage(QStringLiteral("message409")), this);
    btnTable->setObjectName(QStringLiteral("btnTable"));
    btnPrint = new QPushButton(QStringLiteral("Печать"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    auto* printMenu = new QMenu(btnPrint);
    printMenu->addAction(QStringLiteral("Диаграмма"), this, [this] { GuardedAction([this] { PrintChart(); }); })
        ->setObjectName(QStringLiteral("miPrintChart"));
    printMenu->addAction(QStringLiteral("Таблица данных"), this, [this] { GuardedAction([this] { PrintTable(); }); })
        ->setObjectName(QStringLiteral("miPrintTable"));
    btnPrint->setMenu(printMenu);

    chart = new QChart;
    // Stands only until the first successful answer; DrawPoints then puts the kind's own title
    // here.
    chart->setTitle(QStringLiteral("Аналитика статистических данных"));
    // The axes' and the bars' numbers by the program's form: "," and blanks between the thousands.
    chart->setLocalizeNumbers(true);
    chart->setLocale(ProgramLocale());
    chart->legend()->setAlignment(Qt::AlignBottom);
    // Under a skin the chart takes the skin's window colour.
    if (ui::SkinManager::Active())
        chart->setBackgroundBrush(palette().window());
    // The sums above the bars are separate items placed by pixel, not part of the series. Whenever
    // the plot area changes, as on a resize, they have to be moved to the bars' new positions.
    connect(chart, &QChart::plotAreaChanged, this, [this] { PlaceBarLabels(); });
    chartView = new QChartView(chart, this);
    chartView->setObjectName(QStringLiteral("chartView"));
    chartView->setRenderHint(QPainter::Antialiasing);
    // Small enough that the chart, the settings and the data table fit a 1024×768 screen side by side.
    chartView->setMinimumSize(260, 240);

    pnlTable = new QWidget(this);
    pnlTable->setObjectName(QStringLiteral("pnlTable"));
    tblData = new QTableWidget(pnlTable);
    tblData->setObjectName(QStringLiteral("tblData"));
    // The column captions are ordinary cells in row 0, written by FillTable, so the table's own
    // header would add a line of bare numbers.
    tblData->horizontalHeader()->hide();
    tblData->verticalHeader()->hide();
    tblData->setWordWrap(true);
    tblData->setShowGrid(true);
    tblData->setStyleSheet(QStringLiteral("QTableWidget { gridline-color: #000000; }"));
    tblData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* tableLayout = new QVBoxLayout(pnlTable);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    tableLayout->addWidget(tblData);
    pnlTable->setMinimumWidth(330);
    // Redraw fills the table even while it is hidden, so it can be opened or printed without
    // another request.
    pnlTable->hide();

    lblPointsError = new QLabel(this);
    lblPointsError->setObjectName(QStringLiteral("lblPointsError"));
    lblPointsError->hide();

    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("с"), this));
    dates->addWidget(dtpFrom);
    dates->addWidget(new QLabel(QStringLiteral("по"), this));
    dates->addWidget(dtpTo);
    dates->addStretch(1);
    auto* left = new QVBoxLayout;
    left->addWidget(kinds);
    left->addLayout(dates);
    left->addWidget(chkWithSub);
    left->addWidget(chkExcludeUser);
    left->addWidget(pcOptions, 1);
    auto* commands = new QHBoxLayout;
    commands->addWidget(btnRedraw);
    commands->addWidget(btnTable);
    commands->addWidget(btnPrint);
    left->addLayout(commands);
    left->setContentsMargins(0, 0, 0, 0);
    auto* leftPanel = new QWidget(this);
    leftPanel->setLayout(left);
    leftPanel->setMaximumWidth(420);
    auto* splitter = new QSplitter(this);
    splitter->addWidget(leftPanel);
    splitter->addWidget(chartView);
    splitter->addWidget(pnlTable);
    // Only the chart takes the extra width when the window grows.
    splitter->setStretchFactor(1, 1);
    auto* root = new QVBoxLayout(this);
    root->addWidget(splitter, 1);

    auto redraw = [this] { GuardedAction([this] { Redraw(); }); };
    // idClicked reports the user's clicks only. A button checked from code, as in SetKind, does
    // not start a request.
    connect(rgKind, &QButtonGroup::idClicked, this, redraw);
    connect(btnRedraw, &QPushButton::clicked, this, redraw);
    connect(btnTable, &QPushButton::clicked, this, [this] { ToggleTable(); });
    for (TDateField* d : {dtpFrom, dtpTo})
        connect(d, &TDateField::editingFinished, this, [this, d, redraw] {
            // Only a changed date that reads redraws; one that does not is refused by "Перерисовать".
            const QDate last = d->property("lastDate").toDate();
            // editingFinished also comes when the field merely loses the focus. Comparing with the
            // remembered date keeps a walk through the fields from asking the server each time.
            if (d->date().isValid() && last != d->date()) {
                // Remembered before the request goes out, so a refused request is not repeated
                // when the field is next left; the redraw button asks again.
                d->setProperty("lastDate", d->date());
                redraw();
            }
        });
    // Both fields start with their opening dates as remembered, otherwise leaving a field
    // untouched for the first time would count as a change.
    dtpFrom->setProperty("lastDate", dtpFrom->date());
    dtpTo->setProperty("lastDate", dtpTo->date());
    if (dmApi)
        dmApi->SetFormLang(this);

    // The order matters. LoadPayforms sets the payment form that the requests carry, and
    // LoadPoints makes the boxes that Redraw filters by. Without the points there is no first
    // chart, but the controls stay usable and the user can still ask for one.
    LoadAfterRightCheck(this, [this] {
        LoadPayforms();
        GuardedAction([this] { LoadPoints(); });
        if (FPointsLoaded)
            GuardedAction([this] { Redraw(); });
    });
}

// Builds one page of options for each kind, in the order of the kinds and after one blank page,
// because Redraw shows page number kind + 1. Check boxes without a connection here are simply read
// at the next request.
void TfmStDiagram::BuildOptions()
{
    pcOptions = new QStackedWidget(this);
    pcOptions->setObjectName(QStringLiteral("pcOptions"));
    // The page is created without a parent; addWidget hands it to pcOptions, which then owns it
    // and everything on it.
    auto page = [this](const char* name) {
        auto* p = new QWidget;
        p->setObjectName(QLatin1String(name));
        auto* layout = new QVBoxLayout(p);
        layout->setContentsMargins(0, 0, 0, 0);
        pcOptions->addWidget(p);
        return std::make_pair(p, layout);
    };
    // Page 0 stays in view until the first Redraw chooses a kind's page, and shifts the others by
    // one.
    page("blank");
    auto redraw = [this] { GuardedAction([this] { Redraw(); }); };

    auto [provider, providerLayout] = page("provider");
    chkTop10 = new QCheckBox(QStringLiteral("Только 10 самых крупных провайдеров"), provider);
    chkTop10->setObjectName(QStringLiteral("chkTop10"));
    providerLayout->addWidget(chkTop10);
    providerLayout->addStretch(1);

    auto [periodPage, periodLayout] = page("period");
    cbPeriodPoint = new QComboBox(periodPage);
    cbPeriodPoint->setObjectName(QStringLiteral("cbPeriodPoint"));
    periodLayout->addWidget(new QLabel(QStringLiteral("Номер точки"), periodPage));
    periodLayout->addWidget(cbPeriodPoint);
    periodLayout->addWidget(NewPayformTree(tvPeriodPayform, "tvPeriodPayform"));
    rgPeriod = PeriodGroup(periodPage, periodLayout, "rgPeriod");
    chkGroupHours = new QCheckBox(QStringLiteral("Группировать часы разных дней"), periodPage);
    chkGroupHours->setObjectName(QStringLiteral("chkGroupHours"));
    chkGroupHours->setChecked(true);
    // Hidden to match the day chosen at the start; the handler below shows it only for hours, the
    // one period where PeriodValue reads it.
    chkGroupHours->hide();
    periodLayout->addWidget(chkGroupHours);
    auto* show = new QGroupBox(QStringLiteral(" Отображать "), periodPage);
    show->setObjectName(QStringLiteral("cgShow"));
    chkShowSum = new QCheckBox(QStringLiteral("Сумму платежей"), show);
    chkShowSum->setObjectName(QStringLiteral("chkShowSum"));
    chkShowSum->setChecked(true);
    chkShowReward = new QCheckBox(QStringLiteral("Вознаграждение"), show);
    chkShowReward->setObjectName(QStringLiteral("chkShowReward"));
    auto* showLayout = new QVBoxLayout(show);
    showLayout->addWidget(chkShowSum);
    showLayout->addWidget(chkShowReward);
    show->hide();
    periodLayout->addWidget(show);
    periodLayout->addStretch(1);
    connect(rgPeriod, &QButtonGroup::idClicked, this, [this, redraw](int id) {
        chkGroupHours->setVisible(id == 0);
        redraw();
    });
    connect(chkShowSum, &QCheckBox::clicked, this, redraw);
    connect(chkShowReward, &QCheckBox::clicked, this, redraw);

    auto [pointPage, pointLayout] = page("point");
    pnlPoints = new QGroupBox(QStringLiteral(" Выберите номера точек "), pointPage);
    pnlPoints->setObjectName(QStringLiteral("pnlPoints"));
    // A dealer may have many points: their list scrolls rather than make the screen taller.
    auto* points = new QScrollArea(pointPage);
    points->setObjectName(QStringLiteral("sbPoints"));
    points->setFrameShape(QFrame::NoFrame);
    points->setWidgetResizable(true);
    points->setWidget(pnlPoints);
    pointLayout->addWidget(points, 1);
    // Only the panel is greyed out. The boxes keep their ticks, and Redraw goes on reading them
    // for the chart by points.
    connect(chkWithSub, &QCheckBox::toggled, pnlPoints, [this](bool on) { pnlPoints->setEnabled(!on); });

    auto [weekday, weekdayLayout] = page("weekday");
    cbWeekdayPoint = new QComboBox(weekday);
    cbWeekdayPoint->setObjectName(QStringLiteral("cbWeekdayPoint"));
    weekdayLayout->addWidget(new QLabel(QStringLiteral("Номер точки"), weekday));
    weekdayLayout->addWidget(cbWeekdayPoint);
    auto* note = new QLabel(QStringLiteral("Примечание. Для получения наиболее достоверных данных период должен "
                                           "начинаться с понедельника и заканчиваться воскресеньем."),
                            weekday);
    note->setWordWrap(true);
    weekdayLayout->addWidget(note);
    weekdayLayout->addStretch(1);

    auto [income, incomeLayout] = page("income");
    cbIncomeOp = new QComboBox(income);
    cbIncomeOp->setObjectName(QStringLiteral("cbIncomeOp"));
    // The operations and their command codes live in the language file.
    const std::pair<const char*, const char*> ops[] = {
        {"chart_income_all", "-1"}, {"chart_income_cash", "1101"}, {"chart_income_card", "1102"},
        {"chart_income_bank", "1103"}, {"chart_income_transfer", "1104"}};
    // The translated name is what the user sees, and the code travels as the item's data, so a
    // change of language does not touch the request.
    for (const auto& [name, code] : ops)
        cbIncomeOp->addItem(LangMessage(QLatin1String(name)), QLatin1String(code));
    cbSubject = new QComboBox(income);
    cbSubject->setObjectName(QStringLiteral("cbSubject"));
    // The codes are not positions: there is no "5", so the entry at index 5 carries "6". An entry
    // may be moved as long as its code moves with it.
    const std::pair<const char*, const char*> subjects[] = {
        {"==ВСЕ==", "-1"}, {"Платеж в адрес оператора", "1"}, {"Электронный магазин", "2"},
        {"Перевод пользователю", "3"}, {"Выставленный счет", "4"}, {"Пин-коды", "6"},
        {"Покупка (продажа) товара", "7"}, {"Вывод средств на пластиковую карту", "8"},
        {"Вывод средств на банк", "9"}, {"Системная операция", "10"}, {"Пополнение счета Mirvex", "11"}};
    for (const auto& [text, value] : subjects)
        cbSubject->addItem(QString::fromUtf8(text), QLatin1String(value));
    incomeLayout->addWidget(new QLabel(QStringLiteral("Операция прихода средств:"), income));
    incomeLayout->addWidget(cbIncomeOp);
    incomeLayout->addWidget(new QLabel(QStringLiteral("Субъект"), income));
    incomeLayout->addWidget(cbSubject);
    incomeLayout->addWidget(new QLabel(QStringLiteral("Платежная форма"), income));
    incomeLayout->addWidget(NewPayformTree(tvIncomePayform, "tvIncomePayform"));
    rgIncomePeriod = PeriodGroup(income, incomeLayout, "rgIncomePeriod");
    chkIncomeGroupHours = new QCheckBox(QStringLiteral("Группировать часы разных дней"), income);
    chkIncomeGroupHours->setObjectName(QStringLiteral("chkIncomeGroupHours"));
    chkIncomeGroupHours->setChecked(true);
    chkIncomeGroupHours->hide();
    incomeLayout->addWidget(chkIncomeGroupHours);
    incomeLayout->addStretch(1);
    connect(rgIncomePeriod, &QButtonGroup::idClicked, this, [this, redraw](int id) {
        chkIncomeGroupHours->setVisible(id == 0);
        redraw();
    });
    // activated comes only from the user's choice, so filling the list above does not ask the
    // server.
    connect(cbIncomeOp, &QComboBox::activated, this, redraw);

    auto [subdealer, subdealerLayout] = page("subdealer");
    chkFirstLevel = new QCheckBox(QStringLiteral("Только субдилеры первого уровня"), subdealer);
    chkFirstLevel->setObjectName(QStringLiteral("chkFirstLevel"));
    subdealerLayout->addWidget(chkFirstLevel);
    subdealerLayout->addStretch(1);
}

// Stores the new tree in the caller's member through the reference and returns it for the layout,
// which gives it a parent. The handler captures the pointer's value, so the tree has to be
// assigned before the connection is made.
QWidget* TfmStDiagram::NewPayformTree(QTreeWidget*& tree, const char* name)
{
    tree = new QTreeWidget;
    tree->setObjectName(QLatin1String(name));
    tree->setHeaderHidden(true);
    tree->setMinimumHeight(110);
    connect(tree, &QTreeWidget::itemClicked, this, [this, tree](QTreeWidgetItem* item) {
        // Only a leaf is a payment form to pick.
        if (item->childCount() > 0)
            return;
        // The choice is kept on the tree itself, where PayformOf reads it for the request. A later
        // click on a branch does not change it, though the highlighted row may then be another
        // one.
        tree->setProperty("payform", item->data(0, Qt::UserRole));
        GuardedAction([this] { Redraw(); });
    });
    return tree;
}

// Gives empty text as long as nothing was set, which is the case when the payment forms could not
// be loaded.
QString TfmStDiagram::PayformOf(QTreeWidget* tree) const
{
    return tree->property("payform").toString();
}

// Reads the cached list of payment forms and builds the same hierarchy in both trees. The checks
// run in order and stop at the first failure, so columns are looked for only once a table exists.
// On failure the user gets a warning and the trees stay empty, but the form goes on working.
void TfmStDiagram::LoadPayforms()
{
    if (!dmApi)
        return;
    const QString file = TLocalData::PayformFile();
    IResultCMDPtr answer;
    IDataSetPtr table;
    QString err;
    // A fresh data folder has no cached forms yet: reading fetches them from the server first.
    if (!TLocalData::ReadDirect(file, answer, err) || !listload::FirstTable(answer, table, err)
        || !listload::HasColumns(table, {QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("root")},
                                 err)) {
        // The user's own data folder is no news to them: the file goes by its name.
        err.replace(file, QFileInfo(file).fileName());
        ShowMessage(QStringLiteral("Справочник платежных форм не загружен, выбор платежной формы недоступен.")
                        + (err.isEmpty() ? QString() : QStringLiteral("\n") + err),
                    TMsgDlgType::mtWarning);
        return;
    }
    const int cCode = listload::Column(table, QStringLiteral("code"));
    const int cName = listload::Column(table, QStringLiteral("name"));
    const int cRoot = listload::Column(table, QStringLiteral("root"));
    // A tree item can belong to one tree only, so each tree gets its own set of items and its own
    // index.
    for (QTreeWidget* tree : {tvPeriodPayform, tvIncomePayform}) {
        // Two passes are needed because a row may name a root that comes further down: the first
        // creates all items and indexes them by code, the second hangs them under their parents.
        QHash<QString, QTreeWidgetItem*> nodes;
        QList<std::pair<QTreeWidgetItem*, QString>> parents;
        for (int row = 0; row < table->GetRowCount(); ++row) {
            const QString code = listload::Cell(table, row, cCode);
            auto* item = new QTreeWidgetItem(QStringList{listload::Cell(table, row, cName)});
            item->setData(0, Qt::UserRole, code);
            // When a code occurs twice, the first row is the one children are attached to. The
            // later row still gets its own place in the tree.
            if (!nodes.contains(code))
                nodes.insert(code, item);
            parents.append({item, listload::Cell(table, row, cRoot)});
        }
        for (const auto& [item, root] : parents) {
            QTreeWidgetItem* parent = nodes.value(root);
            // A node that is its own root, or whose root is not listed, stands at the top; a parent never
            // takes one of its own ancestors.
            bool loop = !parent || parent == item;
            // Climbs from the intended parent to the top, looking for the item itself. If A names
            // B as its root and B names A, A goes under B first; then B finds itself above A and
            // is put at the top. Without this check the two would hang on each other, outside the
            // tree.
            for (QTreeWidgetItem* up = parent; up && !loop; up = up->parent())
                loop = up == item;
            if (loop)
                tree->addTopLevelItem(item);
            else
                parent->addChild(item);
        }
        tree->expandAll();
        // The first row's code is the starting choice, so that the first request carries a payment
        // form before the user has clicked one.
        if (table->GetRowCount() > 0)
            tree->setProperty("payform", listload::Cell(table, 0, cCode));
    }
}

// Fills the lists of points and creates a check box for each point, all ticked. Meant for one
// call, as the boxes are added to PointBoxes without clearing it. On failure FPointsLoaded stays
// unset and build skips the first chart.
void TfmStDiagram::LoadPoints()
{
    QString err;
    IResultCMDPtr answer;
    // No user ID: the user's own points.
    if (!TLocalData::LoadPoints(cbPeriodPoint, err, answer, QString(), QStringLiteral("==ВСЕ=="), true)) {
        ShowError(err);
        return;
    }
    FPointsLoaded = true;
    cbPeriodPoint->setCurrentIndex(0);
    TFace::CopyCombo(*cbPeriodPoint, *cbWeekdayPoint);
    // Starts at 1 because entry 0 is not a single point and gets no box.
    for (int k = 1; k < cbPeriodPoint->count(); ++k) {
        auto* box = new QCheckBox(cbPeriodPoint->itemText(k), pnlPoints);
        box->setObjectName(QStringLiteral("chkPoint") + cbPeriodPoint->itemData(k).toString());
        // Redraw compares this value with the answer's "num_point" to find the box that belongs to
        // a row.
        box->setProperty("point", cbPeriodPoint->itemData(k));
        box->setChecked(true);
        // Places the boxes by hand in steps of 16 pixels below the frame's title: the first at y =
        // 24, the second at 40.
        box->move(8, k * 16 - 8 + 16);
        box->adjustSize();
        connect(box, &QCheckBox::clicked, this, [this] { GuardedAction([this] { Redraw(); }); });
        PointBoxes.append(box);
    }
    // The scroll area shows its bar by this minimum height, as boxes placed without a layout give
    // the panel no size of their own. Three points make 80 pixels, with the last box starting at
    // 56.
    pnlPoints->setMinimumHeight(int(PointBoxes.size()) * 16 + 32);
}

// A group with nothing checked reports -1, which becomes the first kind, so the result can always
// index kKinds.
TfmStDiagram::TKind TfmStDiagram::Kind() const
{
    return TKind(qMax(0, rgKind->checkedId()));
}

// Only moves the selection. The options page, the chart and the table follow at the next Redraw.
void TfmStDiagram::SetKind(TKind kind)
{
    rgKind->button(int(kind))->setChecked(true);
}

QString TfmStDiagram::Command(TKind kind)
{
    return QLatin1String(kKinds[int(kind)].command);
}

// Words the chosen button for the server. Hours have two forms: "hourday" when hours of different
// days are grouped, otherwise "hour". The day doubles as the answer for a group with no button
// checked.
QString TfmStDiagram::PeriodValue(QButtonGroup* group, QCheckBox* groupHours) const
{
    switch (group->checkedId()) {
    case 0: return groupHours->isChecked() ? QStringLiteral("hourday") : QStringLiteral("hour");
    case 2: return QStringLiteral("week");
    case 3: return QStringLiteral("month");
    default: return QStringLiteral("day");
    }
}

// Collects only what the current kind's command takes; choices on the other pages are left out.
// The dates are taken as they stand, so Redraw has to check both fields first. The ticked points
// are not sent: the chart by points is filtered after the answer arrives.
uCMD_::TFormFields TfmStDiagram::RequestFields() const
{
    uCMD_::TFormFields f{{QStringLiteral("date_start"), WireDate(dtpFrom->date())},
                         {QStringLiteral("date_end"), WireDate(dtpTo->date())}};
    // A lambda rather than a fixed start of the list, because only three kinds send these two
    // fields, and for the period they follow "uid".
    const auto common = [&] {
        f.AddFormField(QStringLiteral("with_sub"), Flag(chkWithSub));
        f.AddFormField(QStringLiteral("exclude_user_providers"), Flag(chkExcludeUser));
    };
    switch (Kind()) {
    case ckProvider:
        common();
        f.AddFormField(QStringLiteral("only_10_providers"), Flag(chkTop10));
        break;
    case ckPeriod:
        // Without a connection object or a user key the field goes out empty instead of being
        // dropped.
        f.AddFormField(QStringLiteral("uid"), dmApi && dmApi->UserKey ? dmApi->UserKey->GetID() : QString());
        common();
        f.AddFormField(QStringLiteral("period"), PeriodValue(rgPeriod, chkGroupHours));
        f.AddFormField(QStringLiteral("payform"), PayformOf(tvPeriodPayform));
        f.AddFormField(QStringLiteral("num_point"), ComboGetValue(cbPeriodPoint));
        break;
    case ckPoint:
        common();
        break;
    case ckWeekday:
        f.AddFormField(QStringLiteral("num_point"), ComboGetValue(cbWeekdayPoint));
        break;
    case ckIncome:
        f.AddFormField(QStringLiteral("cmd_code"), ComboGetValue(cbIncomeOp));
        f.AddFormField(QStringLiteral("subj"), ComboGetValue(cbSubject));
        f.AddFormField(QStringLiteral("payform"), PayformOf(tvIncomePayform));
        f.AddFormField(QStringLiteral("period"), PeriodValue(rgIncomePeriod, chkIncomeGroupHours));
        break;
    case ckSubdealer:
        f.AddFormField(QStringLiteral("only_first"), Flag(chkFirstLevel));
        break;
    }
    return f;
}

// One full round from the controls to the chart and the table. FPoints, the chart and the table
// change only after an answer has come, so they keep describing the same request.
void TfmStDiagram::Redraw()
{
    // Stops at the first date that is refused, before anything is sent or redrawn.
    if (!dtpFrom->Take() || !dtpTo->Take())
        return;
    const TKind kind = Kind();
    // The page changes before the request. After a refusal the options already belong to the new
    // kind, while the chart still shows the old one.
    pcOptions->setCurrentIndex(int(kind) + 1);
    // A refusal shows its text (the service's check) and leaves the chart as it was.
    uCMD_::TResultCMDPtr res = SessionOlderCmd().SendCMD(RequestFields(), Command(kind));
    // The member keeps the answer alive: t below points into it and is valid until the next answer
    // takes its place.
    FAnswer = std::move(res);
    const uCMD_::TResultFields* t = FAnswer->Table.get();
    QList<TChartPoint> points;
    // An answer without a table counts as no rows, which empties the chart and the side table.
    const int rows = t ? t->RowCount : 0;
    for (int row = 0; row < rows; ++row) {
        switch (kind) {
        // The two pie kinds read their cells by position, the others by column name, so here the
        // order of the answer's columns matters.
        case ckProvider:
            points.append({t->Cell(row, 1), Number(t->Cell(row, 2)), {}});
            break;
        case ckSubdealer:
            points.append({t->Cell(row, 0), Number(t->Cell(row, 1)), {}});
            break;
        case ckPeriod: {
            const QString label = FormatDatesInText(t->GetFieldValue(QStringLiteral("period"), row));
            if (chkShowSum->isChecked())
                points.append({label, Number(t->GetFieldValue(QStringLiteral("sum"), row)), {}});
            // The reward is drawn ten times larger so that it can be seen beside the sums: 12.5 is
            // plotted at 125. The legend in DrawPoints states the factor, so the two must change
            // together. The side table shows the figure as it came.
            if (chkShowReward->isChecked())
                points.append({label, Number(t->GetFieldValue(QStringLiteral("comiss"), row)) * 10, kRewardColor});
            break;
        }
        // A point that has no check box is shown. Unticked points are missing from the chart only;
        // FillTable still lists every row of the answer.
        case ckPoint: {
            const QString point = t->GetFieldValue(QStringLiteral("num_point"), row);
            bool shown = true;
            for (const QCheckBox* box : PointBoxes)
                if (box->property("point").toString() == point)
                    shown = box->isChecked();
            if (shown)
                points.append({point, Number(t->GetFieldValue(QStringLiteral("sum"), row)), {}});
            break;
        }
        case ckWeekday:
            points.append({t->GetFieldValue(QStringLiteral("weekday"), row),
                           Number(t->GetFieldValue(QStringLiteral("sum"), row)), {}});
            break;
        case ckIncome:
            points.append({FormatDatesInText(t->GetFieldValue(QStringLiteral("period"), row)),
                           Number(t->GetFieldValue(QStringLiteral("sum"), row)), {}});
            break;
        }
    }
    // DrawPoints takes its data from this member, so it has to be set first.
    FPoints = std::move(points);
    DrawPoints();
    FillTable(t);
}

// Rebuilds the chart from nothing out of FPoints: old labels, series and axes go first, then the
// branch for the kind adds new ones. The pie kinds leave early without axes; bars, area and line
// share the code for them.
void TfmStDiagram::DrawPoints()
{
    const TKind kind = Kind();
    // The labels are plain items that the chart does not count among its series, so they are
    // deleted here. FBars must be null before removeAllSeries deletes the bars, or a change of
    // layout in between would make PlaceBarLabels use a deleted series.
    qDeleteAll(FBarLabels);
    FBarLabels.clear();
    FBars = nullptr;
    chart->removeAllSeries();
    // removeAxis gives the axis back to the caller, so it must be deleted here or each redraw
    // would leave two behind.
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    chart->setTitle(QString());
    chart->setTitle(LangMessage(QLatin1String(kKinds[int(kind)].title)));
    const QString name = QString::fromUtf8(kKinds[int(kind)].entry);

    if (kind == ckProvider || kind == ckSubdealer) {
        auto* pie = new QPieSeries;
        pie->setName(name);
        // Room around the pie for the slice labels.
        pie->setPieSize(0.55);
        for (const TChartPoint& p : FPoints) {
            QPieSlice* slice = pie->append(p.Label, p.Value);
            slice->setLabelVisible(true);
        }
        // A second loop, because a slice's share depends on the total and is final only when all
        // slices are in. A share of 0.1234 is written as 12.3 with the program's decimal
        // separator.
        for (QPieSlice* slice : pie->slices()) {
            QString label = Formatted(slice->value()) + QStringLiteral(" - ") + slice->label();
            if (kind == ckProvider)
                label += QStringLiteral(" (") + QString::number(slice->percentage() * 100, 'f', 1).replace(u'.', DecimalSeparator())
                         + QStringLiteral("%)");
            slice->setLabel(label);
        }
        chart->addSeries(pie);
        // Each slice already carries its name in its label.
        chart->legend()->hide();
        return;
    }
    // Brings the legend back after a pie has hidden it.
    chart->legend()->show();
    QStringList categories;
    QList<double> values;
    QList<double> rewards;
    for (const TChartPoint& p : FPoints) {
        if (p.Color.isValid()) {
            rewards.append(p.Value);
            // With both figures on, a period gives two points but must give one category, so the
            // sums supply the labels. The rewards supply them only when the sums are off.
            if (!chkShowSum->isChecked())
                categories.append(p.Label);
            continue;
        }
        // The prefix is for the axis only; the point's number in FPoints stays as the server sent
        // it.
        categories.append(kind == ckPoint ? QStringLiteral("Точка №") + p.Label : p.Label);
        values.append(p.Value);
    }
    auto* axisX = new QBarCategoryAxis;
    axisX->append(categories);
    auto* axisY = new QValueAxis;
    axisY->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    double top = 0;
    for (double v : values + rewards)
        top = qMax(top, v);
    // Leaves a tenth above the highest value: 5000 gives an axis up to 5500 before rounding. With
    // no data, or nothing above zero, the axis runs from 0 to 1, since it needs a range wider than
    // nothing.
    axisY->setRange(0, top > 0 ? top * 1.1 : 1);
    // Ticks at round steps (0, 2 000, 4 000 …), not at fractions of the top value.
    axisY->applyNiceNumbers();
    // The series must be in the chart before it is attached to the chart's axes.
    auto attach = [&](QAbstractSeries* s) {
        chart->addSeries(s);
        s->attachAxis(axisX);
        s->attachAxis(axisY);
    };
    if (kind == ckPoint || kind == ckWeekday) {
        auto* set = new QBarSet(name);
        for (double v : values)
            set->append(v);
        auto* bars = new QBarSeries;
        bars->append(set);
        attach(bars);
        // The series' own labels know no fixed decimals: each sum goes above its bar by the amount rule.
        FBars = bars;
        // Label i belongs to value i of the bar set; PlaceBarLabels relies on this shared order.
        // As children of the chart the labels move and disappear with it.
        for (double v : values) {
            auto* label = new QGraphicsSimpleTextItem(Formatted(v), chart);
            label->setBrush(Qt::black);
            FBarLabels.append(label);
        }
        // Needed even though the signal also places them: if the new chart leaves the plot area as
        // it was, no signal comes.
        PlaceBarLabels();
        return;
    }
    // The x value is the position in the list, which puts point i on category i of the axis.
    auto line = [&](const QList<double>& ys, const QString& title) {
        auto* s = new QLineSeries;
        s->setName(title);
        for (int i = 0; i < ys.size(); ++i)
            s->append(i, ys.at(i));
        return s;
    };
    if (kind == ckPeriod) {
        // A figure that is switched off has an empty list and gets no series, which also keeps its
        // name out of the legend.
        if (!values.isEmpty()) {
            auto* area = new QAreaSeries(line(values, name));
            area->setName(name);
            attach(area);
        }
        if (!rewards.isEmpty()) {
            QLineSeries* reward = line(rewards, QStringLiteral("Вознаграждение × 10"));
            reward->setColor(kRewardColor);
            attach(reward);
        }
        return;
    }
    // Only the income kind comes this far; the others have returned above.
    QLineSeries* income = line(values, name);
    income->setPointsVisible(true);
    attach(income);
}

// Puts each sum above its bar. Runs after a draw and on every change of the plot area, so it must
// cope with a chart that has no bars.
void TfmStDiagram::PlaceBarLabels()
{
    if (!FBars)
        return;
    for (int i = 0; i < FBarLabels.size(); ++i) {
        QGraphicsSimpleTextItem* label = FBarLabels.at(i);
        const QBarSet* set = FBars->barSets().value(0);
        // Asks the chart where the top of bar i lies in pixels, using the category's index as x
        // and the bar's value as y.
        const QPointF top = chart->mapToPosition(QPointF(i, set ? set->at(i) : 0), FBars);
        const QRectF box = label->boundingRect();
        // Centres the text over the bar and leaves 2 pixels below it: for a bar top at (100, 200)
        // and a text of 40 by 14 the label starts at (80, 184).
        label->setPos(top.x() - box.width() / 2, top.y() - box.height() - 2);
    }
}

// The texts in the order of the bars; empty for the kinds drawn without bars, since DrawPoints
// clears the labels.
QStringList TfmStDiagram::BarLabels() const
{
    QStringList out;
    for (const QGraphicsSimpleTextItem* label : FBarLabels)
        out.append(label->text());
    return out;
}

// Shows the answer as it came, one cell for each field, with the captions in row 0 and answer row
// r in table row r + 1. PrintTable depends on this layout.
void TfmStDiagram::FillTable(const uCMD_::TResultFields* t)
{
    tblData->clear();
    const int columns = t ? t->ColCount : 0;
    const int rows = t ? t->RowCount : 0;
    tblData->setColumnCount(columns);
    // Without columns there is no caption row either, so the table is left with no rows at all.
    tblData->setRowCount(columns > 0 ? rows + 1 : 0);
    QFont bold = tblData->font();
    bold.setBold(true);
    for (int c = 0; c < columns; ++c) {
        // Uses the column's name from ColRName and falls back to ColName when that list has no
        // entry at this position; an empty entry stays empty.
        auto* caption = new QTableWidgetItem(t->ColRName.value(c, t->ColName.value(c)));
        caption->setFont(bold);
        tblData->setItem(0, c, caption);
        for (int row = 0; row < rows; ++row)
            tblData->setItem(row + 1, c, new QTableWidgetItem(TableFigure(t->Cell(row, c))));
    }
    if (columns > 0)
        tblData->setColumnWidth(0, 120);
    // Comes last because the wrapped height depends on the texts and on the width of the first
    // column.
    tblData->resizeRowsToContents();
}

// The button's text always names the state after the click, starting from message409 for the
// hidden table, as set in build.
void TfmStDiagram::ToggleTable()
{
    const bool open = !pnlTable->isVisible();
    pnlTable->setVisible(open);
    btnTable->setText(LangMessage(open ? QStringLiteral("message408") : QStringLiteral("message409")));
}

// Scales the view to the page's width and cuts the target's height to the page. A view of 800 by
// 600 on a page of 1600 by 1000 would need a height of 1200 and gets 1000; the view's render keeps
// the proportions and shrinks the picture to fit. A view without width is taken at scale 1, which
// avoids dividing by zero.
void TfmStDiagram::RenderChart(QPainter& painter, const QRect& page)
{
    const QSize size = chartView->size();
    const double scale = size.width() > 0 ? double(page.width()) / size.width() : 1;
    const QRect target(page.topLeft(), QSize(page.width(), qMin(page.height(), int(size.height() * scale))));
    chartView->render(&painter, target);
}

void TfmStDiagram::PrintChart()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                      QMarginsF(12.7, 12.7, 12.7, 12.7), QPageLayout::Millimeter));
    QPrintPreviewDialog preview(&printer, this);
    preview.setObjectName(QStringLiteral("dlgChartPreview"));
    // The preview asks for the page again whenever its settings change, so the page's size is read
    // from the printer on every call instead of being kept.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) {
        QPainter painter(p);
        // The painter's origin already lies inside the margins, so the rectangle is moved back to
        // (0, 0). At 600 dots per inch a margin of 12.7 mm is 300 dots, and without the shift it
        // would be applied twice.
        RenderChart(painter, p->pageLayout().paintRectPixels(p->resolution()).translated(
                                 -p->pageLayout().paintRectPixels(p->resolution()).topLeft()));
    });
    ExecModal(preview);
}

// Prints what the side table holds, whether it is open or hidden: row 0 becomes the column
// headings and the rows from 1 on become the data. The column widths follow those on the screen.
void TfmStDiagram::PrintTable()
{
    QList<TGridPrintColumn> columns;
    for (int c = 0; c < tblData->columnCount(); ++c)
        columns.append({c, tblData->item(0, c) ? tblData->item(0, c)->text() : QString(), tblData->columnWidth(c),
                        false});
    std::vector<int> rows;
    for (int r = 1; r < tblData->rowCount(); ++r)
        rows.push_back(r);
    // The heading is the title of the last chart drawn, which matches the table, as both come from
    // the same answer.
    ShowGridPrintPreview(*tblData->model(), columns, rows, chart->title(), this, LetterPortraitPaper());
}

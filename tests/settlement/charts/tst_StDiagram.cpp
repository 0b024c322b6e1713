// The charts on the demo set: each kind's request, the point chart's boxes, the period chart's two entries,
// the hour period, a refusal that leaves the chart, the side table and the print of the chart.
#include "core/dictionaries/LocalData.h"
#include "core/service/dmApi.h"
#include "settlement/charts/StDiagram.h"
#include "shell/dialogs/DateField.h"
#include "tests/settlement/payouts/PayoutTesting.h"

#include <QAbstractButton>
#include <QBarCategoryAxis>
#include <QPieSeries>
#include <QPieSlice>
#include <QButtonGroup>
#include <QCheckBox>
#include <QChart>
#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QValueAxis>
#include <QtTest>

#include <cmath>
#include "tests/support/FormLoad.h"
#include "tests/testmain/QtTestRegistry.h"

namespace tst_StDiagram {

using namespace payouttest;

namespace {

// QFile::copy does not overwrite, so an existing cache has to be removed first. With the file in
// place before the screen is made, the trees fill from known forms.
void CachePayforms()
{
    QFile::remove(TLocalData::PayformFile());
    QFile::copy(QStringLiteral(BREVANTO_SOURCE_DIR "/tests/fixtures/standin/dictionaries/get_tree_momental.xml"),
                TLocalData::PayformFile());
}

QStringList Labels(const QList<TChartPoint>& points)
{
    QStringList out;
    for (const TChartPoint& p : points)
        out.append(p.Label);
    return out;
}

} // namespace

class TestStDiagram : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every slot. From 1 March 2024, 31 days back is 30 January, so each screen opens
    // on January 2024 whatever the real date.
    void init() { TfmStDiagram::Clock = [] { return QDate(2024, 3, 1); }; }
    // The clock is static and outlives the screens, so it is emptied after every slot, a failed
    // one included.
    void cleanup() { TfmStDiagram::Clock = {}; }

    void eachKindSendsItsFields()
    {
        Session s;
        CachePayforms();
        TfmStDiagram screen(nullptr);
        testsupport::Loaded(screen);
        // The injected clock's default period; the provider chart is drawn at once.
        QCOMPARE(screen.dtpFrom->date(), QDate(2024, 1, 1));
        QCOMPARE(screen.dtpTo->date(), QDate(2024, 1, 31));
        QCOMPARE(screen.chart->title(), LangMessage("message410"));
        QCOMPARE(screen.Points().size(), 4);
        // The user's id is read from the session because the period request carries it, unlike the
        // other kinds.
        const QString uid = dmApi->UserKey->GetID();
        const QString period = "date_start=2024-01-01,date_end=2024-01-31";
        struct Case
        {
            TfmStDiagram::TKind kind;
            QString sent;
        };
        // The fields are compared as one joined string, so their order counts as well as their
        // values. They are the requests of untouched options: no flag is set, and -1 or 0 stands
        // where nothing was picked.
        const Case cases[] = {
            {TfmStDiagram::ckProvider, period + ",with_sub=0,exclude_user_providers=0,only_10_providers=0"},
            {TfmStDiagram::ckPeriod,
             period + ",uid=" + uid + ",with_sub=0,exclude_user_providers=0,period=day,payform=0,num_point=-1"},
            {TfmStDiagram::ckPoint, period + ",with_sub=0,exclude_user_providers=0"},
            {TfmStDiagram::ckWeekday, period + ",num_point=-1"},
            {TfmStDiagram::ckIncome, period + ",cmd_code=-1,subj=-1,payform=0,period=day"},
            {TfmStDiagram::ckSubdealer, period + ",only_first=0"},
        };
        for (const Case& c : cases) {
            screen.SetKind(c.kind);
            screen.Redraw();
            QCOMPARE(s.LastParams(TfmStDiagram::Command(c.kind)).join(','), c.sent);
            // The option pages are one ahead of the kinds, so a new kind needs its page at the
            // matching place.
            QCOMPARE(screen.pcOptions->currentIndex(), int(c.kind) + 1);
            QVERIFY(!screen.Points().isEmpty());
        }
        // A leaf picked on the income page's tree is the payment form sent.
        screen.SetKind(TfmStDiagram::ckIncome);
        // value(0) gives null when nothing is found, which the check below catches before the item
        // is used.
        QTreeWidgetItem* leaf = screen.tvIncomePayform->findItems("Водоканал", Qt::MatchExactly | Qt::MatchRecursive)
                                    .value(0);
        QVERIFY(leaf);
        // The click alone must send the request; Redraw is not called here.
        emit screen.tvIncomePayform->itemClicked(leaf, 0);
        QVERIFY(s.LastParams("get_chart_income").contains("payform=201"));
        // A node with children is no payment form.
        QTreeWidgetItem* group =
            screen.tvIncomePayform->findItems("Коммунальные услуги", Qt::MatchExactly | Qt::MatchRecursive).value(0);
        const int sent = s.Sent("get_chart_income").size();
        emit screen.tvIncomePayform->itemClicked(group, 0);
        QCOMPARE(s.Sent("get_chart_income").size(), sent);
    }

    void pointsWithoutABoxAreAlwaysDrawn()
    {
        Session s;
        CachePayforms();
        TfmStDiagram screen(nullptr);
        testsupport::Loaded(screen);
        // Three boxes for a chart of four points: one of the points has none.
        QCOMPARE(screen.PointBoxes.size(), 3);
        screen.SetKind(TfmStDiagram::ckPoint);
        // Clicking the second box takes its point off the chart at once. The last label, 2001,
        // stays because no box governs it.
        screen.PointBoxes.at(1)->click();
        QCOMPARE(Labels(screen.Points()), QStringList({"1001", "1003", "2001"}));
        // Once subdealers are included, the choice by point is locked.
        screen.chkWithSub->setChecked(true);
        QVERIFY(!screen.PointBoxes.at(0)->isEnabled());
    }

    void thePeriodChartShowsSumsAndTenfoldRewards()
    {
        Session s;
        CachePayforms();
        TfmStDiagram screen(nullptr);
        testsupport::Loaded(screen);
        screen.SetKind(TfmStDiagram::ckPeriod);
        screen.chkShowReward->setChecked(true);
        screen.Redraw();
        // Four periods with two entries each: the sum, then the reward under the same label. The
        // reward is drawn at ten times its value, so 520 stands for 52 beside a sum of 5200. Only
        // the reward entry has a colour set.
        QCOMPARE(screen.Points().size(), 8);
        QCOMPARE(screen.Points().at(0).Label, screen.Points().at(1).Label);
        QCOMPARE(screen.Points().at(0).Value, 5200.0);
        QCOMPARE(screen.Points().at(1).Value, 520.0);
        QCOMPARE(screen.Points().at(1).Color, QColor(0xFF, 0, 0));
        QVERIFY(!screen.Points().at(0).Color.isValid());
        // The value axis steps by round numbers from 0.
        const auto axes = screen.chart->axes(Qt::Vertical);
        QCOMPARE(axes.size(), 1);
        const auto* axisY = qobject_cast<const QValueAxis*>(axes.first());
        QVERIFY(axisY);
        QCOMPARE(axisY->min(), 0.0);
        // Ticks bound the intervals, so there is one step fewer than there are ticks.
        const double step = (axisY->max() - axisY->min()) / (axisY->tickCount() - 1);
        // Splits the step into a power of ten and a leading figure: 2500 gives 1000 and 2.5. The
        // list below also allows 10, for when rounding in log10 puts an exact power of ten one
        // magnitude too low.
        const double magnitude = std::pow(10.0, std::floor(std::log10(step)));
        const double leading = step / magnitude;
        bool round = false;
        for (const double nice : {1.0, 2.0, 2.5, 5.0, 10.0})
            round = round || qFuzzyCompare(leading, nice);
        QVERIFY2(round, qPrintable(QString::number(step)));

        // "Час" shows the grouping box and sends "hourday" while it is checked.
        screen.rgPeriod->button(0)->click();
        // The screen is never shown in this test, so isVisible() would be false throughout;
        // isVisibleTo() tells whether the box would appear with its screen.
        QVERIFY(screen.chkGroupHours->isVisibleTo(&screen));
        QVERIFY(s.LastParams("sub_get_chart_period").contains("period=hourday"));
        screen.chkGroupHours->setChecked(false);
        screen.Redraw();
        // The parameters are a list and contains() matches a whole entry, so "period=hourday"
        // cannot pass for "period=hour".
        QVERIFY(s.LastParams("sub_get_chart_period").contains("period=hour"));
        screen.rgPeriod->button(3)->click();
        QVERIFY(!screen.chkGroupHours->isVisibleTo(&screen));
        QVERIFY(s.LastParams("sub_get_chart_period").contains("period=month"));
    }

    // The sums over the bars, the slices' sums, the income chart's days and the side table's dates by the program's
    // rules, never in the server's form.
    void figuresAndDatesInTheProgramsForm()
    {
        Session s;
        CachePayforms();
        TfmStDiagram screen(nullptr);
        testsupport::Loaded(screen);
        screen.SetKind(TfmStDiagram::ckPoint);
        screen.Redraw();
        // Thousands are parted by a no-break space and the decimals by a comma, always two of
        // them; an ordinary space would fail the comparison.
        QCOMPARE(screen.BarLabels(), QStringList({"12\u00A0000,00", "8\u00A0500,50", "3\u00A0100,00", "900,00"}));
        screen.SetKind(TfmStDiagram::ckSubdealer);
        screen.Redraw();
        const auto* pie = qobject_cast<const QPieSeries*>(screen.chart->series().value(0));
        QVERIFY(pie);
        QCOMPARE(pie->slices().value(0)->label(), QStringLiteral("9\u00A0100,00 - Агент Север"));
        screen.SetKind(TfmStDiagram::ckIncome);
        screen.Redraw();
        // The income chart has no bar labels, so its dates are read from the horizontal axis
        // instead.
        QVERIFY(screen.BarLabels().isEmpty());
        auto* days = qobject_cast<QBarCategoryAxis*>(screen.chart->axes(Qt::Horizontal).value(0));
        QVERIFY(days);
        QCOMPARE(days->categories(), QStringList({"01.01.2024", "02.01.2024", "03.01.2024"}));
        QCOMPARE(screen.tblData->item(1, 0)->text(), QStringLiteral("01.01.2024"));
        QCOMPARE(screen.tblData->item(1, 1)->text(), QStringLiteral("1\u00A0500,00"));
    }

    void aRefusalLeavesTheChartAsItWas()
    {
        Session s;
        CachePayforms();
        TfmStDiagram screen(nullptr);
        testsupport::Loaded(screen);
        // The state is taken before the refusal is set up, so the comparison is with the chart
        // drawn on opening.
        const QList<TChartPoint> before = screen.Points();
        const int rows = screen.tblData->rowCount();
        s.Answer("get_chart_provider", "get_chart_provider_refused");
        s.ClearBoxes();
        screen.btnRedraw->click();
        QCOMPARE(s.Boxes(), QStringList{"I:Нет прав на просмотр статистики"});
        QCOMPARE(screen.Points().size(), before.size());
        QCOMPARE(screen.tblData->rowCount(), rows);
        // One series still: the refused redraw neither emptied the chart nor added a second set.
        QCOMPARE(screen.chart->series().size(), 1);
    }

    void theSideTableAndThePrints()
    {
        Session s;
        CachePayforms();
        TfmStDiagram screen(nullptr);
        testsupport::Loaded(screen);
        QVERIFY(!screen.pnlTable->isVisibleTo(&screen));
        screen.ToggleTable();
        QVERIFY(screen.pnlTable->isVisibleTo(&screen));
        QCOMPARE(screen.btnTable->text(), LangMessage("message408"));
        // One caption row and the four providers. Row 0 is the caption row, so the first figures
        // are in row 1.
        QCOMPARE(screen.tblData->rowCount(), 5);
        QCOMPARE(screen.tblData->item(0, 1)->text(), QStringLiteral("Провайдер"));
        // The sums in the program's form, the numbers as they came.
        QCOMPARE(screen.tblData->item(1, 2)->text(), QStringLiteral("15\u00A0400,50"));
        QCOMPARE(screen.tblData->item(1, 0)->text(), QStringLiteral("1"));
        QVERIFY(screen.tblData->item(0, 1)->font().bold());
        QVERIFY(!screen.tblData->item(1, 1)->font().bold());
        QCOMPARE(screen.tblData->columnWidth(0), 120);
        screen.resize(1280, 720);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        Shot(screen, QStringLiteral("charts-with-table.png"));

        QImage page(1123, 794, QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            // The inner scope ends the painter before the image is read, so that the drawing is
            // finished by then.
            QPainter painter(&page);
            screen.RenderChart(painter, page.rect());
        }
        // Every seventh pixel each way is enough to tell a drawn chart from a blank page: 161 by
        // 114 samples, of which more than 100 must not be white.
        int drawn = 0;
        for (int y = 0; y < page.height(); y += 7)
            for (int x = 0; x < page.width(); x += 7)
                drawn += page.pixel(x, y) != qRgb(255, 255, 255);
        QVERIFY(drawn > 100);
        // The previews open through the modal runner (cancelled here) without a failure box.
        s.ClearBoxes();
        screen.PrintChart();
        QVERIFY(s.Boxes().isEmpty());
        screen.ToggleTable();
        QCOMPARE(screen.btnTable->text(), LangMessage("message409"));
    }

    // A dealer with many points: their boxes scroll instead of making the screen taller, and with the data table
    // beside the chart the screen is still no wider than the main window gives it on a 1024×768 screen.
    void manyPointsAndTheTableKeepTheScreenSmall()
    {
        Session s;
        CachePayforms();
        // The least size of a screen as the user meets it: shown, its layout settled.
        auto least = [](TfmStDiagram& screen) {
            screen.show();
            // A window that never appears gives an invalid size of -1 by -1, which the checks for
            // a value above zero turn into a failure.
            if (!QTest::qWaitForWindowExposed(&screen))
                return QSize();
            // Lets pending layout events run first, since the size hint may change until they
            // have.
            QTest::qWait(20);
            return screen.minimumSizeHint();
        };
        // The demo set's few points give the height that the crowded screen must match exactly.
        TfmStDiagram demo(nullptr);
        testsupport::Loaded(demo);
        const int demoHeight = least(demo).height();
        QVERIFY(demoHeight > 0);
        standin::AnswerTable points{QStringLiteral("point"),
                                    {{QStringLiteral("num_point"), QStringLiteral("Номер точки"), QStringLiteral("int")},
                                     {QStringLiteral("name"), QStringLiteral("Наименование")}},
                                    {}};
        for (int i = 1; i <= 60; ++i)
            points.rows.append({QString::number(3000 + i), QStringLiteral("Точка %1").arg(i)});
        // Must be set before the second screen is made, because the boxes are built as it opens.
        // The table is captured by value, so the handler has its own copy for as long as the
        // server keeps it.
        s.demo.f.server->onCommand(QStringLiteral("getlist_point"), [points](const RecordedRequest&) {
            standin::Answer a;
            a.tables = {points};
            return a;
        });
        TfmStDiagram screen(nullptr);
        testsupport::Loaded(screen);
        QCOMPARE(screen.PointBoxes.size(), 60);
        QCOMPARE(least(screen).height(), demoHeight);
        screen.ToggleTable();
        // Measured with the table open, when the screen needs the most width.
        const int width = least(screen).width();
        QVERIFY2(width > 0 && width <= 1010, qPrintable(QString::number(width)));
    }

    // A fresh install has no cached forms: they are fetched when the charts open and fill both trees; when the
    // server cannot give them, the warning says so in words, without the data folder's path.
    void aMissingPaymentFormCacheIsFetched()
    {
        Session s;
        QFile::remove(TLocalData::PayformFile());
        {
            // The inner scope destroys this screen before its cache file is removed again, so the
            // second one starts afresh.
            TfmStDiagram screen(nullptr);
            testsupport::Loaded(screen);
            QCOMPARE(s.Boxes(), QStringList());
            QVERIFY(screen.tvPeriodPayform->topLevelItemCount() > 0);
            QVERIFY(screen.tvIncomePayform->topLevelItemCount() > 0);
            QVERIFY(QFileInfo::exists(TLocalData::PayformFile()));
        }
        QFile::remove(TLocalData::PayformFile());
        // The refusal recorded for another command serves here, since all the test needs is an
        // answer without the tree.
        s.demo.f.server->onCommandFixture(QStringLiteral("get_tree_momental"),
                                          QStringLiteral("standin/settlement/variants/get_chart_provider_refused.xml"));
        TfmStDiagram screen(nullptr);
        testsupport::Loaded(screen);
        QCOMPARE(screen.tvPeriodPayform->topLevelItemCount(), 0);
        const QString box = s.Boxes().join('\n');
        QVERIFY2(box.contains(QStringLiteral("Справочник платежных форм не загружен")), qPrintable(box));
        // The folder is taken from the cache file's own path, so the check holds wherever the test
        // data lies.
        QVERIFY2(!box.contains(QFileInfo(TLocalData::PayformFile()).path()), qPrintable(box));
    }
};

BREVANTO_QTEST(TestStDiagram)

} // namespace tst_StDiagram

#include "tst_StDiagram.moc"

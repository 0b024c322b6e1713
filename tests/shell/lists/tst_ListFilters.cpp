// The point filter of the list screens against the stand-in server: which point stays chosen when the list is
// loaded again, and what a refused load leaves behind.
#include "platform/ui/RecordingMessageService.h"
#include "shell/lists/ListFilters.h"
#include "tests/support/ComboItems.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/StandinRequests.h"

#include <QComboBox>
#include <QTest>
#include <QToolButton>

#include <memory>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_ListFilters {

using standin::Answer;
using standin::AnswerTable;
using standin::RecordedRequest;
using testsupport::ServiceFixture;

namespace {

// The points the server lists by number and name; a refusal while `refuse` is set.
struct TPointServer
{
    ServiceFixture f;
    std::shared_ptr<ui::RecordingMessageService> messages = std::make_shared<ui::RecordingMessageService>();
    QList<QStringList> points{{"1001", "Касса на Тверской"}, {"1002", "Терминал ТЦ Орбита"}};
    bool refuse = false;

    TPointServer()
    {
        f.LogIn();
        ui::setMessageService(messages);
        f.server->onCommand(QStringLiteral("getlist_point"), [this](const RecordedRequest&) {
            if (refuse)
                return Answer::refusal(7, QStringLiteral("Нет прав на список точек"));
            AnswerTable t;
            t.name = QStringLiteral("point");
            t.columns = {{QStringLiteral("num_point"), QStringLiteral("Номер точки")},
                         {QStringLiteral("name"), QStringLiteral("Наименование")}};
            t.rows = points;
            Answer a;
            a.tables = {t};
            return a;
        });
    }
    ~TPointServer() { ui::setMessageService(nullptr); }
};

} // namespace

class TestListFilters : public QObject
{
    Q_OBJECT

private slots:
    void pointStaysChosenWhileListed()
    {
        TPointServer s;
        QWidget screen;
        const TPointFilter filter = NewPointFilter(&screen, 24);
        QCOMPARE(PointWire(filter.Points), QStringLiteral("-1"));   // nothing loaded yet: all points

        LoadPointList(filter.Points);
        QCOMPARE(Values(*filter.Points), (QStringList{"-1", "1001", "1002"}));
        QCOMPARE(PointWire(filter.Points), QStringLiteral("-1"));

        filter.Points->setCurrentIndex(2);
        s.points.prepend({"1000", "Новая касса"});
        LoadPointList(filter.Points);
        QCOMPARE(PointWire(filter.Points), QStringLiteral("1002"));

        // The chosen point is no longer the dealer's: the list falls back to all points.
        s.points = {{"1000", "Новая касса"}};
        LoadPointList(filter.Points);
        QCOMPARE(Values(*filter.Points), (QStringList{"-1", "1000"}));
        QCOMPARE(filter.Points->currentIndex(), 0);

        // No points at all still leaves "all" to send.
        s.points.clear();
        LoadPointList(filter.Points);
        QCOMPARE(Values(*filter.Points), QStringList{"-1"});
        QCOMPARE(PointWire(filter.Points), QStringLiteral("-1"));
        QVERIFY(testsupport::Boxes(*s.messages).isEmpty());
    }

    void refusedLoadKeepsTheList()
    {
        TPointServer s;
        QWidget screen;
        const TPointFilter filter = NewPointFilter(&screen, 24);
        LoadPointList(filter.Points);
        filter.Points->setCurrentIndex(1);

        s.refuse = true;
        LoadPointList(filter.Points);
        QCOMPARE(testsupport::Boxes(*s.messages), QStringList{"E:Нет прав на список точек"});
        QCOMPARE(Values(*filter.Points), (QStringList{"-1", "1001", "1002"}));
        QCOMPARE(PointWire(filter.Points), QStringLiteral("1001"));

        s.messages->shown.clear();
        QVERIFY(!UpdateLocalPoints());
        QCOMPARE(testsupport::Boxes(*s.messages), QStringList{"E:Нет прав на список точек"});
    }
};

BREVANTO_QTEST(TestListFilters)

} // namespace tst_ListFilters

#include "tst_ListFilters.moc"

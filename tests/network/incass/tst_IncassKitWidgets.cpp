// The kit's widgets against the stand-in: the ATM combo with its refresh item, the status dictionary on the
// gateway, and the "zero" picture cells.
#include "core/dictionaries/LoadDB.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/dmApi.h"
#include "network/incass/IncassKit.h"
#include "network/incass/ZeroPictureDelegate.h"
#include "platform/ui/RecordingMessageService.h"
#include "tests/standin/NetworkHandlers.h"
#include "tests/standin/StandinServer.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/StandinRequests.h"

#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_IncassKitWidgets {

using testsupport::Boxes;
using testsupport::RequestsOf;
using testsupport::ServiceFixture;

// Covers the widgets other incassation screens share. The tests have only m_messages in common;
// servers, combos and models are built inside the test functions, so a test can change them
// without thought for the next one.
class TestIncassKitWidgets : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Qt Test runs init before each test function and each data row, so `shown` starts empty
        // and a comparison of its whole content counts only boxes raised by the running case.
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    // The message service is global and would otherwise still refer to this case's recorder after
    // the case is over.
    void cleanup() { ui::setMessageService(nullptr); }

    void atmComboWithRefreshItem_data()
    {
        // The value stored in the refresh item differs between screens, so the kit takes it as an
        // argument. Loading, installing the refresh and reading the choice must be given the same
        // value, or the refresh item could be taken for an ATM.
        QTest::addColumn<QString>("refresh");
        QTest::newRow("order editor") << "-100";
        QTest::newRow("other screens") << "-1";
    }
    void atmComboWithRefreshItem()
    {
        QFETCH(QString, refresh);
        ServiceFixture f;
        f.LogIn();
        standin::installNetworkHandlers(*f.server);
        QComboBox combo;
        incass::LoadAtmCombo(&combo, refresh);
        incass::InstallAtmRefresh(&combo, refresh);
        // One request for loading and installing together: hooking up the refresh must not ask the
        // server a second time.
        auto sent = RequestsOf(*f.server, QStringLiteral("getlist_point"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().param(QStringLiteral("type_point")), QStringLiteral("6"));
        QCOMPARE(sent.first().param(QStringLiteral("accept")), QStringLiteral("1"));
        // Indexes 0 to 2 come before the refresh item, which is last at index 3 and carries the
        // caller's value as its data.
        QCOMPARE(combo.count(), 4);
        QCOMPARE(combo.itemText(0), QStringLiteral("2001 (Банкомат ТЦ Орбита)"));
        QCOMPARE(combo.itemText(3), incass::kRefreshAtmsText);
        QCOMPARE(combo.itemData(3).toString(), refresh);
        QCOMPARE(combo.currentIndex(), -1);
        QVERIFY(incass::ChosenAtm(&combo, refresh).isEmpty());

        incass::SelectAtm(&combo, QStringLiteral("2002"));
        QCOMPARE(incass::ChosenAtm(&combo, refresh), QStringLiteral("2002"));
        // 2002 is current at this point, so -1 shows that an unknown number clears the choice
        // instead of leaving the previous ATM selected.
        incass::SelectAtm(&combo, QStringLiteral("9999"));
        QCOMPARE(combo.currentIndex(), -1);

        // Choosing the refresh item asks again and leaves nothing chosen.
        combo.setCurrentIndex(3);
        // QComboBox emits activated for a user's choice, not for setCurrentIndex. The index is
        // therefore set first, as a real choice would leave it, and the signal is sent by hand.
        emit combo.activated(3);
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getlist_point")).size(), 2);
        // Still four items: the reload replaces the old list and its refresh item instead of
        // adding to them.
        QCOMPARE(combo.count(), 4);
        QCOMPARE(combo.currentIndex(), -1);
        QVERIFY(m_messages->shown.isEmpty());
    }

    void pointsOfOtherTypesStayThePoints()
    {
        ServiceFixture f;
        f.LogIn();
        standin::installNetworkHandlers(*f.server);
        QComboBox combo;
        f.api->LoadDB->LoadNumPoint(&combo, QStringLiteral("1"), QStringLiteral("1"), QString(), false);
        QCOMPARE(combo.count(), 3);
        // No selection is made here, yet 1001 is read: unlike LoadAtmCombo, which starts at index
        // -1, this loader leaves a point chosen.
        QCOMPARE(ComboGetValue(&combo), QStringLiteral("1001"));
    }

    void statusDictionaryOnTheGateway()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommandFixture(QStringLiteral("getlist_incass_status"),
                                   QStringLiteral("standin/network/getlist_incass_status.xml"));
        incass::TIncassStatuses statuses;
        QVERIFY(incass::LoadIncassStatuses(statuses));
        QCOMPARE(statuses.size(), 10);
        QCOMPARE(statuses.at(2).Code, QStringLiteral("30"));
        QCOMPARE(statuses.at(2).Name, QStringLiteral("Передана инкассаторам"));

        // A refusal: the error box, nothing loaded.
        f.server->script(QStringLiteral("getlist_incass_status"),
                         {standin::Step::retryCode(4, QStringLiteral("Нет доступа к статусам"))});
        // The scripted step is answered ahead of the fixture set above. `statuses` still holds the
        // ten entries of the first load, so the emptiness check shows that a failed load clears
        // its output.
        QVERIFY(!incass::LoadIncassStatuses(statuses));
        QVERIFY(statuses.isEmpty());
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Нет доступа к статусам"});
    }

    void zeroPictureCells()
    {
        // Solid colours let a single pixel tell which picture was drawn: blue for index 0, red for
        // index 1.
        QPixmap zero(16, 16), one(16, 16);
        zero.fill(Qt::blue);
        one.fill(Qt::red);
        TZeroPictureDelegate delegate(nullptr, {QIcon(zero), QIcon(one)});
        QStandardItemModel model(1, 1);
        // Paints the one cell into a 40 by 20 image and returns the colour at a point. A centred
        // 16 by 16 picture covers x 12 to 27 and y 2 to 17, so (20, 10) falls on it and (2, 10)
        // beside it.
        auto centre = [&](const QString& value, bool selected, QPoint at = {20, 10}) {
            model.setData(model.index(0, 0), value);
            QImage image(40, 20, QImage::Format_RGB32);
            // Black is none of the expected colours, so a pixel the delegate leaves unpainted
            // fails the comparison.
            image.fill(Qt::black);
            QPainter painter(&image);
            QStyleOptionViewItem option;
            option.rect = image.rect();
            if (selected)
                option.state |= QStyle::State_Selected;
            delegate.paint(&painter, option, model.index(0, 0));
            painter.end();
            return QColor(image.pixel(at));
        };
        // 59 gets the second picture and 60 the first. A plain 0 also gets the first, so the
        // choice is not a simple "below 60" test.
        QCOMPARE(centre(QStringLiteral("59"), false), QColor(Qt::red));
        QCOMPARE(centre(QStringLiteral("60"), false), QColor(Qt::blue));
        QCOMPARE(centre(QStringLiteral("0"), false), QColor(Qt::blue));
        // An empty value draws no picture, which leaves the background to be seen: white normally,
        // grey when selected.
        QCOMPARE(centre(QString(), false), QColor(Qt::white));
        QCOMPARE(centre(QString(), true), QColor(0xCC, 0xCC, 0xCC));
        // Beside the picture the cell's background shows.
        QCOMPARE(centre(QStringLiteral("59"), true, {2, 10}), QColor(0xCC, 0xCC, 0xCC));
    }

private:
    std::shared_ptr<ui::RecordingMessageService> m_messages;
};

BREVANTO_QTEST(TestIncassKitWidgets)

} // namespace tst_IncassKitWidgets

#include "tst_IncassKitWidgets.moc"

// Card rests against the stand-in: the texts of the marked cards, adding a card, the empty list and the save
// button.
#include "core/service/dmApi.h"
#include "network/incass/Incass2CardRest.h"
#include "platform/ui/RecordingMessageService.h"
#include "tests/shell/WhenModal.h"
#include "tests/standin/StandinServer.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/StandinRequests.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_CardRest {

using incass::RCardListRest;
using testsupport::RequestsOf;
using testsupport::ServiceFixture;

namespace {

// The row must exist, since topLevelItem() returns null for any other. The mark sits in column 0,
// and setting it makes the tree emit itemChanged as a click of the user would.
void Check(QTreeWidget* list, int row, bool on = true)
{
    list->topLevelItem(row)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

} // namespace

// The dialog's card lists are public: the tests fill them, call Prepare() to build the trees, then
// compare the marks in the trees with the texts that the dialog returns.
class TestCardRest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A new recorder for each test, installed before any dialog exists, keeps messages from
        // one test out of the next.
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    void cleanup() { ui::setMessageService(nullptr); }

    void markedCardsGiveTheTexts()
    {
        TfmIncass2CardRest d;
        // The lists must be filled before Prepare(), which builds the rows from them.
        d.rejectCard = {RCardListRest::Make("Visa", 1, "4000111122223333"), RCardListRest::Make("Мир", 5, "2200")};
        d.tubeCard = {RCardListRest::Make("Visa", 1, "t1"), RCardListRest::Make("Мир", 5, "t2")};
        d.Prepare();
        QCOMPARE(d.lvTube->topLevelItemCount(), 2);
        // Column 0 shows the position counted from one, so the item at index 1 reads "2"; the type
        // and the number follow in columns 1 and 2.
        QCOMPARE(d.lvTube->topLevelItem(1)->text(0), QStringLiteral("2"));
        QCOMPARE(d.lvTube->topLevelItem(1)->text(1), QStringLiteral("Мир"));
        QCOMPARE(d.lvTube->topLevelItem(1)->text(2), QStringLiteral("t2"));
        // Nothing is marked yet, so there is nothing to save and both texts are empty.
        QVERIFY(!d.btnSave->isEnabled());
        QVERIFY(d.GetRejectData().isEmpty() && d.GetTubeData().isEmpty());

        Check(d.lvTube, 1);
        QVERIFY(d.btnSave->isEnabled());
        // Number first, then type code, as in CardRestText: card t2 with code 5.
        QCOMPARE(d.GetTubeData(), QStringLiteral("t2,5"));
        QVERIFY(d.GetRejectData().isEmpty());
        // Marks belong to one group: the tube mark did not reach the reject text above, and this
        // call marks the two reject cards only.
        d.MarkAll(TfmIncass2CardRest::TGroup::Reject, true);
        QCOMPARE(d.GetRejectData(), QStringLiteral("4000111122223333,1;2200,5"));
        d.MarkAll(TfmIncass2CardRest::TGroup::Reject, false);
        QVERIFY(d.GetRejectData().isEmpty());
        // Clearing the reject group left the tube mark in place. The button is still enabled here,
        // since click() on a disabled button does nothing and the result would not be Accepted.
        d.btnSave->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    void emptyListShowsNoData()
    {
        TfmIncass2CardRest d;
        d.Prepare();
        // An empty list still gets one row, which carries the "no data" text and no card.
        QCOMPARE(d.lvReject->topLevelItemCount(), 1);
        QCOMPARE(d.lvReject->topLevelItem(0)->text(1), QStringLiteral("Нет данных"));
        QVERIFY(d.btnRejectAll->isEnabled());
        // The placeholder row can be marked like a card row, yet it adds nothing to the text. The
        // save button is enabled all the same, so an enabled button does not mean that a text is
        // there.
        d.MarkAll(TfmIncass2CardRest::TGroup::Reject, true);
        QCOMPARE(d.lvReject->topLevelItem(0)->checkState(0), Qt::Checked);
        QVERIFY(d.GetRejectData().isEmpty());
        QVERIFY(d.btnSave->isEnabled());
    }

    void addingClearsTheMarks()
    {
        ServiceFixture f;
        f.LogIn();
        // The add dialog fills its type box from this command, so the answer must be in place
        // before AddCard runs.
        f.server->onCommandFixture(QStringLiteral("getlist_mcard_type"),
                                   QStringLiteral("standin/network/getlist_mcard_type.xml"));
        TfmIncass2CardRest d;
        d.tubeCard = {RCardListRest::Make("Visa", 1, "t1")};
        d.Prepare();
        // Marked beforehand, so that there is a mark for the adding to clear.
        Check(d.lvTube, 0);
        // Set up before AddCard, which returns only after the inner dialog has closed.
        WhenModal<TfmIncass2CardRestAdd>([](TfmIncass2CardRestAdd* a) {
            QCOMPARE(a->cbCardType->count(), 3);
            QCOMPARE(a->cbCardType->currentText(), QStringLiteral("Visa Classic"));
            a->cbCardType->setCurrentIndex(2);
            // 25 digits are typed, one more than a card keeps: the stored number below ends in
            // 012, without the final 3.
            a->edtCardNum->setText(QStringLiteral("2200123412341234567890123"));
            a->btnApply->click();
        });
        d.AddCard(TfmIncass2CardRest::TGroup::Tube);
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getlist_mcard_type")).size(), 1);
        QCOMPARE(d.tubeCard.size(), 2);
        // The third entry of the box carries type code 5; the code comes from the answer and is
        // not the index 2 chosen above.
        QCOMPARE(d.tubeCard.last().CodeType, 5);
        QCOMPARE(d.tubeCard.last().CardType, QStringLiteral("Мир Классическая"));
        QCOMPARE(d.tubeCard.last().Number, QStringLiteral("220012341234123456789012"));
        QCOMPARE(d.lvTube->topLevelItemCount(), 2);
        for (int row = 0; row < 2; ++row)
            QCOMPARE(d.lvTube->topLevelItem(row)->checkState(0), Qt::Unchecked);
        // Adding a card enables saving although every mark is gone, so the button does not follow
        // the marks alone.
        QVERIFY(d.btnSave->isEnabled());
        QVERIFY(d.GetTubeData().isEmpty());

        // A typed type and an empty number are taken as they are.
        WhenModal<TfmIncass2CardRestAdd>([](TfmIncass2CardRestAdd* a) {
            // The text matches no entry of the list, so it serves as both the type name and the
            // type code, 17.
            a->cbCardType->setEditText(QStringLiteral("17"));
            a->btnApply->click();
        });
        d.AddCard(TfmIncass2CardRest::TGroup::Reject);
        QCOMPARE(d.rejectCard.size(), 1);
        QCOMPARE(d.rejectCard.first().CardType, QStringLiteral("17"));
        QCOMPARE(d.rejectCard.first().CodeType, 17);
        QVERIFY(d.rejectCard.first().Number.isEmpty());
        Check(d.lvReject, 0);
        // An empty number keeps its place before the comma, so the code stays the second part.
        QCOMPARE(d.GetRejectData(), QStringLiteral(",17"));
    }

    void cancelledAddChangesNothing()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommandFixture(QStringLiteral("getlist_mcard_type"),
                                   QStringLiteral("standin/network/getlist_mcard_type.xml"));
        TfmIncass2CardRest d;
        d.Prepare();
        WhenModal<TfmIncass2CardRestAdd>([](TfmIncass2CardRestAdd* a) { a->btnCancel->click(); });
        d.AddCard(TfmIncass2CardRest::TGroup::Tube);
        QVERIFY(d.tubeCard.isEmpty());
        QVERIFY(!d.btnSave->isEnabled());
        // A disabled button ignores click(), so the dialog's result stays at its initial 0.
        d.btnSave->click();
        QCOMPARE(d.result(), 0);
    }

private:
    // Held here as well as by the ui service, so the recorder outlives the reset in cleanup()
    // until the next init() replaces it.
    std::shared_ptr<ui::RecordingMessageService> m_messages;
};

BREVANTO_QTEST(TestCardRest)

} // namespace tst_CardRest

#include "tst_CardRest.moc"

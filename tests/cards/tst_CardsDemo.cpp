// The card stock on the demo set as a new user meets it: the card list answers its filters, a blocked card shows
// blocked in the next list, a duplicate added appears in the owner's duplicates, and a card order generates the
// count asked.
#include "cards/CardsOpeners.h"
#include "cards/stock/AdmVarnelCardList.h"
#include "cards/stock/CardDialogs.h"
#include "cards/stock/AdmRipList.h"
#include "core/channel/MarkedRowRequest.h"
#include "core/channel/SessionOlderCmd.h"
#include "core/service/dmApi.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "shell/mainwindow/MainEntries.h"
#include "tests/cards/CardsTesting.h"
#include "tests/support/FormLoad.h"
#include "tests/support/DemoSession.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QLineEdit>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_CardsDemo {

using cardstest::Column;
using testsupport::ModalScript;

namespace {

// Used as an exact filter and as the card to block. Its seven zeros in a row also make it fit the
// mask *0000000* tried below.
const QString kCard = QStringLiteral("2200123400000005");

// The status texts of the list's rows.
QStringList States(const TfmAdmVarnelCardList& s)
{
    return Column(*s.DataSet(), QStringLiteral("card_state_text"));
}

} // namespace

// Each slot starts its own DemoSession, checks its error and signs in before the first request.
// The expected counts and texts are those of the demo set, so a change to that data has to be
// carried over here.
class TestCardsDemo : public QObject
{
    Q_OBJECT
private slots:
    void mainWindowOpensTheCardListTickable()
    {
        // As a new user meets it: signed in to the demo, "Список карт" chosen from the main window's menu.
        testsupport::DemoSession demo;
        QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
        TfmMain window;
        window.resize(1280, 760);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        demo.SignIn(window);
        // The menu entry names its form only by an opener string, so the card openers are
        // registered before Trigger is called with the entry's key.
        RegisterCardsOpeners();
        // The pointer is used after the loop, so MainEntries() has to return a container that
        // outlives it.
        const TMainEntry* entry = nullptr;
        for (const TMainEntry& e : MainEntries())
            if (e.Opener == QLatin1String("TfmAdmVarnelCardList"))
                entry = &e;
        QVERIFY(entry);
        QVERIFY(window.Trigger(entry->Key));
        QWidget* sheet = window.Sheet(QStringLiteral("tsAdmVarnelCardList"));
        QVERIFY(sheet);
        auto* list = sheet->findChild<TfmAdmVarnelCardList*>();
        QVERIFY(list);
        // Lets pending events run, so that the column positions and cell rectangles read below are
        // up to date.
        QApplication::processEvents();
        QTableView* view = list->Grid()->View();
        QVERIFY(list->DataSet()->RecordCount() > 0);
        QVERIFY(!view->isColumnHidden(0));
        // Position 0 means the first column starts at the left edge of the viewport; a view
        // scrolled to the right would give a negative number.
        QCOMPARE(view->columnViewportPosition(0), 0);
        if (qEnvironmentVariableIsSet("BREVANTO_SHOTS"))
            window.grab().save(QStringLiteral("/tmp/shot-demo-card-list.png"));
        // visualRect() answers in viewport coordinates, so the click goes to viewport() and not to
        // the view itself. One click in the first cell has to mark row 0, and a single marked row
        // is enough to make pmManyCards the current menu.
        const QRect box = view->visualRect(view->model()->index(0, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box.center());
        QVERIFY(list->DataSet()->IsMarked(0));
        QCOMPARE(list->CurrentMenu(), list->pmManyCards);

        // The orders list, from the same menu.
        for (const TMainEntry& e : MainEntries())
            if (e.Opener == QLatin1String("TfmAdmVarnelCardOrderList"))
                entry = &e;
        QVERIFY(window.Trigger(entry->Key));
        QApplication::processEvents();
        if (qEnvironmentVariableIsSet("BREVANTO_SHOTS"))
            window.grab().save(QStringLiteral("/tmp/shot-demo-card-orders.png"));
    }

    void cardListFiltersAndABlockShowInTheNextList()
    {
        testsupport::DemoSession demo;
        QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
        QString why;
        QVERIFY2(demo.LogIn(why), qPrintable(why));
        TfmAdmVarnelCardList s(nullptr);
        testsupport::Loaded(s);
        // The list opens on active cards: only those come.
        QVERIFY(!States(s).isEmpty());
        // The check for an empty list comes first because this loop would pass without comparing
        // anything if no rows had come.
        for (const QString& state : States(s))
            QCOMPARE(state, QStringLiteral("Активна"));

        // One filter to try: the edit's object name, the text to put in it, and the column that
        // must then hold that text in every row. An empty column asks only for some rows, as a
        // mask cannot be compared for equality.
        struct Case
        {
            const char* field;
            QString value;
            QString column;
        };
        for (const Case& c : {Case{"edtNumber", kCard, QStringLiteral("card_number")},
                              Case{"edtNumber", QStringLiteral("*0000000*"), QString()},
                              Case{"edtAgentId", QStringLiteral("710000000000102"), QStringLiteral("agent_id")},
                              Case{"edtOwnerId", QStringLiteral("710000000000022"), QStringLiteral("user_id")}}) {
            // Every filter edit is emptied first, otherwise the previous case would narrow this
            // one too. cbState is left alone, so all the cases search among the active cards.
            for (QLineEdit* e : s.findChildren<QLineEdit*>())
                if (e->objectName().startsWith(QLatin1String("edt")))
                    e->clear();
            s.findChild<QLineEdit*>(QLatin1String(c.field))->setText(c.value);
            QVERIFY(s.Refresh());
            QVERIFY2(s.DataSet()->RecordCount() > 0, c.field);
            if (!c.column.isEmpty())
                for (const QString& v : Column(*s.DataSet(), c.column))
                    QCOMPARE(v, c.value);
        }
        for (QLineEdit* e : s.findChildren<QLineEdit*>())
            if (e->objectName().startsWith(QLatin1String("edt")))
                e->clear();
        s.findChild<QLineEdit*>(QStringLiteral("edtNumber"))->setText(kCard);
        QVERIFY(s.Refresh());
        QCOMPARE(s.DataSet()->RecordCount(), 1);

        // Blocked, the card leaves the active cards; the list of all states shows it blocked.
        {
            // The script has to exist before trigger(), which does not return until the modal
            // dialog closes. It types the text into the dialog, and shown proves that exactly one
            // dialog came up.
            ModalScript script;
            script.type(QStringLiteral("утеряна"));
            s.findChild<QAction*>(QStringLiteral("miBlockCard"))->trigger();
            QCOMPARE(script.shown, 1);
        }
        // No Refresh is called here: the action itself has to reload the list. The state filter
        // still asks for active cards, so the blocked one is gone.
        QCOMPARE(s.DataSet()->RecordCount(), 0);
        // Index 0 is the choice of all states. The number filter is still set, so the one row that
        // returns is the same card.
        s.cbState->setCurrentIndex(0);
        QVERIFY(s.Refresh());
        QCOMPARE(States(s), QStringList{QStringLiteral("Заблокирована")});
    }

    void duplicatesAndGeneratedCardsFollowWhatWasAsked()
    {
        testsupport::DemoSession demo;
        QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
        QString why;
        QVERIFY2(demo.LogIn(why), qPrintable(why));
        const QString owner = QStringLiteral("710000000000021");
        QStringList seen;
        ModalScript script;
        // The outer script answers the duplicates window, the inner one the dialog that btnAdd
        // opens over it. The numbers are gathered in seen and compared after the window closes,
        // since QCOMPARE leaves by a bare return and this lambda returns int. If another dialog
        // comes up, seen stays empty and the comparison fails.
        script.then([&](QDialog& d) {
            auto* rip = qobject_cast<TfrmAdmRipList*>(&d);
            if (!rip)
                return int(QDialog::Rejected);
            ModalScript inner;
            inner.type(QStringLiteral("2200123400000077"));
            rip->btnAdd->click();
            for (int r = 0; r < rip->lvCards->topLevelItemCount(); ++r)
                seen << rip->lvCards->topLevelItem(r)->text(2);
            return int(QDialog::Rejected);
        });
        cards::ShowRipCards(owner);
        // The added number comes last. The extra parentheses keep the macro from splitting the
        // braced list at its commas.
        QCOMPARE(seen, (QStringList{"2200123400000099", "2200123400000098", "2200123400000077"}));

        // Another owner's list is the demo's own; the one added stays with its owner.
        const auto other =
            SessionOlderCmd().SendCMD({{QStringLiteral("owner_id"), QStringLiteral("710000000000022")}},
                                      QStringLiteral("getlist_ripcards"), false);
        QVERIFY(other && other->Table);
        QCOMPARE(other->Table->RowCount, 2);

        for (int count : {1, 5}) {
            IHybridArrayPtr p = CreateHybridArray();
            p->SetItems(QStringLiteral("number_start"), QStringLiteral("2200123450000010"));
            // Both ends are included, hence the minus one: a count of 5 runs from 2200123450000010
            // to 2200123450000014, and a count of 1 has equal ends. The LL suffix keeps the sum in
            // 64 bits.
            p->SetItems(QStringLiteral("number_end"), QString::number(2200123450000010LL + count - 1));
            IResultCMDPtr res;
            QString err;
            QVERIFY2(dmApi->SendCMDUI(QStringLiteral("Заявка на получение карт"), QStringLiteral("create_varnel_card"),
                                      QStringLiteral("semtra/varnel_card.py"), p, 1, 0, res, err),
                     qPrintable(err));
            QCOMPARE(res->GetResult_text(), QStringLiteral("Сгенерировано карт: ") + QString::number(count));
            IDataSetPtr table;
            QVERIFY(res->GetTableByIndex(0, table, err));
            QCOMPARE(table->GetRowCount(), count);
        }

        // The numbers follow the template: its prefix, the sequence number in the X run, a valid check digit.
        IHybridArrayPtr p = CreateHybridArray();
        // With a format, the ends are sequence numbers and not whole card numbers: 0010 to 0012
        // gives three cards.
        p->SetItems(QStringLiteral("number_start"), QStringLiteral("0010"));
        p->SetItems(QStringLiteral("number_end"), QStringLiteral("0012"));
        p->SetItems(QStringLiteral("format"), QStringLiteral("22001234500XXXXL"));
        IResultCMDPtr res;
        QString err;
        QVERIFY2(dmApi->SendCMDUI(QStringLiteral("Заявка на получение карт"), QStringLiteral("create_varnel_card"),
                                  QStringLiteral("semtra/varnel_card.py"), p, 1, 0, res, err),
                 qPrintable(err));
        IDataSetPtr table;
        QVERIFY(res->GetTableByIndex(0, table, err));
        QCOMPARE(table->GetRowCount(), 3);
        for (int row = 0; row < 3; ++row) {
            const QString number = table->GetItem(row, 0).toString();
            // The first 15 characters are the 11-digit prefix and the four-digit sequence, so row
            // 0 starts with 220012345000010 and row 2 with 220012345000012. Adding the row as one
            // digit works only while there are fewer than ten rows.
            QCOMPARE(number.left(15), QStringLiteral("22001234500001") + QString::number(row));
            int sum = 0;
            // The Luhn sum, counted from the right, with i = 0 at the check digit. Every second
            // digit is doubled, and 9 is taken off a result above 9, so 5 becomes 10 and then 1.
            // For 220012345000010 the digits before the check digit add up to 22, so the check
            // digit has to be 8.
            for (int i = 0; i < number.size(); ++i) {
                int digit = number[number.size() - 1 - i].digitValue();
                if (i % 2 == 1 && (digit *= 2) > 9)
                    digit -= 9;
                sum += digit;
            }
            // The length is tested as well, because left(15) would also accept a longer number.
            QVERIFY2(number.size() == 16 && sum % 10 == 0, qPrintable(number));
        }
    }

    void savedReserveRowsComeInTheNextList()
    {
        testsupport::DemoSession demo;
        QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
        QString why;
        QVERIFY2(demo.LogIn(why), qPrintable(why));
        const QString point = QStringLiteral("1001");
        // Only nominals 11 and 13 are sent, which lets the list below show what saving does to the
        // rows left out.
        const QString reserve = WriteMarkedRowRequest(
            {TRowAttributes{{QStringLiteral("nominal"), QStringLiteral("11")}, {QStringLiteral("min"), QStringLiteral("7")},
                            {QStringLiteral("max"), QStringLiteral("30")}},
             TRowAttributes{{QStringLiteral("nominal"), QStringLiteral("13")}, {QStringLiteral("min"), QStringLiteral("1")},
                            {QStringLiteral("max"), QStringLiteral("4")}}},
            TRequestDeclaration::Windows1251);
        const auto saved = SessionOlderCmd().SendCMD({{QStringLiteral("num_point"), point},
                                                      {QStringLiteral("code_group"), QStringLiteral("313")},
                                                      {QStringLiteral("reserve"), reserve}},
                                                     QStringLiteral("set_pin_reserve"), false);
        QVERIFY(saved && saved->status == 2 && saved->result == 0);
        const auto list = SessionOlderCmd().SendCMD({{QStringLiteral("num_point"), point}},
                                                    QStringLiteral("getlist_pin_reserve"), false);
        QVERIFY(list && list->Table);
        QStringList rows;
        // Each row becomes one string of nominal, name and min-max: "11 100 руб. 7-30" is nominal
        // 11, named "100 руб.", from 7 to 30.
        for (int r = 0; r < list->Table->RowCount; ++r)
            rows << list->Table->GetFieldValue(QStringLiteral("nominal"), r) + u' ' +
                        list->Table->GetFieldValue(QStringLiteral("nominal_name"), r) + u' ' +
                        list->Table->GetFieldValue(QStringLiteral("min"), r) + u'-' +
                        list->Table->GetFieldValue(QStringLiteral("max"), r);
        // Rows 11 and 13 carry the limits just sent, while 12 and 14 are still listed although the
        // request did not name them. The order is compared too, and 13 comes after 14, so the rows
        // are not sorted by nominal.
        QCOMPARE(rows, (QStringList{"11 100 руб. 7-30", "12 300 руб. 2-10", "14 1 месяц 0-0", "13 500 руб. 1-4"}));
    }
};

BREVANTO_QTEST(TestCardsDemo)

} // namespace tst_CardsDemo

#include "tst_CardsDemo.moc"

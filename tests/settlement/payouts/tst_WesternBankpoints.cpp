// The payout points on the demo set: the filter cascade, an empty answer with the no-data text, the question
// before unsaved marks are dropped, and the link that opens the territories tab.
#include "PayoutTesting.h"

#include "settlement/payouts/AdmWesternBankpoint.h"
#include "shell/lists/ChildForm.h"
#include "shell/lists/GridEmptyHint.h"
#include "shell/mainwindow/MainForm.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>
#include "tests/support/FormLoad.h"
#include "tests/testmain/QtTestRegistry.h"

namespace tst_WesternBankpoints {

using namespace payouttest;

namespace {

// What a tab screen has of a 1024×768 screen once the main window's frame, borders and toolbar are taken off.
constexpr int kSmallScreenRoom = 1010;

} // namespace

class TestWesternBankpoints : public QObject
{
    Q_OBJECT
private slots:
    // Long country, region, city and bank names keep the four lists in one row within a small screen, and
    // stay whole in the lists.
    void longNamesFitASmallScreen()
    {
        Session s;
        const QString name = QStringLiteral("Межрегиональное территориальное управление ").repeated(3).trimmed();
        // The lists read the name from the second column, the regions from the fourth.
        for (const char* cmd : {"adm_getlist_countries", "adm_getlist_region", "adm_getlist_city", "adm_getlist_western_bank"})
            s.demo.f.server->onCommand(QLatin1String(cmd), [name](const RecordedRequest&) {
                standin::AnswerTable t{QStringLiteral("list"),
                                       {{"code", "code"}, {"name", "name"}, {"country", "country"}, {"region", "region"}},
                                       {{"1", name, "643", name}}};
                standin::Answer a;
                a.tables.append(t);
                return a;
            });
        TfmAdmWesternBankpoint screen(nullptr);
        testsupport::Loaded(screen);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        for (QComboBox* list : {screen.cbCountry, screen.cbRegion, screen.cbCity, screen.cbBank})
            QCOMPARE(list->itemText(1), name);
        QVERIFY2(screen.minimumSizeHint().width() <= kSmallScreenRoom,
                 qPrintable(QString::number(screen.minimumSizeHint().width())));
    }

    void filtersCascadeAndTheListShowsItsPoints()
    {
        Session s;
        TfmAdmWesternBankpoint screen(nullptr);
        testsupport::Loaded(screen);
        QCOMPARE(screen.cbCountry->count(), 4);
        QCOMPARE(screen.cbCountry->itemText(0), LangMessage(QStringLiteral("message230")));
        QCOMPARE(screen.cbRegion->itemText(1), QStringLiteral("Москва"));
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QVERIFY(screen.lblNoData->isVisible());
        // Before the first fetch the text stands under the new-row line, not over it.
        QVERIFY(screen.lblNoData->geometry().top()
                >= screen.grPoints->visualItemRect(screen.grPoints->item(0, 0)).bottom());
        Shot(screen, QStringLiteral("western-bankpoints-empty.png"));

        screen.cbCountry->setCurrentIndex(1);
        emit screen.cbCountry->activated(1);
        QCOMPARE(s.LastParams(QStringLiteral("adm_getlist_region")), QStringList{"country=643"});
        screen.cbRegion->setCurrentIndex(1);
        emit screen.cbRegion->activated(1);
        QCOMPARE(s.LastParams(QStringLiteral("adm_getlist_city")), QStringList{"region=77"});
        QCOMPARE(s.LastParams(QStringLiteral("adm_getlist_western_bank")),
                 QStringList({"country=643", "region=77", "city=-1"}));
        // The bank list's own refresh changes only the bank list.
        const int cities = s.Sent(QStringLiteral("adm_getlist_city")).size();
        const int cityItems = screen.cbCity->count();
        screen.btnBank->click();
        QCOMPARE(s.Sent(QStringLiteral("adm_getlist_city")).size(), cities);
        QCOMPARE(screen.cbCity->count(), cityItems);
        QCOMPARE(screen.cbCity->findText(LangMessage(QStringLiteral("message230"))), 0);
        QCOMPARE(screen.cbBank->count(), 3);

        screen.btnRefreshClick();
        QCOMPARE(s.LastParams(QStringLiteral("getlist_western_bankpoint")),
                 QStringList({"country=643", "region=77", "city=-1", "bank=-1"}));
        QCOMPARE(screen.PointCount(), 2);
        QCOMPARE(screen.grPoints->item(0, 1)->text(), QStringLiteral("311"));
        // The new-row line shown before is not left spanning the first point.
        QCOMPARE(screen.grPoints->columnSpan(0, 0), 1);
        QCOMPARE(screen.grPoints->columnSpan(2, 0), 5);
        // "Контроль" is a check box; toggling it marks the row.
        QCOMPARE(screen.grPoints->item(0, 4)->checkState(), Qt::Checked);
        QCOMPARE(screen.grPoints->item(0, 4)->text(), QString());
        QVERIFY(screen.grPoints->item(1, 4)->flags() & Qt::ItemIsUserCheckable);
        screen.grPoints->item(1, 4)->setCheckState(Qt::Checked);
        QCOMPARE(screen.grPoints->item(1, 0)->text(), QStringLiteral("*"));
        QVERIFY(!screen.lblNoData->isVisible());
        // The new-row line appends an editable row above itself.
        emit screen.grPoints->cellClicked(2, 0);
        QCOMPARE(screen.PointCount(), 3);
        QCOMPARE(screen.grPoints->columnSpan(2, 0), 1);
        QCOMPARE(screen.grPoints->columnSpan(3, 0), 5);
        QCOMPARE(screen.grPoints->currentRow(), 2);
        QVERIFY(screen.grPoints->item(2, 2)->flags() & Qt::ItemIsEditable);
        QCOMPARE(screen.grPoints->item(2, 0)->text(), QString());
        screen.grPoints->item(2, 2)->setText(QStringLiteral("Пункт выдачи на Тверской"));
        QCOMPARE(screen.grPoints->item(2, 0)->text(), QStringLiteral("*"));
        Shot(screen, QStringLiteral("western-bankpoints.png"));
        screen.grPoints->item(1, 4)->setCheckState(Qt::Unchecked);
        // The two buttons without an action say so.
        for (QPushButton* none : {screen.btnSave, screen.btnDelete}) {
            s.ClearBoxes();
            none->click();
            QCOMPARE(s.Boxes(), QStringList{"I:" + NotImplementedText()});
        }

        // An edited row is marked; refreshing asks "message633" and Cancel keeps the grid.
        screen.grPoints->item(1, 2)->setText(QStringLiteral("Ленинский, 30"));
        QCOMPARE(screen.grPoints->item(1, 0)->text(), QStringLiteral("*"));
        s.demo.messages->answers.enqueue(ui::Answer::Cancel);
        const int fetches = s.Sent(QStringLiteral("getlist_western_bankpoint")).size();
        screen.btnRefreshClick();
        QCOMPARE(s.Boxes().last(), "C:" + LangMessage(QStringLiteral("message633")));
        QCOMPARE(s.Sent(QStringLiteral("getlist_western_bankpoint")).size(), fetches);
        QCOMPARE(screen.grPoints->item(1, 2)->text(), QStringLiteral("Ленинский, 30"));

        // OK fetches; an empty answer shows the no-data text.
        s.Answer(QStringLiteral("getlist_western_bankpoint"), QStringLiteral("getlist_western_bankpoint_empty"));
        screen.btnRefreshClick();
        QCOMPARE(screen.PointCount(), 0);
        QVERIFY(screen.lblNoData->isVisible());
        QCOMPARE(screen.lblNoData->text(), QStringLiteral("<Информация не загружена с сервера>"));
    }

    void theLinkOpensTheTerritoriesTab()
    {
        Session s;
        TfmMain window;
        s.demo.SignIn(window);
        TfmAdmWesternBankpoint screen(&window);
        testsupport::Loaded(screen);
        // Without the screen built the link says it is to come; without the right it says that instead.
        const QList<int32_t> rights = dmApi->UserKey->GetAccessComands();
        QVERIFY(rights.contains(74001));
        if (!Openers().HasScreen(QStringLiteral("TfmAdmTerritory"))) {
            screen.TerritoriesLinkClick();
            QCOMPARE(s.Boxes().last(), "I:" + NotYetAvailableHint());
        }
        QList<int32_t> without = rights;
        without.removeAll(74001);
        dmApi->UserKey->SetAccessComands(without);
        screen.TerritoriesLinkClick();
        QCOMPARE(s.Boxes().last(),
                 QStringLiteral("I:Нет права на раздел «Территории» (команда 74001): обратитесь к администратору."));
        dmApi->UserKey->SetAccessComands(rights);

        Openers().RegisterScreen(QStringLiteral("TfmAdmTerritory"),
                                 [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
                                     return new TChildForm(owner, sheet);
                                 });
        screen.TerritoriesLinkClick();
        QVERIFY(window.Screen(QStringLiteral("TfmAdmTerritory")));
    }
};

BREVANTO_QTEST(TestWesternBankpoints)

} // namespace tst_WesternBankpoints

#include "tst_WesternBankpoints.moc"

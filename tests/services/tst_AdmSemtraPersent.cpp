// The system commission screen against the stand-in: the groups, a group shown, the gaps filled from another.
#include "core/text/TextUtils.h"
#include "platform/ui/RecordingMessageService.h"
#include "services/tariffs/AdmSemtraPersent.h"
#include "tests/support/FormLoad.h"
#include "tests/support/ServiceFixture.h"
#include "tests/users/StandinHelpers.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_AdmSemtraPersent {

using namespace standin;
using namespace usertest;
using testsupport::ServiceFixture;

namespace {

// Fifteen values in the order of Fields(): code, name, minimum, ten more amounts and two flags
// that share one value. The amounts all differ, so a value shown in the wrong column is noticed:
// 8.00, for example, belongs to shop_maxlimit.
QStringList Row(const QString& code, const QString& min, const QString& flag)
{
    return {code, "Операция " + code, min, "100.00", "1.00", "2.00", "3.00", "4.00",
            "5.00", "6.00", "7.00", "8.00", "9.00", flag, flag};
}

QString Cell(const TfmAdmSemtraPersent& s, int row, const QString& field)
{
    const QTableWidgetItem* item = s.Grid->item(row, int(TfmAdmSemtraPersent::Fields().indexOf(field)));
    return item ? item->text() : QStringLiteral("<none>");
}

// The flags are check states of the items, not text, so Cell cannot tell them. Call it for rows
// the grid already holds.
Qt::CheckState Flag(const TfmAdmSemtraPersent& s, int row, const QString& field)
{
    return s.Grid->item(row, int(TfmAdmSemtraPersent::Fields().indexOf(field)))->checkState();
}

} // namespace

class TestAdmSemtraPersent : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitGSxBigInt(); }
    // A new recorder for each test, so lastText() cannot return a box left by an earlier one.
    void init()
    {
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    void cleanup() { ui::setMessageService(nullptr); }

    // The groups fill the combo and the menu with nothing chosen; "Показать" then asks for an empty group; a
    // change of the combo shows the group at once, an operation without settings empty with both flags off.
    void showGroup()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommandFixture(QStringLiteral("getlist_tariff"), QStringLiteral("standin/services/getlist_tariff.xml"));
        f.server->onCommandFixture(QStringLiteral("adm_getlist_persent"),
                                   QStringLiteral("standin/services/adm_getlist_persent.xml"));
        TfmAdmSemtraPersent screen(nullptr);
        testsupport::Loaded(screen);
        // value(0) gives a default request when none was sent, so a missing request fails the
        // comparison instead of reading past the list.
        QCOMPARE(OwnParams(RequestsOf(*f.server, "getlist_tariff").value(0)), QStringList{"visible=-1"});
        QCOMPARE(screen.cbTariff->count(), 2);
        QCOMPARE(screen.cbTariff->currentIndex(), -1);
        QCOMPARE(screen.pmFill->actions().size(), 2);
        QCOMPARE(screen.pmFill->actions().at(1)->text(), QStringLiteral("Партнёрский"));
        QCOMPARE(screen.Grid->rowCount(), 0);
        QVERIFY(!screen.lblEmpty->isHidden());

        QVERIFY(screen.btnShowClick());
        QCOMPARE(OwnParams(RequestsOf(*f.server, "adm_getlist_persent").value(0)), QStringList{"code_group="});

        // Forgets the request with the empty group, so that value(0) below is the one caused by
        // the combo.
        f.server->clearRequests();
        // Index 1 is the second group, and the request carries its code, 2, not its index.
        screen.cbTariff->setCurrentIndex(1);
        QCOMPARE(OwnParams(RequestsOf(*f.server, "adm_getlist_persent").value(0)), QStringList{"code_group=2"});
        QCOMPARE(screen.Grid->rowCount(), 3);
        QVERIFY(screen.lblEmpty->isHidden());
        QCOMPARE(Cell(screen, 0, "min_sum"), QStringLiteral("10,00"));
        QCOMPARE(Cell(screen, 0, "pay_persent"), QStringLiteral("1,50"));
        QCOMPARE(Flag(screen, 0, "in_operation"), Qt::Checked);
        // Skips code and name and takes the eleven amounts, indexes 2 to 12. The two flags at 13
        // and 14 are checked on their own below.
        for (const QString& field : TfmAdmSemtraPersent::Fields().mid(2, 11))
            QCOMPARE(Cell(screen, 1, field), QString());
        QCOMPARE(Cell(screen, 1, "name"), QStringLiteral("Перевод между счетами"));
        QCOMPARE(Flag(screen, 1, "in_operation"), Qt::Unchecked);
        QCOMPARE(Flag(screen, 1, "visible"), Qt::Unchecked);
        // The two flags are read separately: this operation is visible but not in operation.
        QCOMPARE(Flag(screen, 2, "in_operation"), Qt::Unchecked);
        QCOMPARE(Flag(screen, 2, "visible"), Qt::Checked);

        // Saves a picture only when the variable is set and checks nothing. The events are
        // processed first so that the window is laid out before it is grabbed.
        if (qEnvironmentVariableIsSet("BREVANTO_SHOTS")) {
            screen.resize(1300, 360);
            screen.show();
            QApplication::processEvents();
            screen.grab().save(QStringLiteral("/tmp/shots/system-commission.png"));
        }
    }

    // Filling from a group matches rows by position: only rows with an empty minimum take the other group's
    // values, and the other group's extra rows are added.
    void fillGaps()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommandFixture(QStringLiteral("getlist_tariff"), QStringLiteral("standin/services/getlist_tariff.xml"));
        const QStringList columns = TfmAdmSemtraPersent::Fields();
        // Answers by group. Group 1 has two rows, the second with the minimum "None"; group 2 has
        // three rows with minimums 77, 20 and 30. The column list is captured by reference and
        // must outlive the requests.
        f.server->onCommand(QStringLiteral("adm_getlist_persent"), [&](const RecordedRequest& r) {
            if (r.param("code_group") == QLatin1String("1"))
                return WithTables({Table("persent", columns, {Row("1", "10.00", "1"), Row("2", "None", "1")})});
            return WithTables({Table("persent", columns,
                                     {Row("1", "77.00", "0"), Row("2", "20.00", "1"), Row("3", "30.00", "1")})});
        });
        TfmAdmSemtraPersent screen(nullptr);
        testsupport::Loaded(screen);
        screen.cbTariff->setCurrentIndex(0);
        QCOMPARE(screen.Grid->rowCount(), 2);
        // The word "None" from the server becomes an empty cell, and that emptiness marks the row
        // as one to fill.
        QCOMPARE(Cell(screen, 1, "min_sum"), QString());

        QVERIFY(screen.FillFrom(QStringLiteral("2")));
        // Filling borrows from group 2 but does not select it: the screen stays on group 1.
        QCOMPARE(screen.cbTariff->currentIndex(), 0);
        QCOMPARE(screen.Grid->rowCount(), 3);
        // Row 0 had a minimum, so it keeps 10,00 and not 77,00, and its flag stays set although
        // group 2 sends 0.
        QCOMPARE(Cell(screen, 0, "min_sum"), QStringLiteral("10,00"));
        QCOMPARE(Flag(screen, 0, "visible"), Qt::Checked);
        // Row 1 was empty and takes group 2's values, not the minimum alone: shop_maxlimit arrives
        // with it as 8,00.
        QCOMPARE(Cell(screen, 1, "min_sum"), QStringLiteral("20,00"));
        QCOMPARE(Cell(screen, 1, "shop_maxlimit"), QStringLiteral("8,00"));
        QCOMPARE(Flag(screen, 1, "visible"), Qt::Checked);
        // Group 2 has a third row and group 1 has none at that position, so it is appended whole.
        QCOMPARE(Cell(screen, 2, "code"), QStringLiteral("3"));
        QCOMPARE(Cell(screen, 2, "min_sum"), QStringLiteral("30,00"));
    }

    // A refused list leaves the table as it was, after the box.
    void refusal()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommandFixture(QStringLiteral("getlist_tariff"), QStringLiteral("standin/services/getlist_tariff.xml"));
        // Lets one handler give a good list first and a refusal later. It is captured by
        // reference, so changing it affects the next request.
        bool refuse = false;
        const QStringList columns = TfmAdmSemtraPersent::Fields();
        f.server->onCommand(QStringLiteral("adm_getlist_persent"), [&](const RecordedRequest&) {
            if (refuse)
                return Answer::refusal(5, QStringLiteral("Нет доступа"));
            return WithTables({Table("persent", columns, {Row("1", "None", "1")})});
        });
        TfmAdmSemtraPersent screen(nullptr);
        testsupport::Loaded(screen);
        screen.cbTariff->setCurrentIndex(0);
        refuse = true;
        // The loaded row has an empty minimum, so an accepted answer could have filled it. That it
        // is still empty below shows that the refusal stopped the filling before it touched the
        // grid.
        QVERIFY(!screen.FillFrom(QStringLiteral("2")));
        QCOMPARE(m_messages->lastText(), QStringLiteral("Нет доступа"));
        QCOMPARE(screen.Grid->rowCount(), 1);
        QCOMPARE(Cell(screen, 0, "min_sum"), QString());
    }

private:
    std::shared_ptr<ui::RecordingMessageService> m_messages;
};

BREVANTO_QTEST(TestAdmSemtraPersent)

} // namespace tst_AdmSemtraPersent

#include "tst_AdmSemtraPersent.moc"

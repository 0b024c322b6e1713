// The commission profile: which condition takes a test payment and what it charges, the condition editor
// with its priorities, and the "conditions" request in 1251 against the stand-in.
#include "core/service/dmApi.h"
#include "network/points/CommissionProfile.h"
#include "platform/MemTable.h"
#include "platform/grid/BandHeader.h"
#include "platform/grid/Grid.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/DateField.h"
#include "tests/standin/StandinServer.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/StandinRequests.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTableView>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_CommissionProfile {

using testsupport::Boxes;
using testsupport::RequestsOf;
using testsupport::ServiceFixture;
using testsupport::WireBytes;

namespace {

// Plain ASCII, so toLatin1 in a test gives the same bytes that the 1251 encoding gives.
const QString kDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>");

// Keeps the request's own order, not that of `names`, and leaves out a wanted name that was not
// sent. One comparison thus checks presence, absence and order together.
QStringList Fields(const standin::RecordedRequest& r, const QStringList& names)
{
    QStringList out;
    for (const QString& n : r.names())
        if (names.contains(n))
            out << n;
    return out;
}

// Reads the stored texts in row order. Row order is priority order, so the tests use this list to
// follow moves, and it holds "2.5" where the grid shows "2,50".
QStringList Persents(const TfmPointProfile& d)
{
    QStringList out;
    for (int r = 0; r < d.ConditionCount(); ++r)
        out << d.Condition(r).Persent;
    return out;
}

// A click on a condition's row.
void Pick(TfmPointProfile& d, int row)
{
    QTableView* view = d.gvConditions->View();
    // Moving the view's current index takes the path of a real row change, so the question about
    // an unapplied condition is asked here too. Calling the dialog directly would skip that.
    view->setCurrentIndex(view->model()->index(row, 2));
}

// The result is an aggregate, so the arguments must stay in the order of the fields of
// TProfileCondition: times, sums, percent, then the bounds of the commission. All are texts, so a
// swapped pair would still compile.
TProfileCondition Cond(const char* from, const char* to, const char* minSum, const char* maxSum, const char* persent,
                       const char* minComiss, const char* maxComiss)
{
    return {QLatin1String(from), QLatin1String(to), QLatin1String(minSum), QLatin1String(maxSum), QLatin1String(persent),
            QLatin1String(minComiss), QLatin1String(maxComiss)};
}

} // namespace

} // namespace tst_CommissionProfile

// The macro has to stand at global scope, which is why the namespace is closed above and opened
// again below. With it a QList of conditions can be a column of test data.
Q_DECLARE_METATYPE(TProfileCondition)

namespace tst_CommissionProfile {

// Each test builds its own fixture and dialog where it needs them; only the locale and the message
// recorder are shared, and init and cleanup renew them around every test.
class TestCommissionProfile : public QObject
{
    Q_OBJECT
private slots:
    // Runs once, before init changes the default for the first time, so cleanup has the machine's
    // own locale to put back.
    void initTestCase() { m_locale = QLocale(); }
    void init()
    {
        // The expected texts are in Russian form, such as "2,50" and no-break blanks between
        // thousands. Fixing the locale keeps them from depending on the machine.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        // A new recorder for each test, so that boxes shown and answers left in the queue by one
        // test never reach the next.
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    void cleanup()
    {
        // Qt Test calls cleanup after a failed test too, so the global hooks are dropped here and
        // not at the end of the tests. A modal runner left behind would hold references to locals
        // that are gone.
        ui::setMessageService(nullptr);
        SetModalRunner(nullptr);
        QLocale::setDefault(m_locale);
    }

    void commissionOfATestPayment_data()
    {
        // Every row below must stream its values in the order of these columns and with exactly
        // these types, which is why the times are QTime objects and the lists are typed.
        QTest::addColumn<QList<TProfileCondition>>("conditions");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("commission");
        QTest::addColumn<int>("priority");
        // A condition open all day for sums from 0 to 1000000, so a row varies only the percent
        // and the bounds of the commission.
        const auto day = [](const char* p, const char* mi, const char* ma) {
            return Cond("00:00:00", "23:59:59", "0", "1000000", p, mi, ma);
        };
        const QTime noon(12, 0);
        // 2.5% of 1000 is 25, below the minimum of 30, so 30,00 is charged.
        QTest::newRow("raised to the minimum") << QList{day("2.5", "30", "1000000")} << "1000" << noon << "30,00" << 1;
        // 1% of 100000 is 1000, above the maximum of 500, so 500,00 is charged.
        QTest::newRow("cut to the maximum") << QList{day("1", "0", "500")} << "100000" << noon << "500,00" << 1;
        // 1% of 12,34 is 0,1234, which rounds to 0,12 with no tie involved.
        QTest::newRow("to the cent") << QList{day("1", "0", "1000000")} << "12,34" << noon << "0,12" << 1;
        // 1% of 12,5 is 0,125, exactly between two cents. The tie goes to the even cent, 0,12;
        // rounding halves up would give 0,13.
        QTest::newRow("half cent to even, down") << QList{day("1", "0", "1000000")} << "12,5" << noon << "0,12" << 1;
        // 1% of 13,5 is 0,135, again a tie, and here the even neighbour is the upper one, 0,14.
        // Cutting off the rest would give 0,13.
        QTest::newRow("half cent to even, up") << QList{day("1", "0", "1000000")} << "13,5" << noon << "0,14" << 1;
        // Both the time and the sum sit exactly on the upper bound of the first condition, which
        // still takes the payment: 10% of 60 is 6,00. Were either bound exclusive, the second
        // would decide with 0,60.
        QTest::newRow("end time and maximum sum inclusive")
            << QList{Cond("08:00:00", "16:30:00", "10", "60", "10", "0", "100"), day("1", "0", "1000000")} << "60,00"
            << QTime(16, 30, 0) << "6,00" << 1;
        // One second later the first condition no longer fits, so the search goes on to the
        // second: 1% of 60 is 0,60, decided by priority 2.
        QTest::newRow("a second past the end")
            << QList{Cond("08:00:00", "16:30:00", "10", "60", "10", "0", "100"), day("1", "0", "1000000")} << "60,00"
            << QTime(16, 30, 1) << "0,60" << 2;
        // Both conditions fit. The first in the list wins with 3,00, although the second would
        // charge only 1,00.
        QTest::newRow("overlap: the smaller priority decides")
            << QList{day("3", "0", "1000000"), day("1", "0", "1000000")} << "100" << noon << "3,00" << 1;
        // 60 is over the only maximum sum, 50. The expected result is no commission and priority
        // 0, which no real condition has because priorities start at 1.
        QTest::newRow("no condition takes it") << QList{Cond("00:00:00", "23:59:59", "0", "50", "1", "0", "9")} << "60"
                                               << noon << QString() << 0;
    }
    void commissionOfATestPayment()
    {
        QFETCH(QList<TProfileCondition>, conditions);
        QFETCH(QString, sum);
        QFETCH(QTime, time);
        QFETCH(QString, commission);
        QFETCH(int, priority);
        int decided = 0;
        // The parsed sum is dereferenced unchecked, so each data row must hold a sum that
        // Decimal::parse accepts. The priority comes back through the pointer, counted from 1.
        const std::optional<QString> c = ProfileCommission(conditions, *Decimal::parse(sum), time, &decided);
        // A missing result becomes an empty text, so the row without a fitting condition can share
        // this comparison with the others.
        QCOMPARE(c.value_or(QString()), commission);
        QCOMPARE(decided, priority);
    }

    void newProfileWithoutConditionsSendsAnEmptyRequestIn1251()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommandFixture(QStringLiteral("add_formpoint_profile"), QStringLiteral("standin/network/add_formpoint_profile.xml"));
        TfmPointProfile d;
        d.id = QStringLiteral("100000000000123");
        d.FormShow();
        QCOMPARE(d.edtName->text(), QStringLiteral("profile1"));
        // With no condition there is nothing to edit, so the editor's group stays disabled until
        // one is added.
        QVERIFY(!d.gbCondition->isEnabled());
        d.edtName->setText(QStringLiteral("Ночной тариф"));
        d.btnSave->click();
        const auto saves = RequestsOf(*f.server, "add_formpoint_profile");
        QCOMPARE(saves.size(), 1);
        // profile_num is asked for but must be missing: a new profile has no number yet. An
        // existing one sends it as the fourth field.
        QCOMPARE(Fields(saves.first(), {"name", "conditions", "uid", "profile_num"}), (QStringList{"name", "conditions", "uid"}));
        // An empty list still goes out as a whole document with an empty request element, not as
        // an empty parameter.
        QCOMPARE(WireBytes(saves.first(), "conditions"), (kDeclaration + QStringLiteral("<request></request>")).toLatin1());
        // The raw bytes are compared because a decoded text could hide a wrong encoding. In 1251
        // each Cyrillic letter is one byte, the first being cd; in UTF-8 it would be d0 9d.
        QCOMPARE(WireBytes(saves.first(), "name"), QByteArray("\xcd\xee\xf7\xed\xee\xe9 \xf2\xe0\xf0\xe8\xf4"));
        QCOMPARE(saves.first().param("uid"), d.id);
        QCOMPARE(Boxes(*m_messages), QStringList{"I:Профиль комиссии добавлен."});
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    void addedConditionGoesOutAsShownUnlessApplied()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommandFixture(QStringLiteral("add_formpoint_profile"), QStringLiteral("standin/network/add_formpoint_profile.xml"));
        TfmPointProfile d;
        d.FormShow();
        d.btnAdd->click();
        d.btnAdd->click();
        // The second Add moved the focus to the new condition. Focused counts from 0, the label
        // from 1, hence 1 here and №2 below.
        QCOMPARE(d.Focused(), 1);
        QCOMPARE(d.lblConditionNum->text(), QStringLiteral("Условие №2"));
        QCOMPARE(d.edtMaxSum->text(), QStringLiteral("1\u00a0000\u00a0000,00"));
        // Applies the focused condition only. The first row therefore still carries its defaults
        // with two decimals, "0.00", while the second has been through the editor and reads "0".
        d.btnApply->click();
        QCOMPARE(d.ConditionsText(),
                 kDeclaration + QStringLiteral("<request>"
                                               "<row from=\"00:00:00\" to=\"23:59:59\" min_sum=\"0.00\" max_sum=\"1000000.00\" "
                                               "persent=\"0.00\" min_comiss=\"0.00\" max_comiss=\"1000000.00\" />"
                                               "<row from=\"00:00:00\" to=\"23:59:59\" min_sum=\"0\" max_sum=\"1000000\" "
                                               "persent=\"0\" min_comiss=\"0\" max_comiss=\"1000000\" />"
                                               "</request>"));
        // Typed values come back with "." and in their shortest form; times as hh:mm:ss.
        d.teTo->setTime(QTime(18, 0));
        // The field is cleared and then typed into key by key, so the change flag is raised the
        // way a user's input raises it.
        d.edtPersent->clear();
        QTest::keyClicks(d.edtPersent, QStringLiteral("0,50"));
        QVERIFY(d.ConditionChange);
        // Saved without Apply: the typed values must still reach both the stored condition and the
        // request.
        d.btnSave->click();
        const TProfileCondition c = d.Condition(1);
        QCOMPARE((QStringList{c.To, c.Persent}), (QStringList{"18:00:00", "0.5"}));
        // fromLatin1 maps every byte to one character, so the ASCII attributes can be searched for
        // without decoding 1251.
        QVERIFY(QString::fromLatin1(WireBytes(RequestsOf(*f.server, "add_formpoint_profile").first(), "conditions"))
                    .contains(QStringLiteral("to=\"18:00:00\" min_sum=\"0\" max_sum=\"1000000\" persent=\"0.5\"")));
    }

    void existingProfileLoadsAndLeavingAChangedConditionAsks()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommandFixture(QStringLiteral("getparams_formpoint_profile"),
                                   QStringLiteral("standin/network/getparams_formpoint_profile.xml"));
        TfmPointProfile d;
        // The number has to be set before FormShow, which loads the profile by it. Left unset, the
        // dialog starts a new profile as in the tests above.
        d.profile = 2;
        d.FormShow();
        const auto loads = RequestsOf(*f.server, "getparams_formpoint_profile");
        QCOMPARE(loads.first().param("profile_num"), QStringLiteral("2"));
        QCOMPARE(loads.first().param("uid"), QString());
        QCOMPARE(d.windowTitle(), QStringLiteral("Профиль комиссии «Ночной»"));
        QCOMPARE(d.edtName->text(), QStringLiteral("Ночной"));
        QCOMPARE(d.ConditionCount(), 2);
        QCOMPARE(d.Focused(), 0);
        // The first condition is in the editor right after loading. The stored "2.5" is shown with
        // a comma and two decimals.
        QCOMPARE(d.edtPersent->text(), QStringLiteral("2,50"));
        QCOMPARE(d.edtMaxSum->text(), QStringLiteral("5\u00a0000,00"));
        // Bounds are inclusive, so a condition that ends at 07:59:59 lets another begin at
        // 08:00:00 with neither gap nor overlap.
        QCOMPARE(d.teTo->time(), QTime(7, 59, 59));
        const auto shown = [&](int row, int column) {
            return d.gvConditions->Model()->DisplayText(row, column);
        };
        QCOMPARE(shown(1, TfmPointProfile::colMaxSum), QStringLiteral("1\u00a0000\u00a0000,00"));
        QCOMPARE(shown(0, TfmPointProfile::colPersent), QStringLiteral("2,50"));
        QCOMPARE(shown(0, TfmPointProfile::colFrom), QStringLiteral("00:00:00"));
        // The order is the priority: a title click leaves it.
        d.gvConditions->ClickTitle(TfmPointProfile::colPersent);
        QCOMPARE(Persents(d), (QStringList{"2.5", "1"}));
        // The conditions grid carries its bands over the times, the sums and the commission.
        QCOMPARE(d.gvConditions->BandCount(), 3);
        QCOMPARE(d.gvConditions->BandHeader()->BandRuns().size(), 3);

        d.edtPersent->clear();
        QTest::keyClicks(d.edtPersent, QStringLiteral("3"));
        // The answer is queued before the click, since the question is asked and answered inside
        // it.
        m_messages->answers.enqueue(ui::Answer::Cancel);
        Pick(d, 1);
        // Cancel has to undo a move the grid has already made. The dialog's focus, the table's
        // record and the view's current row must all return to 0, or the typed 3 could end up in
        // another condition.
        QCOMPARE(d.Focused(), 0);
        QCOMPARE(d.gvConditions->Table()->RecNo(), 0);
        QCOMPARE(d.gvConditions->View()->currentIndex().row(), 0);
        QCOMPARE(d.edtPersent->text(), QStringLiteral("3"));
        QCOMPARE(d.Focused(), 0);
        QCOMPARE(m_messages->shown.last().text, QStringLiteral("Условие изменено. Принять изменения?"));

        // Discard lets the move go on and drops the typed 3, so the first condition keeps 2.5.
        m_messages->answers.enqueue(ui::Answer::Discard);
        Pick(d, 1);
        QCOMPARE(d.Focused(), 1);
        QCOMPARE(Persents(d), (QStringList{"2.5", "1"}));

        d.edtPersent->clear();
        QTest::keyClicks(d.edtPersent, QStringLiteral("1,75"));
        // Ok stores 1,75 in the condition being left, row 1, and not in row 0, which the click
        // goes to.
        m_messages->answers.enqueue(ui::Answer::Ok);
        Pick(d, 0);
        QCOMPARE(d.Focused(), 0);
        QCOMPARE(Persents(d), (QStringList{"2.5", "1.75"}));
    }

    void prioritiesMoveAndDeleteKeepPlaces()
    {
        // No login here: adding, moving and deleting conditions work without a session.
        ServiceFixture f;
        TfmPointProfile d;
        d.FormShow();
        for (const char* p : {"1", "2", "3"}) {
            d.btnAdd->click();
            d.edtPersent->clear();
            QTest::keyClicks(d.edtPersent, QLatin1String(p));
            // Applied before the next Add, so no unapplied change is pending when the focus moves
            // to the new condition.
            d.btnApply->click();
        }
        QCOMPARE(Persents(d), (QStringList{"1", "2", "3"}));
        // The focus is on the last condition, "3". Up swaps it with its neighbour and the focus
        // goes along, from row 2 to row 1.
        d.btnUp->click();
        QCOMPARE(Persents(d), (QStringList{"1", "3", "2"}));
        QCOMPARE(d.Focused(), 1);
        d.btnUp->click();
        d.btnUp->click(); // the first stays first
        QCOMPARE(Persents(d), (QStringList{"3", "1", "2"}));
        QCOMPARE(d.Focused(), 0);
        d.btnDown->click();
        QCOMPARE(Persents(d), (QStringList{"1", "3", "2"}));
        // Deleting the middle one: the one below takes its place and the focus; priorities stay 1, 2.
        d.btnDelete->click();
        QCOMPARE(Persents(d), (QStringList{"1", "2"}));
        QCOMPARE(d.Focused(), 1);
        QCOMPARE(d.gvConditions->Table()->Cell(1, TfmPointProfile::colPriority).toString(), QStringLiteral("2"));
        QCOMPARE(d.lblConditionNum->text(), QStringLiteral("Условие №2"));
        // The last row has nothing below it to take its place, so the focus falls back to the row
        // above.
        d.btnDelete->click();
        QCOMPARE(d.Focused(), 0);
        d.btnDelete->click();
        QCOMPARE(d.ConditionCount(), 0);
        QCOMPARE(d.Focused(), -1);
        QVERIFY(!d.gbCondition->isEnabled());
    }

    void checkShowsTheDecidingCondition()
    {
        ServiceFixture f;
        TfmPointProfile d;
        d.FormShow();
        d.btnCheck->click();
        QCOMPARE(Boxes(*m_messages), QStringList{"I:Платеж не подходит ни под одно условие профиля"});
        d.btnAdd->click();
        d.edtPersent->clear();
        QTest::keyClicks(d.edtPersent, QStringLiteral("2,5"));
        d.edtMinComiss->clear();
        QTest::keyClicks(d.edtMinComiss, QStringLiteral("30"));
        // 2,5% of 1000 is 25, raised to the minimum of 30. The result 30,00 appears only if both
        // typed fields were taken over before the calculation.
        d.edtCheck->setText(QStringLiteral("1000"));
        d.btnCheck->click(); // applies the editor first
        QCOMPARE(m_messages->lastText(), QStringLiteral("Сработало условие №1. Комиссия: 30,00"));
        QVERIFY(!d.ConditionChange);
    }

    void refusalKeepsTheDialog()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommandFixture(QStringLiteral("getparams_formpoint_profile"),
                                   QStringLiteral("standin/network/getparams_formpoint_profile.xml"));
        // Only the save is refused; the load before it has to succeed so that there are conditions
        // to keep.
        f.server->onCommand(QStringLiteral("setparams_formpoint_profile"), [](const standin::RecordedRequest&) {
            return standin::Answer::refusal(4, QStringLiteral("Профиль используется"));
        });
        TfmPointProfile d;
        d.profile = 2;
        // Stands in for the modal loop: it presses Save as a user would and returns the dialog's
        // result. The refused save leaves that short of Accepted, so Execute returns false.
        SetModalRunner([&](QDialog& dialog) {
            d.btnSave->click();
            return dialog.result();
        });
        QVERIFY(!d.Execute());
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Профиль используется"});
        const auto saves = RequestsOf(*f.server, "setparams_formpoint_profile");
        QCOMPARE(Fields(saves.first(), {"name", "conditions", "uid", "profile_num"}),
                 (QStringList{"name", "conditions", "uid", "profile_num"}));
        QCOMPARE(saves.first().param("profile_num"), QStringLiteral("2"));
        QCOMPARE(d.ConditionCount(), 2);
    }

    void failedLoadShowsNoDialog()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommand(QStringLiteral("getparams_formpoint_profile"), [](const standin::RecordedRequest&) {
            return standin::Answer::refusal(3, QStringLiteral("Профиль не найден"));
        });
        TfmPointProfile d;
        d.profile = 7;
        bool shown = false;
        // Called only if Execute gets as far as showing the dialog, which a failed load must
        // prevent.
        SetModalRunner([&](QDialog&) {
            shown = true;
            return int(QDialog::Rejected);
        });
        QVERIFY(!d.Execute());
        QVERIFY(!shown);
        // A refused load is told in an information box, unlike the refused save, which uses an
        // error box.
        QCOMPARE(Boxes(*m_messages), QStringList{"I:Профиль не найден"});
    }

    void cancelAsksFirst()
    {
        ServiceFixture f;
        TfmPointProfile d;
        d.FormShow();
        // This Cancel answers the question, not the dialog: the dialog goes on, and the next click
        // asks again.
        m_messages->answers.enqueue(ui::Answer::Cancel);
        d.btnCancel->click();
        QCOMPARE(d.result(), 0);
        QCOMPARE(m_messages->lastText(), QStringLiteral("Закрыть профиль без сохранения изменений?"));
        m_messages->answers.enqueue(ui::Answer::Ok);
        d.btnCancel->click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        // One question per click, though nothing was edited.
        QCOMPARE(m_messages->shown.size(), 2);
    }

    void screenshot()
    {
        // Checked before the fixture is built, so an ordinary run skips the test without starting
        // a server.
        const QString folder = qEnvironmentVariable("BREVANTO_SHOTS");
        if (folder.isEmpty())
            QSKIP("set BREVANTO_SHOTS to a folder to save a picture of the dialog");
        ServiceFixture f;
        f.LogIn();
        f.server->onCommandFixture(QStringLiteral("getparams_formpoint_profile"),
                                   QStringLiteral("standin/network/getparams_formpoint_profile.xml"));
        TfmPointProfile d;
        d.profile = 2;
        d.FormShow();
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QVERIFY(d.grab().save(folder + QStringLiteral("/commission_profile.png")));
    }

private:
    QLocale m_locale;
    // Held here as well as by the message service, so a test can queue answers and read the boxes
    // while the dialog uses the same recorder.
    std::shared_ptr<ui::RecordingMessageService> m_messages;
};

BREVANTO_QTEST(TestCommissionProfile)

} // namespace tst_CommissionProfile

#include "tst_CommissionProfile.moc"

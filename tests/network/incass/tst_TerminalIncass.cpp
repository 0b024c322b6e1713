// Terminal incassation against the stand-in: the dialog's four fields in both modes and locales, a refusal
// that keeps the dialog; the journal's request and its column chooser; the incassations of one point.
#include "core/service/dmApi.h"
#include "network/incass/DlgIncass.h"
#include "network/incass/IncassPointList.h"
#include "network/incass/StIncassOnline.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/DateField.h"
#include "tests/standin/StandinServer.h"
#include "tests/support/FormLoad.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/StandinRequests.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_TerminalIncass {

using testsupport::Boxes;
using testsupport::RequestsOf;
using testsupport::ServiceFixture;

namespace {

void Serve(standin::Server& server)
{
    server.onCommandFixture(QStringLiteral("getlist_point"), QStringLiteral("standin/dictionaries/getlist_point.xml"));
    for (const char* cmd : {"incass_momental", "getlist_incass", "getlist_incass_point_orders"})
        server.onCommandFixture(QLatin1String(cmd), QStringLiteral("standin/network/") + QLatin1String(cmd) + QStringLiteral(".xml"));
}

// Turns the chosen parameters of a recorded request into "name=value" strings in the order asked,
// so that one list comparison checks them together and a mismatch shows the parameter's name.
QStringList Params(const standin::RecordedRequest& r, const QStringList& names)
{
    QStringList out;
    for (const QString& n : names)
        out << n + u'=' + r.param(n);
    return out;
}

// Builds a successful answer with the incass_point table. A row lists its seven values by
// position, in the column order given here; with no rows the table still goes out with its
// columns.
standin::Answer PointOrders(const QString& text, const QList<QStringList>& rows)
{
    standin::Answer a = standin::Answer::success();
    a.resultText = text;
    a.tables.append({QStringLiteral("incass_point"),
                     {{"point_num", "Номер"}, {"date_create", "Дата создания"}, {"date_close", "Дата закрытия"},
                      {"cash_init", "Сумма на начало"}, {"cash_sum", "Счетчик (сумма)"}, {"cash_incass", "Сумма изъятия"},
                      {"cash_rest", "Сумма остатка"}},
                     rows});
    return a;
}

} // namespace

class TestTerminalIncass : public QObject
{
    Q_OBJECT
private slots:
    // Keeps the default locale from before the tests, some of which change it, for cleanup to put
    // back.
    void initTestCase() { m_locale = QLocale(); }
    // A new recorder for each test or data row, so boxes from an earlier one cannot appear in its
    // list.
    void init()
    {
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    // Qt Test calls this even after a failed check has left the test function early, so no runner
    // or locale carries over into the next one.
    void cleanup()
    {
        ui::setMessageService(nullptr);
        SetModalRunner(nullptr);
        QLocale::setDefault(m_locale);
    }

    // count and sum are typed only when part is true; sent lists the four request values in the
    // order in which Params is asked for them.
    void incassationFields_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("part");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("full, untouched") << "ru_RU" << false << "" << ""
                                         << QStringList{"number_term=1002", "is_all=1", "banknots=0", "balance=0.00"};
        QTest::newRow("1 250 notes") << "ru_RU" << true << QString::fromUtf16(u"1\u00A0250") << "0,00"
                                     << QStringList{"number_term=1002", "is_all=0", "banknots=1250", "balance=0.00"};
        QTest::newRow("ru sum with a space group") << "ru_RU" << true << "0" << "1 000,50"
                                                   << QStringList{"number_term=1002", "is_all=0", "banknots=0", "balance=1000.50"};
        // Only blanks group digits and "." is a decimal mark too, whatever the system locale groups with.
        QTest::newRow("de sum with a decimal point") << "de_DE" << true << "1 250" << "1 000.50"
                                                 << QStringList{"number_term=1002", "is_all=0", "banknots=1250", "balance=1000.50"};
    }
    void incassationFields()
    {
        QFETCH(QString, locale);
        QFETCH(bool, part);
        QFETCH(QString, count);
        QFETCH(QString, sum);
        QFETCH(QStringList, sent);
        // Set before the dialog exists, because a QLocale built without a name takes the default
        // of that moment.
        QLocale::setDefault(QLocale(locale));
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfmDlgIncass d;
        d.number_term = QStringLiteral("1002");
        // Full incassation is the starting mode, with the two figures disabled; choosing the
        // partial mode is what opens them.
        QVERIFY(d.rbAll->isChecked());
        QVERIFY(!d.pnlPart->isEnabled());
        if (part) {
            d.rbPart->setChecked(true);
            QVERIFY(d.pnlPart->isEnabled());
            d.edtCount->setText(count);
            d.edtSum->setText(sum);
        }
        d.btnApply->click();
        const auto reqs = RequestsOf(*f.server, QStringLiteral("incass_momental"));
        QCOMPARE(reqs.size(), 1);
        QCOMPARE(Params(reqs.first(), {"number_term", "is_all", "banknots", "balance"}), sent);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(Boxes(*m_messages), QStringList{"I:Инкассация терминала выполнена."});
    }

    // The server refuses the command with code 17. The box must carry the server's text without
    // the code, and the dialog must not end as accepted.
    void refusalKeepsTheDialog()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommand(QStringLiteral("incass_momental"), [](const standin::RecordedRequest&) {
            return standin::Answer::refusal(17, QStringLiteral("Терминал не найден"));
        });
        TfmDlgIncass d;
        d.number_term = QStringLiteral("1002");
        // Clicks the button inside the modal run. A dialog that accepted itself despite the
        // refusal would make this return Accepted, and the check on Execute() would fail.
        SetModalRunner([&](QDialog& dialog) {
            static_cast<TfmDlgIncass&>(dialog).btnApply->click();
            // Still open after the refusal: the operator may correct and try again, or cancel.
            return dialog.result() == QDialog::Accepted ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        QVERIFY(!d.Execute());
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Терминал не найден"});
    }

    void journalRequest()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfmStIncassOnline s(nullptr);
        testsupport::Loaded(s);
        QCOMPARE(s.dtpBegin->date(), QDate::currentDate());
        QCOMPARE(s.dtpEnd->date(), QDate::currentDate());
        QCOMPARE(s.cbPoint->currentIndex(), 0);
        // Entry 0 carries -1, which goes out unchanged as num_point in the first request; entry 2,
        // picked for the second, sends 1002.
        QCOMPARE(s.cbPoint->itemData(0).toString(), QStringLiteral("-1"));
        QCOMPARE(s.cbPoint->itemText(1), QStringLiteral("1001 - Касса на Тверской"));
        QVERIFY(!s.miColumns->isEnabled());
        s.dtpBegin->setDate(QDate(2024, 3, 1));
        s.dtpEnd->setDate(QDate(2024, 3, 3));
        s.btnShow->click();
        s.cbPoint->setCurrentIndex(2);
        s.btnShow->click();
        const auto reqs = RequestsOf(*f.server, QStringLiteral("getlist_incass"));
        QCOMPARE(reqs.size(), 2);
        QCOMPARE(Params(reqs[0], {"date_start", "date_end", "num_point"}),
                 (QStringList{"date_start=2024-03-01", "date_end=2024-03-03", "num_point=-1"}));
        QCOMPARE(reqs[1].param(QStringLiteral("num_point")), QStringLiteral("1002"));
        // The headings are row 0 of the grid itself, so the five rows include them.
        QCOMPARE(s.sgList->rowCount(), 5);
        QCOMPARE(s.sgList->item(0, 1)->text(), QStringLiteral("Дата инкассации"));
        QVERIFY(s.miColumns->isEnabled());
        // Saves a picture only when the variable is set. Its extra request does not disturb the
        // checks above, as reqs was already taken.
        if (qEnvironmentVariableIsSet("BREVANTO_SHOTS")) {
            s.cbPoint->setCurrentIndex(0);
            s.btnShow->click();
            s.resize(1000, 420);
            s.show();
            QApplication::processEvents();
            s.grab().save(QStringLiteral("/tmp/shots/incass-journal.png"));
        }
        s.miColumns->trigger();
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Код не реализован"});
    }

    // One dialog object is run for three points in turn, so each run must replace the rows of the
    // one before. The handler answers by num_point: no rows for 1001, a text and two rows for
    // 1002, one row for anything else.
    void pointList()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommand(QStringLiteral("getlist_incass_point_orders"), [](const standin::RecordedRequest& r) {
            const QString point = r.param(QStringLiteral("num_point"));
            if (point == QLatin1String("1001"))
                return PointOrders(QString(), {});
            // The figures chain: 1500.00 + 48200.00 - 45000.00 leaves 4700.00, which starts the
            // next incassation. That one has no closing date and stands at 4700.00 + 61350.50 =
            // 66050.50.
            if (point == QLatin1String("1002"))
                return PointOrders(QStringLiteral("Показаны последние 2 инкассации"),
                                   {{"3101", "2024-03-01", "2024-03-05", "1500.00", "48200.00", "45000.00", "4700.00"},
                                    {"3102", "2024-03-05", "", "4700.00", "61350.50", "0.00", "66050.50"}});
            return PointOrders(QString(), {{"3201", "2024-03-09", "", "0.00", "900.00", "0.00", "900.00"}});
        });
        SetModalRunner([](QDialog&) { return int(QDialog::Rejected); });
        TfmIncassPointList d;

        QVERIFY(!d.Execute(QStringLiteral("1001")));
        // An empty answer still shows one row, a placeholder with a blank number, and its empty
        // text raises no box.
        QCOMPARE(d.lvList->topLevelItemCount(), 1);
        QCOMPARE(d.lvList->topLevelItem(0)->text(0), QString());
        QCOMPARE(d.lvList->topLevelItem(0)->text(1), QStringLiteral("Нет данных"));
        QVERIFY(Boxes(*m_messages).isEmpty());

        d.Execute(QStringLiteral("1002"));
        QCOMPARE(Boxes(*m_messages), QStringList{"I:Показаны последние 2 инкассации"});
        QCOMPARE(d.lvList->topLevelItemCount(), 2);
        QCOMPARE(d.lvList->topLevelItem(1)->text(6), QStringLiteral("66050.50"));
        // The grey background is checked on the row without a closing date, while the first row is
        // the current one.
        QCOMPARE(d.lvList->topLevelItem(1)->background(0).color(), QColor(0xDC, 0xDC, 0xDC));
        QCOMPARE(d.lvList->currentItem(), d.lvList->topLevelItem(0));

        d.Execute(QStringLiteral("1003"));
        QCOMPARE(d.lblHeading->text(), QStringLiteral("Номер точки: 1003"));
        QCOMPARE(d.lvList->topLevelItemCount(), 1);
        QCOMPARE(d.lvList->topLevelItem(0)->text(0), QStringLiteral("3201"));
        const auto reqs = RequestsOf(*f.server, QStringLiteral("getlist_incass_point_orders"));
        QCOMPARE(reqs.size(), 3);
        QCOMPARE(reqs.last().param(QStringLiteral("num_point")), QStringLiteral("1003"));
    }

private:
    std::shared_ptr<ui::RecordingMessageService> m_messages;
    QLocale m_locale;
};

BREVANTO_QTEST(TestTerminalIncass)

} // namespace tst_TerminalIncass

#include "tst_TerminalIncass.moc"

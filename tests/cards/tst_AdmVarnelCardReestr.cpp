// The card registry against the stand-in: channels by the office agent, totals, the empty period, the "-1" dates
// and the three prints.
#include "cards/stock/AdmVarnelCardReestr.h"
#include "core/local/ConfigKRV.h"
#include "core/service/PrintDataSources.h"
#include "core/service/dmApi.h"
#include "platform/report/Report.h"
#include "tests/cards/CardsTesting.h"
#include "tests/support/FormLoad.h"
#include "tests/support/PdfText.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_AdmVarnelCardReestr {

using namespace cardstest;

namespace {

// Checks the card registry at two levels: the channel rule and the date reading as plain functions
// over table rows, then the whole form over a session whose server gives set answers. A form case
// builds the form, lets it load, and then reads the recorded requests, the tree, the counters and
// the print sources that the load filled. The tree ends in a totals row, while the print sources
// hold card rows alone. The office agent id below is used by the channel table and by the form
// case, which puts it into the configuration before the form loads.
const QString kOffice = QStringLiteral("710000000000900");

// Collects a row's column texts in order so that a whole row compares at once. For a row out of
// range topLevelItem gives null, the loop does not run, and the empty list fails the comparison
// instead of crashing the test.
QStringList Line(const QTreeWidget* list, int row)
{
    QStringList out;
    const QTreeWidgetItem* item = list->topLevelItem(row);
    for (int c = 0; item && c < list->columnCount(); ++c)
        out << item->text(c);
    return out;
}

} // namespace

class TestAdmVarnelCardReestr : public QObject
{
    Q_OBJECT

private slots:
    // For type 2 the agent decides: the office gives channel 0, another agent 3. Type 0 gives 1
    // for both agents. Type 1 is tried with an agent other than the office. An unlisted number
    // such as 5 and a text that is no number both end in 4.
    void channelRule_data()
    {
        QTest::addColumn<QString>("typeOut");
        QTest::addColumn<QString>("agent");
        QTest::addColumn<int>("channel");
        QTest::newRow("2 by the office") << "2" << kOffice << 0;
        QTest::newRow("2 by another agent") << "2" << "710000000000101" << 3;
        QTest::newRow("0 by the office") << "0" << kOffice << 1;
        QTest::newRow("0 by an agent") << "0" << "710000000000101" << 1;
        QTest::newRow("1") << "1" << "710000000000102" << 3;
        QTest::newRow("5") << "5" << kOffice << 4;
        QTest::newRow("not a number") << "x" << kOffice << 4;
    }
    void channelRule()
    {
        QFETCH(QString, typeOut);
        QFETCH(QString, agent);
        QFETCH(int, channel);
        QCOMPARE(int(CardOutType(typeOut, agent, kOffice)), channel);
    }

    // The text must hold a time as well: "2024-01-15" alone gives an invalid date, as do "None"
    // and month 13. The fraction is dropped; QDateTime compares milliseconds too, so a kept .123
    // would fail the second row. Two invalid dates compare equal, which is why those rows can
    // expect an empty QDateTime.
    void sellDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("date");
        QTest::newRow("full") << "2024-01-15 09:05:07" << QDateTime(QDate(2024, 1, 15), QTime(9, 5, 7));
        QTest::newRow("with fraction") << "2024-01-15 09:05:07.123" << QDateTime(QDate(2024, 1, 15), QTime(9, 5, 7));
        QTest::newRow("None") << "None" << QDateTime();
        QTest::newRow("short") << "2024-01-15" << QDateTime();
        QTest::newRow("month 13") << "2024-13-15 09:05:07" << QDateTime();
    }
    void sellDate()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, date);
        QCOMPARE(CardSellDate(text), date);
    }

    // One form goes through the load, the totals, the sources and the prints, because each later
    // step reads what that load left in the form.
    void listWithTotalsAndPrints()
    {
        Session t;
        Serve(*t.f.server);
        // Must come before the load: type 2 counts as the office's channel only when the agent
        // equals this id, and as another agent's otherwise.
        t.f.api->ConfigKRV->Main->SetOfficeAgentId(kOffice);
        TfmAdmVarnelCardReestr s(nullptr);
        testsupport::Loaded(s);
        const auto sent = t.sent(QStringLiteral("adm_getlist_varnel_card_reestr"));
        QCOMPARE(sent.size(), 1);
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        // The form starts with today as its period, sent as whole days from the first to the last
        // second.
        QCOMPARE(sent.first().param(QStringLiteral("date_start")), today + QStringLiteral(" 00:00:00"));
        QCOMPARE(sent.first().param(QStringLiteral("date_end")), today + QStringLiteral(" 23:59:59"));
        // Five cards and the totals row.
        QCOMPARE(s.lvReestr->topLevelItemCount(), 6);
        // The channel marks stand in columns 4 to 7, so channel 0 is column 4 and channel 3 is
        // column 7. The mark carries a number in parentheses here, but is a bare "X" in the print
        // source.
        QCOMPARE(Line(s.lvReestr, 0), (QStringList{"1", "09:05 15.01.2024", "2200123400000001",
                                                    "Егоров Иван Петрович/Офис НКО", "X (1203)", "", "", "", "", ""}));
        QCOMPARE(Line(s.lvReestr, 1).at(7), QStringLiteral("X (1203)"));
        QCOMPARE(Line(s.lvReestr, 2).at(5), QStringLiteral("X (501)"));
        QCOMPARE(Line(s.lvReestr, 3).at(7), QStringLiteral("X (1202)"));
        // Column 0 is cut off by mid(1) and not compared. This card has neither a sale date nor a
        // mark in any channel column.
        QCOMPARE(Line(s.lvReestr, 4).mid(1), (QStringList{"", "2200123400000007", "Смирнова Анна Сергеевна/Агент Север",
                                                           "", "", "", "", "", ""}));
        // The totals count the marks per channel column: 1 + 1 + 0 + 2 = 4 for five cards, since
        // the last card has no mark.
        QCOMPARE(Line(s.lvReestr, 5), (QStringList{"", "Итого:", "", "", "1", "1", "0", "2", "", ""}));
        QCOMPARE(s.lvReestr->topLevelItem(5)->foreground(1).color(), QColor(Qt::red));
        QCOMPARE(s.lvReestr->topLevelItem(1)->background(0).color(), QColor(0xDC, 0xFF, 0xDC));
        // These counters cannot be counted from the rows, which are only five; they come with the
        // answer itself.
        QCOMPARE(s.OutATM, 50);
        QCOMPARE(s.OutAgent, 20);
        QCOMPARE(s.SellATM, 12);
        QCOMPARE(s.SellAgent, 8);
        QCOMPARE(s.SellFiz, 30);

        const TReportDataSourcePtr reestr = s.ReestrSource();
        // One row fewer than the tree: the totals are not a row here but fields such as mAllAgent,
        // read below from the last card's row as 2, the same as in the tree.
        QCOMPARE(reestr->RowCount(), 5);
        QCOMPARE(reestr->Value(0, QStringLiteral("mOutOffice")).toString(), QStringLiteral("X"));
        QCOMPARE(reestr->Value(0, QStringLiteral("mOutAgent")).toString(), QString());
        QCOMPARE(reestr->Value(4, QStringLiteral("mAllAgent")).toInt(), 2);
        QCOMPARE(reestr->Value(2, QStringLiteral("mDateSell")).toString(), QStringLiteral("11:20 15.01.2024"));
        const TReportDataSourcePtr list = s.CardListSource();
        QCOMPARE(list->RowCount(), 5);
        QCOMPARE(list->Value(1, QStringLiteral("mNumber")).toString(), QStringLiteral("2200123400000002"));
        QCOMPARE(list->Value(1, QStringLiteral("mBalance")).toString(), QStringLiteral("100,00 RUB"));

        // The three templates render.
        QDir().mkpath(t.f.api->PathReport);
        for (const char* name : {"VarnelCardList.fr3", "VarnelCardReestr.fr3", "VarnelCardRest.fr3"}) {
            // QFile::copy does not overwrite, so a template left by an earlier run would make the
            // copy fail.
            QFile::remove(t.f.api->PathReport + QLatin1String(name));
            QVERIFY(QFile::copy(QStringLiteral(BREVANTO_SOURCE_DIR "/resources/Template/Reports/") + QLatin1String(name),
                                t.f.api->PathReport + QLatin1String(name)));
        }
        QTemporaryDir out;
        int printed = 0;
        // Takes the place of showing the report and writes a PDF instead. The files are numbered
        // in the order of the clicks: 1.pdf is the list, 2.pdf the registry, 3.pdf the rest.
        t.f.api->Print->ShowReport = [&](TReport& report, QString& err) {
            return report.ExportToPdf(out.filePath(QString::number(++printed) + QStringLiteral(".pdf")), err);
        };
        // Cleared so that the check after the prints sees only boxes the prints themselves raised.
        t.messages->shown.clear();
        s.btnPrintList->click();
        s.btnPrintReestr->click();
        s.btnPrintRest->click();
        // The hook holds references to this function's locals, so it is taken off as soon as the
        // clicks are done.
        t.f.api->Print->ShowReport = nullptr;
        QCOMPARE(t.boxes(), QStringList());
        QCOMPARE(printed, 3);
        const QString reestrText = testsupport::PdfLayoutText(out.filePath(QStringLiteral("2.pdf")));
        QVERIFY2(reestrText.contains(QStringLiteral("2200123400000006")), qPrintable(reestrText));
        const QString restText = testsupport::PdfLayoutText(out.filePath(QStringLiteral("3.pdf")));
        QVERIFY2(restText.contains(QStringLiteral("Продано физическим лицам")) && restText.contains(QStringLiteral("30")),
                 qPrintable(restText));
    }

    void emptyPeriodAndNoPeriod()
    {
        Session t;
        // The second argument replaces the answer of the named command, here with a period without
        // cards.
        Serve(*t.f.server, {{QStringLiteral("adm_getlist_varnel_card_reestr"),
                             QStringLiteral("single/adm_getlist_varnel_card_reestr_empty.xml")}});
        TfmAdmVarnelCardReestr s(nullptr);
        testsupport::Loaded(s);
        // The "no data" line is an ordinary tree item and counts as one there, but the print
        // source stays at 0 rows.
        QCOMPARE(s.lvReestr->topLevelItemCount(), 1);
        QCOMPARE(s.lvReestr->topLevelItem(0)->text(0), QStringLiteral("Нет данных"));
        QCOMPARE(s.CardListSource()->RowCount(), 0);
        // Printing the registry depends on the period being on, not on there being cards.
        QVERIFY(s.btnPrintReestr->isEnabled());

        s.chkPeriod->setChecked(false);
        QVERIFY(!s.btnPrintReestr->isEnabled());
        QVERIFY(!s.btnPrintRest->isEnabled());
        QVERIFY(s.btnPrintList->isEnabled());
        s.btnRefresh->click();
        const auto sent = t.sent(QStringLiteral("adm_getlist_varnel_card_reestr"));
        // The last request is the one from the click; the load before it ran with the period still
        // on.
        QCOMPARE(sent.last().param(QStringLiteral("date_start")), QStringLiteral("-1"));
        QCOMPARE(sent.last().param(QStringLiteral("date_end")), QStringLiteral("-1"));

        // A refused answer has no counts: its name is shown and the list stays as it was.
        t.f.server->onCommandFixture(QStringLiteral("adm_getlist_varnel_card_reestr"), kFolder + "single/refused.xml");
        t.messages->shown.clear();
        s.btnRefresh->click();
        QCOMPARE(t.boxes().size(), 1);
        // The box text ends with the name of the element that the answer lacks.
        QVERIFY(t.boxes().first().endsWith(QStringLiteral("counts")));
        QCOMPARE(s.lvReestr->topLevelItem(0)->text(0), QStringLiteral("Нет данных"));
    }
};

BREVANTO_QTEST(TestAdmVarnelCardReestr)

} // namespace tst_AdmVarnelCardReestr

#include "tst_AdmVarnelCardReestr.moc"

// The older unloading rests editor against the stand-in: the cassette list with its total row, the cassette
// dialog's nominals, the save with typed amounts and a refusal, the counters form from what is typed, and the
// financial statistics of the collection's period.
#include "core/service/PrintDataSources.h"
#include "core/service/dmApi.h"
#include "core/text/TextUtils.h"
#include "network/incass/IncassRests.h"
#include "platform/report/Report.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/Openers.h"
#include "shell/dialogs/AmountField.h"
#include "tests/shell/WhenModal.h"
#include "tests/standin/AnswerWriter.h"
#include "tests/standin/NetworkHandlers.h"
#include "tests/standin/StandinServer.h"
#include "tests/support/PdfText.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/StandinRequests.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_OlderIncassRests {

using testsupport::Boxes;
using testsupport::RequestsOf;
using testsupport::ServiceFixture;

namespace {

// The demo answers; with `ownParams` the order's answer is left to the test.
void Serve(standin::Server& server, bool ownParams = false)
{
    // General handlers first, then the fixtures named after their commands. With `ownParams` set,
    // the test has to install its own answer for getparams_incass_bankomat_order before it calls
    // LoadOrderParams.
    standin::installNetworkHandlers(server);
    QStringList commands{"getlist_incass_status", "change_incass_bankomat_counter"};
    if (!ownParams)
        commands << QStringLiteral("getparams_incass_bankomat_order");
    for (const QString& cmd : commands)
        server.onCommandFixture(cmd, QStringLiteral("standin/network/") + cmd + QStringLiteral(".xml"));
}

// An order of ATM 2002 whose cassettes have these nominals (loaded 10, server 9, ATM 8, counted 0 each).
standin::Answer OrderWith(const QList<int>& nominals, const QString& nextDate = QString())
{
    standin::AnswerTable cassettes;
    cassettes.name = QStringLiteral("cassetes");
    for (const char* c : {"cassete_id", "nominal", "count", "last_count", "device_count", "fact_count"})
        cassettes.columns.append({QLatin1String(c), QLatin1String(c)});
    // IDs follow the order of `nominals`, not their size: OrderWith({2000, 50, 500}) gives the
    // 2000 cassette the ID 2002.01. The last column, fact_count, is left empty, and the editor
    // takes that as a count of 0.
    for (int i = 0; i < nominals.size(); ++i)
        cassettes.rows.append({QStringLiteral("2002.0%1").arg(i + 1), QString::number(nominals.at(i)),
                               QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("8"), QString()});
    // The order is 915 in status 50. Its order_next_date stays empty unless the caller passes one,
    // which statisticsOfTheCollection uses to switch between its two cases.
    standin::Answer a = standin::Answer::success();
    a.value(QStringLiteral("code"), QStringLiteral("915"))
        .value(QStringLiteral("num_point"), QStringLiteral("2002"))
        .value(QStringLiteral("date_create"), QStringLiteral("2024-02-01 08:00:00"))
        .value(QStringLiteral("date_bankomat"), QStringLiteral("2024-02-02 09:30:00"))
        .value(QStringLiteral("order_next_date"), nextDate)
        .value(QStringLiteral("status"), QStringLiteral("50"));
    a.tables.append(cassettes);
    return a;
}

// Returns the displayed text of the top-level rows in order. When the order has cassettes the list
// closes with a total row, so the expected lists are one entry longer than the number of
// cassettes.
QStringList Column(const QTreeWidget* list, int column)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(column);
    return out;
}

} // namespace

class TestOlderIncassRests : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and each data row, giving the case an empty message record
    // and no openers. statisticsBeforeTheyExist depends on the second.
    void init()
    {
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
        Openers().Clear();
    }
    // Runs after a failed case too. Clearing the openers matters because the statistics tests
    // register lambdas that hold references to their own local variables, which are gone once the
    // test function returns.
    void cleanup()
    {
        Openers().Clear();
        ui::setMessageService(nullptr);
        // saveSendsTypedAmountsAsAmounts changes the default locale for the whole process. Setting
        // it back here keeps the locale of one row out of the tests that follow, even when that
        // row fails halfway.
        QLocale::setDefault(QLocale::c());
    }

    void cassettesWithTheirTotal()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfrmIncassRest d;
        QVERIFY(d.LoadOrderParams(QStringLiteral("901")));
        QCOMPARE(d.edtOrder->text(), QStringLiteral("901"));
        QCOMPARE(d.cbNumPoint->currentData().toString(), QStringLiteral("2001"));
        QCOMPARE(d.edtDateBankomat->text(), QStringLiteral("16.01.2024 10:15:00"));
        QVERIFY(d.edtNextDate->text().isEmpty());
        // The thousands are parted by a no-break space, and the decimal mark comes from
        // DecimalSeparator(), so the expected text follows whichever mark that function returns.
        QCOMPARE(d.edtBankomatCashSum->text(), QStringLiteral("85\u00A0000") + DecimalSeparator() + QStringLiteral("00"));
        // The amount reported by the ATM can just be read, while the counted amount beside it is
        // open for typing.
        QVERIFY(d.edtBankomatCashSum->isReadOnly());
        QVERIFY(!d.edtFactCashSum->isReadOnly());
        // The total row takes the next number, 4, but leaves nominal and ID blank. Code that walks
        // the rows of this list must not treat the last one as a cassette.
        QCOMPARE(Column(d.lvCassettes, 0), (QStringList{"1", "2", "3", "4"}));
        QCOMPARE(Column(d.lvCassettes, 1), (QStringList{"100", "1000", "5000", ""}));
        QCOMPARE(Column(d.lvCassettes, 6), (QStringList{"2001.01", "2001.02", "2001.03", ""}));
        QTreeWidgetItem* total = d.lvCassettes->topLevelItem(3);
        // The terms are the amounts of the 100, 1000 and 5000 cassettes. Column 2 comes to 3 700
        // 000 and column 3 to 3 130 000, where the last term is 350 notes of 5000.
        QCOMPARE(total->text(2), incass::FormatMoneyTotal(Currency::fromInt(200000 + 1500000 + 2000000)));
        QCOMPARE(total->text(3), incass::FormatMoneyTotal(Currency::fromInt(180000 + 1200000 + 1750000)));
        QVERIFY(total->font(0).bold());
        // Colour sets the total apart from the cassettes: red for the total row, green for a
        // cassette row.
        QCOMPARE(total->foreground(0).color(), QColor(255, 0, 0));
        QCOMPARE(d.lvCassettes->topLevelItem(1)->foreground(0).color(), QColor(0, 0x80, 0));

        // Neither the total row nor a click beside the cassettes opens the cassette dialog.
        d.lvCassettes->setCurrentItem(total);
        // No handler is set to close a dialog here, so the call has to return by itself, and it
        // does so without a message.
        d.CassetteEditClick();
        QCOMPARE(m_messages->shown.size(), 0);
    }

    // An order without cassettes still loads, and its other fields can still be saved.
    void noCassettes()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server, true);
        f.server->onCommand(QStringLiteral("getparams_incass_bankomat_order"),
                            [](const standin::RecordedRequest&) { return OrderWith({}); });
        TfrmIncassRest d;
        QVERIFY(d.LoadOrderParams(QStringLiteral("915")));
        // The placeholder stands in the nominal column with an empty number, and no total row
        // follows it.
        QCOMPARE(Column(d.lvCassettes, 1), QStringList{"Нет данных"});
        QCOMPARE(Column(d.lvCassettes, 0), QStringList{""});
        const uCMD_::TFormFields fields = d.SaveFields();
        QStringList names;
        for (const auto& [name, value] : fields.Items())
            names << name;
        // The names are compared as a full list in order: no cassete parameter appears, neither
        // for the placeholder row nor with a zero, while the six counter fields are present even
        // though nothing was typed.
        QCOMPARE(names, (QStringList{"num_point", "order", "comment", "fact_reject_count", "fact_reject_sum",
                                     "fact_retract_count", "fact_retract_sum", "fact_cash_count", "fact_cash_sum"}));
    }

    // The cassette dialog offers 100, 500, 1000 and 5000; any other nominal comes back as it was.
    void otherNominalsComeBackUnchanged()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server, true);
        f.server->onCommand(QStringLiteral("getparams_incass_bankomat_order"),
                            [](const standin::RecordedRequest&) { return OrderWith({2000, 50, 500}); });
        TfrmIncassRest d;
        QVERIFY(d.LoadOrderParams(QStringLiteral("915")));
        // The answer lists 2000 first, and the editor sorts the cassettes by nominal. The fourth,
        // blank entry is the total row.
        QCOMPARE(Column(d.lvCassettes, 1), (QStringList{"50", "500", "2000", ""}));
        // Stops at 3 to leave out the total row at index 3. Each pass sets its own handler because
        // each CassetteEditClick runs a new dialog.
        for (int row = 0; row < 3; ++row) {
            d.lvCassettes->setCurrentItem(d.lvCassettes->topLevelItem(row));
            WhenModal<TfrmIncassRestCassete>([row](TfrmIncassRestCassete* c) {
                QVERIFY(!c->cbNominal->isEnabled());
                QVERIFY(c->edtCount->isReadOnly() && c->edtLastCount->isReadOnly() && c->edtCountDevice->isReadOnly());
                QCOMPARE(c->edtLastCount->text(), QStringLiteral("9"));
                // Nothing has been counted yet, and a count of 0 shows as "-" in the counted sum.
                QCOMPARE(c->edtSumFact->text(), QStringLiteral("-"));
                c->edtCountFact->setText(QString::number(row + 7));
                // The sum follows the typed count at once, before Apply. In the first row that is
                // 50 × 7 = 350.
                QCOMPARE(c->edtSumFact->text(), incass::WholeAmountText(c->Nominal(), row + 7));
                c->btnApply->click();
            });
            d.CassetteEditClick();
        }
        const incass::TMoneyData& m = d.Moneys();
        QCOMPARE((QList<int>{m.at(0).Nominal, m.at(1).Nominal, m.at(2).Nominal}), (QList<int>{50, 500, 2000}));
        // Counts 7, 8 and 9 were typed in rows 0, 1 and 2, so a count written to the wrong
        // cassette would show up here.
        QCOMPARE((QList<int>{m.at(0).CountFact, m.at(1).CountFact, m.at(2).CountFact}), (QList<int>{7, 8, 9}));
        // Editing the counted number leaves the loaded count of 10 and the ATM's count of 8 as
        // they came from the server.
        QCOMPARE(m.at(2).Count, 10);
        QCOMPARE(m.at(2).CountDevice, 8);
        // The server sent the 2000 cassette as 2002.01. Sorted into third place it now carries
        // 2002.03, so an ID belongs to the position and not to the cassette as it was received.
        QCOMPARE(m.at(2).ID, QStringLiteral("2002.03"));

        // The nominals the dialog offers itself are listed once.
        TfrmIncassRestCassete c;
        // 1000 is among the four nominals on offer, so it is selected and not added a second time;
        // the box still has four entries.
        c.SetNominal(1000);
        QCOMPARE(c.cbNominal->count(), 4);
        QCOMPARE(c.Nominal(), 1000);
        // 0 is not on offer, yet Nominal() gives it back as it was set and does not fall back to
        // the first entry.
        c.SetNominal(0);
        QCOMPARE(c.Nominal(), 0);
    }

    void saveSendsTypedAmountsAsAmounts_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        // The three rows spell the same amount, and each has to reach the server as
        // fact_cash_sum=1000.50.
        QTest::newRow("blank groups") << "ru_RU" << "1 000,50";
        // Only blanks group digits and "." is a decimal mark too, whatever the system locale groups with.
        QTest::newRow("decimal point under de_DE") << "de_DE" << "1 000.50";
        QTest::newRow("decimal point under en_US") << "en_US" << "1000.50";
    }
    void saveSendsTypedAmountsAsAmounts()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        // Set before the editor is created and loaded, so its fields are filled and read under the
        // locale of this row.
        QLocale::setDefault(QLocale(locale));
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfrmIncassRest d;
        QVERIFY(d.LoadOrderParams(QStringLiteral("901")));
        d.mComment->setPlainText(QStringLiteral("пересчитано"));
        d.edtFactRejectCount->setText(QStringLiteral("2"));
        d.edtFactRejectSum->setText(QStringLiteral("1 500,00"));
        d.edtFactRetractCount->setText(QStringLiteral("0"));
        // A blank amount is different from zero: it goes out as an empty fact_retract_sum, while
        // the typed count of "0" is sent as 0.
        d.edtFactRetractSum->setText(QString());
        // A blank inside a count is dropped like one inside an amount, so "1 21" is sent as 121.
        d.edtFactCashCount->setText(QStringLiteral("1 21"));
        d.edtFactCashSum->setText(typed);
        QVERIFY(d.SaveClick());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(Boxes(*m_messages), QStringList{"I:Остатки сохранены."});
        const auto sent = RequestsOf(*f.server, QStringLiteral("change_incass_bankomat_counter"));
        QCOMPARE(sent.size(), 1);
        QStringList wire;
        for (const auto& [name, value] : sent.first().params)
            if (name != QLatin1String("cmd"))
                wire << name + QLatin1Char('=') + value;
        // Parameters ahead of num_point are skipped. The ATM's number is part of the text searched
        // for, so a save for another ATM stops at the next line.
        const int from = int(wire.indexOf(QStringLiteral("num_point=2001")));
        QVERIFY(from >= 0);
        // Three cassettes go out and the total row does not. Of the cassette counts just the
        // counted one is sent, here 0 because no cassette was edited. The amounts travel with a
        // point and two decimals and without grouping: "1 500,00" becomes 1500.00.
        QCOMPARE(wire.mid(from),
                 (QStringList{"num_point=2001", "order=901", "comment=пересчитано",
                              "cassete1_num=1", "cassete1_id=2001.01", "cassete1_nominal=100", "cassete1_fact_count=0",
                              "cassete2_num=2", "cassete2_id=2001.02", "cassete2_nominal=1000", "cassete2_fact_count=0",
                              "cassete3_num=3", "cassete3_id=2001.03", "cassete3_nominal=5000", "cassete3_fact_count=0",
                              "fact_reject_count=2", "fact_reject_sum=1500.00", "fact_retract_count=0",
                              "fact_retract_sum=", "fact_cash_count=121", "fact_cash_sum=1000.50"}));
    }

    void refusalKeepsTheDialog()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        // Scripted after Serve, so the save is refused where the fixture would have accepted it.
        f.server->script(QStringLiteral("change_incass_bankomat_counter"),
                         {standin::Step::retryCode(5, QStringLiteral("Остатки по заявке уже приняты"))});
        TfrmIncassRest d;
        QVERIFY(d.LoadOrderParams(QStringLiteral("901")));
        d.edtFactCashCount->setText(QStringLiteral("118"));
        bool stayed = false;
        // Execute blocks while the dialog is open, so the save, the look at its visibility and the
        // cancel that ends it all happen in this handler.
        WhenModal<TfrmIncassRest>([&stayed](TfrmIncassRest* r) {
            r->btnSave->click();
            stayed = r->isVisible();
            QDir().mkpath(QStringLiteral("/tmp/shots"));
            r->grab().save(QStringLiteral("/tmp/shots/old_rests_editor.png"));
            r->btnCancel->click();
        });
        QVERIFY(!d.Execute());
        QVERIFY(stayed);
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Остатки по заявке уже приняты"});
        // The typed count can still be read after the refusal and the cancel.
        QCOMPARE(d.edtFactCashCount->text(), QStringLiteral("118"));
    }

    // Follows typed figures from the editor into the print sources and on to the rendered page.
    // Nothing is saved on the way, so the form can be printed before the server knows the counts.
    void countersFormCarriesWhatIsTyped()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfrmIncassRest d;
        d.OrderNumber = QStringLiteral("901");
        d.DateOrderStr = QStringLiteral("2024-01-15 09:30:00");
        d.NumPoint = QStringLiteral("2001");
        QVERIFY(d.LoadOrderParams(QStringLiteral("901")));
        d.edtFactRejectCount->setText(QStringLiteral("4"));
        d.edtFactRejectSum->setText(QStringLiteral("3000"));
        d.edtFactRetractCount->setText(QStringLiteral("1"));
        d.edtFactRetractSum->setText(QStringLiteral("700"));
        // Row 2 is the 5000 cassette, whose typed count of 348 is looked up again below as row 2
        // of the print source.
        d.lvCassettes->setCurrentItem(d.lvCassettes->topLevelItem(2));
        WhenModal<TfrmIncassRestCassete>([](TfrmIncassRestCassete* c) {
            c->edtCountFact->setText(QStringLiteral("348"));
            c->btnApply->click();
        });
        d.CassetteEditClick();

        const QList<TReportDataSourcePtr> sources = d.PrintSources();
        // Two sources come back, found by the names checked here: one row per cassette, without
        // the list's total row, and a second source with no rows for this order.
        QCOMPARE(sources.size(), 2);
        const TReportDataSourcePtr& set = sources.at(0);
        QCOMPARE(set->Name(), QStringLiteral("frxUserDataSet"));
        QCOMPARE(set->RowCount(), 3);
        QCOMPARE(set->Value(2, QStringLiteral("mSlotNumber")).toInt(), 3);
        QCOMPARE(set->Value(2, QStringLiteral("mCasseteID")).toString(), QStringLiteral("2001.03"));
        // The counted, server and ATM figures are 348, 350 and 349, so a mix-up between the three
        // columns cannot go unnoticed.
        QCOMPARE(set->Value(2, QStringLiteral("mCountFact")).toInt(), 348);
        QCOMPARE(set->Value(2, QStringLiteral("mCountNow")).toInt(), 350);
        QCOMPARE(set->Value(2, QStringLiteral("mCountBankomat")).toInt(), 349);
        // Both sums show 2 000 000, as loaded. The typed count would give 348 × 5000 = 1 740 000,
        // so it does not enter into them.
        QCOMPARE(set->Value(2, QStringLiteral("mNominalSum")).toString(), QStringLiteral("2 000 000="));
        QCOMPARE(set->Value(2, QStringLiteral("mSumma")).toString(), QStringLiteral("2 000 000="));
        QCOMPARE(set->Value(0, QStringLiteral("mCurDate")).toString(), QStringLiteral("15.01.2024"));
        // Count and amount are joined by a slash. The typed pair is carried over as typed,
        // "4/3000", while the pair from the order is formatted with grouping and two decimals.
        QCOMPARE(set->Value(0, QStringLiteral("mRejectFact")).toString(), QStringLiteral("4/3000"));
        QCOMPARE(set->Value(0, QStringLiteral("mReject")).toString(), QStringLiteral("2/1\u00A0500") + DecimalSeparator() + QStringLiteral("00"));
        QCOMPARE(set->Value(0, QStringLiteral("mRetract")).toString(), QStringLiteral("1"));
        QCOMPARE(set->Value(0, QStringLiteral("mRetractFact")).toString(), QStringLiteral("1/700"));
        QCOMPARE(set->Value(0, QStringLiteral("mCashDevice")).toString(), QStringLiteral("121/85\u00A0000") + DecimalSeparator() + QStringLiteral("00"));
        QCOMPARE(sources.at(1)->Name(), QStringLiteral("frxUserDataSetCard"));
        QCOMPARE(sources.at(1)->RowCount(), 0);

        // A missing template previews nothing; ours renders the typed figures.
        QTemporaryDir out;
        int shown = 0;
        // Takes the place of the preview: the report is written to a PDF the test can read, and
        // the calls are counted to tell whether printing got this far.
        f.api->Print->ShowReport = [&shown, &out](TReport& report, QString& err) {
            ++shown;
            return report.ExportToPdf(out.filePath(QStringLiteral("counter.pdf")), err);
        };
        const QString path = f.api->PathReport + QStringLiteral("IncassCounter.fr3");
        // Makes sure that the first print finds no template. It also clears the way for the copy
        // below, as QFile::copy does not overwrite an existing file.
        QFile::remove(path);
        d.PrintClick();
        // The missing template is noticed before ShowReport is called, and the message gives the
        // full path that was tried.
        QCOMPARE(shown, 0);
        QCOMPARE(Boxes(*m_messages), QStringList{QStringLiteral("E:Файл шаблона не найден: ") + path});
        QDir().mkpath(f.api->PathReport);
        QVERIFY(QFile::copy(QStringLiteral(BREVANTO_SOURCE_DIR "/resources/Template/Reports/IncassCounter.fr3"), path));
        // Drops the error from the first print, so the next check covers the second one alone.
        m_messages->shown.clear();
        d.PrintClick();
        QCOMPARE(Boxes(*m_messages), QStringList());
        QCOMPARE(shown, 1);
        const QString text = testsupport::PdfLayoutText(out.filePath(QStringLiteral("counter.pdf")));
        QVERIFY2(!text.isEmpty(), "pdftotext is missing or failed");
        // The heading with the order number, the typed reject pair and the typed cassette count
        // are looked for in the text of the page, which shows that the template picks up these
        // values.
        QVERIFY(text.contains(QStringLiteral("ИНКАССАЦИОННЫЕ ОСТАТКИ К ОРДЕРУ № 901")));
        QVERIFY(text.contains(QStringLiteral("4/3000")));
        QVERIFY(text.contains(QStringLiteral("348")));
        // The lambda refers to `shown` and `out`, which are destroyed before the fixture `f` that
        // owns the print service, so it is taken off here.
        f.api->Print->ShowReport = nullptr;
    }

    void statisticsOfTheCollection_data()
    {
        QTest::addColumn<QString>("nextDate");
        QTest::newRow("no next order") << QString();
        QTest::newRow("next order set") << QStringLiteral("2024-02-05 18:45:00");
    }
    void statisticsOfTheCollection()
    {
        QFETCH(QString, nextDate);
        ServiceFixture f;
        f.LogIn();
        f.api->UserKey->SetAccessComands({41011});   // the financial statistics' right
        Serve(*f.server, true);
        f.server->onCommand(QStringLiteral("getparams_incass_bankomat_order"),
                            [nextDate](const standin::RecordedRequest&) { return OrderWith({100}, nextDate); });
        std::optional<TFinStFilters> seen;
        // Stands in for the statistics window: it keeps a copy of the filters and reports success,
        // so the test can see which period and ATM the editor asked for.
        Openers().SetFinStOnline([&seen](const TFinStFilters& filters, QWidget*) {
            seen = filters;
            return true;
        });
        TfrmIncassRest d;
        d.NumPoint = QStringLiteral("2002");
        QVERIFY(d.LoadOrderParams(QStringLiteral("915")));
        // No cancel is needed here: once the opener returns true, the statistics button closes the
        // dialog itself. Execute still returns false, because nothing was saved.
        WhenModal<TfrmIncassRest>([](TfrmIncassRest* r) { r->btnStatistics->click(); });
        // Without a next order the period ends at the current moment, which cannot be known
        // exactly. The two times taken around Execute, a second wider on each side, enclose it.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        QVERIFY(!d.Execute());
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);
        QVERIFY(seen);
        QCOMPARE(seen->PointCode, std::optional<QString>(QStringLiteral("2002")));
        // The period begins at the order's date_bankomat, 2024-02-02 09:30, and not at its
        // creation the day before.
        QCOMPARE(*seen->Begin, QDateTime(QDate(2024, 2, 2), QTime(9, 30)));
        if (nextDate.isEmpty())
            QVERIFY(*seen->End >= before && *seen->End <= after);
        else
            QCOMPARE(*seen->End, QDateTime(QDate(2024, 2, 5), QTime(18, 45)));
        QVERIFY(seen->ClearLimits);
        QVERIFY(seen->ReplaceArchive);
        // The user filter is set to an empty string, which is not the same as an optional without
        // a value.
        QCOMPARE(seen->UserId, std::optional<QString>(QString()));
        QCOMPARE(Boxes(*m_messages), QStringList());
    }

    // With no opener registered the button shows the "not yet available" hint and the dialog stays
    // open, so here the handler has to cancel it.
    void statisticsBeforeTheyExist()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfrmIncassRest d;
        QVERIFY(d.LoadOrderParams(QStringLiteral("901")));
        d.edtFactCashCount->setText(QStringLiteral("5"));
        bool stayed = false;
        WhenModal<TfrmIncassRest>([&stayed](TfrmIncassRest* r) {
            r->btnStatistics->click();
            stayed = r->isVisible();
            r->btnCancel->click();
        });
        QVERIFY(!d.Execute());
        QVERIFY(stayed);
        QCOMPARE(Boxes(*m_messages), QStringList{QStringLiteral("I:") + NotYetAvailableHint()});
        QCOMPARE(d.edtFactCashCount->text(), QStringLiteral("5"));
    }

    // Without the statistics' right nothing opens and the dialog stays with what was typed.
    void statisticsWithoutTheirRight()
    {
        ServiceFixture f;
        f.LogIn();
        f.api->UserKey->SetAccessComands({});   // the fixture's login grants the statistics' number
        Serve(*f.server);
        bool opened = false;
        // An opener that would succeed is registered on purpose, so the missing right is what
        // keeps it from being called.
        Openers().SetFinStOnline([&opened](const TFinStFilters&, QWidget*) {
            opened = true;
            return true;
        });
        TfrmIncassRest d;
        QVERIFY(d.LoadOrderParams(QStringLiteral("901")));
        d.edtFactCashCount->setText(QStringLiteral("5"));
        bool stayed = false;
        WhenModal<TfrmIncassRest>([&stayed](TfrmIncassRest* r) {
            r->btnStatistics->click();
            stayed = r->isVisible();
            r->btnCancel->click();
        });
        QVERIFY(!d.Execute());
        QVERIFY(stayed);
        QVERIFY(!opened);
        QCOMPARE(d.edtFactCashCount->text(), QStringLiteral("5"));
    }

    void countThatIsNoNumberStopsTheLoad()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server, true);
        f.server->onCommand(QStringLiteral("getparams_incass_bankomat_order"), [](const standin::RecordedRequest&) {
            standin::Answer a = OrderWith({100, 500});
            // Columns count from 0, so [1][3] is last_count of the second cassette. The first
            // cassette stays valid.
            a.tables.first().rows[1][3] = QStringLiteral("много");
            return a;
        });
        TfrmIncassRest d;
        QVERIFY(!d.LoadOrderParams(QStringLiteral("915")));
        QCOMPARE(Boxes(*m_messages), QStringList{"E:\"много\" не является целым числом"});
        // The load fails as a whole: even the valid first cassette is not listed, and the editor
        // shows its placeholder row.
        QCOMPARE(Column(d.lvCassettes, 1), QStringList{"Нет данных"});
    }

private:
    // Shared with ui::setMessageService from init on, so the tests can read what the dialogs
    // reported.
    std::shared_ptr<ui::RecordingMessageService> m_messages;
};

BREVANTO_QTEST(TestOlderIncassRests)

} // namespace tst_OlderIncassRests

#include "tst_OlderIncassRests.moc"

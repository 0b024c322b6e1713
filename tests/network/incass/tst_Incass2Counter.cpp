// The current ATM counters against the stand-in: the request, the ATM total in the locale's money format,
// the groups enabled by their flags, the state lines, the hidden columns and the totals line, a corrected
// cassette, and the answers that must not show the dialog.
#include "core/service/dmApi.h"
#include "network/incass/Incass2Counter.h"
#include "network/incass/Incass2RestCassete.h"
#include "network/incass/ZeroPictureDelegate.h"
#include "platform/MemTableModel.h"
#include "platform/grid/Grid.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/AmountField.h"
#include "tests/shell/WhenModal.h"
#include "tests/standin/NetworkHandlers.h"
#include "tests/standin/StandinServer.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/StandinRequests.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_Incass2Counter {

using testsupport::Boxes;
using testsupport::RequestsOf;
using testsupport::ServiceFixture;

namespace {

// Cassettes of 1000 × 150 and 5000 × 20 on the server, a Reject sum of 3000 and a validator sum of 12500.
standin::Answer Counters(const QString& nominal = QStringLiteral("1000"))
{
    // The nominal of the first cassette can be replaced, which lets a test spoil a single value in
    // an otherwise good answer.
    standin::Answer a = standin::Answer::success();
    a.value(QStringLiteral("num_point"), QStringLiteral("2002"))
        .value(QStringLiteral("incass_rr"), QStringLiteral("1"))
        .value(QStringLiteral("incass_validator"), QStringLiteral("1"))
        .value(QStringLiteral("incass_card"), QStringLiteral("1"))
        .value(QStringLiteral("incass_card_reject"), QStringLiteral("0"))
        .value(QStringLiteral("reject_server_sum"), QStringLiteral("3000.00"))
        .value(QStringLiteral("validator_server_sum"), QStringLiteral("12500.00"))
        .value(QStringLiteral("rr_incass_atm"), QStringLiteral("501"))
        .value(QStringLiteral("rr_code"), QStringLiteral("9001"))
        .value(QStringLiteral("rr_date_bankomat"), QStringLiteral("2024-01-10 10:15"))
        .value(QStringLiteral("rr_date_bankomat_unload"), QStringLiteral("2024-01-15 09:00"))
        .value(QStringLiteral("rr_collectors_text"), QStringLiteral("Иванов И"))
        .value(QStringLiteral("validator_incass_atm"), QStringLiteral("502"))
        .value(QStringLiteral("validator_code"), QStringLiteral("9002"))
        .value(QStringLiteral("validator_date_bankomat"), QStringLiteral("2024-01-11 11:00"))
        // An order number without a load date says nothing.
        .value(QStringLiteral("card_incass_atm"), QStringLiteral("503"))
        .value(QStringLiteral("card_code"), QStringLiteral("9003"));
    // The second cassette has the same server and bankomat counts, while the first differs by one
    // note, 150 against 149. That makes the two sums differ by 1 000, so a mix-up of the columns
    // shows in the totals line.
    a.tables.append({QStringLiteral("cassette"),
                     {{"cassette_id", "ID кассеты"}, {"nominal", "Номинал"}, {"load_count", "Загружено"},
                      {"server_count", "Остаток (сервер)"}, {"bankomat_count", "Остаток (банкомат)"},
                      {"fact_count", "Остаток (факт)"}, {"comment", "Комментарий"}, {"zero", "Ноль"}},
                     {{"2002.01", nominal, "400", "150", "149", "0", "", "59"},
                      {"2002.04", "5000", "100", "20", "20", "0", "", "0"}}});
    return a;
}

} // namespace

// The tests replace the answer to getcounters_incass_atm_rest after the general handlers are
// installed. LoadOrderParams is called directly where the filled form is checked;
// ShowIncass2Counter is used where the dialog must not appear at all.
class TestIncass2Counter : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    void cleanup()
    {
        ui::setMessageService(nullptr);
        // The runners set in these tests may refer to the test's local variables, so one left in
        // place would be called after those are gone.
        SetModalRunner(nullptr);
    }

    void countersShown()
    {
        ServiceFixture f;
        f.LogIn();
        standin::installNetworkHandlers(*f.server);
        f.server->onCommand(QStringLiteral("getcounters_incass_atm_rest"), [](const standin::RecordedRequest&) { return Counters(); });
        TfmIncass2Counter d;
        // The list of points is filled by the constructor, before the counters are asked for.
        QVERIFY(d.cbNumPoint->count() >= 3);
        QVERIFY(d.LoadOrderParams(QStringLiteral("2002")));
        const auto reqs = RequestsOf(*f.server, QStringLiteral("getcounters_incass_atm_rest"));
        QCOMPARE(reqs.size(), 1);
        QCOMPARE(reqs.first().param(QStringLiteral("num_point")), QStringLiteral("2002"));
        // The status is not an argument of LoadOrderParams; the form adds "40" by itself.
        QCOMPARE(reqs.first().param(QStringLiteral("group_status")), QStringLiteral("40"));
        QVERIFY(reqs.first().path.endsWith(QLatin1String("semtra/incass.py")));
        QCOMPARE(d.cbNumPoint->currentData().toString(), QStringLiteral("2002"));

        // 250 000 of the cassettes, 3 000 of Reject, 12 500 of the validator.
        QString total = d.edtAtmTotal->text();
        QCOMPARE(total, incass::FormatMoneyTotal(Currency::fromInt(265500)));
        // The separators are taken out, be they plain or no-break spaces, to check the digits
        // without relying on the formatter. QString::remove changes "total" in place, so the
        // comparison with the formatted text has to come first.
        QCOMPARE(total.remove(QChar(0x00A0)).remove(u' '), QStringLiteral("265500,00"));

        // The groups follow the flags in the answer: "incass_card" is 1 and "incass_card_reject"
        // is 0, so the cards group is enabled and the card reject group is not.
        QVERIFY(d.gbCards->isEnabled());
        QVERIFY(!d.gbCardReject->isEnabled());
        QVERIFY(d.gbRR->isEnabled() && d.gbValidator->isEnabled() && d.gbDispenser->isEnabled());
        // The order number is followed by its code in brackets, and "2024-01-10 10:15" gains
        // seconds in the shown form. The unloading part with its collectors appears here because
        // the answer gives an unload date; the validator line below has none and ends after the
        // loading.
        QCOMPARE(d.lblRRInfo->text(), QStringLiteral("Инкассация 501 (9001), загружена 10.01.2024 10:15:00, выгружена "
                                                     "15.01.2024 09:00:00 (Инкассаторы выгрузки: Иванов И)"));
        QCOMPARE(d.lblValidatorInfo->text(), QStringLiteral("Инкассация 502 (9002), загружена 11.01.2024 11:00:00"));
        QCOMPARE(d.lblCardInfo->text(), QString());
        // This field shows the validator's server sum of 12500.00, with a no-break space between
        // the thousands.
        QCOMPARE(d.edtCashSum->text(), QStringLiteral("12\u00A0500,00"));

        // Each figure sums nominal times count over both cassettes. Loaded is 1000 × 400 + 5000 ×
        // 100 = 900 000, server is 1000 × 150 + 5000 × 20 = 250 000, and bankomat is 1000 × 149 +
        // 5000 × 20 = 249 000. The fact counts are 0.
        QCOMPARE(d.lblTotals->text(), QStringLiteral("Заряжено: 900\u00A0000,00 руб., Сервер: 250\u00A0000,00 руб., Банкомат: 249\u00A0000,00 руб., "
                                                   "Факт: 0,00 руб."));
        const TMemTable* table = d.grdCassettes->Table();
        // These columns are hidden in the grid but stay in the table, where the three counts still
        // feed the totals line.
        for (const char* hidden : {"load_count", "bankomat_count", "fact_count", "comment"})
            QVERIFY2(!d.grdCassettes->ColumnVisible(table->FindField(QLatin1String(hidden))), hidden);
        for (const char* shown : {"cassette_id", "nominal", "server_count", "zero"})
            QVERIFY2(d.grdCassettes->ColumnVisible(table->FindField(QLatin1String(shown))), shown);
        // The pictures sit on the "zero" column as the view shows it, not on its neighbour.
        QTableView* view = d.grdCassettes->View();
        // The field is turned into a model column before the view is asked for its delegate. The
        // check on column zero - 1 catches a delegate set one place too far left.
        const int zero = TMemTableModel::ColumnOfField(table->FindField(QStringLiteral("zero")));
        QVERIFY(qobject_cast<TZeroPictureDelegate*>(view->itemDelegateForColumn(zero)));
        QVERIFY(!qobject_cast<TZeroPictureDelegate*>(view->itemDelegateForColumn(zero - 1)));
        QVERIFY(Boxes(*m_messages).isEmpty());
    }

    // A corrected cassette changes the totals line only; nothing is sent.
    void correctedCassette()
    {
        ServiceFixture f;
        f.LogIn();
        standin::installNetworkHandlers(*f.server);
        f.server->onCommand(QStringLiteral("getcounters_incass_atm_rest"), [](const standin::RecordedRequest&) { return Counters(); });
        TfmIncass2Counter d;
        QVERIFY(d.LoadOrderParams(QStringLiteral("2002")));
        const QString total = d.edtAtmTotal->text();
        // Plays the user of the correction dialog: types a fact count of 10 and accepts without
        // showing it. The cast is unchecked, so EditCassette must open no other kind of dialog
        // here.
        SetModalRunner([](QDialog& dialog) {
            auto& c = static_cast<TfmIncass2RestCassete&>(dialog);
            c.edtCountFact->setText(QStringLiteral("10"));
            return int(QDialog::Accepted);
        });
        // Row 1 is the cassette of 5000, so a fact count of 10 adds 5000 × 10 = 50 000 to the
        // totals line; the other cassette still counts 0.
        d.EditCassette(1);
        QCOMPARE(d.Cell(1, QStringLiteral("fact_count")), QStringLiteral("10"));
        QVERIFY2(d.lblTotals->text().endsWith(QStringLiteral("Факт: 50\u00A0000,00 руб.")), qPrintable(d.lblTotals->text()));
        // The ATM total is built from the server counts, so a corrected fact count leaves it as it
        // was.
        QCOMPARE(d.edtAtmTotal->text(), total);
        // The recorded requests must be the point lists plus the single counters request. A
        // correction sent to the server would push the count above that.
        QCOMPARE(f.server->requests().size(), RequestsOf(*f.server, QStringLiteral("getlist_point")).size() + 1);
    }

    void answersThatShowNoDialog_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("non-number nominal") << "nominal";
        QTest::newRow("no cassette table") << "table";
        QTest::newRow("refusal") << "refusal";
    }
    void answersThatShowNoDialog()
    {
        QFETCH(QString, kind);
        ServiceFixture f;
        f.LogIn();
        standin::installNetworkHandlers(*f.server);
        // One handler plays the three cases. "kind" is captured by value, so the handler keeps its
        // own copy for when the request arrives.
        f.server->onCommand(QStringLiteral("getcounters_incass_atm_rest"), [kind](const standin::RecordedRequest&) {
            if (kind == QLatin1String("refusal"))
                return standin::Answer::refusal(3, QStringLiteral("Банкомат не найден"));
            standin::Answer a = Counters(kind == QLatin1String("nominal") ? QStringLiteral("1000р") : QStringLiteral("1000"));
            // The answer still reports success and carries its single values, but has no cassette
            // table.
            if (kind == QLatin1String("table"))
                a.tables.clear();
            return a;
        });
        int shown = 0;
        // Counts the dialogs that would have run. It returns at once, so a wrongly opened dialog
        // fails the check below and does not block the test.
        SetModalRunner([&shown](QDialog&) {
            ++shown;
            return int(QDialog::Rejected);
        });
        ShowIncass2Counter(nullptr, QStringLiteral("2002"));
        QCOMPARE(shown, 0);
        const QStringList boxes = Boxes(*m_messages);
        // Exactly one box is expected, so a failed load may not be reported a second time by the
        // function that called it.
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().startsWith(QLatin1String("E:")), qPrintable(boxes.first()));
        // The message has to quote the value that could not be read, so the user can find it in
        // the data.
        if (kind == QLatin1String("nominal"))
            QVERIFY2(boxes.first().contains(QStringLiteral("1000р")), qPrintable(boxes.first()));
    }

    // The stand-in's demo answer loads as it is.
    void demoAnswerLoads()
    {
        ServiceFixture f;
        f.LogIn();
        standin::installNetworkHandlers(*f.server);
        f.server->onCommandFixture(QStringLiteral("getcounters_incass_atm_rest"),
                                   QStringLiteral("standin/network/getcounters_incass_atm_rest.xml"));
        TfmIncass2Counter d;
        QVERIFY(d.LoadOrderParams(QStringLiteral("2001")));
        QCOMPARE(d.grdCassettes->Table()->RecordCount(), 3);
        QVERIFY(Boxes(*m_messages).isEmpty());
        d.resize(960, 800);
        d.show();
        // Lets the pending layout and paint events run, so the form has been through a real
        // display even when no picture is saved.
        QApplication::processEvents();
        if (qEnvironmentVariableIsSet("BREVANTO_SHOTS"))
            d.grab().save(QStringLiteral("/tmp/shots/incass-counters.png"));
    }

private:
    std::shared_ptr<ui::RecordingMessageService> m_messages;
};

BREVANTO_QTEST(TestIncass2Counter)

} // namespace tst_Incass2Counter

#include "tst_Incass2Counter.moc"

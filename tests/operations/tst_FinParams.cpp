// The short operation window against the stand-in: what it asks, what it shows, the protected deal's
// completion and the pending payment's cancel; the style switch; the neighbour entries it relies on.
#include "core/dictionaries/LocalData.h"
#include "core/local/ConfigKRV.h"
#include "core/service/Face.h"
#include "core/service/WaitWindow.h"
#include "operations/OperationsOpeners.h"
#include "operations/finstat/FinParams.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/Openers.h"
#include "tests/shell/DialogScript.h"
#include "tests/support/ServiceFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_FinParams {

using namespace standin;
using testsupport::DialogScript;
using testsupport::ServiceFixture;

namespace {

const QString kTransact = QStringLiteral("1000000000000555");

// Expected texts come from the same language table the window uses, so the checks do not depend on
// the wording of a message.
QString Lang(const ServiceFixture& f, const char* name)
{
    return f.api->LangMsg.GetMessage(QLatin1String(name));
}

// One operation; `values` replace or add answer values.
Answer Operation(const QList<QPair<QString, QString>>& values, bool withTable = true,
                 const QList<QStringList>& rows = {{"Телефон", "9000000555"}, {"Оператор", "МТС"}})
{
    // The base is a finished operation: "done" is "1" and "temp_block" is "0". "balance_end" is
    // left empty so that the display of a missing amount can be checked.
    QList<QPair<QString, QString>> all = {
        {"typelocal", "Расход"}, {"transact", kTransact}, {"code_text", "Оплата связи"},
        {"id_corr", "100000000000077"}, {"name_corr", "МТС"}, {"date", "2024-01-15 10:42:17"},
        {"itogo", "1507.50"}, {"comiss", "7.50"}, {"curr", "RUB"}, {"result_text", "Платеж проведен"},
        {"zenk", "40817810000000000555"}, {"balance_start", "25000.00"}, {"balance_end", ""},
        {"comment", "Комментарий оператора"}, {"temp_block", "0"}, {"done", "1"}};
    // A value replaces the one of the same name in the base; a name the base does not have matches
    // nothing and is dropped, so a new field must be added to the base first.
    for (const auto& [name, value] : values)
        for (auto& item : all)
            if (item.first == name)
                item.second = value;
    Answer a;
    for (const auto& [name, value] : all)
        a.value(name, value);
    // Without the table the answer has no "params" at all; with empty rows it has a table of no
    // rows. The window treats these as two different cases: the first is an error, the second is
    // not.
    if (withTable) {
        AnswerTable t;
        t.name = QStringLiteral("params");
        t.columns = {{"param", "Параметр"}, {"value", "Значение"}};
        t.rows = rows;
        a.tables.append(t);
    }
    return a;
}

// Turns the boxes into short strings in the order shown, "E:" for an error and "I:" for any other
// kind, so one comparison checks count, order, kind and text.
QStringList Kinds(const ui::RecordingMessageService& messages)
{
    QStringList out;
    for (const auto& s : messages.shown)
        out.append((s.kind == ui::MessageKind::Error ? QStringLiteral("E:") : QStringLiteral("I:")) + s.text);
    return out;
}

// Picks the requests of one command in the order they arrived, so that others do not upset the
// counts. Callers that take last() rely on at least one having been sent.
QList<RecordedRequest> RequestsOf(const Server& server, const QString& cmd)
{
    QList<RecordedRequest> out;
    for (const RecordedRequest& r : server.requests())
        if (r.cmd() == cmd)
            out.append(r);
    return out;
}

// Opens the window the way a caller would. It is closed and destroyed at the end of its scope, and
// tests use nested blocks to have one gone before the next opens.
struct Window
{
    explicit Window(const QString& typeLocal = QStringLiteral("Приход"))
    {
        // The fields are set before Load(), which sends the request they describe.
        w.FTransactNum = kTransact;
        w.FSubdealers = QStringLiteral("all");
        w.FTypeLocal = typeLocal;
        w.Load();
        // A child's isVisible() is true only when the window itself is shown, so without this step
        // the checks for hidden and shown panels would mean nothing.
        w.show();
        QApplication::processEvents();
    }
    TfmFinParams w;
};

} // namespace

// Each test makes its own fixture, sets the server's answer to the command the window will send,
// and only then opens the window, since the load happens in the Window constructor.
class TestFinParams : public QObject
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
        // The style test installs a lambda that holds a reference to its own local list, so it
        // must not stay installed for the next test.
        TFace::SetFinOperationOpeners({}, {});
        Openers().Clear();
    }

    void showsTheOperation()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommand(QStringLiteral("getparams_finoperation_light"), [](const RecordedRequest&) {
            // With "code_text" at "1" the cancel button is enabled below; the usual text in the
            // protection test leaves it disabled.
            return Operation({{"typelocal", "-"}, {"code_text", "1"}});
        });
        // The type passed here decides "type_priority": message217 sends "shop", while the default
        // type sends "pay" in the next test.
        Window win(Lang(f, "message217"));
        TfmFinParams& w = win.w;
        const RecordedRequest r = RequestsOf(*f.server, QStringLiteral("getparams_finoperation_light")).last();
        QCOMPARE(r.path, QStringLiteral("/semtra/statistics.py"));
        QCOMPARE(r.param(QStringLiteral("transact_num")), kTransact);
        QCOMPARE(r.param(QStringLiteral("type_priority")), QStringLiteral("shop"));

        QCOMPARE(w.lblCaption->text(), Lang(f, "message697") + ", " + Lang(f, "message698") + " " + kTransact);
        QCOMPARE(w.lblCorr->text(), QStringLiteral("ID:100000000000077 (МТС)"));
        // The thousands are split by a no-break space, which an ordinary space in the expected
        // text would not match. Only the start and the currency are checked, not the form of the
        // decimals.
        QVERIFY(w.lblSumm->text().startsWith(QStringLiteral("1\u00A0507")));
        QVERIFY(w.lblSumm->text().endsWith(QStringLiteral(" RUB")));
        QVERIFY(w.lblBalanceEnd->text().startsWith(QStringLiteral("0")));   // an empty amount reads as zero
        // A finished operation shows the balance box and hides the protection panel; with "done"
        // at "0" and "temp_block" at "1" it is the other way round.
        QVERIFY(w.gbBalance->isVisible());
        QVERIFY(w.gbBalance->title().endsWith(QStringLiteral(" 40817810000000000555")));
        QVERIFY(!w.pnlProtect->isVisible());
        QVERIFY(w.btnCancelOperation->isEnabled());
        QCOMPARE(w.memComment->toPlainText(), QStringLiteral("Комментарий оператора"));
        QVERIFY(w.memComment->isReadOnly());
        QVERIFY(w.lvParams->isVisible() && w.lblParams->isVisible());
        QCOMPARE(w.lvParams->topLevelItemCount(), 2);
        // Column 0 holds the row's number counted from 1, so the second row says "2"; the value is
        // in column 2.
        QCOMPARE(w.lvParams->topLevelItem(1)->text(0), QStringLiteral("2"));
        QCOMPARE(w.lvParams->topLevelItem(1)->text(2), QStringLiteral("МТС"));
        // The full height is 682, and 107 comes off here, where the protection panel is hidden and
        // both the balance box and the parameters are shown: 575.
        QCOMPARE(w.height(), 682 - 107);
        QVERIFY(m_messages->shown.isEmpty());
    }

    void protectionPanelAndEmptyParameters()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommand(QStringLiteral("getparams_finoperation_light"), [](const RecordedRequest&) {
            // The table is there but has no rows: the list and its label are hidden and no error
            // is shown.
            return Operation({{"done", "0"}, {"temp_block", "1"}}, true, {});
        });
        Window win;
        TfmFinParams& w = win.w;
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getparams_finoperation_light")).last().param("type_priority"),
                 QStringLiteral("pay"));
        QVERIFY(!w.gbBalance->isVisible());
        QVERIFY(w.pnlProtect->isVisible());
        // The days can be seen but not edited here; Wire() gives the field's value as the text
        // "3".
        QVERIFY(!w.edtProtectDays->isEnabled());
        QCOMPARE(w.edtProtectDays->Wire(), QStringLiteral("3"));
        QCOMPARE(w.edtProtectCode->maxLength(), 60);
        QVERIFY(!w.btnCancelOperation->isEnabled());
        QVERIFY(!w.lvParams->isVisible() && !w.lblParams->isVisible());
        // 682 less 80 is 602: the protection panel is shown this time, and the balance box and the
        // parameters are hidden.
        QCOMPARE(w.height(), 682 - 80);
        QVERIFY(m_messages->shown.isEmpty());

        // "done" 1 keeps the panel hidden whatever "temp_block" says
        f.server->onCommand(QStringLiteral("getparams_finoperation_light"), [](const RecordedRequest&) {
            return Operation({{"done", "1"}, {"temp_block", "1"}});
        });
        // A second window, because the new answer is only seen by a fresh load; the first one
        // keeps what it has already shown.
        Window done;
        QVERIFY(!done.w.pnlProtect->isVisible());
        QVERIFY(done.w.gbBalance->isVisible());
    }

    void missingTableAndFailedRequest()
    {
        ServiceFixture f;
        f.LogIn();
        // The second argument leaves the "params" table out of the answer altogether.
        f.server->onCommand(QStringLiteral("getparams_finoperation_light"),
                            [](const RecordedRequest&) { return Operation({}, false); });
        {
            Window win;
            // The missing table costs exactly one error box and hides the list, but does not stop
            // the other fields from being filled.
            QCOMPARE(m_messages->shown.size(), 1);
            QCOMPARE(m_messages->shown.last().kind, ui::MessageKind::Error);
            QVERIFY(!win.w.lvParams->isVisible());
            QVERIFY(win.w.lblCaption->text().endsWith(kTransact));   // the rest is shown all the same
        }
        // Cleared only after the first window is gone, so the last check of this test covers just
        // the two failed loads.
        m_messages->shown.clear();
        {
            f.server->onCommand(QStringLiteral("getparams_finoperation_light"), [](const RecordedRequest&) {
                // The server did answer, but with a non-zero code. The window shows its own "not
                // found" caption and not the server's text.
                return Answer::refusal(12, QStringLiteral("Нет такой операции"));
            });
            Window win;
            QCOMPARE(win.w.lblCaption->text(), QStringLiteral("Транзакция не найдена"));
            QVERIFY(win.w.lblOperation->text().isEmpty());
            // Nothing was loaded, so there is no operation to cancel.
            QVERIFY(!win.w.btnCancelOperation->isEnabled());
        }
        // A transport error in place of an answer; the window ends with the same caption as after
        // a refusal.
        f.server->script(QStringLiteral("getparams_finoperation_light"), {Step::http(503)});
        Window failed;
        QCOMPARE(failed.w.lblCaption->text(), QStringLiteral("Транзакция не найдена"));
        QVERIFY(m_messages->shown.isEmpty());   // a failed load is not reported
    }

    void completingAProtectedDeal()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommand(QStringLiteral("getparams_finoperation_light"), [](const RecordedRequest&) {
            return Operation({{"done", "0"}, {"temp_block", "1"}});
        });
        // Captured by reference, so the test turns the refusal into a success between clicks
        // without setting a new handler.
        bool refuse = true;
        f.server->onCommand(QStringLiteral("end_pay_protect"), [&refuse](const RecordedRequest&) {
            // Code 0 is success even though the helper is called refusal(): its text is shown as
            // information, while code 7 gives an error box.
            return refuse ? Answer::refusal(7, QStringLiteral("Неверный код протекции"))
                          : Answer::refusal(0, QStringLiteral("Сделка завершена"));
        });
        Window win;
        TfmFinParams& w = win.w;
        w.edtProtectCode->setText(QStringLiteral("4711"));
        // A real mouse click, unlike click(), goes through event delivery, so the button has to be
        // visible and enabled, and so must the panel around it.
        QTest::mouseClick(w.btnEndPay, Qt::LeftButton);
        QList<RecordedRequest> sent = RequestsOf(*f.server, QStringLiteral("end_pay_protect"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].param(QStringLiteral("transact_num")), kTransact);
        QCOMPARE(sent[0].param(QStringLiteral("protect_code")), QStringLiteral("4711"));
        QCOMPARE(Kinds(*m_messages), QStringList{"E:Неверный код протекции"});
        QVERIFY(w.isVisible());
        // The code stays in the field so that the user can correct it and try again.
        QCOMPARE(w.edtProtectCode->text(), QStringLiteral("4711"));

        // A transport failure: its box, and the window stays as well.
        m_messages->shown.clear();
        // Two failures are queued for a single click. Both have to be used up by it, or the last
        // click below would meet a 503 instead of the handler; still the user sees only one box.
        f.server->script(QStringLiteral("end_pay_protect"), {Step::http(503), Step::http(503)});
        QTest::mouseClick(w.btnEndPay, Qt::LeftButton);
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->shown.last().kind, ui::MessageKind::Error);
        QVERIFY(w.isVisible());

        m_messages->shown.clear();
        // The same window and the same code are used again, which shows that neither failure left
        // the window unable to send.
        refuse = false;
        QTest::mouseClick(w.btnEndPay, Qt::LeftButton);
        QCOMPARE(Kinds(*m_messages), QStringList{"I:Сделка завершена"});
        QVERIFY(!w.isVisible());
        // Accepted is what tells the caller that the deal was completed; after the two failures
        // the window was still open.
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }

    void cancellingAPendingPayment()
    {
        ServiceFixture f;
        f.LogIn();
        // "code_text" at "1" leaves the cancel button enabled, which the real clicks below need.
        f.server->onCommand(QStringLiteral("getparams_finoperation_light"),
                            [](const RecordedRequest&) { return Operation({{"code_text", "1"}}); });
        bool refuse = true;
        f.server->onCommand(QStringLiteral("cancel_pending_payments"), [&refuse](const RecordedRequest&) {
            return refuse ? Answer::refusal(3, QStringLiteral("Операция уже завершена"))
                          : Answer::refusal(0, QStringLiteral("Операция отменена"));
        });
        Window win;
        QTest::mouseClick(win.w.btnCancelOperation, Qt::LeftButton);
        // The second refused click shows that a refusal does not disable the button: it sends a
        // request and gives a box of its own.
        QTest::mouseClick(win.w.btnCancelOperation, Qt::LeftButton);
        refuse = false;
        QTest::mouseClick(win.w.btnCancelOperation, Qt::LeftButton);
        const QList<RecordedRequest> sent = RequestsOf(*f.server, QStringLiteral("cancel_pending_payments"));
        QCOMPARE(sent.size(), 3);   // one try each
        QCOMPARE(sent[0].path, QStringLiteral("/semtra/fin.py"));
        QCOMPARE(sent[0].param(QStringLiteral("transact")), kTransact);
        QCOMPARE(Kinds(*m_messages),
                 (QStringList{"E:Операция уже завершена", "E:Операция уже завершена", "I:Операция отменена"}));
        // Success does not close this window, unlike completing a protected deal.
        QVERIFY(win.w.isVisible());
    }

    void styleSwitchReopensInTheOtherWindow()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommandFixture(QStringLiteral("getparams_finoperation_light"),
                                   QStringLiteral("standin/operations/getparams_finoperation_light.xml"));
        QStringList opened;
        // The first opener serves style 1 and leads to the window under test. The second serves
        // style 2 and only records its arguments, so the switch can be checked without the other
        // window.
        TFace::SetFinOperationOpeners(
            [](const QString& transact, int archive, const QString& subdealers, const QString& typeLocal) {
                // The arguments change places here, and the archive number becomes a flag that
                // goes last.
                finstat::ViewFinParams(transact, subdealers, typeLocal, archive != 0);
            },
            [&opened](const QString& transact, int archive, const QString& subdealers, const QString& typeLocal) {
                opened.append(QStringList{transact, QString::number(archive), subdealers, typeLocal}.join('|'));
            });
        f.api->ConfigKRV->Main->SetStParamsStyle(1);
        DialogScript script;
        QString caption;
        // Queued before ShowParamsFinOperation, since the window opens and closes inside that
        // call.
        script.then([&caption](QDialog& d) {
            auto& w = static_cast<TfmFinParams&>(d);
            caption = w.lblCaption->text();
            // Pictures are taken only on request through the environment variable; no check
            // depends on them.
            if (qEnvironmentVariableIsSet("BREVANTO_SHOTS")) {
                w.show();
                QApplication::processEvents();
                QDir().mkpath(QStringLiteral("/tmp/shots"));
                w.grab().save(QStringLiteral("/tmp/shots/operation-short.png"));
            }
            w.cbStyle->setCurrentIndex(1);
            // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
            // user, so the signal is sent by hand. Index 1 stands for style 2.
            emit w.cbStyle->activated(1);
            // Passes on whatever result the switch has set, so the step itself does not decide how
            // the window ends.
            return d.result();
        });
        // Archive is 1 here to show that it survives the way through the first window into the
        // second opener.
        TFace::ShowParamsFinOperation(QStringLiteral("1000000000000101"), 1, QStringLiteral("all"),
                                      QStringLiteral("Расход"));
        QCOMPARE(script.shown, QStringList{"fmFinParams"});
        QCOMPARE(caption, QStringLiteral("Расход, ") + Lang(f, "message698") + " 1000000000000101");
        QCOMPARE(f.api->ConfigKRV->Main->StParamsStyle(), 2);
        // Exactly one opening, with the four original arguments unchanged.
        QCOMPARE(opened, QStringList{"1000000000000101|1|all|Расход"});
    }

    void registeredOpenersFollowTheStyle()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommandFixture(QStringLiteral("getparams_finoperation_light"),
                                   QStringLiteral("standin/operations/getparams_finoperation_light.xml"));
        // Uses the real openers this time, so both windows come up and the stored style alone
        // decides which.
        RegisterOperationsOpeners();
        DialogScript script;
        f.api->ConfigKRV->Main->SetStParamsStyle(1);
        TFace::ShowParamsFinOperation(QStringLiteral("1000000000000101"), 0, QStringLiteral("-1"),
                                      QStringLiteral("Приход"));
        f.api->ConfigKRV->Main->SetStParamsStyle(2);
        TFace::ShowParamsFinOperation(QStringLiteral("1000000000000101"), 0, QStringLiteral("-1"),
                                      QStringLiteral("Приход"));
        // The transaction "-1" opens nothing: the two windows above remain the only ones shown.
        TFace::ShowParamsFinOperation(QStringLiteral("-1"), 0, QStringLiteral("-1"), QStringLiteral("Приход"));
        QCOMPARE(script.shown, (QStringList{"fmFinParams", "fmFinStOperation"}));
        // Only the short window sends this command; neither the other window nor the "-1" call
        // adds a request.
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getparams_finoperation_light")).size(), 1);
    }

    void finStatEntryWithoutOpenerSaysNotAvailable()
    {
        ServiceFixture f;
        f.LogIn();
        // Granted first, so that the box below can only come from the missing opener and not from
        // a missing right.
        f.api->UserKey->SetAccessComands({41011});   // the financial statistics' right
        TFinStFilters filters;
        filters.UserId = QStringLiteral("100000000000042");
        filters.BeginShiftDays = -30;
        QVERIFY(!ShowFinStOnline(filters));
        QCOMPARE(Kinds(*m_messages), QStringList{"I:" + NotYetAvailableHint()});

        m_messages->shown.clear();
        QStringList seen;
        // The opener gets the filters as the caller filled them; "?" would appear if UserId were
        // lost on the way.
        Openers().SetFinStOnline([&seen](const TFinStFilters& given, QWidget*) {
            seen.append(given.UserId.value_or(QStringLiteral("?")) + '|' + QString::number(given.BeginShiftDays));
            return true;
        });
        // The opener's own return value comes back to the caller, and the hint is no longer shown.
        QVERIFY(ShowFinStOnline(filters));
        QCOMPARE(seen, QStringList{"100000000000042|-30"});
        QVERIFY(m_messages->shown.isEmpty());
        Openers().Clear();
        // Clear() drops this opener too, so the call is back to false.
        QVERIFY(!ShowFinStOnline(filters));
    }

    void readDirectReadsAStoredAnswer()
    {
        ServiceFixture f;
        f.LogIn();
        IResultCMDPtr res;
        QString err;
        const QString missing = f.api->PathXML + QStringLiteral("absent.xml");
        QVERIFY(!TLocalData::ReadDirect(missing, res, err));
        // The message carries the full path, so the user can see which file was expected.
        QCOMPARE(err, QStringLiteral("File not found: ") + missing);

        const QString stored = f.api->PathXML + QStringLiteral("light.xml");
        // QFile::copy() does not overwrite, so this also needs the folder to have no light.xml
        // yet.
        QVERIFY(QFile::copy(QDir(Server::fixturesFolder()).filePath(QStringLiteral("standin/operations/getparams_finoperation_light.xml")),
                            stored));
        QVERIFY2(TLocalData::ReadDirect(stored, res, err), qPrintable(err));
        QCOMPARE(res->GetAnswerValue(QStringLiteral("zenk")), QStringLiteral("40817810000000000101"));
        // The wait window's text was set although the window is not visible afterwards.
        QCOMPARE(f.api->fmWaitMiniApi->StatusText(), QStringLiteral("Загрузка справочника операторов"));
        QVERIFY(!f.api->fmWaitMiniApi->isVisible());
        // The answer comes from the disk alone: nothing was asked of the server in the whole test.
        QCOMPARE(f.server->requestCount(), 0);
    }

private:
    // Shared with the message service, so the test can read the boxes that the code under test has
    // shown.
    std::shared_ptr<ui::RecordingMessageService> m_messages;
};

BREVANTO_QTEST(TestFinParams)

} // namespace tst_FinParams

#include "tst_FinParams.moc"

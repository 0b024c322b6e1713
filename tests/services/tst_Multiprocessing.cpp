// The gateway directory against the stand-in: the list and its buttons, the balance dialog over the parallel
// runner and the dictionary refresh.
#include "core/dictionaries/LoadDB.h"
#include "core/local/ConfigKRV.h"
#include "core/text/TextUtils.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "services/gateways/GatewayBalance.h"
#include "services/gateways/GatewaysOpeners.h"
#include "services/gateways/GetDict.h"
#include "services/gateways/Multiprocessing.h"
#include "services/gateways/MultiprocessingParams.h"
#include "shell/Openers.h"
#include "shell/mainwindow/MainForm.h"
#include "tests/services/GatewayTesting.h"
#include "tests/shell/DialogScript.h"
#include "tests/shell/WhenModal.h"
#include "tests/support/ComboItems.h"
#include "tests/support/keyfile/KeyFile.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_Multiprocessing {

using namespace standin;
using namespace gatewaytest;
using testsupport::DialogScript;
using testsupport::ServiceFixture;

namespace {

// Column order for the rows given to Hows: a row lists its five texts in this sequence. "protocol"
// is the caption shown in the grid, "protocol_code" the code that goes into requests, e.g.
// "Cyberplat" and "cyberplat".
const QStringList kHowColumns{"num", "name", "protocol", "protocol_code", "active"};

// Wraps the rows in the single table "how" of a successful answer; an empty list still gives the
// table with its columns, which is how the empty directory is tested.
Answer Hows(const QList<QStringList>& rows)
{
    Answer a;
    a.tables = {Table(QStringLiteral("how"), kHowColumns, rows)};
    return a;
}

// The gateway's settings reduced to its two accounts. Equal numbers in out and in stand for a
// gateway with one account, different numbers for one with two; the balance tests rely on that
// difference. The "fhf" table has its columns but no rows.
Answer GatewayAccounts(const QString& out, const QString& in)
{
    Answer a;
    a.tables = {Table(QStringLiteral("zenks"), {"param", "value"}, {{"zenk_out", out}, {"zenk_in", in}}),
                Table(QStringLiteral("params"), {"name"}, {{"Шлюз"}}),
                Table(QStringLiteral("fhf"), {"code", "name", "type_value", "obligatory", "value", "description", "adv"},
                      {})};
    return a;
}

// Amounts are passed as text, so a row can also carry something that is not a number, such as
// "None", to see how the dialog shows it.
Answer Accounts(const QList<QStringList>& rows)
{
    Answer a;
    a.tables = {Table(QStringLiteral("zenks"), {"zenk", "name", "curr", "summ", "reserved", "expected"}, rows)};
    return a;
}

// An amount as the program shows it under the current decimal separator: "." stands for it and "," for the
// thousands separator that goes with it.
QString Local(const char* text)
{
    // Read on every call instead of being fixed in the expected strings, so the comparisons hold
    // under either decimal separator.
    const QChar decimal = DecimalSeparator();
    // With a decimal comma the thousands are split by a no-break space (U+00A0), not an ordinary
    // one; a plain space here would make the comparison fail.
    const QChar thousands = decimal == QLatin1Char(',') ? QChar(0x00A0) : QLatin1Char(',');
    QString out;
    // Both separators are swapped in one pass over the source text. Two replacements in a row
    // would clash: under a decimal comma the "." of "1,234.5" would become "," and then be taken
    // for a thousands separator. Other characters, padding spaces included, pass unchanged.
    for (const QChar c : QString::fromUtf8(text))
        out += c == QLatin1Char('.') ? decimal : c == QLatin1Char(',') ? thousands : c;
    return out;
}

// The step that saves the editor as it was opened.
DialogScript::Step SaveEditor()
{
    // The cast is unchecked, so this step may be queued only where the next dialog is the gateway
    // editor. The result is read after the click, so the caller sees what the save left in the
    // dialog.
    return [](QDialog& d) {
        static_cast<TfmMultiprocessingParams&>(d).btnSave->click();
        return d.result();
    };
}

} // namespace

// Tests that talk to the server build their own ServiceFixture, so requests counted in one do not
// leak into another. What the tests share is the message recorder, replaced before each of them.
class TestMultiprocessing : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A new recorder for each test function and each data row, so checks such as "exactly one
        // box" or "no boxes" start from an empty list.
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    // Qt Test runs this after a failed test too, so the recorder does not stay installed for
    // whatever runs next. m_messages keeps its own reference until the next init.
    void cleanup() { ui::setMessageService(nullptr); }

    // Checks where the current row lands after a refetch: on the same "num" if the gateway is
    // still listed, otherwise on the last row.
    void listKeepsTheGatewayOrTakesTheLastRow()
    {
        ServiceFixture f;
        f.LogIn();
        QList<QStringList> rows{{"101", "Первый", "Cyberplat", "cyberplat", "Да"},
                                {"102", "Второй", "OSMP", "osmp", "Да"},
                                {"103", "Третий", "Rapida", "rapida", "Нет"}};
        // The rows are captured by reference, so changing the list later in the test changes the
        // next answer. The handler ignores the filter: with active=1 it still returns all three
        // gateways.
        f.server->onCommand(QStringLiteral("getlist_how"), [&rows](const RecordedRequest&) { return Hows(rows); });
        QWidget sheet;
        TfmMultiprocessing screen(nullptr, &sheet);
        sheet.show();   // the first show fetches
        const QList<RecordedRequest> fetched = RequestsOf(*f.server, QStringLiteral("getlist_how"));
        QCOMPARE(fetched.size(), 1);
        QCOMPARE(fetched[0].path, QStringLiteral("/semtra/module.py"));
        // The untouched filter sends -1; choosing index 1 below sends active=1.
        QCOMPARE(OwnParams(fetched[0]), (QStringList{"active=-1", "export=0"}));
        // The code column is hidden but must stay in the data set, because opening the editor or
        // the balance needs it for the "protocol" parameter.
        QVERIFY(!screen.Grid()->ColumnVisible(screen.DataSet()->FindField(QStringLiteral("protocol_code"))));
        QVERIFY(screen.btnEdit->isEnabled() && screen.btnBalance->isEnabled() && screen.btnUpdateDict->isEnabled());
        QVERIFY(!screen.btnDelete->isEnabled());

        // A filter change marks "Показать"; the fetch clears the mark.
        screen.cbActive->setCurrentIndex(1);
        QVERIFY(screen.ShowMarked());
        // Record numbers count from zero, so 1 is gateway 102.
        screen.DataSet()->SetRecNo(1);
        QVERIFY(screen.RefreshKeeping());
        QVERIFY(!screen.ShowMarked());
        QCOMPARE(OwnParams(RequestsOf(*f.server, QStringLiteral("getlist_how")).last()),
                 (QStringList{"active=1", "export=0"}));
        QCOMPARE(screen.CurrentValue(QStringLiteral("num")), QStringLiteral("102"));

        // Gateway 102 goes and 100 is put in front, giving 100, 101, 103. Keeping the old position
        // 1 would land on 101, so the expected 103 at position 2 proves that the row is sought by
        // its number and that the last row is the fallback.
        rows.removeAt(1);
        rows.insert(0, {"100", "Новый", "OSMP", "osmp", "Да"});
        QVERIFY(screen.RefreshKeeping());
        QCOMPARE(screen.CurrentValue(QStringLiteral("num")), QStringLiteral("103"));
        QCOMPARE(screen.DataSet()->RecNo(), 2);
        sheet.resize(1100, 420);
        Screenshot(&sheet, QStringLiteral("gateways"));
    }

    void bothMenuItemsOpenTheOneScreen()
    {
        ServiceFixture f;
        // The registry of openers is shared by the program, so it is emptied before registering
        // and again at the end, leaving nothing behind for other tests.
        Openers().Clear();
        RegisterGatewaysOpeners();
        TfmMain window;
        // Takes the place of the login dialog: it logs the fixture in, then swaps in a key made
        // for this test. The fixture is captured by reference and has to outlive the window, which
        // its declaration before the window ensures.
        window.Authorize = [&f](QString& server) {
            f.LogIn();
            const QString keyFile = f.api->PathSettings + QStringLiteral("demo.dat");
            testkey::KeyFields fields;
            fields.id = "1001";
            IUserKeyPtr key = CreateUserKey();
            QString reason;
            // If the key file cannot be written or opened, the login fails here, before the
            // session's key is replaced.
            if (!testkey::WriteKeyFile(keyFile, fields) || !key->Open(keyFile, reason))
                return false;
            key->SetAccessComands({18631, 18611});
            f.api->UserKey = key;
            f.api->ConfigKRV->Authorization->SetIsAuth(true);
            server = QStringLiteral("Демо-сервер");
            return true;
        };
        window.mMnInputClick();
        QVERIFY(window.Trigger(QStringLiteral("pmProvider/Справочник шлюзов (мультипроцессинг)")));
        TChildForm* screen = window.Screen(QStringLiteral("TfmMultiprocessing"));
        QVERIFY(qobject_cast<TfmMultiprocessing*>(screen));
        // Leaves the screen's page first. Otherwise the page would already be current and the last
        // comparison would pass even if the second menu item did nothing.
        window.pgCtrlMain->setCurrentWidget(window.tsHello);
        QVERIFY(window.Trigger(QStringLiteral("pmProvider/Настройка мультипроцессинга (Старая форма)")));
        // Comparing pointers shows that the second item brought back the existing screen and did
        // not create another.
        QCOMPARE(window.Screen(QStringLiteral("TfmMultiprocessing")), screen);
        QCOMPARE(window.pgCtrlMain->currentWidget(), screen->TempParent());
        Openers().Clear();
    }

    void anEmptyListOffersNothingToAct()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommand(QStringLiteral("getlist_how"), [](const RecordedRequest&) { return Hows({}); });
        DialogScript dialogs;
        QWidget sheet;
        TfmMultiprocessing screen(nullptr, &sheet);
        sheet.show();
        QVERIFY(screen.WasShow());
        QVERIFY(!screen.btnEdit->isEnabled());
        QVERIFY(!screen.btnBalance->isEnabled());
        QVERIFY(!screen.btnUpdateDict->isEnabled());
        // Counted after the first show, so the list's own fetch is left out and any later request
        // is due to the buttons and menu items below.
        const int before = f.server->requestCount();
        // Clone is not among the buttons checked for being disabled above; the unchanged request
        // count covers it, along with the menu items, which are triggered directly.
        screen.btnClone->click();
        screen.miEdit->trigger();
        screen.miBalance->trigger();
        screen.miUpdateDict->trigger();
        for (QAction* item : screen.pmUpdateDict->actions())
            item->trigger();
        QCOMPARE(f.server->requestCount(), before);
        QVERIFY(dialogs.shown.isEmpty());
        QVERIFY(m_messages->shown.isEmpty());
    }

    // The fetch count tells the story: 1 from the first show, 2 after a clone, 3 after an edit,
    // and still 3 after an add and a cancelled edit.
    void cloneAndEditRefreshTheListAddDoesNot()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommand(QStringLiteral("getlist_how"), [](const RecordedRequest&) {
            return Hows({{"101", "Первый", "Cyberplat", "cyberplat", "Да"}});
        });
        ServeFixtures(*f.server, {"getlist_zenk", "getlist_protocol", "getparams_multiprocessing",
                                  "setparams_multiprocessing"});
        QWidget sheet;
        TfmMultiprocessing screen(nullptr, &sheet);
        sheet.show();
        DialogScript dialogs;
        // Counts anew on every call, so the same lambda serves after each action.
        auto fetches = [&f] { return RequestsOf(*f.server, QStringLiteral("getlist_how")).size(); };

        // The step has to be queued before the click, since the dialog opens and closes inside it.
        dialogs.then(SaveEditor());
        screen.btnClone->click();
        QCOMPARE(fetches(), 2);
        const RecordedRequest cloneLoad = RequestsOf(*f.server, QStringLiteral("getparams_multiprocessing")).last();
        // A clone loads the settings of its source gateway, found by number and protocol code.
        QCOMPARE(OwnParams(cloneLoad), (QStringList{"how=101", "protocol=cyberplat"}));

        dialogs.then(SaveEditor());
        screen.btnEdit->click();
        QCOMPARE(fetches(), 3);
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("setparams_multiprocessing")).last().param("how"),
                 QStringLiteral("101"));

        // "Добавить обработчик": the new gateway waits for the next "Показать", even when it was saved.
        dialogs.then([](QDialog& d) {
            auto& editor = static_cast<TfmMultiprocessingParams&>(d);
            // A new gateway has no row to take its protocol from, so one is picked before saving.
            editor.cbProtocol->setCurrentIndex(1);
            editor.btnSave->click();
            return d.result();
        });
        screen.btnAdd->click();
        QCOMPARE(dialogs.shown.size(), 3);
        // The total over the three saves: clone, edit and add.
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("setparams_multiprocessing")).size(), 6);
        QCOMPARE(fetches(), 3);
        // An edit cancelled (the close box) does not refresh either.
        screen.btnEdit->click();
        QCOMPARE(fetches(), 3);
    }

    void balanceOfAGatewayWithOneAccount()
    {
        ServiceFixture f;
        QString reason;
        QVERIFY2(f.LogInWithKeyFile(reason), qPrintable(reason));
        f.server->onCommand(QStringLiteral("getparams_multiprocessing"), [](const RecordedRequest&) {
            return GatewayAccounts(QStringLiteral("100200300"), QStringLiteral("100200300"));
        });
        f.server->onCommand(QStringLiteral("how_info_update"), [](const RecordedRequest&) {
            return Answer::success().value(QStringLiteral("balance_remote"), QStringLiteral("1500.5"));
        });
        f.server->onCommand(QStringLiteral("getlist_zenk"), [](const RecordedRequest&) {
            return Accounts({{"100200300", "Основной", "RUB", "1234567.5", "10", "None"}});
        });
        // The checks below run inside the dialog's callback. If the dialog never opened they would
        // be skipped silently, so the flag is verified afterwards.
        bool shown = false;
        // Set up before ShowGatewayBalance, which does not return until the dialog is closed; the
        // callback therefore has to end by clicking Close.
        WhenModal<TFmGatewayBalance>([&](TFmGatewayBalance* d) {
            shown = true;
            QVERIFY(d->gbIn->isHidden());
            QCOMPARE(d->width(), 305);
            QCOMPARE(d->gbOut->title(), QStringLiteral(" Остаток на счете 100200300 "));
            // Compared without trimming, because the padding matters: "1,234,567.50" has 12
            // characters and gets two leading spaces to fill 14. Account sums get two decimals, so
            // the answer's ".5" becomes ".50".
            QCOMPARE(d->edtOutSumm->text(), Local("  1,234,567.50"));
            QCOMPARE(d->edtOutReserved->text().trimmed(), Local("10.00"));
            // An amount that is no number is shown as it came.
            QCOMPARE(d->edtOutExpected->text(), QStringLiteral("None"));
            // The remote balance keeps the decimals it came with: 1500.5 stays at one decimal,
            // padded to the same 14 characters.
            QCOMPARE(d->edtRemote->text(), Local("       1,500.5"));
            QCOMPARE(d->lblHow->text(), QStringLiteral("Шлюз: 101"));
            QCOMPARE(d->lblProtocol->text(), QStringLiteral("Протокол: cyberplat"));
            Screenshot(d, QStringLiteral("gateway-balance"));
            d->btnClose->click();
        });
        ShowGatewayBalance(QStringLiteral("101"), QStringLiteral("cyberplat"));
        QVERIFY(shown);
        const QList<RecordedRequest> zenks = RequestsOf(*f.server, QStringLiteral("getlist_zenk"));
        QCOMPARE(zenks.size(), 1);
        QCOMPARE(zenks[0].path, QStringLiteral("/semtra/zenk.py"));
        // Both accounts are the same number, and it is asked for once, not as a pair.
        QCOMPARE(OwnParams(zenks[0]), QStringList{"zenk=100200300"});
        QCOMPARE(OwnParams(RequestsOf(*f.server, QStringLiteral("how_info_update")).last()),
                 (QStringList{"update=0", "operator_id=", "how=101"}));
        QCOMPARE(OwnParams(RequestsOf(*f.server, QStringLiteral("getparams_multiprocessing")).last()),
                 (QStringList{"how=101", "protocol=cyberplat"}));
    }

    void balanceOfTwoAccounts()
    {
        ServiceFixture f;
        QString reason;
        QVERIFY2(f.LogInWithKeyFile(reason), qPrintable(reason));
        f.server->onCommand(QStringLiteral("getparams_multiprocessing"), [](const RecordedRequest&) {
            return GatewayAccounts(QStringLiteral("100200300"), QStringLiteral("100200301"));
        });
        f.server->onCommand(QStringLiteral("how_info_update"), [](const RecordedRequest&) {
            return Answer::success().value(QStringLiteral("balance_remote"), QStringLiteral("1500"));
        });
        f.server->onCommand(QStringLiteral("getlist_zenk"), [](const RecordedRequest&) {
            // The rows come in the opposite order to the request. The outgoing group must still
            // show 5.00 and the incoming one 7.00, so the dialog has to match rows by account
            // number, not by position.
            return Accounts({{"100200301", "Бонусный", "RUB", "7", "0", "0"}, {"100200300", "Основной", "RUB", "5", "1", "2"}});
        });
        bool shown = false;
        WhenModal<TFmGatewayBalance>([&](TFmGatewayBalance* d) {
            shown = true;
            QVERIFY(!d->gbIn->isHidden());
            // 305 is the width with one account; showing the second group must change it.
            QVERIFY(d->width() != 305);
            QCOMPARE(d->gbOut->title(), QStringLiteral(" Остаток на счете 100200300 "));
            QCOMPARE(d->edtOutSumm->text().trimmed(), Local("5.00"));
            QCOMPARE(d->gbIn->title(), QStringLiteral(" Остаток на счете 100200301 "));
            QCOMPARE(d->edtInSumm->text().trimmed(), Local("7.00"));
            QCOMPARE(d->edtRemote->text(), Local("         1,500"));
            d->btnClose->click();
        });
        ShowGatewayBalance(QStringLiteral("102"), QStringLiteral("osmp"));
        QVERIFY(shown);
        QCOMPARE(OwnParams(RequestsOf(*f.server, QStringLiteral("getlist_zenk")).last()),
                 QStringList{"zenk=100200300,100200301"});
    }

    void balanceFailuresShowNoDialog_data()
    {
        // "failure" selects the step that breaks; "box" is the one message expected, in the form
        // Boxes gives it.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("box");
        QTest::newRow("refused") << "refused" << "E:Шлюз не отвечает";
        QTest::newRow("no answer") << "reset" << "E:Нет ответа сервера на запрос how_info_update";
        QTest::newRow("accounts refused") << "accounts" << "E:Нет доступа к счетам";
    }

    void balanceFailuresShowNoDialog()
    {
        QFETCH(QString, failure);
        QFETCH(QString, box);
        ServiceFixture f;
        QString reason;
        QVERIFY2(f.LogInWithKeyFile(reason), qPrintable(reason));
        f.server->onCommand(QStringLiteral("getparams_multiprocessing"), [](const RecordedRequest&) {
            return GatewayAccounts(QStringLiteral("100200300"), QStringLiteral("100200301"));
        });
        // For "accounts" this succeeds without a balance value, and the run still goes on to ask
        // for the accounts.
        f.server->onCommand(QStringLiteral("how_info_update"), [failure](const RecordedRequest&) {
            return failure == QLatin1String("refused") ? Answer::refusal(5, QStringLiteral("Шлюз не отвечает"))
                                                       : Answer::success();
        });
        // Three resets in a row, so a repeated attempt does not reach the successful answer above;
        // the user still gets a single box.
        if (failure == QLatin1String("reset"))
            f.server->script(QStringLiteral("how_info_update"), {Step::reset(), Step::reset(), Step::reset()});
        // Refuses in every data row. If the accounts were asked for after the gateway had failed,
        // the request would be recorded and the check at the end would catch it.
        f.server->onCommand(QStringLiteral("getlist_zenk"), [](const RecordedRequest&) {
            return Answer::refusal(3, QStringLiteral("Нет доступа к счетам"));
        });
        DialogScript dialogs;
        ShowGatewayBalance(QStringLiteral("101"), QStringLiteral("cyberplat"));
        QVERIFY(dialogs.shown.isEmpty());
        QCOMPARE(Boxes(*m_messages), QStringList{box});
        // The remote balance comes first: when it fails, the accounts are not requested at all.
        if (failure != QLatin1String("accounts"))
            QVERIFY(RequestsOf(*f.server, QStringLiteral("getlist_zenk")).isEmpty());
    }

    void theDemoAnswersFillTheScreenAndTheBalance()
    {
        ServiceFixture f;
        QString reason;
        QVERIFY2(f.LogInWithKeyFile(reason), qPrintable(reason));
        ServeFixtures(*f.server, {"getlist_how", "getparams_multiprocessing", "how_info_update", "getlist_zenk"});
        QWidget sheet;
        TfmMultiprocessing screen(nullptr, &sheet);
        sheet.show();
        QCOMPARE(screen.DataSet()->RecordCount(), 6);
        QVERIFY(m_messages->shown.isEmpty());
        // The demo gateway takes and pays from one account.
        bool shown = false;
        WhenModal<TFmGatewayBalance>([&](TFmGatewayBalance* d) {
            shown = true;
            QVERIFY(d->gbIn->isHidden());
            QCOMPARE(d->edtOutSumm->text().trimmed(), Local("1,500.00"));
            QCOMPARE(d->edtRemote->text().trimmed(), Local("125,000.5"));
            d->btnClose->click();
        });
        // Goes through the button, so the gateway number and protocol code come from the list's
        // current row instead of being passed in by the test.
        screen.btnBalance->click();
        QVERIFY(shown);
        QVERIFY2(m_messages->shown.isEmpty(), qPrintable(Boxes(*m_messages).join('|')));
    }

    void amountsAsTheDialogShowsThem()
    {
        // Input always has "." as its decimal point; "out" is written in the notation of Local.
        // Decimals of -1 keep the fraction as it came, 2 pads to two places, and an empty text or
        // one that is no number comes back as it was.
        struct Case { const char* in; int decimals; const char* out; };
        const Case cases[] = {
            {"1500.5", -1, "1,500.5"}, {"1500", -1, "1,500"}, {"-1234.567", -1, "-1,234.567"},
            {"12", 2, "12.00"},        {"", 2, ""},           {"abc", -1, "abc"},
        };
        for (const Case& c : cases)
            QCOMPARE(TFmGatewayBalance::FormatAmount(QString::fromUtf8(c.in), c.decimals).trimmed(),
                     Local(c.out));
        // The padding, trimmed away in the cases above: "1" without decimals is filled to 14
        // characters.
        QCOMPARE(TFmGatewayBalance::FormatAmount(QStringLiteral("1"), 0).size(), 14);
    }

    void dictionaryRefresh()
    {
        ServiceFixture f;
        f.LogIn();
        QString err;
        // The dialog's list of dictionary types comes from the keywords, so they have to be loaded
        // before Prepare.
        QVERIFY2(LoadKeywords(f, err), qPrintable(err));
        int calls = 0;
        // The first request is refused and later ones succeed, so one dialog goes through both a
        // failed and a successful attempt.
        f.server->onCommand(QStringLiteral("how_info_update"), [&calls](const RecordedRequest&) {
            return ++calls == 1 ? Answer::refusal(4, QStringLiteral("Справочник недоступен")) : Answer::success();
        });
        TFmGetDict dialog(QStringLiteral("101"));
        QVERIFY(dialog.Prepare());
        // "0" asks for the balance, not a dictionary.
        QCOMPARE(Values(*dialog.cbType), (QStringList{"1", "2", "3"}));
        dialog.cbType->setCurrentIndex(1);
        // Shown without a modal loop, so the test can click OK twice and look at the dialog in
        // between.
        dialog.show();
        dialog.btnOk->click();
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Справочник недоступен"});
        // A refusal leaves the dialog open with its choice intact: the second request sends
        // update=2 again, now with the operators added.
        QVERIFY(dialog.isVisible());
        dialog.mOperators->setPlainText(QStringLiteral("12,15"));
        dialog.btnOk->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const QList<RecordedRequest> sent = RequestsOf(*f.server, QStringLiteral("how_info_update"));
        QCOMPARE(OwnParams(sent[0]), (QStringList{"update=2", "how=101", "operator_id="}));
        QCOMPARE(OwnParams(sent[1]), (QStringList{"update=2", "how=101", "operator_id=12,15"}));
    }

    void dictionaryWithoutItsKeywordsIsNotShown()
    {
        ServiceFixture f;
        f.LogIn();
        QString err;
        QVERIFY2(LoadKeywords(f, err), qPrintable(err));
        // A dictionary without the group of the dictionary types.
        f.api->Keywords = CreateDataSet(1, 1, QStringLiteral("keywords_group"));
        for (const char* c : {"cmd", "cmd_param", "group"})
            f.api->Keywords->AddColumn(QString::fromLatin1(c), ctNone, true, QStringLiteral("str"));
        // The table is not empty, but its one row belongs to another command, so the lookup for
        // how_info_update finds nothing.
        f.api->Keywords->AddRow({QStringLiteral("setparams_partner"), QStringLiteral("type"), QStringLiteral("2")});
        DialogScript dialogs;
        QVERIFY(!DoUpdateDict(QStringLiteral("101")));
        QVERIFY(dialogs.shown.isEmpty());
        QCOMPARE(m_messages->shown.size(), 1);
        // The message has to name the command whose keywords are absent.
        QVERIFY2(m_messages->shown[0].text.contains(QStringLiteral("how_info_update")),
                 qPrintable(m_messages->shown[0].text));
    }

private:
    // Shared with the installed message service, so the test can read the recorded boxes and queue
    // replies while the program writes to the same object.
    std::shared_ptr<ui::RecordingMessageService> m_messages;
};

BREVANTO_QTEST(TestMultiprocessing)

} // namespace tst_Multiprocessing

#include "tst_Multiprocessing.moc"

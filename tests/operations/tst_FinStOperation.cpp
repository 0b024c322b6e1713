// The operation details window against the stand-in server: texts, tabs, word pop-ups, copies, the
// protection panel, the pending-payment cancel, the style switch and the transfer application.
#include "core/ThreadLog.h"
#include "core/local/ConfigKRV.h"
#include "core/service/Face.h"
#include "core/service/PrintDataSources.h"
#include "core/text/AmountInWords.h"
#include "core/text/TextUtils.h"
#include "operations/finstat/FinStOperation.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "platform/report/Report.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/ModalRunner.h"
#include "shell/Openers.h"
#include "tests/shell/WhenModal.h"
#include "tests/support/ServiceFixture.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_FinStOperation {

using standin::Answer;
using standin::AnswerTable;
using standin::RecordedRequest;
using testsupport::ServiceFixture;
using namespace finstat;

namespace {

// Relative path of the canned reply that stands for a full operation. The expectations in
// everyPartOfTheAnswerIsShown() and paymentOrderDataAndReport() are literal values from it, so a
// change to the XML has to be carried over to both.
const QString kFixture = QStringLiteral("standin/operations/getparams_finoperation.xml");
// Fifteen digits, the length that IsID() accepts. wordsOpenTheirPopUps() writes the same number
// out in its text, so both places must change together.
const QString kOwnID = QStringLiteral("100000000000042");

AnswerTable Table(const QString& name, const QStringList& columns, const QList<QStringList>& rows)
{
    AnswerTable t;
    t.name = name;
    for (const QString& c : columns)
        t.columns.append({c, c.toUpper()});
    t.rows = rows;
    return t;
}

// An answer with the given values, a one-row table 0 and the postings.
Answer Details(const QList<QPair<QString, QString>>& values)
{
    Answer a;
    a.advanced = values;
    // The order matters to the callers: tests replace tables[0] to change the additional
    // parameters, and failuresShowWhatIsThere() uses removeLast() to drop the postings.
    a.tables << Table(QStringLiteral("params"), {"param", "value"}, {{"Терминал", "T-0101"}, {"Чек", "000451"}})
             << Table(QStringLiteral("kernel_entry"), {"num", "summ"}, {{"1", "10.00"}});
    return a;
}

// Keeps the requests for one command in the order the server recorded them. Callers take value(0),
// which yields an empty request when nothing was sent, so a missing call shows up as a failed
// comparison and not as an index out of range.
QList<RecordedRequest> RequestsOf(const standin::Server& server, const QString& cmd)
{
    QList<RecordedRequest> out;
    for (const RecordedRequest& r : server.requests())
        if (r.cmd() == cmd)
            out.append(r);
    return out;
}

QStringList OwnParams(const RecordedRequest& request)
{
    // Parameters that belong to the channel and not to a single command. The tests compare what is
    // left with exact lists, so a new channel parameter has to be added here or those comparisons
    // fail.
    static const QStringList channel{"cmd",  "ext_transact", "device_fingerprint", "login",      "password",
                                     "lang", "program",      "mac_address",        "semtra_protocol_version"};
    QStringList own;
    // The order of the request is kept, so the expected lists check the order of the parameters as
    // well as their values.
    for (const auto& [name, value] : request.params)
        if (!channel.contains(name))
            own.append(name + QLatin1Char('=') + value);
    return own;
}

QStringList Lines(const QTextEdit* text)
{
    // One entry for each text block. A QTextDocument has at least one block even when it is empty,
    // so an unfilled text gives a list with one empty string, not an empty list.
    QStringList out;
    for (QTextBlock b = text->document()->begin(); b.isValid(); b = b.next())
        out << b.text();
    return out;
}

QTextCharFormat LineFormat(const QTextEdit* text, int line)
{
    const QTextBlock block = text->document()->findBlockByNumber(line);
    // The format is read from the line's first fragment. An empty line has no fragment, so the
    // block's own character format is used instead.
    return block.begin().atEnd() ? block.charFormat() : block.begin().fragment().charFormat();
}

// Returns the text of a PDF, or an empty string if pdftotext can't start, runs over a minute or
// exits with an error. simplified() turns line breaks and runs of blanks into single spaces, so a
// phrase that the page wraps can still be found with contains().
QString PdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

} // namespace

// Qt Test runs the private slots, with init() and cleanup() around each of them, so a test starts
// with a fresh server, session and message recorder. A slot whose name ends in _data supplies the
// rows for the slot of the same name. The functions above the slots are helpers and aren't run as
// tests.
class TestFinStOperation : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceFixture> f;
    // The same object is installed as the global message service in init(). Boxes pile up in it
    // during a test, so tests with several steps clear shown between them.
    std::shared_ptr<ui::RecordingMessageService> messages;

    // Takes the text from the session's language table, so the expectations follow the table
    // instead of repeating its wording.
    QString Lang(const char* name) const { return f->api->LangMsg.GetMessage(QLatin1String(name)); }

    // Puts the kind and text of each recorded box into one string. Errors get "E:" and every other
    // kind gets "I:".
    QStringList Boxes() const
    {
        QStringList out;
        for (const auto& s : messages->shown)
            out << (s.kind == ui::MessageKind::Error ? QStringLiteral("E:") : QStringLiteral("I:")) + s.text;
        return out;
    }

    // A logged-in session whose key carries a 15-digit ID, as the server issues them.
    void LogIn()
    {
        // The fixture's own login comes first, then its key is replaced by one that is written to
        // the settings folder and opened from there. The QVERIFY macros return only from this
        // helper, not from init(), which goes on with its remaining lines.
        f->LogIn();
        testkey::KeyFields fields;
        fields.id = kOwnID.toLatin1();
        const QString path = f->api->PathSettings + QStringLiteral("user.dat");
        QVERIFY(testkey::WriteKeyFile(path, fields));
        TUserKeyEnvironment env;
        env.DataFolder = f->api->PathSettings;
        IUserKeyPtr key = CreateUserKey(env);
        QString reason;
        QVERIFY2(key->Open(path, reason), qPrintable(reason));
        key->SetLogin(ServiceFixture::Login);
        key->SetPassword(ServiceFixture::Password);
        f->api->UserKey = key;
        // Checks that the ID survived the trip through the key file, because the distinction
        // between the user's own ID and a foreign one depends on it.
        QCOMPARE(key->GetID(), kOwnID);
    }

    void Serve(const Answer& answer)
    {
        // The answer is captured by value, so it outlives the caller's local variable and is given
        // again for each request. Tests that call Serve() repeatedly count on the latest answer
        // being used.
        f->server->onCommand(QStringLiteral("getparams_finoperation"), [answer](const RecordedRequest&) { return answer; });
    }

    std::unique_ptr<TfmFinStOperation> Open(const QString& typeLocal = QString())
    {
        // The fields are filled before FormShow() because the request is built from them:
        // FIsArchive = true, for instance, is sent as archive=1. The window is loaded but not yet
        // visible, so tests that need geometry, focus or real clicks call show() themselves.
        auto w = std::make_unique<TfmFinStOperation>();
        w->FTransactNum = QStringLiteral("1000000000000102");
        w->FSubdealers = QStringLiteral("all");
        w->FTypeLocal = typeLocal;
        w->FIsArchive = true;
        w->FormShow();
        return w;
    }

private slots:
    void initTestCase() { InitGSxBigInt(); }

    void init()
    {
        // The fixture has to exist before LogIn(), which works on it. Clearing the openers makes
        // sure that no dialog registered elsewhere is found, as balanceCheckAndTransfer() first
        // expects the transfer dialog to be missing.
        f = std::make_unique<ServiceFixture>();
        LogIn();
        messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
        Openers().Clear();
    }

    void cleanup()
    {
        // The runner and the openers set by tests hold references to local variables of the
        // finished test, so they are removed here before anything can call them again. The fixture
        // goes last.
        SetModalRunner({});
        TFace::SetFinOperationOpeners({}, {});
        Openers().Clear();
        ui::setMessageService(nullptr);
        f.reset();
    }

    // ---- The whole answer

    void everyPartOfTheAnswerIsShown()
    {
        f->server->onCommandFixture(QStringLiteral("getparams_finoperation"), kFixture);
        auto w = Open(Lang("message217"));
        const RecordedRequest get = RequestsOf(*f->server, QStringLiteral("getparams_finoperation")).value(0);
        QCOMPARE(get.path, QStringLiteral("/semtra/statistics.py"));
        // An exact list: the number, the archive flag and the subdealers are sent in this order,
        // while FTypeLocal doesn't appear in the request.
        QCOMPARE(OwnParams(get), (QStringList{"transact_num=1000000000000102", "archive=1", "subdealers=all"}));
        QVERIFY(messages->shown.isEmpty());

        // "Общие" gets show_main, then show_fin counted again from its first line.
        const QStringList main = Lines(w->reMain);
        QCOMPARE(main.size(), 9);
        QCOMPARE(main.first(), QStringLiteral("Номер транзакции: 1000000000000102"));
        QCOMPARE(main.at(1), QStringLiteral("Дата операции: 15.01.2024 11:02:41"));
        QCOMPARE(main.last(), QStringLiteral("Финансовое состояние: проведена частично"));
        QCOMPARE(LineFormat(w->reMain, 0).foreground().color(), QColor(0x00, 0x40, 0x80));
        QCOMPARE(LineFormat(w->reMain, 1).foreground().color(), QColor(0x00, 0x00, 0xFD));
        QCOMPARE(LineFormat(w->reMain, 8).foreground().color(), QColor(0x00, 0x40, 0x80));
        // "Important" names op_result (line 3) and p_sum (line 6).
        QCOMPARE(LineFormat(w->reMain, 3).fontWeight(), int(QFont::Bold));
        QCOMPARE(LineFormat(w->reMain, 6).fontWeight(), int(QFont::Bold));
        // The counter-check for the two lines above: an ordinary line stays at normal weight, so
        // the bold type isn't simply applied to the whole text.
        QCOMPARE(LineFormat(w->reMain, 5).fontWeight(), int(QFont::Normal));

        // The payer and dealer by the direction; the receiver needs the other direction or the right.
        QVERIFY(w->TabShown(w->tsMain));
        // Hidden although the answer has a show_fin text, because that text was appended to
        // reMain.
        QVERIFY(!w->TabShown(w->tsFin));
        QVERIFY(w->TabShown(w->tsPay));
        QVERIFY(w->TabShown(w->tsDealer));
        QVERIFY(!w->TabShown(w->tsShop));
        QVERIFY(w->TabShown(w->tsPayProc));
        QVERIFY(w->TabShown(w->tsShopProc));
        QCOMPARE(Lines(w->rePay).value(2), QStringLiteral("Счет плательщика: 40817810000000000042"));

        QCOMPARE(w->AddTable()->RecordCount(), 1);
        QCOMPARE(w->ConductingTable()->RecordCount(), 3);
        QCOMPARE(w->CallbacksTable()->RecordCount(), 2);
        // The column is found by its field name, but its heading is the caption from the answer.
        QCOMPARE(w->grdAdd->ColumnCaption(w->grdAdd->FindColumn(QStringLiteral("bank_bik"))), QStringLiteral("БИК"));
        QCOMPARE(w->edtCallback->text(), QStringLiteral("https://merchant.example.org/notify?transact=1000000000000102"));
        QVERIFY(w->grdConducting->SearchPanelVisible());
        // Every tab is captioned in the program's language.
        static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
        // Fails on any Latin letter in a caption, and the failure message quotes the caption at
        // fault.
        for (int i = 0; i < w->PageControl->count(); ++i)
            QVERIFY2(!w->PageControl->tabText(i).contains(latin), qPrintable(w->PageControl->tabText(i)));

        QCOMPARE(w->DeviceLabel(0)->text(), QStringLiteral("IP-адрес: "));
        // Labels stand 28 pixels apart starting at y = 10, so the third one, index 2, is at y =
        // 66.
        QCOMPARE(w->DeviceLabel(2)->pos(), QPoint(8, 10 + 28 * 2));
        QCOMPARE(w->DeviceEdit(3)->text(), QStringLiteral("9f3c1a77e0b24d5c"));

        // Form 7202, a pending payment, a protected deal.
        QCOMPARE(w->FFormCode, QStringLiteral("7202"));
        // isHidden() is used because the window hasn't been shown yet. isVisible() would be false
        // for every child at this point, whereas isHidden() tells only whether the widget itself
        // was hidden.
        QVERIFY(!w->btnPrintOrder->isHidden());
        QVERIFY(!w->btnCancelPay->isHidden());
        QVERIFY(!w->pnlProtect->isHidden());
        // With the protection panel visible the texts are 339 high. Without it they are 380, as
        // protectionPanelAndFormButtons() checks, so the panel takes 41 pixels.
        for (QTextEdit* text : w->TextSections())
            QCOMPARE(text->height(), 339);
        QVERIFY(!w->btnEndPay->isEnabled());
        QVERIFY(!w->btnEndPay->toolTip().isEmpty());

        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // Retried because the layout may settle only after the window is exposed. The field sits
        // at y = 8, two pixels above its label at y = 10.
        QTRY_COMPARE(w->DeviceEdit(0)->geometry(), QRect(175, 8, 150, 23));
        Screenshot(w.get(), QStringLiteral("operation-details"));
    }

    // The payer and receiver tabs need two conditions: at least two names in the list, and either
    // the matching direction or the access right. The payProc tab depends on the number of names
    // alone.
    void sectionTabsNeedTwoLines_data()
    {
        QTest::addColumn<QString>("typeLocal");
        QTest::addColumn<bool>("right");
        QTest::addColumn<QString>("showPay");
        QTest::addColumn<QString>("showShop");
        QTest::addColumn<QString>("showPayProc");
        QTest::addColumn<bool>("pay");
        QTest::addColumn<bool>("shop");
        QTest::addColumn<bool>("payProc");
        // The payer has the right direction but only one name, and the receiver has two names but
        // the wrong direction, so both stay hidden. payProc has two names and is shown.
        QTest::newRow("one name / two names") << "message217" << false << "a" << "a,b" << "a,b" << false << false << true;
        QTest::newRow("payer of two") << "message217" << false << "a,b" << "a,b" << "a" << true << false << false;
        QTest::newRow("receiver by direction") << "message218" << false << "a,b" << "a,b" << "" << false << true << false;
        QTest::newRow("both by the right") << "" << true << "a,b" << "a,b,c" << "a,b" << true << true << true;
        // The right doesn't replace the second name: one name for the payer and an empty list for
        // the receiver still leave both tabs hidden.
        QTest::newRow("right, one name") << "" << true << "a" << "" << "a,b" << false << false << true;
    }

    void sectionTabsNeedTwoLines()
    {
        QFETCH(QString, typeLocal);
        QFETCH(bool, right);
        QFETCH(QString, showPay);
        QFETCH(QString, showShop);
        QFETCH(QString, showPayProc);
        // Must be set before Open(), since the tabs are already decided when it returns.
        if (right)
            f->api->UserKey->SetAccessComands({78225});
        Serve(Details({{"show_pay", showPay}, {"show_shop", showShop}, {"show_payproc", showPayProc},
                       {"a", "Первая строка"}, {"b", "Вторая строка"}, {"c", "Третья"}}));
        // An empty typeLocal means no direction at all, so it is passed on as an empty string and
        // not looked up in the language table.
        auto w = Open(typeLocal.isEmpty() ? QString() : Lang(typeLocal.toLatin1().constData()));
        // QTEST compares with the column of that name in the current data row, which is why the
        // expected values have no QFETCH.
        QTEST(w->TabShown(w->tsPay), "pay");
        QTEST(w->TabShown(w->tsShop), "shop");
        QTEST(w->TabShown(w->tsPayProc), "payProc");
        // An empty list still writes its one empty line, too few for a tab the direction or the right shows.
        QCOMPARE(Lines(w->reShopProc), QStringList{QString()});
        QVERIFY(!w->TabShown(w->tsShopProc));
        QVERIFY(!w->TabShown(w->tsDealer));

        // Alt+F9 brings the payer and the receiver back.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // The shortcut ignores both conditions: even the row with one payer name and an empty
        // receiver list ends with both tabs shown.
        QTest::keyClick(w.get(), Qt::Key_F9, Qt::AltModifier);
        QVERIFY(w->TabShown(w->tsPay));
        QVERIFY(w->TabShown(w->tsShop));
    }

    // Three independent outcomes. The panel needs temp_block_code 1 and is hidden at status 2. The
    // print button follows form 7202. The cancel button needs that form and also a result that is
    // still being processed.
    void protectionPanelAndFormButtons_data()
    {
        QTest::addColumn<QString>("tempBlock");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("panel");
        QTest::addColumn<bool>("print");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("blocked, status 2") << "1" << "2" << "Форма: 7202" << "3: В обработке" << false << true << true;
        // The form code is found without a space after the colon and with a trailing blank. The
        // row below gives it with no colon at all.
        QTest::newRow("blocked, status 0") << "1" << "0" << "Форма:7202 " << "3: Проведен" << true << true << false;
        QTest::newRow("not blocked") << "0" << "0" << "7202" << "В обработке" << false << true << true;
        // The result is pending here as well, but the other form keeps the cancel button hidden.
        QTest::newRow("another form") << "1" << "1" << "Форма: 7201" << "3: В обработке" << true << false << false;
    }

    void protectionPanelAndFormButtons()
    {
        QFETCH(QString, tempBlock);
        QFETCH(QString, status);
        QFETCH(QString, form);
        QFETCH(QString, result);
        Answer a = Details({{"temp_block_code", tempBlock}, {"status_code", status}, {"subj_param", form}});
        // Only the first row carries the result under test. The second is always settled, so
        // moving to it must hide the cancel button whatever the data row says.
        a.tables[0] = Table(QStringLiteral("params"), {"param", "result_text"}, {{"x", result}, {"y", "3: Проведен"}});
        Serve(a);
        auto w = Open();
        QTEST(!w->pnlProtect->isHidden(), "panel");
        QTEST(!w->btnPrintOrder->isHidden(), "print");
        QTEST(!w->btnCancelPay->isHidden(), "cancel");
        QFETCH(bool, panel);
        QCOMPARE(w->reShop->height(), panel ? 339 : 380);
        // The cancel follows the current row of the additional parameters.
        w->AddTable()->SetRecNo(1);
        QVERIFY(w->btnCancelPay->isHidden());
    }

    // ---- Words in the texts

    void wordsOpenTheirPopUps()
    {
        // Two names, so that the payer tab is shown and can be brought to the front for the real
        // click further down.
        Serve(Details({{"show_pay", "p1,p2"},
                       {"p1", "Мой ID: 100000000000042, чужой ID: 100000000000777."},
                       {"p2", "Счета: 4081781000000000004;40817810000000000042;408178100000000000421"}}));
        auto w = Open(Lang("message217"));
        const QString text = w->rePay->toPlainText();
        // For the numbers, gives a caret position three characters into the match. toPlainText()
        // has one newline for each block boundary, so its indexes agree with the document
        // positions that WordClicked() takes.
        auto at = [&text](const char* word) { return int(text.indexOf(QLatin1String(word))) + 3; };

        // WordClicked() returns the menu for the word, or null if the word has none. It also
        // stores the word in finded_word and switches the copy actions, so the actions must be
        // checked after the click they belong to.
        QCOMPARE(w->WordClicked(w->rePay, at("100000000000042,")), w->pmID);
        QCOMPARE(w->finded_word, kOwnID);
        QVERIFY(!w->actCopyID->isVisible());
        QVERIFY(w->actCopyMyID->isVisible());
        w->actCopyMyID->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), kOwnID);

        QCOMPARE(w->WordClicked(w->rePay, at("100000000000777")), w->pmID);
        QVERIFY(w->actCopyID->isVisible());
        QVERIFY(!w->actCopyMyID->isVisible());

        QCOMPARE(w->WordClicked(w->rePay, at("4081781000000000004;")), nullptr);   // 19 digits
        QCOMPARE(w->WordClicked(w->rePay, at("408178100000000000421")), nullptr);  // 21 digits
        QCOMPARE(w->WordClicked(w->rePay, at("Мой")), nullptr);
        // Exactly 20 digits are taken as an account. The two neighbours in the text are one digit
        // shorter and one digit longer, to test both sides of the limit.
        QCOMPARE(w->WordClicked(w->rePay, at("40817810000000000042;")), w->pmZenk);
        QCOMPARE(w->finded_word, QStringLiteral("40817810000000000042"));
        w->actCopyZenk->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("40817810000000000042"));

        // A real click opens the pop-up at the mouse.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->PageControl->setCurrentWidget(w->tsPay);
        QTextCursor cursor(w->rePay->document());
        cursor.setPosition(at("100000000000777"));
        // cursorRect() gives viewport coordinates, so the click below goes to the viewport and not
        // to the text edit itself. The payer tab has to be in front by then.
        const QPoint point = w->rePay->cursorRect(cursor).center();
        QTest::mouseClick(w->rePay->viewport(), Qt::LeftButton, {}, point);
        QTRY_VERIFY(w->pmID->isVisible());
        // Closed by hand, because an open pop-up would go on grabbing the mouse.
        w->pmID->hide();
    }

    void findWordStopsAtItsDelimiters()
    {
        // The positions are a=0, colon=1, 123=2 to 4, space=5, 45=6 to 7, dot=8, 6=9, comma=10,
        // 7=11, semicolon=12, 8=13, CR=14, LF=15, xy=16 to 17. Position 8 is therefore the dot and
        // gives "45", and position 12 is the semicolon and gives "7".
        const QString text = QStringLiteral("a:123 45.6,7;8\r\nxy");
        QCOMPARE(FindWord(text, 3), QStringLiteral("123"));
        QCOMPARE(FindWord(text, 2), QStringLiteral("123"));   // at the word's first character
        QCOMPARE(FindWord(text, 5), QStringLiteral("123"));   // just after its last
        QCOMPARE(FindWord(text, 8), QStringLiteral("45"));   // the caret on a delimiter: the word before it
        QCOMPARE(FindWord(text, 9), QStringLiteral("6"));
        QCOMPARE(FindWord(text, 12), QStringLiteral("7"));
        QCOMPARE(FindWord(text, 17), QStringLiteral("xy"));
        // A position past the end of the text gives an empty word.
        QCOMPARE(FindWord(text, 99), QString());
        QVERIFY(IsID(QStringLiteral("123456789012345")));
        QVERIFY(!IsID(QStringLiteral("12345678901234a")));
        QVERIFY(!IsID(QStringLiteral("١٢٣٤٥٦٧٨٩٠١٢٣٤٥")));   // other digits are no ID
        QVERIFY(IsZenk(QStringLiteral("40817810000000000042")));
        // The text is cut at the first colon only, so a later colon stays in the result. Without a
        // colon the whole text is kept, and blanks at both ends go in either case.
        QCOMPARE(GetLastStr(QStringLiteral(" Форма: 7202 : x ")), QStringLiteral("7202 : x"));
        QCOMPARE(GetLastStr(QStringLiteral(" 7202 ")), QStringLiteral("7202"));
    }

    void balanceCheckAndTransfer()
    {
        Serve(Details({{"show_pay", "p1,p1"}, {"p1", "Счет 40817810000000000042"}}));
        f->server->onCommandFixture(QStringLiteral("check_zenk"), QStringLiteral("standin/operations/check_zenk.xml"));
        auto w = Open(Lang("message217"));
        // "Счет " takes positions 0 to 4, so position 10 lies inside the account number. The click
        // also sets the word that the check and the transfer use afterwards.
        QCOMPARE(w->WordClicked(w->rePay, 10), w->pmZenk);
        w->actCheckZenk->trigger();
        const RecordedRequest check = RequestsOf(*f->server, QStringLiteral("check_zenk")).value(0);
        QCOMPARE(check.path, QStringLiteral("/semtra/notfin_service.py"));
        QCOMPARE(OwnParams(check), QStringList{"zenk=40817810000000000042"});
        // One box with three labelled lines. Amounts are shown with a space between thousands and
        // a comma before the decimals.
        QCOMPARE(Boxes(), QStringList{"I:" + Lang("message714") + "123 456,79\n" + Lang("message715") + "5 000,00\n"
                                      + Lang("message716") + "128 456,79"});

        messages->shown.clear();
        // The scripted step is used ahead of the fixture registered above. The box shows only the
        // server's text, without the code 5.
        f->server->script(QStringLiteral("check_zenk"), {standin::Step::retryCode(5, QStringLiteral("Счет не найден"))});
        w->actCheckZenk->trigger();
        QCOMPARE(Boxes(), QStringList{"E:Счет не найден"});

        // The transfer dialog belongs to the accounts screens: not there yet, then registered.
        messages->shown.clear();
        w->actPayZenk->trigger();
        QCOMPARE(Boxes(), QStringList{"I:" + NotYetAvailableHint()});
        TOpenArgs given;
        // The dialog is looked up by this name when the action is triggered, so registering it
        // after the window was opened is enough.
        Openers().RegisterDialog(QStringLiteral("TfmOpPayID"), [&given](QWidget*, const TOpenArgs& args) {
            given = args;
            return true;
        });
        w->actPayZenk->trigger();
        QCOMPARE(given, (TOpenArgs{{QStringLiteral("edtZenkPay"), QStringLiteral("40817810000000000042")}}));
    }

    // ---- Copies

    void copyActionsByTab()
    {
        Answer a = Details({{"show_main", "m1,m2"}, {"m1", "Первая строка"}, {"m2", "Вторая"}});
        a.tables << Table(QStringLiteral("merchant_callbacks_tries"), {"num", "code"}, {{"1", "503"}, {"2", "200"}});
        Serve(a);
        auto w = Open();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));

        // Enabled once a cell of the additional parameters is clicked.
        QVERIFY(!w->actCopy->isEnabled());
        w->PageControl->setCurrentWidget(w->tsAdd);
        QTableView* view = w->grdAdd->View();
        // Second row, last column: the value "000451" of the receipt line in the table that
        // Details() supplies.
        const QModelIndex cell = view->model()->index(1, view->model()->columnCount() - 1);
        // The cell has a usable rectangle only after the newly selected tab is laid out, hence the
        // retry before the click.
        QTRY_VERIFY(view->visualRect(cell).isValid());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
        QVERIFY(w->actCopy->isEnabled());
        QCOMPARE(w->AddTable()->RecNo(), 1);
        // A known old value, so the next check can't pass on something that was already on the
        // clipboard.
        QGuiApplication::clipboard()->setText(QStringLiteral("old"));
        w->actCopy->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("000451"));

        w->PageControl->setCurrentWidget(w->tsMain);
        QTextCursor cursor(w->reMain->document());
        cursor.setPosition(0);
        // Moves the caret and leaves the anchor at 0, which selects the six letters of "Первая".
        // The text edit works with its own copy of the cursor, so setTextCursor() is needed to
        // apply the selection.
        cursor.setPosition(6, QTextCursor::KeepAnchor);
        w->reMain->setTextCursor(cursor);
        w->actCopy->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Первая"));

        // A tab without a text to copy leaves the clipboard empty.
        w->PageControl->setCurrentWidget(w->tsDevice);
        w->actCopy->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());

        // This copy takes the current row of its own table, joined with semicolons, whichever tab
        // is in front. Here that is still the device tab.
        w->actCopyConducting->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1;10.00"));
        w->CallbacksTable()->SetRecNo(1);
        w->actCopyCallback->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("2;200"));
    }

    // ---- Failures

    void failuresShowWhatIsThere()
    {
        // A refused request: the error box, empty tabs.
        f->server->onCommand(QStringLiteral("getparams_finoperation"),
                             [](const RecordedRequest&) { return Answer::refusal(3, QStringLiteral("Нет операции")); });
        {
            // The inner block destroys this window before the next answer is set up, so each case
            // has a window of its own.
            auto w = Open();
            QCOMPARE(Boxes(), QStringList{"E:Нет операции"});
            QCOMPARE(Lines(w->reMain), QStringList{QString()});
            QVERIFY(!w->AddTable()->Active());
            // Without an answer there is no form code, so the print button stays hidden.
            QVERIFY(w->btnPrintOrder->isHidden());
        }

        // No tables at all: table 0 and the postings each say so; the texts are not filled.
        messages->shown.clear();
        Answer bare;
        bare.advanced = {{"show_main", "m1,m1"}, {"m1", "Строка"}};
        Serve(bare);
        {
            auto w = Open();
            QCOMPARE(messages->shown.size(), 2);
            QVERIFY(messages->shown[1].text.contains(QStringLiteral("kernel_entry")));
            QCOMPARE(Lines(w->reMain), QStringList{QString()});
        }

        // Only the postings are missing: everything else is shown, with one error box.
        messages->shown.clear();
        Answer noPostings = Details({{"show_main", "m1,m1"}, {"m1", "Строка"}});
        // Details() adds the postings last, so this removes exactly that table.
        noPostings.tables.removeLast();
        Serve(noPostings);
        auto w = Open();
        QCOMPARE(messages->shown.size(), 1);
        QCOMPARE(Lines(w->reMain), (QStringList{"Строка", "Строка", QString()}));   // and the empty show_fin
        QCOMPARE(w->AddTable()->RecordCount(), 2);
    }

    void deviceTabKeepsTheLastRow()
    {
        Answer a = Details({});
        // Wide enough to need more than the standard field width of 150.
        const QString longText(400, QLatin1Char('w'));
        a.tables << Table(QStringLiteral("device"), {"ip", "agent"}, {{"192.0.2.1", "first"}, {"192.0.2.2", longText}});
        Serve(a);
        auto w = Open();
        QCOMPARE(w->DeviceLabel(1)->text(), QStringLiteral("AGENT: "));
        // Both rows fill the same fields, so the second row's address replaces 192.0.2.1.
        QCOMPARE(w->DeviceEdit(0)->text(), QStringLiteral("192.0.2.2"));
        QCOMPARE(w->DeviceEdit(1)->text(), longText);
        // There is one label per column, not per row: two columns give indexes 0 and 1, and a
        // higher index returns null.
        QVERIFY(!w->DeviceLabel(2));
        // The long value takes what the tab leaves, once the window has its size.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->PageControl->setCurrentWidget(w->tsDevice);
        // The field starts at x = 175 and leaves 8 pixels at the right edge. A tab 500 wide would
        // give a field of 500 - 175 - 8 = 317.
        QTRY_COMPARE(w->DeviceEdit(1)->width(), w->tsDevice->width() - 175 - 8);
        QVERIFY(w->tsDevice->width() > 300);
        QCOMPARE(w->DeviceEdit(0)->width(), 150);
    }

    // ---- Cancel, style, the entry and its log

    void pendingPaymentIsCancelled()
    {
        f->server->onCommandFixture(QStringLiteral("getparams_finoperation"), kFixture);
        f->server->onCommandFixture(QStringLiteral("cancel_pending_payments"),
                                    QStringLiteral("standin/operations/cancel_pending_payments.xml"));
        auto w = Open();
        QTest::mouseClick(w->btnCancelPay, Qt::LeftButton);
        const RecordedRequest cancel = RequestsOf(*f->server, QStringLiteral("cancel_pending_payments")).value(0);
        QCOMPARE(cancel.path, QStringLiteral("/semtra/fin.py"));
        // This command names its parameter transact, while the details request calls the same
        // number transact_num.
        QCOMPARE(OwnParams(cancel), QStringList{"transact=1000000000000102"});
        QCOMPARE(Boxes(), QStringList{"I:Платеж отменен, средства возвращены на счет."});

        messages->shown.clear();
        f->server->script(QStringLiteral("cancel_pending_payments"),
                          {standin::Step::retryCode(4, QStringLiteral("Платеж завершен"))});
        // The button can still be used after a successful cancel, so a second click sends a new
        // request and gets the scripted reply.
        QTest::mouseClick(w->btnCancelPay, Qt::LeftButton);
        QCOMPARE(Boxes(), QStringList{"E:Платеж завершен"});
    }

    void styleSwitchReopensInTheOtherWindow()
    {
        Serve(Details({}));
        QStringList opened;
        // Makes one opener per window style that writes its arguments into a line, beginning with
        // the label, so the test sees which of the two was called and with what.
        auto record = [&opened](const char* which) {
            return [&opened, which](const QString& num, int archive, const QString& sub, const QString& type) {
                opened << QStringLiteral("%1 %2 %3 %4 %5").arg(QLatin1String(which), num).arg(archive).arg(sub, type);
            };
        };
        TFace::SetFinOperationOpeners(record("short"), record("full"));
        auto w = Open(QStringLiteral("Приход"));
        w->show();
        // Choosing index 0 stores style 1, calls the short opener with the same operation and
        // closes this window. The archive flag arrives as the number 1.
        w->cbStyle->setCurrentIndex(0);
        QCOMPARE(f->api->ConfigKRV->Main->StParamsStyle(), 1);
        QCOMPARE(opened, QStringList{"short 1000000000000102 1 all Приход"});
        QVERIFY(!w->isVisible());
        QCOMPARE(w->result(), int(QDialog::Rejected));
    }

    void entryShowsTheWindowAndLogsItsSteps()
    {
        f->server->onCommandFixture(QStringLiteral("getparams_finoperation"), kFixture);
        QString seen;
        // Runs in place of the modal loop, so the dialog can be examined without blocking the
        // test. If it is of another type, seen stays empty and the comparison below fails.
        SetModalRunner([&seen](QDialog& dialog) {
            auto* w = qobject_cast<TfmFinStOperation*>(&dialog);
            seen = w ? w->windowTitle() + QLatin1Char(' ') + w->FTransactNum + QLatin1Char(' ') + w->FSubdealers
                           + QLatin1Char(' ') + w->FTypeLocal + QLatin1Char(' ') + QString::number(w->FIsArchive)
                     : QString();
            return int(QDialog::Rejected);
        });
        ViewManyFinParams(QStringLiteral("77"), QStringLiteral("-1"), QStringLiteral("Расход"), false);
        QCOMPARE(seen, QStringLiteral("Подробности операции 77 -1 Расход 0"));
        QCOMPARE(OwnParams(RequestsOf(*f->server, QStringLiteral("getparams_finoperation")).value(0)),
                 (QStringList{"transact_num=77", "archive=0", "subdealers=-1"}));

        // Flushed first, so that the steps just logged are in the file before it is read.
        f->api->Log()->Flush();
        QFile log(f->api->Log()->CurrentFilePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QStringList steps;
        for (const QByteArray& line : log.readAll().split('\n'))
            if (const qsizetype at = line.indexOf("ViewManyFinParams: "); at >= 0)
                steps << QString::fromUtf8(line.mid(at + 19)).trimmed();
        // Compared as text, in order and in full. Lengths differ on purpose of the comparison,
        // since "00004" and "000041" are separate steps, so adding, dropping or moving a log step
        // in the entry means changing this list.
        QCOMPARE(steps, (QStringList{"00001",  "00003",  "00004",  "000041", "000042", "000043", "000044",
                                     "000045", "000046", "00005",  "000051", "000054", "000060", "000061",
                                     "00007",  "00008",  "00009",  "90000"}));
    }

    // ---- The transfer application

    void paymentOrderDataAndReport()
    {
        f->server->onCommandFixture(QStringLiteral("getparams_finoperation"), kFixture);
        auto w = Open();
        QString err;
        const TReportDataSourcePtr order = PaymentOrderDataSource(w->FRes, err);
        QVERIFY2(order, qPrintable(err));
        QCOMPARE(order->Name(), QStringLiteral("frxUserDataSetOrder"));
        // Some expected values are empty, so a misspelt field name could pass unnoticed. The
        // column is therefore checked first, and qFatal() ends the whole run if it doesn't exist.
        auto field = [&order](const char* name) {
            if (order->ColumnIndex(QLatin1String(name)) < 0)
                qFatal("no field %s", name);
            return order->Value(0, QLatin1String(name)).toString();
        };
        QCOMPARE(field("mTransactNum"), QStringLiteral("1000000000000102"));
        // The report has year-month-day, although the window shows the operation's date as
        // 15.01.2024.
        QCOMPARE(field("mCurrentDate"), QStringLiteral("2024-01-15"));
        QCOMPARE(field("full_name"), QStringLiteral("Щукина Ёлка Эдуардовна"));
        QCOMPARE(field("address"), QStringLiteral("г. Череповец, пр. Мира, д. 7, кв. 3"));
        QCOMPARE(field("passport"), QStringLiteral("Паспорт 1904 554433 ОВД Северного района 12.03.2005"));
        QCOMPARE(field("passport2"), QString());
        QCOMPARE(field("passport3"), QString());
        QCOMPARE(field("mPhoneOut"), QString());
        QCOMPARE(field("birth_day"), QStringLiteral("01.02.1980"));
        QCOMPARE(field("summa"), QStringLiteral("15 000,00"));
        // Compared with the same helper and not with written-out words, so this checks which
        // amount is passed on, not the wording.
        QCOMPARE(field("summ_cursive"), RealToRouble(15000));
        QCOMPARE(field("curr_text"), QStringLiteral("российский рубль"));
        QCOMPARE(field("mLandOut"), QStringLiteral("Россия"));
        QCOMPARE(field("mCommisia"), QStringLiteral("150,00"));
        QCOMPARE(field("mCommisiaCurcive"), RealToRouble(150));
        // Equal to 15 000 + 150 here, but not added up from the two: in paymentOrderEdgeValues()
        // this field is 0,00 beside a large summa.
        QCOMPARE(field("mFullSumma"), QStringLiteral("15 150,00"));
        QCOMPARE(field("mFullSummaCurcive"), RealToRouble(15150));
        QCOMPARE(field("mReaderFull"), QStringLiteral("ООО «Северный ветер»"));
        QCOMPARE(field("mReaderLand"),
                 QStringLiteral("ООО «Северный ветер», р/с 40702810500000001234. Банк: ПАО «Вологдабанк», г. Вологда, "
                                "БИК 041909644, к/с 30101810900000000644, ИНН 3528000123, КПП 352801001. "
                                "Назначение платежа: Оплата по договору № 17 от 10.01.2024"));
        for (const char* absent : {"mAgent_name", "mIdentificator", "pay_system", "pay_big_system"})
            QCOMPARE(order->ColumnIndex(QLatin1String(absent)), -1);

        // The template of the program's seed folder, previewed as a PDF.
        QFile::remove(f->api->PathReport + QStringLiteral("PaymentOrder.fr3"));
        QVERIFY(QFile::copy(QStringLiteral(BREVANTO_SOURCE_DIR "/resources/Template/Reports/PaymentOrder.fr3"),
                            f->api->PathReport + QStringLiteral("PaymentOrder.fr3")));
        // Deletes its folder when the test ends, so it has to live until the PDF has been read.
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("order.pdf"));
        // Exports the finished report to a file instead of showing it, so the button's whole path
        // can be checked without a preview window.
        f->api->Print->ShowReport = [&pdf](TReport& report, QString& e) { return report.ExportToPdf(pdf, e); };
        QTest::mouseClick(w->btnPrintOrder, Qt::LeftButton);
        QVERIFY2(messages->shown.isEmpty(), qPrintable(Boxes().join(u'\n')));
        const QString printed = PdfText(pdf);
        if (qEnvironmentVariableIsSet("BREVANTO_SHOTS"))
            QFile::copy(pdf, QStringLiteral("/tmp/shot-payment-order.pdf"));
        // Empty text can mean a bad PDF or a missing tool. The probe tells them apart: if
        // pdftotext can't even be started, the test says so; otherwise the phrase checks below
        // fail.
        if (printed.isEmpty()) {
            QProcess probe;
            probe.start(QStringLiteral("pdftotext"), {QStringLiteral("-v")});
            if (!probe.waitForFinished(30000))
                QFAIL("pdftotext is missing: poppler-utils is not installed (scripts/install-deps installs it)");
        }
        for (const QString& v : {QStringLiteral("ЗАЯВЛЕНИЕ НА ПЕРЕВОД"), QStringLiteral("1000000000000102"),
                                 QStringLiteral("15 150,00"), QStringLiteral("Щукина Ёлка Эдуардовна"),
                                 QStringLiteral("БИК 041909644")})
            QVERIFY2(printed.contains(v), qPrintable(v + QStringLiteral(" not in: ") + printed));

        // Without the template the box names it.
        QFile::remove(f->api->PathReport + QStringLiteral("PaymentOrder.fr3"));
        QTest::mouseClick(w->btnPrintOrder, Qt::LeftButton);
        // No box had been recorded up to the first print, so the single one counted here comes
        // from this click.
        QCOMPARE(messages->shown.size(), 1);
        QCOMPARE(messages->shown[0].kind, ui::MessageKind::Error);
    }

    void paymentOrderEdgeValues()
    {
        // The date is in year-month-day form, which isn't recognised and gives an empty field. The
        // amount loses its label and its blanks and is rounded: 1 234 567.891 becomes 1 234
        // 567,89. The text "нет" is no number and gives 0,00.
        Answer a = Details({{"date_in", "2024-01-15"}, {"s_itogo", "Сумма: 1 234 567.891"}, {"p_sum", "нет"},
                            {"transact", "42"}});
        // Two rows under unfamiliar column names: mReaderFull comes from the first column of the
        // last row, hence "last", and fields looked up by name stay empty.
        a.tables[0] = Table(QStringLiteral("params"), {"c0", "c1"}, {{"first", "x"}, {"last", "y"}});
        Serve(a);
        auto w = Open();
        QString err;
        const TReportDataSourcePtr order = PaymentOrderDataSource(w->FRes, err);
        QVERIFY(order);
        QCOMPARE(order->Value(0, QStringLiteral("mCurrentDate")).toString(), QString());
        QCOMPARE(order->Value(0, QStringLiteral("mTransactNum")).toString(), QStringLiteral("42"));
        QCOMPARE(order->Value(0, QStringLiteral("summa")).toString(), QStringLiteral("1 234 567,89"));
        QCOMPARE(order->Value(0, QStringLiteral("mFullSumma")).toString(), QStringLiteral("0,00"));
        QCOMPARE(order->Value(0, QStringLiteral("mReaderFull")).toString(), QStringLiteral("last"));
        QCOMPARE(order->Value(0, QStringLiteral("full_name")).toString(), QString());   // no such cell

        QVERIFY(!PaymentOrderDataSource(nullptr, err));
        // A negative amount that rounds to zero loses its minus sign. In the next line the half
        // cent is rounded away from zero, from -1000.005 to -1 000,01.
        QCOMPARE(FormatOrderAmount(QStringLiteral("-0.004")), QStringLiteral("0,00"));
        QCOMPARE(FormatOrderAmount(QStringLiteral("-1000.005")), QStringLiteral("-1 000,01"));
    }
};

// Registers the class with the test program. The .moc file is included below because a class with
// Q_OBJECT is defined in this .cpp and not in a header.
BREVANTO_QTEST(TestFinStOperation)

} // namespace tst_FinStOperation

#include "tst_FinStOperation.moc"

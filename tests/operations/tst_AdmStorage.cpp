// The storage of erroneous payments against the stand-in: the payment file shown for the row made current
// however it became current, posting and denying with the short-file check and the reason prompt, the list and
// mass-posting parameters of both modes, the export's file name and the opener's mode argument.

#include "ActionTestKit.h"

#include "core/local/UserKey.h"
#include "operations/OperationsOpeners.h"
#include "operations/actions/OpSelfOperation.h"
#include "operations/statistics/AdmStorage.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "shell/login/Authorization.h"
#include "shell/mainwindow/MainEntries.h"
#include "tests/standin/Demo.h"
#include "tests/support/DemoSession.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_AdmStorage {

using namespace actiontest;

namespace {

// Both modes' commands get an answer up front. A check that a command was not sent therefore rests
// on the recorded requests, not on a request that failed for want of an answer.
struct Env : Session
{
    Env()
    {
        f.server->onCommandFixture(QStringLiteral("getlist_point"), QStringLiteral("standin/dictionaries/getlist_point.xml"));
        for (const char* cmd : {"getlist_storage", "sub_getlist_storage", "pay_storage", "denied_storage",
                                "sub_pay_storage", "sub_denied_storage", "sub_pay_storage_all"})
            Fixture(QLatin1String(cmd));
    }

    // A loaded screen of the mode, its creation's boxes forgotten.
    std::unique_ptr<TfmAdmStorage> Screen(bool sub)
    {
        // Showing and loading happen here once, so a test using this helper starts with exactly
        // one list request on record. A test that needs the state before a list has to construct
        // the form itself.
        auto s = std::make_unique<TfmAdmStorage>(nullptr, sub);
        s->resize(1100, 700);
        s->show();
        // Only a warning, because the QtTest macros leave with a plain return and this function
        // has to return a pointer. A failed load shows up later, when the test looks for rows.
        if (!s->Refresh())
            qWarning("the storage list was not loaded");
        // Tests compare the whole list of boxes, so one left over from creation or loading would
        // shift every expected list.
        messages->shown.clear();
        return s;
    }
};

QString Param(const RecordedRequest& r, const char* name)
{
    return r.param(QLatin1String(name));
}

} // namespace

// Most slots build an Env, open a screen in one mode, trigger the form's actions directly and then
// compare three things: the requests the test server recorded, the boxes shown and the memo's
// text. Answers to prompts are queued before the action that asks for them.
class TestAdmStorage : public QObject
{
    Q_OBJECT
private slots:
    void fileShownForDisplayAndSentBack_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QStringList>("lines");
        // Doubled square brackets become angle brackets, and both "]]" and "|" end a line. After
        // "<pay>" the two breaks meet and give the empty second line; the break after "</sum>"
        // gives the empty last one.
        QTest::newRow("tags and separators") << QStringLiteral("[[pay]]|[[sum]]10[[/sum]]")
                                             << QStringList{"<pay>", "", "<sum>", "10</sum>", ""};
        // Only "|" separates lines in the stored text: the CR LF between a and b vanishes and
        // joins them to "ab", while the bar starts "c".
        QTest::newRow("CR LF of the stored text dropped") << QStringLiteral("a\r\nb|c") << QStringList{"ab", "c"};
        QTest::newRow("plain text") << QStringLiteral("abc") << QStringList{"abc"};
    }
    void fileShownForDisplayAndSentBack()
    {
        QFETCH(QString, data);
        QFETCH(QStringList, lines);
        QCOMPARE(TfmAdmStorage::FileLines(data), lines);
    }

    // The memo follows the current row when the keyboard moves it; posting sends that row's storage number
    // with the text as the operator corrected it.
    void keyboardRowPostsItsOwnFile()
    {
        Env env;
        auto s = env.Screen(false);
        // Record numbers count from 0, so the three rows are 0 to 2 and one press of Down from row
        // 0 has to end on 1.
        QCOMPARE(s->DataSet()->RecordCount(), 3);
        QTableView* view = s->Grid()->View();
        view->setFocus();
        s->DataSet()->SetRecNo(0);
        QVERIFY(s->mmFile->toPlainText().contains(QStringLiteral("40817810000000000011")));
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(s->DataSet()->RecNo(), 1);
        // The line break after "<account>" comes from the conversion for display, so this checks
        // both that the memo changed rows and that it shows the converted form of the file.
        QVERIFY2(s->mmFile->toPlainText().contains(QStringLiteral("<account>\n4081781000000000002</account>")),
                 qPrintable(s->mmFile->toPlainText()));

        QString text = s->mmFile->toPlainText();
        // Row 1's account has 19 digits and the corrected one has 20, so the request can hold the
        // new number only if the memo's text is sent and not the text stored in the row.
        text.replace(QStringLiteral("4081781000000000002"), QStringLiteral("40817810000000000020"));
        s->mmFile->setPlainText(text);
        s->miPayOne->trigger();
        const auto sent = env.Sent(QStringLiteral("pay_storage"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(OwnParams(sent[0]).size(), 2);
        QCOMPARE(Param(sent[0], "storage_num"), QStringLiteral("7002"));
        // The memo separates lines with a bare LF while the request carries CR LF. The replacement
        // works on a copy, as QString::replace changes the string it is called on.
        QCOMPARE(Param(sent[0], "filebody"), QString(text).replace(u'\n', QStringLiteral("\r\n")));
        QCOMPARE(env.Boxes(), QStringList{"I:Платеж проведен"});
        // The list is not fetched again.
        QCOMPARE(env.Sent(QStringLiteral("getlist_storage")).size(), 1);
    }

    void shortFileBlocksPostingAndDenying()
    {
        Env env;
        auto s = env.Screen(false);
        // Nine characters, one below the shortest text accepted. The ten characters set further
        // down pass, which fixes the limit from both sides.
        s->mmFile->setPlainText(QStringLiteral("123456789"));
        s->miPayOne->trigger();
        // The reason is queued so that denying could go through if the length were not checked.
        // The prompt would leave its own message617 box, so the two message614 boxes alone show
        // that the check comes before the question.
        env.messages->inputs.enqueue(QStringLiteral("причина"));
        s->miDeny->trigger();
        QCOMPARE(env.Boxes(), (QStringList{"I:" + env.Lang("message614"), "I:" + env.Lang("message614")}));
        QVERIFY(env.Sent(QStringLiteral("pay_storage")).isEmpty());
        QVERIFY(env.Sent(QStringLiteral("denied_storage")).isEmpty());
        // One character more is a file.
        s->mmFile->setPlainText(QStringLiteral("1234567890"));
        s->miPayOne->trigger();
        QCOMPARE(env.Sent(QStringLiteral("pay_storage")).size(), 1);
    }

    void denyAsksForTheReason()
    {
        Env env;
        auto s = env.Screen(true);
        s->DataSet()->SetRecNo(1);
        // Cancelled: nothing sent.
        s->miDeny->trigger();
        // With no input queued the prompt counts as cancelled. The prompt is itself recorded as a
        // box, with message617 as its text and message616 as its title.
        QCOMPARE(env.Boxes(), QStringList{"I:" + env.Lang("message617")});
        QCOMPARE(env.messages->shown.last().title, env.Lang("message616"));
        QVERIFY(env.Sent(QStringLiteral("sub_denied_storage")).isEmpty());
        env.messages->inputs.enqueue(QStringLiteral("Дубль платежа"));
        s->miDeny->trigger();
        const auto sent = env.Sent(QStringLiteral("sub_denied_storage"));
        QCOMPARE(sent.size(), 1);
        // Denying sends the row's number and the reason but no file body, unlike posting, although
        // the memo has to pass the same length check first.
        QCOMPARE(OwnParams(sent[0]), (QStringList{"storage_num=7003", "admin_text=Дубль платежа"}));
        QCOMPARE(env.Boxes().last(), QStringLiteral("I:Проведение платежа субдилера запрещено"));
    }

    // An empty check number is "0" in the list request and empty in mass posting; the dealer's posting takes the
    // current row's user ID; a cancelled confirmation sends nothing.
    void listAndMassParameters()
    {
        Env env;
        auto s = env.Screen(true);
        const auto list = env.Sent(QStringLiteral("sub_getlist_storage"));
        QCOMPARE(list.size(), 1);
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(OwnParams(list[0]), (QStringList{"date_start=" + today, "date_end=" + today, "error=0", "check=0",
                                                  "only_notadmin=1", "num_point=-1"}));
        QVERIFY(env.Sent(QStringLiteral("getlist_storage")).isEmpty());

        // Cancel has to be queued explicitly: with the queue empty a confirmation is accepted,
        // which is what the next two triggers rely on.
        env.messages->answers.enqueue(ui::Answer::Cancel);
        s->miPayAll->trigger();
        QVERIFY(env.Sent(QStringLiteral("sub_pay_storage_all")).isEmpty());

        s->miPayAll->trigger();
        s->DataSet()->SetRecNo(0);
        s->miPayDealer->trigger();
        const auto mass = env.Sent(QStringLiteral("sub_pay_storage_all"));
        QCOMPARE(mass.size(), 2);
        // The list request carries bare dates, while mass posting widens the same days to whole
        // ones, from 00:00:00 to 23:59:59.
        const QStringList common{"date_start=" + today + " 00:00:00", "date_end=" + today + " 23:59:59", "error=0",
                                 "check="};
        // Posting for everyone sends uids=0; posting for a dealer puts the user ID of row 0 there.
        // The other parameters are the same in both requests.
        QCOMPARE(OwnParams(mass[0]), QStringList(common) << "uids=0");
        QCOMPARE(OwnParams(mass[1]), QStringList(common) << "uids=100000000000012");
        // Three confirmations but two results: the first message618 belongs to the cancelled run
        // and has no result after it, the other two are each followed by their count.
        QCOMPARE(env.Boxes(), (QStringList{"I:" + env.Lang("message618"), "I:" + env.Lang("message618"),
                                           "I:Проведено платежей: 2", "I:" + env.Lang("message618"),
                                           "I:Проведено платежей: 2"}));

        // Posting one payment in this mode goes to the subdealers' storage.
        s->miPayOne->trigger();
        QCOMPARE(env.Sent(QStringLiteral("sub_pay_storage")).size(), 1);
        QVERIFY(env.Sent(QStringLiteral("pay_storage")).isEmpty());
    }

    void errorPaymentsModeHasNoMassPosting()
    {
        Env env;
        auto s = env.Screen(false);
        QVERIFY(!s->miMass->isVisible());
        QVERIFY(!s->miMassGrid->isVisible());
        // The actions are triggered directly, past the hidden menus. Hiding alone would not prove
        // much, so neither a request nor even a confirmation box may follow.
        s->miPayAll->trigger();
        s->miPayDealer->trigger();
        QVERIFY(env.Sent(QStringLiteral("sub_pay_storage_all")).isEmpty());
        QVERIFY(env.Boxes().isEmpty());
        auto sub = env.Screen(true);
        QVERIFY(sub->miMass->isVisible() && sub->miMassGrid->isVisible());
    }

    void nothingBeforeAList()
    {
        Env env;
        // Constructed without Env::Screen, which would fetch the list.
        TfmAdmStorage s(nullptr, false);
        s.show();
        env.messages->shown.clear();
        // Long enough to pass the ten-character check, so it is the lack of a row that stops the
        // posting. That happens silently: the export's error is the only box at the end.
        s.mmFile->setPlainText(QStringLiteral("a long enough payment file"));
        s.miPayOne->trigger();
        QVERIFY(env.Sent(QStringLiteral("pay_storage")).isEmpty());
        s.miExport->trigger();
        QCOMPARE(env.Boxes(), QStringList{"E:Отсутствуют данные для выгрузки."});
    }

    // The chosen name gets ".xls" once, whether it had it or not.
    void exportNamesTheFileOnce()
    {
        Env env;
        auto s = env.Screen(false);
        QTemporaryDir dir;
        for (const QString& name : {QStringLiteral("storage"), QStringLiteral("storage2.xls")}) {
            env.messages->files.enqueue(dir.filePath(name));
            s->miExport->trigger();
        }
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("storage.xls"))).size() > 0);
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("storage2.xls"))).size() > 0);
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("storage2.xls.xls"))));
        QVERIFY(env.Boxes().isEmpty());
        Shot(*s, QStringLiteral("storage.png"));
    }

    // The demo's user reaches the storage and the manual processing lists, both with rows and without a box.
    void demoListsRows()
    {
        testsupport::DemoSession demo;
        QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
        QString reason;
        QVERIFY2(demo.LogIn(reason), qPrintable(reason));
        // The same number that openerTakesTheMode expects as the command of the menu entry for
        // erroneous payments.
        QVERIFY(demo.f.api->UserKey->HasAccess(51211));
        for (bool sub : {false, true}) {
            TfmAdmStorage storage(nullptr, sub);
            storage.show();
            QVERIFY(storage.Refresh());
            QVERIFY(storage.DataSet()->RecordCount() > 0);
            // No row is chosen here, so the memo has to be filled by the loading itself, with the
            // brackets already turned into tags.
            QVERIFY(storage.mmFile->toPlainText().startsWith(u'<'));
        }
        TfmOpSelfOperation self(nullptr);
        self.show();
        QVERIFY(self.Refresh());
        QVERIFY(self.DataSet()->RecordCount() > 0);
        QVERIFY(self.cbPayform->count() > 1);
        QStringList texts;
        // The texts are gathered first so that a failure names the boxes instead of only counting
        // them.
        for (const auto& m : demo.messages->shown)
            texts << m.text;
        QVERIFY2(texts.isEmpty(), qPrintable(texts.join(u'|')));
    }

    void openerTakesTheMode()
    {
        Session s;
        // The screens are created below but not refreshed, so the dictionary is the only answer
        // registered.
        s.f.server->onCommandFixture(QStringLiteral("getlist_point"),
                                     QStringLiteral("standin/dictionaries/getlist_point.xml"));
        RegisterOperationsOpeners();
        QVERIFY(Openers().HasScreen(QStringLiteral("TfmAdmStorage")));
        int found = 0;
        for (const TMainEntry& e : MainEntries()) {
            if (e.Opener != QLatin1String("TfmAdmStorage"))
                continue;
            // Declared before the screen so that it is destroyed after it. A child widget deleted
            // first leaves its parent's list, and the sheet then does not delete it a second time.
            QWidget sheet;
            std::unique_ptr<TChildForm> screen(Openers().Screen(e.Opener)(&sheet, &sheet, e.Args));
            auto* storage = qobject_cast<TfmAdmStorage*>(screen.get());
            QVERIFY(storage);
            // An entry without FSub yields an invalid QVariant, which toBool() turns into false,
            // so a missing argument means the erroneous payments mode.
            QCOMPARE(storage->Sub(), e.Args.value(QStringLiteral("FSub")).toBool());
            if (e.Caption == QStringLiteral("Ошибочные платежи с банкоматов/терминалов")) {
                QCOMPARE(e.Command, 51211);
                QVERIFY(!storage->Sub());
            }
            ++found;
        }
        // Guards against a loop that matched nothing and so checked nothing; at least two entries
        // have to lead to this form.
        QVERIFY(found >= 2);
    }
};

BREVANTO_QTEST(TestAdmStorage)

} // namespace tst_AdmStorage

#include "tst_AdmStorage.moc"

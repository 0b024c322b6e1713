// The one-command and editor dialog patterns against the stand-in server: what closes a dialog, what keeps
// it open with its input, and which box tells the user.
#include "core/Abort.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/dialogs/EditorDialog.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "tests/support/ServiceFixture.h"

#include <QLineEdit>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_OneCommandDialog {

using namespace standin;
using testsupport::ServiceFixture;

namespace {

// A dialog with one field whose confirming button sends "test_set" with the field's text.
class TTestDialog : public TOneCommandDialog
{
public:
    TTestDialog()
    {
        edit = new QLineEdit(QStringLiteral("typed value"), this);
    }
    // The parameters are built anew on each call, so a second press sends the text the field holds
    // at that moment. The lambda passed to SendAndClose counts successes; the tests expect it to
    // run once when the dialog closes and not at all when it stays open.
    bool Send()
    {
        IHybridArrayPtr params = CreateHybridArray();
        params->SetItems(QStringLiteral("value"), edit->text());
        return SendAndClose({QStringLiteral("Проверка"), QStringLiteral("test_set"), QStringLiteral("semtra/admin.py"),
                             params},
                            [this](const IResultCMDPtr&) { ++successes; });
    }
    QLineEdit* edit = nullptr;
    int successes = 0;
};

// The inherited constructors let a test pass the operation type straight to the base. Send goes
// through Save without parameters, so only the answer decides whether the editor closes.
class TTestEditor : public TEditorDialog
{
public:
    using TEditorDialog::TEditorDialog;
    bool Send()
    {
        return Save({QStringLiteral("Сохранение"), QStringLiteral("test_save"), QStringLiteral("semtra/admin.py")});
    }
};

} // namespace

class TestOneCommandDialog : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A new recorder for each test function and data row starts the list of shown boxes at
        // zero, which the exact size checks below depend on.
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    // Qt Test runs this after a failed test too, so a recorder does not stay installed for the
    // next class in the same program.
    void cleanup() { ui::setMessageService(nullptr); }

    void outcomes_data()
    {
        QTest::addColumn<int>("kind");   // 0 answer, 1 HTTP 500, 2 malformed body
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("resultText");
        QTest::addColumn<QString>("statusText");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("shownText");
        QTest::addColumn<int>("shownKind");

        const int info = int(ui::MessageKind::Information), error = int(ui::MessageKind::Error);
        // Success needs status 2 and result 0 together. The next row has status 2 but result 17,
        // so the dialog stays open and the result text becomes the error.
        QTest::newRow("success") << 0 << 2 << 0 << "Готово" << "Команда выполнена" << true << "Готово" << info;
        QTest::newRow("refused result") << 0 << 2 << 17 << "Недостаточно прав" << "Команда выполнена" << false
                                        << "Недостаточно прав" << error;
        // Result 0 with a wrong status is no success, and its "success" result text must not be shown as the reason.
        QTest::newRow("wrong status") << 0 << 1 << 0 << "Операция успешно завершена." << "Команда не выполнена"
                                      << false << "Команда не выполнена" << error;
        // Status 3 fails the command although the result is 0. The status text would normally be
        // the reason, but it is empty here, so the result text is shown instead.
        QTest::newRow("wrong status, no status text")
            << 0 << 3 << 0 << "Отказ" << "" << false << "Отказ" << error;
        // An empty shownText does not mean an empty box: for the two transport failures the test
        // accepts any wording, as long as it is not blank.
        QTest::newRow("http failure") << 1 << 0 << 0 << "" << "" << false << "" << error;
        QTest::newRow("malformed answer") << 2 << 0 << 0 << "" << "" << false << "" << error;
    }

    void outcomes()
    {
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(int, result);
        QFETCH(QString, resultText);
        QFETCH(QString, statusText);
        QFETCH(bool, closes);
        QFETCH(QString, shownText);
        QFETCH(int, shownKind);

        ServiceFixture f;
        // Commands need the session this opens; withoutSession shows the same press failing when
        // it is left out.
        f.LogIn();
        if (kind == 0) {
            // The handler copies the fetched columns and turns them into the answer, so one test
            // body serves every row of kind 0. The other kinds script a broken reply instead,
            // which carries no answer to fill in.
            f.server->onCommand(QStringLiteral("test_set"), [=](const RecordedRequest&) {
                Answer a;
                a.status = status;
                a.result = result;
                a.resultText = resultText;
                a.statusText = statusText;
                return a;
            });
        } else {
            f.server->script(QStringLiteral("test_set"), {kind == 1 ? Step::http(500) : Step::malformedXml()});
        }

        TTestDialog dialog;
        dialog.show();
        QCOMPARE(dialog.Send(), closes);
        QCOMPARE(dialog.successes, closes ? 1 : 0);
        QCOMPARE(dialog.isVisible(), !closes);
        // A QDialog that was never finished also reports Rejected, so this line alone cannot tell
        // an open dialog from a cancelled one. The visibility check before it makes that
        // distinction.
        QCOMPARE(dialog.result(), closes ? int(QDialog::Accepted) : int(QDialog::Rejected));
        // The input has to survive every outcome, because after a refusal the user corrects it and
        // presses again.
        QCOMPARE(dialog.edit->text(), QStringLiteral("typed value"));
        QCOMPARE(f.server->requests().last().param(QStringLiteral("value")), QStringLiteral("typed value"));

        // Each outcome shows exactly one box, success included; a second one would mean that two
        // layers reported the same result.
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(int(m_messages->shown.first().kind), shownKind);
        if (!shownText.isEmpty())
            QCOMPARE(m_messages->shown.first().text, shownText);
        else
            QVERIFY(!m_messages->shown.first().text.trimmed().isEmpty());
        // The parsed answer is kept for refusals as well as successes, so a caller can look at it
        // after the dialog stayed open. The broken replies are not checked for one.
        if (kind == 0)
            QVERIFY(dialog.LastAnswer());
    }

    void refusedThenAccepted()
    {
        // The dialog stays usable after a refusal: the next press sends again and closes on success.
        ServiceFixture f;
        f.LogIn();
        f.server->script(QStringLiteral("test_set"), {Step::retryCode(5)});   // 5 is no retry code: a refusal
        TTestDialog dialog;
        dialog.show();
        QVERIFY(!dialog.Send());
        QVERIFY(dialog.isVisible());
        dialog.edit->setText(QStringLiteral("second"));
        QVERIFY(dialog.Send());
        QVERIFY(!dialog.isVisible());
        // The last request must carry the corrected text, which proves that the second press read
        // the field again and did not resend the first parameters.
        QCOMPARE(f.server->requests().last().param(QStringLiteral("value")), QStringLiteral("second"));
        QCOMPARE(dialog.successes, 1);
    }

    void withoutSession()
    {
        // No session channel: a clear error, nothing closes.
        ServiceFixture f;
        TTestDialog dialog;
        dialog.show();
        QVERIFY(!dialog.Send());
        QVERIFY(dialog.isVisible());
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->shown.first().kind, ui::MessageKind::Error);
    }

    void reportSwitches()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommand(QStringLiteral("test_set"), [](const RecordedRequest& r) {
            return r.param(QStringLiteral("value")) == QLatin1String("bad") ? Answer::refusal(3, QStringLiteral("Нет"))
                                                                            : Answer::success();
        });
        // With both switches off no box appears for either outcome, so the caller learns the
        // result only from the return value, the error text and the answer.
        TOneCommandReport quiet;
        quiet.InfoOnSuccess = false;
        quiet.ErrorOnFailure = false;
        for (const QString& value : {QStringLiteral("good"), QStringLiteral("bad")}) {
            IHybridArrayPtr params = CreateHybridArray();
            params->SetItems(QStringLiteral("value"), value);
            QString err;
            IResultCMDPtr answer;
            const bool ok = SendOneCommand({QStringLiteral("t"), QStringLiteral("test_set"),
                                            QStringLiteral("semtra/admin.py"), params},
                                           &answer, &err, quiet);
            QCOMPARE(ok, value == QLatin1String("good"));
            // The error text stays empty on success and takes the server's result text on refusal:
            // "bad" is refused with code 3 and leaves "Нет" here.
            QCOMPARE(err, ok ? QString() : QStringLiteral("Нет"));
            // The answer is handed back in both cases, so a refusal can still be examined by its
            // codes.
            QVERIFY(answer);
        }
        QVERIFY(m_messages->shown.isEmpty());
    }

    void guardedAction()
    {
        // Abort means a silent stop, so GuardedAction absorbs it without a box. Any other standard
        // exception, like the runtime_error below, is absorbed too but shown as an error with its
        // own text. If either escaped, the test would not reach its checks.
        GuardedAction([] { Abort(); });
        QVERIFY(m_messages->shown.isEmpty());
        GuardedAction([] { throw std::runtime_error("Код не реализован"); });
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->shown.first().kind, ui::MessageKind::Error);
        QCOMPARE(m_messages->lastText(), QStringLiteral("Код не реализован"));
    }

    void editorSavesOnlyOnSuccess()
    {
        ServiceFixture f;
        f.LogIn();
        // The first Send is refused with result 9 and the second falls past the script to a
        // success. Saved must follow that: false while the editor stays open after the refusal,
        // true once it has closed, so that callers can use it to decide whether anything changed.
        f.server->script(QStringLiteral("test_save"), {Step::retryCode(9, QStringLiteral("Форма не найдена"))});
        TTestEditor editor(otClone);
        QCOMPARE(editor.OperationType(), otClone);
        editor.show();
        QVERIFY(!editor.Send());
        QVERIFY(!editor.Saved());
        QVERIFY(editor.isVisible());
        QCOMPARE(m_messages->lastText(), QStringLiteral("Форма не найдена"));
        QVERIFY(editor.Send());
        QVERIFY(editor.Saved());
        QVERIFY(!editor.isVisible());
    }

private:
    std::shared_ptr<ui::RecordingMessageService> m_messages;
};

BREVANTO_QTEST(TestOneCommandDialog)

} // namespace tst_OneCommandDialog

#include "tst_OneCommandDialog.moc"

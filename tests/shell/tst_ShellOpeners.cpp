// The shell's own openers: the registration wizard after a login and the dictionary refreshes.
#include "core/dictionaries/LocalData.h"
#include "core/service/dmApi.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/Openers.h"
#include "shell/ShellOpeners.h"
#include "shell/lists/ChildForm.h"
#include "shell/mainwindow/MainEntries.h"
#include "shell/mainwindow/MainForm.h"
#include "tests/support/ServiceFixture.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <stdexcept>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_ShellOpeners {

class TestShellOpeners : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // The registry is shared by the whole process, so it is emptied first; otherwise openers
        // left by an earlier test could answer here.
        Openers().Clear();
        RegisterShellOpeners();
    }
    void cleanup() { Openers().Clear(); }

    void wizardReturnsToItsStartWhenAStepIsCancelled()
    {
        testsupport::ServiceFixture f;
        // Declared after the fixture, so the window is destroyed first, while the fixture that its
        // Authorize hook captures still exists.
        TfmMain window;
        // The wizard follows a login: its steps open what the user's key grants (here no dealer's right).
        window.Authorize = [&f](QString&) {
            f.LogIn();
            f.api->UserKey->SetAccessComands({});
            return true;
        };
        window.mMnInputClick();
        QVERIFY(window.LoggedIn());
        QStringList steps;
        // One choice is used up each time the wizard opens: 22 leads to the dealer step and 24 to
        // the provider step. The list has no third value, so the flow may open the wizard only
        // twice.
        QList<int> choices{22, 24};
        Openers().RegisterDialog(QStringLiteral("TfmWizardReg"), [&](QWidget*, const TOpenArgs&) {
            steps << QStringLiteral("wizard");
            fmMain->SetNextWizard(choices.takeFirst());
            return true;
        });
        Openers().RegisterDialog(QStringLiteral("TfmRegDealer"), [&](QWidget*, const TOpenArgs& args) {
            steps << QStringLiteral("dealer %1").arg(args.value(QStringLiteral("CodeGroup")).toInt());
            return true;
        });
        // Returning false plays the cancelled step. This is what must send the flow back to the
        // wizard, where the second choice is taken.
        Openers().RegisterDialog(QStringLiteral("TfmDlgDoIt"), [&](QWidget*, const TOpenArgs& args) {
            steps << QStringLiteral("howto %1").arg(args.value(QStringLiteral("DlgType")).toInt());
            return false;
        });
        Openers().RegisterDialog(QStringLiteral("TfmRegProvider"), [&](QWidget*, const TOpenArgs& args) {
            steps << QStringLiteral("provider %1").arg(args.value(QStringLiteral("NewProvider")).toBool());
            return true;
        });

        // With 0 as the next step the opener reports false and no dialog is opened.
        window.SetNextWizard(0);
        QVERIFY(!RunDialog(QStringLiteral("ShowWizardReg"), {}, &window));
        QVERIFY(steps.isEmpty());

        // Starting at 10, the wizard picks 22, the dealer step is accepted and the howto is
        // cancelled. The wizard then opens again and picks 24, and the provider step ends the run.
        // The true flag of NewProvider prints as 1, hence "provider 1".
        window.SetNextWizard(10);
        QVERIFY(RunDialog(QStringLiteral("ShowWizardReg"), {}, &window));
        QCOMPARE(steps, QStringList({QStringLiteral("wizard"), QStringLiteral("dealer 313"), QStringLiteral("howto 2"),
                                     QStringLiteral("wizard"), QStringLiteral("provider 1")}));
    }

    void providerStepOpensTheFormsListAndANewForm()
    {
        testsupport::ServiceFixture f;
        TfmMain window;
        window.Authorize = [&f](QString&) {
            f.LogIn();
            // This login keeps command 11821, where the test above empties the list. The steps
            // after the registration are expected with this grant.
            dmApi->UserKey->SetAccessComands({11821});
            return true;
        };
        window.mMnInputClick();
        QVERIFY(window.LoggedIn());
        QStringList steps;
        Openers().RegisterDialog(QStringLiteral("TfmWizardReg"), [&](QWidget*, const TOpenArgs&) {
            steps << QStringLiteral("wizard");
            fmMain->SetNextWizard(24);
            return true;
        });
        // Captured by reference, so changing it later turns the same registered dialog from
        // cancelled to accepted without registering it again.
        bool registered = false;
        Openers().RegisterDialog(QStringLiteral("TfmRegProvider"), [&](QWidget*, const TOpenArgs&) {
            steps << QStringLiteral("provider");
            return registered;
        });
        Openers().RegisterScreen(QStringLiteral("TfmMnTransactList"), [&](QWidget* owner, QWidget* sheet, const TOpenArgs&) {
            steps << QStringLiteral("forms list");
            return new TChildForm(owner, sheet);
        });
        Openers().RegisterDialog(QStringLiteral("TfmMnTransactAdd"), [&](QWidget*, const TOpenArgs&) {
            steps << QStringLiteral("new form");
            return true;
        });

        // A cancelled registration opens nothing and does not come back to the wizard.
        window.SetNextWizard(10);
        // The opener still reports true here, although the provider dialog returned false: the
        // result does not tell whether the registration was completed.
        QVERIFY(RunDialog(QStringLiteral("ShowWizardReg"), {}, &window));
        QCOMPARE(steps, QStringList({QStringLiteral("wizard"), QStringLiteral("provider")}));
        QVERIFY(!window.Screen(QStringLiteral("TfmMnTransactList")));

        // Cleared so that the next comparison covers the second run only.
        steps.clear();
        registered = true;
        window.SetNextWizard(10);
        QVERIFY(RunDialog(QStringLiteral("ShowWizardReg"), {}, &window));
        QCOMPARE(steps, QStringList({QStringLiteral("wizard"), QStringLiteral("provider"), QStringLiteral("forms list"),
                                     QStringLiteral("new form")}));
        // The screen must stay open in the main window under its name after the new form's dialog
        // has returned.
        QVERIFY(window.Screen(QStringLiteral("TfmMnTransactList")));
        // The choice stored by the wizard dialog is still there after a complete run; the opener
        // does not reset it.
        QCOMPARE(window.NextWizard(), 24);
    }

    void everyEntryTheWizardOpensExists()
    {
        // The wizard reaches the main window's entries by their keys: a key that names none opens nothing.
        QFile source(QStringLiteral(BREVANTO_SOURCE_DIR "/shell/ShellOpeners.cpp"));
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(source.readAll());
        // Finds only keys written as a literal directly inside the Trigger call. A key passed
        // through a variable or built at run time is not checked by this test.
        static const QRegularExpression trigger(QStringLiteral("Trigger\\(QStringLiteral\\(\"([^\"]+)\"\\)\\)"));
        int found = 0;
        for (auto m = trigger.globalMatch(text); m.hasNext(); ++found) {
            const QString key = m.next().captured(1);
            QVERIFY2(FindMainEntry(key), qPrintable(key));
        }
        // Without a lower bound the test would pass with nothing checked if the source came to
        // write its calls in another form and the pattern stopped matching.
        QVERIFY(found >= 5);
    }

    void wizardWaitsForItsSubsystem()
    {
        testsupport::ServiceFixture f;
        f.LogIn();
        auto messages = std::make_shared<ui::RecordingMessageService>();
        // The message service is global, so the recorder is put in before the window is made and
        // taken out again afterwards. The local pointer keeps the recorded messages readable after
        // that.
        ui::setMessageService(messages);
        TfmMain window;
        window.SetNextWizard(10);
        QVERIFY(!RunDialog(QStringLiteral("ShowWizardReg"), {}, &window));
        ui::setMessageService(nullptr);
        QVERIFY2(messages->shown.isEmpty(), "no box after each login while the wizard is not there");
    }

    void dictionaryRefreshWritesTheAnswerOrThrowsItsReason()
    {
        testsupport::ServiceFixture f;
        f.LogIn();
        f.server->onCommandFixture(QStringLiteral("getlist_countries"),
                                   QStringLiteral("standin/dictionaries/getlist_countries.xml"));
        QVERIFY(RunDialog(QStringLiteral("UpdateCountries"), {}));
        QVERIFY(QFile::exists(TLocalData::CountriesFile()));
        QCOMPARE(f.server->requests().last().cmd(), QStringLiteral("getlist_countries"));

        // The server refuses with code 3 and a text. That text must arrive unchanged as the
        // exception's message, in UTF-8, which is why it is decoded before the comparison.
        f.server->script(QStringLiteral("getlist_regions"), {standin::Step::retryCode(3, QStringLiteral("Отказано"))});
        try {
            RunDialog(QStringLiteral("UpdateRegions"), {});
            // Reached only when the refused refresh returns normally instead of throwing.
            QFAIL("a refused refresh throws");
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Отказано"));
        }
    }
};

BREVANTO_QTEST(TestShellOpeners)

} // namespace tst_ShellOpeners

#include "tst_ShellOpeners.moc"

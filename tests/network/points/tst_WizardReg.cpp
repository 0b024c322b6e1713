// The registration wizard after a login, with its own dialogs: the four choices, the dealer check by the
// user's key, declined steps that lead back to the wizard, and the information dialog's texts.
#include "core/local/UserKey.h"
#include "core/service/dmApi.h"
#include "network/points/WizardReg.h"
#include "network/points/WizardRegOpeners.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/ModalRunner.h"
#include "shell/Openers.h"
#include "shell/ShellOpeners.h"
#include "shell/mainwindow/MainForm.h"
#include "tests/shell/WhenModal.h"
#include "tests/support/ServiceFixture.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_WizardReg {

using testsupport::ServiceFixture;

namespace {

using TAct = std::function<int(QDialog&)>;

// Presses the named button of the dialog the runner is given and returns its result.
TAct Press(const char* button)
{
    // Captures the pointer, not the text, so the string has to outlive the script that holds this
    // act. Literals do; decliningAStepShowsTheWizardAgain keeps its QByteArray in a local for the
    // same reason.
    return [button](QDialog& d) {
        auto* b = d.findChild<QPushButton*>(QLatin1String(button));
        if (!b)
            return -1;
        // click() runs the connected slots before it returns, so result() already holds the
        // outcome although the dialog never enters its own event loop.
        b->click();
        return d.result();
    };
}
TAct Close()
{
    // Answers for a dialog dismissed without a choice; the dialog itself is not touched.
    return [](QDialog&) { return int(QDialog::Rejected); };
}

} // namespace

class TestWizardReg : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceFixture> f;
    std::unique_ptr<TfmMain> window;
    std::shared_ptr<ui::RecordingMessageService> messages;
    // Class names in the order the dialogs were asked for. TfmDlgDoIt gets its type appended, so
    // the terminals' information reads "TfmDlgDoIt 1".
    QStringList met;
    // Used up from the front, one act for each dialog that reaches the modal runner. Names
    // registered through Other() show no dialog and take no act.
    QList<TAct> acts;

    // Runs the wizard with the dialogs answering as `script` says; the other subsystems' dialogs are recorded.
    bool Run(QList<TAct> script)
    {
        acts = std::move(script);
        met.clear();
        SetModalRunner([this](QDialog& d) {
            met << QString::fromLatin1(d.metaObject()->className())
                       + (qobject_cast<TfmDlgDoIt*>(&d)
                              ? QStringLiteral(" %1").arg(static_cast<TfmDlgDoIt&>(d).DlgType())
                              : QString());
            // A script that has run out answers Rejected, so an unexpected extra dialog is
            // declined and still shows up in `met`.
            return acts.isEmpty() ? int(QDialog::Rejected) : acts.takeFirst()(d);
        });
        const bool done = RunDialog(QStringLiteral("ShowWizardReg"), {}, window.get());
        // Drops the lambda that holds `this`, so no dialog opened outside Run is answered from an
        // old script.
        SetModalRunner({});
        return done;
    }
    void Other(const char* name)
    {
        const QString n = QLatin1String(name);
        // The opener outlives this call and therefore holds its own copy of the name. Returning
        // true reports the step as carried out.
        Openers().RegisterDialog(n, [this, n](QWidget*, const TOpenArgs&) {
            met << n;
            return true;
        });
    }

private slots:
    // QtTest calls this before each test function and each data row, so no step number, key or
    // registered opener carries over. The registry is emptied first, then filled with the real
    // openers and the two recorded ones.
    void init()
    {
        f = std::make_unique<ServiceFixture>();
        f->LogIn();
        messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
        Openers().Clear();
        RegisterShellOpeners();
        RegisterWizardRegOpeners();
        for (const char* name : {"TfmRegDealer", "TfmRegProvider"})
            Other(name);
        window = std::make_unique<TfmMain>();
        // The wizard follows a login: its steps open what the user's key grants.
        window->Authorize = [](QString&) { return true; };
        // Must follow the replacement of Authorize, which lets the login through at once.
        window->mMnInputClick();
    }
    void cleanup()
    {
        // The window goes first, while the openers, the message service and the fixture it was
        // built on still exist.
        window.reset();
        Openers().Clear();
        ui::setMessageService(nullptr);
        f.reset();
    }

    void eachButtonSetsItsStepAndClosesWithOk_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("step");
        QTest::newRow("terminals") << "btnTerminals" << 21;
        QTest::newRow("points") << "btnPoints" << 22;
        QTest::newRow("user and point") << "btnUserPoint" << 23;
        QTest::newRow("provider") << "btnProvider" << 24;
    }
    void eachButtonSetsItsStepAndClosesWithOk()
    {
        QFETCH(QString, button);
        QFETCH(int, step);
        // Starts from 10, a value no button sets, so the 21 to 24 compared below can only come
        // from the click.
        window->SetNextWizard(10);
        TfmWizardReg wizard(window.get());
        wizard.findChild<QPushButton*>(button)->click();
        QCOMPARE(wizard.result(), int(QDialog::Accepted));
        QCOMPARE(window->NextWizard(), step);
    }

    void dealerKeyGoesStraightToTheInformation()
    {
        // 11421 among the key's access numbers is what lets the wizard skip TfmRegDealer; the
        // second half of the test takes it away again.
        f->api->UserKey->SetAccessComands({11421});
        window->SetNextWizard(10);
        QVERIFY(Run({Press("btnTerminals"), Press("btnOk")}));
        QCOMPARE(met, (QStringList{"TfmWizardReg", "TfmDlgDoIt 1"}));

        // Without the number the dealer registration comes first.
        f->api->UserKey->SetAccessComands({});
        // The first run's choice moved the step off 10, so it is set back before the wizard runs
        // again.
        window->SetNextWizard(10);
        // Two acts for three names in `met`: TfmRegDealer is answered by its recorded opener, so
        // "btnOk" is still there for the information dialog.
        QVERIFY(Run({Press("btnPoints"), Press("btnOk")}));
        QCOMPARE(met, (QStringList{"TfmWizardReg", "TfmRegDealer", "TfmDlgDoIt 2"}));
    }

    void decliningAStepShowsTheWizardAgain_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("type");
        QTest::newRow("terminals") << "btnTerminals" << 1;
        QTest::newRow("points") << "btnPoints" << 2;
    }
    void decliningAStepShowsTheWizardAgain()
    {
        QFETCH(QString, button);
        QFETCH(int, type);
        f->api->UserKey->SetAccessComands({11421});
        window->SetNextWizard(10);
        const QByteArray name = button.toLatin1();
        // Three acts for one round trip: choose a step, decline its information, then close the
        // wizard that comes back. Only that last refusal ends the run, with false.
        QVERIFY(!Run({Press(name.constData()), Press("btnClose"), Close()}));
        QCOMPARE(met, (QStringList{"TfmWizardReg", QStringLiteral("TfmDlgDoIt %1").arg(type), "TfmWizardReg"}));
        // Closed without a choice: armed for the next login.
        QCOMPARE(window->NextWizard(), 10);
        QVERIFY(messages->shown.isEmpty());
    }

    void providerStepShowsNoInformation()
    {
        f->api->UserKey->SetAccessComands({});
        window->SetNextWizard(10);
        // The key has no access numbers here, yet no dealer registration comes first: the provider
        // road skips both that check and the information dialog.
        QVERIFY(Run({Press("btnProvider")}));
        QCOMPARE(met, (QStringList{"TfmWizardReg", "TfmRegProvider"}));
        QCOMPARE(window->NextWizard(), 24);
    }

    void informationShowsTheTextOfItsType()
    {
        TfmDlgDoIt terminal(1);
        // A child's isVisible() is false until its window is shown, so without show() the positive
        // checks would fail and the negated ones would prove nothing.
        terminal.show();
        QVERIFY(terminal.findChild<QLabel*>("lblTerminal")->isVisible());
        QVERIFY(!terminal.findChild<QLabel*>("lblPoint")->isVisible());
        QVERIFY(terminal.findChild<QLabel*>("lblTerminal")->text().startsWith(
            "Для регистрации терминала зайдите в меню \"Регистрация\" - \"Терминалы оплаты\" , далее нажмите кнопку "
            "\"Регистрация\". \n\nТакже"));
        QVERIFY(terminal.btnOk->isDefault());
        TfmDlgDoIt point(2);
        point.show();
        QVERIFY(point.findChild<QLabel*>("lblPoint")->isVisible());
        QVERIFY(!point.findChild<QLabel*>("lblTerminal")->isVisible());
        QVERIFY(point.findChild<QLabel*>("lblPoint")->text().contains("\"Точки по приему платежей\""));
        Screenshot(&point, QStringLiteral("dlgdoit"));
        TfmWizardReg wizard;
        Screenshot(&wizard, QStringLiteral("wizard"));
    }
};

BREVANTO_QTEST(TestWizardReg)

} // namespace tst_WizardReg

#include "tst_WizardReg.moc"

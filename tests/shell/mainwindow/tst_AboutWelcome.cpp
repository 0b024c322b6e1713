// The about box, the welcome window and the what's-new window.
#include "core/local/ConfigKRV.h"
#include "core/service/dmApi.h"
#include "platform/IniFile.h"
#include "shell/Openers.h"
#include "shell/ShellOpeners.h"
#include "shell/Version.h"
#include "shell/mainwindow/About.h"
#include "shell/mainwindow/MainForm.h"
#include "shell/mainwindow/Welcome.h"
#include "shell/mainwindow/WhatNew.h"
#include "tests/shell/DialogScript.h"
#include "tests/support/ServiceFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_AboutWelcome {

using testsupport::ServiceFixture;

// Each test creates a ServiceFixture before any window, as the windows draw their texts and
// settings from the service object. Widgets are looked up by object name, and findChild returns
// null for an unknown name, so renaming a widget means changing these tests too.
class TestAboutWelcome : public QObject
{
    Q_OBJECT
private slots:
    void aboutShowsVersionAndAboutTextAndClosesOnAClick()
    {
        ServiceFixture f;
        // Set before PrepareShowing, after which the labels are read.
        f.api->SetAbout(QStringLiteral("г.Москва, Июль 2023г."));
        TfmAbout about;
        about.PrepareShowing();
        const QString version = about.findChild<QLabel*>(QStringLiteral("lblVersion"))->text();
        QVERIFY2(QRegularExpression(QStringLiteral("^Версия: \\d+\\.\\d+\\.\\d+\\.\\d+$")).match(version).hasMatch(),
                 qPrintable(version));
        QCOMPARE(version, ProgramVersionText());
        QCOMPARE(about.findChild<QLabel*>(QStringLiteral("lblRights"))->text(), QStringLiteral("г.Москва, Июль 2023г."));
        // exec() blocks until the dialog closes, so the click is scheduled beforehand and arrives
        // 50 ms later, inside the dialog's own event loop.
        QTimer::singleShot(50, [&] {
            QTest::mouseClick(about.findChild<QLabel*>(QStringLiteral("lblVersion")), Qt::LeftButton);
        });
        QCOMPARE(about.exec(), int(QDialog::Accepted));
    }

    void welcomeStoresItsCheckBoxAndTheChoice()
    {
        ServiceFixture f;
        // Starts as true, so that clearing the box is a real change to be stored.
        f.api->ConfigKRV->Main->SetShowWelcomeDialog(true);
        {
            TfmWelcome welcome;
            auto* show = welcome.findChild<QCheckBox*>(QStringLiteral("chkShow"));
            QVERIFY(show->isChecked());
            show->setChecked(false);
            welcome.findChild<QPushButton*>(QStringLiteral("btnWizard"))->click();
            QCOMPARE(welcome.result(), int(QDialog::Accepted));
            QCOMPARE(welcome.NextWizard(), 10);
        }
        // A second TConfigKRV reads the settings folder afresh, which shows that the choice was
        // saved and not just held in memory.
        QVERIFY(!TConfigKRV(f.api->PathSettings).Main->ShowWelcomeDialog());
        TfmWelcome again;
        QVERIFY(!again.findChild<QCheckBox*>(QStringLiteral("chkShow"))->isChecked());
        // The window isn't shown, so isVisible() would say nothing; isVisibleTo asks whether the
        // button would appear along with its window.
        QVERIFY(!again.findChild<QPushButton*>(QStringLiteral("btnAboutFeatures"))->isVisibleTo(&again));
        bool whatNew = false;
        again.OpenWhatNew = [&](QWidget*) { whatNew = true; };
        again.findChild<QPushButton*>(QStringLiteral("btnWhatNew"))->click();
        QVERIFY(whatNew);
        again.findChild<QPushButton*>(QStringLiteral("btnLogin"))->click();
        // The login button ends with a result of its own and leaves NextWizard at 0, where the
        // wizard button gives Accepted and 10.
        QCOMPARE(again.result(), int(TfmWelcome::ResultYes));
        QCOMPARE(again.NextWizard(), 0);
    }

    // "Мастер регистрации и настройки" opens the registration for the settings' host (before any login, the
    // first server of the list, which the login dialog would select), with the caption and heading the
    // language file gives; the login follows a completed registration.
    void welcomeRoadOpensTheRegistrationAsTheLoginDialogDoes()
    {
        ServiceFixture f;
        // The registry is shared by the whole program, so it is emptied here and again at the end,
        // to keep this test's openers from reaching others.
        Openers().Clear();
        RegisterShellOpeners();
        QString err;
        TIniFile ini(f.api->ConfigKRV->ConfigFileName);
        QVERIFY(ini.WriteString(QStringLiteral("Servers"), QStringLiteral("Server_01"),
                                QStringLiteral("first.example:8443;Первый"), err));
        QVERIFY(ini.WriteString(QStringLiteral("Servers"), QStringLiteral("Server_02"),
                                QStringLiteral("second.example:8443;Второй"), err));
        TfmMain window;
        int logins = 0;
        // Replaces the real login by a counter; returning false reports that nobody logged in.
        window.Authorize = [&](QString&) {
            ++logins;
            return false;
        };
        TOpenArgs opened;
        // Takes the place of the registration window and keeps the arguments it was opened with.
        // Returning true reports a completed registration, which is what makes the login follow.
        Openers().RegisterDialog(QStringLiteral("TfmRegSubdealer"), [&](QWidget*, const TOpenArgs& args) {
            opened = args;
            return true;
        });
        testsupport::DialogScript dialogs;
        const auto chooseWizard = [](QDialog& d) {
            d.findChild<QPushButton*>(QStringLiteral("btnWizard"))->click();
            return d.result();
        };

        // An empty host falls back to the first server of the list, first.example:8443; a host in
        // the settings wins over it, so the second pass expects second.example:8443.
        for (const QString& host : {QString(), QStringLiteral("second.example:8443")}) {
            f.api->ConfigKRV->Authorization->SetHost(host);
            // Emptied so that arguments left from the first pass can't satisfy the checks of the
            // second.
            opened.clear();
            // One scripted step serves one dialog, so each pass queues its own.
            dialogs.then(chooseWizard);
            QVERIFY(RunDialog(QStringLiteral("ShowWelcomeDialog"), {}, &window));
            QCOMPARE(opened.value(QStringLiteral("FRegServer")).toString(),
                     host.isEmpty() ? QStringLiteral("first.example:8443") : host);
            QCOMPARE(opened.value(QStringLiteral("Caption")).toString(),
                     f.api->LangMsg.GetMessage(QStringLiteral("reg_ulvenor_user")));
            QCOMPARE(opened.value(QStringLiteral("lblCaption")).toString(),
                     f.api->LangMsg.GetMessage(QStringLiteral("reg_user")));
            // If GetMessage handed back the key itself, the comparison above would still hold;
            // this demands a real text.
            QVERIFY(opened.value(QStringLiteral("Caption")).toString() != QStringLiteral("reg_ulvenor_user"));
        }
        // One login for each of the two passes.
        QCOMPARE(logins, 2);
        QCOMPARE(window.NextWizard(), 10);
        Openers().Clear();
    }

    void whatsNewLinkOpensTheSkinSettingsAndTheFrameFollowsTheItem()
    {
        ServiceFixture f;
        TfmWhatNew window;
        QVERIFY(window.Frame());
        bool opened = false;
        window.OpenSkinSettings = [&](QWidget*) { opened = true; };
        auto* link = window.Frame()->findChild<QLabel*>(QStringLiteral("lblSkinLink"));
        QVERIFY(link);
        // Emits the signal that a click on the link would send, so no mouse position is needed.
        emit link->linkActivated(QStringLiteral("#skin"));
        QVERIFY(opened);
        // Collapsing the item leaves no frame, and expanding it brings one back. `link` belongs to
        // the first frame, so it is used only before this point.
        window.SetItemExpanded(false);
        QVERIFY(!window.Frame());
        window.SetItemExpanded(true);
        QVERIFY(window.Frame());
    }
};

BREVANTO_QTEST(TestAboutWelcome)

} // namespace tst_AboutWelcome

#include "tst_AboutWelcome.moc"

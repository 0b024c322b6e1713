// The about box, the welcome window and the what's-new window.
#include "core/ConfigKRV.h"
#include "core/dmApi.h"
#include "shell/About.h"
#include "shell/Version.h"
#include "shell/Welcome.h"
#include "shell/WhatNew.h"
#include "tests/support/ServiceFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using testsupport::ServiceFixture;

// Works the windows through their named child controls, then checks the texts, the dialog results
// and what was written to the settings. The windows take no service argument, so each test makes
// its ServiceFixture first and then the window, which finds the service by itself. Callbacks such
// as OpenWhatNew are replaced by lambdas that raise a flag.
class TestAboutWelcome : public QObject
{
    Q_OBJECT
private slots:
    void aboutShowsVersionAndAboutTextAndClosesOnAClick()
    {
        ServiceFixture f;
        f.api->SetAbout(QStringLiteral("г.Москва, Июль 2023г."));
        TfmAbout about;
        about.PrepareShowing();
        const QString version = about.findChild<QLabel*>(QStringLiteral("lblVersion"))->text();
        QVERIFY2(QRegularExpression(QStringLiteral("^Версия: \\d+\\.\\d+\\.\\d+\\.\\d+$")).match(version).hasMatch(),
                 qPrintable(version));
        QCOMPARE(version, ProgramVersionText());
        QCOMPARE(about.findChild<QLabel*>(QStringLiteral("lblRights"))->text(), QStringLiteral("г.Москва, Июль 2023г."));
        // exec() blocks in its own event loop, so the click has to be scheduled beforehand;
        // without it the dialog would stay open and the test would hang.
        QTimer::singleShot(50, [&] {
            QTest::mouseClick(about.findChild<QLabel*>(QStringLiteral("lblVersion")), Qt::LeftButton);
        });
        QCOMPARE(about.exec(), int(QDialog::Accepted));
    }

    void welcomeStoresItsCheckBoxAndTheChoice()
    {
        ServiceFixture f;
        f.api->ConfigKRV->Main->SetShowWelcomeDialog(true);
        {
            // The inner scope destroys this window before the settings are read back and a second
            // window is made.
            TfmWelcome welcome;
            auto* show = welcome.findChild<QCheckBox*>(QStringLiteral("chkShow"));
            QVERIFY(show->isChecked());
            show->setChecked(false);
            welcome.findChild<QPushButton*>(QStringLiteral("btnWizard"))->click();
            QCOMPARE(welcome.result(), int(QDialog::Accepted));
            QCOMPARE(welcome.NextWizard(), 10);
        }
        // A new TConfigKRV over the same folder sees only what was stored, not what
        // f.api->ConfigKRV holds in memory.
        QVERIFY(!TConfigKRV(f.api->PathSettings).Main->ShowWelcomeDialog());
        TfmWelcome again;
        QVERIFY(!again.findChild<QCheckBox*>(QStringLiteral("chkShow"))->isChecked());
        // The window is never shown, so isVisible() would be false for any child; isVisibleTo()
        // tells whether the button itself is hidden.
        QVERIFY(!again.findChild<QPushButton*>(QStringLiteral("btnAboutFeatures"))->isVisibleTo(&again));
        bool whatNew = false;
        again.OpenWhatNew = [&](QWidget*) { whatNew = true; };
        again.findChild<QPushButton*>(QStringLiteral("btnWhatNew"))->click();
        QVERIFY(whatNew);
        // Login ends with ResultYes and wizard 0, where the wizard button gave Accepted and 10.
        again.findChild<QPushButton*>(QStringLiteral("btnLogin"))->click();
        QCOMPARE(again.result(), int(TfmWelcome::ResultYes));
        QCOMPARE(again.NextWizard(), 0);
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
        // Emitting the signal stands in for a mouse click, which would have to hit the link's
        // text.
        emit link->linkActivated(QStringLiteral("#skin"));
        QVERIFY(opened);
        // Frame() is null while the item is collapsed, so link, found in the earlier frame, must
        // not be used from here on.
        window.SetItemExpanded(false);
        QVERIFY(!window.Frame());
        window.SetItemExpanded(true);
        QVERIFY(window.Frame());
    }
};

QTEST_MAIN(TestAboutWelcome)
#include "tst_AboutWelcome.moc"

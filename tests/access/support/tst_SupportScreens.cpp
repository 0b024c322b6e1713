// The support desk's screens as a user meets them, filled from the stand-in: with BREVANTO_SHOTS set (a run under
// a real display) each is saved as /tmp/shot-<name>.png; without it they are only built and shown offscreen.
#include "access/AccessOpeners.h"
#include "access/support/AdminSupportMsg.h"
#include "access/support/AdminSupportTopics.h"
#include "access/support/MassReg.h"
#include "access/support/PassportChecks.h"
#include "core/local/ConfigKRV.h"
#include "core/local/UserKey.h"
#include "platform/MemTable.h"
#include "shell/Openers.h"
#include "shell/dialogs/AdmPassportCheck.h"
#include "shell/mainwindow/MainForm.h"
#include "tests/access/support/SupportTesting.h"
#include "tests/shell/WhenModal.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QScreen>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_SupportScreens {

using namespace supporttest;

namespace {

// Builds each support screen on a Session, brings it up at a fixed size, checks that its data
// arrived and takes a picture. ShowAt comes first and ScreenShot follows the checks, so a picture
// shows a filled screen. Some screens have their rows as soon as they are shown; others fill from
// background work and are waited for with the event loop running. The main-form test also uses the
// shared opener registry, which it empties before and after itself.
void ScreenShot(const QString& name)
{
    // Only the presence of the variable counts, so an empty value turns the pictures on too.
    // Without it the wait below is skipped as well.
    if (!qEnvironmentVariableIsSet("BREVANTO_SHOTS"))
        return;
    QApplication::processEvents();
    // The grab takes what is on the display, not what the widget would paint, so the window system
    // gets time to draw.
    QTest::qWait(200);
    QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral("/tmp/shot-") + name + QStringLiteral(".png"));
}

template <class W>
void ShowAt(W& w, int width, int height)
{
    // Size and place are set before show(), so the window first appears in its final geometry, in
    // the corner of the screen that ScreenShot grabs whole.
    w.resize(width, height);
    w.move(0, 0);
    w.show();
    QApplication::processEvents();
}

} // namespace

class TestSupportScreens : public QObject
{
    Q_OBJECT

private slots:
    void topicsList()
    {
        Session t;
        TfmAdminSupportTopics s(nullptr);
        ShowAt(s, 1400, 560);
        // Nothing is loaded or waited for explicitly: the rows must be in the data set by the time
        // ShowAt returns.
        QCOMPARE(s.DataSet()->RecordCount(), 8);
        ScreenShot(QStringLiteral("support-topics"));
    }

    void correspondenceWithAttachmentsAndSidePanel()
    {
        Session t;
        TfmAdminSupportMsg1 d(QStringLiteral("000000000000042"), QStringLiteral("101"),
                              QStringLiteral("Щукина Ёлка Эдуардовна"), QStringLiteral("2024-01-15 10:00:00"),
                              QStringLiteral("Не проходит платеж"));
        d.LoadAvatar();
        d.StartLoaders();
        ShowAt(d, 1000, 680);
        d.GetData();
        // The side panel's lists fill while the event loop turns. qWaitFor keeps it turning for up
        // to 10 seconds and stops as soon as both lists have a row.
        QVERIFY(QTest::qWaitFor([&] { return d.lbZenks->count() > 0 && d.lbPassports->count() > 0; }, 10000));
        QCOMPARE(d.MessagePanels().size(), 3);
        ScreenShot(QStringLiteral("support-correspondence"));
    }

    void eventsTabWithNewsAndIndicators()
    {
        Session t;
        Openers().Clear();
        RegisterAccessOpeners();
        TfmMain w;
        // Replaces the login: it sets the user's commands, marks the session authorized and
        // returns the server's name. It holds t by reference, so t has to outlive w, as the order
        // of declaration ensures.
        w.Authorize = [&](QString& server) {
            t.f.api->UserKey->SetAccessComands({32311, 48152, 94499, 11254, 89021});
            t.f.api->ConfigKRV->Authorization->SetIsAuth(true);
            server = QStringLiteral("Стенд");
            return true;
        };
        ShowAt(w, 1280, 720);
        w.mMnInputClick();
        // A count of zero threads would also hold before the first one starts, so the button and
        // the picture are checked with it. isHidden() looks at the widget's own state and not at
        // whether its parents are on screen.
        const bool ok = QTest::qWaitFor([&] { return TThreadMessageOperation::Running() == 0 && w.btnShowInformator->isEnabled()
                                             && !w.FGifMessages->isHidden(); },
                                10000);
        QVERIFY(ok);
        ScreenShot(QStringLiteral("support-events"));
        // Notifications that arrive while another tab is in front turn "События" white.
        w.pgCtrlMain->setCurrentWidget(w.Sheet(QStringLiteral("tsOpZenk")));
        w.btnShowInformator->click();
        // The login accounts for one request and the click for the second. The next wait lets that
        // second answer be processed before the picture is taken.
        QVERIFY(QTest::qWaitFor([&] { return t.sent(QStringLiteral("getlist_informator")).size() == 2; }, 5000));
        QVERIFY(QTest::qWaitFor([&] { return TThreadMessageOperation::Running() == 0 && w.btnShowInformator->isEnabled(); },
                                10000));
        ScreenShot(QStringLiteral("support-events-white"));
        Openers().Clear();
    }

    void passportCheck()
    {
        Session t;
        TfmPassportsChecked s(nullptr);
        ShowAt(s, 1100, 560);
        // The same kind of number written without spaces, with one and with several, plus a final
        // line break. Three records mean that spaces do not split a number and the empty last line
        // adds no row.
        s.mPassports->setPlainText(QStringLiteral("4510123456\n4603 654321\n40 01 112 233\n"));
        s.CheckClick();
        QCOMPARE(s.DataSet()->RecordCount(), 3);
        ScreenShot(QStringLiteral("passport-check"));
    }

    void massRegistrationWithItsPassportPicker()
    {
        Session t;
        TFmMassReg d;
        ShowAt(d, 640, 420);
        ScreenShot(QStringLiteral("mass-registration"));
        // The picker runs its own modal loop, under its own caption; two passports are ticked.
        bool picked = false;
        // Arranged before ChoosePassportsClick, which does not return until the picker closes. The
        // callback therefore has to press btnSet itself.
        WhenModal<TfmAdmPassportCheck>([&picked](TfmAdmPassportCheck* picker) {
            // Group rows are passed over without counting, so the loop ends with two real
            // passports marked, or at the last row if there are fewer.
            for (int row = 0, ticked = 0; row < picker->DataSet()->RecordCount() && ticked < 2; ++row)
                if (!picker->IsGroupRow(row)) {
                    picker->DataSet()->SetMarked(row, true);
                    ++ticked;
                }
            // Kept in a flag because a failed QVERIFY in here would only leave the lambda, with
            // the picker still open. It also stays false if the callback does not run.
            picked = picker->windowTitle() == QStringLiteral("Присваиваемые паспорта");
            ScreenShot(QStringLiteral("mass-registration-passports"));
            picker->btnSet->click();
        });
        d.ChoosePassportsClick();
        QVERIFY(picked);
        QCOMPARE(d.edtPassport->text(), QStringLiteral("АД,АП"));
        ScreenShot(QStringLiteral("mass-registration-chosen"));
    }
};

BREVANTO_QTEST(TestSupportScreens)

} // namespace tst_SupportScreens

#include "tst_SupportScreens.moc"

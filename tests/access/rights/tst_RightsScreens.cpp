// The rights screens as a user meets them, filled from the stand-in: with BREVANTO_SHOTS set (a run under a real
// display) each is saved as /tmp/shot-<name>.png; without it they are only built and shown offscreen. The main
// window's entries open them through the access openers.
#include "access/AccessOpeners.h"
#include "access/rights/AdmCmd.h"
#include "access/rights/AdmTerritory.h"
#include "access/rights/AdmUserAccess.h"
#include "access/rights/SecOneKey.h"
#include "platform/MemTable.h"
#include "shell/Openers.h"
#include "tests/access/rights/RightsTesting.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTableWidget>
#include <QTreeWidget>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_RightsScreens {

using namespace rightstest;

namespace {

// Grabs the whole screen, not one widget, so the window has to be shown and in view beforehand;
// ShowAt sees to that.
void ScreenShot(const QString& name)
{
    // Only the presence of the variable counts; set to an empty value it still switches the
    // pictures on.
    if (!qEnvironmentVariableIsSet("BREVANTO_SHOTS"))
        return;
    // Handles the pending paint events, then gives the display a moment to bring the window up
    // before it is grabbed.
    QApplication::processEvents();
    QTest::qWait(200);
    QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral("/tmp/shot-") + name + QStringLiteral(".png"));
}

// Puts the window in the top left corner at a fixed size, so pictures of different runs can be
// compared, and lets its first events run before the caller looks at it.
template <class W>
void ShowAt(W& w, int width, int height)
{
    w.resize(width, height);
    w.move(0, 0);
    w.show();
    QApplication::processEvents();
}

} // namespace

class TestRightsScreens : public QObject
{
    Q_OBJECT

private slots:
    void everyEntryHasItsOpener()
    {
        // Starts from an empty registry, so that only RegisterAccessOpeners can have supplied the
        // names checked below; the Clear at the end keeps them from later tests.
        Openers().Clear();
        RegisterAccessOpeners();
        for (const char* screen : {"TfmAdmCmd", "TfmOpAdvUserList", "TfmAdmTerritory"})
            QVERIFY2(Openers().HasScreen(QLatin1String(screen)), screen);
        for (const char* dialog : {"TfmRegAdvUser", "TfmSecOneKey", "TfmSecWeb", "TfmSecOneClick", "TfmSecIdent",
                                   "TfmAdmSuperCMD", "TfmAdmRegistrationParams", "TfmOptionsDB"})
            QVERIFY2(Openers().HasDialog(QLatin1String(dialog)), dialog);
        Openers().Clear();
    }

    void commandDirectory()
    {
        Session t;
        TfmAdmCmd s(nullptr);
        ShowAt(s, 1100, 620);
        QCOMPARE(s.Groups()->RecordCount(), 3);
        ScreenShot(QStringLiteral("rights-commands"));
    }

    void rightsTree()
    {
        Session t;
        TfmAdmUserAccess d(QStringLiteral("7"));
        d.Load();
        ShowAt(d, 560, 620);
        QCOMPARE(d.tvRights->topLevelItem(0)->childCount(), 3);
        ScreenShot(QStringLiteral("rights-tree"));
    }

    void oneTimeKeys()
    {
        Session t;
        TfmSecOneKey d;
        d.Load();
        ShowAt(d, 640, 360);
        // The list counts from 0, so index 2 is key number 3.
        QCOMPARE(d.GridKeys().at(2), QStringLiteral("k3q9"));
        ScreenShot(QStringLiteral("rights-onekeys"));
    }

    void territories()
    {
        Session t;
        TfmAdmTerritory s(nullptr);
        ShowAt(s, 1200, 520);
        ScreenShot(QStringLiteral("rights-territories-empty"));
        TTerritoryPage* page = s.Page(TTerritoryPage::Countries);
        // A page is filled by its own Refresh; until then it is shown empty, as in the picture
        // before.
        QVERIFY(page->Refresh());
        ScreenShot(QStringLiteral("rights-territories"));
        // A refused save leaves the batch on screen.
        t.refuse(QStringLiteral("adm_setlist_countries"));
        page->Grid()->item(0, 4)->setText(QStringLiteral("C\u00F4te d'Ivoire"));
        // MarkDeleted works on the current row, so the third row is made current first. The batch
        // then holds one changed and one deleted row.
        page->Grid()->setCurrentCell(2, 1);
        page->MarkDeleted();
        QVERIFY(!page->Save());
        // The changed row keeps its mark after the refusal, so the same batch can be saved again.
        QCOMPARE(page->Mark(0), QStringLiteral("*"));
        ScreenShot(QStringLiteral("rights-territories-refused"));
    }
};

BREVANTO_QTEST(TestRightsScreens)

} // namespace tst_RightsScreens

#include "tst_RightsScreens.moc"

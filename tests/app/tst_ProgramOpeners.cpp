// The program's own registrations against the main window's table: every command that opens a screen or a
// dialog finds it, so a new entry without its screen fails here rather than in front of a user.
#include "app/ProgramOpeners.h"
#include "core/local/ConfigKRV.h"
#include "core/local/UserKey.h"
#include "core/service/dmApi.h"
#include "shell/Openers.h"
#include "shell/lists/ChildForm.h"
#include "shell/mainwindow/MainEntries.h"
#include "shell/mainwindow/MainForm.h"
#include "tests/support/ServiceFixture.h"

#include <QTabWidget>
#include <QTest>

#include <memory>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_ProgramOpeners {

// Checks the table of main window entries against the registered openers, first as a whole and
// then by opening one screen for real. The openers are registered once before either test, and
// both depend on that. The first test only asks whether an opener exists and builds no window; the
// second logs a main window in on a service fixture, triggers an entry and looks at where its
// screen lands.
class TestProgramOpeners : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { RegisterProgramOpeners(); }

    void everyTabAndDialogEntryHasItsOpener()
    {
        // Gaps are gathered and reported together, so one run names them all instead of stopping
        // at the first.
        QStringList missing;
        for (const TMainEntry& e : MainEntries()) {
            if (e.Kind == TEntryKind::Tab && !Openers().HasScreen(e.Opener))
                missing << QStringLiteral("tab ") + e.Key + QStringLiteral(" → ") + e.Opener;
            else if (e.Kind == TEntryKind::Dialog && !Openers().HasDialog(e.Opener))
                missing << QStringLiteral("dialog ") + e.Key + QStringLiteral(" → ") + e.Opener;
        }
        // A sheet with an empty Screen names nothing to open and is passed over.
        for (const TSheetDef& sheet : MainSheets())
            if (!sheet.Screen.isEmpty() && !Openers().HasScreen(sheet.Screen))
                missing << QStringLiteral("sheet ") + sheet.Name + QStringLiteral(" → ") + sheet.Screen;
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));
    }

    void theRightsSetsEntryOpensItsScreenInItsSheet()
    {
        // Declared before the window, so it is destroyed after it; the callback below holds a
        // reference to it.
        testsupport::ServiceFixture f;
        auto window = std::make_unique<TfmMain>();
        // Stands in for the login step: it signs the fixture in, hands back a server name through
        // the reference and reports success.
        window->Authorize = [&](QString& server) {
            f.LogIn();
            f.api->UserKey->SetAccessComands({});
            f.api->ConfigKRV->Authorization->SetIsAuth(true);
            server = QStringLiteral("Стенд");
            return true;
        };
        // The login has to come first, as the checks of the entry below are made on a logged-in
        // window.
        window->mMnInputClick();
        QVERIFY(window->LoggedIn());
        const QString key = QStringLiteral("Регистрация/Регистрация дополнительных пользователей/Наборы прав");
        QVERIFY(window->EntryAvailable(key));
        QVERIFY(window->Trigger(key));
        TChildForm* screen = window->Screen(QStringLiteral("TfmOpAdvRightSet"));
        QVERIFY(screen);
        QCOMPARE(screen->TempParent(), window->Sheet(QStringLiteral("tsOpAdvRightSet")));
        QCOMPARE(window->pgCtrlMain->currentWidget(), window->Sheet(QStringLiteral("tsOpAdvRightSet")));
    }
};

BREVANTO_QTEST(TestProgramOpeners)

} // namespace tst_ProgramOpeners

#include "tst_ProgramOpeners.moc"

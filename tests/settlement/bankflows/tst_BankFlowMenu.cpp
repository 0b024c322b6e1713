// The main window's hidden entries of the bank flows, the gateway flows, the dealer reports and the cash-out:
// their numbers and captions, granted to the demo user, each opening its tab or dialog.
#include "tests/settlement/bankflows/BankFlowsTesting.h"

#include "settlement/SettlementOpeners.h"
#include "shell/lists/ChildForm.h"
#include "shell/mainwindow/MainEntries.h"
#include "shell/mainwindow/MainForm.h"
#include "tests/shell/DialogScript.h"

#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_BankFlowMenu {

using namespace bankflowtest;

// Runs one table of menu rows through a single signed-in main window. Each row is looked up by its
// menu path, its command number and caption are compared, and the number must be in the user's
// access list before the entry is triggered. Rows that name a sheet must open a tab holding a
// child form with the expected title. For the others a scripted handler notes the dialog's title
// and rejects it.
class TestBankFlowMenu : public QObject
{
    Q_OBJECT
private slots:
    void entriesOpenTheirScreens()
    {
        Session s;
        struct Case
        {
            const char* path;
            int command;
            const char* caption;
            const char* sheet; // empty for a dialog
            // Kept apart from the caption because the two can differ: entry 78819 is captioned
            // "Банковское поступление" but opens "Банковский приход".
            const char* title;
        };
        const QList<Case> cases{
            {"Администрирование/Банк/Поступления в банк", 78819, "Банковское поступление", "", "Банковский приход"},
            {"Администрирование/Банк/Движение средств по банку", 78829, "Банковский расход", "", "Банковский расход"},
            {"Администрирование/Банк/Отчет по банкам", 78811, "Отчет по банкам", "tsAdmBankReport", "Отчет по банкам"},
            {"Администрирование/Отчеты/Оборотные средства", 78849, "Оборотные средства процессинга",
             "tsAdmRepFloatingAssets", "Оборотные средства"},
            {"Администрирование/Шлюзы/Движение по шлюзу", 78854, "Дополнительный приход/расход", "",
             "Дополнительный приход/расход шлюза"},
            {"Администрирование/Шлюзы/Движения по шлюзу (список)", 78851, "Список операций", "tsAdmGateFlowList",
             "Движения по шлюзу"},
            {"Субдилеры/Выдача наличных средств в кассе", 79063, "Выдача наличных средств в кассе", "",
             "Выдача наличных средств субдилера"},
            {"Субдилеры/Отчеты/Отчет по зачислениям", 48022, "Отчет по зачислению средств субагентам",
             "tsSubReportDealerIn", "Отчет по зачислениям"},
            {"Субдилеры/Отчеты/Процессинг", 79221, "Оборот по процессингу", "tsSubReportDealerProc", "Процессинг"}};
        TfmMain window;
        s.demo.SignIn(window, [] {});
        RegisterSettlementOpeners();
        // Split into whole numbers so that the lookup matches a complete entry: "7881" would not
        // pass because "78811" is granted.
        const QStringList granted = s.demo.user.accessCommands.split(u',');
        testsupport::DialogScript script;
        for (const Case& c : cases) {
            const TMainEntry* entry = FindMainEntry(QString::fromUtf8(c.path));
            // A failed check leaves the test function, so the entry is not null below, and later
            // rows do not run.
            QVERIFY2(entry, c.path);
            QCOMPARE(entry->Command, c.command);
            QCOMPARE(entry->Caption, QString::fromUtf8(c.caption));
            QVERIFY2(granted.contains(QString::number(c.command)), c.path);
            if (*c.sheet) {
                QVERIFY2(window.Trigger(entry->Key), c.path);
                QWidget* sheet = window.Sheet(QLatin1String(c.sheet));
                QVERIFY2(sheet, c.sheet);
                auto* screen = sheet->findChild<TChildForm*>();
                QVERIFY2(screen, c.sheet);
                QCOMPARE(screen->windowTitle(), QString::fromUtf8(c.title));
                continue;
            }
            QString shown;
            // Queued before the trigger, since the title is compared as soon as that call returns.
            script.then([&shown](QDialog& d) {
                shown = d.windowTitle();
                return int(QDialog::Rejected);
            });
            window.Trigger(entry->Key);
            // If no dialog came up, the text is still empty and the comparison fails.
            QCOMPARE(shown, QString::fromUtf8(c.title));
        }
        // Checked once after the loop, so a message box raised by an earlier row fails here too.
        QCOMPARE(s.Boxes(), QStringList());
    }
};

BREVANTO_QTEST(TestBankFlowMenu)

} // namespace tst_BankFlowMenu

#include "tst_BankFlowMenu.moc"

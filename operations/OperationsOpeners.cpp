/*
 * Connects the operations screens and dialogs to the shell, so that other code opens them by name
 * or through a stored function without including their headers. RegisterOperationsOpeners hands
 * factories to the opener registry, calls the registration functions of the subfolders, and gives
 * TFace the two functions that show operation details. OpenFinStOnline differs from the factories:
 * it drives the main window to open or reuse the tab, then filters and refreshes it.
 */
#include "operations/OperationsOpeners.h"

#include "core/service/Face.h"
#include "operations/actions/ActionsOpeners.h"
#include "operations/antifraud/AntifraudOpeners.h"
#include "operations/finstat/FinParams.h"
#include "operations/finstat/FinStOnline.h"
#include "operations/finstat/FinStOperation.h"
#include "operations/management/AdminNewsList.h"
#include "operations/management/FmUpdate.h"
#include "operations/management/ManagementOpeners.h"
#include "operations/reports/ReportsOpeners.h"
#include "operations/statistics/AdmStorage.h"
#include "shell/Openers.h"
#include "shell/mainwindow/MainForm.h"

#include <QApplication>
#include <QPointer>

namespace {

// Opens the tab through the main window's own entry, so that it is created and bound as a click would.
bool OpenFinStOnline(const TFinStFilters& filters, QWidget*)
{
    if (!fmMain)
        return false;
    const QString name = QStringLiteral("TfmFinStOnline");
    if (filters.ReplaceArchive) {
        // The archive screen has to go before the menu entry is triggered, so that Trigger does
        // not meet it. QPointer turns null if close() already destroyed the screen, and the delete
        // then does nothing.
        QPointer<TChildForm> old = fmMain->Screen(name);
        auto* screen = qobject_cast<TfmFinStOnline*>(old.data());
        if (screen && screen->FTypeLocal.is_archive == QLatin1String("1")) {
            screen->close();
            delete old.data();
        }
    }
    if (!fmMain->Trigger(QStringLiteral("pmStat/Финансовая статистика")))
        return false;
    // The screen is looked up again because Trigger may have created a new one; a pointer from
    // before it would be stale.
    auto* screen = qobject_cast<TfmFinStOnline*>(fmMain->Screen(name));
    if (!screen)
        return false;
    // Filters go in before Refresh, which would otherwise query with the previous ones.
    screen->ApplyFilters(filters);
    return screen->Refresh();
}

} // namespace

void RegisterOperationsOpeners()
{
    Openers().RegisterScreen(QStringLiteral("TfmFinStOnline"),
                             [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
                                 return new TfmFinStOnline(owner, sheet);
                             });
    RegisterAntifraudOpeners();
    Openers().RegisterScreen(QStringLiteral("TfmAdminNewsList"),
                             [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
                                 return new TfmAdminNewsList(owner, sheet);
                             });
    Openers().RegisterScreen(QStringLiteral("TfmAdmStorage"),
                             [](QWidget* owner, QWidget* sheet, const TOpenArgs& args) -> TChildForm* {
                                 return new TfmAdmStorage(owner, sheet, args.value(QStringLiteral("FSub")).toBool());
                             });
    Openers().SetFinStOnline(&OpenFinStOnline);
    RegisterActionsOpeners();
    RegisterManagementOpeners();
    RegisterReportsOpeners();
    Openers().RegisterDialog(QStringLiteral("UpdateAdd"), [](QWidget* parent, const TOpenArgs& args) {
        return management::UpdateAdd(args.value(QStringLiteral("Text")).toString(), parent);
    });
    // The openers take the archive flag as an int, where any nonzero value means archive, and pass
    // it on last, after typeLocal. The parent is whichever window is active at the moment of the
    // call.
    TFace::SetFinOperationOpeners(
        [](const QString& transactNum, int isArchive, const QString& subdealers, const QString& typeLocal) {
            finstat::ViewFinParams(transactNum, subdealers, typeLocal, isArchive != 0, QApplication::activeWindow());
        },
        [](const QString& transactNum, int isArchive, const QString& subdealers, const QString& typeLocal) {
            finstat::ViewManyFinParams(transactNum, subdealers, typeLocal, isArchive != 0,
                                       QApplication::activeWindow());
        });
}

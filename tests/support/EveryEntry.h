#pragma once

// Walks of every window a user reaches from the main window: each entry of the given kinds the key offers, once a
// form, then the shell's typed entry points that open a window of their own under a name no command carries.
#include "shell/Openers.h"
#include "shell/mainwindow/MainEntries.h"
#include "shell/mainwindow/MainForm.h"

#include <QSet>
#include <QString>

#include <functional>
#include <initializer_list>

namespace testsupport {

inline void OpenEveryEntry(TfmMain& window, std::initializer_list<TEntryKind> kinds,
                           const std::function<void(const QString& label, const std::function<void()>& open)>& run)
{
    static const char* const kEntryPoints[] = {"CreateSpecialKey", "GetSubTransfer", "ViewHistoryBalance",
                                               "GetFmMassReg",     "GenerateCard2",  "UpdateAdd",
                                               "GetDateBeginEnd"};
    const QSet<TEntryKind> wanted(kinds.begin(), kinds.end());
    QSet<QString> opened;
    for (const TMainEntry& e : MainEntries()) {
        if (!wanted.contains(e.Kind) || opened.contains(e.Opener) || !window.EntryAvailable(e.Key))
            continue;
        opened << e.Opener;
        run(e.Key, [&] { window.Trigger(e.Key); });
    }
    for (const char* name : kEntryPoints)
        if (!opened.contains(QLatin1String(name)))
            run(QLatin1String(name), [&] { Openers().OpenDialog(QLatin1String(name), &window, {}); });
}

} // namespace testsupport

#pragma once

// Walks of every window a user reaches from the main window: each entry of the given kinds the key offers, once a
// form, then the shell's typed entry points that open a window of their own under a name no command carries.
#include "shell/Openers.h"
#include "shell/mainwindow/MainEntries.h"
#include "shell/mainwindow/MainForm.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>

namespace testsupport {

// The shell's typed entry points that open a window of their own under a name no command of the main window carries.
inline const QStringList& EntryPointNames()
{
    static const QStringList names = {QStringLiteral("CreateSpecialKey"), QStringLiteral("GetSubTransfer"),
                                      QStringLiteral("ViewHistoryBalance"), QStringLiteral("GetFmMassReg"),
                                      QStringLiteral("GenerateCard2"),     QStringLiteral("UpdateAdd"),
                                      QStringLiteral("GetDateBeginEnd")};
    return names;
}

inline void OpenEveryEntry(TfmMain& window, std::initializer_list<TEntryKind> kinds,
                           const std::function<void(const QString& label, const std::function<void()>& open)>& run)
{
    const QSet<TEntryKind> wanted(kinds.begin(), kinds.end());
    QSet<QString> opened;
    for (const TMainEntry& e : MainEntries()) {
        if (!wanted.contains(e.Kind) || opened.contains(e.Opener) || !window.EntryAvailable(e.Key))
            continue;
        opened << e.Opener;
        run(e.Key, [&] { window.Trigger(e.Key); });
    }
    for (const QString& name : EntryPointNames())
        if (!opened.contains(name))
            run(name, [&] { Openers().OpenDialog(name, &window, {}); });
}

} // namespace testsupport

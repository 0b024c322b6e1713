/*
 * Holds guarded pointers to reusable windows and deletes the surviving ones together at a new
 * login.
 */
#include "shell/login/LoginWindows.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace {

QList<QPointer<QWidget>>& Kept()
{
    static QList<QPointer<QWidget>> windows;
    return windows;
}

} // namespace

void ReleaseAtLogin(QWidget* window)
{
    if (window && !Kept().contains(window))
        Kept().append(window);
}

void ReleaseLoginWindows()
{
    // The shared list is emptied before the deletions, so a destructor that registers a window
    // cannot alter the list being walked.
    const QList<QPointer<QWidget>> windows = std::exchange(Kept(), {});
    // A window already destroyed has a null pointer here, and deleting null does nothing.
    for (const QPointer<QWidget>& window : windows)
        delete window.data();
}

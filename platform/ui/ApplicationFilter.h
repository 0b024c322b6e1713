#pragma once

#include <QCoreApplication>
#include <QPointer>

// Installs one event filter of the kind `TFilter` for the whole application, a child of the application object:
// later calls while it lives do nothing, and a new application object gets its own.
template <class TFilter>
void InstallApplicationFilterOnce()
{
    static QPointer<QObject> installed;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || (installed && installed->parent() == app))
        return;
    installed = new TFilter(app);
    app->installEventFilter(installed);
}

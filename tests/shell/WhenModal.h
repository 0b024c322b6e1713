#pragma once

// Acting on a modal dialog from inside its own exec(): the action runs once the dialog of the
// wanted class is the active modal window (the wait window of a request may come first).

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <functional>

template <typename T>
void WhenModal(std::function<void(T*)> action)
{
    auto* timer = new QTimer(qApp);
    auto tries = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, action] {
        T* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog) {
            // Give up after five seconds, so a dialog that never came cannot keep the timer.
            if (++*tries > 500)
                timer->deleteLater();
            return;
        }
        timer->stop();
        timer->deleteLater();
        action(dialog);
    });
    timer->start();
}

// With BREVANTO_SHOTS set (a run under a real display), the widget is saved as /tmp/shot-<name>.png.
inline void Screenshot(QWidget* widget, const QString& name)
{
    if (!qEnvironmentVariableIsSet("BREVANTO_SHOTS"))
        return;
    widget->show();
    widget->raise();
    QApplication::processEvents();
    widget->grab().save(QStringLiteral("/tmp/shot-") + name + QStringLiteral(".png"));
}

#pragma once

// Walks of the demo data set: closes each modal window an operation opens once it has stood still.
#include "core/service/WaitWindow.h"

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>

namespace testsupport {

// The button that confirms a dialog: its default button, else one named as the forms name it.
inline QPushButton* ConfirmButton(QWidget* dialog)
{
    static const QStringList names{QStringLiteral("btnOk"),   QStringLiteral("btnOK"),  QStringLiteral("btnSave"),
                                   QStringLiteral("btnApply"), QStringLiteral("btnSet"), QStringLiteral("btnSelect")};
    const auto buttons = dialog->findChildren<QPushButton*>();
    for (QPushButton* b : buttons)
        if (b->isDefault() && b->isVisible() && b->isEnabled())
            return b;
    for (QPushButton* b : buttons)
        if (names.contains(b->objectName()) && b->isVisible() && b->isEnabled())
            return b;
    return nullptr;
}

// Works each modal window an operation opens once it has stood still for a while (its first fetches done:
// the wait window of a request is left alone): Inspect, when set, sees it first; with Confirm set, its
// confirming button is pressed once; then it is closed. Remembers which windows it met.
class ModalCloser
{
public:
    ModalCloser()
    {
        FTimer.setInterval(20);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { tick(); });
        FTimer.start();
    }
    bool Confirm = false;
    // How many ticks of 20 ms a window must stand still.
    int StillTicks = 8;
    std::function<void(QWidget&)> Inspect;
    QStringList Met;

private:
    void tick()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || qobject_cast<TfmWaitMini*>(w)) {
            FStill = 0;
            return;
        }
        if (w != FSeen) {
            FSeen = w;
            FStill = 0;
            return;
        }
        if (++FStill < StillTicks)
            return;
        FSeen = nullptr;
        FStill = 0;
        if (Inspect && !FConfirmed.contains(w))
            Inspect(*w);
        if (Confirm && !FConfirmed.contains(w)) {
            FConfirmed.append(w);
            if (QPushButton* ok = ConfirmButton(w)) {
                Met << QString::fromLatin1(w->metaObject()->className()) + QStringLiteral(" (") + ok->text() + u')';
                ok->click();
                return;
            }
        }
        Met << QString::fromLatin1(w->metaObject()->className());
        if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->reject();
        else
            w->close();
    }

    QTimer FTimer;
    QPointer<QWidget> FSeen;
    QList<QPointer<QWidget>> FConfirmed;
    int FStill = 0;
};

// Runs `operation`, then hands each window it left open and visible beside `keep` (a request's wait window aside)
// to `inspect` and closes it: the windows that are not modal, which a ModalCloser never meets.
inline void RunAndInspectNewWindows(const std::function<void()>& operation, const QWidget* keep,
                                    const std::function<void(QWidget&)>& inspect)
{
    const QWidgetList before = QApplication::topLevelWidgets();
    const QSet<QWidget*> old(before.cbegin(), before.cend());
    operation();
    QTest::qWait(30);
    QList<QPointer<QWidget>> fresh;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!old.contains(w) && w != keep && w->isVisible() && !qobject_cast<TfmWaitMini*>(w))
            fresh.append(w);
    // What the inspection does may close a window, or another that closes with it.
    for (const QPointer<QWidget>& w : fresh)
        if (w && w->isVisible()) {
            inspect(*w);
            if (w)
                w->close();
        }
}

} // namespace testsupport

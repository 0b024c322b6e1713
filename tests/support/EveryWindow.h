#pragma once

// A walk of every window a user reaches from the signed-in main window, as the user reaches it, with every command
// number granted: each entry of the main window (its dialogs and its tab screens, and the shell's typed entry
// points), then, a level further down, the windows that the buttons, the drop-down and pop-up menus' items and a
// double-click on the first row of each grid of those windows open. Each window found is handed to the visitor
// while it stands open, its own fetches done, and is closed after. Buttons that accept, send or close a window are
// not pressed; whatever else a window offers is, against the demo stand-in.
#include "core/dictionaries/LocalData.h"
#include "core/service/WaitWindow.h"
#include "core/service/dmApi.h"
#include "core/local/UserKey.h"
#include "platform/ui/DesktopService.h"
#include "platform/ui/ProcessRunner.h"
#include "platform/ui/RecordingProcessRunner.h"
#include "shell/Openers.h"
#include "shell/lists/ChildForm.h"
#include "shell/mainwindow/MainEntries.h"
#include "shell/mainwindow/MainForm.h"
#include "tests/support/EveryEntry.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <functional>
#include <memory>

namespace testsupport {

// How many windows the walk reaches on the demo set at each depth: a walk that reaches fewer lost its way (a
// road no longer opens, a window no longer found) and says so.
constexpr int kWindowsAtDepthOne = 140;
constexpr int kWindowsAtDepthTwo = 430;

// A window the walk reached: the window (a tab screen stands in its sheet of the main window) and the road to it,
// "entry > button caption".
using TWindowVisitor = std::function<void(QWidget& window, const QString& path)>;

struct TWindowWalk
{
    QStringList Paths;  // every window met, by its road
    int Depth = 0;

    // False, with the shortfall, when the walk met fewer windows than it does on the demo set.
    bool Enough(QString& why) const
    {
        const int floor = Depth >= 2 ? kWindowsAtDepthTwo : kWindowsAtDepthOne;
        if (Paths.size() >= floor)
            return true;
        why = QStringLiteral("the walk reached %1 windows, fewer than the %2 it reaches on the demo set")
                  .arg(Paths.size())
                  .arg(floor);
        return false;
    }
};

namespace everywindow {

// The captions of what accepts, sends or closes a window: pressing them ends the window instead of opening one.
inline bool Ends(const QString& caption)
{
    static const QStringList ends = {
        QStringLiteral("Сохранить"), QStringLiteral("Выполнить"), QStringLiteral("Отправить"), QStringLiteral("ОК"),
        QStringLiteral("OK"),        QStringLiteral("Ok"),        QStringLiteral("Ок"),        QStringLiteral("Удалить"),
        QStringLiteral("Закрыть"),   QStringLiteral("Отмена"),    QStringLiteral("Отменить"),  QStringLiteral("Выход"),
        QStringLiteral("Выбрать"),   QStringLiteral("Применить"), QStringLiteral("Готово"),    QStringLiteral("Да"),
        QStringLiteral("Нет"),       QStringLiteral("Принять"),   QStringLiteral("Подтвердить"),
        QStringLiteral("Аннулировать")};
    QString c = caption;
    c.remove(u'&');
    c = c.trimmed();
    if (c.endsWith(QStringLiteral("...")))
        c.chop(3);
    return ends.contains(c.trimmed(), Qt::CaseInsensitive);
}

inline QString Caption(const QString& text)
{
    QString c = text;
    return c.remove(u'&').trimmed();
}

// Whether a user can see the control in the window: hidden only as a page of a stack (a tab not chosen) counts as
// shown, since one click shows it.
inline bool Shown(const QWidget* w, const QWidget* window)
{
    for (; w && w != window; w = w->parentWidget())
        if (w->isHidden() && !qobject_cast<QStackedWidget*>(w->parentWidget()))
            return false;
    return w == window;
}

inline bool IsWait(const QWidget* w) { return qobject_cast<const TfmWaitMini*>(w) != nullptr; }

// Every command number there is: the walk reaches what the rights would hide.
inline void GrantEveryNumber()
{
    if (!dmApi || !dmApi->UserKey)
        return;
    QList<int32_t> all;
    all.reserve(99999);
    for (int32_t n = 1; n <= 99999; ++n)
        all << n;
    dmApi->UserKey->SetAccessComands(all);
}

class TWalker
{
public:
    TWalker(TfmMain& main, int depth, TWindowVisitor visit) : FMain(main), FDepth(depth), FVisit(std::move(visit)) {}

    QStringList met;

    // Runs `operation` (an entry, a press) at `level` and works every window it opens: a modal one while it runs,
    // once it stands still, the others once it returned.
    void Open(const QString& path, int level, const std::function<void()>& operation)
    {
        // Windows made before and shown again by the operation are its windows too: only those shown count as old.
        QSet<QWidget*> old;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                old << w;
        QSet<QWidget*> done;
        QPointer<QWidget> seen;
        int still = 0;
        // A timer of this opening's own: the timer of the level above is busy in the window it works.
        QTimer catcher;
        catcher.setInterval(20);
        QObject::connect(&catcher, &QTimer::timeout, [&] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                popup->close();
                return;
            }
            QWidget* w = QApplication::activeModalWidget();
            if (!w || IsWait(w) || old.contains(w) || done.contains(w)) {
                still = 0;
                return;
            }
            if (w != seen) {
                seen = w;
                still = 0;
                return;
            }
            if (++still < kStillTicks)
                return;
            done << w;
            seen = nullptr;
            still = 0;
            catcher.stop();
            Work(*w, path, level);
            catcher.start();
        });
        catcher.start();
        operation();
        catcher.stop();
        // A window shown from a zero timer of the operation is up once the events posted meanwhile are done.
        QApplication::processEvents();
        // Working one window may free others of the list: each is looked at only while it still exists.
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            windows << w;
        for (const QPointer<QWidget>& w : windows)
            if (w && !old.contains(w) && !done.contains(w) && w->isVisible() && !IsWait(w) && !qobject_cast<QMenu*>(w)
                && w != &FMain) {
                done << w;
                Work(*w, path, level);
            }
    }

    // Hands the window to the visitor, walks what it opens when the walk goes deeper, and closes it.
    void Work(QWidget& window, const QString& path, int level)
    {
        QPointer<QWidget> w(&window);
        met << path;
        FVisit(window, path);
        if (w && level < FDepth)
            Explore(*w, path, level + 1);
        Close(w);
    }

    // The windows a screen or a window opens: its lists fetched first, then its grids' first rows double-clicked,
    // its menus' items and its buttons pressed.
    void Explore(QWidget& window, const QString& path, int level)
    {
        QPointer<QWidget> w(&window);
        PressFetches(w);
        for (const QPointer<QAbstractItemView>& view : Grids(w)) {
            if (!w)
                return;
            if (view && view->isVisible() && view->model() && view->model()->rowCount() > 0)
                Open(path + QStringLiteral(" > ") + Name(*view) + QStringLiteral(" row 1"), level,
                     [&] { DoubleClickFirstRow(*view); });
        }
        for (const QPointer<QAction>& action : Actions(w)) {
            if (!w)
                return;
            if (action && action->isEnabled() && action->isVisible() && !Ends(action->text()))
                Open(path + QStringLiteral(" > ") + Caption(action->text()), level, [&] { action->trigger(); });
        }
        for (const QPointer<QAbstractButton>& button : Buttons(w)) {
            if (!w)
                return;
            if (button && button->isEnabled() && Shown(button, w) && !Ends(button->text()))
                Open(path + QStringLiteral(" > ") + Label(*button), level, [&] { button->click(); });
        }
    }

    // The windows of a tab screen stand in their sheet; a window of its own is closed as a user closes it.
    void Close(const QPointer<QWidget>& w)
    {
        if (!w)
            return;
        if (w->window() == &FMain)
            return;
        if (auto* dialog = qobject_cast<QDialog*>(w.data()))
            dialog->reject();
        if (w && w->isVisible())
            w->close();
        QApplication::processEvents();
    }

    TfmMain& FMain;

private:
    static constexpr int kStillTicks = 5;

    static QString Name(const QWidget& w)
    {
        return w.objectName().isEmpty() ? QString::fromLatin1(w.metaObject()->className()) : w.objectName();
    }
    static QString Label(const QAbstractButton& b)
    {
        const QString caption = Caption(b.text());
        return caption.isEmpty() ? Name(b) : caption;
    }

    static bool Fetches(const QAbstractButton& b)
    {
        static const QStringList captions = {QStringLiteral("Показать"), QStringLiteral("Обновить"),
                                             QStringLiteral("Обновить список"), QStringLiteral("Обновить данные")};
        return captions.contains(Caption(b.text()));
    }

    static void PressFetches(const QPointer<QWidget>& w)
    {
        if (!w)
            return;
        QList<QPointer<QAbstractButton>> fetches;
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
            if (Fetches(*b))
                fetches << b;
        for (const QPointer<QAbstractButton>& b : fetches)
            if (w && b && b->isEnabled() && Shown(b, w)) {
                b->click();
                QApplication::processEvents();
            }
    }

    static QList<QPointer<QAbstractItemView>> Grids(const QPointer<QWidget>& w)
    {
        QList<QPointer<QAbstractItemView>> grids;
        if (!w)
            return grids;
        for (QAbstractItemView* view : w->findChildren<QAbstractItemView*>())
            if (!qobject_cast<QHeaderView*>(view) && view->window() == w->window() && Shown(view, w))
                grids << view;
        return grids;
    }

    static void DoubleClickFirstRow(QAbstractItemView& view)
    {
        const QAbstractItemModel& model = *view.model();
        int column = 0;
        const auto hidden = [&](int c) {
            if (auto* table = qobject_cast<QTableView*>(&view))
                return table->isColumnHidden(c);
            if (auto* tree = qobject_cast<QTreeView*>(&view))
                return tree->isColumnHidden(c);
            return false;
        };
        while (column < model.columnCount() && hidden(column))
            ++column;
        const QModelIndex first = model.index(0, column);
        if (!first.isValid())
            return;
        view.scrollTo(first);
        view.setCurrentIndex(first);
        const QRect cell = view.visualRect(first);
        if (cell.isEmpty())
            return;
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, cell.center());
    }

    // The items of the window's pop-up and drop-down menus and the actions its controls carry, each once.
    static QList<QPointer<QAction>> Actions(const QPointer<QWidget>& w)
    {
        QList<QPointer<QAction>> actions;
        if (!w)
            return actions;
        QSet<QAction*> seen;
        std::function<void(QMenu&)> fromMenu = [&](QMenu& menu) {
            emit menu.aboutToShow();
            for (QAction* a : menu.actions()) {
                if (seen.contains(a) || a->isSeparator())
                    continue;
                seen << a;
                if (a->menu())
                    fromMenu(*a->menu());
                else
                    actions << a;
            }
        };
        for (QMenu* menu : w->findChildren<QMenu*>())
            fromMenu(*menu);
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
            QMenu* menu = nullptr;
            if (auto* push = qobject_cast<QPushButton*>(b))
                menu = push->menu();
            else if (auto* tool = qobject_cast<QToolButton*>(b))
                menu = tool->menu();
            if (menu && Shown(b, w))
                fromMenu(*menu);
        }
        return actions;
    }

    // The window's buttons a user can press, those that drop a menu down aside (their items are walked).
    static QList<QPointer<QAbstractButton>> Buttons(const QPointer<QWidget>& w)
    {
        QList<QPointer<QAbstractButton>> buttons;
        if (!w)
            return buttons;
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
            if (Fetches(*b) || !(qobject_cast<QPushButton*>(b) || qobject_cast<QToolButton*>(b)))
                continue;
            if (auto* push = qobject_cast<QPushButton*>(b); push && push->menu())
                continue;
            if (auto* tool = qobject_cast<QToolButton*>(b);
                tool && tool->menu() && tool->popupMode() == QToolButton::InstantPopup)
                continue;
            // A tool button of a view, a tab bar or a spin box is part of that control.
            if (qobject_cast<QAbstractItemView*>(b->parentWidget()) || b->objectName().startsWith(QLatin1String("qt_")))
                continue;
            buttons << b;
        }
        return buttons;
    }

    const int FDepth;
    const TWindowVisitor FVisit;
};

} // namespace everywindow

// Walks every window a user reaches from the signed-in `main`, down to `depth` levels (1: what its entries open;
// 2: and what those windows open), handing each to `visit` while it stands open; what the walk met comes back.
// Programs and files the walk would start or open are recorded, not started.
inline TWindowWalk WalkEveryWindow(TfmMain& main, int depth, const TWindowVisitor& visit)
{
    everywindow::GrantEveryNumber();
    // What the login fetches once the key was accepted: the editors read their choices from it.
    IResultCMDPtr params, keywords;
    TLocalData::GetListSemtraCmdParams(params);
    TLocalData::GetListKeywords(keywords);
    auto runner = std::make_shared<ui::RecordingProcessRunner>();
    ui::setProcessRunner(runner);
    ui::setDesktopService(std::make_shared<ui::RecordingDesktopService>());

    everywindow::TWalker walker(main, depth, visit);
    QSet<QString> opened;
    for (const TMainEntry& e : MainEntries()) {
        if ((e.Kind != TEntryKind::Dialog && e.Kind != TEntryKind::Tab) || opened.contains(e.Opener)
            || !main.EntryAvailable(e.Key))
            continue;
        opened << e.Opener;
        if (e.Kind == TEntryKind::Dialog) {
            walker.Open(e.Key, 1, [&] { main.Trigger(e.Key); });
            continue;
        }
        // A tab screen opens in its sheet of the main window; what it opens of its own is worked as it comes.
        walker.Open(e.Key, 1, [&] { main.Trigger(e.Key); });
        QApplication::processEvents();
        // A screen without a sheet is a window of its own, worked already as the entry opened it.
        if (TChildForm* screen = main.Screen(e.Opener); screen && screen->window() == &main)
            walker.Work(*screen, e.Key, 1);
        if (QWidget* sheet = main.Sheet(e.Sheet))
            main.pgCtrlMainClose(main.pgCtrlMain->indexOf(sheet));
        QApplication::processEvents();
    }
    for (const QString& name : EntryPointNames())
        if (!opened.contains(name))
            walker.Open(name, 1, [&] { Openers().OpenDialog(name, &main, {}); });

    ui::setProcessRunner(nullptr);
    ui::setDesktopService(nullptr);
    return {walker.met, depth};
}

} // namespace testsupport

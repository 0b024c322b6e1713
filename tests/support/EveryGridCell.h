#pragma once

// A walk of every tab screen of the main window with its lists fetched: each screen is opened, the buttons that
// fetch its lists are pressed, and every cell its shown grids show is handed to a check, then the screen is closed.
// A second walk does the same for every dialog the main window's commands and the shell's entry points open, as
// it stands once opened.
#include "shell/lists/ChildForm.h"
#include "shell/mainwindow/MainEntries.h"
#include "shell/mainwindow/MainForm.h"
#include "tests/support/EveryEntry.h"
#include "tests/support/ModalCloser.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStackedWidget>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QTreeView>

#include <functional>

namespace testsupport {

// One cell as a user sees it.
struct TShownCell
{
    const QAbstractItemModel* Model = nullptr;
    int Column = 0;
    QString Where;  // "screen class / grid's object path"
    QString Title;  // the column's caption, "#n" when it has none
    QString Text;   // what the cell shows
};

namespace everygridcell {

// The captions of the buttons that fetch a screen's list.
inline const QStringList& FetchCaptions()
{
    static const QStringList captions = {QStringLiteral("Показать"), QStringLiteral("Обновить"),
                                         QStringLiteral("Обновить список"), QStringLiteral("Обновить данные")};
    return captions;
}

// Rows read from each grid: the demo's lists are short, and a longer one shows its columns in its first rows.
constexpr int kRowsRead = 200;

inline QString Caption(const QAbstractButton& button)
{
    return button.text().remove(u'&').trimmed();
}

// Whether a user can see the control in the screen: hidden only as a page of a stack (a tab not chosen) counts as
// shown, since one click shows it.
inline bool Shown(const QWidget* w, const QWidget* screen)
{
    for (; w && w != screen; w = w->parentWidget())
        if (w->isHidden() && !qobject_cast<QStackedWidget*>(w->parentWidget()))
            return false;
    return w == screen;
}

inline bool ColumnHidden(const QAbstractItemView& view, int column)
{
    if (auto* table = qobject_cast<const QTableView*>(&view))
        return table->isColumnHidden(column);
    if (auto* tree = qobject_cast<const QTreeView*>(&view))
        return tree->isColumnHidden(column);
    return false;
}

inline QString ColumnTitle(const QAbstractItemModel& model, int column)
{
    const QString title = model.headerData(column, Qt::Horizontal).toString();
    return title.isEmpty() ? QStringLiteral("#%1").arg(column) : title;
}

// The cells under `parent` and its children; a column the check is done with (it returned true) is not read again.
inline void VisitRows(const QAbstractItemView& view, const QModelIndex& parent, const QString& where, int& budget,
                      QSet<int>& done, const std::function<bool(const TShownCell&)>& check)
{
    const QAbstractItemModel& model = *view.model();
    const int rows = model.rowCount(parent);
    const int columns = model.columnCount(parent);
    for (int row = 0; row < rows && budget > 0; ++row, --budget) {
        for (int column = 0; column < columns; ++column) {
            if (done.contains(column) || ColumnHidden(view, column))
                continue;
            const TShownCell cell{&model, column, where, ColumnTitle(model, column),
                                  model.index(row, column, parent).data(Qt::DisplayRole).toString()};
            if (check(cell))
                done << column;
        }
        const QModelIndex first = model.index(row, 0, parent);
        if (model.hasChildren(first))
            VisitRows(view, first, where, budget, done, check);
    }
}

// The grids a user sees in the screen: a drop-down's list lives in a window of its own and is not one.
inline QList<QAbstractItemView*> ShownGrids(QWidget& screen)
{
    QList<QAbstractItemView*> grids;
    for (QAbstractItemView* view : screen.findChildren<QAbstractItemView*>())
        if (!qobject_cast<QHeaderView*>(view) && view->model() && view->window() == screen.window()
            && Shown(view, &screen))
            grids << view;
    return grids;
}

inline void VisitScreen(QWidget& screen, const std::function<bool(const TShownCell&)>& check)
{
    for (QAbstractItemView* view : ShownGrids(screen)) {
        QStringList path;
        for (QWidget* up = view; up && up != &screen; up = up->parentWidget())
            if (!up->objectName().isEmpty())
                path.prepend(up->objectName());
        const QString where =
            QString::fromLatin1(screen.metaObject()->className()) + QStringLiteral(" / ") + path.join(u'/');
        int budget = kRowsRead;
        QSet<int> done;
        VisitRows(*view, {}, where, budget, done, check);
    }
}

// Presses the screen's buttons that fetch its list, once each, while they are there to press.
inline void FetchLists(QWidget& screen)
{
    QList<QPointer<QAbstractButton>> buttons;
    for (QAbstractButton* b : screen.findChildren<QAbstractButton*>())
        if (FetchCaptions().contains(Caption(*b)))
            buttons << b;
    for (const QPointer<QAbstractButton>& b : buttons)
        if (b && b->isEnabled() && Shown(b, &screen)) {
            b->click();
            QApplication::processEvents();
        }
}

} // namespace everygridcell

// Opens every tab screen the signed-in window offers, once a form, fetches its lists and hands `check` every shown
// cell of its shown grids (the first rows of each, children of tree rows included); `check` returns true when it is
// done with the cell's column in that grid. The openers of the screens walked come back.
inline QStringList VisitEveryGridCell(TfmMain& window, const std::function<bool(const TShownCell&)>& check)
{
    QStringList walked;
    QSet<QString> seen;
    for (const TMainEntry& e : MainEntries()) {
        if (e.Kind != TEntryKind::Tab || seen.contains(e.Opener) || !window.EntryAvailable(e.Key))
            continue;
        seen << e.Opener;
        window.Trigger(e.Key);
        QApplication::processEvents();
        if (TChildForm* screen = window.Screen(e.Opener)) {
            walked << e.Opener;
            everygridcell::FetchLists(*screen);
            everygridcell::VisitScreen(*screen, check);
        }
        if (QWidget* sheet = window.Sheet(e.Sheet))
            window.pgCtrlMainClose(window.pgCtrlMain->indexOf(sheet));
    }
    return walked;
}

// Opens every dialog the signed-in window's commands and the shell's entry points open, once a form, and hands
// `check` every shown cell of its shown grids as the dialog stands once its own fetches are done: no button of the
// dialog is pressed. `closer` is the walk's closer of modal windows; it sees each dialog before it closes it.
// The labels of the entries whose dialogs showed a grid come back.
inline QStringList VisitEveryDialogGridCell(TfmMain& window, ModalCloser& closer,
                                            const std::function<bool(const TShownCell&)>& check)
{
    QStringList walked;
    QString label;
    const auto visit = [&](QWidget& dialog) {
        if (everygridcell::ShownGrids(dialog).isEmpty())
            return;
        if (walked.isEmpty() || walked.last() != label)
            walked << label;
        everygridcell::VisitScreen(dialog, check);
    };
    const std::function<void(QWidget&)> before = closer.Inspect;
    closer.Inspect = visit;
    OpenEveryEntry(window, {TEntryKind::Dialog}, [&](const QString& key, const std::function<void()>& open) {
        label = key;
        RunAndInspectNewWindows(open, &window, visit);
    });
    closer.Inspect = before;
    return walked;
}

} // namespace testsupport

#pragma once

#include <QString>

#include <functional>
#include <initializer_list>

class QObject;
class QPushButton;
class QShowEvent;
class QWidget;
class TListScreen;

// Parts that the administration lists of several subsystems build alike.

// "Столбцы" ("btnColumns"), the button beside "Показать" that opens the column chooser.
QPushButton* NewColumnsButton(QWidget* parent);

// One button of an action row: where it is kept, its name for the language file and its caption.
struct TActionButton
{
    QPushButton** Button;
    const char* Name;
    QString Caption;
};
// "pnlActions": the row of action buttons under a list, from the left in the given order.
QWidget* NewActionPanel(QWidget* parent, std::initializer_list<TActionButton> buttons);

// At the screen's first own show (not one the window system brings back), `later` runs once the show has
// been handled, so that the screen is painted before anything is fetched. `shownOnce` is the screen's note
// that it has been shown.
void AfterFirstShow(const QShowEvent& event, bool& shownOnce, QObject* context, std::function<void()> later);
// The list fetched after its first show, unless it was fetched already; a failure is shown.
void RefreshAfterFirstShow(TListScreen& list, const QShowEvent& event, bool& shownOnce);

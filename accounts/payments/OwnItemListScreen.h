#pragma once

#include "shell/lists/OlderListScreen.h"

#include <QAction>
#include <QBoxLayout>
#include <QPushButton>

// The lists of what the user registered for itself (e-shops, software products): buttons and pop-up entries that
// run the screen's handlers guarded, the pop-up's refreshing, adding, editing and deleting entries, a double
// click on an item's row that edits it, and the first list shown as the screen opens.
class TOwnItemListScreen : public TOlderListScreen
{
    Q_OBJECT
public:
    using TOlderListScreen::TOlderListScreen;

protected:
    // A button of the list (110 wide, never the default) added to `into`.
    template <class Screen>
    QPushButton* ItemButton(QBoxLayout* into, const char* name, const QString& text, void (Screen::*handler)())
    {
        QPushButton* button = NewItemButton(into, name, text);
        connect(button, &QPushButton::clicked, this, GuardedCall(handler));
        return button;
    }
    template <class Screen>
    QAction* ItemAction(const char* name, const QString& text, void (Screen::*handler)())
    {
        auto* action = new QAction(text, this);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, GuardedCall(handler));
        return action;
    }
    // The pop-up made again: refreshing, a separator, then adding, editing and deleting an item.
    void StartItemMenu(QAction* refresh, QAction* add, QAction* edit, QAction* remove);
    // The last step of building: a double click on an item's row (not the title row) runs `edit`; then the
    // language file is applied and the first list shown.
    template <class Screen>
    void FinishItemList(void (Screen::*edit)())
    {
        EditOnDoubleClick(GuardedCall(edit));
        ShowFirstList();
    }

private:
    template <class Screen>
    std::function<void()> GuardedCall(void (Screen::*handler)())
    {
        return [this, handler] { Guarded([this, handler] { (static_cast<Screen*>(this)->*handler)(); }); };
    }
    QPushButton* NewItemButton(QBoxLayout* into, const char* name, const QString& text);
    void EditOnDoubleClick(const std::function<void()>& edit);
    void ShowFirstList();
};

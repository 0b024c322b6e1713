/*
 * Gives screens that list a user's own items their common pop-up menu, button look, double-click
 * editing and first loading.
 */
#include "accounts/payments/OwnItemListScreen.h"

#include "core/service/dmApi.h"
#include "shell/ScreenRight.h"

#include <QMenu>
#include <QTableWidget>

void TOwnItemListScreen::StartItemMenu(QAction* refresh, QAction* add, QAction* edit, QAction* remove)
{
    // The actions are children of the screen, not of the menu, so clearing the menu again does not
    // delete them.
    pmGrid->clear();
    pmGrid->addAction(refresh);
    pmGrid->addSeparator();
    pmGrid->addAction(add);
    pmGrid->addAction(edit);
    pmGrid->addAction(remove);
}

QPushButton* TOwnItemListScreen::NewItemButton(QBoxLayout* into, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(QLatin1String(name));
    button->setMinimumWidth(110);
    button->setAutoDefault(false);
    into->addWidget(button);
    return button;
}

void TOwnItemListScreen::EditOnDoubleClick(const std::function<void()>& edit)
{
    // The lambda copies `edit`, since the reference ends with this call. Row 0 holds the titles
    // and is ignored.
    connect(sgList, &QTableWidget::cellDoubleClicked, this, [edit](int row, int) {
        if (row > 0)
            edit();
    });
}

void TOwnItemListScreen::ShowFirstList()
{
    if (dmApi)
        dmApi->SetFormLang(this);
    // The first fetch is handed over to run after the right check, and is guarded like the button
    // handlers.
    LoadAfterRightCheck(this, [this] { Guarded([this] { btnShowClick(); }); });
}

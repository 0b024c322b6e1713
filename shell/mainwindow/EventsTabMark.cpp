/*
 * Marks a sheet's tab on the unread-notifications signal unless that sheet is in front, and clears
 * the mark when the sheet becomes current.
 */
#include "shell/mainwindow/EventsTabMark.h"

#include "shell/Openers.h"
#include "shell/mainwindow/SheetTabs.h"

TEventsTabMark::TEventsTabMark(TSheetTabs* tabs, QWidget* sheet) : QObject(tabs), FTabs(tabs), FSheet(sheet)
{
    connect(&Openers(), &TOpenerRegistry::UnreadNotificationsAdded, this, [this] {
        if (FTabs && FSheet && FTabs->currentWidget() != FSheet)
            setMarked(true);
    });
    connect(tabs, &QTabWidget::currentChanged, this, [this] {
        if (FTabs && FTabs->currentWidget() == FSheet)
            setMarked(false);
    });
}

void TEventsTabMark::setMarked(bool marked)
{
    // Repeated notifications stop here, so the tab is touched on a change of state only.
    if (marked == FMarked)
        return;
    FMarked = marked;
    FTabs->SetSheetMarked(FSheet, marked);
}

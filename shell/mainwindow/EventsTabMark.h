#pragma once

#include "shell/mainwindow/SheetTabs.h"

#include <QObject>
#include <QPointer>

// Turns the "События" tab white when notifications the user has not read were added to its feed while another
// tab was in front, and back when the user comes to it. The notifications reach it through the opener
// registry's UnreadNotificationsAdded, so the worker needs nothing of the main window.
class TEventsTabMark : public QObject
{
    Q_OBJECT
public:
    // `sheet` is the events page of `tabs`.
    TEventsTabMark(TSheetTabs* tabs, QWidget* sheet);

    bool Marked() const { return FMarked; }

private:
    void setMarked(bool marked);

    QPointer<TSheetTabs> FTabs;
    QPointer<QWidget> FSheet;
    bool FMarked = false;
};

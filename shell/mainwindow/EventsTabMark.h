#pragma once

#include <QObject>
#include <QPointer>

class QTabWidget;
class QWidget;

// Turns the "События" tab white when notifications the user has not read were added to its feed while another
// tab was in front, and back when the user comes to it. The notifications reach it through the opener
// registry's UnreadNotificationsAdded, so the worker needs nothing of the main window.
class TEventsTabMark : public QObject
{
    Q_OBJECT
public:
    // `sheet` is the events page of `tabs`; it must be the tabs' first page.
    TEventsTabMark(QTabWidget* tabs, QWidget* sheet);

    bool Marked() const { return FMarked; }

private:
    void setMarked(bool marked);

    QPointer<QTabWidget> FTabs;
    QPointer<QWidget> FSheet;
    bool FMarked = false;
};

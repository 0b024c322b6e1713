#pragma once

#include <QString>

class QComboBox;
class QHBoxLayout;
class QToolButton;
class QWidget;
class TDateField;

// The filters that list screens of several subsystems offer alike: a period of days and the list of points.

// The period: the date fields "dtpBegin" ("Период с") and "dtpEnd" ("Период по"), both at today, with a calendar.
struct TPeriodEdits
{
    TDateField* Begin = nullptr;
    TDateField* End = nullptr;
};
TPeriodEdits NewPeriodEdits(QWidget* parent);

// The point filter: the list "cbPoint", `minimumLength` characters wide, with the "..." button
// "btnRefreshPoints" beside it that fetches the points from the server again; `Row` holds the two for the
// screen to place.
struct TPointFilter
{
    QComboBox* Points = nullptr;
    QToolButton* RefreshButton = nullptr;
    QHBoxLayout* Row = nullptr;
};
TPointFilter NewPointFilter(QWidget* parent, int minimumLength);

// Fills the list with the dealer's points as the server lists them, "all" first: the point chosen before stays
// chosen while it is listed, else the first entry is. A failure shows the error box and leaves the list as it
// was.
void LoadPointList(QComboBox* points);
// The points dictionary kept on disk fetched again from the server; false after the error box. The screen
// then loads its list again.
bool UpdateLocalPoints();
// The chosen point as a list request sends it: "-1" for all points or none chosen.
QString PointWire(const QComboBox* points);

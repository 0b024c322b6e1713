#pragma once

// The print preview of a list: the columns and rows it shows, as a report of the report layer on landscape
// paper with 1 mm margins, in the report's preview. Any model prints this way (data grids and string grids
// alike); TGrid gives its own columns and rows.

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class QAbstractItemModel;
class QWidget;
class TGrid;
class TReport;
class TWaitJob;

struct TGridPrintColumn
{
    int Column = 0;         // of the model
    QString Title;          // empty: the model's horizontal header
    int Width = 100;        // on the screen, in pixels; the columns share the paper's width in proportion
    bool AlignRight = false;
};

// The paper of a list's print: A4 across with 1 mm margins unless the list asks for another.
struct TGridPrintPaper
{
    QString Paper = QStringLiteral("A4");   // a paper name of the report templates
    bool Landscape = true;
    double WidthMm = 297;                   // across the paper as it is turned
    double MarginMm = 1;
};

// Letter paper upright with 12.7 mm margins.
TGridPrintPaper LetterPortraitPaper();

// What a list may add to its print: lines printed centred and bold (10 points) above the captions on every
// page, lines printed once after the last row, and column widths fitted to what the columns hold instead of
// their screen widths (still narrowed to the paper).
struct TGridPrintOptions
{
    QStringList HeaderLines;
    QStringList TrailerLines;
    bool OptimalWidths = false;
};

// The model's rows `rows`, in that order, under the columns, as a report. False with the reason when it
// cannot be laid out, or when `job`, given, was stopped while the rows were read.
bool BuildGridReport(const QAbstractItemModel& model, const QList<TGridPrintColumn>& columns,
                     const std::vector<int>& rows, const QString& title, TReport& report, QString& error,
                     const TGridPrintPaper& paper = {}, const TGridPrintOptions& options = {},
                     TWaitJob* job = nullptr);

// The columns the grid shows, in the order shown, with their widths and alignment; and the rows its
// filters let through.
QList<TGridPrintColumn> GridPrintColumns(const TGrid& grid);
std::vector<int> GridPrintRows(const TGrid& grid);
// Every row of a model, for lists without filters (string grids).
std::vector<int> AllPrintRows(const QAbstractItemModel& model);

// Builds the report behind the wait window, with the row it is at and "Прервать", and shows it as the service
// object shows its reports (the preview by default). A failure is shown in the error box; false then, and also
// when the user stopped it.
bool ShowGridPrintPreview(const QAbstractItemModel& model, const QList<TGridPrintColumn>& columns,
                          const std::vector<int>& rows, const QString& title, QWidget* parent = nullptr,
                          const TGridPrintPaper& paper = {}, const TGridPrintOptions& options = {});
bool ShowGridPrintPreview(const TGrid& grid, const QString& title, QWidget* parent = nullptr);

#pragma once

#include "shell/export/DBGridEhExportAsXLS8.h"

class QString;
class QWidget;
class TGrid;

// A list grid as the spreadsheet writer reads it: the grid's fields in field order with their captions,
// visibility and widths, the rows its filters let through in the order shown, the cells as stored and as
// shown, and the footer row when the grid shows one.
class TGridExportSource final : public IGridExportSource
{
public:
    explicit TGridExportSource(const TGrid& grid);

    int columnCount() const override;
    TExportColumn column(int column) const override;
    bool showsTitles() const override { return true; }

    int recordCount() const override;
    TExportCell cell(int record, int column) const override;
    bool fieldValue(int record, const QString& fieldName, QVariant& value) const override;

    int footerRowCount() const override;
    TExportFooter footer(int footerRow, int column) const override;

    TGridSelection selection() const override { return {}; }

private:
    // Cells are read in place; the grid's cursor does not move.
    QVariant exportValue(int row, int field) const;
    // The table's row of an exported record; -1 outside.
    int rowOf(int record) const;

    const TGrid& FGrid;
    std::vector<int> FRows;
};

// "Сохранить как" for the grid: asks for an .xls name and saves every row there. False when cancelled or failed
// (the failure shown); `written`, when given, receives the path saved.
bool ExportGridToChosenXls(const TGrid& grid, QWidget* parent, QString* written = nullptr);
// The same for any source of a grid's rows.
bool ExportToChosenXls(const IGridExportSource& source, QWidget* parent, QString* written = nullptr);

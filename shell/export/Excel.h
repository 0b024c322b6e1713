#pragma once

#include "platform/workbook/Workbook.h"
#include "shell/export/DBGridEhExportAsXLS8.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class TWaitJob;

// Export of what a screen shows into a new workbook that opens in the desktop's
// spreadsheet program. The workbook is written into the temporary folder when the
// export ends (or the object is destroyed) and handed to the desktop's default program;
// it is left there for the user to look at, save or print.

// What the export needs of an in-memory table: its fields in definition order and the
// text of each field of each record.
class ITableExportSource
{
public:
    virtual ~ITableExportSource() = default;
    virtual int fieldCount() const = 0;
    virtual int recordCount() const = 0;
    virtual QString fieldText(int record, int field) const = 0;
};

// What the export needs of a tree view: its nodes in the tree's order (a parent before
// its children), each with its level (0 for the top level) and its text.
class ITreeExportSource
{
public:
    virtual ~ITreeExportSource() = default;
    virtual int nodeCount() const = 0;
    virtual int nodeLevel(int node) const = 0;
    virtual QString nodeText(int node) const = 0;
};

// Horizontal alignments as the spreadsheet program numbers them.
namespace xlHAlign {
constexpr int General = 1, Left = -4131, Center = -4108, Right = -4152, Fill = 5, Justify = -4130,
              CenterAcrossSelection = 7, Distributed = -4117;
}
// Border weights and line styles as the spreadsheet program numbers them.
namespace xlBorderWeight {
constexpr int Hairline = 1, Thin = 2, Medium = -4138, Thick = 4;
}
namespace xlLineStyle {
constexpr int Continuous = 1, Dash = -4115, DashDot = 4, DashDotDot = 5, Dot = -4118, Double = -4119,
              SlantDashDot = 13, None = -4142;
}

class TExcel
{
public:
    // Visible only matters to a program that shows the workbook while it is filled;
    // this one shows it when the export ends.
    TExcel(const QString& SheetName, bool Visible = false);
    // Writes and opens the workbook unless that has been done; a failure goes to the error box.
    ~TExcel();
    TExcel(const TExcel&) = delete;
    TExcel& operator=(const TExcel&) = delete;

    // Each export fills the sheet, then writes and opens the workbook (Release).
    bool SaveAsExcelStringGrid(const QList<QStringList>& Cells, const QList<int>& ColWidths, QString& error);
    bool SaveAsExcelStringGrid(const ITableExportSource& MemTable, QString& error);
    bool SaveAsExcelTree(const ITreeExportSource& Tree, QString& error);
    // Every column of the grid, its caption first, then each record's value as the data
    // holds it. ColWidths are the grid's column widths in pixels.
    bool SaveAsExcelDev(const IGridExportSource& Grid, const QList<int>& ColWidths, QString& error);

    // Data[row][col]; Widths in pixels.
    void SaveAsExcel(const QList<QVariantList>& Data, const QList<int>& Widths, int RowCount, int ColCount);
    void SetRange(const QList<QVariantList>& Data, int ColCount, int RowCount);
    // 1-based: (5, 27) = "AA5".
    static QString RefToCell(int Row, int Col);
    // A text value that starts with an apostrophe is kept as text without it, as the
    // spreadsheet program does.
    void SetCell(const QString& Ref, const QVariant& Value);

    void MergeCells(const QString& Range);
    void SetBorder(const QString& Range, int Weight, int LineStyle);
    void SetBold(const QString& Range);
    void SetFontSize(const QString& Range, double Size);
    void SetHAlign(const QString& Range, int Alignment);
    void SetColWidth(int Col, double Width);
    void SetRowHeight(int Row, double Height);

    // Writes the workbook into the temporary folder and opens it with the desktop's
    // program; later calls do nothing and return the first outcome. The fill and the write go behind the wait
    // window with "Прервать".
    bool Release(QString& error);
    // Whether the user stopped the export: then nothing is written or opened.
    bool Stopped() const { return m_stopped; }
    // For a caller that reads the rows it gives the export: the export's wait window at row `row` of `rows`;
    // false, with the export stopped, once the user stopped it.
    bool Going(qint64 row, qint64 rows);
    // The file written by Release; empty before.
    QString FileName() const { return m_fileName; }
    const TWorkbook& Sheet() const { return m_sheet; }

private:
    static QVariant CellValue(const QVariant& value);
    // A text as the program showed it, into the 0-based cell: a figure or a date goes in as a number or a date with
    // the format that shows it the same (ReadShownValue); any other text is left to the cell as it was filled.
    void SetShownCell(int Row, int Col, const QString& Shown);
    // The wait window of this export, shown from the first row filled to the end of the write.
    TWaitJob& Job();
    static TCellBorder Border(int weight, int lineStyle);

    TWorkbook m_sheet;
    std::unique_ptr<TWaitJob> m_job;
    bool m_stopped = false;
    bool m_released = false;
    bool m_releaseOk = false;
    QString m_releaseError;
    QString m_fileName;
};

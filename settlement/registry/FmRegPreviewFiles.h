#pragma once

#include "shell/export/GridPrintPreview.h"

#include <QColor>
#include <QDialog>

#include <vector>

class QCheckBox;
class QPushButton;
class QTableView;
class TRegistryTableModel;

// What the preview says of the registry beyond its file: the registry's name (the window's title) and the
// name of whoever signed it (in the print's signature lines); either may be unknown.
struct TRegistryHeading
{
    QString Name;
    QString Signer;
};

// One registry text file in a grid, with printing, spreadsheet export and hand-over to the spreadsheet
// program.
class TFmPreviewFiles : public QDialog
{
    Q_OBJECT
public:
    TFmPreviewFiles(const QString& path, const QString& dayText, const QString& caption,
                    const TRegistryHeading& heading = {}, QWidget* parent = nullptr);

    // Reads the file; false with the reason.
    bool Load(QString& reason);

    // Sorts by the column: up at the first click on its title, then down and up in turn.
    void TitleClick(int column);
    void RealSizeToggled(bool on);
    void PrintClick();
    void SaveXlsClick();
    // Writes the ".xlsx" workbook of the table behind the wait window and opens it; false with the reason, or with
    // none when the user stopped it (no file is then left).
    bool OpenInEditor(QString& reason, QString* written = nullptr);

    // The page header of the print: the caption, "за " and the day.
    QStringList PrintHeader() const;
    // The signature lines under the print, the signer's name in place of "ФИО" when known.
    QStringList PrintTrailer() const;

    TRegistryTableModel* Model = nullptr;
    QTableView* View = nullptr;
    QCheckBox* chkRealSize = nullptr;
    QPushButton *btnPrint = nullptr, *btnSaveXls = nullptr, *btnEditor = nullptr, *btnClose = nullptr;

    // $FA9696 and $FFF5F5 as blue-green-red: the current row, and the rows of odd record numbers (from 1).
    static inline const QColor SelectedRow{0x96, 0x96, 0xFA};
    static inline const QColor OddRow{0xF5, 0xF5, 0xFF};
    static QColor RowFill(int row, int currentRow);
    // A longer cell shows this many characters; its hint and a copy (Ctrl+C) hold the whole text.
    static constexpr int ShownCellLength = 500;
    // Columns fitted to their contents measure this many rows from the first one on the screen.
    static constexpr int FittedRows = 1000;
    // The editor's columns take the width of the longest text among this many first rows.
    static constexpr int WidthRows = 500;
    // The print lays out every cell before it shows a page, at some 40 times the registry's text: a registry of
    // more cells or a larger text is refused.
    static constexpr qint64 MaxPrintedCells = 500000;
    static constexpr qint64 MaxPrintedBytes = qint64(8) << 20;
    // The view keeps a row header and a line start of its own for every line, some 12 bytes: a registry of more
    // lines than one in BytesPerShownLine bytes of its file (and more than AlwaysShownLines) is refused, so that
    // the open preview holds no more than some 3 times its file; nor more lines than the view can place.
    static constexpr qint64 BytesPerShownLine = 8;
    static constexpr qint64 AlwaysShownLines = 1000000;
    // The most lines shown of a file of `fileBytes` in rows `rowHeight` pixels high.
    static qint64 MaxShownLines(qint64 fileBytes, int rowHeight);
    // Sorting a registry of this many lines or more takes a moment: the wait window says so meanwhile.
    static constexpr int SortWaitRows = 200000;

    // Each column's width for its title and the cells it shows from the row `first` on, the rows read once each.
    std::vector<int> ContentWidths(int first) const;
    // False with the reason when the registry is too large to print.
    bool CanPrint(QString& reason) const;
    // What "Печать" lays out: the columns fitted to what they hold, the page header and the signature lines.
    QList<TGridPrintColumn> PrintColumns() const;
    TGridPrintOptions PrintOptions() const;
    // Where "Открыть в редакторе" writes the workbook.
    QString EditorPath() const;

private:
    QString FPath, FDay, FCaption, FSigner;
};

// Shows the file in the preview modally; false with the reason when it could not be read.
bool RegPreview(const QString& path, const QString& dayText, const QString& caption, const TRegistryHeading& heading,
                QString& reason, QWidget* parent = nullptr);

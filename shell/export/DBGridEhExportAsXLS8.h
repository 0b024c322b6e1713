#pragma once

#include "platform/workbook/BiffRecords.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <vector>

class QIODevice;

// What the spreadsheet writer needs of a grid. The grid implements it; column
// indexes are the grid's own (hidden columns included), records are 0-based.

enum class TExportFieldType {
    None, // the column has no field
    String,
    SmallInt,
    Integer,
    Word,
    Float,
    Currency,
    BCD,
    DateTime,
    Bytes,
    AutoInc,
    LargeInt,
    Boolean,
    Date,
    Time,
    Other,
};

struct TExportColumn {
    QString title;
    QString fieldName;
    TExportFieldType fieldType = TExportFieldType::None;
    bool visible = true;
    // Columns drawn as bars export what they show, whatever their field holds.
    bool specialBar = false;
    // The column's width on the screen in pixels; 0 when the grid has none.
    int width = 0;
};

struct TExportCell {
    QVariant value;       // null = Variant::null()
    QString text;         // the field's own text
    QString displayText;  // what the grid shows
    bool calculated = false;
};

enum class TExportFooterKind { None, Sum, Count, Other };

struct TExportFooter {
    TExportFooterKind kind = TExportFooterKind::None;
    QString fieldName;    // empty: the column's field
    QString text;         // what the grid shows for kinds other than sum and count
};

enum class TGridSelectionKind { None, Bookmarks, Rectangle, Columns, All };

struct TGridSelection {
    TGridSelectionKind kind = TGridSelectionKind::None;
    QList<int> bookmarks;  // records
    int leftColumn = 0, rightColumn = -1;
    int topRecord = 0, bottomRecord = -1;
    QList<int> columns;
};

class IGridExportSource
{
public:
    virtual ~IGridExportSource() = default;

    virtual int columnCount() const = 0;
    virtual TExportColumn column(int column) const = 0;
    virtual bool showsTitles() const = 0;

    virtual int recordCount() const = 0;
    virtual TExportCell cell(int record, int column) const = 0;
    // False when the records have no field of that name.
    virtual bool fieldValue(int record, const QString& fieldName, QVariant& value) const = 0;

    virtual int footerRowCount() const = 0;
    virtual TExportFooter footer(int footerRow, int column) const = 0;

    virtual TGridSelection selection() const = 0;

    // Around every export, whatever its outcome: the grid stops following the
    // data set and gets its current record back afterwards.
    virtual void beginExport() const {}
    virtual void endExport() const {}
};

// Writes a grid as an Excel 97-2003 workbook (BIFF8, one sheet, in a compound file
// with a "Workbook" stream).
class TDBGridEhExportAsXLS8
{
public:
    static constexpr int MaxColumns = 256;
    static constexpr int MaxRows = 65536;

    explicit TDBGridEhExportAsXLS8(const IGridExportSource& grid);
    ~TDBGridEhExportAsXLS8();

    // The file is written under a temporary name beside FileName and replaces it only
    // when complete; a refused export leaves an existing file as it was.
    bool ExportToFile(const QString& FileName, bool ExportAll, QString& error);
    // Stream must be open for writing and seekable; the workbook starts at its position.
    bool ExportToStream(QIODevice& Stream, bool ExportAll, QString& error);
    // The same sheet as an .xlsx workbook, written row by row, under a temporary name beside FileName as above.
    bool ExportToXlsxFile(const QString& FileName, bool ExportAll, QString& error);

    // Asked with the records gone through of all there are to go through (each record is gone through twice):
    // false stops the export, which then writes nothing and gives false with Stopped() set.
    void SetProgress(std::function<bool(qint64 done, qint64 total)> progress) { FProgress = std::move(progress); }
    bool Stopped() const { return FStopped; }

    // False, with the text for the error box, when the sheet cannot hold the table.
    static bool TestExportSize(int Columns, int Rows, QString& error);

    // The number a spreadsheet shows as this date and time (1900 date system).
    static double DateTimeSerial(const QDateTime& value);

private:
    struct Plan {
        bool any = false;
        QList<int> columns;  // exported, in order
        QList<int> records;
        int rows = 0;        // title, data and footer rows
    };
    struct Content {
        enum Kind { Blank, Number, Text } kind = Blank;
        double number = 0;
        uint16_t xf = 0;
        QString text;
        // Characters the cell shows, for the column's width.
        int shownLength = 0;
    };

    Plan MakePlan(bool exportAll) const;
    bool Export(QIODevice& stream, const Plan& plan, QString& error);

    Content TitleContent(int column) const;
    Content DataContent(int record, int column) const;
    Content FooterContent(int footerRow, int exportedColumn) const;

    void WritePrefix();
    // The longest text of each column and, for the BIFF8 sheet, its shared strings; false when stopped.
    bool CollectStrings(bool strings = true);
    bool Going(qint64 done);
    // The width of an exported column in characters: as on the screen, and enough for its longest text.
    int ColumnCharacters(int exportedColumn) const;
    QString StoppedText(const QString& FileName) const;
    void WriteSSTAndFinishWB();
    void StartWS();
    void WriteTitle();
    void WriteDataRow(int record);
    void WriteDataCell(int record, int column);
    void WriteFooterCell(int footerRow, int exportedColumn);
    void WriteSuffix();
    void CalcFooterValues(int record);

    void AddString(const QString& text);
    void WriteContent(const Content& content);
    void NextCell();

    const IGridExportSource& FDBGridEh;
    std::function<bool(qint64, qint64)> FProgress;
    bool FStopped = false;
    // The workbook's record writer, while an export runs.
    biff::Writer* FWriter = nullptr;
    Plan FPlan;

    uint16_t FCol = 0;
    uint16_t FRow = 0;

    // The shared string table, its CONTINUE records included.
    biff::SstBuilder Fsst;
    uint32_t FSSTIndex = 0;   // strings added, then the next string cell's index

    qint64 FStreamBOFOffsetPosition = 0;
    qint64 FStreamBOFOffset = 0;

    // Value x 10,000 per footer row and exported column.
    std::vector<std::vector<int64_t>> FooterValues;
    // The longest shown text per exported column, measured while the strings are collected.
    std::vector<int> FShownLength;
};

// The name a grid is saved under for a name chosen in the save dialog: a name ending with ".xls" or ".xlsx" (in any
// letter case) is kept, any other gets ".xls" added, so "a" and "a.xls" give the same file.
QString WithXlsSuffix(const QString& FileName);

// True for a name that a spreadsheet program opens as an .xlsx workbook (".xlsx" in any letter case).
bool IsXlsxName(const QString& FileName);

// The screens' entry point for saving a grid as a spreadsheet, behind the wait window with the row it is at and
// "Прервать": the grid goes to the chosen name with its suffix (WithXlsSuffix), as an .xlsx workbook for an .xlsx
// name and an Excel 97 one otherwise; `written`, when given, receives that path. A save stopped by the user gives
// false with `stopped` set and keeps the file it would have replaced.
bool SaveGridAsXls(const IGridExportSource& grid, const QString& ChosenName, bool ExportAll, QString& error,
                   QString* written = nullptr, bool* stopped = nullptr);

#pragma once

#include "platform/workbook/MergeSet.h"
#include "platform/workbook/Workbook.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class QIODevice;

// An Excel 97-2003 (.xls, BIFF8) workbook held in memory: several sheets of text and number cells,
// a style per cell, merges, column widths and row heights. It is read from and written to files, so a
// template can be loaded, filled and saved again. No formula is computed: a formula cell shows the value
// the file holds for it and is written back as it was read.
// Rows and columns are 0-based; a sheet has at most 65,536 rows and 256 columns.

enum class TCellVAlign { Top, Center, Bottom, Justify, Distributed };

struct TBiffStyle
{
    QString fontName;     // empty: the workbook's default font
    double fontSize = 10; // points
    bool bold = false;
    bool italic = false;
    TCellHAlign hAlign = TCellHAlign::General;
    TCellVAlign vAlign = TCellVAlign::Bottom;
    bool wrap = false;
    TCellBorder left = TCellBorder::None;
    TCellBorder right = TCellBorder::None;
    TCellBorder top = TCellBorder::None;
    TCellBorder bottom = TCellBorder::None;
    QString numberFormat; // empty: "General"

    bool operator==(const TBiffStyle&) const = default;
};
size_t qHash(const TBiffStyle& style, size_t seed = 0);

enum class TBiffCellKind { Empty, Text, Number, Formula };

class TBiffWorkbook;

class TBiffSheet
{
public:
    static constexpr int MaxRows = 65536;
    static constexpr int MaxColumns = 256;
    static constexpr double DefaultColumnWidth = 8.43; // characters
    static constexpr double DefaultRowHeight = 12.75;  // points

    QString Name() const { return m_name; }
    // Made valid as TWorkbook::ValidSheetName does; a name another sheet has gets a number when written.
    void SetName(const QString& name);

    // Values. A formula's value is the one the file holds for it; text cells give QString,
    // number cells double, empty cells an invalid QVariant.
    TBiffCellKind Kind(int row, int col) const;
    QVariant Value(int row, int col) const;
    QString Text(int row, int col) const; // a text cell's text, else empty
    bool IsFormula(int row, int col) const { return Kind(row, col) == TBiffCellKind::Formula; }
    // Setting a value replaces a formula; the cell's style stays. Out-of-sheet cells are ignored.
    void SetText(int row, int col, const QString& text);
    void SetNumber(int row, int col, double value);
    // QString stays text; numbers, Currency, Decimal and Booleans become numbers, dates serial numbers
    // of the 1900 system; null and invalid clear the value.
    void SetValue(int row, int col, const QVariant& value);
    void ClearValue(int row, int col);

    // Styles.
    TBiffStyle Style(int row, int col) const;
    void SetStyle(int row, int col, const TBiffStyle& style);
    void SetStyle(const TCellRange& range, const TBiffStyle& style);
    void SetBold(const TCellRange& range, bool bold = true);
    void SetFontSize(const TCellRange& range, double points);
    void SetHAlign(const TCellRange& range, TCellHAlign align);
    void SetWrap(const TCellRange& range, bool wrap = true);
    void SetNumberFormat(const TCellRange& range, const QString& format);
    // Every edge of every cell in the range, the inner ones included.
    void SetBorder(const TCellRange& range, TCellBorder border);
    // The range's outer edges only.
    void SetOutline(const TCellRange& range, TCellBorder border);

    // A merge that overlaps earlier ones replaces them; a single cell is not merged.
    void Merge(const TCellRange& range);
    QList<TCellRange> Merges() const { return m_merges.List(); }

    // The sheet's own defaults for columns and rows without a size of their own.
    double StandardColumnWidth() const; // characters
    double StandardRowHeight() const;   // points
    double ColumnWidth(int col) const; // characters
    void SetColumnWidth(int col, double characters);
    bool HasColumnWidth(int col) const;
    double RowHeight(int row) const;   // points
    void SetRowHeight(int row, double points);
    bool HasRowHeight(int row) const;

    // Inserts `count` empty rows before `row`: cells, heights and merges from there on move down, merges
    // that cross it grow. A formula that moves keeps only its value. False, with nothing changed, when a
    // used row would leave the sheet.
    bool InsertRows(int row, int count = 1);

    // The used part: one past the last row and column that hold a value or a style of their own.
    int RowCount() const { return m_rows.empty() ? 0 : m_rows.back().index + 1; }
    int ColumnCount() const;
    // One past the last used column of a row.
    int RowLength(int row) const;

private:
    friend class TBiffWorkbook;
    friend class TBiffReader;
    friend class TBiffWriter;

    // A sheet holds the rows and cells that have something, each row its cells by column: one cell far
    // to the right costs one cell, not the row up to it.
    struct Cell
    {
        uint16_t col = 0;
        bool formulaText = false; // a formula's value is text
        TBiffCellKind kind = TBiffCellKind::Empty;
        uint32_t style = 0;       // index in the workbook's styles, 0: default
        int formula = -1;         // index in m_formulas
        double number = 0;
        QString text;
    };
    struct Row
    {
        std::vector<Cell> cells; // by column
        uint16_t index = 0;
        uint16_t height = 0;     // twips; 0: default
    };
    struct Formula
    {
        QByteArray record;      // FORMULA data as read
        QByteArray string;      // STRING data after it, for a text value
        bool writable = false;  // its tokens can stand without the records we do not keep
    };
    struct StylePool;

    explicit TBiffSheet(std::shared_ptr<StylePool> styles);
    Row* RowAt(int row, bool create);
    const Row* RowAt(int row) const;
    static Cell* CellIn(Row& row, int col, bool create);
    Cell* CellAt(int row, int col, bool create);
    const Cell* CellAt(int row, int col) const;
    // Drops the cell, and its row, when nothing is left in them.
    void Prune(int row, int col);
    static bool Inside(int row, int col) { return row >= 0 && row < MaxRows && col >= 0 && col < MaxColumns; }
    template <typename F> void ForEachStyle(const TCellRange& range, F f);
    void DropFormula(Cell& cell);
    void Trim();

    QString m_name;
    std::shared_ptr<StylePool> m_styles;
    std::vector<Row> m_rows; // by index
    std::vector<Formula> m_formulas;
    TMergeSet m_merges;
    std::vector<uint16_t> m_widths; // 1/256 of a character per column; 0: default
    uint16_t m_defaultWidth = 0;    // characters from the file; 0: the usual default
    uint16_t m_defaultHeight = 0;   // twips from the file; 0: the usual default
};

class TBiffWorkbook
{
public:
    TBiffWorkbook();
    ~TBiffWorkbook();
    TBiffWorkbook(TBiffWorkbook&&) noexcept;
    TBiffWorkbook& operator=(TBiffWorkbook&&) noexcept;
    TBiffWorkbook(const TBiffWorkbook&) = delete;
    TBiffWorkbook& operator=(const TBiffWorkbook&) = delete;

    static QString DefaultFontName() { return QStringLiteral("Arial"); }

    int SheetCount() const { return int(m_sheets.size()); }
    TBiffSheet& Sheet(int index) { return *m_sheets.at(size_t(index)); }
    const TBiffSheet& Sheet(int index) const { return *m_sheets.at(size_t(index)); }
    // Null when no sheet has that name (letter case ignored, as spreadsheets do).
    TBiffSheet* SheetByName(const QString& name);
    const TBiffSheet* SheetByName(const QString& name) const;
    // A new last sheet; its name is made valid and unique ("Sheet<n>" when empty).
    TBiffSheet& AddSheet(const QString& name = QString());
    void Clear();

    // The sheet shown when the workbook is opened, as its file says; 0 for a new workbook.
    int ActiveSheet() const { return m_active; }
    // Ignored for an index outside the sheets.
    void SetActiveSheet(int index);

    // Reading replaces the whole content; on failure the workbook is left empty and `error` says why.
    // `maxBytes`, when above 0, is the most memory the read workbook may take: a file from outside that
    // would unpack beyond it is refused.
    bool Load(const QString& fileName, QString& error);
    bool LoadFromBytes(const QByteArray& file, QString& error, qint64 maxBytes = 0);
    // The records of the workbook stream alone, without the compound file around them.
    bool ReadStream(const QByteArray& stream, QString& error, qint64 maxBytes = 0);

    // A workbook without sheets is written with one empty sheet. The file is replaced only when
    // written whole.
    bool SaveAs(const QString& fileName, QString& error) const;
    bool SaveToBytes(QByteArray& file, QString& error) const;
    bool WriteStream(QIODevice& stream, QString& error) const;

private:
    std::shared_ptr<TBiffSheet::StylePool> m_styles;
    std::vector<std::unique_ptr<TBiffSheet>> m_sheets;
    int m_active = 0;
};

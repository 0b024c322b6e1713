#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <functional>

// One worksheet held in memory and written as an .xlsx workbook with libxlsxwriter.
// Formatting applies to ranges after the values are in, the way a spreadsheet
// program's automation works, so cells keep their own style until the file is written.
// Rows and columns are 0-based here; A1 references are 1-based as usual.

struct TCellRange
{
    int firstRow = 0;
    int firstCol = 0;
    int lastRow = 0;
    int lastCol = 0;
};

enum class TCellHAlign { General, Left, Center, Right, Fill, Justify, CenterAcross, Distributed };

enum class TCellBorder {
    None, Thin, Medium, Dashed, Dotted, Thick, Double, Hair,
    MediumDashed, DashDot, MediumDashDot, DashDotDot, MediumDashDotDot, SlantDashDot,
};

class TWorkbook
{
public:
    static constexpr int MaxRows = 1048576;
    static constexpr int MaxColumns = 16384;
    static constexpr int MaxCellText = 32767;

    explicit TWorkbook(const QString& sheetName = QString());

    // Characters a spreadsheet refuses in a sheet name are replaced, the name is cut to
    // 31 characters, and an empty name becomes "Sheet1".
    static QString ValidSheetName(const QString& name);
    QString SheetName() const { return m_sheetName; }
    void SetSheetName(const QString& name) { m_sheetName = ValidSheetName(name); }

    // Column letters: 0 = "A", 25 = "Z", 26 = "AA".
    static QString ColumnName(int col);
    static QString CellName(int row, int col);
    // "A1", "b7", "A1:G1" (either corner first); false for anything else or out of the sheet.
    static bool ParseRange(const QString& text, TCellRange& range);

    // Text stays text; numbers, Currency, Decimal, Booleans, dates and times keep their types;
    // null and unassigned clear the value (the cell's formatting stays). Currency and Decimal
    // amounts show two decimals with grouped thousands, dates as "dd.mm.yyyy" (with the time
    // for date-times) unless the cell has a number format of its own. A cell outside the sheet is not
    // taken: false, and SaveAs then refuses the workbook rather than write it cut.
    bool SetValue(int row, int col, const QVariant& value);
    QVariant Value(int row, int col) const;

    void SetBold(const TCellRange& range, bool bold = true);
    void SetFontSize(const TCellRange& range, double size);
    void SetHAlign(const TCellRange& range, TCellHAlign align);
    // Every edge of every cell in the range, the inner ones included.
    void SetBorder(const TCellRange& range, TCellBorder border);
    // A spreadsheet number format ("#,##0.00", "dd.mm.yyyy"); empty for the value's own.
    void SetNumberFormat(const TCellRange& range, const QString& format);
    // A merge that overlaps earlier ones replaces them; a single cell is not merged.
    void Merge(const TCellRange& range);
    void SetColumnWidth(int col, double characters);
    void SetRowHeight(int row, double points);

    QList<TCellRange> Merges() const { return m_merges; }

    // The file is written whole under a temporary name and then replaces `path`. False with the reason, also
    // when a value was given for a cell outside the sheet.
    // `progress`, when given, is asked with the cells written of all: false stops the save, which then leaves no
    // file (and the one it would replace as it was).
    bool SaveAs(const QString& path, QString& error,
                const std::function<bool(qint64 done, qint64 total)>& progress = {}) const;
    // The reason SaveAs gives for a value outside the sheet: the cell's row and column and the sheet's size.
    static QString OutsideSheetText(qint64 row, qint64 col);

private:
    struct Style
    {
        bool bold = false;
        double fontSize = 0;  // 0: the workbook's default
        TCellHAlign align = TCellHAlign::General;
        TCellBorder border = TCellBorder::None;
        QString numberFormat;
        bool operator==(const Style&) const = default;
    };
    struct Cell
    {
        QVariant value;
        Style style;
    };

    static quint64 Key(int row, int col) { return (quint64(row) << 16) | quint64(col); }
    static bool Valid(const TCellRange& range);
    bool Write(const QString& path, QString& error, const std::function<bool(qint64, qint64)>& progress) const;
    template <typename F> void ForEach(const TCellRange& range, F f);

    QString m_sheetName;
    QHash<quint64, Cell> m_cells;
    QList<TCellRange> m_merges;
    QMap<int, double> m_widths;
    QMap<int, double> m_heights;
    // The first cell given a value outside the sheet, when one was.
    bool m_outside = false;
    int m_outsideRow = 0, m_outsideCol = 0;
};

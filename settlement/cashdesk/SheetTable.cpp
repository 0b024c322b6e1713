/*
 * Writes the table part of a report into a template sheet. FindTablePart locates the marker, and
 * FillForm then makes room for the rows, writes the cells through SetTCText, draws the frame and
 * puts the totals below. That order matters, since the row insertion fixes where everything under
 * the table lies and the cell writing resets borders the frame then redraws. Rows and columns are
 * zero-based throughout.
 */
#include "settlement/cashdesk/SheetTable.h"

#include "platform/WireDate.h"

namespace {

const QString kMoneyFormat = QStringLiteral("#,##0.00");

QString FormatCode(TCellFormat format)
{
    switch (format) {
    case TCellFormat::Integer:
        return QStringLiteral("0");
    case TCellFormat::Money:
        return kMoneyFormat;
    default:
        // Dates get no code here, because SetTCText can choose one only after it knows whether the
        // text carries a time.
        return QString();
    }
}

} // namespace

TTablePart FindTablePart(const TBiffSheet& sheet, const QString& marker, int rows)
{
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col <= 1; ++col)
            if (sheet.Kind(row, col) == TBiffCellKind::Text && sheet.Text(row, col).contains(marker))
                return TTablePart{col, row};
    return {};
}

Currency ServerAmount(const QString& text)
{
    return Currency::parse(text).value_or(Currency());
}

void SetTCText(TBiffSheet& sheet, int col, int row, const QString& text, TCellFormat format, TCellHAlign align,
               bool wrap, const TReportLook& look)
{
    // Starting from the cell's present style keeps whatever the template set that is not
    // overwritten below, such as its font size when the look gives none.
    TBiffStyle style = sheet.Style(row, col);
    style.left = style.top = style.right = style.bottom = look.edge;
    style.wrap = wrap;
    style.hAlign = align;
    if (look.topAlign)
        style.vAlign = TCellVAlign::Top;
    style.numberFormat = FormatCode(format);
    if (look.fontSize > 0)
        style.fontSize = look.fontSize;
    sheet.SetStyle(row, col, style);
    if (format == TCellFormat::Money) {
        // Empty or unreadable amounts fall through to the text write at the end, so a missing
        // amount is not shown as 0.00.
        if (const std::optional<Currency> amount = Currency::parse(text.trimmed()); amount && !text.trimmed().isEmpty()) {
            sheet.SetNumber(row, col, amount->toDouble());
            return;
        }
    } else if (format == TCellFormat::Date) {
        QDateTime when;
        bool hasTime = false;
        if (ReadWireDate(text, when, &hasTime)) {
            style.numberFormat = hasTime ? QStringLiteral("dd.mm.yyyy hh:mm:ss") : QStringLiteral("dd.mm.yyyy");
            // The style is stored a second time because the first store had no number format for a
            // date.
            sheet.SetStyle(row, col, style);
            sheet.SetValue(row, col, when);
            return;
        }
    } else if (format == TCellFormat::Integer) {
        bool ok = false;
        const QString digits = text.trimmed();
        const qlonglong n = digits.toLongLong(&ok);
        // A sheet number holds 15 significant digits: longer codes (transactions, shops) stay text.
        const qsizetype significant = digits.size() - (digits.startsWith(u'-') || digits.startsWith(u'+') ? 1 : 0);
        // The sign is not counted: "-" with 15 digits becomes a number, while 16 digits stay text
        // and lose nothing to rounding.
        if (ok && significant <= 15) {
            sheet.SetNumber(row, col, double(n));
            return;
        }
    }
    sheet.SetText(row, col, text);
}

void SetTotal(TBiffSheet& sheet, int col, int row, Currency value)
{
    TBiffStyle style = sheet.Style(row, col);
    style.hAlign = TCellHAlign::Right;
    style.numberFormat = kMoneyFormat;
    sheet.SetStyle(row, col, style);
    sheet.SetNumber(row, col, value.toDouble());
}

bool FillForm(TBiffSheet& sheet, int firstRow, int rows, const TTableLayout& setup,
              const std::function<QString(int row, int column)>& text, const QList<TTableTotal>& totals)
{
    if (rows <= 0)
        return true;
    // The template already holds one table row, so only the rest are inserted: for 5 rows at row
    // 10, 4 are added, the table fills rows 10 to 14 and what followed it starts at 15.
    if (rows > 1 && !sheet.InsertRows(firstRow, rows - 1))
        return false;
    for (int i = 0; i < rows; ++i)
        for (int c = 0; c < setup.columns.size(); ++c) {
            const TTableColumn& column = setup.columns.at(c);
            // The callback receives the index in the column list, not the sheet column, which is
            // column.col.
            SetTCText(sheet, column.col, firstRow + i, text(i, c), column.format, column.align, column.wrap, setup.look);
        }

    const TTableFrame& frame = setup.frame;
    // Changes one side and keeps the other three, so it has to run after SetTCText, which sets all
    // four.
    auto edge = [&sheet](int row, int col, TCellBorder TBiffStyle::*side, TCellBorder line) {
        TBiffStyle style = sheet.Style(row, col);
        style.*side = line;
        sheet.SetStyle(row, col, style);
    };
    for (int i = 0; i < rows; ++i) {
        edge(firstRow + i, frame.firstCol, &TBiffStyle::left, frame.line);
        edge(firstRow + i, frame.lastCol, &TBiffStyle::right, frame.line);
    }
    QList<int> tops = frame.topBelow;
    // Offsets count from the row just under the table: with rows 10 to 14 filled, 0 means row 15.
    // The table's own first row is added afterwards because it must not be shifted.
    for (int& k : tops)
        k += firstRow + rows;
    if (frame.topOfFirst)
        tops.prepend(firstRow);
    for (int row : tops)
        for (int col = frame.firstCol; col <= frame.lastCol; ++col)
            edge(row, col, &TBiffStyle::top, frame.line);

    for (const TTableTotal& total : totals)
        SetTotal(sheet, total.col, firstRow + rows + total.below, total.value);
    return true;
}

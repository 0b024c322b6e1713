/*
 * Builds a one-sheet workbook in memory and saves it as .xlsx through libxlsxwriter. Setters
 * gather values and styles in a table of cells keyed by row and column, with merges, widths and
 * heights beside it. SaveAs has Write put them into a temporary file: sizes first, then merges,
 * then the cells in order of their keys. The type of a stored QVariant decides at that point how
 * its cell is written and which number format it gets by default. A value set outside the sheet is
 * remembered and makes SaveAs fail.
 */
#include "platform/workbook/Workbook.h"
#include "platform/workbook/XlsxRows.h"

#include "platform/Decimal.h"
#include "platform/ErrorTexts.h"
#include "platform/Variant.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QRegularExpression>
#include <QSet>
#include <QTime>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>

namespace {

uint8_t toLxw(TCellHAlign align)
{
    switch (align) {
    case TCellHAlign::General: return LXW_ALIGN_NONE;
    case TCellHAlign::Left: return LXW_ALIGN_LEFT;
    case TCellHAlign::Center: return LXW_ALIGN_CENTER;
    case TCellHAlign::Right: return LXW_ALIGN_RIGHT;
    case TCellHAlign::Fill: return LXW_ALIGN_FILL;
    case TCellHAlign::Justify: return LXW_ALIGN_JUSTIFY;
    case TCellHAlign::CenterAcross: return LXW_ALIGN_CENTER_ACROSS;
    case TCellHAlign::Distributed: return LXW_ALIGN_DISTRIBUTED;
    }
    // Reached just for a number that is none of the enumerators, which is then written without
    // alignment.
    return LXW_ALIGN_NONE;
}

uint8_t toLxw(TCellBorder border)
{
    switch (border) {
    case TCellBorder::None: return LXW_BORDER_NONE;
    case TCellBorder::Thin: return LXW_BORDER_THIN;
    case TCellBorder::Medium: return LXW_BORDER_MEDIUM;
    case TCellBorder::Dashed: return LXW_BORDER_DASHED;
    case TCellBorder::Dotted: return LXW_BORDER_DOTTED;
    case TCellBorder::Thick: return LXW_BORDER_THICK;
    case TCellBorder::Double: return LXW_BORDER_DOUBLE;
    case TCellBorder::Hair: return LXW_BORDER_HAIR;
    case TCellBorder::MediumDashed: return LXW_BORDER_MEDIUM_DASHED;
    case TCellBorder::DashDot: return LXW_BORDER_DASH_DOT;
    case TCellBorder::MediumDashDot: return LXW_BORDER_MEDIUM_DASH_DOT;
    case TCellBorder::DashDotDot: return LXW_BORDER_DASH_DOT_DOT;
    case TCellBorder::MediumDashDotDot: return LXW_BORDER_MEDIUM_DASH_DOT_DOT;
    case TCellBorder::SlantDashDot: return LXW_BORDER_SLANT_DASH_DOT;
    }
    return LXW_BORDER_NONE;
}

enum class ValueKind { Blank, Text, Number, Amount, Boolean, Date, Time, DateTime };

// Sorts a value by its stored type. Null comes first, and money types come before the switch,
// which has no case for them and would make them text. What has no case, strings included, is
// written through toString().
ValueKind kindOf(const QVariant& v)
{
    if (!v.isValid() || Variant::isNull(v))
        return ValueKind::Blank;
    if (Variant::isCurrency(v) || v.metaType() == QMetaType::fromType<Decimal>())
        return ValueKind::Amount;
    switch (v.typeId()) {
    case QMetaType::Bool: return ValueKind::Boolean;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Char: case QMetaType::SChar:
    case QMetaType::UChar:
        return ValueKind::Number;
    case QMetaType::QDate: return ValueKind::Date;
    case QMetaType::QTime: return ValueKind::Time;
    case QMetaType::QDateTime: return ValueKind::DateTime;
    default: return ValueKind::Text;
    }
}

// A date or time is stored in the file as a plain number, and its format is what makes it show as
// a date. Null means that the kind needs no format of its own.
const char* numFormat(ValueKind kind)
{
    switch (kind) {
    case ValueKind::Date: return "dd.mm.yyyy";
    case ValueKind::Time: return "hh:mm:ss";
    case ValueKind::DateTime: return "dd.mm.yyyy hh:mm:ss";
    case ValueKind::Amount: return "#,##0.00";
    default: return nullptr;
    }
}

// An invalid part stays zero. With year 0 the library writes a time alone as a fraction of a day:
// 06:00 becomes 0.25. Milliseconds go into the seconds, 30 s 250 ms as 30.25.
lxw_datetime toLxw(const QDate& date, const QTime& time)
{
    lxw_datetime dt{};
    if (date.isValid()) {
        dt.year = date.year();
        dt.month = date.month();
        dt.day = date.day();
    }
    if (time.isValid()) {
        dt.hour = time.hour();
        dt.min = time.minute();
        dt.sec = time.second() + time.msec() / 1000.0;
    }
    return dt;
}

QString lxwError(lxw_error err)
{
    return WorkbookErrorText(int(err));
}

} // namespace

TWorkbook::TWorkbook(const QString& sheetName) : m_sheetName(ValidSheetName(sheetName)) {}

// Makes a name the library accepts: "'Отчет 1/2'" becomes "_Отчет 1_2_".
QString TWorkbook::ValidSheetName(const QString& name)
{
    QString result = name;
    static const QRegularExpression forbidden(QStringLiteral("[\\[\\]:*?/\\\\\\x00-\\x1f]"));
    result.replace(forbidden, QStringLiteral("_"));
    // A leading or trailing apostrophe is refused as well.
    if (result.startsWith(QLatin1Char('\'')))
        result[0] = QLatin1Char('_');
    // Cut before the last character is checked, since cutting may bring an apostrophe to the end.
    result = result.left(31);
    if (result.endsWith(QLatin1Char('\'')))
        result[result.size() - 1] = QLatin1Char('_');
    if (result.trimmed().isEmpty())
        result = QStringLiteral("Sheet1");
    return result;
}

// Letters count from 1 with no zero digit, hence the n - 1 in both places. Column 27: n = 28 gives
// B, then n = 1 gives A, so "AB". A negative column gives an empty name.
QString TWorkbook::ColumnName(int col)
{
    QString name;
    for (int n = col + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

QString TWorkbook::CellName(int row, int col)
{
    return ColumnName(col) + QString::number(row + 1);
}

// Takes "B2", "$B$2" or "A2:C5" in either letter case, with spaces around. Corners may come in any
// order: "C5:A2" gives rows 1-4 and columns 0-2. On failure range is left as it was.
bool TWorkbook::ParseRange(const QString& text, TCellRange& range)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*\\$?([A-Za-z]{1,3})\\$?([0-9]{1,7})(?::\\$?([A-Za-z]{1,3})\\$?([0-9]{1,7}))?\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return false;
    // The reverse of ColumnName: "AB" is 1 * 26 + 2 = 28, so column 27.
    auto col = [](const QString& letters) {
        int n = 0;
        for (QChar c : letters)
            n = n * 26 + (c.toUpper().unicode() - u'A' + 1);
        return n - 1;
    };
    int r1 = m.captured(2).toInt() - 1;
    int c1 = col(m.captured(1));
    int r2 = r1, c2 = c1;
    if (m.hasCaptured(3)) {
        r2 = m.captured(4).toInt() - 1;
        c2 = col(m.captured(3));
    }
    TCellRange r{std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
    // Refuses what the pattern lets through but the sheet does not have, such as "A0", whose row
    // becomes -1.
    if (!Valid(r))
        return false;
    range = r;
    return true;
}

bool TWorkbook::Valid(const TCellRange& r)
{
    return r.firstRow >= 0 && r.firstCol >= 0 && r.firstRow <= r.lastRow && r.firstCol <= r.lastCol
        && r.lastRow < MaxRows && r.lastCol < MaxColumns;
}

// operator[] creates the cells that are missing, so styling a range adds a record for every cell
// in it, and large ranges cost memory. An invalid range is skipped whole, without a message.
template <typename F> void TWorkbook::ForEach(const TCellRange& range, F f)
{
    if (!Valid(range))
        return;
    for (int r = range.firstRow; r <= range.lastRow; ++r)
        for (int c = range.firstCol; c <= range.lastCol; ++c)
            f(m_cells[Key(r, c)]);
}

bool TWorkbook::SetValue(int row, int col, const QVariant& value)
{
    if (row < 0 || col < 0 || row >= MaxRows || col >= MaxColumns) {
        // The first position outside is the one kept, and SaveAs names it. The mark is not cleared
        // here by later good values.
        if (!m_outside) {
            m_outside = true;
            m_outsideRow = row;
            m_outsideCol = col;
        }
        return false;
    }
    // A null of whatever type is stored as an empty QVariant; the cell keeps the style it had.
    m_cells[Key(row, col)].value = kindOf(value) == ValueKind::Blank ? QVariant() : value;
    return true;
}

QString TWorkbook::OutsideSheetText(qint64 row, qint64 col)
{
    return QStringLiteral("строка %1, колонка %2 вне листа: лист вмещает %3 строк и %4 колонок")
        .arg(row + 1)
        .arg(col + 1)
        .arg(MaxRows)
        .arg(MaxColumns);
}

// constFind, unlike operator[], does not add a record for a cell merely asked about.
QVariant TWorkbook::Value(int row, int col) const
{
    auto it = m_cells.constFind(Key(row, col));
    return it == m_cells.constEnd() ? QVariant() : it->value;
}

void TWorkbook::SetBold(const TCellRange& range, bool bold)
{
    ForEach(range, [bold](Cell& c) { c.style.bold = bold; });
}

void TWorkbook::SetFontSize(const TCellRange& range, double size)
{
    // A size of 0 or less is stored as 0, for which Write sets no font size and the default one
    // stays.
    ForEach(range, [size](Cell& c) { c.style.fontSize = size > 0 ? size : 0; });
}

void TWorkbook::SetHAlign(const TCellRange& range, TCellHAlign align)
{
    ForEach(range, [align](Cell& c) { c.style.align = align; });
}

void TWorkbook::SetBorder(const TCellRange& range, TCellBorder border)
{
    ForEach(range, [border](Cell& c) { c.style.border = border; });
}

// A format set here takes precedence over the one Write would choose by the value's type; an empty
// string brings that one back.
void TWorkbook::SetNumberFormat(const TCellRange& range, const QString& format)
{
    ForEach(range, [&format](Cell& c) { c.style.numberFormat = format; });
}

// Ranges of a sheet must not overlap, so the newest wins: after B2:C3, merging C3:D4 drops B2:C3,
// as both hold C3. A range of one cell is ignored, since the library refuses it.
void TWorkbook::Merge(const TCellRange& range)
{
    if (!Valid(range) || (range.firstRow == range.lastRow && range.firstCol == range.lastCol))
        return;
    auto overlaps = [&range](const TCellRange& o) {
        return o.firstRow <= range.lastRow && range.firstRow <= o.lastRow && o.firstCol <= range.lastCol
            && range.firstCol <= o.lastCol;
    };
    m_merges.erase(std::remove_if(m_merges.begin(), m_merges.end(), overlaps), m_merges.end());
    m_merges.append(range);
}

void TWorkbook::SetColumnWidth(int col, double characters)
{
    // The limits are those of the spreadsheet format: 255 characters for a width, 409 points for a
    // height.
    if (col >= 0 && col < MaxColumns)
        m_widths[col] = std::clamp(characters, 0.0, 255.0);
}

void TWorkbook::SetRowHeight(int row, double points)
{
    if (row >= 0 && row < MaxRows)
        m_heights[row] = std::clamp(points, 0.0, 409.0);
}

bool TWorkbook::SaveAs(const QString& path, QString& error,
                       const std::function<bool(qint64, qint64)>& progress) const
{
    // Checked before anything is written, since a file saved without the lost value would look
    // complete.
    if (m_outside) {
        error = QStringLiteral("Не удалось записать файл %1: %2").arg(path, OutsideSheetText(m_outsideRow, m_outsideCol));
        return false;
    }
    // Written whole under a temporary name beside the file, then put in its place, so that a failure leaves an
    // existing file as it was.
    return ReplaceFileWith(
        path, [&](const QString& temp, QString& reason) { return Write(temp, reason, progress); }, error);
}

// Fills the file at path. Once the workbook exists, each way out goes through workbook_close,
// which also frees it.
bool TWorkbook::Write(const QString& path, QString& error,
                      const std::function<bool(qint64, qint64)>& progress) const
{
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* wb = workbook_new(file.constData());
    if (!wb) {
        error = QStringLiteral("Не удалось создать файл %1").arg(path);
        return false;
    }
    const QByteArray name = m_sheetName.toUtf8();
    lxw_worksheet* ws = workbook_add_worksheet(wb, name.constData());
    if (!ws) {
        workbook_close(wb);
        error = QStringLiteral("Не удалось создать лист \"%1\"").arg(m_sheetName);
        return false;
    }

    // One format per distinct style and number format; the workbook owns them.
    std::map<std::tuple<bool, double, int, int, int, QString>, lxw_format*> formats;
    // Null for a plain cell whose kind needs no format. The kind is part of the key because the
    // same style needs different formats for a date and for an amount.
    auto formatFor = [&](const Style& s, ValueKind kind) -> lxw_format* {
        if (s == Style() && !numFormat(kind))
            return nullptr;
        const auto key = std::make_tuple(s.bold, s.fontSize, int(s.align), int(s.border), int(kind), s.numberFormat);
        auto it = formats.find(key);
        if (it != formats.end())
            return it->second;
        lxw_format* f = workbook_add_format(wb);
        if (s.bold)
            format_set_bold(f);
        if (s.fontSize > 0)
            format_set_font_size(f, s.fontSize);
        if (s.align != TCellHAlign::General)
            format_set_align(f, toLxw(s.align));
        if (s.border != TCellBorder::None)
            format_set_border(f, toLxw(s.border));
        // The library copies the format text, so the temporary bytes need to last just for the
        // call.
        if (!s.numberFormat.isEmpty())
            format_set_num_format(f, s.numberFormat.toUtf8().constData());
        else if (const char* nf = numFormat(kind))
            format_set_num_format(f, nf);
        formats.emplace(key, f);
        return f;
    };

    lxw_error err = LXW_NO_ERROR;
    // Keeps the first error and lets the writing go on; it is reported after the workbook is
    // closed.
    auto check = [&err](lxw_error e) {
        if (e != LXW_NO_ERROR && err == LXW_NO_ERROR)
            err = e;
    };

    for (auto it = m_widths.cbegin(); it != m_widths.cend(); ++it)
        check(worksheet_set_column(ws, lxw_col_t(it.key()), lxw_col_t(it.key()), it.value(), nullptr));
    for (auto it = m_heights.cbegin(); it != m_heights.cend(); ++it)
        check(worksheet_set_row(ws, lxw_row_t(it.key()), it.value(), nullptr));

    // Gives a default cell for a missing one, so that a merge may start at a cell never set.
    auto cellAt = [this](int r, int c) {
        auto it = m_cells.constFind(Key(r, c));
        return it == m_cells.constEnd() ? Cell() : *it;
    };
    // A merged range takes the style of its first cell; its other cells keep their own
    // borders, and only the first cell's value shows, as in the spreadsheet program.
    QSet<quint64> hidden;
    // Merging writes blanks over the whole range, so it must come before the cells: the loop below
    // then puts the first cell's value over its blank.
    for (const TCellRange& m : m_merges) {
        check(worksheet_merge_range(ws, m.firstRow, lxw_col_t(m.firstCol), m.lastRow, lxw_col_t(m.lastCol), "",
                                    formatFor(cellAt(m.firstRow, m.firstCol).style, ValueKind::Blank)));
        for (int r = m.firstRow; r <= m.lastRow; ++r)
            for (int c = m.firstCol; c <= m.lastCol; ++c)
                if (r != m.firstRow || c != m.firstCol)
                    hidden.insert(Key(r, c));
    }

    // Rows in order keep the file's rows sorted the way readers expect.
    QList<quint64> keys = m_cells.keys();
    // The row is in the bits above the lowest 16 and the column in those, so numeric order goes
    // row by row and from left to right. Row 2, column 3 is 2 * 65536 + 3 = 131075.
    std::sort(keys.begin(), keys.end());
    qint64 done = 0;
    for (quint64 key : keys) {
        // Asked before the first cell and then every 256 cells. done has already been raised when
        // it is passed, so the calls report 1, 257, 513 and so on.
        if (progress && done++ % 256 == 0 && !progress(done, keys.size())) {
            workbook_close(wb);
            error = QStringLiteral("Сохранение остановлено, файл %1 не записан").arg(path);
            return false;
        }
        const Cell& cell = m_cells[key];
        const lxw_row_t row = lxw_row_t(key >> 16);
        const lxw_col_t col = lxw_col_t(key & 0xffff);
        // The value of a cell covered by a merge is left out of the file, while its style is still
        // written.
        const ValueKind kind = hidden.contains(key) ? ValueKind::Blank : kindOf(cell.value);
        lxw_format* f = formatFor(cell.style, kind);
        switch (kind) {
        case ValueKind::Blank:
            // A cell with neither value nor style leaves nothing in the file.
            if (f)
                check(worksheet_write_blank(ws, row, col, f));
            break;
        case ValueKind::Text: {
            // Cut to the limit of a cell, counted in QString's UTF-16 units and not in bytes,
            // hence before the conversion to UTF-8.
            const QByteArray text = cell.value.toString().left(MaxCellText).toUtf8();
            if (text.isEmpty())
                check(worksheet_write_blank(ws, row, col, f));
            else
                check(worksheet_write_string(ws, row, col, text.constData(), f));
            break;
        }
        case ValueKind::Number:
            check(worksheet_write_number(ws, row, col, cell.value.toDouble(), f));
            break;
        // A Decimal holds a whole number of 1/Scale parts. Both sides are made double before
        // dividing, as a whole-number division would drop the fraction.
        case ValueKind::Amount: {
            const double n = Variant::isCurrency(cell.value)
                ? cell.value.value<Currency>().toDouble()
                : double(cell.value.value<Decimal>().raw()) / double(Decimal::Scale);
            check(worksheet_write_number(ws, row, col, n, f));
            break;
        }
        case ValueKind::Boolean:
            check(worksheet_write_boolean(ws, row, col, cell.value.toBool(), f));
            break;
        case ValueKind::Date: {
            // An invalid QTime leaves the time at midnight, so the number written is whole.
            lxw_datetime dt = toLxw(cell.value.toDate(), QTime());
            check(worksheet_write_datetime(ws, row, col, &dt, f));
            break;
        }
        case ValueKind::Time: {
            lxw_datetime dt = toLxw(QDate(), cell.value.toTime());
            check(worksheet_write_datetime(ws, row, col, &dt, f));
            break;
        }
        case ValueKind::DateTime: {
            const QDateTime d = cell.value.toDateTime();
            lxw_datetime dt = toLxw(d.date(), d.time());
            check(worksheet_write_datetime(ws, row, col, &dt, f));
            break;
        }
        }
    }

    // The file itself is put together here, so a full disk may show up just now. It is called
    // after earlier errors too, because it frees the workbook, and the earlier error is the one
    // reported.
    const lxw_error closed = workbook_close(wb);
    if (err == LXW_NO_ERROR)
        err = closed;
    if (err != LXW_NO_ERROR) {
        error = QStringLiteral("Не удалось записать файл %1: %2").arg(path, lxwError(err));
        return false;
    }
    return true;
}

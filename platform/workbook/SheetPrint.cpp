/*
 * Turns sheet cells into text, measures rows and columns in points, splits a sheet into pages and
 * paints them. PrintSheet drives the whole path: it takes the printable area from the printer's
 * layout, has SplitSheetIntoPages cut the sheet to it, and calls PaintSheetPage for each page.
 * Splitting and painting share SheetColumnPoints and SheetRowPoints, so what was judged to fit is
 * what gets drawn. Cell text comes from SheetCellText, which passes numbers through FormatNumber
 * under either the program's own number rule or a given locale.
 */
#include "platform/workbook/SheetPrint.h"

#include "platform/workbook/BiffWorkbook.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// Painting is done in hundredths of a point, so that fonts get whole pixel sizes fine enough for any device.
constexpr double Unit = 100.0;
constexpr double CellPad = 2.0; // points inside a cell's edges

// A digit place wins over date letters: 0.0" m" is a number format although it holds an "m", while
// "dd.mm.yyyy" is a date.
bool isDateFormat(const QString& f)
{
    if (f.contains(QLatin1Char('0')) || f.contains(QLatin1Char('#')))
        return false;
    for (QChar c : f) {
        const QChar l = c.toLower();
        if (l == u'd' || l == u'y' || l == u'h' || l == u's' || l == u'm')
            return true;
    }
    return false;
}

// A spreadsheet date format in Qt's letters: "m" is the month unless it follows hours or precedes seconds.
QString qtDateFormat(const QString& f)
{
    QString out;
    // Letters are matched in the lowered copy, but literals are taken from "f" to keep their case.
    const QString lower = f.toLower();
    // "hh:mm" sets this at the hours and gives "HH:mm"; "dd.mm.yyyy" leaves it false and gives
    // "dd.MM.yyyy". In "mm:ss" it is false too, but the look ahead finds "s", so the letters stay
    // minutes.
    bool afterHours = false;
    for (qsizetype i = 0; i < lower.size(); ++i) {
        const QChar c = lower.at(i);
        if (c == u'"') {
            const qsizetype end = lower.indexOf(u'"', i + 1);
            const QString literal = f.mid(i + 1, (end < 0 ? lower.size() : end) - i - 1);
            out += QLatin1Char('\'') + literal + QLatin1Char('\'');
            // A quote without its pair takes the rest of the format and ends the loop.
            i = end < 0 ? lower.size() : end;
            continue;
        }
        if (c == u'\\' && i + 1 < lower.size()) {
            out += QLatin1Char('\'') + f.at(++i) + QLatin1Char('\'');
            continue;
        }
        if (c == u'm') {
            qsizetype j = i;
            while (j < lower.size() && lower.at(j) == u'm')
                ++j;
            // Separators are skipped to reach the next letter, which decides between minutes and
            // months.
            qsizetype k = j;
            while (k < lower.size() && !lower.at(k).isLetter())
                ++k;
            const bool minutes = afterHours || (k < lower.size() && lower.at(k) == u's');
            out += QString(j - i, minutes ? QLatin1Char('m') : QLatin1Char('M'));
            afterHours = false;
            i = j - 1;
            continue;
        }
        if (c == u'h') {
            // Qt reads "H" as the hour of a 24-hour clock.
            out += QLatin1Char('H');
            afterHours = true;
            continue;
        }
        if (c == u'd' || c == u'y' || c == u's') {
            out += c;
            if (c != u'h' && c != u's')
                afterHours = false;
            continue;
        }
        if (c == u'[' || c == u']' || c == u'@' || c == u'*' || c == u'_')
            continue;
        // Qt could read a bare letter as a date field, so other letters are quoted; separators
        // pass as they are.
        out += c.isLetter() ? QStringLiteral("'") + f.at(i) + QStringLiteral("'") : QString(f.at(i));
    }
    return out;
}

QDateTime fromSerial(double serial)
{
    // Serial 1 is shifted to 2 days after 30 December 1899, which is 1 January 1900. Serial 61
    // needs no shift and gives 1 March 1900.
    double days = std::floor(serial);
    // The 1900 date system counts a 29 February 1900 that never was.
    if (days < 61)
        days += 1;
    // The fraction is a part of the day: 0.5 gives 43200000 ms, noon. Rounding keeps a time stored
    // slightly below a whole second from showing the second before.
    const qint64 ms = std::llround((serial - std::floor(serial)) * 86400000.0);
    return QDateTime(QDate(1899, 12, 30).addDays(qint64(days)), QTime(0, 0)).addMSecs(ms);
}

// A width of 10 gives 75 pixels; a part of a pixel is cut off.
int pixelsOfWidth(double characters) { return int(characters * 7 + 5); }

} // namespace

namespace {

// The program's own number rule for what the sheet shows: "," before the decimals and a no-break space
// between groups of three digits, whatever the workstation's locale says.
QString ProgramNumberText(QString cLocaleText)
{
    // "1,234.5" becomes "1 234,5". Both marks are changed in one pass, so a comma just written for
    // the decimals is not turned into a space in its turn.
    for (QChar& c : cLocaleText) {
        if (c == u',')
            c = QChar(0x00A0);
        else if (c == u'.')
            c = u',';
    }
    return cLocaleText;
}

// Tries the general form, plain text, dates and digit places in that order; the first that fits
// the format returns.
QString FormatNumber(double value, const QString& format, const QLocale& given, bool programRule)
{
    const QLocale locale = programRule ? QLocale::c() : given;
    // A second section is the negative numbers' own, sign and all.
    const QStringList sections = format.split(QLatin1Char(';'));
    // Under "0;(0)" the value -5 takes the second section as 5 and comes out as "(5)". Without a
    // second section the minus sign stays with the number.
    QString section = sections.first();
    if (value < 0 && sections.size() > 1) {
        section = sections.at(1);
        value = -value;
    }
    if (format.isEmpty() || format.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) {
        QLocale plain = locale;
        plain.setNumberOptions(QLocale::OmitGroupSeparator);
        // Whole numbers below 1e15 show all their digits: 12345678901 would turn into
        // 1.23456789e+10 at 10 significant digits. Other values are rounded to those 10, which
        // hides binary noise: 0.1 + 0.2 shows as 0.3.
        const QString text = std::fabs(value) < 1e15 && value == std::trunc(value) ? plain.toString(qint64(value))
                                                                                  : plain.toString(value, 'g', 10);
        return programRule ? ProgramNumberText(text) : text;
    }
    if (section == QLatin1String("@"))
        return QString::number(value, 'g', 15);
    // Names of months and days are Russian under the program's rule and follow the given locale
    // otherwise.
    if (isDateFormat(section))
        return (programRule ? QLocale(QLocale::Russian, QLocale::Russia) : locale)
            .toString(fromSerial(value), qtDateFormat(section));

    // Digits: decimals after the point, grouping when a comma stands among the digit places.
    QString digits;
    for (QChar c : section)
        if (c == u'0' || c == u'#' || c == u'.' || c == u',' || c == u'?')
            digits += c;
    // "#,##0.00" has two places after the point and a comma before it, so 1234.5 gives "1,234.50"
    // in the C locale and "1 234,50" under the program's rule. Commas after the point are not
    // counted as decimals.
    const qsizetype point = digits.indexOf(u'.');
    const int decimals = point < 0 ? 0 : int(digits.size() - point - 1 - digits.mid(point + 1).count(u','));
    const bool grouped = digits.left(point < 0 ? digits.size() : point).contains(u',');
    const bool percent = section.contains(u'%');
    const bool scientific = section.contains(QLatin1String("E+"), Qt::CaseInsensitive);
    QLocale l = locale;
    // Set in both cases, because the C locale leaves group separators out until its options are
    // reset.
    l.setNumberOptions(grouped ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
    // 0.125 under "0.0%" is printed as 12.5; the sign follows below.
    QString text = scientific ? l.toString(value, 'E', decimals) : l.toString(percent ? value * 100 : value, 'f', decimals);
    // Done before the literals are joined on, so commas and points inside them stay as written.
    if (programRule)
        text = ProgramNumberText(text);
    if (percent)
        text += QLatin1Char('%');
    // Literal text around the digits, such as a currency sign.
    const qsizetype firstDigit = section.indexOf(QRegularExpression(QStringLiteral("[0#?]")));
    const qsizetype lastDigit = section.lastIndexOf(QRegularExpression(QStringLiteral("[0#?]")));
    auto literal = [](QString s) {
        // Removes bracketed parts, "_" and "*" together with the character after them, and bare
        // backslashes, quotes and percent signs. The percent sign has already been added to the
        // number. Thus 0.0" kg" leaves " kg" to follow the digits.
        s.remove(QRegularExpression(QStringLiteral("\\[[^\\]]*\\]|[_*].?|[\\\\%\"]")));
        return s;
    };
    // Without a digit place there is nothing to stand around, and the number is returned alone.
    if (firstDigit >= 0)
        text = literal(section.left(firstDigit)) + text + literal(section.mid(lastDigit + 1));
    return text;
}

} // namespace

QString FormatSheetNumber(double value, const QString& format)
{
    return FormatNumber(value, format, QLocale::c(), true);
}

QString FormatSheetNumber(double value, const QString& format, const QLocale& locale)
{
    return FormatNumber(value, format, locale, false);
}

// A cell without a value gives an empty string, and a string is returned without regard to its
// number format. Other values are converted to double and formatted.
QString SheetCellText(const TBiffSheet& sheet, int row, int col)
{
    const QVariant v = sheet.Value(row, col);
    if (!v.isValid())
        return {};
    if (v.metaType() == QMetaType::fromType<QString>())
        return v.toString();
    return FormatSheetNumber(v.toDouble(), sheet.Style(row, col).numberFormat);
}

QString SheetCellText(const TBiffSheet& sheet, int row, int col, const QLocale& locale)
{
    const QVariant v = sheet.Value(row, col);
    if (!v.isValid())
        return {};
    if (v.metaType() == QMetaType::fromType<QString>())
        return v.toString();
    return FormatSheetNumber(v.toDouble(), sheet.Style(row, col).numberFormat, locale);
}

// A merge may reach below the last row the sheet counts, and its outline still has to be printed.
// lastRow counts from zero, hence the 1 added.
int SheetUsedRows(const TBiffSheet& sheet)
{
    int n = sheet.RowCount();
    for (const TCellRange& m : sheet.Merges())
        n = std::max(n, m.lastRow + 1);
    return n;
}

int SheetUsedColumns(const TBiffSheet& sheet)
{
    int n = sheet.ColumnCount();
    for (const TCellRange& m : sheet.Merges())
        n = std::max(n, m.lastCol + 1);
    return n;
}

// A pixel is taken as 0.75 point, so a width of 10 gives 75 pixels and 56.25 points.
double SheetColumnPoints(const TBiffSheet& sheet, int col) { return pixelsOfWidth(sheet.ColumnWidth(col)) * 0.75; }

// Returns the set height or more, never less. The text is measured anew on every call, so a loop
// over many wrapped rows pays for it each time.
double SheetRowPoints(const TBiffSheet& sheet, int row)
{
    const double set = sheet.RowHeight(row);
    const int length = sheet.RowLength(row);
    if (length == 0)
        return set;
    // A cell whose style wraps its text takes as many lines as its column needs: the row grows to show them,
    // as a spreadsheet fits its rows. A merge over several rows takes what its rows give.
    QList<TCellRange> merges;
    bool mergesRead = false;
    double needed = set;
    for (int col = 0; col < length; ++col) {
        if (sheet.Kind(row, col) == TBiffCellKind::Empty)
            continue;
        const TBiffStyle s = sheet.Style(row, col);
        if (!s.wrap)
            continue;
        const QString text = SheetCellText(sheet, row, col);
        if (text.isEmpty())
            continue;
        // The merges are read once, and only when the row turns out to have wrapped text.
        if (!mergesRead) {
            merges = sheet.Merges();
            mergesRead = true;
        }
        int lastCol = col;
        bool severalRows = false;
        for (const TCellRange& m : merges)
            if (row >= m.firstRow && row <= m.lastRow && col >= m.firstCol && col <= m.lastCol) {
                severalRows = m.firstRow != m.lastRow;
                // Text in a merge along one row may use the width of all its columns.
                lastCol = m.lastCol;
                break;
            }
        if (severalRows)
            continue;
        // Starts below zero to leave out the padding on both sides, which PaintSheetPage takes off
        // the text rectangle too.
        double width = -2 * CellPad;
        for (int c = col; c <= lastCol; ++c)
            width += SheetColumnPoints(sheet, c);
        QFont font(s.fontName.isEmpty() ? TBiffWorkbook::DefaultFontName() : s.fontName);
        // A 10 point font becomes 1000 pixels. PaintSheetPage builds its font the same way; if the
        // two differed, lines would break in other places than measured here.
        font.setPixelSize(std::max(1, int(std::lround(s.fontSize * Unit))));
        font.setBold(s.bold);
        font.setItalic(s.italic);
        const QFontMetricsF metrics(font);
        // The width is kept at one point or more for very narrow columns, and the huge height lets
        // the text run to as many lines as it needs.
        const double height =
            metrics.boundingRect(QRectF(0, 0, std::max(1.0, width) * Unit, 1e9), Qt::TextWordWrap, text).height();
        // One line fits the row it has.
        if (height > metrics.height() * 1.5)
            needed = std::max(needed, height / Unit + CellPad);
    }
    return needed;
}

// Margins are in millimetres. To take effect it must come before PrintSheet, which reads the
// printable area from the printer's layout.
void ApplyPageSetup(QPrinter& printer, const TSheetPageSetup& setup)
{
    const QPageLayout layout(QPageSize(setup.paper), setup.orientation,
                             QMarginsF(setup.left, setup.top, setup.right, setup.bottom), QPageLayout::Millimeter);
    printer.setPageLayout(layout);
}

QList<TSheetPage> SplitSheetIntoPages(const TBiffSheet& sheet, const QSizeF& page, TSheetPageOrder order)
{
    // Fills parts greedily: sizes 40, 40, 40 in a room of 100 give items 0 to 1 and then item 2.
    // Both ends of a part are inclusive, and a count of zero gives no parts.
    auto cut = [](int count, double room, auto size) {
        QList<std::pair<int, int>> parts;
        int first = 0;
        while (first < count) {
            int last = first;
            // The first item is taken without a check, so one larger than the room gets a part to
            // itself and the loop still moves on.
            double used = size(first);
            while (last + 1 < count && used + size(last + 1) <= room)
                used += size(++last);
            parts << std::pair{first, last};
            first = last + 1;
        }
        return parts;
    };
    const auto rows = cut(SheetUsedRows(sheet), page.height(), [&](int r) { return SheetRowPoints(sheet, r); });
    const auto cols = cut(SheetUsedColumns(sheet), page.width(), [&](int c) { return SheetColumnPoints(sheet, c); });
    QList<TSheetPage> pages;
    // The outer loop changes slowest: here a band of rows is printed across all its columns before
    // the next band, and below a band of columns is printed down to its end first.
    if (order == TSheetPageOrder::OverThenDown) {
        for (const auto& [r0, r1] : rows)
            for (const auto& [c0, c1] : cols)
                pages << TSheetPage{r0, r1, c0, c1};
        return pages;
    }
    for (const auto& [c0, c1] : cols)
        for (const auto& [r0, r1] : rows)
            pages << TSheetPage{r0, r1, c0, c1};
    return pages;
}

namespace {

QPen borderPen(TCellBorder b, double unit)
{
    QPen pen(Qt::black);
    // Flat caps end the line exactly at its end points, so it does not stick out past the corner.
    pen.setCapStyle(Qt::FlatCap);
    // In points, as are the widths below; the multiplication by "unit" at the end brings them to
    // painting units, so 1.5 becomes 150.
    double width = 0.75;
    switch (b) {
    case TCellBorder::Medium:
    case TCellBorder::MediumDashed:
    case TCellBorder::MediumDashDot:
    case TCellBorder::MediumDashDotDot:
    case TCellBorder::SlantDashDot:
        width = 1.5;
        break;
    case TCellBorder::Thick:
        width = 2.25;
        break;
    case TCellBorder::Hair:
        width = 0.4;
        break;
    default:
        break;
    }
    // The pattern is chosen apart from the width, since medium kinds share patterns with thin
    // ones. Kinds not listed keep the solid line.
    switch (b) {
    case TCellBorder::Dashed:
    case TCellBorder::MediumDashed:
        pen.setStyle(Qt::DashLine);
        break;
    case TCellBorder::Dotted:
    case TCellBorder::Hair:
        pen.setStyle(Qt::DotLine);
        break;
    case TCellBorder::DashDot:
    case TCellBorder::MediumDashDot:
    case TCellBorder::SlantDashDot:
        pen.setStyle(Qt::DashDotLine);
        break;
    case TCellBorder::DashDotDot:
    case TCellBorder::MediumDashDotDot:
        pen.setStyle(Qt::DashDotDotLine);
        break;
    default:
        break;
    }
    pen.setWidthF(width * unit);
    return pen;
}

} // namespace

// "scale" is device pixels per point. The painter's state is saved and restored, so the caller's
// transform, clip, font and pen survive.
void PaintSheetPage(QPainter& painter, const TBiffSheet& sheet, const TSheetPage& page, double scale)
{
    painter.save();
    painter.scale(scale / Unit, scale / Unit);
    // Edges rather than sizes: n columns give n + 1 entries, the last being the right edge of the
    // page's cells.
    std::vector<double> x{0}, y{0};
    for (int c = page.firstCol; c <= page.lastCol; ++c)
        x.push_back(x.back() + SheetColumnPoints(sheet, c) * Unit);
    for (int r = page.firstRow; r <= page.lastRow; ++r)
        y.push_back(y.back() + SheetRowPoints(sheet, r) * Unit);
    // Cuts off the parts of a merge that belong to other pages.
    painter.setClipRect(QRectF(0, 0, x.back(), y.back()));

    // Where a column or row starts, also outside the page, for merges that reach into it.
    auto colX = [&](int c) {
        // lastCol + 1 is allowed, as it names the right edge of the last column.
        if (c >= page.firstCol && c <= page.lastCol + 1)
            return x[size_t(c - page.firstCol)];
        // With columns 3 to 5 on the page, each 10 points wide, column 1 starts at -2000 and
        // column 7 at 3000 + 1000 = 4000.
        double at = c < page.firstCol ? 0 : x.back();
        for (int i = c; i < page.firstCol; ++i)
            at -= SheetColumnPoints(sheet, i) * Unit;
        for (int i = page.lastCol + 1; i < c; ++i)
            at += SheetColumnPoints(sheet, i) * Unit;
        return at;
    };
    auto rowY = [&](int r) {
        if (r >= page.firstRow && r <= page.lastRow + 1)
            return y[size_t(r - page.firstRow)];
        double at = r < page.firstRow ? 0 : y.back();
        for (int i = r; i < page.firstRow; ++i)
            at -= SheetRowPoints(sheet, i) * Unit;
        for (int i = page.lastRow + 1; i < r; ++i)
            at += SheetRowPoints(sheet, i) * Unit;
        return at;
    };

    // Text and its style come from the cell at "row" and "col", while the rectangle comes from
    // "area", which for a merge may extend beyond the page. The outline is drawn after the text
    // and lies on top of it.
    auto paintCell = [&](int row, int col, const TCellRange& area) {
        const QRectF rect(QPointF(colX(area.firstCol), rowY(area.firstRow)),
                          QPointF(colX(area.lastCol + 1), rowY(area.lastRow + 1)));
        const TBiffStyle s = sheet.Style(row, col);
        const QString text = SheetCellText(sheet, row, col);
        if (!text.isEmpty()) {
            QFont font(s.fontName.isEmpty() ? TBiffWorkbook::DefaultFontName() : s.fontName);
            font.setPixelSize(std::max(1, int(std::lround(s.fontSize * Unit))));
            font.setBold(s.bold);
            font.setItalic(s.italic);
            painter.setFont(font);
            painter.setPen(Qt::black);
            int flags = s.wrap ? Qt::TextWordWrap : Qt::TextSingleLine;
            switch (s.hAlign) {
            case TCellHAlign::Center:
            case TCellHAlign::CenterAcross:
                flags |= Qt::AlignHCenter;
                break;
            case TCellHAlign::Right:
                flags |= Qt::AlignRight;
                break;
            case TCellHAlign::General: // text to the left, numbers to the right
                flags |= sheet.Value(row, col).metaType() == QMetaType::fromType<QString>() ? Qt::AlignLeft
                                                                                           : Qt::AlignRight;
                break;
            case TCellHAlign::Justify:
            case TCellHAlign::Distributed:
                flags |= Qt::AlignJustify;
                break;
            default:
                flags |= Qt::AlignLeft;
            }
            switch (s.vAlign) {
            case TCellVAlign::Top:
                flags |= Qt::AlignTop;
                break;
            case TCellVAlign::Center:
                flags |= Qt::AlignVCenter;
                break;
            default:
                flags |= Qt::AlignBottom;
            }
            // Padding is applied at the sides only, the same amount that SheetRowPoints takes off
            // the width.
            painter.drawText(rect.adjusted(CellPad * Unit, 0, -CellPad * Unit, 0), flags, text);
        }
        // The area's outline: left and top from its first cell, right and bottom from its last ones.
        const TBiffStyle right = sheet.Style(area.firstRow, area.lastCol);
        const TBiffStyle bottom = sheet.Style(area.lastRow, area.firstCol);
        // Where two neighbours both set their common edge it is drawn twice, and the cell painted
        // later shows on top.
        auto edge = [&](TCellBorder b, QPointF from, QPointF to) {
            if (b == TCellBorder::None)
                return;
            painter.setPen(borderPen(b, Unit));
            painter.drawLine(from, to);
        };
        edge(s.left, rect.topLeft(), rect.bottomLeft());
        edge(s.top, rect.topLeft(), rect.topRight());
        edge(right.right, rect.topRight(), rect.bottomRight());
        edge(bottom.bottom, rect.bottomLeft(), rect.bottomRight());
    };

    const QList<TCellRange> merges = sheet.Merges();
    // The pointer refers into "merges", which stays unchanged until the painting is over.
    auto mergeOf = [&](int r, int c) -> const TCellRange* {
        for (const TCellRange& m : merges)
            if (r >= m.firstRow && r <= m.lastRow && c >= m.firstCol && c <= m.lastCol)
                return &m;
        return nullptr;
    };
    for (int r = page.firstRow; r <= page.lastRow; ++r)
        for (int c = page.firstCol; c <= page.lastCol; ++c) {
            // A merge over rows 5 to 12 on a page starting at row 10 is painted when the loop
            // meets row 10: the whole area is laid out from row 5, and the clip leaves the part
            // from row 10 on. Its other cells are skipped.
            if (const TCellRange* m = mergeOf(r, c)) {
                // Drawn once, from the first of its cells on this page.
                if (r == std::max(m->firstRow, page.firstRow) && c == std::max(m->firstCol, page.firstCol))
                    paintCell(m->firstRow, m->firstCol, *m);
                continue;
            }
            paintCell(r, c, TCellRange{r, c, r, c});
        }
    painter.restore();
}

bool PrintSheet(const TBiffSheet& sheet, QPrinter& printer, QString& error, TSheetPageOrder order)
{
    // In points, with the margins taken off, to match the units of the row and column sizes.
    const QRectF area = printer.pageLayout().paintRect(QPageLayout::Point);
    const QList<TSheetPage> pages = SplitSheetIntoPages(sheet, area.size(), order);
    // Checked before the painter starts, so an empty sheet does not open a print job.
    if (pages.isEmpty()) {
        error = QStringLiteral("Лист пуст: печатать нечего.");
        return false;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        error = QStringLiteral("Не удалось начать печать.");
        return false;
    }
    // A point is 1/72 inch: at 600 dots per inch the scale is about 8.33 device pixels per point.
    const double scale = printer.resolution() / 72.0;
    for (int i = 0; i < pages.size(); ++i) {
        // Beginning to paint already gives the first page, so a new one is asked for from the
        // second on.
        if (i > 0 && !printer.newPage()) {
            error = QStringLiteral("Не удалось начать новую страницу.");
            painter.end();
            return false;
        }
        PaintSheetPage(painter, sheet, pages.at(i), scale);
    }
    painter.end();
    return true;
}

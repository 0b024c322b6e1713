/*
 * Builds workbooks cell by cell in memory and gives two ways to check them. Each builder clears
 * the book it is handed and then fills it through the small helpers for boxed cells, titles and
 * merged lines. Difference compares two books in memory, while ReadWithXlrd has a separate Python
 * process read a written file and returns JSON, from which XlrdCell picks one cell. Row and column
 * numbers in the code start at 0, so row 30 here is row 31 on the sheet.
 */
#pragma once

// What the workbook report tests share: our own templates as the layer writes them (the shipped files
// are checked against these), the sample workbook of the free report's answer, and a reader that opens
// what we wrote with xlrd.

#include "platform/workbook/BiffWorkbook.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace reportkit {

// Resolves a path against the source root compiled into the tests, so the working directory does
// not matter. The macro has to be a string literal, since QStringLiteral is applied to it.
inline QString SourcePath(const QString& relative)
{
    return QDir(QStringLiteral(BREVANTO_SOURCE_DIR)).filePath(relative);
}

inline TBiffStyle Boxed(TCellHAlign align = TCellHAlign::General, bool bold = false)
{
    TBiffStyle s;
    s.left = s.right = s.top = s.bottom = TCellBorder::Thin;
    s.hAlign = align;
    s.bold = bold;
    return s;
}

inline void Title(TBiffSheet& sheet, int row, int firstCol, int lastCol, const QString& text, double size)
{
    sheet.SetText(row, firstCol, text);
    TBiffStyle style;
    style.bold = true;
    style.fontSize = size;
    style.hAlign = TCellHAlign::Center;
    style.wrap = true;
    // The style goes on every cell of the range, not just the one that holds the text. Wrapping
    // lets a long title take a second line if the caller makes the row high enough.
    sheet.SetStyle(TCellRange{row, firstCol, row, lastCol}, style);
    sheet.Merge(TCellRange{row, firstCol, row, lastCol});
}

// A line of text over the columns first..last, so that it shows whole.
inline void Line(TBiffSheet& sheet, int row, int firstCol, int lastCol, const QString& text)
{
    sheet.SetText(row, firstCol, text);
    sheet.Merge(TCellRange{row, firstCol, row, lastCol});
}

// Form 259: the first sheet's table in rows 32–41, the second's in rows 7–16, labels around them.
inline void BuildElectronMoneyTemplate(TBiffWorkbook& book)
{
    book.Clear();
    const QStringList headers{QStringLiteral("Группа пользователей"), QStringLiteral("Количество операций"),
                              QStringLiteral("Поступило"), QStringLiteral("Списано"), QStringLiteral("Остаток")};
    // Draws one heading row and ten empty boxed rows under it. With headerRow 30 the body is rows
    // 31 to 40 counted from 0, which are rows 32–41 on the sheet; with 5 it is rows 7–16.
    auto table = [&headers](TBiffSheet& sheet, int headerRow) {
        TBiffStyle head = Boxed(TCellHAlign::Center, true);
        head.wrap = true;
        head.vAlign = TCellVAlign::Center;
        for (int c = 0; c < headers.size(); ++c) {
            sheet.SetText(headerRow, c, headers.at(c));
            sheet.SetStyle(headerRow, c, head);
        }
        sheet.SetRowHeight(headerRow, 30);
        for (int r = headerRow + 1; r <= headerRow + 10; ++r)
            for (int c = 0; c < headers.size(); ++c)
                sheet.SetStyle(r, c, Boxed(c == 0 ? TCellHAlign::Left : TCellHAlign::Right));
        // The outline comes after the cell styles because those carry thin borders on all four
        // sides and would overwrite the medium edge.
        sheet.SetOutline(TCellRange{headerRow, 0, headerRow + 10, int(headers.size()) - 1}, TCellBorder::Medium);
        sheet.SetColumnWidth(0, 46);
        for (int c = 1; c < headers.size(); ++c)
            sheet.SetColumnWidth(c, 16);
    };
    TBiffStyle bold;
    bold.bold = true;

    TBiffSheet& first = book.AddSheet(QStringLiteral("Раздел 1"));
    Title(first, 0, 0, 4, QStringLiteral("Отчетность по операциям с электронными денежными средствами"), 13);
    first.SetRowHeight(0, 20);
    Title(first, 1, 0, 4, QStringLiteral("(форма 0409259)"), 11);
    first.SetText(3, 0, QStringLiteral("Оператор электронных денежных средств:"));
    first.SetText(4, 0, QStringLiteral("Отчетный период:"));
    Line(first, 29, 0, 4, QStringLiteral("Раздел 1. Переводы электронных денежных средств по группам пользователей"));
    first.SetStyle(29, 0, bold);
    table(first, 30);
    // The table ends at 30 + 10 = 40 and row 41 stays blank. The second sheet keeps the same gap:
    // its table ends at 15 and the note is in row 17.
    Line(first, 42, 0, 4, QStringLiteral("Суммы в единицах, выбранных при запросе отчета."));

    TBiffSheet& second = book.AddSheet(QStringLiteral("Раздел 2"));
    Title(second, 0, 0, 4, QStringLiteral("Переводы между электронными кошельками"), 13);
    second.SetRowHeight(0, 20);
    Line(second, 3, 0, 4, QStringLiteral("Раздел 2. Переводы между кошельками пользователей"));
    second.SetStyle(3, 0, bold);
    table(second, 5);
    Line(second, 17, 0, 4, QStringLiteral("Суммы в единицах, выбранных при запросе отчета."));
}

// The agent report: the figures' keywords around the table marker (columns B–F).
inline void BuildDealerReportTemplate(TBiffWorkbook& book, const QString& lang)
{
    // Any language but "en", an empty one included, gives the Russian template.
    const bool ru = lang != QLatin1String("en");
    auto t = [ru](const char* r, const char* e) { return QString::fromUtf8(ru ? r : e); };
    book.Clear();
    TBiffSheet& s = book.AddSheet(t("Отчет агента", "Agent report"));
    s.SetColumnWidth(0, 2);
    s.SetColumnWidth(1, 40);
    for (int c = 2; c <= 5; ++c)
        s.SetColumnWidth(c, 16);
    Title(s, 0, 1, 5, QStringLiteral("<system_name>"), 13);
    s.SetRowHeight(0, 20);
    // The keywords in angle brackets are the same in both languages; just the words around them
    // are translated. Keep them equal when a text is changed.
    Title(s, 1, 1, 5,
          t("Отчет агента <short_company_name> за период с <date_start> по <date_end>",
            "Agent report of <short_company_name> from <date_start> to <date_end>"),
          11);
    s.SetRowHeight(1, 30);
    Line(s, 3, 1, 5, t("Агент: <company_name>, ID <company_id>, регион: <region>",
                      "Agent: <company_name>, ID <company_id>, region: <region>"));
    Line(s, 5, 1, 5, t("Остаток на начало периода: <balance_start> (<str_balance_start>)",
                      "Opening balance: <balance_start> (<str_balance_start>)"));
    Line(s, 6, 1, 5, t("Поступило: <sum_income> (<str_sum_income>)", "Received: <sum_income> (<str_sum_income>)"));
    Line(s, 7, 1, 5, t("Списано: <sum_outcome> (<str_sum_outcome>)", "Paid out: <sum_outcome> (<str_sum_outcome>)"));
    Line(s, 8, 1, 5, t("Ошибочные платежи: <sum_error>", "Erroneous payments: <sum_error>"));

    TBiffStyle head = Boxed(TCellHAlign::Center, true);
    head.wrap = true;
    head.vAlign = TCellVAlign::Center;
    const QStringList headers{t("Услуга", "Service"), t("Количество", "Count"), t("Сумма", "Amount"),
                              t("Комиссия", "Commission"), t("Вознаграждение", "Fee")};
    // Each heading starts from the common style and gets medium lines where it lies on the table's
    // outer edge: the top for all, the left for the first, the right for the last.
    for (int c = 0; c < headers.size(); ++c) {
        s.SetText(10, 1 + c, headers.at(c));
        TBiffStyle h = head;
        if (c == 0)
            h.left = TCellBorder::Medium;
        if (c == 4)
            h.right = TCellBorder::Medium;
        h.top = TCellBorder::Medium;
        s.SetStyle(10, 1 + c, h);
    }
    s.SetRowHeight(10, 30);
    // The marker has a row of its own between the headings in row 10 and the totals in row 12.
    s.SetText(11, 1, QStringLiteral("<ReportByform>"));
    TBiffStyle total = Boxed(TCellHAlign::Right, true);
    total.top = total.bottom = TCellBorder::Medium;
    for (int c = 1; c <= 5; ++c) {
        TBiffStyle st = total;
        if (c == 1) {
            st.left = TCellBorder::Medium;
            st.hAlign = TCellHAlign::Left;
        }
        if (c == 5)
            st.right = TCellBorder::Medium;
        s.SetStyle(12, c, st);
    }
    s.SetText(12, 1, t("Итого", "Total"));
    // The totals stand under the amount, commission and fee columns. The count in column 2 has no
    // total, so its cell is styled but empty.
    s.SetText(12, 3, QStringLiteral("<itogo_sum>"));
    s.SetText(12, 4, QStringLiteral("<itogo_comiss>"));
    s.SetText(12, 5, QStringLiteral("<itogo_comiss_without_nds>"));
    Line(s, 13, 1, 5, t("в том числе НДС: <itogo_comiss_nds>", "VAT included: <itogo_comiss_nds>"));
    Line(s, 15, 1, 5, t("Итого принято: <str_itogo_sum>", "Total accepted: <str_itogo_sum>"));
    Line(s, 16, 1, 5, t("Вознаграждение агента без НДС: <str_itogo_comiss_without_nds>",
                       "Agent's fee without VAT: <str_itogo_comiss_without_nds>"));
    Line(s, 18, 1, 5, t("Остаток на конец периода: <balance_end> (<str_balance_end>)",
                       "Closing balance: <balance_end> (<str_balance_end>)"));
    Line(s, 19, 1, 5, t("Остаток за вычетом задолженности: <balance_end_minus>",
                       "Closing balance less debt: <balance_end_minus>"));
    Line(s, 20, 1, 5, t("Остаток с учетом вознаграждения: <balance_end_plus_comiss>",
                       "Closing balance with the fee: <balance_end_plus_comiss>"));
    Line(s, 22, 1, 5, t("Дата составления: <date_now>", "Drawn up on: <date_now>"));
    Line(s, 24, 1, 5, t("Агент ______________ / <short_company_name> /", "Agent ______________ / <short_company_name> /"));
}

// The workbook the free report's demo answer carries.
inline void BuildFreeReportSample(TBiffWorkbook& book)
{
    book.Clear();
    TBiffSheet& s = book.AddSheet(QStringLiteral("Отчет"));
    Title(s, 0, 0, 3, QStringLiteral("Свободный отчет за период"), 12);
    const QStringList headers{QStringLiteral("Услуга"), QStringLiteral("Количество"), QStringLiteral("Сумма"),
                              QStringLiteral("Комиссия")};
    for (int c = 0; c < headers.size(); ++c) {
        s.SetText(2, c, headers.at(c));
        s.SetStyle(2, c, Boxed(TCellHAlign::Center, true));
    }
    // The cells mix texts, integers and doubles, and one commission is 0.0, so the sample also
    // holds a zero that is a value and not a blank cell.
    const QList<QList<QVariant>> rows{{QStringLiteral("Мобильная связь"), 12, 3450.5, 34.5},
                                      {QStringLiteral("Коммунальные платежи"), 5, 12000.0, 60.0},
                                      {QStringLiteral("Интернет"), 3, 1500.25, 0.0}};
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            s.SetValue(3 + r, c, rows[r][c]);
            TBiffStyle st = Boxed(c == 0 ? TCellHAlign::Left : TCellHAlign::Right);
            if (c >= 2)
                st.numberFormat = QStringLiteral("#,##0.00");
            s.SetStyle(3 + r, c, st);
        }
    s.SetColumnWidth(0, 28);
    for (int c = 1; c <= 3; ++c)
        s.SetColumnWidth(c, 14);
}

// A difference between two workbooks' sheets, cells, styles, merges and sizes; empty when none.
inline QString Difference(const TBiffWorkbook& a, const TBiffWorkbook& b)
{
    // The first difference found ends the comparison. The sheet counts come first because the loop
    // then uses one index for both books.
    if (a.SheetCount() != b.SheetCount())
        return QStringLiteral("sheet count %1 / %2").arg(a.SheetCount()).arg(b.SheetCount());
    for (int i = 0; i < a.SheetCount(); ++i) {
        const TBiffSheet& x = a.Sheet(i);
        const TBiffSheet& y = b.Sheet(i);
        if (x.Name() != y.Name())
            return QStringLiteral("sheet %1 name").arg(i);
        // The larger extent of the two is walked, so a cell that exists in just one book is
        // compared too.
        const int rows = std::max(x.RowCount(), y.RowCount());
        const int cols = std::max(x.ColumnCount(), y.ColumnCount());
        for (int r = 0; r < rows; ++r) {
            if (x.RowHeight(r) != y.RowHeight(r))
                return QStringLiteral("sheet %1 row %2 height").arg(i).arg(r);
            for (int c = 0; c < cols; ++c)
                if (x.Value(r, c) != y.Value(r, c) || !(x.Style(r, c) == y.Style(r, c)))
                    return QStringLiteral("sheet %1 cell %2,%3").arg(i).arg(r).arg(c);
        }
        // Widths are compared with a tolerance, as the .xls format stores them in steps of 1/256
        // of a character. One step is about 0.004, well under the 0.01 allowed here.
        for (int c = 0; c < cols; ++c)
            if (std::abs(x.ColumnWidth(c) - y.ColumnWidth(c)) > 0.01)
                return QStringLiteral("sheet %1 column %2 width").arg(i).arg(c);
        if (x.Merges().size() != y.Merges().size())
            return QStringLiteral("sheet %1 merges").arg(i);
    }
    return QString();
}

// Every sheet of an .xls file as xlrd reads it, formatting information on:
// {"sheets": [{"name", "cells": {"r,c": {"v", "bold", "size", "halign", "wrap", "borders": [l, r, t, b],
// "format"}}, "merged": [[r0, r1, c0, c1]]}]}. An empty object when python3 or xlrd is missing or the
// file cannot be read: the caller fails then, it never skips.
inline QJsonObject ReadWithXlrd(const QString& path, QString& error)
{
    // formatting_info is needed for the xf, font and border tables. Font heights come in
    // twentieths of a point, so 260 / 20 gives size 13. The Python lines start at the left margin
    // because indentation is part of that language.
    const char* script = R"(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
out = {"sheets": []}
for sh in book.sheets():
    cells = {}
    for r in range(sh.nrows):
        for c in range(sh.ncols):
            cell = sh.cell(r, c)
            xf = book.xf_list[cell.xf_index]
            font = book.font_list[xf.font_index]
            b = xf.border
            cells["%d,%d" % (r, c)] = {
                "v": cell.value, "t": cell.ctype, "bold": bool(font.bold), "size": font.height / 20.0,
                "halign": xf.alignment.hor_align, "wrap": bool(xf.alignment.text_wrapped),
                "borders": [b.left_line_style, b.right_line_style, b.top_line_style, b.bottom_line_style],
                "format": book.format_map[xf.format_key].format_str}
    out["sheets"].append({"name": sh.name, "cells": cells, "merged": [list(m) for m in sh.merged_cells]})
json.dump(out, sys.stdout)
)";
    QProcess p;
    // The arguments go as a list without a shell, so a path with blanks needs no quoting. After
    // "-c" and the script, the path is sys.argv[1].
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), path});
    // waitForFinished also returns false when the program cannot be started. The message therefore
    // joins Python's error output, for a failed script, with errorString, for a failed start.
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        error = QStringLiteral("/usr/bin/python3 with python3-xlrd could not read ") + path + QStringLiteral(": ")
                + QString::fromUtf8(p.readAllStandardError()) + p.errorString()
                + QStringLiteral(" (scripts/install-deps installs python3-xlrd)");
        return {};
    }
    // json.dump escapes non-ASCII letters, so Russian texts do not depend on the console's
    // encoding. On success error is left as the caller passed it.
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// The key must be built as the script builds it, "row,col" without a blank. A sheet or cell that
// is not there gives an empty object through the chain of lookups, not a failure.
inline QJsonObject XlrdCell(const QJsonObject& book, int sheet, int row, int col)
{
    return book.value(QStringLiteral("sheets")).toArray().at(sheet).toObject().value(QStringLiteral("cells")).toObject()
        .value(QStringLiteral("%1,%2").arg(row).arg(col)).toObject();
}

} // namespace reportkit

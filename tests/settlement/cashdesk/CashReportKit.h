/*
 * Builds five settlement report templates in memory, so tests can fill them without reading the
 * shipped files. Each builder empties the workbook it is given, adds one sheet and lays out
 * titles, keyword lines, table headers, markers and total rows through Header, TotalRow and the
 * helpers of reportkit. Templates() pairs each builder with its file path. Row and column numbers
 * in the code start at 0, while the comments count sheet rows from 1. The positions are relied on
 * elsewhere: tst_DealerReports expects both dealer markers at row index 7, so a row moved here has
 * to be moved there too.
 */
#pragma once

// Our sample templates of the settlement reports, as the shipped files in resources/Template/report hold
// them: keyword cells, the table markers and the total rows each report fills.

#include "tests/operations/ReportKit.h"

namespace cashkit {

using reportkit::Boxed;
using reportkit::Line;
using reportkit::Title;

// A header row of boxed, bold, wrapped captions from column `first`, its outer edges medium.
inline void Header(TBiffSheet& s, int row, int first, const QStringList& captions, double height = 30)
{
    // One style serves all the captions; only the text and the column change in the loop.
    TBiffStyle head = Boxed(TCellHAlign::Center, true);
    head.wrap = true;
    head.vAlign = TCellVAlign::Center;
    head.fontSize = 9;
    for (int c = 0; c < captions.size(); ++c) {
        s.SetText(row, first + c, captions.at(c));
        s.SetStyle(row, first + c, head);
    }
    // Drawn after the loop, over cells that already have their own style. The last column is first
    // + count - 1, so thirteen captions from column 0 end at column 12. The cast keeps the braces
    // free of a narrowing conversion, which would not compile where size() is wider than int.
    s.SetOutline(TCellRange{row, first, row, first + int(captions.size()) - 1}, TCellBorder::Medium);
    s.SetRowHeight(row, height);
}

// A label and the cell beside it, bold: a total row of the template.
inline void TotalRow(TBiffSheet& s, int row, int labelCol, int lastLabelCol, const QString& label)
{
    TBiffStyle bold;
    bold.bold = true;
    bold.hAlign = TCellHAlign::Right;
    s.SetText(row, labelCol, label);
    // The bold range runs two cells past the label. With a label over columns 0 to 3 it reaches
    // column 5, so both E and F are ready for the figures a report writes there.
    s.SetStyle(TCellRange{row, labelCol, row, lastLabelCol + 2}, bold);
    // A label of a single column has nothing to merge.
    if (lastLabelCol > labelCol)
        s.Merge(TCellRange{row, labelCol, row, lastLabelCol});
}

// "CashBook": rows 1–21 hold the keywords, the marker opens the table in column A; the income and expense
// totals go to column E of the two rows below it.
inline void BuildCashBookTemplate(TBiffWorkbook& book)
{
    // Emptying the book first means that building twice into the same workbook still gives one
    // sheet.
    book.Clear();
    TBiffSheet& s = book.AddSheet(QStringLiteral("Кассовая книга"));
    // A4 landscape takes the twelve columns on one page across.
    const double widths[] = {4, 7, 17, 17, 11, 7, 11, 11, 12, 14, 14, 13};
    for (int c = 0; c < 12; ++c)
        s.SetColumnWidth(c, widths[c]);
    Title(s, 0, 0, 11, QStringLiteral("Кассовая книга: <report_name>"), 13);
    s.SetRowHeight(0, 20);
    Line(s, 1, 0, 11, QStringLiteral("за период с <date_start> по <date_end>"));
    s.SetHAlign(TCellRange{1, 0, 1, 0}, TCellHAlign::Center);
    Line(s, 2, 0, 11, QStringLiteral("Сформирована: <now>"));
    Line(s, 4, 0, 11, QStringLiteral("Остаток в кассе на начало периода: <sum_start>"));
    // Twelve captions for columns 0 to 11, in step with the twelve widths above; a column added to
    // one list needs the other and the loop bound changed too.
    Header(s, 6, 0,
           {QStringLiteral("№"), QStringLiteral("Тип"), QStringLiteral("Дата операции"),
            QStringLiteral("Дата записи"), QStringLiteral("Сумма"), QStringLiteral("Валюта"),
            QStringLiteral("Остаток до"), QStringLiteral("Остаток после"), QStringLiteral("Кассир"),
            QStringLiteral("Назначение"), QStringLiteral("Основание"), QStringLiteral("Комментарий")});
    // Stands directly under the header and directly above the totals, with no spare row, so the
    // rows put in its place join the frame of the header.
    s.SetText(7, 0, QStringLiteral("<TablePart>"));
    // The label covers A to D, which leaves E, the "Сумма" column, as the first free cell for the
    // total.
    TotalRow(s, 8, 0, 3, QStringLiteral("Итого приход:"));
    TotalRow(s, 9, 0, 3, QStringLiteral("Итого расход:"));
    // Placed below the table, so its final row depends on how many rows the report puts in; it has
    // to be found by its keyword and not by its index.
    Line(s, 11, 0, 11, QStringLiteral("Остаток в кассе на конец периода: <sum_end>"));
    Line(s, 13, 0, 11, QStringLiteral("Кассир ______________      Главный бухгалтер ______________"));
}

// "BankFlow": as the cash book over columns A–K; the totals of amounts (E) and commissions (F) go to the
// two rows below the marker, the closing balance below them.
inline void BuildBankFlowTemplate(TBiffWorkbook& book)
{
    book.Clear();
    TBiffSheet& s = book.AddSheet(QStringLiteral("Отчет по банкам"));
    // Eleven widths for columns A to K; the loop bound, the last column 10 passed to Title and
    // Line, and the captions below all follow this count.
    const double widths[] = {5, 9, 20, 11, 13, 11, 8, 14, 22, 14, 22};
    for (int c = 0; c < 11; ++c)
        s.SetColumnWidth(c, widths[c]);
    Title(s, 0, 0, 10, QStringLiteral("Движение средств по банковским счетам"), 13);
    s.SetRowHeight(0, 20);
    Line(s, 1, 0, 10, QStringLiteral("Расчетный счет: <bank_name>"));
    Line(s, 2, 0, 10, QStringLiteral("за период с <date_start> по <date_end>"));
    Line(s, 3, 0, 10, QStringLiteral("Сформирован: <now>"));
    Line(s, 5, 0, 10, QStringLiteral("Остаток на начало периода: <sum_start>"));
    // One row lower than in the cash book, because the bank account takes a line of its own above;
    // the marker is therefore at index 8 and the totals at 9 and 10.
    Header(s, 7, 0,
           {QStringLiteral("№"), QStringLiteral("Движение"), QStringLiteral("Расчетный счет"), QStringLiteral("Дата"),
            QStringLiteral("Сумма"), QStringLiteral("Комиссия банка"), QStringLiteral("Валюта"),
            QStringLiteral("Тип корреспондента"), QStringLiteral("Корреспондент"), QStringLiteral("Оператор"),
            QStringLiteral("Основание")});
    s.SetText(8, 0, QStringLiteral("<TablePart>"));
    TotalRow(s, 9, 0, 3, QStringLiteral("Итого поступило:"));
    TotalRow(s, 10, 0, 3, QStringLiteral("Итого списано:"));
    Line(s, 12, 0, 10, QStringLiteral("Остаток на конец периода: <sum_end>"));
}

// "FloatingAssets": seven blocks, each a caption, its marker in column B and its total row below, then the
// figures' keywords in columns A–G.
inline void BuildFloatingAssetsTemplate(TBiffWorkbook& book)
{
    book.Clear();
    TBiffSheet& s = book.AddSheet(QStringLiteral("Оборотные средства"));
    // Column A is only a narrow margin here: captions, markers and figures all start in column B.
    s.SetColumnWidth(0, 3);
    for (int c = 1; c <= 9; ++c)
        s.SetColumnWidth(c, 11);
    Title(s, 0, 1, 9, QStringLiteral("Оборотные средства процессинга <processing_name>"), 13);
    s.SetRowHeight(0, 20);
    Line(s, 1, 1, 9, QStringLiteral("<company_name>, на <report_date>, в валюте <sys_curr>"));
    // One table of the report. heads and spans run in parallel: the loop below counts by spans and
    // takes heads.at(i), so a block with fewer heads than spans would go out of range.
    struct Block
    {
        const char* caption;
        const char* marker;
        QStringList heads; // with the columns each spans
        QList<std::pair<int, int>> spans;
    };
    // In each block the spans join without gaps from column 1 to column 9, for example {1, 6} and
    // {7, 9}, because the outline drawn later covers exactly these nine columns.
    const QList<Block> blocks{
        {"Остатки на шлюзах", "<table_gate>", {QStringLiteral("Шлюз, валюта"), QStringLiteral("Остаток")}, {{1, 6}, {7, 9}}},
        {"Остатки у агентов", "<table_agent>", {QStringLiteral("Агент"), QStringLiteral("Остаток")}, {{1, 6}, {7, 9}}},
        {"Касса", "<table_cash>", {QStringLiteral("Валюта"), QStringLiteral("Остаток")}, {{1, 6}, {7, 9}}},
        {"Остатки на счетах пользователей", "<table_user>",
         {QStringLiteral("Валюта"), QStringLiteral("Положительные"), QStringLiteral("Отрицательные"), QStringLiteral("Сальдо")},
         {{1, 3}, {4, 5}, {6, 7}, {8, 9}}},
        {"Электронные чеки", "<table_echeck>", {QStringLiteral("Валюта"), QStringLiteral("Количество"), QStringLiteral("Сумма")},
         {{1, 5}, {6, 7}, {8, 9}}},
        {"Карты", "<table_card>", {QStringLiteral("Валюта"), QStringLiteral("Количество"), QStringLiteral("Сумма")},
         {{1, 5}, {6, 7}, {8, 9}}},
        {"Операции в обработке", "<table_process>",
         {QStringLiteral("Операция"), QStringLiteral("Количество"), QStringLiteral("Сумма")}, {{1, 5}, {6, 7}, {8, 9}}}};
    // Moves down through the sheet. A block takes five rows: caption, header, marker, total and a
    // blank one. The seven blocks therefore start at 3, 8, 13 and so on up to 33, and the figures
    // begin at 38.
    int row = 3;
    for (const Block& b : blocks) {
        TBiffStyle caption;
        caption.bold = true;
        s.SetText(row, 1, QString::fromUtf8(b.caption));
        s.SetStyle(row, 1, caption);
        s.Merge(TCellRange{row, 1, row, 9});
        ++row;
        TBiffStyle head = Boxed(TCellHAlign::Center, true);
        head.fontSize = 9;
        for (int i = 0; i < b.spans.size(); ++i) {
            const auto [first, last] = b.spans.at(i);
            s.SetText(row, first, b.heads.at(i));
            // The style goes to every cell of the span before the merge, since in this format each
            // cell under a merged area carries its own borders; styling the first cell alone would
            // leave gaps in the frame.
            s.SetStyle(TCellRange{row, first, row, last}, head);
            s.Merge(TCellRange{row, first, row, last});
        }
        s.SetOutline(TCellRange{row, 1, row, 9}, TCellBorder::Medium);
        ++row;
        // The marker is plain ASCII, so Latin-1 is enough; the captions are Cyrillic and need
        // fromUtf8.
        s.SetText(row, 1, QString::fromLatin1(b.marker));
        ++row;
        TBiffStyle total;
        total.bold = true;
        // The label takes the place of the first span and stays in column B, which is why the
        // merging below starts from the second span. In the gate block the total then has columns
        // 7 to 9.
        s.SetText(row, 1, QStringLiteral("Итого:"));
        s.SetStyle(row, 1, total);
        // The totals span their columns as the rows above them do.
        for (int i = 1; i < b.spans.size(); ++i)
            s.Merge(TCellRange{row, b.spans.at(i).first, row, b.spans.at(i).second});
        // One step passes the total row, the other leaves a blank row before the next block.
        row += 2;
    }
    // Thirteen lines, assets first, then debts, then the result. Two of the labels hold a keyword
    // of their own, so a report has to replace text in the label column as well as in the figure
    // column.
    const QList<std::pair<const char*, const char*>> figures{
        {"Остатки на шлюзах:", "<itogo_gate_sys>"},        {"Остатки у агентов:", "<itogo_agent_sys>"},
        {"Касса:", "<itogo_cash_sys>"},                     {"Прочие активы (<other_active_content>):", "<itogo_other_active_sys>"},
        {"Итого активы:", "<itogo_active_sys>"},            {"Счета пользователей:", "<itogo_user_sys>"},
        {"Электронные чеки:", "<itogo_echeck_sys>"},        {"Карты:", "<itogo_card_sys>"},
        {"Операции в обработке:", "<itogo_process_sys>"},   {"Отказы:", "<itogo_refusal_sys>"},
        {"Прочие задолженности (<other_debt_content>):", "<itogo_other_debt_sys>"},
        {"Итого задолженности:", "<itogo_debt_sys>"},       {"Оборотные средства процессинга:", "<itogo_processing_sys>"}};
    for (const auto& [label, keyword] : figures) {
        s.SetText(row, 1, QString::fromUtf8(label));
        // Labels take columns B to E and figures F to G, the same for each line, whatever spans
        // the blocks above used.
        s.Merge(TCellRange{row, 1, row, 4});
        s.SetText(row, 5, QString::fromLatin1(keyword));
        s.Merge(TCellRange{row, 5, row, 6});
        s.SetHAlign(TCellRange{row, 5, row, 5}, TCellHAlign::Right);
        ++row;
    }
}

// "DealerIn": the keywords in rows 1–13, the marker in column A, the total row below it (E and F).
inline void BuildDealerInTemplate(TBiffWorkbook& book)
{
    book.Clear();
    TBiffSheet& s = book.AddSheet(QStringLiteral("Зачисления"));
    const double widths[] = {5, 16, 22, 16, 16, 14, 13, 7, 18, 11, 11, 18, 20};
    for (int c = 0; c < 13; ++c)
        s.SetColumnWidth(c, widths[c]);
    Title(s, 0, 0, 12, QStringLiteral("Отчет по зачислению средств субагентам"), 13);
    s.SetRowHeight(0, 20);
    Line(s, 1, 0, 12, QStringLiteral("за период с <date_start> по <date_end>"));
    // Four keywords share this one cell, so each has to be replaced inside the text without losing
    // the others.
    Line(s, 3, 0, 12, QStringLiteral("Агент: <name>, ID <id>, счет <zenk>, терминал <term>"));
    Line(s, 4, 0, 12, QStringLiteral("Сформирован: <now>"));
    Header(s, 6, 0,
           {QStringLiteral("№"), QStringLiteral("ID субагента"), QStringLiteral("Субагент"), QStringLiteral("Транзакция"),
            QStringLiteral("Дата"), QStringLiteral("Вид зачисления"), QStringLiteral("Сумма"), QStringLiteral("Валюта"),
            QStringLiteral("Банковский счет"), QStringLiteral("Платежное поручение"), QStringLiteral("Дата поручения"),
            QStringLiteral("Ответственный"), QStringLiteral("Комментарий")});
    // Row index 7, the R of tst_DealerReports. The first data row takes this place, and the total
    // row below moves down by one for each further row.
    s.SetText(7, 0, QStringLiteral("<TablePart>"));
    // Column E gets the total as a number and F the text that splits it by overdraft; TotalRow has
    // made both bold.
    TotalRow(s, 8, 0, 3, QStringLiteral("Итого:"));
}

// "DealerProc": the keywords in rows 1–18, the marker in column A, the 25 amounts in E–AC, the total row
// below it.
inline void BuildDealerProcTemplate(TBiffWorkbook& book)
{
    book.Clear();
    TBiffSheet& s = book.AddSheet(QStringLiteral("Процессинг"));
    s.SetColumnWidth(0, 5);
    s.SetColumnWidth(1, 16);
    s.SetColumnWidth(2, 24);
    // Column D is a narrow gap between the agent's details and the amounts; the report leaves it
    // without value or border.
    s.SetColumnWidth(3, 3);
    for (int c = 4; c <= 28; ++c)
        s.SetColumnWidth(c, 12);
    Title(s, 0, 0, 12, QStringLiteral("Оборот по процессингу"), 13);
    s.SetRowHeight(0, 20);
    Line(s, 1, 0, 12, QStringLiteral("за период с <date_start> по <date_end>"));
    Line(s, 3, 0, 12, QStringLiteral("Агент: <name>, ID <id>"));
    Line(s, 4, 0, 12, QStringLiteral("Сформирован: <now>"));
    // The empty fourth caption stands for the gap in column D. Without it the amounts' captions
    // would start one column too early: 4 + 25 captions give columns 0 to 28, with "Банк" at E and
    // "Расхождение" at AC.
    QStringList heads{QStringLiteral("№"), QStringLiteral("ID"), QStringLiteral("Субагент"), QString()};
    for (const char* h :
         {"Банк", "Наличные", "Прочее", "Терминалы", "Pay ID сист.", "Операторы", "Pay ID", "Переводы от суб.",
          "Корр. суб.", "Корр. оверд.", "Прочий приход", "Всего приход", "Платежи", "Сист. корр.", "Pay ID сист.",
          "Ошибочные", "Pay ID", "Переводы суб.", "Овердрафт", "Корр.", "Прочий расход", "Всего расход",
          "Реальный остаток", "Ожидаемый остаток", "Расхождение"})
        heads << QString::fromUtf8(h);
    // Twenty-nine captions in narrow columns wrap onto more lines, so the row is taller than the
    // default of 30.
    Header(s, 6, 0, heads, 40);
    s.SetText(7, 0, QStringLiteral("<TablePart>"));
    // The bold style reaches only as far as F; the other amount columns get no total style from
    // the template.
    TotalRow(s, 8, 0, 3, QStringLiteral("Итого:"));
}

// Ties a template's path to the function that builds it. The path is relative, so the caller
// decides which folder it starts from.
struct TTemplate
{
    const char* file;
    void (*build)(TBiffWorkbook&);
};

// The five shipped files and their builders.
inline const QList<TTemplate>& Templates()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. A new template needs both its builder and a line here.
    static const QList<TTemplate> list{
        {"resources/Template/report/CashBook_ru.xls", &BuildCashBookTemplate},
        {"resources/Template/report/BankFlow_ru.xls", &BuildBankFlowTemplate},
        {"resources/Template/report/FloatingAssets_ru.xls", &BuildFloatingAssetsTemplate},
        {"resources/Template/report/DealerIn_ru.xls", &BuildDealerInTemplate},
        {"resources/Template/report/DealerProc_ru.xls", &BuildDealerProcTemplate}};
    return list;
}

} // namespace cashkit

/*
 * Turns a grid's titles, records and footers into one worksheet, written as .xls or .xlsx.
 * MakePlan fixes which columns and records go in; TitleContent, DataContent and FooterContent then
 * decide the kind, value and format of a cell for both file types. The records are read twice:
 * CollectStrings gathers texts and shown lengths, and the second pass writes the cells and adds up
 * the footers. For .xls both passes must meet the text cells in the same order, because a cell
 * refers to its text by a running index.
 */
#include "shell/export/DBGridEhExportAsXLS8.h"

#include "core/service/WaitJob.h"
#include "core/text/ShownValue.h"
#include "platform/ErrorTexts.h"
#include "platform/Variant.h"
#include "platform/workbook/BiffRecords.h"
#include "platform/workbook/CompoundFile.h"
#include "platform/workbook/Workbook.h"
#include "platform/workbook/XlsxRows.h"

#include <QDateTime>
#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using biff::Bytes;

// Cell formats: 15 is the plain cell format, 16 shows the built-in date and time format, 17 an amount with
// two decimals and grouped thousands, 18 a date without its time, 19 a date and time as the grid shows it
// whatever the reader's locale.
constexpr uint16_t xfPlain = 15;
constexpr uint16_t xfDateTime = 16;
constexpr uint16_t xfAmount = 17;
constexpr uint16_t xfDate = 18;
constexpr uint16_t xfShownDateTime = 19;

// Number formats of our own (from 164 on, after the built-in ones).
constexpr uint16_t fmtAmount = 164;
constexpr uint16_t fmtDate = 165;
constexpr uint16_t fmtDateTime = 166;
const char* const AmountFormat = "#,##0.00";
const char* const DateFormat = "dd.mm.yyyy";
const char* const DateTimeFormat = "dd.mm.yyyy hh:mm:ss";

// Sheet widths are in 1/256 of a character; a screen column of 7 pixels holds one character.
constexpr int PixelsPerCharacter = 7;
constexpr int MinDateTimeCharacters = 16;
// ColumnCharacters cuts wider columns to this. In sheet units it is 100 * 256 = 25600, which fits
// the 16 bits StartWS passes.
constexpr int MaxColumnCharacters = 100;

QByteArray fromHex(const char* hex)
{
    return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}

// The cell formats after the 15 style formats every workbook starts with, and the STYLE records, as
// fixed byte strings with their headers.
const char* const XFBytes[] = {
    "e0 00 14 00 00 00 00 00 01 00 20 00 00 00 00 00 00 00 00 00 00 00 c0 20",
    "e0 00 14 00 00 00 16 00 01 00 20 00 00 04 00 00 00 00 00 00 00 00 c0 20",
    "e0 00 14 00 00 00 a4 00 01 00 20 00 00 04 00 00 00 00 00 00 00 00 c0 20",
    "e0 00 14 00 00 00 a5 00 01 00 20 00 00 04 00 00 00 00 00 00 00 00 c0 20",
    "e0 00 14 00 00 00 a6 00 01 00 20 00 00 04 00 00 00 00 00 00 00 00 c0 20",
};

const char* const StyleBytes[] = {
    "93 02 04 00 10 80 04 FF", "93 02 04 00 11 80 07 FF", "93 02 04 00 00 80 00 FF",
    "93 02 04 00 12 80 05 FF", "93 02 04 00 13 80 03 FF", "93 02 04 00 14 80 06 FF",
};

// DataContent asks this only for types that passed isNumberField, so an amount type has to be
// listed in both.
bool isAmountField(TExportFieldType t)
{
    return t == TExportFieldType::Float || t == TExportFieldType::Currency || t == TExportFieldType::BCD;
}

// DateTime is listed because a date is stored as a serial number. Boolean is not: DataContent
// turns it into 1 or 0 by itself.
bool isNumberField(TExportFieldType t)
{
    switch (t) {
    case TExportFieldType::SmallInt:
    case TExportFieldType::Integer:
    case TExportFieldType::Word:
    case TExportFieldType::Float:
    case TExportFieldType::Currency:
    case TExportFieldType::BCD:
    case TExportFieldType::DateTime:
    case TExportFieldType::Bytes:
    case TExportFieldType::AutoInc:
    case TExportFieldType::LargeInt:
        return true;
    default:
        return false;
    }
}

double numberOf(const QVariant& v)
{
    if (Variant::isCurrency(v))
        return v.value<Currency>().toDouble();
    if (v.metaType() == QMetaType::fromType<QDateTime>())
        return TDBGridEhExportAsXLS8::DateTimeSerial(v.toDateTime());
    // A date without a time counts as its midnight, so its serial has no fraction.
    if (v.metaType() == QMetaType::fromType<QDate>())
        return TDBGridEhExportAsXLS8::DateTimeSerial(QDateTime(v.toDate(), QTime(0, 0)));
    return v.toDouble();
}

// Footer totals are kept as whole ten-thousandths, so a long sum gathers no binary rounding error:
// 12.34 becomes 123400. A Currency gives its integer directly, while other values are rounded to
// four decimals.
int64_t scaledOf(const QVariant& v)
{
    if (Variant::isCurrency(v))
        return v.value<Currency>().raw();
    return std::llround(numberOf(v) * 10000.0);
}

// Characters of a number as the spreadsheet shows it, grouped with two decimals for an amount.
int shownNumberLength(double v, bool amount)
{
    // For -1234.5 as an amount: rounded to 1235 it has 4 digits, plus 1 for the sign, 1 for the
    // separator and 3 for the point and decimals, which makes 9, the length of "-1,234.50".
    const int digits = int(QString::number(std::llround(std::fabs(v))).size());
    return (v < 0 ? 1 : 0) + digits + (amount ? (digits - 1) / 3 + 3 : 0);
}

} // namespace

TDBGridEhExportAsXLS8::TDBGridEhExportAsXLS8(const IGridExportSource& grid) : FDBGridEh(grid) {}

TDBGridEhExportAsXLS8::~TDBGridEhExportAsXLS8() = default;

double TDBGridEhExportAsXLS8::DateTimeSerial(const QDateTime& value) { return biff::DateSerial(value); }

// Rows is the plan's full count, with title and footer rows in it. Columns are tested first, so
// when both are too many the message names the columns. The error text is left alone on success.
bool TDBGridEhExportAsXLS8::TestExportSize(int Columns, int Rows, QString& error)
{
    if (Columns > MaxColumns) {
        error = QStringLiteral("Экспорт невозможен: слишком много столбцов в таблице: ") + QString::number(Columns);
        return false;
    }
    if (Rows > MaxRows) {
        error = QStringLiteral("Экспорт невозможен: слишком много строк в таблице: ") + QString::number(Rows);
        return false;
    }
    return true;
}

// Resolves the selection, or the whole grid when exportAll is set, into lists of grid column and
// record indexes. Indexes outside the grid are dropped, so a stale selection cannot reach past its
// end. A selection of kind None returns before the any flag is set, which the callers take as
// nothing to do.
TDBGridEhExportAsXLS8::Plan TDBGridEhExportAsXLS8::MakePlan(bool exportAll) const
{
    Plan plan;
    const TGridSelection sel = FDBGridEh.selection();
    const TGridSelectionKind kind = exportAll ? TGridSelectionKind::All : sel.kind;
    const int columnCount = FDBGridEh.columnCount();
    const int recordCount = FDBGridEh.recordCount();
    auto visibleBetween = [&](int from, int to) {
        for (int c = std::max(from, 0); c <= to && c < columnCount; ++c)
            if (FDBGridEh.column(c).visible)
                plan.columns << c;
    };
    auto recordsBetween = [&](int from, int to) {
        for (int r = std::max(from, 0); r <= to && r < recordCount; ++r)
            plan.records << r;
    };
    switch (kind) {
    case TGridSelectionKind::None:
        return plan;
    case TGridSelectionKind::All:
        visibleBetween(0, columnCount - 1);
        recordsBetween(0, recordCount - 1);
        break;
    case TGridSelectionKind::Bookmarks:
        visibleBetween(0, columnCount - 1);
        for (int r : sel.bookmarks)
            if (r >= 0 && r < recordCount)
                plan.records << r;
        break;
    case TGridSelectionKind::Rectangle:
        visibleBetween(sel.leftColumn, sel.rightColumn);
        recordsBetween(sel.topRecord, sel.bottomRecord);
        break;
    case TGridSelectionKind::Columns:
        // Columns selected as such keep the selection's order and are not tested for being
        // visible, unlike in the other cases.
        for (int c : sel.columns)
            if (c >= 0 && c < columnCount)
                plan.columns << c;
        recordsBetween(0, recordCount - 1);
        break;
    }
    // Set even when no record was found: the sheet then holds only its titles and footers.
    plan.any = true;
    // With 100 records, one footer row and titles shown this is 102, the number the size limits
    // are compared with.
    plan.rows = int(plan.records.size()) + FDBGridEh.footerRowCount() + (FDBGridEh.showsTitles() ? 1 : 0);
    return plan;
}

namespace {
// Pairs beginExport with endExport on each way out, early returns included. It is created before
// MakePlan, so the selection and the counts are already read inside the export.
struct ExportScope {
    explicit ExportScope(const IGridExportSource& g) : grid(g) { grid.beginExport(); }
    ~ExportScope() { grid.endExport(); }
    const IGridExportSource& grid;
};
} // namespace

// With nothing selected this gives true and writes nothing to the stream. The stop flag is cleared
// first, so an exporter can be used again after a stopped run.
bool TDBGridEhExportAsXLS8::ExportToStream(QIODevice& Stream, bool ExportAll, QString& error)
{
    FStopped = false;
    ExportScope scope(FDBGridEh);
    const Plan plan = MakePlan(ExportAll);
    if (!plan.any)
        return true;
    if (!TestExportSize(int(plan.columns.size()), plan.rows, error))
        return false;
    return Export(Stream, plan, error);
}

bool TDBGridEhExportAsXLS8::ExportToFile(const QString& FileName, bool ExportAll, QString& error)
{
    FStopped = false;
    ExportScope scope(FDBGridEh);
    const Plan plan = MakePlan(ExportAll);
    if (!plan.any)
        return true;
    if (!TestExportSize(int(plan.columns.size()), plan.rows, error))
        return false;

    // The size was tested before this call, so a grid that is too large fails before the file is
    // touched here.
    const bool done = WriteCompoundFile(
        FileName, [&](QIODevice& stream, QString& e) { return Export(stream, plan, e); }, error);
    // Export reports a stop in general words; this replaces them with a text that names the file.
    if (FStopped)
        error = StoppedText(FileName);
    return done;
}

QString TDBGridEhExportAsXLS8::StoppedText(const QString& FileName) const
{
    return QStringLiteral("Сохранение остановлено, файл %1 не записан").arg(FileName);
}

// Progress runs over both passes: with 200 records the first reports 0 to 199 and the second 200
// to 399, out of 400. A false answer from the callback stops the export for good, as the callback
// is not asked again. Without a callback the export just goes on. FPlan has to be set before the
// first call.
bool TDBGridEhExportAsXLS8::Going(qint64 done)
{
    if (!FStopped && FProgress && !FProgress(done, 2 * qint64(FPlan.records.size())))
        FStopped = true;
    return !FStopped;
}

namespace {

// The two date and time formats of the .xls file share one look here; a plain number falls to
// General.
TXlsxNumberLook xlsxLookOf(uint16_t xf)
{
    switch (xf) {
    case xfAmount: return TXlsxNumberLook::Amount;
    case xfDate: return TXlsxNumberLook::Date;
    case xfDateTime:
    case xfShownDateTime: return TXlsxNumberLook::DateTime;
    default: return TXlsxNumberLook::General;
    }
}

} // namespace

bool TDBGridEhExportAsXLS8::ExportToXlsxFile(const QString& FileName, bool ExportAll, QString& error)
{
    FStopped = false;
    ExportScope scope(FDBGridEh);
    // The plan goes into the member straight away, because Going, CollectStrings and FooterContent
    // read it from there.
    FPlan = MakePlan(ExportAll);
    if (!FPlan.any)
        return true;
    // This format has limits of its own, so TestExportSize with its .xls limits is not used.
    if (FPlan.columns.size() > TWorkbook::MaxColumns || FPlan.rows > TWorkbook::MaxRows) {
        error = FPlan.columns.size() > TWorkbook::MaxColumns
            ? QStringLiteral("Экспорт невозможен: слишком много столбцов в таблице: ") + QString::number(FPlan.columns.size())
            : QStringLiteral("Экспорт невозможен: слишком много строк в таблице: ") + QString::number(FPlan.rows);
        return false;
    }
    // One zero total for each footer row and exported column. CollectStrings walks this table to
    // find the footer rows, so it must be sized before the first pass.
    FooterValues.assign(size_t(FDBGridEh.footerRowCount()), std::vector<int64_t>(size_t(FPlan.columns.size()), 0));
    const bool done = WriteXlsxRows(FileName, QStringLiteral("WorkSheet1"), [&](TXlsxSheetWriter& sheet, QString&) {
        // The columns' widths come before the first row: one pass measures them, the next writes the rows.
        if (!CollectStrings(false))
            return false;
        for (int i = 0; i < FPlan.columns.size(); ++i)
            sheet.SetColumnWidth(i, ColumnCharacters(i));
        int row = 0;
        // A blank cell writes nothing, which is harmless here as each cell carries its own row and
        // column. The row is captured by reference and follows the counter below.
        const auto put = [&](const Content& c, int col) {
            if (c.kind == Content::Number)
                sheet.Number(row, col, c.number, xlsxLookOf(c.xf));
            else if (c.kind == Content::Text)
                sheet.Text(row, col, c.text);
        };
        if (FDBGridEh.showsTitles()) {
            for (int i = 0; i < FPlan.columns.size(); ++i)
                put(TitleContent(FPlan.columns.at(i)), i);
            ++row;
        }
        for (int n = 0; n < FPlan.records.size(); ++n) {
            const int record = FPlan.records.at(n);
            if (!Going(FPlan.records.size() + n))
                return false;
            // Called once for each record, in the writing pass only; a second call would count the
            // record twice. The footers after the loop need the finished totals.
            CalcFooterValues(record);
            for (int i = 0; i < FPlan.columns.size(); ++i)
                put(DataContent(record, FPlan.columns.at(i)), i);
            ++row;
        }
        for (int f = 0; f < int(FooterValues.size()); ++f, ++row)
            for (int c = 0; c < int(FPlan.columns.size()); ++c)
                put(FooterContent(f, c), c);
        return true;
    }, error);
    if (FStopped)
        error = StoppedText(FileName);
    FooterValues.clear();
    FShownLength.clear();
    return done;
}

// Writes the whole workbook stream in the order the format asks for: globals with the shared texts
// first, then the sheet. The shared texts must be complete before any cell refers to them, hence
// the pass of CollectStrings before the first row.
bool TDBGridEhExportAsXLS8::Export(QIODevice& stream, const Plan& plan, QString& error)
{
    biff::Writer writer(stream);
    // Points to a local writer, so each return below resets it to null.
    FWriter = &writer;
    FPlan = plan;
    FCol = 0;
    FRow = 0;
    Fsst.Clear();
    FSSTIndex = 0;
    FooterValues.assign(size_t(FDBGridEh.footerRowCount()), std::vector<int64_t>(size_t(plan.columns.size()), 0));

    WritePrefix();
    if (!CollectStrings()) {
        error = QStringLiteral("Сохранение остановлено");
        Fsst.Clear();
        FWriter = nullptr;
        return false;
    }
    WriteSSTAndFinishWB();
    // The sheet begins here, right after the globals; WriteSuffix puts this position into the
    // sheet's entry.
    FStreamBOFOffset = FWriter->Pos();
    // The first pass used this as a count of texts; from here on it is the index of the next text
    // to refer to.
    FSSTIndex = 0;
    StartWS();
    if (FDBGridEh.showsTitles())
        WriteTitle();
    // A stop ends the loop, yet the footers and the end of the sheet are still written; the result
    // is false all the same, because FStopped is part of it.
    for (int n = 0; n < FPlan.records.size() && Going(FPlan.records.size() + n); ++n) {
        CalcFooterValues(FPlan.records.at(n));
        WriteDataRow(FPlan.records.at(n));
    }
    for (int f = 0; f < int(FooterValues.size()); ++f)
        for (int c = 0; c < int(FPlan.columns.size()); ++c)
            WriteFooterCell(f, c);
    WriteSuffix();

    const bool ok = !writer.Failed() && !FStopped;
    if (FStopped)
        error = QStringLiteral("Сохранение остановлено");
    else if (!ok)
        error = QStringLiteral("Не удалось записать файл: ") + DeviceErrorText(stream);
    Fsst.Clear();
    FooterValues.clear();
    FShownLength.clear();
    FWriter = nullptr;
    return ok;
}

void TDBGridEhExportAsXLS8::WritePrefix()
{
    FWriter->Bof(biff::bofGlobals);
    FWriter->Window1();
    // Font heights are in twentieths of a point, so 10 points are written as 200.
    for (int points : {10, 11, 12, 13})
        FWriter->Font(points * 20, false, false, 0, 2 /* swiss */, 204 /* Cyrillic */, QStringLiteral("Arial Cyr"));
    for (const auto& [index, code] : {std::pair{fmtAmount, AmountFormat}, std::pair{fmtDate, DateFormat},
                                      std::pair{fmtDateTime, DateTimeFormat}})
        FWriter->Format(index, QString::fromLatin1(code));
    FWriter->StyleXfs();
    // Cells refer to a format by its position among these records, so the entries must stay in the
    // order of the xf constants, the first one being xfPlain.
    for (const char* xf : XFBytes)
        FWriter->Raw(fromHex(xf));
    for (const char* style : StyleBytes)
        FWriter->Raw(fromHex(style));
    // The sheet's position is not known yet; the place to fill in is remembered for WriteSuffix.
    FStreamBOFOffsetPosition = FWriter->BoundSheet(QStringLiteral("WorkSheet1"));
}

// Every text cell takes an index of its own, a repeated text too, which lets WriteContent simply
// count upwards.
void TDBGridEhExportAsXLS8::AddString(const QString& text)
{
    Fsst.Add(text);
    ++FSSTIndex;
}

TDBGridEhExportAsXLS8::Content TDBGridEhExportAsXLS8::TitleContent(int column) const
{
    Content c;
    c.text = FDBGridEh.column(column).title;
    c.kind = c.text.isEmpty() ? Content::Blank : Content::Text;
    c.xf = xfPlain;
    c.shownLength = int(c.text.size());
    return c;
}

// Decides how one cell goes into the sheet. The order of the tests matters: empty cells first,
// then special bar columns, then the field's type, and only then the look of the shown text.
TDBGridEhExportAsXLS8::Content TDBGridEhExportAsXLS8::DataContent(int record, int column) const
{
    const TExportColumn col = FDBGridEh.column(column);
    const TExportCell cell = FDBGridEh.cell(record, column);
    const bool hasField = col.fieldType != TExportFieldType::None;
    Content c;
    c.xf = xfPlain;
    // A calculated cell is judged by its shown text, a field's cell by its value. An empty one
    // returns with nothing but the plain format set.
    if ((hasField && !cell.calculated && Variant::isNull(cell.value))
        || (cell.calculated && cell.displayText.isEmpty()))
        return c;
    c.shownLength = int(cell.displayText.size());
    // Such a column goes in as its shown text even when its field is a number.
    if (col.specialBar) {
        c.kind = Content::Text;
        c.text = cell.displayText;
        return c;
    }
    if (isNumberField(col.fieldType)) {
        c.kind = Content::Number;
        c.number = numberOf(cell.value);
        if (col.fieldType == TExportFieldType::DateTime) {
            // Shown as the grid shows it: a date alone at midnight.
            const bool midnight = cell.value.metaType() == QMetaType::fromType<QDate>()
                || (cell.value.metaType() == QMetaType::fromType<QDateTime>()
                    && cell.value.toDateTime().time() == QTime(0, 0));
            // A value at 00:00 gets the date format and one at 14:30 the date and time format; the
            // stored number is the same serial either way.
            c.xf = midnight ? xfDate : xfShownDateTime;
        } else if (isAmountField(col.fieldType)) {
            c.xf = xfAmount;
        }
        return c;
    }
    if (col.fieldType == TExportFieldType::Boolean) {
        c.kind = Content::Number;
        c.number = cell.value.toBool() ? 1 : 0;
        return c;
    }
    if (cell.displayText.isEmpty())
        return c;
    // A text column keeps its codes and names as texts; what it shows as a figure or a date by the program's rule
    // goes in as one, so that the sheet sums and sorts it.
    const TShownValue shown = ReadShownValue(cell.displayText);
    // A shown figure with exactly two decimals gets the amount format, one with any other number
    // of decimals stays plain.
    if (shown.Kind != TShownValue::TKind::Text) {
        c.kind = Content::Number;
        c.number = shown.Kind == TShownValue::TKind::Number ? shown.Number : DateTimeSerial(shown.When);
        c.xf = shown.Kind == TShownValue::TKind::Date       ? xfDate
            : shown.Kind == TShownValue::TKind::DateTime    ? xfShownDateTime
            : shown.Decimals == 2                           ? xfAmount
                                                            : xfPlain;
        return c;
    }
    c.kind = Content::Text;
    // A field's own text may differ from the shown one, so the longer of the two sets the width.
    c.text = (cell.calculated || !hasField) ? cell.displayText : cell.text;
    c.shownLength = std::max(c.shownLength, int(c.text.size()));
    return c;
}

// The second argument is a position in the plan, not a grid column: totals are stored by position,
// while the grid is asked by the column found there.
TDBGridEhExportAsXLS8::Content TDBGridEhExportAsXLS8::FooterContent(int footerRow, int exportedColumn) const
{
    const int column = FPlan.columns.at(exportedColumn);
    const TExportFooter footer = FDBGridEh.footer(footerRow, column);
    Content c;
    c.xf = xfPlain;
    if (footer.kind == TExportFooterKind::Sum || footer.kind == TExportFooterKind::Count) {
        c.kind = Content::Number;
        // Totals are in ten-thousandths: 123400 gives 12.34, and a count of 3, kept as 30000,
        // gives 3.
        if (!FooterValues.empty())
            c.number = double(FooterValues[size_t(footerRow)][size_t(exportedColumn)]) / 10000.0;
        const TExportFieldType type = FDBGridEh.column(column).fieldType;
        if (type == TExportFieldType::DateTime)
            c.xf = xfDateTime;
        else if (footer.kind == TExportFooterKind::Sum && isAmountField(type))
            c.xf = xfAmount;
        c.shownLength = shownNumberLength(c.number, c.xf == xfAmount);
        return c;
    }
    if (!footer.text.isEmpty()) {
        c.kind = Content::Text;
        c.text = footer.text;
        c.shownLength = int(c.text.size());
    }
    return c;
}

// The first pass: finds the longest shown length of each column and, when asked, fills the shared
// text table. Titles, records and footers must come in the order Export writes them, or the cells
// would show each other's texts. The .xlsx export passes false, since it hands each text straight
// to the sheet. Gives false once the user has stopped it.
bool TDBGridEhExportAsXLS8::CollectStrings(bool strings)
{
    FShownLength.assign(size_t(FPlan.columns.size()), 0);
    auto add = [this, strings](const Content& c, int exportedColumn) {
        int& longest = FShownLength[size_t(exportedColumn)];
        longest = std::max(longest, c.shownLength);
        if (strings && c.kind == Content::Text)
            AddString(c.text);
    };
    if (FDBGridEh.showsTitles())
        for (int i = 0; i < FPlan.columns.size(); ++i)
            add(TitleContent(FPlan.columns.at(i)), i);
    for (int n = 0; n < FPlan.records.size(); ++n) {
        if (!Going(n))
            return false;
        for (int i = 0; i < FPlan.columns.size(); ++i)
            add(DataContent(FPlan.records.at(n), FPlan.columns.at(i)), i);
    }
    // Footers of sums are measured at their place in the sheet, once summed.
    for (int f = 0; f < int(FooterValues.size()); ++f)
        for (int c = 0; c < int(FPlan.columns.size()); ++c)
            add(FooterContent(f, c), c);
    return true;
}

int TDBGridEhExportAsXLS8::ColumnCharacters(int exportedColumn) const
{
    const TExportColumn col = FDBGridEh.column(FPlan.columns.at(exportedColumn));
    // A column 70 pixels wide gives 10 characters; with a longest text of 12 it becomes 14, the
    // two extra being a margin.
    int characters = std::max(col.width / PixelsPerCharacter, FShownLength.at(size_t(exportedColumn)) + 2);
    if (col.fieldType == TExportFieldType::DateTime)
        characters = std::max(characters, MinDateTimeCharacters);
    // The cap comes last, so it holds whatever the steps above asked for.
    return std::min(characters, MaxColumnCharacters);
}

void TDBGridEhExportAsXLS8::WriteSSTAndFinishWB()
{
    // A sheet without any text gets no text table at all. The end record is written in both cases,
    // as it closes the globals.
    if (FSSTIndex > 0) {
        FWriter->Raw(Fsst.Finish(FSSTIndex));
        FWriter->Record(biff::rtEXTSST, Bytes().u16(8));
    }
    FWriter->Eof();
}

void TDBGridEhExportAsXLS8::StartWS()
{
    FWriter->Bof(biff::bofWorksheet);
    // Each column as wide as on the screen, and wide enough for what it shows, so that neither the
    // spreadsheet nor a print of it cuts a value.
    for (int i = 0; i < FPlan.columns.size(); ++i)
        FWriter->ColInfo(uint16_t(i), uint16_t(i), uint16_t(ColumnCharacters(i) * 256), xfPlain);
    FWriter->Dimensions(uint32_t(FPlan.rows), uint16_t(FPlan.columns.size()));
    FWriter->Window2(true);
}

// Moves to the next cell, row by row: with 3 columns, column 2 is followed by column 0 of the next
// row.
void TDBGridEhExportAsXLS8::NextCell()
{
    if (++FCol >= FPlan.columns.size()) {
        FCol = 0;
        ++FRow;
    }
}

// Every cell has to pass through here, blank ones too, because the position moves by exactly one
// cell for each call; leaving one out would shift all that follow.
void TDBGridEhExportAsXLS8::WriteContent(const Content& c)
{
    switch (c.kind) {
    case Content::Blank:
        FWriter->Blank(FRow, FCol, c.xf);
        break;
    case Content::Number:
        FWriter->Number(FRow, FCol, c.xf, c.number);
        break;
    case Content::Text:
        // Takes the next index from the table CollectStrings filled, so the same content must come
        // out as text in both passes.
        FWriter->LabelSst(FRow, FCol, c.xf, FSSTIndex++);
        break;
    }
    NextCell();
}

void TDBGridEhExportAsXLS8::WriteTitle()
{
    for (int column : FPlan.columns)
        WriteContent(TitleContent(column));
}

void TDBGridEhExportAsXLS8::WriteDataRow(int record)
{
    for (int column : FPlan.columns)
        WriteDataCell(record, column);
}

void TDBGridEhExportAsXLS8::WriteDataCell(int record, int column)
{
    WriteContent(DataContent(record, column));
}

void TDBGridEhExportAsXLS8::WriteFooterCell(int footerRow, int exportedColumn)
{
    WriteContent(FooterContent(footerRow, exportedColumn));
}

// Adds one record to the footer totals. Footers of other kinds are passed over, and so is a field
// for which the grid gives no value.
void TDBGridEhExportAsXLS8::CalcFooterValues(int record)
{
    for (int f = 0; f < int(FooterValues.size()); ++f) {
        for (int i = 0; i < FPlan.columns.size(); ++i) {
            const int column = FPlan.columns.at(i);
            const TExportFooter footer = FDBGridEh.footer(f, column);
            if (footer.kind != TExportFooterKind::Sum && footer.kind != TExportFooterKind::Count)
                continue;
            // A footer may sum a field other than its column's; without a name of its own it takes
            // the column's field.
            const QString field = footer.fieldName.isEmpty() ? FDBGridEh.column(column).fieldName : footer.fieldName;
            QVariant value;
            if (field.isEmpty() || !FDBGridEh.fieldValue(record, field, value))
                continue;
            int64_t& total = FooterValues[size_t(f)][size_t(i)];
            // Counts use the scale of the sums, so one record is 10000 and FooterContent divides
            // both alike. A null value still counts as a record but adds nothing to a sum.
            if (footer.kind == TExportFooterKind::Count)
                total += 10000;
            else if (!Variant::isNull(value) && value.isValid())
                total += scaledOf(value);
        }
    }
}

void TDBGridEhExportAsXLS8::WriteSuffix()
{
    FWriter->Eof();
    // Only now is the entry left open by WritePrefix filled with the sheet's position.
    FWriter->PatchU32(FStreamBOFOffsetPosition, uint32_t(FStreamBOFOffset));
}

// "report" becomes "report.xls" and "report.csv" becomes "report.csv.xls", while names ending in
// .xls or .xlsx in any case stay as they are.
QString WithXlsSuffix(const QString& FileName)
{
    if (FileName.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive) || IsXlsxName(FileName))
        return FileName;
    return FileName + QStringLiteral(".xls");
}

bool IsXlsxName(const QString& FileName)
{
    return FileName.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive);
}

// Saves under the chosen name with a progress job. The final name is handed back before the export
// runs, so the caller has it after a failure too. With nothing selected and ExportAll false the
// result is true, though no file is written. Both out pointers may be null.
bool SaveGridAsXls(const IGridExportSource& grid, const QString& ChosenName, bool ExportAll, QString& error,
                   QString* written, bool* stopped)
{
    const QString path = WithXlsSuffix(ChosenName);
    if (written)
        *written = path;
    TDBGridEhExportAsXLS8 exporter(grid);
    TWaitJob job(QStringLiteral("Сохранение в Excel"));
    // The job's answer goes back to Going, where false stops the export. The callback holds a
    // reference to the local job, so the exporter must not run past this function.
    exporter.SetProgress([&job](qint64 done, qint64 total) { return job.Step(done, total, TWaitJob::TUnit::Percent); });
    // The suffix alone chooses the format, and WithXlsSuffix has made sure that there is one.
    const bool done = IsXlsxName(path) ? exporter.ExportToXlsxFile(path, ExportAll, error)
                                       : exporter.ExportToFile(path, ExportAll, error);
    if (stopped)
        *stopped = exporter.Stopped();
    return done;
}

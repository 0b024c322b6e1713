/*
 * Hands a grid to the spreadsheet writer as columns, cells and footer texts, and puts the save
 * dialog in front of that writer. The shown rows are listed once, at construction, and rowOf turns
 * each exported record number into a table row for cell and fieldValue. The type that column
 * announces and the value that exportValue returns follow the same question, whether codes are
 * shown by words, so they must change together. The grid is held by reference and must outlive the
 * source.
 */
#include "shell/export/GridExportSource.h"

#include "core/service/MessageBoxes.h"
#include "platform/Decimal.h"
#include "platform/MemTable.h"
#include "platform/MemTableModel.h"
#include "platform/Variant.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageService.h"

namespace {

TExportFieldType ExportType(TFieldType type)
{
    switch (type) {
    case TFieldType::Largeint: return TExportFieldType::LargeInt;
    case TFieldType::Decimal: return TExportFieldType::BCD;
    case TFieldType::DateTime: return TExportFieldType::DateTime;
    case TFieldType::Boolean: return TExportFieldType::Boolean;
    case TFieldType::String:
    case TFieldType::Variant: return TExportFieldType::String;
    }
    // Text is the fallback for a type the switch does not list.
    return TExportFieldType::String;
}

} // namespace

TGridExportSource::TGridExportSource(const TGrid& grid) : FGrid(grid), FRows(grid.ShownRows()) {}

// FRows is a snapshot while the table is live, so a row that has since fallen past RecordCount
// also gives -1. With FRows {4, 7}, record 1 is row 7, or -1 once the table has shrunk to 6 rows.
int TGridExportSource::rowOf(int record) const
{
    const TMemTable* table = FGrid.Table();
    if (!table || !table->Active() || record < 0 || size_t(record) >= FRows.size()
        || FRows[size_t(record)] >= table->RecordCount())
        return -1;
    return FRows[size_t(record)];
}

int TGridExportSource::columnCount() const
{
    return FGrid.FieldCount();
}

TExportColumn TGridExportSource::column(int column) const
{
    TExportColumn c;
    const TMemTable* table = FGrid.Table();
    if (!table || column < 0 || column >= table->FieldCount())
        return c;
    c.title = FGrid.ColumnCaption(column);
    c.fieldName = table->Field(column).Name;
    // A column of codes shown by their words is written as the texts the operator sees.
    c.fieldType = FGrid.Model()->HasValueWords(column) ? TExportFieldType::String
                                                       : ExportType(table->Field(column).DataType);
    c.visible = FGrid.ColumnVisible(column);
    c.width = FGrid.ColumnWidth(column);
    return c;
}

int TGridExportSource::recordCount() const
{
    const TMemTable* table = FGrid.Table();
    // A closed table counts as empty, in step with rowOf, which then refuses every record.
    return table && table->Active() ? int(FRows.size()) : 0;
}

// Expects an existing table and a row and field already checked, as cell and fieldValue do. Null
// is tested first, so an empty cell never gets a word.
QVariant TGridExportSource::exportValue(int row, int field) const
{
    const TMemTable& table = *FGrid.Table();
    if (table.IsNull(row, field))
        return Variant::null();
    const QVariant v = table.Cell(row, field);
    // A code the grid shows by its word is exported as the word the operator saw.
    if (QString word; FGrid.Model()->ValueWord(field, v, word))
        return word;
    // The writer reads numbers as doubles or currencies; an exact decimal goes as the currency it rounds to
    // when it fits, which keeps four decimals exact.
    if (v.metaType() == QMetaType::fromType<Decimal>()) {
        const QString plain = v.value<Decimal>().toPlainString();
        if (const std::optional<Currency> c = Currency::parse(plain))
            return Variant::fromCurrency(*c);
        // A number that Currency::parse refuses goes as a double, which holds only about 15 to 17
        // significant digits.
        return plain.toDouble();
    }
    return v;
}

TExportCell TGridExportSource::cell(int record, int column) const
{
    TExportCell c;
    const TMemTable* table = FGrid.Table();
    const int row = rowOf(record);
    if (!table || row < 0 || column < 0 || column >= table->FieldCount())
        return c;
    c.value = exportValue(row, column);
    c.displayText = FGrid.Model()->DisplayText(row, column);
    const QVariant raw = table->Cell(row, column);
    // Unlike value, which may be a word, text keeps the stored code. QVariant has no built-in
    // conversion of Decimal to text, hence the separate branch.
    c.text = raw.metaType() == QMetaType::fromType<Decimal>() ? raw.value<Decimal>().toPlainString() : raw.toString();
    return c;
}

bool TGridExportSource::fieldValue(int record, const QString& fieldName, QVariant& value) const
{
    const TMemTable* table = FGrid.Table();
    const int field = table ? table->FindField(fieldName) : -1;
    const int row = rowOf(record);
    // On false the caller's value is left untouched.
    if (field < 0 || row < 0)
        return false;
    value = exportValue(row, field);
    return true;
}

int TGridExportSource::footerRowCount() const
{
    return FGrid.FooterVisible() ? 1 : 0;
}

// There is at most one footer row, so its index is ignored; an empty text leaves the footer at its
// defaults.
TExportFooter TGridExportSource::footer(int, int column) const
{
    TExportFooter f;
    const QString text = FGrid.FooterText(column);
    if (!text.isEmpty()) {
        f.kind = TExportFooterKind::Other;
        f.text = text;
    }
    return f;
}

bool ExportGridToChosenXls(const TGrid& grid, QWidget* parent, QString* written)
{
    // The temporary source lives until the call returns, which covers the whole save.
    return ExportToChosenXls(TGridExportSource(grid), parent, written);
}

bool ExportToChosenXls(const IGridExportSource& source, QWidget* parent, QString* written)
{
    const QString chosen = ui::messages().chooseFile(QStringLiteral("Сохранить как"), QString(),
                                                     QStringLiteral("Таблицы Excel (*.xls)"), true, parent);
    if (chosen.isEmpty())
        return false;
    QString err;
    bool stopped = false;
    if (!SaveGridAsXls(source, chosen, true, err, written, &stopped)) {
        // The user who stopped the save needs no box.
        if (!stopped)
            ShowError(err);
        return false;
    }
    return true;
}

/*
 * Turns an answer table into the rows of a grid's TMemTable. CopyTo drives it: it picks the wanted
 * columns in header order, defines one typed field per column, then hands the shared rows to
 * AdoptRows with a map from field to source column. The column's type text decides the field type,
 * so any change to that text has to come before the fields are defined. Failures come back as
 * false with a message, whether a step reports them or a std::exception is caught.
 */
#include "core/answers/GridTableCopy.h"

#include "core/answers/DataSetRows.h"

#include "core/text/TextUtils.h"

#include <exception>
#include <vector>

// Walks the header rather than the collection, so a requested name the table lacks drops out
// without an error. If none of the requested names exist the result is empty, and AddColumns then
// fails.
QStringList CreateWorkColumnNames(const IDataSetPtr& table, const IStringCollectionPtr& columnNames)
{
    QStringList names;
    const IColumnHeadCollectionPtr header = table->GetHeader();
    const bool all = !columnNames || columnNames->GetCount() == 0;
    for (int i = 0; i < header->GetCount(); ++i) {
        const QString name = header->GetItemByIndex(i)->GetName();
        if (all || columnNames->IndexOf(name) >= 0)
            names.append(name);
    }
    return names;
}

TFieldType ItemTypeToFieldType(TColumnItemType type)
{
    return type == ctBoolean ? TFieldType::Boolean : TFieldType::Variant;
}

// The size is 255 for a variant field from an empty or unknown type text, 65536 for "internal_str"
// and 0 for the rest. An unknown text gives the same type and size as an empty one on a
// non-Boolean column; only `known` tells them apart.
TFieldType GetFieldType(const IColumnHeadItemPtr& column, int& size, bool& known)
{
    const QString t = column->GetProcType().trimmed();
    known = true;
    size = 0;
    if (t.isEmpty()) {
        const TFieldType type = ItemTypeToFieldType(column->GetTypeOf());
        if (type == TFieldType::Variant)
            size = 255;
        return type;
    }
    if (SameText(t, QStringLiteral("str")) || SameText(t, QStringLiteral("date")))
        return TFieldType::Variant;
    if (SameText(t, QStringLiteral("int")))
        return TFieldType::Largeint;
    if (SameText(t, QStringLiteral("decimal")))
        return TFieldType::Decimal;
    if (SameText(t, QStringLiteral("datetime")))
        return TFieldType::DateTime;
    if (SameText(t, QStringLiteral("internal_str"))) {
        size = 65536;
        return TFieldType::String;
    }
    known = false;
    size = 255;
    return TFieldType::Variant;
}

bool AddColumns(const IDataSetPtr& table, TMemTable& memTable, const QStringList& names, QString& error)
{
    // The old definitions go before the names are checked, so a false return leaves the grid table
    // without its former fields.
    memTable.SetFieldDefs({});
    if (names.isEmpty()) {
        error = QStringLiteral("Empty column names");
        return false;
    }
    const IColumnHeadCollectionPtr header = table->GetHeader();
    std::vector<TFieldDef> defs;
    defs.reserve(size_t(names.size()));
    for (const QString& name : names) {
        const IColumnHeadItemPtr column = header->GetItemByName(name);
        TFieldDef def;
        bool known = true;
        def.Name = name;
        def.DataType = GetFieldType(column, def.Size, known);
        def.DisplayLabel = column->GetCaption();
        def.Visible = column->GetVisible();
        defs.push_back(std::move(def));
    }
    memTable.SetFieldDefs(std::move(defs));
    memTable.Open();
    return true;
}

bool GetDecimalValue(const QVariant& cell, QVariant& value, QString& error)
{
    return TMemTable::ConvertValue(TFieldType::Decimal, cell, value, error);
}

bool CopyTo(const IDataSetPtr& table, TMemTable& memTable, const IStringCollectionPtr& columnNames, QString& error)
{
    return CopyTo(table, memTable, columnNames, false, error);
}

bool CopyTo(const IDataSetPtr& table, TMemTable& memTable, const IStringCollectionPtr& columnNames, bool allAsText,
            QString& error)
{
    error.clear();
    if (!table) {
        error = QStringLiteral("Нет таблицы для копирования");
        return false;
    }
    bool controlsDisabled = false;
    try {
        memTable.Close();
        const QStringList names = CreateWorkColumnNames(table, columnNames);
        const IColumnHeadCollectionPtr header = table->GetHeader();
        // GetFieldType reads the type text inside AddColumns, so it is set first. The change is
        // made in the answer table's own header and stays there after the copy.
        if (allAsText)
            for (const QString& name : names)
                header->GetItemByName(name)->SetProcType(QStringLiteral("internal_str"));
        if (!AddColumns(table, memTable, names, error))
            return false;

        // Where "None" means no value: the typed fields always, of the variant ones the dates.
        std::vector<TAdoptedField> fields;
        // Fields were defined in the order of `names`, so field i belongs to names[i], while the
        // rows keep every column of the table. With columns A, B, C and A, C chosen, field 0 reads
        // column 0 and field 1 reads column 2.
        for (int field = 0; field < memTable.FieldCount(); ++field) {
            const IColumnHeadItemPtr head = header->GetItemByName(names[field]);
            fields.push_back({header->IndexOf(names[field]),
                              memTable.Field(field).DataType == TFieldType::Variant &&
                                  SameText(head->GetProcType().trimmed(), QStringLiteral("date"))});
        }

        // The grid table reads the answer's cells in place: no cell is copied, the typed ones are converted once.
        memTable.DisableControls();
        // Set only once the controls are disabled, so that the handler below enables them again
        // just when this call had disabled them.
        controlsDisabled = true;
        table->ResetRowCur();
        const bool adopted = memTable.AdoptRows(ShareRows(*table), fields, error);
        if (adopted && !memTable.IsEmpty())
            memTable.First();
        memTable.EnableControls();
        return adopted;
    } catch (const std::exception& e) {
        // A row left half inserted or edited by the exception is cancelled before the controls are
        // enabled and the grid looks at the table again.
        if (memTable.State() == TMemTable::TState::Insert || memTable.State() == TMemTable::TState::Edit)
            memTable.Cancel();
        if (controlsDisabled)
            memTable.EnableControls();
        error = QString::fromStdString(e.what());
        return false;
    }
}

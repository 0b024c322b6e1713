#include "core/answers/GridTableCopy.h"

#include "core/text/TextUtils.h"

#include "platform/Variant.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

namespace {

const QString kNone = QStringLiteral("None");

// Tables below this many cells are converted on the calling thread alone.
constexpr size_t kParallelCells = 100000;

bool isNoneOrEmpty(const QVariant& cell)
{
    if (!cell.isValid() || Variant::isNull(cell))
        return true;
    if (cell.metaType() != QMetaType::fromType<QString>())
        return false;
    const QString& text = *static_cast<const QString*>(cell.constData());
    return text.isEmpty() || text == kNone || QStringView(text).trimmed().isEmpty();
}

} // namespace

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
        if (allAsText)
            for (const QString& name : names)
                header->GetItemByName(name)->SetProcType(QStringLiteral("internal_str"));
        if (!AddColumns(table, memTable, names, error))
            return false;

        // Where "None" means no value: every field but the texts of the answer.
        struct TColumnCopy
        {
            int Column;
            int Field;
            TFieldType Type;
            bool NoneIsNull;
        };
        std::vector<TColumnCopy> columns;
        for (int field = 0; field < memTable.FieldCount(); ++field) {
            const IColumnHeadItemPtr head = header->GetItemByName(names[field]);
            const TFieldType type = memTable.Field(field).DataType;
            bool noneIsNull = type != TFieldType::String;
            if (type == TFieldType::Variant)
                noneIsNull = SameText(head->GetProcType().trimmed(), QStringLiteral("date"));
            columns.push_back({header->IndexOf(names[field]), field, type, noneIsNull});
        }

        memTable.DisableControls();
        controlsDisabled = true;
        const int rows = table->GetRowCount();
        table->ResetRowCur();

        // One row's cells as the sequential fill stores them; false with the reason.
        const size_t width = size_t(memTable.FieldCount());
        auto storeRow = [&](int row, QVariant* out, QString& why) {
            for (auto it = columns.rbegin(); it != columns.rend(); ++it) {
                const TColumnCopy& c = *it;
                QVariant cell = table->GetItem(row, c.Column);
                if (c.Type != TFieldType::String &&
                    (c.NoneIsNull ? isNoneOrEmpty(cell)
                                  : (!cell.isValid() || Variant::isNull(cell) ||
                                     (cell.metaType() == QMetaType::fromType<QString>() &&
                                      static_cast<const QString*>(cell.constData())->isEmpty()))))
                    continue; // stays null
                // A text goes into a text or variant field as it is: taken over, not copied.
                if ((c.Type == TFieldType::Variant ||
                     (c.Type == TFieldType::String && cell.metaType() == QMetaType::fromType<QString>())) &&
                    cell.isValid() && !Variant::isNull(cell)) {
                    out[c.Field] = std::move(cell);
                    continue;
                }
                if (!TMemTable::StoredValue(c.Type, cell, out[c.Field], why))
                    return false;
            }
            return true;
        };

        // The cells are converted straight into the one block the grid table then takes over whole: none waits
        // beside the table or is moved into it, and the table never grows by copies. A big answer is converted in
        // slices on several threads (the answer table is only read); the first bad row in order decides, and the
        // rows before it stay.
        const size_t cores = std::max(1u, std::thread::hardware_concurrency());
        const size_t workers = size_t(rows) * width < kParallelCells
                                   ? 1
                                   : std::min({cores, size_t(4), size_t(rows) / 1000 + 1});
        std::vector<QVariant> cells(size_t(rows) * width);
        struct Slice
        {
            int begin = 0, end = 0, failedAt = -1;
            QString err;
            std::exception_ptr raised;
        };
        auto convert = [&](Slice& slice) {
            int row = slice.begin;
            try {
                for (; row < slice.end; ++row)
                    if (!storeRow(row, cells.data() + size_t(row) * width, slice.err)) {
                        slice.failedAt = row;
                        return;
                    }
            } catch (...) {
                // Raised again on the calling thread, where the copy's own handler reports it.
                slice.failedAt = row;
                slice.raised = std::current_exception();
            }
        };
        std::vector<Slice> slices(workers);
        const int step = int((size_t(rows) + workers - 1) / workers);
        for (size_t w = 0; w < workers; ++w) {
            slices[w].begin = std::min(rows, int(w) * step);
            slices[w].end = std::min(rows, int(w + 1) * step);
        }
        std::vector<std::thread> threads;
        for (size_t w = 1; w < workers; ++w)
            threads.emplace_back(convert, std::ref(slices[w]));
        convert(slices[0]);
        for (std::thread& t : threads)
            t.join();
        const auto failed = std::find_if(slices.begin(), slices.end(), [](const Slice& s) { return s.failedAt >= 0; });
        if (failed != slices.end()) {
            // The rows of the failed one and after it go; those before stay, as a row-by-row copy leaves them.
            cells.resize(size_t(failed->failedAt) * width);
            memTable.AppendStoredRows(std::move(cells));
            if (failed->raised)
                std::rethrow_exception(failed->raised);
            error = failed->err;
            memTable.EnableControls();
            return false;
        }
        memTable.AppendStoredRows(std::move(cells));
        if (!memTable.IsEmpty())
            memTable.First();
        memTable.EnableControls();
        return true;
    } catch (const std::exception& e) {
        if (memTable.State() == TMemTable::TState::Insert || memTable.State() == TMemTable::TState::Edit)
            memTable.Cancel();
        if (controlsDisabled)
            memTable.EnableControls();
        error = QString::fromStdString(e.what());
        return false;
    }
}

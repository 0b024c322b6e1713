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
// The cells one round of the threads converts before they are appended: a few megabytes of cells.
constexpr size_t kRoundCells = 200000;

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
        error = QStringLiteral("No table to copy");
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
            bool NoneIsNull;
        };
        std::vector<TColumnCopy> columns;
        for (int field = 0; field < memTable.FieldCount(); ++field) {
            const IColumnHeadItemPtr head = header->GetItemByName(names[field]);
            const TFieldType type = memTable.Field(field).DataType;
            bool noneIsNull = type != TFieldType::String;
            if (type == TFieldType::Variant)
                noneIsNull = SameText(head->GetProcType().trimmed(), QStringLiteral("date"));
            columns.push_back({header->IndexOf(names[field]), field, noneIsNull});
        }

        memTable.DisableControls();
        controlsDisabled = true;
        const int rows = table->GetRowCount();
        memTable.ReserveRows(rows);
        table->ResetRowCur();

        // One cell as the sequential fill stores it; false with the reason.
        const size_t width = size_t(memTable.FieldCount());
        auto storeRow = [&](int row, QVariant* out, QString& why) {
            for (auto c = columns.rbegin(); c != columns.rend(); ++c) {
                const QVariant cell = table->GetItem(row, c->Column);
                const TFieldType type = memTable.Field(c->Field).DataType;
                if (type != TFieldType::String &&
                    (c->NoneIsNull ? isNoneOrEmpty(cell)
                                   : (!cell.isValid() || Variant::isNull(cell) ||
                                      (cell.metaType() == QMetaType::fromType<QString>() &&
                                       static_cast<const QString*>(cell.constData())->isEmpty()))))
                    continue; // stays null
                if (!TMemTable::StoredValue(type, cell, out[c->Field], why))
                    return false;
            }
            return true;
        };

        // A big answer is converted in slices on several threads (the answer table is only read), a round of
        // slices at a time, each round appended in order before the next, so that the converted cells waiting
        // beside the table stay a few rounds' rows however long the answer; the first bad row in order decides,
        // and the rows before it stay.
        const size_t cores = std::max(1u, std::thread::hardware_concurrency());
        const size_t workers = size_t(rows) * width < kParallelCells
                                   ? 1
                                   : std::min({cores, size_t(4), size_t(rows) / 1000 + 1});
        struct Slice
        {
            int begin = 0, end = 0, failedAt = -1;
            QString err;
            std::vector<QVariant> cells;
            std::exception_ptr raised;
        };
        auto convert = [&](Slice& slice) {
            int row = slice.begin;
            try {
                slice.cells.resize(size_t(slice.end - slice.begin) * width);
                for (; row < slice.end; ++row)
                    if (!storeRow(row, slice.cells.data() + size_t(row - slice.begin) * width, slice.err)) {
                        slice.failedAt = row;
                        slice.cells.resize(size_t(row - slice.begin) * width);
                        return;
                    }
            } catch (...) {
                // Raised again on the calling thread, where the copy's own handler reports it.
                slice.failedAt = row;
                slice.cells.resize(std::min(slice.cells.size(), size_t(row - slice.begin) * width));
                slice.raised = std::current_exception();
            }
        };
        const int sliceRows = workers == 1 ? std::max(rows, 1) : int(std::max<size_t>(1, kRoundCells / width / workers));
        std::vector<Slice> slices(workers);
        for (int first = 0; first < rows; first += sliceRows * int(workers)) {
            for (size_t w = 0; w < workers; ++w) {
                slices[w] = Slice();
                slices[w].begin = std::min(rows, first + int(w) * sliceRows);
                slices[w].end = std::min(rows, first + int(w + 1) * sliceRows);
            }
            std::vector<std::thread> threads;
            for (size_t w = 1; w < workers; ++w)
                if (slices[w].begin < slices[w].end)
                    threads.emplace_back(convert, std::ref(slices[w]));
            convert(slices[0]);
            for (std::thread& t : threads)
                t.join();
            for (Slice& slice : slices) {
                memTable.AppendStoredRows(std::move(slice.cells));
                // Its cells now live in the table: the emptied slice's room goes back at once.
                std::vector<QVariant>().swap(slice.cells);
                if (slice.raised)
                    std::rethrow_exception(slice.raised);
                if (slice.failedAt >= 0) {
                    error = slice.err;
                    memTable.EnableControls();
                    return false;
                }
            }
        }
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

/*
 * Keeps a table's cells on top of rows owned elsewhere, converting typed fields once into number
 * arrays and reading other fields from the rows on demand. The constructor runs convert over
 * slices of rows through RunRowPass and cuts the table before the first bad row. Stored and Typed
 * then answer single cells, StoredColumn keeps a whole column of variants, and MoveInto hands
 * everything over, after which the object is spent. Threads never share a written element, so the
 * passes need no locks.
 */
#include "platform/AdoptedCells.h"

#include "platform/MemTableCell.h"
#include "platform/Variant.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

// Tables below this many cells are converted on the calling thread alone.
constexpr size_t kParallelCells = 100000;

// The whole text must match: "None" and "  " count as empty, but " None" and "None " do not.
bool noneOrBlank(QStringView text)
{
    if (text.isEmpty())
        return true;
    // Nearly every cell is told by its first letter.
    if (text.front() == u'N')
        return text == u"None";
    return text.front().isSpace() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

// A value that is not a string is never blank unless it is null; the type check also makes the
// cast below valid.
bool noneOrBlank(const QVariant& cell)
{
    if (!cell.isValid() || Variant::isNull(cell))
        return true;
    if (cell.metaType() != QMetaType::fromType<QString>())
        return false;
    return noneOrBlank(QStringView(*static_cast<const QString*>(cell.constData())));
}

} // namespace

struct TAdoptedCells::TField
{
    // The column in the source rows, which may differ from the field's index in FFields.
    int Column = 0;
    TFieldType Type = TFieldType::Variant;
    bool NoneIsNull = false;
    // Typed fields only; every row's entry is written by the pass over its slice, so the pages are first touched on
    // the threads of the pass rather than cleared on one beforehand.
    std::unique_ptr<qint64[]> Values;
    // 1 where Values holds a number, 0 for null; a separate flag is needed because 0 is also a
    // valid value.
    std::unique_ptr<uint8_t[]> Set;
    mutable std::once_flag Kept;
    // Tells MoveInto whether KeptCells is filled, which the once_flag cannot be asked.
    mutable std::atomic<bool> IsKept{false};
    mutable std::vector<QVariant> KeptCells;
};

int RowPassWorkers(int rows, size_t cellsPerRow)
{
    if (rows <= 0 || size_t(rows) * cellsPerRow < kParallelCells)
        return 1;
    // hardware_concurrency may return 0, hence the floor of one. With four cores, 1000 rows of 200
    // cells get min(4, 4, 2) = 2 threads.
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return int(std::min({cores, size_t(4), size_t(rows) / 1000 + 1}));
}

void RunRowPass(int rows, int workers, const std::function<void(int slice, int begin, int end)>& pass)
{
    workers = std::max(workers, 1);
    // Rounded up so that no row is left over: 10 rows for 4 workers give a step of 3 and slices
    // 0-3, 3-6, 6-9 and 9-10, ends excluded. The min calls below clamp the last slices, which may
    // be empty.
    const int step = int((size_t(std::max(rows, 0)) + size_t(workers) - 1) / size_t(workers));
    std::vector<std::thread> threads;
    for (int w = 1; w < workers; ++w)
        threads.emplace_back(pass, w, std::min(rows, w * step), std::min(rows, (w + 1) * step));
    pass(0, 0, std::min(rows, step));
    // Waiting here lets callers capture locals by reference in `pass`.
    for (std::thread& t : threads)
        t.join();
}

// FRowCount is read from the member FRows, as the parameter has been moved from by then; this
// relies on FRows being declared first.
TAdoptedCells::TAdoptedCells(IMemTableRowsPtr rows, const std::vector<TAdoptedField>& fields,
                             const std::vector<TFieldType>& types, int& failedRow, QString& error)
    : FRows(std::move(rows)), FRowCount(FRows ? FRows->RowCount() : 0)
{
    failedRow = -1;
    size_t typed = 0;
    for (size_t k = 0; k < fields.size(); ++k) {
        auto f = std::make_unique<TField>();
        f->Column = fields[k].Column;
        f->Type = k < types.size() ? types[k] : TFieldType::Variant;
        f->NoneIsNull = fields[k].NoneIsNull;
        if (MemTableCell::IsTyped(f->Type)) {
            f->Values.reset(new qint64[size_t(FRowCount)]);
            f->Set.reset(new uint8_t[size_t(FRowCount)]);
            ++typed;
        }
        FFields.push_back(std::move(f));
    }
    // A big answer is converted in slices on several threads (the rows are only read); the first bad row in order
    // decides, and the rows before it stay.
    struct TSlice
    {
        int FailedAt = -1;
        QString Error;
    };
    const int workers = RowPassWorkers(FRowCount, std::max<size_t>(typed, 1));
    std::vector<TSlice> slices(static_cast<size_t>(workers));
    RunRowPass(FRowCount, workers, [&](int slice, int begin, int end) {
        TSlice& s = slices[size_t(slice)];
        convert(begin, end, s.FailedAt, s.Error);
    });
    // Slices follow row order and each stops at its first failure, so the first failed slice holds
    // the lowest bad row. Entries behind that row may be unwritten; lowering FRowCount puts them
    // out of range.
    for (const TSlice& s : slices)
        if (s.FailedAt >= 0) {
            failedRow = s.FailedAt;
            error = s.Error;
            FRowCount = failedRow;
            break;
        }
}

TAdoptedCells::~TAdoptedCells() = default;

bool TAdoptedCells::convert(int begin, int end, int& failedRow, QString& error)
{
    // The fields a pass has to read, from the last, as a row-by-row copy met them: a variant field takes any cell as
    // it is.
    std::vector<TField*> read;
    // The reverse order decides which field's error is reported when one row has several bad
    // cells.
    for (auto it = FFields.rbegin(); it != FFields.rend(); ++it)
        if ((*it)->Type != TFieldType::Variant)
            read.push_back(it->get());
    for (int row = begin; row < end; ++row) {
        for (TField* field : read) {
            TField& f = *field;
            QStringView text;
            const bool isText = FRows->TextAt(row, f.Column, text);
            if (f.Type == TFieldType::String && isText)
                continue; // taken as it is
            // The conversion is only a check and its result is dropped; storedText repeats it when
            // the cell is read.
            if (f.Type == TFieldType::String) {
                QVariant out;
                if (!TMemTable::StoredValue(f.Type, FRows->At(row, f.Column), out, error)) {
                    failedRow = row;
                    return false;
                }
                continue;
            }
            qint64 value = 0;
            // Cleared first, so each `continue` below leaves a null. "None" and blank texts become
            // null here whatever NoneIsNull says.
            f.Values[size_t(row)] = 0;
            f.Set[size_t(row)] = 0;
            if (isText) {
                if (noneOrBlank(text))
                    continue;
                if (!MemTableCell::TypedFromText(f.Type, text, value, error)) {
                    failedRow = row;
                    return false;
                }
            } else {
                const QVariant cell = FRows->At(row, f.Column);
                if (noneOrBlank(cell))
                    continue;
                QVariant out;
                if (!TMemTable::StoredValue(f.Type, cell, out, error)) {
                    failedRow = row;
                    return false;
                }
                if (!MemTableCell::TypedValue(f.Type, out, value))
                    continue;
            }
            f.Values[size_t(row)] = value;
            f.Set[size_t(row)] = 1;
        }
    }
    return true;
}

// A string field returns its text untouched, even "None". In a variant field an empty text is
// null, and "None" or blanks are null only with NoneIsNull.
QVariant TAdoptedCells::storedText(const TField& f, int row) const
{
    QVariant cell = FRows->At(row, f.Column);
    if (f.Type == TFieldType::String) {
        if (cell.metaType() == QMetaType::fromType<QString>())
            return cell;
        QVariant out;
        QString why;
        // The result is not tested because convert has already accepted this cell.
        TMemTable::StoredValue(f.Type, cell, out, why);
        return out;
    }
    if (!cell.isValid() || Variant::isNull(cell))
        return QVariant();
    if (cell.metaType() == QMetaType::fromType<QString>()) {
        const QStringView text(*static_cast<const QString*>(cell.constData()));
        if (f.NoneIsNull ? noneOrBlank(text) : text.isEmpty())
            return QVariant();
    }
    return cell;
}

QVariant TAdoptedCells::Stored(int row, int field) const
{
    const TField& f = *FFields[size_t(field)];
    if (MemTableCell::IsTyped(f.Type))
        return f.Set[size_t(row)] ? MemTableCell::TypedCell(f.Type, f.Values[size_t(row)]) : QVariant();
    return storedText(f, row);
}

const std::vector<QVariant>& TAdoptedCells::StoredColumn(int field) const
{
    const TField& f = *FFields[size_t(field)];
    // Concurrent first callers wait for one to fill the column. The vector is sized beforehand, so
    // threads write separate elements and nothing is reallocated; returned references hold until
    // MoveInto.
    std::call_once(f.Kept, [&] {
        f.KeptCells.resize(size_t(FRowCount));
        RunRowPass(FRowCount, RowPassWorkers(FRowCount, 1), [&](int, int begin, int end) {
            for (int row = begin; row < end; ++row)
                f.KeptCells[size_t(row)] = Stored(row, field);
        });
        f.IsKept.store(true, std::memory_order_release);
    });
    return f.KeptCells;
}

void TAdoptedCells::MoveInto(std::vector<QVariant>& cells)
{
    const size_t width = FFields.size();
    cells.resize(size_t(FRowCount) * width);
    RunRowPass(FRowCount, RowPassWorkers(FRowCount, width), [&](int, int begin, int end) {
        for (size_t k = 0; k < width; ++k) {
            TField& f = *FFields[k];
            const bool kept = f.IsKept.load(std::memory_order_acquire);
            // Cells lie row by row: with 3 fields, row 2 of field 1 lands at 2 * 3 + 1 = 7.
            for (int row = begin; row < end; ++row)
                cells[size_t(row) * width + k] = kept ? std::move(f.KeptCells[size_t(row)]) : Stored(row, int(k));
        }
    });
}

// On false `value` is left as it was; a field that is not typed also gives false.
bool TAdoptedCells::Typed(int row, int field, qint64& value) const
{
    const TField& f = *FFields[size_t(field)];
    if (!MemTableCell::IsTyped(f.Type) || !f.Set[size_t(row)])
        return false;
    value = f.Values[size_t(row)];
    return true;
}

bool TAdoptedCells::TypedField(int field) const { return MemTableCell::IsTyped(FFields[size_t(field)]->Type); }

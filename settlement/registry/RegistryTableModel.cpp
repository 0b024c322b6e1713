/*
 * Shows a registry table through an order vector that maps shown rows to file lines, so sorting
 * moves line numbers and leaves the text alone. Cells for the view are decoded a line at a time
 * into a small cache. Sorting first computes a new order from the current one without changing the
 * model, then installs it and moves the persistent indexes along. The export source reads the same
 * model, and so follows the order shown.
 */
#include "settlement/registry/RegistryTableModel.h"

#include <algorithm>
#include <numeric>

TRegistryTableModel::TRegistryTableModel(QObject* parent) : QAbstractTableModel(parent), FRows(256) {}

bool TRegistryTableModel::Load(const QString& path, qint64 maxBytes, QChar decimalSeparator, QString& error,
                               qint64 maxRows)
{
    beginResetModel();
    FOrder.clear();
    FRows.clear();
    const bool ok = FTable.Load(path, maxBytes, decimalSeparator, error, maxRows);
    endResetModel();
    return ok;
}

// The cache is keyed by file line, so its entries stay right after a sort. Callers check the row
// first, and must use the reference before another row is decoded, which may evict this one.
const QStringList& TRegistryTableModel::Row(int row) const
{
    const int line = FOrder.empty() ? row : FOrder[size_t(row)];
    if (QStringList* cached = FRows.object(line))
        return *cached;
    auto* cells = new QStringList(FTable.Row(line));
    // The cache takes ownership; at the default cost of 1 the new row always fits, so the pointer
    // is still good for the return.
    FRows.insert(line, cells);
    return *cells;
}

QString TRegistryTableModel::Cell(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return QString();
    return Row(row).value(column);
}

QStringList TRegistryTableModel::ShownRow(int row) const
{
    if (row < 0 || row >= rowCount())
        return QStringList();
    return FTable.Row(FOrder.empty() ? row : FOrder[size_t(row)]);
}

int TRegistryTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FTable.RowCount();
}

int TRegistryTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(FTable.Columns().size());
}

QVariant TRegistryTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return Cell(index.row(), index.column());
}

QVariant TRegistryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    return FTable.Columns().at(section);
}

void TRegistryTableModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount())
        return;
    ApplyOrder(SortedOrder(column, order));
}

namespace {

// A stable merge sort of runs merged pass after pass, so that how far it is follows the work done and a stop is
// read between two merges: false when stopped, `order` then in no useful state.
template <typename Less>
bool StableSortInPasses(std::vector<int>& order, Less less, const std::atomic<bool>* stop, std::atomic<double>* done)
{
    const size_t n = order.size();
    constexpr size_t Run = 32;
    size_t passes = 0;
    // For 80 rows the widths 32 and 64 give two passes; with the pass that sorts the runs, the
    // total work is 3 * 80 = 240 elements.
    for (size_t width = Run; width < n; width *= 2)
        ++passes;
    const double work = double(passes + 1) * double(std::max<size_t>(n, 1));
    double worked = 0;
    const auto stopped = [&] { return stop && stop->load(std::memory_order_relaxed); };
    const auto tell = [&](size_t elements) {
        worked += double(elements);
        if (done)
            done->store(std::min(1.0, worked / work), std::memory_order_relaxed);
    };
    for (size_t lo = 0; lo < n; lo += Run) {
        // The flag is read once per 1024 runs, that is every 32768 rows, beginning with the first.
        if (lo % (Run * 1024) == 0 && stopped())
            return false;
        const size_t hi = std::min(n, lo + Run);
        std::stable_sort(order.begin() + qsizetype(lo), order.begin() + qsizetype(hi), less);
        tell(hi - lo);
    }
    std::vector<int> merged(n);
    for (size_t width = Run; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            if (stopped())
                return false;
            // With 80 rows and width 32, the last pair starts at 64 and both mid and hi become 80.
            // The merge then just copies the leftover run, which the swap below needs.
            const size_t mid = std::min(n, lo + width), hi = std::min(n, lo + 2 * width);
            std::merge(order.begin() + qsizetype(lo), order.begin() + qsizetype(mid), order.begin() + qsizetype(mid),
                       order.begin() + qsizetype(hi), merged.begin() + qsizetype(lo), less);
            tell(hi - lo);
        }
        order.swap(merged);
    }
    return !stopped();
}

} // namespace

// Reads the table and the current order without a lock, so neither Load nor ApplyOrder may run
// while this works on another thread.
std::vector<int> TRegistryTableModel::SortedOrder(int column, Qt::SortOrder order, const std::atomic<bool>* stop,
                                                  std::atomic<double>* done) const
{
    if (column < 0 || column >= columnCount())
        return {};
    // Starting from the current order makes sorts add up: sorting by one column and then another
    // keeps the first order among equal cells.
    std::vector<int> sorted(FOrder);
    if (sorted.empty()) {
        sorted.resize(size_t(rowCount()));
        std::iota(sorted.begin(), sorted.end(), 0);
    }
    const std::vector<regtext::TRegistryTable::TCellSpan> cells = FTable.ColumnSpans(column);
    const auto less = [&](int a, int b) {
        const int c = FTable.CompareCells(cells[size_t(a)], cells[size_t(b)]);
        // Descending tests c > 0 instead of reversing the result, so equal cells keep their order
        // both ways.
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    };
    if (!StableSortInPasses(sorted, less, stop, done))
        return {};
    return sorted;
}

void TRegistryTableModel::ApplyOrder(std::vector<int> sorted)
{
    // Also drops the empty result of a stopped sort, leaving the rows as they were.
    if (sorted.size() != size_t(rowCount()))
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Taken after the signal, because views may create persistent indexes in answer to it.
    const QModelIndexList before = persistentIndexList();
    if (!before.isEmpty()) {
        std::vector<int> rowOfLine(sorted.size());
        for (size_t r = 0; r < sorted.size(); ++r)
            rowOfLine[size_t(sorted[r])] = int(r);
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex& i : before) {
            // Needs the old order, so FOrder is replaced only after the indexes are moved.
            const int line = FOrder.empty() ? i.row() : FOrder[size_t(i.row())];
            after.append(index(rowOfLine[size_t(line)], i.column()));
        }
        changePersistentIndexList(before, after);
    }
    FOrder = std::move(sorted);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// The model is held by reference and must outlive this source; the widths are copied.
TRegistryExportSource::TRegistryExportSource(const TRegistryTableModel& model, const std::vector<int>& widths)
    : FModel(model), FWidths(widths)
{
}

int TRegistryExportSource::columnCount() const
{
    return FModel.columnCount();
}

TExportColumn TRegistryExportSource::column(int column) const
{
    TExportColumn c;
    c.title = FModel.Table().Columns().value(column);
    c.fieldName = c.title;
    c.fieldType = TExportFieldType::String;
    c.width = column < int(FWidths.size()) ? FWidths[size_t(column)] : 0;
    return c;
}

int TRegistryExportSource::recordCount() const
{
    return FModel.rowCount();
}

TExportCell TRegistryExportSource::cell(int record, int column) const
{
    TExportCell c;
    c.text = FModel.Cell(record, column);
    c.displayText = c.text;
    c.value = c.text;
    return c;
}

bool TRegistryExportSource::fieldValue(int record, const QString& fieldName, QVariant& value) const
{
    // Where titles repeat, the first matching column is used.
    const int column = int(FModel.Table().Columns().indexOf(fieldName));
    if (column < 0)
        return false;
    value = FModel.Cell(record, column);
    return true;
}

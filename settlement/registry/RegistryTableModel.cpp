#include "settlement/registry/RegistryTableModel.h"

#include <algorithm>
#include <cmath>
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

const QStringList& TRegistryTableModel::Row(int row) const
{
    const int line = FOrder.empty() ? row : FOrder[size_t(row)];
    if (QStringList* cached = FRows.object(line))
        return *cached;
    auto* cells = new QStringList(FTable.Row(line));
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

struct SortStopped
{
};

} // namespace

std::vector<int> TRegistryTableModel::SortedOrder(int column, Qt::SortOrder order, const std::atomic<bool>* stop,
                                                  std::atomic<double>* done) const
{
    if (column < 0 || column >= columnCount())
        return {};
    std::vector<int> sorted(FOrder);
    if (sorted.empty()) {
        sorted.resize(size_t(rowCount()));
        std::iota(sorted.begin(), sorted.end(), 0);
    }
    const std::vector<regtext::TRegistryTable::TCellSpan> cells = FTable.ColumnSpans(column);
    // A merge sort compares some n log2 n times: how far it is, told and the stop read every few thousand.
    const double expected = std::max(1.0, double(sorted.size()) * std::log2(std::max<double>(2, double(sorted.size()))));
    qint64 compared = 0;
    constexpr qint64 CheckEvery = 1 << 14;
    try {
        std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) {
            if (++compared % CheckEvery == 0 && (stop || done)) {
                if (stop && *stop)
                    throw SortStopped{};
                if (done)
                    *done = std::min(0.99, double(compared) / expected);
            }
            const int c = FTable.CompareCells(cells[size_t(a)], cells[size_t(b)]);
            return order == Qt::AscendingOrder ? c < 0 : c > 0;
        });
    } catch (const SortStopped&) {
        return {};
    }
    if (stop && *stop)
        return {};
    return sorted;
}

void TRegistryTableModel::ApplyOrder(std::vector<int> sorted)
{
    if (sorted.size() != size_t(rowCount()))
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    if (!before.isEmpty()) {
        std::vector<int> rowOfLine(sorted.size());
        for (size_t r = 0; r < sorted.size(); ++r)
            rowOfLine[size_t(sorted[r])] = int(r);
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex& i : before) {
            const int line = FOrder.empty() ? i.row() : FOrder[size_t(i.row())];
            after.append(index(rowOfLine[size_t(line)], i.column()));
        }
        changePersistentIndexList(before, after);
    }
    FOrder = std::move(sorted);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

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
    const int column = int(FModel.Table().Columns().indexOf(fieldName));
    if (column < 0)
        return false;
    value = FModel.Cell(record, column);
    return true;
}

#pragma once

#include "settlement/registry/RegistryText.h"
#include "shell/export/DBGridEhExportAsXLS8.h"

#include <QAbstractTableModel>
#include <QCache>

#include <atomic>
#include <vector>

// The preview's grid over a registry text: one column per registry column, the lines decoded as they are shown
// (the last few kept), sorted by a column on request without copying the cells.
class TRegistryTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TRegistryTableModel(QObject* parent = nullptr);

    // Reads the file into the model; false with the reason, the model then empty. A registry of more than `maxRows`
    // lines (when given) is refused before any view sees its rows: a view keeps a few bytes of its own a row.
    bool Load(const QString& path, qint64 maxBytes, QChar decimalSeparator, QString& error, qint64 maxRows = -1);

    const regtext::TRegistryTable& Table() const { return FTable; }
    // The cell of a shown row.
    QString Cell(int row, int column) const;
    // Every cell of a shown row, decoded for the caller alone: a reader of every row in turn (the editor's file,
    // the print) leaves the cache of the rows on the screen as it is.
    QStringList ShownRow(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Text order of the column's cells, equal cells keeping their order; the cells are compared where they lie in
    // the file, so the sort holds a few numbers a row and no copy of the column.
    void sort(int column, Qt::SortOrder order) override;
    // The same in two parts, so that the first can run off the window's thread: the order sort() would give (the
    // model untouched; empty when `stop` was set meanwhile, `done` says how far it is from 0 to 1 on the way), and
    // the order taken and shown.
    std::vector<int> SortedOrder(int column, Qt::SortOrder order, const std::atomic<bool>* stop = nullptr,
                                 std::atomic<double>* done = nullptr) const;
    void ApplyOrder(std::vector<int> sorted);

private:
    const QStringList& Row(int row) const;

    regtext::TRegistryTable FTable;
    // The file's line of each shown row once sorted; empty: the file's order.
    std::vector<int> FOrder;
    mutable QCache<int, QStringList> FRows;
};

// The preview's grid as the spreadsheet writer reads it: every column as text, every row in the order shown.
class TRegistryExportSource final : public IGridExportSource
{
public:
    TRegistryExportSource(const TRegistryTableModel& model, const std::vector<int>& widths);

    int columnCount() const override;
    TExportColumn column(int column) const override;
    bool showsTitles() const override { return true; }
    int recordCount() const override;
    TExportCell cell(int record, int column) const override;
    bool fieldValue(int record, const QString& fieldName, QVariant& value) const override;
    int footerRowCount() const override { return 0; }
    TExportFooter footer(int, int) const override { return {}; }
    TGridSelection selection() const override { return {}; }

private:
    const TRegistryTableModel& FModel;
    std::vector<int> FWidths;
};

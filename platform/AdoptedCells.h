#pragma once

#include "platform/MemTable.h"

#include <QVariant>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The cells of a grid table read in place from rows another owner keeps (TMemTable::AdoptRows): a typed field holds
// its values converted once, eight bytes a cell and a byte for no value; texts are read from the rows whenever asked.
// Read from several threads at once while the table does not change. Private to platform.
class TAdoptedCells
{
public:
    // Converts the typed fields' texts and checks the text fields' other values; `failedRow` is the first row in
    // order a field cannot take (`error` says why), and the cells then end before it; -1 when every row converts.
    TAdoptedCells(IMemTableRowsPtr rows, const std::vector<TAdoptedField>& fields,
                  const std::vector<TFieldType>& types, int& failedRow, QString& error);
    ~TAdoptedCells();

    int RowCount() const { return FRowCount; }
    // A cell in the table's stored form (date-times as wall-clock ticks).
    QVariant Stored(int row, int field) const;
    // The field's cells in that form kept whole, made on the first call, for readers that hold references.
    const std::vector<QVariant>& StoredColumn(int field) const;
    // The number of a typed field's cell (see MemTableCell::TypedFromText); false for null.
    bool Typed(int row, int field, qint64& value) const;
    bool TypedField(int field) const;
    // Every cell in that form into `cells`, rows × fields; the kept ones are moved, so the cells are of no further
    // use.
    void MoveInto(std::vector<QVariant>& cells);

private:
    struct TField;
    QVariant storedText(const TField& f, int row) const;
    // Checks or converts rows [begin, end) of every field; false with the row and the reason of the first failure.
    bool convert(int begin, int end, int& failedRow, QString& error);

    IMemTableRowsPtr FRows;
    int FRowCount = 0;
    std::vector<std::unique_ptr<TField>> FFields;
};

// The number of threads a pass over `rows` rows of `cellsPerRow` cells takes: one for small tables, at most four.
int RowPassWorkers(int rows, size_t cellsPerRow);
// Runs `pass(slice, begin, end)` over `rows` rows cut into `workers` slices in order, the first on the calling thread.
void RunRowPass(int rows, int workers, const std::function<void(int slice, int begin, int end)>& pass);

#pragma once

#include "platform/Decimal.h"

#include <QDate>
#include <QObject>
#include <QTime>
#include <QString>
#include <QVariant>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

class TAdoptedCells;

// Field types of the in-memory table.
enum class TFieldType {
    Largeint, // 64-bit integer (qlonglong)
    Decimal,  // exact fixed point with eight decimals (Decimal)
    DateTime, // QDateTime
    Boolean,  // bool
    String,   // QString
    Variant,  // the value as it was given
};

struct TFieldDef
{
    QString Name;
    TFieldType DataType = TFieldType::Variant;
    int Size = 0;          // a hint for text fields; nothing is cut
    QString DisplayLabel;  // the column caption; the name when empty
    bool Visible = true;   // the column's own visibility, before any stored layout
};

// Rows another owner keeps (a parsed answer) that a grid table reads in place instead of holding a copy of every
// cell. They never change once handed over, and are read from several threads at once.
class IMemTableRows
{
public:
    virtual ~IMemTableRows() = default;
    virtual int RowCount() const = 0;
    // A text cell as a view of the owner's storage (a null view for an empty text); false for any other value.
    virtual bool TextAt(int row, int column, QStringView& text) const = 0;
    // The cell as the owner keeps it; an invalid QVariant past the row's cells.
    virtual QVariant At(int row, int column) const = 0;
};
using IMemTableRowsPtr = std::shared_ptr<const IMemTableRows>;

// Where a field of an adopted table reads its cells: the rows' column, and whether a variant field takes "None" and
// blank texts for no value as the typed fields always do (a variant field otherwise takes only an empty text so).
struct TAdoptedField
{
    int Column = 0;
    bool NoneIsNull = false;
};

// A programming error on the table (no such field, no current record, wrong state) or a
// value its field cannot take.
class EMemTable : public std::runtime_error
{
public:
    explicit EMemTable(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};

// The in-memory table behind every grid: typed fields, rows of null-able cells kept
// contiguously (one QVariant per cell, no other allocation per cell), a cursor over the
// rows in their shown order, the append/edit/post/cancel cycle of one record, a local sort
// order and the marks of a grid's check column. Rows are addressed in the shown (sorted)
// order everywhere. Belongs to the user-interface thread.
class TMemTable : public QObject
{
    Q_OBJECT
public:
    enum class TState { Inactive, Browse, Edit, Insert };

    explicit TMemTable(QObject* parent = nullptr);
    ~TMemTable() override;

    // ---- Structure
    // Closes the table, drops every row and replaces the fields.
    void SetFieldDefs(std::vector<TFieldDef> defs);
    const std::vector<TFieldDef>& FieldDefs() const { return FFields; }
    int FieldCount() const { return int(FFields.size()); }
    const TFieldDef& Field(int field) const;
    void SetDisplayLabel(int field, const QString& label);
    // Index of the field whose name equals `name` ignoring the case of Latin letters; -1.
    int FindField(const QString& name) const;
    // The same, EMemTable "Field '<name>' not found" when absent.
    int FieldByName(const QString& name) const;

    // ---- Open and close
    void Open();
    // Drops every row; the fields stay.
    void Close();
    bool Active() const { return FState != TState::Inactive; }
    TState State() const { return FState; }
    void ReserveRows(int rows);

    // ---- Rows and cursor
    int RecordCount() const { return int(FOrder.size()); }
    bool IsEmpty() const { return FOrder.empty(); }
    // Current row, -1 without rows.
    int RecNo() const { return FCur; }
    void SetRecNo(int row);
    bool First();
    bool Next();
    bool Eof() const { return FEof; }

    // The cell of the current record (the edit buffer while editing or inserting); a null
    // cell reads as an invalid QVariant.
    QVariant Value(int field) const;
    QVariant Value(const QString& name) const { return Value(FieldByName(name)); }
    // The cell of any row; `row` in the shown order.
    QVariant Cell(int row, int field) const;
    // The cell as the table keeps it, without a copy, for passes over many rows: the same value as Cell
    // except that a date-time cell holds wall-clock ticks (read those with CellWallClock or Cell).
    // Valid until the table's rows change.
    const QVariant& StoredCell(int row, int field) const { return stored(row, field); }
    bool IsNull(int row, int field) const;
    // The number of a Largeint, Decimal, Boolean or DateTime cell without a variant, for passes over many rows: the
    // integer, the decimal's raw units, 0 or 1, the wall-clock milliseconds; false for null and for other fields.
    bool CellNumber(int row, int field, qint64& value) const;
    // The wall clock of a date-time cell without making a QDateTime; false for null.
    bool CellWallClock(int row, int field, QDate& date, QTime& time) const;

    // ---- Editing
    void Append();
    void Edit();
    // Converts the value for the field (null, unassigned, empty text where the field is not
    // a text: null); false with the conversion message when it cannot. EMemTable when the
    // table is neither editing nor inserting.
    bool SetValue(int field, const QVariant& value, QString& error);
    void SetValue(int field, const QVariant& value);
    void SetValue(const QString& name, const QVariant& value) { SetValue(FieldByName(name), value); }
    void Post();
    void Cancel();
    void Delete();
    // The conversion SetValue applies; for callers that fill cells in bulk.
    static bool ConvertValue(TFieldType type, const QVariant& value, QVariant& out, QString& error);

    // ---- Bound controls
    // While disabled the table tells its views nothing; enabling again resets them.
    // Calls nest.
    // A value as a cell of a field of that type keeps it; thread-safe, for fills that convert rows
    // elsewhere and append them with AppendStoredRows.
    static bool StoredValue(TFieldType type, const QVariant& value, QVariant& out, QString& error)
    {
        return toStored(type, value, out, error);
    }
    // Appends whole rows of StoredValue cells, FieldCount() per row in field order (an invalid QVariant is
    // a null cell); the cursor goes to the last of them as Post would leave it.
    void AppendStoredRows(std::vector<QVariant>&& cells);
    // The same for `count` rows of null cells, made where they stay, for merges that fill them in place.
    void AppendEmptyRows(int count);
    // Replaces the rows by `rows` without a copy of their cells: field k reads column fields[k].Column, its texts
    // in place whenever asked, a typed field's texts converted once here (eight bytes a cell). A typed field takes
    // "None" and blank texts for no value; a text field keeps every text as it is. The first row in order that a
    // field cannot take ends the rows: false with the conversion message, the rows before it kept. The first change
    // of a row afterwards gives the table its own copy of every cell. The cursor goes to the last row.
    bool AdoptRows(IMemTableRowsPtr rows, const std::vector<TAdoptedField>& fields, QString& error);
    // Replaces one cell (`row` in the shown order) by a StoredValue cell without the edit cycle, for merges that
    // overwrite many rows; the views hear of a changed row unless controls are disabled.
    void SetStoredCell(int row, int field, const QVariant& cell);

    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisabled > 0; }

    // ---- Local sort
    // "[field] ASC" or "[field] DESC"; empty for the order the rows were added in.
    QString SortOrder() const;
    // Unknown fields and malformed texts give the unsorted order. The current record stays
    // current.
    void SetSortOrder(const QString& order);
    void SortByField(int field, bool ascending);
    int SortField() const { return FSortField; }
    bool SortAscending() const { return FSortAscending; }
    // A text or variant field whose texts are numbers the server sent as text: its cells that read as numbers sort by
    // their value, after the nulls and before the other texts. Off for every field of new field definitions.
    void SetNumberTexts(int field, bool on);
    bool NumberTexts(int field) const;

    // The row in the order rows were added, which a sort does not change.
    int StorageRow(int row) const { return storageRow(row); }

    // ---- Marks of the check column
    bool IsMarked(int row) const;
    void SetMarked(int row, bool marked);
    void SetAllMarked(bool marked);
    int MarkedCount() const { return FMarkedCount; }
    // Rows in the shown order.
    std::vector<int> MarkedRows() const;

signals:
    void tableAboutToReset();
    void tableReset();
    void rowAboutToInsert(int row);
    void rowInserted(int row);
    void rowAboutToRemove(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void markChanged(int row);
    void allMarksChanged();
    // The shown order changes (a sort); rows and fields stay.
    void orderAboutToChange();
    void orderChanged();
    void currentChanged(int row);

private:
    // Date-times are kept as wall-clock ticks and become local QDateTimes when read: making
    // a local QDateTime asks the time-zone rules, far too slow for every cell of a big fill.
    static bool toStored(TFieldType type, const QVariant& value, QVariant& out, QString& error);
    static QVariant fromStored(const QVariant& value);
    const QVariant& stored(int row, int field) const;
    // The cell of a storage row in the stored form, by value: an adopted cell is read without keeping it.
    QVariant storedValue(int storage, int field) const;
    // The cells of one field by storage row, `Stride` apart.
    struct TColumnCells
    {
        const QVariant* First;
        size_t Stride;
        const QVariant& operator[](int storage) const { return First[size_t(storage) * Stride]; }
    };
    TColumnCells columnCells(int field) const;
    // Gives an adopted table its own copy of every cell before a row changes; safe from several threads at once.
    void ownCells();
    void dropRows();
    int storageRow(int row) const;
    void checkRow(int row) const;
    void beginReset();
    void endReset();
    void rebuildOrder();
    void setCurrent(int row);
    // The rows `addCells` puts at the end of the cells, into the order and the marks; the cursor on the last.
    void appendRows(int count, const std::function<void()>& addCells);

    std::vector<TFieldDef> FFields;
    std::vector<QString> FLowerNames;
    std::vector<QVariant> FCells;       // storage rows × fields, in the order rows were added
    // Adopted rows in place of FCells until a row changes. FAdoptedLive and the lock let the writers of many rows on
    // several threads take the cells over once.
    std::unique_ptr<TAdoptedCells> FAdopted;
    std::atomic<bool> FAdoptedLive{false};
    std::mutex FOwnLock;
    std::vector<uint8_t> FMarks;        // per storage row
    std::vector<int> FOrder;            // shown row → storage row
    std::vector<QVariant> FBuffer;      // the record being edited or inserted
    TState FState = TState::Inactive;
    int FCur = -1;
    bool FEof = true;
    int FDisabled = 0;
    bool FResetPending = false;
    int FSortField = -1;
    bool FSortAscending = true;
    std::vector<uint8_t> FNumberTexts;  // per field
    int FMarkedCount = 0;
};

#pragma once

#include "core/answers/HybridArray.h"

#include <QString>
#include <QVariant>

#include <pugixml.hpp>

#include <initializer_list>
#include <memory>
#include <stdexcept>

// The column type of an answer table; columns read from a server answer are ctNone, since
// every cell of an answer is text.
enum TColumnItemType { ctNone = 0, ctInteger = 1, ctNumeric = 2, ctText = 3, ctStream = 4, ctBoolean = 5, ctNull = 6 };

// "None", "Integer", ...; "Unknown" outside the enumeration.
QString ColumnTypeToStr(TColumnItemType type);
// The type whose name equals `text` ignoring the case of Latin letters; ctNone otherwise.
TColumnItemType StrToColumnType(const QString& text);

// The table's own error (a cell asked for by a missing column, a malformed column head).
class EDataSet : public std::runtime_error
{
public:
    explicit EDataSet(const QString& message);
};

class IColumnHeadItem;
class IColumnHeadCollection;
class IDataSet;
class IDataSetCollection;
using IColumnHeadItemPtr = std::shared_ptr<IColumnHeadItem>;
using IColumnHeadCollectionPtr = std::shared_ptr<IColumnHeadCollection>;
using IDataSetPtr = std::shared_ptr<IDataSet>;
using IDataSetCollectionPtr = std::shared_ptr<IDataSetCollection>;

// One column header. ProcType is the answer's "type" attribute ("str", "int", "decimal",
// "date", "datetime", "internal_str"), which decides the grid field type.
class IColumnHeadItem
{
public:
    virtual ~IColumnHeadItem() = default;
    virtual QString GetName() const = 0;
    virtual void SetName(const QString& name) = 0;
    virtual TColumnItemType GetTypeOf() const = 0;
    virtual void SetTypeOf(TColumnItemType type) = 0;
    virtual bool GetIsUse() const = 0;
    virtual void SetIsUse(bool isUse) = 0;
    virtual QString GetCaption() const = 0;
    virtual void SetCaption(const QString& caption) = 0;
    virtual int GetSize() const = 0;
    virtual void SetSize(int size) = 0;
    virtual QString GetProcType() const = 0;
    virtual void SetProcType(const QString& procType) = 0;
    virtual bool GetVisible() const = 0;
    virtual void SetVisible(bool visible) = 0;
};

IColumnHeadItemPtr CreateColumnHeadItem(const QString& name, const QString& caption, TColumnItemType type,
                                        bool visible, const QString& procType, bool isUse, int size);

// The columns of one table in order. Lookups by name ignore the case of Latin letters and
// find the last column of that name.
class IColumnHeadCollection
{
public:
    virtual ~IColumnHeadCollection() = default;
    virtual void Add(const IColumnHeadItemPtr& item) = 0;
    virtual void Add(const IColumnHeadCollectionPtr& items) = 0;
    virtual int GetCount() const = 0;
    // -1 when absent.
    virtual int IndexOf(const QString& name) const = 0;
    virtual void Clear() = 0;
    virtual IColumnHeadItemPtr GetItemByIndex(int index) const = 0;
    virtual void SetItemByIndex(int index, const IColumnHeadItemPtr& item) = 0;
    // Throw std::runtime_error "Column not exist:<name>" when absent.
    virtual IColumnHeadItemPtr GetItemByName(const QString& name) const = 0;
    virtual void SetItemByName(const QString& name, const IColumnHeadItemPtr& item) = 0;
    // Containment: every column name of `other` is present here; otherwise false with
    // "Column not exist:<name>" for the first absent one, tried from the last.
    virtual bool IsEqual(const IColumnHeadCollectionPtr& other, QString& error) const = 0;
};

IColumnHeadCollectionPtr CreateColumnHeadCollection(int growStep);

// One answer table: columns and rows of variant cells with a row cursor that begins before
// the first row. The usual walk: ResetRowCur(), then while Next() read GetFieldByName().
// Not thread-safe: a table belongs to one thread at a time.
class IDataSet
{
public:
    virtual ~IDataSet() = default;

    // The cell of the current row; EDataSet "Name not exist:<name>" for a missing column,
    // std::out_of_range without a current row.
    virtual QVariant GetFieldByName(const QString& name) const = 0;
    virtual void SetFieldByName(const QString& name, const QVariant& value) = 0;
    virtual QVariant GetFieldByIndex(int column) const = 0;
    virtual void SetFieldByIndex(int column, const QVariant& value) = 0;
    virtual void SetEncodeStream(bool encode) = 0;
    virtual bool GetEncodeStream() const = 0;
    // Removes every column and row and resets the cursor; `freeStorage` gives the room back.
    virtual void Clear(bool freeStorage) = 0;
    virtual void AddColumn(const QString& name, TColumnItemType type, bool visible, const QString& procType) = 0;
    virtual void AddColumn(const QString& name, const QString& caption, TColumnItemType type, bool visible,
                           const QString& procType) = 0;
    // A column from a head of the text form: "name|caption<separator>Type" or
    // "name<separator>Type". EDataSet "Wrong column head format:[<head>]" without the
    // separator, "Empty column name value" for an empty name.
    virtual void AddColumn(const QString& headText, QChar separator) = 0;
    // Name, caption and type of `header`; visible, in use, size 0, no processing type.
    virtual void AddColumn(const IColumnHeadItemPtr& header) = 0;
    virtual void AddColumns(const IColumnHeadCollectionPtr& headers) = 0;
    // Appends `count` rows of unassigned cells; the cursor does not move.
    virtual void AddRows(int count) = 0;
    // Appends the rows of `other` by position. False with "Column not exist:<name>" when a
    // column of `other` is missing here; std::runtime_error "Wrong column count" when the
    // column counts differ. `other`'s cursor is left on its last row.
    virtual bool AddRows(const IDataSetPtr& other, QString& error) = 0;
    // One row of mixed values: integers, Booleans, characters (stored as one-character
    // texts), floating values (stored as double), texts, currency, date-times, byte arrays,
    // null, unassigned, interfaces. std::runtime_error "Wrong column count" or
    // "unknow var type"; nothing is added then.
    virtual void AddRow(std::initializer_list<QVariant> values) = 0;
    // One row of variants as they are; "Wrong column count".
    virtual void AddRow(const TArrayOfVariant& values) = 0;
    // The first row whose key cell is the same as `keyValue` (VarSameValue) gives its cell in
    // `resultColumn`. The cursor is left where it was. EDataSet "Name not exist:" when the
    // table has rows and a column is missing.
    virtual bool Find(const QString& keyColumn, const QString& resultColumn, const QVariant& keyValue,
                      QVariant& value) const = 0;
    virtual QVariant FindValueAsVariant(const QString& keyColumn, const QString& resultColumn,
                                        const QVariant& keyValue) const = 0;
    // False (value unassigned) when no column has that name.
    virtual bool GetFieldValue(const QString& name, QVariant& value) const = 0;
    virtual bool FindField(const QString& name) const = 0;
    virtual bool First() = 0;
    virtual bool Next() = 0;
    virtual bool Last() = 0;
    virtual bool IsEmpty() const = 0;
    virtual int GetColCount() const = 0;
    virtual int GetRowCount() const = 0;
    virtual QVariant GetItem(int row, int column) const = 0;
    virtual void SetItem(int row, int column, const QVariant& value) = 0;
    // False without rows, for a row past the end (cursor unchanged) and for a negative row
    // (cursor reset before the first row).
    virtual bool GotoIndex(int row) = 0;
    // The first row whose cell in `column` is the same as `value`; -1 when none.
    virtual int IndexOf(const QString& column, const QVariant& value) const = 0;
    virtual int GetCurRowIndex() const = 0;
    // The table's own columns: changing them changes the table.
    virtual IColumnHeadCollectionPtr GetHeader() const = 0;

    // Text form: a head line, then one comma-separated line per row. Never throw.
    virtual bool SaveToCSVFile(const QString& fileName, QString& error) const = 0;
    virtual bool SaveToCSVFile(const QString& fileName, const QString& separator, const QString& quote,
                               QString& error) const = 0;
    virtual bool LoadFromCSVFile(const QString& fileName, QString& error) = 0;
    virtual bool SaveToCSVBuffer(QString& text, QString& error) const = 0;
    virtual bool LoadFromCSVBuffer(const QString& text, QString& error) = 0;

    virtual QString GetName() const = 0;
    virtual void SetName(const QString& name) = 0;
    // A copy of the current row's cells.
    virtual TArrayOfVariant GetCurRow() const = 0;
    virtual void ResetRowCur() = 0;
    // New tables with a copy of the columns and the rows whose cell is the same as `value`
    // (or, as text, equals `text` ignoring Latin case). A row step below 1 takes this
    // table's row count.
    virtual IDataSetPtr FilterByFieldVariant(const QString& column, const QVariant& value, int rowStep) const = 0;
    virtual IDataSetPtr FilterByFieldAnsiString(const QString& column, const QString& text, int rowStep) const = 0;
    // The XML text of ToXmlNode("Table").
    virtual QString ToString() const = 0;
    // Appends to `parent` an element in the layout of the server's answer tables.
    virtual pugi::xml_node ToXmlNode(pugi::xml_node parent, const QString& elementName) const = 0;
};

// Steps below 1 are taken as 1.
IDataSetPtr CreateDataSet(int colGrowStep, int rowGrowStep, const QString& name);

// The answer tables in the order they were added; lookups by name ignore Latin case and
// find the last table of that name.
class IDataSetCollection
{
public:
    virtual ~IDataSetCollection() = default;
    virtual int GetCount() const = 0;
    virtual IDataSetPtr GetItemByIndex(int index) const = 0;
    // std::runtime_error "Table not exist:<name>" when absent.
    virtual IDataSetPtr GetItemByName(const QString& name) const = 0;
    virtual void Add(const IDataSetPtr& table) = 0;
    virtual void Add(const IDataSetCollectionPtr& tables) = 0;
    // -1 when absent.
    virtual int IndexOf(const QString& name) const = 0;

    // Range-for over the tables in order (the enumerator of the collection).
    class Iterator
    {
    public:
        Iterator(const IDataSetCollection* owner, int index) : m_owner(owner), m_index(index) {}
        IDataSetPtr operator*() const { return m_owner->GetItemByIndex(m_index); }
        Iterator& operator++() { ++m_index; return *this; }
        bool operator!=(const Iterator& o) const { return m_index != o.m_index; }
    private:
        const IDataSetCollection* m_owner;
        int m_index;
    };
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, GetCount()); }
};

IDataSetCollectionPtr CreateDataSetCollection(int growStep);

// The bytes of a byte-array cell as single-byte (1251) text; empty for any other value.
QString VariantArrayToString(const QVariant& bytes);
// The 1251 bytes of a text as a byte-array value.
QVariant StringToVariantArray(const QString& text);

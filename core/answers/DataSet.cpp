/*
 * Keeps tables in memory as a header of typed columns, rows of cells and a current-row cursor, and
 * converts them to and from CSV and into XML. A row parsed from text arrives through AppendTextRow
 * as one block that its cells share, and is turned into separate variants when one of its cells is
 * set. Access by name first finds the column's index in the header, then reads or writes the cell
 * with row and column checked. The cursor starts before the first row, so a move such as First or
 * Next has to succeed before fields of the current row can be read. The free functions at the end
 * recognise this table class by dynamic_cast and go through the public interface for another one.
 */
#include "core/answers/DataSet.h"
#include "core/answers/DataSetRows.h"

#include "core/answers/DataSetOperations.h"
#include "core/answers/DataSetTextRow.h"
#include "core/text/TextUtils.h"
#include "core/text/VariantText.h"
#include "platform/ErrorTexts.h"
#include "platform/Variant.h"

#include <QFile>
#include <QFileInfo>
#include <QStringConverter>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

// toStdString gives UTF-8, which the CSV methods read back with fromStdString when they turn a
// caught exception into their error text.
EDataSet::EDataSet(const QString& message) : std::runtime_error(message.toStdString()) {}

namespace {

// ColumnTypeToStr indexes this list by the enum's number and StrToColumnType turns the index back
// into the enum, so the order must be that of TColumnItemType, with ctNull last.
const char* const kTypeNames[] = {"None", "Integer", "Numeric", "Text", "Stream", "Boolean", "Null"};

// Throws the plain base type, so a handler written for EDataSet alone does not catch these errors.
[[noreturn]] void raise(const QString& message) { throw std::runtime_error(message.toStdString()); }

// Grows a vector's room in steps rather than one by one; at least by half again, so a
// table filled row by row with a step of 1 is not copied at every row.
template <typename V>
void growBy(V& v, size_t needed, int step)
{
    // With room for 100 items, 101 needed and a step of 1, the choice is between 101, 101 and 150,
    // so 150 is reserved. A large step wins over the half as long as the table is small.
    if (needed > v.capacity())
        v.reserve(std::max({needed, v.capacity() + size_t(std::max(step, 1)), v.capacity() + v.capacity() / 2}));
}

// Handed around by shared pointer: a header and whoever took the item from it see the same object,
// so a setter called on one side shows on the other.
class TColumnItem final : public IColumnHeadItem
{
public:
    TColumnItem(const QString& name, const QString& caption, TColumnItemType type, bool visible,
                const QString& procType, bool isUse, int size)
        : FName(name), FCaption(caption), FTypeOf(type), FIsUse(isUse), FSize(size), FProcType(procType),
          FVisible(visible)
    {
    }
    QString GetName() const override { return FName; }
    void SetName(const QString& name) override { FName = name; }
    TColumnItemType GetTypeOf() const override { return FTypeOf; }
    void SetTypeOf(TColumnItemType type) override { FTypeOf = type; }
    bool GetIsUse() const override { return FIsUse; }
    void SetIsUse(bool isUse) override { FIsUse = isUse; }
    QString GetCaption() const override { return FCaption; }
    void SetCaption(const QString& caption) override { FCaption = caption; }
    int GetSize() const override { return FSize; }
    void SetSize(int size) override { FSize = size; }
    QString GetProcType() const override { return FProcType; }
    void SetProcType(const QString& procType) override { FProcType = procType; }
    bool GetVisible() const override { return FVisible; }
    void SetVisible(bool visible) override { FVisible = visible; }

private:
    QString FName;
    QString FCaption;
    TColumnItemType FTypeOf;
    bool FIsUse;
    int FSize;
    QString FProcType;
    bool FVisible;
};

// The ordered columns of a table, found by name through SameText. The methods that change the list
// end with forget(), because the remembered lookup holds an index that an insertion or replacement
// can make stale; a new method that changes FItems has to do the same.
class TColumnHeadCollection final : public IColumnHeadCollection
{
public:
    explicit TColumnHeadCollection(int growStep) : FGrowStep(std::max(growStep, 1)) {}

    void Add(const IColumnHeadItemPtr& item) override
    {
        growBy(FItems, FItems.size() + 1, FGrowStep);
        FItems.push_back(item);
        forget();
    }
    void Add(const IColumnHeadCollectionPtr& items) override
    {
        if (!items)
            return;
        // The count is taken before the loop, so a collection added to itself doubles once and
        // ends.
        const int n = items->GetCount();
        FItems.reserve(FItems.size() + size_t(n));
        for (int i = 0; i < n; ++i)
            FItems.push_back(items->GetItemByIndex(i));
        forget();
    }
    int GetCount() const override { return int(FItems.size()); }
    int IndexOf(const QString& name) const override
    {
        // A miss is remembered too: asking again for the same absent name returns -1 without
        // another search.
        if (FHasLast && SameText(name, FLastName))
            return FLastIndex;
        int found = -1;
        // Searched from the end, so among columns of one name the last added is found.
        for (int i = int(FItems.size()) - 1; i >= 0; --i)
            if (SameText(FItems[size_t(i)]->GetName(), name)) {
                found = i;
                break;
            }
        FLastName = name;
        FLastIndex = found;
        FHasLast = true;
        return found;
    }
    void Clear() override
    {
        FItems.clear();
        forget();
    }
    // A negative index becomes a huge size_t, so at() raises std::out_of_range for it just as for
    // one past the end.
    IColumnHeadItemPtr GetItemByIndex(int index) const override { return FItems.at(size_t(index)); }
    void SetItemByIndex(int index, const IColumnHeadItemPtr& item) override
    {
        FItems.at(size_t(index)) = item;
        forget();
    }
    IColumnHeadItemPtr GetItemByName(const QString& name) const override
    {
        const int i = IndexOf(name);
        if (i < 0)
            raise("Column not exist:" + name);
        return FItems[size_t(i)];
    }
    void SetItemByName(const QString& name, const IColumnHeadItemPtr& item) override
    {
        const int i = IndexOf(name);
        if (i < 0)
            raise("Column not exist:" + name);
        // Goes through SetItemByIndex for the sake of its forget(): the new item may carry another
        // name than the one just looked up.
        SetItemByIndex(i, item);
    }
    // A one-way test: the columns of `other` must exist here by name, while extra columns here,
    // the order and the types are not looked at. A null `other` counts as equal.
    bool IsEqual(const IColumnHeadCollectionPtr& other, QString& error) const override
    {
        error.clear();
        if (!other)
            return true;
        for (int i = other->GetCount() - 1; i >= 0; --i) {
            const QString name = other->GetItemByIndex(i)->GetName();
            if (IndexOf(name) < 0) {
                error = "Column not exist:" + name;
                return false;
            }
        }
        return true;
    }

    // Shrinks the room to what is used.
    void squeeze() { FItems.shrink_to_fit(); }

private:
    void forget()
    {
        FHasLast = false;
        FLastIndex = -1;
        FLastName.clear();
    }

    // One-entry lookup cache: a loop reading one column of every row looks it up once.
    mutable int FLastIndex = -1;
    mutable QString FLastName;
    // Tells a remembered miss, whose index is -1, from having nothing remembered. The three fields
    // are mutable because IndexOf is const, so even a read by name writes to them.
    mutable bool FHasLast = false;
    std::vector<IColumnHeadItemPtr> FItems;
    int FGrowStep;
};

// Decides which values AddRow takes from an initializer list. Unassigned, null and currency values
// are let through before the switch, which looks at the type id alone.
bool storableInRow(const QVariant& v)
{
    if (!v.isValid() || Variant::isNull(v) || Variant::isCurrency(v))
        return true;
    switch (v.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QString:
    case QMetaType::QChar:
    case QMetaType::QByteArray:
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return true;
    default:
        // Interfaces travel as shared pointers.
        return QByteArray(v.metaType().name()).startsWith("std::shared_ptr<");
    }
}

// A row of the table: variant cells, or the texts of a parsed row in one shared block (see DataSetTextRow.h). The
// block begins with one (begin, length) pair per cell, counted in UTF-16 units after the pairs: 16-bit numbers (one
// unit each) when the row's texts are shorter than 65,536 units, as nearly all are, 32-bit ones (two units) otherwise.
struct TRow
{
    TArrayOfVariant Cells;
    QString Block;
    // Tells the two forms apart: above 0 it is the number of cells in Block, at 0 the row lives in
    // Cells. A parsed row without cells therefore has to be stored as a default row.
    int Count = 0;
    bool Wide = false;

    TRow() = default;
    explicit TRow(TArrayOfVariant cells) : Cells(std::move(cells)) {}
    TRow(QString block, int count, bool wide) : Block(std::move(block)), Count(count), Wide(wide) {}

    bool Compact() const { return Count > 0; }
    // Where a compact cell's text begins after the pairs, and its length.
    void place(int column, quint32 (&span)[2]) const
    {
        if (Wide) {
            // Two 32-bit numbers take four units, so the pair of column 3 begins at unit 12,
            // against unit 6 in the narrow form. They are copied out by memcpy because the block
            // is an array of 16-bit units.
            std::memcpy(span, Block.constData() + 4 * qsizetype(column), sizeof span);
        } else {
            const QChar* pair = Block.constData() + 2 * qsizetype(column);
            span[0] = pair[0].unicode();
            span[1] = pair[1].unicode();
        }
    }
    QVariant At(int column) const
    {
        // A column the row does not reach gives an unassigned variant, not an error; the table's
        // own cell() checks the column against the header before it comes here.
        if (!Compact())
            return column < Cells.size() ? Cells.at(column) : QVariant();
        if (column >= Count)
            return QVariant();
        quint32 span[2];
        place(column, span);
        // An empty text still gives a variant that holds a string, so it stays distinct from the
        // unassigned variant of a missing cell.
        if (span[1] == 0)
            return QString();
        // A cell shares the block: one more reference, no copy of the text.
        QString::DataPointer& block = const_cast<QString&>(Block).data_ptr();
        // The string built below drops a reference when it is destroyed; without this one the
        // block would be freed while the row still uses it.
        block.d_ptr()->ref();
        // The offset counts from the end of the pairs: in a narrow row of 3 cells, a span of {5,
        // 4} covers units 11 to 14 of the block, since 2 * 3 + 5 = 11.
        auto* text = const_cast<char16_t*>(reinterpret_cast<const char16_t*>(Block.constData())) + (Wide ? 4 : 2) * Count + span[0];
        return QString(QString::DataPointer(block.d_ptr(), text, span[1]));
    }
    // A text cell without a copy; false for another value.
    bool TextAt(int column, QStringView& text) const
    {
        if (!Compact()) {
            if (column >= Cells.size() || Cells.at(column).metaType() != QMetaType::fromType<QString>())
                return false;
            // The view points into the stored variant, so it holds until that cell is changed or
            // the row goes away.
            text = *static_cast<const QString*>(Cells.at(column).constData());
            return true;
        }
        if (column >= Count)
            return false;
        quint32 span[2];
        place(column, span);
        // The view points into Block and takes no reference, unlike At(), so the row has to
        // outlive it.
        text = span[1] == 0 ? QStringView() : QStringView(Block.constData() + (Wide ? 4 : 2) * Count + span[0], span[1]);
        return true;
    }
    // The row as variants, for a change to one of its cells.
    TArrayOfVariant& Expanded()
    {
        // A one-way change: once expanded, the row stays in Cells. The new cells still point into
        // the old block, which lives on through their references until the last of them is
        // replaced.
        if (Compact()) {
            TArrayOfVariant cells;
            cells.reserve(Count);
            for (int c = 0; c < Count; ++c)
                cells.append(At(c));
            Cells = std::move(cells);
            Block = QString();
            Count = 0;
        }
        return Cells;
    }
    // Gives the same cells as Expanded() but leaves the row as it is, so const readers do not cost
    // a parsed row its block.
    TArrayOfVariant Variants() const
    {
        if (!Compact())
            return Cells;
        TArrayOfVariant cells;
        cells.reserve(Count);
        for (int c = 0; c < Count; ++c)
            cells.append(At(c));
        return cells;
    }
};

// The table itself. A row may hold fewer cells than the header has columns, because adding a
// column does not touch existing rows; readers get unassigned values for the gap and setCell fills
// it when needed. The cursor is a plain row index that stays put when rows are appended and goes
// back to -1 on Clear.
class TDataSet final : public IDataSet, public std::enable_shared_from_this<TDataSet>
{
public:
    TDataSet(int colStep, int rowStep, const QString& name)
        : FHeader(std::make_shared<TColumnHeadCollection>(colStep)), FName(name),
          FGrowStepRow(std::max(rowStep, 1)), FGrowStepCol(std::max(colStep, 1))
    {
    }

    // columnOf runs before cell() checks the row, so an unknown name raises EDataSet even when no
    // row is selected.
    QVariant GetFieldByName(const QString& name) const override { return cell(FCurRowIndex, columnOf(name)); }
    void SetFieldByName(const QString& name, const QVariant& value) override
    {
        setCell(currentRow(), columnOf(name), value);
    }
    QVariant GetFieldByIndex(int column) const override { return cell(currentRow(), column); }
    void SetFieldByIndex(int column, const QVariant& value) override { setCell(currentRow(), column, value); }
    void SetEncodeStream(bool encode) override { FEncodeStream = encode; }
    bool GetEncodeStream() const override { return FEncodeStream; }

    void Clear(bool freeStorage) override
    {
        FHeader->Clear();
        FData.clear();
        // Without freeStorage the vectors keep their room, which spares a table that is filled
        // again from growing anew.
        if (freeStorage) {
            FData.shrink_to_fit();
            FHeader->squeeze();
        }
        FCurRowIndex = -1;
    }

    void AddColumn(const QString& name, TColumnItemType type, bool visible, const QString& procType) override
    {
        AddColumn(name, QString(), type, visible, procType);
    }
    void AddColumn(const QString& name, const QString& caption, TColumnItemType type, bool visible,
                   const QString& procType) override
    {
        FHeader->Add(std::make_shared<TColumnItem>(name, caption, type, visible, procType, true, 0));
    }
    void AddColumn(const QString& headText, QChar separator) override
    {
        const QString head = headText.trimmed();
        // Type names hold no separator, so the last one splits the head; a caption may
        // then hold the separator itself.
        const qsizetype sep = head.lastIndexOf(separator);
        // For "Sum|Total: net:Numeric" the last colon gives the type Numeric and leaves
        // "Sum|Total: net", which the first bar then splits into the name Sum and the caption
        // "Total: net". A type that is not in the list becomes ctNone without an error.
        if (sep < 0)
            throw EDataSet("Wrong column head format:[" + head + "]");
        const QString namePart = head.left(sep);
        const TColumnItemType type = StrToColumnType(head.mid(sep + 1).trimmed());
        QString name = namePart.trimmed();
        QString caption;
        if (const qsizetype bar = namePart.indexOf(QLatin1Char('|')); bar >= 0) {
            name = namePart.left(bar).trimmed();
            caption = namePart.mid(bar + 1).trimmed();
        }
        if (name.isEmpty())
            throw EDataSet(QStringLiteral("Empty column name value"));
        AddColumn(name, caption, type, true, QString());
    }
    // Builds a new item from the name, caption and type, with defaults for the rest, so a table
    // made from another's header does not share column objects with it.
    void AddColumn(const IColumnHeadItemPtr& header) override
    {
        AddColumn(header->GetName(), header->GetCaption(), header->GetTypeOf(), true, QString());
    }
    void AddColumns(const IColumnHeadCollectionPtr& headers) override
    {
        if (!headers)
            return;
        for (int i = 0; i < headers->GetCount(); ++i)
            AddColumn(headers->GetItemByIndex(i));
    }

    void AddRows(int count) override
    {
        if (count <= 0)
            return;
        const size_t needed = FData.size() + size_t(count);
        // The step is at least `count`, so one call that adds many rows reserves for them in one
        // go.
        growBy(FData, needed, std::max(FGrowStepRow, count));
        const int cols = GetColCount();
        for (int i = 0; i < count; ++i) {
            FData.emplace_back();
            // The new cells are unassigned and as many as the columns there are now; setCell can
            // then write to them in place.
            FData.back().Cells.resize(cols);
        }
    }

    bool AddRows(const IDataSetPtr& other, QString& error) override
    {
        error.clear();
        if (!other)
            return true;
        // A missing name is reported through `error` and false, while a different number of
        // columns raises an exception below; a caller has to be ready for both.
        if (!FHeader->IsEqual(other->GetHeader(), error))
            return false;
        if (other->GetColCount() != GetColCount())
            raise(QStringLiteral("Wrong column count"));
        // The count is taken first, so a table merged into itself ends.
        const int n = other->GetRowCount();
        growBy(FData, FData.size() + size_t(n), std::max(FGrowStepRow, n));
        for (int i = 0; i < n; ++i) {
            // Reading goes through the other table's cursor, which is left on its last row. Cells
            // are taken by position, so both tables need the same column order.
            other->GotoIndex(i);
            appendRow(other->GetCurRow());
        }
        return true;
    }

    void AddRow(std::initializer_list<QVariant> values) override
    {
        if (int(values.size()) != GetColCount())
            raise(QStringLiteral("Wrong column count"));
        TArrayOfVariant row;
        row.reserve(qsizetype(values.size()));
        for (const QVariant& v : values) {
            if (!storableInRow(v))
                raise(QStringLiteral("unknow var type"));
            // Characters become strings and floats become doubles, so code that tests for QString,
            // such as TRow::TextAt, also recognises a cell given as a single character.
            const int id = v.metaType().id();
            if (id == QMetaType::QChar)
                row.append(QVariant(QString(v.toChar())));
            else if (id == QMetaType::Float)
                row.append(QVariant(double(v.toFloat())));
            else
                row.append(v);
        }
        appendRow(std::move(row));
    }
    void AddRow(const TArrayOfVariant& values) override
    {
        if (values.size() != GetColCount())
            raise(QStringLiteral("Wrong column count"));
        appendRow(values);
    }

    bool Find(const QString& keyColumn, const QString& resultColumn, const QVariant& keyValue,
              QVariant& value) const override
    {
        value = QVariant();
        // An empty table returns before the names are resolved, so an unknown column raises
        // EDataSet only when there are rows to search.
        if (FData.empty())
            return false;
        const int key = columnOf(keyColumn);
        const int res = columnOf(resultColumn);
        // The search runs from the top and stops at the first match; later rows with the same key
        // are not seen.
        for (size_t r = 0; r < FData.size(); ++r)
            if (VarSameValue(cell(int(r), key), keyValue)) {
                value = cell(int(r), res);
                return true;
            }
        return false;
    }
    // Drops the found flag: a key that is absent and a key whose result cell is unassigned give
    // the same value.
    QVariant FindValueAsVariant(const QString& keyColumn, const QString& resultColumn,
                                const QVariant& keyValue) const override
    {
        QVariant v;
        Find(keyColumn, resultColumn, keyValue, v);
        return v;
    }
    // An unknown column is answered with false, but a known one with no row selected still raises,
    // from currentRow().
    bool GetFieldValue(const QString& name, QVariant& value) const override
    {
        const int c = FHeader->IndexOf(name);
        if (c < 0) {
            value = QVariant();
            return false;
        }
        value = cell(currentRow(), c);
        return true;
    }
    bool FindField(const QString& name) const override { return FHeader->IndexOf(name) >= 0; }
    bool First() override { return GotoIndex(0); }
    // From the starting index of -1 this lands on row 0, so a loop of the form while (Next())
    // visits the rows from the first without a call to First().
    bool Next() override { return GotoIndex(FCurRowIndex + 1); }
    bool Last() override { return GotoIndex(GetRowCount() - 1); }
    bool IsEmpty() const override { return FData.empty(); }
    int GetColCount() const override { return FHeader->GetCount(); }
    int GetRowCount() const override { return int(FData.size()); }
    QVariant GetItem(int row, int column) const override { return cell(row, column); }
    void SetItem(int row, int column, const QVariant& value) override { setCell(row, column, value); }
    bool GotoIndex(int row) override
    {
        // On an empty table the cursor is left alone, even for a negative index.
        if (FData.empty())
            return false;
        // A negative index deselects the row, whereas one past the end, below, keeps the current
        // one: when Next() returns false after the last row, the cursor still stands on that row.
        if (row < 0) {
            FCurRowIndex = -1;
            return false;
        }
        if (row == FCurRowIndex)
            return true;
        if (row >= GetRowCount())
            return false;
        FCurRowIndex = row;
        return true;
    }
    int IndexOf(const QString& column, const QVariant& value) const override
    {
        // As in Find, the column name is not checked when there are no rows.
        if (FData.empty())
            return -1;
        const int c = columnOf(column);
        for (size_t r = 0; r < FData.size(); ++r)
            if (VarSameValue(cell(int(r), c), value))
                return int(r);
        return -1;
    }
    int GetCurRowIndex() const override { return FCurRowIndex; }
    IColumnHeadCollectionPtr GetHeader() const override { return FHeader; }

    bool SaveToCSVFile(const QString& fileName, QString& error) const override
    {
        error.clear();
        try {
            return writeLines(fileName, csvLines(), error);
        } catch (const std::exception& e) {
            error = QString::fromStdString(e.what());
            return false;
        }
    }
    bool SaveToCSVFile(const QString& fileName, const QString& separator, const QString& quote,
                       QString& error) const override
    {
        error.clear();
        try {
            QStringList lines = csvLines();
            // With a double quote and a comma as arguments the joint is the three characters ","
            // and each place where a line holds them becomes one semicolon.
            const QString joint = quote + separator + quote;
            for (QString& line : lines)
                line.replace(joint, QStringLiteral(";"), Qt::CaseInsensitive);
            QStringList captions;
            for (int c = 0; c < GetColCount(); ++c) {
                const IColumnHeadItemPtr h = FHeader->GetItemByIndex(c);
                // A column without a caption is headed by its name.
                captions.append(h->GetCaption().isEmpty() ? h->GetName() : h->GetCaption());
            }
            lines[0] = captions.join(QLatin1Char(';'));
            return writeLines(fileName, lines, error);
        } catch (const std::exception& e) {
            error = QString::fromStdString(e.what());
            return false;
        }
    }
    bool LoadFromCSVFile(const QString& fileName, QString& error) override
    {
        error.clear();
        // Done before the file is looked at: when it cannot be opened, the old rows remain but
        // none is selected.
        ResetRowCur();
        QFile f(fileName);
        if (!QFileInfo(fileName).isFile() || !f.open(QIODevice::ReadOnly)) {
            error = "File not found:" + fileName;
            return false;
        }
        return loadLines(SplitCSVFileLines(QString::fromUtf8(f.readAll())), error);
    }
    bool SaveToCSVBuffer(QString& text, QString& error) const override
    {
        error.clear();
        try {
            // Comma text inside comma text: the lines are already joined cells and are joined once
            // more here. LoadFromCSVBuffer undoes the outer layer and loadLines the inner one.
            text = CommaTextJoin(csvLines());
            return true;
        } catch (const std::exception& e) {
            error = QString::fromStdString(e.what());
            return false;
        }
    }
    bool LoadFromCSVBuffer(const QString& text, QString& error) override
    {
        error.clear();
        ResetRowCur();
        return loadLines(CommaTextSplit(text), error);
    }

    QString GetName() const override { return FName; }
    void SetName(const QString& name) override { FName = name; }
    TArrayOfVariant GetCurRow() const override
    {
        // at() cannot fail here, as currentRow() has already raised when no row is selected. The
        // resize pads a row that is older than some of the columns, so the result has one cell per
        // column.
        TArrayOfVariant row = FData.at(size_t(currentRow())).Variants();
        row.resize(GetColCount());
        return row;
    }
    void ResetRowCur() override { FCurRowIndex = -1; }

    IDataSetPtr FilterByFieldVariant(const QString& column, const QVariant& value, int rowStep) const override
    {
        return filter(column, rowStep, [&](const QVariant& cell) { return VarSameValue(cell, value); });
    }
    IDataSetPtr FilterByFieldAnsiString(const QString& column, const QString& text, int rowStep) const override
    {
        // The cell is turned into text before the comparison, so a number can match its written
        // form, which depends on VarToStr.
        return filter(column, rowStep, [&](const QVariant& cell) { return SameText(VarToStr(cell), text); });
    }

    QString ToString() const override
    {
        pugi::xml_document doc;
        ToXmlNode(doc, QStringLiteral("Table"));
        struct Writer : pugi::xml_writer {
            QByteArray out;
            void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), qsizetype(size)); }
        } w;
        // Printing the first child rather than the document leaves out the XML declaration, and
        // format_raw adds no indentation or line breaks.
        doc.first_child().print(w, "", pugi::format_raw);
        return QString::fromUtf8(w.out);
    }
    pugi::xml_node ToXmlNode(pugi::xml_node parent, const QString& elementName) const override
    {
        pugi::xml_node table = parent.append_child(elementName.toUtf8().constData());
        table.append_attribute("name").set_value(FName.toUtf8().constData());
        const int cols = GetColCount();
        // The names are converted to UTF-8 once, as they serve as element names again in each row.
        std::vector<QByteArray> names(static_cast<size_t>(cols));
        pugi::xml_node colnames = table.append_child("colnames");
        for (int c = 0; c < cols; ++c) {
            const IColumnHeadItemPtr h = FHeader->GetItemByIndex(c);
            names[size_t(c)] = h->GetName().toUtf8();
            colnames.append_child(names[size_t(c)].constData()).text().set(h->GetCaption().toUtf8().constData());
        }
        for (size_t r = 0; r < FData.size(); ++r) {
            pugi::xml_node row = table.append_child("colvalues");
            for (int c = 0; c < cols; ++c)
                row.append_child(names[size_t(c)].constData())
                    .text()
                    .set(VarToStr(cell(int(r), c)).toUtf8().constData());
        }
        // Appended after the children, yet still written in the start tag: pugixml keeps
        // attributes apart from child nodes.
        table.append_attribute("col").set_value(cols);
        table.append_attribute("row").set_value(GetRowCount());
        return table;
    }

    // Does not check the number of cells; the callers compare it with the header first.
    void appendRow(TArrayOfVariant row)
    {
        growBy(FData, FData.size() + 1, FGrowStepRow);
        FData.emplace_back(std::move(row));
    }
    const std::vector<TRow>& rows() const { return FData; }
    // The room is asked for on top of the rows already held, and a negative number counts as none.
    // The table stays as it was but for its capacity.
    void reserveRows(int rows) { FData.reserve(FData.size() + size_t(std::max(rows, 0))); }
    void appendTextRow(TDataSetTextRow&& row)
    {
        if (row.Count() != GetColCount())
            raise(QStringLiteral("Wrong column count"));
        growBy(FData, FData.size() + 1, FGrowStepRow);
        // A row without cells cannot take the block form, as TRow::Compact() reads a Count of 0 as
        // "held in Cells".
        if (row.Count() == 0)
            FData.emplace_back();
        else
            FData.emplace_back(row.Block(), row.Count(), row.Wide());
    }

private:
    int currentRow() const
    {
        if (FCurRowIndex < 0 || FCurRowIndex >= GetRowCount())
            throw std::out_of_range("В таблице ответа не выбрана строка");
        return FCurRowIndex;
    }
    // Turns a failed lookup into an exception, for callers that cannot go on without the column;
    // FindField and GetFieldValue ask the header directly and answer false.
    int columnOf(const QString& name) const
    {
        const int c = FHeader->IndexOf(name);
        if (c < 0)
            throw EDataSet("Name not exist:" + name);
        return c;
    }
    // A row is shorter than the columns when columns were added after it: the missing
    // cells are unassigned.
    QVariant cell(int row, int column) const
    {
        if (row < 0 || row >= GetRowCount())
            throw std::out_of_range("В таблице ответа не выбрана строка");
        if (column < 0 || column >= GetColCount())
            throw std::out_of_range("В таблице ответа нет столбца с номером " + std::to_string(column));
        return FData[size_t(row)].At(column);
    }
    void setCell(int row, int column, const QVariant& value)
    {
        if (row < 0 || row >= GetRowCount())
            throw std::out_of_range("В таблице ответа не выбрана строка");
        if (column < 0 || column >= GetColCount())
            throw std::out_of_range("В таблице ответа нет столбца с номером " + std::to_string(column));
        // Row and column are checked before this, so a refused write does not expand a parsed row.
        TArrayOfVariant& r = FData[size_t(row)].Expanded();
        // A row of 3 cells in a table of 5 columns, written at column 4, grows to 5 cells and
        // leaves cell 3 unassigned. Without this the index below would run past the end of the
        // row.
        if (column >= r.size())
            r.resize(GetColCount());
        r[column] = value;
    }

    // Both public filters end here with their own test. The result is a new table with no name, an
    // equal header and copies of the rows kept, in their old order.
    template <typename Pred>
    IDataSetPtr filter(const QString& column, int rowStep, Pred keep) const
    {
        // Without a usable step the source's row count is taken, so the first row kept reserves
        // room for as many rows as could follow. For an empty source that is 0, which the
        // constructor raises to 1.
        auto out = std::make_shared<TDataSet>(GetColCount(), rowStep < 1 ? GetRowCount() : rowStep, QString());
        out->AddColumns(FHeader);
        // Returns the bare header before the column name is resolved, so an unknown name goes
        // unnoticed on an empty table.
        if (FData.empty())
            return out;
        const int c = columnOf(column);
        for (size_t r = 0; r < FData.size(); ++r)
            if (keep(cell(int(r), c))) {
                // A copied row shares its block or cells with the source. A later change through
                // setCell gives the changed row cells of its own and leaves the other table's row
                // as it was.
                TRow row = FData[r];
                if (!row.Compact())
                    row.Cells.resize(GetColCount());
                growBy(out->FData, out->FData.size() + 1, out->FGrowStepRow);
                out->FData.push_back(std::move(row));
            }
        return out;
    }

    QStringList csvLines() const
    {
        const int cols = GetColCount();
        QStringList lines;
        lines.reserve(qsizetype(FData.size()) + 1);
        QStringList heads;
        // Collected once, so that converting a cell does not fetch the column's item from the
        // header again.
        std::vector<TColumnItemType> types(static_cast<size_t>(cols));
        for (int c = 0; c < cols; ++c) {
            const IColumnHeadItemPtr h = FHeader->GetItemByIndex(c);
            types[size_t(c)] = h->GetTypeOf();
            const QString type = ColumnTypeToStr(h->GetTypeOf());
            heads.append(h->GetCaption().isEmpty() ? h->GetName() + ':' + type
                                                   : h->GetName() + '|' + h->GetCaption() + ':' + type);
        }
        lines.append(CommaTextJoin(heads));
        for (size_t r = 0; r < FData.size(); ++r) {
            QStringList cells;
            cells.reserve(cols);
            for (int c = 0; c < cols; ++c)
                cells.append(CellToCSVText(cell(int(r), c), types[size_t(c)], FEncodeStream));
            lines.append(CommaTextJoin(cells));
        }
        return lines;
    }

    // Opening truncates the file, so an existing one is emptied even when the write that follows
    // fails. The text is UTF-8 with CR LF after each line, the last one included.
    static bool writeLines(const QString& fileName, const QStringList& lines, QString& error)
    {
        QFile f(fileName);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            error = QStringLiteral("Файл %1 не создаётся: %2").arg(fileName, FileErrorText(f));
            return false;
        }
        QByteArray data;
        for (const QString& line : lines) {
            data += line.toUtf8();
            data += "\r\n";
        }
        // write returns -1 on failure and may return less than asked; the comparison catches both.
        if (f.write(data) != data.size()) {
            error = QStringLiteral("Файл %1 не записывается: %2").arg(fileName, FileErrorText(f));
            return false;
        }
        return true;
    }

    bool loadLines(const QStringList& lines, QString& error)
    {
        try {
            // The old content goes first, so a load that fails does not bring it back: the caller
            // gets false with the columns and rows made up to the point of failure.
            Clear(true);
            if (lines.isEmpty()) {
                error = QStringLiteral("Empty rows data");
                return false;
            }
            const QStringList heads = CommaTextSplit(lines.at(0));
            if (heads.isEmpty()) {
                error = QStringLiteral("Wrong head information");
                return false;
            }
            FGrowStepCol = int(heads.size());
            // A head without a colon or with an empty name raises EDataSet here, which the handler
            // below turns into `error`.
            for (const QString& head : heads)
                AddColumn(head, QLatin1Char(':'));
            const int dataLines = int(lines.size()) - 1;
            // A head line alone is a valid table with columns and no rows.
            if (dataLines == 0)
                return true;
            FGrowStepRow = dataLines;
            // The rows are all made before the cells are read, so a line refused below leaves its
            // row and the later ones with unassigned cells.
            AddRows(dataLines);
            const int cols = GetColCount();
            std::vector<TColumnItemType> types(static_cast<size_t>(cols));
            for (int c = 0; c < cols; ++c)
                types[size_t(c)] = FHeader->GetItemByIndex(c)->GetTypeOf();
            for (int r = 0; r < dataLines; ++r) {
                const QStringList cells = CommaTextSplit(lines.at(r + 1));
                // A line must have exactly as many cells as there are heads. The row number in the
                // message counts data lines from 1, so the line right after the heads is row 1.
                if (cells.size() != cols) {
                    error = "Wrong column structure. Row ID:" + QString::number(r + 1);
                    return false;
                }
                // The text is read by its column's type and the stream setting in force now, so
                // SetEncodeStream has to be the same at saving and at loading.
                for (int c = 0; c < cols; ++c)
                    setCell(r, c, CSVTextToCell(cells.at(c), types[size_t(c)], FEncodeStream));
            }
            return true;
        } catch (const std::exception& e) {
            error = QString::fromStdString(e.what());
            return false;
        }
    }

    // Held by its concrete type so that Clear can call squeeze(), which is not reached through the
    // interface pointer GetHeader gives out. That pointer leads to this same object, so a change
    // made through it changes the table.
    std::shared_ptr<TColumnHeadCollection> FHeader;
    std::vector<TRow> FData;
    QString FName;
    int FGrowStepRow;
    int FGrowStepCol;
    bool FEncodeStream = false;
    // Either -1, for no row selected, or the index of a row that exists.
    int FCurRowIndex = -1;
};

// An ordered list of shared tables. Adding one stores the pointer, so the table stays the same
// object for its other holders, and names are read from the tables at each search.
class TDataSetCollection final : public IDataSetCollection
{
public:
    explicit TDataSetCollection(int growStep) : FGrowStep(std::max(growStep, 1)) {}
    int GetCount() const override { return int(FItems.size()); }
    IDataSetPtr GetItemByIndex(int index) const override { return FItems.at(size_t(index)); }
    IDataSetPtr GetItemByName(const QString& name) const override
    {
        const int i = IndexOf(name);
        if (i < 0)
            raise("Table not exist:" + name);
        return FItems[size_t(i)];
    }
    void Add(const IDataSetPtr& table) override
    {
        growBy(FItems, FItems.size() + 1, FGrowStep);
        FItems.push_back(table);
    }
    void Add(const IDataSetCollectionPtr& tables) override
    {
        if (!tables)
            return;
        // Taken before the loop for the same reason as in the column collection: the tables may be
        // added to themselves.
        const int n = tables->GetCount();
        FItems.reserve(FItems.size() + size_t(n));
        for (int i = 0; i < n; ++i)
            FItems.push_back(tables->GetItemByIndex(i));
    }
    int IndexOf(const QString& name) const override
    {
        // The last added of several tables with one name is found, as with columns.
        for (int i = int(FItems.size()) - 1; i >= 0; --i)
            if (SameText(FItems[size_t(i)]->GetName(), name))
                return i;
        return -1;
    }

private:
    int FGrowStep;
    std::vector<IDataSetPtr> FItems;
};

} // namespace

QString ColumnTypeToStr(TColumnItemType type)
{
    const int i = int(type);
    // Guards the array against a number outside the enum. "Unknown" is not in the list, so
    // StrToColumnType reads it back as ctNone.
    if (i < 0 || i > int(ctNull))
        return QStringLiteral("Unknown");
    return QString::fromLatin1(kTypeNames[i]);
}

TColumnItemType StrToColumnType(const QString& text)
{
    for (int i = 0; i <= int(ctNull); ++i)
        if (SameText(text, QString::fromLatin1(kTypeNames[i])))
            return TColumnItemType(i);
    // An unrecognised name is not an error; a caller cannot tell it from the text "None".
    return ctNone;
}

IColumnHeadItemPtr CreateColumnHeadItem(const QString& name, const QString& caption, TColumnItemType type,
                                        bool visible, const QString& procType, bool isUse, int size)
{
    return std::make_shared<TColumnItem>(name, caption, type, visible, procType, isUse, size);
}

IColumnHeadCollectionPtr CreateColumnHeadCollection(int growStep)
{
    return std::make_shared<TColumnHeadCollection>(growStep);
}

IDataSetPtr CreateDataSet(int colGrowStep, int rowGrowStep, const QString& name)
{
    return std::make_shared<TDataSet>(colGrowStep, rowGrowStep, name);
}

IDataSetCollectionPtr CreateDataSetCollection(int growStep) { return std::make_shared<TDataSetCollection>(growStep); }

// Makes the block in one allocation, pairs first and texts after them: 3 cells with 100 units of
// text take 6 + 100 = 106 units, while 70,000 units of text need the wide pairs and take 12 +
// 70,000. Up to 65,535 units, an offset or a length fits in 16 bits.
TDataSetTextRow::TDataSetTextRow(int count, qsizetype units) : FCount(std::max(count, 0)), FWide(units > 0xFFFF)
{
    const qsizetype pairs = (FWide ? 4 : 2) * qsizetype(FCount);
    FBlock = QString(pairs + units, Qt::Uninitialized);
    FPairs = reinterpret_cast<char16_t*>(FBlock.data());
    // Zeroed because the block starts uninitialised: a cell whose pair is not filled in then has
    // length 0 and reads as an empty text.
    std::memset(static_cast<void*>(FPairs), 0, sizeof(char16_t) * size_t(pairs));
    FTexts = FPairs + pairs;
}

void AppendTextRow(IDataSet& table, TDataSetTextRow&& row)
{
    // This table class keeps the block as it is. Another implementation gets the cells as strings
    // through AddRow, which still point into the block rather than copying it.
    if (auto* own = dynamic_cast<TDataSet*>(&table)) {
        own->appendTextRow(std::move(row));
        return;
    }
    TArrayOfVariant cells;
    // Made just to decode the pairs by the same code that reads stored rows.
    const TRow stored(row.Block(), row.Count(), row.Wide());
    for (int c = 0; c < row.Count(); ++c)
        cells.append(stored.At(c));
    table.AddRow(cells);
}

void ReserveTextRows(IDataSet& table, int rows)
{
    // A hint about room and nothing more, so another table class is left alone without an error.
    if (auto* own = dynamic_cast<TDataSet*>(&table))
        own->reserveRows(rows);
}

namespace {

// A fixed picture of the rows at the moment of sharing. Since changed rows get cells of their own,
// later writes to the table do not show here. The row index is not checked, so callers must keep
// it from 0 to RowCount() - 1.
class TSharedRows final : public IMemTableRows
{
public:
    explicit TSharedRows(std::vector<TRow> rows) : FRows(std::move(rows)) {}
    int RowCount() const override { return int(FRows.size()); }
    bool TextAt(int row, int column, QStringView& text) const override
    {
        return FRows[size_t(row)].TextAt(column, text);
    }
    QVariant At(int row, int column) const override { return FRows[size_t(row)].At(column); }

private:
    std::vector<TRow> FRows;
};

} // namespace

IMemTableRowsPtr ShareRows(const IDataSet& table)
{
    // A row copied shares its block or its cells: one more reference each, no copy of a cell.
    if (const auto* own = dynamic_cast<const TDataSet*>(&table))
        return std::make_shared<TSharedRows>(own->rows());
    // Another table class gives no access to its rows, so they are rebuilt cell by cell through
    // GetItem, which leaves that table's cursor out of it.
    std::vector<TRow> rows;
    rows.reserve(size_t(std::max(table.GetRowCount(), 0)));
    for (int r = 0; r < table.GetRowCount(); ++r) {
        TArrayOfVariant cells;
        for (int c = 0; c < table.GetColCount(); ++c)
            cells.append(table.GetItem(r, c));
        rows.emplace_back(std::move(cells));
    }
    return std::make_shared<TSharedRows>(std::move(rows));
}

/*
 * Shows a TMemTable in Qt item views: column 0 carries the row's check mark and the fields follow
 * it. The table's signals are turned into the matching model notifications, and cells are read
 * from the table whenever a view asks for a role. What the table doesn't know is kept here: styles
 * by field name (alignment, format, words for codes), the decimal separator and a row colour hook.
 * Text for display goes through DisplayText, which writes date-times itself and leaves other
 * values to FormatValue. A sort is bracketed by beforeOrderChange and afterOrderChange, which
 * carry persistent indexes over by storage row.
 */
#include "platform/MemTableModel.h"

#include "platform/WireDate.h"

#include <QDateTime>

namespace {

// Lowers only A to Z, by adding 32 to the code unit ('A' 65 becomes 'a' 97), so styles match names
// by the same Latin-only rule as TMemTable::FindField. Other letters must match exactly.
QString key(const QString& name)
{
    QString out = name;
    for (QChar& c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(char16_t(c.unicode() + 32));
    return out;
}

} // namespace

TMemTableModel::TMemTableModel(TMemTable* table, QObject* parent) : QAbstractTableModel(parent), FTable(table)
{
    // Without a table nothing is connected, and the counts below stay at zero.
    if (!table)
        return;
    // The reset, insert and remove signals come in pairs around the change. Qt needs each begin
    // call before the data moves and its end call after it, so the table must emit both halves in
    // that order.
    connect(table, &TMemTable::tableAboutToReset, this, [this] { beginResetModel(); });
    connect(table, &TMemTable::tableReset, this, [this] { endResetModel(); });
    connect(table, &TMemTable::rowAboutToInsert, this, [this](int row) { beginInsertRows({}, row, row); });
    connect(table, &TMemTable::rowInserted, this, [this](int) { endInsertRows(); });
    connect(table, &TMemTable::rowAboutToRemove, this, [this](int row) { beginRemoveRows({}, row, row); });
    connect(table, &TMemTable::rowRemoved, this, [this](int) { endRemoveRows(); });
    connect(table, &TMemTable::rowChanged, this,
            [this](int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); });
    connect(table, &TMemTable::markChanged, this, [this](int row) { emit dataChanged(index(row, 0), index(row, 0)); });
    // The guard keeps an empty table from asking for an index at row -1.
    connect(table, &TMemTable::allMarksChanged, this, [this] {
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
    });
    connect(table, &TMemTable::orderAboutToChange, this, &TMemTableModel::beforeOrderChange);
    connect(table, &TMemTable::orderChanged, this, &TMemTableModel::afterOrderChange);
    // A reset drops the views' indexes and makes them ask for the counts again once the table is
    // gone.
    connect(table, &QObject::destroyed, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

void TMemTableModel::beforeOrderChange()
{
    // Announced before the list is read, because a view or proxy may create persistent indexes in
    // answer to this signal, and those must be remembered too.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    FPersistent = persistentIndexList();
    // A storage row doesn't change in a sort, so it identifies the record behind each index. An
    // index past the last row gets -1.
    FPersistentStorage.clear();
    for (const QModelIndex& i : FPersistent)
        FPersistentStorage.push_back(i.row() < FTable->RecordCount() ? FTable->StorageRow(i.row()) : -1);
}

void TMemTableModel::afterOrderChange()
{
    if (!FPersistent.isEmpty()) {
        // The inverse of StorageRow. If the new order shows storage rows 2, 0, 1, then shown
        // becomes [1, 2, 0], and an index saved with storage row 0 moves to shown row 1. Storage
        // rows must lie below RecordCount for this to hold.
        std::vector<int> shown(size_t(FTable->RecordCount()), -1);
        for (int r = 0; r < FTable->RecordCount(); ++r)
            shown[size_t(FTable->StorageRow(r))] = r;
        QModelIndexList to;
        for (qsizetype k = 0; k < FPersistent.size(); ++k) {
            const int s = FPersistentStorage[size_t(k)];
            // An entry saved as -1 maps to an invalid index, so the persistent index becomes
            // invalid instead of pointing at another record.
            to.append(s >= 0 ? index(shown[size_t(s)], FPersistent[k].column()) : QModelIndex());
        }
        changePersistentIndexList(FPersistent, to);
    }
    FPersistent.clear();
    FPersistentStorage.clear();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TMemTableModel::SetAlignment(const QString& field, Qt::Alignment alignment)
{
    // The entry is made on first use and keyed by name, so a style can be set before the table has
    // that field.
    TStyle& s = FStyles[key(field)];
    // Tells a chosen alignment from an entry that exists only for a format or words; Alignment
    // keeps the type's default for the latter.
    s.HasAlignment = true;
    s.Align = alignment;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::TextAlignmentRole});
}

void TMemTableModel::SetDisplayFormat(const QString& field, const QString& format)
{
    FStyles[key(field)].Format = format;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
}

void TMemTableModel::SetValueWords(const QString& field, const QHash<QString, QString>& words,
                                   const QString& otherWord)
{
    // The new words replace the old ones entirely, and an empty hash turns the words off together
    // with otherWord.
    TStyle& s = FStyles[key(field)];
    // Codes match ignoring case, as the server's keys are compared everywhere ("Restricted" is "restricted").
    s.Words.clear();
    for (auto it = words.cbegin(); it != words.cend(); ++it)
        s.Words.insert(it.key().toLower(), it.value());
    s.OtherWord = words.isEmpty() ? QString() : otherWord;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
}

bool TMemTableModel::ValueWord(int field, const QVariant& value, QString& word) const
{
    // With the words {"a": "Active"} and the other word "Other", the text " A " gives "Active",
    // "b" gives "Other", and "None" or a blank text gives false. On false, `word` is left
    // untouched.
    const TStyle* s = style(field);
    // A Boolean field shows its check box, not a word.
    if (!s || s->Words.isEmpty() || !value.isValid() || value.metaType() == QMetaType::fromType<bool>())
        return false;
    // A decimal is matched by its plain text, so its code must be spelt exactly as toPlainString
    // writes it.
    const QString code = value.metaType() == QMetaType::fromType<Decimal>() ? value.value<Decimal>().toPlainString()
                                                                           : value.toString().trimmed().toLower();
    const auto found = s->Words.constFind(code);
    if (found != s->Words.cend()) {
        word = *found;
        return true;
    }
    // Tested only after the lookup, so a word given explicitly for "none" still applies; just the
    // catch-all word is withheld from unset values.
    if (s->OtherWord.isEmpty() || code.isEmpty() || code == QLatin1String("none"))
        return false;
    word = s->OtherWord;
    return true;
}

bool TMemTableModel::HasValueWords(int field) const
{
    const TStyle* s = style(field);
    return s && !s->Words.isEmpty();
}

const TMemTableModel::TStyle* TMemTableModel::style(int field) const
{
    // With no styles set, the key needn't be built for each cell. The returned pointer refers into
    // FStyles, so don't keep it across a call that sets a style.
    if (FStyles.isEmpty() || !FTable)
        return nullptr;
    const auto it = FStyles.constFind(key(FTable->Field(field).Name));
    return it == FStyles.constEnd() ? nullptr : &*it;
}

Qt::Alignment TMemTableModel::Alignment(int field) const
{
    if (const TStyle* s = style(field); s && s->HasAlignment)
        return s->Align;
    switch (FTable->Field(field).DataType) {
    case TFieldType::Largeint:
    case TFieldType::Decimal:
        return Qt::AlignRight | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

QString TMemTableModel::DisplayFormat(int field) const
{
    const TStyle* s = style(field);
    return s ? s->Format : QString();
}

void TMemTableModel::SetRowColorHook(TRowColorHook hook)
{
    FColorHook = std::move(hook);
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::BackgroundRole, Qt::ForegroundRole});
}

TMemTableModel::TColorPass::TColorPass(TMemTableModel* model) : FModel(model)
{
    // Passes nest: only the outermost one clears the remembered row, on entry and again on exit,
    // so colours from one pass can't reach the next. The value -1 matches no row. The model must
    // outlive the pass.
    if (FModel && FModel->FColorPasses++ == 0)
        FModel->FColorRow = -1;
}

TMemTableModel::TColorPass::~TColorPass()
{
    if (FModel && --FModel->FColorPasses == 0)
        FModel->FColorRow = -1;
}

void TMemTableModel::rowColors(int row, QColor& background, QColor& foreground) const
{
    // Views ask for background and foreground separately for each cell. Within a pass, ten cells
    // of one row asked in succession for both roles cost one hook call instead of twenty. Only the
    // last row is remembered, so the saving depends on going row by row.
    if (FColorPasses > 0 && row == FColorRow) {
        background = FRowBackground;
        foreground = FRowForeground;
        return;
    }
    // The hook is called without a check, so callers must make sure that one is set, as data does.
    FColorHook(*FTable, row, background, foreground);
    if (FColorPasses > 0) {
        FColorRow = row;
        FRowBackground = background;
        FRowForeground = foreground;
    }
}

void TMemTableModel::SetDecimalSeparator(QChar separator)
{
    FDecimalSeparator = separator;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
}

QString TMemTableModel::FormatValue(int field, const QVariant& value) const
{
    if (!value.isValid())
        return QString();
    // Words come before the rules by type, so a word set for "none" wins over the blank shown for
    // "None" below.
    if (QString word; ValueWord(field, value, word))
        return word;
    const TStyle* s = style(field);
    // The branches follow the type of the value itself, not the field's DataType, so a Variant
    // field formats each cell by what it holds.
    const QMetaType t = value.metaType();
    if (t == QMetaType::fromType<QString>()) {
        // A text field under a number format ("#,##0.00…", an answer that sends its amounts as text) shows a text
        // that reads as a number as the decimal fields do. A text that reads as the server's date shows as the
        // date fields do in any column: the answers send many of their dates as plain texts, and the cell keeps
        // the server's text for sorts, row actions and requests. Any other text shows as it is.
        // "None" is the server's mark for a value that is not set: the cell keeps it for the rules that read it,
        // the operator sees no value, on screen and in what is exported from the screen.
        if (value.toString() == QLatin1String("None"))
            return QString();
        // Only the leading '#' matters. The digits come from the same toString call as for
        // decimals, whatever the rest of the format says.
        if (s && s->Format.startsWith(u'#')) {
            if (const std::optional<Decimal> number = Decimal::parse(value.toString().trimmed()))
                return number->toString(2, 8, FDecimalSeparator, GroupSeparator());
        }
        return WireDateShown(value.toString());
    }
    if (t == QMetaType::fromType<Decimal>())
        return value.value<Decimal>().toString(2, 8, FDecimalSeparator, GroupSeparator());
    if (t == QMetaType::fromType<QDateTime>()) {
        const QDateTime dt = value.toDateTime();
        const QString format = DisplayFormat(field);
        if (!format.isEmpty())
            return dt.toString(format);
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd.MM.yyyy"))
                                        : dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    }
    // No text for a Boolean: data shows it through the check state.
    if (t == QMetaType::fromType<bool>())
        return QString();
    if (t == QMetaType::fromType<double>()) {
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 reads 0.3, not
        // 0.30000000000000004.
        QString s = QString::number(value.toDouble(), 'g', 15);
        return s.replace(QLatin1Char('.'), FDecimalSeparator);
    }
    return value.toString();
}

namespace {

// Writes two digits and moves the pointer past them, 7 as "07". The value must be from 0 to 99.
void put2(QChar*& p, int v)
{
    *p++ = QLatin1Char(char('0' + v / 10));
    *p++ = QLatin1Char(char('0' + v % 10));
}

// "dd.MM.yyyy", with " hh:mm:ss" unless at midnight: the default date-time text, written
// without the date-time classes, since a search formats every cell of the table.
QString wallClockText(QDate date, QTime time)
{
    const int y = date.year();
    // The direct writing below has room for exactly four year digits; other years take the slower
    // formatting.
    if (y < 1000 || y > 9999)
        return QDateTime(date, time, Qt::UTC).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    const bool midnight = time.msecsSinceStartOfDay() == 0;
    // Ten characters for the date, nineteen with a space and the time. The buffer starts
    // uninitialized, so the writes below must fill exactly this length; a change of layout has to
    // change both.
    QString s(midnight ? 10 : 19, Qt::Uninitialized);
    QChar* p = s.data();
    put2(p, date.day());
    *p++ = QLatin1Char('.');
    put2(p, date.month());
    *p++ = QLatin1Char('.');
    // The year goes out in two halves: 2024 as 20 and 24.
    put2(p, y / 100);
    put2(p, y % 100);
    if (!midnight) {
        *p++ = QLatin1Char(' ');
        put2(p, time.hour());
        *p++ = QLatin1Char(':');
        put2(p, time.minute());
        *p++ = QLatin1Char(':');
        put2(p, time.second());
    }
    return s;
}

} // namespace

QString TMemTableModel::DisplayText(int row, int field) const
{
    if (!valid())
        return QString();
    QDate date;
    QTime time;
    // False for a null cell or another type, which then goes through FormatValue. Date-time cells
    // return from here, so the default date text exists both in wallClockText and in FormatValue,
    // and a change belongs in both.
    if (FTable->CellWallClock(row, field, date, time)) {
        const QString format = DisplayFormat(field);
        // The cell's wall clock as it is; no time-zone rule is asked.
        return format.isEmpty() ? wallClockText(date, time) : QDateTime(date, time, Qt::UTC).toString(format);
    }
    return FormatValue(field, FTable->Cell(row, field));
}

int TMemTableModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so a valid parent gives 0.
    return parent.isValid() || !valid() ? 0 : FTable->RecordCount();
}

int TMemTableModel::columnCount(const QModelIndex& parent) const
{
    // Columns need only the table, without the valid() test that rows have; the extra one is the
    // check column.
    return parent.isValid() || !FTable ? 0 : FTable->FieldCount() + 1;
}

QVariant TMemTableModel::data(const QModelIndex& index, int role) const
{
    // A view may still hold an index from before rows were removed, so the row is compared with
    // the current count.
    if (!index.isValid() || !valid() || index.row() >= FTable->RecordCount())
        return QVariant();
    const int row = index.row();
    // Negative for the check column; each role below handles that case before using the field.
    const int field = FieldOfColumn(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return field < 0 ? QVariant() : QVariant(DisplayText(row, field));
    case ValueRole:
        // The unformatted value, for callers that need the cell itself rather than its text.
        return field < 0 ? QVariant(FTable->IsMarked(row)) : FTable->Cell(row, field);
    case Qt::CheckStateRole:
        if (field < 0)
            return FTable->IsMarked(row) ? Qt::Checked : Qt::Unchecked;
        if (FTable->Field(field).DataType == TFieldType::Boolean) {
            // Cell returns by value; binding it to a const reference keeps the temporary alive to
            // the end of this block.
            const QVariant& v = FTable->Cell(row, field);
            if (v.isValid())
                return v.toBool() ? Qt::Checked : Qt::Unchecked;
        }
        // A null Boolean ends here too and gets no check state, which keeps it distinct from
        // false.
        return QVariant();
    case Qt::TextAlignmentRole:
        return field < 0 ? QVariant(Qt::AlignCenter) : QVariant(Alignment(field));
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
        if (!FColorHook)
            return QVariant();
        // Both start invalid, and a colour the hook leaves so is returned as no value, letting the
        // view use its own.
        QColor bg, fg;
        rowColors(row, bg, fg);
        const QColor& c = role == Qt::BackgroundRole ? bg : fg;
        return c.isValid() ? QVariant(c) : QVariant();
    }
    default:
        return QVariant();
    }
}

bool TMemTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || !valid() || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
    // Anything but Checked, a partial state included, clears the mark. No dataChanged is emitted
    // here; it comes from the markChanged connection in the constructor.
    FTable->SetMarked(index.row(), Qt::CheckState(value.toInt()) == Qt::Checked);
    return true;
}

QVariant TMemTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || !FTable || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const int field = FieldOfColumn(section);
    if (role == Qt::DisplayRole) {
        // An empty caption for the check column, where the base class would show a section number.
        if (field < 0)
            return QString();
        const TFieldDef& f = FTable->Field(field);
        return f.DisplayLabel.isEmpty() ? f.Name : f.DisplayLabel;
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant(Qt::AlignCenter);
    return QVariant();
}

Qt::ItemFlags TMemTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Only the mark can be toggled. Boolean fields show a check state, but setData refuses every
    // column except 0.
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

void TMemTableModel::CaptionsChanged()
{
    // To be called after captions change, since TMemTable has no signal for them. Without columns
    // the last section would be -1.
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

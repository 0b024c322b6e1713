#pragma once

#include "platform/MemTable.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QPointer>

#include <functional>

// A row's colours from a screen's status rule; leave a colour invalid to keep the default.
using TRowColorHook = std::function<void(const TMemTable& table, int row, QColor& background, QColor& foreground)>;

// The Qt model over a TMemTable: reads cells in place, formats them only when a view asks
// for a visible cell. Column 0 is the check column (the table's marks), the fields follow.
class TMemTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Role of the cell's value as stored (invalid for null).
    static constexpr int ValueRole = Qt::UserRole + 1;

    explicit TMemTableModel(TMemTable* table, QObject* parent = nullptr);

    TMemTable* Table() const { return FTable; }
    static int ColumnOfField(int field) { return field + 1; }
    static int FieldOfColumn(int column) { return column - 1; }

    // Per field, by name, kept while the table is refilled with the same columns.
    void SetAlignment(const QString& field, Qt::Alignment alignment);
    Qt::Alignment Alignment(int field) const;
    // A QDateTime format for date-time cells (empty: "dd.MM.yyyy" at midnight, else "dd.MM.yyyy hh:mm:ss"); a number
    // format ("#,##0.00…") makes the field's text cells that read as numbers show as the decimal fields do. Text
    // cells that read as the server's dates ("2024-06-15[ 10:30:00]") show "dd.MM.yyyy[ hh:mm:ss]" under any format.
    void SetDisplayFormat(const QString& field, const QString& format);
    QString DisplayFormat(int field) const;
    // The words of a field's codes: a cell whose text is one of the codes shows its word (on screen, in the
    // searches and title filters, in what is exported from the screen) and keeps its code for the rules that
    // read it and the requests that send it. `otherWord`, when given, is shown for every other non-empty code but
    // the server's "None". Empty words show the codes again.
    void SetValueWords(const QString& field, const QHash<QString, QString>& words, const QString& otherWord = {});
    // The word a field shows for a value; false when it has none for it.
    bool ValueWord(int field, const QVariant& value, QString& word) const;
    // Whether the field shows words for its codes: its cells read as texts, whatever its type.
    bool HasValueWords(int field) const;
    void SetRowColorHook(TRowColorHook hook);
    // While one lives (a view's paint), the colour hook is asked once a row: the row's first cell keeps its colours
    // for the row's other cells and roles. Outside one, every call asks the hook.
    class TColorPass
    {
    public:
        explicit TColorPass(TMemTableModel* model);
        ~TColorPass();
        TColorPass(const TColorPass&) = delete;
        TColorPass& operator=(const TColorPass&) = delete;

    private:
        QPointer<TMemTableModel> FModel;
    };
    // The decimal separator of the shown numbers; "," by default.
    void SetDecimalSeparator(QChar separator);
    QChar DecimalSeparator() const { return FDecimalSeparator; }

    // The text a cell shows.
    QString DisplayText(int row, int field) const;
    QString FormatValue(int field, const QVariant& value) const;
    // The grouping between thousands of shown numbers.
    static QChar GroupSeparator() { return QChar(0x00A0); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The field captions changed.
    void CaptionsChanged();

private:
    struct TStyle
    {
        bool HasAlignment = false;
        Qt::Alignment Align;
        QString Format;
        QHash<QString, QString> Words; // code to word
        QString OtherWord;
    };
    const TStyle* style(int field) const;
    bool valid() const { return FTable && FTable->Active(); }
    void beforeOrderChange();
    void afterOrderChange();
    void rowColors(int row, QColor& background, QColor& foreground) const;

    QPointer<TMemTable> FTable;
    QHash<QString, TStyle> FStyles; // by field name, Latin letters lowered
    TRowColorHook FColorHook;
    int FColorPasses = 0;
    mutable int FColorRow = -1;
    mutable QColor FRowBackground, FRowForeground;
    QChar FDecimalSeparator = QLatin1Char(',');
    QModelIndexList FPersistent;
    std::vector<int> FPersistentStorage;
};

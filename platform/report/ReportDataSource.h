#pragma once

#include "platform/PackedTexts.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <utility>

// A named table that a report reads: column names and rows of cells. Column names
// match ignoring the case of Latin letters; where a name occurs twice the later wins.
class TReportDataSource
{
public:
    TReportDataSource(const QString& name, const QStringList& columns) : m_name(name), m_columns(columns) {}
    virtual ~TReportDataSource() = default;

    // One row of name and value pairs: the usual shape of a form's fields.
    static std::shared_ptr<TReportDataSource> FromValues(const QString& name,
                                                         const QList<std::pair<QString, QVariant>>& values)
    {
        QStringList columns;
        QVariantList row;
        for (const auto& [column, value] : values) {
            columns << column;
            row << value;
        }
        auto source = std::make_shared<TReportDataSource>(name, columns);
        source->AppendRow(row);
        return source;
    }

    const QString& Name() const { return m_name; }
    const QStringList& Columns() const { return m_columns; }

    int ColumnIndex(const QString& column) const
    {
        for (int i = int(m_columns.size()) - 1; i >= 0; --i)
            if (m_columns[i].compare(column, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }

    // A row shorter than the columns reads as unassigned cells at its end.
    void AppendRow(const QVariantList& cells) { m_rows.append(cells); }
    virtual int RowCount() const { return int(m_rows.size()); }

    virtual QVariant Value(int row, int column) const
    {
        if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_rows[row].size())
            return QVariant();
        return m_rows[row][column];
    }
    QVariant Value(int row, const QString& column) const { return Value(row, ColumnIndex(column)); }

private:
    QString m_name;
    QStringList m_columns;
    QList<QVariantList> m_rows;
};

using TReportDataSourcePtr = std::shared_ptr<TReportDataSource>;

// A table of texts kept in one buffer, for long lists printed as they show: a cell of its own for each of
// some hundred thousand texts would hold many times what they say.
class TReportTextTable : public TReportDataSource
{
public:
    using TReportDataSource::TReportDataSource;
    using TReportDataSource::Value;

    // Room for `rows` rows.
    void Reserve(int rows) { m_cells.reserve(qsizetype(rows) * Columns().size(), 0); }
    // Gives back the room the texts' growth left over.
    void Squeeze() { m_cells.squeeze(); }
    // One row, a text a column; missing texts are empty, extra ones are dropped.
    void AppendTexts(const QStringList& cells)
    {
        for (qsizetype i = 0; i < Columns().size(); ++i)
            m_cells.append(i < cells.size() ? QStringView(cells[i]) : QStringView());
    }
    int RowCount() const override { return Columns().isEmpty() ? 0 : int(m_cells.size() / Columns().size()); }
    QVariant Value(int row, int column) const override
    {
        if (row < 0 || row >= RowCount() || column < 0 || column >= Columns().size())
            return QVariant();
        return m_cells.at(qsizetype(row) * Columns().size() + column).toString();
    }

private:
    TPackedTexts<QString> m_cells;   // row after row
};

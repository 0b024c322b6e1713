#pragma once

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
    int RowCount() const { return int(m_rows.size()); }

    QVariant Value(int row, int column) const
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

#pragma once

// A grid of rows under group headings: the rows sorted by their group, a heading row before each group that
// spans the grid's row, is drawn bold on its own colour and takes no clicks.

#include <QString>
#include <QStyledItemDelegate>

#include <functional>
#include <vector>

class QTableView;
class TMemTable;

namespace groupedrows {

// Fills `target` with the fields and rows of `source`, sorted by `groupField` (stable, so that the given
// order stays within a group), with a heading row that holds only the group's value before each group.
// `headings` receives, by storage row, whether a row is a heading. Without that field the rows keep their
// order under no heading. A value the target refuses is left out and its reason put in `err`.
void Fill(const TMemTable& source, TMemTable& target, const QString& groupField, std::vector<bool>& headings,
          QString& err);

// Whether the row (in the table's present order) is a heading.
bool IsHeading(const TMemTable& table, const std::vector<bool>& headings, int row);

// Each heading spans the view's whole row, the check column included.
void SpanHeadings(QTableView& view, const TMemTable& table, const std::vector<bool>& headings);

} // namespace groupedrows

// Headings show their group's text; other rows go through PaintRow: the first column the standard way,
// the others in the house style.
class TGroupedRowsDelegate : public QStyledItemDelegate
{
public:
    TGroupedRowsDelegate(std::function<bool(int)> isHeading, std::function<QString(int)> headingText,
                         QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

protected:
    virtual void PaintRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

private:
    std::function<bool(int)> FIsHeading;
    std::function<QString(int)> FHeadingText;
};

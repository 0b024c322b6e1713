/*
 * Builds a table in which a heading row stands before each group, and draws that table so that
 * headings read as one band across the grid. Fill writes the rows and a parallel list of flags,
 * one flag for each posted row, and IsHeading looks a shown row up in that list through its
 * storage row. SpanHeadings and the delegate both depend on that answer, the delegate through a
 * callback given to it. The flags belong to one fill, and the spans must be set again whenever the
 * order of rows changes.
 */
#include "shell/lists/GroupedRows.h"

#include "core/service/Face.h"
#include "platform/MemTable.h"

#include <QPainter>
#include <QTableView>

#include <algorithm>

namespace groupedrows {

void Fill(const TMemTable& source, TMemTable& target, const QString& groupField, std::vector<bool>& headings,
          QString& err)
{
    const int group = source.FindField(groupField);
    auto groupOf = [&source, group](int row) { return group < 0 ? QString() : source.Cell(row, group).toString(); };
    std::vector<int> order(size_t(source.RecordCount()));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    // Row numbers are sorted, not rows, so the source stays untouched. Groups compare as text:
    // "10" comes before "9".
    if (group >= 0)
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return groupOf(a) < groupOf(b); });

    target.DisableControls();
    target.SetFieldDefs(source.FieldDefs());
    target.Open();
    headings.clear();
    QString current;
    bool first = true;
    for (int row : order) {
        // The first flag matters when the first group's text is empty: it would equal the initial
        // value of current and get no heading.
        if (group >= 0 && (first || groupOf(row) != current)) {
            current = groupOf(row);
            target.Append();
            target.SetValue(group, source.Cell(row, group), err);
            target.Post();
            headings.push_back(true);
        }
        first = false;
        target.Append();
        for (int field = 0; field < source.FieldCount(); ++field)
            target.SetValue(field, source.Cell(row, field), err);
        target.Post();
        headings.push_back(false);
    }
    target.EnableControls();
}

bool IsHeading(const TMemTable& table, const std::vector<bool>& headings, int row)
{
    if (row < 0 || row >= table.RecordCount())
        return false;
    // The flags were collected in the order of posting, so a row shown elsewhere after a sort must
    // be traced back to its storage place first.
    const size_t storage = size_t(table.StorageRow(row));
    return storage < headings.size() && headings[storage];
}

void SpanHeadings(QTableView& view, const TMemTable& table, const std::vector<bool>& headings)
{
    // Spans stick to view positions, not to rows, so those of an earlier order must go first.
    view.clearSpans();
    for (int row = 0; row < table.RecordCount(); ++row)
        if (IsHeading(table, headings, row))
            view.setSpan(row, 0, 1, table.FieldCount() + 1);
}

} // namespace groupedrows

namespace {

QColor HeadingColor() { return QColor(247, 237, 172); }

} // namespace

TGroupedRowsDelegate::TGroupedRowsDelegate(std::function<bool(int)> isHeading,
                                           std::function<QString(int)> headingText, QObject* parent)
    : QStyledItemDelegate(parent), FIsHeading(std::move(isHeading)), FHeadingText(std::move(headingText))
{
}

void TGroupedRowsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!FIsHeading(index.row())) {
        PaintRow(painter, option, index);
        return;
    }
    painter->fillRect(option.rect, HeadingColor());
    painter->save();
    QFont font = option.font;
    font.setBold(true);
    painter->setFont(font);
    painter->setPen(Qt::black);
    painter->drawText(option.rect.adjusted(6, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, FHeadingText(index.row()));
    painter->restore();
}

bool TGroupedRowsDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                       const QModelIndex& index)
{
    // Returning true marks the event as handled, so a click on a heading never reaches the check
    // box handling of the base class.
    if (FIsHeading(index.row()))
        return true;
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

void TGroupedRowsDelegate::PaintRow(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    if (index.column() == 0)
        QStyledItemDelegate::paint(painter, option, index);
    else
        TFace::DrawDataCell(*painter, option, index);
}

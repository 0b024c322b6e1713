#pragma once

#include <QTableView>

// The grid's table view. While it paints, its model keeps each row's colours from the row's first cell, so that a
// colour rule runs once a row rather than for every cell and role.
class TGridView : public QTableView
{
public:
    using QTableView::QTableView;

    // Before the view is shown its viewport has no real width: a scroll then never moves sideways, or the
    // first columns (the check column among them) would start out of sight.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

    // The width the column's caption (with room for the sort mark) and the texts of its first `rows` rows take,
    // measured as a fit to contents measures them.
    int ContentWidth(int column, int rows) const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

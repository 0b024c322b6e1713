#pragma once

#include <QTableView>

// The grid's table view. While it paints, its model keeps each row's colours from the row's first cell, so that a
// colour rule runs once a row rather than for every cell and role.
class TGridView : public QTableView
{
public:
    using QTableView::QTableView;

protected:
    void paintEvent(QPaintEvent* event) override;
};

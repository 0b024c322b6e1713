#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

class QLineEdit;
class TGrid;

// The filter row of a grid's titles: one edit above each shown column, kept over its column while
// columns are resized, moved, hidden or scrolled. What is typed goes to the grid's column filter.
class TGridFilterRow : public QWidget
{
    Q_OBJECT
public:
    explicit TGridFilterRow(TGrid* grid);

    // The edit of a field; null without one.
    QLineEdit* Edit(int field) const;
    // Makes one edit per field of the grid's table, with the grid's filter texts.
    void Rebuild();
    // Puts the edits over their columns.
    void Place();

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    TGrid* FGrid;
    QList<QPointer<QLineEdit>> FEdits;
};

#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

class TOlderListScreen;

// Which status values of an order list take the [Colors] yellow, green and red; every other value is $EEEEEE.
struct TOrderStatusColors
{
    QString field;          // the answer column holding the status
    QStringList yellow;
    QStringList green;
    QStringList red;
};

// The colour of one status value by the settings' [Colors].
QColor OrderStatusColor(const TOrderStatusColors& map, const QString& value);

// The colour of one grid cell of an order list: the title row and the number column in the button face, data
// rows of a shown, non-empty list in their status colour ($EEEEEE before), the current row $111111 darker.
QColor OrderCellColor(const TOlderListScreen& screen, const TOrderStatusColors& map, int row, int col);

// Draws the screen's grid with OrderCellColor.
void InstallOrderStatusColors(TOlderListScreen& screen, TOrderStatusColors map);

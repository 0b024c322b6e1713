/*
 * Colours the cells of an order list by the status in the server's answer.
 * InstallOrderStatusColors hangs a delegate on the grid; for each cell it calls OrderCellColor,
 * which finds the answer row and has OrderStatusColor translate its status.
 */
#include "settlement/payouts/OrderStatusColors.h"

#include "core/local/ConfigColor.h"
#include "core/local/ConfigKRV.h"
#include "core/service/dmApi.h"
#include "shell/lists/CellColorDelegate.h"
#include "shell/lists/OlderListScreen.h"
#include "shell/lists/RowColors.h"

#include <QTableWidget>

QColor OrderStatusColor(const TOrderStatusColors& map, const QString& value)
{
    const TColors* colors = dmApi && dmApi->ConfigKRV ? dmApi->ConfigKRV->Color.get() : nullptr;
    // Lists are tried in the order yellow, green, red, and the first match wins.
    TColor color = TColors::ClrGray;
    if (map.yellow.contains(value))
        color = colors ? colors->ClrYellow() : 0x00C4FFFF;
    else if (map.green.contains(value))
        color = colors ? colors->ClrGreen() : 0x00C4FFC4;
    else if (map.red.contains(value))
        color = colors ? colors->ClrRed() : 0x009797FF;
    // TColor holds blue above green above red: 0x009797FF is red FF, green 97, blue 97.
    return ColorToQColor(color);
}

QColor OrderCellColor(const TOlderListScreen& screen, const TOrderStatusColors& map, int row, int col)
{
    const QTableWidget* grid = screen.sgList;
    if (row == 0 || col == 0)
        return grid->palette().color(QPalette::Button);
    QColor color = ColorToQColor(TColors::ClrGray);
    const int answerRow = screen.WasShow() ? screen.AnswerRowOf(row) : -1;
    if (answerRow >= 0)
        color = OrderStatusColor(map, screen.Answer()->Table->GetFieldValue(map.field, answerRow));
    return row == grid->currentRow() ? DarkenCurrentRowColor(color) : color;
}

void InstallOrderStatusColors(TOlderListScreen& screen, TOrderStatusColors map)
{
    // The delegate keeps this pointer, so the screen must outlive it.
    TOlderListScreen* s = &screen;
    InstallCellColorDelegate(screen.sgList, [s, map = std::move(map)](int row, int col) {
        return OrderCellColor(*s, map, row, col);
    });
}

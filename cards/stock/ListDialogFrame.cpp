/*
 * Builds the common dialog frame: a sheet that takes the spare height above a right-aligned button
 * row.
 */
#include "cards/stock/ListDialogFrame.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TListDialogFrame BuildListDialog(QDialog& dialog, const QList<QPair<const char*, QString>>& buttons)
{
    TListDialogFrame frame;
    frame.Sheet = new QWidget(&dialog);
    // The row has no owner until addLayout takes it, so the branch without buttons must delete it.
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (const auto& [name, caption] : buttons) {
        auto* b = new QPushButton(caption, &dialog);
        b->setObjectName(QLatin1String(name));
        row->addWidget(b);
        // Buttons keep the caller's order, so callers can pick them by index.
        frame.Buttons.append(b);
    }
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, buttons.isEmpty() ? 0 : 6);
    layout->addWidget(frame.Sheet, 1);
    if (!buttons.isEmpty())
        layout->addLayout(row);
    else
        delete row;
    return frame;
}

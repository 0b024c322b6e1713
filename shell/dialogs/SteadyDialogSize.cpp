#include "shell/dialogs/SteadyDialogSize.h"

#include <QDialog>
#include <QLayout>
#include <QList>
#include <QPointer>
#include <QWidget>

void KeepSteadySize(QDialog& dialog)
{
    QLayout* layout = dialog.layout();
    if (!layout)
        return;
    // A fixed-size layout would fit the dialog to every part shown or hidden later, undoing the steady size.
    if (layout->sizeConstraint() == QLayout::SetFixedSize)
        layout->setSizeConstraint(QLayout::SetDefaultConstraint);
    // The parts hidden now on purpose, shown for the measurement only.
    QList<QPointer<QWidget>> hidden;
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        if (w->isWindow() || !w->testAttribute(Qt::WA_WState_ExplicitShowHide) || !w->isHidden())
            continue;
        hidden.append(w);
    }
    for (const QPointer<QWidget>& w : hidden)
        w->setVisible(true);
    layout->invalidate();
    layout->activate();
    QSize full = dialog.sizeHint().expandedTo(dialog.minimumSizeHint());
    if (layout->hasHeightForWidth())
        full.setHeight(qMax(full.height(), layout->totalHeightForWidth(full.width())));
    for (const QPointer<QWidget>& w : hidden)
        if (w)
            w->setVisible(false);
    layout->invalidate();
    layout->activate();
    full = full.expandedTo(dialog.minimumSize());
    dialog.setMinimumSize(full);
    dialog.resize(full);
}

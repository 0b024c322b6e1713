#include "shell/dialogs/SteadyDialogSize.h"

#include <QDialog>
#include <QEvent>
#include <QLayout>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace {

// The size the widget's layout needs with every part it may show; the parts hidden now on purpose are shown
// for the measurement only.
QSize FullSize(QWidget& widget, QLayout& layout)
{
    QList<QPointer<QWidget>> hidden;
    for (QWidget* w : widget.findChildren<QWidget*>()) {
        if (w->isWindow() || !w->testAttribute(Qt::WA_WState_ExplicitShowHide) || !w->isHidden())
            continue;
        hidden.append(w);
    }
    for (const QPointer<QWidget>& w : hidden)
        w->setVisible(true);
    layout.invalidate();
    layout.activate();
    QSize full = widget.sizeHint().expandedTo(widget.minimumSizeHint());
    if (layout.hasHeightForWidth())
        full.setHeight(qMax(full.height(), layout.totalHeightForWidth(full.width())));
    for (const QPointer<QWidget>& w : hidden)
        if (w)
            w->setVisible(false);
    layout.invalidate();
    layout.activate();
    return full.expandedTo(widget.minimumSize());
}

void FitToFullSize(QDialog& dialog, QLayout& layout)
{
    const QSize full = FullSize(dialog, layout);
    dialog.setMinimumSize(full);
    dialog.resize(full);
}

// What a dialog's opener prepares between building it and showing it (the account boxes a loader gives room
// for a usual account) counts too: the size is taken again as the dialog first shows, before it is seen.
class TMeasureOnFirstShow : public QObject
{
public:
    explicit TMeasureOnFirstShow(QDialog& dialog) : QObject(&dialog), FDialog(dialog) { dialog.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &FDialog && event->type() == QEvent::Show) {
            FDialog.removeEventFilter(this);
            if (QLayout* layout = FDialog.layout()) {
                // A size given since (a remembered one) stays where it is large enough.
                const QSize full = FullSize(FDialog, *layout);
                FDialog.setMinimumSize(full);
                FDialog.resize(FDialog.size().expandedTo(full));
            }
            deleteLater();
        }
        return false;
    }

private:
    QDialog& FDialog;
};

} // namespace

void KeepSteadySize(QDialog& dialog)
{
    QLayout* layout = dialog.layout();
    if (!layout)
        return;
    // A fixed-size layout would fit the dialog to every part shown or hidden later, undoing the steady size.
    if (layout->sizeConstraint() == QLayout::SetFixedSize)
        layout->setSizeConstraint(QLayout::SetDefaultConstraint);
    FitToFullSize(dialog, *layout);
    if (!dialog.isVisible())
        new TMeasureOnFirstShow(dialog);
}

void KeepSteadySize(QWidget& part)
{
    if (QLayout* layout = part.layout())
        part.setMinimumSize(FullSize(part, *layout));
}

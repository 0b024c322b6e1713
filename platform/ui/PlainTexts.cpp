#include "platform/ui/PlainTexts.h"

#include "platform/ui/ApplicationFilter.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QTextDocument>
#include <QToolTip>
#include <QWizard>

namespace {

// The tip a tool tip would show for `watched` on its own, and the area it belongs to.
QString TipOf(QWidget& watched, const QPoint& at, QRect& area)
{
    if (auto* view = qobject_cast<QAbstractItemView*>(watched.parentWidget()); view && view->viewport() == &watched) {
        const QModelIndex index = view->indexAt(at);
        if (!index.isValid())
            return {};
        area = view->visualRect(index);
        return index.data(Qt::ToolTipRole).toString();
    }
    area = QRect();
    return watched.toolTip();
}

class TPlainTexts : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
            // Polished once, before it is first shown: a text set later meets the plain format already. A label
            // that is a window of its own is a tool tip, shown below as it is asked for.
            if (auto* label = qobject_cast<QLabel*>(watched);
                label && !label->isWindow() && label->textFormat() == Qt::AutoText)
                label->setTextFormat(Qt::PlainText);
            // A wizard gives its header's labels its own formats again at every page.
            if (auto* wizard = qobject_cast<QWizard*>(watched)) {
                if (wizard->titleFormat() == Qt::AutoText)
                    wizard->setTitleFormat(Qt::PlainText);
                if (wizard->subTitleFormat() == Qt::AutoText)
                    wizard->setSubTitleFormat(Qt::PlainText);
            }
            break;
        case QEvent::ToolTip:
            if (watched->isWidgetType()) {
                auto* widget = static_cast<QWidget*>(watched);
                auto* help = static_cast<QHelpEvent*>(event);
                QRect area;
                const QString tip = TipOf(*widget, help->pos(), area);
                // A tip reads markup on its own; one that would is shown escaped, as it came.
                if (!tip.isEmpty() && Qt::mightBeRichText(tip)) {
                    QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(tip), widget, area,
                                       widget->toolTipDuration());
                    return true;
                }
            }
            break;
        default:
            break;
        }
        return false;
    }
};

} // namespace

void ShowTextsPlain()
{
    InstallApplicationFilterOnce<TPlainTexts>();
}

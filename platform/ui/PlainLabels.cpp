#include "platform/ui/PlainLabels.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QWizard>

namespace {

class TPlainLabels : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Polished once, before it is first shown: a text set later meets the plain format already. A label that
        // is a window of its own is a tool tip, whose format Qt chooses for each tip.
        if (event->type() == QEvent::Polish) {
            auto* label = qobject_cast<QLabel*>(watched);
            if (label && !label->isWindow() && label->textFormat() == Qt::AutoText)
                label->setTextFormat(Qt::PlainText);
            // A wizard gives its header's labels its own formats again at every page.
            if (auto* wizard = qobject_cast<QWizard*>(watched)) {
                if (wizard->titleFormat() == Qt::AutoText)
                    wizard->setTitleFormat(Qt::PlainText);
                if (wizard->subTitleFormat() == Qt::AutoText)
                    wizard->setSubTitleFormat(Qt::PlainText);
            }
        }
        return false;
    }
};

} // namespace

void ShowLabelTextsPlain()
{
    static QPointer<QObject> installed;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || (installed && installed->parent() == app))
        return;
    installed = new TPlainLabels(app);
    app->installEventFilter(installed);
}

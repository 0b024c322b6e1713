#include "platform/ui/FocusedWheel.h"

#include "platform/ui/ApplicationFilter.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>

namespace {

bool IsValueInput(QObject* object)
{
    return qobject_cast<QComboBox*>(object) || qobject_cast<QAbstractSpinBox*>(object);
}

class TFocusedWheel : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
            // The wheel would otherwise give the control the focus first, and then the value.
            if (IsValueInput(watched)) {
                auto* widget = static_cast<QWidget*>(watched);
                if (widget->focusPolicy() == Qt::WheelFocus)
                    widget->setFocusPolicy(Qt::StrongFocus);
            }
            break;
        case QEvent::Wheel:
            if (IsValueInput(watched) && !static_cast<QWidget*>(watched)->hasFocus()) {
                // Ignored and kept from the control: the application hands it on to the scrolling parent.
                event->ignore();
                return true;
            }
            break;
        default:
            break;
        }
        return false;
    }
};

} // namespace

void KeepWheelForFocusedInputs()
{
    InstallApplicationFilterOnce<TFocusedWheel>();
}

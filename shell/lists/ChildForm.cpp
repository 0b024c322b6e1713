#include "shell/lists/ChildForm.h"

#include "shell/ScreenRight.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QVBoxLayout>

TChildForm::TChildForm(QWidget* owner) : QWidget(owner, Qt::Window)
{
    FAsChild = false;
}

TChildForm::TChildForm(QWidget* owner, QWidget* tabSheet) : QWidget(tabSheet ? tabSheet : owner)
{
    FAsChild = true;
    FTempParent = tabSheet;
    if (!tabSheet)
        return;
    QLayout* layout = tabSheet->layout();
    if (!layout) {
        layout = new QVBoxLayout(tabSheet);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    layout->addWidget(this);
}

QAction* TChildForm::HotKeyAction(THotKey)
{
    return nullptr;
}

void TChildForm::setVisible(bool visible)
{
    // The number of the road that opened the screen, whoever built it and wherever it lives: without it the
    // screen stays hidden and fetches nothing, also when the sheet it was built in is shown; with it the
    // screen's first fetch runs before it shows.
    if (visible && !isVisible() && !CheckRightAndLoad(this)) {
        QWidget::setVisible(false);
        return;
    }
    if (visible && !FAsChild && isWindow() && !isVisible() && !testAttribute(Qt::WA_Moved)) {
        QWidget* over = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
        // A window owned by the application is opened from the main window when no other window is active.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (!over && top != this && top->isVisible() && qobject_cast<QMainWindow*>(top))
                over = top;
        if (over && over != this && over->isVisible()) {
            const QSize size = testAttribute(Qt::WA_Resized) ? this->size() : sizeHint();
            QRect frame(QPoint(), size);
            frame.moveCenter(over->frameGeometry().center());
            if (const QScreen* screen = over->screen()) {
                const QRect area = screen->availableGeometry();
                frame.moveLeft(qMax(area.left(), qMin(frame.left(), area.right() - frame.width())));
                frame.moveTop(qMax(area.top(), qMin(frame.top(), area.bottom() - frame.height())));
            }
            move(frame.topLeft());
        }
    }
    QWidget::setVisible(visible);
}

void TChildForm::keyPressEvent(QKeyEvent* event)
{
    if (!FAsChild && isWindow() && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

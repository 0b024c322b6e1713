/*
 * Creates a form either as a window of its own or as a child inside a tab sheet, whose existing
 * layout is reused and which otherwise gets one without margins.
 */
#include "shell/ChildForm.h"

#include <QLayout>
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

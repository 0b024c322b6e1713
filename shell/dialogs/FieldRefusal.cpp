/*
 * Shows an error for an input field and leads the user back to it: first the box, then the pages
 * that hide the field, then the focus.
 */
#include "shell/dialogs/FieldRefusal.h"

#include "core/service/MessageBoxes.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QToolBox>

void RefuseTypedField(QWidget* field, const QString& error)
{
    // A null field still gets its message; only the focusing is skipped.
    ShowMessage(error, TMsgDlgType::mtError, field);
    if (!field)
        return;
    // A field on a hidden page cannot take the focus until its page comes forward.
    for (QWidget* w = field->parentWidget(); w; w = w->parentWidget()) {
        // The walk continues up to the top, so with nested page sets the outer ones are switched
        // too.
        if (auto* pages = qobject_cast<QTabWidget*>(w)) {
            for (int i = 0; i < pages->count(); ++i)
                if (pages->widget(i)->isAncestorOf(field))
                    pages->setCurrentIndex(i);
        } else if (auto* box = qobject_cast<QToolBox*>(w)) {
            for (int i = 0; i < box->count(); ++i)
                if (box->widget(i)->isAncestorOf(field))
                    box->setCurrentIndex(i);
        }
    }
    field->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->selectAll();
}

/*
 * Selects the whole text again after the base class has handled focus, press and release, until a
 * key or the first release ends it.
 */
#include "shell/dialogs/TypedLineEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

void TTypedLineEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    selectAll();
    FSelectAfterClick = true;
}

void TTypedLineEdit::keyPressEvent(QKeyEvent* event)
{
    FSelectAfterClick = false;
    QLineEdit::keyPressEvent(event);
}

void TTypedLineEdit::mousePressEvent(QMouseEvent* event)
{
    // The base handler moves the caret and drops the selection, so selectAll has to follow it.
    QLineEdit::mousePressEvent(event);
    if (FSelectAfterClick)
        selectAll();
}

void TTypedLineEdit::mouseReleaseEvent(QMouseEvent* event)
{
    QLineEdit::mouseReleaseEvent(event);
    if (FSelectAfterClick)
        selectAll();
    FSelectAfterClick = false;
}

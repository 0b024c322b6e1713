#pragma once

#include <QLineEdit>

// What the program's typed fields (amounts, dates) share: entering the field, by the keyboard or by a click, selects
// all its text, and so does the first click into it while nothing was typed, so typing replaces a preset instead of
// landing inside it.
class TTypedLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Set on entering until the first key or click: the press and its release would otherwise put the caret where
    // the click was, in front of a preset the user means to replace. The field a dialog opens with has the focus
    // before any click.
    bool FSelectAfterClick = false;
};

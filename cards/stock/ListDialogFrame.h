#pragma once

#include <QList>
#include <QPair>
#include <QString>

class QDialog;
class QPushButton;
class QWidget;

// The frame of a dialog that holds a list screen: the sheet the screen fills, over a row of buttons at the right,
// each made with its name and caption in the order given.
struct TListDialogFrame
{
    QWidget* Sheet = nullptr;
    QList<QPushButton*> Buttons;
};
TListDialogFrame BuildListDialog(QDialog& dialog, const QList<QPair<const char*, QString>>& buttons);

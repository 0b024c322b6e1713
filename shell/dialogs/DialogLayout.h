#pragma once

#include <QDialog>
#include <QPushButton>

#include <initializer_list>

// The layout of the picker and chooser dialogs: a header panel across the top edge, the grid below it and the
// buttons right-aligned under the grid.
void LayOutPanelGridButtons(QDialog* dialog, QWidget* header, QWidget* grid, std::initializer_list<QPushButton*> buttons);

// The layout of a dialog that asks for one value: the captioned field above the buttons, right-aligned.
void LayOutFieldButtons(QDialog* dialog, const QString& caption, QWidget* field,
                        std::initializer_list<QPushButton*> buttons);

#pragma once

#include <QDialog>
#include <QPushButton>

#include <initializer_list>

// The layout of the picker and chooser dialogs: a header panel across the top edge, the grid below it and the
// buttons right-aligned under the grid.
void LayOutPanelGridButtons(QDialog* dialog, QWidget* header, QWidget* grid, std::initializer_list<QPushButton*> buttons);

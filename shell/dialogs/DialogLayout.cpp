/*
 * Arranges small dialogs in two ready-made ways, each installing a new QVBoxLayout on the dialog,
 * so the dialog must not have a layout yet.
 */
#include "shell/dialogs/DialogLayout.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

void LayOutPanelGridButtons(QDialog* dialog, QWidget* header, QWidget* grid, std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton* button : buttons)
        row->addWidget(button);
    auto* layout = new QVBoxLayout(dialog);
    // Without side and top margins the header reaches the dialog's edges; the body layout below
    // brings its own 8-pixel sides.
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(header);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 0, 8, 0);
    // Stretch 1 here and on the body gives the grid the extra height.
    body->addWidget(grid, 1);
    body->addLayout(row);
    layout->addLayout(body, 1);
}

void LayOutFieldButtons(QDialog* dialog, const QString& caption, QWidget* field,
                        std::initializer_list<QPushButton*> buttons)
{
    auto* form = new QFormLayout;
    form->addRow(caption, field);
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* button : buttons)
        row->addWidget(button);
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(form);
    layout->addLayout(row);
}

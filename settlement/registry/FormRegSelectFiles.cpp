/*
 * Lets the user pick one or more lines from a list and reports them by position. The lines are
 * added in the order of `choices`, so a row number in the list is also an index into `choices`.
 * The button and a double click both end in SelectClick, which accepts only a non-empty selection;
 * SelectFiles then reads the result from the closed dialog.
 */
#include "settlement/registry/FormRegSelectFiles.h"

#include "core/service/MessageBoxes.h"
#include "shell/ModalRunner.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TFormSelectFiles::TFormSelectFiles(const QList<TRegChoice>& choices, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormSelectFiles"));
    setWindowTitle(QStringLiteral("Выбор файлов реестра"));
    auto* layout = new QVBoxLayout(this);
    lbFiles = new QListWidget(this);
    lbFiles->setObjectName(QStringLiteral("lbFiles"));
    lbFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (const TRegChoice& c : choices)
        lbFiles->addItem(c.Line);
    layout->addWidget(lbFiles, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnSelect = new QPushButton(QStringLiteral("Выбрать"), this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnSelect->setDefault(true);
    // Nothing is selected at the start; the selection handler below switches the button on and
    // off.
    btnSelect->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnSelect);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(lbFiles, &QListWidget::itemSelectionChanged, this,
            [this] { btnSelect->setEnabled(!lbFiles->selectedItems().isEmpty()); });
    connect(lbFiles, &QListWidget::itemDoubleClicked, this, &TFormSelectFiles::SelectClick);
    connect(btnSelect, &QPushButton::clicked, this, &TFormSelectFiles::SelectClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 260);
}

QList<int> TFormSelectFiles::Selected() const
{
    QList<int> out;
    for (int i = 0; i < lbFiles->count(); ++i)
        if (lbFiles->item(i)->isSelected())
            out.append(i);
    return out;
}

void TFormSelectFiles::SelectClick()
{
    // A double click comes here without passing through btnSelect, so its disabled state is no
    // guard against an empty selection.
    if (Selected().isEmpty()) {
        ShowError(QStringLiteral("Не выбран файл(ы)"));
        return;
    }
    accept();
}

int SelectFiles(const QList<TRegChoice>& choices, QList<int>& selected, QWidget* parent)
{
    // Cleared before the dialog runs, so a cancelled choice leaves no positions from an earlier
    // call.
    selected.clear();
    TFormSelectFiles dialog(choices, parent);
    if (ExecModal(dialog) != QDialog::Accepted)
        return -1;
    selected = dialog.Selected();
    return dialog.lbFiles->currentRow();
}

/*
 * Adds a mode and a saved flag to the one-command dialog. Save hands the command to SendAndClose
 * and sets the flag from the success callback; Edit reads the flag once the modal run has ended.
 */
#include "shell/dialogs/EditorDialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TEditorDialog::TEditorDialog(TOperationType operationType, QWidget* parent)
    : TOneCommandDialog(parent)
    , FOperationType(operationType)
{
}

bool TEditorDialog::Edit()
{
    // An accepted dialog is not enough: it may have closed with OK without a successful save
    // command.
    return Execute() && FSaved;
}

bool TEditorDialog::Save(const TOneCommand& command, const std::function<void(const IResultCMDPtr&)>& onSuccess,
                         const TOneCommandReport& report)
{
    return SendAndClose(
        command,
        [this, &onSuccess](const IResultCMDPtr& res) {
            // Set before the caller's callback runs, so Saved() is already true inside it.
            FSaved = true;
            if (onSuccess)
                onSuccess(res);
        },
        report);
}

QPushButton* TEditorDialog::LayOutWithSave(QLayout* form, QWidget* above, QWidget* below)
{
    auto* save = new QPushButton(QStringLiteral("Сохранить"), this);
    save->setObjectName(QStringLiteral("btnSave"));
    save->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save);
    auto* root = new QVBoxLayout(this);
    if (above)
        root->addWidget(above);
    root->addLayout(form);
    if (below)
        root->addWidget(below);
    root->addStretch(1);
    root->addLayout(buttons);
    return save;
}

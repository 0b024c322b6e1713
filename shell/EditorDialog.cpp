/*
 * Runs an editing dialog built around one command. Edit returns true only if Execute succeeds and
 * the success callback passed by Save has set FSaved, so a plain close is no edit.
 */
#include "shell/EditorDialog.h"

TEditorDialog::TEditorDialog(TOperationType operationType, QWidget* parent)
    : TOneCommandDialog(parent)
    , FOperationType(operationType)
{
}

bool TEditorDialog::Edit()
{
    return Execute() && FSaved;
}

bool TEditorDialog::Save(const TOneCommand& command, const std::function<void(const IResultCMDPtr&)>& onSuccess,
                         const TOneCommandReport& report)
{
    return SendAndClose(
        command,
        [this, &onSuccess](const IResultCMDPtr& res) {
            FSaved = true;
            if (onSuccess)
                onSuccess(res);
        },
        report);
}

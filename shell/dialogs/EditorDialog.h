#pragma once

#include "shell/dialogs/OneCommandDialog.h"

class QLayout;
class QPushButton;

// The mode an editor dialog is opened in.
enum TOperationType { otAdd, otEdit, otClone, otDelete };

// The base of an editor dialog: it receives what it edits and the mode, saves with one command on its
// confirming button (the one-command pattern: the information box and close on success, the error box and
// stay open on a refusal) and tells the caller whether it saved.
class TEditorDialog : public TOneCommandDialog
{
    Q_OBJECT
public:
    explicit TEditorDialog(TOperationType operationType, QWidget* parent = nullptr);

    TOperationType OperationType() const { return FOperationType; }
    // True once the save command has succeeded.
    bool Saved() const { return FSaved; }

    // Shows the dialog modally; true when it was saved.
    bool Edit();

protected:
    // Lays the dialog out: `above`, the form, `below`, and "Сохранить" ("btnSave", the default button) at the
    // bottom right; the button comes back.
    QPushButton* LayOutWithSave(QLayout* form, QWidget* above = nullptr, QWidget* below = nullptr);
    // Sends the save command through SendAndClose and records a success.
    bool Save(const TOneCommand& command, const std::function<void(const IResultCMDPtr&)>& onSuccess = {},
              const TOneCommandReport& report = {});

private:
    TOperationType FOperationType;
    bool FSaved = false;
};

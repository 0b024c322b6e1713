#pragma once

#include "shell/dialogs/EditorDialog.h"

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QToolButton;
class TMemTable;

// One choice of a list field: its code, its shown text and the field to jump to when it is taken.
class TfmFieldItemCollection : public QDialog
{
    Q_OBJECT
public:
    TfmFieldItemCollection(TMemTable& choices, const QString& field, TOperationType mode, QWidget* parent = nullptr);

    // "Сохранить": both boxes filled closes the dialog with OK, else the error box names the first empty one.
    void btnSaveClick();
    // Writes the boxes into the choices table (the current choice, or a new one).
    void WriteChoice();

    QLineEdit* edtCode = nullptr;
    QLineEdit* edtValue = nullptr;
    QLineEdit* edtMasterValue = nullptr;
    QLineEdit* edtNextField = nullptr;
    QToolButton* btnHelpMaster = nullptr;
    QToolButton* btnHelpNext = nullptr;
    QPushButton* btnSave = nullptr;

private:
    TMemTable& FChoices;
    QString FField;
    TOperationType FMode;
};

// Edits the current choice (otEdit) or adds one (otAdd) for the field numbered `field`; true when a choice
// was written.
bool EditItemCollection(TMemTable& choices, const QString& field, TOperationType mode, QWidget* parent = nullptr);

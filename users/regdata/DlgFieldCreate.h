#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class TAmountField;

// "Добавление/редактирование поля": the inputs of a field definition, each carrying as its help keyword
// the form-field name the older command path sends. Saving is not available in this version.
class TfmDlgFieldCreate : public QDialog
{
    Q_OBJECT
public:
    // Localises the texts and loads the class and keyboard-type lists.
    explicit TfmDlgFieldCreate(QWidget* parent = nullptr);

    void LoadLists();
    // The regular-expression editor; the edited expression goes into the field.
    void btnReClick();
    // "Сохранить".
    void btnSaveClick();

    QLineEdit* edtEngName = nullptr;
    QLineEdit* edtRusName = nullptr;
    QComboBox* cbClass = nullptr;
    QGroupBox* gbDefaults = nullptr;
    QCheckBox* chbHidden = nullptr;
    QCheckBox* chbVisible = nullptr;
    QLineEdit* edtFormat = nullptr;
    QCheckBox* chbOptional = nullptr;
    QLineEdit* edtRe = nullptr;
    QToolButton* btnRe = nullptr;
    QComboBox* cbKeyboard = nullptr;
    QLineEdit* edtMask = nullptr;
    TAmountField* edtSize = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;
};

#pragma once

#include "core/answers/DataSet.h"
#include "core/answers/HybridArray.h"
#include "core/service/MultiLangText.h"
#include "shell/dialogs/EditorDialog.h"

#include <QDialog>
#include <QString>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class TAmountField;
class QTabWidget;
class QToolButton;
class QVBoxLayout;
class TCheckListCombo;
class TGrid;
class TMemTable;

// One input field of a payment form, written into the editor's fields table; its list choices are
// written into the choices table. The options offered follow the field-type dictionary's row of the
// chosen type. Nothing is sent from here.
class TfmFieldTransact : public QDialog
{
    Q_OBJECT
public:
    TfmFieldTransact(TMemTable& fields, TMemTable& choices, const IHybridArrayPtr& types, TOperationType mode,
                     const IDataSetPtr& typeTable, const QString& number, const IHybridArrayPtr& groups,
                     const IHybridArrayPtr& tabs, QWidget* parent = nullptr);

    // Fills the lists and shows the first language. False (with the error box) for a mode that is neither
    // add nor edit.
    bool Prepare();
    // What showing the dialog does: the choices grid of this field, the type and default-type reactions.
    void PrepareShow();

    // Switches to a language item of the menu. Picked by the operator, the field is written first.
    void SetItemLang(QAction* item, bool picked);
    // Writes the field into the fields table; false (nothing written) when it has no number.
    bool SetDataInDataSet();
    // "Сохранить": writes the field and closes with OK.
    void btnSaveClick();

    QString CurrentLanguage() const { return FLang; }
    TOperationType Mode() const { return FMode; }
    QMenu* LanguageMenu() const { return pmLang; }

    QTabWidget* pcMain = nullptr;
    QLineEdit* edtName = nullptr;
    QToolButton* btnNameLang = nullptr;
    QLineEdit* edtExample = nullptr;
    QCheckBox* chkObligatory = nullptr;
    QComboBox* cbType = nullptr;
    QLineEdit* edtNumber = nullptr;
    QComboBox* cbTab = nullptr;
    QComboBox* cbGroup = nullptr;
    QLineEdit* edtAlias = nullptr;
    QGroupBox* gbOptions = nullptr;
    // The options box's controls; null while the chosen type does not offer them.
    TAmountField* edtSizeMin = nullptr;
    TAmountField* edtSizeMax = nullptr;
    QLineEdit* edtMask = nullptr;
    QCheckBox* chkNeedMask = nullptr;
    QCheckBox* chkCustom = nullptr;
    TGrid* grdChoices = nullptr;
    QPushButton* btnChoiceAdd = nullptr;
    QPushButton* btnChoiceEdit = nullptr;
    QPushButton* btnChoiceDelete = nullptr;

    QComboBox* cbDefaultType = nullptr;
    QLineEdit* edtDefaultValue = nullptr;
    QComboBox* cbDefaultStatic = nullptr;
    QCheckBox* chkReadOnly = nullptr;
    QCheckBox* chkHidden = nullptr;
    QLineEdit* edtRegexp = nullptr;
    QComboBox* cbRegexpType = nullptr;
    QLineEdit* edtBarcodeRegexp = nullptr;
    QPlainTextEdit* memHint = nullptr;
    QToolButton* btnHintLang = nullptr;
    TCheckListCombo* clbSymbols = nullptr;
    QPushButton* btnSave = nullptr;
    QToolButton* btnLang = nullptr;

private:
    void ResetControls();
    void FillFromRow();
    // The options box for the chosen type; the previous box stays when the dictionary has no such type.
    void CreateDynamicGroup();
    void TypeChanged();
    void DefaultTypeChanged();
    void AddChoice();
    void EditChoice();
    void DeleteChoice();
    // The current choice when it is one of this field's.
    bool CurrentChoiceIsOurs() const;
    void ShowLanguage(int ImageIndex);

    TMemTable& FFields;
    TMemTable& FChoices;
    IHybridArrayPtr FTypes, FGroups, FTabs;
    IDataSetPtr FTypeTable;
    TOperationType FMode;
    QString FNumber;
    QString FLang;
    TMultiLangText FName, FHint;
    int FSizeMin = 0, FSizeMax = 0, FLineBreak = 0;
    QString FMask;
    bool FNeedMask = false, FCustom = false;
    bool FHoldType = false;
    bool FFilling = false;
    QMenu* pmLang = nullptr;
};

// Adds a field (otAdd, numbered after the last row) or edits the current row (otEdit, `number` its
// position); true when the dialog was closed with "Сохранить" after the field was written. A field written
// by a language switch stays in the table even when the dialog is then closed.
bool SetFieldsTransact(TMemTable& fields, TMemTable& choices, const IHybridArrayPtr& types, TOperationType mode,
                       const IDataSetPtr& typeTable, const QString& number, const IHybridArrayPtr& groups,
                       const IHybridArrayPtr& tabs, QWidget* parent = nullptr);

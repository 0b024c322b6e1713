#pragma once

#include "core/answers/HybridArray.h"
#include "core/answers/ResultCMD.h"
#include "core/channel/SEMTRAOperation.h"
#include "core/service/MultiLangText.h"
#include "services/forms/TransactFields.h"
#include "shell/dialogs/EditorDialog.h"

#include <QString>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TAmountField;
class TGrid;

// "Добавление/редактирование формы": registers a new payment form or a copy of one, or changes one: its
// texts in every language of the language menu, groups, programs, countries and regions, status, financial
// parameters and its input fields; everything is saved with one command.
class TfmTransactParams : public TEditorDialog
{
    Q_OBJECT
public:
    TfmTransactParams(const QString& code, TOperationType mode, QWidget* parent = nullptr);
    ~TfmTransactParams() override;

    // Loads the dictionaries and the form (the six opening commands in parallel, then the field types);
    // false when the field types cannot be had: the dialog is then not to be shown.
    bool Prepare();
    // The opening without the parallel run: each answer is fetched on its own (tests, a failed batch).
    bool Prepare(const ICollectionOperationPtr& batch);

    // The language switch: the texts of that language; a form with a code is loaded again from the answer
    // held, so its unsaved changes are dropped. `opening`: the first switch, which also fills the groups
    // and the country tree.
    // `ImageIndex`: the picture number of the chosen menu entry (-1 without one).
    void SetItemLang(const QString& caption, bool opening, int ImageIndex = -1);
    // The language menu's choice: asks first, then switches.
    void LangItemClick(QAction* item);
    QString CurrentLang() const { return FLang; }

    // The parameters of the save, in the order sent; false (shown) when the fields document cannot be built.
    bool SaveParams(IHybridArrayPtr& params);
    bool btnSaveClick();

    void btnAddFieldClick();
    void btnEditFieldClick();
    void btnDeleteFieldClick();
    void btnUpClick();
    void btnDownClick();
    void btnExportClick();
    void btnPreviewClick();

    // The "form_fields" document of the fields as they stand; empty (the reason shown) when it cannot be built.
    QString GetSource();
    TTransactFields& Fields() { return FFields; }
    // A tree node's code.
    static QString NodeCode(const QTreeWidgetItem* node);

    // ---- Controls
    QTabWidget* pcMain = nullptr;
    QLineEdit* edtFormCode = nullptr;
    QComboBox* cbType = nullptr;
    QLineEdit* edtName = nullptr;
    QPlainTextEdit* memSynonyms = nullptr;
    QComboBox* cbRecipientType = nullptr;
    QLineEdit* edtSite = nullptr;
    QLineEdit* edtInn = nullptr;
    QLineEdit* edtCurator = nullptr;
    QLineEdit* edtTel = nullptr;
    QLineEdit* edtEmail = nullptr;
    QPlainTextEdit* memInstruction = nullptr;
    QLabel* lblNote = nullptr;
    QPlainTextEdit* memNote = nullptr;
    QListWidget* clbGroup = nullptr;
    QCheckBox* chkGrpHand = nullptr;
    QLineEdit* edtPopsa = nullptr;
    QCheckBox* chkAutoUpdate = nullptr;
    QListWidget* lstGateways = nullptr;
    QListWidget* clbPrograms = nullptr;
    QTreeWidget* tvCountries = nullptr;
    QPushButton* btnSelectAll = nullptr;
    QPushButton* btnUnselectAll = nullptr;
    QLabel* lblAccept = nullptr;
    QCheckBox* chkActive = nullptr;
    QComboBox* cbStatus = nullptr;
    QComboBox* cbValidation = nullptr;
    QGroupBox* gbExtAccess = nullptr;
    TAmountField* edtPersent = nullptr;
    QCheckBox* chkMaxLimit = nullptr;
    TAmountField* edtMaxLimit = nullptr;
    QListWidget* lstTabs = nullptr;
    TGrid* Grid = nullptr;
    QPushButton* btnAddField = nullptr;
    QPushButton* btnEditField = nullptr;
    QPushButton* btnDeleteField = nullptr;
    QPushButton* btnUp = nullptr;
    QPushButton* btnDown = nullptr;
    QPushButton* btnExport = nullptr;
    QPushButton* btnPreview = nullptr;
    QPushButton* btnSave = nullptr;
    QToolButton* btnLang = nullptr;
    QMenu* pmLang = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool fieldsDocument(QString& text);
    void build();
    QWidget* buildInfoTab();
    QWidget* buildTechTab();
    QWidget* buildStatusTab();
    QWidget* buildFinanceTab();
    QWidget* buildFieldsTab();
    QToolButton* flagButton(QWidget* parent);
    void setupGrid();
    void resetControls();
    void showLanguageTexts();
    void fillGroups(IResultCMDPtr answer);
    void fillCountries(IResultCMDPtr answer);
    void GetDataTransact();
    void updateFinance();
    // A dictionary's answer: the batch's, else sent alone; false (shown) on failure.
    bool dictionary(const QString& title, const QString& cmd, const QString& script, const IHybridArrayPtr& params,
                    int tries, IResultCMDPtr& answer);

    QString FCode;
    QString FLang = QStringLiteral("RU");
    TMultiLangText FName, FInstruction, FDescription, FCurator;
    TTransactFields FFields;
    IResultCMDPtr FLoadedAnswer;
    IDataSetPtr FTypeTable;
    IHybridArrayPtr FTypes, FGroups, FTabs;
    ICollectionOperationPtr FBatch;
    bool FFilling = false;
};

// Opens the editor for a new form (empty code, otAdd), a copy (the source's code, otAdd) or an edit
// (otEdit); true when the dialog closed after a successful save.
bool GetFormData(const QString& code, TOperationType mode, QWidget* parent = nullptr);

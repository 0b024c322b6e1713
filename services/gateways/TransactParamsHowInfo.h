#pragma once

#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/EditorDialog.h"

#include <QDialog>
#include <QHash>
#include <QLineEdit>
#include <QString>

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class TGrid;
class TMemTable;

// A money or percent input of the setting: the amount field, showing a loaded value with the digits it came with
// ("12.5" shows "12,5").
class THowAmountField : public TAmountField
{
    Q_OBJECT
public:
    THowAmountField(const QString& caption, QWidget* parent, bool percent = false);

    // A wire value ("." as separator) shown with the program's separator; empty reads as `empty`.
    void SetWire(const QString& wire, const QString& empty = QStringLiteral("0.00"));
    // The value in its shortest text ("12,50" gives "12.5"), for requests built after Take passed.
    QString WireNumber() const;
};

// "Настройка шлюза на форму": one gateway's setting on one payment form (technical codes, sum limits, the
// gateway's commission, per-recipient limits, export terms).
class TfmTransactParamsHowInfo : public QDialog
{
    Q_OBJECT
public:
    static inline const QString SaveCmd = QStringLiteral("adm_setparams_how_operator");

    // `formsTable` (may be null) is the caller's table of the form picker, kept between calls.
    TfmTransactParamsHowInfo(const QString& formCaption, const QString& formNum, const QString& how,
                             TMemTable* formsTable, bool isEdit, QWidget* parent = nullptr);
    ~TfmTransactParamsHowInfo() override;

    // Fills the lists and loads the setting; false (after the error box) when a keyword list cannot be filled.
    bool Prepare();

    const QString& FormNum() const { return FFormNum; }
    // Clone mode: another form from the picker; the recipient fields are reloaded for it.
    void btnFormClick();
    void btnSaveClick();

    QLineEdit* edtForm = nullptr;
    QToolButton* btnForm = nullptr;
    QComboBox* cbHow = nullptr;
    QTabWidget* pcMain = nullptr;

    // "Технические параметры"
    QCheckBox* chkActive = nullptr;
    QLineEdit* edtHowNum = nullptr;
    QLineEdit* edtOperatorId = nullptr;
    QCheckBox* chkMinSumm = nullptr;
    THowAmountField* edtMinSumm = nullptr;
    QCheckBox* chkMaxSumm = nullptr;
    THowAmountField* edtMaxSumm = nullptr;
    QGroupBox* gbAutoCheck = nullptr;
    QComboBox* cbStatus = nullptr;

    // Commissions
    QComboBox* cbCalcType = nullptr;
    QGroupBox* gbHowCommission = nullptr;
    THowAmountField* edtHowPercent = nullptr;
    QComboBox* cbHowPercentType = nullptr;
    THowAmountField* edtHowPlus = nullptr;
    QCheckBox* chkHowMin = nullptr;
    THowAmountField* edtHowMin = nullptr;
    QCheckBox* chkHowMax = nullptr;
    THowAmountField* edtHowMax = nullptr;
    QComboBox* cbHowRound = nullptr;
    // The gateway's reward: shown only, never sent.
    QGroupBox* gbHowCompensation = nullptr;
    QLineEdit* edtCmpPercent = nullptr;
    QLineEdit* edtCmpPercentType = nullptr;
    QLineEdit* edtCmpPlus = nullptr;
    QLineEdit* edtCmpMin = nullptr;
    QLineEdit* edtCmpMax = nullptr;
    QLineEdit* edtCmpRound = nullptr;
    QPlainTextEdit* memDetails = nullptr;

    // "Лимиты обработчика"
    QListWidget* lbFields = nullptr;
    QCheckBox* chkDay = nullptr;
    TAmountField* edtDayCount = nullptr;
    THowAmountField* edtDayAmount = nullptr;
    QCheckBox* chkMonth = nullptr;
    TAmountField* edtMonthCount = nullptr;
    THowAmountField* edtMonthAmount = nullptr;
    QCheckBox* chkUserDay = nullptr;
    TAmountField* edtUserDayCount = nullptr;
    QCheckBox* chkUserMonth = nullptr;
    TAmountField* edtUserMonthCount = nullptr;

    // "Экспорт"
    struct TExportGroup
    {
        QString Prefix;              // "export_commission"
        QGroupBox* Group = nullptr;
        QRadioButton* rbNone = nullptr;
        QRadioButton* rbAsHow = nullptr;
        QRadioButton* rbFormula = nullptr;
        QWidget* pnlFormula = nullptr;
        THowAmountField* edtPercent = nullptr;
        QComboBox* cbPercentType = nullptr;
        QComboBox* cbPercentRule = nullptr;
        THowAmountField* edtPlus = nullptr;
        QCheckBox* chkMin = nullptr;
        THowAmountField* edtMin = nullptr;
        QCheckBox* chkMax = nullptr;
        THowAmountField* edtMax = nullptr;
        QComboBox* cbRound = nullptr;
    };
    QCheckBox* chkExport = nullptr;
    TExportGroup Commission;
    TExportGroup Compensation;
    QGroupBox* gbAddHow = nullptr;
    QRadioButton* rbAddHow = nullptr;
    QRadioButton* rbHowIncluded = nullptr;
    QWidget* pnlExcess = nullptr;
    QRadioButton* rbExcessUp = nullptr;
    QRadioButton* rbExcessLoss = nullptr;
    QRadioButton* rbExcessError = nullptr;

    // "Поля": the gateway's parameters built from the form's fields.
    TGrid* grdFields = nullptr;
    QPushButton* btnFieldsAdd = nullptr;
    QPushButton* btnFieldsEdit = nullptr;
    QPushButton* btnFieldsClone = nullptr;
    QPushButton* btnFieldsDel = nullptr;
    QPushButton* btnFieldsUp = nullptr;
    QPushButton* btnFieldsDown = nullptr;
    QPushButton* RzBitBtn1 = nullptr;
    TMemTable* FieldsTable() const { return FFields.get(); }
    void btnFieldsAddClick();
    void btnFieldsEditClick(TOperationType mode);
    void btnFieldsDelClick();
    void moveField(int step);
    void exportFields();
    // The fields document sent with "setlist_form_how_fields".
    QString FieldsDocument() const;
    // Sends the templates when they were loaded (an emptied table too); false with the reason.
    bool SaveFormHowFields(QString& reason);

    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void done(int result) override;

private:
    QWidget* buildFieldsTab();
    void loadFormHowFields();
    void updateFieldButtons();
    QWidget* buildTechTab();
    QWidget* buildCommissionTab();
    QWidget* buildLimitsTab();
    QWidget* buildExportTab();
    void buildExportGroup(TExportGroup& g, const QString& caption, bool reward, QWidget* parent);
    bool loadKeywordLists();
    void loadFields(const QString& form, const QList<QString>& keepTicked);
    void loadSetting();
    void updateHowBlocks();
    void updateLimits();
    void updateExport();
    QString fieldNumbers() const;

    QString FFormNum;
    QString FHow;
    TMemTable* FFormsTable = nullptr;
    bool FIsEdit = false;
    std::unique_ptr<TMemTable> FFields;
    bool FFieldsLoaded = false;
};

// "Поля транзакции": one gateway parameter: its name, template and substitution kind.
class TFmFieldFormHowFields : public QDialog
{
    Q_OBJECT
public:
    explicit TFmFieldFormHowFields(QWidget* parent = nullptr);
    void btnSaveClick();

    QLineEdit* edtName = nullptr;
    QLineEdit* edtTemplate = nullptr;
    QComboBox* cbType = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;
};

// Appends a template from an empty dialog; true on OK.
bool AddFieldFormHowFields(TMemTable& table, QWidget* parent = nullptr);
// otEdit rewrites the current row; otAdd (a clone) keeps template and kind, asks for a name, appends.
bool EditFieldFormHowFields(TMemTable& table, TOperationType mode, QWidget* parent = nullptr);

// Opens the editor; true when the setting was saved. Add: `how` empty, not editing; edit: `isEdit`; clone: a
// gateway given and not editing (the form can then be changed).
bool EditParamHowForForm(const QString& formCaption, const QString& formNum, const QString& how,
                         TMemTable* formsTable, bool isEdit, QWidget* parent = nullptr);

// "Список платежных форм" over the caller's table, fetched when it is closed or empty.
class TfmAdmFormsList : public QDialog
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("getlist_transact_form");

    TfmAdmFormsList(TMemTable* formsTable, QWidget* parent = nullptr);
    ~TfmAdmFormsList() override;

    // Fetches the forms into the table; failures are shown and leave the grid as it was.
    bool Fetch();
    // Fetches when the table has no rows, then goes to the first row.
    void Prepare();

    TGrid* Grid = nullptr;
    QPushButton* btnRefresh = nullptr;
    QPushButton* btnSelect = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void done(int result) override;

private:
    void applyLayout();

    TMemTable* FTable;
};

// The payment-form picker; true with the chosen form and its caption ("form - name").
bool SelectForm(TMemTable* formsTable, QString& formNum, QString& formCaption, QWidget* parent = nullptr);

#pragma once

#include "core/answers/DataSet.h"
#include "operations/antifraud/AntifraudRule.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/EditorDialog.h"

#include <QLineEdit>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;
class TCheckListCombo;
class TMemTable;
class TSourceEditor;

namespace antifraud {

// The widgets of one side's checks (payer or recipient).
struct TSideControls
{
    QGroupBox* Group = nullptr;           // checkable: the side's "do" flag
    QCheckBox* chkPassport = nullptr;
    QLineEdit* edtPassport = nullptr;     // series names; the codes are kept in PassportCodes
    QToolButton* btnPassport = nullptr;
    QCheckBox* chkTariff = nullptr;
    TCheckListCombo* cbTariff = nullptr;
    QCheckBox* chkUid = nullptr;
    TAmountField* edtUid = nullptr;
    QToolButton* btnUid = nullptr;
    QCheckBox* chkTrust = nullptr;
    QComboBox* cbTrust = nullptr;
    QString PassportCodes;
};

// "Правило антифрода": loads one rule, lets the operator change it and stores it. A clone (add mode with a
// rule code) loads the source rule and stores it as a new one.
class TfmAntifraudSettings : public TEditorDialog
{
    Q_OBJECT
public:
    TfmAntifraudSettings(TOperationType mode, const QString& code, TMemTable* points, TMemTable* commands,
                         TMemTable* tariffs, const IDataSetPtr& levelTrust, QWidget* parent = nullptr);
    ~TfmAntifraudSettings() override;

    // Fills the lists and, with a code, the rule; false when the dialog must not be shown.
    bool LoadData();
    // The rule as the controls hold it; names without a code are reported in the error box and left out.
    TRule CollectRule();

    bool IsClone() const { return OperationType() == otAdd && !FCode.isEmpty(); }

    QLineEdit* edtAntifraudName = nullptr;
    QCheckBox* chkIsRuleActive = nullptr;
    QComboBox* cbStage = nullptr;
    QCheckBox* chkCmd = nullptr;
    QLineEdit* edtCmd = nullptr;
    QToolButton* btnCmd = nullptr;
    QCheckBox* chkForm = nullptr;
    TAmountField* edtForm = nullptr;
    QToolButton* btnForm = nullptr;
    QCheckBox* chkFormField = nullptr;
    QLineEdit* edtFormField = nullptr;
    QCheckBox* chkHow = nullptr;
    TCheckListCombo* cbHow = nullptr;
    QCheckBox* chkMinSum = nullptr;
    QComboBox* cbMinSumRule = nullptr;
    TAmountField* edtMinSum = nullptr;
    QCheckBox* chkMaxSum = nullptr;
    QComboBox* cbMaxSumRule = nullptr;
    TAmountField* edtMaxSum = nullptr;
    QCheckBox* chkPoint = nullptr;
    QLineEdit* edtPoint = nullptr;
    QToolButton* btnPoint = nullptr;
    TSideControls Pay;
    TSideControls Shop;
    TSourceEditor* memScript = nullptr;
    QToolButton* btnScript = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

    void btnSaveClick();
    void btnCmdClick();
    void btnFormClick();
    void btnPointClick();
    void btnScriptClick();
    // The passport picker preselected with the side's codes; on OK the field shows the chosen series.
    void PickPassports(TSideControls& side);
    void PickUids(TSideControls& side);

private:
    void build();
    QGroupBox* buildSide(TSideControls& side, const QString& caption, const QString& prefix);
    void SetAntifraudData(const IResultCMDPtr& answer, const IDataSetPtr& formFields);
    void fillSide(TSideControls& side, const IResultCMDPtr& answer, const QString& prefix);
    TRuleSide collectSide(const TSideControls& side) const;

    QString FCode;
    TMemTable* FDSListPoints;
    TMemTable* FDSListCmd;
    TMemTable* FDSListTariffs;
    IDataSetPtr FLevelTrust;
    // Codes the lookup tables did not know at load: shown as themselves and sent back unchanged.
    QStringList FKeptCmdCodes;
    QStringList FKeptPointCodes;
};

// Opens the rule editor in `mode` (otEdit with the rule's code; otAdd with an empty code for a new rule, with
// a rule's code for its clone); true when the rule was stored.
bool SetAntifraud(TOperationType mode, const QString& code, TMemTable* points, TMemTable* commands,
                  TMemTable* tariffs, const IDataSetPtr& levelTrust, QWidget* parent = nullptr);

} // namespace antifraud

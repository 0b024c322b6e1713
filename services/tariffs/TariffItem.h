#pragma once

#include "core/answers/ResultCMD.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/EditorDialog.h"

#include <QString>
#include <QStringList>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TAmountEdit;
class TCheckListCombo;
class TCommissionBlock;
class TGrid;
class TMemTable;

// What the plan editor hands to the rule editor.
struct TTariffRuleArgs
{
    TOperationType Mode = otAdd;
    QString Rule;                     // the rule to load: empty for a new one, the source rule for a copy
    QString Plan;                     // the plan a new or copied rule is saved into
    IResultCMDPtr Currencies;         // the "getlist_curr" answer; fetched when absent
    QString Sort;                     // sent as "sort"
    TMemTable* Commands = nullptr;    // "getlist_cmd" rows ("code", "cmd", "fin"); the caller's
    TMemTable* Points = nullptr;      // "getlist_point" rows ("num_point", "name"); the caller's
};

// "Условия по тарифу": one rule of a tariff plan, its conditions, four commission blocks and the additional
// posting templates.
class TfmTariffItem : public TEditorDialog
{
    Q_OBJECT
public:
    explicit TfmTariffItem(const TTariffRuleArgs& args, QWidget* parent = nullptr);
    ~TfmTariffItem() override;

    // Fills the lists, sets the defaults and reads the rule when there is one. False (nothing to show) when the
    // gateway table or a keyword list is missing (the latter after the error box). A rule that cannot be read is
    // shown in the error box unless `readError` is given, which then receives the text; the defaults stay.
    bool LoadData(QString* readError = nullptr);
    // The save command with the parameters the controls give; false (the dialog stays) when a condition cannot
    // be converted or the server refuses.
    bool SaveRule();

    QString SaveCommand() const { return FCMD; }
    TMemTable* Postings() const { return FDataSet.get(); }
    TCommissionBlock* Block(int index) const { return FBlocks.value(index); }

    QLineEdit* edtDescription = nullptr;
    QCheckBox* chkIsHow = nullptr;
    TCheckListCombo* cbHows = nullptr;
    QCheckBox* chkIsForm = nullptr;
    TAmountField* edtForms = nullptr;
    QCheckBox* chkIsAmountMin = nullptr;
    QComboBox* cbMinSumRule = nullptr;
    TAmountEdit* edtMin = nullptr;
    QCheckBox* chkIsAmountMax = nullptr;
    QComboBox* cbMaxSumRule = nullptr;
    TAmountEdit* edtMax = nullptr;
    QCheckBox* chkIsFields = nullptr;
    QLineEdit* edtValuesFields = nullptr;
    QCheckBox* chkIsCommand = nullptr;
    QLineEdit* edtCMDs = nullptr;
    QCheckBox* chkIsPoints = nullptr;
    QLineEdit* edtPoints = nullptr;
    QCheckBox* chkCurr = nullptr;
    QLineEdit* edtCurr = nullptr;
    QToolButton* btnForms = nullptr;
    QToolButton* btnFields = nullptr;
    QToolButton* btnCMDs = nullptr;
    QToolButton* btnPoints = nullptr;
    QToolButton* btnCurr = nullptr;
    QTabWidget* pcMain = nullptr;
    TGrid* grPostings = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnClone = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnDel = nullptr;
    QPushButton* btnFieldsUp = nullptr;
    QPushButton* btnFieldsDown = nullptr;
    QPushButton* btnSave = nullptr;

    // The handlers of the value buttons and the template buttons.
    void PickForms();
    void PickFields();
    void PickCommands();
    void PickPoints();
    void PickCurrencies();
    void AddPosting(TOperationType mode);
    void DeletePosting();

protected:
    void done(int result) override;

private:
    void buildConditions(QWidget* parent);
    void buildPostings(QWidget* page);
    void updateConditions();
    void updatePostingButtons();
    bool fillCurrencies(QString& error);
    void newPostingTable();
    void readRule(const IResultCMDPtr& answer);
    void SetFieldValues(const QString& text);
    void storeLayout();

    TTariffRuleArgs FArgs;
    QString FCMD;
    QList<TCommissionBlock*> FBlocks;
    std::unique_ptr<TMemTable> FDataSet;
    std::unique_ptr<TMemTable> FCurrencies;   // codes and short names of the currencies answer
    QStringList FKeptCommands, FKeptPoints, FKeptCurrencies;
    QString FFieldValues;  // the field-value condition in the server's text form
    bool FShowingFieldValues = false;
};

// Opens the rule editor for the mode: true when the rule was saved. Loading failures that leave nothing to show
// open nothing.
bool SetTariffRule(const TTariffRuleArgs& args, QWidget* parent = nullptr);

// How a rule copied without showing the editor ended.
enum class TRuleCopy { Saved, NotRead, NotSaved };

// Saves a copy of `args.Rule` into `args.Plan` without showing the editor (mode otClone). A source that cannot
// be read is not saved from the editor's defaults (that would make a rule without conditions or commissions):
// NotRead with the reason in `error` and no box shown; the caller reports it. A refused save shows the error
// box and gives NotSaved with the text.
TRuleCopy AddTariffRule(const TTariffRuleArgs& args, QString* error = nullptr);

#pragma once

#include "core/answers/DataSet.h"
#include "core/answers/HybridArray.h"
#include "core/answers/ResultCMD.h"
#include "core/channel/SEMTRAOperation.h"
#include "shell/dialogs/EditorDialog.h"

#include <QDialog>
#include <QString>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TGrid;
class TMemTable;

// "Добавление / редактирование тарифа": one tariff plan with its name, passport series, ordered rules and
// ordered limits; creates, edits and copies plans.
class TfmTariffAdd : public QDialog
{
    Q_OBJECT
public:
    explicit TfmTariffAdd(QWidget* parent = nullptr);
    ~TfmTariffAdd() override;

    // Reads the batch's reference lists and, for a plan given by code, its limits and rules; false when the
    // dialog must not open (the gateways or commands unreadable, or the rules of the plan).
    bool Prepare(const QString& passports, const QString& name, const QString& code, TOperationType mode,
                 const ICollectionOperationPtr& batch);

    // The rules or limits fetched again; the rows shown before keep their order. False after the error box.
    bool LoadRules(const IResultCMDPtr& fetched = nullptr);
    bool LoadLimits();
    // Copies every shown rule and limit of the source plan into the plan `newCode`.
    void CloneRulesAndLimits(const QString& newCode);

    bool btnSaveClick();
    void btnAddClick();
    void btnCloneClick();
    void btnEditClick();
    void btnDelClick();
    void btnFieldsUpClick();
    void btnFieldsDownClick();
    void btnAddLimitClick();
    void btnCloneLimitClick();
    void btnEditLimitClick();
    void btnDelLimitClick();
    void btnUpLimitClick();
    void btnDownLimitClick();
    void PickPassports();

    TMemTable* DataSet() const { return FDataSet.get(); }
    TMemTable* DataSetLimit() const { return FDataSetLimit.get(); }
    bool NeedRefresh() const { return FNeedRefresh; }

    TOperationType FOperationType = otAdd;
    QString FTariffPlanCode;
    IResultCMDPtr FResCurr;
    IDataSetPtr FTableGroups, FTablePassports;
    IHybridArrayPtr FPassportGroups;

    QLabel* lblInfo = nullptr;
    QLineEdit* edtTariffName = nullptr;
    QLineEdit* cePassports = nullptr;
    QToolButton* btnPassports = nullptr;
    TGrid* DBGrid = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnClone = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnDel = nullptr;
    QPushButton* btnFieldsUp = nullptr;
    QPushButton* btnFieldsDown = nullptr;
    TGrid* DBGridLimit = nullptr;
    QPushButton* btnAddLimit = nullptr;
    QPushButton* btnCloneLimit = nullptr;
    QPushButton* btnEditLimit = nullptr;
    QPushButton* btnDelLimit = nullptr;
    QPushButton* btnUpLimit = nullptr;
    QPushButton* btnDownLimit = nullptr;
    QPushButton* btnSave = nullptr;

public slots:
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void setRuleButtons();
    void setLimitButtons();
    bool readList(const IResultCMDPtr& answer, const QString& tableName, TMemTable& table, TGrid& grid,
                  const QString& key, QString& err);

    std::unique_ptr<TMemTable> FDataSet, FDataSetLimit, FDSListCmd, FDSListPoints;
    std::unique_ptr<TMemTable> FCurrencies;  // codes and short names, to show the rules' currencies by name
    bool FNeedRefresh = false;
};

// Opens the plan editor: a new plan (no code, otAdd), a copy of the plan `code` (otAdd) or the plan itself
// (otEdit). True when a save of the plan succeeded.
bool SetTariffPlanAsync(const QString& passports, const QString& name, const QString& code, TOperationType mode,
                        QWidget* parent = nullptr);

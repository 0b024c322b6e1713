#pragma once

#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/EditorDialog.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;
class TGrid;
class TMemTable;

// "Лимиты по тарифу": one limit of a tariff plan with its conditions, its strategy and, for "Ограничить",
// its restrictions.
class TfmTariffLimitAdd : public QDialog
{
    Q_OBJECT
public:
    explicit TfmTariffLimitAdd(QWidget* parent = nullptr);
    ~TfmTariffLimitAdd() override;

    // Fills the lists and, for a limit that was fetched, the values and its restrictions; false when the
    // dialog cannot open (the reason shown, except for a missing gateway table).
    bool LoadData(const IResultCMDPtr& limit, const IResultCMDPtr& restrictions, bool fetched);
    // Sends the limit; true and closed with OK on success.
    bool btnSaveClick();
    // Fetches the restrictions again; false after the error box.
    bool RefreshRestrictions();

    void btnAddClick();
    void btnCloneClick();
    void btnEditClick();
    void btnDelClick();

    TMemTable* DataSet() const { return FDataSet.get(); }
    bool NeedRefresh() const { return FNeedRefresh; }

    TOperationType FOperationType = otAdd;
    QString FTariffPlanCode;
    QString FTarifLimitCode;
    TMemTable* FDSListCmd = nullptr;

    QLineEdit* edtTarifLimitName = nullptr;
    QComboBox* cbOperationType = nullptr;
    QCheckBox* chkIfCommand = nullptr;
    QComboBox* cbIfCommand = nullptr;
    QLineEdit* ceIfCommand = nullptr;
    QToolButton* btnIfCommand = nullptr;
    QCheckBox* chkIfHow = nullptr;
    QComboBox* cbIfHow = nullptr;
    QListWidget* cbHows = nullptr;
    QCheckBox* chkIfForm = nullptr;
    QComboBox* cbIfForm = nullptr;
    TAmountField* ceIfForm = nullptr;
    QToolButton* btnIfForm = nullptr;
    QCheckBox* chkIfCurrency = nullptr;
    QComboBox* cbIfCurrency = nullptr;
    QLineEdit* ceIfCurrency = nullptr;
    QToolButton* btnIfCurrency = nullptr;
    QRadioButton* rbWithoutRestrictions = nullptr;
    QRadioButton* rbRestrictions = nullptr;
    QRadioButton* rbBan = nullptr;
    QGroupBox* grpRestrictConditions = nullptr;
    TGrid* DBGrid = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnDel = nullptr;
    QPushButton* btnClone = nullptr;
    QPushButton* btnSave = nullptr;

public slots:
    void done(int result) override;

private:
    void build();
    void strategyChanged();
    void setRestrictionButtons();
    bool fillRestrictions(const IResultCMDPtr& answer, QString& err);
    void pickCommands();
    void pickForms();
    void pickCurrencies();
    QString strategy() const;

    std::unique_ptr<TMemTable> FDataSet;
    std::unique_ptr<TMemTable> FFinCommands;
    QStringList FKeptCommandCodes;
    bool FNeedRefresh = false;
    bool FLoading = false;
};

// Opens the limit `code` of the plan `planCode` in the given mode (`otClone`: saved as a new limit of the
// plan without being shown). True when it was saved.
bool SetTarifLimitAsync(const QString& code, const QString& planCode, TMemTable* commands, TOperationType mode,
                        QWidget* parent = nullptr);

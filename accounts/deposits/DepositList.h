#pragma once

#include "accounts/deposits/ContractList.h"
#include "shell/dialogs/AmountField.h"

#include <QString>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

// "Вклады": the deposits of the partner cooperative, for administrators (every depositor, signing by the
// system) or for the depositor's own deposits; the mode is fixed when the screen is made.
class TfmPayDepositList : public TContractListScreen
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("adm_getlist_deposit");

    TfmPayDepositList(bool admin, QWidget* owner, QWidget* tabSheet);
    TfmPayDepositList(bool admin, QWidget* owner);
    ~TfmPayDepositList() override;

    // The deposit types of the last type request.
    IDataSetPtr TableDepTypes() const { return TableTypes(); }

    void UpdateActions() override;

    void btnEditTypesClick();
    void btnPickUsersClick();
    void btnCreateClick();
    void btnDepositParamClick();
    void btnHistoryClick();
    // The contract as a PDF file of the operator's choice, opened on request.
    void SaveContract();
    void SignContract();
    void OpenSupport();

    QComboBox* cbStatus = nullptr;
    QComboBox* cbStatusOutput = nullptr;
    QComboBox* cbStatusCompensation = nullptr;
    QLineEdit* edtNumDeposit = nullptr;
    QLabel* lblId = nullptr;
    QWidget* pnlId = nullptr;
    TAmountField* edtId = nullptr;
    QToolButton* btnPickUsers = nullptr;

    QPushButton* RzBitBtn1 = nullptr;
    QPushButton* btnCreate = nullptr;
    QPushButton* btnDepositParam = nullptr;
    QPushButton* btnHistory = nullptr;
    QPushButton* btnContract = nullptr;
    QPushButton* RzMenuButton3 = nullptr;

    // "Договор" drop-down.
    QMenu* pmContract = nullptr;
    QAction* actPrint = nullptr;
    QAction* actSign = nullptr;
    QAction* actSupport = nullptr;
    // The grid's pop-up.
    QMenu* pmList = nullptr;
    QAction* miCreate = nullptr;
    QAction* miParams = nullptr;
    QAction* miHistory = nullptr;
    QAction* miSaveContract = nullptr;
    QAction* miSignContract = nullptr;
    QAction* miSupport = nullptr;
    QAction* miRefresh = nullptr;

protected:
    bool BuildRequest(TListRequest& request) override;
    QMenu* PopupMenu() override;
    void RowDoubleClicked() override;

private:
    void build();
    bool HasRow() const;
};

void RegisterDepositListOpeners();

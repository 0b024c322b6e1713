#pragma once

#include "shell/lists/OlderListScreen.h"

#include <memory>

class IDlgStatusBack;
class QComboBox;
class TDateField;
class QRadioButton;
class QWidget;

// "Заказы на выплату по банку": the staff's list of bank payout orders; an order is viewed with the recipient's
// requisites and marked paid or refused.
class TfmAdmBankOut : public TOlderListScreen
{
    Q_OBJECT
public:
    static constexpr const char* GridKeyName = "adm_getlist_bankout";

    TfmAdmBankOut(QWidget* owner, QWidget* tabSheet);
    explicit TfmAdmBankOut(QWidget* owner);
    ~TfmAdmBankOut() override;

    void btnShowClick() override;
    uCMD_::TFormFields ListFields() const;

    // The status actions; `transact` is the transaction the refusal dialog is made for. Each changes the kept
    // row of the current grid row only when the server took the change; true then.
    bool SetPaid(const QString& code);
    bool SetRefused(const QString& code, const QString& transact);
    void PaidClick();
    void RefusedClick();
    void ParamsClick();
    // Whether the current row can be acted on: a shown list and a first data cell that is not empty.
    bool HasActionRow() const;

    QRadioButton* rbAll = nullptr;
    QRadioButton* rbPeriod = nullptr;
    QWidget* pnlPeriod = nullptr;
    TDateField* dtpBegin = nullptr;
    TDateField* dtpEnd = nullptr;
    QComboBox* cbPeriod = nullptr;
    QComboBox* cbDone = nullptr;
    QToolButton* btnFinish = nullptr;
    QAction* miParams = nullptr;
    QAction* miRefresh = nullptr;
    QAction* miPaid = nullptr;
    QAction* miRefused = nullptr;

private:
    void build();
    void ChangeRow(const QString& done, const QString& result, const QString& status);
    // Sends one status change and shows its text; the answer only when the server took it.
    uCMD_::TResultCMDPtr SendStatus(const uCMD_::TFormFields& fields);

    std::unique_ptr<IDlgStatusBack> FDlgStatus;
};

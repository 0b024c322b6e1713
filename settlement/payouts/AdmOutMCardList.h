#pragma once

#include "shell/lists/OlderListScreen.h"

#include <memory>

class IDlgStatusBack;
class QComboBox;
class TDateField;
class QLineEdit;
class QRadioButton;
class QWidget;

// "Адм. вывод на карты": the staff's list of card payout orders, where an order is marked paid, refused or
// given a temporary result.
class TfmAdmOutMCardList : public TOlderListScreen
{
    Q_OBJECT
public:
    static constexpr const char* GridKeyName = "adm_getlist_mcard_request";

    TfmAdmOutMCardList(QWidget* owner, QWidget* tabSheet);
    explicit TfmAdmOutMCardList(QWidget* owner);
    ~TfmAdmOutMCardList() override;

    void btnShowClick() override;
    uCMD_::TFormFields ListFields() const;

    // The status actions on the current row.
    void SetPaid();
    void SetRefused();
    void SetTemporaryResult();

    QRadioButton* rbAllDates = nullptr;
    QRadioButton* rbPeriod = nullptr;
    QWidget* pnlPeriod = nullptr;
    TDateField* dtpBegin = nullptr;
    TDateField* dtpEnd = nullptr;
    QRadioButton* rbAllSubdealers = nullptr;
    QRadioButton* rbSubdealers = nullptr;
    QLineEdit* edtSubdealers = nullptr;
    QComboBox* cbStatus = nullptr;
    QToolButton* btnStatus = nullptr;
    QAction* miPaid = nullptr;
    QAction* miRefused = nullptr;
    QAction* miTemporary = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void UpdateFilters();
    // The current answer row of a shown list, -1 (nothing to act on) otherwise.
    int ActionRow() const;
    // Sends one status change; the answer only when the server took it (its text shown either way).
    uCMD_::TResultCMDPtr SendStatus(const uCMD_::TFormFields& fields);

    std::unique_ptr<IDlgStatusBack> FDlgStatus;
};

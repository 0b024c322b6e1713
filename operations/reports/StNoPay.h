#pragma once

#include "shell/dialogs/AmountField.h"
#include "shell/lists/OlderListScreen.h"

#include <QString>

class QAction;
class QCheckBox;
class QComboBox;
class TDateField;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QToolButton;

// "Отказанные платежи": the payments refused in a period under the screen's filters; a received one can be
// posted or its money returned to the payer.
class TfmStNoPay : public TOlderListScreen
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("getlist_nopay");

    TfmStNoPay(QWidget* owner, QWidget* tabSheet);
    // A window of its own (tests, screenshots).
    explicit TfmStNoPay(QWidget* owner);
    ~TfmStNoPay() override;

    // The form fields of the list request, in the order they are sent.
    uCMD_::TFormFields ListFields() const;

    void btnShowClick() override;
    void miPayClick();
    void miReturnClick();
    void miShowTransactClick();
    // The column chooser over the held answer's columns; the list is shown again with the chosen ones.
    void ColumnsClick() override;
    void btnSubdealersClick();
    void btnRefreshPointsClick();
    // Enables the pop-up's items for the current row.
    void UpdateMenu();

    TDateField* dtpBegin = nullptr;
    TDateField* dtpEnd = nullptr;
    QComboBox* cbPoint = nullptr;
    QToolButton* btnRefreshPoints = nullptr;
    QComboBox* cbStatus = nullptr;
    TAmountField* edtCheck = nullptr;
    TAmountField* edtForm = nullptr;
    QLineEdit* edtParam = nullptr;
    TAmountField* edtSubdealers = nullptr;
    QToolButton* btnSubdealers = nullptr;
    QCheckBox* chkLimit = nullptr;
    TAmountField* edtLimit = nullptr;
    QToolButton* btnActions = nullptr;
    QAction* miPay = nullptr;
    QAction* miReturn = nullptr;
    QAction* miRefresh = nullptr;
    QAction* miShowTransact = nullptr;

private:
    void build();
    void loadPoints();
    // Posts or returns the current row's payment: the server's refusal in the error box, its success text in
    // the information box.
    void sendForCheck(const QString& cmd);
};

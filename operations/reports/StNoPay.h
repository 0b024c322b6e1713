#pragma once

#include "core/OlderCMD.h"
#include "shell/ChildForm.h"

#include <QString>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QToolButton;

// "Отказанные платежи": the payments refused in a period under the screen's filters; a received one can be
// posted or its money returned to the payer.
class TfmStNoPay : public TChildForm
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

    void btnShowClick();
    void miPayClick();
    void miReturnClick();
    void miShowTransactClick();
    void miExportClick();
    void miPrintClick();
    void miColumnsClick();
    void btnSubdealersClick();
    void btnRefreshPointsClick();
    // Enables the pop-up's items for the current row.
    void UpdateMenu();

    bool WasShow() const { return FWasShow; }
    uCMD_::TResultCMD* Answer() const { return FResShow.get(); }
    // A field of the grid's current row; empty without one.
    QString CurrentValue(const QString& field) const;

    QDateEdit* dtpBegin = nullptr;
    QDateEdit* dtpEnd = nullptr;
    QComboBox* cbPoint = nullptr;
    QToolButton* btnRefreshPoints = nullptr;
    QComboBox* cbStatus = nullptr;
    QLineEdit* edtCheck = nullptr;
    QLineEdit* edtForm = nullptr;
    QLineEdit* edtParam = nullptr;
    QLineEdit* edtSubdealers = nullptr;
    QToolButton* btnSubdealers = nullptr;
    QCheckBox* chkLimit = nullptr;
    QLineEdit* edtLimit = nullptr;
    QPushButton* btnShow = nullptr;
    QToolButton* btnActions = nullptr;
    QTableWidget* sgList = nullptr;
    QMenu* pmGrid = nullptr;
    QAction* miPay = nullptr;
    QAction* miReturn = nullptr;
    QAction* miRefresh = nullptr;
    QAction* miShowTransact = nullptr;
    QAction* miExport = nullptr;
    QAction* miPrint = nullptr;
    QAction* miColumns = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void loadPoints();
    void saveWidths();
    // Posts or returns the current row's payment: the server's refusal in the error box, its success text in
    // the information box.
    void sendForCheck(const QString& cmd);

    uCMD_::TResultCMDPtr FResShow;
    bool FWasShow = false;
};

#pragma once

#include "core/channel/OlderCMD.h"
#include "shell/lists/ChildForm.h"

#include <QString>

class QAction;
class QMenu;
class QPushButton;
class QTableWidget;

// "Поставщики услуг": the registered service providers, with registration and editing.
class TfmMnProviderList : public TChildForm
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("getlist_partner_provider");

    TfmMnProviderList(QWidget* owner, QWidget* tabSheet);
    ~TfmMnProviderList() override;

    // Fetches the list into the grid.
    void btnShowClick();
    void btnRegisterClick();
    void btnEditClick();
    void btnDeleteClick();
    void miExportClick();
    void miPrintClick();

    // The "codes" of the grid's current row; empty without one.
    QString CurrentCodes() const;
    uCMD_::TResultCMD* Answer() const { return FAnswer.get(); }

    QTableWidget* sgProviders = nullptr;
    QPushButton* btnShow = nullptr;
    QPushButton* btnRegister = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnDelete = nullptr;
    QMenu* pmGrid = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void saveWidths();

    uCMD_::TResultCMDPtr FAnswer;
    bool FShown = false;
};

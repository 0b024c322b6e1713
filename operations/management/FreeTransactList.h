#pragma once

#include "core/answers/HybridArray.h"
#include "core/channel/SEMTRAOperation.h"
#include "operations/finstat/OperationListKit.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/EditorDialog.h"
#include "shell/lists/ListScreen.h"

#include <QString>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
class QLineEdit;
class QToolButton;
class TCheckListCombo;
class TFrameDateFilter;
class TMemTable;

// "Свободные транзакции": the operations made as free transactions, under the financial statistics'
// filters, and the place where one is created or cloned.
class TfmFreeTransactList : public TListScreen
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("getlist_finoperation_free");
    // The command code of the operations a free transaction makes.
    static inline const QString FreeTransactCode = QStringLiteral("78936");
    static QString FixedFields();

    TfmFreeTransactList(QWidget* owner, QWidget* tabSheet);
    // A window of its own (tests, screenshots).
    explicit TfmFreeTransactList(QWidget* owner);
    ~TfmFreeTransactList() override;

    // The request parameters the filters give now; false (reason set) when the amount condition cannot be built.
    bool FilterParams(IHybridArrayPtr& params, QString& reason) const;

    void btnExtFiltersClick();
    void btnResetFiltersClick();
    void btnColumnsClick();
    void btnSubdealersClick();
    void btnExportClick();
    void btnAddClick();
    void btnCloneClick();
    void btnDetailsClick();

    // The editor the buttons open; tests put a recorder in its place.
    std::function<bool(const QString&, TOperationType, bool, QWidget*)> EditTransact;

    TTypeLocal FTypeLocal;
    QString FAllFields;
    QString FAllFieldsCaption;
    QStringList FListZenks;
    IHybridArrayPtr FListPrograms;
    IHybridArrayPtr FListPoints;
    TMemTable* FListCMD = nullptr;

    TFrameDateFilter* FDFilter = nullptr;
    QComboBox* cbTypeId = nullptr;
    TCheckListCombo* cbStatus = nullptr;
    QListWidget* clbStatus = nullptr;
    QCheckBox* chkId = nullptr;
    TAmountField* edtId = nullptr;
    QToolButton* btnId = nullptr;
    QCheckBox* cbLimit = nullptr;
    TAmountField* edtLimit = nullptr;
    QPushButton* btnExtFilters = nullptr;
    QPushButton* btnResetFilters = nullptr;
    QPushButton* btnColumns = nullptr;
    QPushButton* btnExport = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnClone = nullptr;
    QPushButton* btnDetails = nullptr;

protected:
    bool BuildRequest(TListRequest& request) override;
    void AfterFill() override;
    void RowDoubleClicked() override;

private:
    void build();
    void FormCreate();
    // The filter record's defaults: no additional filter, the free transactions' command code.
    void ResetTypeLocal();
};

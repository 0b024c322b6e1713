#pragma once

#include "shell/lists/ListScreen.h"

#include <QString>

class QCheckBox;
class QComboBox;
class TDateField;
class QMenu;
class QPushButton;
class TAmountField;
class QToolButton;

// The unloading records of ATMs by period and ATM; new rests are entered and saved ones opened in the rests
// editor, and the list is fetched again after the editor saved.
class TfmIncass2RestList : public TListScreen
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("getlist_incass_atm_rest");
    static inline const QString RefreshAtmsValue = QStringLiteral("-100");

    TfmIncass2RestList(QWidget* owner, QWidget* tabSheet);
    explicit TfmIncass2RestList(QWidget* owner);

    void LoadAtms();
    void btnAddClick();
    void EditClick();

    QCheckBox* chkPeriod = nullptr;
    TDateField* dtpBegin = nullptr;
    TDateField* dtpEnd = nullptr;
    QComboBox* cbNumPoint = nullptr;
    QToolButton* btnRefreshAtms = nullptr;
    QCheckBox* chkLimit = nullptr;
    TAmountField* edtLimit = nullptr;
    QPushButton* btnAdd = nullptr;

protected:
    bool BuildRequest(TListRequest& request) override;
    QMenu* PopupMenu() override;
    // A double click on a record opens it, as "Редактировать" does.
    void RowDoubleClicked() override;

private:
    void build();

    QMenu* FPopup = nullptr;
};

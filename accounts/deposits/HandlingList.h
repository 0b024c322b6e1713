#pragma once

#include "platform/Currency.h"
#include "shell/dialogs/AmountField.h"
#include "shell/lists/ListScreen.h"

#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;
class TDateField;
class QLineEdit;
class QMenu;
class QPushButton;
class TSummaryPanel;

// One transfer as the totals read it.
struct THandlingRow
{
    Currency Amount;
    Currency Insured;
    QString Curr;
};

// The totals panel's texts: the caption line and one line per currency, in the order of first occurrence.
struct THandlingTotals
{
    QString Caption;
    QStringList Lines;
};
THandlingTotals BuildHandlingTotals(const QList<THandlingRow>& rows);

// "Передачи в управление": transfers into trust management with their totals per currency.
class TfmHandlingList : public TListScreen
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("sub_getlist_handlings");

    TfmHandlingList(QWidget* owner, QWidget* tabSheet);
    explicit TfmHandlingList(QWidget* owner);
    ~TfmHandlingList() override;

    // The filters could be filled (the list is fetched on creation only then).
    bool FiltersLoaded() const { return FFiltersLoaded; }
    TSummaryPanel* Summary() const { return pnlSummary; }

    void btnTypesClick();
    void btnPickUsersClick();

    QComboBox* cbStatus = nullptr;
    QComboBox* cbTypeInvestment = nullptr;
    QComboBox* cbCurr = nullptr;
    TAmountField* edtId = nullptr;
    QPushButton* btnPickUsers = nullptr;
    TDateField* dtpBegin = nullptr;
    TDateField* dtpEnd = nullptr;
    QPushButton* btnTypes = nullptr;

protected:
    bool BuildRequest(TListRequest& request) override;
    void AfterFill() override;
    QMenu* PopupMenu() override;

private:
    void build();
    bool LoadFilters();

    TSummaryPanel* pnlSummary = nullptr;
    QMenu* pmList = nullptr;
    bool FFiltersLoaded = false;
};

void RegisterHandlingOpeners();

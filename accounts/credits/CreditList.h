#pragma once

#include "platform/Currency.h"
#include "accounts/deposits/ContractList.h"
#include "shell/dialogs/AmountField.h"

#include <QList>
#include <QString>
#include <QStringList>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TSummaryPanel;

// The sums of one credit status over the rows of a credits answer.
struct TCreditStatusSum
{
    QString Status;
    Currency Amount;
    Currency Debt;
    Currency Delay;
};

// Sums per "status_text" in the order of each status's first row. An empty amount counts 0, amounts are
// written with "."; a text that is no number counts 0 too, so that the panel always matches the grid.
QList<TCreditStatusSum> SumCreditsByStatus(const IDataSetPtr& table);

// The panel's lines: caption, one line per status, totals; the text padded to 60 characters and the three
// sums right-aligned in columns at least 20 wide.
struct TCreditSummaryText
{
    QString Caption;
    QStringList Lines;
    QString Footer;
};
TCreditSummaryText CreditSummaryText(const QList<TCreditStatusSum>& sums);

// "Кредиты": the credits of the subdealers with their sums per status and every operation on a credit.
class TfmPayCreditList : public TContractListScreen
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("sub_getlist_borrow");

    TfmPayCreditList(bool admin, QWidget* owner, QWidget* tabSheet);
    TfmPayCreditList(bool admin, QWidget* owner);
    ~TfmPayCreditList() override;

    IDataSetPtr TableCreditTypes() const { return TableTypes(); }
    TSummaryPanel* SummaryPanel() const { return rzPanelSum; }
    QLabel* FooterLabel() const { return lblFooter; }

    // The actions that need a row, enabled exactly when the list has rows.
    void UpdateActions() override;

    void aNewBorrowExecute();
    void aEditBorrowExecute();
    void aPayBorrowExecute();
    void aCreateRecordInputExecute();
    void aRejectionBorrowExecute();
    void aWriteOrderExecute();
    void aSaveOrderExecute();
    void aHistoryExecute();
    void aCopyZenkNumExecute();
    void aCopyOrderNumExecute();
    void btnEditCreditTypeClick();
    void btnExportClick();

    QComboBox* cbStatus = nullptr;
    QLineEdit* edtNumCredit = nullptr;
    QLineEdit* edtOrderNum = nullptr;
    QLabel* lblId = nullptr;
    TAmountField* edtId = nullptr;
    QPushButton* btnEditCreditType = nullptr;
    QPushButton* btnExport = nullptr;

    QAction* aNewBorrow = nullptr;
    QAction* aEditBorrow = nullptr;
    QAction* aPayBorrow = nullptr;
    QAction* aCreateRecordInput = nullptr;
    QAction* aRejectionBorrow = nullptr;
    QAction* aWriteOrder = nullptr;
    QAction* aSaveOrder = nullptr;
    QAction* aHistory = nullptr;
    QAction* aCopyZenkNum = nullptr;
    QAction* aCopyOrderNum = nullptr;
    QAction* aCopyUserID = nullptr;
    QAction* aExport = nullptr;
    QMenu* pmList = nullptr;

protected:
    bool BuildRequest(TListRequest& request) override;
    void AfterFill() override;
    QMenu* PopupMenu() override;
    void RowDoubleClicked() override;

private:
    void build();
    void DrawSummary();
    // Runs `step` and puts the row with the same account number back as current.
    void KeepingRow(const std::function<void()>& step);

    TSummaryPanel* rzPanelSum = nullptr;
    QLabel* lblFooter = nullptr;
};

void RegisterCreditListOpeners();

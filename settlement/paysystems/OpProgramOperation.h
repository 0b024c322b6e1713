#pragma once

#include "core/channel/OlderCMD.h"
#include "shell/lists/ChildForm.h"

class QCheckBox;
class QComboBox;
class TDateField;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QWidget;

// "Фин.операции из ПО": the operations made through one partner program over a period with their totals per
// currency, and the rewards accrued for them.
class TfmOpProgramOperation : public TChildForm
{
    Q_OBJECT
public:
    TfmOpProgramOperation(QWidget* owner, QWidget* tabSheet);
    explicit TfmOpProgramOperation(QWidget* owner);
    ~TfmOpProgramOperation() override;

    enum TPage { pgOperations, pgRewards };

    // "Обновить": the page that is showing.
    void btnRefreshClick();
    // Another page chosen: fetched when it is stale.
    void PageChanged(int page);

    QComboBox* cbProgram;
    TDateField* dtpFrom;
    TDateField* dtpTo;
    QComboBox* cbPeriod;
    QCheckBox* chkInOperation;
    QPushButton* btnRefresh;
    QTabWidget* pcPages;
    QTableWidget* sgOperations;
    QWidget* pnlSummary;
    QTableWidget* sgRewards;

private:
    void build();
    void RefreshOperations();
    void RefreshRewards();
    void ShowSummary();

    uCMD_::TResultCMDPtr FOperations;
    uCMD_::TResultCMDPtr FRewards;
    bool FWasShow[2] = {false, false};
    bool FFresh[2] = {false, false};
    bool FSwitching = false;
};

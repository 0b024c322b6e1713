#pragma once

#include "core/answers/HybridArray.h"
#include "operations/finstat/FinStOnlineActions.h"
#include "operations/finstat/FinStOnlineList.h"
#include "operations/finstat/OperationListKit.h"
#include "shell/dialogs/AmountField.h"
#include "shell/lists/ListScreen.h"

#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QPlainTextEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QToolButton;
class TCheckListCombo;
class TFrameDateFilter;
class TMassRun;
class TMemTable;
struct TFinStFilters;

// "Финансовая статистика": every financial operation of the system under the chosen filters, coloured by
// its completion status (with local per-operation overrides), with the totals of the listed amounts.
class TfmFinStOnline : public TListScreen, private IFinStOnlineList
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("getlist_finoperation");

    TfmFinStOnline(QWidget* owner, QWidget* tabSheet);
    // A window of its own (tests, screenshots).
    explicit TfmFinStOnline(QWidget* owner);
    ~TfmFinStOnline() override;

    // The request parameters the filters give now, in the order they are sent; false (reason set) when the
    // amount condition cannot be built.
    bool FilterParams(IHybridArrayPtr& params, QString& reason) const;
    // The totals panel's sixteen values, successful then unsuccessful, in the panel's order.
    QStringList TotalsTexts() const;
    QString ProgramStateText() const;
    // Adds a note to the status label unless it is already there.
    void AddProgramStateNote(const QString& note) override;

    // Colours the current row locally ("T" + its transaction number), kept in TransactColor.xml.
    void SetRowColor(const QColor& color);
    // Writes the colour overrides; false (shown in the log) when the file cannot be written.
    bool SaveColors();

    // Sets the filters another screen asks for (the typed entry of the shell).
    void ApplyFilters(const TFinStFilters& filters);

    void btnExtFiltersClick();
    void btnResetFiltersClick();
    void btnColumnsClick();
    void btnSubdealersClick();
    void miDetailsClick();

    // ---- Actions on the listed operations (TFinStOnlineActions)
    void RunAction(TFinStAction action) { FActions->RunAction(action); }
    void UpdateActions(bool popup) { FActions->UpdateActions(popup); }
    QObject* ActionControl(const QString& name) const { return FActions->ActionControl(name); }
    void MassRepayShow() { FActions->MassRepayShow(); }
    bool MassRepayRun() { return FActions->MassRepayRun(); }
    TMassRun* MassRun() const { return FActions->MassRun(); }

    bool CanChange() override;
    bool StopsForClose() override;
    void StopForClose() override;

    using TActionDialogs = TFinStActionDialogs;
    TActionDialogs Dialogs;
    void OnPreShowExecute();
    void OnShowExecute();
    QAction* HotKeyAction(THotKey key) override;

    // ---- State
    TTypeLocal FTypeLocal;
    QString FAllFields;
    QString FAllFieldsCaption;
    QStringList FZenkList;               // "account=text" lines for the search dialog
    IHybridArrayPtr FProgramsList;       // program name → code, filled by the worker
    IHybridArrayPtr FPointsList;         // "num - name" → num
    IHybridArrayPtr FTransactColors;     // "T<transact>" → decimal colour
    TMemTable* FCmdTable = nullptr;      // commands of the financial group
    bool FPreShow = false;
    bool FIsShow = false;                // a load has filled the grid
    bool FPointsFailed = false;

    // ---- Controls
    TFrameDateFilter* FrameDate = nullptr;
    QToolButton* btnDateType = nullptr;
    QMenu* pmDateType = nullptr;
    QLabel* lblTypeId = nullptr;
    QComboBox* cbTypeId = nullptr;
    QLabel* lblStatus = nullptr;
    TCheckListCombo* cbStatus = nullptr;
    QListWidget* clbStatus = nullptr;
    QLabel* lblSubdealers = nullptr;
    TAmountField* edtSubdealers = nullptr;
    QToolButton* btnSubdealers = nullptr;
    QCheckBox* chkAllSubdealers = nullptr;
    QCheckBox* chkLimit = nullptr;
    QWidget* pnlLimit = nullptr;
    TAmountField* edtLimit = nullptr;
    QCheckBox* chkNoQueueReturns = nullptr;
    QLabel* lblPayLevelTrust = nullptr;
    QComboBox* cbPayLevelTrust = nullptr;
    QLabel* lblShopLevelTrust = nullptr;
    QComboBox* cbShopLevelTrust = nullptr;
    QLabel* lblProgramState = nullptr;
    QPushButton* btnExtFilters = nullptr;
    QPushButton* btnResetFilters = nullptr;
    QPushButton* btnColumns = nullptr;
    QPushButton* btnColor = nullptr;
    QToolButton* btnColorPick = nullptr;
    QColor FColor = QColor(0xFF, 0xC0, 0xC0);
    std::array<QLabel*, 8> lblTotals{};
    std::array<QLabel*, 8> lblTotalsFail{};
    // The actions' controls that callers reach through the list.
    QMenu* pmGrid = nullptr;
    QAction* miDetails = nullptr;
    QAction* miRefresh = nullptr;
    QWidget* pMassQR = nullptr;
    QPushButton* btnMassQRCancel = nullptr;
    QGroupBox* gbMassQR = nullptr;
    QPlainTextEdit* mMassQR = nullptr;
    QPushButton* btnMassQRBreak = nullptr;
    QAction* OnPreShow = nullptr;
    QAction* OnShow = nullptr;
    int FDateType = 0;                   // 0 start, 1 end, 2 annulment

private:
    TFinStOnlineActions* FActions = nullptr;

    // The list the actions work on.
    TListScreen& Screen() override { return *this; }
    bool Loaded() const override { return FIsShow; }
    void ShowDetails() override { miDetailsClick(); }
    void RecolorCurrentRow() override { SetRowColor(FColor); }
    QString StatusName(const QString& done) const override;
    const TFinStActionDialogs& ActionDialogs() const override { return Dialogs; }

protected:
    bool BuildRequest(TListRequest& request) override;
    void AfterFill() override;
    QMenu* PopupMenu() override;
    void RowDoubleClicked() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void buildFilters();
    void buildTotals();
    void buildActions();
    void formCreate();
    void setDateType(int type);
    // The trust group captions and choices, shown and enabled together.
    std::array<QWidget*, 4> trustWidgets() const;
};

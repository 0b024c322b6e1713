#pragma once

#include "core/answers/HybridArray.h"
#include "operations/actions/ActivateMomentalPay.h"
#include "operations/actions/DlgStatus.h"
#include "operations/actions/FinStActions.h"
#include "operations/actions/FmDebugLog.h"
#include "operations/actions/FmDone.h"
#include "operations/actions/FmGetTransactNotice.h"
#include "operations/actions/Rehow.h"
#include "operations/actions/RepayHistory.h"
#include "operations/finstat/OperationListKit.h"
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
class QSpinBox;
class QToolButton;
class TCheckListCombo;
class TFrameDateFilter;
class TMassRun;
class TMemTable;
struct TFinStFilters;

// "Финансовая статистика": every financial operation of the system under the chosen filters, coloured by
// its completion status (with local per-operation overrides), with the totals of the listed amounts.
class TfmFinStOnline : public TListScreen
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
    void AddProgramStateNote(const QString& note);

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

    // ---- Actions on the listed operations
    // Runs the action of a control of the action table (nothing while a run goes).
    void RunAction(TFinStAction action);
    // Shows and enables every control of the action table for the situation now; `popup`: the pop-up is
    // opening, so the current row's completion state counts too.
    void UpdateActions(bool popup);
    // The control of the action table of that name (a QAction or a QWidget).
    QObject* ActionControl(const QString& name) const { return FControls.value(name); }
    // The rows the operator selected: the ticked rows while the row check boxes are shown, else the rows
    // selected in the grid; in the order shown.
    std::vector<int> SelectedRows() const;
    void CopyField(const QString& field);
    void AnnulOneClick();
    void AnnulAboveClick();
    void CancelPaymentClick();
    void StatusRequestClick();
    void CompleteClick();
    void QuickRepayClick();
    void RepayClick();
    void ExportClick();
    void PrintClick();
    void NoticeClick();

    // ---- Mass quick re-posting
    void MassRepayShow();
    void MassRepayHide();
    // "Перепровести выбранные": false when the run could not start or was stopped.
    bool MassRepayRun();
    void SelectAllRefused();
    void SelectOnlyByResult();
    void SelectAddByResult();
    void SelectNone();
    TMassRun* MassRun() const { return FMassRun; }

    bool CanChange() override;
    bool StopsForClose() override;
    void StopForClose() override;

    // The dialogs the actions open; tests put recorders in their place.
    struct TActionDialogs
    {
        std::function<bool(TMemTable*, TAnulateType, bool, Currency, QWidget*)> Annul = GetDoneAndAnnulaneTransact;
        std::function<bool(const QString&, QWidget*)> Status = GetDlgStatus;
        std::function<bool(const QString&, const QString&, const QString&, const QString&, const IHybridArrayPtr&,
                           bool, const QString&, const QString&, QWidget*)>
            Repay = ActivatedMomentalPay;
        std::function<bool(const QString&, QWidget*)> RepayHistory = LoadRePayHistory;
        std::function<bool(const QString&, QWidget*)> Rehow = GetDataFromReHow;
        std::function<bool(const QString&, QWidget*)> ExchangeLog = GetDebugLog;
        std::function<bool(const QString&, QWidget*)> Notice = GetTransactNotice;
    } Dialogs;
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
    QLineEdit* edtSubdealers = nullptr;
    QToolButton* btnSubdealers = nullptr;
    QCheckBox* chkAllSubdealers = nullptr;
    QCheckBox* chkLimit = nullptr;
    QWidget* pnlLimit = nullptr;
    QSpinBox* edtLimit = nullptr;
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
    QMenu* pmGrid = nullptr;
    QAction* miDetails = nullptr;
    QAction* miRefresh = nullptr;
    QGroupBox* pnlRowButtons = nullptr;   // "Операции со строками"
    QMenu* pmCopy = nullptr;
    QMenu* pmAnnul = nullptr;

    // The mass re-posting panel.
    QWidget* pMassQR = nullptr;
    QLabel* lblQSelect = nullptr;
    QPushButton* btnMassQR = nullptr;
    QToolButton* btnQSelect = nullptr;
    QMenu* pmQSelect = nullptr;
    QAction* mnuSelectAllRefused = nullptr;
    QAction* mnuSelectOnly = nullptr;
    QAction* mnuSelectAdd = nullptr;
    QAction* mnuSelectNone = nullptr;
    QPushButton* btnMassQRCancel = nullptr;
    QLabel* lblQCount = nullptr;
    QGroupBox* gbMassQR = nullptr;
    QPlainTextEdit* mMassQR = nullptr;
    QPushButton* btnMassQRBreak = nullptr;
    QAction* OnPreShow = nullptr;
    QAction* OnShow = nullptr;
    int FDateType = 0;                   // 0 start, 1 end, 2 annulment

private:
    QHash<QString, QObject*> FControls;  // the action table's controls by name
    TMassRun* FMassRun = nullptr;
    bool FCloseAfterRun = false;         // the window was closed while a run was stopping

public:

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
    void buildMassRepay();
    void addControl(const TFinStControl& control, QObject* object);
    void updateSelectionCaptions();
    // A completion code with its text from the "Статус:" list: "\"Отказ\" (-2)".
    QString statusName(const QString& done) const;
    // The log line's end for a row the mass run leaves out.
    QString skippedText(const QString& done) const;
    void showSelectedCount();
    // Runs `change` over the table's marks with the grid's updates suspended, the current row kept.
    void changeMarks(const std::function<void(TMemTable& table)>& change);
    void formCreate();
    void setDateType(int type);
    // The trust group captions and choices, shown and enabled together.
    std::array<QWidget*, 4> trustWidgets() const;
};

#pragma once

#include "core/answers/HybridArray.h"
#include "operations/actions/FmDone.h"
#include "operations/finstat/OperationListKit.h"
#include "shell/dialogs/AmountField.h"
#include "shell/lists/ListScreen.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class TDateField;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TMassRun;
class TfmDlgStatus;

// "Выбор даты завершения операции:": the date a successful manual completion is dated with.
class TfmOpSelfOperSetDate : public QDialog
{
    Q_OBJECT
public:
    explicit TfmOpSelfOperSetDate(QWidget* parent = nullptr);
    // Today at every opening; true on "Сохранить".
    bool Execute();
    QDate GetCloseDate() const;

    TDateField* dtpDate = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
};

// "Выбор результата": one of the results the server offers for an operation.
class TfmOpSelfSelectResult : public QDialog
{
    Q_OBJECT
public:
    explicit TfmOpSelfSelectResult(QWidget* parent = nullptr);
    // Loads the operation's results (a failure is shown, the list stays empty); true on "Установить".
    bool Execute(const QString& transact);
    // The chosen result's value; empty when none.
    QString GetResultValue() const;

    QComboBox* cbResult = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
};

// "Ручная обработка": operations waiting for an operator, with per-direction totals; they are completed one by
// one or many at once, their result changed, or annulled.
class TfmOpSelfOperation : public TListScreen
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("getlist_self_operation");

    TfmOpSelfOperation(QWidget* owner, QWidget* tabSheet);
    // A window of its own (tests, screenshots).
    explicit TfmOpSelfOperation(QWidget* owner);
    ~TfmOpSelfOperation() override;

    // The parameters of the list request in the order they are sent.
    IHybridArrayPtr FilterParams();
    // The requested column list: the stored one or the default, then the columns the screen reads.
    static QString ListFields();
    // The totals panel's values: each block's all-rows values, then their "+ по неуспешным операциям:" values.
    QStringList TotalsTexts() const;

    void miDetailsClick();
    void miSuccessClick();
    void miRefuseClick();
    void miChangeResultClick();
    void miAnnulClick();
    void btnFindClick();
    void btnDelFindClick();
    void miColumnsClick();
    void btnIdClick();
    void miPrintClick();
    void miExportClick();

    // ---- Mass completion
    void MassShow();
    void MassHide();
    // "Дать успешный результат" / "Отказать...": false when it did not start or did not reach the end.
    bool MassRun(bool success);
    void SelectAllInProcess();
    void SelectNone();
    TMassRun* MassController() const { return FMassRun; }

    bool CanChange() override;
    bool StopsForClose() override;
    void StopForClose() override;

    // The dialogs the actions open; tests put recorders in their place.
    struct TActionDialogs
    {
        std::function<bool(const QString&, QWidget*)> Status;
        std::function<bool(TMemTable*, TAnulateType, bool, Currency, QWidget*)> Annul;
    } Dialogs;

    // ---- State
    TTypeLocal FTypeLocal;
    QString FAllFields;
    QString FAllFieldsCaption;
    QStringList FZenkList;   // "account=text" lines for the search dialog

    // ---- Controls
    TDateField* dtpBegin = nullptr;
    TDateField* timeBegin = nullptr;
    TDateField* dtpEnd = nullptr;
    TDateField* timeEnd = nullptr;
    QComboBox* cbDoneState = nullptr;
    QComboBox* cbPayform = nullptr;
    QComboBox* cbTypeId = nullptr;
    QComboBox* cbNumPoint = nullptr;
    QLineEdit* edtIndex = nullptr;
    QLineEdit* edtCardNumber = nullptr;
    QComboBox* cbPayLevelTrust = nullptr;
    QComboBox* cbShopLevelTrust = nullptr;
    QComboBox* cbSubjCode = nullptr;
    QCheckBox* chkId = nullptr;
    TAmountField* edtId = nullptr;
    QToolButton* btnId = nullptr;
    QCheckBox* cbLimit = nullptr;
    TAmountField* edtLimit = nullptr;
    QPushButton* btnFind = nullptr;
    QPushButton* btnDelFind = nullptr;
    std::array<QLabel*, 8> lblTotals{};
    std::array<QLabel*, 8> lblTotalsFail{};

    QMenu* pmGrid = nullptr;
    QAction* miDetails = nullptr;
    QAction* miSuccess = nullptr;
    QAction* miRefuse = nullptr;
    QAction* miChangeResult = nullptr;
    QAction* miMass = nullptr;
    QAction* miAnnul = nullptr;
    QAction* miRefresh = nullptr;
    QAction* miExport = nullptr;
    QAction* miPrint = nullptr;
    QAction* miFind = nullptr;
    QAction* miDelFind = nullptr;
    QAction* miColumns = nullptr;

    // The mass completion panel.
    QWidget* pMassQR = nullptr;
    QLabel* lblMassRQ = nullptr;
    QLabel* lblMassRQSelCount = nullptr;
    QToolButton* btnMassRQ = nullptr;
    QMenu* pmMassRQ = nullptr;
    QAction* mnuMassSuccess = nullptr;
    QAction* mnuMassRefuse = nullptr;
    QToolButton* btnSelect = nullptr;
    QMenu* pmSelect = nullptr;
    QAction* mnuSelectInProcess = nullptr;
    QAction* mnuSelectNone = nullptr;
    QPushButton* btnMassCancel = nullptr;
    QGroupBox* gbMassQR = nullptr;
    QPlainTextEdit* mMassQR = nullptr;
    QPushButton* btnMassQRBreak = nullptr;

    // The status dialog of the mass runs, made at the first one; tests work it through ExecModal.
    TfmDlgStatus* StatusDialog() const { return FDlgStatus.get(); }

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
    void buildMenu();
    void buildMass();
    void formCreate();
    void updateRowActions();
    void showSelectedCount();
    void setDone(int row, const QString& done);

    std::unique_ptr<TfmDlgStatus> FDlgStatus;
    TMassRun* FMassRun = nullptr;
};

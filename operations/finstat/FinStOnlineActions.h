#pragma once

#include "operations/actions/FinStActions.h"
#include "operations/finstat/FinStOnlineList.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;
class TMassRun;

// The financial statistics' actions on the listed operations: the pop-up, the row buttons and the toolbar
// built from the action table, the mass quick re-posting panel, and what each of them does. The list places
// the row buttons, the toolbar and the panel among its own controls.
class TFinStOnlineActions : public QObject
{
    Q_OBJECT
public:
    explicit TFinStOnlineActions(IFinStOnlineList& list);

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

    void MassRepayShow();
    void MassRepayHide();
    // "Перепровести выбранные": false when the run could not start or was stopped.
    bool MassRepayRun();
    TMassRun* MassRun() const { return FMassRun; }

    // ---- Controls
    QMenu* pmGrid = nullptr;
    QAction* miDetails = nullptr;
    QAction* miRefresh = nullptr;
    QGroupBox* pnlRowButtons = nullptr;   // "Операции со строками"
    QVBoxLayout* Toolbar = nullptr;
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

private:
    // Fetches the list again after an action changed an operation, on the same operation's row.
    void refreshKeepingRow();
    void buildActions();
    void buildMassRepay();
    void addControl(const TFinStControl& control, QObject* object);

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

    void SelectAllRefused();
    void SelectOnlyByResult();
    void SelectAddByResult();
    void SelectNone();
    void updateSelectionCaptions();
    // The log line's end for a row the mass run leaves out.
    QString skippedText(const QString& done) const;
    void showSelectedCount();

    IFinStOnlineList& FList;
    TListScreen& FScreen;
    QHash<QString, QObject*> FControls;  // the action table's controls by name
    TMassRun* FMassRun = nullptr;
};

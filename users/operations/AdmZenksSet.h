#pragma once

#include "core/answers/DataSet.h"

#include <QDialog>
#include <QString>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class TCellFillDelegate;
class TGrid;
class TMemTable;

// "Управление счетами пользователя...": the user's accounts; blocks or unblocks the input or output of money
// on an account, renames it, opens its balance history or entries and copies its number, sum or date.
class TfmAdmZenksSet : public QDialog
{
    Q_OBJECT
public:
    // Fetches the blocking reasons (a failure in the error box).
    explicit TfmAdmZenksSet(QWidget* parent = nullptr);
    ~TfmAdmZenksSet() override;

    // The four block actions.
    enum class TBlockAction { BlockIn, BlockOut, UnblockIn, UnblockOut };

    // Loads the layout and fetches the list (what showing the dialog does first).
    void FormShow();

    QString FUId;
    bool FWasShow = false;
    IDataSetPtr FTable;   // the blocking reasons
    TMemTable* DataSet() const { return FDataSet.get(); }

    QLabel* lblHeader = nullptr;
    TGrid* DBGridEh1 = nullptr;
    QPushButton* btnRefresh = nullptr;
    QToolButton* btnBlocks = nullptr;
    QPushButton* btnHistory = nullptr;
    QMenu* pmBlocks = nullptr;   // the drop-down of " Блокировки"
    QMenu* pmGrid = nullptr;     // the grid's popup
    QMenu* miBlocks = nullptr;   // its "Блокировки" submenu
    QAction* actBlockIn = nullptr;
    QAction* actBlockOut = nullptr;
    QAction* actUnblockIn = nullptr;
    QAction* actUnblockOut = nullptr;
    QAction* actRefresh = nullptr;
    QAction* actRename = nullptr;
    QAction* actHistory = nullptr;
    QAction* actTransacts = nullptr;
    QAction* actCopyZenk = nullptr;
    QAction* actCopySumm = nullptr;
    QAction* actCopyDate = nullptr;

public slots:
    // Fetches the list, keeping the current row when it is still there; false after the error box.
    bool Refresh();
    void RunBlockAction(TBlockAction action);
    // Shows each block action whose side the current row allows and hides its opposite.
    void UpdateBlockActions();
    void Rename();
    void History();
    void Transacts();
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString current(const QString& field) const;
    void updateButtons();

    std::unique_ptr<TMemTable> FDataSet;
    IDataSetPtr FList;   // the answer the grid was filled from
    TCellFillDelegate* FStateDelegate = nullptr;
    bool FShown = false;
};

// Shows the account-management dialog for the user modally.
void ShowUserZenks(const QString& uid, QWidget* parent = nullptr);

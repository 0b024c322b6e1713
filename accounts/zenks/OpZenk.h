#pragma once

#include "core/answers/DataSet.h"
#include "shell/lists/ListScreen.h"

#include <QDialog>
#include <QString>

class QAction;
class QComboBox;
class QMenu;
class QPushButton;
class QTableWidget;

// "Управление счетами": the user's own accounts by currency, with creation, deletion, renaming, the
// account's entries and its tariff.
class TfmOpZenk : public TListScreen
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("getlist_zenk");

    TfmOpZenk(QWidget* owner, QWidget* tabSheet);
    explicit TfmOpZenk(QWidget* owner);
    ~TfmOpZenk() override;

    void btnColumnsClick();
    void btnAddZenkClick();
    void btnDelZenkClick();
    void btnRenameZenkClick();
    void CopyNumberClick();
    void TariffPercentsClick();
    void ChangeTariffClick();
    void TransactsClick();

    QComboBox* cbZenk = nullptr;
    QPushButton* btnColumns = nullptr;
    QPushButton* btnAddZenk = nullptr;
    QPushButton* btnDelZenk = nullptr;
    QPushButton* btnRenameZenk = nullptr;
    QMenu* pmZenk = nullptr;
    QAction* mnuTariffPercents = nullptr;
    QAction* mnuChangeTariff = nullptr;
    QAction* mnuCopyNumber = nullptr;
    QAction* mnuAdd = nullptr;
    QAction* mnuDel = nullptr;
    QAction* mnuRenameZenk = nullptr;
    QAction* mnuRefreshData = nullptr;
    QAction* mnuPrintContract = nullptr;
    QAction* mnuTransacts = nullptr;

protected:
    bool BuildRequest(TListRequest& request) override;
    void AfterFill() override;
    QMenu* PopupMenu() override;

private:
    void build();
    // The row menu as it stands for the current row.
    void UpdateMenu();
};

// "Список тарифов системы": the system's tariffs; opened with `sel` to choose one for an account.
class TfmOpTariffList : public QDialog
{
    Q_OBJECT
public:
    explicit TfmOpTariffList(QWidget* parent = nullptr);

    // Fetches the list into the grid; false (after the error box) when it could not.
    bool Refresh();
    void SetSelecting(bool selecting, const QString& zenk);
    void ApplyTariffClick();
    void PercentsClick();
    void PrintPercentsClick();
    void DoubleClick();

    bool sel = false;
    QString Zenk;
    QTableWidget* grid = nullptr;
    QPushButton* btnRefresh = nullptr;
    QPushButton* btnPercents = nullptr;
    QMenu* pmTariffs = nullptr;
    QAction* mnuRefresh = nullptr;
    QAction* mnuPercents = nullptr;
    QAction* mnuPrintPercents = nullptr;
    QAction* mnuApply = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

// "Тарифы": the commission rates of one tariff. The view has no data source yet: showing it stops with
// "Code not implement.".
class TfmOpTariff : public QDialog
{
    Q_OBJECT
public:
    explicit TfmOpTariff(QWidget* parent = nullptr);
    // Throws std::runtime_error; the caller's handler shows the text.
    int ShowModalView();

    int num_tariff = 0;
};

// Registers "TfmOpZenk", "TfmZenkTransacts" and "CreateSpecialKey".
void RegisterOpZenkOpeners();

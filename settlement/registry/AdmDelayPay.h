#pragma once

#include "shell/lists/ListScreen.h"

class QAction;
class QComboBox;
class TDateField;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;

// The payments the server holds back, delayed or blocked, waiting to be posted, blocked or rejected.
class TfmAdmDelayPay : public TListScreen
{
    Q_OBJECT
public:
    TfmAdmDelayPay(QWidget* owner, QWidget* tabSheet);
    explicit TfmAdmDelayPay(QWidget* owner);

    // Ticks by status: "" every row, else the rows of that status text alone (any case); nullptr clears all.
    void Tick(const QString* status);
    // "0" post, "2" block, "3" reject, with the confirmations of each.
    void ChangeStatus(const QString& newStatus);
    void ExportClick();
    void CopyTransactClick();
    // The period menu's begin for the item of that position (the end is today).
    static QDate PeriodBegin(int item, const QDate& today);
    void SetPeriod(int item);

    QRadioButton *rbAll = nullptr, *rbPeriod = nullptr;
    TDateField *dtpBegin = nullptr, *dtpEnd = nullptr;
    QToolButton* btnPeriod = nullptr;
    QMenu* pmPeriod = nullptr;
    QComboBox* cbType = nullptr;
    QToolButton* btnTick = nullptr;
    QMenu* pmTick = nullptr;
    QAction *miTickAll = nullptr, *miTickDelayed = nullptr, *miTickBlocked = nullptr, *miUntick = nullptr;
    QPushButton *btnPost = nullptr, *btnBlock = nullptr, *btnReject = nullptr, *btnExport = nullptr;
    QMenu* pmGrid = nullptr;
    QAction* miCopyTransact = nullptr;

    static inline const QString Delayed = QStringLiteral("Задержан");
    static inline const QString Blocked = QStringLiteral("Заблокирован");

protected:
    bool BuildRequest(TListRequest& request) override;
    void AfterFill() override;
    QMenu* PopupMenu() override;

private:
    void build();
    void choosePeriod();
};

#pragma once

#include "core/channel/OlderCMD.h"

#include <QDialog>
#include <QList>

class QAction;
class QMenu;
class QPushButton;
class QTableWidget;

// "Список пластиковых карт": the user's own debit cards; a card is renamed, activated with its security code,
// put on the stop list or paid out to, and a new card is ordered from here.
class TfmMCardList : public QDialog
{
    Q_OBJECT
public:
    static inline const QString GridKey = QStringLiteral("getlist_mcard");
    static inline const QString Columns =
        QStringLiteral("num,uname_card,expiration_date,activation_text,stoplist_text,status_text");

    explicit TfmMCardList(QWidget* parent = nullptr);
    ~TfmMCardList() override;

    // The widths of columns 1..6 for a grid of client width `width` whose row-number column is `firstWidth` wide.
    static QList<int> ColumnWidths(int width, int firstWidth);

    // What a card's "activation", "status" and "stoplist" allow.
    struct TActions
    {
        bool activate = false;
        bool block = false;
        bool payout = false;
    };
    // The buttons' states, and the context menu's (which offers blocking for an activated card of any status).
    static TActions ButtonActions(int activation, int status, int stoplist);
    static TActions MenuActions(int activation, int status, int stoplist);

    void Refresh();
    void UpdateActions();
    void FitColumns();
    // The answer row of the grid's current row; -1 while the list holds no rows.
    int CurrentRow() const;
    QString CurrentValue(const QString& field) const;

    void RenameClick();
    void ActivateClick();
    void BlockClick();
    void PayoutClick();
    void OrderClick();

    bool HasRows() const { return FHasRows; }

    QTableWidget* sgList;
    QMenu* pmList;
    QAction* miRefresh;
    QAction* miRename;
    QAction* miActivate;
    QAction* miBlock;
    QAction* miPayout;
    QPushButton* btnRefresh;
    QPushButton* btnRename;
    QPushButton* btnActivate;
    QPushButton* btnBlock;
    QPushButton* btnPayout;
    QPushButton* btnPrint;
    QPushButton* btnOrder;
    QPushButton* btnClose;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PrepareMenu();

    uCMD_::TResultCMDPtr FAnswer;
    bool FHasRows = false;
    QList<int> FContentWidths;   // per column what its caption and texts need, measured once a fetch
    bool FShown = false;
};

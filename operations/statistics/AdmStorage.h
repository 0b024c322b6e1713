#pragma once

#include "shell/dialogs/AmountField.h"
#include "shell/lists/ListScreen.h"

#include <QString>

class QAction;
class QComboBox;
class TDateField;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QToolButton;

// "Администрирование - Storage (непринятые платежи)": payments from ATMs and terminals that the server could
// not accept, for a period. The operator sees the payment file of the current one, may correct it and post
// the payment, or deny its posting with a reason. In subdealer mode the storage is the subdealers' one and
// can be posted in bulk.
class TfmAdmStorage : public TListScreen
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("getlist_storage");

    TfmAdmStorage(QWidget* owner, QWidget* tabSheet, bool sub);
    // A window of its own (tests, screenshots).
    TfmAdmStorage(QWidget* owner, bool sub);

    bool Sub() const { return FSub; }

    // The stored one-line file as the memo shows it, and the memo's lines as posting sends them.
    static QStringList FileLines(const QString& data);
    QString FileBody() const;

    void PayOneClick();
    void DenyOneClick();
    void PayAllClick();
    void PayDealerClick();
    void ExportClick();
    void RefreshPointsClick();

    TDateField* dtpBegin = nullptr;
    TDateField* dtpEnd = nullptr;
    TAmountField* edtError = nullptr;
    TAmountField* edtCheck = nullptr;
    QComboBox* cbPoint = nullptr;
    QToolButton* btnRefreshPoints = nullptr;
    QLineEdit* edtIds = nullptr;   // hidden: the users of "Все платежи" (0 all)
    QToolButton* btnActions = nullptr;
    QMenu* pmActions = nullptr;
    QMenu* pmGrid = nullptr;
    QAction* miPayOne = nullptr;
    QAction* miMass = nullptr;   // the sub-menu's action of both menus
    QAction* miMassGrid = nullptr;
    QAction* miPayAll = nullptr;
    QAction* miPayDealer = nullptr;
    QAction* miDeny = nullptr;
    QAction* miExport = nullptr;
    QPlainTextEdit* mmFile = nullptr;

protected:
    bool BuildRequest(TListRequest& request) override;
    void AfterFill() override;
    QMenu* PopupMenu() override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void buildActions();
    void loadPoints();
    void showFile();
    // The current row's storage number once a list with a file in that row is shown and the memo holds a
    // file long enough; false (after saying why where needed) otherwise.
    bool readyToSend(QString& storage);
    void sendMass(const QString& title, const QString& uids);

    QString script() const;

    bool FSub = false;
    bool FShownOnce = false;
};

#pragma once

#include "core/answers/DataSet.h"
#include "core/answers/ResultCMD.h"
#include "shell/lists/ListScreen.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class QAction;
class QCheckBox;
class QComboBox;
class TDateField;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QWidget;
class TAmountField;
class TCheckListCombo;

// How the users list is shown: as the tab screen, or as the modal picker of several users or of one.
enum TSelectType { stTab = 0, stMany = 1, stOne = 2 };

// The figures of a bank payment agent's reconciliation act, each text kept to its field's length.
struct RBPADresult
{
    QString Col1, Col2, Col3, Col4, Col5, Col6, Col7, Col8; // 32 characters each
    QString DogNum;                                          // 128
    QString DogDate;                                         // 64

    // From the answer values "bpa_amount_begin" ... "date_reg".
    static RBPADresult FromAnswer(const IResultCMDPtr& answer);
};

// "Пользователи": every user of the system, found under 21 filters, shown as a tree under their parent
// users with their balances totalled, and the pop-up menus from which every per-user operation starts.
// The same form, as a modal window without its menus and summary, is the user picker.
class TfmAdmListUsers : public TListScreen
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("getlist_users_in_form_users");

    // The picker (a window of its own; SetSelectMode decides one or several users).
    explicit TfmAdmListUsers(QWidget* owner);
    // The tab screen in its sheet.
    TfmAdmListUsers(QWidget* owner, QWidget* tabSheet);
    ~TfmAdmListUsers() override;

    // ---- Picker
    void SetSelectMode(TSelectType mode);
    TSelectType FormSelect() const { return FFormSelect; }
    // "Выбрать": the picked IDs and name; the window closes with OK when something could be picked.
    void btnSelectClick();
    bool Confirmed() const { return FConfirmed; }
    QString FSelectResult;
    QString FSelectUserName;

    // ---- The list
    // The user of the grid's current row.
    QString CurrentUid() const { return CurrentValue(QStringLiteral("uid")); }
    // The "uid" of every marked row in the order of the rows.
    QStringList MarkedUids() const;
    // The request parameters the filters give now, in the order they are sent.
    IHybridArrayPtr FilterParams() const;
    // The totals of the summary panel.
    QString SumText() const;
    QString CountText() const;
    QString MarkedCountText() const;
    QString MarkedSumText() const;
    // Recomputes the marked rows' totals and the menu that a right click shows.
    void UpdateMarks();
    // The menu a right click on a row shows now: the single-user menu, the several-users menu, or none.
    QMenu* CurrentPopup() const;
    // The trust-level filter (and its column and menu item) is shown.
    bool TrustLevelVisible() const;
    bool TrustArmed() const { return FTrustFlag; }

    // ---- Operations of the menus (each guarded: failures are shown, the silent abort is quiet)
    void aVizLevelTrustExecute();   // Ctrl+Alt+T
    void aMagicValueExecute();      // Ctrl+Alt+S
    void btnColumnsClick();
    void btnExportClick();
    void miExportExcelClick();
    void miExportIniClick();
    void miFindClick();
    void miBpaActClick();
    void miFnsNoticeClick();
    void miAccountCertificateClick();
    void miCardAnketaClick();
    void miPollingListClick();
    void miAnketaFizFaceClick();
    void miBalanceHistoryClick();
    void miManyPassportClick();
    void miManyTrustClick();
    void miCopyClick(const QString& field);

    QAction* HotKeyAction(THotKey key) override;

    // ---- Controls (named as the language file knows them)
    QCheckBox* chkPeriod = nullptr;
    TDateField* dtpBegin = nullptr;
    QLabel* lblEnd = nullptr;
    TDateField* dtpEnd = nullptr;
    QLabel* lblPassports = nullptr;
    TCheckListCombo* cbPassports = nullptr;
    QListWidget* clbPassports = nullptr;   // the list of cbPassports
    QStringList FPassportCodes;            // the series' codes by the list's index
    QLabel* lblResident = nullptr;
    QComboBox* cbResident = nullptr;
    QCheckBox* chkLimit = nullptr;
    TAmountField* edtLimit = nullptr;
    QLabel* lblLimit = nullptr;
    QLabel* lblLevel = nullptr;
    QComboBox* cbLevel = nullptr;
    QLabel* lblPhone = nullptr;
    QLineEdit* edtPhone = nullptr;
    QLabel* lblEmail = nullptr;
    QLineEdit* edtEmail = nullptr;
    QLabel* lblId = nullptr;
    TAmountField* edtId = nullptr;
    QLabel* lblCard = nullptr;
    QLineEdit* edtCard = nullptr;
    QLabel* lblZenk = nullptr;
    QLineEdit* edtZenk = nullptr;
    QLabel* lblUserData = nullptr;
    QLineEdit* edtUserData = nullptr;
    QLabel* lblHierarchy = nullptr;
    QComboBox* cbHierarchy = nullptr;
    QLabel* lblRegConfirm = nullptr;
    QComboBox* cbRegConfirm = nullptr;
    QLabel* lblBlocks = nullptr;
    TCheckListCombo* cbBlocks = nullptr;
    QListWidget* clbBlocks = nullptr;      // the list of cbBlocks

    QPushButton* btnColumns = nullptr;
    QPushButton* btnExport = nullptr;

    QWidget* pnlMany = nullptr;
    QPushButton* btnManyPassport = nullptr;
    QPushButton* btnManyTrust = nullptr;

    QWidget* pnlSummary = nullptr;
    QLabel* lblSum = nullptr;
    QLabel* lblCount = nullptr;
    QLabel* lblMarked = nullptr;
    QLabel* lblMarkedSum = nullptr;
    QWidget* pnlSelect = nullptr;
    QPushButton* btnSelect = nullptr;

    QMenu* pmUser = nullptr;     // the single-user menu
    QMenu* pmUsers = nullptr;    // the several-users menu
    QAction* miLevelTrust = nullptr;
    QAction* miFindNext = nullptr;
    QAction* aVizLevelTrust = nullptr;
    QAction* aMagicValue = nullptr;

    // ---- State
    bool FIsLoad = false;
    IResultCMDPtr FPrnRes;
    RBPADresult FBpa;
    QString FAccount;
    QString FDateCreate;
    bool FTrustFlag = false;

protected:
    bool BuildRequest(TListRequest& request) override;
    void ApplyColumnRules() override;
    void AfterFill() override;
    QMenu* PopupMenu() override;
    void RowDoubleClicked() override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void buildFilters();
    void buildMenus();
    void buildSummary();
    void formCreate();
    void loadHierarchy();
    void loadPassports();
    void blockListChanged();
    void setTrustLevelVisible(bool visible);
    QAction* addItem(QMenu* menu, const QString& objectName, const QString& caption, void (TfmAdmListUsers::*handler)(),
                     int command = 0);
    QAction* addItem(QMenu* menu, const QString& objectName, const QString& caption,
                     const std::function<void()>& handler, int command = 0);
    QAction* addListItem(QMenu* menu, const QString& objectName, const QString& caption,
                         void (TfmAdmListUsers::*handler)());
    // The current user's registration data for a printed form ("sub_get_user_info"); false after the box.
    bool fetchPrintData();
    QString anketaValue(const QString& alias) const;

    // The per-user operations of the single-user menu.
    void miRegDataClick();
    void miPassportClick();
    void miSimplePersonificationClick();
    void miRecallClick();
    void miCancelRecallClick();
    void miPassportHistoryClick();
    void miBpaInfoClick();
    void miLevelTrustClick();
    void miLevelRiskClick();
    void miPartnerClick();
    void miChangeLoginClick();
    void miChangePasswordClick();
    void miSmsPasswordClick();
    void miChangePayPasswordClick();
    void miSmsPayPasswordClick();
    void miRegEmailClick();
    void miSendSmsClick();
    void miConfirmRegistrationClick();
    void miAccessIpClick();
    void miBlockingClick();
    void miNewAccountClick();
    void miAccountsClick();
    void miTransferClick();
    void miCorrectionClick();
    void miOverdraftClick();
    void miBlockSummClick();
    void miCommissionsClick();
    void miDocumentsClick();
    void miDeleteUserClick();
    void miRefreshClick();

    TSelectType FFormSelect = stTab;
    bool FConfirmed = false;
    bool FInMarks = false;
    int64_t FMarkedSum = 0;
    int FMarkedCount = 0;
    bool FShownOnce = false;
};

// The user pickers of every screen: the users list as a modal window. One user (`many` false): its ID and
// name; several: the marked users' IDs joined by "," and an empty name. Both outputs are cleared first and
// set only when the user confirmed with "Выбрать".
// Owned by `parent`, or by the active window when none is given.
bool GetSubdialer(bool many, QString& ids, QString& names, QWidget* parent = nullptr);
bool GetSubdialers(QString& ids);

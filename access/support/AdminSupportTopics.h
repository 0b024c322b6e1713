#pragma once

#include "shell/lists/ListScreen.h"

#include <QString>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class TAmountField;
class TCheckListCombo;
class TFrameDateFilter;
class TTopicDelegate;

// The support desk: the topics users opened (or staff opened for them), filtered by status, category, urgency,
// period, user and texts, with the actions that show, close, mark and bind a topic.
class TfmAdminSupportTopics : public TListScreen
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("getlist_AdminSupportTopics");

    TfmAdminSupportTopics(QWidget* owner, QWidget* tabSheet);
    explicit TfmAdminSupportTopics(QWidget* owner);

    // The list request's parameters as the filters stand.
    IHybridArrayPtr ParamsListSupportTopics() const;
    // The number of rows of the last list fetched (0 until one arrived).
    int RowCountOfList() const { return FRowCount; }

    void ShowTopicClick();
    void CloseTopicClick();
    void MarkUnreadClick();
    void IgnoreClick();
    void BindToClick();
    void BindMeClick();
    void UntieMeClick();
    void CreateTopicClick();
    void EditCategoriesClick();
    void SearchUserClick();
    void CopyIdClick();
    void CopyNameClick();
    // The hidden steps (Ctrl+Alt+T, Ctrl+Alt+S).
    void VizLevelTrustExecute();
    void MagicValueExecute();
    bool TrustLevelVisible() const;

    QAction* HotKeyAction(THotKey key) override;

    TCheckListCombo* clbStatus = nullptr;
    QComboBox* cbCategory = nullptr;
    QComboBox* cbUrgency = nullptr;
    QCheckBox* chkOnlyNew = nullptr;
    QCheckBox* chkDate = nullptr;
    TFrameDateFilter* FrameDate = nullptr;
    QLineEdit* edtMessageText = nullptr;
    TAmountField* edtUserId = nullptr;
    QToolButton* btnFindUser = nullptr;
    QLineEdit* edtTopicText = nullptr;
    QLabel* lblLevelTrust = nullptr;
    QComboBox* cbLevelTrust = nullptr;
    QPushButton* btnShowTopic = nullptr;
    QPushButton* btnCreateTopic = nullptr;
    QPushButton* btnEditCategories = nullptr;
    QToolButton* btnStatusMenu = nullptr;
    QToolButton* btnBindMenu = nullptr;
    QToolButton* btnCopyMenu = nullptr;
    QAction* aShowTopic = nullptr;
    QAction* aCloseTopic = nullptr;
    QAction* aMarkUnread = nullptr;
    QAction* aIgnore = nullptr;
    QAction* aBindTo = nullptr;
    QAction* aBindMe = nullptr;
    QAction* aUntieMe = nullptr;
    QAction* aCopyId = nullptr;
    QAction* aCopyName = nullptr;
    QAction* aRefresh = nullptr;
    QAction* aVizLevelTrust = nullptr;
    QAction* aMagicValue = nullptr;
    QMenu* pmTopics = nullptr;

protected:
    bool BuildRequest(TListRequest& request) override;
    void PrepareTable(const IDataSetPtr& table) override;
    void ApplyColumnRules() override;
    QMenu* PopupMenu() override;
    void RowDoubleClicked() override;

private:
    void build();
    void openWithParallelRun();
    void fillDictionary(QComboBox* combo, const IResultCMDPtr& answer, bool chooseAllWhenAlone);
    void setTrustLevelVisible(bool visible);
    void updateActions();
    // "admin_set_support_topic_params" with one change; true when accepted.
    bool sendTopicParams(const QList<QPair<QString, QString>>& change, IResultCMDPtr* answer = nullptr);
    // The re-fetch after a change whose failure goes to the log only.
    void refreshQuietly();

    TTopicDelegate* FDelegate = nullptr;
    int FRowCount = 0;
    bool FTrustLoaded = false;
    bool FTrustArmed = false;
};

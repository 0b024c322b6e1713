#pragma once

#include "core/answers/DataSet.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/EditorDialog.h"
#include "shell/lists/ListScreen.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TGrid;
class TMemTable;

// A new support topic for one user, several, all users or an operation (category "90").
class TfmSupportAdminCreateTopic : public QDialog
{
    Q_OBJECT
public:
    explicit TfmSupportAdminCreateTopic(QWidget* parent = nullptr);

    // Fills the category and urgency lists (failures go to the log).
    void LoadLists();
    void CategoryChanged();
    void SearchUserClick();
    void CreateClick();

    QLabel* lblUserId = nullptr;
    TAmountField* edtUserId = nullptr;
    QToolButton* btnSearchUser = nullptr;
    QCheckBox* chkForAll = nullptr;
    QLabel* lblTransact = nullptr;
    TAmountField* edtTransact = nullptr;
    QComboBox* cbCategory = nullptr;
    QComboBox* cbUrgency = nullptr;
    QLineEdit* edtTopic = nullptr;
    QPlainTextEdit* mMessage = nullptr;
    QPushButton* btnCreate = nullptr;
    QPushButton* btnExit = nullptr;
};

// The ticket categories with add, edit and delete.
class TFmSupportCategories : public TListScreen
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("getlist_support_category");
    explicit TFmSupportCategories(QWidget* owner);

    void AddClick();
    void EditClick();
    void DeleteClick();

    QPushButton* btnAdd = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnDelete = nullptr;

protected:
    bool BuildRequest(TListRequest& request) override;
    void RowDoubleClicked() override;

private:
    void updateButtons();
};

// One ticket category: who may open its tickets, who answers them, who is made responsible, which mailboxes.
class TFmTicketCategories : public QDialog
{
    Q_OBJECT
public:
    TFmTicketCategories(TOperationType mode, const QString& category, QWidget* parent = nullptr);

    // The passport series and the staff; false when one of them failed (shown).
    bool LoadLists();
    // The category's own values (editing); false when they failed (shown).
    bool LoadCategory();
    void SaveClick();

    QLineEdit* edtName = nullptr;
    QLineEdit* edtEmails = nullptr;
    QListWidget* clbPassports = nullptr;
    QComboBox* cbUserBind = nullptr;
    TGrid* gridUsers = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    TOperationType FMode;
    QString FCategory;
    TMemTable* FUsers = nullptr;
};

// The persons picker: nothing reads its choice.
class TfmPersonaSelect : public QDialog
{
    Q_OBJECT
public:
    explicit TfmPersonaSelect(QWidget* parent = nullptr);

    TAmountField* edtId = nullptr;
    QPushButton* btnShowPersons = nullptr;
    QListWidget* clbPersons = nullptr;
    QPushButton* btnSelect = nullptr;
    QPushButton* btnCancel = nullptr;
};

// True when a topic was created; `err` stays empty.
bool AddSupportAdminTopic(QString& err, QWidget* parent = nullptr);
// True whenever the categories dialog closed after its list was shown.
bool GetListCategories(QWidget* parent = nullptr);
// True when the category was saved; a mode other than adding or editing opens nothing.
bool EditTicketCategories(const QString& category, TOperationType mode, QWidget* parent = nullptr);
bool GetListPersons(QWidget* parent = nullptr);

#pragma once

#include "core/answers/DataSet.h"
#include "shell/dialogs/AmountField.h"
#include "shell/lists/ListScreen.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TFrameDateFilter;

// "Баллы антифрода": the antifraud points accrued or deducted in a period, by the rules' scripts or by hand.
class TfmAdmPointsAntifraud : public TListScreen
{
    Q_OBJECT
public:
    explicit TfmAdmPointsAntifraud(QWidget* owner);
    TfmAdmPointsAntifraud(QWidget* owner, QWidget* tabSheet);

    // The author types, the rules with their versions, then the list; what fails is shown.
    void LoadFilters();

    void cbAuthorTypeChange();
    void cbRuleChange();
    void btnAddPointsClick();
    void btnColumnsClick();
    void btnUserClick();

    TFrameDateFilter* FrameDate = nullptr;
    TAmountField* edtUser = nullptr;
    QToolButton* btnUser = nullptr;
    QComboBox* cbAuthorType = nullptr;
    QComboBox* cbRule = nullptr;
    QComboBox* cbVersion = nullptr;
    QPushButton* btnColumns = nullptr;
    QPushButton* btnAddPoints = nullptr;

protected:
    bool BuildRequest(TListRequest& request) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();

    IDataSetPtr FVersions;
    bool FShownOnce = false;
};

// "Добавление баллов": points accrued (or, negative, deducted) for one user by hand.
class TFmAddAntifraudPoints : public QDialog
{
    Q_OBJECT
public:
    explicit TFmAddAntifraudPoints(QWidget* parent = nullptr);

    // The name of the user whose 15-digit ID the field holds; cleared for anything else.
    void edtUserChange();
    void btnUserClick();
    void btnSaveClick();

    TAmountField* edtUser = nullptr;
    QToolButton* btnUser = nullptr;
    QLabel* lblUserName = nullptr;
    TAmountField* edtPoints = nullptr;
    QPlainTextEdit* mmComment = nullptr;
    QPushButton* btnSave = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Opens the dialog; true when points were saved.
bool AddAntifraudPoints(QWidget* parent = nullptr);

#pragma once

#include "core/channel/OlderCMD.h"

#include <QDialog>
#include <QList>
#include <QString>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;

// "Справочник банковских счетов": the dealer's own bank settlement accounts. The server has no list command
// for it yet, so the list stays empty.
class TfmDictBank : public QDialog
{
    Q_OBJECT
public:
    explicit TfmDictBank(QWidget* parent = nullptr);

    void Refresh();
    void Add();
    void Edit();
    void Delete();

    // The list's answer; never filled while the server has no list command.
    uCMD_::TResultCMDPtr ResShow;
    bool needUpdate = false;

    QPushButton* btnRefresh;
    QPushButton* btnAdd;
    QPushButton* btnEdit;
    QPushButton* btnDelete;
    QTableWidget* sgShow;
    QMenu* pmShow;
    QAction* miAdd;
    QAction* miEdit;
    QAction* miDelete;
    QAction* miRefresh;

private:
    // The grid row of the current account, or -1 when no account is listed.
    int CurrentDataRow() const;
    void OpenElem(const QString& bankCode);
};

// Adds (empty bank_code) or edits one account, with the requisites the bank's country asks for.
class TfmDictBankElem : public QDialog
{
    Q_OBJECT
public:
    explicit TfmDictBankElem(const QString& bankCode, QWidget* parent = nullptr);

    // Loads the lists (and the account in edit mode); false when the account could not be read.
    bool Prepare();
    // Rebuilds the requisite rows from the answer's first table ("r_param", "param", "value").
    void BuildRequisites(uCMD_::TResultCMD* answer);
    void LoadRequisites();

    QString bank_code;

    QLabel* lblHeader;
    QLineEdit* edtBankName;
    QLineEdit* edtBankCity;
    QLineEdit* edtOrgName;
    QLineEdit* edtSettlAccount;
    QComboBox* cbCurr;
    QPushButton* btnUpdateCurr;
    QPushButton* btnAllCurr;
    QComboBox* cbCountry;
    QPushButton* btnAllCountries;
    QPushButton* btnUpdateCountries;
    QCheckBox* chkActive;
    QGroupBox* gbParams;
    QLabel* lblNote;
    QPushButton* btnSave;
    QPushButton* btnCancel;
    // The requisite edits, in answer order; each carries its "param" as its keyword.
    QList<QLineEdit*> RequisiteEdits;

private:
    void FitHeight();
    void UpdateCountries();
    void UpdateCurrencies();
    void ShowAllCountries();
    void ShowAllCurrencies();
};

bool ShowDictBank(QWidget* parent);

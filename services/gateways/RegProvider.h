#pragma once

#include "core/channel/OlderCMD.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class TDateField;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;

// "Поставщик услуг": registers a new service provider or edits one, with its contacts, optional contract,
// the payment systems it works with and its own log-in to the program.
class TfmRegProvider : public QDialog
{
    Q_OBJECT
public:
    explicit TfmRegProvider(bool isNew, QWidget* parent = nullptr);

    // Fills the place lists and, when editing, the provider; false (after the warning) when the provider
    // cannot be read, so the dialog must not be shown.
    bool Prepare(const QString& codes);
    // "OK": validation, then the save; closes with OK only when the server accepted it.
    void btnOkClick();
    // The first failed check shows its warning, switches to its tab and focuses its control; false then.
    bool Validate();
    // The save's fields in the order the server reads them.
    uCMD_::TFormFields Fields() const;

    bool IsNew() const { return FNew; }
    QString Codes() const { return FCodes; }

    QLabel* lblHeader = nullptr;
    QTabWidget* pcMain = nullptr;
    QWidget* tsCommon = nullptr;
    QWidget* tsContacts = nullptr;
    QWidget* tsLogin = nullptr;
    QLineEdit* edtCompanyName = nullptr;
    QLineEdit* edtTrademark = nullptr;
    QPlainTextEdit* mActivityType = nullptr;
    QPlainTextEdit* mAdvanced = nullptr;
    QGroupBox* gbContract = nullptr;
    QCheckBox* chkContract = nullptr;
    TDateField* dtpContract = nullptr;
    QLineEdit* edtContractNum = nullptr;
    QGroupBox* gbSystems = nullptr;
    QCheckBox* chkEport = nullptr;
    QCheckBox* chkRapida = nullptr;
    QCheckBox* chkCyberplat = nullptr;
    QCheckBox* chkYandex = nullptr;
    QCheckBox* chkWebmoney = nullptr;
    QCheckBox* chkOsmp = nullptr;
    QCheckBox* chkActive = nullptr;
    QLineEdit* edtUrl = nullptr;
    QLineEdit* edtContactName = nullptr;
    QLineEdit* edtEmail = nullptr;
    QLineEdit* edtTel = nullptr;
    QPlainTextEdit* mAddress = nullptr;
    QComboBox* cbCountry = nullptr;
    QComboBox* cbRegion = nullptr;
    QComboBox* cbCity = nullptr;
    QCheckBox* chkLogin = nullptr;
    QWidget* pnlLogin = nullptr;
    QLineEdit* edtLogin = nullptr;
    QLineEdit* edtPassword = nullptr;
    QLineEdit* edtRePassword = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void updateContract();
    void loadRegions();
    void loadCities();
    void fill(const uCMD_::TResultCMD& answer);
    QString message(const char* name) const;

    bool FNew;
    QString FCodes;
};

// Creates the dialog, prepares it and shows it modally; true when it saved.
bool RegProvider(bool isNew, const QString& codes, QWidget* parent = nullptr);

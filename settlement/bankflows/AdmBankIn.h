#pragma once

#include "core/channel/OlderCMD.h"

#include <QDialog>

class TAmountField;
class TDateField;

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// "Банковский приход": a bank income that is no top-up of an account, sent as "adm_bank_in_flow". A refused
// entry keeps the form as typed.
class TfmAdmBankIn : public QDialog
{
    Q_OBJECT
public:
    explicit TfmAdmBankIn(QWidget* parent = nullptr);

    // Shows the dialog modally (through ExecModal); true when an entry was made.
    bool Execute();

    // The checks of "Провести"; true when they passed (else the first failure's message was shown).
    bool CheckInput();
    uCMD_::TFormFields EntryFields() const;
    void btnOkClick();

    QComboBox* cbBank = nullptr;
    QToolButton* btnRefreshBank = nullptr;
    QToolButton* btnDictBank = nullptr;
    TDateField* dtpDate = nullptr;
    TAmountField* edtSum = nullptr;
    QLineEdit* edtBik = nullptr;
    QLineEdit* edtAccount = nullptr;
    QLineEdit* edtDocNum = nullptr;
    QLineEdit* edtName = nullptr;
    QPlainTextEdit* memStatement = nullptr;
    QCheckBox* chkClose = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnClose = nullptr;
};

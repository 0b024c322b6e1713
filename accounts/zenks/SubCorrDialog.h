#pragma once

#include "accounts/zenks/SubCorrSupport.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TAmountField;
class TSubdealerIdEdit;

// The frame of the corrective credit and the overdraft write-off: the header, the subdealer's group (the ID with
// its picker and name, the account and its overdraft), the group of the amount, the comment, the own account and
// the responsible person, and the closing row. A dialog adds its own controls between the building steps, so
// that they keep their place in the focus order.
class TSubCorrDialog : public QDialog
{
    Q_OBJECT
public:
    // Shows the dialog modally (through ExecModal); true when it closed with OK.
    bool Execute();

    bool NeedUpdateName = true;

    QLabel* lblHeader = nullptr;
    QGroupBox* gbSub = nullptr;
    TSubdealerIdEdit* edtId = nullptr;
    QToolButton* btnId = nullptr;
    QLabel* lblId = nullptr;
    QComboBox* cbZenk = nullptr;
    QLabel* lblOver = nullptr;

    TAmountField* edtSumm = nullptr;
    QLabel* lblCurr = nullptr;
    QPlainTextEdit* mDescription = nullptr;
    QComboBox* cbZenkTransfer = nullptr;
    QComboBox* cbResponsPerson = nullptr;
    QPushButton* btnAddPerson = nullptr;
    QPushButton* btnRefreshPerson = nullptr;

    QCheckBox* chbClose = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

public slots:
    // The chosen subdealer's ID loads its accounts.
    void btnIdClick();
    void btnRefreshPersonClick();

protected:
    struct TSubGroupTexts
    {
        QString IdPrompt;   // the name label before an ID is chosen
        QString Account;
    };
    // The header and the subdealer's group, its ID row and grid open to the dialog's own controls.
    TSubCorrDialog(const char* name, const QString& caption, const TSubGroupTexts& texts, QWidget* parent);
    // The amount's group and the closing row, then everything laid out: the header, the subdealer's group,
    // `middle` when given, the amount's group and the closing row.
    void AddPayAndLayOut(const subcorr::TPayGroupTexts& pay, const QString& okText, QWidget* middle);
    // The language file applied, the currency label bound to the own account, the own accounts loaded.
    void FinishBuild(bool accountsInBackground);

    QHBoxLayout* IdRow = nullptr;
    QGridLayout* SubGrid = nullptr;
};

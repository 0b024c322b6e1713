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
class TSubdealerIdEdit;

// What the corrective debit, the corrective credit and the overdraft write-off have in common: the subdealer's
// ID with its picker and name, the subdealer's account, the amount, the comment and the closing row. Each
// dialog makes the controls in its own order through the building steps, so that the focus order stays its own.
class TSubCorrDialog : public QDialog
{
    Q_OBJECT
public:
    // Shows the dialog modally (through ExecModal); true when it closed with OK.
    bool Execute();

    bool NeedUpdateName = true;

    QLabel* lblHeader = nullptr;
    TSubdealerIdEdit* edtId = nullptr;
    QToolButton* btnId = nullptr;
    QLabel* lblId = nullptr;
    QComboBox* cbZenk = nullptr;
    QLineEdit* edtSumm = nullptr;
    QPlainTextEdit* mDescription = nullptr;
    QCheckBox* chbClose = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

public slots:
    // The chosen subdealer's ID loads its accounts.
    void btnIdClick();

protected:
    TSubCorrDialog(const char* name, const QString& caption, QWidget* parent);
    // The ID, its picker and the name label (showing `idPrompt` until an ID is chosen), made over `owner`; the
    // picker connected.
    void MakeIdControls(QWidget* owner, const QString& idPrompt);
    // The closing row under `okText`.
    QHBoxLayout* MakeCloseRow(const QString& okText);
};

// The frame of the corrective credit and the overdraft write-off: the header, the subdealer's group (the ID,
// the account and its overdraft), the group of the amount, the comment, the own account and the responsible
// person, and the closing row.
class TSubAccountDialog : public TSubCorrDialog
{
    Q_OBJECT
public:
    QGroupBox* gbSub = nullptr;
    QLabel* lblOver = nullptr;
    QLabel* lblCurr = nullptr;
    QComboBox* cbZenkTransfer = nullptr;
    QComboBox* cbResponsPerson = nullptr;
    QPushButton* btnAddPerson = nullptr;
    QPushButton* btnRefreshPerson = nullptr;

public slots:
    void btnRefreshPersonClick();

protected:
    struct TSubGroupTexts
    {
        QString IdPrompt;   // the name label before an ID is chosen
        QString Account;
    };
    // The header and the subdealer's group, its ID row and grid open to the dialog's own controls.
    TSubAccountDialog(const char* name, const QString& caption, const TSubGroupTexts& texts, QWidget* parent);
    // The amount's group and the closing row, then everything laid out: the header, the subdealer's group,
    // `middle` when given, the amount's group and the closing row.
    void AddPayAndLayOut(const subcorr::TPayGroupTexts& pay, const QString& okText, QWidget* middle);
    // The language file applied, the currency label bound to the own account, the own accounts loaded.
    void FinishBuild(bool accountsInBackground);

    QHBoxLayout* IdRow = nullptr;
    QGridLayout* SubGrid = nullptr;
};

#pragma once

#include "core/channel/OlderCMD.h"
#include "platform/Currency.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TSubdealerIdEdit;

// "Списание овердрафта": writes an amount off the overdraft of a subdealer's account, one of the dealer's own
// accounts being the other side. The administrator's variant may exceed the subdealer's balance. A refusal
// shows the server's text and keeps the input.
class TfmSubCorrOver : public QDialog
{
    Q_OBJECT
public:
    explicit TfmSubCorrOver(bool admin, QWidget* parent = nullptr);

    // Shows the dialog modally (through ExecModal); true when it closed with OK.
    bool Execute();

    bool admin = false;
    bool NeedUpdateName = true;
    uCMD_::TResultCMDPtr ResZenk;

    QLabel* lblHeader = nullptr;
    TSubdealerIdEdit* edtId = nullptr;
    QToolButton* btnId = nullptr;
    QLabel* lblId = nullptr;
    QComboBox* cbZenk = nullptr;
    QLabel* lblOver = nullptr;
    QLineEdit* edtSumm = nullptr;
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
    void LoadSubdealer(const QString& id);
    void cbZenkChange();
    void btnIdClick();
    void btnOkClick();
    void btnAddPersonClick();
    void btnRefreshPersonClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The chosen account's row of the account table; -1 when there is none.
    int ChosenRow() const;
    // The amount set to a limit it exceeded, with the program's decimal separator.
    void CutAmount(const Currency& limit);
};

// Makes the dialog, writes the ID in when given (which loads the subdealer) and shows it; true on OK.
bool RunSubCorrOver(const QString& uid, bool admin, QWidget* parent = nullptr);

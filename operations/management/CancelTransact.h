#pragma once

#include "core/answers/ResultCMD.h"
#include "shell/dialogs/AmountField.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Отмена платежа по номеру транзакции": the server says whether a payment can be cancelled and what it
// amounts to; the operator then sets its final status with a reason and a comment.
class TfmCancelTransact : public QDialog
{
    Q_OBJECT
public:
    explicit TfmCancelTransact(QWidget* parent = nullptr);
    ~TfmCancelTransact() override;

    // Shows it modally; true when it closed with OK.
    bool Execute();

    void btnSearchClick();
    void btnCancelTransactClick();
    void edtTransactChange();

    // The answer of the last successful check and its gateway.
    IResultCMDPtr FRes;
    QString FHow;
    bool FEdited = false;
    bool FFound = false;

    QLabel* lblTransact = nullptr;
    TAmountField* edtTransact = nullptr;
    QPushButton* btnSearch = nullptr;
    QGroupBox* gbDetails = nullptr;
    QLabel* lblAmount = nullptr;
    QLineEdit* edtAmount = nullptr;
    QLabel* lblStatus = nullptr;
    QComboBox* cbStatus = nullptr;
    QLabel* lblComment = nullptr;
    QPlainTextEdit* mComment = nullptr;
    QLabel* lblResults = nullptr;
    QComboBox* cbResults = nullptr;
    QPushButton* btnCancelTransact = nullptr;
    QPushButton* btnExit = nullptr;

private:
    void clearDetails();
    void setDetailsEnabled(bool enabled);
    void updateCancelButton();
};

#pragma once

#include "shell/dialogs/AmountField.h"

#include <QDialog>
#include <QString>

class QComboBox;
class TDateField;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The steps of a credit application: approval with the amount made available, rejection with a cause, and
// the record of a payout made to the borrower outside the processing.

class TFmIssuanceOfCredit : public QDialog
{
    Q_OBJECT
public:
    explicit TFmIssuanceOfCredit(QWidget* parent = nullptr);

    QString FZenkNum;
    QLineEdit* edtName = nullptr;
    QLineEdit* edtOrderNum = nullptr;
    TAmountField* edtSum = nullptr;
    QPushButton* btnOk = nullptr;

    void btnOkClick();
};

class TFmRejectionBorrow : public QDialog
{
    Q_OBJECT
public:
    explicit TFmRejectionBorrow(QWidget* parent = nullptr);

    QString FZenkNum;
    QPlainTextEdit* mmComment = nullptr;
    QPushButton* btnOk = nullptr;

    void btnOkClick();
};

class TFmRecordOutputBorrow : public QDialog
{
    Q_OBJECT
public:
    explicit TFmRecordOutputBorrow(QWidget* parent = nullptr);

    // The payout date, or empty when the field was cleared.
    QString DateText() const;
    void ClearDate();
    // The approval date, shown with its link, or nothing for an application not approved yet.
    void SetDateOfApproval(const QString& date);
    void lblSetDateClick();

    QString FZenkNum;
    QString FDateOfApproval;
    QLineEdit* edtName = nullptr;
    QLineEdit* edtOrderNum = nullptr;
    QLabel* lblDateBegin = nullptr;
    QLabel* lblSetDate = nullptr;
    TDateField* dtpBegin = nullptr;
    TAmountField* edtSum = nullptr;
    QComboBox* cbZenk = nullptr;
    QPushButton* btnOk = nullptr;

    void btnOkClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Each is true when its dialog was closed with OK. `Amount` is the list's amount with "." as separator; an
// amount that is no number opens nothing.
bool IssuanceOfCredit(const QString& Amount, const QString& ZenkNum, const QString& UserName, const QString& OrderNum,
                      QWidget* parent = nullptr);
bool RejectionBorrow(const QString& ZenkNum, QWidget* parent = nullptr);
bool CreateRecordOutputBorrow(const QString& Amount, const QString& ZenkNum, const QString& UserName,
                              const QString& DateOfApproval, const QString& OrderNum, QWidget* parent = nullptr);

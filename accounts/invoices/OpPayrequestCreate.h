#pragma once

#include "core/channel/OlderCMD.h"
#include "shell/dialogs/AmountField.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class TDateField;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QWidget;

// "Платежное требование (Счет на оплату)": issues an invoice (editing) or shows one.
class TfmOpPayrequestCreate : public QDialog
{
    Q_OBJECT
public:
    explicit TfmOpPayrequestCreate(QWidget* parent = nullptr);

    // Loads the receiving accounts (issuing) or the invoice (viewing). The older path's failure is shown.
    void Prepare();

    // The fields of "create_payrequest", in the order the server reads them.
    uCMD_::TFormFields CreateFields() const;
    // The first failed check: its warning, the focus, true. False when everything passes.
    bool CheckFailed();
    void btnCreateClick();
    void btnPayClick();
    void btnRefuseClick();
    void cbPosteRestanteClick();

    bool editing = true;
    QString payrequest_type = QStringLiteral("in");
    QString payrequest_num;

    QLineEdit* edtSystemNum = nullptr;
    QCheckBox* cbPosteRestante = nullptr;
    TDateField* dDate = nullptr;
    QLineEdit* edtNoDate = nullptr;
    QStackedWidget* stDate = nullptr;
    QLineEdit* edtIdPay = nullptr;
    QLineEdit* edtZenkPay = nullptr;
    TAmountField* edtSum = nullptr;
    QLabel* lblCurr = nullptr;
    QCheckBox* chkCanMore = nullptr;
    QCheckBox* chkCanLess = nullptr;
    QPlainTextEdit* mDescription = nullptr;
    QComboBox* cbZenk = nullptr;

    QWidget* pnlView = nullptr;
    QLabel* lblPayrequestNum = nullptr;
    QLabel* lblSumPay = nullptr;
    QLabel* lblRealSumPay = nullptr;
    QLabel* lblDateIn = nullptr;
    QLabel* lblDateOut = nullptr;
    QLabel* lblStatus = nullptr;
    QLabel* lblResult = nullptr;
    QPushButton* btnPay = nullptr;
    QPushButton* btnRefuse = nullptr;
    QPushButton* btnViewClose = nullptr;

    QWidget* pnlCreate = nullptr;
    QPushButton* btnCreate = nullptr;
    QPushButton* btnClose = nullptr;
    QPlainTextEdit* mResult = nullptr;

private:
    void ShowInvoice(const uCMD_::TResultCMD& answer);
};

// "Оплата выставленного счета": pays a received invoice from one of the own accounts, or refuses it.
class TfmOpPayrequestPay : public QDialog
{
    Q_OBJECT
public:
    explicit TfmOpPayrequestPay(QWidget* parent = nullptr);

    void Prepare();
    // The fields of "pay_in_payrequest", in the order the server reads them.
    uCMD_::TFormFields PayFields() const;
    // Closes only when the server accepted the payment; a refusal keeps the dialog with its input.
    void btnPayClick();
    void btnRefuseClick();
    void btnOperationClick();

    QString payrequest_num;

    QLabel* lblNum = nullptr;
    QLabel* lblCanMore = nullptr;
    QLabel* lblCanLess = nullptr;
    TAmountField* edtSum = nullptr;
    QComboBox* cbZenk = nullptr;
    QLabel* lblCurr = nullptr;
    QPushButton* btnPay = nullptr;
    QPushButton* btnRefuse = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnOperation = nullptr;
};

// Formats a 15-character ID or account as five groups of three separated by blanks; "0" and empty give "".
QString GroupedPayer(const QString& text);

// After the language text `question` is confirmed, refuses to pay the received invoice `num`; the server's
// answer is shown as information.
void RefusePayrequest(QWidget* parent, const QString& num, const QString& question);

// The invoice dialog: issuing (editing) or viewing `num` of the kind `type`; shown modally.
bool ShowPayrequestDialog(QWidget* parent, bool editing, const QString& type = QString(),
                          const QString& num = QString());
// The pay dialog for a received invoice; `withDetails` shows its button to the invoice.
bool ShowPayrequestPay(QWidget* parent, const QString& num, bool withDetails);

#pragma once

#include "accounts/payments/PaymentKit.h"
#include "core/channel/OlderCMD.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;

// A transfer from one of the user's own accounts to a recipient, optionally as a protected deal: the frame the
// transfer to an ID and the transfer to a messenger number are built on. Each dialog makes its recipient, sum and
// comment between the building steps, so that its focus order stays its own.
class TTransferDialog : public QDialog
{
    Q_OBJECT
public:
    // The fields of the dialog's command, in the order the server reads them.
    virtual uCMD_::TFormFields PayFields() const = 0;

    QLabel* lblHeader = nullptr;
    QComboBox* cbZenk = nullptr;
    QLabel* lblCurr = nullptr;
    QCheckBox* chkProtect = nullptr;
    QGroupBox* gbProtect = nullptr;
    QLineEdit* edtProtectCode = nullptr;
    QPushButton* btnClose = nullptr;

protected:
    // The header, the own account and its currency label.
    TTransferDialog(const char* name, const QString& title, const QString& header, QWidget* parent);
    // The protection as NewProtectDeal makes it; the dialog keeps the generator and the days under its own names.
    const TProtectDeal& AddProtect(const QString& codeCaption, const QString& daysCaption, int maxDays,
                                   const char* generatorName, const char* daysName);
    // "Закрыть", then the dialog laid out and its accounts loaded as LayOutTransferDialog does.
    void LayOut(QLayout* form, QPushButton* ok);

    // The transfer's fields (see TransferFields) from the chosen account and the protection.
    uCMD_::TFormFields Fields(const QString& recipientField, const QString& recipient, const QString& sum,
                              const QString& comment) const;
    // Sends PayFields as `command` once the sum and the protection's days read; the dialog closes when the server
    // took it, and keeps what was typed otherwise.
    void SendTransfer(TAmountField* sum, const QString& command);

private:
    TProtectDeal FProtect;
};

/*
 * Builds the shared frame of a money transfer dialog and sends the finished transfer. A derived
 * dialog constructs it, adds the protection and then lays it out, since LayOut hands over FProtect
 * as AddProtect left it. On sending, the derived PayFields supplies the fields.
 */
#include "accounts/payments/TransferDialog.h"

#include <QComboBox>
#include <QLayout>
#include <QPushButton>

TTransferDialog::TTransferDialog(const char* name, const QString& title, const QString& header, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QLatin1String(name));
    setWindowTitle(title);
    lblHeader = NewDialogHeader(header, this);
    cbZenk = NewOwnAccountBox(this);
    lblCurr = NewCurrencyLabel(this);
}

// The public protection pointers are null until this runs; the returned reference lives as long as
// the dialog.
const TProtectDeal& TTransferDialog::AddProtect(const QString& codeCaption, const QString& daysCaption, int maxDays,
                                                const char* generatorName, const char* daysName)
{
    FProtect = NewProtectDeal(this, codeCaption, daysCaption, maxDays, generatorName, daysName);
    chkProtect = FProtect.check;
    gbProtect = FProtect.box;
    edtProtectCode = FProtect.code;
    return FProtect;
}

void TTransferDialog::LayOut(QLayout* form, QPushButton* ok)
{
    btnClose = NewCloseButton(this);
    LayOutTransferDialog(this, lblHeader, form, FProtect, ok, btnClose, cbZenk, lblCurr);
}

uCMD_::TFormFields TTransferDialog::Fields(const QString& recipientField, const QString& recipient,
                                           const QString& sum, const QString& comment) const
{
    return TransferFields(cbZenk->currentData().toString(), recipientField, recipient, sum, comment, FProtect);
}

void TTransferDialog::SendTransfer(TAmountField* sum, const QString& command)
{
    // Checked before PayFields is called, so an unreadable sum or day count sends nothing.
    if (!TransferInputReads(sum, FProtect))
        return;
    SendTransferAndClose(this, PayFields(), command);
}

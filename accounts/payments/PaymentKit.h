#pragma once

#include "core/channel/OlderCMD.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/DialogKit.h"
#include "shell/dialogs/OrderInput.h"

#include <QString>

#include <initializer_list>

class QCheckBox;
class QComboBox;
class QDialog;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLayout;
class QPushButton;
class QLineEdit;
class QTabWidget;
class QToolButton;
class QWidget;

// The controls every payment dialog has: the user's own account ("cbZenk", wide enough for an account's
// caption), the label of its currency ("lblCurr"), the confirming button (the default one), other buttons (never
// the default) and "Закрыть" ("btnClose") among them. The dialog connects them.
QComboBox* NewOwnAccountBox(QWidget* parent);
QLabel* NewCurrencyLabel(QWidget* parent);
QPushButton* NewConfirmButton(QWidget* parent, const char* name, const QString& text);
QPushButton* NewSecondaryButton(QWidget* parent, const char* name, const QString& text);
QPushButton* NewCloseButton(QWidget* parent);
// The dialog's buttons in one row at the bottom right.
QHBoxLayout* NewButtonRow(std::initializer_list<QPushButton*> buttons);

// The address of a site configured by its host: "https://" put before a host without a scheme and the trailing
// slashes dropped; empty for a blank host. Whether the result is really https is the caller's check.
QString SiteAddress(const QString& host);

// The protected-deal inputs of a transfer: the switch, and in a box that follows it the code with its generator
// (10 distinct letters and digits) and the days the recipient has to collect the money (3 at first).
struct TProtectDeal
{
    QCheckBox* check = nullptr;
    QGroupBox* box = nullptr;
    QLineEdit* code = nullptr;
    QToolButton* generate = nullptr;
    TAmountField* days = nullptr;

    // "protect", "protect_code" and "protect_day", in that order.
    void AddFields(uCMD_::TFormFields& fields) const;
};

// Made over `parent` with the captions of the box's two rows, the longest term and the names of the generator
// and the days, which differ between the dialogs. The switch, the box and the code are named "chkProtect",
// "gbProtect" and "edtProtectCode"; the dialog places the switch and the box.
TProtectDeal NewProtectDeal(QWidget* parent, const QString& codeCaption, const QString& daysCaption, int maxDays,
                            const char* generatorName, const char* daysName);

// A transfer from one of the user's own accounts to a recipient, in the order the server reads it: "zenk", the
// recipient's field, "sum" (the amount field's wire form), "comment", "auto_rate", "date_pay" and the protection.
uCMD_::TFormFields TransferFields(const QString& zenk, const QString& recipientField, const QString& recipient,
                                  const QString& sum, const QString& comment, const TProtectDeal& protect);
// The sum of a transfer ("Сумма перевода", "0,00" at first).
TAmountField* NewTransferSum(QWidget* parent, const char* name);
// Whether the sum and, when the deal is protected, its days read; otherwise the error box names the field, which
// keeps what was typed.
bool TransferInputReads(TAmountField* sum, const TProtectDeal& protect);

// Lays a transfer dialog out: the header, the form, the protection's switch and box, and the confirming and
// closing buttons at the bottom right ("Закрыть" rejects); then binds the currency label to the account, applies
// the language file and loads the user's own accounts.
void LayOutTransferDialog(QDialog* dialog, QLabel* header, QLayout* form, const TProtectDeal& protect,
                          QPushButton* ok, QPushButton* close, QComboBox* account, QLabel* currency);

// Sends the transfer as SendOrder does; when the server took it, its text is shown and the dialog accepted.
void SendTransferAndClose(QDialog* dialog, const uCMD_::TFormFields& fields, const QString& command);
// Sends a registration as SendOrder does; when the server took it, its text is shown in the information box under
// the language file's "message" caption and the dialog accepted.
void SendRegistrationAndClose(QDialog* dialog, const uCMD_::TFormFields& fields, const QString& command);

/*
 * Builds two modest dialogs that collect an electronic cheque's serial and number and send them as
 * named text fields of a request. Both constructors follow the same path: local helpers create the
 * fields and buttons, the rows go into a form, and LayOut stacks the parts and wires the cancel
 * button. On a click the handler first lets RequiredFilled check the fields, then reads the
 * widgets through a const method that builds the request. The checking dialog stays open
 * afterwards, while the activating one closes itself once it gets an answer.
 */
#include "cards/sale/EcheckDialogs.h"

#include "cards/sale/SaleKit.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "shell/dialogs/DialogKit.h"
#include "shell/dialogs/OrderInput.h"
#include "shell/dialogs/RequiredInput.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit* SerialEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("edtSerial"));
    cardsale::UpperCase(edit);
    return edit;
}

QLineEdit* DigitsEdit(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    cardsale::DigitsOnly(edit);
    return edit;
}

QPushButton* EcheckButton(const char* name, const QString& text, QWidget* parent, bool isDefault)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    // Both flags are set because a push button inside a QDialog is auto-default from the start.
    // Left that way, a focused cancel button would take the Enter key over from the main button.
    button->setDefault(isDefault);
    button->setAutoDefault(isDefault);
    return button;
}

// The header, the two-line text, the form and the buttons, top to bottom.
void LayOut(QDialog* dialog, const QString& header, const QString& text, QFormLayout* form, QPushButton* ok,
            QPushButton* cancel)
{
    auto* lblText = new QLabel(text, dialog);
    lblText->setObjectName(QStringLiteral("lblText"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    // Giving the dialog to the root layout installs it there. The form and the button row were
    // created without a parent and get their owner from the addLayout calls below.
    auto* root = new QVBoxLayout(dialog);
    root->addWidget(NewDialogHeader(header, dialog));
    root->addWidget(lblText);
    root->addLayout(form);
    root->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // Done last, when the whole widget tree exists. Without dmApi the dialog keeps the texts
    // passed in by the constructors.
    if (dmApi)
        dmApi->SetFormLang(dialog);
}

} // namespace

TfmOpCheckEcheck::TfmOpCheckEcheck(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmOpCheckEcheck"));
    setWindowTitle(QStringLiteral("Проверка чека"));
    edtSerial = SerialEdit(this);
    edtNumber = DigitsEdit("edtNumber", this);
    btnCheck = EcheckButton("btnCheck", QStringLiteral("Проверить"), this, true);
    btnCancel = EcheckButton("btnCancel", QStringLiteral("Отмена"), this, false);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Серия:"), edtSerial);
    MarkRequired(edtSerial);
    form->addRow(QStringLiteral("Номер:"), edtNumber);
    MarkRequired(edtNumber);
    LayOut(this, QStringLiteral("Проверка электронного чека"),
           QStringLiteral("В этой форме Вы можете проверить\nэлектронный цифровой чек \"Ulvenor\""), form, btnCheck,
           btnCancel);
    connect(btnCheck, &QPushButton::clicked, this, &TfmOpCheckEcheck::btnCheckClick);
}

uCMD_::TFormFields TfmOpCheckEcheck::CheckFields() const
{
    // The serial is raised to upper case again here, so the request does not depend on how the
    // text got into the field: "ab" is sent as "AB".
    return {{QStringLiteral("serial"), edtSerial->text().toUpper()}, {QStringLiteral("number"), edtNumber->text()}};
}

void TfmOpCheckEcheck::btnCheckClick()
{
    if (!RequiredFilled(this))
        return;
    // The answer is not examined and the dialog is not closed, so another cheque can be checked
    // straight away.
    cardsale::SendShowingResult(CheckFields(), QStringLiteral("check_echeck"));
}

TfmPayPecheck::TfmPayPecheck(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmPayPecheck"));
    setWindowTitle(QStringLiteral("Активация электронного чека"));
    edtSerial = SerialEdit(this);
    edtNumber = DigitsEdit("edtNumber", this);
    edtCode = DigitsEdit("edtCode", this);
    cbZenk = new QComboBox(this);
    cbZenk->setObjectName(QStringLiteral("cbZenk"));
    cbZenk->setMinimumWidth(300);
    btnActivate = EcheckButton("btnActivate", QStringLiteral("Активировать"), this, true);
    btnCancel = EcheckButton("btnCancel", QStringLiteral("Отмена"), this, false);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Серия:"), edtSerial);
    MarkRequired(edtSerial);
    form->addRow(QStringLiteral("Номер:"), edtNumber);
    MarkRequired(edtNumber);
    form->addRow(QStringLiteral("Код активации:"), edtCode);
    MarkRequired(edtCode);
    // The account row is the one row here without a required mark. With nothing selected,
    // currentData() is an invalid QVariant and "zenk" is sent as an empty string.
    form->addRow(QStringLiteral("Счет пополнения:"), cbZenk);
    LayOut(this, QStringLiteral("Предъявить электронный чек"),
           QStringLiteral("В этой форме Вы можете предъявить к оплате\nэлектронный цифровой чек \"Ulvenor\""), form,
           btnActivate, btnCancel);
    connect(btnActivate, &QPushButton::clicked, this, &TfmPayPecheck::btnActivateClick);
    LoadOwnAccounts(cbZenk);
}

uCMD_::TFormFields TfmPayPecheck::ActivateFields() const
{
    return {{QStringLiteral("serial"), edtSerial->text().toUpper()},
            {QStringLiteral("number"), edtNumber->text()},
            {QStringLiteral("code"), edtCode->text()},
            {QStringLiteral("zenk"), cbZenk->currentData().toString()},
            {QStringLiteral("auto_rate"), AutoRateText()}};
}

void TfmPayPecheck::btnActivateClick()
{
    if (!RequiredFilled(this))
        return;
    // A refused cheque keeps the dialog with what was typed.
    const uCMD_::TResultCMDPtr res = SendOrder(ActivateFields(), QStringLiteral("active_echeck"));
    if (!res)
        return;
    // The answer's text is shown before accept() ends the dialog, while its window can still stand
    // behind the message.
    ShowInfo(res->result_text);
    accept();
}

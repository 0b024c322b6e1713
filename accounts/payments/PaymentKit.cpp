/*
 * Builds the controls that the payment dialogs share and carries their orders to the server. For a
 * transfer, TransferInputReads checks what was typed, TransferFields turns it into form fields and
 * SendTransferAndClose sends them; a registration goes through SendRegistrationAndClose. The
 * protected-deal inputs travel as one TProtectDeal, a set of plain pointers whose widgets belong
 * to their Qt parents, so copies of it refer to the same controls.
 */
#include "accounts/payments/PaymentKit.h"

#include "core/Abort.h"
#include "core/ThreadLog.h"
#include "core/dictionaries/LoadDB.h"
#include "core/local/ConfigKRV.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "platform/ui/MessageService.h"
#include "shell/dialogs/AccountCurrencyLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

QComboBox* NewOwnAccountBox(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("cbZenk"));
    box->setMinimumWidth(360);
    return box;
}

QLabel* NewCurrencyLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("lblCurr"));
    label->setMinimumWidth(30);
    return label;
}

QPushButton* NewConfirmButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setDefault(true);
    return button;
}

QPushButton* NewSecondaryButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    // Push buttons in a QDialog are auto-default, so one that has the focus would take the Enter
    // key. Switching that off leaves Enter to the button from NewConfirmButton.
    button->setAutoDefault(false);
    return button;
}

QPushButton* NewCloseButton(QWidget* parent)
{
    return NewSecondaryButton(parent, "btnClose", QStringLiteral("Закрыть"));
}

QHBoxLayout* NewButtonRow(std::initializer_list<QPushButton*> buttons)
{
    // The row has no parent yet; the layout it is added to takes it over. The stretch comes first
    // and pushes the buttons to the right, in the order of the list.
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* button : buttons)
        row->addWidget(button);
    return row;
}

QString SiteAddress(const QString& host)
{
    QString address = host.trimmed();
    if (address.isEmpty())
        return {};
    if (!address.contains(QStringLiteral("://")))
        address = QStringLiteral("https://") + address;
    while (address.endsWith(u'/'))
        address.chop(1);
    return address;
}

// The code and the days are sent even while the switch is off; "protect" alone tells the two cases
// apart.
void TProtectDeal::AddFields(uCMD_::TFormFields& fields) const
{
    fields.AddFormField(QStringLiteral("protect"), check->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    fields.AddFormField(QStringLiteral("protect_code"), code->text());
    fields.AddFormField(QStringLiteral("protect_day"), days->Wire());
}

bool TransferInputReads(TAmountField* sum, const TProtectDeal& protect)
{
    // The wire text is thrown away: Take is called here for its verdict. The sum is tried first,
    // so a bad sum stops the check before the days, and unreadable days do not matter while the
    // deal is unprotected.
    QString wire;
    return sum->Take(wire) && (!protect.check->isChecked() || protect.days->Take(wire));
}

TAmountField* NewTransferSum(QWidget* parent, const char* name)
{
    TAmountField* sum = NewAmountField(parent, name, QStringLiteral("Сумма перевода"));
    sum->SetValue(Decimal());
    return sum;
}

TProtectDeal NewProtectDeal(QWidget* parent, const QString& codeCaption, const QString& daysCaption, int maxDays,
                            const char* generatorName, const char* daysName)
{
    TProtectDeal deal;
    // The switch is a child of `parent`, not of the box: inside the box it would be disabled along
    // with it and could not be turned on again.
    deal.check = new QCheckBox(QStringLiteral("Перевод с протекцией сделки"), parent);
    deal.check->setObjectName(QStringLiteral("chkProtect"));
    deal.box = new QGroupBox(parent);
    deal.box->setObjectName(QStringLiteral("gbProtect"));
    deal.code = new QLineEdit(deal.box);
    deal.code->setObjectName(QStringLiteral("edtProtectCode"));
    deal.generate = new QToolButton(deal.box);
    deal.generate->setText(QStringLiteral("..."));
    deal.generate->setToolTip(QStringLiteral("Сгенерировать код протекции"));
    deal.generate->setObjectName(QLatin1String(generatorName));
    deal.days = new TAmountField(daysCaption, deal.box, TAmountField::TKind::Whole);
    deal.days->SetRange(Decimal(), Decimal::fromInt(maxDays));
    deal.days->setText(QStringLiteral("3"));
    deal.days->setMaximumWidth(80);
    deal.days->setObjectName(QLatin1String(daysName));

    auto* rows = new QFormLayout(deal.box);
    auto* code = new QHBoxLayout;
    code->addWidget(deal.code);
    code->addWidget(deal.generate);
    rows->addRow(codeCaption, code);
    auto* days = new QHBoxLayout;
    days->addWidget(deal.days);
    days->addWidget(new QLabel(QStringLiteral("дней"), deal.box));
    days->addStretch();
    rows->addRow(daysCaption, days);

    // Captured by value, since `deal` is a local that is gone when the switch is toggled; the
    // copied pointers still lead to the live widgets. The box is the connection's context, so the
    // connection ends with it.
    const auto follow = [deal] {
        const bool on = deal.check->isChecked();
        for (QWidget* w : {static_cast<QWidget*>(deal.box), static_cast<QWidget*>(deal.code),
                           static_cast<QWidget*>(deal.generate), static_cast<QWidget*>(deal.days)})
            w->setEnabled(on);
    };
    QObject::connect(deal.check, &QCheckBox::toggled, deal.box, follow);
    // A generated code replaces whatever was typed in the field.
    QObject::connect(deal.generate, &QToolButton::clicked, deal.box,
                     [code = deal.code] { code->setText(RandomPwd(10)); });
    // The switch starts unchecked and emits nothing for that, so the inputs are disabled by hand
    // once.
    follow();
    return deal;
}

uCMD_::TFormFields TransferFields(const QString& zenk, const QString& recipientField, const QString& recipient,
                                  const QString& sum, const QString& comment, const TProtectDeal& protect)
{
    uCMD_::TFormFields fields;
    fields.AddFormField(QStringLiteral("zenk"), zenk);
    fields.AddFormField(recipientField, recipient);
    fields.AddFormField(QStringLiteral("sum"), sum);
    fields.AddFormField(QStringLiteral("comment"), comment);
    fields.AddFormField(QStringLiteral("auto_rate"), AutoRateText());
    // The local clock is read when the fields are built, so fields built anew for a second attempt
    // carry a new time.
    fields.AddFormField(QStringLiteral("date_pay"),
                        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    protect.AddFields(fields);
    return fields;
}

// Call it once, after the dialog's controls are made: it installs the dialog's top layout.
// `account` and `currency` are not placed here, so the caller puts them in `form`; the click of
// `ok` is also left to the caller.
void LayOutTransferDialog(QDialog* dialog, QLabel* header, QLayout* form, const TProtectDeal& protect,
                          QPushButton* ok, QPushButton* close, QComboBox* account, QLabel* currency)
{
    QHBoxLayout* buttons = NewButtonRow({ok, close});
    auto* root = new QVBoxLayout(dialog);
    root->addWidget(header);
    root->addLayout(form);
    root->addWidget(protect.check);
    root->addWidget(protect.box);
    root->addLayout(buttons);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    // Bound before the accounts are loaded, so that a selection made by the loading comes after
    // the binding.
    BindAccountCurrencyLabel(account, currency);
    if (dmApi)
        dmApi->SetFormLang(dialog);
    LoadOwnAccounts(account);
}

void SendTransferAndClose(QDialog* dialog, const uCMD_::TFormFields& fields, const QString& command)
{
    // A refused payment keeps the dialog with what was typed, so it can be corrected and sent again.
    const uCMD_::TResultCMDPtr res = SendOrder(fields, command);
    if (!res)
        return;
    ShowInfo(res->result_text);
    dialog->accept();
}

void SendRegistrationAndClose(QDialog* dialog, const uCMD_::TFormFields& fields, const QString& command)
{
    const uCMD_::TResultCMDPtr res = SendOrder(fields, command);
    if (!res)
        return;
    // Unlike a transfer's text, this box gets its own caption and the dialog as its parent.
    ui::messages().showMessage(ui::MessageKind::Information, LangMessage(QStringLiteral("message")), res->result_text,
                               dialog);
    // Accepting comes last: a dialog with WA_DeleteOnClose is scheduled for deletion by it.
    dialog->accept();
}

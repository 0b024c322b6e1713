/*
 * Sends a text message to a phone number through a server command. SendSmsToUser opens the dialog
 * with the number filled in and returns what Execute reports; btnSendClick checks both fields,
 * adds the sender name and the time, and passes the command to SendAndClose. The sender name comes
 * from the program's configuration file, with a built-in name to fall back on.
 */
#include "users/operations/AdmSendSMS.h"

#include "core/local/ConfigKRV.h"
#include "core/service/dmApi.h"
#include "platform/IniFile.h"
#include "shell/dialogs/RequiredInput.h"
#include "users/UserDialogSupport.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmAdmSendSMS::TfmAdmSendSMS(QWidget* parent) : TOneCommandDialog(parent)
{
    setObjectName(QStringLiteral("fmAdmSendSMS"));
    setWindowTitle(QStringLiteral("Отправка СМС пользователю"));
    resize(420, 260);

    auto* lblPhone = new QLabel(QStringLiteral("Мобильный телефон:"), this);
    lblPhone->setObjectName(QStringLiteral("lblPhone"));
    edtPhone = new QLineEdit(this);
    edtPhone->setObjectName(QStringLiteral("edtPhone"));
    SetPhoneInput(edtPhone);
    lblPhone->setBuddy(edtPhone);
    auto* lblText = new QLabel(QStringLiteral("Текст сообщения:"), this);
    lblText->setObjectName(QStringLiteral("lblText"));
    mText = new QPlainTextEdit(this);
    mText->setObjectName(QStringLiteral("mText"));
    lblText->setBuddy(mText);
    MarkRequired(edtPhone);
    MarkRequired(mText);

    btnSend = new QPushButton(QStringLiteral("Отправить"), this);
    btnSend->setObjectName(QStringLiteral("btnSend"));
    // Enter in the phone field sends; in the message box it starts a new line, since the text edit
    // takes the key itself.
    btnSend->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    connect(btnSend, &QPushButton::clicked, this, &TfmAdmSendSMS::btnSendClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* fields = new QGridLayout;
    fields->addWidget(lblPhone, 0, 0);
    fields->addWidget(edtPhone, 0, 1);
    fields->addWidget(lblText, 1, 0, 1, 2);
    fields->addWidget(mText, 2, 0, 1, 2);
    fields->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSend);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);

    // Comes last, when the labels and buttons of the dialog exist.
    userdlg::ApplyLang(this);
}

QString TfmAdmSendSMS::SenderName()
{
    const QString fallback = QStringLiteral("Ulvenor");
    // Covers a call made before the configuration is set up, when there is no file name to read
    // from.
    if (!dmApi || !dmApi->ConfigKRV)
        return fallback;
    // The file is opened anew for each message, so a changed sender name counts from the next one.
    const TIniFile options(dmApi->ConfigKRV->ConfigFileName);
    const QString sender = options.ReadString(QStringLiteral("Main"), QStringLiteral("SmsSender"), fallback);
    // ReadString uses the fallback for a missing key; a key that is present with no value is
    // caught here.
    return sender.isEmpty() ? fallback : sender;
}

void TfmAdmSendSMS::btnSendClick()
{
    GuardedAction([this] {
        // The phone is checked first, and with it empty the message is not looked at, so one field
        // is refused at a time.
        if (!RequireFilled(edtPhone, QStringLiteral("Мобильный телефон"))
            || !RequireFilled(mText, QStringLiteral("Текст сообщения")))
            return;
        // Clock, when set, supplies the time in place of the system's local time, which makes the
        // sent date predictable.
        const QDateTime now = Clock ? Clock() : QDateTime::currentDateTime();
        TOneCommand c;
        c.Title = QStringLiteral("Отправка СМС");
        c.Cmd = QStringLiteral("setsms_message");
        c.Script = QStringLiteral("semtra/security.py");
        c.Params = CreateHybridArray();
        c.Params->SetItems(QStringLiteral("phone"), edtPhone->text());
        c.Params->SetItems(QStringLiteral("message"), mText->toPlainText());
        c.Params->SetItems(QStringLiteral("status"), QStringLiteral("Message"));
        c.Params->SetItems(QStringLiteral("sender"), SenderName());
        // A 24-hour clock with leading zeros: nine minutes past seven in the evening goes as
        // 19:09:00. No time zone is sent.
        c.Params->SetItems(QStringLiteral("date"), now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        SendAndClose(c);
    });
}

bool SendSmsToUser(const QString& Phone, QWidget* parent)
{
    TfmAdmSendSMS dialog(parent);
    // Only a starting value: the operator can edit it, and the number sent is the one in the
    // field.
    dialog.edtPhone->setText(Phone);
    dialog.mText->clear();
    return dialog.Execute();
}

#pragma once

#include "shell/dialogs/OneCommandDialog.h"

#include <QDateTime>
#include <QString>

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Отправка СМС пользователю": a text message to a phone number, sent through the server.
class TfmAdmSendSMS : public TOneCommandDialog
{
    Q_OBJECT
public:
    explicit TfmAdmSendSMS(QWidget* parent = nullptr);

    // The sender name of text messages: [Main] SmsSender of Options.ini, "Ulvenor" when not set.
    static QString SenderName();

    // "Now" of the message's date; the local clock when empty.
    std::function<QDateTime()> Clock;

    QLineEdit* edtPhone = nullptr;
    QPlainTextEdit* mText = nullptr;
    QPushButton* btnSend = nullptr;
    QPushButton* btnCancel = nullptr;

public slots:
    void btnSendClick();
};

// The dialog for a phone number with an empty text; true when the message was sent.
bool SendSmsToUser(const QString& Phone, QWidget* parent = nullptr);

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// "personal.conf": the INI export of listed users that the payment client reads.

struct TPersonalConfRow
{
    QString Uid, Zenk, CardNumber, Name, Login, Balance;
};

// The account and card number of a row: the first pair of "card_zenk" (pairs joined by ",", a pair is
// "<card>:<account>"; a pair without ":" is all card number) unless it is empty or "None", then "zenk" and
// "cards".
void PersonalConfAccount(const QString& cardZenk, const QString& zenk, const QString& cards, QString& account,
                         QString& cardNumber);

// The file's text in code page 1251 with CR LF line ends; `storedPassword` is the enciphered common
// password (empty for none).
QByteArray PersonalConfText(const QList<TPersonalConfRow>& rows, const QString& storedPassword);

// Writes the text anew, readable by its owner only (the file may hold passwords), replacing `path` only
// when complete. False with the reason.
bool WritePersonalConf(const QString& path, const QByteArray& text, QString& error);

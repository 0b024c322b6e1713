#pragma once

// Builds user key files for tests as the server issues them: the key text scrambled with
// the offsets the program reads them with, the user name kept as it is.

#include "core/local/UserKey.h"
#include "platform/Codepage.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstring>

namespace testkey {

// Raises each byte by the offset of its position in the key text.
inline QByteArray Scramble(const QByteArray& plain, qsizetype firstPosition = 0)
{
    QByteArray out = plain;
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = char(uint8_t(out[i]) + KeyTextOffsets[size_t(firstPosition + i) % KeyTextOffsets.size()]);
    return out;
}

// The stored key text: "ID\nnumber\n" and "\nkey value" scrambled, the name between them
// as it is (1251 bytes).
inline QByteArray KeyText(const QByteArray& id, const QByteArray& number, const QString& userName,
                          const QByteArray& keyValue)
{
    const QByteArray head = id + '\n' + number + '\n';
    const QByteArray name = Cp1251::fromUnicodeLossy(userName);
    return Scramble(head) + name + Scramble('\n' + keyValue, head.size() + name.size());
}

template <size_t N> void FillGroup(TKeyShortString (&group)[N], const QByteArray& text)
{
    for (TKeyShortString& s : group)
        s = TKeyShortString();
    for (qsizetype i = 0; i < text.size() && i < qsizetype(N) * 255; ++i) {
        TKeyShortString& s = group[i / 255];
        s.Data[s.Length++] = text[i];
    }
}

struct KeyFields
{
    QByteArray id = "100200";
    QByteArray number = "7";
    QString userName = QStringLiteral("Иванов Иван");
    QByteArray keyValue = "p-key-value";
    QByteArray certificate = "certificate bytes";  // written as global.crt
    QByteArray privateKey = "private key bytes";   // written as global.key
    QByteArray pfx = "pfx bytes";
    // When set, stored as the key text instead of the one made from the fields above.
    QByteArray rawKeyText;
};

// Base64 of the certificate and key with line breaks every 64 characters, as issued.
inline QByteArray Wrapped(const QByteArray& bytes)
{
    const QByteArray b64 = bytes.toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < b64.size(); i += 64)
        out += b64.mid(i, 64) + "\r\n";
    return out;
}

inline TParamsFileKey Record(const KeyFields& fields)
{
    TParamsFileKey record;
    FillGroup(record.Dekey, fields.rawKeyText.isNull()
                                ? KeyText(fields.id, fields.number, fields.userName, fields.keyValue)
                                : fields.rawKeyText);
    FillGroup(record.CRT, Wrapped(fields.certificate));
    FillGroup(record.KEY, Wrapped(fields.privateKey));
    FillGroup(record.PFX, fields.pfx.toBase64());
    return record;
}

// The record followed by `padding` bytes of 0 to 254; false when the file cannot be written.
inline bool WriteKeyFile(const QString& path, const TParamsFileKey& record, qsizetype padding = 0,
                         qsizetype truncateTo = -1)
{
    QByteArray bytes = record.ToBytes();
    if (truncateTo >= 0)
        bytes.truncate(truncateTo);
    QByteArray tail(padding, '\0');
    for (qsizetype i = 0; i < padding; ++i)
        tail[i] = char((i * 131 + 7) % 255);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return file.write(bytes) == bytes.size() && file.write(tail) == tail.size();
}

inline bool WriteKeyFile(const QString& path, const KeyFields& fields, qsizetype padding = 0)
{
    return WriteKeyFile(path, Record(fields), padding);
}

} // namespace testkey

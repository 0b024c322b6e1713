#pragma once

// What a test reads back from the stand-in and the recording message service.
#include "platform/ui/RecordingMessageService.h"
#include "tests/standin/StandinServer.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace testsupport {

// The recorded requests of one command, in the order they came.
inline QList<standin::RecordedRequest> RequestsOf(const standin::Server& server, const QString& cmd)
{
    QList<standin::RecordedRequest> out;
    for (const standin::RecordedRequest& r : server.requests())
        if (r.cmd() == cmd)
            out.append(r);
    return out;
}

// A form field's bytes as they went over the wire, before any decoding of their code page; empty when absent.
inline QByteArray WireBytes(const standin::RecordedRequest& r, const QByteArray& name)
{
    for (const QByteArray& pair : r.rawBody.split('&'))
        if (pair.startsWith(name + '=')) {
            QByteArray value = pair.mid(name.size() + 1);
            value.replace('+', ' ');
            return QByteArray::fromPercentEncoding(value);
        }
    return QByteArray();
}

// The request's own parameters "name=value" in wire order, without those the channel adds.
inline QStringList OwnParams(const standin::RecordedRequest& request)
{
    static const QStringList channel{"cmd",  "ext_transact", "device_fingerprint", "login",      "password",
                                     "lang", "program",      "mac_address",        "semtra_protocol_version"};
    QStringList own;
    for (const auto& [name, value] : request.params)
        if (!channel.contains(name))
            own.append(name + QLatin1Char('=') + value);
    return own;
}

// The kinds and texts of the boxes shown, as "E:text" / "I:text" / "W:text" / "C:text".
inline QStringList Boxes(const ui::RecordingMessageService& messages)
{
    QStringList out;
    for (const auto& s : messages.shown) {
        const char* kind = s.kind == ui::MessageKind::Error         ? "E"
                           : s.kind == ui::MessageKind::Information ? "I"
                           : s.kind == ui::MessageKind::Warning     ? "W"
                                                                    : "C";
        // A question with Yes and No reads "C?:", "W?:" ...
        out.append(QLatin1String(kind) + QLatin1String(s.question ? "?:" : ":") + s.text);
    }
    return out;
}

} // namespace testsupport

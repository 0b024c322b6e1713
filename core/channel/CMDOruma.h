#pragma once

#include "core/channel/CMD.h"

#include <QString>

class TThreadLog;

// The program code every session channel sends as "program".
inline const QString OrumaProgramCode = QStringLiteral("10016");

// A session channel: CreateCMD, then "lang", "semtra_protocol_version", "program" and
// "mac_address" set in that order in the channel's default bag (each even when empty).
// UserKey is accepted for the callers' sake and not used. Throws like CreateCMD.
ICMDPtr CreateCMDOruma(const QString& Server, TThreadLog* Log, const QString& CertName, const QString& KeyPath,
                       const QString& Login, const QString& Password, bool UseCertificate,
                       const QString& SemtraVersion, const QString& UserKey, const QString& MacAddress,
                       const QString& Lang, const TResendNotify& ResendNotify = {},
                       const QString& HttpVersion = QStringLiteral("1.1"),
                       const QString& Program = OrumaProgramCode,
                       const TCMDOptions& Options = DefaultCMDOptions());

// The protocol version a session channel sends: the built-in one while the recommended
// version is chosen, otherwise [Main] SEMTRAVer. Needs dmApi with its settings.
QString SessionSemtraVersion();

// What a worker's session channel is made of, read from the service object: the server of
// dmApi->CMD(), the user key's certificate file, login and password (none without
// `withLogin`), [Main] Lang, the session protocol version and the MAC address. Taken on the
// user-interface thread before a worker starts, so the worker reads nothing the login may
// replace meanwhile. Throws std::runtime_error when there is no service object, session
// channel or user key.
struct TWorkerChannelValues
{
    QString Server;
    QString KeyPath;
    QString Login;
    QString Password;
    QString KeyId;
    QString SemtraVersion;
    QString MacAddress;
    QString Lang;
};
TWorkerChannelValues TakeWorkerChannelValues(bool withLogin = true);

// A background worker's own session channel: certificate "global" from the folder of
// KeyPath, program "10016", HTTP "1.1", no resend notification. The three progress handlers
// are cleared, so nothing of the channel touches a window from the worker's thread.
// Throws like CreateCMD when the certificate files are missing.
ICMDPtr CreateWorkerCMD(const TWorkerChannelValues& values, TThreadLog* log);
// The same with the values taken at once.
ICMDPtr CreateWorkerCMD(TThreadLog* log, bool withLogin = true);

/*
 * Builds server channels whose default bag already holds the session's own fields, so the requests
 * carry them without the callers' help. For a worker the work is split in two: the values are
 * first copied out of the global dmApi into a plain struct, then the channel is made from that
 * struct alone. The split lets the reading happen on one thread and the channel's use on another.
 */
#include "core/channel/CMDOruma.h"

#include "core/local/ConfigKRV.h"
#include "core/local/UserKey.h"
#include "core/service/dmApi.h"

#include <stdexcept>

ICMDPtr CreateCMDOruma(const QString& Server, TThreadLog* Log, const QString& CertName, const QString& KeyPath,
                       const QString& Login, const QString& Password, bool UseCertificate,
                       const QString& SemtraVersion, const QString& /*UserKey*/, const QString& MacAddress,
                       const QString& Lang, const TResendNotify& ResendNotify, const QString& HttpVersion,
                       const QString& Program, const TCMDOptions& Options)
{
    ICMDPtr channel = CreateCMD(Server, Log, CertName, KeyPath, Login, Password, UseCertificate, ResendNotify,
                                HttpVersion, Options);
    // The bag is the channel's own and not a copy, so what is set here goes into later requests.
    // An entry of the same name in a caller's parameters still replaces it.
    const IHybridArrayPtr defaults = channel->GetPostParamsDefault();
    defaults->SetItems(QStringLiteral("lang"), Lang);
    defaults->SetItems(QStringLiteral("semtra_protocol_version"), SemtraVersion);
    defaults->SetItems(QStringLiteral("program"), Program);
    defaults->SetItems(QStringLiteral("mac_address"), MacAddress);
    return channel;
}

QString SessionSemtraVersion()
{
    // Without settings there is no version to choose, so the call throws before a channel can be
    // made with an empty one.
    if (!dmApi || !dmApi->ConfigKRV)
        throw std::runtime_error("Настройки программы не прочитаны: связь с сервером не устанавливается");
    const TMainOpt& main = *dmApi->ConfigKRV->Main;
    return main.RecommendedSEMTRAVer() ? TMainOpt::BuiltInSEMTRAVer : main.SEMTRAVer();
}

TWorkerChannelValues TakeWorkerChannelValues(bool withLogin)
{
    if (!dmApi)
        throw std::runtime_error("Программа не готова к связи с сервером");
    const ICMDPtr session = dmApi->CMD();
    if (!session)
        throw std::runtime_error("CMD is empty");
    // Held in a local pointer so that the reads below come from one key, even if dmApi is given
    // another meanwhile.
    const IUserKeyPtr key = dmApi->UserKey;
    if (!key)
        throw std::runtime_error("Ключ пользователя не открыт: связь с сервером не устанавливается");

    TWorkerChannelValues values;
    values.Server = session->GetServerName();
    values.KeyPath = key->GetCrtFile();
    // Without the login both fields stay empty and the channel is made with an empty login and
    // password; the certificate path is taken either way.
    if (withLogin) {
        values.Login = key->GetLogin();
        values.Password = key->GetPassword();
    }
    values.KeyId = key->GetID();
    values.SemtraVersion = SessionSemtraVersion();
    values.MacAddress = GetMACAddress();
    values.Lang = dmApi->ConfigKRV->Main->Lang();
    return values;
}

ICMDPtr CreateWorkerCMD(const TWorkerChannelValues& values, TThreadLog* log)
{
    ICMDPtr channel = CreateCMDOruma(values.Server, log, QStringLiteral("global"), values.KeyPath, values.Login,
                                     values.Password, true, values.SemtraVersion, values.KeyId, values.MacAddress,
                                     values.Lang);
    channel->SetOnWorkStart({});
    channel->SetOnWorkStatusChange({});
    channel->SetOnWorkEnd({});
    return channel;
}

ICMDPtr CreateWorkerCMD(TThreadLog* log, bool withLogin)
{
    // Here dmApi is read on the calling thread, so a worker whose session may change should get
    // its values beforehand and use the other overload.
    return CreateWorkerCMD(TakeWorkerChannelValues(withLogin), log);
}

/*
 * Sends a command to the server as an HTTPS form post and turns the reply into a result object,
 * repeating the attempt when that may help. SendCMD runs the loop; each pass goes through
 * SendCMDO, which fires the progress events, to Attempt, which fetches with GetContent, parses,
 * and lets CheckResultCode decide between done and retry. The outcomes cmdDone, cmdRetry and
 * cmdUnreadable steer the loop. Per-call state lives in members without a lock, so one channel
 * serves one call at a time, while the packed answer and the refusal flag travel between the
 * methods in thread-local variables.
 */
#include "core/channel/CMD.h"

#include "core/ThreadLog.h"
#include "core/answers/AnswerParser.h"
#include "core/answers/AnswerText.h"
#include "core/answers/LogRedaction.h"
#include "core/answers/RequestBody.h"
#include "core/answers/RequestNumbers.h"
#include "core/local/UserFolders.h"
#include "platform/Codepage.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QThread>

#include <pugixml.hpp>
#include <zlib.h>

#include <mutex>
#include <utility>
#include <stdexcept>

namespace {

// Held while the defaults are copied in or out, so a reader gets one whole set of options and
// never a mix of two.
std::mutex g_defaultOptionsLock;
TCMDOptions g_defaultOptions;

// Fires the end event when an attempt ends, on every path.
struct EndEventGuard
{
    // The event is held by reference, so it must outlive the guard. The handler must not let an
    // exception out: it runs in a destructor, where that would end the program.
    ICMD* sender;
    const TWorkEndEvent& event;
    ~EndEventGuard()
    {
        if (event)
            event(sender);
    }
};

QString programFolder(const TCMDOptions& options)
{
    return options.ProgramFolder.isEmpty() ? QCoreApplication::applicationDirPath() : options.ProgramFolder;
}

bool gunzip(const QByteArray& in, QByteArray& out, QString& err, qint64 maxBytes)
{
    out.clear();
    z_stream zs{};
    // 15 asks for the largest window, 32 KB, and the added 16 makes zlib expect a gzip header and
    // trailer instead of its own format.
    if (inflateInit2(&zs, 15 + 16) != Z_OK) {
        err = QStringLiteral("Ошибка распаковки gzip: распаковщик не запускается");
        return false;
    }
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    zs.avail_in = uInt(in.size());
    // The gzip trailer states the unpacked size (modulo 4 GB): one allocation instead of a
    // chain of growing copies. Only a hint, never trusted past the limit.
    if (in.size() >= 18) {
        // The size is the last four bytes, lowest first: 00 10 00 00 gives 0x1000, that is 4096
        // bytes. The widening to qint64 before the shift keeps a high top byte from making the
        // number negative. When several members follow each other, this is the size of the last
        // one only, and append grows the buffer for the rest.
        const auto* t = reinterpret_cast<const uchar*>(in.constData() + in.size() - 4);
        const qint64 stated = qint64(t[0]) | qint64(t[1]) << 8 | qint64(t[2]) << 16 | qint64(t[3]) << 24;
        out.reserve(qsizetype(qMin(stated, maxBytes)));
    }
    char buffer[16384];
    int rc = Z_OK;
    for (;;) {
        zs.next_out = reinterpret_cast<Bytef*>(buffer);
        zs.avail_out = sizeof buffer;
        rc = inflate(&zs, Z_NO_FLUSH);
        // What inflate left unused of the buffer tells how much it wrote. This is counted before
        // the return code is looked at, since the call that ends the stream or fails may also have
        // produced bytes.
        const qsizetype produced = qsizetype(sizeof buffer - zs.avail_out);
        // A small body may unpack to gigabytes: stop before holding more than any answer can be.
        if (out.size() + produced > maxBytes) {
            err = AnswerTooLargeText(maxBytes);
            inflateEnd(&zs);
            out.clear();
            out.squeeze();
            return false;
        }
        out.append(buffer, produced);
        // The end of a member is the end of the data only when no input is left. inflateReset
        // keeps the input position, so the next round reads on from the following member and
        // appends to the same output.
        if (rc == Z_STREAM_END) {
            if (zs.avail_in == 0)
                break;
            // Another gzip member follows.
            inflateReset(&zs);
            continue;
        }
        // Truncated input shows up one round late: inflate reports Z_OK while it still makes
        // progress, and only the next call, with nothing to read and nothing to write, gives
        // Z_BUF_ERROR.
        if (rc != Z_OK) {
            // zlib's own message is English: the user gets the kind of fault in words of the program.
            if (rc == Z_BUF_ERROR && zs.avail_in == 0)
                err = QStringLiteral("Ошибка распаковки gzip: данные оборваны");
            else if (rc == Z_MEM_ERROR)
                err = QStringLiteral("Ошибка распаковки gzip: не хватает памяти");
            else
                err = QStringLiteral("Ошибка распаковки gzip: данные повреждены");
            inflateEnd(&zs);
            out.clear();
            return false;
        }
    }
    inflateEnd(&zs);
    return true;
}

// There is no default branch, so a compiler that checks enum switches can point at an event added
// later; the return after the switch covers values outside the list.
TCMDStatus statusOf(THttpEvent event)
{
    switch (event) {
    case THttpEvent::Resolving: return csResolving;
    case THttpEvent::SocketCreated: return csCreate;
    case THttpEvent::Bound: return csBind;
    case THttpEvent::Connected: return csConnect;
    case THttpEvent::Read: return csRead;
    case THttpEvent::Waiting: return csWait;
    }
    return csWait;
}

// The packed body of the answer this thread last unpacked, with what it unpacked to, so that the answer object
// can keep the packed bytes instead of the unpacked ones (a channel that fetches otherwise leaves it empty).
struct PackedAnswer
{
    QByteArray packed;
    // Shares its buffer with the answer body instead of copying it. CheckResultCode compares the
    // buffer address to see that both are the same answer, and holding the share here keeps that
    // address from being reused for other data.
    QByteArray unpacked;
};
// Filled by GetContent, taken out by Attempt, put back by it after parsing and taken again by
// CheckResultCode, all on the calling thread, so channels working on different threads cannot pick
// up each other's answer.
thread_local PackedAnswer t_packedAnswer;
// Set when this thread's last request was refused before it went out (a character its code page cannot hold).
thread_local bool t_bodyRefused = false;

const QString kConnectFailed = QStringLiteral("Произошла ошибка при попытке установить соединение.");
const QString kTryLater = QStringLiteral("Попробуйте повторить действие чуть позже. code:");

} // namespace

// ---- free functions ----------------------------------------------------------------------

QString AnswerTooLargeText(qint64 MaxBytes)
{
    // Whole megabytes, rounded down: a limit of 1.5 MB reads as 1. GetContent compares an error
    // with this text to recognise an answer over the limit, so the same limit must always give the
    // same wording.
    return QStringLiteral("Ответ сервера больше %1 МБ, наибольшего ответа, который принимает программа "
                          "(настройка [Main] MaxAnswerMB).")
        .arg(MaxBytes / (1024 * 1024));
}

QString CMDStatusToString(int state)
{
    switch (state) {
    case csResolving: return QStringLiteral("Определение параметров соединения");
    case csCreate: return QStringLiteral("Создание сокета");
    case csBind: return QStringLiteral("Привязка к IP");
    case csConnect: return QStringLiteral("Соединение");
    case csRead: return QStringLiteral("Чтение данных");
    case csWait: return QStringLiteral("Ожидание");
    case csParseResponse: return QStringLiteral("Парсинг ответа");
    default: return QStringLiteral("Неизвестен");
    }
}

IProxyParamsPtr CreateProxyParams(const QString& Host, const QString& Port, const QString& User,
                                  const QString& Password)
{
    return std::make_shared<TProxyParams>(Host, Port, User, Password);
}

TCMDOptions DefaultCMDOptions()
{
    std::lock_guard g(g_defaultOptionsLock);
    return g_defaultOptions;
}

void SetDefaultCMDOptions(const TCMDOptions& options)
{
    std::lock_guard g(g_defaultOptionsLock);
    g_defaultOptions = options;
}

// Only the folder of KeyPath counts, its file name is dropped: Name "shop" with KeyPath
// "/keys/old.key" looks for /keys/shop.crt and /keys/shop.key. A folder given without a closing
// slash is therefore taken for a file, and its parent is searched. The two outputs are filled
// together or stay empty.
bool GetUserKeyCrtFiles(const QString& Name, const QString& KeyPath, QString& CertFile, QString& KeyFile,
                        QString& Err)
{
    CertFile.clear();
    KeyFile.clear();
    const QString path = KeyPath.trimmed();
    if (path.isEmpty()) {
        Err = QStringLiteral("Empty path value");
        return false;
    }
    const QDir folder = QFileInfo(path).absoluteDir();
    const QString name = Name.trimmed();
    const QString cert = folder.filePath(name + QStringLiteral(".crt"));
    const QString key = folder.filePath(name + QStringLiteral(".key"));
    if (!QFileInfo(cert).isFile()) {
        Err = QStringLiteral("File not found: ") + cert;
        return false;
    }
    if (!QFileInfo(key).isFile()) {
        Err = QStringLiteral("File not found: ") + key;
        return false;
    }
    CertFile = cert;
    KeyFile = key;
    return true;
}

// Builds the name without looking whether the file is there, so the result is true in every case
// and Err is left alone.
bool GetUserKeyCAFile(const QString& ProgramFolder, QString& CAFile, QString& Err)
{
    Q_UNUSED(Err);
    const QString folder = ProgramFolder.isEmpty() ? QCoreApplication::applicationDirPath() : ProgramFolder;
    CAFile = QDir(folder).filePath(QStringLiteral("ca.crt"));
    return true;
}

// The outcome depends on the user's certificate and key alone, because the step for the CA file
// cannot fail. CAFile is filled even when the result is false.
bool BuildCertificateFileNames(const QString& Name, const QString& KeyPath, QString& CAFile, QString& CertFile,
                               QString& KeyFile, QString& Err, const QString& ProgramFolder)
{
    return GetUserKeyCAFile(ProgramFolder, CAFile, Err) && GetUserKeyCrtFiles(Name, KeyPath, CertFile, KeyFile, Err);
}

// Takes the first interface, in the order Qt lists them, that is not loopback and has a six-group
// address other than all zeros, and turns "0a:1b:2c:3d:4e:5f" into "0A-1B-2C-3D-4E-5F". The result
// is empty when no interface fits.
QString GetMACAddress()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& i : interfaces) {
        if (i.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        const QString hw = i.hardwareAddress();
        const QStringList groups = hw.split(QLatin1Char(':'));
        if (groups.size() != 6)
            continue;
        const QString mac = groups.join(QLatin1Char('-')).toUpper();
        if (mac != QLatin1String("00-00-00-00-00-00"))
            return mac;
    }
    return {};
}

bool DecodeHTTPData(const THttpHeaders& Headers, const QByteArray& Body, QByteArray& Data, QString& Err,
                    qint64 MaxBytes)
{
    const QByteArray* encoding = nullptr;
    // The loop has no break, so the last Content-Encoding header wins when there are several.
    for (const auto& h : Headers)
        if (h.first.trimmed().compare("Content-Encoding", Qt::CaseInsensitive) == 0)
            encoding = &h.second;
    if (!encoding) {
        // The assignment shares the buffer and copies nothing. GetContent relies on this: equal
        // data addresses tell it that nothing was unpacked. MaxBytes is not applied here, only
        // while unpacking; a plain body is held to the limit by the request itself.
        Data = Body;
        return true;
    }
    const QByteArray method = encoding->trimmed();
    if (method.compare("gzip", Qt::CaseInsensitive) == 0)
        return gunzip(Body, Data, Err, MaxBytes);
    Data.clear();
    if (method.compare("deflate", Qt::CaseInsensitive) == 0) {
        Err = QStringLiteral("Compress method not implemented: deflate");
        return false;
    }
    Err = QStringLiteral("Unknown compress method: ") + QString::fromLatin1(method);
    return false;
}

// Counts days with 1 January of year 1 as day 1, hence the + 1: that day minus itself is 0, and
// the day after it gives 2.
qint64 DayNumber(const QDate& date)
{
    return date.toJulianDay() - QDate(1, 1, 1).toJulianDay() + 1;
}

ICMDPtr CreateCMD(const QString& Server, TThreadLog* Log, const QString& CertName, const QString& KeyPath,
                  const QString& Login, const QString& Password, bool UseCertificate,
                  const TResendNotify& ResendNotify, const QString& HttpVersion, const TCMDOptions& Options)
{
    return std::make_shared<TCMD>(Server, Log, CertName, KeyPath, Login, Password, UseCertificate, ResendNotify,
                                  HttpVersion, Options);
}

// ---- TCMD ------------------------------------------------------------------------------------

TCMD::TCMD(const QString& Server, TThreadLog* Log, const QString& CertName, const QString& KeyPath,
           const QString& Login, const QString& Password, bool UseCertificate, const TResendNotify& ResendNotify,
           const QString& HttpVersion, const TCMDOptions& Options)
    : FLogin(Login)
    , FPassword(Password)
    , FPostParamsDefault(CreateHybridArray())
    , FServerName(Server)
    , FLog(Log)
    , FOnResendNotify(ResendNotify)
    , FHttpVersion(HttpVersion)
    , FOptions(Options)
{
    QString err;
    // The server is verified on every channel, the one without a client certificate too.
    GetUserKeyCAFile(programFolder(FOptions), FRootCertFile, err);
    // With a client certificate both files must exist now; otherwise the constructor throws and
    // CreateCMD returns no channel. Without one, FCertFile and FKeyFile are not looked up.
    if (UseCertificate && !GetUserKeyCrtFiles(CertName, KeyPath, FCertFile, FKeyFile, err))
        throw std::runtime_error(err.toStdString());
    Info(QStringLiteral("Server is configured. Value[") + Server + QStringLiteral("]"));
}

void TCMD::Info(const QString& text) const
{
    if (FLog)
        FLog->WriteInfo(text);
}

void TCMD::Warning(const QString& text) const
{
    if (FLog)
        FLog->WriteWarning(text);
}

void TCMD::Error(const QString& text) const
{
    if (FLog)
        FLog->WriteError(text);
}

// BuildURL reads the name anew in every attempt, so a server changed from the resend notification
// already applies to the next try of the running call.
void TCMD::SetServerName(const QString& Value)
{
    FServerName = Value;
    Info(QStringLiteral("Server changed! New value [") + Value + QStringLiteral("]"));
}

bool TCMD::SendCMDUI(const QString& Title, const QString& Cmd, const QString& Script, const IHybridArrayPtr& Params,
                     int Tries, int WaitMs, IResultCMDPtr& Res, QString& Err, const QString& ExtTransact,
                     const IProxyParamsPtr& Proxy, bool Gzip, bool PlainPassword, bool ShowProgress)
{
    // SendCMDO passes the title to the start event. It stays set after the call, so a later plain
    // SendCMD shows the same title.
    FTitle = Title;
    Err.clear();
    return SendCMD(Cmd, Script, Params, Tries, WaitMs, Res, Err, ExtTransact, Proxy, Gzip, PlainPassword,
                   ShowProgress);
}

bool TCMD::SendAsyncCMDUI(const QString& Title, const QString& Cmd, const QString& Script,
                          const IHybridArrayPtr& Params, int Tries, int WaitMs, IResultCMDPtr& Res, QString& Err,
                          const QString& ExtTransact, const IProxyParamsPtr& Proxy, bool Gzip, bool PlainPassword,
                          bool ShowProgress)
{
    // Attempt takes a Res that is already set for an answer in hand and sends nothing, so it is
    // emptied here to make sure the command goes out. The call blocks until the answer is there,
    // as SendCMDUI does.
    Res.reset();
    return SendCMDUI(Title, Cmd, Script, Params, Tries, WaitMs, Res, Err, ExtTransact, Proxy, Gzip, PlainPassword,
                     ShowProgress);
}

bool TCMD::SendCMD(const QString& Cmd, const QString& Script, const IHybridArrayPtr& Params, int Tries, int WaitMs,
                   IResultCMDPtr& Res, QString& Err, const QString& ExtTransact, const IProxyParamsPtr& Proxy,
                   bool Gzip, bool PlainPassword, bool ShowProgress)
{
    FRefusedCharacter = TRefusedCharacter();
    if (Tries < 1) {
        Err = QStringLiteral("Wrong try count value:") + QString::number(Tries);
        return false;
    }
    bool result = false;
    bool resent = false;
    // Only cmdRetry leads to another round; cmdDone and cmdUnreadable leave the loop. With Tries
    // at 3 and a server that keeps failing, FAttemptsLeft runs 2, 1, 0, the notification gets (1,
    // 3) and (2, 3), and the call ends false with the Err of the third attempt.
    for (int k = 1; k <= Tries; ++k) {
        Err.clear();
        FAttemptsLeft = Tries - k;
        quint8 outcome = cmdRetry;
        // The counter is put back to zero before the exception goes on, so that it does not
        // outlive the call it belongs to.
        try {
            outcome = SendCMDO(Cmd, Script, Params, Res, Err, ExtTransact, Proxy, Gzip, PlainPassword, ShowProgress);
        } catch (...) {
            FAttemptsLeft = 0;
            throw;
        }
        FAttemptsLeft = 0;
        if (outcome == cmdDone) {
            result = true;
            break;
        }
        if (outcome == cmdUnreadable)
            break;
        // After the last attempt there is no wait and no reset: the caller gets Err, and Res if an
        // answer was parsed, as that attempt left them.
        if (k < Tries) {
            Warning(QStringLiteral("Error:") + Err + QStringLiteral(".Will resend.Iteration:") + QString::number(k)
                    + QStringLiteral(".Wait:") + QString::number(WaitMs) + QStringLiteral(" ms."));
            if (FOnResendNotify)
                FOnResendNotify(k, Tries);
            resent = true;
            // Without this the next Attempt would find the old answer, check its code again and
            // never send anything.
            Res.reset();
            if (WaitMs > 0)
                QThread::msleep(ulong(WaitMs));
        }
    }
    // The pair (0, 0) tells the listener that the resending is over, whether the call succeeded or
    // not. It comes only after at least one real notification.
    if (resent && FOnResendNotify)
        FOnResendNotify(0, 0);
    return result;
}

quint8 TCMD::CheckResultCode(const IResultCMDPtr& Res, QString& Err, const QByteArray* Body)
{
    // With a Body the thread's packed answer is taken out before any return, so a retry code does
    // not leave it behind. Without one, the result came ready-made and the variable is not
    // touched.
    const PackedAnswer packed = Body ? std::exchange(t_packedAnswer, PackedAnswer()) : PackedAnswer();
    const int code = Res->GetResult();
    // These three result codes ask for another attempt. Any other code, one that reports an error
    // included, counts as done, and the caller has to read it from the result.
    if (code == 5536 || code == 5601 || code == 7020) {
        Err = QStringLiteral("Code:") + QString::number(code) + QStringLiteral(". Description:") + Res->GetResult_text();
        return cmdRetry;
    }
    if (Body && FKeepAnswerSource) {
        // The packed bytes are attached only if they belong to this very Body: same address and
        // same size of the unpacked data. When that does not hold, as for an answer that came
        // unpacked, the plain bytes are kept.
        if (!packed.packed.isEmpty() && packed.unpacked.constData() == Body->constData()
            && packed.unpacked.size() == Body->size())
            SetAnswerPackedBytes(*Res, packed.packed, *Body);
        else
            SetAnswerBytes(*Res, *Body);
    }
    return cmdDone;
}

quint8 TCMD::SendCMDO(const QString& Cmd, const QString& Script, const IHybridArrayPtr& Params, IResultCMDPtr& Res,
                      QString& Err, const QString& ExtTransact, const IProxyParamsPtr& Proxy, bool Gzip,
                      bool PlainPassword, bool ShowProgress)
{
    // Cleared first, so that if Attempt throws, the end event fired on the way out does not
    // announce a resend.
    FResendFollows = false;
    if (ShowProgress && FOnWorkStart)
        FOnWorkStart(this, FTitle, -1, -1);
    FTotalBytesRead = 0;
    // A copy, declared before the guard and so destroyed after it: the guard's reference stays
    // valid, and a handler that replaces FOnWorkEnd during the attempt does not destroy the one
    // about to run.
    const TWorkEndEvent endEvent = FOnWorkEnd;
    EndEventGuard guard{this, endEvent};
    const quint8 outcome = Attempt(Cmd, Script, Params, Res, Err, ExtTransact, Proxy, Gzip, PlainPassword);
    // Known before the end event fires, so its handler can tell a pause from the end of the call.
    FResendFollows = outcome == cmdRetry && FAttemptsLeft > 0;
    return outcome;
}

quint8 TCMD::Attempt(const QString& Cmd, const QString& Script, const IHybridArrayPtr& Params, IResultCMDPtr& Res,
                     QString& Err, const QString& ExtTransact, const IProxyParamsPtr& Proxy, bool Gzip,
                     bool PlainPassword)
{
    // A result passed in by the caller is judged by its code without any traffic. If the code asks
    // for a retry, SendCMD empties Res and the next attempt really sends, provided Tries allows
    // one.
    if (Res)
        return CheckResultCode(Res, Err, nullptr);

    QByteArray body;
    t_packedAnswer = PackedAnswer();
    FAnswerTooLarge = false;
    const bool fetched = GetContent(Cmd, Script, Params, body, Err, ExtTransact, Proxy, Gzip, PlainPassword);
    // Taken at once, so that no path leaves the answer's bytes held by the thread.
    PackedAnswer packed = std::exchange(t_packedAnswer, PackedAnswer());
    // The exchange stands first in the condition, so the refusal flag is cleared on every failure
    // and cannot affect the thread's next request.
    if (!fetched)
        // Neither a refused body nor an answer over the limit changes when sent again.
        return (std::exchange(t_bodyRefused, false) || FAnswerTooLarge) ? cmdUnreadable : cmdRetry;

    if (FOnWorkStatusChange)
        FOnWorkStatusChange(this, csParseResponse, QString());

    const QString prefix = QStringLiteral("Скрипт:[") + FServerName + QStringLiteral("/") + Script
                           + QStringLiteral("].Ошибка парсинга ответа:");
    QString parseErr;
    try {
        // Both ways of failing, a false result and EAnswerFormat, give cmdUnreadable, so an answer
        // that arrived but cannot be parsed is not asked for again.
        if (!ParseXML(Cmd, Params, Script, body, Res, parseErr)) {
            Err = prefix + parseErr;
            return cmdUnreadable;
        }
    } catch (const EAnswerFormat& e) {
        // A malformed answer is the server's fault, not ours: it ends the call with a message
        // instead of an exception that no screen expects.
        Err = prefix + QString::fromUtf8(e.what());
        Res.reset();
        return cmdUnreadable;
    }
    // Put back only once parsing has succeeded, for CheckResultCode to take. It still matches,
    // because body is passed on as const and keeps its buffer.
    t_packedAnswer = std::move(packed);
    return CheckResultCode(Res, Err, &body);
}

IHybridArrayPtr TCMD::BuildPostParams(const QString& Cmd, const IHybridArrayPtr& Params, const QString& ExtTransact,
                                      bool PlainPassword) const
{
    // The set is built in layers, and later ones win: channel defaults, then the command,
    // transaction, device and login fields, and last the caller's Params, which may replace any of
    // them.
    IHybridArrayPtr set = CreateHybridArray(FPostParamsDefault);
    set->SetItems(QStringLiteral("cmd"), Cmd);
    set->SetItems(QStringLiteral("ext_transact"), ExtTransact);
    set->SetItems(QStringLiteral("device_fingerprint"),
                  QStringLiteral("{\"MAC_Address\":\"") + GetMACAddress() + QStringLiteral("\"}"));
    if (!FLogin.isEmpty())
        set->SetItems(QStringLiteral("login"), FLogin);
    if (!FPassword.isEmpty()) {
        // Unless PlainPassword is set, what goes out is the hex MD5 of the password followed by
        // ExtTransact, both in Windows-1251. The server can repeat that sum only with the same
        // transaction text, so the "ext_transact" field and this argument must stay equal.
        const QString password =
            PlainPassword ? FPassword
                          : QString::fromLatin1(QCryptographicHash::hash(Cp1251::fromUnicodeLossy(FPassword)
                                                                             + Cp1251::fromUnicodeLossy(ExtTransact),
                                                                         QCryptographicHash::Md5)
                                                    .toHex());
        set->SetItems(QStringLiteral("password"), password);
    }
    if (Params)
        set->LoadFrom(Params, true);
    return set;
}

bool TCMD::BuildURL(const QString& Cmd, const QString& Script, QString& Url, QString& Err)
{
    // The host is required even when the command map would give a full address, and its absence
    // throws instead of filling Err.
    if (FServerName.isEmpty())
        throw std::runtime_error("Empty host.");
    if (!Script.isEmpty()) {
        Url = QStringLiteral("https://") + FServerName + QStringLiteral("/") + Script;
        return true;
    }
    // The map may hold a full address with its own scheme, so the scheme has to be checked on this
    // path; the one above builds it itself.
    Url = GetCMDScript(Cmd, FServerName);
    // The login and the hash go only where TLS protects them.
    if (!Url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        Err = QStringLiteral("Адрес команды отклонён, разрешён только протокол https: [") + Url + QStringLiteral("]");
        Url.clear();
        return false;
    }
    return true;
}

bool TCMD::GetContent(const QString& Cmd, const QString& Script, const IHybridArrayPtr& Params, QByteArray& Answer,
                      QString& Err, const QString& ExtTransact, const IProxyParamsPtr& Proxy, bool Gzip,
                      bool PlainPassword)
{
    Answer.clear();
    const IHybridArrayPtr set = BuildPostParams(Cmd, Params, ExtTransact, PlainPassword);

    THttpPostRequest request;
    if (Proxy) {
        Info(QStringLiteral("ProxyHost:[") + Proxy->GetHost() + QStringLiteral("]"));
        Info(QStringLiteral("ProxyLogin:[") + Proxy->GetUser() + QStringLiteral("]"));
        request.Proxy = THttpProxy{Proxy->GetHost(), Proxy->GetPort(), Proxy->GetUser(), Proxy->GetPassword()};
    }
    request.CAFile = FRootCertFile;
    request.CertFile = FCertFile;
    request.KeyFile = FKeyFile;
    request.TimeoutMs = FOptions.TimeoutMs;
    // The bytes on the wire, packed or not, are held to the limit of the answer they make.
    request.MaxBodyBytes = FOptions.MaxAnswerBytes;
    // The body is encoded while it is sent, so a file or document in it is not held twice. Its conversion alone
    // finds a character the request cannot carry, and does so before anything else can refuse the request, so
    // that a caller who names the field for the user learns of it whatever the channel's own message says.
    auto body = std::make_shared<TFormBody>();
    QString characterRefusal;
    // The result is only remembered at this point. The address and the numbers are checked next,
    // and a refused number takes precedence over a refused character in Err.
    const bool carried = RequestFormBody(set, *body, characterRefusal, 2, QLatin1Char('.'), &FRefusedCharacter);
    if (!BuildURL(Cmd, Script, request.Url, Err)) {
        Error(Err);
        return false;
    }
    QString refusal;
    // A character the request cannot carry, or a number that is not one, is the caller's to mend: nothing goes
    // out, and sending again would change nothing.
    const bool numbers = RequestNumbers::Check(set->GetItems(QStringLiteral("cmd")).toString(), set, refusal);
    if (numbers && carried) {
        // The callbacks each hold a share of the body, so it lives as long as the request. Rewind
        // lets the transport start it again from the beginning.
        request.BodySource = THttpPostRequest::TBodySource{
            body->Size(), [body] { body->Rewind(); },
            [body](char* out, qsizetype room) { return body->Read(out, room); }};
    } else {
        Err = numbers ? characterRefusal : refusal;
        Error(Err);
        // Tells Attempt that the fault lies in the request, which turns the failure into
        // cmdUnreadable and ends the loop in SendCMD.
        t_bodyRefused = true;
        return false;
    }
    if (Gzip)
        request.ExtraHeaders << "Accept-Encoding: gzip, deflate";
    request.OnEvent = [this](THttpEvent event, const QString& detail, qint64 bytesRead) {
        // The count is assigned, not added, so it must arrive as a running total. SendCMDO sets it
        // to zero before each attempt.
        if (event == THttpEvent::Read)
            FTotalBytesRead = bytesRead;
        if (FOnWorkStatusChange)
            FOnWorkStatusChange(this, statusOf(event), detail);
    };

    // The command actually sent: a caller's "cmd" replaces the channel's.
    const QString sentCmd = set->GetItems(QStringLiteral("cmd")).toString();
    Info(QStringLiteral("URL:[") + request.Url + QStringLiteral("]"));
    QString plain = LogRedaction::RedactedParams(set, sentCmd);
    // Puts each parameter on a line of its own in the log. Only this text changes; the request
    // takes its body from the form body built above.
    plain.replace(QLatin1Char('&'), QStringLiteral("\r\t"));
    Info(QStringLiteral("Post param buffer:[\r\t") + plain + QStringLiteral("]"));

    const THttpPostResult reply = HttpPost(request);
    // Tested before Completed, so an oversized body is reported as such and not as a connection
    // fault. The flag keeps SendCMD from fetching the same answer again.
    if (reply.BodyTooLarge) {
        Err = AnswerTooLargeText(FOptions.MaxAnswerBytes);
        FAnswerTooLarge = true;
        Error(Err);
        return false;
    }
    if (reply.Completed) {
        const QString statusLine = QStringLiteral("HTTP code:[") + QString::number(reply.Status)
                                   + QStringLiteral("].Descr.[") + reply.Reason + QStringLiteral("]");
        Info(statusLine);
        bool ok = false;
        if (reply.Status == 200) {
            ok = DecodeHTTPData(reply.Headers, reply.Body, Answer, Err, FOptions.MaxAnswerBytes);
            // gunzip reports every fault through Err alone, so its text is what tells an answer
            // over the limit, which is not worth repeating, from damaged data, which may arrive
            // whole next time.
            FAnswerTooLarge = !ok && Err == AnswerTooLargeText(FOptions.MaxAnswerBytes);
            // Different addresses mean that Answer was unpacked from reply.Body. The pair is kept
            // so that CheckResultCode can store the smaller packed form.
            if (ok && Answer.constData() != reply.Body.constData())
                t_packedAnswer = {reply.Body, Answer};
            if (ok && FLog) {
                // Masking and converting a large answer is the log's work, not the caller's: the
                // writer thread does it from the bytes, which the answer shares without a copy, a
                // piece at a time.
                FLog->WriteInfoInPieces([body = Answer, sentCmd](const TLogPieceSink& sink) {
                    sink("Response:[");
                    RedactedAnswerUtf8(body, sentCmd, TThreadLog::PieceBytes, sink);
                    sink("]");
                });
            }
        } else {
            if (reply.Status == 400)
                QThread::msleep(10);
            Err = statusLine;
        }
        if (!Err.isEmpty())
            Error(Err);
        return ok;
    }

    // From here on no complete reply came. Neither flag that stops the loop is set, so Attempt
    // reports cmdRetry.
    const int code = reply.SocketCode;
    const QString descr = reply.SocketDescr;
    const auto socketText = [code](const QString& description) {
        return QStringLiteral("Socket code:") + QString::number(code) + QStringLiteral(".Drscr.:[") + description
               + QStringLiteral("]");
    };
    // Support reads the library's own words in the log; the user reads the program's.
    const QString logged = reply.LibraryDescr.isEmpty() ? descr : reply.LibraryDescr;
    if (code == SocketCodeReset || code == SocketCodeTimeout) {
        Error(socketText(logged));
        QThread::msleep(10);
    } else if (code == SocketCodeTls) {
        Error(socketText(logged) + QStringLiteral(" Other data(CertFile: ") + FCertFile
              + QStringLiteral("\n\rKeyFile: ") + FKeyFile + QStringLiteral(")"));
        QThread::msleep(10);
    }
    // A timeout or TLS fault gets a readable message with the code at its end, and any other
    // socket code the bare code and description. With code 0 there is no socket fault to name, so
    // the HTTP status has to serve.
    if (code == SocketCodeTimeout || code == SocketCodeTls)
        Err = kConnectFailed + QStringLiteral("\n\r") + kTryLater + QString::number(code) + QStringLiteral(".Drscr.:[")
              + descr + QStringLiteral("]");
    else if (code != 0)
        Err = socketText(descr);
    else
        Err = QStringLiteral("HTTP code:[") + QString::number(reply.Status) + QStringLiteral("].Descr.[")
              + reply.Reason + QStringLiteral("]");
    return false;
}

bool TCMD::ParseXML(const QString& Cmd, const IHybridArrayPtr& Params, const QString& Script, const QByteArray& Text,
                    IResultCMDPtr& Res, QString& Err)
{
    // The leading :: picks the free function; without it the method would call itself without end.
    return ::ParseXML(Cmd, Params, Script, Text, Res, Err);
}

QString TCMD::GetCMDScript(const QString& Cmd, const QString& Server)
{
    // The map the background refresh keeps in the data folder first; the one shipped beside the program
    // answers when there is none or it does not name the command.
    QStringList files;
    // PathData() is joined as it stands, so it has to end with a separator. The order of the list
    // is the order of the search.
    if (!PathData().isEmpty())
        files.append(PathData() + QStringLiteral("XML/cmd.xml"));
    files.append(QDir(programFolder(FOptions)).filePath(QStringLiteral("xml/cmd.xml")));
    const std::string cmd = Cmd.toStdString();
    // The last entry of the map naming the command wins; false when the map cannot be read or names it not.
    const auto lookUp = [&cmd](const QString& file, QString& script) {
        const QByteArray name = QFile::encodeName(file);
        pugi::xml_document doc;
        // A second reading catches a map that was being rewritten at the first one.
        if (!doc.load_file(name.constData()) && !doc.load_file(name.constData()))
            return false;
        bool hit = false;
        // Only direct children of the root are read. If "x" is listed with a.php and further down
        // with b.php, the result is b.php, which is why the loop goes on after a hit.
        for (pugi::xml_node n : doc.document_element().children("cmd")) {
            if (cmd == n.attribute("cmd").value()) {
                script = QString::fromUtf8(n.attribute("script_name").value());
                hit = true;
            }
        }
        return hit;
    };
    QString found;
    for (const QString& file : std::as_const(files))
        if (lookUp(file, found))
            break;
    // A script name with a scheme is a full address and replaces the server. If no map names the
    // command, found is empty and the result below is the root of the server.
    if (found.contains(QLatin1String("://")))
        return found;
    return QStringLiteral("https://") + Server + QStringLiteral("/") + found;
}

QString TCMD::GetExtTransact()
{
    const QDateTime now = FOptions.Clock ? FOptions.Clock() : QDateTime::currentDateTime();
    const int random = FOptions.Random ? FOptions.Random() : int(QRandomGenerator::global()->bounded(1000));
    // The three numbers are joined without padding: on day 2, 1500 ms after midnight, with random
    // 7, the text is "215007". Its length therefore varies, and it cannot be split back into its
    // parts. Clock and Random from the options make the result repeatable.
    return QString::number(DayNumber(now.date())) + QString::number(now.time().msecsSinceStartOfDay())
           + QString::number(random);
}

QString TCMD::md5(const QString& Text)
{
    // The digest is taken over Windows-1251 bytes, so Cyrillic text gives another value than its
    // UTF-8 form would, while plain ASCII gives the same. The conversion is lossy: texts that
    // differ only in characters the code page lacks may share a digest.
    return QString::fromLatin1(QCryptographicHash::hash(Cp1251::fromUnicodeLossy(Text), QCryptographicHash::Md5).toHex());
}

#pragma once

#include "core/answers/HybridArray.h"
#include "core/answers/RequestBody.h"
#include "core/answers/ResultCMD.h"
#include "core/channel/HttpTransport.h"

#include <QDateTime>
#include <QString>

#include <atomic>

#include <functional>
#include <memory>

class TThreadLog;

// Progress states of a request.
enum TCMDStatus : int {
    csResolving = 0,
    csCreate = 1,
    csBind = 2,
    csConnect = 3,
    csRead = 4,
    csWait = 5,
    csParseResponse = 6
};

// "Определение параметров соединения", ...; "Неизвестен" for any other value.
QString CMDStatusToString(int state);

class ICMD;
using ICMDPtr = std::shared_ptr<ICMD>;

// (sender, title, -1, -1)
using TWorkStartEvent = std::function<void(ICMD* sender, const QString& title, qint64 min, qint64 max)>;
// (sender, state, detail); the read state carries the running byte count as decimal text.
using TWorkStatusChangeEvent = std::function<void(ICMD* sender, TCMDStatus state, const QString& detail)>;
using TWorkEndEvent = std::function<void(ICMD* sender)>;
// (iteration, tries); (0, 0) once at the end of a call that sent again.
using TResendNotify = std::function<void(int iteration, int tries)>;

class IProxyParams
{
public:
    virtual ~IProxyParams() = default;
    virtual QString GetHost() const = 0;
    virtual QString GetPassword() const = 0;
    virtual QString GetPort() const = 0;
    virtual QString GetUser() const = 0;
    virtual void SetHost(const QString& value) = 0;
    virtual void SetPassword(const QString& value) = 0;
    virtual void SetPort(const QString& value) = 0;
    virtual void SetUser(const QString& value) = 0;
};
using IProxyParamsPtr = std::shared_ptr<IProxyParams>;

class TProxyParams : public IProxyParams
{
public:
    TProxyParams(QString host, QString port, QString user, QString password)
        : FHost(std::move(host)), FPort(std::move(port)), FUser(std::move(user)), FPassword(std::move(password)) {}
    QString GetHost() const override { return FHost; }
    QString GetPassword() const override { return FPassword; }
    QString GetPort() const override { return FPort; }
    QString GetUser() const override { return FUser; }
    void SetHost(const QString& value) override { FHost = value; }
    void SetPassword(const QString& value) override { FPassword = value; }
    void SetPort(const QString& value) override { FPort = value; }
    void SetUser(const QString& value) override { FUser = value; }

private:
    QString FHost, FPort, FUser, FPassword;
};

IProxyParamsPtr CreateProxyParams(const QString& Host, const QString& Port, const QString& User,
                                  const QString& Password);

// What a channel reads from its surroundings; tests replace it.
struct TCMDOptions
{
    static constexpr qint64 DefaultMaxAnswerBytes = THttpPostRequest::DefaultMaxBodyBytes;

    int TimeoutMs = 240000;                 // per attempt
    QString ProgramFolder;                  // holds ca.crt and xml/cmd.xml; empty: the program's folder
    std::function<QDateTime()> Clock;       // empty: the local time now
    std::function<int()> Random;            // 0-999; empty: the system's generator
    qint64 MaxAnswerBytes = DefaultMaxAnswerBytes; // an answer, received or unpacked, holds at most this many bytes
};

// The options CreateCMD takes when given none (set once by test set-ups).
TCMDOptions DefaultCMDOptions();
void SetDefaultCMDOptions(const TCMDOptions& options);

// One attempt's outcome (SendCMDO).
enum : quint8 { cmdDone = 0, cmdUnreadable = 4, cmdRetry = 7 };

// The command channel to one server: named commands as HTTPS POSTs, answers as results.
// Used by one thread at a time; holds no connection between requests.
class ICMD
{
public:
    virtual ~ICMD() = default;

    virtual QString GetServerName() const = 0;
    virtual void SetServerName(const QString& Value) = 0;

    // Stores Title as the progress caption, clears Err, then SendCMD. Callers pass an empty
    // Res: an answer passed in is re-checked instead of sending (see SendCMD).
    virtual bool SendCMDUI(const QString& Title, const QString& Cmd, const QString& Script,
                           const IHybridArrayPtr& Params, int Tries, int WaitMs, IResultCMDPtr& Res, QString& Err,
                           const QString& ExtTransact, const IProxyParamsPtr& Proxy = nullptr, bool Gzip = true,
                           bool PlainPassword = false, bool ShowProgress = true) = 0;
    // The same, but Res is cleared first.
    virtual bool SendAsyncCMDUI(const QString& Title, const QString& Cmd, const QString& Script,
                                const IHybridArrayPtr& Params, int Tries, int WaitMs, IResultCMDPtr& Res,
                                QString& Err, const QString& ExtTransact, const IProxyParamsPtr& Proxy = nullptr,
                                bool Gzip = true, bool PlainPassword = false, bool ShowProgress = true) = 0;
    // Up to Tries attempts WaitMs apart; transport failures and the retry codes 5536, 5601
    // and 7020 are sent again, an unreadable answer is not. An answer passed in Res is
    // evaluated by the first attempt without a request. Params is never changed.
    // Throws std::runtime_error "Empty host." for an empty server.
    virtual bool SendCMD(const QString& Cmd, const QString& Script, const IHybridArrayPtr& Params, int Tries,
                         int WaitMs, IResultCMDPtr& Res, QString& Err, const QString& ExtTransact,
                         const IProxyParamsPtr& Proxy = nullptr, bool Gzip = true, bool PlainPassword = false,
                         bool ShowProgress = true) = 0;
    // One attempt: cmdDone, cmdUnreadable or cmdRetry.
    virtual quint8 SendCMDO(const QString& Cmd, const QString& Script, const IHybridArrayPtr& Params,
                            IResultCMDPtr& Res, QString& Err, const QString& ExtTransact,
                            const IProxyParamsPtr& Proxy = nullptr, bool Gzip = true, bool PlainPassword = false,
                            bool ShowProgress = true) = 0;
    // Builds the request and POSTs it; Answer is the decoded body.
    virtual bool GetContent(const QString& Cmd, const QString& Script, const IHybridArrayPtr& Params,
                            QByteArray& Answer, QString& Err, const QString& ExtTransact,
                            const IProxyParamsPtr& Proxy = nullptr, bool Gzip = true,
                            bool PlainPassword = false) = 0;
    // The answer parser; also re-reads stored answers.
    virtual bool ParseXML(const QString& Cmd, const IHybridArrayPtr& Params, const QString& Script,
                          const QByteArray& Text, IResultCMDPtr& Res, QString& Err) = 0;
    // The default bag itself: callers add to it.
    virtual IHybridArrayPtr GetPostParamsDefault() const = 0;

    virtual TWorkStartEvent GetOnWorkStart() const = 0;
    virtual void SetOnWorkStart(const TWorkStartEvent& Value) = 0;
    virtual TWorkStatusChangeEvent GetOnWorkStatusChange() const = 0;
    virtual void SetOnWorkStatusChange(const TWorkStatusChangeEvent& Value) = 0;
    virtual TWorkEndEvent GetOnWorkEnd() const = 0;
    virtual void SetOnWorkEnd(const TWorkEndEvent& Value) = 0;

    virtual QString GetTitle() const = 0;
    virtual void SetTitle(const QString& Value) = 0;

    // The URL of a command from the command map ("xml/cmd.xml" in the program folder).
    virtual QString GetCMDScript(const QString& Cmd, const QString& Server) = 0;
    // A new client transaction mark: day number, milliseconds since midnight, 0-999.
    virtual QString GetExtTransact() = 0;
    // Lower-case hex MD5 of the text's 1251 bytes.
    virtual QString md5(const QString& Text) = 0;
    // Read from the end event: true when the attempt that ends is to be followed by another one
    // of the same call (so a wait window stays up through the pause).
    virtual bool ResendFollows() const = 0;
    // The field, text and character for which the last call's request was refused before it went out, because
    // 1251 cannot hold the character; empty when it was not, whatever else refused it.
    virtual TRefusedCharacter RefusedCharacter() const = 0;
    // Whether the answers of the calls that follow keep their source text (IResultCMD::GetSourceXML and GetAll): a
    // caller that reads it asks for it (TAnswerSourceKept); every other answer lets its bytes go once they are
    // parsed, so that a long list is not held twice.
    virtual void SetKeepAnswerSource(bool keep) = 0;
    virtual bool KeepsAnswerSource() const = 0;
};

// The answers of `channel` keep their source text while this lives; then the channel keeps them as it did before.
class TAnswerSourceKept
{
public:
    explicit TAnswerSourceKept(const ICMDPtr& channel) : FChannel(channel), FBefore(channel && channel->KeepsAnswerSource())
    {
        if (FChannel)
            FChannel->SetKeepAnswerSource(true);
    }
    ~TAnswerSourceKept()
    {
        if (FChannel)
            FChannel->SetKeepAnswerSource(FBefore);
    }
    TAnswerSourceKept(const TAnswerSourceKept&) = delete;
    TAnswerSourceKept& operator=(const TAnswerSourceKept&) = delete;

private:
    ICMDPtr FChannel;
    bool FBefore;
};

// Throws std::runtime_error with "Empty path value" or "File not found: <path>" when
// UseCertificate is set and the certificate or key is missing. HttpVersion is kept only:
// requests go out as HTTP/1.1.
ICMDPtr CreateCMD(const QString& Server, TThreadLog* Log, const QString& CertName, const QString& KeyPath,
                  const QString& Login, const QString& Password, bool UseCertificate,
                  const TResendNotify& ResendNotify = {}, const QString& HttpVersion = QStringLiteral("1.1"),
                  const TCMDOptions& Options = DefaultCMDOptions());

class TCMD : public ICMD
{
public:
    TCMD(const QString& Server, TThreadLog* Log, const QString& CertName, const QString& KeyPath,
         const QString& Login, const QString& Password, bool UseCertificate, const TResendNotify& ResendNotify,
         const QString& HttpVersion, const TCMDOptions& Options);

    QString GetServerName() const override { return FServerName; }
    void SetServerName(const QString& Value) override;
    bool SendCMDUI(const QString& Title, const QString& Cmd, const QString& Script, const IHybridArrayPtr& Params,
                   int Tries, int WaitMs, IResultCMDPtr& Res, QString& Err, const QString& ExtTransact,
                   const IProxyParamsPtr& Proxy, bool Gzip, bool PlainPassword, bool ShowProgress) override;
    bool SendAsyncCMDUI(const QString& Title, const QString& Cmd, const QString& Script,
                        const IHybridArrayPtr& Params, int Tries, int WaitMs, IResultCMDPtr& Res, QString& Err,
                        const QString& ExtTransact, const IProxyParamsPtr& Proxy, bool Gzip, bool PlainPassword,
                        bool ShowProgress) override;
    bool SendCMD(const QString& Cmd, const QString& Script, const IHybridArrayPtr& Params, int Tries, int WaitMs,
                 IResultCMDPtr& Res, QString& Err, const QString& ExtTransact, const IProxyParamsPtr& Proxy,
                 bool Gzip, bool PlainPassword, bool ShowProgress) override;
    quint8 SendCMDO(const QString& Cmd, const QString& Script, const IHybridArrayPtr& Params, IResultCMDPtr& Res,
                    QString& Err, const QString& ExtTransact, const IProxyParamsPtr& Proxy, bool Gzip,
                    bool PlainPassword, bool ShowProgress) override;
    bool GetContent(const QString& Cmd, const QString& Script, const IHybridArrayPtr& Params, QByteArray& Answer,
                    QString& Err, const QString& ExtTransact, const IProxyParamsPtr& Proxy, bool Gzip,
                    bool PlainPassword) override;
    bool ParseXML(const QString& Cmd, const IHybridArrayPtr& Params, const QString& Script, const QByteArray& Text,
                  IResultCMDPtr& Res, QString& Err) override;
    IHybridArrayPtr GetPostParamsDefault() const override { return FPostParamsDefault; }
    TWorkStartEvent GetOnWorkStart() const override { return FOnWorkStart; }
    void SetOnWorkStart(const TWorkStartEvent& Value) override { FOnWorkStart = Value; }
    TWorkStatusChangeEvent GetOnWorkStatusChange() const override { return FOnWorkStatusChange; }
    void SetOnWorkStatusChange(const TWorkStatusChangeEvent& Value) override { FOnWorkStatusChange = Value; }
    TWorkEndEvent GetOnWorkEnd() const override { return FOnWorkEnd; }
    void SetOnWorkEnd(const TWorkEndEvent& Value) override { FOnWorkEnd = Value; }
    QString GetTitle() const override { return FTitle; }
    void SetTitle(const QString& Value) override { FTitle = Value; }
    QString GetCMDScript(const QString& Cmd, const QString& Server) override;
    QString GetExtTransact() override;
    QString md5(const QString& Text) override;
    bool ResendFollows() const override { return FResendFollows; }
    TRefusedCharacter RefusedCharacter() const override { return FRefusedCharacter; }
    void SetKeepAnswerSource(bool keep) override { FKeepAnswerSource = keep; }
    bool KeepsAnswerSource() const override { return FKeepAnswerSource; }

    // The request set: defaults, cmd, ext_transact, device_fingerprint, login, password, then
    // the caller's entries, each later one replacing an earlier one in place.
    IHybridArrayPtr BuildPostParams(const QString& Cmd, const IHybridArrayPtr& Params, const QString& ExtTransact,
                                    bool PlainPassword) const;
    // "https://" + server + "/" + Script, or the command map's URL for an empty Script.
    // Throws "Empty host."; false with Err for a map entry that is not https.
    bool BuildURL(const QString& Cmd, const QString& Script, QString& Url, QString& Err);

    QString GetRootCertFile() const { return FRootCertFile; }
    QString GetCertFile() const { return FCertFile; }
    QString GetKeyFile() const { return FKeyFile; }
    QString GetHttpVersion() const { return FHttpVersion; }

private:
    quint8 Attempt(const QString& Cmd, const QString& Script, const IHybridArrayPtr& Params, IResultCMDPtr& Res,
                   QString& Err, const QString& ExtTransact, const IProxyParamsPtr& Proxy, bool Gzip,
                   bool PlainPassword);
    quint8 CheckResultCode(const IResultCMDPtr& Res, QString& Err, const QByteArray* Body);
    void Info(const QString& text) const;
    void Warning(const QString& text) const;
    void Error(const QString& text) const;

    QString FRootCertFile;
    QString FKeyFile;
    QString FCertFile;
    QString FLogin;
    QString FPassword;
    TWorkStartEvent FOnWorkStart;
    TWorkStatusChangeEvent FOnWorkStatusChange;
    TWorkEndEvent FOnWorkEnd;
    qint64 FTotalBytesRead = 0;
    IHybridArrayPtr FPostParamsDefault;
    QString FServerName;
    TThreadLog* FLog = nullptr;
    TResendNotify FOnResendNotify;
    QString FTitle;
    QString FHttpVersion;
    TCMDOptions FOptions;
    int FAttemptsLeft = 0;          // after the running attempt, within one SendCMD
    bool FResendFollows = false;
    bool FAnswerTooLarge = false;   // the last fetch was refused for its size: sending again brings the same
    TRefusedCharacter FRefusedCharacter;
    // Set on the caller's thread, read on the worker's that runs the call.
    std::atomic<bool> FKeepAnswerSource{false};
};

// The CA file beside the program, and the certificate and key of a user from the folder of
// KeyPath: Name + ".crt" and Name + ".key" (names trimmed). "Empty path value" for a blank
// KeyPath, "File not found: <path>" for a missing certificate (checked first) or key.
bool BuildCertificateFileNames(const QString& Name, const QString& KeyPath, QString& CAFile, QString& CertFile,
                               QString& KeyFile, QString& Err, const QString& ProgramFolder = QString());
bool GetUserKeyCrtFiles(const QString& Name, const QString& KeyPath, QString& CertFile, QString& KeyFile,
                        QString& Err);
// "ca.crt" in ProgramFolder (the program's folder when empty); its presence is not checked.
bool GetUserKeyCAFile(const QString& ProgramFolder, QString& CAFile, QString& Err);

// The hardware address of the first non-loopback adapter that has one, as six upper-case
// two-digit hex groups joined by "-"; empty when none has.
QString GetMACAddress();

// The body of an answer by its "Content-Encoding": none, the body as it is; "gzip" (trimmed,
// any case), gunzipped, refused when it unpacks to more than MaxBytes; "deflate", refused
// ("Compress method not implemented: deflate"); anything else "Unknown compress method: <value>".
bool DecodeHTTPData(const THttpHeaders& Headers, const QByteArray& Body, QByteArray& Data, QString& Err,
                    qint64 MaxBytes = TCMDOptions::DefaultMaxAnswerBytes);

// The refusal of an answer larger than MaxBytes, received or unpacked.
QString AnswerTooLargeText(qint64 MaxBytes);

// The day number of a date, 1 January of year 1 being day 1 (13 September 2023: 738776).
qint64 DayNumber(const QDate& date);

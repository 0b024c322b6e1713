#pragma once

#include "core/ThreadLog.h"
#include "core/local/ConfigColor.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class TConfigKRV;
class TIniFile;

// What the settings need from the service object, which sets it; without it a warning
// goes to the program log (or the debug output before the log exists).
struct TConfigEvents
{
    // A failed write ("message655") or read ("message656") of Options.ini; `detail` says
    // which key and why (a file that cannot be read gives the same detail for every section).
    std::function<void(const QString& messageName, const QString& detail)> Warning;
    // TMainOpt::SetLang: the service object loads the language file of the new code; false
    // when it could not (it has said so), and the language stays as it was.
    std::function<bool(const QString& code)> LangChanged;
};

// One section of Options.ini: read whole when made, each setter writes its key at once.
class TConfigSection
{
public:
    virtual ~TConfigSection() = default;
    TConfigSection(const TConfigSection&) = delete;
    TConfigSection& operator=(const TConfigSection&) = delete;

    const QString SectionName;

protected:
    TConfigSection(TConfigKRV& owner, QString sectionName, QString writeName = QString());

    // The settings file as last read; null with "message656" shown when it exists but cannot be read. A
    // refused file gives the same message and reads as empty, so that every default is in force.
    const TIniFile* OpenForReading();
    void ReadFailed(const QString& detail);
    bool WriteString(const QString& key, const QString& value);
    bool WriteInteger(const QString& key, int value);
    bool WriteBool(const QString& key, bool value);
    bool WriteColor(const QString& key, TColor value);
    bool WritePassword(const QString& key, const QString& plain);
    QString DecryptPassword(const QString& stored) const;

    TConfigKRV& FOwner;
    // The name new entries are written under; the same section as SectionName.
    const QString FWriteName;
};

// [Authorization]: read at start, never written; the login sets the session's values.
class TAuthorization : public TConfigSection
{
public:
    explicit TAuthorization(TConfigKRV& owner);

    const QString& Host() const { return fHost; }
    const QString& KeyFile() const { return fKeyFile; }
    const QString& Login() const { return fLogin; }
    const QString& Password() const { return fPassword; }
    bool IsAuth() const { return fIsAuth; }
    void SetHost(const QString& value) { fHost = value; }
    void SetKeyFile(const QString& value) { fKeyFile = value; }
    void SetLogin(const QString& value) { fLogin = value; }
    void SetPassword(const QString& value) { fPassword = value; }
    void SetIsAuth(bool value) { fIsAuth = value; }

    QString GetCryptPassword(const QString& plain) const;
    QString GetDecryptPassword(const QString& stored) const;

private:
    QString fHost, fKeyFile, fLogin, fPassword;
    bool fIsAuth = false;
};

class TPlace : public TConfigSection
{
public:
    explicit TPlace(TConfigKRV& owner);

    int CountryCode() const { return fCountryCode; }
    int RegionCode() const { return fRegionCode; }
    int NumPoint() const { return fNumPoint; }
    void SetCountryCode(int value);
    void SetRegionCode(int value);

private:
    int fCountryCode = 0, fRegionCode = 0, fNumPoint = 0;
};

class TMainOpt : public TConfigSection
{
public:
    static inline const QString BuiltInSEMTRAVer = QStringLiteral("1.124.*.*");
    static inline const QString DefaultLang = QStringLiteral("ru");

    explicit TMainOpt(TConfigKRV& owner);

    int AutoRate() const { return fAutoRate; }
    int StParamsStyle() const { return fStParamsStyle; }
    const QString& Lang() const { return fLang; }
    bool ShowWelcomeDialog() const { return fShowWelcomeDialog; }
    const QString& DirLogs() const { return fDirLogs; }
    bool SaveLogs() const { return fSaveLogs; }
    bool RecommendedSEMTRAVer() const { return fRecommendedSEMTRAVer; }
    const QString& SEMTRAVer() const { return fSEMTRAVer; }
    TStoragePeriodType StoragelPeriod() const { return fStoragelPeriod; }
    // The publisher's public key that program updates must be signed with: PEM, its lines
    // joined into one as an INI value must be; empty: no update is accepted.
    const QString& UpdatePublicKey() const { return fUpdatePublicKey; }
    // MaxAnswerMB: the largest answer, received or unpacked, that a channel accepts, in megabytes (512 unless set).
    int MaxAnswerMB() const { return fMaxAnswerMB; }
    // MaxRegistryMB: the largest registry file, unpacked from a registry archive or shown in the preview, and
    // MaxRegistryArchiveMB: all files of one archive together, in megabytes (256 and 1024 unless set).
    int MaxRegistryMB() const { return fMaxRegistryMB; }
    int MaxRegistryArchiveMB() const { return fMaxRegistryArchiveMB; }
    // MaxAttachmentMB: the files of one support message together, in megabytes (20 unless set).
    int MaxAttachmentMB() const { return fMaxAttachmentMB; }
    // MaxPinFileMB: the largest PIN import file the import wizard reads, in megabytes (64 unless set).
    int MaxPinFileMB() const { return fMaxPinFileMB; }
    // MaxMassRegFileMB: the largest file of users the mass registration reads and sends, in megabytes (20 unless
    // set).
    int MaxMassRegFileMB() const { return fMaxMassRegFileMB; }
    // MaxDocumentMB: the documents of one FILE field of the registration data together, in megabytes
    // (DefaultMaxDocumentMB unless set).
    static constexpr int DefaultMaxDocumentMB = 20;
    int MaxDocumentMB() const { return fMaxDocumentMB; }
    // MaxInstallerMB: the largest program update installer that is fetched, in megabytes (DefaultMaxInstallerMB
    // unless set); it goes to the disk as it arrives, so it is not held to MaxAnswerMB.
    static constexpr int DefaultMaxInstallerMB = 2048;
    int MaxInstallerMB() const { return fMaxInstallerMB; }
    // The identity the background command-map refresh sends as "uid" and "ver".
    const QString& CmdDictUid() const { return fCmdDictUid; }
    const QString& CmdDictVer() const { return fCmdDictVer; }
    // RootUserID: the user for whom privileged controls are shown; empty (the default): nobody.
    const QString& RootUserID() const { return fRootUserID; }
    // MunicipalProvider, MunicipalRecipient: the provider's and the recipient organisation's names printed on the
    // municipal payments registry; empty unless the installation sets them.
    const QString& MunicipalProvider() const { return fMunicipalProvider; }
    const QString& MunicipalRecipient() const { return fMunicipalRecipient; }
    // OfficeAgentId: the user ID of the agent whose card sales count as sales at the centre's office; empty
    // unless set.
    const QString& OfficeAgentId() const { return fOfficeAgentId; }
    // ServicePhone: the centre's number a new card holder texts to activate the card; empty unless set.
    const QString& ServicePhone() const { return fServicePhone; }
    // CashDeskZenk: the centre's own cash-desk account that cash paid out from subdealers' accounts is booked to.
    static inline const QString DefaultCashDeskZenk = QStringLiteral("20202810200000000001");
    const QString& CashDeskZenk() const { return fCashDeskZenk; }

    void SetAutoRate(int value);
    void SetStParamsStyle(int value);
    // Lets the service object load that language, then writes Lang. A language that cannot
    // be loaded changes nothing, so the next start does not stop on it: false.
    bool SetLang(const QString& code);
    void SetShowWelcomeDialog(bool value);
    void SetDirLogs(const QString& value);
    void SetSaveLogs(bool value);
    void SetRecommendedSEMTRAVer(bool value);
    // Written (and logged) only while the program log exists; otherwise memory only.
    void SetSEMTRAVer(const QString& version);
    // Stored as a day count: -2 for spNone, -1 for spAll.
    void SetStoragelPeriod(TStoragePeriodType value);
    void SetUpdatePublicKey(const QString& value);
    void SetCmdDictUid(const QString& value);
    void SetCmdDictVer(const QString& value);
    void SetMunicipalProvider(const QString& value);
    void SetMunicipalRecipient(const QString& value);
    void SetOfficeAgentId(const QString& value);
    void SetServicePhone(const QString& value);
    void SetCashDeskZenk(const QString& value);

private:
    int fAutoRate = 0, fStParamsStyle = 0;
    QString fLang;
    bool fShowWelcomeDialog = false;
    QString fDirLogs;
    bool fSaveLogs = false, fRecommendedSEMTRAVer = false;
    QString fSEMTRAVer;
    TStoragePeriodType fStoragelPeriod = spNone;
    QString fUpdatePublicKey;
    int fMaxAnswerMB = 512;
    int fMaxRegistryMB = 256, fMaxRegistryArchiveMB = 1024;
    int fMaxAttachmentMB = 20;
    int fMaxDocumentMB = DefaultMaxDocumentMB;
    int fMaxInstallerMB = DefaultMaxInstallerMB;
    int fMaxPinFileMB = 64;
    int fMaxMassRegFileMB = 20;
    QString fCmdDictUid = QStringLiteral("314724064529851");
    QString fCmdDictVer = QStringLiteral("3095489103");
    QString fRootUserID;
    QString fMunicipalProvider, fMunicipalRecipient;
    QString fOfficeAgentId;
    QString fServicePhone;
    QString fCashDeskZenk = DefaultCashDeskZenk;
};

// [GenerateCard]: what card generation starts with: the number template (the issuer's eleven digits, "XXXX" and
// "L"; empty until set), the owner text of the magnetic track and the expiry month and year.
class TGenerateCardOpt : public TConfigSection
{
public:
    explicit TGenerateCardOpt(TConfigKRV& owner);

    const QString& Template() const { return fTemplate; }
    const QString& Owner() const { return fOwner; }
    const QString& ExpiryMonth() const { return fExpiryMonth; }
    const QString& ExpiryYear() const { return fExpiryYear; }
    void SetTemplate(const QString& value);
    void SetOwner(const QString& value);
    void SetExpiryMonth(const QString& value);
    void SetExpiryYear(const QString& value);

private:
    QString fTemplate, fOwner, fExpiryMonth, fExpiryYear;
};

// [Sign], written as [sign]: the file signer and the registry-exchange folders.
class TSignOpt : public TConfigSection
{
public:
    explicit TSignOpt(TConfigKRV& owner);

    const QString& SignType() const { return fSignType; }
    const QString& Password() const { return fPassword; }
    const QString& ParamPse() const { return fParamPse; }
    const QString& ParamKey() const { return fParamKey; }
    const QString& ParamCa() const { return fParamCa; }
    const QString& ParamCrl() const { return fParamCrl; }
    const QString& ParamCert() const { return fParamCert; }
    const QString& ParamMesPro() const { return fParamMesPro; }
    const QString& ParamServerCert() const { return fParamServerCert; }
    const QString& StorageRegistry() const { return fStorageRegistry; }
    const QString& LoadDir() const { return fLoadDir; }
    // The 7-byte texts around a keyed-hash signature, shared with the exchange partners.
    // Read from "hash_prefix" and "hash_suffix" (14 hexadecimal digits each) when a site
    // sets them; otherwise the built-in values. Empty when a stored value is malformed,
    // which makes the keyed-hash signer refuse to work.
    const QByteArray& HashPrefix() const { return fHashPrefix; }
    const QByteArray& HashSuffix() const { return fHashSuffix; }

    void SetSignType(const QString& value);
    // Keeps the plain text, writes the enciphered one.
    void SetPassword(const QString& value);
    void SetParamPse(const QString& value);
    void SetParamKey(const QString& value);
    void SetParamCa(const QString& value);
    void SetParamCrl(const QString& value);
    void SetParamCert(const QString& value);
    void SetParamMesPro(const QString& value);
    void SetParamServerCert(const QString& value);
    void SetStorageRegistry(const QString& value);
    void SetLoadDir(const QString& value);

private:
    QString fSignType, fPassword, fParamPse, fParamKey, fParamCa, fParamCrl, fParamCert,
        fParamMesPro, fParamServerCert, fStorageRegistry, fLoadDir;
    QByteArray fHashPrefix, fHashSuffix;
};

// [Colors]
class TColors : public TConfigSection
{
public:
    static constexpr TColor ClrGray = 0x00EEEEEE;

    explicit TColors(TConfigKRV& owner);

    TColor ClrGreen() const { return fClrGreen; }
    TColor ClrYellow() const { return fClrYellow; }
    TColor ClrRed() const { return fClrRed; }
    TColor ClrVSpay() const { return fClrVSpay; }
    TColor ClrVSpartPay() const { return fClrVSpartPay; }
    TColor ClrVSnotPay() const { return fClrVSnotPay; }
    TColor ClrVSrefused() const { return fClrVSrefused; }
    const QString& SkinName() const { return fSkinName; }

    void SetClrGreen(TColor value);
    void SetClrYellow(TColor value);
    void SetClrRed(TColor value);
    void SetClrVSpay(TColor value);
    void SetClrVSpartPay(TColor value);
    void SetClrVSnotPay(TColor value);
    void SetClrVSrefused(TColor value);
    void SetSkinName(const QString& value);

private:
    TColor fClrGreen = 0, fClrYellow = 0, fClrRed = 0, fClrVSpay = 0, fClrVSpartPay = 0,
           fClrVSnotPay = 0, fClrVSrefused = 0;
    QString fSkinName;
};

// [<key ID>]: the logged-in user's own section, made at each login.
class TUserOpt : public TConfigSection
{
public:
    TUserOpt(TConfigKRV& owner, const QString& userId);

    TColor UserColor() const { return fUserColor; }
    bool UserColorStandart() const { return fUserColorStandart; }
    void SetUserColor(TColor value);
    void SetUserColorStandart(bool value);

private:
    TColor fUserColor = 0;
    bool fUserColorStandart = false;
};

// [Proxy]
class TProxy : public TConfigSection
{
public:
    explicit TProxy(TConfigKRV& owner);

    bool ProxyIs() const { return fProxyIs; }
    const QString& Server() const { return fServer; }
    int Port() const { return fPort; }
    const QString& Login() const { return fLogin; }
    const QString& Password() const { return fPassword; }
    bool Base() const { return fBase; }

    void SetProxyIs(bool value);
    void SetServer(const QString& value);
    void SetPort(int value);
    void SetLogin(const QString& value);
    // Keeps the plain text, writes the enciphered one.
    void SetPassword(const QString& value);
    void SetBase(bool value);

private:
    bool fProxyIs = false;
    QString fServer;
    int fPort = 0;
    QString fLogin, fPassword;
    bool fBase = false;
};

// The program's settings over Options.ini in the data folder: one object per section.
class TConfigKRV
{
public:
    // `dataFolder` ends with "/". Reads every section (in the order below) at once.
    explicit TConfigKRV(const QString& dataFolder, TConfigEvents events = {});
    ~TConfigKRV();
    TConfigKRV(const TConfigKRV&) = delete;
    TConfigKRV& operator=(const TConfigKRV&) = delete;

    const QString ConfigFileName;

    // The pass phrase of the stored-password cipher: [Cipher] PassPhrase when a site
    // sets it, else the built-in one. Read before the sections that hold passwords.
    const QByteArray& PassPhrase() const { return FPassPhrase; }
    // A password to its stored text and back, as every section stores them.
    QString Crypt(const QString& plain) const;
    QString Decrypt(const QString& stored) const;

    // The program log, once it exists (the settings are made before it).
    void SetProgramLog(TThreadLog* log) { FLog = log; }
    TThreadLog* ProgramLog() const { return FLog; }

    void Warn(const QString& messageName, const QString& detail) const;
    // The file, read once when the settings are made; every section reads from it and writes through it.
    TIniFile& Ini() const { return *FIni; }
    // True without a handler.
    bool NotifyLangChanged(const QString& code) const;

    std::unique_ptr<TAuthorization> Authorization;
    std::unique_ptr<TPlace> Place;
    std::unique_ptr<TMainOpt> Main;
    std::unique_ptr<TSignOpt> Sign;
    std::unique_ptr<TColors> Color;
    std::unique_ptr<TProxy> Proxy;
    std::unique_ptr<TGenerateCardOpt> GenerateCard;
    // Absent until the first login, which makes it for the key's ID.
    std::unique_ptr<TUserOpt> UserOpt;

private:
    TConfigEvents FEvents;
    std::unique_ptr<TIniFile> FIni;
    QByteArray FPassPhrase;
    TThreadLog* FLog = nullptr;
};

#include "core/local/ConfigKRV.h"

#include "core/local/FileSignature.h"
#include "core/local/PasswordCipher.h"
#include "platform/IniFile.h"

#include <QtDebug>

namespace {

const QString MsgWriteFailed = QStringLiteral("message655");
const QString MsgReadFailed = QStringLiteral("message656");

// 14 hexadecimal digits; an absent key gives the built-in value, a malformed one nothing.
QByteArray ReadNoise(const TIniFile& ini, const QString& section, const QString& key, const QByteArray& def)
{
    if (!ini.ValueExists(section, key))
        return def;
    const QString text = ini.ReadString(section, key, QString());
    static const QString hexDigits = QStringLiteral("0123456789abcdefABCDEF");
    if (text.size() != 14)
        return QByteArray();
    for (QChar c : text)
        if (!hexDigits.contains(c))
            return QByteArray();
    return QByteArray::fromHex(text.toLatin1());
}

} // namespace

// ---- TConfigSection ---------------------------------------------------------------------

TConfigSection::TConfigSection(TConfigKRV& owner, QString sectionName, QString writeName)
    : SectionName(std::move(sectionName)), FOwner(owner),
      FWriteName(writeName.isEmpty() ? SectionName : std::move(writeName))
{
}

const TIniFile* TConfigSection::OpenForReading()
{
    TIniFile& ini = FOwner.Ini();
    // Read again only when the file changed since: a section made later (the user's, at the login) sees
    // what other screens wrote in the meantime.
    ini.Refresh();
    if (!ini.LoadError().isEmpty()) {
        // The same for every section: the service object shows it once.
        FOwner.Warn(MsgReadFailed, ini.LoadError());
        // A refused file reads as empty: the program starts on the defaults.
        return ini.Refused() ? &ini : nullptr;
    }
    return &ini;
}

void TConfigSection::ReadFailed(const QString& detail)
{
    FOwner.Warn(MsgReadFailed, QStringLiteral("Options.ini: не читается [%1]: %2").arg(SectionName, detail));
}

bool TConfigSection::WriteString(const QString& key, const QString& value)
{
    TIniFile& ini = FOwner.Ini();
    QString reason;
    if (ini.WriteString(FWriteName, key, value, reason))
        return true;
    // Said once at the start; the value holds for this run.
    if (ini.Refused())
        return false;
    FOwner.Warn(MsgWriteFailed, QStringLiteral("Options.ini: не записывается [%1] %2: %3").arg(FWriteName, key, reason));
    return false;
}

bool TConfigSection::WriteInteger(const QString& key, int value)
{
    return WriteString(key, QString::number(value));
}

bool TConfigSection::WriteBool(const QString& key, bool value)
{
    return WriteString(key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TConfigSection::WriteColor(const QString& key, TColor value)
{
    return WriteString(key, ColorToString(value));
}

bool TConfigSection::WritePassword(const QString& key, const QString& plain)
{
    return WriteString(key, FOwner.Crypt(plain));
}

QString TConfigSection::DecryptPassword(const QString& stored) const
{
    return FOwner.Decrypt(stored);
}

// ---- TAuthorization ----------------------------------------------------------------------

TAuthorization::TAuthorization(TConfigKRV& owner) : TConfigSection(owner, QStringLiteral("Authorization"))
{
    const auto ini = OpenForReading();
    if (!ini)
        return;
    // No server is built in: the login chooses one from the server list.
    fHost = ini->ReadString(SectionName, QStringLiteral("Host"), QString());
    fKeyFile = ini->ReadString(SectionName, QStringLiteral("KeyFile"), QString());
    fLogin = ini->ReadString(SectionName, QStringLiteral("Login"), QString());
    fPassword = DecryptPassword(ini->ReadString(SectionName, QStringLiteral("Password"), QString()));
}

QString TAuthorization::GetCryptPassword(const QString& plain) const
{
    return FOwner.Crypt(plain);
}

QString TAuthorization::GetDecryptPassword(const QString& stored) const
{
    return FOwner.Decrypt(stored);
}

// ---- TPlace --------------------------------------------------------------------------------

TPlace::TPlace(TConfigKRV& owner) : TConfigSection(owner, QStringLiteral("Place"))
{
    const auto ini = OpenForReading();
    if (!ini)
        return;
    fCountryCode = ini->ReadInteger(SectionName, QStringLiteral("CountryCode"), 643);
    fRegionCode = ini->ReadInteger(SectionName, QStringLiteral("RegionCode"), 77);
    fNumPoint = ini->ReadInteger(SectionName, QStringLiteral("NumPoint"), -1);
}

void TPlace::SetCountryCode(int value)
{
    fCountryCode = value;
    WriteInteger(QStringLiteral("CountryCode"), value);
}

void TPlace::SetRegionCode(int value)
{
    fRegionCode = value;
    WriteInteger(QStringLiteral("RegionCode"), value);
}

// ---- TMainOpt ------------------------------------------------------------------------------

TMainOpt::TMainOpt(TConfigKRV& owner) : TConfigSection(owner, QStringLiteral("Main"))
{
    const auto ini = OpenForReading();
    if (!ini)
        return;
    fAutoRate = ini->ReadInteger(SectionName, QStringLiteral("AutoRate"), 0);
    fStParamsStyle = ini->ReadInteger(SectionName, QStringLiteral("StParamsStyle"), 1);
    fLang = ini->ReadString(SectionName, QStringLiteral("Lang"), DefaultLang);
    fShowWelcomeDialog = ini->ReadBool(SectionName, QStringLiteral("ShowWelcomeDialog"), true);
    fDirLogs = ini->ReadString(SectionName, QStringLiteral("DirLogs"), QString());
    fSaveLogs = ini->ReadBool(SectionName, QStringLiteral("SaveLogs"), true);
    fRecommendedSEMTRAVer = ini->ReadBool(SectionName, QStringLiteral("RecommendedSEMTRAVer"), true);
    fSEMTRAVer = fRecommendedSEMTRAVer
                     ? BuiltInSEMTRAVer
                     : ini->ReadString(SectionName, QStringLiteral("SEMTRAVer"), BuiltInSEMTRAVer);
    fStoragelPeriod = IndexToStoragePeriodType(ini->ReadInteger(SectionName, QStringLiteral("StoragelPeriod"), 0));
    fUpdatePublicKey = ini->ReadString(SectionName, QStringLiteral("UpdatePublicKey"), QString());
    if (const int mb = ini->ReadInteger(SectionName, QStringLiteral("MaxAnswerMB"), fMaxAnswerMB); mb > 0)
        fMaxAnswerMB = mb;
    if (const int mb = ini->ReadInteger(SectionName, QStringLiteral("MaxRegistryMB"), fMaxRegistryMB); mb > 0)
        fMaxRegistryMB = mb;
    if (const int mb = ini->ReadInteger(SectionName, QStringLiteral("MaxRegistryArchiveMB"), fMaxRegistryArchiveMB);
        mb > 0)
        fMaxRegistryArchiveMB = mb;
    if (const int mb = ini->ReadInteger(SectionName, QStringLiteral("MaxAttachmentMB"), fMaxAttachmentMB); mb > 0)
        fMaxAttachmentMB = mb;
    if (const int mb = ini->ReadInteger(SectionName, QStringLiteral("MaxPinFileMB"), fMaxPinFileMB); mb > 0)
        fMaxPinFileMB = mb;
    if (const int mb = ini->ReadInteger(SectionName, QStringLiteral("MaxMassRegFileMB"), fMaxMassRegFileMB); mb > 0)
        fMaxMassRegFileMB = mb;
    if (const int mb = ini->ReadInteger(SectionName, QStringLiteral("MaxDocumentMB"), fMaxDocumentMB); mb > 0)
        fMaxDocumentMB = mb;
    if (const int mb = ini->ReadInteger(SectionName, QStringLiteral("MaxInstallerMB"), fMaxInstallerMB); mb > 0)
        fMaxInstallerMB = mb;
    fCmdDictUid = ini->ReadString(SectionName, QStringLiteral("CmdDictUid"), fCmdDictUid);
    fCmdDictVer = ini->ReadString(SectionName, QStringLiteral("CmdDictVer"), fCmdDictVer);
    fRootUserID = ini->ReadString(SectionName, QStringLiteral("RootUserID"), QString());
    fMunicipalProvider = ini->ReadString(SectionName, QStringLiteral("MunicipalProvider"), QString());
    fMunicipalRecipient = ini->ReadString(SectionName, QStringLiteral("MunicipalRecipient"), QString());
    fOfficeAgentId = ini->ReadString(SectionName, QStringLiteral("OfficeAgentId"), QString());
    fServicePhone = ini->ReadString(SectionName, QStringLiteral("ServicePhone"), QString());
    fCashDeskZenk = ini->ReadString(SectionName, QStringLiteral("CashDeskZenk"), DefaultCashDeskZenk);
}

void TMainOpt::SetAutoRate(int value)
{
    fAutoRate = value;
    WriteInteger(QStringLiteral("AutoRate"), value);
}

void TMainOpt::SetStParamsStyle(int value)
{
    fStParamsStyle = value;
    WriteInteger(QStringLiteral("StParamsStyle"), value);
}

bool TMainOpt::SetLang(const QString& code)
{
    if (!FOwner.NotifyLangChanged(code))
        return false;
    fLang = code;
    WriteString(QStringLiteral("Lang"), code);
    return true;
}

void TMainOpt::SetShowWelcomeDialog(bool value)
{
    fShowWelcomeDialog = value;
    WriteBool(QStringLiteral("ShowWelcomeDialog"), value);
}

void TMainOpt::SetDirLogs(const QString& value)
{
    fDirLogs = value;
    WriteString(QStringLiteral("DirLogs"), value);
}

void TMainOpt::SetSaveLogs(bool value)
{
    fSaveLogs = value;
    WriteBool(QStringLiteral("SaveLogs"), value);
}

void TMainOpt::SetRecommendedSEMTRAVer(bool value)
{
    fRecommendedSEMTRAVer = value;
    WriteBool(QStringLiteral("RecommendedSEMTRAVer"), value);
}

void TMainOpt::SetSEMTRAVer(const QString& version)
{
    fSEMTRAVer = version;
    TThreadLog* log = FOwner.ProgramLog();
    if (!log)
        return;
    WriteString(QStringLiteral("SEMTRAVer"), version);
    log->WriteInfo(QStringLiteral("Options.ini: SEMTRAVer = ") + version);
}

void TMainOpt::SetStoragelPeriod(TStoragePeriodType value)
{
    const int days = StoragePeriodTypeToDay(value);
    WriteInteger(QStringLiteral("StoragelPeriod"), days);
    fStoragelPeriod = IndexToStoragePeriodType(days);
}

void TMainOpt::SetUpdatePublicKey(const QString& value)
{
    fUpdatePublicKey = value;
    WriteString(QStringLiteral("UpdatePublicKey"), value);
}

void TMainOpt::SetCmdDictUid(const QString& value)
{
    fCmdDictUid = value;
    WriteString(QStringLiteral("CmdDictUid"), value);
}

void TMainOpt::SetCmdDictVer(const QString& value)
{
    fCmdDictVer = value;
    WriteString(QStringLiteral("CmdDictVer"), value);
}

void TMainOpt::SetMunicipalProvider(const QString& value)
{
    fMunicipalProvider = value;
    WriteString(QStringLiteral("MunicipalProvider"), value);
}

void TMainOpt::SetMunicipalRecipient(const QString& value)
{
    fMunicipalRecipient = value;
    WriteString(QStringLiteral("MunicipalRecipient"), value);
}

void TMainOpt::SetOfficeAgentId(const QString& value)
{
    fOfficeAgentId = value;
    WriteString(QStringLiteral("OfficeAgentId"), value);
}

void TMainOpt::SetServicePhone(const QString& value)
{
    fServicePhone = value;
    WriteString(QStringLiteral("ServicePhone"), value);
}

void TMainOpt::SetCashDeskZenk(const QString& value)
{
    fCashDeskZenk = value;
    WriteString(QStringLiteral("CashDeskZenk"), value);
}

// ---- TSignOpt ------------------------------------------------------------------------------

namespace {
const QString SignKeys[] = {
    QStringLiteral("type"), QStringLiteral("password_encripted"), QStringLiteral("pse"),
    QStringLiteral("key"), QStringLiteral("ca"), QStringLiteral("crl"), QStringLiteral("cert"),
    QStringLiteral("mes_pro"), QStringLiteral("server_cert"), QStringLiteral("storage_registry"),
    QStringLiteral("load_dir"),
};
} // namespace

TSignOpt::TSignOpt(TConfigKRV& owner) : TConfigSection(owner, QStringLiteral("Sign"), QStringLiteral("sign"))
{
    {
        const auto ini = OpenForReading();
        if (!ini)
            return;
        for (const QString& key : SignKeys) {
            if (ini->ValueExists(SectionName, key))
                continue;
            // One warning is enough: the next keys would fail the same way.
            if (!WriteString(key, key == SignKeys[0] ? QStringLiteral("SimpleHash") : QString()))
                break;
        }
    }
    const auto ini = OpenForReading();
    if (!ini)
        return;
    const auto read = [&](int index) { return ini->ReadString(SectionName, SignKeys[index], QString()); };
    fSignType = ini->ReadString(SectionName, SignKeys[0], QStringLiteral("SimpleHash"));
    fPassword = DecryptPassword(read(1));
    fParamPse = read(2);
    fParamKey = read(3);
    fParamCa = read(4);
    fParamCrl = read(5);
    fParamCert = read(6);
    fParamMesPro = read(7);
    fParamServerCert = read(8);
    fStorageRegistry = read(9);
    fLoadDir = read(10);
    fHashPrefix = ReadNoise(*ini, SectionName, QStringLiteral("hash_prefix"), SimpleHashDefaultPrefix());
    fHashSuffix = ReadNoise(*ini, SectionName, QStringLiteral("hash_suffix"), SimpleHashDefaultSuffix());
}

void TSignOpt::SetSignType(const QString& value) { fSignType = value; WriteString(SignKeys[0], value); }
void TSignOpt::SetPassword(const QString& value) { fPassword = value; WritePassword(SignKeys[1], value); }
void TSignOpt::SetParamPse(const QString& value) { fParamPse = value; WriteString(SignKeys[2], value); }
void TSignOpt::SetParamKey(const QString& value) { fParamKey = value; WriteString(SignKeys[3], value); }
void TSignOpt::SetParamCa(const QString& value) { fParamCa = value; WriteString(SignKeys[4], value); }
void TSignOpt::SetParamCrl(const QString& value) { fParamCrl = value; WriteString(SignKeys[5], value); }
void TSignOpt::SetParamCert(const QString& value) { fParamCert = value; WriteString(SignKeys[6], value); }
void TSignOpt::SetParamMesPro(const QString& value) { fParamMesPro = value; WriteString(SignKeys[7], value); }
void TSignOpt::SetParamServerCert(const QString& value) { fParamServerCert = value; WriteString(SignKeys[8], value); }
void TSignOpt::SetStorageRegistry(const QString& value) { fStorageRegistry = value; WriteString(SignKeys[9], value); }
void TSignOpt::SetLoadDir(const QString& value) { fLoadDir = value; WriteString(SignKeys[10], value); }

// ---- TColors -------------------------------------------------------------------------------

TColors::TColors(TConfigKRV& owner) : TConfigSection(owner, QStringLiteral("Colors"))
{
    const auto ini = OpenForReading();
    if (!ini)
        return;
    struct Entry { const char* key; TColor def; TColor* field; };
    const Entry entries[] = {
        {"clrGreen", 0x00C4FFC4, &fClrGreen},       {"clrYellow", 0x00C4FFFF, &fClrYellow},
        {"clrRed", 0x009797FF, &fClrRed},           {"clrVSpay", 0x00C4FFC4, &fClrVSpay},
        {"clrVSpartPay", 0x00C4FFFF, &fClrVSpartPay}, {"clrVSnotPay", 0x00FFFFFF, &fClrVSnotPay},
        {"clrVSrefused", 0x009797FF, &fClrVSrefused},
    };
    for (const Entry& e : entries) {
        const QString key = QString::fromLatin1(e.key);
        const QString text = ini->ReadString(SectionName, key, ColorToString(e.def));
        if (!StringToColor(text, *e.field)) {
            // This colour and the ones after it stay black.
            *e.field = 0;
            ReadFailed(QStringLiteral("%1 не является цветом: %2").arg(key, text));
            return;
        }
    }
    fSkinName = ini->ReadString(SectionName, QStringLiteral("SkinName"), QString());
}

void TColors::SetClrGreen(TColor value) { fClrGreen = value; WriteColor(QStringLiteral("clrGreen"), value); }
void TColors::SetClrYellow(TColor value) { fClrYellow = value; WriteColor(QStringLiteral("clrYellow"), value); }
void TColors::SetClrRed(TColor value) { fClrRed = value; WriteColor(QStringLiteral("clrRed"), value); }
void TColors::SetClrVSpay(TColor value) { fClrVSpay = value; WriteColor(QStringLiteral("clrVSpay"), value); }
void TColors::SetClrVSpartPay(TColor value) { fClrVSpartPay = value; WriteColor(QStringLiteral("clrVSpartPay"), value); }
void TColors::SetClrVSnotPay(TColor value) { fClrVSnotPay = value; WriteColor(QStringLiteral("clrVSnotPay"), value); }
void TColors::SetClrVSrefused(TColor value) { fClrVSrefused = value; WriteColor(QStringLiteral("clrVSrefused"), value); }
void TColors::SetSkinName(const QString& value) { fSkinName = value; WriteString(QStringLiteral("SkinName"), value); }

// ---- TUserOpt ------------------------------------------------------------------------------

TUserOpt::TUserOpt(TConfigKRV& owner, const QString& userId) : TConfigSection(owner, userId)
{
    const auto ini = OpenForReading();
    if (!ini)
        return;
    const QString text = ini->ReadString(SectionName, QStringLiteral("clrUserColor"), QStringLiteral("clBtnFace"));
    if (!StringToColor(text, fUserColor)) {
        fUserColor = 0;
        ReadFailed(QStringLiteral("clrUserColor не является цветом: %1").arg(text));
        return;
    }
    fUserColorStandart = ini->ReadBool(SectionName, QStringLiteral("UserColorStandart"), true);
}

void TUserOpt::SetUserColor(TColor value)
{
    fUserColor = value;
    WriteColor(QStringLiteral("clrUserColor"), value);
}

void TUserOpt::SetUserColorStandart(bool value)
{
    fUserColorStandart = value;
    WriteBool(QStringLiteral("UserColorStandart"), value);
}

// ---- TProxy --------------------------------------------------------------------------------

TProxy::TProxy(TConfigKRV& owner) : TConfigSection(owner, QStringLiteral("Proxy"))
{
    const auto ini = OpenForReading();
    if (!ini)
        return;
    fProxyIs = ini->ReadBool(SectionName, QStringLiteral("proxy_is"), false);
    fServer = ini->ReadString(SectionName, QStringLiteral("server"), QString());
    fPort = ini->ReadInteger(SectionName, QStringLiteral("port"), 0);
    fLogin = ini->ReadString(SectionName, QStringLiteral("login"), QString());
    fPassword = DecryptPassword(ini->ReadString(SectionName, QStringLiteral("password"), QString()));
    fBase = ini->ReadBool(SectionName, QStringLiteral("base"), true);
}

void TProxy::SetProxyIs(bool value) { fProxyIs = value; WriteBool(QStringLiteral("proxy_is"), value); }
void TProxy::SetServer(const QString& value) { fServer = value; WriteString(QStringLiteral("server"), value); }
void TProxy::SetPort(int value) { fPort = value; WriteInteger(QStringLiteral("port"), value); }
void TProxy::SetLogin(const QString& value) { fLogin = value; WriteString(QStringLiteral("login"), value); }
void TProxy::SetPassword(const QString& value) { fPassword = value; WritePassword(QStringLiteral("password"), value); }
void TProxy::SetBase(bool value) { fBase = value; WriteBool(QStringLiteral("base"), value); }

// ---- TGenerateCardOpt ----------------------------------------------------------------------

TGenerateCardOpt::TGenerateCardOpt(TConfigKRV& owner) : TConfigSection(owner, QStringLiteral("GenerateCard"))
{
    const auto ini = OpenForReading();
    if (!ini)
        return;
    fTemplate = ini->ReadString(SectionName, QStringLiteral("Template"), QString());
    fOwner = ini->ReadString(SectionName, QStringLiteral("Owner"), QString());
    fExpiryMonth = ini->ReadString(SectionName, QStringLiteral("ExpiryMonth"), QString());
    fExpiryYear = ini->ReadString(SectionName, QStringLiteral("ExpiryYear"), QString());
}

void TGenerateCardOpt::SetTemplate(const QString& value) { fTemplate = value; WriteString(QStringLiteral("Template"), value); }
void TGenerateCardOpt::SetOwner(const QString& value) { fOwner = value; WriteString(QStringLiteral("Owner"), value); }
void TGenerateCardOpt::SetExpiryMonth(const QString& value)
{
    fExpiryMonth = value;
    WriteString(QStringLiteral("ExpiryMonth"), value);
}
void TGenerateCardOpt::SetExpiryYear(const QString& value)
{
    fExpiryYear = value;
    WriteString(QStringLiteral("ExpiryYear"), value);
}

// ---- TConfigKRV ----------------------------------------------------------------------------

TConfigKRV::TConfigKRV(const QString& dataFolder, TConfigEvents events)
    : ConfigFileName(dataFolder + QStringLiteral("Options.ini")), FEvents(std::move(events)),
      FIni(std::make_unique<TIniFile>(ConfigFileName))
{
    const TIniFile& ini = *FIni;
    const QString phrase = ini.ReadString(QStringLiteral("Cipher"), QStringLiteral("PassPhrase"), QString());
    FPassPhrase = phrase.isEmpty() ? GetXorPasswordHide() : phrase.toUtf8();

    Authorization = std::make_unique<TAuthorization>(*this);
    Place = std::make_unique<TPlace>(*this);
    Main = std::make_unique<TMainOpt>(*this);
    Sign = std::make_unique<TSignOpt>(*this);
    Color = std::make_unique<TColors>(*this);
    Proxy = std::make_unique<TProxy>(*this);
    GenerateCard = std::make_unique<TGenerateCardOpt>(*this);
}

TConfigKRV::~TConfigKRV() = default;

QString TConfigKRV::Crypt(const QString& plain) const
{
    return PackStringRC6(plain, coOruma, FPassPhrase);
}

QString TConfigKRV::Decrypt(const QString& stored) const
{
    return stored.isEmpty() ? QString() : UnpackStringRC6(stored, coOruma, FPassPhrase);
}

void TConfigKRV::Warn(const QString& messageName, const QString& detail) const
{
    if (FEvents.Warning) {
        FEvents.Warning(messageName, detail);
        return;
    }
    const QString line = messageName + QStringLiteral(": ") + detail;
    if (FLog)
        FLog->WriteWarning(line);
    else
        qWarning().noquote() << line;
}

bool TConfigKRV::NotifyLangChanged(const QString& code) const
{
    return !FEvents.LangChanged || FEvents.LangChanged(code);
}

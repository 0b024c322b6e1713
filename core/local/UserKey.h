#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class TThreadLog;

// A short string of the key record: a length byte and 255 bytes of content.
struct TKeyShortString
{
    uint8_t Length = 0;
    char Data[255] = {};
};

// The key file's record; the file may hold any padding after it.
struct TParamsFileKey
{
    TKeyShortString Dekey[16];
    TKeyShortString CRT[46];
    TKeyShortString KEY[46];
    TKeyShortString PFX[46];

    static constexpr int Size = 39424;
    QByteArray ToBytes() const;
    // False when `bytes` is shorter than Size; bytes after it are ignored.
    bool FromBytes(const QByteArray& bytes);
};
static_assert(sizeof(TKeyShortString) == 256 && sizeof(TParamsFileKey) == TParamsFileKey::Size);

// The key text is stored with each byte raised by these offsets in turn (mod 256); the
// server's key issuing uses the same four values.
inline constexpr std::array<uint8_t, 4> KeyTextOffsets = {0x17, 0x05, 0x2B, 0x0E};

// The longest ID the key keeps; it names the user's folder, so only Latin letters and
// digits are accepted.
inline constexpr int MaxKeyIdLength = 15;

class IUserKey
{
public:
    virtual ~IUserKey() = default;

    // The group texts of a record: Dekey holds bytes, the others Base64 text.
    virtual QByteArray GetDEKEY(const TParamsFileKey& record) const = 0;
    virtual QString GetKEY(const TParamsFileKey& record) const = 0;
    virtual QString GetCRT(const TParamsFileKey& record) const = 0;
    virtual QString GetCrtFile() const = 0;
    virtual QString GetKeyFile() const = 0;
    virtual QString GetLogin() const = 0;
    virtual QString GetNumberKey() const = 0;
    virtual QString GetPassword() const = 0;
    virtual QString GetPFX(const TParamsFileKey& record) const = 0;
    virtual QString GetpKey() const = 0;
    virtual QString GetRootFile() const = 0;
    virtual QString GetUserName() const = 0;
    virtual QString GetID() const = 0;
    virtual TParamsFileKey GetParamsFileKey() const = 0;
    virtual void SetParamsFileKey(const TParamsFileKey& record) = 0;
    virtual QList<int32_t> GetAccessComands() const = 0;
    virtual void SetAccessComands(const QList<int32_t>& numbers) = 0;
    // Also writes ">> Login: " and the login to the program log.
    virtual void SetLogin(const QString& login) = 0;
    virtual void SetPassword(const QString& password) = 0;
    virtual QStringList& GetPassportsCode() = 0;
    virtual void SetPassportsCode(const QStringList& codes) = 0;
    virtual QStringList& GetPassports() = 0;
    virtual void SetPassports(const QStringList& series) = 0;
    virtual QString GetFormPersonofication() const = 0;
    virtual void SetFormPersonofication(const QString& value) = 0;

    // Reads a key file and writes its certificate and private key for the channel.
    virtual bool Open(const QString& fileName, QString& reason) = 0;
    // Reads a key file as Open does but leaves the user folder alone: the certificate and private key go
    // into certFolder (readable by the owner only), or nowhere when it is empty. A key opened to show its
    // user name, or for a login that may still fail, must not replace the running session's certificate.
    virtual bool OpenAside(const QString& fileName, const QString& certFolder, QString& reason) = 0;
    // Writes the opened key's certificate and private key into its user folder, as Open does; GetCrtFile
    // and GetKeyFile then name them there.
    virtual bool SaveCertificates(QString& reason) = 0;
    // Stores a text into its group, 255 characters to a short string; a text longer
    // than the group is refused and the group left as it was.
    virtual bool AddDEKEY(const QByteArray& text, QString& reason) = 0;
    virtual bool AddKEY(const QString& text, QString& reason) = 0;
    virtual bool AddCRT(const QString& text, QString& reason) = 0;
    virtual bool AddPFX(const QString& text, QString& reason) = 0;

    // True for every number below 1, otherwise only for a granted number.
    virtual bool HasAccess(int32_t command) const = 0;
    virtual bool isUserPassport(const QString& series) const = 0;
    virtual bool isUserPassportCode(const QString& code) const = 0;
};
using IUserKeyPtr = std::shared_ptr<IUserKey>;

// What a key needs from the program: the data folder its user folders go into, the
// program log and the service object's user folder. The service object sets the
// program-wide one at start; tests pass their own.
struct TUserKeyEnvironment
{
    QString DataFolder;  // ends with "/"; empty: PathData()
    TThreadLog* Log = nullptr;
    std::function<void(const QString& pathUser)> OnPathUser;
};
void SetUserKeyEnvironment(const TUserKeyEnvironment& environment);

IUserKeyPtr CreateUserKey();
IUserKeyPtr CreateUserKey(const TUserKeyEnvironment& environment);

/*
 * Turns a key file into an opened key: reads the fixed-size record, lifts the byte offsets from
 * its Dekey text, splits that into ID, number, name and key value, and writes the certificate and
 * private key to disk. Open and OpenAside share CheckName, Read, WriteCertificates and Take. Take
 * runs after the steps that can fail, so a refused file leaves the fields of the key opened before
 * it. Open and SaveCertificates write to the user's folder, OpenAside to a given one or nowhere.
 * New keys copy the program-wide environment, which a mutex guards.
 */
#include "core/local/UserKey.h"

#include "core/ThreadLog.h"
#include "core/local/PrivateFiles.h"
#include "core/local/UserFolders.h"
#include "platform/Codepage.h"
#include "platform/ErrorTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <cstring>

QByteArray TParamsFileKey::ToBytes() const
{
    // The record can be copied as raw memory because it is made of byte arrays alone and the
    // header asserts its size, so there is no padding. The array gets its own copy.
    return QByteArray(reinterpret_cast<const char*>(this), Size);
}

bool TParamsFileKey::FromBytes(const QByteArray& bytes)
{
    // Checked before the copy: a short input leaves the record as it was, and memcpy cannot read
    // past the end of the bytes.
    if (bytes.size() < Size)
        return false;
    std::memcpy(static_cast<void*>(this), bytes.constData(), Size);
    return true;
}

namespace {

template <size_t N> QByteArray GroupText(const TKeyShortString (&group)[N])
{
    // Joins the used part of each short string. Length is one byte, so it cannot exceed the 255
    // bytes of Data even in a damaged record, and a partly filled string in the middle is simply
    // shorter.
    QByteArray text;
    for (const TKeyShortString& s : group)
        text.append(s.Data, s.Length);
    return text;
}

template <size_t N> bool SetGroupText(TKeyShortString (&group)[N], const QByteArray& text, QString& reason)
{
    // Dekey holds 16 * 255 = 4080 bytes, the other groups 46 * 255 = 11730.
    constexpr qsizetype capacity = qsizetype(N) * 255;
    if (text.size() > capacity) {
        reason = QStringLiteral("Текст из %1 знаков не помещается в отведённые ему %2 знаков").arg(text.size()).arg(capacity);
        return false;
    }
    // Without this reset a shorter text would be followed by the rest of a longer one stored
    // earlier.
    for (TKeyShortString& s : group)
        s = TKeyShortString();
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Length serves as the write position, so it must start at 0. A text of 300 bytes fills
        // group[0] with 255 and group[1] with 45; the capacity check above keeps i / 255 below N.
        TKeyShortString& s = group[i / 255];
        s.Data[s.Length++] = text[i];
    }
    return true;
}

// Base64 groups hold single bytes per character.
bool ToGroupBytes(const QString& text, QByteArray& bytes, QString& reason)
{
    // Characters above U+00FF have no Latin-1 byte, so the first one is reported by its code,
    // U+0416 for instance, before toLatin1 could lose it. Whether the rest belongs to the Base64
    // alphabet is not checked here.
    for (QChar c : text) {
        if (c.unicode() > 0xFF) {
            reason = QStringLiteral("Это не текст Base64: в нём знак U+%1")
                         .arg(c.unicode(), 4, 16, QLatin1Char('0'));
            return false;
        }
    }
    bytes = text.toLatin1();
    return true;
}

// The ID becomes a folder name, so separators and dots must not pass: they could lead out of
// "users_cms". An empty ID is refused too, as it would name no folder of its own. The ranges are
// ASCII, independent of the locale.
bool IsKeyId(const QByteArray& id)
{
    if (id.isEmpty())
        return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    return true;
}

constexpr QFile::Permissions OwnerOnlyDir = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

bool WriteFileReplacing(const QString& path, const QByteArray& bytes, bool ownerOnly, QString& error)
{
    // The flag can only add protection: UnderDataFolder may turn owner-only on when the caller
    // passed false. Commit is reached only after Open and Write succeed, and `error` comes from
    // the step that failed.
    TOwnerOnlyFile file(path, ownerOnly || UnderDataFolder(path));
    return file.Open(error) && file.Write(bytes, error) && file.Commit(error);
}

QMutex EnvironmentLock;
// Returns a reference to the shared environment without locking, so callers hold EnvironmentLock
// for as long as they read or assign it.
TUserKeyEnvironment& ProgramEnvironment()
{
    static TUserKeyEnvironment environment;
    return environment;
}

class TUserKey final : public IUserKey
{
public:
    // The key keeps its own copy, so a later SetUserKeyEnvironment does not reach keys that
    // already exist. Log is a plain pointer the key does not own; it must outlive the key.
    explicit TUserKey(TUserKeyEnvironment environment) : FEnv(std::move(environment)) {}

    QByteArray GetDEKEY(const TParamsFileKey& r) const override { return GroupText(r.Dekey); }
    QString GetKEY(const TParamsFileKey& r) const override { return QString::fromLatin1(GroupText(r.KEY)); }
    QString GetCRT(const TParamsFileKey& r) const override { return QString::fromLatin1(GroupText(r.CRT)); }
    QString GetPFX(const TParamsFileKey& r) const override { return QString::fromLatin1(GroupText(r.PFX)); }
    QString GetCrtFile() const override { return FCrtFile; }
    QString GetKeyFile() const override { return FKeyFile; }
    QString GetLogin() const override { return FLogin; }
    QString GetNumberKey() const override { return FNumberKey; }
    QString GetPassword() const override { return FPassword; }
    QString GetpKey() const override { return FpKey; }
    QString GetRootFile() const override { return FRootFile; }
    QString GetUserName() const override { return FUserName; }
    QString GetID() const override { return FID; }
    TParamsFileKey GetParamsFileKey() const override { return FParamsFileKey; }
    // Replaces the record alone. The ID, names and file paths still come from the last file taken,
    // and SaveCertificates would write this record's certificate into that ID's folder.
    void SetParamsFileKey(const TParamsFileKey& record) override { FParamsFileKey = record; }
    QList<int32_t> GetAccessComands() const override { return FAccessComands; }
    void SetAccessComands(const QList<int32_t>& numbers) override { FAccessComands = numbers; }
    void SetLogin(const QString& login) override
    {
        FLogin = login;
        if (FEnv.Log)
            FEnv.Log->WriteInfo(QStringLiteral(">> Login: ") + login);
    }
    void SetPassword(const QString& password) override { FPassword = password; }
    QStringList& GetPassportsCode() override { return FPassportsCode; }
    void SetPassportsCode(const QStringList& codes) override { FPassportsCode = codes; }
    QStringList& GetPassports() override { return FPassports; }
    void SetPassports(const QStringList& series) override { FPassports = series; }
    QString GetFormPersonofication() const override { return FFormPersonofication; }
    void SetFormPersonofication(const QString& value) override { FFormPersonofication = value; }

    bool Open(const QString& fileName, QString& reason) override;
    bool OpenAside(const QString& fileName, const QString& certFolder, QString& reason) override;
    bool SaveCertificates(QString& reason) override;

    bool AddDEKEY(const QByteArray& text, QString& reason) override
    {
        // The bytes are stored as given. Read subtracts KeyTextOffsets, so the caller passes a
        // text already raised by them, except for the user name, which is kept plain.
        reason.clear();
        return SetGroupText(FParamsFileKey.Dekey, text, reason);
    }
    bool AddKEY(const QString& text, QString& reason) override { return AddBase64(FParamsFileKey.KEY, text, reason); }
    bool AddCRT(const QString& text, QString& reason) override { return AddBase64(FParamsFileKey.CRT, text, reason); }
    bool AddPFX(const QString& text, QString& reason) override { return AddBase64(FParamsFileKey.PFX, text, reason); }

    bool HasAccess(int32_t command) const override { return command < 1 || FAccessComands.contains(command); }
    bool isUserPassport(const QString& series) const override
    {
        return FPassports.contains(series, Qt::CaseInsensitive);
    }
    bool isUserPassportCode(const QString& code) const override
    {
        return FPassportsCode.contains(code, Qt::CaseInsensitive);
    }

private:
    template <size_t N> static bool AddBase64(TKeyShortString (&group)[N], const QString& text, QString& reason)
    {
        reason.clear();
        QByteArray bytes;
        return ToGroupBytes(text, bytes, reason) && SetGroupText(group, bytes, reason);
    }
    bool IsLastOpened(const QString& fileName) const;

    // What a key file holds.
    struct TOpenedKey
    {
        // Read fills this instead of the members, so a file that fails halfway does not disturb
        // the open key.
        TParamsFileKey Record;
        QString ID, NumberKey, UserName, pKey;
    };
    bool CheckName(const QString& fileName, QString& reason) const;
    bool Read(const QString& fileName, TOpenedKey& opened, QString& reason) const;
    // False with the reason ("EWriteError", the file written and why, then the key file `source`).
    bool WriteCertificates(const TParamsFileKey& record, const QString& folder, bool ownerOnly,
                           const QString& source, QString& crtFile, QString& keyFile, QString& reason) const;
    QString DataFolder() const;
    QString MakeUserFolder(const QString& id) const;
    void Take(const QString& fileName, const TOpenedKey& opened, const QString& crtFile, const QString& keyFile);

    TUserKeyEnvironment FEnv;
    // Set when the user folder holds this file's certificate and private key; empty makes the next
    // Open read and write again.
    QString FLastFileName;
    QString FOpenedFileName;   // the file the key was last read from, also by OpenAside
    TParamsFileKey FParamsFileKey;
    QList<int32_t> FAccessComands;
    QString FID;
    QString FUserName, FKeyFile, FCrtFile, FRootFile, FpKey, FNumberKey, FLogin, FPassword;
    QStringList FPassportsCode, FPassports;
    QString FFormPersonofication;
};

// The name compares without case as users type it; on a file system that tells case
// apart, the other spelling must also be the same file, or it is read as the new file
// it is.
bool TUserKey::IsLastOpened(const QString& fileName) const
{
    if (FLastFileName.isEmpty() || fileName.compare(FLastFileName, Qt::CaseInsensitive) != 0)
        return false;
    // The canonical path resolves links and is empty for a file that does not exist, so two
    // missing files do not count as the same one.
    const QString a = QFileInfo(fileName).canonicalFilePath();
    return !a.isEmpty() && a == QFileInfo(FLastFileName).canonicalFilePath();
}

bool TUserKey::Read(const QString& fileName, TOpenedKey& opened, QString& reason) const
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = FileErrorText(file);
        return false;
    }
    // Reads the record only, so padding after it does not matter. When fewer bytes arrive, the
    // file's error state tells a failed read from a file that is too short.
    const QByteArray head = file.read(TParamsFileKey::Size);
    if (!opened.Record.FromBytes(head)) {
        reason = file.error() != QFileDevice::NoError
                     ? FileErrorText(file)
                     : QStringLiteral("Ошибка чтения: в файле %1 из %2 байт записи ключа")
                           .arg(head.size())
                           .arg(TParamsFileKey::Size);
        return false;
    }
    file.close();

    const auto fail = [&](const QString& kind, const QString& message) {
        reason = kind + QStringLiteral(" : ") + message + QStringLiteral(". File:") + fileName;
        return false;
    };

    // Both forms are needed: `text` gives the line bounds, `stored` the user name. Positions
    // agree, as the offsets change byte values and not the length.
    const QByteArray stored = GroupText(opened.Record.Dekey);
    QByteArray text = stored;
    // The cast back to char wraps the subtraction modulo 256. At index 0, 0x48 - 0x17 gives 0x31,
    // "1", and 0x05 - 0x17 gives 0xEE. The offsets run on across line feeds without restarting.
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = char(uint8_t(text[i]) - KeyTextOffsets[size_t(i) % KeyTextOffsets.size()]);

    // The text is ID, number, name and key value, one to a line. The plain name bytes have been
    // shifted too and may look like line feeds, so its end is sought from the back of the text.
    if (text.count('\n') < 3)
        return fail(QStringLiteral("EKeyFormat"), QStringLiteral("в тексте ключа меньше трёх переводов строки"));
    const qsizetype lf1 = text.indexOf('\n');
    const qsizetype lf2 = text.indexOf('\n', lf1 + 1);
    // A line feed that ends the text closes the key value's line.
    const bool closed = text.endsWith('\n');
    // Steps over a closing line feed. In "A1\n77\nNAME\nK\n" the size is 13, the search starts at
    // 11 and finds 10; with lf2 at 5 the name is the 4 bytes from 6 and the value is "K". If the
    // third line feed is the closing one, last equals lf2 and the name is empty.
    const qsizetype last = text.lastIndexOf('\n', text.size() - (closed ? 2 : 1));

    // The cut to MaxKeyIdLength comes before the check, so what is checked is exactly what names
    // the folder.
    const QByteArray id = text.left(lf1).left(MaxKeyIdLength);
    if (!IsKeyId(id))
        return fail(QStringLiteral("EKeyFormat"), QStringLiteral("ID пользователя должен состоять из латинских букв и цифр"));
    opened.ID = QString::fromLatin1(id);
    opened.NumberKey = Cp1251::toUnicode(text.mid(lf1 + 1, lf2 - lf1 - 1));
    // The name is kept in the file as it is, only its bounds come from the key text.
    opened.UserName = last > lf2 ? Cp1251::toUnicode(stored.mid(lf2 + 1, last - lf2 - 1)) : QString();
    QByteArray value = text.mid(last + 1);
    if (closed)
        value.chop(1);
    opened.pKey = Cp1251::toUnicode(value);
    return true;
}

bool TUserKey::WriteCertificates(const TParamsFileKey& record, const QString& folder, bool ownerOnly,
                                 const QString& source, QString& crtFile, QString& keyFile, QString& reason) const
{
    // The lambda below captures this by reference, so it reports the text of whichever write has
    // just failed.
    QString error;
    const auto fail = [&](const QString& file) {
        reason = QStringLiteral("EWriteError : ") + file + QStringLiteral(": ") + error + QStringLiteral(". File:")
                 + source;
        return false;
    };
    QByteArray crt = GroupText(record.CRT);
    // Line breaks are dropped before decoding. For the private key only "\r\n" pairs are removed;
    // a lone one is no obstacle, as fromBase64 by default skips characters outside its alphabet.
    crt.replace('\r', QByteArray()).replace('\n', QByteArray());
    crtFile = folder + QStringLiteral("global.crt");
    if (!WriteFileReplacing(crtFile, QByteArray::fromBase64(crt), ownerOnly, error))
        return fail(crtFile);
    QByteArray key = GroupText(record.KEY);
    key.replace("\r\n", QByteArray());
    keyFile = folder + QStringLiteral("global.key");
    // The private key is owner-only whatever the caller asked for the certificate.
    if (!WriteFileReplacing(keyFile, QByteArray::fromBase64(key), true, error))
        return fail(keyFile);
    return true;
}

QString TUserKey::DataFolder() const
{
    return FEnv.DataFolder.isEmpty() ? PathData() : FEnv.DataFolder;
}

// The user folder named by the ID, made when missing; the folders hold the user's private key, so only the
// user may enter them. Failures to make them show when the files are written.
QString TUserKey::MakeUserFolder(const QString& id) const
{
    const QString users = DataFolder() + QStringLiteral("users_cms");
    const QString pathUser = users + u'/' + id + u'/';
    // mkdir makes one level at a time, so the parent goes first. It returns false for a folder
    // that exists, which is the usual case, so the result is not looked at.
    QDir().mkdir(users, OwnerOnlyDir);
    QDir().mkdir(pathUser, OwnerOnlyDir);
    return pathUser;
}

void TUserKey::Take(const QString& fileName, const TOpenedKey& opened, const QString& crtFile,
                    const QString& keyFile)
{
    FParamsFileKey = opened.Record;
    FID = opened.ID;
    FNumberKey = opened.NumberKey;
    FUserName = opened.UserName;
    FpKey = opened.pKey;
    FCrtFile = crtFile;
    FKeyFile = keyFile;
    FRootFile = DataFolder() + QStringLiteral("ca.crt");
    // Numbers granted under the previous key must not carry over. After this HasAccess passes only
    // numbers below 1 until SetAccessComands is called. Login, password and passport lists are
    // left alone.
    FAccessComands = {-1};
    FOpenedFileName = fileName;
}

bool TUserKey::CheckName(const QString& fileName, QString& reason) const
{
    reason.clear();
    if (fileName.isEmpty()) {
        reason = QStringLiteral("Empty key file name");
        return false;
    }
    if (!QFileInfo::exists(fileName)) {
        reason = QStringLiteral("File not exist:") + fileName;
        return false;
    }
    return true;
}

bool TUserKey::Open(const QString& fileName, QString& reason)
{
    if (!CheckName(fileName, reason))
        return false;
    // A repeated Open ends here without Take, so the granted command numbers stay, and OnPathUser
    // is not called again.
    if (IsLastOpened(fileName))
        return true;
    TOpenedKey opened;
    if (!Read(fileName, opened, reason))
        return false;
    const QString pathUser = MakeUserFolder(opened.ID);
    QString crtFile, keyFile;
    if (!WriteCertificates(opened.Record, pathUser, false, fileName, crtFile, keyFile, reason))
        return false;
    Take(fileName, opened, crtFile, keyFile);
    FLastFileName = fileName;
    if (FEnv.OnPathUser)
        FEnv.OnPathUser(pathUser);
    return true;
}

bool TUserKey::OpenAside(const QString& fileName, const QString& certFolder, QString& reason)
{
    if (!CheckName(fileName, reason))
        return false;
    // There is no shortcut for a file already open: each call reads it again. With an empty
    // certFolder both paths stay empty, and so do GetCrtFile and GetKeyFile afterwards.
    TOpenedKey opened;
    if (!Read(fileName, opened, reason))
        return false;
    QString crtFile, keyFile;
    if (!certFolder.isEmpty()) {
        // WriteCertificates appends the file names directly, so the folder must end with "/". It
        // is not created here.
        const QString folder = certFolder.endsWith(u'/') ? certFolder : certFolder + u'/';
        if (!WriteCertificates(opened.Record, folder, true, fileName, crtFile, keyFile, reason))
            return false;
    }
    Take(fileName, opened, crtFile, keyFile);
    // Nothing is in the user folder yet: a later Open of this file must write it.
    FLastFileName.clear();
    return true;
}

bool TUserKey::SaveCertificates(QString& reason)
{
    reason.clear();
    if (FID.isEmpty()) {
        reason = QStringLiteral("Файл ключа не открыт");
        return false;
    }
    const QString pathUser = MakeUserFolder(FID);
    QString crtFile, keyFile;
    // Writes the record in memory without rereading the file; the file name serves the error text
    // and, below, lets the next Open of it return at once.
    if (!WriteCertificates(FParamsFileKey, pathUser, false, FOpenedFileName, crtFile, keyFile, reason))
        return false;
    FCrtFile = crtFile;
    FKeyFile = keyFile;
    FLastFileName = FOpenedFileName;
    if (FEnv.OnPathUser)
        FEnv.OnPathUser(pathUser);
    return true;
}

} // namespace

void SetUserKeyEnvironment(const TUserKeyEnvironment& environment)
{
    QMutexLocker lock(&EnvironmentLock);
    ProgramEnvironment() = environment;
}

IUserKeyPtr CreateUserKey()
{
    QMutexLocker lock(&EnvironmentLock);
    // The copy is made while the lock is held, so a key cannot receive a half-assigned
    // environment.
    return std::make_shared<TUserKey>(ProgramEnvironment());
}

IUserKeyPtr CreateUserKey(const TUserKeyEnvironment& environment)
{
    return std::make_shared<TUserKey>(environment);
}

/*
 * Signs files and checks detached signatures in one of two ways, chosen by CreateDigitalSignature
 * from the settings. The hash signer works in process: it loads the key file on first use, hashes
 * the data together with the key, and checks a signature by computing it again and comparing. The
 * other signer checks its paths, builds an argument list, runs an external program and turns its
 * exit code into a message. In that class CheckBeforeCall has to come before GetOutput, because it
 * sets the working directory that the run uses. Failures travel back as false plus a text in
 * `reason`.
 */
#include "core/local/FileSignature.h"

#include "core/local/ConfigKRV.h"
#include "core/local/PrivateFiles.h"
#include "platform/ErrorTexts.h"
#include "platform/ui/ProcessRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace {

// Loads a file into `bytes`, or fills `reason` with an error that names the file. An empty file is
// a success with empty `bytes`. After a failure `bytes` may hold part of the content, so callers
// must go by the result and not by the buffer.
bool ReadWhole(const QString& fileName, QByteArray& bytes, QString& reason)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = FileErrorWithName(file);
        return false;
    }
    bytes = file.readAll();
    // readAll has no error result of its own: a failed read looks like a short or empty file. Only
    // the state of the file object tells the two apart.
    if (file.error() != QFileDevice::NoError) {
        reason = FileErrorWithName(file);
        return false;
    }
    return true;
}

QString FileNotExist(const QString& name)
{
    return QStringLiteral("File not exist: ") + name;
}

} // namespace

// The 14 hexadecimal digits give 7 bytes, the exact length that DoSignContent demands. Both texts
// go into the hash, so after a change here signatures made with the earlier values no longer
// verify.
QByteArray SimpleHashDefaultPrefix()
{
    return QByteArray::fromHex("0216AB31AD4924");
}

QByteArray SimpleHashDefaultSuffix()
{
    return QByteArray::fromHex("367F768A44AFBD");
}

QByteArray Md5Digest(const QByteArray& data)
{
    // The buffer has room for the largest digest OpenSSL can produce. EVP_Digest stores the real
    // length in `len`, 16 for MD5, and only that many bytes are copied out.
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(data.constData(), size_t(data.size()), md, &len, EVP_md5(), nullptr) != 1)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(md), int(len));
}

// ---- TDigitalSignatureHashFunction ---------------------------------------------------------

TDigitalSignatureHashFunction::TDigitalSignatureHashFunction(const QString& keyFilePath, const QString& password,
                                                             THashFunction onCalcHash,
                                                             TDigitalSignatureEncodeType encodeType,
                                                             QByteArray prefix, QByteArray suffix)
    : FOnCalcHashEvent(std::move(onCalcHash)), FPrefix(std::move(prefix)), FSuffix(std::move(suffix))
{
    // These three fields belong to the base class, so the initializer list of this constructor
    // can't set them and they are assigned here.
    FKeyFilePath = keyFilePath;
    FPassword = password;
    FDigitalSignatureEncodeType = encodeType;
}

// The order of the parts is fixed by the signature format. With the 7-byte texts, 100 bytes of
// content and a 32-byte key, the caller passes 132 bytes and the hash function receives 7 + 132 +
// 7 = 146.
QByteArray TDigitalSignatureHashFunction::AddNoise(const QByteArray& content) const
{
    return FPrefix + content + FSuffix;
}

// The single place where a hash signature is computed. Signing stores its result and CheckSign
// compares against it, so a change to the input layout or the encoding affects both directions at
// once. `sign` is set only when the result is true.
bool TDigitalSignatureHashFunction::DoSignContent(const QByteArray& content, const QByteArray& key,
                                                  QByteArray& sign, QString& reason) const
{
    // The two texts can come from the site's settings, so their length is checked on each call. A
    // value that decodes to 6 or 8 bytes stops the operation here with a message instead of giving
    // a signature the partner can't match.
    if (FPrefix.size() != 7 || FSuffix.size() != 7) {
        reason = QStringLiteral("В настройках SimpleHash неверны hash_prefix или hash_suffix");
        return false;
    }
    if (!FOnCalcHashEvent) {
        reason = QStringLiteral("Нет функции расчёта хэша");
        return false;
    }
    const QByteArray digest = FOnCalcHashEvent(AddNoise(content + key));
    switch (FDigitalSignatureEncodeType) {
    case TDigitalSignatureEncodeType::dsetPEM:
        // toHex gives lower-case digits, hence toUpper. A 16-byte digest becomes 32 characters.
        sign = digest.toHex().toUpper();
        return true;
    case TDigitalSignatureEncodeType::dsetDER:
        sign = digest;
        return true;
    // Reached for `none`, or for a number outside the enumeration cast to the type.
    default:
        reason = QStringLiteral("Wrong sign encode format");
        return false;
    }
}

// Verification needs no decoding of the given signature: the expected one is built with the same
// key and encoding, then compared whole. In a signature file even a trailing line break counts,
// since 33 bytes never equal 32.
bool TDigitalSignatureHashFunction::CheckSign(const QByteArray& content, const QByteArray& key,
                                              const QByteArray& sign, QString& reason) const
{
    QByteArray expected;
    if (!DoSignContent(content, key, expected, reason))
        return false;
    // Hexadecimal signatures match in any case; the bytes compare in constant time.
    const QByteArray given =
        FDigitalSignatureEncodeType == TDigitalSignatureEncodeType::dsetPEM ? sign.toUpper() : sign;
    // The size test must stay first: CRYPTO_memcmp reads expected.size() bytes from both buffers
    // and would run past the end of a shorter signature.
    if (given.size() != expected.size()
        || CRYPTO_memcmp(given.constData(), expected.constData(), size_t(expected.size())) != 0) {
        reason = QStringLiteral("Sign not valid");
        return false;
    }
    return true;
}

// Hands out the key, reading the file only until one read succeeds. The flag, not the buffer,
// records this, so an empty key file is also read just once. After a failed read the flag stays
// false and the next call tries again. Once the key is loaded, a change to the file on disk is not
// noticed by this object.
bool TDigitalSignatureHashFunction::PrivateKey(QByteArray& key, QString& reason)
{
    if (!FPrivateKeyRead) {
        if (FKeyFilePath.isEmpty()) {
            reason = QStringLiteral("Empty private key file name");
            return false;
        }
        if (!QFileInfo::exists(FKeyFilePath)) {
            reason = QStringLiteral("File not found: ") + FKeyFilePath;
            return false;
        }
        if (!ReadWhole(FKeyFilePath, FPrivateKeyBuffer, reason))
            return false;
        FPrivateKeyRead = true;
    }
    key = FPrivateKeyBuffer;
    return true;
}

bool TDigitalSignatureHashFunction::SignFile(const QString& fileName, const QString& signFileName, QString& reason)
{
    reason.clear();
    if (!QFileInfo::exists(fileName)) {
        reason = FileNotExist(fileName);
        return false;
    }
    QByteArray key, content, sign;
    // The steps run from left to right and stop at the first failure, so `reason` belongs to the
    // step that failed. The signature file is not touched until the signature has been computed.
    if (!PrivateKey(key, reason) || !ReadWhole(fileName, content, reason) || !DoSignContent(content, key, sign, reason))
        return false;
    return WriteDataFile(signFileName, sign, reason);
}

// The key comes from the caller here; the key file and the cached key play no part.
bool TDigitalSignatureHashFunction::SignBuffer(const QByteArray& data, const QByteArray& key, QString& reason,
                                               QByteArray& sign)
{
    reason.clear();
    return DoSignContent(data, key, sign, reason);
}

bool TDigitalSignatureHashFunction::VerifyFile(const QString& fileName, const QString& signFileName, QString& reason)
{
    reason.clear();
    // The data file is tested first, so when both are absent the message names the data file.
    for (const QString& name : {fileName, signFileName}) {
        if (!QFileInfo::exists(name)) {
            reason = FileNotExist(name);
            return false;
        }
    }
    QByteArray key, content, sign;
    if (!PrivateKey(key, reason) || !ReadWhole(fileName, content, reason) || !ReadWhole(signFileName, sign, reason))
        return false;
    return CheckSign(content, key, sign, reason);
}

// `sign` and `key` have the same type and the key comes last, unlike in SignBuffer. Swapped
// arguments would still compile and simply give "Sign not valid".
bool TDigitalSignatureHashFunction::VerifyBuffer(const QByteArray& data, const QByteArray& sign, QString& reason,
                                                 const QByteArray& key)
{
    reason.clear();
    return CheckSign(data, key, sign, reason);
}

// ---- TDigitalSignatureMessagePro -----------------------------------------------------------

TDigitalSignatureMessagePro::TDigitalSignatureMessagePro(const QString& applicationPath, const QString& password,
                                                         const QString& certificateServerFilePath,
                                                         TDigitalSignatureEncodeType encodeType,
                                                         const QString& certificateFilePath, const QString& crlPath,
                                                         const QString& caPath, const QString& privateKeyFilePath,
                                                         const QString& psePath)
    : FApplicationPath(applicationPath), FCertificateFilePath(certificateFilePath),
      FPrivateKeyFilePath(privateKeyFilePath), FPSEPath(psePath), FCAPath(caPath), FCRLPath(crlPath),
      FCertificateServerFilePath(certificateServerFilePath)
{
    FPassword = password;
    // The key path is stored twice. The checks and the arguments use FPrivateKeyFilePath, which is
    // also the copy that BuildTypicalContainer and the setter change.
    FKeyFilePath = privateKeyFilePath;
    FDigitalSignatureEncodeType = encodeType;
}

// Derives five paths from one folder and leaves the program and server certificate paths alone.
// For "/data/pse/" one trailing slash is cut, giving "/data/pse/cert/cert1.pem" and
// "/data/pse/keys", while FPSEPath keeps the folder exactly as given.
void TDigitalSignatureMessagePro::BuildTypicalContainer(const QString& folder)
{
    const QString base = folder.endsWith(u'/') ? folder.left(folder.size() - 1) : folder;
    FPSEPath = folder;
    FCertificateFilePath = base + QStringLiteral("/cert/cert1.pem");
    FPrivateKeyFilePath = base + QStringLiteral("/keys");
    FCAPath = base + QStringLiteral("/ca");
    FCRLPath = base + QStringLiteral("/crl");
}

// Each option with its value is a single list element, except the key, where "--key" and the path
// are two. The password option is left out when no password is set.
QStringList TDigitalSignatureMessagePro::SignArguments(const QString& fileName, const QString& signFileName) const
{
    QStringList args{QStringLiteral("--sign"), QStringLiteral("--nvcert"), QStringLiteral("--logfile=Log.txt"),
                     QStringLiteral("--in=") + fileName, QStringLiteral("--out=") + signFileName,
                     QStringLiteral("--key"), FPrivateKeyFilePath};
    if (!FPassword.isEmpty())
        args << QStringLiteral("--pse-passwd=") + FPassword;
    args << QStringLiteral("--scert=") + FCertificateFilePath << QStringLiteral("--pse=") + FPSEPath
         << QStringLiteral("--ca=") + FCAPath << QStringLiteral("--crl=") + FCRLPath << QStringLiteral("--log=10")
         << QStringLiteral("--detached");
    return args;
}

// The roles of the inputs differ from signing: "--in" is now the signature, and the signed data
// goes to "--detached-in". "--scert" names the server certificate instead of the own one.
QStringList TDigitalSignatureMessagePro::VerifyArguments(const QString& fileName, const QString& signFileName) const
{
    return {QStringLiteral("-v"),
            QStringLiteral("--logfile=client.log"),
            QStringLiteral("--detached-in=") + fileName,
            QStringLiteral("--in=") + signFileName,
            QStringLiteral("--scert=") + FCertificateServerFilePath,
            QStringLiteral("--ca=") + FCAPath,
            QStringLiteral("--crl=") + FCRLPath,
            QStringLiteral("--log=10"),
            QStringLiteral("--nvcert")};
}

// Tests the paths before a process is started, so that a wrong setting gives a message naming the
// missing item instead of an exit code.
bool TDigitalSignatureMessagePro::CheckBeforeCall(const QString& fileName, bool signing, QString& reason)
{
    FWorkDir = QFileInfo(FApplicationPath).absolutePath();
    const auto isFile = [](const QString& p) { return !p.isEmpty() && QFileInfo(p).isFile(); };
    const auto isDir = [](const QString& p) { return !p.isEmpty() && QFileInfo(p).isDir(); };
    struct Check { bool ok; const char* text; };
    // The entries are all evaluated while the array is built; the loop then reports the first
    // failed one. With both the certificate and the PSE missing, only the certificate is named.
    const Check checks[] = {
        {isFile(fileName), "Файловая система: не найден входной файл, укажите путь к файлу в настройках."},
        {isFile(FApplicationPath), "Файловая система: не найден файл MessagePro, укажите путь к файлу в настройках."},
        {isFile(FCertificateFilePath),
         "Файловая система: не найден файл сертификата, укажите путь к сертификату в настройках."},
        {isDir(FCAPath), "Файловая система: не найдена директория с CA, укажите путь к директории в настройках."},
        {isDir(FCRLPath), "Файловая система: не найдена директория с CRL, укажите путь к директории в настройках."},
        {isDir(FWorkDir),
         "Файловая система: не найдена рабочая директория MessagePro, укажите путь к директории в настройках."},
        {!signing || isDir(FPrivateKeyFilePath), "Файловая система: не найдена директория с приватным ключом"},
        {!signing || isDir(FPSEPath), "Файловая система: не найден PSE"},
    };
    for (const Check& c : checks) {
        if (!c.ok) {
            reason = QString::fromUtf8(c.text);
            return false;
        }
    }
    return true;
}

bool TDigitalSignatureMessagePro::GetOutput(const QStringList& arguments, const QString& lateOutput, QString& reason)
{
    // Pending events are handled before the wait for the tool starts. Their handlers run at this
    // point, after the path checks and before the process exists.
    QCoreApplication::processEvents();
    // The state of the output file is noted before the run, so that a signature left from an
    // earlier call can later be told from one this run wrote.
    const QFileInfo before(lateOutput);
    const bool existed = !lateOutput.isEmpty() && before.exists();
    const QDateTime modified = existed ? before.lastModified() : QDateTime();
    const qint64 size = existed ? before.size() : -1;

    const ui::ProcessResult r = ui::processes().run(FApplicationPath, arguments, FWorkDir, WaitMs);
    // A tool that never started has no exit code, so this case gets its own text and skips the
    // code table.
    if (!r.started) {
        reason = QStringLiteral("Ошибка: невозможно создать процесс. Код ошибки: ") + r.errorText;
        return false;
    }
    int code = r.exitCode;
    // 259 has no entry in MessageProErrortoText, so a timeout is reported with the general
    // unknown-error text.
    if (r.timedOut) {
        // A tool that outlived the wait has been ended; whatever it wrote is no signature.
        code = 259;
        if (!lateOutput.isEmpty()) {
            // QFileInfo caches what it has read, so a new object is needed to see the state after
            // the run. A file that was there before and still has the same time and size is kept;
            // a new or changed one is removed.
            const QFileInfo after(lateOutput);
            if (after.exists() && (!existed || after.lastModified() != modified || after.size() != size))
                QFile::remove(lateOutput);
        }
    } else if (!r.errorText.isEmpty()) {
        // The exit code is replaced so that an abnormal end can't count as success even if the
        // code reads 0. Like 259, -1 gives the unknown-error text.
        code = -1;  // ended by a signal
    }
    if (code == 0)
        return true;
    reason = MessageProErrortoText(code);
    return false;
}

bool TDigitalSignatureMessagePro::SignFile(const QString& fileName, const QString& signFileName, QString& reason)
{
    reason.clear();
    if (!CheckBeforeCall(fileName, true, reason))
        return false;
    // The signature path is passed a second time as the late output, which lets GetOutput remove a
    // file that a timed-out run has written.
    return GetOutput(SignArguments(fileName, signFileName), signFileName, reason);
}

bool TDigitalSignatureMessagePro::VerifyFile(const QString& fileName, const QString& signFileName, QString& reason)
{
    reason.clear();
    if (!CheckBeforeCall(fileName, false, reason))
        return false;
    // Verification writes no signature, so the empty late output keeps the timeout branch from
    // deleting anything.
    return GetOutput(VerifyArguments(fileName, signFileName), QString(), reason);
}

bool TDigitalSignatureMessagePro::SignBuffer(const QByteArray&, const QByteArray&, QString& reason, QByteArray& sign)
{
    sign.clear();
    reason = QStringLiteral("Not implemented");
    return false;
}

bool TDigitalSignatureMessagePro::VerifyBuffer(const QByteArray&, const QByteArray&, QString& reason,
                                               const QByteArray&)
{
    reason = QStringLiteral("Not implemented");
    return false;
}

// Codes without an entry, such as 31, 34 and 46, fall to the default text, as do the 259 and -1
// set by GetOutput. Code 0 isn't passed by GetOutput, which returns before this call. Code 22, for
// example, gives "Система криптографии: подписи не обнаружены".
QString MessageProErrortoText(int code)
{
    const char* text = nullptr;
    switch (code) {
    case 1: text = "выполнение программы прервано"; break;
    case 2: text = "ошибка чтения файла конфигурации"; break;
    case 3: text = "ошибка при задании опций командной строки"; break;
    case 4: text = "ошибка при выделении памяти"; break;
    case 5: text = "ошибка при чтении сертификата автора подписи"; break;
    case 6: text = "ошибка при чтении сертификата получателя зашифрованных данных"; break;
    case 7: text = "ошибка при чтении сертификата УЦ"; break;
    case 8: text = "файл секретного ключа не задан"; break;
    case 9: text = "ошибка при чтении файла секретного ключа"; break;
    case 10: text = "ошибка при задании алгоритма хэш-функции"; break;
    case 11: text = "ошибка при задании алгоритма шифрования"; break;
    case 12: text = "не найден секретный ключ"; break;
    case 13: text = "ошибка при чтении входных данных"; break;
    case 14: text = "ошибка при чтении входных данных для проверке отсоединенной подписи"; break;
    case 15: text = "ошибка при записи выходных данных"; break;
    case 16: text = "ошибка при добавлении информации об авторе подписи"; break;
    case 17: text = "ошибка при добавлении информации о получателе зашифрованных данных"; break;
    case 18:
        text = "ошибка при добавлении данных в сообщение в случае проверки сообщения: ошибка при чтении данных "
               "сообщения";
        break;
    case 19: text = "ошибка при завершении процедуры подписи или шифрования"; break;
    case 20: text = "ошибка при расшифровывании данных"; break;
    case 21: text = "файл с входными данными для проверки отсоединенной подписи не задан"; break;
    case 22: text = "подписи не обнаружены"; break;
    case 23: text = "обнаружена неподтвержденная подпись"; break;
    case 24: text = "сертификат автора подписи не найден"; break;
    case 25: text = "попытка проверить подпись в зашифрованном сообщении"; break;
    case 26: text = "список имен обязательных подписей не задан"; break;
    case 27: text = "обязательная подпись не обнаружена. Проверьте в настройках адрес файла подписи"; break;
    case 28: text = "список имен не найден в файле конфигурации"; break;
    case 29: text = "сертификат получателя зашифрованных данных не найден"; break;
    case 30: text = "попытка расшифровать не зашифрованный файл"; break;
    case 32: text = "ошибка при чтении случайных чисел"; break;
    case 33: text = "ошибка при открытии журнала событий"; break;
    case 35: text = "ошибка при чтении списка отозванных сертификатов"; break;
    case 36: text = "ошибка при проверке сертификата получателя данных"; break;
    case 37: text = "ошибка при проверке сертификата отправителя данных"; break;
    case 38: text = "ошибка при чтении PSE"; break;
    case 39: text = "ошибка при инициализации PSE"; break;
    case 40: text = "ошибка при определении параметров PSE"; break;
    case 41: text = "ошибка при добавлении сертификата в сообщение"; break;
    case 42: text = "ошибка при добавлении списка отозванных сертификатов в сообщение"; break;
    case 43: text = "ошибка при построении цепочки сертификатов"; break;
    case 44: text = "ошибка записи в журнал событий"; break;
    case 45: text = "ошибка при чтении сертификата"; break;
    case 47: text = "ошибка при проверке подписи"; break;
    case 48: text = "не найден секретный ключ, описанный в файле конфигурации"; break;
    case 49: text = "неопределенный тип сообщения"; break;
    case 50: text = "не задан адрес сервера LDAP"; break;
    case 51: text = "ошибка при инициализации параметров LDAP сервера"; break;
    case 52:
    case 53: text = "ошибка при разборе файла конфигурации"; break;
    case 54: text = "не найден сертификат подписчика, чья подпись является обязательной"; break;
    case 55: text = "не вставлен токен с ключевым носителем"; break;
    case 56: text = "не верный пароль к токену с ключевым носителем"; break;
    case 57: text = "не верный пароль к ключевому контейнеру"; break;
    case 58: text = "ошибка при добавлении существующей подписи к новому сообщению (при использовании параметра --add-sign)"; break;
    case 254: text = "внутренняя ошибка программы"; break;
    default: text = "неизвестная ошибка"; break;
    }
    return QStringLiteral("Система криптографии: ") + QString::fromUtf8(text);
}

// Callers must be ready for a null result. The password stays empty for the hash signer because
// its computation doesn't use one.
TDigitalSignaturePtr CreateDigitalSignature(const TSignOpt& sign)
{
    if (sign.SignType().compare(QLatin1String("SimpleHash"), Qt::CaseInsensitive) == 0)
        return std::make_unique<TDigitalSignatureHashFunction>(sign.ParamKey(), QString(), &Md5Digest,
                                                               TDigitalSignatureEncodeType::dsetPEM,
                                                               sign.HashPrefix(), sign.HashSuffix());
    // This comparison is exact, unlike the one above: "signalcom" gives null. The constructor
    // takes a long row of strings of one type, so a wrong order here would compile unnoticed.
    if (sign.SignType() == QLatin1String("SignalCom"))
        return std::make_unique<TDigitalSignatureMessagePro>(
            sign.ParamMesPro(), sign.Password(), sign.ParamServerCert(), TDigitalSignatureEncodeType::dsetPEM,
            sign.ParamCert(), sign.ParamCrl(), sign.ParamCa(), sign.ParamKey(), sign.ParamPse());
    return nullptr;
}

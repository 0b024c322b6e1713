/*
 * Plays the server's side of registration: it takes applications, sends confirmation letters,
 * completes registrations and issues keys. A desk keeps users by ID under one mutex. An
 * application creates a user with random confirmation numbers, which must be repeated to complete
 * it or to get a new key; after a sale the ID alone can complete it. A key is issued as a
 * certificate, a PKCS#12 container and a partly scrambled key text, all in base64. Letters go to a
 * list and an optional callback, and the login reaches the server only on completion. Keys for
 * persons are issued separately and leave no record.
 */
#include "tests/standin/RegistrationHandlers.h"

#include "tests/standin/StandinServer.h"
#include "tests/standin/TestCertificates.h"

#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <iconv.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>

namespace standin {

namespace {

// The key format's scrambling of the key text: each byte raised by these offsets in turn. The stand-in
// keeps its own copy so that the client's reader is checked against an independent writer.
constexpr std::array<uint8_t, 4> KeyTextOffsets = {0x17, 0x05, 0x2B, 0x0E};

// Handlers that check the script compare the request's path with these and refuse a mismatch
// through WrongScript().
const QString RegPath = QStringLiteral("/qm/reg.py");
const QString KeyGenerationPath = QStringLiteral("/qm/keygeneration.py");

// Recodes through UTF-8 with iconv, which may replace a character by a similar one (TRANSLIT). If
// no converter can be opened the text goes out as Latin-1, which has no Cyrillic.
QByteArray To1251(const QString& text)
{
    const QByteArray in = text.toUtf8();
    iconv_t cd = iconv_open("WINDOWS-1251//TRANSLIT", "UTF-8");
    if (cd == iconv_t(-1))
        return text.toLatin1();
    // A Cyrillic letter takes two bytes in UTF-8 and one in 1251, so the buffer has room to spare,
    // also for replacements longer than one character.
    QByteArray out(in.size() * 2 + 4, '\0');
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = size_t(in.size());
    char* dst = out.data();
    size_t dstLeft = size_t(out.size());
    // iconv moves both pointers and lowers both counts as it works. After a failure they stand at
    // the character it could not convert, and the loop goes on from there.
    while (srcLeft > 0 && iconv(cd, &src, &srcLeft, &dst, &dstLeft) == size_t(-1)) {
        // A character 1251 cannot hold: a question mark instead, as the program writes it.
        if (dstLeft == 0)
            break;
        *dst++ = '?';
        --dstLeft;
        ++src;
        --srcLeft;
        // Bytes of the form 10xxxxxx continue the character whose first byte was just skipped.
        // Without this step a three-byte character would give more than one question mark.
        while (srcLeft > 0 && (uint8_t(*src) & 0xC0) == 0x80) {
            ++src;
            --srcLeft;
        }
    }
    iconv_close(cd);
    // dstLeft is the unused tail: "Да" is 4 bytes of UTF-8, the buffer 12, and with 2 bytes
    // written 10 are left, so the result is cut to 2.
    out.truncate(out.size() - qsizetype(dstLeft));
    return out;
}

QString From1251(const QByteArray& bytes)
{
    iconv_t cd = iconv_open("UTF-8", "WINDOWS-1251");
    if (cd == iconv_t(-1))
        return QString::fromLatin1(bytes);
    // One byte of 1251 becomes at most three in UTF-8, as the sign № does, so this size is enough.
    QByteArray out(bytes.size() * 3 + 4, '\0');
    char* src = const_cast<char*>(bytes.constData());
    size_t srcLeft = size_t(bytes.size());
    char* dst = out.data();
    size_t dstLeft = size_t(out.size());
    iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    out.truncate(out.size() - qsizetype(dstLeft));
    return QString::fromUtf8(out);
}

// A value the client URL-encoded before its channel encoded it once more.
QString DecodedOnceMore(const QString& value)
{
    // An encoded value is plain ASCII, so toLatin1() loses nothing. "%CF%E8" becomes the bytes CF
    // E8 and reads as "Пи"; text without percent signs stays as it is.
    return From1251(QByteArray::fromPercentEncoding(value.toLatin1()));
}

// firstPosition is the place of the first byte in the whole key text, not in this piece, so that
// pieces scrambled apart continue one cycle. The digit 7 (0x37) at position 0 becomes 0x4E; at
// position 5 it takes offset 5 % 4 = 1 and becomes 0x3C. Sums wrap at 256.
QByteArray Scramble(const QByteArray& plain, qsizetype firstPosition)
{
    QByteArray out = plain;
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = char(uint8_t(out[i]) + KeyTextOffsets[size_t(firstPosition + i) % KeyTextOffsets.size()]);
    return out;
}

// Base64 in lines of 64 characters, as the server issues certificates.
QString Wrapped(const QByteArray& bytes)
{
    const QByteArray b64 = bytes.toBase64();
    QByteArray out;
    // mid() gives a shorter rest at the end: 100 characters make lines of 64 and 36, each closed
    // by CR LF.
    for (qsizetype i = 0; i < b64.size(); i += 64)
        out += b64.mid(i, 64) + "\r\n";
    return QString::fromLatin1(out);
}

// The alphabet must be non-empty and single-byte. bounded(n) gives 0 to n - 1, so the index stays
// inside it.
QString RandomText(const char* alphabet, int length)
{
    const QByteArray chars(alphabet);
    QString out;
    for (int i = 0; i < length; ++i)
        out += QLatin1Char(chars.at(QRandomGenerator::system()->bounded(int(chars.size()))));
    return out;
}

// Packs a PEM certificate and its PEM key into one DER container. An empty result stands for a
// failure at any step, and the callers test for it.
QByteArray Pkcs12(const QByteArray& certPem, const QByteArray& keyPem, const QString& name)
{
    // These BIOs read the arrays' memory without copying it, so the arrays must stay alive until
    // the BIOs are freed below.
    BIO* certBio = BIO_new_mem_buf(certPem.constData(), int(certPem.size()));
    BIO* keyBio = BIO_new_mem_buf(keyPem.constData(), int(keyPem.size()));
    X509* cert = certBio ? PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr) : nullptr;
    EVP_PKEY* key = keyBio ? PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr) : nullptr;
    QByteArray out;
    if (cert && key) {
        const QByteArray friendly = name.toUtf8();
        PKCS12* p12 = PKCS12_create("", friendly.constData(), key, cert, nullptr, 0, 0, 0, 0, 0);
        if (p12) {
            unsigned char* der = nullptr;
            // Given a null pointer, i2d_PKCS12 allocates the buffer itself, which is why it is
            // released with OPENSSL_free once copied.
            const int len = i2d_PKCS12(p12, &der);
            if (len > 0)
                out = QByteArray(reinterpret_cast<const char*>(der), len);
            OPENSSL_free(der);
            PKCS12_free(p12);
        }
    }
    // These functions accept null, so one path releases whatever was created, however far the
    // steps above got.
    EVP_PKEY_free(key);
    X509_free(cert);
    BIO_free(keyBio);
    BIO_free(certBio);
    return out;
}

// A file that cannot be opened looks like an empty one; the callers refuse to issue a key in
// either case.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One registered person, stored under the ID in letter.uid. The key fields describe the latest key
// only.
struct User
{
    QString email;
    QString password;
    QString name;
    QString idOwner;
    // Holds the numbers the user has to repeat, and is kept so that the letter can be sent again.
    RegistrationLetter letter;
    bool completed = false;
    // Registered by a dealer who sold the person a card: "end" needs only the ID.
    bool bySale = false;
    // Raised before use, so the first key carries number 1.
    int keyNumber = 0;
    // Empty until a key is issued. A new key overwrites it, and from then on isIssuedKey() rejects
    // the former one.
    QString keyValue;
};

// FLock guards the users, the letters and the next ID. The server and the certificates are held by
// reference and must outlive the desk.
class Desk final : public RegistrationDesk
{
public:
    // FNextUid reads FOptions and not the parameter, which has been moved from by then. This
    // depends on FOptions being declared before FNextUid, as members are initialised in order of
    // declaration.
    Desk(Server& server, TestCertificates& certs, RegistrationOptions options)
        : FServer(server), FCerts(certs), FOptions(std::move(options)), FNextUid(FOptions.firstUid)
    {
    }

    QList<RegistrationLetter> letters() const override
    {
        std::lock_guard g(FLock);
        return FLetters;
    }
    bool isIssuedKey(const QString& uid, const QString& keyValue) const override
    {
        std::lock_guard g(FLock);
        auto it = FUsers.constFind(uid);
        // The test for an empty stored key stops a user who has none from matching an empty
        // keyValue.
        return it != FUsers.constEnd() && !it->keyValue.isEmpty() && it->keyValue == keyValue;
    }
    QString loginOf(const QString& uid) const override
    {
        std::lock_guard g(FLock);
        // An unknown ID gives a default User and so an empty login.
        return FUsers.value(uid).email;
    }
    Answer sellAndRegister(const RecordedRequest& r) override { return SellAndReg(r); }

    Answer Reg(const RecordedRequest& r);
    Answer SellAndReg(const RecordedRequest& r);
    Answer End(const RecordedRequest& r);
    Answer SendInformation(const RecordedRequest& r);
    Answer KeyGeneration(const RecordedRequest& r);

private:
    // The inner block releases FLock before the callback runs, since a callback that asks for
    // letters() or loginOf() would otherwise lock the same mutex twice. Callers must not hold
    // FLock here either.
    void Mail(const RegistrationLetter& letter)
    {
        {
            std::lock_guard g(FLock);
            FLetters.append(letter);
        }
        if (FOptions.onLetter)
            FOptions.onLetter(letter);
    }
    // A new key for the user (under FLock): the answer's key values, or a refusal.
    Answer IssueKey(User& user, const QString& resultText);

    Server& FServer;
    TestCertificates& FCerts;
    const RegistrationOptions FOptions;
    // Mutable so that the const readers can lock it.
    mutable std::mutex FLock;
    QHash<QString, User> FUsers;
    QList<RegistrationLetter> FLetters;
    // Both ways of registering take their ID from here, so no two users of a desk share one.
    qint64 FNextUid;
};

Answer Success(const QString& text)
{
    Answer a = Answer::success();
    a.resultText = text;
    return a;
}

Answer WrongScript(const RecordedRequest& r)
{
    return Answer::refusal(1, QStringLiteral("Команда не обслуживается сценарием ") + r.path);
}

Answer Desk::Reg(const RecordedRequest& r)
{
    if (r.path != RegPath)
        return WrongScript(r);
    const QString email = r.param(QStringLiteral("email")).trimmed();
    const QString password = r.param(QStringLiteral("password"));
    const QString type = r.param(QStringLiteral("usertype"));
    // The type decides which parameter carries the name: 2 reads "full_name", 3 reads "name", and
    // another type is refused before the remaining fields are checked.
    QString nameField;
    if (type == QLatin1String("2"))
        nameField = QStringLiteral("full_name");
    else if (type == QLatin1String("3"))
        nameField = QStringLiteral("name");
    else
        return Answer::refusal(3, QStringLiteral("Неизвестный тип пользователя: ") + type);
    const QString name = r.param(nameField).trimmed();
    const int at = email.indexOf(QLatin1Char('@'));
    if (at <= 0 || email.indexOf(QLatin1Char('.'), at) < 0)
        return Answer::refusal(4, QStringLiteral("Неверный адрес электронной почты"));
    if (password.isEmpty() || name.isEmpty())
        return Answer::refusal(5, QStringLiteral("Заполните все обязательные поля"));

    // Copies made inside the lock and used after it, because Mail() takes FLock itself.
    RegistrationLetter letter;
    QString code;
    {
        // The search for the address and the insertion share one lock, so two requests with the
        // same address cannot both pass.
        std::lock_guard g(FLock);
        for (const User& u : FUsers)
            if (u.email.compare(email, Qt::CaseInsensitive) == 0)
                return Answer::refusal(6, QStringLiteral("Пользователь с таким адресом электронной почты уже "
                                                         "зарегистрирован"));
        User user;
        user.email = email;
        user.password = password;
        user.name = name;
        user.idOwner = r.param(QStringLiteral("id_owner"));
        user.letter.email = email;
        user.letter.uid = QString::number(FNextUid++);
        user.letter.certificateNumber = RandomText("0123456789", 10);
        // The alphabet has no I, O, 0 or 1, characters that are easily mistaken for one another.
        user.letter.controlCode = RandomText("ABCDEFGHJKLMNPQRSTUVWXYZ23456789", 8);
        letter = user.letter;
        // Counted before the insertion, so the first user gets 1. Users registered by a sale count
        // too.
        code = QString::number(FUsers.size() + 1);
        FUsers.insert(user.letter.uid, user);
    }
    Mail(letter);
    return Success(QStringLiteral("Заявка принята. Письмо с данными для подтверждения регистрации отправлено на ")
                   + email)
        .value(QStringLiteral("code"), code);
}

Answer Desk::SellAndReg(const RecordedRequest& r)
{
    const QString email = r.param(QStringLiteral("email")).trimmed();
    // The outer trimmed() drops the joining space when one part is missing, so a surname or a
    // first name alone is enough, and two empty ones give an empty name that is refused below.
    const QString name = (r.param(QStringLiteral("surname")).trimmed() + u' ' + r.param(QStringLiteral("firstname")).trimmed())
                             .trimmed();
    if (r.param(QStringLiteral("card_number")).trimmed().isEmpty() || r.param(QStringLiteral("user_phone")).trimmed().isEmpty()
        || r.param(QStringLiteral("secret_word")).isEmpty() || name.isEmpty())
        return Answer::refusal(5, QStringLiteral("Заполните все обязательные поля"));
    QString uid, code;
    {
        std::lock_guard g(FLock);
        // The address is optional in a sale, so the comparison applies only when one was given.
        for (const User& u : FUsers)
            if (!email.isEmpty() && u.email.compare(email, Qt::CaseInsensitive) == 0)
                return Answer::refusal(6, QStringLiteral("Пользователь с таким адресом электронной почты уже "
                                                         "зарегистрирован"));
        User user;
        // Without an address the phone number serves as the login, while the letter's address
        // stays empty.
        user.email = email.isEmpty() ? r.param(QStringLiteral("user_phone")).trimmed() : email;
        user.password = r.param(QStringLiteral("user_password"));
        user.name = name;
        user.bySale = true;
        user.letter.email = email;
        user.letter.uid = uid = QString::number(FNextUid++);
        // No control code is set and no letter is sent here; such a user completes the
        // registration through the bySale branch of End().
        user.letter.certificateNumber = RandomText("0123456789", 10);
        // Given in the answer only; it is not stored with the user.
        code = RandomText("0123456789", 6);
        FUsers.insert(uid, user);
    }
    return Success(QStringLiteral("Пользователь зарегистрирован, карта ") + r.param(QStringLiteral("card_number")).trimmed()
                   + QStringLiteral(" продана"))
        .value(QStringLiteral("uid"), uid)
        .value(QStringLiteral("code"), code);
}

Answer Desk::IssueKey(User& user, const QString& resultText)
{
    const QString uid = user.letter.uid;
    // The certificate and key are written as files into this folder, which is removed on return,
    // so both are read into memory below.
    QTemporaryDir dir;
    QString err;
    if (!dir.isValid() || !FCerts.issueClientCertificate(dir.path(), QStringLiteral("user"), uid, &err))
        return Answer::refusal(50, QStringLiteral("Не удалось выпустить сертификат: ") + err);
    const QByteArray certPem = ReadFile(dir.filePath(QStringLiteral("user.crt")));
    const QByteArray keyPem = ReadFile(dir.filePath(QStringLiteral("user.key")));
    const QByteArray pfx = Pkcs12(certPem, keyPem, uid);
    if (certPem.isEmpty() || keyPem.isEmpty() || pfx.isEmpty())
        return Answer::refusal(50, QStringLiteral("Не удалось выпустить сертификат"));

    // The user is changed only once the certificate is ready, so a failed issue leaves the former
    // key and its number in force.
    ++user.keyNumber;
    user.keyValue = RandomText("0123456789abcdef", 24);
    // ID, key number and name lines, then the key value; the name is stored as it is.
    const QByteArray head = uid.toLatin1() + '\n' + QByteArray::number(user.keyNumber) + '\n';
    const QByteArray name = To1251(user.name);
    // The name is not scrambled but still moves the cycle on, and it counts in 1251 bytes, not in
    // UTF-8. With ID 1001 and key number 1 the head takes 7 bytes; after a name of 5 bytes the
    // last piece starts at 12, and 12 % 4 = 0 begins the offsets anew.
    const QByteArray keyText =
        Scramble(head, 0) + name + Scramble('\n' + user.keyValue.toLatin1(), head.size() + name.size());

    // The PEM files are encoded whole, with their header lines, so the client finds PEM text after
    // decoding. The key text is sent as one unbroken line.
    return Success(resultText)
        .value(QStringLiteral("crt"), Wrapped(certPem))
        .value(QStringLiteral("key"), Wrapped(keyPem))
        .value(QStringLiteral("pfx"), Wrapped(pfx))
        .value(QStringLiteral("dekey"), QString::fromLatin1(keyText.toBase64()))
        .value(QStringLiteral("num_crt"), user.letter.certificateNumber);
}

Answer Desk::End(const RecordedRequest& r)
{
    if (r.path != RegPath)
        return WrongScript(r);
    const QString uid = r.param(QStringLiteral("uid")).trimmed();
    const QString num = r.param(QStringLiteral("num")).trimmed();
    const QString code = r.param(QStringLiteral("control_code")).trimmed();
    QString login, password;
    Answer answer;
    {
        std::lock_guard g(FLock);
        auto it = FUsers.find(uid);
        // The short way applies only when both numbers are left out. A user from a sale who sends
        // either one is checked like the others.
        const bool bySale = it != FUsers.end() && it->bySale && num.isEmpty() && code.isEmpty();
        // The order matters: for an unknown ID bySale is false and the comparison with end()
        // settles the result before the iterator is dereferenced.
        if (!bySale && (it == FUsers.end() || it->letter.certificateNumber != num || it->letter.controlCode != code))
            return Answer::refusal(7, QStringLiteral("Неверный номер сертификата, контрольный код или ID"));
        if (it->completed)
            return Answer::refusal(8, QStringLiteral("Регистрация уже завершена"));
        answer = IssueKey(*it, QStringLiteral("Регистрация завершена. Ваш логин: ") + it->email);
        if (answer.result != 0)
            return answer;
        // Set after the key was issued, so that a failed attempt can be repeated.
        it->completed = true;
        login = it->email;
        password = it->password;
    }
    // Works on the copies, with FLock already released, so the desk stays usable while the server
    // adds the login.
    FServer.addUser(login, password);
    return answer;
}

Answer Desk::SendInformation(const RecordedRequest& r)
{
    if (r.path != RegPath)
        return WrongScript(r);
    RegistrationLetter letter;
    {
        std::lock_guard g(FLock);
        auto it = FUsers.constFind(r.param(QStringLiteral("uid")).trimmed());
        if (it == FUsers.constEnd())
            return Answer::refusal(9, QStringLiteral("Пользователь с таким ID не найден"));
        // The stored numbers are sent again and not renewed, so an earlier letter remains valid.
        letter = it->letter;
    }
    Mail(letter);
    return Success(
        QStringLiteral("Данные для генерации ключа отправлены на адрес электронной почты, указанный при регистрации"));
}

Answer Desk::KeyGeneration(const RecordedRequest& r)
{
    if (r.path != KeyGenerationPath)
        return WrongScript(r);
    const QString uid = DecodedOnceMore(r.param(QStringLiteral("id")));
    const QString num = DecodedOnceMore(r.param(QStringLiteral("num")));
    const QString code = DecodedOnceMore(r.param(QStringLiteral("control_code")));
    // Held to the end, because IssueKey() changes the user in place and another request's
    // insertion could move the entry.
    std::lock_guard g(FLock);
    auto it = FUsers.find(uid);
    if (it == FUsers.end() || it->letter.certificateNumber != num || it->letter.controlCode != code)
        return Answer::refusal(7, QStringLiteral("Неверный номер сертификата, контрольный код или ID"));
    // Can be repeated with the same numbers; each success replaces the key value and raises the
    // key number.
    return IssueKey(*it, QStringLiteral("Ключ сгенерирован. Прежний ключ больше не действует."));
}

} // namespace

// Independent of the desk: these keys are not recorded, so isIssuedKey() does not know them. The
// handler keeps a plain pointer, so the certificates must outlive it.
void installPersonKeys(Server& server, TestCertificates& certs)
{
    TestCertificates* issuer = &certs;
    server.onCommand(QStringLiteral("get_advuser_key"), [issuer](const RecordedRequest& r) {
        const QString person = r.param(QStringLiteral("code_user"));
        bool number = false;
        // Called only for its success flag; a code that is not a whole number is refused.
        person.toLongLong(&number);
        if (!number)
            return Answer::refusal(12, QStringLiteral("Персона не найдена"));
        // The prefix keeps these IDs apart from the desk's numeric ones: code 17 becomes
        // "person-17".
        const QString id = QStringLiteral("person-") + person;
        QTemporaryDir dir;
        QString err;
        if (!dir.isValid() || !issuer->issueClientCertificate(dir.path(), QStringLiteral("person"), id, &err))
            return Answer::refusal(50, QStringLiteral("Не удалось выпустить сертификат: ") + err);
        const QByteArray certPem = ReadFile(dir.filePath(QStringLiteral("person.crt")));
        const QByteArray keyPem = ReadFile(dir.filePath(QStringLiteral("person.key")));
        const QByteArray pfx = Pkcs12(certPem, keyPem, id);
        if (certPem.isEmpty() || keyPem.isEmpty() || pfx.isEmpty())
            return Answer::refusal(50, QStringLiteral("Не удалось выпустить сертификат"));
        // The same layout as in IssueKey(), with the key number fixed at 1. A change to the key
        // text has to be made in both places.
        const QByteArray head = id.toLatin1() + "\n1\n";
        const QByteArray name = To1251(QStringLiteral("Персона ") + person);
        const QByteArray keyText = Scramble(head, 0) + name
                                   + Scramble("\n" + RandomText("0123456789abcdef", 24).toLatin1(),
                                              head.size() + name.size());
        return Success(QStringLiteral("Ключ персоны выпущен."))
            .value(QStringLiteral("crt"), Wrapped(certPem))
            .value(QStringLiteral("key"), Wrapped(keyPem))
            .value(QStringLiteral("pfx"), Wrapped(pfx))
            .value(QStringLiteral("dekey"), QString::fromLatin1(keyText.toBase64()));
    });
}

// Each handler shares ownership of the desk, so it lives on with them even if the caller drops the
// returned pointer.
RegistrationDeskPtr installRegistration(Server& server, TestCertificates& certs, RegistrationOptions options)
{
    auto desk = std::make_shared<Desk>(server, certs, std::move(options));
    server.onCommand(QStringLiteral("reg"), [desk](const RecordedRequest& r) { return desk->Reg(r); });
    server.onCommand(QStringLiteral("end"), [desk](const RecordedRequest& r) { return desk->End(r); });
    server.onCommand(QStringLiteral("sell_ulvenor_card_and_reg"),
                     [desk](const RecordedRequest& r) { return desk->SellAndReg(r); });
    server.onCommand(QStringLiteral("sending_information_to_generate"),
                     [desk](const RecordedRequest& r) { return desk->SendInformation(r); });
    server.onCommand(QStringLiteral("key_generation"),
                     [desk](const RecordedRequest& r) { return desk->KeyGeneration(r); });
    return desk;
}

} // namespace standin

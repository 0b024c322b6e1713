/*
 * Exercises two ways of signing a file and the settings lookup that picks between them. The
 * keyed-hash signer is compared with MD5 digests computed here through Qt, so a change in the
 * hashed text, the key or the encoding shows up. The signer that starts an outside tool gets a
 * shell script in the tool's place, which notes its arguments and working folder and ends with a
 * chosen exit code; the tests then compare the command line and the reason text. Both fixtures
 * work in a temporary folder made new for each test.
 */
#include "core/local/FileSignature.h"

#include "core/local/ConfigKRV.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/support/FileHelpers.h"

#include <gtest/gtest.h>

namespace FileSignature_test {

namespace {

// Leaves the two noise arguments at their defaults, which is why the digests expected below are
// built from SimpleHashDefaultPrefix() and SimpleHashDefaultSuffix(). Tests that need other noise
// call the constructor themselves.
TDigitalSignatureHashFunction HashSigner(const QString& keyFile,
                                         TDigitalSignatureEncodeType type = TDigitalSignatureEncodeType::dsetPEM)
{
    return TDigitalSignatureHashFunction(keyFile, QString(), &Md5Digest, type);
}

class HashSignerTest : public ::testing::Test
{
protected:
    // The signature path is only named here, not created, so a test can tell a missing signature
    // file from a wrong one.
    void SetUp() override
    {
        key = dir.filePath("key.simplehash");
        data = dir.filePath("registry.txt");
        sig = dir.filePath("registry.txt.sig");
        WriteAll(key, "the shared key");
        WriteAll(data, "registry line 1\r\nline 2\r\n");
    }
    // Removed with its content when the fixture object is destroyed, so no key or signature passes
    // from one test to the next.
    QTemporaryDir dir;
    QString key, data, sig;
};

} // namespace

TEST_F(HashSignerTest, SignatureIsUpperHexMd5OverNoiseTextAndKey)
{
    auto signer = HashSigner(key);
    QString reason;
    ASSERT_TRUE(signer.SignFile(data, sig, reason)) << reason.toStdString();
    // Prefix, file content, key and suffix are joined without separators. The 16 digest bytes
    // become 32 hex digits; toHex() gives lower case, hence toUpper().
    const QByteArray expected = QCryptographicHash::hash(SimpleHashDefaultPrefix() + ReadAll(data) + "the shared key"
                                                             + SimpleHashDefaultSuffix(),
                                                         QCryptographicHash::Md5)
                                    .toHex()
                                    .toUpper();
    EXPECT_EQ(ReadAll(sig), expected);
    EXPECT_EQ(expected.size(), 32);
    // A second signer built from the same key file must give the same text, so nothing random or
    // time-based may enter the signature.
    ASSERT_TRUE(HashSigner(key).SignFile(data, sig, reason));
    EXPECT_EQ(ReadAll(sig), expected);  // always the same
    EXPECT_TRUE(signer.VerifyFile(data, sig, reason)) << reason.toStdString();
}

TEST_F(HashSignerTest, VerifyIgnoresCaseButNothingElse)
{
    auto signer = HashSigner(key);
    QString reason;
    ASSERT_TRUE(signer.SignFile(data, sig, reason));
    const QByteArray good = ReadAll(sig);

    WriteAll(sig, good.toLower());
    EXPECT_TRUE(signer.VerifyFile(data, sig, reason));
    QByteArray otherDigit = good;
    // Picks a digit that surely differs from the last one: '0' becomes '1', anything else becomes
    // '0'. The length stays 32, so only the comparison of the digits can reject it.
    otherDigit[31] = good[31] == '0' ? '1' : '0';
    // One character too many (33), one too few (31), none at all, and the right length with a
    // wrong digit. All four give the same reason, so a caller can't tell a damaged signature file
    // from a foreign one by the text.
    for (const QByteArray& bad : {good + "\n", good.left(31), QByteArray(), otherDigit}) {
        WriteAll(sig, bad);
        EXPECT_FALSE(signer.VerifyFile(data, sig, reason));
        EXPECT_EQ(reason, "Sign not valid");
    }
    // The good signature goes back first, so that the changed data is the only cause left for the
    // failure.
    WriteAll(sig, good);
    WriteAll(data, "registry line 1\r\nline 3\r\n");
    EXPECT_FALSE(signer.VerifyFile(data, sig, reason));
    EXPECT_EQ(reason, "Sign not valid");
}

TEST_F(HashSignerTest, TheKeyFileIsReadOnceForTheSignersLife)
{
    auto signer = HashSigner(key);
    QString reason;
    ASSERT_TRUE(signer.SignFile(data, sig, reason));
    const QByteArray first = ReadAll(sig);
    // The signer has already signed once and must go on with the key it holds; only a signer built
    // after this line sees the new content.
    WriteAll(key, "another key");
    ASSERT_TRUE(signer.SignFile(data, sig, reason));
    EXPECT_EQ(ReadAll(sig), first);
    ASSERT_TRUE(HashSigner(key).SignFile(data, sig, reason));
    EXPECT_NE(ReadAll(sig), first);
}

TEST_F(HashSignerTest, FailuresGiveTheirReasons)
{
    QString reason;
    // Construction accepts an empty or missing key file name; the failure comes out of SignFile,
    // through its return value and the reason.
    auto noKeyName = HashSigner("");
    EXPECT_FALSE(noKeyName.SignFile(data, sig, reason));
    EXPECT_EQ(reason, "Empty private key file name");

    auto missingKey = HashSigner(dir.filePath("none.key"));
    EXPECT_FALSE(missingKey.SignFile(data, sig, reason));
    EXPECT_EQ(reason, "File not found: " + dir.filePath("none.key"));

    auto signer = HashSigner(key);
    EXPECT_FALSE(signer.SignFile(dir.filePath("none.txt"), sig, reason));
    EXPECT_EQ(reason, "File not exist: " + dir.filePath("none.txt"));
    // Holds because no call in this test has signed successfully so far. The VerifyFile check that
    // follows needs the signature file to be absent too.
    EXPECT_FALSE(QFile::exists(sig));
    EXPECT_FALSE(signer.VerifyFile(data, sig, reason));
    EXPECT_EQ(reason, "File not exist: " + sig);
    // The folder is missing, so the output can't be written. Only a non-empty reason is required
    // here, not a fixed text.
    EXPECT_FALSE(signer.SignFile(data, dir.filePath("no/such/folder.sig"), reason));
    EXPECT_FALSE(reason.isEmpty());

    auto noEncoding = HashSigner(key, TDigitalSignatureEncodeType::none);
    EXPECT_FALSE(noEncoding.SignFile(data, sig, reason));
    EXPECT_EQ(reason, "Wrong sign encode format");

    // An empty prefix is refused at signing time, and the reason must name the setting concerned.
    TDigitalSignatureHashFunction badNoise(key, QString(), &Md5Digest, TDigitalSignatureEncodeType::dsetPEM,
                                           QByteArray(), SimpleHashDefaultSuffix());
    EXPECT_FALSE(badNoise.SignFile(data, sig, reason));
    EXPECT_TRUE(reason.contains("hash_prefix"));
}

TEST_F(HashSignerTest, BuffersAndRawDigests)
{
    auto pem = HashSigner(key);
    auto der = HashSigner(key, TDigitalSignatureEncodeType::dsetDER);
    QString reason;
    QByteArray sPem, sDer;
    // The buffer calls take the key as an argument: "k" is hashed here, not the content of the key
    // file given to the constructor.
    ASSERT_TRUE(pem.SignBuffer("text", "k", reason, sPem));
    ASSERT_TRUE(der.SignBuffer("text", "k", reason, sDer));
    EXPECT_EQ(sDer.size(), 16);
    // Both encodings carry one digest: 16 raw bytes for dsetDER, the same bytes as 32 hex digits
    // for dsetPEM.
    EXPECT_EQ(sDer.toHex().toUpper(), sPem);
    EXPECT_TRUE(pem.VerifyBuffer("text", sPem.toLower(), reason, "k"));
    EXPECT_FALSE(pem.VerifyBuffer("text", sPem, reason, "other key"));
    EXPECT_TRUE(der.VerifyBuffer("text", sDer, reason, "k"));
    QByteArray flipped = sDer;
    // 0x20 is the bit in which upper and lower case ASCII letters differ ('A' is 0x41, 'a' is
    // 0x61). Ignoring case is right for hex text, but a raw digest must match in every bit.
    flipped[0] = char(flipped[0] ^ 0x20);
    EXPECT_FALSE(der.VerifyBuffer("text", flipped, reason, "k"));

    // A site's own noise gives other signatures.
    TDigitalSignatureHashFunction own(key, QString(), &Md5Digest, TDigitalSignatureEncodeType::dsetPEM,
                                      "1234567", "7654321");
    QByteArray sOwn;
    ASSERT_TRUE(own.SignBuffer("text", "k", reason, sOwn));
    EXPECT_NE(sOwn, sPem);
    // Spells out the joined input: "1234567" + "text" + "k" + "7654321".
    EXPECT_EQ(sOwn, QCryptographicHash::hash("1234567textk7654321", QCryptographicHash::Md5).toHex().toUpper());
}

// ---- the outside signing tool ----------------------------------------------------------

namespace {

// Records its arguments and folder, writes "SIGNED" to --out= and exits with the code in
// the file "code"; with "late" it writes the signature and then outlives the wait.
const char FakeTool[] = R"sh(#!/bin/sh
here=$(cd "$(dirname "$0")" && pwd)
pwd > "$here/cwd.txt"
: > "$here/args.txt"
for a in "$@"; do printf '%s\n' "$a" >> "$here/args.txt"; done
for a in "$@"; do case "$a" in --out=*) printf 'SIGNED' > "${a#--out=}";; esac; done
if [ -f "$here/late" ]; then exec sleep 30; fi
exit $(cat "$here/code" 2>/dev/null || echo 0)
)sh";

class MessageProTest : public ::testing::Test
{
protected:
    // root ends with a slash because the tests build paths, and the arguments they expect, by
    // plain joining. The script needs the owner's execute permission to be started; its first line
    // names the shell, so the .exe ending doesn't matter.
    void SetUp() override
    {
        root = dir.path() + "/";
        tool = root + "bin/mespro.exe";
        for (const char* sub : {"bin", "pse", "keys", "ca", "crl", "cert"})
            ASSERT_TRUE(QDir().mkpath(root + sub));
        WriteAll(tool, FakeTool);
        QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        WriteAll(root + "cert/cert1.pem", "own");
        WriteAll(root + "partner.pem", "partner");
        WriteAll(root + "file.txt", "registry");
    }
    // The default password contains a space, which shows that it reaches the tool as one argument
    // and isn't split.
    TDigitalSignatureMessagePro Signer(const QString& password = "pse secret") const
    {
        return TDigitalSignatureMessagePro(tool, password, root + "partner.pem", TDigitalSignatureEncodeType::dsetPEM,
                                           root + "cert/cert1.pem", root + "crl", root + "ca", root + "keys",
                                           root + "pse");
    }
    // Gives the arguments of the latest run, since the script empties args.txt at each start.
    // SkipEmptyParts drops the piece after the last line break; an empty argument would vanish
    // with it, so this can't prove that none was passed.
    QStringList Args() const { return QString::fromUtf8(ReadAll(root + "bin/args.txt")).split('\n', Qt::SkipEmptyParts); }
    // The code stays in force for later runs until it is overwritten. Without the file the script
    // ends with 0.
    void ExitWith(int code) { WriteAll(root + "bin/code", QByteArray::number(code)); }

    QTemporaryDir dir;
    QString root, tool;
};

} // namespace

TEST_F(MessageProTest, SignPassesTheArgumentsInTheToolsOrder)
{
    auto signer = Signer();
    QString reason;
    ASSERT_TRUE(signer.SignFile(root + "file.txt", root + "file.sig", reason)) << reason.toStdString();
    EXPECT_EQ(Args(), QStringList({"--sign", "--nvcert", "--logfile=Log.txt", "--in=" + root + "file.txt",
                                   "--out=" + root + "file.sig", "--key", root + "keys", "--pse-passwd=pse secret",
                                   "--scert=" + root + "cert/cert1.pem", "--pse=" + root + "pse",
                                   "--ca=" + root + "ca", "--crl=" + root + "crl", "--log=10", "--detached"}));
    // The shell may print its folder with links resolved, so the expected path is resolved as
    // well; trimmed() removes the line break that pwd adds.
    EXPECT_EQ(QString::fromUtf8(ReadAll(root + "bin/cwd.txt")).trimmed(), QDir(root + "bin").canonicalPath());
    EXPECT_EQ(ReadAll(root + "file.sig"), "SIGNED");

    // With an empty password the option is left out altogether, not passed with an empty value: 14
    // arguments become 13.
    auto noPassword = Signer("");
    ASSERT_TRUE(noPassword.SignFile(root + "file.txt", root + "file.sig", reason));
    EXPECT_FALSE(Args().join(' ').contains("--pse-passwd"));
    EXPECT_EQ(Args().size(), 13);
}

TEST_F(MessageProTest, VerifyPassesThePartnersCertificate)
{
    WriteAll(root + "file.sig", "SIGNED");
    auto signer = Signer();
    QString reason;
    ASSERT_TRUE(signer.VerifyFile(root + "file.txt", root + "file.sig", reason)) << reason.toStdString();
    // Here --in carries the signature and --detached-in the data, while for signing --in is the
    // data. The certificate is the partner's instead of the own one, and no key folder, store or
    // password is passed.
    EXPECT_EQ(Args(), QStringList({"-v", "--logfile=client.log", "--detached-in=" + root + "file.txt",
                                   "--in=" + root + "file.sig", "--scert=" + root + "partner.pem",
                                   "--ca=" + root + "ca", "--crl=" + root + "crl", "--log=10", "--nvcert"}));
}

TEST_F(MessageProTest, ChecksComeInOrderBeforeTheToolRuns)
{
    // Each step removes one more thing; the reason names the first one missing.
    struct Step { const char* remove; const char* reason; };
    // Removed things stay missing, so each new reason must come from a check that runs before the
    // earlier ones. The signer therefore checks in the reverse of this list: input file, tool,
    // certificate, CA, CRL, key folder, PSE. With both "pse" and "keys" gone, for example, the key
    // folder is reported.
    const Step steps[] = {
        {"pse", "Файловая система: не найден PSE"},
        {"keys", "Файловая система: не найдена директория с приватным ключом"},
        {"crl", "Файловая система: не найдена директория с CRL, укажите путь к директории в настройках."},
        {"ca", "Файловая система: не найдена директория с CA, укажите путь к директории в настройках."},
        {"cert/cert1.pem", "Файловая система: не найден файл сертификата, укажите путь к сертификату в настройках."},
        {"bin/mespro.exe", "Файловая система: не найден файл MessagePro, укажите путь к файлу в настройках."},
        {"file.txt", "Файловая система: не найден входной файл, укажите путь к файлу в настройках."},
    };
    for (const Step& s : steps) {
        const QString path = root + s.remove;
        ASSERT_TRUE(QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path)) << s.remove;
        auto signer = Signer();
        QString reason;
        EXPECT_FALSE(signer.SignFile(root + "file.txt", root + "file.sig", reason)) << s.remove;
        EXPECT_EQ(reason, QString::fromUtf8(s.reason)) << s.remove;
    }
    // The bin folder itself is still there, so the script would have left this file had it run in
    // any step.
    EXPECT_FALSE(QFile::exists(root + "bin/args.txt"));  // never started
}

TEST_F(MessageProTest, VerifyNeedsNoKeyFolderOrStore)
{
    // Only signing uses the private key, so a machine that just verifies must work without these
    // two folders.
    QDir(root + "pse").removeRecursively();
    QDir(root + "keys").removeRecursively();
    WriteAll(root + "file.sig", "SIGNED");
    auto signer = Signer();
    QString reason;
    EXPECT_TRUE(signer.VerifyFile(root + "file.txt", root + "file.sig", reason)) << reason.toStdString();
}

TEST_F(MessageProTest, ExitCodesBecomeTheirTexts)
{
    struct Case { int code; const char* text; };
    // Includes two codes that share one text (52 and 53) and two that fall back to the
    // unknown-error text (31 and 255).
    const Case cases[] = {
        {1, "выполнение программы прервано"},
        {22, "подписи не обнаружены"},
        {31, "неизвестная ошибка"},
        {52, "ошибка при разборе файла конфигурации"},
        {53, "ошибка при разборе файла конфигурации"},
        {57, "не верный пароль к ключевому контейнеру"},
        {254, "внутренняя ошибка программы"},
        {255, "неизвестная ошибка"},
    };
    for (const Case& c : cases) {
        ExitWith(c.code);
        auto signer = Signer();
        QString reason;
        // The data file stands in as its own signature: it only has to exist, because the script
        // never reads it and the exit code alone decides.
        EXPECT_FALSE(signer.VerifyFile(root + "file.txt", root + "file.txt", reason)) << c.code;
        EXPECT_EQ(reason, "Система криптографии: " + QString::fromUtf8(c.text)) << c.code;
    }
    // A process exit status on this platform holds 0 to 255, so 259 can't come from the script and
    // the function is called directly.
    EXPECT_EQ(MessageProErrortoText(259), "Система криптографии: неизвестная ошибка");
    EXPECT_EQ(MessageProErrortoText(13), "Система криптографии: ошибка при чтении входных данных");
}

TEST_F(MessageProTest, AToolThatOutlivesTheWaitIsEndedAndItsSignatureRemoved)
{
    // Only the presence of this file counts. The script first writes the signature and then
    // becomes a 30-second sleep through exec, so ending the process leaves no child behind. The
    // signer's wait must be shorter than that, or the tool would end with 0 and the signing would
    // count as done.
    WriteAll(root + "bin/late", "");
    auto signer = Signer();
    QString reason;
    EXPECT_FALSE(signer.SignFile(root + "file.txt", root + "file.sig", reason));
    EXPECT_EQ(reason, "Система криптографии: неизвестная ошибка");
    EXPECT_FALSE(QFile::exists(root + "file.sig"));
}

TEST_F(MessageProTest, AToolThatCannotStartSaysSo)
{
    // The file still exists, so the checks before the start pass and the start itself fails. The
    // error code after the fixed text is left open.
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner);
    auto signer = Signer();
    QString reason;
    EXPECT_FALSE(signer.SignFile(root + "file.txt", root + "file.sig", reason));
    EXPECT_TRUE(reason.startsWith("Ошибка: невозможно создать процесс. Код ошибки: ")) << reason.toStdString();

    QByteArray sign;
    // The tool works on files only; both buffer calls fail with a fixed reason.
    EXPECT_FALSE(signer.SignBuffer("a", "b", reason, sign));
    EXPECT_EQ(reason, "Not implemented");
    EXPECT_FALSE(signer.VerifyBuffer("a", "b", reason, "c"));
    EXPECT_EQ(reason, "Not implemented");
}

TEST_F(MessageProTest, TypicalContainerLayout)
{
    auto signer = Signer();
    // Called before the folders exist: it sets the paths, and their existence matters only once
    // SignFile runs. The box folder itself becomes the store, with its parts below it.
    signer.BuildTypicalContainer(root + "box");
    for (const char* sub : {"box/cert", "box/keys", "box/ca", "box/crl"})
        ASSERT_TRUE(QDir().mkpath(root + sub));
    WriteAll(root + "box/cert/cert1.pem", "own");
    QString reason;
    ASSERT_TRUE(signer.SignFile(root + "file.txt", root + "file.sig", reason)) << reason.toStdString();
    const QStringList args = Args();
    EXPECT_TRUE(args.contains("--scert=" + root + "box/cert/cert1.pem"));
    EXPECT_TRUE(args.contains("--pse=" + root + "box"));
    EXPECT_TRUE(args.contains(root + "box/keys"));
    EXPECT_TRUE(args.contains("--ca=" + root + "box/ca"));
}

TEST(FileSignature, TheSettingsChooseTheSigner)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    TConfigKRV config(folder);
    // A new configuration, with no type set, must give the keyed-hash signer. The cast also yields
    // null when no signer is returned, so one check covers both; the returned owner lives until
    // the end of the statement.
    EXPECT_TRUE(dynamic_cast<TDigitalSignatureHashFunction*>(CreateDigitalSignature(*config.Sign).get()));
    config.Sign->SetSignType("simplehash");
    EXPECT_TRUE(dynamic_cast<TDigitalSignatureHashFunction*>(CreateDigitalSignature(*config.Sign).get()));
    config.Sign->SetSignType("SignalCom");
    EXPECT_TRUE(dynamic_cast<TDigitalSignatureMessagePro*>(CreateDigitalSignature(*config.Sign).get()));
    // An unknown type gives no signer at all, so callers have to test for null.
    config.Sign->SetSignType("Other");
    EXPECT_EQ(CreateDigitalSignature(*config.Sign), nullptr);

    // The keyed-hash signer uses the [Sign] key file.
    {
        // The inner block closes the file, which puts the key on disk before the signer reads it.
        QFile key(folder + "key.simplehash");
        ASSERT_TRUE(key.open(QIODevice::WriteOnly));
        key.write("k");
    }
    config.Sign->SetSignType("SimpleHash");
    config.Sign->SetParamKey(folder + "key.simplehash");
    const auto signer = CreateDigitalSignature(*config.Sign);
    QString reason;
    // The test doesn't write Options.ini itself; it relies on the configuration having put it in
    // its folder by now.
    ASSERT_TRUE(signer->SignFile(folder + "Options.ini", folder + "o.sig", reason)) << reason.toStdString();
    EXPECT_TRUE(signer->VerifyFile(folder + "Options.ini", folder + "o.sig", reason));
}

} // namespace FileSignature_test

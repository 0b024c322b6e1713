/*
 * Runs key objects made by CreateUserKey against real files in a temporary folder. A test writes a
 * key record to disk through the testkey helpers, opens it, then checks the getters, the
 * certificate and key files that appear, their permission bits, and the text left in reason. The
 * fixture shares one environment between the keys of a test, and its callback records the user
 * folder a key reports. Most of the checks on repeated or failed opens work by deleting a written
 * file, or clearing that record, and seeing whether it comes back.
 */
#include "core/local/UserKey.h"

#include "core/ThreadLog.h"
#include "tests/support/keyfile/KeyFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "tests/support/FileHelpers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace UserKey_test {

namespace {

unsigned Mode(const QString& path)
{
    // A failed stat gives 0, which matches none of the expected modes, so a missing file fails the
    // comparison instead of passing unnoticed. The mask drops the file type bits: a regular file
    // with st_mode 0100600 yields 0600.
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

class UserKeyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The trailing slash matters, because expected paths are built by plain concatenation, as
        // in data + "users_cms".
        data = dir.filePath("data/");
        ASSERT_TRUE(QDir().mkpath(data));
        env.DataFolder = data;
        // Remembers the last folder reported. An empty pathUser therefore stands for "no folder
        // reported", which several tests rely on.
        env.OnPathUser = [this](const QString& path) { pathUser = path; };
    }

    // Settings a test changes in env, such as Log, must be in place before this call.
    IUserKeyPtr Key() const { return CreateUserKey(env); }
    QString Write(const QString& name, const testkey::KeyFields& fields, qsizetype padding = 0)
    {
        const QString path = dir.filePath(name);
        // EXPECT is used because the ASSERT macros return without a value and so do not compile in
        // a function that returns a QString.
        EXPECT_TRUE(testkey::WriteKeyFile(path, fields, padding));
        return path;
    }

    // Deletes the folder with everything in it when the fixture is destroyed, so no test sees
    // another's files.
    QTemporaryDir dir;
    QString data;
    QString pathUser;
    TUserKeyEnvironment env;
};

} // namespace

TEST_F(UserKeyTest, OpenReadsTheIdentityAndWritesCertificateAndKeyForTheOwnerOnly)
{
    testkey::KeyFields fields;
    fields.userName = "Петров\nПётр";  // the name may span lines
    const QString file = Write("user.dat", fields);
    const IUserKeyPtr key = Key();
    QString reason;
    ASSERT_TRUE(key->Open(file, reason)) << reason.toStdString();
    EXPECT_TRUE(reason.isEmpty());
    EXPECT_EQ(key->GetID(), "100200");
    EXPECT_EQ(key->GetNumberKey(), "7");
    EXPECT_EQ(key->GetUserName(), "Петров\nПётр");
    EXPECT_EQ(key->GetpKey(), "p-key-value");

    const QString folder = data + "users_cms/100200/";
    // The callback gets the folder with its closing slash, ready for a file name to be appended.
    EXPECT_EQ(pathUser, folder);
    EXPECT_EQ(key->GetCrtFile(), folder + "global.crt");
    EXPECT_EQ(key->GetKeyFile(), folder + "global.key");
    EXPECT_EQ(key->GetRootFile(), data + "ca.crt");
    EXPECT_EQ(ReadAll(key->GetCrtFile()), fields.certificate);
    EXPECT_EQ(ReadAll(key->GetKeyFile()), fields.privateKey);
    // 0600 lets the owner read and write. The folders need 0700, since a directory cannot be
    // entered without its execute bit.
    EXPECT_EQ(Mode(key->GetKeyFile()), 0600);
    EXPECT_EQ(Mode(data + "users_cms"), 0700);
    EXPECT_EQ(Mode(folder), 0700);
    EXPECT_EQ(key->GetDEKEY(key->GetParamsFileKey()), testkey::KeyText("100200", "7", fields.userName, "p-key-value"));
}

TEST_F(UserKeyTest, AccessIsGrantedBelowOneAndOtherwiseOnlyByTheLogin)
{
    const IUserKeyPtr key = Key();
    // Commands below 1 are open to a key that has not been opened at all, while a positive one is
    // refused until it is listed.
    EXPECT_TRUE(key->HasAccess(0));
    EXPECT_TRUE(key->HasAccess(-1));
    EXPECT_FALSE(key->HasAccess(89021));
    QString reason;
    ASSERT_TRUE(key->Open(Write("k.dat", {}), reason));
    // Opening a file leaves -1 as the sole entry, which grants no positive command. The usable
    // list comes from SetAccessComands.
    EXPECT_EQ(key->GetAccessComands(), QList<int32_t>({-1}));
    EXPECT_FALSE(key->HasAccess(89021));
    key->SetAccessComands({12, 89021});
    EXPECT_TRUE(key->HasAccess(89021));
    EXPECT_FALSE(key->HasAccess(13));

    key->SetPassports({"AB", "cd"});
    // Appending to the returned list changes the key itself, as the look-up of "x1" below shows.
    key->GetPassportsCode() << "X1";
    EXPECT_TRUE(key->isUserPassport("ab"));
    EXPECT_TRUE(key->isUserPassport("CD"));
    // Letter case is ignored but the whole passport must match: "A" is just the start of "AB".
    EXPECT_FALSE(key->isUserPassport("A"));
    EXPECT_TRUE(key->isUserPassportCode("x1"));
}

TEST_F(UserKeyTest, OnlyTheRecordIsReadWhateverThePadding)
{
    QString reason;
    const IUserKeyPtr plain = Key();
    ASSERT_TRUE(plain->Open(Write("exact.dat", {}), reason)) << reason.toStdString();
    // With no padding the file is exactly one record long, the smallest size that Open accepts.
    EXPECT_EQ(QFileInfo(dir.filePath("exact.dat")).size(), 39424);

    const IUserKeyPtr padded = Key();
    ASSERT_TRUE(padded->Open(Write("padded.dat", {}, 5 * 1024 * 1024), reason)) << reason.toStdString();
    EXPECT_EQ(padded->GetpKey(), plain->GetpKey());
    // Comparing the whole record, and not just one getter, shows that none of the 5 MiB of padding
    // leaked into it.
    EXPECT_EQ(padded->GetParamsFileKey().ToBytes(), plain->GetParamsFileKey().ToBytes());

    const QString shortFile = dir.filePath("short.dat");
    // The last argument cuts the file to 39423 bytes, one short of a record, to test the boundary
    // itself.
    ASSERT_TRUE(testkey::WriteKeyFile(shortFile, testkey::Record({}), 0, 39423));
    const IUserKeyPtr cut = Key();
    EXPECT_FALSE(cut->Open(shortFile, reason));
    EXPECT_EQ(reason, "Ошибка чтения: в файле 39423 из 39424 байт записи ключа");
}

TEST_F(UserKeyTest, KeyTextLinesAndTheirEdges)
{
    // A null name means the name is not compared. The last case has a 20-digit ID, of which the
    // first 15 characters are kept.
    struct Case { QByteArray plain; const char* id; const char* number; const char* name; const char* value; };
    // Scrambled as a whole, so the name's stored bytes are its scrambled bytes: only
    // cases with an empty name compare it.
    const Case cases[] = {
        {"1\n2\n\n\n", "1", "2", "", ""},                   // an empty key value line
        {"1\n2\nv\n", "1", "2", "", "v"},                    // the closing line feed does not count
        {"1\n2\nname\nv", "1", "2", nullptr, "v"},
        {"12345678901234567890\nN\nx\nv\n", "123456789012345", "N", nullptr, "v"},
    };
    for (const Case& c : cases) {
        testkey::KeyFields fields;
        // rawKeyText takes the place of the text normally built from the separate fields, so
        // malformed line layouts can be stored.
        fields.rawKeyText = testkey::Scramble(c.plain);
        const IUserKeyPtr key = Key();
        QString reason;
        // The pointer difference is the case's index, giving lines0.dat to lines3.dat. It works
        // because c is a reference into the array; a copy would break it.
        ASSERT_TRUE(key->Open(Write(QString("lines%1.dat").arg(&c - cases), fields), reason)) << reason.toStdString();
        EXPECT_EQ(key->GetID(), c.id);
        EXPECT_EQ(key->GetNumberKey(), c.number);
        EXPECT_EQ(key->GetpKey(), c.value);
        if (c.name) {
            EXPECT_EQ(key->GetUserName(), c.name);
        }
    }
    // The user folder is named by the 15 characters kept.
    EXPECT_TRUE(QFileInfo(data + "users_cms/123456789012345/global.key").exists());

    // Three line feeds are the minimum, and a closing one counts towards them. "1\n2\nkey" has two
    // and is refused, while "1\n2\nv\n" above has three and is accepted with the value v.
    for (const QByteArray& plain : {QByteArray("1\n2\nkey"), QByteArray(""), QByteArray("\n\n")}) {
        testkey::KeyFields fields;
        fields.rawKeyText = testkey::Scramble(plain);
        const IUserKeyPtr key = Key();
        QString reason;
        EXPECT_FALSE(key->Open(Write("few.dat", fields), reason));
        EXPECT_EQ(reason, "EKeyFormat : в тексте ключа меньше трёх переводов строки. File:" + dir.filePath("few.dat"));
    }
}

TEST_F(UserKeyTest, AnIdThatIsNoFolderNameFailsBeforeTheFileSystem)
{
    // The ID becomes a folder name, so separators, dots, spaces and an empty ID are refused. The
    // Cyrillic name shows that being a letter is not enough: it must be a Latin one.
    for (const QByteArray& id : {QByteArray("../../etc"), QByteArray("a/b"), QByteArray(""), QByteArray("id 1"),
                                 QByteArray("Иван")}) {
        testkey::KeyFields fields;
        fields.id = Cp1251::fromUnicodeLossy(QString::fromUtf8(id));
        const IUserKeyPtr key = Key();
        QString reason;
        EXPECT_FALSE(key->Open(Write("bad.dat", fields), reason)) << id.toStdString();
        EXPECT_TRUE(reason.startsWith("EKeyFormat : ID пользователя должен состоять из латинских букв и цифр")) << reason.toStdString();
    }
    // The ID has to be checked before the first folder is made, otherwise a refused key would
    // leave users_cms behind.
    EXPECT_FALSE(QFileInfo::exists(data + "users_cms"));
    EXPECT_TRUE(pathUser.isEmpty());
}

TEST_F(UserKeyTest, TheLastFileIsNotReadAgainButAnotherIs)
{
    const QString first = Write("first.dat", {});
    testkey::KeyFields other;
    other.id = "999";
    other.certificate = "other certificate";
    const QString second = Write("second.dat", other);

    const IUserKeyPtr key = Key();
    QString reason;
    ASSERT_TRUE(key->Open(first, reason));
    // The deleted certificate serves as a probe: a second real read would write it again.
    QFile::remove(key->GetCrtFile());
    ASSERT_TRUE(key->Open(first, reason));
    EXPECT_FALSE(QFile::exists(data + "users_cms/100200/global.crt"));  // nothing written again

    // The same name in other letter case is another file here: it is read as such.
    testkey::KeyFields upper;
    // A distinct ID tells which file was read. This part needs a file system that distinguishes
    // letter case, or FIRST.dat would replace first.dat.
    upper.id = "555";
    const QString upperName = dir.filePath("FIRST.dat");
    ASSERT_TRUE(testkey::WriteKeyFile(upperName, upper));
    ASSERT_TRUE(key->Open(upperName, reason));
    EXPECT_EQ(key->GetID(), "555");
    // Other letter case of a name that does not exist fails as a missing file.
    EXPECT_FALSE(key->Open(dir.filePath("First.DAT"), reason));
    EXPECT_EQ(reason, "File not exist:" + dir.filePath("First.DAT"));

    // Opening another file replaces the identity held by the same object and writes into that ID's
    // own folder.
    ASSERT_TRUE(key->Open(second, reason));
    EXPECT_EQ(key->GetID(), "999");
    EXPECT_EQ(ReadAll(data + "users_cms/999/global.crt"), "other certificate");
}

TEST_F(UserKeyTest, AFailedOpenKeepsTheKeyAsItWas)
{
    const IUserKeyPtr key = Key();
    QString reason;
    EXPECT_FALSE(key->Open("", reason));
    EXPECT_EQ(reason, "Empty key file name");
    EXPECT_FALSE(key->Open(dir.filePath("none.dat"), reason));
    EXPECT_EQ(reason, "File not exist:" + dir.filePath("none.dat"));

    const QString good = Write("good.dat", {});
    ASSERT_TRUE(key->Open(good, reason));
    testkey::KeyFields broken;
    // This text has two line feeds, one below the minimum, so the open fails after the file has
    // been found and read.
    broken.rawKeyText = testkey::Scramble("only\none line feed pair\n");
    EXPECT_FALSE(key->Open(Write("broken.dat", broken), reason));
    EXPECT_EQ(key->GetID(), "100200");
    EXPECT_EQ(key->GetpKey(), "p-key-value");
    // The last file opened is still the good one.
    QFile::remove(key->GetKeyFile());
    ASSERT_TRUE(key->Open(good, reason));
    // Success without a new key file proves that the failed open did not replace the remembered
    // file name. Had it done so, good.dat would have been read and written again.
    EXPECT_FALSE(QFile::exists(key->GetKeyFile()));
}

TEST_F(UserKeyTest, AFolderThatCannotTakeTheFilesFailsWithKindAndFile)
{
    // A plain file takes the name of the folder, so the folder cannot be created, whatever rights
    // the test runs with.
    QFile blocker(data + "users_cms");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString file = Write("k.dat", {});
    const IUserKeyPtr key = Key();
    QString reason;
    EXPECT_FALSE(key->Open(file, reason));
    // The reason names the certificate, the first file to be written. The system's own error text
    // follows it and is left uncompared, as it varies.
    EXPECT_TRUE(reason.startsWith("EWriteError : " + data + "users_cms/100200/global.crt: ")) << reason.toStdString();
    EXPECT_TRUE(reason.endsWith(". File:" + file));
}

// A key read aside leaves the user folder (another key of the same ID may be in use there) until its
// certificates are saved.
TEST_F(UserKeyTest, OpenAsideWritesOnlyWhereToldUntilTheCertificatesAreSaved)
{
    const QString live = Write("live.dat", {});
    const IUserKeyPtr running = Key();
    QString reason;
    ASSERT_TRUE(running->Open(live, reason));
    // Forgets the folder reported by the first key, so that a later value can come just from the
    // second file's keys.
    pathUser.clear();
    testkey::KeyFields sameId;
    // The ID stays at its default, so both files belong to the folder 100200 and a stray write
    // would overwrite the live certificate.
    sameId.certificate = "second certificate";
    sameId.privateKey = "second private key";
    const QString second = Write("second.dat", sameId);

    const IUserKeyPtr shown = Key();
    // With an empty folder the file is just read: the identity is available, but no files are
    // written and both paths stay empty.
    ASSERT_TRUE(shown->OpenAside(second, QString(), reason)) << reason.toStdString();
    EXPECT_EQ(shown->GetID(), "100200");
    EXPECT_EQ(shown->GetUserName(), "Иванов Иван");
    EXPECT_TRUE(shown->GetCrtFile().isEmpty());
    EXPECT_TRUE(shown->GetKeyFile().isEmpty());

    const QString aside = dir.filePath("aside/");
    ASSERT_TRUE(QDir().mkpath(aside));
    const IUserKeyPtr attempt = Key();
    ASSERT_TRUE(attempt->OpenAside(second, aside, reason)) << reason.toStdString();
    EXPECT_EQ(attempt->GetCrtFile(), aside + "global.crt");
    EXPECT_EQ(ReadAll(attempt->GetCrtFile()), "second certificate");
    EXPECT_EQ(ReadAll(attempt->GetKeyFile()), "second private key");
    EXPECT_EQ(Mode(attempt->GetKeyFile()), 0600u);
    EXPECT_EQ(Mode(attempt->GetCrtFile()), 0600u);
    // The running key's files still hold the first file's contents after both reads aside.
    EXPECT_EQ(ReadAll(data + "users_cms/100200/global.crt"), "certificate bytes");
    EXPECT_EQ(ReadAll(data + "users_cms/100200/global.key"), "private key bytes");
    EXPECT_TRUE(pathUser.isEmpty());
    EXPECT_FALSE(attempt->OpenAside(dir.filePath("none.dat"), aside, reason));
    EXPECT_EQ(attempt->GetCrtFile(), aside + "global.crt");   // a failed read keeps the key as it was

    ASSERT_TRUE(attempt->SaveCertificates(reason)) << reason.toStdString();
    // Saving switches the paths from the aside folder to the user folder, overwrites what was
    // there and reports the folder.
    EXPECT_EQ(attempt->GetCrtFile(), data + "users_cms/100200/global.crt");
    EXPECT_EQ(attempt->GetKeyFile(), data + "users_cms/100200/global.key");
    EXPECT_EQ(ReadAll(attempt->GetCrtFile()), "second certificate");
    EXPECT_EQ(ReadAll(attempt->GetKeyFile()), "second private key");
    EXPECT_EQ(Mode(attempt->GetKeyFile()), 0600u);
    EXPECT_EQ(pathUser, data + "users_cms/100200/");

    EXPECT_FALSE(Key()->SaveCertificates(reason));   // nothing opened
    EXPECT_FALSE(reason.isEmpty());
}

TEST_F(UserKeyTest, AddFillsShortStringsInTurnAndRefusesWhatDoesNotFit)
{
    const IUserKeyPtr key = Key();
    QString reason;
    const QString text(256, u'A');
    ASSERT_TRUE(key->AddCRT(text, reason));
    TParamsFileKey record = key->GetParamsFileKey();
    // Each short string holds up to 255 characters, so 256 split into 255 and 1, and the next one
    // stays empty.
    EXPECT_EQ(record.CRT[0].Length, 255);
    EXPECT_EQ(record.CRT[1].Length, 1);
    EXPECT_EQ(record.CRT[2].Length, 0);
    EXPECT_EQ(key->GetCRT(record), text);

    // 11730 is 46 strings of 255, the exact capacity of this group. One character more is refused
    // whole, not cut.
    ASSERT_TRUE(key->AddKEY(QString(11730, u'k'), reason));
    EXPECT_FALSE(key->AddKEY(QString(11731, u'k'), reason));
    EXPECT_EQ(reason, "Текст из 11731 знаков не помещается в отведённые ему 11730 знаков");
    EXPECT_EQ(key->GetKEY(key->GetParamsFileKey()).size(), 11730);  // left as it was
    EXPECT_FALSE(key->AddDEKEY(QByteArray(4081, 'd'), reason));
    // 4080 is 16 strings of 255. The 0xFF bytes check that this group carries raw bytes and not
    // just text.
    ASSERT_TRUE(key->AddDEKEY(QByteArray(4080, '\xFF'), reason));
    EXPECT_EQ(key->GetDEKEY(key->GetParamsFileKey()), QByteArray(4080, '\xFF'));
    EXPECT_FALSE(key->AddPFX("Base64 \u20AC", reason));
    // Shorter texts clear what a longer one left.
    ASSERT_TRUE(key->AddCRT("x", reason));
    // If the second string kept its old length of 1, the text read back would be "xA".
    EXPECT_EQ(key->GetParamsFileKey().CRT[1].Length, 0);
    EXPECT_EQ(key->GetCRT(key->GetParamsFileKey()), "x");
}

TEST_F(UserKeyTest, AddedGroupsSavedAsAFileOpenAgain)
{
    const IUserKeyPtr made = Key();
    QString reason;
    ASSERT_TRUE(made->AddDEKEY(testkey::KeyText("42", "3", "Имя", "pk"), reason));
    ASSERT_TRUE(made->AddCRT(QString::fromLatin1(QByteArray("crt").toBase64()), reason));
    ASSERT_TRUE(made->AddKEY(QString::fromLatin1(testkey::Wrapped("key")), reason));
    ASSERT_TRUE(made->AddPFX("cGZ4", reason));
    const QString file = dir.filePath("made.dat");
    // Writes the assembled record with padding of 1 MiB plus one byte, so the round trip also
    // covers a padded file.
    ASSERT_TRUE(testkey::WriteKeyFile(file, made->GetParamsFileKey(), 1048577));

    const IUserKeyPtr opened = Key();
    ASSERT_TRUE(opened->Open(file, reason)) << reason.toStdString();
    EXPECT_EQ(opened->GetID(), "42");
    EXPECT_EQ(opened->GetUserName(), "Имя");
    EXPECT_EQ(ReadAll(opened->GetCrtFile()), "crt");
    EXPECT_EQ(ReadAll(opened->GetKeyFile()), "key");
    // The certificate and key files hold decoded bytes, whereas this group comes back as the
    // Base64 text that was stored.
    EXPECT_EQ(opened->GetPFX(opened->GetParamsFileKey()), "cGZ4");
}

TEST_F(UserKeyTest, SetLoginWritesTheProgramLog)
{
    // Declared before the key so that it is destroyed after it, since the key works with a pointer
    // to this log.
    TThreadLog log(dir.filePath("Brevanto.log"));
    env.Log = &log;
    const IUserKeyPtr key = Key();
    key->SetLogin("operator1");
    key->SetPassword("secret");
    // Pending lines must reach the file before it is read back.
    log.Flush();
    const QByteArray text = ReadAll(log.CurrentFilePath());
    EXPECT_TRUE(text.contains(">> Login: operator1"));
    EXPECT_FALSE(text.contains("secret"));
    EXPECT_EQ(key->GetLogin(), "operator1");
    EXPECT_EQ(key->GetPassword(), "secret");
}

} // namespace UserKey_test

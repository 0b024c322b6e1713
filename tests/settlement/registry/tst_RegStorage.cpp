// Where registries are stored: the names of both directions of one step and day, the root from the settings
// or the data folder's "Registers", a root that cannot be made, a step that is not a number, and the
// description file written whole beside the archive.
#include "RegTesting.h"

#include "platform/IniFile.h"
#include "settlement/registry/RegStorage.h"

#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_RegStorage {

using namespace regtest;
using namespace regstorage;

// Runs the storage functions against real folders and judges them by what is left on disk, reading
// files, names and permissions back instead of relying on the returned flag alone. Each test
// creates its own Session first, since the storage root comes from the shared Session::Sign()
// settings and a test may change them midway. The functions report failure by returning false and
// putting a reason in the QString passed to them, and the tests check both. The path tests build a
// name first and then use or inspect its folders, while the set test compares snapshots taken
// before and after each replacement.
class TestRegStorage : public QObject
{
    Q_OBJECT
private slots:
    void namesByStepDirectionAndDay()
    {
        Session s;
        const QDate day(2024, 3, 5);
        struct Case
        {
            TExchangeDirection dir;
            TMessagePartType part;
            // Everything after the storage root. The day appears twice in different forms: 5 March
            // 2024 is 2024-03-05 as the folder and 20240305 in the file name.
            const char* tail;
        } cases[] = {
            {TExchangeDirection::edOut, TMessagePartType::mptArchive, "/2024-03-05/archive/R-12-OUT~20240305.zip"},
            {TExchangeDirection::edIn, TMessagePartType::mptArchive, "/2024-03-05/archive/R-12-IN~20240305.zip"},
            {TExchangeDirection::edOut, TMessagePartType::mptSign, "/2024-03-05/sign/R-12-OUT~20240305.sign"},
            {TExchangeDirection::edIn, TMessagePartType::mptIni, "/2024-03-05/ini/R-12-IN~20240305.ini"},
        };
        for (const Case& c : cases) {
            QString path, err;
            QVERIFY2(BuildFileName(QStringLiteral("12"), c.dir, u'-', c.part, day, path, err), qPrintable(err));
            QCOMPARE(path, s.storage + QLatin1String(c.tail));
            // BuildFileName also creates the folders. The inner QFileInfo cuts the file name off
            // and the outer one asks whether what remains is an existing folder.
            QVERIFY(QFileInfo(QFileInfo(path).absolutePath()).isDir());
        }

        // Without a storage setting: the data folder's "Registers".
        Session::Sign().SetStorageRegistry(QString());
        QString path, err;
        QVERIFY(BuildFileName(QStringLiteral("1"), TExchangeDirection::edIn, u'-', TMessagePartType::mptArchive, day,
                              path, err));
        // "Registers" is joined with no slash of its own, so PathData() has to end with one.
        QCOMPARE(path, PathData() + QStringLiteral("Registers/2024-03-05/archive/R-1-IN~20240305.zip"));

        // A root whose parent is missing, and steps that are not numbers.
        Session::Sign().SetStorageRegistry(s.folders.filePath(QStringLiteral("missing/parent/root")));
        // Nothing has created "missing" under the session's folder, so two levels above the root
        // are absent and the call must fail instead of building the whole chain.
        QVERIFY(!BuildFileName(QStringLiteral("1"), TExchangeDirection::edIn, u'-', TMessagePartType::mptArchive, day,
                               path, err));
        QVERIFY(err.contains(QStringLiteral("missing/parent/root")));
        // The same variable still held the good path from the call before, so an empty value here
        // proves that a failed call clears it.
        QVERIFY(path.isEmpty());
        // With a usable root back in place, the refusals below can only come from the step.
        Session::Sign().SetStorageRegistry(s.storage);
        // Covers a path hidden in the step, an empty step, a bare parent folder, digits followed
        // by a letter, and a minus sign. Each must be refused before it becomes part of a file
        // name.
        for (const char* step : {"3/../x", "", "..", "1a", "-1"}) {
            QVERIFY(!BuildFileName(QLatin1String(step), TExchangeDirection::edIn, u'-', TMessagePartType::mptIni, day,
                                   path, err));
            // The step is echoed exactly as given, so for the empty one the message ends right
            // after the colon and space.
            QCOMPARE(err, QStringLiteral("Неверный номер реестра: ") + QLatin1String(step));
        }
        QVERIFY(!QDir(s.storage).exists(QStringLiteral("2024-03-05/x")));
    }

    void theDescriptionIsWrittenWholeAndTheSignFlagFollowsTheType()
    {
        Session s;
        const QString ini = s.folders.filePath(QStringLiteral("d.ini"));
        // The older file has a second section and an additional key, so a merge and a full rewrite
        // would leave different results.
        QVERIFY(WriteBytes(ini, "[File_0]\nfile_name=old.csv\nextra=kept?\n[File_1]\nfile_name=old2.csv\n"));
        QString err;
        // One record only: its first value is read back below as file_name and its third as
        // NameForInterface.
        QVERIFY(WriteDescription(ini, {{"new.csv", "4", "Новый"}}, err));
        TIniFile read(ini);
        QCOMPARE(read.ReadString("File_0", "file_name", ""), QStringLiteral("new.csv"));
        // "gone" is the default passed to the read, so getting it means the key is absent; a
        // merged file would return "kept?".
        QCOMPARE(read.ReadString("File_0", "extra", "gone"), QStringLiteral("gone"));
        QVERIFY(!read.SectionExists("File_1"));
        const auto back = ReadDescription(ini);
        // A failed QCOMPARE leaves the test function, so this check also protects the back[0]
        // access that follows.
        QCOMPARE(back.size(), 1);
        QCOMPARE(back[0].NameForInterface, QStringLiteral("Новый"));
        // A name that would break the file's lines is refused and the file kept.
        QVERIFY(!WriteDescription(ini, {{"a\nb.csv", "", ""}}, err));
        QCOMPARE(ReadDescription(ini).size(), 1);

        // Lower and upper case spellings are used on purpose: the type is matched without regard
        // to case. An unknown type gives an empty string, not "0".
        QCOMPARE(SignFlag(QStringLiteral("signalcom")), QStringLiteral("1"));
        QCOMPARE(SignFlag(QStringLiteral("SIMPLEHASH")), QStringLiteral("0"));
        QCOMPARE(SignFlag(QStringLiteral("Other")), QString());

        QString unpack;
        QVERIFY(UnpackFolder(unpack, err));
        QVERIFY(unpack.startsWith(PathTemporary()));
        // The mask keeps only the read bits of group and others, so the comparison with an empty
        // set ignores whatever the owner may do.
        QCOMPARE(QFileInfo(unpack).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    }

    void storedFoldersAndFilesAreTheOwnersOnly()
    {
        Session s;
        QString path, err;
        QVERIFY2(BuildFileName(QStringLiteral("7"), TExchangeDirection::edIn, u'-', TMessagePartType::mptArchive,
                               QDate(2024, 3, 5), path, err),
                 qPrintable(err));
        QVERIFY2(ReplaceFile(path, "PK", err), qPrintable(err));
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                                | QFileDevice::ReadOther | QFileDevice::WriteOther
                                                | QFileDevice::ExeOther;
        // Three levels are checked: the file, its "archive" folder and the day folder. A day
        // folder open to others would fail even if the file itself were closed.
        for (const QString& p : {path, QFileInfo(path).absolutePath(), s.storage + QStringLiteral("/2024-03-05")})
            QVERIFY2(!(QFileInfo(p).permissions() & others), qPrintable(p));
    }

    // A set of stored files is replaced whole or not at all: a part that cannot be written leaves every older
    // file as it was and no temporary file behind.
    void aSetIsReplacedWholeOrNotAtAll()
    {
        Session s;
        const QDir dir(s.folders.filePath(QStringLiteral("set")));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("zip"))));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("sign"))));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("ini"))));
        const QString zip = dir.filePath(QStringLiteral("zip/r.zip")), sign = dir.filePath(QStringLiteral("sign/r.sign")),
                      ini = dir.filePath(QStringLiteral("ini/r.ini"));
        QVERIFY(WriteBytes(zip, "old zip") && WriteBytes(sign, "old sign") && WriteBytes(ini, "old ini"));
        // A file that cannot be opened shows as "-", which keeps a removed file apart from an
        // empty one.
        const auto contents = [&] {
            QStringList out;
            for (const QString& p : {zip, sign, ini}) {
                QFile f(p);
                out << (f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("-"));
            }
            return out;
        };
        // Hidden files are listed too, so a leftover temporary file with a leading dot would
        // change the result.
        const auto files = [&] {
            QStringList out;
            for (const char* sub : {"zip", "sign", "ini"})
                out << QDir(dir.filePath(QLatin1String(sub))).entryList(QDir::Files | QDir::Hidden);
            return out;
        };
        const QStringList oldSet = files();
        struct Case
        {
            const char* what;
            // Each part is a target path with its new bytes, or std::nullopt to remove the file.
            // The bad part stands last, so two good parts come before the failure and must not
            // stay replaced.
            QList<TStoredPart> parts;
        };
        // In the second case the path is the "ini" folder itself, which still holds r.ini and so
        // cannot be removed as a file.
        const Case failing[] = {
            {"the last part in a missing folder",
             {{zip, QByteArray("new zip")}, {sign, QByteArray("new sign")}, {dir.filePath("none/r.ini"), QByteArray("x")}}},
            {"a part that is a folder",
             {{zip, QByteArray("new zip")}, {sign, QByteArray("new sign")}, {dir.filePath("ini"), std::nullopt}}},
        };
        for (const Case& c : failing) {
            QString err;
            QVERIFY2(!ReplaceFiles(c.parts, err), c.what);
            QVERIFY2(!err.isEmpty(), c.what);
            QCOMPARE(contents(), QStringList({"old zip", "old sign", "old ini"}));
            QCOMPARE(files(), oldSet);
        }
        // Written whole, and a part with no bytes removes the older file.
        QString err;
        QVERIFY2(ReplaceFiles({{zip, QByteArray("new zip")}, {sign, QByteArray("new sign")}, {ini, std::nullopt}}, err),
                 qPrintable(err));
        QCOMPARE(contents(), QStringList({"new zip", "new sign", "-"}));
        // The emptied "ini" folder adds no name, so two entries remain where oldSet had three.
        QCOMPARE(files(), QStringList({"r.zip", "r.sign"}));
    }
};

BREVANTO_QTEST(TestRegStorage)

} // namespace tst_RegStorage

#include "tst_RegStorage.moc"

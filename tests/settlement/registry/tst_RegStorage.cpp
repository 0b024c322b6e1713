// Where registries are stored: the names of both directions of one step and day, the root from the settings
// or the data folder's "Registers", a root that cannot be made, a step that is not a number, and the
// description file written whole beside the archive.
#include "RegTesting.h"

#include "platform/IniFile.h"
#include "settlement/registry/RegStorage.h"

#include <QtTest>

using namespace regtest;
using namespace regstorage;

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
            QVERIFY(QFileInfo(QFileInfo(path).absolutePath()).isDir());
        }

        // Without a storage setting: the data folder's "Registers".
        Session::Sign().SetStorageRegistry(QString());
        QString path, err;
        QVERIFY(BuildFileName(QStringLiteral("1"), TExchangeDirection::edIn, u'-', TMessagePartType::mptArchive, day,
                              path, err));
        QCOMPARE(path, PathData() + QStringLiteral("Registers/2024-03-05/archive/R-1-IN~20240305.zip"));

        // A root whose parent is missing, and steps that are not numbers.
        Session::Sign().SetStorageRegistry(s.folders.filePath(QStringLiteral("missing/parent/root")));
        QVERIFY(!BuildFileName(QStringLiteral("1"), TExchangeDirection::edIn, u'-', TMessagePartType::mptArchive, day,
                               path, err));
        QVERIFY(err.contains(QStringLiteral("missing/parent/root")));
        QVERIFY(path.isEmpty());
        Session::Sign().SetStorageRegistry(s.storage);
        for (const char* step : {"3/../x", "", "..", "1a", "-1"}) {
            QVERIFY(!BuildFileName(QLatin1String(step), TExchangeDirection::edIn, u'-', TMessagePartType::mptIni, day,
                                   path, err));
            QCOMPARE(err, QStringLiteral("Неверный номер реестра: ") + QLatin1String(step));
        }
        QVERIFY(!QDir(s.storage).exists(QStringLiteral("2024-03-05/x")));
    }

    void theDescriptionIsWrittenWholeAndTheSignFlagFollowsTheType()
    {
        Session s;
        const QString ini = s.folders.filePath(QStringLiteral("d.ini"));
        QVERIFY(WriteBytes(ini, "[File_0]\nfile_name=old.csv\nextra=kept?\n[File_1]\nfile_name=old2.csv\n"));
        QString err;
        QVERIFY(WriteDescription(ini, {{"new.csv", "4", "Новый"}}, err));
        TIniFile read(ini);
        QCOMPARE(read.ReadString("File_0", "file_name", ""), QStringLiteral("new.csv"));
        QCOMPARE(read.ReadString("File_0", "extra", "gone"), QStringLiteral("gone"));
        QVERIFY(!read.SectionExists("File_1"));
        const auto back = ReadDescription(ini);
        QCOMPARE(back.size(), 1);
        QCOMPARE(back[0].NameForInterface, QStringLiteral("Новый"));
        // A name that would break the file's lines is refused and the file kept.
        QVERIFY(!WriteDescription(ini, {{"a\nb.csv", "", ""}}, err));
        QCOMPARE(ReadDescription(ini).size(), 1);

        QCOMPARE(SignFlag(QStringLiteral("signalcom")), QStringLiteral("1"));
        QCOMPARE(SignFlag(QStringLiteral("SIMPLEHASH")), QStringLiteral("0"));
        QCOMPARE(SignFlag(QStringLiteral("Other")), QString());

        QString unpack;
        QVERIFY(UnpackFolder(unpack, err));
        QVERIFY(unpack.startsWith(PathTemporary()));
        QCOMPARE(QFileInfo(unpack).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    }
};

QTEST_MAIN(TestRegStorage)
#include "tst_RegStorage.moc"

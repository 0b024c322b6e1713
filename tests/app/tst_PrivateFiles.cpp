// What the program writes under its data folder is its user's only: the dictionaries a login fetches, the registry
// editor's copy, the documents of a registration field and a printed document opened from the server, the colour
// settings, a support attachment opened for a look; each road on the demo stand-in, then a walk of the whole data
// folder finds every file 0600 and every folder 0700. A file saved where the user chose elsewhere keeps the usual
// rights.
#include "core/dictionaries/LocalData.h"
#include "core/local/PrivateFiles.h"
#include "core/local/UserFolders.h"
#include "core/service/dmApi.h"
#include "core/text/TextUtils.h"
#include "operations/finstat/TransactColors.h"
#include "settlement/registry/FmRegPreviewFiles.h"
#include "tests/settlement/registry/RegTesting.h"
#include "users/operations/GetListDocumentPrintType.h"
#include "users/regdata/SelectDocuments.h"

#include <QComboBox>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include "tests/testmain/QtTestRegistry.h"

namespace tst_PrivateFiles {

using namespace regtest;

namespace {

int ModeOf(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

// Every file and folder under `folder` that others could read, with its mode.
QStringList Wider(const QString& folder)
{
    QStringList wider;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        if (info.isSymLink())
            continue;
        const int mode = ModeOf(path);
        if (mode & 077)
            wider << QStringLiteral("%1 %2").arg(mode, 3, 8, QLatin1Char('0')).arg(path);
    }
    return wider;
}

} // namespace

class TestPrivateFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { InitGSxBigInt(); }

    void everyFileUnderTheDataFolderIsTheUsersOnly()
    {
        Session s;
        QString why;
        QVERIFY2(s.demo.LoadSessionDictionaries(why), qPrintable(why));
        QStringList written;

        // A dictionary fetched again from the server.
        QVERIFY2(TLocalData::UpdateCurr(why), qPrintable(why));
        written << TLocalData::CurrFile();

        // The registry editor's copy of a bank registry.
        const QString registry = s.folders.filePath(QStringLiteral("payments.csv"));
        QVERIFY(WriteBytes(registry, "account\tsum\n40817810000000000042\t10.50\n"));
        TFmPreviewFiles preview(registry, QStringLiteral("15.01.2024"), QString());
        QString copy;
        QVERIFY2(preview.Load(why) && preview.OpenInEditor(why, &copy), qPrintable(why));
        written << copy;

        // The documents of a registration field, each in a folder of its own, and a printed document opened from the
        // server: both gone with their dialogs, so looked at while these are open.
        {
            TFmSelectDocuments documents(QString(), QStringLiteral("*.pdf"));
            const QString value = QString::fromLatin1(QByteArray("%PDF-1.4 passport").toBase64()) + u':'
                                  + QString::fromLatin1(QByteArray("passport.pdf").toBase64());
            QVERIFY2(documents.LoadValue(value, why), qPrintable(why));
            QVERIFY(!documents.Blocks().isEmpty());
            QVERIFY(UnderDataFolder(documents.Blocks().first()->FilePath()));
            QVERIFY2(Wider(PathData()).isEmpty(), qPrintable(Wider(PathData()).join(u'\n')));
        }

        {
            TFmGetListDocumentPrintType print;
            print.FUId = QStringLiteral("100000000000042");
            QVERIFY(print.LoadDocuments() && print.cbDocuments->count() > 1);
            print.cbDocuments->setCurrentIndex(1);
            s.desktop->opened.clear();
            print.btnOpenClick();
            QCOMPARE(s.desktop->opened.size(), 1);
            QVERIFY(UnderDataFolder(s.desktop->opened.first()));
            QVERIFY2(Wider(PathData()).isEmpty(), qPrintable(Wider(PathData()).join(u'\n')));
        }

        // The colours of the statistics and a support attachment written for a look.
        const QString colours = TransactColors::FileName();
        IHybridArrayPtr map = CreateHybridArray();
        map->SetItems(QStringLiteral("done"), QStringLiteral("clGreen"));
        QVERIFY2(TransactColors::Save(colours, map, why), qPrintable(why));
        written << colours;
        const QString attachment = PathTemporary() + QStringLiteral("attachment.png");
        QVERIFY(StringToFile("\x89PNG", attachment));
        written << attachment;

        for (const QString& path : written) {
            QVERIFY2(UnderDataFolder(path), qPrintable(path));
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        }
        QVERIFY2(Wider(PathData()).isEmpty(), qPrintable(Wider(PathData()).join(u'\n')));

        // Where the user chose to save, outside the data folder, the system's usual rights stay.
        QTemporaryDir elsewhere;
        const QString saved = elsewhere.filePath(QStringLiteral("report.txt"));
        QVERIFY2(WriteDataFile(saved, "report", why), qPrintable(why));
        const mode_t mask = ::umask(0);
        ::umask(mask);
        QCOMPARE(ModeOf(saved), int(0666 & ~mask));
    }
};

BREVANTO_QTEST(TestPrivateFiles)

} // namespace tst_PrivateFiles

#include "tst_PrivateFiles.moc"

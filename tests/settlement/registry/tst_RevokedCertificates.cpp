// The revoked-certificates list: nothing fetched with "SimpleHash"; the journal's refresh with "SignalCom" and
// the worker for any other type write the decoded "mespro" as the one ".crl" of the folder; an empty "mespro"
// keeps the old files, and a failed write keeps the old list.
#include "RegTesting.h"

#include "platform/MemTable.h"
#include "settlement/registry/RegExchange.h"
#include "settlement/registry/RevokedCertificates.h"

#include <QPointer>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>
#include "tests/support/FormLoad.h"
#include "tests/testmain/QtTestRegistry.h"

namespace tst_RevokedCertificates {

using namespace regtest;

namespace {

const QByteArray kList = "-----BEGIN X509 CRL-----\nRGVtbyByZXZva2VkIGNlcnRpZmljYXRlcyBsaXN0\n-----END X509 CRL-----\n";

// Sorted names of plain files only. A folder, "keep.txt" or a name ending in ".crl.part" is left
// out, and a missing folder gives an empty list.
QStringList Crls(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.crl")}, QDir::Files, QDir::Name);
}

// True means that the thread ended within 15 seconds, not that it wrote a list; callers must look
// in the folder. False also covers the case where no thread was started.
bool RunWorker()
{
    QThread* worker = revoked::StartThreadCRL();
    if (!worker)
        return false;
    // The thread object may be deleted while the wait runs. QPointer then turns null, which counts
    // as finished and avoids calling isFinished() on a dead object.
    QPointer<QThread> guard(worker);
    return QTest::qWaitFor([&] { return guard.isNull() || guard->isFinished(); }, 15000);
}

} // namespace

class TestRevokedCertificates : public QObject
{
    Q_OBJECT
private slots:
    void simpleHashFetchesNothing()
    {
        // The sign type is not set here, so the test depends on the one a new Session starts with.
        Session s;
        const QString crl = s.folders.filePath(QStringLiteral("crl"));
        QDir().mkpath(crl);
        Session::Sign().SetParamCrl(crl);
        s.demo.f.server->clearRequests();
        QVERIFY(!revoked::StartThreadCRL());
        TfmRegExchange journal(nullptr);
        testsupport::Loaded(journal);
        QCOMPARE(s.Sent(QStringLiteral("getparams_revoked_certificates")).size(), 0);
        QVERIFY(Crls(crl).isEmpty());
    }

    void theJournalWritesTheListForSignalCom()
    {
        Session s;
        const QString crl = s.folders.filePath(QStringLiteral("crl"));
        QVERIFY(WriteBytes(crl + QStringLiteral("/old_1.crl"), "old"));
        // Not a ".crl" file, so it must survive the removal of the old lists.
        QVERIFY(WriteBytes(crl + QStringLiteral("/keep.txt"), "other"));
        // The lower-case spelling must still select the journal's route, which shows below in a
        // file name without date and time.
        Session::Sign().SetSignType(QStringLiteral("signalcom"));
        Session::Sign().SetParamCrl(crl);
        TfmRegExchange journal(nullptr);
        testsupport::Loaded(journal);
        const auto sent = s.Sent(QStringLiteral("getparams_revoked_certificates"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].path, QStringLiteral("/semtra/direct.py"));
        QCOMPARE(Crls(crl), QStringList{"RevokedCertificates.crl"});
        QCOMPARE(ReadBytes(crl + QStringLiteral("/RevokedCertificates.crl")), kList);
        QVERIFY(QFile::exists(crl + QStringLiteral("/keep.txt")));

        // A missing folder is told, and the journal opens all the same.
        Session::Sign().SetParamCrl(crl + QStringLiteral("/missing"));
        // Drops earlier messages so that first() below is the one caused by the second journal.
        s.demo.messages->shown.clear();
        TfmRegExchange again(nullptr);
        testsupport::Loaded(again);
        QCOMPARE(s.Boxes().first(), QStringLiteral("E:Не удалось сохранить список отозванных сертификатов.\n\rПапка \"")
                                        + crl + QStringLiteral("/missing\" не найдена."));
        QCOMPARE(again.DataSet()->RecordCount(), 10);
    }

    void theWorkerWritesForAnyOtherTypeAndKeepsOldFilesOnAnEmptyList()
    {
        Session s;
        const QString crl = s.folders.filePath(QStringLiteral("crl"));
        QVERIFY(WriteBytes(crl + QStringLiteral("/old.crl"), "old"));
        Session::Sign().SetSignType(QStringLiteral("SignaICom"));   // a misspelling
        Session::Sign().SetParamCrl(crl);
        QVERIFY(RunWorker());
        const QStringList written = Crls(crl);
        QCOMPARE(written.size(), 1);
        // Day, month, minutes and seconds have two digits but the hour has no leading zero:
        // 9:07:03 ends the name with 9_07_03.
        QVERIFY2(QRegularExpression(QStringLiteral("^RevokedCertificates_\\d\\d_\\d\\d_\\d{4}_\\d{1,2}_\\d\\d_\\d\\d\\.crl$"))
                     .match(written.first())
                     .hasMatch(),
                 qPrintable(written.first()));
        QCOMPARE(ReadBytes(crl + u'/' + written.first()), kList);

        s.demo.f.server->onCommand(QStringLiteral("getparams_revoked_certificates"),
                                   [](const RecordedRequest&) { return standin::Answer().value("mespro", ""); });
        QTest::qWait(1100);   // a list written now would have another name than the kept one
        QVERIFY(RunWorker());
        // The name includes the second of writing, so an unchanged name shows that the first list
        // was neither replaced nor removed.
        QCOMPARE(Crls(crl), written);
        QCOMPARE(revoked::WorkerFileName(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3))),
                 QStringLiteral("RevokedCertificates_05_03_2024_9_07_03.crl"));
    }

    void aFailedWriteKeepsTheOldList()
    {
        Session s;
        const QString crl = s.folders.filePath(QStringLiteral("crl"));
        QVERIFY(WriteBytes(crl + QStringLiteral("/old.crl"), "old"));
        // The temporary name is taken by a folder, so the new list cannot be written.
        QVERIFY(QDir().mkpath(crl + QStringLiteral("/RevokedCertificates.crl.part")));
        QString reason;
        // The content is valid, so only the writing can fail. The old list may be removed only
        // once the new one is in place.
        QVERIFY(!revoked::WriteList(crl, QStringLiteral("RevokedCertificates.crl"), kList, reason));
        QCOMPARE(Crls(crl), QStringList{"old.crl"});
        QCOMPARE(ReadBytes(crl + QStringLiteral("/old.crl")), QByteArray("old"));
    }
};

BREVANTO_QTEST(TestRevokedCertificates)

} // namespace tst_RevokedCertificates

#include "tst_RevokedCertificates.moc"

// A report printed or saved to PDF behind the service object's wait window: what it does, the page it is at, and
// "Прервать", which ends the job with no file left.

#include "core/service/WaitWindow.h"
#include "core/service/dmApi.h"
#include "platform/report/Report.h"
#include "shell/export/ReportWait.h"
#include "tests/support/ServiceFixture.h"

#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_ReportWait {

namespace {

const char* kTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="Реестр" paper="A5" margins="10 10 10 10" font-size="10">
  <band type="masterdata" source="rows" height="7">
    <text x="0" y="0" w="100" h="7" border="ltrb">[rows.name]</text>
  </band>
</report>
)";

} // namespace

class TestReportWait : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        f = std::make_unique<testsupport::ServiceFixture>();
        QVERIFY(dmApi && dmApi->fmWaitMiniApi);
        InstallReportWait();
    }
    void cleanupTestCase()
    {
        SetReportProgress(nullptr);
        f.reset();
    }

    // The window says what goes on and, at the next turn, the page; "Прервать" stops the job where it is, and
    // the window goes with its button. A job nobody stops ends with its file and the window hidden.
    void theWaitWindowShowsThePageAndStops()
    {
        QTemporaryDir dir;
        TReport report;
        QString error;
        QVERIFY2(report.LoadFromXml(kTemplate, QString(), error), qPrintable(error));
        auto rows = std::make_shared<TReportDataSource>(QStringLiteral("rows"), QStringList{QStringLiteral("name")});
        for (int i = 0; i < 400; ++i)
            rows->AppendRow({QStringLiteral("строка %1").arg(i)});
        report.AddDataSource(rows);
        QVERIFY2(report.Prepare(error), qPrintable(error));
        const int count = report.PageCount();
        TfmWaitMini* wait = dmApi->fmWaitMiniApi.data();

        for (const bool pdf : {true, false}) {
            const QString path = dir.filePath(pdf ? QStringLiteral("saved.pdf") : QStringLiteral("printed.pdf"));
            // Each turn of the loop the job gives: what the window shows, and "Прервать" once it shows a page.
            const QRegularExpression atPage(QStringLiteral("^Страница \\d+ из %1$").arg(count));
            QStringList statuses, states;
            QTimer poll;
            poll.setInterval(0);
            connect(&poll, &QTimer::timeout, wait, [&] {
                if (!wait->isVisible())
                    return;
                statuses << wait->StatusText();
                states << wait->StateText();
                if (!atPage.match(states.last()).hasMatch())
                    return;
                poll.stop();
                auto* stop = wait->findChild<QPushButton*>(QStringLiteral("btnStop"));
                QVERIFY(stop && stop->isVisible());
                QCOMPARE(stop->text(), QStringLiteral("Прервать"));
                stop->click();
            });
            poll.start();
            bool done = false;
            if (pdf) {
                done = report.ExportToPdf(path, error);
            } else {
                QPrinter printer(QPrinter::HighResolution);
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(path);
                done = report.Print(printer, error);
            }
            QVERIFY(!done);
            QVERIFY2(report.Stopped(), qPrintable(error));
            QVERIFY(!QFile::exists(path));
            poll.stop();
            QVERIFY(!statuses.isEmpty());
            QCOMPARE(statuses.first(), pdf ? QStringLiteral("Сохранение в PDF") : QStringLiteral("Печать"));
            QVERIFY2(atPage.match(states.last()).hasMatch(), qPrintable(states.join(u'|')));
            QVERIFY(!wait->isVisible());
            QVERIFY(!wait->findChild<QPushButton*>(QStringLiteral("btnStop")));
        }

        const QString path = dir.filePath(QStringLiteral("whole.pdf"));
        QVERIFY2(report.ExportToPdf(path, error), qPrintable(error));
        QVERIFY(QFile::exists(path));
        QVERIFY(!wait->isVisible());
        QVERIFY(!wait->findChild<QPushButton*>(QStringLiteral("btnStop")));
    }

private:
    std::unique_ptr<testsupport::ServiceFixture> f;
};

BREVANTO_QTEST(TestReportWait)

} // namespace tst_ReportWait

#include "tst_ReportWait.moc"

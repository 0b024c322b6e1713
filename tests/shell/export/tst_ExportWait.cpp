// Every long save and export of a large list behind the wait window: the interface thread never goes half a second
// without the window in sight, the window says how far the job is, and "Прервать" ends it with the file it would
// replace as it was and no part of a new one left.
#include "core/service/PrintDataSources.h"
#include "core/service/WaitWindow.h"
#include "core/service/dmApi.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/DesktopService.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/export/DBGridEhExportAsXLS8.h"
#include "shell/export/Excel.h"
#include "shell/export/GridExportSource.h"
#include "shell/export/GridPrintPreview.h"
#include "shell/export/ReportWait.h"
#include "tests/support/ServiceFixture.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QPrinter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_ExportWait {

namespace {

// Runs generated lists of 60000 rows through a spreadsheet save, a string-grid export and a print
// preview with its saves, measuring runs that finish with TBeat and cutting others short with
// TStopper. Both helpers hang on dmApi->fmWaitMiniApi and act from the event loop, so they are
// built just before the job they watch, and the service fixture has to exist before either. File
// dialogs are answered from the recording message service's queues, which means a path is enqueued
// ahead of every save.
constexpr int kRows = 60000;

// A list of kRows rows: names, dates, amounts and counts.
struct LargeList : IGridExportSource
{
    // The order here is the contract with cell(): column c is described by entry c and filled by
    // case c of the switch.
    QList<TExportColumn> columns{{QStringLiteral("Имя"), QStringLiteral("name"), TExportFieldType::String},
                                 {QStringLiteral("Дата"), QStringLiteral("date"), TExportFieldType::DateTime},
                                 {QStringLiteral("Сумма"), QStringLiteral("amount"), TExportFieldType::Currency},
                                 {QStringLiteral("Кол-во"), QStringLiteral("count"), TExportFieldType::Integer},
                                 {QStringLiteral("Назначение"), QStringLiteral("note"), TExportFieldType::String}};
    int columnCount() const override { return int(columns.size()); }
    TExportColumn column(int c) const override { return columns.at(c); }
    bool showsTitles() const override { return true; }
    int recordCount() const override { return kRows; }
    // Cells are computed from the row number on demand, so the list takes no memory of its own.
    // Row 2 gives "Иванов Пётр 2", 1 January 2024 09:02, 2.5, 2 and "Оплата услуг связи, договор
    // 14".
    TExportCell cell(int r, int c) const override
    {
        TExportCell cell;
        switch (c) {
        case 0: cell.value = QStringLiteral("Иванов Пётр %1").arg(r); break;
        case 1: cell.value = QDateTime(QDate(2024, 1, 1), QTime(9, 0)).addSecs(r * 60); break;
        case 2: cell.value = r * 1.25; break;
        case 3: cell.value = r; break;
        default: cell.value = QStringLiteral("Оплата услуг связи, договор %1").arg(r * 7); break;
        }
        cell.text = cell.value.toString();
        cell.displayText = cell.text;
        return cell;
    }
    bool fieldValue(int, const QString&, QVariant&) const override { return false; }
    int footerRowCount() const override { return 0; }
    TExportFooter footer(int, int) const override { return {}; }
    TGridSelection selection() const override { return {}; }
};

// The interface thread's beat: the longest time it went without a turn of its loop while the wait window was not
// in sight (the time between two turns less the part the window was shown).
class TBeat : public QObject
{
public:
    // Takes the starting state by hand: a window already in sight sends no further Show event, and
    // FHiddenSince at 0 matches the clock just started.
    TBeat()
    {
        FClock.start();
        FShown = dmApi->fmWaitMiniApi->isVisible();
        dmApi->fmWaitMiniApi->installEventFilter(this);
        // The tick only has to be much finer than the half second the tests allow; a busy thread
        // delivers it late, and that delay is what gets measured.
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, this, [this] { Beat(); });
        FTimer.start();
    }
    ~TBeat() override
    {
        // The service object or its window may already be gone here, in which case there is no
        // filter left to take off.
        if (dmApi && dmApi->fmWaitMiniApi)
            dmApi->fmWaitMiniApi->removeEventFilter(this);
    }
    qint64 LongestUnwaited()
    {
        // Closes the stretch still running. A job that never let the loop turn would have produced
        // no tick at all, and without this call its whole length would go unnoticed.
        Beat();
        return FLongest;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // FShown guards against a repeated Show or Hide, which would otherwise add the same hidden
        // stretch twice or move its start.
        if (event->type() == QEvent::Show && !FShown) {
            FShown = true;
            FUnwaited += FClock.elapsed() - FHiddenSince;
        } else if (event->type() == QEvent::Hide && FShown) {
            FShown = false;
            FHiddenSince = FClock.elapsed();
        }
        // The filter only watches: returning false lets the window handle the event as usual.
        return false;
    }

private:
    // Ends one gap between turns and starts the next. With turns at 1000 and 1800 ms and the
    // window in sight from 1200 to 1700, the gap counts 200 + 100 = 300 ms, not 800.
    void Beat()
    {
        const qint64 now = FClock.elapsed();
        if (!FShown)
            FUnwaited += now - FHiddenSince;
        FLongest = std::max(FLongest, FUnwaited);
        FUnwaited = 0;
        // Set even while the window is shown; that is harmless, because the Hide event writes its
        // own time before the value is used again.
        FHiddenSince = now;
    }

    QElapsedTimer FClock;
    QTimer FTimer;
    // All in milliseconds of FClock: when the current hidden stretch began, the hidden time
    // gathered since the last turn, and the largest such sum so far.
    qint64 FHiddenSince = 0, FUnwaited = 0, FLongest = 0;
    bool FShown = false;
};

// Presses "Прервать" once the window has shown a step past the first.
class TStopper
{
public:
    TStopper()
    {
        // A zero interval fires whenever the loop runs out of other events, so even brief turns
        // given by the job get a look at the window.
        FTimer.setInterval(0);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            TfmWaitMini* wait = dmApi->fmWaitMiniApi.data();
            // Waits for real progress: an empty state, one beginning with 0 or one like "Страница
            // 0 из 12" is passed over, while "Страница 1 из 12" or "7%" is acted on.
            if (!wait->isVisible() || wait->StateText().isEmpty() || wait->StateText().startsWith(u'0')
                || wait->StateText().contains(QLatin1String(" 0 из ")))
                return;
            // The text is kept and the timer stopped before the click, so that whatever the click
            // changes or runs can neither alter what was seen nor lead to a second press.
            FSeen = wait->StateText();
            FTimer.stop();
            if (auto* stop = wait->findChild<QPushButton*>(QStringLiteral("btnStop")))
                stop->click();
        });
        FTimer.start();
    }
    // Stays empty when no progress was ever seen, so the tests' checks on its beginning or end
    // fail in that case too.
    QString Seen() const { return FSeen; }

private:
    QTimer FTimer;
    QString FSeen;
};

// Hidden files are listed as well, so a leftover temporary file is noticed even under a hidden
// name.
QStringList FilesIn(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// A file that is missing or can't be opened reads as empty, which fails the checks for the leading
// bytes without a separate existence test.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The model takes ownership of its items and the parent owns the model, so the caller deletes
// nothing.
QStandardItemModel* LargeModel(QObject* parent)
{
    auto* model = new QStandardItemModel(kRows, 3, parent);
    for (int r = 0; r < kRows; ++r) {
        model->setItem(r, 0, new QStandardItem(QStringLiteral("Иванов Пётр %1").arg(r)));
        model->setItem(r, 1, new QStandardItem(QStringLiteral("%1,25").arg(r)));
        model->setItem(r, 2, new QStandardItem(QStringLiteral("Оплата услуг связи")));
    }
    return model;
}

} // namespace

class TestExportWait : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The fixture comes first, since the wait window reached through dmApi is needed by
        // everything after it.
        f = std::make_unique<testsupport::ServiceFixture>();
        messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
        desktop = std::make_shared<ui::RecordingDesktopService>();
        ui::setDesktopService(desktop);
        InstallReportWait();
    }
    void cleanupTestCase()
    {
        // The progress hook and the services are global, so they are taken down before the fixture
        // they work alongside.
        SetReportProgress(nullptr);
        ui::setMessageService(nullptr);
        ui::setDesktopService(nullptr);
        f.reset();
    }
    // The recorder is shared by all tests of the class, and each of them expects to find no
    // message at its end.
    void init() { messages->shown.clear(); }

    // The list's own save, to either format by the name: behind the window throughout; stopped, it keeps the file.
    void aListSavedAsASpreadsheetWaitsAndStops_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("starts");
        // The format is recognised by its leading bytes: the OLE compound file signature for xls
        // and the zip signature for xlsx.
        QTest::newRow("xls") << QStringLiteral("list.xls") << QByteArray::fromHex("d0cf11e0");
        QTest::newRow("xlsx") << QStringLiteral("finstat.xlsx") << QByteArray("PK");
    }
    void aListSavedAsASpreadsheetWaitsAndStops()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, starts);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        const LargeList list;
        {
            // The scope limits the beat to the save that runs to its end; the stopped save below
            // is not timed.
            TBeat beat;
            messages->files.enqueue(path);
            QString written;
            QVERIFY(ExportToChosenXls(list, nullptr, &written));
            QCOMPARE(written, path);
            QVERIFY2(beat.LongestUnwaited() < 500, qPrintable(QString::number(beat.LongestUnwaited())));
        }
        QVERIFY(ReadAll(path).startsWith(starts));
        QVERIFY(!dmApi->fmWaitMiniApi->isVisible());

        // The finished workbook is overwritten with a short known text, so that the comparison
        // after the stop proves the old file itself survived and not merely some valid workbook.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("прежний файл");
        old.close();
        TStopper stopper;
        messages->files.enqueue(path);
        QVERIFY(!ExportToChosenXls(list, nullptr));
        // Spreadsheet saves report a percentage, unlike the report saves further down, which name
        // a page.
        QVERIFY2(stopper.Seen().endsWith(u'%'), qPrintable(stopper.Seen()));
        QCOMPARE(ReadAll(path), QByteArray("прежний файл"));
        // Exactly one name in the folder means that no partly written file lies beside the old
        // one.
        QCOMPARE(FilesIn(dir), QStringList{name});
        QVERIFY(messages->shown.isEmpty());
        QVERIFY(!dmApi->fmWaitMiniApi->isVisible());
    }

    // The older lists' export into the spreadsheet program: the rows read and the workbook written behind the window.
    void anOlderListsExportWaitsAndStops()
    {
        QList<QStringList> cells;
        for (int r = 0; r < kRows; ++r)
            cells << QStringList{QStringLiteral("Перевод %1").arg(r), QString::number(r * 3), QStringLiteral("Москва")};
        // The desktop recorder is shared between tests, and the counts below must begin at zero.
        desktop->opened.clear();
        {
            TBeat beat;
            TExcel excel(QStringLiteral("Переводы"));
            QString error;
            QVERIFY2(excel.SaveAsExcelStringGrid(cells, {80, 60, 60}, error), qPrintable(error));
            QVERIFY2(beat.LongestUnwaited() < 500, qPrintable(QString::number(beat.LongestUnwaited())));
        }
        QCOMPARE(desktop->opened.size(), 1);
        {
            TStopper stopper;
            TExcel excel(QStringLiteral("Переводы"));
            QString error;
            QVERIFY(!excel.SaveAsExcelStringGrid(cells, {80, 60, 60}, error));
            // Tells a stop by the user from a failed export, as both return false.
            QVERIFY(excel.Stopped());
        }
        // Still the one opening from the completed run: a stopped export hands nothing to the
        // desktop.
        QCOMPARE(desktop->opened.size(), 1);
        QVERIFY(messages->shown.isEmpty());
    }

    // A large list's print preview is laid out behind the window; its "Сохранить" writes the type chosen, with that
    // type's suffix, also behind the window; stopped, the file saved over stays.
    void thePrintPreviewLaysOutAndSavesTheChosenTypeBehindTheWindow()
    {
        QObject owner;
        QStandardItemModel* model = LargeModel(&owner);
        QList<TGridPrintColumn> columns{{0, QStringLiteral("Имя"), 150, false},
                                        {1, QStringLiteral("Сумма"), 80, true},
                                        {2, QStringLiteral("Назначение"), 200, false}};
        // The preview the program would show, with its "Сохранить", once the layout is done.
        QVERIFY(dmApi->Print);
        TReport* shown = nullptr;
        std::unique_ptr<TReportPreview> preview;
        QPrinter printer(QPrinter::HighResolution);
        // Remains -1 if ShowReport is never reached, which the later check reports instead of
        // taking it for a perfect time.
        qint64 unwaited = -1;
        std::unique_ptr<TBeat> beat = std::make_unique<TBeat>();
        const auto keep = dmApi->Print->ShowReport;
        dmApi->Print->ShowReport = [&](TReport& report, QString& error) {
            // Read before the preview is created, so the figure covers the layout alone.
            unwaited = beat->LongestUnwaited();
            shown = &report;
            preview.reset(report.CreatePreview(printer, nullptr, error));
            return preview != nullptr;
        };
        // The report lives in the road's frame: the saves run from inside the show, as a user's would.
        std::function<void()> saves;
        // The init-capture copies the first hook before the assignment replaces it; captured by
        // reference, the new hook would call itself without end. saves is captured by reference
        // and filled in below, before anything invokes the hook.
        dmApi->Print->ShowReport = [&, inner = dmApi->Print->ShowReport](TReport& report, QString& error) {
            if (!inner(report, error))
                return false;
            saves();
            return true;
        };
        QTemporaryDir dir;
        struct Case
        {
            QString typed, type, written;
            QByteArray starts;
        };
        // A typed suffix stays if it fits the chosen type, whatever its case, as with "page.HTM";
        // otherwise the type's own is appended, so "list.pdf" saved as Excel becomes
        // "list.pdf.xlsx". The written names all differ, which the file count at the end relies
        // on.
        const Case cases[] = {
            {QStringLiteral("list"), QStringLiteral("HTML (*.html *.htm)"), QStringLiteral("list.html"), "<!DOCTYPE html>"},
            {QStringLiteral("list"), QStringLiteral("Excel (*.xlsx)"), QStringLiteral("list.xlsx"), "PK"},
            {QStringLiteral("page.HTM"), QStringLiteral("HTML (*.html *.htm)"), QStringLiteral("page.HTM"), "<!DOCTYPE html>"},
            {QStringLiteral("list.pdf"), QStringLiteral("Excel (*.xlsx)"), QStringLiteral("list.pdf.xlsx"), "PK"},
            {QStringLiteral("list"), QStringLiteral("PDF (*.pdf)"), QStringLiteral("list.pdf"), "%PDF"},
        };
        // Problems inside the hook are collected as text, because QVERIFY in a lambda would leave
        // only the lambda and let the test go on.
        QStringList failures;
        QByteArray before, after;
        QString seen;
        bool stopped = false;
        saves = [&] {
            QAction* save = preview->findChild<QAction*>(QStringLiteral("actSave"));
            for (const Case& c : cases) {
                TBeat saving;
                messages->files.enqueue(dir.filePath(c.typed));
                messages->fileTypes.enqueue(c.type);
                // The action runs the whole save before returning, so the file can be examined
                // straight afterwards.
                save->trigger();
                if (saving.LongestUnwaited() >= 500)
                    failures << c.written + QStringLiteral(": %1 ms").arg(saving.LongestUnwaited());
                if (!ReadAll(dir.filePath(c.written)).startsWith(c.starts))
                    failures << c.written + QStringLiteral(": not written");
            }
            before = ReadAll(dir.filePath(QStringLiteral("list.html")));
            TStopper stopper;
            messages->files.enqueue(dir.filePath(QStringLiteral("list.html")));
            messages->fileTypes.enqueue(QStringLiteral("HTML (*.html *.htm)"));
            save->trigger();
            // Copied out here because the report exists only while ShowReport runs.
            stopped = shown->Stopped();
            seen = stopper.Seen();
            after = ReadAll(dir.filePath(QStringLiteral("list.html")));
        };
        const bool opened = ShowGridPrintPreview(*model, columns, AllPrintRows(*model), QStringLiteral("Список"));
        // Restored ahead of the first check: a failing QVERIFY returns at once and would leave the
        // global hook pointing at dead locals.
        dmApi->Print->ShowReport = keep;
        QVERIFY(opened);
        QVERIFY2(unwaited >= 0 && unwaited < 500, qPrintable(QString::number(unwaited)));
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
        QVERIFY2(messages->shown.isEmpty(), qPrintable(messages->lastText()));
        QVERIFY(stopped);
        QVERIFY2(seen.startsWith(QStringLiteral("Страница ")), qPrintable(seen));
        QVERIFY(before == after);
        // The stopped save aimed at the existing list.html, so the folder holds one file per case
        // and nothing more.
        QCOMPARE(FilesIn(dir).size(), int(std::size(cases)));
        // A row of the list costs about what its texts do: their places and a line under them, not a style and
        // four lines of its own for every cell.
        qint64 texts = 0;
        // Counted in UTF-8 bytes to be comparable with the file's size, Cyrillic letters taking
        // two each. Row 12345 comes to 27 + 8 + 34 = 69 bytes, which allows about 345 bytes of
        // HTML for such a row.
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < 3; ++c)
                texts += model->item(r, c)->text().toUtf8().size();
        const double perRow = double(QFileInfo(dir.filePath(QStringLiteral("list.html"))).size()) / kRows;
        QVERIFY2(perRow < 5.0 * double(texts) / kRows,
                 qPrintable(QStringLiteral("%1 bytes a row for %2 of texts").arg(perRow).arg(double(texts) / kRows)));
    }

private:
    std::unique_ptr<testsupport::ServiceFixture> f;
    std::shared_ptr<ui::RecordingMessageService> messages;
    std::shared_ptr<ui::RecordingDesktopService> desktop;
};

BREVANTO_QTEST(TestExportWait)

} // namespace tst_ExportWait

#include "tst_ExportWait.moc"

// Opening a stored registry: one file opens at once, a single ".txt" is refused, several files are chosen by
// their descriptions (matched by exact name), the chosen ones are unpacked into the emptied per-user folder and
// shown in the preview with the local decimal separator; "Открыть в редакторе" keeps a 20-digit account as text.
#include "RegTesting.h"

#include "core/service/WaitWindow.h"
#include "settlement/registry/FmRegPreviewFiles.h"
#include "settlement/registry/RegistryTableModel.h"
#include "settlement/registry/FormRegSelectFiles.h"
#include "settlement/registry/RegExchangeUtils.h"
#include "settlement/registry/RegOpen.h"
#include "platform/workbook/Workbook.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QClipboard>
#include <QListWidget>
#include <QTableView>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QDir>
#include <QtTest>

#include <limits>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_RegPreview {

using namespace regtest;

namespace {

// Step "3", this day and edIn are passed both to ReceiveRegistry and to OpenStoredRegistry. They
// have to agree, or the opening would not ask for the registry just received.
const QDate kDay(2024, 1, 15);
const QString kName = QStringLiteral("Реестр зачислений банка");

// Receives the answer of `variant` (the demo's own when empty) as the incoming registry of step 3.
void Receive(Session& s, const QString& variant)
{
    if (!variant.isEmpty())
        s.Answer(QStringLiteral("get_registry"), variant);
    testsupport::DialogScript dialogs;
    dialogs.then([](QDialog&) { return int(QDialog::Accepted); });
    QString reason;
    // A failing QCOMPARE returns from this helper only, not from the test that called it, so the
    // test runs on and fails again at its own checks.
    QCOMPARE(regexchange::ReceiveRegistry(QStringLiteral("3"), kDay, TExchangeDirection::edIn, reason),
             regexchange::TReceiveResult::Received);
}

// Plain copies of what the preview showed, taken while it was open, because OpenStoredRegistry has
// returned by the time the test compares them. The -1 in rows tells a preview that was never
// reached from one that was empty.
struct PreviewSeen
{
    QString title;
    QStringList trailer;
    int rows = -1;
    QStringList firstRow;
};

// Makes a script step that copies the preview into seen and accepts it. The step holds a
// reference, so seen must outlive the opening it is used in. Any other dialog is rejected and
// leaves seen untouched, which the later comparisons then show.
testsupport::DialogScript::Step Look(PreviewSeen& seen)
{
    return [&seen](QDialog& d) {
        auto* p = qobject_cast<TFmPreviewFiles*>(&d);
        if (!p)
            return int(QDialog::Rejected);
        seen.title = p->windowTitle();
        seen.trailer = p->PrintTrailer();
        seen.rows = p->Model->rowCount();
        // The row count is part of the condition because Cell(0, f) has no row to read in an empty
        // registry; firstRow then stays empty.
        for (int f = 0; f < p->Model->columnCount() && seen.rows > 0; ++f)
            seen.firstRow << p->Model->Cell(0, f);
        return int(QDialog::Accepted);
    };
}

// What a script of openpyxl (a reader we did not write) prints of the workbook; a failure says why.
QString ReadBack(const QString& script, const QString& path)
{
    // With -c, Python puts the next argument in sys.argv[1], which is how the scripts get the
    // workbook's path. The wait is up to five minutes, since one caller reads a sheet of over a
    // million rows. A failure comes back as text, so the caller's QCOMPARE prints it in place of
    // the expected values.
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import openpyxl,sys\n") + script, path});
    if (!py.waitForFinished(300000) || py.exitCode() != 0)
        return QStringLiteral("python3 failed: ") + QString::fromUtf8(py.readAllStandardError());
    return QString::fromUtf8(py.readAllStandardOutput()).trimmed();
}

} // namespace

// Each test builds its own Session first and works on files or registries made for it alone. The
// tests of opening go through OpenStoredRegistry with scripted dialogs; the others construct
// TFmPreviewFiles on a file they wrote and call Load before looking at the model.
class TestRegPreview : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls a slot of this name after each test function, also after a failed one, so a
    // default locale set by one test does not reach the next.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void aSingleFileOpensAtOnceAndASingleTextFileIsRefused()
    {
        Session s;
        Receive(s, QStringLiteral("get_registry_single_csv"));
        testsupport::DialogScript dialogs;
        PreviewSeen seen;
        dialogs.then(Look(seen));
        QString reason;
        QCOMPARE(OpenStoredRegistry(QStringLiteral("3"), kName, kDay, TExchangeDirection::edIn, reason),
                 TOpenResult::Opened);
        // The preview is the only dialog recorded, so a registry of one file skips the choice of
        // files.
        QCOMPARE(dialogs.shown, QStringList{"FmPreviewFiles"});
        QString folder, err;
        // The folder is asked for here and kept, to look into it again after the second opening.
        QVERIFY(regstorage::UnpackFolder(folder, err));
        // The registry's name, not the unpacked file's path; nothing names the signer of an incoming registry.
        QCOMPARE(seen.title, kName);
        // value(4) gives an empty string when the trailer has fewer lines, so a shorter trailer
        // fails the comparison instead of reading past the list.
        QCOMPARE(seen.trailer.value(4), QStringLiteral("         ФИО             "));
        QCOMPARE(seen.rows, 2);

        Receive(s, QStringLiteral("get_registry_single_txt"));
        // Earlier messages are dropped so that the box compared below can only come from this
        // opening.
        s.demo.messages->shown.clear();
        QCOMPARE(OpenStoredRegistry(QStringLiteral("3"), kName, kDay, TExchangeDirection::edIn, reason), TOpenResult::Failed);
        QCOMPARE(s.Boxes(), QStringList{"E:Невозможно открыть данный тип файлов"});
        // The files of the first opening are gone.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"only.txt"});

        Receive(s, QStringLiteral("get_registry_empty"));
        QCOMPARE(OpenStoredRegistry(QStringLiteral("3"), kName, kDay, TExchangeDirection::edIn, reason),
                 TOpenResult::EmptyArchive);
        // An empty container has a result of its own, and its message comes back in reason. Only
        // the beginning is compared; what follows the colon is left open.
        QVERIFY(reason.startsWith(QStringLiteral("Пустой файл контейнера реестров: ")));
    }

    void severalFilesAreChosenByTheirDescriptions()
    {
        Session s;
        // A locale with a decimal comma, which the amount in the first row has to show.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        Receive(s, QString());
        testsupport::DialogScript dialogs;
        QStringList lines;
        // First step of the script: it notes the descriptions offered, presses the select button
        // with no selection, then picks the first file. The cast is unchecked, so this step must
        // stay ahead of Look, in the order the dialogs appear.
        dialogs.then([&](QDialog& d) {
            auto& choice = static_cast<TFormSelectFiles&>(d);
            for (int i = 0; i < choice.lbFiles->count(); ++i)
                lines << choice.lbFiles->item(i)->text();
            choice.SelectClick();   // nothing selected yet
            choice.lbFiles->setCurrentRow(0);
            choice.lbFiles->item(0)->setSelected(true);
            return int(QDialog::Accepted);
        });
        PreviewSeen seen;
        dialogs.then(Look(seen));
        QString reason;
        QCOMPARE(OpenStoredRegistry(QStringLiteral("3"), kName, kDay, TExchangeDirection::edIn, reason),
                 TOpenResult::Opened);
        QCOMPARE(lines, QStringList({"Платежи за день (Записей: 4)", "Возвраты (Записей: 2)"}));
        // This one box comes from the press with nothing selected; the selection made after it
        // raised none.
        QCOMPARE(s.Boxes(), QStringList{"E:Не выбран файл(ы)"});
        QCOMPARE(seen.rows, 4);
        // In this row only the amount takes the local separator, 1500,00. The date stays
        // 2024-01-15 and the account keeps its 20 digits.
        QCOMPARE(seen.firstRow,
                 QStringList({"40817810000000000001", "Иванов Иван Иванович", "1500,00", "2024-01-15", "Оплата услуг связи"}));

        // Cancelling the choice opens nothing.
        dialogs.then([](QDialog&) { return int(QDialog::Rejected); });
        QCOMPARE(OpenStoredRegistry(QStringLiteral("3"), kName, kDay, TExchangeDirection::edIn, reason),
                 TOpenResult::Cancelled);
    }

    void descriptionsAreMatchedByExactName()
    {
        Session s;
        const QString ini = s.folders.filePath(QStringLiteral("d.ini"));
        QString err;
        // Descriptions with a Windows path, a Unix path and an extension in capitals, so that the
        // matching below meets all three forms.
        QVERIFY(regstorage::WriteDescription(ini,
                                             {{"C:\\data\\reg.csv", "", ""}, {"/home/u/notes.txt", "", ""},
                                              {"/home/u/Sum.CSV", "", ""}},
                                             err));
        // For an outgoing registry the last part of the described path is compared, with case:
        // "reg.csv" fits C:\data\reg.csv and "Reg.csv" does not. "notes.txt" is described too, yet
        // left out for its type, while "Sum.CSV" stays, so the extension is compared without
        // regard to case.
        const auto out = RegistryChoices({"Reg.csv", "reg.csv", "notes.txt", "Sum.CSV"}, ini, TExchangeDirection::edOut);
        QCOMPARE(out.size(), 2);
        QCOMPARE(out[0].Entry, QStringLiteral("reg.csv"));
        QCOMPARE(out[1].Entry, QStringLiteral("Sum.CSV"));
        // For an incoming registry the described name is compared as it stands, with no path taken
        // off: "reg.csv" finds nothing and the full "C:\data\reg.csv" matches.
        const auto in = RegistryChoices({"reg.csv", "C:\\data\\reg.csv"}, ini, TExchangeDirection::edIn);
        QCOMPARE(in.size(), 1);
        QCOMPARE(in[0].Entry, QStringLiteral("C:\\data\\reg.csv"));
    }

    void theWorkbookKeepsAccountsAsTextAndAmountsAsNumbers()
    {
        Session s;
        // The program's decimal rule holds under a locale of "." as well.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const QString file = s.folders.filePath(QStringLiteral("payments.csv"));
        // Tab-separated in spite of the extension. The columns are chosen for what a careless
        // conversion would spoil: a 20-digit account does not fit a double exactly, and 044525225
        // would lose its leading zero as a number. Next to them stand amounts with two decimals, a
        // fraction with one, and plain counts.
        QVERIFY(WriteBytes(file, "account\tsum\tsmall\tname\tbik\tcount\n40817810000000000001\t12.50\t1.5\tx\t044525225\t0\n"
                                 "40817810000000000002\t3.00\t2\ty\t1\t10\n40817810000000000003\t4.00\t3\tz\t2\t20\n"));
        TFmPreviewFiles p(file, QStringLiteral("15.01.2024"), QStringLiteral("Платежи за день"));
        QString reason, written;
        QVERIFY2(p.Load(reason), qPrintable(reason));
        QCOMPARE(p.Model->Cell(0, 1), QStringLiteral("12,50"));
        QCOMPARE(p.PrintHeader(), QStringList({"Платежи за день", "за 15.01.2024"}));
        p.resize(700, 300);
        p.show();
        // The colours below are read from the painted view, so the window must be on screen and
        // laid out first.
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        Shot(p, QStringLiteral("registry-preview.png"));
        // The current row, then record numbers 2 (even: white) and 3 (odd), filled under the text.
        QTableView* view = p.View;
        // The current cell is put in column 0 while the colours are read in column 3, so the check
        // covers the fill of the whole current row and not just of its current cell.
        view->setCurrentIndex(p.Model->index(0, 0));
        const QImage shot = view->viewport()->grab().toImage();
        const QColor fills[] = {TFmPreviewFiles::SelectedRow, QColor(Qt::white), TFmPreviewFiles::OddRow};
        for (int row = 0; row < 3; ++row) {
            // One pixel inside the cell's corner, which is meant to hit the background and not the
            // letter. The names compared are #rrggbb, so transparency plays no part.
            const QPoint at = view->visualRect(view->model()->index(row, 3)).topLeft() + QPoint(1, 1);
            QCOMPARE(shot.pixelColor(at).name(), fills[row].name());
        }
        QVERIFY2(p.OpenInEditor(reason, &written), qPrintable(reason));
        // The path returned in written is the very one handed to the desktop to open.
        QCOMPARE(s.desktop->opened, QStringList{written});
        // Row 1 of the sheet holds the titles, so A2 is the first record and F3 the second.
        // Expected are the account as a string in the text format @, 12.50 as the number 12.5, 1.5
        // as the string '1,5', the leading zero kept, and the counts 0 and 10 as numbers.
        QCOMPARE(ReadBack(QStringLiteral("ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                         "print(repr(ws['A2'].value), ws['A2'].number_format, repr(ws['B2'].value), "
                                         "repr(ws['C2'].value), repr(ws['E2'].value), repr(ws['F2'].value), "
                                         "repr(ws['F3'].value))"),
                          written),
                 QStringLiteral("'40817810000000000001' @ 12.5 '1,5' '044525225' 0 10"));
    }

    // The sheet takes 1,048,576 rows, the titles one of them: a registry of one row more is refused with the limit
    // named and nothing written; one that fits is written whole, its last row read back.
    void aRegistryOverTheSheetsRowsIsRefusedAndOneThatFitsIsWrittenWhole()
    {
        Session s;
        struct Case
        {
            int rows;
            // Also the result expected of OpenInEditor for this many records, the titles not
            // counted in rows.
            bool fits;
        } cases[] = {{TWorkbook::MaxRows, false}, {TWorkbook::MaxRows - 1, true}};
        for (const Case& c : cases) {
            const QString file = s.folders.filePath(QStringLiteral("rows%1.csv").arg(c.rows));
            QByteArray text = "n\tname\n";
            // A line takes at most 10 bytes here: seven digits, a tab, the x and the line end.
            // Twelve per record therefore leave room for the titles, and the text grows without
            // being moved.
            text.reserve(c.rows * 12);
            for (int r = 1; r <= c.rows; ++r)
                text += QByteArray::number(r) + "\tx\n";
            QVERIFY(WriteBytes(file, text));
            TFmPreviewFiles p(file, QStringLiteral("15.01.2024"), QString());
            QString reason, written;
            // Loading succeeds in both cases: the sheet's limit concerns the editor and does not
            // keep a registry out of the preview.
            QVERIFY2(p.Load(reason), qPrintable(reason));
            QCOMPARE(p.Model->rowCount(), c.rows);
            s.desktop->opened.clear();
            // Any workbook left at this path is removed first; otherwise the check that a refusal
            // wrote nothing would find the old file.
            QFile::remove(p.EditorPath());
            QCOMPARE(p.OpenInEditor(reason, &written), c.fits);
            if (!c.fits) {
                // The limit is named in records, one less than the sheet's rows because of the
                // titles: 1048575, next to the 1048576 this registry has.
                QVERIFY2(reason.contains(QString::number(TWorkbook::MaxRows - 1))
                             && reason.contains(QString::number(c.rows)),
                         qPrintable(reason));
                QVERIFY(!QFile::exists(p.EditorPath()));
                QVERIFY(s.desktop->opened.isEmpty());
                continue;
            }
            QVERIFY2(reason.isEmpty(), qPrintable(reason));
            // Read-only mode goes through the rows one by one instead of holding the whole sheet
            // in memory. The loop keeps the last row, which must carry the number of the last
            // record while the sheet counts one row more.
            QCOMPARE(ReadBack(QStringLiteral("ws=openpyxl.load_workbook(sys.argv[1],read_only=True).active\n"
                                             "last=None\nfor last in ws.iter_rows(values_only=True): pass\n"
                                             "print(ws.max_row, repr(last))"),
                              written),
                     QStringLiteral("%1 (%2, 'x')").arg(TWorkbook::MaxRows).arg(c.rows));
        }
    }

    // "Открыть в редакторе" of a long registry keeps the wait window painted with the line it is at; "Прервать"
    // stops it with no box, nothing opened and the file written before kept as it was. Unstopped, it ends whole.
    void theEditorShowsTheLineItIsAtAndStops()
    {
        Session s;
        TfmWaitMini* wait = dmApi->fmWaitMiniApi.data();
        QVERIFY(wait);
        // Enough records for the writing to be still under way when the poll below presses the
        // button.
        const int rows = 60000;
        QByteArray text = "n\tname\n";
        for (int r = 1; r <= rows; ++r)
            text += QByteArray::number(r) + "\tx\n";
        const QString file = s.folders.filePath(QStringLiteral("long.csv"));
        QVERIFY(WriteBytes(file, text));
        TFmPreviewFiles p(file, QStringLiteral("15.01.2024"), QString());
        QString reason, written;
        QVERIFY2(p.Load(reason), qPrintable(reason));
        // A file with known content stands where the workbook goes, to show that a stopped run
        // does not touch it.
        QVERIFY(WriteBytes(p.EditorPath(), "earlier"));

        struct PaintSeen : QObject
        {
            int paints = 0;
            bool eventFilter(QObject*, QEvent* event) override
            {
                // Counts repaints only. Returning false lets the window handle the event as usual.
                paints += event->type() == QEvent::Paint;
                return false;
            }
        } seen;
        wait->installEventFilter(&seen);
        // The total is put into the pattern, so with 60000 records "Строка 500 из 60000" matches
        // and a state with another total does not.
        const QRegularExpression atLine(QStringLiteral("^Строка \\d+ из %1$").arg(rows));
        QStringList states;
        int paintsAtStop = 0;
        QTimer poll;
        // A timer with interval 0 fires on each pass of the event loop. OpenInEditor blocks the
        // test meanwhile, so the poll can run only if the writing processes events itself.
        poll.setInterval(0);
        connect(&poll, &QTimer::timeout, wait, [&] {
            if (!wait->isVisible())
                return;
            states << wait->StateText();
            // Waits until the window names a line and has been painted at least twice, so the stop
            // falls in the middle of the writing and not at its start.
            if (!atLine.match(states.last()).hasMatch() || seen.paints < 2)
                return;
            // Stopped before the click, so the button is pressed once even if events are processed
            // during the click.
            poll.stop();
            paintsAtStop = seen.paints;
            auto* stop = wait->findChild<QPushButton*>(QStringLiteral("btnStop"));
            // A failure here leaves only the lambda, without a click; OpenInEditor would then run
            // on to its end and the check after it would fail too.
            QVERIFY(stop && stop->isVisible());
            QCOMPARE(stop->text(), QStringLiteral("Прервать"));
            stop->click();
        });
        poll.start();
        // A stop is reported as false with an empty reason. That is how it differs from a real
        // failure, where reason holds a text to show.
        QVERIFY(!p.OpenInEditor(reason, &written));
        poll.stop();
        wait->removeEventFilter(&seen);
        QVERIFY2(reason.isEmpty(), qPrintable(reason));
        QVERIFY2(paintsAtStop >= 2, qPrintable(states.join(u'|')));
        QCOMPARE(wait->StatusText(), QStringLiteral("Открытие реестра в редакторе"));
        QVERIFY(!wait->isVisible());
        // The button belongs to the run: it must be gone afterwards, not merely hidden, so that
        // the shared window is clean for its next use.
        QVERIFY(!wait->findChild<QPushButton*>(QStringLiteral("btnStop")));
        QVERIFY(s.desktop->opened.isEmpty());
        QVERIFY(s.Boxes().isEmpty());
        QFile earlier(p.EditorPath());
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("earlier"));
        earlier.close();
        // No half-written hidden file may stay beside the workbook. QDir::Hidden is needed, as
        // names starting with a dot are otherwise not listed on Unix and the check would pass
        // whatever was left.
        QCOMPARE(QDir(QFileInfo(p.EditorPath()).path()).entryList({QStringLiteral(".*.xlsx.*")}, QDir::Files | QDir::Hidden),
                 QStringList());
        QCOMPARE(p.Model->rowCount(), rows);

        // The same preview can be opened again after a stop, this time replacing the earlier file;
        // the sheet then has 60001 rows, titles included.
        QVERIFY2(p.OpenInEditor(reason, &written), qPrintable(reason));
        QCOMPARE(s.desktop->opened, QStringList{written});
        QCOMPARE(ReadBack(QStringLiteral("ws=openpyxl.load_workbook(sys.argv[1],read_only=True).active\n"
                                         "print(ws.max_row)"),
                          written),
                 QString::number(rows + 1));
    }

    // A registry of very short lines is shown up to one line in TFmPreviewFiles::BytesPerShownLine bytes of its
    // file (and always up to AlwaysShownLines): one line more is refused with the limit named, before the view
    // keeps a row of it.
    void aRegistryOfMoreLinesThanItsSizeShowsIsRefusedWithTheLimitNamed()
    {
        Session s;
        const qint64 always = TFmPreviewFiles::AlwaysShownLines;
        // A file of 100 bytes would earn only a dozen lines by its size, so the fixed minimum
        // applies.
        QCOMPARE(TFmPreviewFiles::MaxShownLines(100, 20), always);
        // For 80 MB the size decides: one line per 8 bytes gives 10485760 lines.
        QCOMPARE(TFmPreviewFiles::MaxShownLines(qint64(80) << 20, 20), (qint64(80) << 20) / 8);
        // At 4 GB the size would allow 536870912 lines, but 22 columns of them would overflow an
        // int. The bound becomes 2147483647 / 22 - 1 = 97612892, which leaves room for one more
        // row of cells.
        QCOMPARE(TFmPreviewFiles::MaxShownLines(qint64(4) << 30, 22), qint64(std::numeric_limits<int>::max() / 22 - 1));
        for (const qint64 lines : {always, always + 1}) {
            const QString file = s.folders.filePath(QStringLiteral("letters-%1.csv").arg(lines));
            // Two bytes a line, so the size alone would allow only about a quarter of these lines;
            // the minimum is what both files are measured against.
            QVERIFY(WriteBytes(file, "n\n" + QByteArray("x\n").repeated(lines)));
            TFmPreviewFiles p(file, QStringLiteral("15.01.2024"), QString());
            QString reason;
            const bool shown = p.Load(reason);
            QCOMPARE(shown, lines == always);
            if (shown) {
                QCOMPARE(p.Model->rowCount(), int(lines));
                continue;
            }
            QCOMPARE(reason, QStringLiteral("Реестр слишком велик для просмотра: строк %1, а в файле такого размера "
                                            "показывается не больше %2 строк.")
                                 .arg(lines)
                                 .arg(always));
            // The refused registry leaves nothing behind, neither records in the model nor rows in
            // the view's header.
            QCOMPARE(p.Model->rowCount(), 0);
            QCOMPARE(p.View->verticalHeader()->count(), 0);
        }
    }

    // The print lays out every cell before its first page: more cells, or a larger text, than it takes are refused
    // in the error box rather than left to run out of memory.
    void aRegistryTooLargeToPrintIsRefusedWithTheBoundNamed()
    {
        Session s;
        struct Case
        {
            const char* what;
            // One column each, so cells equal records and the titles are not counted. The first
            // text has 500001 cells in about 1 MB and breaks only the cell bound. The second has a
            // single cell but 2 + 8388608 + 1 = 8388611 bytes, three over 8 MB. The third has
            // exactly 500000 cells.
            QByteArray text;
            QString box;   // empty: printed
        } cases[] = {
            {"one cell over", "n\n" + QByteArray("1\n").repeated(int(TFmPreviewFiles::MaxPrintedCells) + 1),
             QStringLiteral("E:Реестр слишком велик для печати: ячеек 500001, печатается не больше 500000. Сохраните его "
                            "в Excel или откройте в редакторе.")},
            {"a text over", "n\n" + QByteArray(int(TFmPreviewFiles::MaxPrintedBytes), 'w') + "\n",
             QStringLiteral("E:Реестр слишком велик для печати: файл 8388611 байт, печатается не больше 8 МБ. Сохраните "
                            "его в Excel или откройте в редакторе.")},
            {"at the bound", "n\n" + QByteArray("1\n").repeated(int(TFmPreviewFiles::MaxPrintedCells)), QString()},
        };
        for (const Case& c : cases) {
            const QString file = s.folders.filePath(QStringLiteral("print.csv"));
            QVERIFY(WriteBytes(file, c.text));
            TFmPreviewFiles p(file, QStringLiteral("15.01.2024"), QString());
            QString reason;
            QVERIFY2(p.Load(reason), qPrintable(reason));
            s.demo.messages->shown.clear();
            QCOMPARE(p.CanPrint(reason), c.box.isEmpty());
            // The registry at the bound is only asked about through CanPrint; the print itself is
            // not started for it.
            if (c.box.isEmpty())
                continue;
            p.PrintClick();
            QCOMPARE(s.Boxes(), QStringList{c.box});
        }
    }

    void aTitleClickSortsUpThenDown()
    {
        Session s;
        const QString file = s.folders.filePath(QStringLiteral("sort.csv"));
        // The two columns sort in different orders, so the test can tell which one was used and
        // that whole records move.
        QVERIFY(WriteBytes(file, "name\tcode\nb\t2\nc\t1\na\t3\n"));
        TFmPreviewFiles p(file, QStringLiteral("15.01.2024"), QString());
        QString reason;
        QVERIFY2(p.Load(reason), qPrintable(reason));
        QHeaderView* header = p.View->horizontalHeader();
        // Before the first click the records stand in the file's order, and no title may claim a
        // sort.
        QVERIFY(!header->isSortIndicatorShown());
        const auto column = [&p](int c) {
            QStringList out;
            for (int r = 0; r < p.Model->rowCount(); ++r)
                out << p.Model->Cell(r, c);
            return out;
        };
        QCOMPARE(column(0), QStringList({"b", "c", "a"}));
        p.View->setCurrentIndex(p.Model->index(1, 0));   // "c" stays current wherever it goes
        p.TitleClick(0);
        QCOMPARE(column(0), QStringList({"a", "b", "c"}));
        QCOMPARE(column(1), QStringList({"3", "2", "1"}));
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        // "c" was current in row 1 and sorting moved it to row 2; the current index follows the
        // record, not the row number.
        QCOMPARE(p.View->currentIndex().row(), 2);
        p.TitleClick(0);
        QCOMPARE(column(0), QStringList({"c", "b", "a"}));
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        // Another column starts upwards again, although the previous one was last sorted down.
        p.TitleClick(1);
        QCOMPARE(column(1), QStringList({"1", "2", "3"}));
        QCOMPARE(header->sortIndicatorSection(), 1);
    }

    // Sorting a large registry shows the wait window while it runs; a small one sorts without it.
    void aLargeRegistrySortsBehindTheWaitWindow()
    {
        Session s;
        QVERIFY(dmApi && dmApi->fmWaitMiniApi);
        struct ShowSeen : QObject
        {
            QStringList texts;
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                // The text is read at the moment the window is shown, so it has to be set before
                // that. The cast holds because the filter is installed on the wait window alone.
                if (event->type() == QEvent::Show)
                    texts << static_cast<TfmWaitMini*>(watched)->StatusText();
                return false;
            }
        } seen;
        dmApi->fmWaitMiniApi->installEventFilter(&seen);
        // The first count is exactly the threshold, which must already bring the window up; three
        // records stay well below it.
        for (const int rows : {TFmPreviewFiles::SortWaitRows, 3}) {
            QByteArray text = "name\tcode\n";
            text.reserve(rows * 10 + 16);
            // Codes run downwards in the file, so an upward sort has to move the records.
            for (int i = rows; i > 0; --i)
                text += QByteArray::number(i % 97) + '\t' + QByteArray::number(i) + '\n';
            const QString file = s.folders.filePath(QStringLiteral("big.csv"));
            QVERIFY(WriteBytes(file, text));
            TFmPreviewFiles p(file, QStringLiteral("15.01.2024"), QString());
            QString reason;
            QVERIFY2(p.Load(reason), qPrintable(reason));
            QCOMPARE(p.Model->rowCount(), rows);
            seen.texts.clear();
            p.TitleClick(1);
            QCOMPARE(seen.texts, rows >= TFmPreviewFiles::SortWaitRows ? QStringList{"Сортировка реестра"}
                                                                        : QStringList());
            QVERIFY(!dmApi->fmWaitMiniApi->isVisible());
            QCOMPARE(p.Model->Cell(0, 1), QStringLiteral("1"));
            QString last;
            // The codes are compared as text, so the last one is the greatest string and not the
            // greatest number: of 1 to 100 it would be "99", not "100".
            for (int i = 1; i <= rows; ++i)
                last = std::max(last, QString::number(i));
            QCOMPARE(p.Model->Cell(rows - 1, 1), last);
        }
        dmApi->fmWaitMiniApi->removeEventFilter(&seen);
    }

    // "Прервать" in the sort's wait window leaves the registry in its order and the titles unmarked.
    void aStoppedSortLeavesTheRegistryAsItWas()
    {
        Session s;
        TfmWaitMini* wait = dmApi->fmWaitMiniApi.data();
        QVERIFY(wait);
        const int rows = TFmPreviewFiles::SortWaitRows;
        QByteArray text = "name\tcode\n";
        for (int i = rows; i > 0; --i)
            text += QByteArray::number(i % 97) + '\t' + QByteArray::number(i) + '\n';
        const QString file = s.folders.filePath(QStringLiteral("big.csv"));
        QVERIFY(WriteBytes(file, text));
        TFmPreviewFiles p(file, QStringLiteral("15.01.2024"), QString());
        QString reason;
        QVERIFY2(p.Load(reason), qPrintable(reason));
        QTimer poll;
        poll.setInterval(0);
        bool clicked = false;
        // Presses the button as soon as it exists in the visible window. As in the editor's test,
        // this depends on events being processed while TitleClick is running.
        connect(&poll, &QTimer::timeout, wait, [&] {
            auto* stop = wait->findChild<QPushButton*>(QStringLiteral("btnStop"));
            if (!wait->isVisible() || !stop)
                return;
            poll.stop();
            QCOMPARE(stop->text(), QStringLiteral("Прервать"));
            stop->click();
            clicked = true;
        });
        poll.start();
        p.TitleClick(1);
        poll.stop();
        // Without this a sort that never offered the button could not be told from one that was
        // stopped.
        QVERIFY(clicked);
        QVERIFY(!wait->isVisible());
        QVERIFY(!wait->findChild<QPushButton*>(QStringLiteral("btnStop")));
        // The file's order is downwards, from the highest code to 1. A sort carried through would
        // have put "1" first, so these two cells show that nothing moved.
        QCOMPARE(p.Model->Cell(0, 1), QString::number(rows));
        QCOMPARE(p.Model->Cell(rows - 1, 1), QStringLiteral("1"));
        QVERIFY(!p.View->horizontalHeader()->isSortIndicatorShown());
        QVERIFY(s.Boxes().isEmpty());
        // Unstopped, the same click sorts.
        p.TitleClick(1);
        QCOMPARE(p.Model->Cell(0, 1), QStringLiteral("1"));
        QVERIFY(p.View->horizontalHeader()->isSortIndicatorShown());
    }

    // A cell of any length shows its start and is copied whole; the column fitted to it stays a column.
    void aLongCellIsShownCutAndCopiedWhole()
    {
        Session s;
        const QString file = s.folders.filePath(QStringLiteral("long.csv"));
        const QByteArray longText(200000, 'w');
        QVERIFY(WriteBytes(file, "code\tnote\n1\t" + longText + "\n"));
        TFmPreviewFiles p(file, QStringLiteral("15.01.2024"), QString());
        QString reason;
        QVERIFY2(p.Load(reason), qPrintable(reason));
        p.resize(700, 300);
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        p.chkRealSize->setChecked(true);
        QTableView* view = p.View;
        const QModelIndex cell = view->model()->index(0, 1);
        // The model hands out the full text; the cut concerns only what is painted and measured,
        // which is why copying can still return all of it.
        QCOMPARE(cell.data().toString().size(), longText.size());
        // The yardstick is the width of one letter more than ShownCellLength, with 20 pixels for
        // margins. A column fitted to all 200000 letters would be far beyond it.
        const int shownWidth = view->fontMetrics().horizontalAdvance(QString(TFmPreviewFiles::ShownCellLength + 1, u'w'));
        QVERIFY2(view->columnWidth(1) <= shownWidth + 20, qPrintable(QString::number(view->columnWidth(1))));
        // The copy keys go to the view as if typed, so its window must be active and the view must
        // hold the focus, with the long cell current.
        p.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&p));
        view->setCurrentIndex(cell);
        view->setFocus();
        QTest::keySequence(view, QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromLatin1(longText));
    }
};

BREVANTO_QTEST(TestRegPreview)

} // namespace tst_RegPreview

#include "tst_RegPreview.moc"

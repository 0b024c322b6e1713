// The free report against the stand-in: the checks in their order, the request with the form file as
// text, the received workbook shown and saved unchanged (under "report" and "report.xls" alike, read
// back with xlrd), an answer that is no workbook, and the one dialog kept for the run.

#include "core/channel/CMD.h"
#include "core/dictionaries/LocalData.h"
#include "shell/dialogs/DateField.h"
#include "shell/lists/DateFilter.h"
#include "operations/reports/ReportFree.h"
#include "platform/workbook/SheetView.h"
#include "tests/operations/FreeTransactTestKit.h"
#include "tests/operations/ReportKit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_ReportFree {

namespace {

using freetest::Env;

// The runner lambdas below capture locals of the test by reference, and a failed QVERIFY or
// QCOMPARE leaves the function early. Clearing the runner in a destructor keeps a later dialog
// from calling a lambda whose captured locals are gone.
struct ModalGuard
{
    ~ModalGuard() { SetModalRunner({}); }
};

// Opening with WriteOnly truncates, so a second call with the same folder replaces the text. The
// path comes back whether or not the file could be opened, and it stays valid only while the
// caller's QTemporaryDir lives.
QString WriteForm(const QTemporaryDir& dir, const QByteArray& text)
{
    const QString path = dir.filePath(QStringLiteral("форма.xml"));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text);
    return path;
}

QByteArray FixtureWorkbook()
{
    const QString xml = QString::fromUtf8(freetest::ReadFixture(QStringLiteral("standin/operations/free_report.xml")));
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("<file>([^<]*)</file>")).match(xml);
    return QByteArray::fromBase64(m.captured(1).toLatin1());
}

} // namespace

class TestReportFree : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls cleanup() after each test function and after each data row, so the kept dialog
    // is released between them and no field value leaks from one case into the next.
    void cleanup() { TfmFormReportFree::ReleaseInstance(); }
    void checksInOrder_data();
    void checksInOrder();
    void validRequestShownAndSaved();
    void answerWithoutWorkbook();
    void workbookBeyondTheAnswerLimit();
    void dialogKeptForTheRun();
};

void TestReportFree::checksInOrder_data()
{
    QTest::addColumn<bool>("fromTemplate");
    QTest::addColumn<QString>("file");   // "<form>": an existing form file
    QTest::addColumn<bool>("unit");
    QTest::addColumn<QString>("expected");
    // The rows pin down which check speaks first. In the second one both the file and the unit are
    // wrong, and the expected box names the file; in the third the file exists, so the check for
    // the unit is reached.
    QTest::newRow("no file, stored reports chosen") << true << "" << true << "E:Необходимо выбрать файл формы отчета.";
    QTest::newRow("missing file before the unit") << false << "/nowhere/form.xml" << false
                                                  << "E:Файл /nowhere/form.xml не найден!";
    QTest::newRow("no unit") << false << "<form>" << false << "E:Необходимо выбрать условную единицу!";
}

void TestReportFree::checksInOrder()
{
    QFETCH(bool, fromTemplate);
    QFETCH(QString, file);
    QFETCH(bool, unit);
    QFETCH(QString, expected);
    Env env;
    env.Fixture(QStringLiteral("free_report"));
    QTemporaryDir dir;
    TfmFormReportFree* dialog = TfmFormReportFree::Instance();
    dialog->RefillLists();
    // Index 0 is selected further down, and on an empty combo box that would leave nothing chosen,
    // so the case with a unit would fail for the wrong reason.
    QVERIFY(dialog->cbCurr->count() > 0);
    dialog->rbTemplate->setChecked(fromTemplate);
    QCOMPARE(dialog->cbTemplate->isEnabled(), fromTemplate);
    QCOMPARE(dialog->edtFile->isEnabled(), !fromTemplate);
    QVERIFY(!dialog->btnSaveTemplate->isEnabled());
    // The data function cannot know the temporary folder, so the row carries the marker "<form>"
    // and it is turned into a real path here. Other values, the empty one included, go into the
    // field as they are.
    dialog->edtFile->setText(file == QLatin1String("<form>") ? WriteForm(dir, "<report/>") : file);
    dialog->cbCurr->setCurrentIndex(unit ? 0 : -1);
    // The boxes are compared as a complete list, so whatever was shown while the lists were filled
    // has to go before the click.
    env.messages->shown.clear();
    dialog->btnMakeReport->click();
    QCOMPARE(env.Boxes(), QStringList{expected});
    QVERIFY(env.Sent(QStringLiteral("free_report")).isEmpty());
}

void TestReportFree::validRequestShownAndSaved()
{
    Env env;
    env.Fixture(QStringLiteral("free_report"));
    ModalGuard guard;
    QTemporaryDir dir;
    const QByteArray form = "<report name=\"Обороты\"><column>sum</column></report>";
    TfmFormReportFree* dialog = TfmFormReportFree::Instance();
    dialog->RefillLists();
    dialog->edtFile->setText(WriteForm(dir, form));
    // The range carries times, yet the request is expected to hold plain dates: 31 January
    // 23:59:59 becomes date_end=2024-01-31.
    dialog->frDates->SetRange(QDateTime(QDate(2024, 1, 1), QTime(0, 0)), QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59)));
    dialog->cbCurr->setCurrentIndex(0);
    const QString unit = ComboGetValue(dialog->cbCurr);
    QVERIFY(!unit.isEmpty());
    QVERIFY(dialog->cbCurrResult->count() == 3);
    dialog->cbCurrResult->setCurrentIndex(1);

    const QByteArray received = FixtureWorkbook();
    QVERIFY(!received.isEmpty());
    QStringList written;
    bool shown = false;
    // This runs in place of the dialog's own modal loop, while btnMakeReport->click() is still on
    // the stack. QVERIFY leaves by a plain return, which a lambda returning int cannot use, so a
    // failed check returns Rejected before anything is saved. The folder comparison after the
    // click then fails.
    SetModalRunner([&](QDialog& d) {
        auto* viewer = qobject_cast<TReportFree*>(&d);
        if (!viewer)
            return int(QDialog::Rejected);
        shown = true;
        const TBiffWorkbook& book = viewer->Book();
        // Rows and columns count from zero, so (3, 0) is cell A4. The same cell is read again with
        // xlrd from the saved file.
        if (book.SheetCount() != 1 || book.Sheet(0).Text(3, 0) != QStringLiteral("Мобильная связь")
            || viewer->svReport->Model()->rowCount() < 6)
            return int(QDialog::Rejected);
        viewer->resize(700, 360);
        actiontest::Shot(*viewer, QStringLiteral("free-report-view.png"));
        // The chosen name with and without the suffix ends in one file.
        for (const char* name : {"report", "report.xls"}) {
            // The file name must be queued before the click that asks for it. Two names are queued
            // in two passes, so the second save goes over the file left by the first.
            env.messages->files.enqueue(dir.filePath(QLatin1String(name)));
            viewer->btnSave->click();
        }
        return int(QDialog::Accepted);
    });
    dialog->resize(560, 330);
    actiontest::Shot(*dialog, QStringLiteral("free-report-params.png"));
    dialog->btnMakeReport->click();
    QVERIFY(shown);
    QCOMPARE(env.Boxes(), QStringList());

    const auto sent = env.Sent(QStringLiteral("free_report"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().path, QStringLiteral("/semtra/statistics.py"));
    // The list is compared in order: the two dates, the form file's text, the unit, then the
    // result currency. The form contains Cyrillic, so this also shows that its UTF-8 text reaches
    // the request undamaged.
    QCOMPARE(actiontest::OwnParams(sent.first()),
             (QStringList{QStringLiteral("date_start=2024-01-01"), QStringLiteral("date_end=2024-01-31"),
                          QStringLiteral("file=") + QString::fromUtf8(form), QStringLiteral("conventional_units=") + unit,
                          QStringLiteral("curr_all=") + ComboGetValue(dialog->cbCurrResult)}));

    QDir folder(dir.path());
    // The pattern would also catch a plain "report" or a doubled suffix such as "report.xls.xls".
    // The form file lies in the same folder, but its name does not match.
    QCOMPARE(folder.entryList({QStringLiteral("report*")}, QDir::Files), QStringList{"report.xls"});
    QFile saved(dir.filePath(QStringLiteral("report.xls")));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // Comparing bytes, not cells, proves that the received file itself is saved and not a workbook
    // written anew from what the viewer parsed.
    QCOMPARE(saved.readAll(), received);
    QString err;
    const QJsonObject book = reportkit::ReadWithXlrd(saved.fileName(), err);
    QVERIFY2(!book.isEmpty(), qPrintable(err));
    QCOMPARE(reportkit::XlrdCell(book, 0, 3, 0).value(QStringLiteral("v")).toString(), QStringLiteral("Мобильная связь"));
    QCOMPARE(reportkit::XlrdCell(book, 0, 4, 2).value(QStringLiteral("v")).toDouble(), 12000.0);
    // The dialog stays open after the viewer.
    QVERIFY(dialog->result() != QDialog::Accepted);
}

void TestReportFree::answerWithoutWorkbook()
{
    Env env;
    ModalGuard guard;
    bool opened = false;
    SetModalRunner([&](QDialog&) {
        opened = true;
        return int(QDialog::Rejected);
    });
    // The two answers fail at different depths: the first is not base64 at all, the second decodes
    // cleanly to bytes that are no workbook.
    for (const QString& file : {QStringLiteral("не base64"), QString::fromLatin1(QByteArray("plain text").toBase64())}) {
        env.f.server->onCommand(QStringLiteral("free_report"), [file](const standin::RecordedRequest&) {
            return standin::Answer::success().value(QStringLiteral("file"), file);
        });
        QTemporaryDir dir;
        TfmFormReportFree* dialog = TfmFormReportFree::Instance();
        dialog->RefillLists();
        dialog->edtFile->setText(WriteForm(dir, "x"));
        dialog->cbCurr->setCurrentIndex(0);
        env.messages->shown.clear();
        dialog->btnMakeReport->click();
        // One box per pass is required, and only its error prefix is compared, since the two
        // answers need not give the same wording.
        QCOMPARE(env.Boxes().size(), 1);
        QVERIFY(env.Boxes().first().startsWith(QStringLiteral("E:")));
    }
    QVERIFY(!opened);
}

// A small file that would unpack beyond what an answer may: refused with the reason, no viewer opened.
void TestReportFree::workbookBeyondTheAnswerLimit()
{
    Env env;
    ModalGuard guard;
    // The default options outlive this test, so the usual ones are kept for Restore. Its
    // destructor puts them back even when a check below leaves the function early; otherwise later
    // tests would run with the 1 MB limit.
    const TCMDOptions usual = DefaultCMDOptions();
    TCMDOptions limited = usual;
    limited.MaxAnswerBytes = 1024 * 1024;
    SetDefaultCMDOptions(limited);
    struct Restore
    {
        TCMDOptions options;
        ~Restore() { SetDefaultCMDOptions(options); }
    } restore{usual};

    TBiffWorkbook big;
    // One border call touches 200 rows (0 to 199) across the full width, which makes a workbook
    // with many cells and almost no content: small as a file, large once loaded.
    big.AddSheet().SetBorder({0, 0, 199, TBiffSheet::MaxColumns - 1}, TCellBorder::Thin);
    QByteArray file;
    QString error;
    QVERIFY2(big.SaveToBytes(file, error), qPrintable(error));
    // Base64 turns three bytes into four characters, hence 4 / 3. The encoded file must stay under
    // a quarter of the limit, 262144 of 1048576, so that the refusal can come only from the
    // unpacked size and not from the length of the answer.
    QVERIFY(file.size() * 4 / 3 < limited.MaxAnswerBytes / 4);
    env.f.server->onCommand(QStringLiteral("free_report"), [file](const standin::RecordedRequest&) {
        return standin::Answer::success().value(QStringLiteral("file"), QString::fromLatin1(file.toBase64()));
    });
    bool opened = false;
    SetModalRunner([&](QDialog&) {
        opened = true;
        return int(QDialog::Rejected);
    });
    QTemporaryDir dir;
    TfmFormReportFree* dialog = TfmFormReportFree::Instance();
    dialog->RefillLists();
    dialog->edtFile->setText(WriteForm(dir, "x"));
    dialog->cbCurr->setCurrentIndex(0);
    env.messages->shown.clear();
    dialog->btnMakeReport->click();
    QCOMPARE(env.Boxes(), QStringList{QStringLiteral("E:Не удалось открыть файл отчета: Книга слишком велика: в памяти "
                                                     "она заняла бы больше 1 МБ.")});
    QVERIFY(!opened);
}

void TestReportFree::dialogKeptForTheRun()
{
    Env env;
    ModalGuard guard;
    int shows = 0;
    SetModalRunner([&](QDialog&) {
        ++shows;
        return int(QDialog::Rejected);
    });
    TfmFormReportFree* first = TfmFormReportFree::Instance();
    QVERIFY(!first->Execute());
    first->edtFile->setText(QStringLiteral("/tmp/form.xml"));
    // The combo box is filled by the Execute() above, so a choice can be made only now. Taking the
    // last entry shows, when there are several, that a refill does not fall back to the first.
    first->cbCurr->setCurrentIndex(first->cbCurr->count() - 1);
    const QString unit = ComboGetValue(first->cbCurr);
    first->cbCurrResult->setCurrentIndex(0);
    first->frDates->dtpBegin->setDate(QDate(2023, 5, 1));
    TfmFormReportFree* again = TfmFormReportFree::Instance();
    QCOMPARE(again, first);
    QVERIFY(!again->Execute());
    QCOMPARE(shows, 2);
    QCOMPARE(again->edtFile->text(), QStringLiteral("/tmp/form.xml"));
    // The value is compared and not the index, because the list is filled again at the second
    // show.
    QCOMPARE(ComboGetValue(again->cbCurr), unit);
    QCOMPARE(again->frDates->dtpBegin->date(), QDate(2023, 5, 1));
    // Unlike the other fields, the result currency is not kept: index 0 was chosen before, and the
    // second show leaves the three entries with none selected.
    QCOMPARE(again->cbCurrResult->currentIndex(), -1);
    QCOMPARE(again->cbCurrResult->count(), 3);
    // Both lists were fetched afresh at each show.
    QCOMPARE(env.Sent(QStringLiteral("getlist_curr")).size(), 2);
}

BREVANTO_QTEST(TestReportFree)

} // namespace tst_ReportFree

#include "tst_ReportFree.moc"

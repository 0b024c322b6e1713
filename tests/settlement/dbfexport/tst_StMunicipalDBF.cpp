// The municipal DBF export dialog on the demo set: the file name from the end date, the operators that choose
// their template, the file written from the sample template and read back under a comma locale, an answer
// without rows, and a missing template.
#include "DbfReadBack.h"
#include "core/local/UserFolders.h"
#include "core/service/dmApi.h"
#include "settlement/dbfexport/StMunicipalDBF.h"
#include "shell/dialogs/DateField.h"
#include "tests/settlement/payouts/PayoutTesting.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include <clocale>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_StMunicipalDBF {

using namespace payouttest;

namespace {

// A file that does not open reads as an empty array, the same as an empty file, so a contains()
// check on it simply fails.
QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The sample templates in the user's "dbf/".
void CopyTemplates()
{
    // The folder is looked up through dmApi, which must be set by then; both callers make their
    // Session first.
    const QString folder = QDir(dmApi->PathSettings).filePath(QStringLiteral("dbf"));
    QDir().mkpath(folder);
    for (const char* name : {"s_sk.dbf", "s_uk.dbf", "s_fk.dbf"}) {
        // QFile::copy does not overwrite an existing file, so a template left in the folder has to
        // go first, or the old one would stay in use.
        QFile::remove(QDir(folder).filePath(QLatin1String(name)));
        QFile::copy(QStringLiteral(BREVANTO_SOURCE_DIR "/resources/Template/dbf/") + QLatin1String(name),
                    QDir(folder).filePath(QLatin1String(name)));
    }
}

// Sets both ends of the period, not just the end: the start goes to midnight of the same day. For
// 2024-03-05 the dialog then asks for 2024-03-05 00:00:00 to 2024-03-05 23:59:59.
void SetEnd(TfmStMunicipalDBF& dialog, const QDate& end)
{
    dialog.dtpStart->setDateTime(QDateTime(end, QTime(0, 0, 0)));
    dialog.dtpEnd->setDateTime(QDateTime(end, QTime(23, 59, 59)));
}

} // namespace

// Qt Test runs each private slot as a case of its own, in the order declared. The "dbf" folder
// under PathSettings lies outside the cases' own objects, so a case that depends on its contents
// first fills it with CopyTemplates or removes it.
class TestStMunicipalDBF : public QObject
{
    Q_OBJECT
private slots:
    void fileNamesFromTheEndDate()
    {
        struct Case
        {
            QString templ;
            QDate end;
            QString file;
            QString base;
        };
        // The letters D, M and Y give way to the zero-padded end date, and the base name is the
        // pattern without them: s_skDDMM on 5 March 2024 gives s_sk0503.dbf, with s_sk.dbf as its
        // template. YY takes the last two digits of the year, so 9 January 2025 becomes 250109.
        const Case cases[] = {{"s_skDDMM", {2024, 3, 5}, "s_sk0503.dbf", "s_sk.dbf"},
                              {"s_ukDDMM", {2024, 12, 31}, "s_uk3112.dbf", "s_uk.dbf"},
                              {"s_fkDDMMYYYY", {2025, 1, 9}, "s_fk09012025.dbf", "s_fk.dbf"},
                              {"rYYMMDD", {2025, 1, 9}, "r250109.dbf", "r.dbf"}};
        for (const Case& c : cases) {
            const TMunicipalFileName n = MunicipalFileName(c.templ, c.end);
            QCOMPARE(n.fileName, c.file);
            QCOMPARE(n.baseName, c.base);
        }
    }

    void operatorsChooseTheirFileName()
    {
        Session s;
        // The operator list is answered with its municipal variant, which has to be in place
        // before Prepare for the codes looked up below to be found.
        s.Answer(QStringLiteral("getlist_self_payform"), QStringLiteral("getlist_self_payform_municipal"));
        TfmStMunicipalDBF dialog(nullptr);
        dialog.Prepare();
        // No operator is chosen at first, yet a file name already is.
        QCOMPARE(dialog.cbOperator->currentIndex(), -1);
        QCOMPARE(dialog.cbFileName->currentText(), QStringLiteral("s_skDDMM"));
        QCOMPARE(dialog.cbEncoding->currentText(), QStringLiteral("DOS"));
        QVERIFY(!dialog.cbEncoding->isEnabled() && !dialog.cbFormat->isEnabled());
        // Yesterday, all of it.
        QCOMPARE(dialog.dtpStart->dateTime(), QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0, 0)));
        QCOMPARE(dialog.dtpEnd->dateTime(), QDateTime(QDate::currentDate().addDays(-1), QTime(23, 59, 59)));
        dialog.cbOperator->setCurrentIndex(dialog.cbOperator->findData(QStringLiteral("6718")));
        QCOMPARE(dialog.cbFileName->currentText(), QStringLiteral("s_ukDDMM"));
        dialog.cbOperator->setCurrentIndex(dialog.cbOperator->findData(QStringLiteral("210")));
        QCOMPARE(dialog.cbFileName->currentText(), QStringLiteral("s_ukDDMM"));
        // Going back from an s_uk operator shows that the name follows each choice and does not
        // stay at the last one.
        dialog.cbOperator->setCurrentIndex(dialog.cbOperator->findData(QStringLiteral("6717")));
        QCOMPARE(dialog.cbFileName->currentText(), QStringLiteral("s_skDDMM"));
    }

    // The period typed over the shown one is the period asked for; an end the calendar has not is refused by its
    // caption, nothing asked and the text kept.
    void typedPeriodIsThePeriodAskedFor()
    {
        Session s;
        TfmStMunicipalDBF dialog(nullptr);
        dialog.Prepare();
        dialog.cbOperator->setCurrentIndex(0);
        // The field already shows a date; selecting it all makes the typed text replace it instead
        // of mixing with it.
        dialog.dtpStart->selectAll();
        // Only the date is typed here; the request further down carries 00:00:00 as its time.
        QTest::keyClicks(dialog.dtpStart, QStringLiteral("15.06.2026"));
        dialog.dtpEnd->selectAll();
        QTest::keyClicks(dialog.dtpEnd, QStringLiteral("31.02.2026 23:59:59"));
        dialog.btnSaveClick();
        // The impossible end stops the export before the request, so even the valid start is not
        // sent.
        QVERIFY(s.Sent(QStringLiteral("getlist_muni_dbf")).isEmpty());
        QCOMPARE(s.Boxes(), QStringList{
            "E:В поле \"Период по\" указана несуществующая дата: \"31.02.2026 23:59:59\"."});
        QCOMPARE(dialog.dtpEnd->text(), QStringLiteral("31.02.2026 23:59:59"));

        dialog.dtpEnd->selectAll();
        QTest::keyClicks(dialog.dtpEnd, QStringLiteral("30.06.2026 23:59:59"));
        dialog.btnSaveClick();
        // The start typed before the refusal still holds, and both dates go out year first,
        // whatever form they were typed in.
        QCOMPARE(s.LastParams(QStringLiteral("getlist_muni_dbf")),
                 QStringList({"payform=210", "date_start=2026-06-15 00:00:00", "date_end=2026-06-30 23:59:59"}));
    }

    void theRegistryIsWrittenFromItsTemplate()
    {
        // A decimal comma in the process's locale must not reach the file.
        QVERIFY(std::setlocale(LC_ALL, "ru_RU.UTF-8"));
        // Both locales are switched because they are separate: setlocale governs the C library's
        // number formatting, QLocale's default governs Qt's.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        Session s;
        CopyTemplates();
        QTemporaryDir out;
        TfmStMunicipalDBF dialog(nullptr);
        dialog.Prepare();
        dialog.cbOperator->setCurrentIndex(0);
        SetEnd(dialog, QDate(2024, 3, 5));
        const QString target = QDir(out.path()).filePath(QStringLiteral("s_sk0503.dbf"));
        // The queued name stands in for the user's choice in the save dialog; one name serves one
        // save.
        s.demo.messages->files.enqueue(target);
        dialog.btnSaveClick();
        QCOMPARE(s.LastParams(QStringLiteral("getlist_muni_dbf")),
                 QStringList({"payform=210", "date_start=2024-03-05 00:00:00", "date_end=2024-03-05 23:59:59"}));
        QCOMPARE(s.Boxes().last(), "I:" + LangMessage(QStringLiteral("message422")));
        QString error;
        const QJsonArray records = dbftest::ReadBack(target, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(records.size(), 3);
        const QJsonArray first = records.at(0).toArray();
        // ReadBack puts the deleted flag at index 0, so index 8 is the eighth field of the record.
        QCOMPARE(first.at(8).toDouble(), 12.5);
        QCOMPARE(first.at(4).toString(), QStringLiteral("Ёлкина Анна Сергеевна"));
        QCOMPARE(first.at(2).toString(), QStringLiteral("2024-01-14"));
        // The raw bytes show what the parsed number cannot: a decimal point, and the value padded
        // on the left with five spaces to ten characters.
        QVERIFY(Bytes(target).contains("     12.50"));
        std::setlocale(LC_ALL, "C");
        QLocale::setDefault(QLocale::c());

        // Cancelling the save dialog writes nothing.
        QFile::remove(target);
        // The only queued name was used by the first save, so this click gets none, which counts
        // as cancelling.
        dialog.btnSaveClick();
        QVERIFY(!QFile::exists(target));
    }

    void withoutRowsTheFileIsTheTemplate()
    {
        Session s;
        CopyTemplates();
        s.Answer(QStringLiteral("getlist_muni_dbf"), QStringLiteral("getlist_muni_dbf_empty"));
        QTemporaryDir out;
        TfmStMunicipalDBF dialog(nullptr);
        SetEnd(dialog, QDate(2024, 3, 5));
        // The third entry is the s_fk pattern; it is set by hand, with no operator chosen.
        dialog.cbFileName->setCurrentIndex(2);
        const QString target = QDir(out.path()).filePath(QStringLiteral("s_fk0503.dbf"));
        s.demo.messages->files.enqueue(target);
        dialog.btnSaveClick();
        // The comparison is with the copy in the settings folder, the one the export works from.
        QCOMPARE(Bytes(target), Bytes(QDir(dmApi->PathSettings).filePath(QStringLiteral("dbf/s_fk.dbf"))));
    }

    void aMissingTemplateWritesNothing()
    {
        Session s;
        // Templates copied by an earlier case would otherwise be found here.
        QDir(QDir(dmApi->PathSettings).filePath(QStringLiteral("dbf"))).removeRecursively();
        QTemporaryDir out;
        TfmStMunicipalDBF dialog(nullptr);
        SetEnd(dialog, QDate(2024, 3, 5));
        const QString target = QDir(out.path()).filePath(QStringLiteral("s_sk0503.dbf"));
        s.demo.messages->files.enqueue(target);
        dialog.btnSaveClick();
        const QString templ = QDir(dmApi->PathSettings).filePath(QStringLiteral("dbf/s_sk.dbf"));
        // The message ends with the full path at which the template was expected, so the user can
        // see where to put it.
        QCOMPARE(s.Boxes().last(), "I:" + LangMessage(QStringLiteral("message421")) + ": " + templ);
        QVERIFY(!QFile::exists(target));
    }

    // A fresh data folder without "dbf/" takes the template shipped beside the program on first use.
    void aFreshDataFolderTakesTheShippedTemplate()
    {
        Session s;
        QDir(QDir(dmApi->PathSettings).filePath(QStringLiteral("dbf"))).removeRecursively();
        const QString shipped = QDir(PathProgram()).filePath(QStringLiteral("Template/dbf/s_sk.dbf"));
        QVERIFY(QDir().mkpath(QFileInfo(shipped).path()));
        // A copy left by an interrupted run would make QFile::copy fail.
        QFile::remove(shipped);
        QVERIFY(QFile::copy(QStringLiteral(BREVANTO_SOURCE_DIR "/resources/Template/dbf/s_sk.dbf"), shipped));
        QTemporaryDir out;
        TfmStMunicipalDBF dialog(nullptr);
        SetEnd(dialog, QDate(2024, 3, 5));
        const QString target = QDir(out.path()).filePath(QStringLiteral("s_sk0503.dbf"));
        s.demo.messages->files.enqueue(target);
        dialog.btnSaveClick();
        QCOMPARE(s.Boxes().last(), "I:" + LangMessage(QStringLiteral("message422")));
        // The template is now in the settings folder as well: it is copied there, not just read
        // from beside the program.
        QVERIFY(QFile::exists(QDir(dmApi->PathSettings).filePath(QStringLiteral("dbf/s_sk.dbf"))));
        QVERIFY(QFile::exists(target));
        // Left in place, the shipped copy would supply a template to aMissingTemplateWritesNothing
        // on the next run, and that case needs there to be none.
        QFile::remove(shipped);
    }

    void theDialogAsTheUserSeesIt()
    {
        Session s;
        TfmStMunicipalDBF dialog(nullptr);
        dialog.Prepare();
        dialog.show();
        // The window has to be on screen before its picture is taken.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        Shot(dialog, QStringLiteral("municipal-dbf.png"));
    }
};

BREVANTO_QTEST(TestStMunicipalDBF)

} // namespace tst_StMunicipalDBF

#include "tst_StMunicipalDBF.moc"

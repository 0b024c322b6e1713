// The printed forms of a user: fetched from the stand-in server, filled, saved as PDF and read back.
#include "core/answers/AnswerParser.h"
#include "core/service/PrintDataSources.h"
#include "core/service/dmApi.h"
#include "platform/report/Report.h"
#include "platform/ui/RecordingMessageService.h"
#include "tests/support/ServiceFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_PrintDataSources {

using standin::Answer;
using standin::AnswerTable;

namespace {

// The single-digit hour is useful: the tests expect "17.05.2024 9:05:07", so the hour prints
// without a leading zero while the minutes and seconds keep theirs.
const QDateTime kNow(QDate(2024, 5, 17), QTime(9, 5, 7));

// One row per field: alias (or param), value, value_text.
AnswerTable Details(const QString& name, const QList<QStringList>& rows, const QString& key = QStringLiteral("alias"))
{
    // The key column decides which kind of answer is imitated: "alias" for rows looked up without
    // regard to case, "param" for the older answer, which compares names exactly. Each row must
    // hold its three cells in the order of the columns set here.
    AnswerTable t;
    t.name = name;
    t.columns = {{key, key}, {QStringLiteral("value"), QStringLiteral("value")},
                 {QStringLiteral("value_text"), QStringLiteral("value_text")}};
    t.rows = rows;
    return t;
}

// Shared by most of the form tests, so a changed cell shows up in several of them. Some blanks
// matter: jur_city is empty while jur_address is filled, so the address must print without a
// leading comma, and work_name is empty while work_post is filled, so the post must stand alone.
const QList<QStringList> kPerson{
    {QStringLiteral("SurName"), QStringLiteral("x"), QStringLiteral("Щукина")},  // the alias in another case
    {QStringLiteral("firstname"), QString(), QStringLiteral("Ёлка")},
    {QStringLiteral("patronymic"), QString(), QStringLiteral("Эдуардовна")},
    {QStringLiteral("date_birth"), QStringLiteral("1980-02-01"), QStringLiteral("01.02.1980")},
    {QStringLiteral("birth_place"), QString(), QStringLiteral("г. Вологда")},
    {QStringLiteral("citizenship"), QStringLiteral("643"), QStringLiteral("Россия")},
    {QStringLiteral("pasport_type"), QStringLiteral("21"), QStringLiteral("Паспорт гражданина РФ")},
    {QStringLiteral("pasport_serial"), QStringLiteral("1904"), QString()},  // no text: the value prints
    {QStringLiteral("pasport_number"), QStringLiteral("554433"), QString()},
    {QStringLiteral("pasport_date_delivery"), QString(), QStringLiteral("12.03.2005")},
    {QStringLiteral("pasport_place_delivery"), QString(), QStringLiteral("ОВД Северного района")},
    {QStringLiteral("pasport_code_place"), QString(), QStringLiteral("352-017")},
    {QStringLiteral("jur_city"), QString(), QString()},
    {QStringLiteral("jur_address"), QString(), QStringLiteral("ул. Ленина, д. 5")},
    {QStringLiteral("jur_apartment"), QString(), QStringLiteral("12")},
    {QStringLiteral("fact_address"), QString(), QStringLiteral("пр. Мира, д. 7")},
    {QStringLiteral("fact_apartment"), QString(), QStringLiteral("3")},
    {QStringLiteral("fact_city"), QString(), QStringLiteral("Череповец")},
    {QStringLiteral("mobile"), QString(), QStringLiteral("+79110001122")},
    {QStringLiteral("email"), QString(), QStringLiteral("elka@example.org")},
    {QStringLiteral("work_name"), QString(), QString()},
    {QStringLiteral("work_post"), QString(), QStringLiteral("пенсионер")},
    {QStringLiteral("gender"), QStringLiteral("female"), QStringLiteral("женский")},
    {QStringLiteral("ipdl_you"), QStringLiteral("0"), QStringLiteral("Нет")},
};

// The base is taken by value, so kPerson itself stays unchanged. The extra rows go to the end,
// behind the shared ones.
QList<QStringList> Rows(QList<QStringList> base, const QList<QStringList>& more)
{
    base += more;
    return base;
}

// Writes the answer out and reads it back through ParseXML, so the tests work on what the real
// parser builds and not on a hand-made object. A parse failure ends the whole run with qFatal,
// because QVERIFY leaves with a bare return, which a function returning a value cannot use.
IResultCMDPtr Parsed(const Answer& a)
{
    IResultCMDPtr res;
    QString err;
    if (!ParseXML(QStringLiteral("test"), CreateHybridArray(), QString(), standin::writeAnswer(a), res, err))
        qFatal("answer not parsed: %s", qPrintable(err));
    return res;
}

// The "-" argument sends the text to standard output. A tool that does not start, runs over a
// minute or exits with an error gives an empty string, and any search for a printed value in it
// then fails.
QString PdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    // Line breaks inside a field are not what is checked.
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

QVariant Field(const TReportDataSourcePtr& source, const QString& name)
{
    // Keeps a missing column apart from an empty field. Several tests expect an empty string, and
    // a misspelt column name must not pass for one.
    if (source->ColumnIndex(name) < 0)
        qFatal("no field %s in %s", qPrintable(name), qPrintable(source->Name()));
    return source->Value(0, name);
}

// A service object logged in to the stand-in, the forms in its report folder, and the forms
// saved as PDF instead of previewed.
struct Printing
{
    // Must stay declared before print, which is built from f.api. Members are destroyed in reverse
    // order, so the api also outlives the object that uses it.
    testsupport::ServiceFixture f;
    // Held here as well as by the installed service, so the tests can read the recorded boxes
    // after a form has run.
    std::shared_ptr<ui::RecordingMessageService> messages = std::make_shared<ui::RecordingMessageService>();
    TPrintDataSources print{f.api.get()};
    // Holds the exported PDFs and removes them together with the directory when the test ends.
    QTemporaryDir out;
    // Path of the latest exported form; it stays empty until ShowReport has run.
    QString pdf;
    // Counts the calls of ShowReport, so the tests of refused forms can check that it was never
    // reached.
    int shown = 0;

    Printing()
    {
        // The login must not appear among the recorded requests: the tests expect a count of 0
        // when a form stops early and exactly 1 after a card order.
        f.LogIn();
        ui::setMessageService(messages);
        // The templates come from the source tree, so the text checks below also depend on the
        // wording of the shipped forms.
        const QDir templates(QStringLiteral(BREVANTO_SOURCE_DIR "/resources/Template/Reports"));
        for (const QString& name : templates.entryList(QDir::Files)) {
            // QFile::copy refuses to overwrite, so an existing copy has to go first; when there is
            // none, the failed remove does no harm. PathReport is joined to the name directly and
            // so must end with a separator.
            QFile::remove(f.api->PathReport + name);
            QFile::copy(templates.filePath(name), f.api->PathReport + name);
        }
        // Replaces the clock before a test prints anything, so the dates on the forms can be
        // compared with fixed text.
        print.Clock = [] { return kNow; };
        // The lambda keeps a pointer to this object, so it is valid only while the object lives
        // and stays in place. The counter goes up before the export, so a failed export counts
        // too. It also numbers the files: the first form becomes form1.pdf.
        print.ShowReport = [this](TReport& report, QString& err) {
            ++shown;
            pdf = out.filePath(QStringLiteral("form%1.pdf").arg(shown));
            return report.ExportToPdf(pdf, err);
        };
    }
    // Being a destructor, this also runs when a failed QVERIFY leaves the test early, so the
    // recorder does not stay installed for the next test.
    ~Printing() { ui::setMessageService(nullptr); }

    // The printed text, once the first page has rendered as a picture to look at; empty when
    // the PDF does not render.
    QString Printed(const QString& pictureName) const
    {
        QProcess p;
        // Only page 1 is rendered, at 60 dpi, and -singlefile keeps the page number out of the
        // name: "IPDL" gives /tmp/report-IPDL.png. The picture lies outside the temporary
        // directory, so it remains after the run until the next one overwrites it.
        p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                             QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                             QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
                                             QStringLiteral("/tmp/report-") + pictureName});
        // A PDF that cannot be rendered counts as not printed even if its text could be extracted;
        // the empty result makes VerifyPrinted fail.
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            qWarning("pdftoppm: %s", p.readAllStandardError().constData());
            return QString();
        }
        return PdfText(pdf);
    }
    QStringList Boxes() const
    {
        // Each box becomes "title: text", in the order shown. Comparing with an empty list
        // therefore checks that no box appeared at all.
        QStringList list;
        for (const auto& m : messages->shown)
            list << m.title + QStringLiteral(": ") + m.text;
        return list;
    }
};

// The text has had its white space folded, so the expected values must use single spaces and no
// line breaks. QVERIFY2 returns from this helper only: the first missing value ends the loop and
// marks the test as failed, but the calling test goes on.
void VerifyPrinted(const QString& text, const QStringList& values)
{
    for (const QString& v : values)
        QVERIFY2(text.contains(v), qPrintable(QStringLiteral("«%1» not in: %2").arg(v, text)));
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named with the suffix _data supplies the
// rows for the slot it is named after. Q_OBJECT stands in a .cpp file here, so the .moc include at
// the end is needed for the class to link.
class TestPrintDataSources : public QObject
{
    Q_OBJECT

private slots:
    // A failure in initTestCase keeps Qt Test from running the other tests, so a missing tool
    // gives one clear message instead of a failed text check per form. The pdftoppm used for the
    // pictures belongs to the same package.
    void initTestCase()
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-v")});
        if (!p.waitForFinished(30000))
            QFAIL("pdftotext is missing: poppler-utils is not installed (scripts/install-deps installs it)");
    }

    // The last argument of GetFieldValue chooses between value_text (true) and value (false).
    void fieldReadersFindRowsByName()
    {
        Answer details;
        details.tables << Details(QStringLiteral("details"), kPerson);
        const IResultCMDPtr answer = Parsed(details);
        // The row is spelt "SurName", so this passes only if the case of the alias is ignored. The
        // next line reads the same row's value, "x".
        QCOMPARE(GetFieldValue(answer, QStringLiteral("surname"), true), QStringLiteral("Щукина"));
        QCOMPARE(GetFieldValue(answer, QStringLiteral("SURNAME"), false), QStringLiteral("x"));
        // This row has no text, so the value "1904" is returned although the text was asked for.
        QCOMPARE(GetFieldValue(answer, QStringLiteral("pasport_serial"), true), QStringLiteral("1904"));
        // A name that is not in the table reads as an empty string, just like a blank field.
        QCOMPARE(GetFieldValue(answer, QStringLiteral("no_such"), true), QString());
        // GetFieldValueStr returns the value and not the text: "female" rather than "женский".
        QCOMPARE(GetFieldValueStr(answer, QStringLiteral("gender")), QStringLiteral("female"));
        // The flag is taken from the value "0", which reads as false.
        QVERIFY(!GetFieldValueBool(answer, QStringLiteral("ipdl_you")));

        // The older answer compares its "param" exactly.
        uCMD_::TResultCMD older;
        older.Table = std::make_unique<uCMD_::TResultFields>();
        older.Table->ColName = {QStringLiteral("param"), QStringLiteral("value"), QStringLiteral("value_text")};
        // The names differ by case and "surname" occurs twice, so both the exact comparison and
        // the choice among duplicates can be seen.
        older.Table->Data = {{QStringLiteral("Surname"), QStringLiteral("a"), QStringLiteral("А")},
                             {QStringLiteral("surname"), QStringLiteral("b"), QString()},
                             {QStringLiteral("surname"), QStringLiteral("c"), QStringLiteral("В")}};
        // Built by hand, without the parser, so both counts have to be set to match the three rows
        // of three cells.
        older.Table->RowCount = 3;
        older.Table->ColCount = 3;
        // Of the two rows named "surname" the first one wins; it has no text, so its value "b"
        // comes back and the text "В" of the later row is not reached.
        QCOMPARE(GetFieldValue(&older, QStringLiteral("surname"), true), QStringLiteral("b"));
        QCOMPARE(GetFieldValue(&older, QStringLiteral("Surname"), true), QStringLiteral("А"));
        // No row has this exact spelling, so the result is empty where the newer answer would have
        // found the name.
        QCOMPARE(GetFieldValue(&older, QStringLiteral("SURNAME"), true), QString());
        // The cast picks the overload for the older answer, which must accept a null pointer and
        // return an empty string.
        QCOMPARE(GetFieldValue(static_cast<const uCMD_::TResultCMD*>(nullptr), QStringLiteral("surname"), true),
                 QString());

        // An answer without tables: one error box, empty fields.
        auto messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
        const IResultCMDPtr empty = Parsed(Answer());
        QCOMPARE(GetFieldValue(empty, QStringLiteral("surname"), true), QString());
        QCOMPARE(GetFieldValueStr(empty, QStringLiteral("surname")), QString());
        // Two reads of the answer without tables leave one box in total. Reading a card field from
        // the same answer below adds the second.
        QCOMPARE(messages->shown.size(), 1);
        // Filling a data source needs no service object; only the answer has to be in place, here
        // put directly into FRes.
        TPrintDataSources print(nullptr);
        print.FRes = empty;
        QCOMPARE(Field(print.frxUserDataSetCard(), QStringLiteral("mLastName")).toString(), QString());
        QCOMPARE(messages->shown.size(), 2);
        ui::setMessageService(nullptr);
    }

    void cardOrderPrintsTheUserDetails()
    {
        Printing p;
        // The handler ignores the request it gets; the path and the parameters are checked
        // afterwards from what the server recorded.
        p.f.server->onCommand(QStringLiteral("get_user_detail_information"), [](const standin::RecordedRequest&) {
            Answer a;
            a.tables << Details(QStringLiteral("user_detail"), kPerson);
            return a;
        });
        QVERIFY(p.print.PrintingCardOrder(QStringLiteral("1042"), QStringLiteral("4276 1234 5678 9012"),
                                          QStringLiteral("Ромашка")));
        QCOMPARE(p.Boxes(), QStringList());
        const auto requests = p.f.server->requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].path, QStringLiteral("/semtra/varnel_card.py"));
        QCOMPARE(requests[0].cmd(), QStringLiteral("get_user_detail_information"));
        QCOMPARE(requests[0].param(QStringLiteral("user_id")), QStringLiteral("1042"));
        QCOMPARE(p.print.FCurCardNumber, QStringLiteral("4276 1234 5678 9012"));

        // The data source can still be read after printing. work_name is blank in kPerson, so
        // mWork is the post alone, and the surname is the text and not the value "x".
        const TReportDataSourcePtr card = p.print.frxUserDataSetCard();
        QCOMPARE(Field(card, QStringLiteral("mWork")).toString(), QStringLiteral("пенсионер"));
        QCOMPARE(Field(card, QStringLiteral("mLastName")).toString(), QStringLiteral("Щукина"));
        // The passport serial and number have no text in kPerson, so finding 1904 and 554433 shows
        // the fallback to the value on the page as well. The card number and "Ромашка" come from
        // the arguments, not from the answer.
        VerifyPrinted(p.Printed(QStringLiteral("OrderCardOut")),
                      {QStringLiteral("ЗАЯВЛЕНИЕ НА ВЫПУСК ПЛАТЁЖНОЙ КАРТЫ"), QStringLiteral("Щукина"),
                       QStringLiteral("Ёлка"), QStringLiteral("Эдуардовна"), QStringLiteral("01.02.1980"),
                       QStringLiteral("1904"), QStringLiteral("554433"), QStringLiteral("ОВД Северного района"),
                       QStringLiteral("ул. Ленина, д. 5"), QStringLiteral("пр. Мира, д. 7"),
                       QStringLiteral("elka@example.org"), QStringLiteral("4276 1234 5678 9012"),
                       QStringLiteral("Ромашка")});
    }

    void cardOrderWithoutItsTemplateSendsNothing()
    {
        Printing p;
        const QString path = p.f.api->PathReport + QStringLiteral("OrderCardOut.fr3");
        // The constructor of Printing has just copied this template, so it must be removed after
        // that object exists.
        QVERIFY(QFile::remove(path));
        QVERIFY(!p.print.PrintingCardOrder(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")));
        QCOMPARE(p.Boxes(), QStringList{QStringLiteral("Ошибка: Файл шаблона не найден: ") + path});
        // The template is looked for before anything is sent: a missing file costs no request and
        // opens no report.
        QCOMPARE(p.f.server->requestCount(), 0);
        QCOMPARE(p.shown, 0);
    }

    void cardholderQuestionnairePrintsTheUserDetails()
    {
        Printing p;
        p.f.server->onCommand(QStringLiteral("get_user_detail_information"), [](const standin::RecordedRequest&) {
            Answer a;
            // The added names do not occur in kPerson, so nothing here depends on which of two
            // equal rows is read.
            a.tables << Details(QStringLiteral("user_detail"),
                                Rows(kPerson, {{QStringLiteral("jur_country"), QString(), QStringLiteral("Россия")},
                                               {QStringLiteral("jur_region"), QString(), QStringLiteral("Вологодская обл.")},
                                               {QStringLiteral("jur_zip"), QString(), QStringLiteral("160000")},
                                               {QStringLiteral("code_word"), QString(), QStringLiteral("Сирень")}}));
            return a;
        });
        QVERIFY(p.print.PrintingUserAnketa(QStringLiteral("1042"), QStringLiteral("2200 0000 1111 2222")));
        QCOMPARE(p.Boxes(), QStringList());
        const TReportDataSourcePtr form = p.print.frxUserDataSet1();
        // One gender value fills two check boxes: "female" must set this one and leave the other
        // unset.
        QCOMPARE(Field(form, QStringLiteral("female")), QVariant(true));
        QCOMPARE(Field(form, QStringLiteral("male")), QVariant(false));
        // The date 17.05.2024 comes from the fixed clock, the card number from the argument and
        // "Сирень" from the code_word row.
        VerifyPrinted(p.Printed(QStringLiteral("AnketaVarnelCard")),
                      {QStringLiteral("АНКЕТА ДЕРЖАТЕЛЯ КАРТЫ"), QStringLiteral("Щукина"), QStringLiteral("Ёлка"),
                       QStringLiteral("Вологодская обл."), QStringLiteral("160000"), QStringLiteral("Череповец"),
                       QStringLiteral("+79110001122"), QStringLiteral("2200 0000 1111 2222"),
                       QStringLiteral("Сирень"), QStringLiteral("17.05.2024"), QStringLiteral("352-017")});
    }

    void cardholderQuestionnaireRefusals_data()
    {
        QTest::addColumn<bool>("httpError");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("box");
        // The answer's status decides the kind of box: 2 gives an error and 1 plain information,
        // with the same message text.
        QTest::newRow("refused") << false << 2 << QStringLiteral("Ошибка: Пользователь не найден");
        QTest::newRow("not executed") << false << 1 << QStringLiteral("Информация: Пользователь не найден");
        // An empty box means that only the "Ошибка: " prefix is checked, since the wording of a
        // transport failure is not fixed here.
        QTest::newRow("no answer") << true << 2 << QString();
    }
    void cardholderQuestionnaireRefusals()
    {
        QFETCH(bool, httpError);
        QFETCH(int, status);
        QFETCH(QString, box);
        Printing p;
        p.f.server->onCommand(QStringLiteral("get_user_detail_information"), [status](const standin::RecordedRequest&) {
            // The refusal carries code 17 for status 2 and code 0 for status 1. The status is then
            // set explicitly, so that it follows the data row whatever the refusal started with.
            Answer a = Answer::refusal(status == 2 ? 17 : 0, QStringLiteral("Пользователь не найден"));
            a.status = status;
            return a;
        });
        if (httpError)
            p.f.server->script(QStringLiteral("get_user_detail_information"), {standin::Step::http(500)});
        QVERIFY(!p.print.PrintingUserAnketa(QStringLiteral("1"), QStringLiteral("2")));
        QCOMPARE(p.shown, 0);
        // Must come before the box is indexed: a failed QCOMPARE leaves the test, so element 0 is
        // read only when it exists.
        QCOMPARE(p.Boxes().size(), 1);
        if (box.isEmpty())
            QVERIFY(p.Boxes()[0].startsWith(QStringLiteral("Ошибка: ")));
        else
            QCOMPARE(p.Boxes()[0], box);
    }

    void ipdlFormPrintsTheOlderAnswersValues()
    {
        Printing p;
        p.f.server->onCommand(QStringLiteral("sub_get_user_info"), [](const standin::RecordedRequest&) {
            Answer a;
            // The "param" key makes this an older answer, whose names are compared exactly. The
            // shared "SurName" row is not found by the name "surname", so a lower-case row is
            // added for it.
            a.tables << Details(QStringLiteral("user_data"),
                                Rows(kPerson, {{QStringLiteral("surname"), QString(), QStringLiteral("Щукина")},
                                               {QStringLiteral("ipdl_oper_position"), QString(), QStringLiteral("посол")},
                                               {QStringLiteral("ipdl_fam_relationship"), QStringLiteral("13"),
                                                QStringLiteral("отец, мать")},
                                               {QStringLiteral("ipdl_fam_fio"), QString(), QStringLiteral("Щукин Юрий")}}),
                                QStringLiteral("param"));
            return a;
        });
        QVERIFY(p.print.PrintingUserIpdl(QStringLiteral("1042")));
        QCOMPARE(p.Boxes(), QStringList());
        // After a successful print the answer stays in ResInfo; the failure test below expects it
        // to be null instead.
        QVERIFY(p.print.ResInfo);
        // value(0) gives a default request when the list is empty, so a request that was never
        // sent fails the comparison instead of reading out of range. The user id travels as "uid"
        // here, not as "user_id" as for the card forms.
        QCOMPARE(p.f.server->requests().value(0).param(QStringLiteral("uid")), QStringLiteral("1042"));
        const TReportDataSourcePtr form = p.print.frxUserDataSetIpdl();
        // ipdl_you is "0", which ticks the "no" box, while the relationship code 13 ticks the
        // "yes" box for relatives.
        QCOMPARE(Field(form, QStringLiteral("mIpdlNo")), QVariant(true));
        QCOMPARE(Field(form, QStringLiteral("mIpdlFamYes")), QVariant(true));
        QCOMPARE(Field(form, QStringLiteral("mJurAddress")).toString(), QStringLiteral("ул. Ленина, д. 5"));
        VerifyPrinted(p.Printed(QStringLiteral("IPDL")),
                      {QStringLiteral("ИНОСТРАННЫМ ПУБЛИЧНЫМ"), QStringLiteral("Щукина Ёлка Эдуардовна"),
                       QStringLiteral("01.02.1980"), QStringLiteral("Паспорт гражданина РФ"),
                       QStringLiteral("554433"), QStringLiteral("посол"), QStringLiteral("отец, мать"),
                       QStringLiteral("Щукин Юрий"), QStringLiteral("17.05.2024")});
    }

    void ipdlFormFailureShowsTheErrorAndKeepsNoAnswer_data()
    {
        QTest::addColumn<bool>("httpError");
        QTest::addColumn<QString>("box");
        QTest::newRow("refused") << false << QStringLiteral("Ошибка: Нет прав");
        QTest::newRow("no answer") << true << QString();
    }
    void ipdlFormFailureShowsTheErrorAndKeepsNoAnswer()
    {
        QFETCH(bool, httpError);
        QFETCH(QString, box);
        Printing p;
        p.f.server->onCommand(QStringLiteral("sub_get_user_info"), [](const standin::RecordedRequest&) {
            return Answer::refusal(5, QStringLiteral("Нет прав"));
        });
        // Two failing steps are queued, so a second request for the command would meet the same
        // failure.
        if (httpError)
            p.f.server->script(QStringLiteral("sub_get_user_info"), {standin::Step::http(500), standin::Step::http(500)});
        QVERIFY(!p.print.PrintingUserIpdl(QStringLiteral("1042")));
        QCOMPARE(p.Boxes().size(), 1);
        if (box.isEmpty())
            QVERIFY(p.Boxes()[0].startsWith(QStringLiteral("Ошибка: ")));
        else
            QCOMPARE(p.Boxes()[0], box);
        // A failed request must not leave an answer behind that later code could take for this
        // user's data.
        QVERIFY(!p.print.ResInfo);
        QCOMPARE(p.shown, 0);
    }

    void personalQuestionnairePrintsTheRegistrationData()
    {
        Printing p;
        p.f.server->onCommand(QStringLiteral("sub_get_user_info"), [](const standin::RecordedRequest&) {
            Answer a;
            // This table stands before user_data, so the checks below fail if the form simply
            // takes its fields from the first table. Its ipdl_you is "1" while the one in
            // user_data is "0".
            AnswerTable first = Details(QStringLiteral("service"), {{QStringLiteral("ipdl_you"), QStringLiteral("1"), QString()}});
            a.tables << first
                     << Details(QStringLiteral("user_data"),
                                Rows(kPerson, {{QStringLiteral("inn"), QString(), QStringLiteral("352500112233")},
                                               {QStringLiteral("snils"), QString(), QStringLiteral("112-233-445 95")},
                                               {QStringLiteral("ipdl_oper_position"), QString(), QStringLiteral("консул")},
                                               {QStringLiteral("ipdl_fam_relationship"), QStringLiteral("19"), QString()},
                                               {QStringLiteral("migration_card_number"), QString(), QStringLiteral("4512 778899")},
                                               {QStringLiteral("migration_date_begin"), QString(), QStringLiteral("01.01.2024")},
                                               {QStringLiteral("migration_date_end"), QString(), QStringLiteral("01.04.2024")},
                                               {QStringLiteral("beneficiary_goal"), QStringLiteral("1"), QString()},
                                               {QStringLiteral("beneficiary_owner"), QString(), QStringLiteral("сама")}}));
            return a;
        });
        // The account is not part of the answer, so it has to be set before the form is filled; it
        // is then looked for in the printed text.
        p.print.FAccountZenk = QStringLiteral("Z-100200300");
        QVERIFY(p.print.GetPollingList(QStringLiteral("1042")));
        QCOMPARE(p.Boxes(), QStringList());
        QCOMPARE(p.f.server->requests().value(0).path, QStringLiteral("/semtra/subdealer.py"));

        const TReportDataSourcePtr form = p.print.frxUserDataSetAnketa2();
        // The flat is joined to the street as ", кв. 3", while the city from fact_city is left out
        // of this field.
        QCOMPARE(Field(form, QStringLiteral("mFactAddress")).toString(), QStringLiteral("пр. Мира, д. 7, кв. 3"));
        // The registration address is built differently: the flat "12" from jur_apartment does not
        // appear in it, and the empty city leaves no comma.
        QCOMPARE(Field(form, QStringLiteral("mJurAddress")).toString(), QStringLiteral("ул. Ленина, д. 5"));
        QCOMPARE(Field(form, QStringLiteral("mDateCur")).toString(), QStringLiteral("17.05.2024 9:05:07"));
        QCOMPARE(Field(form, QStringLiteral("post_on")), QVariant(true));
        // Code 19 must tick idpl_fam8 and no longer idpl_fam1, which belongs to code 12: in both
        // cases the box number is the code less 11.
        QCOMPARE(Field(form, QStringLiteral("idpl_fam8")), QVariant(true));
        QCOMPARE(Field(form, QStringLiteral("idpl_fam1")), QVariant(false));
        QCOMPARE(Field(form, QStringLiteral("beneficiary_goal_zenk")), QVariant(true));
        QCOMPARE(Field(form, QStringLiteral("mCardMigrant")).toString(),
                 QStringLiteral("Карта № 4512 778899\nДействительна с 01.01.2024 по 01.04.2024"));
        // The migrant card field holds a line break that the text extraction folds into a space,
        // so its number and its dates are looked for separately.
        VerifyPrinted(p.Printed(QStringLiteral("AnketaFizFace_2")),
                      {QStringLiteral("ОПРОСНЫЙ ЛИСТ КЛИЕНТА"), QStringLiteral("Щукина Ёлка Эдуардовна"),
                       QStringLiteral("Z-100200300"), QStringLiteral("352500112233"), QStringLiteral("112-233-445 95"),
                       QStringLiteral("пр. Мира, д. 7, кв. 3"), QStringLiteral("консул"), QStringLiteral("4512 778899"),
                       QStringLiteral("Действительна с 01.01.2024 по 01.04.2024"), QStringLiteral("сама"),
                       QStringLiteral("17.05.2024 9:05:07")});
    }

    void personalQuestionnaireStops_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("templatePresent");
        QTest::addColumn<QString>("box");
        // Here an empty box means that no box may appear at all, unlike in the refusal tests
        // above. This form stays silent on status 1, where the cardholder questionnaire shows an
        // information box.
        QTest::newRow("not executed") << 1 << true << QString();
        QTest::newRow("no template") << 2 << false << QStringLiteral("Ошибка: Не найден файл: ");
    }
    void personalQuestionnaireStops()
    {
        QFETCH(int, status);
        QFETCH(bool, templatePresent);
        QFETCH(QString, box);
        Printing p;
        const QString path = p.f.api->PathReport + QStringLiteral("AnketaFizFace_2.fr3");
        if (!templatePresent)
            QVERIFY(QFile::remove(path));
        p.f.server->onCommand(QStringLiteral("sub_get_user_info"), [status](const standin::RecordedRequest&) {
            Answer a;
            a.status = status;
            return a;
        });
        QVERIFY(!p.print.GetPollingList(QStringLiteral("1042")));
        QCOMPARE(p.shown, 0);
        // The expected text is put together at run time, because the report folder differs from
        // machine to machine.
        QCOMPARE(p.Boxes(), box.isEmpty() ? QStringList() : QStringList{box + path});
    }

    // The derived fields of the personal questionnaire, one answer per case.
    void personalQuestionnaireFields_data()
    {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");
        // These rows are reused in different combinations, so each case differs from its neighbour
        // by a single row that is there or not.
        const QStringList city{QStringLiteral("jur_city"), QString(), QStringLiteral("Вологда")};
        const QStringList address{QStringLiteral("jur_address"), QString(), QStringLiteral("ул. Ленина, д. 5")};
        const QStringList fact{QStringLiteral("fact_address"), QString(), QStringLiteral("пр. Мира, д. 7")};
        const QStringList flat{QStringLiteral("fact_apartment"), QString(), QStringLiteral("3")};
        const QStringList jurFlat{QStringLiteral("jur_apartment"), QString(), QStringLiteral("12")};
        // Leaves the text blank, so the form has to work from the value. fromLatin1 limits both
        // arguments to Latin text; rows with Cyrillic are written out in full.
        auto value = [](const char* alias, const char* v) {
            return QStringList{QString::fromLatin1(alias), QString::fromLatin1(v), QString()};
        };
        QTest::newRow("registration with city") << QList<QStringList>{city, address} << "mJurAddress"
                                                << QVariant(QStringLiteral("Вологда, ул. Ленина, д. 5"));
        QTest::newRow("registration without city") << QList<QStringList>{address} << "mJurAddress"
                                                   << QVariant(QStringLiteral("ул. Ленина, д. 5"));
        // Only registration rows are given, and the actual address must stay empty rather than be
        // filled from them.
        QTest::newRow("actual address is not the registration")
            << QList<QStringList>{address, jurFlat} << "mFactAddress" << QVariant(QString());
        QTest::newRow("actual address without flat") << QList<QStringList>{fact} << "mFactAddress"
                                                     << QVariant(QStringLiteral("пр. Мира, д. 7"));
        // A flat number without a street prints nothing, not a lone "кв. 3".
        QTest::newRow("flat without actual address") << QList<QStringList>{flat} << "mFactAddress" << QVariant(QString());
        QTest::newRow("work without employer")
            << QList<QStringList>{{QStringLiteral("work_post"), QString(), QStringLiteral("пенсионер")}} << "mWork"
            << QVariant(QStringLiteral("пенсионер"));
        // The "not" box needs both conditions: a foreign taxpayer and a FATCA value of "0". The
        // next case keeps the "0" but is no foreign taxpayer, and the box stays empty.
        QTest::newRow("FATCA of a foreign taxpayer")
            << QList<QStringList>{value("mpdl_or_rpdl_foreign_taxpayer", "1"), value("mpdl_or_rpdl_fatca", "0")}
            << "mfatca_not" << QVariant(true);
        QTest::newRow("FATCA of a resident")
            << QList<QStringList>{value("mpdl_or_rpdl_foreign_taxpayer", "0"), value("mpdl_or_rpdl_fatca", "0")}
            << "mfatca_not" << QVariant(false);
        QTest::newRow("relative code 12") << QList<QStringList>{value("ipdl_fam_relationship", "12")} << "idpl_fam1"
                                          << QVariant(true);
        // The row holds a file name, yet the field is a check box: having a document is what ticks
        // it.
        QTest::newRow("source document read from the first table")
            << QList<QStringList>{value("beneficiary_source_document", "scan.pdf")} << "beneficiary_source_document"
            << QVariant(true);
        // Type, series and number are joined as "Виза: 32 0042", and the period follows on a
        // second line.
        QTest::newRow("migration document")
            << QList<QStringList>{{QStringLiteral("document_type_from_rf"), QString(), QStringLiteral("Виза")},
                                  {QStringLiteral("document_type_from_rf_series"), QString(), QStringLiteral("32")},
                                  {QStringLiteral("document_type_from_rf_number"), QString(), QStringLiteral("0042")},
                                  {QStringLiteral("date_rf_begin"), QString(), QStringLiteral("01.02.2024")},
                                  {QStringLiteral("date_rf_end"), QString(), QStringLiteral("01.08.2024")}}
            << "mDocMigrant" << QVariant(QStringLiteral("Виза: 32 0042\nДокумент действителен с 01.02.2024 по 01.08.2024"));
    }
    void personalQuestionnaireFields()
    {
        QFETCH(QList<QStringList>, rows);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        TPrintDataSources print(nullptr);
        Answer a;
        a.tables << Details(QStringLiteral("user_data"), rows);
        // The answer goes straight into FPrnRes, so these cases need neither a server nor a
        // template.
        print.FPrnRes = Parsed(a);
        QCOMPARE(Field(print.frxUserDataSetAnketa2(), field), expected);
    }

    void messageFormAndContractReadTheirAnswers()
    {
        TPrintDataSources print(nullptr);
        Answer member;
        // In two of these rows text and value differ on purpose: the bank code must print its
        // value and not "Сбербанк", and the account pair its value and not "-". The name row is
        // the opposite case and prints its text.
        member.tables << Details(QStringLiteral("user_data"),
                                 {{QStringLiteral("Small_Name"), QStringLiteral("x"), QStringLiteral("ООО «Ромашка»")},
                                  {QStringLiteral("БИК"), QStringLiteral("044525225"), QStringLiteral("Сбербанк")},
                                  {QStringLiteral("correspondent_zenk_pair"), QStringLiteral("Z1:Z2"), QStringLiteral("-")}});
        // The parsed answer is a temporary that ends with this statement, so whatever
        // TableMemberData holds must keep the table alive on its own.
        print.TableMemberData = Parsed(member)->GetDefaultTable();
        const TReportDataSourcePtr m = print.frxUserDataSetMemberData();
        QCOMPARE(m->Name(), QStringLiteral("frxUserDataSetMember"));
        // The row is spelt "Small_Name", so the lookup ignores case here too.
        QCOMPARE(Field(m, QStringLiteral("small_name")).toString(), QStringLiteral("ООО «Ромашка»"));
        QCOMPARE(Field(m, QStringLiteral("БИК")).toString(), QStringLiteral("044525225"));
        QCOMPARE(Field(m, QStringLiteral("correspondent_zenk_pair")).toString(), QStringLiteral("Z1:Z2"));
        // The column exists, or Field would have ended the run, but the answer has no such row, so
        // the field is empty.
        QCOMPARE(Field(m, QStringLiteral("okved_codes")).toString(), QString());

        Answer contract;
        // The contract takes its sums and dates from single values of the answer, and the client's
        // name from the "user" table added below.
        contract.value(QStringLiteral("summ"), QStringLiteral("1000.00"))
            .value(QStringLiteral("summ_text"), QStringLiteral("одна тысяча рублей"))
            .value(QStringLiteral("date_start"), QStringLiteral("2024-05-17 13:45:00"))
            .value(QStringLiteral("date_end"), QStringLiteral("не дата, а текст"))
            .value(QStringLiteral("persent"), QStringLiteral("12.00"))
            .value(QStringLiteral("period_text"), QStringLiteral("6 месяцев"));
        contract.tables << Details(QStringLiteral("user"),
                                   {{QStringLiteral("full_name"), QStringLiteral("Щукина Ё. Э."), QStringLiteral("-")}},
                                   QStringLiteral("param"));
        print.ResPrint = Parsed(contract);
        const TReportDataSourcePtr c = print.dsContract();
        // "1000.00" gets a no-break space between the thousands and a decimal comma, and the
        // amount in words follows in brackets.
        QCOMPARE(Field(c, QStringLiteral("summ")).toString(), QStringLiteral("1\u00A0000,00 (одна тысяча рублей)"));
        // The time of day is dropped and the date turned round: 2024-05-17 13:45:00 prints as
        // 17.05.2024.
        QCOMPARE(Field(c, QStringLiteral("date_start")).toString(), QStringLiteral("17.05.2024"));
        // Text that is no date is not rejected but cut to its first ten characters, the length of
        // a date: "не дата, а текст" leaves "не дата, а".
        QCOMPARE(Field(c, QStringLiteral("date_end")).toString(), QStringLiteral("не дата, а"));
        // The zero decimals go and a percent sign is added: "12.00" becomes "12%".
        QCOMPARE(Field(c, QStringLiteral("persent")).toString(), QStringLiteral("12%"));
        QCOMPARE(Field(c, QStringLiteral("period")).toString(), QStringLiteral("6 месяцев"));
        // Taken from the value, since the text of this row is only "-". The table has no address
        // row, so the address on the next line is empty.
        QCOMPARE(Field(c, QStringLiteral("user_name")).toString(), QStringLiteral("Щукина Ё. Э."));
        QCOMPARE(Field(c, QStringLiteral("user_address")).toString(), QString());
    }
};

BREVANTO_QTEST(TestPrintDataSources)

} // namespace tst_PrintDataSources

#include "tst_PrintDataSources.moc"

// Refused payments against the stand-in over the older command path: the list's form fields under the
// filters, the pop-up's rules for the current row, posting and returning with the server's refusal and a
// failed request in the error box, the details of the row's operation and the column chooser.

#include "ActionTestKit.h"

#include "core/service/Face.h"
#include "core/service/PrintDataSources.h"
#include "operations/reports/StNoPay.h"
#include "platform/MemTable.h"
#include "platform/report/Report.h"
#include "platform/ui/DesktopService.h"
#include "shell/dialogs/DateField.h"
#include "shell/lists/ColumnChooser.h"
#include "tests/platform/XlsxReader.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QPushButton>
#include <QtTest>

#include <memory>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_StNoPay {

using namespace actiontest;

namespace {

// One test's session: the scripted answers are registered in the constructor, ahead of any screen,
// because the form already asks for its points while it is being built.
struct Env : Session
{
    // Scripted answers replace the posting's files: the stand-in prefers a file to a handler.
    explicit Env(bool postingFiles = true)
    {
        // The points answer has to be in place before Screen(): listRequestOnTheWire finds the
        // combo filled without a click on the show button.
        f.server->onCommandFixture(QStringLiteral("getlist_point"), QStringLiteral("standin/dictionaries/getlist_point.xml"));
        Fixture(QStringLiteral("getlist_nopay"));
        if (postingFiles)
            for (const char* cmd : {"pay_nopay", "return_nopay"})
                Fixture(QLatin1String(cmd));
    }
    // The openers are static, so they outlive the test that set them. detailsOfTheRowsOperation
    // installs lambdas that refer to its own locals; clearing the openers here keeps a later test
    // from calling into a finished function.
    ~Env() { TFace::SetFinOperationOpeners(nullptr, nullptr); }

    // Builds and shows the form, then drops the messages raised so far, so Boxes() in a test holds
    // just what the test's own steps caused. Keep the result in a variable declared after the Env,
    // so that the form is destroyed while its session still exists.
    std::unique_ptr<TfmStNoPay> Screen()
    {
        auto s = std::make_unique<TfmStNoPay>(nullptr);
        s->resize(1100, 650);
        s->show();
        messages->shown.clear();
        return s;
    }
};

// Flattens the fields to "name=value" in the order they were added. Comparing whole lists then
// checks the order and catches a field that should have been left out, not just wrong values.
QStringList Names(const uCMD_::TFormFields& fields)
{
    QStringList out;
    for (const auto& [name, value] : fields.Items())
        out << name + QLatin1Char('=') + value;
    return out;
}

} // namespace

// Each slot builds its own Env and form, so the counts of sent requests start at zero and no
// filter or message carries over from another test.
class TestStNoPay : public QObject
{
    Q_OBJECT
private slots:
    // Rows give the text put into the filters and the fields expected after the dates; a filter
    // that counts as empty must leave no field at all.
    void listFields_data()
    {
        QTest::addColumn<bool>("limit");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("param");
        QTest::addColumn<QString>("subdealers");
        QTest::addColumn<QStringList>("tail");   // after the two dates
        // Status and point go out as -1 even when nothing is chosen, while a check and a form of 0
        // and an empty parameter are left out.
        QTest::newRow("defaults") << true << "0" << "0" << "" << ""
                                  << QStringList{"is_limit=1", "num_limit=100", "status=-1", "num_point=-1"};
        // Unticking the limit drops both is_limit and num_limit. The parameter here is two blanks,
        // which must count as empty and give no optdata.
        QTest::newRow("no limit") << false << "0" << "0" << "  " << ""
                                  << QStringList{"status=-1", "num_point=-1"};
        // Different numbers in each filter show which edit feeds which field: the form goes out as
        // subj_param, the parameter as optdata. The optional fields follow the fixed ones.
        QTest::newRow("every filter") << true << "48301" << "210" << "916" << "100000000000011,100000000000012"
                                      << QStringList{"is_limit=1", "num_limit=100", "status=-1", "num_point=-1",
                                                     "check=48301", "subj_param=210", "optdata=916",
                                                     "subdealers=100000000000011,100000000000012"};
        // An emptied number edit must act like 0 and not send "check=" with nothing after it.
        QTest::newRow("emptied numbers count as none") << false << "" << "" << "" << ""
                                                       << QStringList{"status=-1", "num_point=-1"};
    }
    void listFields()
    {
        QFETCH(bool, limit);
        QFETCH(QString, check);
        QFETCH(QString, form);
        QFETCH(QString, param);
        QFETCH(QString, subdealers);
        QFETCH(QStringList, tail);
        Env env;
        auto s = env.Screen();
        s->dtpBegin->setDate(QDate(2024, 1, 10));
        s->dtpEnd->setDate(QDate(2024, 1, 15));
        s->chkLimit->setChecked(limit);
        s->edtCheck->setText(check);
        s->edtForm->setText(form);
        s->edtParam->setText(param);
        s->edtSubdealers->setText(subdealers);
        // ListFields() is called directly, so this checks how the fields are put together without
        // sending a request.
        QCOMPARE(Names(s->ListFields()), QStringList({"date_start=2024-01-10", "date_end=2024-01-15"}) + tail);
    }

    // The period typed over the shown one goes as typed, by "Показать" and by the menu's refresh alike; a date that
    // does not exist is refused by its name on either road and nothing is fetched.
    void typedPeriodGoesAsTyped()
    {
        Env env;
        auto s = env.Screen();
        // Ctrl+A selects the shown date, so the keys that follow replace it instead of being mixed
        // into it.
        QTest::keyClick(s->dtpBegin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(s->dtpBegin, QStringLiteral("15.06.2026"));
        QTest::keyClick(s->dtpEnd, Qt::Key_A, Qt::ControlModifier);
        // The end date is typed without dots: eight digits are read as day, month and year, so
        // 30062026 goes out as 2026-06-30.
        QTest::keyClicks(s->dtpEnd, QStringLiteral("30062026"));
        s->btnShow->click();
        auto sent = env.Sent(QStringLiteral("getlist_nopay"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(OwnParams(sent[0]).mid(0, 2), (QStringList{"date_start=2026-06-15", "date_end=2026-06-30"}));

        QTest::keyClick(s->dtpEnd, Qt::Key_A, Qt::ControlModifier);
        // June has 30 days, so this text is well formed but names no date. The field must not
        // quietly move it to 1 July or back to 30 June.
        QTest::keyClicks(s->dtpEnd, QStringLiteral("31.06.2026"));
        const QString refused = QStringLiteral("E:В поле \"Период по\" указана несуществующая дата: \"31.06.2026\".");
        // Both ways of refreshing are tried in turn. The messages are cleared before each, so
        // exactly one box per road is required.
        for (const std::function<void()>& road : {std::function<void()>([&] { s->btnShow->click(); }),
                                                 std::function<void()>([&] { s->miRefresh->trigger(); })}) {
            env.messages->shown.clear();
            road();
            QCOMPARE(env.Boxes(), QStringList{refused});
        }
        // The count is still the one from the first, valid period, so neither refused attempt
        // reached the server.
        QCOMPARE(env.Sent(QStringLiteral("getlist_nopay")).size(), 1);
        // The refused text stays in the field for the user to correct.
        QCOMPARE(s->dtpEnd->text(), QStringLiteral("31.06.2026"));
    }

    // What the request carries on the wire: the chosen status and point, the limit without its groups.
    void listRequestOnTheWire()
    {
        Env env;
        auto s = env.Screen();
        QVERIFY(s->cbPoint->count() > 1);
        QCOMPARE(s->cbPoint->itemData(0).toString(), QStringLiteral("-1"));
        // The combo's item data goes on the wire, not its index or caption: index 2 must arrive as
        // num_point=1002.
        s->cbPoint->setCurrentIndex(2);
        s->cbStatus->setCurrentIndex(1);
        // The limit is typed with its thousands apart; the separator must be gone from the
        // request, giving 1000.
        s->edtLimit->setText(QStringLiteral("1 000"));
        s->btnShow->click();
        const auto sent = env.Sent(QStringLiteral("getlist_nopay"));
        QCOMPARE(sent.size(), 1);
        const QStringList own = OwnParams(sent[0]);
        QVERIFY2(own.contains(QStringLiteral("num_limit=1000")), qPrintable(own.join(u' ')));
        QVERIFY(own.contains(QStringLiteral("status=1")));
        QVERIFY(own.contains(QStringLiteral("num_point=1002")));
        QVERIFY(!own.join(u' ').contains(QStringLiteral("check=")));
        QVERIFY(s->WasShow());
        // Four rows are the heading in row 0 and three operations in rows 1 to 3. The row numbers
        // used by the other tests count the same way.
        QCOMPARE(s->sgList->rowCount(), 4);
        QVERIFY(s->miColumns->isEnabled());
        QVERIFY(env.Boxes().isEmpty());
        Shot(*s, QStringLiteral("nopay.png"));
    }

    // The two rules are independent: a "transact" of 0 blocks the details but not the posting, and
    // status 2 blocks the posting but not the details. The row numbers point into the answer file,
    // so reordering its records breaks these cases.
    void popupRulesFollowTheRow_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("details");
        QTest::addColumn<bool>("posting");
        QTest::newRow("received with an operation") << 1 << true << true;
        QTest::newRow("transact 0") << 2 << false << true;
        QTest::newRow("status 2") << 3 << true << false;
    }
    void popupRulesFollowTheRow()
    {
        QFETCH(int, row);
        QFETCH(bool, details);
        QFETCH(bool, posting);
        Env env;
        auto s = env.Screen();
        // Before any list nothing acts on a row.
        s->UpdateMenu();
        QVERIFY(!s->miPay->isEnabled() && !s->miShowTransact->isEnabled());
        s->btnShowClick();
        s->sgList->setCurrentCell(row, 1);
        // Emitting the signal runs the menu's preparation for the current row without opening a
        // pop-up on the screen.
        emit s->pmGrid->aboutToShow();
        QCOMPARE(s->miShowTransact->isEnabled(), details);
        QCOMPARE(s->miPay->isEnabled(), posting);
        QCOMPARE(s->miReturn->isEnabled(), posting);
    }

    void postingAndReturning()
    {
        Env env;
        auto s = env.Screen();
        s->btnShowClick();
        s->sgList->setCurrentCell(1, 1);
        s->miPay->trigger();
        s->miReturn->trigger();
        // value(0) yields an empty request when nothing was sent, so a missing command fails the
        // comparison instead of reading past the end of the list. The check number is that of row
        // 1.
        QCOMPARE(OwnParams(env.Sent(QStringLiteral("pay_nopay")).value(0)), QStringList{"check=48301"});
        QCOMPARE(OwnParams(env.Sent(QStringLiteral("return_nopay")).value(0)), QStringList{"check=48301"});
        QCOMPARE(env.Boxes(), (QStringList{"I:Платеж проведен", "I:Средства возвращены плательщику"}));
        // The list is not fetched again.
        QCOMPARE(env.Sent(QStringLiteral("getlist_nopay")).size(), 1);
    }

    // The server's refusal and a failed request are errors, never an information box.
    void refusalAndFailureAreErrors()
    {
        // The posting files are left out here; with them in place the handler below would never be
        // asked.
        Env env(false);
        env.f.server->onCommand(QStringLiteral("pay_nopay"), [](const standin::RecordedRequest&) {
            return standin::Answer::refusal(12, QStringLiteral("Платеж уже проведен"));
        });
        auto s = env.Screen();
        s->btnShowClick();
        s->sgList->setCurrentCell(1, 1);
        s->miPay->trigger();
        // The box carries the server's text alone, without the refusal's number 12.
        QCOMPARE(env.Boxes(), QStringList{"E:Платеж уже проведен"});
        env.messages->shown.clear();
        // Two failed answers are queued for the command, yet the user must see a single box.
        env.f.server->script(QStringLiteral("return_nopay"), {standin::Step::http(500), standin::Step::http(500)});
        s->miReturn->trigger();
        QCOMPARE(env.Boxes().size(), 1);
        // More than two characters means that some text follows the "E:" mark; the wording itself
        // is not compared.
        QVERIFY2(env.Boxes().first().startsWith(QStringLiteral("E:")) && env.Boxes().first().size() > 2,
                 qPrintable(env.Boxes().join(u'\n')));
    }

    void detailsOfTheRowsOperation()
    {
        Env env;
        QStringList opened;
        // Notes the four arguments as one string. The same lambda serves as both openers, so a
        // call to the wrong one or to both is seen in the list as well.
        auto capture = [&](const QString& transact, int archive, const QString& subdealers, const QString& type) {
            opened << QStringLiteral("%1|%2|%3|%4").arg(transact).arg(archive).arg(subdealers, type);
        };
        TFace::SetFinOperationOpeners(capture, capture);
        auto s = env.Screen();
        s->btnShowClick();
        s->sgList->setCurrentCell(3, 1);
        s->miShowTransact->trigger();
        // "transact" 0: nothing to open.
        s->sgList->setCurrentCell(2, 1);
        s->miShowTransact->trigger();
        // A single entry proves both halves: row 3 opened its operation with these arguments, and
        // row 2 added nothing.
        QCOMPARE(opened, QStringList{"6600103|0|-1|0"});
    }

    // Every grid cell as text into a workbook named by "message424"; the print shows the grid's rows.
    void exportAndPrint()
    {
        Env env;
        // The recorder takes the place of the desktop, so the exported file's path is noted for
        // the test to read.
        auto desktop = std::make_shared<ui::RecordingDesktopService>();
        ui::setDesktopService(desktop);
        int printed = 0;
        QString err;
        // Stands in for showing the report: it is laid out for real and must come to at least one
        // page.
        env.f.api->Print->ShowReport = [&](TReport& report, QString& e) {
            ++printed;
            return report.Prepare(e) && report.PageCount() > 0;
        };
        auto s = env.Screen();
        s->btnShowClick();
        s->miExport->trigger();
        s->miPrint->trigger();
        QCOMPARE(printed, 1);
        QVERIFY2(env.Boxes().isEmpty(), qPrintable(env.Boxes().join(u'\n')));
        QCOMPARE(desktop->opened.size(), 1);
        QJsonObject book;
        const bool read = xlsxreader::read(desktop->opened.first(), book, err);
        // The file is removed and the desktop service put back before the result is checked,
        // because a failing QVERIFY2 returns from the function at once and would skip both.
        QFile::remove(desktop->opened.first());
        ui::setDesktopService(nullptr);
        QVERIFY2(read, qPrintable(err + QStringLiteral(" (python3-openpyxl: scripts/install-deps installs it)")));
        QCOMPARE(book[QStringLiteral("sheets")].toArray().first().toString(), env.Lang("message424"));
        const QJsonObject cells = book[QStringLiteral("cells")].toObject();
        QCOMPARE(cells[QStringLiteral("A1")].toObject()[QStringLiteral("v")].toString(), QStringLiteral("Чек"));
        QCOMPARE(cells[QStringLiteral("A4")].toObject()[QStringLiteral("v")].toString(), QStringLiteral("48303"));
        // The check number is stored as text, not as a number.
        QCOMPARE(cells[QStringLiteral("A4")].toObject()[QStringLiteral("type")].toString(), QStringLiteral("str"));
    }

    // "Настройка столбцов..." opens the shared column chooser over the answer's columns; what is saved is the
    // grid's next fill, and the choice is there again for the next opening.
    void columnChooserHidesAndShowsColumns()
    {
        Env env;
        auto s = env.Screen();
        QVERIFY(!s->miColumns->isEnabled());
        s->btnShowClick();
        QCOMPARE(s->GridCells().first().size(), 9);
        testsupport::DialogScript script;
        QStringList listed;
        // Makes the answer to one opening of the chooser. It first notes each column's title, with
        // "+" if it is ticked, then ticks the columns not named in "hidden" and saves. "listed"
        // therefore shows the choice the dialog opened with, not the one just made.
        const auto untick = [&listed](const QStringList& hidden) {
            return [&listed, hidden](QDialog& d) {
                auto* chooser = qobject_cast<TFmColumnsSettings*>(&d);
                // Some other dialog is turned down, which leaves "listed" without the expected
                // columns and fails the test.
                if (!chooser)
                    return int(QDialog::Rejected);
                TMemTable* t = chooser->DataSet();
                listed.clear();
                for (int row = 0; row < t->RecordCount(); ++row) {
                    listed << t->Cell(row, 0).toString() + (t->IsMarked(row) ? QStringLiteral("+") : QString());
                    t->SetMarked(row, !hidden.contains(t->Cell(row, 1).toString()));
                }
                chooser->btnSaveParams->click();
                return chooser->result();
            };
        };
        // The answer is queued before the menu item is triggered, since the dialog is handled
        // inside that call. Hiding two of the nine columns leaves seven.
        script.then(untick({QStringLiteral("typelocal"), QStringLiteral("optdata")}));
        s->miColumns->trigger();
        QCOMPARE(env.Boxes(), QStringList());
        QCOMPARE(listed, (QStringList{"Чек+", "Транзакция+", "Тип+", "Статус+", "Дата+", "Точка+", "Форма+",
                                      "Параметр+", "Сумма+"}));
        QCOMPARE(s->GridCells().first(),
                 (QStringList{"Чек", "Транзакция", "Статус", "Дата", "Точка", "Форма", "Сумма"}));
        // The next "Показать" keeps the choice; the chooser shows it and gives a column back.
        s->btnShowClick();
        QCOMPARE(s->GridCells().first().size(), 7);
        // Only optdata stays hidden this time, so typelocal is ticked again and the grid goes from
        // seven columns to eight. The list compared below still shows both unticked, as the
        // chooser found them.
        script.then(untick({QStringLiteral("optdata")}));
        s->miColumns->trigger();
        QCOMPARE(listed, (QStringList{"Чек+", "Транзакция+", "Тип", "Статус+", "Дата+", "Точка+", "Форма+",
                                      "Параметр", "Сумма+"}));
        QCOMPARE(s->GridCells().first().size(), 8);
        QCOMPARE(s->CurrentValue(QStringLiteral("typelocal")), QStringLiteral("0"));
    }
};

BREVANTO_QTEST(TestStNoPay)

} // namespace tst_StNoPay

#include "tst_StNoPay.moc"

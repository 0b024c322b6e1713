// The cash-desk entry on the demo set: the checks in their order, the request for each kind of entry, the
// amount as the server takes it, the operation picker, and a refusal that keeps the form.
#include "tests/settlement/cashdesk/CashTesting.h"

#include "settlement/cashdesk/AdmCashFlow.h"
#include "settlement/cashdesk/DlgSelectTransact.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/DateField.h"
#include "tests/shell/DialogScript.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QHeaderView>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include "tests/support/FormLoad.h"
#include "tests/testmain/QtTestRegistry.h"

namespace tst_AdmCashFlow {

using namespace cashtest;

namespace {

// One refusal in the error box: the window's own words for a rule, or the kit's naming an empty input's caption.
bool OneRefusal(const QStringList& boxes, const QString& message)
{
    // The size is tested first, so an empty list never reaches boxes[0]. The second form accepts
    // any caption after "Заполните поле", so it shows that one input was found empty without
    // proving which one.
    return boxes.size() == 1 && (boxes[0] == "E:" + message || boxes[0].startsWith(QStringLiteral("E:Заполните поле \"")));
}

// Tests count the recorded requests under this command, so an unchanged count is the proof that a
// refused entry was not sent.
const QString kCmd = QStringLiteral("adm_add_cashflow");

// Makes an expense that gets past the checks on type and sum. The inputs belonging to the purpose
// are left untouched, so the caller fills them or leaves them wanting.
void Expense(TfmAdmCashFlow& d, const QString& purpose)
{
    ComboSetValue(d.cbType, QStringLiteral("out"));
    d.edtSum->setText(QStringLiteral("100"));
    ComboSetValue(d.cbPurpose, purpose);
}

} // namespace

// Qt Test runs each private slot as a test of its own. A slot makes its Session before the form,
// because the form already sends requests while it opens, and the recorded requests are then
// counted from that Session.
class TestAdmCashFlow : public QObject
{
    Q_OBJECT
private slots:
    // A fresh data folder holds no currency cache: the form fetches the short list, and both buttons fetch
    // and show the full one.
    void theCurrencyButtonsFillAFreshFoldersList()
    {
        Session s;
        // The files have to go before the form is constructed, or it could fill its list from them
        // without a fetch. Removing a file that is not there merely returns false.
        for (const QString& file : {TLocalData::CurrMiniFile(), TLocalData::CurrFile()})
            QFile::remove(file);
        TfmAdmCashFlow d;
        testsupport::Loaded(d);
        QVERIFY(s.Boxes().isEmpty());
        QVERIFY(d.cbCurr->count() > 0);
        QCOMPARE(d.cbCurr->currentIndex(), 0);
        for (QToolButton* button : {d.btnUpdateCurr, d.btnAllCurr}) {
            // Each pass empties both the list and the full cache file, so neither the opening nor
            // the button before can supply what is checked below. The count taken before the click
            // then shows exactly one new fetch.
            d.cbCurr->clear();
            QFile::remove(TLocalData::CurrFile());
            const int fetched = s.Sent(QStringLiteral("getlist_curr")).size();
            button->click();
            QCOMPARE(s.Sent(QStringLiteral("getlist_curr")).size(), fetched + 1);
            QVERIFY(QFileInfo::exists(TLocalData::CurrFile()));
            QVERIFY2(d.cbCurr->count() > 0, qPrintable(button->objectName()));
            QVERIFY(d.cbCurr->itemText(0).contains(QStringLiteral(" - ")));
        }
        QVERIFY(s.Boxes().isEmpty());
        // The caption reads as two lines, without a run of blanks.
        const QString caption = d.findChild<QLabel*>(QStringLiteral("lblIncome"))->text();
        // This looks at the raw text, since simplified() below would hide a run of blanks. It also
        // turns a line break into one blank, so the second check compares the wording wherever the
        // line is broken.
        QVERIFY(!caption.contains(QStringLiteral("  ")));
        QCOMPARE(caption.simplified(), QStringLiteral("От кого, назначение платежа: *"));
    }

    void opensWithItsLists()
    {
        Session s;
        TfmAdmCashFlow d;
        testsupport::Loaded(d);
        // No type is preselected, which is why the first check on an untouched form is the one
        // that asks for it.
        QCOMPARE(d.cbType->currentIndex(), -1);
        QVERIFY(d.cbCurr->count() > 0);
        QCOMPARE(d.cbEmployee->count(), 3);
        QCOMPARE(d.cbBank->count(), 2);
        QCOMPARE(d.cbMonth->currentIndex(), -1);
        QCOMPARE(d.seYear->text(), QString::number(QDate::currentDate().year()));
        QCOMPARE(d.seRentYear->text(), QString::number(QDate::currentDate().year()));
        QVERIFY(d.chkClose->isChecked());
        // The count is exact: a second fetch of the employees while opening would fail here.
        QCOMPARE(s.Sent(QStringLiteral("getlist_respons_person")).size(), 1);
        ComboSetValue(d.cbType, QStringLiteral("out"));
        ComboSetValue(d.cbPurpose, QStringLiteral("salary"));
        // The page follows the purpose: salary has its own, while transport lands on the shared
        // one. Salary is then chosen again because the radio buttons tried next belong to it.
        QCOMPARE(d.pcPurpose->currentWidget(), d.tsSalary);
        ComboSetValue(d.cbPurpose, QStringLiteral("transport"));
        QCOMPARE(d.pcPurpose->currentWidget(), d.tsOther);
        ComboSetValue(d.cbPurpose, QStringLiteral("salary"));
        d.rbBonus->setChecked(true);
        // The two ways of paying a salary exclude each other: bonus locks the month and opens the
        // text. The month is switched back on afterwards so that the picture shows the ordinary
        // state.
        QVERIFY(!d.cbMonth->isEnabled() && d.edtBonus->isEnabled());
        d.rbMonth->setChecked(true);
        d.resize(560, 640);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        Shot(d, QStringLiteral("cash-desk-entry-salary.png"));
    }

    // Each check in order: the form made good up to it, then left wanting there.
    void checksInTheirOrder()
    {
        // One form goes through the common checks step by step. When a step shows its own message,
        // the mends before it have held, because an earlier failure would have put up a different
        // one.
        Session s;
        struct Step
        {
            const char* message;
            // Empty where the form already fails the check as opened; the loop tests the function
            // before calling it, since calling an empty std::function throws.
            std::function<void(TfmAdmCashFlow&)> wanting; // leaves this check failing
            std::function<void(TfmAdmCashFlow&)> mend;    // makes it pass
        };
        // The list order is the order the checks must have. The sum shows where the line runs:
        // "0,00" is refused while "-5" passes, so zero is wrong but a negative amount is not. The
        // currency has to be cleared by hand because the form opens with one selected.
        const QList<Step> steps{
            {"message493", {}, [](TfmAdmCashFlow& d) { ComboSetValue(d.cbType, "in"); }},
            {"message462", [](TfmAdmCashFlow& d) { d.edtSum->setText("0,00"); },
             [](TfmAdmCashFlow& d) { d.edtSum->setText("-5"); }},
            {"message494", [](TfmAdmCashFlow& d) { d.cbCurr->setCurrentIndex(-1); },
             [](TfmAdmCashFlow& d) { d.cbCurr->setCurrentIndex(0); }},
            {"message505", {}, [](TfmAdmCashFlow& d) { d.memIncome->setPlainText("Взнос"); }},
        };
        TfmAdmCashFlow d;
        testsupport::Loaded(d);
        for (const Step& step : steps) {
            if (step.wanting)
                step.wanting(d);
            // Boxes pile up in the session, so they are cleared before each check; OneRefusal
            // accepts a single box only.
            s.ClearBoxes();
            QVERIFY(!d.CheckInput());
            QVERIFY2(OneRefusal(s.Boxes(), LangMessage(step.message)), qPrintable(s.Boxes().join(u'|')));
            step.mend(d);
        }
        s.ClearBoxes();
        // The type chosen in the first step is "in", so these four mends are all that an income
        // needs.
        QVERIFY(d.CheckInput());

        // The expense's checks, purpose by purpose.
        struct Purpose
        {
            const char* purpose;
            // Each mend clears its own check and uncovers the next one, so the list must follow
            // the order in which the form tests the purpose's inputs.
            QList<std::pair<const char*, std::function<void(TfmAdmCashFlow&)>>> checks; // message, then its mend
        };
        // Under salary the missing month is mended by switching to bonus: the month is then no
        // longer asked for, and the empty bonus text becomes the next refusal. The empty purpose
        // stands for none chosen; its mend picks "office", which then wants a description.
        const QList<Purpose> purposes{
            {"", {{"message495", [](TfmAdmCashFlow& d) { ComboSetValue(d.cbPurpose, "office"); }},
                  {"message504", [](TfmAdmCashFlow& d) { d.memDescription->setPlainText("Бумага"); }}}},
            {"salary", {{"message496", [](TfmAdmCashFlow& d) { d.cbEmployee->setCurrentIndex(1); }},
                        {"message497", [](TfmAdmCashFlow& d) { d.rbBonus->setChecked(true); }},
                        {"message498", [](TfmAdmCashFlow& d) { d.edtBonus->setText("квартал"); }}}},
            {"rent", {{"message499", [](TfmAdmCashFlow& d) { d.edtRoom->setText("офис 12"); }},
                      {"message500", [](TfmAdmCashFlow& d) { d.cbRentMonth->setCurrentIndex(2); }}}},
            {"bank", {{"message501", [](TfmAdmCashFlow& d) { d.cbBank->setCurrentIndex(0); }}}},
            {"partner", {{"message502", [](TfmAdmCashFlow& d) { d.edtTransact->setText("1000000000000101"); }},
                         {"message503", [](TfmAdmCashFlow& d) { d.edtPartner->setText("МТС"); }}}},
        };
        for (const Purpose& p : purposes) {
            // A new form for every purpose, so that no mend made for one can satisfy a check of
            // the next.
            TfmAdmCashFlow e;
            testsupport::Loaded(e);
            Expense(e, QString::fromLatin1(p.purpose));
            // Clears the selection outright, so the case starts from no purpose whatever looking
            // up an empty value did.
            if (!*p.purpose)
                e.cbPurpose->setCurrentIndex(-1);
            for (const auto& [message, mend] : p.checks) {
                s.ClearBoxes();
                QVERIFY2(!e.CheckInput(), message);
                QVERIFY2(OneRefusal(s.Boxes(), LangMessage(message)), qPrintable(s.Boxes().join(u'|')));
                mend(e);
            }
            s.ClearBoxes();
            QVERIFY2(e.CheckInput(), p.purpose);
        }
        // CheckInput was called directly all along, so the checks by themselves must not have sent
        // anything.
        QCOMPARE(s.Sent(kCmd).size(), 0);
    }

    void requestsByKindOfEntry()
    {
        Session s;
        const QLocale was;
        // The default locale holds for the whole process, so the earlier one is kept and put back
        // at the end. The group separator has to be read after this line, because QLocale() takes
        // the default in force at that moment.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        const QString group = QLocale().groupSeparator();
        struct Case
        {
            const char* name;
            std::function<void(TfmAdmCashFlow&)> fill;
            QStringList tail; // the fields after "curr"
        };
        // The order matters, because the sums are later looked up by position: the first two
        // requests sent are the first two cases.
        const QList<Case> cases{
            {"income, its purpose part kept but not sent",
             [&](TfmAdmCashFlow& d) {
                 // The entry is first filled as a rent, room included, and only then turned into
                 // an income. The room stays in its field, yet the request must carry purpose
                 // "other" with the income text.
                 Expense(d, "rent");
                 d.edtRoom->setText("склад");
                 ComboSetValue(d.cbType, "in");
                 d.edtSum->setText("1" + group + "234,50");
                 d.memIncome->setPlainText("Выручка точки 7");
             },
             {"purpose=other", "purpose_2=Выручка точки 7", "comment="}},
            {"salary by month",
             [](TfmAdmCashFlow& d) {
                 // Month index 2 is March, counted from 0, and joins the typed year as
                 // "march-2024". The sum "-300,5" must arrive as "-300.5": the comma becomes a
                 // point and no zero is added.
                 Expense(d, "salary");
                 d.edtSum->setText("-300,5");
                 d.cbEmployee->setCurrentIndex(1);
                 d.cbMonth->setCurrentIndex(2);
                 d.seYear->setText("2024");
                 d.memComment->setPlainText("аванс");
             },
             {"purpose=salary", "purpose_2=Петров Сергей Иванович", "purpose_3=march-2024", "comment=аванс"}},
            {"salary bonus, no month chosen",
             [](TfmAdmCashFlow& d) {
                 // The month stays unselected on purpose: with bonus on, purpose_3 is the typed
                 // text instead of a month and year.
                 Expense(d, "salary");
                 d.cbEmployee->setCurrentIndex(0);
                 d.rbBonus->setChecked(true);
                 d.edtBonus->setText("за квартал");
             },
             {"purpose=salary", "purpose_2=Иванова Анна Петровна", "purpose_3=за квартал", "comment="}},
            {"bank",
             [](TfmAdmCashFlow& d) {
                 // The bank's list entry is sent whole, its name and account number joined by " -
                 // ".
                 Expense(d, "bank");
                 d.cbBank->setCurrentIndex(1);
             },
             {"purpose=bank", "purpose_2=" + QString() + "ПАО Северный кредит - 40702810500000000012", "comment="}},
        };
        for (const Case& c : cases) {
            TfmAdmCashFlow d;
            testsupport::Loaded(d);
            c.fill(d);
            // Set after the fill so that all cases share one moment. The seconds are not zero, so
            // a request that dropped them would show.
            d.dtpDate->setDateTime(QDateTime(QDate(2024, 1, 15), QTime(9, 30, 5)));
            d.btnOk->click();
            QVERIFY2(d.result() == QDialog::Accepted, c.name);
            const QStringList own = OwnParams(s.Sent(kCmd).last());
            // The first four fields are the type, the moment, the sum and the currency. Only the
            // first two are compared here; the sum and currency are taken up after the loop, and
            // everything from position 4 on is the tail.
            QCOMPARE(own.mid(0, 2), (QStringList{"type=" + ComboGetValue(d.cbType), "date_flow=2024-01-15 09:30:05"}));
            QCOMPARE(own.mid(4), c.tail);
        }
        const auto sent = s.Sent(kCmd);
        // "1 234,50", typed with the Russian separators, must leave as "1234.50": no grouping, and
        // a point for the comma.
        QCOMPARE(Param(sent.at(0), "sum"), QStringLiteral("1234.50"));
        QCOMPARE(Param(sent.at(1), "sum"), QStringLiteral("-300.5"));
        // The first case never touches the currency, so what it sent must equal the choice a newly
        // opened form starts with.
        TfmAdmCashFlow fresh;
        testsupport::Loaded(fresh);
        QCOMPARE(Param(sent.at(0), "curr"), ComboGetValue(fresh.cbCurr));
        QLocale::setDefault(was);
    }

    // The year of a salary or a rent is a whole number from 2000 to 3000: anything else is refused naming the
    // field, nothing is sent and the form keeps what was typed.
    void theYearIsAWholeNumberInItsRange()
    {
        Session s;
        struct Case
        {
            const char* typed;
            // Decides the branch in the loop: with text here the entry must be accepted, without
            // it the box must match and nothing may go.
            const char* sent;   // purpose_3, or empty when refused
            const char* box;
        };
        // The cases part three kinds of refusal: an empty field, text that is not a whole number,
        // and a whole number outside the range. "2 024" shows that a grouped year is read as 2024,
        // not refused.
        const Case cases[] = {
            {"2 024", "march-2024", ""},
            {"2025", "march-2025", ""},
            {"2,5", "", "E:В поле \"Год\" должно быть целое число, а не \"2,5\"."},
            {"сто", "", "E:В поле \"Год\" должно быть целое число, а не \"сто\"."},
            {"1999", "", "E:В поле \"Год\" должно быть число от 2\u00A0000 до 3\u00A0000."},
            {"", "", "E:Заполните поле \"Год\"."},
        };
        for (const char* purpose : {"salary", "rent"}) {
            for (const Case& c : cases) {
                TfmAdmCashFlow d;
                testsupport::Loaded(d);
                Expense(d, QString::fromLatin1(purpose));
                // The inputs of both pages are filled whatever the purpose, which leaves the year
                // as the only thing that can be refused. Both months use index 2, so one expected
                // "march-" value serves salary and rent.
                d.cbEmployee->setCurrentIndex(0);
                d.cbMonth->setCurrentIndex(2);
                d.edtRoom->setText(QStringLiteral("склад"));
                d.cbRentMonth->setCurrentIndex(2);
                // Salary and rent each have a year field of their own, and the text has to go into
                // the one that the chosen purpose reads.
                TAmountField* year = QLatin1String(purpose) == QLatin1String("salary") ? d.seYear : d.seRentYear;
                year->setText(QString::fromUtf8(c.typed));
                s.ClearBoxes();
                // Taken before the click, so a refused entry can be shown to have added no
                // request.
                const qsizetype before = s.Sent(kCmd).size();
                d.btnOk->click();
                const QString what = QStringLiteral("%1 %2").arg(QLatin1String(purpose), QString::fromUtf8(c.typed));
                if (*c.sent) {
                    QVERIFY2(d.result() == QDialog::Accepted, qPrintable(what));
                    QCOMPARE(Param(s.Sent(kCmd).last(), "purpose_3"), QString::fromUtf8(c.sent));
                } else {
                    QCOMPARE(s.Boxes(), QStringList{QString::fromUtf8(c.box)});
                    QCOMPARE(s.Sent(kCmd).size(), before);
                    QCOMPARE(year->text(), QString::fromUtf8(c.typed));
                }
            }
        }
        // With a bonus the year is not used, and not read.
        TfmAdmCashFlow d;
        testsupport::Loaded(d);
        Expense(d, QStringLiteral("salary"));
        d.cbEmployee->setCurrentIndex(0);
        d.rbBonus->setChecked(true);
        d.edtBonus->setText(QStringLiteral("за квартал"));
        // The same text is refused above when a month is chosen; here it has to be passed over.
        d.seYear->setText(QStringLiteral("сто"));
        d.btnOk->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    // The moment typed over the shown one is the one booked, a date alone as its midnight; a date the calendar has
    // not or a half-typed one is refused by the field's caption with the text kept, and nothing goes.
    void typedMomentIsTheMomentBooked()
    {
        Session s;
        struct Case
        {
            const char* typed;
            const char* sent;   // date_flow, or empty when refused
            const char* box;
        };
        // "15062026" shows that the dots may be left out and that a missing time means 00:00:00.
        // 31 February is complete but does not exist, while "12.03." breaks off before the year,
        // so the two get different messages.
        const Case cases[] = {
            {"15.06.2026 10:30:00", "2026-06-15 10:30:00", ""},
            {"15062026", "2026-06-15 00:00:00", ""},
            {"31.02.2026 10:30:00", "",
             "E:В поле \"Дата операции и приблизительное время\" указана несуществующая дата: \"31.02.2026 10:30:00\"."},
            {"12.03.", "",
             "E:В поле \"Дата операции и приблизительное время\" должна быть дата в виде ДД.ММ.ГГГГ чч:мм:сс, а не \"12.03.\"."},
        };
        for (const Case& c : cases) {
            TfmAdmCashFlow d;
            testsupport::Loaded(d);
            Expense(d, QStringLiteral("bank"));
            d.cbBank->setCurrentIndex(1);
            // Selecting everything makes the first key replace the moment shown. The text goes in
            // as key presses rather than through a setter, so the field's own handling of typing
            // is tested too.
            d.dtpDate->selectAll();
            QTest::keyClicks(d.dtpDate, QString::fromUtf8(c.typed));
            s.ClearBoxes();
            const qsizetype before = s.Sent(kCmd).size();
            d.btnOk->click();
            if (*c.sent) {
                QVERIFY2(d.result() == QDialog::Accepted, qPrintable(s.Boxes().join("|")));
                QCOMPARE(Param(s.Sent(kCmd).last(), "date_flow"), QString::fromUtf8(c.sent));
            } else {
                // The whole list is compared, so a second box after the refusal would fail as
                // well.
                QCOMPARE(s.Boxes(), QStringList{QString::fromUtf8(c.box)});
                QCOMPARE(s.Sent(kCmd).size(), before);
                QCOMPARE(d.dtpDate->text(), QString::fromUtf8(c.typed));
            }
        }
    }

    void partnerPickedOrLookedUp()
    {
        Session s;
        TfmAdmCashFlow d;
        testsupport::Loaded(d);
        Expense(d, QStringLiteral("partner"));
        testsupport::DialogScript script;
        // Closing the picker without a choice leaves the fields alone.
        d.edtTransact->setText(QStringLiteral("42"));
        // The script is given its step before the click, because the picker opens and is answered
        // while click() is still running.
        script.then([](QDialog&) { return int(QDialog::Rejected); });
        d.btnPickTransact->click();
        QCOMPARE(d.edtTransact->text(), QStringLiteral("42"));
        const auto picker = s.Sent(QStringLiteral("getlist_finoperation"));
        QCOMPARE(picker.size(), 1);
        // Opening the picker sends one request with these fields in this order, starting ten days
        // before today.
        QCOMPARE(OwnParams(picker.first()),
                 (QStringList{"type=1", "code=79063", "num_limit=50",
                              "list_fields=transact,typelocal,id_pay,zenk_pay,name_pay,curr,sum,result,date_in,name_corr",
                              "date_start=" + QDate::currentDate().addDays(-10).toString("yyyy-MM-dd")}));
        // A double-click hands back the number and payer of the row clicked: the first, the last;
        // the caption row picks nothing.
        auto column = [](const QTableWidget* grid, const QString& caption) {
            for (int c = 1; c < grid->columnCount(); ++c)
                if (grid->item(0, c) && grid->item(0, c)->text() == caption)
                    return c;
            return -1;
        };
        auto cell = [](const QTableWidget* grid, int row, int col) {
            return grid->item(row, col) ? grid->item(row, col)->text() : QString();
        };
        enum Pick { First, Last, Caption };
        for (const Pick pick : {First, Last, Caption}) {
            QString shownTransact, shownPayer;
            bool accepted = false, headerHidden = false;
            // The lambda captures this pass's locals by reference. That holds because it runs
            // inside the click further down, before they go out of scope.
            script.then([&](QDialog& dialog) {
                // A cast to a reference throws if some other dialog opens, so a wrong window
                // cannot pass unnoticed.
                auto& p = dynamic_cast<TfmDlgSelectTransact&>(dialog);
                headerHidden = p.sgOperations->horizontalHeader()->isHidden();
                const int rows = p.sgOperations->rowCount();
                // QVERIFY leaves its function with a plain return, which a lambda returning int
                // does not allow, so it is wrapped in a void one. A failure is recorded, but the
                // script itself goes on.
                [&] { QVERIFY(rows > 1); }();
                // Row 0 holds the captions, so the data runs from row 1 to rowCount() - 1.
                const int row = pick == First ? 1 : pick == Last ? rows - 1 : 0;
                shownTransact = cell(p.sgOperations, row, column(p.sgOperations, QStringLiteral("Транзакция")));
                shownPayer = cell(p.sgOperations, row, column(p.sgOperations, QStringLiteral("Плательщик")));
                // The signal always names column 0, so the number and payer must be taken from the
                // row and not from the cell clicked.
                emit p.sgOperations->cellDoubleClicked(row, 0);
                accepted = p.result() == QDialog::Accepted;
                // A double-click on the captions leaves the picker unaccepted, so the script
                // closes it with a rejection.
                return accepted ? p.result() : int(QDialog::Rejected);
            });
            d.edtTransact->setText(QStringLiteral("42"));
            d.edtPartner->clear();
            d.btnPickTransact->click();
            QVERIFY2(headerHidden, "the grid's own caption row only, no numbered header above it");
            if (pick == Caption) {
                QVERIFY(!accepted);
                QCOMPARE(d.edtTransact->text(), QStringLiteral("42"));
                continue;
            }
            QVERIFY(accepted);
            QVERIFY(!shownTransact.isEmpty() && !shownPayer.isEmpty());
            QCOMPARE(d.edtTransact->text(), shownTransact);
            QCOMPARE(d.edtPartner->text(), shownPayer);
        }

        // The second way to the payer: the number is already in the form, and the button asks the
        // server for that operation alone and writes the name it returns.
        d.edtTransact->setText(QStringLiteral("1000000000000101"));
        d.edtPartner->clear();
        d.btnPartnerName->click();
        QCOMPARE(OwnParams(s.Sent(QStringLiteral("getparams_finoperation_light")).last()),
                 QStringList{"transact_num=1000000000000101"});
        QCOMPARE(d.edtPartner->text(), QStringLiteral("МТС Москва"));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        Shot(d, QStringLiteral("cash-desk-entry-partner.png"));
        ComboSetValue(d.cbType, QStringLiteral("in"));
        Shot(d, QStringLiteral("cash-desk-entry-income.png"));
    }

    void refusalKeepsTheFormAndSuccessClosesByTheBox()
    {
        Session s;
        TfmAdmCashFlow d;
        testsupport::Loaded(d);
        Expense(d, QStringLiteral("other"));
        d.memDescription->setPlainText(QStringLiteral("Вывоз мусора"));
        // The first answer is a refusal. The server's own text must be the only box, and the
        // fields must keep what was entered.
        s.Answer(kCmd, QStringLiteral("adm_add_cashflow_refused"));
        d.btnOk->click();
        QCOMPARE(s.Boxes(), QStringList{"E:Дата проводки вне открытого кассового периода."});
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(d.memDescription->toPlainText(), QStringLiteral("Вывоз мусора"));
        QCOMPARE(d.edtSum->text(), QStringLiteral("100"));

        s.demo.f.server->onCommandFixture(kCmd, QStringLiteral("standin/settlement/adm_add_cashflow.xml"));
        // With the box unticked, success is reported by a message and the form stays open and
        // filled, so the result is still not Accepted.
        d.chkClose->setChecked(false);
        s.ClearBoxes();
        d.btnOk->click();
        QCOMPARE(s.Boxes(), QStringList{"I:Кассовая проводка выполнена."});
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(d.memDescription->toPlainText(), QStringLiteral("Вывоз мусора"));
        // Ticked again, the same entry closes the form. That makes three requests: one refused,
        // one booked with the form kept, one booked with it closed.
        d.chkClose->setChecked(true);
        d.btnOk->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(s.Sent(kCmd).size(), 3);
    }
};

// The class is declared in a source file, so the moc include below is needed to compile its
// meta-object code here.
BREVANTO_QTEST(TestAdmCashFlow)

} // namespace tst_AdmCashFlow

#include "tst_AdmCashFlow.moc"

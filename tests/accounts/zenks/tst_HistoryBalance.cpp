// The balance history against the stand-in: the day check, the day list with its marks and totals, the entries
// merged by their key, the coloured day tabs with their filter and totals, the drop on a new account, the root
// user's "Исправить историю" and the names the exports are written under.

#include "accounts/zenks/HistoryBalance.h"
#include "accounts/zenks/HistoryBalanceData.h"
#include "accounts/zenks/ListHistory.h"
#include "core/answers/AnswerParser.h"
#include "core/answers/GridTableCopy.h"
#include "core/local/ConfigKRV.h"
#include "shell/dialogs/DateField.h"
#include "shell/lists/DateFilter.h"
#include "platform/IniFile.h"
#include "platform/grid/Grid.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/Openers.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/StandinRequests.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <map>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_HistoryBalance {

namespace {

using history::TDrawVerification;

// Twenty digits. newAccountDropsTheLists cuts one off to get a text that is not taken for an
// account.
const QString kAccount = QStringLiteral("40817810000000000001");

// Leaves the parameters that belong to the command, as "name=value" in the order sent, so
// comparisons also pin their order. The names to drop are matched exactly.
QStringList OwnParams(const standin::RecordedRequest& request)
{
    static const QStringList channel{"cmd",  "ext_transact", "device_fingerprint", "login",      "password",
                                     "lang", "program",      "mac_address",        "semtra_protocol_version"};
    QStringList own;
    for (const auto& [name, value] : request.params)
        if (!channel.contains(name))
            own.append(name + QLatin1Char('=') + value);
    return own;
}

// Entries as "getlist_finoperation_entry" answers them: transact, entry_code, zenk_corr, date_out, done_code,
// income, outcome, purpose.
standin::Answer Entries(const QList<QStringList>& rows)
{
    standin::AnswerTable t;
    t.name = QStringLiteral("entries");
    // Each entry is the field name, the caption and the type. The cells of a row are matched by
    // position, so reordering these columns means reordering kWeek as well.
    const QList<QStringList> columns{{"transact", "Транзакция", "int"},
                                     {"entry_code", "Код проводки", "str"},
                                     {"zenk_corr", "Счет корреспондента", "str"},
                                     {"date_out", "Дата", "datetime"},
                                     {"done_code", "Статус", "int"},
                                     {"income", "Приход", "decimal"},
                                     {"outcome", "Расход", "decimal"},
                                     {"purpose", "Назначение платежа", "str"}};
    for (const QStringList& c : columns)
        t.columns.append({c[0], c[1], c[2]});
    t.rows = rows;
    standin::Answer a;
    a.tables.append(t);
    return a;
}

// A week's entries against the demo day list: 05 and 06 add up (06 with a refused entry beside), 07 is the day
// the list lacks, 08 adds up through a "done_code" 3, 10 does not (40.00 against 54.30).
const QList<QStringList> kWeek{
    {"1001", "E1", "30232810000000000101", "2024-03-05 09:12:00", "1", "1500.00", "0", "Пополнение счета"},
    {"1002", "E1", "47422810000000000007", "2024-03-06 11:40:00", "1", "0", "320.50", "Оплата услуг связи"},
    {"1003", "E1", "47422810000000000007", "2024-03-06 15:03:00", "-1", "0", "99.00", "Отказ"},
    {"1004", "E1", "70601810000000000001", "2024-03-07 10:00:00", "1", "0", "5.00", "Комиссия"},
    {"1005", "E2", "70601810000000000001", "2024-03-08 10:00:00", "3", "0", "10.00", "Комиссия"},
    {"1006", "E1", "47422810000000000007", "2024-03-10 08:45:00", "1", "0", "40.00", "Оплата"},
};

// Login, message recorder and default answers for one test. It has to exist before a Screen, and
// be declared before it, so that the screen is destroyed while the service is still there.
struct Env
{
    Env()
    {
        QString reason;
        // Without a login nothing here can work, so the whole run is ended instead of letting each
        // check fail in turn.
        if (!f.LogInWithKeyFile(reason))
            qFatal("%s", qPrintable(reason));
        messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
        f.server->onCommandFixture(QStringLiteral("get_chart_user_turnover"),
                                   QStringLiteral("standin/accounts/get_chart_user_turnover.xml"));
        f.server->onCommandFixture(QStringLiteral("setparams_rep_days_main"),
                                   QStringLiteral("standin/accounts/setparams_rep_days_main.xml"));
        // The demo week is the default; a test calls SetEntries again to change what the next load
        // gets.
        SetEntries(kWeek);
    }
    ~Env()
    {
        ui::setMessageService(nullptr);
        // correctHistoryOnlyForRootUser registers openers in this shared registry; clearing it
        // keeps them from reaching the next test.
        Openers().Clear();
    }
    // The handler ignores the requested period and answers with all the rows, even when a single
    // day is asked for. The rows are captured by value because the handler is called long after
    // this function returns.
    void SetEntries(const QList<QStringList>& rows)
    {
        f.server->onCommand(QStringLiteral("getlist_finoperation_entry"),
                            [rows](const standin::RecordedRequest&) { return Entries(rows); });
    }
    // Writes the id to the ini file and then rebuilds Main, so that the option is read anew. Call
    // it before making the Screen that should see the id.
    void SetRootUser(const QString& id)
    {
        QString reason;
        TIniFile ini(f.api->ConfigKRV->ConfigFileName);
        QVERIFY2(ini.WriteString(QStringLiteral("Main"), QStringLiteral("RootUserID"), id, reason), qPrintable(reason));
        f.api->ConfigKRV->Main = std::make_unique<TMainOpt>(*f.api->ConfigKRV);
    }
    QList<standin::RecordedRequest> Sent(const QString& cmd) const { return testsupport::RequestsOf(*f.server, cmd); }
    QStringList Boxes() const { return testsupport::Boxes(*messages); }

    testsupport::ServiceFixture f;
    std::shared_ptr<ui::RecordingMessageService> messages;
};

// The screen on the demo week, the account typed in.
struct Screen
{
    Screen()
    {
        w.resize(1200, 820);
        // From 4 to 10 March 2024, seven days. The requests carry only the dates, so the time of
        // the end does not show in them.
        w.FDFilter->SetRange(QDateTime(QDate(2024, 3, 4), QTime(0, 0)), QDateTime(QDate(2024, 3, 10), QTime(23, 59, 59)));
        w.edtAccount->setText(kAccount);
    }
    TfmHistoryBalance w{nullptr};
};

QStringList TabCaptions(const TfmHistoryBalance& w)
{
    QStringList out;
    for (int i = 0; i < w.tcDays->count(); ++i)
        out << w.tcDays->tabText(i);
    return out;
}

// Finds the record by its date text, such as "2024-03-06", and returns its index in the day table
// or -1. The index is what DayVerdict and SetRecNo take; it is not the day's number within the
// week.
int DayRow(const TfmHistoryBalance& w, const QString& date)
{
    const TMemTable* days = w.DataSetDays();
    const int f = days->FindField(QStringLiteral("date"));
    for (int row = 0; row < days->RecordCount(); ++row)
        if (days->Cell(row, f).toString() == date)
            return row;
    return -1;
}

TFieldDef Def(const char* name, TFieldType type)
{
    TFieldDef d;
    d.Name = QLatin1String(name);
    d.DataType = type;
    return d;
}

// Dereferences the parse result unchecked, so it is only for literals that are known to read as
// numbers.
Currency Money(const char* text)
{
    return *Currency::parse(QLatin1String(text));
}

} // namespace

class TestHistoryBalance : public QObject
{
    Q_OBJECT
private slots:
    void dayCheck_data();
    void dayCheck();
    void previousDayIsNearestEarlierOfTheList();
    void dayListMarksAndTotals();
    void typedPeriodIsThePeriodFetched();
    void mergeKeepsOneRowPerKey();
    void bigMergesOnSeveralThreadsKeepOneRowPerKey();
    void dayTabsBeforeAndAfterDayList();
    void loadingADayTwiceDuplicatesNothing();
    void clearedOnlySuccessShowsAllButCountsDone();
    void newAccountDropsTheLists();
    void correctHistoryOnlyForRootUser();
    void exportsKeepAChosenXlsName();
};

void TestHistoryBalance::dayCheck_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("income");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("previousEnd");   // empty: the first day
    QTest::addColumn<bool>("verified");
    // The end due is start + income - outcome: 100 + 10 - 5 = 105. An end of 105.15 is 0.15 away
    // and passes, 105.25 is 0.25 away and does not.
    QTest::newRow("end off by 0.15") << "100" << "10" << "5" << "105.15" << "" << true;
    QTest::newRow("end off by 0.25") << "100" << "10" << "5" << "105.25" << "" << false;
    // The limit itself still passes: 105 - 104.8 = 0.2. The sign of the difference does not
    // matter.
    QTest::newRow("end off by exactly 0.2") << "100" << "10" << "5" << "104.8" << "" << true;
    // The difference is rounded to three decimals before it meets the limit: 0.2001 becomes 0.200
    // and passes, 0.2005 becomes 0.201 and fails.
    QTest::newRow("end off by 0.2001 rounds to 0.200") << "100" << "10" << "5" << "105.2001" << "" << true;
    QTest::newRow("end off by 0.2005 rounds to 0.201") << "100" << "10" << "5" << "105.2005" << "" << false;
    // The 0.2 allowance is not given between days. The previous end is rounded to three decimals
    // and must then equal the start: 100.0004 becomes 100.000, but 100.0006 becomes 100.001 and is
    // refused.
    QTest::newRow("previous 100.0004 meets 100.000") << "100.000" << "0" << "0" << "100" << "100.0004" << true;
    QTest::newRow("previous 100.0006 misses 100.000") << "100.000" << "0" << "0" << "100" << "100.0006" << false;
    QTest::newRow("previous end elsewhere") << "100" << "0" << "0" << "100" << "90" << false;
    // All three unreadable texts count as 0, so the end due is 0 and the day passes.
    QTest::newRow("unreadable numbers count 0") << "abc" << "" << "x" << "0" << "" << true;
}

void TestHistoryBalance::dayCheck()
{
    QFETCH(QString, start);
    QFETCH(QString, income);
    QFETCH(QString, outcome);
    QFETCH(QString, end);
    QFETCH(QString, previousEnd);
    QFETCH(bool, verified);
    // Left empty for the first day, whose start then has nothing to be compared with; a zero in
    // its place would be a real previous balance.
    std::optional<Currency> previous;
    if (!previousEnd.isEmpty())
        previous = *Currency::parse(previousEnd);
    // The previous end arrives with up to four decimals; the check rounds it to three itself.
    const TDrawVerification mark = history::CheckDay(start, income, outcome, end, previous);
    QCOMPARE(mark == TDrawVerification::dvVerifi, verified);
    // A failed check must be a verdict of its own. Without this line a false row would also pass
    // if the day had simply not been checked.
    QVERIFY(mark != TDrawVerification::dvNone);
}

void TestHistoryBalance::previousDayIsNearestEarlierOfTheList()
{
    QFile file(QDir(standin::Server::fixturesFolder()).filePath(QStringLiteral("standin/accounts/get_chart_user_turnover.xml")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray xml = file.readAll();
    // Parses the bytes the way an answer is parsed, so a test can alter the XML first. It ends the
    // run on an error because QVERIFY returns without a value and so cannot be used in a lambda
    // that returns a table.
    auto read = [](const QByteArray& bytes) {
        IResultCMDPtr res;
        IDataSetPtr table;
        QString err;
        if (!ParseXML(QStringLiteral("get_chart_user_turnover"), nullptr, QString(), bytes, res, err)
            || !res->GetTableByIndex(0, table, err))
            qFatal("%s", qPrintable(err));
        return table;
    };
    TListHistory list;
    // A row with a bad date ends the reading: nothing after it counts.
    QByteArray badFirst = xml;
    // The very first row is spoiled, so nothing is left: the count is 0 and not the five rows that
    // follow it.
    badFirst.replace("<date>2024-03-04</date>", "<date>2024-03-0x</date>");
    list.InitiallSource(read(badFirst));
    QCOMPARE(list.Count(), 0);

    // Out of answer order: 03-11 comes first, and 03-08 still finds 03-06 across the gap.
    QByteArray unordered = xml;
    // Puts 11 March in front of 4 March. Its ending balance of 7 matches no other day, so taking
    // the row above instead of the earlier date would show at once.
    unordered.replace("<colvalues><date>2024-03-04</date>",
                      "<colvalues><date>2024-03-11</date><balance_starting>1</balance_starting><income>0</income>"
                      "<outcome>0</outcome><balance_ending>7</balance_ending></colvalues>"
                      "<colvalues><date>2024-03-04</date>");
    // The declared number of rows is raised along with the inserted row.
    unordered.replace("row=\"6\"", "row=\"7\"");
    // A fourth decimal on the end of 10 March, to see that the list gives the balance back rounded
    // to three.
    unordered.replace("<balance_ending>2200.00</balance_ending>", "<balance_ending>2200.0004</balance_ending>");
    list.InitiallSource(read(unordered));
    QCOMPARE(list.Count(), 7);
    // The text is date, starting balance and ending balance. 6 March started with 2500.00 and
    // spent 320.50, which leaves 2179.50.
    QCOMPARE(list.GetPreviousDay(QDate(2024, 3, 8)), QStringLiteral("2024-03-06;2500.00;2179.50"));
    // Despite its name, GetEndBalance gives the end of the nearest earlier day and not of the day
    // passed in: for 8 March it is the 2179.5 of 6 March.
    QCOMPARE(list.GetEndBalance(QStringLiteral("2024-03-08")), std::optional<Currency>(Money("2179.5")));
    // 11 March stands first in the answer, yet its predecessor by date is 10 March, whose
    // 2200.0004 comes back as 2200.
    QCOMPARE(list.GetEndBalance(QStringLiteral("2024-03-11")), std::optional<Currency>(Money("2200")));
    // The earliest day has no predecessor: an empty string here, and no value from GetEndBalance,
    // which CheckDay takes as a first day.
    QCOMPARE(list.GetPreviousDay(QDate(2024, 3, 4)), QString());
    QVERIFY(!list.GetEndBalance(QStringLiteral("2024-03-04")));
    QVERIFY(!list.GetEndBalance(QStringLiteral("2024-03-07")));   // not a day of the list
    QVERIFY(!list.GetEndBalance(QStringLiteral("bad")));
}

void TestHistoryBalance::dayListMarksAndTotals()
{
    Env env;
    Screen s;
    // Without an account the button only shows a message; no request leaves the screen.
    s.w.edtAccount->clear();
    s.w.btnShow->click();
    QCOMPARE(env.Boxes(), QStringList{QStringLiteral("I:Введите номер счета.")});
    QVERIFY(env.Sent(QStringLiteral("get_chart_user_turnover")).isEmpty());

    s.w.edtAccount->setText(kAccount);
    s.w.btnShow->click();
    const auto sent = env.Sent(QStringLiteral("get_chart_user_turnover"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(OwnParams(sent[0]),
             (QStringList{"zenk=" + kAccount, "date_start=2024-03-04", "date_end=2024-03-10"}));
    QCOMPARE(sent[0].path, QStringLiteral("/semtra/statistics.py"));
    // ShowMarked is false while the day list belongs to the account in the edit;
    // newAccountDropsTheLists sees it turn true.
    QVERIFY(!s.w.ShowMarked());
    // Seven days were asked for and six came: 7 March is missing from the list.
    QCOMPARE(s.w.DataSetDays()->RecordCount(), 6);

    // 03-08 follows 03-06 across the gap; 03-10 ends at 2200.00 where 2115.20 was due.
    const QList<QPair<QString, bool>> marks{{"2024-03-04", true}, {"2024-03-05", true}, {"2024-03-06", true},
                                            {"2024-03-08", true}, {"2024-03-09", true}, {"2024-03-10", false}};
    // Looked up by date rather than by position, so the check does not depend on how the table is
    // sorted.
    for (const auto& [date, verified] : marks) {
        const int row = DayRow(s.w, date);
        QVERIFY2(row >= 0, qPrintable(date));
        QCOMPARE(s.w.DayVerdict(row) == TDrawVerification::dvVerifi, verified);
    }
    QCOMPARE(s.w.SummArrival(), Money("1500"));
    // The sum over the listed days: 320.50 + 10.00 + 54.30 = 384.80. The day that does not add up
    // is counted too.
    QCOMPARE(s.w.SummExpense(), Money("384.8"));
    TGrid* grid = s.w.Grid();
    QCOMPARE(grid->FooterText(grid->FindColumn(QStringLiteral("date"))), QStringLiteral("ИТОГО:"));
    // Footers group thousands with a no-break space and use a decimal comma, so an ordinary space
    // in the expected text would not match.
    QCOMPARE(grid->FooterText(grid->FindColumn(QStringLiteral("income"))), QStringLiteral("1\u00A0500,00"));
    QCOMPARE(grid->FooterText(grid->FindColumn(QStringLiteral("outcome"))), QStringLiteral("384,80"));
    // Still only the box about the empty account: a day that does not add up is marked in the list
    // and not reported.
    QCOMPARE(env.Boxes().size(), 1);
}

// A date typed over the shown one is the day fetched, however it is typed; one that does not read is refused by
// the field's name, the list is not fetched and the text stays.
void TestHistoryBalance::typedPeriodIsThePeriodFetched()
{
    struct Case
    {
        const char* begin;
        const char* end;
        const char* sent;   // the period sent; empty: refused with `error`
        const char* error;
    };
    // The accepted rows show digits without dots and a day and month without leading zeros. The
    // refused ones cover a date that does not exist, one without a year, and an empty field, each
    // with its own message.
    const Case cases[] = {
        {"15.06.2026", "30.06.2026", "date_start=2026-06-15|date_end=2026-06-30", ""},
        {"15062026", "1.7.2026", "date_start=2026-06-15|date_end=2026-07-01", ""},
        {"31.02.2026", "30.06.2026", "", "E:В поле \"Период с\" указана несуществующая дата: \"31.02.2026\"."},
        {"15.06.2026", "12.03.", "", "E:В поле \"Период до\" должна быть дата в виде ДД.ММ.ГГГГ, а не \"12.03.\"."},
        {"", "30.06.2026", "", "E:Заполните поле \"Период с\"."},
    };
    for (const Case& c : cases) {
        // A new Env for each case, so that its boxes and requests start from none.
        Env env;
        Screen s;
        for (const auto& [field, typed] : {std::pair{s.w.FDFilter->dtpBegin, c.begin}, std::pair{s.w.FDFilter->dtpEnd, c.end}}) {
            // Selects the shown date so that the first typed character replaces it. For an empty
            // case Delete is pressed instead, because typing nothing would leave the old date in
            // place.
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            if (*typed)
                QTest::keyClicks(field, QString::fromLatin1(typed));
            else
                QTest::keyClick(field, Qt::Key_Delete);
        }
        // click() does not move the focus, so the screen has to take what is typed in the field at
        // this moment, without waiting for the field to be left.
        s.w.btnShow->click();
        const auto sent = env.Sent(QStringLiteral("get_chart_user_turnover"));
        if (*c.sent) {
            QVERIFY2(env.Boxes().isEmpty(), qPrintable(env.Boxes().join(u'|')));
            QCOMPARE(sent.size(), 1);
            // mid(1) skips the leading "zenk" parameter; only the two dates are of interest here.
            QCOMPARE(OwnParams(sent[0]).mid(1).join(u'|'), QString::fromLatin1(c.sent));
            continue;
        }
        QCOMPARE(env.Boxes(), QStringList{QString::fromUtf8(c.error)});
        QVERIFY(sent.isEmpty());
        // After a refusal both fields keep exactly what was typed, including the one that was in
        // order.
        QCOMPARE(s.w.FDFilter->dtpBegin->text(), QString::fromLatin1(c.begin));
        QCOMPARE(s.w.FDFilter->dtpEnd->text(), QString::fromLatin1(c.end));
    }
}

void TestHistoryBalance::mergeKeepsOneRowPerKey()
{
    // Builds a table in memory. Each row needs Append before its values and Post after them.
    // Without `withPurpose` the table lacks the fifth column, as an answer with fewer fields
    // would.
    auto table = [](const QList<QList<QVariant>>& rows, bool withPurpose) {
        auto t = std::make_unique<TMemTable>();
        std::vector<TFieldDef> defs{Def("transact", TFieldType::Largeint),
                                    Def("entry_code", TFieldType::Variant),
                                    Def("zenk_corr", TFieldType::Variant),
                                    Def("income", TFieldType::Decimal)};
        if (withPurpose)
            defs.push_back(Def("purpose", TFieldType::Variant));
        t->SetFieldDefs(defs);
        t->Open();
        for (const auto& r : rows) {
            t->Append();
            for (int f = 0; f < r.size(); ++f)
                t->SetValue(f, r[f]);
            t->Post();
        }
        return t;
    };
    auto held = table({{1, "a", "X1", "1.00", "first"}, {2, "a", "X1", "2.00", "second"}, {3, "b", "X3", "3", "third"}}, true);
    held->SortByField(3, false);   // by income, descending: 3, 2, 1
    held->SetRecNo(1);             // transact 2
    // The same key in other letter case overwrites; a purpose the new answer lacks stays; 4 is new.
    auto fresh = table({{2, "A", "x1", "20.00"}, {4, "a", "X1", "4.00"}, {4, "a", "X1", "40.00"}}, false);
    QString err;
    QVERIFY2(history::MergeEntries(*held, *fresh, err), qPrintable(err));
    // Three held entries plus the single new key, 4. The second fresh row with that key overwrites
    // the first instead of adding another.
    QCOMPARE(held->RecordCount(), 4);
    QCOMPARE(held->SortOrder(), QStringLiteral("[income] DESC"));
    // The current record is kept as an entry while new rows are sorted in around it.
    QCOMPARE(held->Value(QStringLiteral("transact")).toLongLong(), 2);   // still the current entry
    QStringList rows;
    for (int r = 0; r < held->RecordCount(); ++r)
        rows << held->Cell(r, 0).toString() + u':' + held->Cell(r, 3).value<Decimal>().toPlainString() + u':'
                    + held->Cell(r, 4).toString();
    // In descending order of income: 40, 20, 3, 1. Entry 4 has an empty purpose because the fresh
    // table had no such column; entry 2 took the new income but kept "second".
    QCOMPARE(rows, (QStringList{"4:40:", "2:20:second", "3:3:third", "1:1:first"}));

    auto noKey = std::make_unique<TMemTable>();
    noKey->SetFieldDefs({Def("transact", TFieldType::Largeint)});
    noKey->Open();
    // A table lacking part of the key is refused with the name of the missing field, and the held
    // entries stay as they were.
    QVERIFY(!history::MergeEntries(*held, *noKey, err));
    QCOMPARE(err, QStringLiteral("Поле 'entry_code' не найдено"));
    QCOMPARE(held->RecordCount(), 4);
}

// A merge as big as the ones split over threads, of grid tables that read their answers in place: with new entries,
// and with none, where the threads' first writes take the held cells over. The result is the one-by-one merge's.
void TestHistoryBalance::bigMergesOnSeveralThreadsKeepOneRowPerKey()
{
    // Builds an answer as XML and parses it, so the tables get their cells as they would from the
    // server. Seed 0 makes the held rows, with incomes from 0.25; seed 1 makes the fresh ones,
    // with incomes from 100000.25. The correspondent is derived from the transact, so equal
    // transacts always give equal keys apart from letter case.
    const auto answer = [](const std::vector<int>& transacts, int seed) {
        QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><response><status>2</status><result>0"
                                     "</result><result_text>ok</result_text><advanced/><table name=\"e\" col=\"4\" row=\"%1\">"
                                     "<colnames><transact type=\"int\">Т</transact><entry_code type=\"str\">К</entry_code>"
                                     "<zenk_corr type=\"str\">С</zenk_corr><income type=\"decimal\">П</income></colnames>")
                          .arg(transacts.size());
        for (size_t i = 0; i < transacts.size(); ++i) {
            const int t = transacts[i];
            // The same key in the other letter case for the new answer.
            xml += QStringLiteral("<colvalues><transact>%1</transact><entry_code>%2</entry_code><zenk_corr>%3</zenk_corr>"
                                  "<income>%4.25</income></colvalues>")
                       .arg(t)
                       .arg(seed ? QStringLiteral("MAIN") : QStringLiteral("main"))
                       .arg(QStringLiteral("acc%1").arg(t % 7))
                       .arg(seed * 100000 + int(i));
        }
        xml += QStringLiteral("</table></response>");
        IResultCMDPtr res;
        QString err;
        if (!ParseXML(QStringLiteral("getlist_finoperation_entry"), nullptr, QStringLiteral("semtra/statistics.py"),
                      xml.toUtf8(), res, err))
            qFatal("%s", qPrintable(err));
        return res->GetDefaultTable();
    };
    // Just above the 20000 verified further down. Lowering it below that would leave the threaded
    // path untested, and that check is there to say so.
    constexpr int kHeld = 21000;
    std::vector<int> heldKeys(kHeld);
    for (int i = 0; i < kHeld; ++i)
        heldKeys[size_t(i)] = 1000 + i;
    // Fresh rows: every other held key, twice for some (the last wins), and for the first case keys new to the list.
    for (const bool withNew : {true, false}) {
        std::vector<int> freshKeys;
        // Every second key gives 10500 rows. The next loop repeats every tenth key, 2100 rows, all
        // of them already present. With the 5000 new keys that makes 17600 fresh rows, without
        // them 12600.
        for (int i = 0; i < kHeld; i += 2)
            freshKeys.push_back(1000 + i);
        for (int i = 0; i < kHeld; i += 10)
            freshKeys.push_back(1000 + i);
        // New keys start at 100000, well clear of the held ones, which run from 1000 to 21999.
        if (withNew)
            for (int i = 0; i < 5000; ++i)
                freshKeys.push_back(100000 + i);
        TMemTable held, fresh;
        QString err;
        QVERIFY2(CopyTo(answer(heldKeys, 0), held, nullptr, err), qPrintable(err));
        QVERIFY2(CopyTo(answer(freshKeys, 1), fresh, nullptr, err), qPrintable(err));
        // Big enough for every pass of the merge to run on several threads.
        QVERIFY(heldKeys.size() >= 20000);

        // The one-by-one merge: each fresh row overwrites its key's entry or adds one at the end.
        std::vector<int> expectedKeys = heldKeys;
        std::vector<QString> expectedIncome;
        for (int i = 0; i < kHeld; ++i)
            expectedIncome.push_back(QStringLiteral("%1.25").arg(i));
        // Maps a transact to its row in the expected lists, so the expectation is built by a plain
        // sequential rule and shares no code with the merge.
        std::map<int, size_t> at;
        for (size_t i = 0; i < heldKeys.size(); ++i)
            at[heldKeys[i]] = i;
        for (size_t i = 0; i < freshKeys.size(); ++i) {
            // The income is numbered by position in the fresh table, which shows which duplicate
            // won: key 1000 comes at positions 0 and 10500 and must end with 110500.25.
            const QString income = QStringLiteral("%1.25").arg(100000 + int(i));
            const auto found = at.find(freshKeys[i]);
            if (found != at.end()) {
                expectedIncome[found->second] = income;
            } else {
                // Recorded at once, so that a later fresh row with the same key would overwrite
                // this one and not be added again.
                at[freshKeys[i]] = expectedKeys.size();
                expectedKeys.push_back(freshKeys[i]);
                expectedIncome.push_back(income);
            }
        }

        QVERIFY2(history::MergeEntries(held, fresh, err), qPrintable(err));
        QCOMPARE(held.RecordCount(), int(expectedKeys.size()));
        const int fTransact = held.FindField(QStringLiteral("transact"));
        const int fIncome = held.FindField(QStringLiteral("income"));
        // Checks order as well as content: the held rows keep their places and the new ones follow
        // in the order they arrived.
        for (int r = 0; r < held.RecordCount(); ++r) {
            QCOMPARE(held.Cell(r, fTransact).toLongLong(), qlonglong(expectedKeys[size_t(r)]));
            QCOMPARE(held.Cell(r, fIncome).value<Decimal>().toPlainString(), expectedIncome[size_t(r)]);
        }
    }
}

void TestHistoryBalance::dayTabsBeforeAndAfterDayList()
{
    Env env;
    Screen s;
    // Before a day list every day with entries gets a tab, in the one colour.
    s.w.btnLoadAll->click();
    // value(0) gives an empty request when nothing was sent, so the comparison fails with a
    // readable difference instead of reading past the list.
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("getlist_finoperation_entry")).value(0)),
             (QStringList{"zenk=" + kAccount, "date_start=2024-03-04", "date_end=2024-03-10"}));
    // 4 and 9 March have no entries and therefore no tab, although they lie inside the period.
    QCOMPARE(TabCaptions(s.w), (QStringList{"05.03.2024", "06.03.2024", "07.03.2024", "08.03.2024", "10.03.2024"}));
    for (int i = 0; i < s.w.tcDays->count(); ++i)
        QCOMPARE(s.w.tcDays->TabColor(i), QColor(0xFF, 0xF5, 0xC8));
    QCOMPARE(s.w.tcDays->currentIndex(), 0);
    // The caption is written for the reader, the active day is kept as "2024-03-05", the form used
    // in the day list and the requests.
    QCOMPARE(s.w.TabSheetActive(), QStringLiteral("2024-03-05"));

    // With the day list: 07 (not in the list) gets none; 10 does not add up.
    s.w.btnShow->click();
    // The tabs are checked after loading again, now that there is a day list to compare the
    // entries with.
    s.w.btnLoadAll->click();
    QCOMPARE(TabCaptions(s.w), (QStringList{"05.03.2024", "06.03.2024", "08.03.2024", "10.03.2024"}));
    // 8 March is green through its entry with "done_code" 3. 10 March is red because its entries
    // give 40.00 where the day list has 54.30.
    const QList<QColor> colors{history::TabGreen(), history::TabGreen(), history::TabGreen(), history::TabRed()};
    for (int i = 0; i < colors.size(); ++i)
        QCOMPARE(s.w.tcDays->TabColor(i), colors[i]);
    QCOMPARE(history::TabGreen(), QColor(0xA0, 0xE6, 0x96));
    QCOMPARE(history::TabRed(), QColor(0xE6, 0xA0, 0x96));
    QCOMPARE(s.w.DataSetEntries()->RecordCount(), 6);   // the second load merged into the first

    s.w.tcDays->setCurrentIndex(3);
    QCOMPARE(s.w.TabSheetActive(), QStringLiteral("2024-03-10"));
    // Choosing a tab filters the grid to that day; the table behind it still holds all six
    // entries.
    QCOMPARE(s.w.DBGridEh->ShownRows().size(), size_t(1));
    // SummCredit is the total of the outcome column for the chosen day, as the footer below
    // confirms.
    QCOMPARE(s.w.SummCredit(), Money("40"));
    QCOMPARE(s.w.DBGridEh->FooterText(s.w.DBGridEh->FindColumn(QStringLiteral("outcome"))), QStringLiteral("40,00"));
    QCOMPARE(s.w.DBGridEh->FooterText(s.w.DBGridEh->FindColumn(QStringLiteral("date_out"))), QStringLiteral("ИТОГО:"));
    QVERIFY(env.Boxes().isEmpty());

    s.w.tcDays->setCurrentIndex(1);
    s.w.DataSetDays()->SetRecNo(DayRow(s.w, QStringLiteral("2024-03-10")));
    s.w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.w));
    const QString shots = qEnvironmentVariable("BREVANTO_SHOTS");
    // The picture is saved only when the variable names a folder; none of the checks depend on it.
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        s.w.grab().save(QDir(shots).filePath(QStringLiteral("balance-history.png")));
    }

    // No entries at all: the period's message.
    env.SetEntries({});
    // Another account drops what was loaded, so the empty answer leaves no entries from before and
    // no tabs.
    s.w.edtAccount->setText(QStringLiteral("40817810000000000002"));
    s.w.btnLoadAll->click();
    QCOMPARE(env.Boxes(), QStringList{QStringLiteral("I:За выбранный период проводок не найдено")});
    QCOMPARE(s.w.tcDays->count(), 0);
}

void TestHistoryBalance::loadingADayTwiceDuplicatesNothing()
{
    Env env;
    Screen s;
    s.w.btnShow->click();
    s.w.btnLoadAll->click();
    QCOMPARE(s.w.tcDays->count(), 4);
    // The current record of the day list decides which day "btnLoadDay" asks for.
    s.w.DataSetDays()->SetRecNo(DayRow(s.w, QStringLiteral("2024-03-06")));
    for (int i = 0; i < 2; ++i) {
        s.w.btnLoadDay->click();
        QCOMPARE(s.w.DataSetEntries()->RecordCount(), 6);
        QCOMPARE(TabCaptions(s.w).count(QStringLiteral("06.03.2024")), 1);
        QCOMPARE(s.w.tcDays->count(), 4);
        // Loading a day also makes its tab the current one, whichever was chosen before.
        QCOMPARE(s.w.tcDays->tabText(s.w.tcDays->currentIndex()), QStringLiteral("06.03.2024"));
        QCOMPARE(s.w.TabSheetActive(), QStringLiteral("2024-03-06"));
    }
    const auto sent = env.Sent(QStringLiteral("getlist_finoperation_entry"));
    // One request for the whole period and one for each press: a day already held is fetched
    // again, not skipped.
    QCOMPARE(sent.size(), 3);
    QCOMPARE(OwnParams(sent[2]), (QStringList{"zenk=" + kAccount, "date_start=2024-03-06", "date_end=2024-03-06"}));
    QVERIFY(env.Boxes().isEmpty());

    // A day without entries says so by its date.
    env.SetEntries({});
    // A second screen with nothing loaded, because the first still holds entries for the week. The
    // day list it needs still comes from the fixture.
    TfmHistoryBalance fresh(nullptr);
    fresh.FDFilter->SetRange(QDateTime(QDate(2024, 3, 4), QTime(0, 0)), QDateTime(QDate(2024, 3, 10), QTime(0, 0)));
    fresh.edtAccount->setText(kAccount);
    fresh.btnShow->click();
    fresh.DataSetDays()->SetRecNo(DayRow(fresh, QStringLiteral("2024-03-09")));
    fresh.btnLoadDay->click();
    // The message names the chosen day, unlike the one for a whole period without entries.
    QCOMPARE(env.Boxes(), QStringList{QStringLiteral("I:За выбранную дату (09.03.2024) проводок не найдено")});
}

void TestHistoryBalance::clearedOnlySuccessShowsAllButCountsDone()
{
    Env env;
    Screen s;
    s.w.btnShow->click();
    s.w.btnLoadAll->click();
    s.w.tcDays->setCurrentIndex(1);   // 06: one done entry of 320.50 beside a refused one of 99.00
    QCOMPARE(s.w.DBGridEh->ShownRows().size(), size_t(1));
    QCOMPARE(s.w.SummCredit(), Money("320.5"));
    // The box is checked at the start, so this click clears it and the refused entry appears.
    s.w.cbOnlySuccess->click();
    QVERIFY(!s.w.cbOnlySuccess->isChecked());
    QCOMPARE(s.w.DBGridEh->ShownRows().size(), size_t(2));
    // Still 320.50 and not 419.50: the refused 99.00 is shown but not counted.
    QCOMPARE(s.w.SummCredit(), Money("320.5"));
    // The day has no income, so the debit side is a zero amount.
    QCOMPARE(s.w.SummDebit(), Currency());
    QCOMPARE(s.w.tcDays->TabColor(1), history::TabGreen());

    // The row menu copies the current entry's fields.
    const std::vector<int> shown = s.w.DBGridEh->ShownRows();
    // ShownRows gives record indexes of the entries table, which is why its last one can go
    // straight to SetRecNo. Here it is the refused entry, 1003.
    s.w.DataSetEntries()->SetRecNo(shown.back());
    s.w.miCopyTransact->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1003"));
    s.w.miCopyPurpose->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Отказ"));
    s.w.miCopyZenkCorr->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("47422810000000000007"));

    // Rebuilt with the box cleared, the colour still counts only "done_code" 1 and 3.
    s.w.btnLoadAll->click();
    QCOMPARE(TabCaptions(s.w), (QStringList{"05.03.2024", "06.03.2024", "08.03.2024", "10.03.2024"}));
    // Had the refused 99.00 been counted, 6 March would come to 419.50 against 320.50 in the day
    // list and turn red.
    QCOMPARE(s.w.tcDays->TabColor(1), history::TabGreen());
    QCOMPARE(s.w.tcDays->TabColor(3), history::TabRed());
}

void TestHistoryBalance::newAccountDropsTheLists()
{
    Env env;
    Screen s;
    s.w.btnShow->click();
    s.w.btnLoadAll->click();
    QVERIFY(!s.w.ShowMarked());
    // An unfinished number keeps the lists, so they do not vanish while a digit is being
    // corrected.
    s.w.edtAccount->setText(kAccount.left(19));   // not an account: nothing changes
    QCOMPARE(s.w.DataSetDays()->RecordCount(), 6);
    QCOMPARE(s.w.tcDays->count(), 4);
    // The account is compared without the surrounding spaces, so pasting the same number with
    // blanks around it drops nothing.
    s.w.edtAccount->setText(QStringLiteral(" ") + kAccount + QStringLiteral(" "));   // the same one, trimmed
    QCOMPARE(s.w.tcDays->count(), 4);
    QVERIFY(!s.w.ShowMarked());

    s.w.edtAccount->setText(QStringLiteral("40817810000000000099"));
    // A different full number clears everything derived from the old one: the days, the entries,
    // the tabs, the active day and the totals. Entries of two accounts must not be merged into one
    // table.
    QVERIFY(s.w.ShowMarked());
    QVERIFY(!s.w.WasShow());
    QCOMPARE(s.w.DataSetDays()->RecordCount(), 0);
    QCOMPARE(s.w.DataSetEntries()->RecordCount(), 0);
    QCOMPARE(s.w.tcDays->count(), 0);
    QCOMPARE(s.w.TabSheetActive(), QString());
    QCOMPARE(s.w.SummCredit(), Currency());
    // Without a day list the tabs come back uncoloured.
    s.w.btnLoadAll->click();
    // The same six rows, fetched again for the new account into the emptied table.
    QCOMPARE(s.w.DataSetEntries()->RecordCount(), 6);
    QCOMPARE(s.w.tcDays->TabColor(0), history::TabNoDays());
}

void TestHistoryBalance::correctHistoryOnlyForRootUser()
{
    Env env;
    // The id the tests below compare with: 100201 is somebody else, 100200 is the logged-in user.
    QCOMPARE(env.f.api->UserKey->GetID(), QStringLiteral("100200"));
    {
        Screen s;   // no root user set: nobody
        // An unset root user must not match anybody; both correction buttons stay disabled.
        QVERIFY(!s.w.btnCorrectHistory->isEnabled());
        QVERIFY(!s.w.btnCorrectBalance->isEnabled());
    }
    env.SetRootUser(QStringLiteral("100201"));
    {
        Screen s;
        QVERIFY(!s.w.btnCorrectHistory->isEnabled());
    }
    env.SetRootUser(QStringLiteral("100200"));
    // Built after the id was set, like the screens above, so that it is this id the buttons are
    // checked against.
    Screen s;
    QVERIFY(s.w.btnCorrectHistory->isEnabled());
    s.w.edtAccount->clear();
    s.w.btnCorrectHistory->click();
    // The same text as for "btnShow" on an empty account, but as an error and not as information.
    QCOMPARE(env.Boxes(), QStringList{QStringLiteral("E:Введите номер счета.")});
    s.w.edtAccount->setText(kAccount);
    s.w.btnCorrectHistory->click();
    const auto sent = env.Sent(QStringLiteral("setparams_rep_days_main"));
    QCOMPARE(sent.size(), 1);
    // Only the account is sent: the recalculation takes no period from the screen.
    QCOMPARE(OwnParams(sent[0]), QStringList{"zenk=" + kAccount});
    QCOMPARE(sent[0].path, QStringLiteral("/semtra/statistics.py"));
    QCOMPARE(env.Boxes().last(), QStringLiteral("I:История баланса счета пересчитана."));

    // The modal form enables it the same way.
    bool checked = false;
    // Queued before the form is opened, it runs once an event loop turns, which is the modal
    // form's own. It looks for the one visible form, since the screen above was never shown.
    QTimer::singleShot(0, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* shown = qobject_cast<TfmHistoryBalance*>(top); shown && shown->isVisible()) {
                // Checks the button, the account passed in and a period that begins seven days
                // before today. `checked` stays false if no such form is found.
                checked = shown->btnCorrectHistory->isEnabled() && shown->edtAccount->text() == kAccount
                          && shown->FDFilter->Begin().date() == QDate::currentDate().addDays(-7);
                // Ends the modal loop; without it ViewHistoryBalance would not return and the test
                // would hang.
                shown->close();
            }
    });
    RegisterHistoryBalanceOpeners();
    // The tab takes the main window's period and fetches nothing by itself.
    QWidget sheet;
    const QDateTime begin(QDate(2024, 3, 1), QTime(0, 0)), end(QDate(2024, 3, 8), QTime(0, 0));
    // Makes the screen as the main window would, through the registry, with the period passed by
    // parameter name.
    std::unique_ptr<TChildForm> tab(Openers().Screen(QStringLiteral("TfmHistoryBalance"))(
        nullptr, &sheet, {{QStringLiteral("dtpBegin"), begin}, {QStringLiteral("dtpEnd"), end}}));
    auto* history = qobject_cast<TfmHistoryBalance*>(tab.get());
    QVERIFY(history);
    QCOMPARE(history->FDFilter->Begin().date(), begin.date());
    QCOMPARE(history->FDFilter->End().date(), end.date());
    QVERIFY(history->btnCorrectHistory->isEnabled());
    // Destroyed while its parent widget still exists, so it is not left for the parent to delete a
    // second time.
    tab.reset();
    env.f.api->UserKey->SetAccessComands({42172});   // the balance history's right, which the entry point takes
    ViewHistoryBalance(kAccount);
    QVERIFY(checked);
    // Covers all three forms: neither opening the tab or the modal form nor recalculating the
    // history fetches the day list.
    QCOMPARE(env.Sent(QStringLiteral("get_chart_user_turnover")).size(), 0);
}

void TestHistoryBalance::exportsKeepAChosenXlsName()
{
    Env env;
    Screen s;
    QTemporaryDir dir;
    s.w.btnShow->click();
    s.w.btnLoadAll->click();
    // The name the file dialog will answer with has to be queued before the click that asks for
    // it.
    env.messages->files.enqueue(dir.filePath(QStringLiteral("a.xls")));
    s.w.btnExportHistory->click();
    env.messages->files.enqueue(dir.filePath(QStringLiteral("b")));
    s.w.btnExportEntries->click();
    QVERIFY(env.Boxes().isEmpty());
    // A name with its extension is kept and a bare "b" gets ".xls". The exact list would also
    // reveal an "a.xls.xls" or any stray file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"a.xls", "b.xls"}));
}

// The demo's own answers agree with each other: entries on most days, one day the list lacks, one that is off.
BREVANTO_QTEST(TestHistoryBalance)

} // namespace tst_HistoryBalance

#include "tst_HistoryBalance.moc"

/*
 * Answers account requests from fixture tables, computing what depends on the account asked for.
 * Entries are filtered by account and status, and the day turnover is summed from those same
 * entries, so the two answers agree with each other. Balances are worked backwards from the
 * account list. Amounts are added as whole kopecks and turned back into text only when a row is
 * written.
 */
#include "tests/standin/AccountsHandlers.h"

#include "tests/standin/AnswerWriter.h"
#include "tests/standin/FixtureTables.h"
#include "tests/standin/StandinServer.h"

#include <QDate>
#include <QMap>

namespace standin {

namespace {

// Each row must hold its values in the order of the columns set here: code, prefix, description.
Answer TypeList(const QList<QStringList>& rows)
{
    AnswerTable table;
    table.name = QStringLiteral("typezenk");
    table.columns = {{QStringLiteral("type"), QStringLiteral("Код"), QStringLiteral("int")},
                     {QStringLiteral("pref"), QStringLiteral("Префикс")},
                     {QStringLiteral("descript"), QStringLiteral("Описание")}};
    table.rows = rows;
    Answer answer = Answer::success();
    answer.tables.append(table);
    return answer;
}

const QString kEntries = QStringLiteral("getlist_finoperation_entry");
const QString kTurnover = QStringLiteral("get_chart_user_turnover");
// One source for the entries and the day turnover of every account; the balances are the account list's.
const QString kEntriesFile = QStringLiteral("standin/accounts/getlist_finoperation_entry.xml");
const QString kTurnoverFile = QStringLiteral("standin/accounts/get_chart_user_turnover.xml");
const QString kAccountsFile = QStringLiteral("standin/users/getlist_zenk.xml");

// The account's entries; with `done` (status codes joined by ",") only the entries of those statuses.
AnswerTable AccountEntries(const QString& zenk, const QString& done)
{
    const AnswerTable all = fixtureTable(kEntriesFile);
    const int fZenk = columnIndex(all, QStringLiteral("zenk"));
    const int fDone = columnIndex(all, QStringLiteral("done_code"));
    // An empty text leaves no codes, which means no status filter. "1,3" keeps the entries whose
    // status is exactly 1 or 3.
    const QStringList codes = done.split(u',', Qt::SkipEmptyParts);
    return filteredRows(all, [&](const QStringList& row) {
        return row.value(fZenk) == zenk && (codes.isEmpty() || codes.contains(row.value(fDone)));
    });
}

// Kopecks of a "1234.50" text; 0 for a text that is no such amount.
qint64 Money(const QString& text)
{
    // The sign is taken off first because "-0.50" has a whole part of zero, which would lose it;
    // the result is -50. "1234.5" is padded to 50 cents and gives 123450, while "1.999" is cut to
    // 199. An empty text or one with two points gives 0.
    const QString t = text.trimmed();
    const bool negative = t.startsWith(u'-');
    const QStringList parts = (negative ? t.mid(1) : t).split(u'.');
    bool whole = false, cents = true;
    qint64 value = parts.value(0).toLongLong(&whole) * 100;
    if (parts.size() > 1)
        value += parts.at(1).leftJustified(2, u'0').left(2).toLongLong(&cents);
    if (!whole || !cents || parts.size() > 2)
        return 0;
    return negative ? -value : value;
}

// The sign is written separately, since -5 divided by 100 is 0 and would lose it: -5 becomes
// "-0.05". The cents are padded to two digits.
QString MoneyText(qint64 kopecks)
{
    const QString sign = kopecks < 0 ? QStringLiteral("-") : QString();
    const qint64 v = qAbs(kopecks);
    return sign + QString::number(v / 100) + u'.' + QStringLiteral("%1").arg(v % 100, 2, 10, QLatin1Char('0'));
}

// The account's days with entries: the turnover of its successful entries (status 1 or 3), and balances that
// end at the account list's balance after the last day.
AnswerTable AccountTurnover(const QString& zenk)
{
    const AnswerTable entries = AccountEntries(zenk, QString());
    const int fDate = columnIndex(entries, QStringLiteral("date_out"));
    const int fDone = columnIndex(entries, QStringLiteral("done_code"));
    const int fIncome = columnIndex(entries, QStringLiteral("income"));
    const int fOutcome = columnIndex(entries, QStringLiteral("outcome"));
    struct Day
    {
        qint64 income = 0, outcome = 0;
    };
    QMap<QString, Day> days;
    qint64 net = 0;
    for (const QStringList& row : entries.rows) {
        // The first ten characters of the date are the day's key. The day is created before the
        // status is checked, so a day with only unsuccessful entries still gets a row, with zero
        // turnover. The map later gives the days in the text order of these keys.
        Day& day = days[row.value(fDate).left(10)];
        const QString done = row.value(fDone);
        if (done != QLatin1String("1") && done != QLatin1String("3"))
            continue;
        day.income += Money(row.value(fIncome));
        day.outcome += Money(row.value(fOutcome));
        net += Money(row.value(fIncome)) - Money(row.value(fOutcome));
    }
    const AnswerTable accounts = fixtureTable(kAccountsFile);
    const int fAccount = columnIndex(accounts, QStringLiteral("zenk"));
    const int fBalance = columnIndex(accounts, QStringLiteral("summ"));
    // An account that is not in the list is treated as ending at 0.
    qint64 balance = 0;
    for (const QStringList& row : accounts.rows)
        if (row.value(fAccount) == zenk)
            balance = Money(row.value(fBalance));
    // Takes the balance back to before the first day. With a final 1000.00, a first day of +200.00
    // and -50.00 and a second of -100.00, net is 50.00 and the start is 950.00. The days then end
    // at 1100.00 and 1000.00.
    balance -= net;

    // The file supplies only the table's name and columns; its rows are replaced. The five values
    // appended below must therefore follow its column order.
    AnswerTable turnover = fixtureTable(kTurnoverFile);
    turnover.rows.clear();
    for (auto it = days.cbegin(); it != days.cend(); ++it) {
        const qint64 ending = balance + it->income - it->outcome;
        turnover.rows.append({it.key(), MoneyText(balance), MoneyText(it->income), MoneyText(it->outcome),
                              MoneyText(ending)});
        // Each day starts at the balance where the day before it ended.
        balance = ending;
    }
    return turnover;
}

Answer WithTable(const AnswerTable& table)
{
    Answer answer = Answer::success();
    answer.tables.append(table);
    return answer;
}

} // namespace

bool accountsHandles(const QString& cmd)
{
    return cmd == kEntries || cmd == kTurnover;
}

void installAccountsHandlers(Server& server)
{
    server.onCommand(kEntries, [](const RecordedRequest& r) {
        return WithTable(AccountEntries(r.param(QStringLiteral("zenk")), r.param(QStringLiteral("done"))));
    });
    server.onCommand(kTurnover, [](const RecordedRequest& r) {
        return WithTable(AccountTurnover(r.param(QStringLiteral("zenk"))));
    });
    server.onCommand(QStringLiteral("getlist_typezenk"), [](const RecordedRequest& r) {
        // Checked before "deposit", so a request with both set to "1" gets the special types.
        if (r.param(QStringLiteral("special")) == QLatin1String("1"))
            return TypeList({{"11", "30233", "Специальный счет терминала"},
                             {"12", "30234", "Специальный счет банкомата"}});
        if (r.param(QStringLiteral("deposit")) == QLatin1String("1"))
            return TypeList({{"21", "42301", "Вклад до востребования"}, {"22", "42303", "Срочный вклад"}});
        return TypeList({{"1", "40817", "Счет физического лица"},
                         {"2", "40702", "Счет организации"},
                         {"6", "30232", "Счет агента"},
                         {"4", "45506", "Кредитный счет"}});
    });
}

} // namespace standin

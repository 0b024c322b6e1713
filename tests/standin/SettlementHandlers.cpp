/*
 * Builds two answers from dates in the request instead of from fixtures: a fixed one-day schedule
 * stamped with the asked day, and a generated list with one row per day of a period. The handlers
 * registered by installSettlementHandlers pass request parameters to Journal and Period, which
 * check the dates first and return a refusal with code 12 when they do not hold. The results
 * depend on the parameters alone, so the same request gives the same answer.
 */
#include "tests/standin/SettlementHandlers.h"

#include "tests/standin/AnswerWriter.h"
#include "tests/standin/StandinServer.h"

#include <QDate>

namespace standin {

namespace {

const QString kJournal = QStringLiteral("getlist_registries_exchange_procedures");
const QString kPeriod = QStringLiteral("get_registry_period_info");

// The day's schedule: every status from 0 to 8, both directions, times through the whole day.
Answer Journal(const QString& dayText)
{
    // A missing parameter arrives as an empty string and, like an impossible date such as
    // 2024-02-30, gives an invalid QDate and so a refusal.
    const QDate day = QDate::fromString(dayText, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return Answer::refusal(12, QStringLiteral("Неверная дата: ") + dayText);
    // Prefix for the fact_date cells: for 2024-05-07 the second row reads "2024-05-07 09:01:12".
    const QString d = day.toString(QStringLiteral("yyyy-MM-dd"));
    AnswerTable t;
    t.name = QStringLiteral("exchange_procedure");
    t.columns = {{QStringLiteral("status_code"), QStringLiteral("Статус")},
                 {QStringLiteral("step"), QStringLiteral("N")},
                 {QStringLiteral("name"), QStringLiteral("Наименование")},
                 {QStringLiteral("inout"), QStringLiteral("Тип")},
                 {QStringLiteral("status"), QStringLiteral("Статус обработки")},
                 {QStringLiteral("time_start"), QStringLiteral("Время обмена")},
                 {QStringLiteral("fact_date"), QStringLiteral("Дата/Время формирования")},
                 {QStringLiteral("comment"), QStringLiteral("Комментарий")},
                 {QStringLiteral("failure_info"), QStringLiteral("Информация")}};
    // Cells are matched to t.columns by position, so a column added or moved there needs the same
    // change in each row here. "none" stands in cells without a date or comment, while
    // failure_info is left empty instead.
    t.rows = {
        {"1", "1", "Реестр платежей за ночь", "in", "Не сформирован", "00:30:00", "none", "none", ""},
        {"3", "2", "Реестр возвратов", "in", "Получен корреспондентом", "09:00:00", d + " 09:01:12", "none", ""},
        {"2", "3", "Реестр зачислений банка", "out", "Сформирован", "10:30:00", d + " 10:32:40", "none", ""},
        {"4", "4", "Реестр расхождений", "out", "Проверен и корректен", "12:00:00", d + " 12:03:05",
         "Принят без замечаний", ""},
        {"5", "5", "Реестр отказов", "out", "Ошибка", "14:00:00", d + " 14:00:55", "Неверная сумма в строке 12",
         "Сумма строки 12 не сходится с итогом реестра"},
        {"6", "6", "Реестр комиссий", "in", "Пропущен", "16:00:00", "none", "none", ""},
        {"7", "7", "Реестр переводов", "out", "На переформировании", "18:00:00", "none", "none",
         "Запрошено переформирование"},
        {"0", "8", "Реестр сверки остатков", "in", "Не определен", "20:00:00", "none", "none", ""},
        {"8", "9", "Архив дня", "out", "Закрыт", "22:00:00", d + " 22:00:10", "none", ""},
        {"1", "10", "Итоговый реестр дня", "out", "Не сформирован", "24:00:00", "none", "none", ""},
    };
    Answer a = Answer::success();
    a.tables.append(t);
    return a;
}

// One row per day of the period, the latest first, at most a year.
Answer Period(const QString& beginText, const QString& endText)
{
    const QDate begin = QDate::fromString(beginText, QStringLiteral("yyyy-MM-dd"));
    const QDate end = QDate::fromString(endText, QStringLiteral("yyyy-MM-dd"));
    // Equal dates are accepted and give a single row.
    if (!begin.isValid() || !end.isValid() || begin > end)
        return Answer::refusal(12, QStringLiteral("Неверный период"));
    AnswerTable t;
    t.name = QStringLiteral("registry_period");
    t.columns = {{QStringLiteral("date"), QStringLiteral("Дата")},
                 {QStringLiteral("status"), QStringLiteral("Состояние обмена")},
                 {QStringLiteral("final_registry"), QStringLiteral("Итоговый реестр")}};
    int n = 0;
    // n both limits the rows to 366 and sets the pattern, counting back from the end date. A
    // longer period loses its oldest days, not its latest.
    for (QDate d = end; d >= begin && n < 366; d = d.addDays(-1), ++n) {
        // The latest day and each third day before it are unfinished. For 2024-03-01 to
        // 2024-03-05, n = 0 (the 5th) and n = 3 (the 2nd) are unfinished, the other three done.
        const bool done = n % 3 != 0;
        t.rows.append({d.toString(QStringLiteral("yyyy-MM-dd")),
                       done ? QStringLiteral("Все реестры обработаны") : QStringLiteral("Есть необработанные реестры"),
                       done ? QStringLiteral("Сформирован") : QStringLiteral("Не сформирован")});
    }
    Answer a = Answer::success();
    a.tables.append(t);
    return a;
}

} // namespace

// Has to name the same commands as installSettlementHandlers registers; a command added there
// belongs here too.
bool settlementHandles(const QString& cmd)
{
    return cmd == kJournal || cmd == kPeriod;
}

void installSettlementHandlers(Server& server)
{
    server.onCommand(kJournal, [](const RecordedRequest& r) { return Journal(r.param(QStringLiteral("date"))); });
    server.onCommand(kPeriod, [](const RecordedRequest& r) {
        return Period(r.param(QStringLiteral("date_start")), r.param(QStringLiteral("date_end")));
    });
}

// The newline at the end is part of the returned bytes, so a copy trimmed of it would be a
// different key.
QByteArray demoRegistrySigningKey()
{
    return QByteArrayLiteral("Brevanto demo registry signing key\n");
}

} // namespace standin

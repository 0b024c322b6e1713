/*
 * Serves the card commands from a store that is filled from fixture tables and then changed by
 * requests. Blocking, unblocking and status changes write a state text into the card table, which
 * CardList filters on the next request. Duplicates are kept per owner, copied from a common
 * fixture when an owner is first met. The handlers that use the store lock it before they call its
 * methods, which do not lock themselves. Generating cards needs no store: it works from the
 * request and a fixture that supplies the table's columns.
 */
#include "tests/standin/CardHandlers.h"

#include "tests/standin/FixtureTables.h"
#include "tests/standin/StandinServer.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>

#include <memory>

namespace standin {

namespace {

const QString kList = QStringLiteral("adm_getlist_varnel_card");
const QString kBlock = QStringLiteral("adm_set_blocked_card");
const QString kUnblock = QStringLiteral("adm_set_un_blocked_card");
const QString kStatus = QStringLiteral("adm_set_varnelcard_status");
const QString kDuplicates = QStringLiteral("getlist_ripcards");
const QString kAddDuplicate = QStringLiteral("add_ripcard");
const QString kDeleteDuplicate = QStringLiteral("del_ripcard");
const QString kGenerate = QStringLiteral("create_varnel_card");

const QString kFolder = QStringLiteral("standin/cards/");

// Filled by position, so the order of the fields matters to both places that append one.
struct Duplicate
{
    QString owner, code, number, added;
};

// The state shared by the handlers. Its methods expect the caller to hold lock, and since QMutex
// is not recursive by default they must not take it again.
struct CardStore
{
    QMutex lock;
    AnswerTable cards = fixtureTable(kFolder + kList + QStringLiteral(".xml"));
    AnswerTable states = fixtureTable(kFolder + QStringLiteral("adm_getlist_varnel_state.xml"));
    // The pattern for a new owner's list. It is only read, so additions and deletions for one
    // owner do not reach the next one.
    AnswerTable duplicates = fixtureTable(kFolder + kDuplicates + QStringLiteral(".xml"));
    // An owner's duplicates once the owner's list was first asked: the demo's two for everyone.
    QHash<QString, QList<Duplicate>> byOwner;
    // One counter serves all owners, so two added duplicates never get the same code; the first
    // one gets 400.
    int nextCode = 400;

    // Translates a state code into the text that the card table holds. An empty result means the
    // code is unknown, and the status command relies on that.
    QString StateText(const QString& code)
    {
        const int c = columnIndex(states, QStringLiteral("card_state"));
        const int t = columnIndex(states, QStringLiteral("card_state_text"));
        for (const QStringList& row : states.rows)
            if (row.value(c) == code)
                return row.value(t);
        return QString();
    }

    // Sets the status text of the cards with these numbers; false when none is known.
    bool SetState(const QStringList& numbers, const QString& text)
    {
        const int n = columnIndex(cards, QStringLiteral("card_number"));
        const int s = columnIndex(cards, QStringLiteral("card_state_text"));
        bool any = false;
        // Iterates by reference so that the change lands in the store's own table. Numbers match
        // whole, and unknown ones are passed over as long as at least one is found.
        for (QStringList& row : cards.rows)
            if (numbers.contains(row.value(n))) {
                // Unlike value(), the index operator needs the column to exist in the row.
                row[s] = text;
                any = true;
            }
        return any;
    }

    // Returns a reference into the hash, so use it before another owner is inserted and while the
    // lock is held.
    QList<Duplicate>& Duplicates(const QString& owner)
    {
        auto it = byOwner.find(owner);
        if (it == byOwner.end()) {
            QList<Duplicate> rows;
            // Reads the fixture's columns by position: code, number, date added.
            for (const QStringList& row : duplicates.rows)
                rows.append({owner, row.value(0), row.value(1), row.value(2)});
            it = byOwner.insert(owner, rows);
        }
        return *it;
    }
};

// A filter field as the list screen sends it: "*" stands for any text; without one the value is matched whole.
bool Matches(const QString& pattern, const QString& value)
{
    // An empty filter field sets no condition.
    if (pattern.isEmpty())
        return true;
    if (!pattern.contains(u'*'))
        return value.compare(pattern, Qt::CaseInsensitive) == 0;
    // The converted expression is anchored at both ends, so "42*" matches "4200184" but not
    // "14200184".
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(value).hasMatch();
}

// Applies the request's filters to the card table; a card must pass all of those that are set. It
// reads the store without changing it, under the lock taken by the handler.
Answer CardList(CardStore& store, const RecordedRequest& r)
{
    const AnswerTable& all = store.cards;
    // Columns are looked up by name, so the filters do not depend on the column order of the
    // fixture.
    const auto col = [&](const char* name) { return columnIndex(all, QLatin1String(name)); };
    const int number = col("card_number"), state = col("card_state_text"), owner = col("user_id"),
              agent = col("agent_id"), index = col("index_card"), name = col("user_name"),
              confiscate = col("need_confiscate"), sold = col("date_sell");
    const QString stateCode = r.param(QStringLiteral("state"));
    // The request sends a state code while the cards hold only the text, hence the translation. An
    // empty code or "0" means any state.
    const QString stateText = stateCode.isEmpty() || stateCode == QLatin1String("0") ? QString() : store.StateText(stateCode);
    // Group "-1" keeps only the cards that have no owner.
    const QString group = r.param(QStringLiteral("owner_group"));
    // Accepts commas, semicolons and blanks in any mix: "7, 8;9" gives 7, 8 and 9.
    const QStringList owners = r.param(QStringLiteral("owner_ids")).split(QRegularExpression(QStringLiteral("[,; ]+")),
                                                                         Qt::SkipEmptyParts);
    const QString toNumber = r.param(QStringLiteral("to_number")), agentId = r.param(QStringLiteral("agent_id")),
                  indexCard = r.param(QStringLiteral("index_card"));
    // The stars are dropped because the name is searched as a part of the text anyway: "*иван*"
    // becomes "иван".
    const QString userName = r.param(QStringLiteral("user_name")).remove(u'*');
    const bool toConfiscate = r.param(QStringLiteral("to_confiscate")) == QLatin1String("1");
    const QString from = r.param(QStringLiteral("date_start")), to = r.param(QStringLiteral("date_end"));
    Answer a = Answer::success();
    a.tables.append(filteredRows(all, [&](const QStringList& row) {
        if (!stateCode.isEmpty() && stateCode != QLatin1String("0") && row.value(state) != stateText)
            return false;
        if (group == QLatin1String("-1") && !row.value(owner).isEmpty())
            return false;
        if (!owners.isEmpty() && !owners.contains(row.value(owner)))
            return false;
        if (!Matches(toNumber, row.value(number)) || !Matches(agentId, row.value(agent)))
            return false;
        // An index of "-1" means any, just as an empty one does.
        if (!indexCard.isEmpty() && indexCard != QLatin1String("-1") && !Matches(indexCard, row.value(index)))
            return false;
        if (!userName.isEmpty() && !row.value(name).contains(userName, Qt::CaseInsensitive))
            return false;
        if (toConfiscate && row.value(confiscate).compare(QLatin1String("да"), Qt::CaseInsensitive) != 0)
            return false;
        // Dates compare as their text: both are written year first.
        if (!from.isEmpty() && (row.value(sold) == QLatin1String("None") || row.value(sold).left(from.size()) < from))
            return false;
        // Cutting to the length of the bound makes the last day inclusive: a bound without a time
        // still keeps a card sold at 18:20 on that day, since only the day parts are compared.
        if (!to.isEmpty() && (row.value(sold) == QLatin1String("None") || row.value(sold).left(to.size()) > to))
            return false;
        return true;
    }));
    return a;
}

// The Luhn check digit of a run of digits (the digit appended after them).
QChar LuhnDigit(const QString& digits)
{
    // Expects digits only. Doubling starts at the rightmost digit because the check digit will
    // stand to its right. For "18", 8 doubles to 16 and becomes 7, 1 is added for a sum of 8, and
    // the check digit is 2.
    int sum = 0;
    bool twice = true;
    for (qsizetype i = digits.size() - 1; i >= 0; --i, twice = !twice) {
        int d = digits[i].digitValue();
        if (twice && (d *= 2) > 9)
            d -= 9;
        sum += d;
    }
    // The outer remainder turns 10 into 0: "123" sums to 6 + 2 + 2 = 10 and gets the digit 0.
    return QChar(u'0' + (10 - sum % 10) % 10);
}

// A card number of the template: its X run takes the sequence number, padded with zeros, and its L the check
// digit of what comes before it. Without X the sequence number stands alone.
QString FromTemplate(const QString& format, qulonglong n)
{
    // Only a capital X counts. With "42XXXXL" and number 18 the sequence is "0018", the text
    // before L is "420018" with a Luhn sum of 16, and the result is "4200184".
    const int xs = int(format.count(u'X'));
    if (xs == 0)
        return QString::number(n);
    // Padding and cutting leave exactly xs characters, so the index below stays in range. A number
    // that is too long keeps its last digits: 12345 in four places gives "2345".
    const QString sequence = QString::number(n).rightJustified(xs, u'0').right(xs);
    QString out;
    int next = 0;
    for (const QChar c : format) {
        if (c == u'X')
            out += sequence[next++];
        else if (c == u'L')
            out += LuhnDigit(out);
        else
            out += c;
    }
    return out;
}

// Takes the numbers from "card_numbers" if there are any, and otherwise builds them from the range
// and the template.
Answer Generated(const RecordedRequest& r)
{
    QStringList numbers = r.param(QStringLiteral("card_numbers")).split(u' ', Qt::SkipEmptyParts);
    if (numbers.isEmpty()) {
        bool okFirst = false, okLast = false;
        const qulonglong first = r.param(QStringLiteral("number_start")).toULongLong(&okFirst);
        const qulonglong last = r.param(QStringLiteral("number_end")).toULongLong(&okLast);
        // The order of the tests matters: the subtraction is unsigned and would wrap around if
        // last were below first. A difference of 9999 is the largest allowed, which makes 10000
        // cards.
        if (!okFirst || !okLast || last < first || last - first >= 10000)
            return Answer::refusal(1, QStringLiteral("Неверный диапазон номеров карт"));
        const QString format = r.param(QStringLiteral("format"));
        for (qulonglong n = first; n <= last; ++n)
            numbers << FromTemplate(format, n);
    }
    // The fixture gives the table's name and columns; its own rows are dropped.
    AnswerTable cards = fixtureTable(kFolder + kGenerate + QStringLiteral(".xml"));
    cards.rows.clear();
    int i = 0;
    for (const QString& number : numbers) {
        ++i;
        // The other two columns are computed from the position, so the same request gives the same
        // answer. The first card gets an ending of 5001 and the value 1000 + 4357 = 5357; the
        // third gets 5003 and 1000 + 13071 % 9000 = 5071. The last column stays between 1000 and
        // 9999.
        cards.rows.append({number, QStringLiteral("4081781000000000") + QString::number(5000 + i),
                           QString::number(1000 + (i * 4357) % 9000)});
    }
    Answer a = Answer::success();
    a.resultText = QStringLiteral("Сгенерировано карт: ") + QString::number(numbers.size());
    a.tables.append(cards);
    return a;
}

} // namespace

// Must list the same commands as installCardHandlers registers, because the demo setup skips their
// plain fixtures.
bool cardHandles(const QString& cmd)
{
    static const QStringList handled{kList, kBlock, kUnblock, kStatus, kDuplicates, kAddDuplicate, kDeleteDuplicate,
                                     kGenerate};
    return handled.contains(cmd);
}

void installCardHandlers(Server& server)
{
    auto store = std::make_shared<CardStore>();
    server.onCommand(kList, [store](const RecordedRequest& r) {
        QMutexLocker guard(&store->lock);
        return CardList(*store, r);
    });
    // Builds a handler for a fixed state text. The outer lambda runs once for each registration,
    // the inner one on each request, so the text is captured by value.
    const auto setState = [store](const QString& text) {
        return [store, text](const RecordedRequest& r) {
            QMutexLocker guard(&store->lock);
            // The whole parameter is taken as one number here, while the status command splits its
            // parameter into a list.
            if (!store->SetState({r.param(QStringLiteral("card_number"))}, text))
                return Answer::refusal(1, QStringLiteral("Карта не найдена"));
            return Answer::success();
        };
    };
    server.onCommand(kBlock, setState(QStringLiteral("Заблокирована")));
    server.onCommand(kUnblock, setState(QStringLiteral("Активна")));
    server.onCommand(kStatus, [store](const RecordedRequest& r) {
        QMutexLocker guard(&store->lock);
        // The code is translated before any card is touched, so an unknown status changes nothing.
        const QString text = store->StateText(r.param(QStringLiteral("status_cards")));
        if (text.isEmpty())
            return Answer::refusal(1, QStringLiteral("Неизвестный статус карт"));
        const QStringList numbers = r.param(QStringLiteral("card_numbers"))
                                        .split(QRegularExpression(QStringLiteral("[,; \\r\\n]+")), Qt::SkipEmptyParts);
        if (!store->SetState(numbers, text))
            return Answer::refusal(1, QStringLiteral("Карты не найдены"));
        return Answer::success();
    });
    server.onCommand(kDuplicates, [store](const RecordedRequest& r) {
        QMutexLocker guard(&store->lock);
        // A new table with the fixture's name and columns, so that the owner's rows do not mix
        // with the pattern rows.
        AnswerTable table{store->duplicates.name, store->duplicates.columns, {}};
        for (const Duplicate& d : store->Duplicates(r.param(QStringLiteral("owner_id"))))
            table.rows.append({d.code, d.number, d.added});
        Answer a = Answer::success();
        a.tables.append(table);
        return a;
    });
    server.onCommand(kAddDuplicate, [store](const RecordedRequest& r) {
        QMutexLocker guard(&store->lock);
        const QString number = r.param(QStringLiteral("card_number")).trimmed();
        if (number.isEmpty())
            return Answer::refusal(1, QStringLiteral("Не указан номер карты"));
        const QString owner = r.param(QStringLiteral("owner_id"));
        // Duplicates() first copies the pattern rows for an owner not met before, so the new entry
        // follows them. A number that is already listed is added again under its own code.
        store->Duplicates(owner).append({owner, QString::number(store->nextCode++), number,
                                         QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))});
        return Answer::success();
    });
    server.onCommand(kDeleteDuplicate, [store](const RecordedRequest& r) {
        QMutexLocker guard(&store->lock);
        const QString code = r.param(QStringLiteral("code"));
        for (auto it = store->byOwner.begin(); it != store->byOwner.end(); ++it)
            for (qsizetype i = 0; i < it->size(); ++i)
                if (it->at(i).code == code) {
                    it->removeAt(i);
                    // Returns right after the removal, so the loops never go on over a list that
                    // has changed. One request removes one entry.
                    return Answer::success();
                }
        return Answer::refusal(1, QStringLiteral("Дубликат не найден"));
    });
    // Captures no store and takes no lock, because generated cards are not added to the card list.
    server.onCommand(kGenerate, [](const RecordedRequest& r) { return Generated(r); });
}

} // namespace standin

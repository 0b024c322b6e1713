/*
 * Builds the XML text that assigns gateways to payment forms and holds the key and text lists for
 * priority modes and delays. FullRow and ShortRow each produce one row element and escape their
 * values through addAttr and attrValue. Request joins finished rows without escaping anything, so
 * it must be given output of those two functions and not raw text. The text lookups search the
 * same lists that the list functions return.
 */
#include "services/gateways/HowXml.h"

namespace howxml {

namespace {

// Codes are written as they stand; only what would end the value or start markup is escaped, so a stray
// quote or "<" in a code cannot break the document or add an attribute. Tabs and line ends are written as
// character references, as a reader turns them into blanks otherwise.
QString attrValue(const QString& value)
{
    QString out;
    // Room for a value without escapes; the string grows by itself when replacements make it
    // longer.
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        // Each source character is looked at once and the replacement goes to a separate string,
        // so an inserted ampersand is not escaped again: "a&b" becomes "a&amp;b".
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\t': out += QLatin1String("&#9;"); break;
        case '\n': out += QLatin1String("&#10;"); break;
        case '\r': out += QLatin1String("&#13;"); break;
        default: out += c;
        }
    }
    return out;
}

// Appends a leading blank, the name and the quoted value, so calls can follow one another directly
// after the element name. Only the value is escaped; the name must already be a valid attribute
// name.
void addAttr(QString& out, const char* name, const QString& value)
{
    out += QLatin1Char(' ');
    out += QLatin1String(name);
    out += QLatin1String("=\"");
    out += attrValue(value);
    out += QLatin1Char('"');
}

// Compares keys exactly, including case, and returns the first match. The lists are short enough
// for a linear search.
QString textOf(const QList<QPair<QString, QString>>& list, const QString& key)
{
    for (const auto& item : list) {
        if (item.first == key)
            return item.second;
    }
    return {};
}

} // namespace

// An empty field is still written, for example as delay="", so the row carries all five attributes
// whatever the input.
QString FullRow(const THowRow& row)
{
    QString out = QStringLiteral("<row");
    addAttr(out, "payform", row.payform);
    addAttr(out, "how", row.how);
    addAttr(out, "delay", row.delay);
    addAttr(out, "how_priority", row.how_priority);
    addAttr(out, "recommend_how", row.recommend_how);
    out += QLatin1String("/>");
    return out;
}

// The optional blank changes the text but not its meaning as XML.
QString ShortRow(const QString& payform, const QString& how, bool blankBeforeClose)
{
    QString out = QStringLiteral("<row");
    addAttr(out, "payform", payform);
    addAttr(out, "how", how);
    out += blankBeforeClose ? QLatin1String(" />") : QLatin1String("/>");
    return out;
}

// An empty list still gives a complete document, an opening and a closing tag with nothing
// between.
QString Request(const QStringList& rows)
{
    return QStringLiteral("<request>") + rows.join(QString()) + QStringLiteral("</request>");
}

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const QList<QPair<QString, QString>>& PriorityModes()
{
    static const QList<QPair<QString, QString>> modes = {
        {QStringLiteral("no_autoswitch"), QStringLiteral("Не переключать шлюз автоматически")},
        {QStringLiteral("recommend_hand"), QStringLiteral("Использовать при возможности рекомендуемый шлюз")},
        {QStringLiteral("profit"), QStringLiteral("Переключать на самый выгодный шлюз")},
        {QStringLiteral("balance_big"), QStringLiteral("Равномерно распределять остатки на шлюзах")},
    };
    return modes;
}

// The keys are codes, not durations: "3" stands for 2 hours and "5" for 12 hours. "-1" leaves the
// delay unchanged, whereas "0" means no delay.
const QList<QPair<QString, QString>>& DelayCodes()
{
    static const QList<QPair<QString, QString>> codes = {
        {QStringLiteral("-1"), QStringLiteral("Без изменений")},
        {QStringLiteral("0"), QStringLiteral("Без задержки")},
        {QStringLiteral("1"), QStringLiteral("Задерживать все платежи до ручного подтверждения")},
        {QStringLiteral("2"), QStringLiteral("Задерживать ночные платежи до ручного подтверждения")},
        {QStringLiteral("3"), QStringLiteral("Задерживать платежи на 2 часа")},
        {QStringLiteral("4"), QStringLiteral("Задерживать платежи на 4 часа")},
        {QStringLiteral("5"), QStringLiteral("Задерживать платежи на 12 часов")},
        {QStringLiteral("6"), QStringLiteral("Задерживать платежи на 24 часа")},
        {QStringLiteral("7"), QStringLiteral("Задерживать платежи на 2 суток")},
        {QStringLiteral("8"), QStringLiteral("Задерживать платежи на 3 суток")},
    };
    return codes;
}

QString PriorityText(const QString& key)
{
    return textOf(PriorityModes(), key);
}

QString DelayText(const QString& key)
{
    return textOf(DelayCodes(), key);
}

} // namespace howxml

/*
 * Turns a function's call template into parameters, the parameters into numbered text pieces, and
 * the pieces into the call that goes into a script. ParseTemplate comes first: its result feeds
 * both AddCallPieces, which writes the pieces into the caller's arrays, and CheckCalls, which
 * tests a finished script against the same parameters. Between AddCallPieces and BuildCall the
 * value pieces of the choices are filled in under ValuePieceKey, and the count from the former
 * bounds the loop of the latter. No state is kept here between calls.
 */
#include "operations/antifraud/AntifraudTemplate.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace {

// The numbering is shared by writer and reader: 0 is the opening, odd numbers are names, the even
// number after each is its value, and the last is ")". Two parameters of "f" therefore take "f_0"
// to "f_5".
QString PieceKey(const QString& code, int n)
{
    return code + QLatin1Char('_') + QString::number(n);
}

} // namespace

namespace antifraud {

QString ChoiceTypeOf(const QString& value)
{
    QString type = value;
    // The longer marker goes first: "_SELECT_TYPE_CURR?" becomes "CURR", while removing "_SELECT_"
    // first would leave "TYPE_CURR".
    type.remove(QStringLiteral("_SELECT_TYPE_"), Qt::CaseInsensitive);
    type.remove(QStringLiteral("_SELECT_"), Qt::CaseInsensitive);
    type.remove(QLatin1Char('?'), Qt::CaseInsensitive);
    return type;
}

TTemplate ParseTemplate(const QString& objectName, const QString& description)
{
    TTemplate out;
    QString text = description;
    // With an empty object name the text to remove would be a bare ".", and every dot in the
    // template would vanish.
    if (!objectName.isEmpty())
        text.remove(objectName + QLatin1Char('.'), Qt::CaseInsensitive);
    const int open = text.indexOf(QLatin1Char('('));
    const int close = text.indexOf(QLatin1Char(')'));
    // Also covers a missing ")", since -1 is never above a found "(". The result then has neither
    // parameters nor bad elements.
    if (open < 0 || close <= open)
        return out;
    QString list = text.mid(open + 1, close - open - 1);
    static const QRegularExpression blanks(QStringLiteral("\\s"));
    list.remove(blanks);
    // Splitting an empty string still yields one empty element, so "f()" would otherwise report a
    // bad element.
    if (list.isEmpty())
        return out;
    QHash<QString, int> place;
    for (const QString& element : list.split(QLatin1Char(','))) {
        const QStringList parts = element.split(QLatin1Char('='));
        // "a=" passes with an empty value; "a" and "a=b=c" give one and three parts and are set
        // aside as they stand.
        if (parts.size() != 2) {
            out.BadElements.append(element);
            continue;
        }
        TTemplateParam p;
        p.Name = parts.at(0);
        p.Value = parts.at(1);
        p.Choice = p.Value.contains(QStringLiteral("_SELECT_"));
        if (p.Choice) {
            p.Optional = p.Value.endsWith(QLatin1Char('?'));
            p.ChoiceType = ChoiceTypeOf(p.Value);
        }
        // The hash maps a name to its index in Params, so "a=1,b=2,a=3" ends as a=3, b=2.
        const auto at = place.constFind(p.Name);
        if (at != place.constEnd()) {
            out.Params[*at] = p;
        } else {
            place.insert(p.Name, out.Params.size());
            out.Params.append(p);
        }
    }
    return out;
}

// Parameter 0 has its value at "<code>_2", parameter 1 at "<code>_4"; this must stay in step with
// the order in which AddCallPieces writes.
QString ValuePieceKey(const QString& code, int param)
{
    return PieceKey(code, 2 * param + 2);
}

int AddCallPieces(const QString& code, const TTemplate& parsed, const IHybridArrayPtr& pieces,
                  const IHybridArrayPtr& optional)
{
    int n = 0;
    pieces->SetItems(PieceKey(code, n++), code + QLatin1Char('('));
    for (const TTemplateParam& p : parsed.Params) {
        const QString nameKey = PieceKey(code, n++);
        pieces->SetItems(nameKey, p.Name + QStringLiteral(" = "));
        pieces->SetItems(PieceKey(code, n++), p.Choice ? QString() : p.Value);
        // The flag sits under the name's key, not the value's, because BuildCall holds the name's
        // key when it meets an empty value.
        if (p.Choice && p.Optional)
            optional->SetItems(nameKey, true);
    }
    pieces->SetItems(PieceKey(code, n++), QStringLiteral(")"));
    return n;
}

// Walks the pieces in number order and joins them. The output `call` is assigned only on success
// and `error` only on failure, so the other one keeps what the caller had in it.
bool BuildCall(const IHybridArrayPtr& pieces, const IHybridArrayPtr& optional, const QString& code, int count,
               QString& call, QString& error)
{
    QString out;
    bool first = true;
    for (int n = 0; n < count; ++n) {
        const QString key = PieceKey(code, n);
        if (!pieces->NameExist(key))
            continue;
        const QString piece = pieces->GetItems(key).toString();
        // Without "=" the piece is the opening or the closing one and is copied as it is.
        if (!piece.contains(QLatin1Char('='))) {
            out += piece;
            continue;
        }
        // A name piece takes its value piece with it, so a chosen value holding "=" is still a value.
        const QString value = pieces->GetItems(PieceKey(code, n + 1)).toString();
        ++n;
        if (value.isEmpty()) {
            if (optional->GetItems(key).toBool())
                continue;
            error = QStringLiteral("Не заполнен обязательный параметр функции: [") + piece + QStringLiteral("].");
            return false;
        }
        // The comma depends on what was really written, not on the index: with an optional first
        // parameter left empty, "f(" is followed directly by "b = 2".
        if (!first)
            out += QStringLiteral(", ");
        out += piece + value;
        first = false;
    }
    call = out;
    return true;
}

namespace {

// A null character is neither letter nor digit, so the ends of a script never call for a blank.
bool WordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

QString SeparatedInsert(QChar before, const QString& text, QChar after)
{
    // front() and back() below need at least one character.
    if (text.isEmpty())
        return text;
    QString out = text;
    // A ")" before the text counts like a word's end: "and" after ")" becomes " and", while ">"
    // after "10" is left unchanged.
    if ((WordChar(before) || before == QLatin1Char(')')) && WordChar(text.front()))
        out.prepend(QLatin1Char(' '));
    if ((WordChar(text.back()) || text.back() == QLatin1Char(')')) && WordChar(after))
        out.append(QLatin1Char(' '));
    return out;
}

QString CheckCalls(const QString& script, const QString& code, const TTemplate& parsed)
{
    // Only mandatory choices are checked; parameters whose value the template fixes are not looked
    // at.
    QStringList required;
    for (const TTemplateParam& p : parsed.Params)
        if (p.Choice && !p.Optional)
            required.append(p.Name);
    if (required.isEmpty() || code.isEmpty())
        return QString();
    const QString opening = code + QLatin1Char('(');
    // Null while the scan is outside a string, otherwise the quote character that will end it.
    QChar quote;
    for (int i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        if (!quote.isNull()) {
            // Skips the escaped character, so that \" does not end the string.
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        // The preceding character rules out longer names and members: for "sum", neither
        // "checksum(" nor "x.sum(" starts a call. Case matters, and so does a blank before "(".
        const bool starts = (i == 0 || (!WordChar(script.at(i - 1)) && script.at(i - 1) != QLatin1Char('.')))
                            && QStringView(script).mid(i).startsWith(opening);
        if (!starts)
            continue;
        // The arguments up to the matching ")", split at the commas of their own level.
        QHash<QString, QString> given;
        QString argument;
        int depth = 0;
        QChar inner;
        int j = i + opening.size();
        // Stores one argument, split at its first "=" and trimmed; text without a name before "="
        // is dropped, and a repeated name keeps the last value.
        const auto take = [&] {
            const int eq = argument.indexOf(QLatin1Char('='));
            if (eq > 0)
                given.insert(argument.left(eq).trimmed(), argument.mid(eq + 1).trimmed());
            argument.clear();
        };
        // In "f(a = g(1, 2), b = 3)" the inner comma is met at depth 1 and stays in the argument,
        // giving a as "g(1, 2)" and b as "3". The ")" met at depth 0 ends the call.
        for (; j < script.size(); ++j) {
            const QChar a = script.at(j);
            if (!inner.isNull()) {
                argument += a;
                if (a == inner)
                    inner = QChar();
                continue;
            }
            if (a == QLatin1Char('"') || a == QLatin1Char('\''))
                inner = a;
            else if (a == QLatin1Char('('))
                ++depth;
            else if (a == QLatin1Char(')') && depth-- == 0)
                break;
            else if (a == QLatin1Char(',') && depth == 0) {
                take();
                continue;
            }
            argument += a;
        }
        // The last argument has no comma after it, so it is stored here, also when the script ends
        // before the ")".
        take();
        // value() gives an empty string for an unknown name, so a parameter left out and one left
        // empty are reported alike.
        for (const QString& name : required)
            if (given.value(name).isEmpty())
                return code + QStringLiteral(": Не заполнен обязательный параметр функции: [") + name
                       + QStringLiteral(" = ].");
        i = j;
    }
    return QString();
}

// With "a" selected, "(...)" gives "(a)"; a caption without "..." such as "+" ignores the
// selection.
QString OperatorText(const QString& caption, const QString& selection)
{
    QString text = caption;
    if (text.contains(QStringLiteral("...")))
        text.replace(QStringLiteral("..."), selection);
    return text;
}

// The list is built on the first call and lives until the program ends, so the reference stays
// valid. The first string of a pair is also the text OperatorText works on, so changing it changes
// what is inserted.
const QList<QPair<QString, QString>>& Operators()
{
    static const QList<QPair<QString, QString>> list{
        {QStringLiteral("+"), QStringLiteral("Добавить")},
        {QStringLiteral("-"), QStringLiteral("Вычесть")},
        {QStringLiteral("*"), QStringLiteral("Умножить")},
        {QStringLiteral("/"), QStringLiteral("Разделить")},
        {QStringLiteral("/100*5"), QStringLiteral("5% (подставьте любое число)")},
        {QStringLiteral(">"), QStringLiteral("Больше")},
        {QStringLiteral(">="), QStringLiteral("Больше или равно")},
        {QStringLiteral("<"), QStringLiteral("Меньше")},
        {QStringLiteral("<="), QStringLiteral("Меньше или равно")},
        {QStringLiteral("and"), QStringLiteral("И")},
        {QStringLiteral("or"), QStringLiteral("Или")},
        {QStringLiteral("\"...\""), QStringLiteral("Строка в кавычках")},
        {QStringLiteral("(...)"), QStringLiteral("Взять в скобки")},
        {QStringLiteral("IN (...)"), QStringLiteral("Один из вариантов (варианты через запятую)")},
    };
    return list;
}

} // namespace antifraud

/*
 * Holds the built-in functions of the formula language and the lookup that finds them by name.
 * Each table entry joins a name and an argument count to a handler; find turns a name into an
 * index and item turns the index into the entry. A handler receives the evaluator, the arguments,
 * their number and the result slot. It converts the arguments through the evaluator, which also
 * gives access to variables, random numbers, the clock and the host's hooks, and stores its result
 * in the slot. Failures leave as exceptions.
 */
#include "users/formula/FormulaFunctions.h"

#include "users/formula/ArtFormula.h"
#include "users/formula/FormulaDate.h"
#include "users/formula/FormulaFormat.h"
#include "users/formula/FormulaText.h"

#include <QHash>
#include <cmath>
#include <limits>

namespace {

using F = TArtFormula;

using formulamath::InvalidOp;
[[noreturn]] void zeroDivide() { throw FormulaMathError(QStringLiteral("Деление на ноль")); }
using formulamath::Overflow;

using formulamath::Checked;

// Zero divided by zero is an invalid operation, another value over zero a division by zero, and a
// quotient such as 1e308 / 1e-10 an overflow.
double divide(double a, double b)
{
    if (b == 0) {
        if (a == 0)
            InvalidOp();
        zeroDivide();
    }
    return Checked(a / b);
}

using formulamath::Whole;

// Positions and counts of the text functions, kept within what a text can hold.
qsizetype position(double v)
{
    const int64_t w = Whole(v);
    // Whole has already refused values beyond 64 bits; the clamp to 2^40 either way leaves room
    // for the callers' index arithmetic without overflow.
    return qsizetype(std::clamp<int64_t>(w, -(int64_t(1) << 40), int64_t(1) << 40));
}

double num(F& f, const TCalcItem& i) { return f.ToNumber(i); }
QString txt(F& f, const TCalcItem& i) { return f.ToText(i); }
void setNum(TCalcItem& r, double v) { r = TCalcItem::number(v); }
void setText(F& f, TCalcItem& r, QString s)
{
    // The length is charged while s still holds the text, before the move gives it away.
    f.ChargeText(s.size());
    r = TCalcItem::text(std::move(s));
}

// ---- local variables and blocks ----

void fnSet(F& f, TCalcItem* a, int, TCalcItem& r)
{
    f.SetVar(txt(f, a[0]), a[1]);
    r = a[1];
}
void fnVal(F& f, TCalcItem* a, int, TCalcItem& r) { r = f.GetVar(txt(f, a[0])); }
void fnDefine(F& f, TCalcItem* a, int, TCalcItem& r)
{
    f.AddVar(txt(f, a[0]), a[1]);
    r = a[1];
}
void fnBlock(F&, TCalcItem* a, int n, TCalcItem& r)
{
    // The arguments already stand in the array as values, so a block just yields its last one; an
    // empty block yields 0.
    if (n == 0)
        setNum(r, 0);
    else
        r = a[n - 1];
}
void fnDefines(F& f, TCalcItem* a, int n, TCalcItem& r)
{
    for (int i = 0; i < n; ++i)
        f.AddVar(txt(f, a[i]), TCalcItem::number(0));
    setNum(r, n);
}
void fnInc(F& f, TCalcItem* a, int, TCalcItem& r) { setNum(r, f.IncVar(txt(f, a[0]), 1)); }
void fnDec(F& f, TCalcItem* a, int, TCalcItem& r) { setNum(r, f.IncVar(txt(f, a[0]), -1)); }

// ---- mathematics ----

template <double (*Fn)(double)>
void math1(F& f, TCalcItem* a, int, TCalcItem& r)
{
    // The check on the result covers functions that do not test their argument: the NaN of ASIN(2)
    // becomes an invalid operation and the infinity of EXP(1000) an overflow.
    setNum(r, Checked(Fn(num(f, a[0]))));
}

// Without the test for zero the result would be minus infinity, and math1 would report an overflow
// instead of a division by zero.
double logOf(double x)
{
    if (x == 0)
        zeroDivide();
    if (x < 0)
        InvalidOp();
    return std::log(x);
}
double lgOf(double x) { return logOf(x) / std::log(10.0); }
double sqrtOf(double x)
{
    if (x < 0)
        InvalidOp();
    return std::sqrt(x);
}
double intOf(double x) { return std::trunc(x); }
double fracOf(double x) { return x - std::trunc(x); }
double signOf(double x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }
double sinOf(double x) { return std::sin(x); }
double cosOf(double x) { return std::cos(x); }
double tanOf(double x) { return std::tan(x); }
double expOf(double x) { return std::exp(x); }
double absOf(double x) { return std::fabs(x); }
double atanOf(double x) { return std::atan(x); }
double asinOf(double x) { return std::asin(x); }
double acosOf(double x) { return std::acos(x); }
double asinhOf(double x) { return std::asinh(x); }
double acoshOf(double x) { return std::acosh(x); }
// Both ends of the range would give an infinity, so they are caught first to fail as a division by
// zero; beyond them the NaN is left to math1.
double atanhOf(double x)
{
    if (x == 1 || x == -1)
        zeroDivide();
    return std::atanh(x);
}
double coshOf(double x) { return std::cosh(x); }
double sinhOf(double x) { return std::sinh(x); }
double tanhOf(double x) { return std::tanh(x); }

void fnRnd(F& f, TCalcItem*, int, TCalcItem& r) { setNum(r, f.Random()); }
void fnRandomize(F& f, TCalcItem*, int, TCalcItem& r)
{
    f.Randomize();
    setNum(r, 0);
}

// ---- aggregates ----

enum class Agg { Max, Min, Avg, StdDev, StdDevP, Sum, SumSq, Variance, VarianceP };

template <Agg K>
void aggregate(F& f, TCalcItem* a, int n, TCalcItem& r)
{
    // StartGetVars must come before the first GetNextVar, as the evaluator keeps the place in the
    // list. The flag is true here, where v.data is read, and false in the text functions that read
    // v.str.
    f.StartGetVars(a, n);
    TCalcItem v;
    double count = 0, sum = 0, sumSq = 0, best = 0;
    while (f.GetNextVar(v, true)) {
        const double x = v.data;
        // The first value seeds best, so the starting 0 cannot win over a list of negative
        // numbers. With no values MAX and MIN stay at 0.
        if (count == 0 || (K == Agg::Max && x > best) || (K == Agg::Min && x < best))
            best = x;
        sum = Checked(sum + x);
        sumSq = Checked(sumSq + x * x);
        ++count;
    }
    // n*Σx² − (Σx)² can come out a hair below zero from rounding when all values are equal.
    const double spread = std::max(0.0, Checked(count * sumSq - sum * sum));
    // For 1, 2, 3 the sum is 6 and the sum of squares 14, so spread is 3*14 - 36 = 6; VARIANCE is
    // 6/(3*2) = 1 and VARIANCEP is 6/9. A single value makes the sample forms 0/0, and an empty
    // list does so for AVG, which divide reports as an invalid operation.
    double result = 0;
    switch (K) {
    case Agg::Max:
    case Agg::Min: result = best; break;
    case Agg::Sum: result = sum; break;
    case Agg::SumSq: result = sumSq; break;
    case Agg::Avg: result = divide(sum, count); break;
    case Agg::Variance: result = divide(spread, count * (count - 1)); break;
    case Agg::VarianceP: result = divide(spread, count * count); break;
    case Agg::StdDev: result = std::sqrt(divide(spread, count * (count - 1))); break;
    case Agg::StdDevP: result = divide(std::sqrt(spread), count); break;
    }
    setNum(r, result);
}

void fnConcat(F& f, TCalcItem* a, int n, TCalcItem& r)
{
    f.StartGetVars(a, n);
    TCalcItem v;
    QStringList parts;
    qsizetype total = 0;
    while (f.GetNextVar(v, false)) {
        total += v.str.size();
        f.ChargeText(total);
        parts.append(v.str);
    }
    QString s;
    s.reserve(total);
    // The pieces are joined in the reverse of the order in which GetNextVar delivered them; a
    // change to that order must be matched here.
    for (qsizetype i = parts.size() - 1; i >= 0; --i)
        s += parts[i];
    setText(f, r, std::move(s));
}

void fnCount(F& f, TCalcItem* a, int n, TCalcItem& r)
{
    f.StartGetVars(a, n);
    TCalcItem v;
    int count = 0;
    while (f.GetNextVar(v, false))
        if (!v.str.isEmpty())
            ++count;
    setNum(r, count);
}

// ---- texts ----

void fnIff(F& f, TCalcItem* a, int, TCalcItem& r) { r = num(f, a[0]) != 0 ? a[1] : a[2]; }
void fnChr(F& f, TCalcItem* a, int, TCalcItem& r)
{
    setText(f, r, QString(FormulaText::fromCode(int(Whole(num(f, a[0])) & 0xFF))));
}
void fnLength(F& f, TCalcItem* a, int, TCalcItem& r) { setNum(r, double(txt(f, a[0]).size())); }

// Takes in tabs, line breaks and the other control characters below the space, but not the
// no-break space.
bool isTrimmed(QChar c) { return c.unicode() <= u' '; }

void trim(F& f, TCalcItem* a, TCalcItem& r, bool left, bool right)
{
    const QString s = txt(f, a[0]);
    f.ChargeWork(s.size());
    qsizetype b = 0, e = s.size();
    if (left)
        while (b < e && isTrimmed(s[b]))
            ++b;
    if (right)
        while (e > b && isTrimmed(s[e - 1]))
            --e;
    setText(f, r, s.mid(b, e - b));
}
void fnTrim(F& f, TCalcItem* a, int, TCalcItem& r) { trim(f, a, r, true, true); }
void fnTrimLeft(F& f, TCalcItem* a, int, TCalcItem& r) { trim(f, a, r, true, false); }
void fnTrimRight(F& f, TCalcItem* a, int, TCalcItem& r) { trim(f, a, r, false, true); }
void fnUpper(F& f, TCalcItem* a, int, TCalcItem& r)
{
    const QString s = txt(f, a[0]);
    f.ChargeWork(s.size());
    setText(f, r, FormulaText::upperLatin(s));
}
void fnLower(F& f, TCalcItem* a, int, TCalcItem& r)
{
    const QString s = txt(f, a[0]);
    f.ChargeWork(s.size());
    setText(f, r, FormulaText::lowerLatin(s));
}

// Positions start at 1. A start below 1 is moved to 1 without shortening the count, and the count
// is cut to what remains: start 5 and count 10 in a six-letter text give the last 2 letters.
QString copyOf(const QString& s, qsizetype index, qsizetype count)
{
    if (index < 1)
        index = 1;
    if (count <= 0 || index > s.size())
        return QString();
    return s.mid(index - 1, std::min(count, s.size() - index + 1));
}
void fnMidStr(F& f, TCalcItem* a, int, TCalcItem& r)
{
    setText(f, r, copyOf(txt(f, a[0]), position(num(f, a[1])), position(num(f, a[2]))));
}
void fnLeftStr(F& f, TCalcItem* a, int, TCalcItem& r) { setText(f, r, copyOf(txt(f, a[0]), 1, position(num(f, a[1])))); }
void fnRightStr(F& f, TCalcItem* a, int, TCalcItem& r)
{
    const QString s = txt(f, a[0]);
    const qsizetype n = position(num(f, a[1]));
    setText(f, r, n <= 0 ? QString() : s.right(std::min(n, s.size())));
}
void fnPos(F& f, TCalcItem* a, int, TCalcItem& r)
{
    QString sub = txt(f, a[0]);
    QString s = txt(f, a[1]);
    f.ChargeWork(s.size() + sub.size());
    if (!f.CaseSensitiveString()) {
        sub = FormulaText::upperLatin(sub);
        s = FormulaText::upperLatin(s);
    }
    // indexOf gives -1 for no match, so adding one yields both the 1-based position and 0 for not
    // found. An empty sub is kept out because indexOf would find it at the start.
    setNum(r, sub.isEmpty() ? 0 : double(s.indexOf(sub) + 1));
}

// ---- dates ----

FormulaDate::Parts decoded(F& f, const TCalcItem& i)
{
    const double d = num(f, i);
    FormulaDate::Parts p;
    if (!FormulaDate::decode(d, p))
        throw FormulaConvertError(QStringLiteral("'%1' не является датой").arg(FormulaText::fromNumber(d)));
    return p;
}

void fnDate(F& f, TCalcItem* a, int, TCalcItem& r)
{
    const QString s = txt(f, a[0]);
    double d = 0;
    if (!FormulaDate::parse(s, f.Now().date().year(), d))
        throw FormulaConvertError(QStringLiteral("'%1' не является датой и временем").arg(s));
    setNum(r, d);
}
void fnNow(F& f, TCalcItem*, int, TCalcItem& r) { setNum(r, FormulaDate::fromDateTime(f.Now())); }

// The field is a template argument, so one body gives each date part its own function pointer for
// the table.
template <int FormulaDate::Parts::*Field>
void datePart(F& f, TCalcItem* a, int, TCalcItem& r)
{
    setNum(r, decoded(f, a[0]).*Field);
}

// Takes a year number, not a date. 1900 divides by 100 but not by 400 and gives 0; 2000 gives 1.
void fnIsLeapYear(F& f, TCalcItem* a, int, TCalcItem& r)
{
    const int64_t y = Whole(num(f, a[0]));
    setNum(r, ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0) ? 1 : 0);
}
void fnEncodeDate(F& f, TCalcItem* a, int, TCalcItem& r)
{
    const int64_t y = Whole(num(f, a[0])), m = Whole(num(f, a[1])), d = Whole(num(f, a[2]));
    double date = 0;
    // The ranges are tested on the 64-bit values before the casts, because 4294967297 would narrow
    // to 1 and pass as a month. Days such as 30 February are left for encode to refuse.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31 || !FormulaDate::encode(int(y), int(m), int(d), date))
        throw FormulaConvertError(QStringLiteral("Недопустимые части даты"));
    setNum(r, date);
}

void fnFormat(F& f, TCalcItem* a, int, TCalcItem& r)
{
    const QString picture = txt(f, a[0]);
    f.ChargeWork(picture.size());
    setText(f, r, FormulaFormat::formatFloat(picture, num(f, a[1])));
}
void fnFormatF(F& f, TCalcItem* a, int, TCalcItem& r)
{
    const QString fmt = txt(f, a[0]);
    f.ChargeWork(fmt.size());
    QString out;
    if (!FormulaFormat::formatReal(fmt, num(f, a[1]), out, TArtFormula::MaxTextLength))
        throw FormulaConvertError(QStringLiteral("Формат '%1' неверен или не подходит к значению").arg(fmt));
    setText(f, r, std::move(out));
}
void fnFormatDate(F& f, TCalcItem* a, int, TCalcItem& r)
{
    const QString picture = txt(f, a[0]);
    f.ChargeWork(picture.size());
    const double d = num(f, a[1]);
    QString out;
    if (!FormulaDate::format(picture, d, out))
        throw FormulaConvertError(QStringLiteral("'%1' не является датой").arg(FormulaText::fromNumber(d)));
    setText(f, r, std::move(out));
}

// ---- the rest ----

void fnIsNumber(F& f, TCalcItem* a, int, TCalcItem& r)
{
    double v = 0;
    setNum(r, f.TryNumber(a[0], v) ? 1 : 0);
}
void fnCode(F& f, TCalcItem* a, int, TCalcItem& r)
{
    const QString s = txt(f, a[0]);
    int c = 0;
    if (!s.isEmpty()) {
        c = FormulaText::code(s[0]);
        // A character for which FormulaText::code gives a negative number counts as a question
        // mark, 63; an empty text gives 0.
        if (c < 0)
            c = '?';
    }
    setNum(r, c);
}
void fnStringOfChar(F& f, TCalcItem* a, int, TCalcItem& r)
{
    const QString s = txt(f, a[0]);
    const qsizetype n = position(num(f, a[1]));
    if (s.isEmpty() || n <= 0) {
        setText(f, r, QString());
        return;
    }
    // n can be as large as 2^40, so the charge has to come before the string is allocated; setText
    // charges only once it exists.
    f.ChargeText(n);
    setText(f, r, QString(n, s[0]));
}
void fnInput(F& f, TCalcItem* a, int, TCalcItem& r)
{
    QString value = txt(f, a[2]);
    // value goes in holding the default; a false return from the hook makes the result empty
    // instead of that default.
    if (!f.InputHook(txt(f, a[0]), txt(f, a[1]), value))
        value.clear();
    setText(f, r, std::move(value));
}
void fnMsg(F& f, TCalcItem* a, int, TCalcItem& r)
{
    const QString text = txt(f, a[0]);
    const QString caption = txt(f, a[1]);
    const int style = int(std::clamp<int64_t>(Whole(num(f, a[2])), INT32_MIN, INT32_MAX));
    setNum(r, f.MsgHook(text, caption, style));
}
void fnExists(F& f, TCalcItem* a, int, TCalcItem& r) { setNum(r, f.FindVar(txt(f, a[0])) ? 1 : 0); }

// Negative decimals are allowed: -2 gives 0.01 and so works on hundreds. 400 overflows here, while
// -400 gives 0 and then fails in divide as 0/0.
double scale(F& f, const TCalcItem& decimals)
{
    return Checked(std::pow(10.0, double(Whole(num(f, decimals)))));
}
void fnTrunc(F& f, TCalcItem* a, int, TCalcItem& r)
{
    const double x = num(f, a[0]);
    const double k = scale(f, a[1]);
    setNum(r, divide(std::trunc(Checked(x * k)), k));
}
void fnRound(F& f, TCalcItem* a, int, TCalcItem& r)
{
    const double x = num(f, a[0]);
    const double k = scale(f, a[1]);
    // nearbyint follows the current rounding mode, by default half to even, so 2.5 becomes 2 and
    // 3.5 becomes 4; FORMAT takes a half away from zero and shows 2.5 as 3.
    setNum(r, divide(std::nearbyint(Checked(x * k)), k));
}
void fnHex(F& f, TCalcItem* a, int, TCalcItem& r)
{
    const QString s = txt(f, a[0]);
    uint64_t v = 0;
    bool ok = !s.isEmpty();
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        int d = -1;
        if (u >= u'0' && u <= u'9')
            d = u - u'0';
        else if ((u | 0x20) >= u'a' && (u | 0x20) <= u'f')
            d = (u | 0x20) - u'a' + 10;
        // A digit is accepted only while the top four bits are clear, so at most 16 digits fit
        // after any leading zeros.
        if (d < 0 || (v >> 60) != 0) {
            ok = false;
            break;
        }
        v = (v << 4) | uint64_t(d);
    }
    if (!ok)
        throw FormulaConvertError(QStringLiteral("'%1' не является целым числом").arg(s));
    // Sixteen digits starting with 8 or more set the sign bit and read as negative:
    // FFFFFFFFFFFFFFFF is -1.
    setNum(r, double(int64_t(v)));
}

// An argument count of -1 marks a function that takes a varying number and reads n. Names must be
// in upper case, as find raises the name it looks for before comparing.
const FTableItem table[] = {
    {"SET", 2, fnSet},
    {"VAL", 1, fnVal},
    {"DEFINE", 2, fnDefine},
    {"BLOCK", -1, fnBlock},
    {"DEFINES", -1, fnDefines},
    {"INC", 1, fnInc},
    {"DEC", 1, fnDec},
    {"SIN", 1, math1<sinOf>},
    {"COS", 1, math1<cosOf>},
    {"TAN", 1, math1<tanOf>},
    {"LOG", 1, math1<logOf>},
    {"LG", 1, math1<lgOf>},
    {"EXP", 1, math1<expOf>},
    {"SQRT", 1, math1<sqrtOf>},
    {"INT", 1, math1<intOf>},
    {"FRAC", 1, math1<fracOf>},
    {"ABS", 1, math1<absOf>},
    {"ATAN", 1, math1<atanOf>},
    {"ASIN", 1, math1<asinOf>},
    {"ACOS", 1, math1<acosOf>},
    {"ASINH", 1, math1<asinhOf>},
    {"ACOSH", 1, math1<acoshOf>},
    {"ATANH", 1, math1<atanhOf>},
    {"COSH", 1, math1<coshOf>},
    {"SINH", 1, math1<sinhOf>},
    {"TANH", 1, math1<tanhOf>},
    {"SIGN", 1, math1<signOf>},
    {"RND", 0, fnRnd},
    {"RANDOMIZE", 0, fnRandomize},
    {"MAX", -1, aggregate<Agg::Max>},
    {"MIN", -1, aggregate<Agg::Min>},
    {"AVG", -1, aggregate<Agg::Avg>},
    {"STDDEV", -1, aggregate<Agg::StdDev>},
    {"STDDEVP", -1, aggregate<Agg::StdDevP>},
    {"SUM", -1, aggregate<Agg::Sum>},
    {"CONCAT", -1, fnConcat},
    {"SUMOFSQUARES", -1, aggregate<Agg::SumSq>},
    {"COUNT", -1, fnCount},
    {"VARIANCE", -1, aggregate<Agg::Variance>},
    {"VARIANCEP", -1, aggregate<Agg::VarianceP>},
    {"IFF", 3, fnIff},
    {"CHR", 1, fnChr},
    {"LENGTH", 1, fnLength},
    {"TRIM", 1, fnTrim},
    {"TRIMLEFT", 1, fnTrimLeft},
    {"TRIMRIGHT", 1, fnTrimRight},
    {"UPPERCASE", 1, fnUpper},
    {"LOWERCASE", 1, fnLower},
    {"MIDSTR", 3, fnMidStr},
    {"LEFTSTR", 2, fnLeftStr},
    {"RIGHTSTR", 2, fnRightStr},
    {"POS", 2, fnPos},
    {"DATE", 1, fnDate},
    {"NOW", 0, fnNow},
    {"DAYOFWEEK", 1, datePart<&FormulaDate::Parts::dayOfWeek>},
    {"YEAR", 1, datePart<&FormulaDate::Parts::year>},
    {"MONTH", 1, datePart<&FormulaDate::Parts::month>},
    {"DAY", 1, datePart<&FormulaDate::Parts::day>},
    {"HOUR", 1, datePart<&FormulaDate::Parts::hour>},
    {"MINUTE", 1, datePart<&FormulaDate::Parts::minute>},
    {"SECOND", 1, datePart<&FormulaDate::Parts::second>},
    {"MILLISECOND", 1, datePart<&FormulaDate::Parts::msec>},
    {"ISLEAPYEAR", 1, fnIsLeapYear},
    {"ENCODEDATE", 3, fnEncodeDate},
    {"FORMAT", 2, fnFormat},
    {"FORMATF", 2, fnFormatF},
    {"FORMATDATE", 2, fnFormatDate},
    {"ISNUMBER", 1, fnIsNumber},
    {"CODE", 1, fnCode},
    {"STRINGOFCHAR", 2, fnStringOfChar},
    {"INPUT", 3, fnInput},
    {"MSG", 3, fnMsg},
    {"EXISTS", 1, fnExists},
    {"TRUNC", 2, fnTrunc},
    {"ROUND", 2, fnRound},
    {"HEX", 1, fnHex},
};

constexpr int tableSize = int(sizeof table / sizeof table[0]);
// Adding or removing an entry has to be matched here, or the build stops.
static_assert(tableSize == 76);

} // namespace

namespace FormulaFunctions {

int count() { return tableSize; }

// There is no range check: index must lie from 0 to count() - 1, so the -1 that find returns for
// an unknown name has to be ruled out first.
const FTableItem& item(int index) { return table[index]; }

int find(QStringView name)
{
    static const QHash<QString, int> byName = [] {
        QHash<QString, int> h;
        for (int i = 0; i < tableSize; ++i)
            h.insert(QString::fromLatin1(table[i].name), i);
        return h;
    }();
    return byName.value(FormulaText::upperLatin(name), -1);
}

} // namespace FormulaFunctions

/*
 * Spells a rouble amount in Russian words, leaving the kopecks as two figures. RealToRouble first
 * rounds the value to decimal text and from there works on digit strings only, so no
 * floating-point arithmetic touches the wording. NumToStr cuts the integer part into groups of
 * three from the right, Num000toStr spells each group, and ending with endingIndex picks the
 * grammatical form of the scale and currency words. Words from the tables bring their own trailing
 * blank, so pieces are simply joined and the last blank is cut at the end.
 */
#include "core/text/AmountInWords.h"

#include "core/text/TextUtils.h"

#include <cmath>

namespace {

// Index: the digit. Every entry ends with a blank; digit 0 has none.
const char16_t* const kHundreds[10] = {u"",           u"сто ",       u"двести ",   u"триста ",
                                       u"четыреста ", u"пятьсот ",   u"шестьсот ", u"семьсот ",
                                       u"восемьсот ", u"девятьсот "};
const char16_t* const kTens[10] = {u"",           u"десять ",      u"двадцать ",   u"тридцать ",
                                   u"сорок ",     u"пятьдесят ",   u"шестьдесят ", u"семьдесят ",
                                   u"восемьдесят ", u"девяносто "};
// Stems for 11 to 19, without a blank because the shared suffix follows directly; 12 needs "две"
// here in either gender.
const char16_t* const kTeenStems[10] = {u"",    u"один", u"две",  u"три",  u"четыр",
                                        u"пят", u"шест", u"сем",  u"восем", u"девят"};
const char16_t* const kUnitsMasculine[10] = {u"",      u"один ",  u"два ",  u"три ",    u"четыре ",
                                             u"пять ", u"шесть ", u"семь ", u"восемь ", u"девять "};
// Differs from the masculine table only at 1 and 2; thousands use it.
const char16_t* const kUnitsFeminine[10] = {u"",      u"одна ",  u"две ",  u"три ",    u"четыре ",
                                            u"пять ", u"шесть ", u"семь ", u"восемь ", u"девять "};

// Scale words of groups 1..5 (group 0 has none).
const char16_t* const kScales[6] = {u"", u"тысяч", u"миллион", u"миллиард", u"триллион", u"квадриллион"};

// Six groups make 18 digits, the same limit RealToRouble checks before it spells a number. It must
// not exceed the size of kScales.
constexpr int kMaxGroups = 6;

// A character that is no digit counts as 0; the index must lie inside the text.
int digitAt(const QString& s, qsizetype i)
{
    const char16_t c = s.at(i).unicode();
    return (c >= u'0' && c <= u'9') ? c - u'0' : 0;
}

// Chooses among three word forms: 1 after one, 2 after two to four, 0 otherwise. Pass it the
// result of ending, not the raw last digit, or 11 would be declined like 1.
int endingIndex(QChar digit)
{
    const int d = (digit >= u'0' && digit <= u'9') ? digit.unicode() - u'0' : 0;
    if (d == 1)
        return 1;
    if (d >= 2 && d <= 4)
        return 2;
    return 0; // 0 and 5..9
}

// Thousands are feminine, the larger scales masculine, hence two tables. For 1, 2 and 5 they give
// "тысяча", "тысячи", "тысяч" and "миллион", "миллиона", "миллионов".
QString scaleEnding(int group, QChar digit)
{
    static const char16_t* const masculine[3] = {u"ов ", u" ", u"а "};
    static const char16_t* const feminine[3] = {u" ", u"а ", u"и "};
    const int i = endingIndex(digit);
    return QString::fromUtf16(group == 1 ? feminine[i] : masculine[i]);
}

// The magnitude rounded to kopecks, "." before the two decimals.
QString fixedTwoDecimals(double magnitude)
{
    // Beyond 15 integer digits a double has no fraction worth keeping: print it exactly.
    if (magnitude >= 1e15)
        return QString::number(magnitude, 'f', 2);
    // Round to the 15 significant digits a double holds, so 2.675 is read as the 2.675
    // it was written as; then round half away from zero to the kopeck.
    const QString e = QString::number(magnitude, 'e', 14); // d.dddddddddddddde±xx
    const qsizetype ePos = e.indexOf(u'e');
    QString digits = e.left(ePos);
    digits.remove(u'.');
    const int exponent = e.mid(ePos + 1).toInt();
    // digits[0] has weight 10^exponent; we want integer digits and two decimals.
    const int pointPos = exponent + 1; // count of digits before the point
    // Below 1, zeros in front down to the units digit.
    QString all = pointPos <= 0 ? QString(1 - pointPos, u'0') + digits : digits;
    // A value below 1 keeps one integer digit: 0.05 has exponent -2, gets two zeros in front and
    // reads "005...", that is 0 and 05.
    int intDigits = pointPos <= 0 ? 1 : pointPos;
    // The digit after the kopecks must exist to decide the rounding. The 15 digits fall short once
    // the integer part has 13 or more.
    while (all.size() < intDigits + 3)
        all += u'0';
    const bool roundUp = all.at(intDigits + 2) >= u'5';
    all.truncate(intDigits + 2);
    if (roundUp) {
        // Adds one to the last kept digit and carries leftwards through nines; 2.675 keeps "267"
        // and becomes "268".
        qsizetype i = all.size() - 1;
        for (; i >= 0; --i) {
            if (all.at(i) == u'9') {
                all[i] = u'0';
            } else {
                all[i] = QChar(char16_t(all.at(i).unicode() + 1));
                break;
            }
        }
        // The carry ran off the front, so the integer part grows by a digit: 9.999 keeps "999",
        // turns to "000", then "1000" with two integer digits, giving "10.00".
        if (i < 0) {
            all.prepend(u'1');
            ++intDigits;
        }
    }
    return all.left(intDigits) + u'.' + all.mid(intDigits);
}

// The general number text with an exponent ("1E19", "1,5E20").
QString exponentText(double value)
{
    QString e = QString::number(value, 'E', 14);
    const qsizetype ePos = e.indexOf(u'E');
    QString mantissa = e.left(ePos);
    // Reading the exponent as a number drops its plus sign and leading zeros, so "E+20" is written
    // back as "E20".
    const int exponent = e.mid(ePos + 1).toInt();
    if (mantissa.contains(u'.')) {
        while (mantissa.endsWith(u'0'))
            mantissa.chop(1);
        if (mantissa.endsWith(u'.'))
            mantissa.chop(1);
    }
    mantissa.replace(u'.', DecimalSeparator());
    return mantissa + u'E' + QString::number(exponent);
}

} // namespace

// Gives the digit that governs the word form: the last one, unless the tens digit is 1. Numbers
// ending in 10 to 19 take the same form as 0, so "11" gives 0 while "21" gives 1. Empty text also
// gives 0, and a leading minus does not disturb the test.
QChar ending(const QString& digits)
{
    if (digits.isEmpty())
        return u'0';
    if (digits.size() >= 2 && digits.at(digits.size() - 2) == u'1')
        return u'0';
    return digits.at(digits.size() - 1);
}

// Spells the last three digits, padding shorter text with zeros. "000" gives an empty text, which
// NumToStr relies on to skip empty groups.
QString Num000toStr(const QString& digits, TWordGender gender)
{
    QString d = digits.right(3);
    while (d.size() < 3)
        d.prepend(u'0');
    const int h = digitAt(d, 0);
    const int t = digitAt(d, 1);
    const int u = digitAt(d, 2);
    QString rest;
    // Only 11 to 19 are built from a stem; 10 has no unit and takes its word from kTens.
    if (t == 1 && u > 0)
        rest = QString::fromUtf16(kTeenStems[u]) + QStringLiteral("надцать ");
    else
        rest = QString::fromUtf16(kTens[t])
               + QString::fromUtf16(gender == wgFeminine ? kUnitsFeminine[u] : kUnitsMasculine[u]);
    return QString::fromUtf16(kHundreds[h]) + rest;
}

QString NumToStr(const QString& number)
{
    QString digits = number;
    const bool negative = digits.startsWith(u'-');
    if (negative)
        digits.remove(0, 1);
    // Whole groups of three are needed below: "1234" becomes "001234".
    while (digits.size() % 3 != 0)
        digits.prepend(u'0');

    QString result;
    const int groups = int(digits.size() / 3);
    for (int g = 0; g < groups && g < kMaxGroups; ++g) {
        const QString group = digits.mid(digits.size() - 3 * (g + 1), 3);
        // An empty group gets no scale word, so 1000000 is "один миллион" with no thousands. The
        // scale goes in before the group's own words because each prepend lands in front of the
        // previous one.
        if (g > 0 && group != QLatin1String("000"))
            result.prepend(QString::fromUtf16(kScales[g]) + scaleEnding(g, ending(group)));
        result.prepend(Num000toStr(group, g == 1 ? wgFeminine : wgMasculine));
    }
    // Nothing was spelled, so the number was all zeros or empty. This word has no trailing blank,
    // unlike the table words.
    if (result.isEmpty())
        result = QStringLiteral("ноль");
    if (negative)
        result.prepend(QStringLiteral("минус "));
    return result;
}

QString RealToRouble(double value)
{
    // Neither NaN nor infinity has digits to round or split, so both leave before
    // fixedTwoDecimals.
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");

    const QString fixed = fixedTwoDecimals(std::fabs(value));
    const qsizetype point = fixed.indexOf(u'.');
    // More than 18 integer digits exceed the groups NumToStr spells. The original value is passed
    // on, not its magnitude, so the sign survives.
    if (point > 18)
        return exponentText(value);

    QString roubles = fixed.left(point);
    const QString kopecks = fixed.mid(point + 1, 2);
    // A value that rounds to nothing carries no sign ("-0.001" is no "минус ноль").
    if (value < 0 && (roubles != QLatin1String("0") || kopecks != QLatin1String("00")))
        roubles.prepend(u'-');

    static const char16_t* const roubleEndings[3] = {u"ей", u"ь", u"я"};
    static const char16_t* const kopeckEndings[3] = {u"ек", u"йка", u"йки"};

    QString words = NumToStr(roubles);
    while (words.endsWith(u' '))
        words.chop(1);
    // For 1234.5 the text is "1234.50": the 4 selects "рубля" and the 0 of "50" selects "копеек",
    // giving "Одна тысяча двести тридцать четыре рубля 50 копеек".
    QString text = words + QStringLiteral(" рубл")
                   + QString::fromUtf16(roubleEndings[endingIndex(ending(roubles))]) + u' ' + kopecks
                   + QStringLiteral(" копе") + QString::fromUtf16(kopeckEndings[endingIndex(ending(kopecks))]);
    // The text is not empty here, since NumToStr yields at least "ноль".
    text[0] = UpRCase(text.at(0));
    return text;
}

/*
 * Checks the formula functions group by group: mathematics, aggregates, texts, dates and the three
 * formatting functions. The fixture pins the clock and the random source, so NOW and RND have
 * fixed results. Tables of formulas go through expectResults, and failures through expectError,
 * which checks the exception type together with the message. The fixture is built anew for each
 * test, so callbacks and switches changed in one test do not reach the next.
 */
#include "FormulaTestHost.h"

#include <gtest/gtest.h>

namespace FormulaFunctions_test {

namespace {

struct Case
{
    const char16_t* formula;
    const char16_t* result;
};

// Holds one editor-like formula object per test. A test may change its switches or callbacks
// midway, and the lines after that see the change.
class FormulaFunctions : public ::testing::Test
{
protected:
    EditorFormula e;

    void SetUp() override
    {
        // At this moment YEAR(NOW) @ HOUR(NOW) joins 2026 and 4 into "20264". The hour has one
        // digit, which shows that no leading zero is added.
        e.f.SetClock([] { return QDateTime(QDate(2026, 12, 15), QTime(4, 30)); });
        e.f.SetRandom([] { return 0.25; });
    }

    void expectResults(std::initializer_list<Case> cases)
    {
        for (const Case& c : cases) {
            const QString formula = QString::fromUtf16(c.formula);
            try {
                EXPECT_EQ(e.run(formula), QString::fromUtf16(c.result)) << formula.toStdString();
            } catch (const FormulaError& err) {
                ADD_FAILURE() << formula.toStdString() << " threw " << err.what();
            }
        }
    }

    // The handler for E must stay before the one for FormulaError. Handlers are tried in order,
    // and the base class placed first would catch the expected type too and report it as the wrong
    // one.
    template <class E>
    void expectError(const QString& formula, const QString& message)
    {
        try {
            e.run(formula);
            ADD_FAILURE() << formula.toStdString() << " gave no error";
        } catch (const E& err) {
            EXPECT_EQ(err.message(), message) << formula.toStdString();
        } catch (const FormulaError& err) {
            ADD_FAILURE() << formula.toStdString() << " threw another error: " << err.what();
        }
    }
};

} // namespace

TEST_F(FormulaFunctions, Mathematics)
{
    // ROUND takes a half to the even neighbour: 2.5 gives 2, 3.5 gives 4, and 1250 to hundreds
    // gives 1200. TRUNC and INT cut toward zero, and FRAC keeps the sign. LOG is the natural
    // logarithm, so EXP(0) + LOG(EXP(2)) is 1 + 2, and LG is the decimal one. HEX reads 64 bits as
    // a signed number, so sixteen F digits are -1.
    expectResults({
        {u"ROUND(2.5, 0)", u"2"},
        {u"ROUND(3.5, 0)", u"4"},
        {u"ROUND(1.2345, 2)", u"1,23"},
        {u"ROUND(1250, -2)", u"1200"},
        {u"TRUNC(-1.27, 1)", u"-1,2"},
        {u"INT(-2.7)", u"-2"},
        {u"FRAC(-2.7)", u"-0,7"},
        {u"ABS(-3) + SIGN(-5) + SIGN(0)", u"2"},
        {u"SQRT(16)", u"4"},
        {u"EXP(0) + LOG(EXP(2))", u"3"},
        {u"LN(1) + LG(1000)", u"3"},
        {u"SIN(0) + COS(0) + TAN(0)", u"1"},
        {u"ROUND(ATAN(1) * 4, 10)", u"3,1415926536"},
        {u"ASIN(1) * 2 = PI", u"1"},
        {u"ACOS(1) + ASINH(0) + ACOSH(1) + ATANH(0)", u"0"},
        {u"COSH(0) + SINH(0) + TANH(0)", u"1"},
        {u"RND", u"0,25"},
        {u"RND()", u"0,25"},
        {u"RANDOMIZE", u"0"},
        {u"IFF(1, 'yes', 'no') @ IFF(0, 'yes', 'no')", u"yesno"},
        {u"HEX('ff') + HEX('0A')", u"265"},
        {u"HEX('FFFFFFFFFFFFFFFF')", u"-1"},
    });
    // IFF is an ordinary function whose arguments are all computed before it chooses, so the
    // unused 1 / 0 still fails. CONDITION is the form that skips it.
    expectError<FormulaMathError>("IFF(1, 2, 1 / 0)", "Деление на ноль");
    expectError<FormulaMathError>("0 / 0", "Недопустимая арифметическая операция");
    expectError<FormulaMathError>("7 \\ 0", "Деление на ноль в целых числах");
    expectError<FormulaMathError>("7 % 0", "Деление на ноль в целых числах");
    expectError<FormulaMathError>("SQRT(-1)", "Недопустимая арифметическая операция");
    expectError<FormulaMathError>("LOG(0)", "Деление на ноль");
    expectError<FormulaMathError>("ASIN(2)", "Недопустимая арифметическая операция");
    expectError<FormulaMathError>("EXP(1000)", "Переполнение при вычислении");
    expectError<FormulaMathError>("1e300 * 1e300", "Переполнение при вычислении");
    // The operands of "\\" must fit a 64-bit integer, and 1e30 does not.
    expectError<FormulaMathError>("1e30 \\ 1", "Недопустимая арифметическая операция");
    expectError<FormulaConvertError>("HEX('xyz')", "'xyz' не является целым числом");
    expectError<FormulaConvertError>("'abc' * 2", "'abc' не является числом");
    expectError<FormulaConvertError>("IF 'abc' THEN 1 ENDIF", "'abc' не является числом");
}

TEST_F(FormulaFunctions, Aggregates)
{
    // The plain forms divide by n - 1 and the P forms by n: for 1, 2, 3, 4 the squared deviations
    // add up to 5, giving 5 / 3 and 5 / 4. Three equal values must give exactly 0, though 0.1 has
    // no exact binary form. COUNT passes over empty texts, and MAX without arguments is 0.
    expectResults({
        {u"MAX(1, 5, 3)", u"5"},
        {u"MIN(4, -1, 3)", u"-1"},
        {u"SUM(1, 2, 3)", u"6"},
        {u"AVG(1, 2, 3)", u"2"},
        {u"SUMOFSQUARES(1, 2, 3)", u"14"},
        {u"VARIANCE(1, 2, 3, 4)", u"1,66666666666667"},
        {u"VARIANCEP(1, 2, 3, 4)", u"1,25"},
        {u"STDDEV(2, 4, 4, 4, 5, 5, 7, 9)", u"2,1380899352994"},
        {u"STDDEVP(2, 4, 4, 4, 5, 5, 7, 9)", u"2"},
        {u"STDDEVP(0.1, 0.1, 0.1)", u"0"},
        {u"CONCAT('a', 'b', 'c')", u"abc"},
        {u"CONCAT(1, 2.5)", u"12,5"},
        {u"COUNT('a', '', 'c')", u"2"},
        {u"MAX()", u"0"},
    });
    // With a single value both the sum of squares and n - 1 are zero, so the division is 0 / 0.
    expectError<FormulaMathError>("VARIANCE(5)", "Недопустимая арифметическая операция");
    // In the editor an outside variable cannot stand for a list of values.
    expectError<FormulaException>("SUM(x, 1)", "GetVarsCount or GetVarValue not set!");

    // Set after the check above, which needs the count callback to be absent. The name "list" now
    // stands for the values 1, 2, 3, so SUM(list, 10) is 16. Outside an aggregate just index 0 is
    // read, and list + 1 is 2.
    e.f.SetOnGetVarsCount([](const QString& name, int& count, bool) { count = name == "list" ? 3 : 0; });
    e.f.SetOnGetVarValue([](const QString& name, int index, QString& value, bool) {
        value = name == "list" ? QString::number(index + 1) : QString();
    });
    expectResults({{u"SUM(list, 10)", u"16"}, {u"CONCAT('<', list, '>')", u"<123>"}, {u"list + 1", u"2"}});
    expectError<FormulaException>("SUM(none)", "\"nonereturns zero vars!");
}

TEST_F(FormulaFunctions, Texts)
{
    // Positions count from 1; a start of 0 is taken as 1, and lengths past the end are cut. POS
    // gives 0 when nothing is found and also for an empty search text. UPPERCASE and LOWERCASE
    // change Latin letters and leave Cyrillic ones alone. CHR wraps at 256, so 321 gives 65, the
    // letter A. STRINGOFCHAR repeats the first character of its text and ignores the rest.
    expectResults({
        {u"MIDSTR('abcdef', 2, 3)", u"bcd"},
        {u"MIDSTR('abcdef', 0, 2)", u"ab"},
        {u"MIDSTR('abcdef', 5, 10)", u"ef"},
        {u"MIDSTR('abc', 9, 1) @ MIDSTR('abc', 1, -1)", u""},
        {u"LEFTSTR('abc', 2)", u"ab"},
        {u"RIGHTSTR('abc', 5)", u"abc"},
        {u"RIGHTSTR('abc', 2)", u"bc"},
        {u"POS('c', 'abc')", u"3"},
        {u"POS('C', 'abc')", u"0"},
        {u"POS('', 'abc')", u"0"},
        {u"LENGTH('абв')", u"3"},
        {u"TRIM(' \ta b  ')", u"a b"},
        {u"TRIMLEFT('  a ') @ '|'", u"a |"},
        {u"TRIMRIGHT('  a ') @ '|'", u"  a|"},
        {u"UPPERCASE('abcжЖ')", u"ABCжЖ"},
        {u"LOWERCASE('ABCЖ')", u"abcЖ"},
        {u"CHR(65) @ CHR(192) @ CHR(321)", u"AАA"},
        {u"CODE('') + CODE('A')", u"65"},
        {u"CODE('Ё')", u"168"},
        {u"STRINGOFCHAR('ab', 3)", u"aaa"},
        {u"STRINGOFCHAR('', 3) @ STRINGOFCHAR('a', 0)", u""},
        {u"ISNUMBER('12,5') + ISNUMBER('12.5') + ISNUMBER(' 7 ') + ISNUMBER('abc') + ISNUMBER('1e')", u"3"},
        {u"BEGIN DEFINE('x', 1); EXISTS('X') @ EXISTS('y') END", u"10"},
    });
    e.f.SetCaseSensitiveString(false);
    expectResults({{u"POS('C', 'abc')", u"3"}});
}

TEST_F(FormulaFunctions, Dates)
{
    // A date is a count of days from 30.12.1899 with the time as its fraction. Below zero the
    // fraction still runs forward from midnight: -1.25 is 29.12.1899 at 6:00, hence "29" @ "6".
    // Weekdays run from Monday as 1 to Sunday as 7.
    expectResults({
        {u"ENCODEDATE(1899, 12, 30)", u"0"},
        {u"ENCODEDATE(2024, 1, 1)", u"45292"},
        {u"DAYOFWEEK(ENCODEDATE(2024, 1, 1))", u"1"},
        {u"DAYOFWEEK(ENCODEDATE(2024, 1, 7))", u"7"},
        {u"YEAR(ENCODEDATE(2024, 5, 17)) @ MONTH(ENCODEDATE(2024, 5, 17)) @ DAY(ENCODEDATE(2024, 5, 17))", u"2024517"},
        {u"HOUR(0.75) @ MINUTE(0.5 + 1 / 1440) @ SECOND(2 / 86400) @ MILLISECOND(5 / 86400000)", u"18125"},
        {u"DAY(-1.25) @ HOUR(-1.25)", u"296"},
        {u"ISLEAPYEAR(2000) @ ISLEAPYEAR(1900) @ ISLEAPYEAR(2024.9)", u"101"},
        {u"DATE('17.05.2024') = ENCODEDATE(2024, 5, 17)", u"1"},
        {u"DATE('17.05.2024 12:00') - ENCODEDATE(2024, 5, 17)", u"0,5"},
        {u"DATE('1.2.24') = ENCODEDATE(2024, 2, 1)", u"1"},
        {u"DATE('18:00')", u"0,75"},
        {u"YEAR(NOW) @ HOUR(NOW)", u"20264"},
    });
    expectError<FormulaConvertError>("ENCODEDATE(2023, 2, 29)", "Недопустимые части даты");
    expectError<FormulaConvertError>("DATE('31.02.2024')", "'31.02.2024' не является датой и временем");
    expectError<FormulaConvertError>("DATE('x')", "'x' не является датой и временем");
    expectError<FormulaConvertError>("YEAR(1e9)", "'1000000000' не является датой");
}

TEST_F(FormulaFunctions, FormatPictures)
{
    // Halves go away from zero here, unlike in ROUND: -2.5 gives -3. Sections apply to positive,
    // negative and zero values, and the value is rounded before the choice: 0.001 with two places
    // is zero and takes the third section. An empty negative section falls back to the first one
    // with a minus sign. A result that rounds to zero loses its sign.
    expectResults({
        {u"FORMAT('#,##0.00', 1234567.891)", u"1\u00A0234\u00A0567,89"},
        {u"FORMAT('0.00', 0.125)", u"0,13"},
        {u"FORMAT('0.0', 0.15)", u"0,2"},
        {u"FORMAT('0', -0.4)", u"0"},
        {u"FORMAT('0', -2.5)", u"-3"},
        {u"FORMAT('0.##', 1.5)", u"1,5"},
        {u"FORMAT('0.##', 2)", u"2"},
        {u"FORMAT('000', 7)", u"007"},
        {u"FORMAT('#', 0)", u""},
        {u"FORMAT('#.#', 1234.56)", u"1234,6"},
        {u"FORMAT('0.00;(0.00);zero', -3)", u"(3,00)"},
        {u"FORMAT('0.00;(0.00);zero', 0.001)", u"zero"},
        {u"FORMAT('0.00;;zero', -3)", u"-3,00"},
        {u"FORMAT('0.00E+00', 12345)", u"1,23E+04"},
        {u"FORMAT('0.0e-0', 0.00012)", u"1,2e-4"},
        {u"FORMAT('0.0E+0', 12)", u"1,2E+1"},
        {u"FORMAT('\"Sum: \"0 ''р.''', 5)", u"Sum: 5 р."},
        {u"FORMAT('', 0.5)", u"0,5"},
    });
}

TEST_F(FormulaFunctions, FormatFDirectives)
{
    // Without a precision %f gives two decimals. For %e and %g the precision counts significant
    // digits, so %.3e of 0.000123 is 1,23E-004. The exponent of %e has at least three digits.
    expectResults({
        {u"FORMATF('%.2f', 3.14159)", u"3,14"},
        {u"FORMATF('%f', 2)", u"2,00"},
        {u"FORMATF('%8.3f', -2.5)", u"  -2,500"},
        {u"FORMATF('%-6.1f|', 1)", u"1,0   |"},
        {u"FORMATF('%e', 1234.5)", u"1,23450000000000E+003"},
        {u"FORMATF('%.3e', 0.000123)", u"1,23E-004"},
        {u"FORMATF('%g', 0.5) @ ' ' @ FORMATF('%g', 1e20)", u"0,5 1E20"},
        {u"FORMATF('%.3g', 1234.5)", u"1,23E3"},
        {u"FORMATF('%n', 1234567.5)", u"1\u00A0234\u00A0567,50"},
        {u"FORMATF('%.0n', 999.5)", u"1\u00A0000"},
        {u"FORMATF('%m', 12.5)", u"12,50 р."},
        {u"FORMATF('Total: %0:.1f%%', 99.95)", u"Total: 100,0%"},
    });
    // The value is one floating-point number, so integer and text directives, a second argument
    // and widths taken from arguments are all refused. QString::arg does not look again into the
    // text it inserts, so the "%1" inside "%1:f" survives.
    for (const char* bad : {"%d", "%s", "%x", "%f %f", "%1:f", "%*f", "%.*f", "%", "%q"})
        expectError<FormulaConvertError>(QStringLiteral("FORMATF('%1', 1)").arg(bad),
                                         QStringLiteral("Формат '%1' неверен или не подходит к значению").arg(bad));
}

TEST_F(FormulaFunctions, FormatDatePictures)
{
    // The parts are fractions of a day: half a day, 5 seconds and 7 milliseconds, that is
    // 12:00:05.007. Noon also tests the 12-hour clock, which must show 12 and not 0.
    const QString jan2 = "ENCODEDATE(2024, 1, 2) + 0.5 + 5 / 86400 + 7 / 86400000";
    struct DateCase
    {
        const char16_t* picture;
        const char16_t* result;
    };
    // "m" means the month, except right after an hour, where it means minutes: hh:mm gives 12:00
    // and d/m/yy gives 2.1.24.
    const DateCase cases[] = {
        {u"dd.mm.yyyy hh:nn:ss", u"02.01.2024 12:00:05"},
        {u"d/m/yy", u"2.1.24"},
        {u"hh:mm", u"12:00"},
        {u"h:nn:ss.zzz", u"12:00:05.007"},
        {u"h am/pm", u"12 pm"},
        {u"h A/P", u"12 P"},
        {u"ddd dddd", u"Вт вторник"},
        {u"mmm mmmm", u"янв Январь"},
        {u"ddddd", u"02.01.2024"},
        {u"dddddd", u"2 Январь 2024 г."},
        {u"c", u"02.01.2024 12:00:05"},
        {u"t tt", u"12:00 12:00:05"},
        {u"\"Day\" d", u"Day 2"},
        {u"'yyyy' yyyy", u"yyyy 2024"},
    };
    for (const DateCase& c : cases) {
        // The picture is placed inside a quoted formula text, so its own quotes have to be
        // doubled, or 'yyyy' would end the text early.
        const QString formula = QStringLiteral("FORMATDATE('%1', %2)")
                                    .arg(QString::fromUtf16(c.picture).replace(u'\'', QStringLiteral("''")), jan2);
        EXPECT_EQ(e.run(formula), QString::fromUtf16(c.result)) << formula.toStdString();
    }
    // At midnight "c" leaves the time out; the same picture at noon in the table above shows it.
    EXPECT_EQ(e.run("FORMATDATE('c', ENCODEDATE(2024, 1, 2))"), "02.01.2024");
    EXPECT_EQ(e.run("FORMATDATE('h:nn am/pm', 0.75)"), "6:00 pm");
    expectError<FormulaConvertError>("FORMATDATE('dd', 1e9)", "'1000000000' не является датой");
}

} // namespace FormulaFunctions_test

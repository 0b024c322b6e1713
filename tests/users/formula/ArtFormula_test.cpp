/*
 * Runs formula texts through TArtFormula and compares the resulting text, or the error, with a
 * fixed expectation. Most tests use EditorFormula, where an unknown identifier is read as a field,
 * and hand a table to expectResults; errorOf turns a thrown error into its message so that
 * failures compare as strings. Tests of parameters, constants and switches build a bare
 * TArtFormula instead. Every test makes its own formula object, so nothing leaks between tests.
 * Inside a test, order matters, because switches, fields and constants stay set for the lines that
 * follow.
 */
#include "FormulaTestHost.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace ArtFormula_test {

namespace {

struct Case
{
    const char16_t* formula;
    const char16_t* result;
};

// The try stands inside the loop, so a formula that throws fails alone and the rest of the table
// still runs. The formula text goes into the failure message because the rows have no names.
void expectResults(EditorFormula& e, std::initializer_list<Case> cases)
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

// Takes the bare TArtFormula so that it also serves tests without the editor's set-up. A formula
// that computes returns a marker text unlike the expected messages, so an error that fails to
// appear shows up as an ordinary mismatch.
QString errorOf(TArtFormula& f, const QString& formula)
{
    try {
        f.ComputeStr(formula);
    } catch (const FormulaError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

} // namespace

TEST(ArtFormula, OperatorsBindByTheirLevels)
{
    EditorFormula e;
    e.set("a", "1");
    e.set("b", "2");
    // Rows are chosen so that another grouping gives another number. Power groups from the left,
    // (2 ^ 3) ^ 2 = 64, and binds tighter than the minus sign, -(2 ^ 2) = -4. AND binds tighter
    // than OR: 1 | (0 & 0) is 1, while left to right would give 0. AND also binds tighter than
    // "=", hence the brackets in the rows after the commented one. Integer division cuts toward
    // zero and the remainder takes the sign of the left operand. Right shift fills with zeros over
    // 64 bits, so -1 >> 63 is 1.
    expectResults(e, {
        {u"1 + 2 * 3", u"7"},
        {u"2 ^ 3 ^ 2", u"64"},
        {u"2 ^ 10", u"1024"},
        {u"-2 ^ 2", u"-4"},
        {u"-3 * 2 + 1", u"-5"},
        {u"NOT 0 = 1", u"1"},
        {u"NOT 2 = 0", u"1"},
        {u"NOT (2 = 0)", u"1"},
        {u"1 | 0 & 0", u"1"},
        {u"1 + 2 = 3", u"1"},
        {u"1 + 2 @ 3", u"33"},
        {u"a = 1 AND b = 2", u"0"},       // a = (1 & b) = 2
        {u"(a = 1) AND (b = 2)", u"1"},
        {u"(a = 1) OR (b = 3)", u"1"},
        {u"(a = 2) XOR (b = 2)", u"1"},
        {u"7 \\ 2", u"3"},
        {u"-7 \\ 2", u"-3"},
        {u"-7 % 2", u"-1"},
        {u"7 DIV 2 + 7 MOD 4", u"6"},
        {u"5 SHR 1", u"2"},
        {u"5 SHL 1", u"10"},
        {u"1 >> 1", u"0"},
        {u"1 << 3", u"8"},
        {u"-1 >> 63", u"1"},
        {u"6 BAND 3", u"2"},
        {u"6 BOR 3", u"7"},
        {u"6 BXOR 3", u"5"},
        {u"BNOT 0", u"-1"},
        {u"!!5", u"-6"},
        {u"1 / 2", u"0,5"},
        {u"10 / 4 * 2", u"5"},
        {u"2 - 3 - 4", u"-5"},
    });
}

TEST(ArtFormula, NumbersTextsAndComments)
{
    EditorFormula e;
    // Numbers are written with a point but come out with a comma and at most 15 significant
    // digits. "+" adds when both sides read as numbers and joins them otherwise: '1' + '2' is 3,
    // '1' + 'a' is 1a. Quoted parts and #codes standing side by side form one text, with the codes
    // taken from code page 1251, so #192 is А. An unclosed comment runs to the end of the text. A
    // semicolon separates arguments like a comma, and a trailing separator adds no argument.
    expectResults(e, {
        {u"1.5", u"1,5"},
        {u"1.5e3 + 2E-1", u"1500,2"},
        {u"$10", u"16"},
        {u"$1F + $0a", u"41"},
        {u"PI", u"3,14159265358979"},
        {u"1e20", u"1E20"},
        {u"0.000001", u"1E-6"},
        {u"1 / 3", u"0,333333333333333"},
        {u"'it''s'", u"it's"},
        {u"'x'#33", u"x!"},
        {u"\"say \"\"hi\"\"\"", u"say \"hi\""},
        {u"'a'#13#10\"b\"", u"a\r\nb"},
        {u"#65#66", u"AB"},
        {u"#192#255", u"Ая"},
        {u"'1' + 'a'", u"1a"},
        {u"'a' + 1", u"a1"},
        {u"'1' + '2'", u"3"},
        {u"'a' @ 1.5", u"a1,5"},
        {u"1 { a comment } + 2", u"3"},
        {u"1 {a}}}  } + 2", u"3"},
        {u"1 // to the end of the line\n + 2", u"3"},
        {u"1 {never closed", u"1"},
        {u"CONCAT('a'; 'b',)", u"ab"},
        {u"BLOCK(,)", u"0"},
    });
}

TEST(ArtFormula, KeywordFormsAndControlForms)
{
    EditorFormula e;
    e.set("x", "1");
    // CONDITION computes just the chosen branch, which is why 1 / 0 in the other one does no harm.
    // A false IF without ELSE gives 0. A WHILE gives the value of its last pass, and FOR that of
    // its last step: with the body 0 and $i++ reaching 3, the result is 3. A loop that makes no
    // pass gives 0, not the value of its first part. RETURN ends the whole computation even in the
    // middle of an expression, so 1 + RETURN(7) * 100 is 7.
    expectResults(e, {
        {u"TRUE + true", u"2"},
        {u"IF x THEN 10 ENDIF", u"10"},
        {u"IF x = 0 THEN 10 ENDIF", u"0"},
        {u"if x then 1 else 2 endd", u"1"},
        {u"IF x - 1 THEN 1 ELSE 2 ENDD", u"2"},
        {u"BEGIN 1; 2; END", u"2"},
        {u"LN(1)", u"0"},
        {u"CONDITION(1, 2, 1 / 0)", u"2"},
        {u"CONDITION(0, 1 / 0, 3)", u"3"},
        {u"WHILE 0 DO 1 WEND", u"0"},
        {u"BEGIN DEFINE('i', 0); WHILE $i < 5 DO $i++ WEND END", u"5"},
        {u"BEGIN DEFINE('i', 0); REPEAT $i++ UNTIL $i >= 3 END END", u"3"},
        {u"REPEAT 1 UNTIL 1 END", u"1"},
        {u"BEGIN VAR 'i', 's' END; FOR $i := 1, $i <= 4, $i++ DO $s := $s + $i NEXT; $s END", u"10"},
        {u"BEGIN DEFINE('i', 0); FOR $i := 0, $i < 3, $i++ DO 0 NEXT END", u"3"},
        {u"SERIES(DEFINE('i', 5), $i < 3, $i++, 0)", u"0"},
        {u"BEGIN RETURN(5); 1 / 0 END", u"5"},
        {u"1 + RETURN(7) * 100", u"7"},
        {u"FALSE.5", u"0,5"},  // replacements are text: "0" joins ".5"
    });
}

TEST(ArtFormula, LocalVariables)
{
    EditorFormula e;
    // DEFINE gives back the value it stores and the left operand is computed first, so DEFINE('x',
    // 5) + $x is 5 + 5. The ++ and -- forms give the new value: from 1, two decrements yield 0 and
    // then -1. Indexes are joined to the name with underscores between them, so $x[1, 2] is the
    // variable x1_2. A name may also be computed in brackets or quoted, which allows a blank in
    // it.
    expectResults(e, {
        {u"DEFINE('x', 5) + $x", u"10"},
        {u"BEGIN DEFINE('x', 'a'); $X := $x @ 'b'; VAL('x') END", u"ab"},
        {u"BEGIN DEFINE('n', 1); $n--; $n-- END", u"-1"},
        {u"BEGIN DEFINE('x1_2', 0); $x[1, 2] := 7; VAL('x1_2') END", u"7"},
        {u"BEGIN DEFINE('ab', 3); $('a' @ 'b') END", u"3"},
        {u"BEGIN DEFINE('a b', 4); $'a b' END", u"4"},
        {u"BEGIN DEFINES('p', 'q'); EXISTS('P') + EXISTS('r') END", u"1"},
        {u"DEFINES('p', 'q')", u"2"},
    });
    // Names differ by case alone here, and that already counts as a duplicate.
    EXPECT_EQ(errorOf(e.f, "DEFINE('x', 1) + DEFINE('X', 2)"), "Variable already exists");
    EXPECT_EQ(errorOf(e.f, "VAL('nope')"), "Variable nope does not exists");
    EXPECT_EQ(errorOf(e.f, "$nope := 1"), "Variable nope does not exists");
    EXPECT_EQ(errorOf(e.f, "$nope++"), "Variable does not exists");
    // A letter after "$" starts a variable name and a digit starts a hexadecimal number, so $ff is
    // a variable although $1F is 31.
    EXPECT_EQ(errorOf(e.f, "$ff"), "Variable ff does not exists");

    // Every computation starts with no local variables.
    e.f.Compile("DEFINE('x', 1)");
    // Compiled once and computed twice: a variable left over from the first run would make the
    // second DEFINE fail with "Variable already exists".
    EXPECT_EQ(e.f.Compute(), "1");
    EXPECT_EQ(e.f.Compute(), "1");

    TArtFormula cs;
    // With the switch on, x and X are two variables holding 1 and 2. Without it the second DEFINE
    // would be refused.
    cs.SetCaseSensitive(true);
    EXPECT_EQ(cs.ComputeStr("BEGIN DEFINE('x', 1); DEFINE('X', 2); $x @ $X END"), "12");
}

TEST(ArtFormula, FieldsAreOutsideVariables)
{
    EditorFormula e;
    e.set("x", "5");
    e.set("empty", "");
    e.set("dotted", "9.5");
    e.set("comma", "9,5");
    e.set("status", "active");
    // A comparison is numeric when both sides read as numbers, with either decimal sign: 9.5 >
    // '10' is 0, although as texts "9" sorts after "1". Otherwise the sides are compared as texts,
    // by character code.
    expectResults(e, {
        {u"x = 5", u"1"},
        {u"X = '5'", u"1"},
        {u"x > 'abc'", u"0"},        // the texts 5 and abc
        {u"x + 1", u"6"},
        {u"x @ x", u"55"},
        {u"empty = ''", u"0"},       // empty field 0, empty text 1
        {u"empty = 0", u"1"},
        {u"nofield = 0", u"1"},
        {u"nofield @ 'z'", u"z"},
        {u"dotted > 9", u"1"},
        {u"dotted = 9.5", u"1"},
        {u"comma = 9.5", u"1"},
        {u"dotted = comma", u"1"},
        {u"dotted > '10'", u"0"},
        {u"status = 'active'", u"1"},
        {u"status = 'ACTIVE'", u"0"},
        {u"'abc' < 'abd'", u"1"},
        {u"'B' > 'a'", u"0"},
        {u"'ё' < 'а'", u"1"},        // code page 1251 order
        {u"'Я' < 'а'", u"1"},
    });
    // Folding the case changes the order as well as equality: 'B' > 'a' was 0 above and is 1 here,
    // since b follows a.
    e.f.SetCaseSensitiveString(false);
    expectResults(e, {{u"status = 'ACTIVE'", u"1"}, {u"'B' > 'a'", u"1"}});

    // An alias spelled like a keyword, a reserved word or a function is that word.
    e.set("date", "1");
    e.set("mod", "1");
    // DATE is taken for the function, so its opening bracket is missed first. MOD is an operator
    // without a left operand, which is a plain syntax error. The fields set under these aliases
    // are not reached.
    EXPECT_EQ(errorOf(e.f, "Date = 1"), "( expected");
    EXPECT_EQ(errorOf(e.f, "mod = 1"), "Syntax error");
    EXPECT_EQ(errorOf(e.f, "var = 1"), "Syntax error");
    EXPECT_EQ(errorOf(e.f, "LIKE = 1"), "Syntax error");

    // Without the host's callback an outside variable cannot be read.
    TArtFormula bare;
    // Needed so that x is accepted as an outside variable. Without it the formula would fail
    // earlier, as an unknown identifier.
    bare.SetExternGetVar(true);
    EXPECT_EQ(errorOf(bare, "x + 1"), "GetVarValue not set!");
}

TEST(ArtFormula, CompilationErrorsCarryCodeMessageAndPosition)
{
    struct ErrCase
    {
        const char16_t* formula;
        int code;
        const char* message;
        // Counted from 1 in the text as written. When the text ends too early it is one past the
        // end: "(1 + 2" has six characters and is refused at 7.
        int position;
    };
    // "TRUE ?" is refused at 6, the place in the user's text, although TRUE is replaced by
    // something shorter before parsing. ENDIF closes an IF without ELSE, and a form with ELSE
    // needs ENDD, so the ELSE row misses its bracket at ENDIF, position 20.
    const ErrCase cases[] = {
        {u"", 5, "Syntax error", 1},
        {u"   ", 5, "Syntax error", 4},
        {u"{only a comment}", 5, "Syntax error", 17},
        {u"1 ? 2", 1, "Illegal character '?'", 3},
        {u"1 + Ж", 1, "Illegal character 'Ж'", 5},
        {u"foo + 1", 2, "Unknown identifier 'foo'", 1},
        {u"(1 + 2", 3, ") expected", 7},
        {u"SIN 1", 4, "( expected", 5},
        {u"CONDITION 1", 4, "( expected", 11},
        {u"1 2", 5, "Syntax error", 3},
        {u"1,5", 5, "Syntax error", 2},
        {u"1 : 2", 5, "Syntax error", 3},
        {u"'abc", 5, "Syntax error", 1},
        {u"1e", 5, "Syntax error", 1},
        {u"#x", 5, "Syntax error", 2},
        {u"1 ++ 2", 5, "Syntax error", 3},
        {u"SIN()", 7, "Not enough parameters", 5},
        {u"MIDSTR('a', 1)", 7, "Not enough parameters", 14},
        {u"SIN(1, 2)", 3, ") expected", 8},
        {u"RND(1)", 3, ") expected", 5},
        {u"CONDITION(1, 2)", 7, "Not enough parameters", 15},
        {u"IF 1 THEN 1 ELSE 2 ENDIF", 3, ") expected", 20},
        {u"TRUE ?", 1, "Illegal character '?'", 6},
        {u"1 +\n  ?", 1, "Illegal character '?'", 7},
        {u"1 GLOBAL", 5, "Syntax error", 3},
        {u"SUB", 5, "Syntax error", 1},
        {u"1 LIKE", 5, "Syntax error", 7},
        {u"$", 5, "Syntax error", 2},
        {u"$x[1", 5, "Syntax error", 5},
        {u"$1FFFFFFFFFFFFFFFF", 5, "Syntax error", 1},
    };
    // One object serves all the rows, so a failed compilation must leave it fit for the next one.
    TArtFormula f;
    for (const ErrCase& c : cases) {
        const QString formula = QString::fromUtf16(c.formula);
        try {
            f.Compile(formula);
            ADD_FAILURE() << formula.toStdString() << " compiled";
        } catch (const FormulaException& e) {
            EXPECT_EQ(e.code(), c.code) << formula.toStdString();
            EXPECT_EQ(e.message().toStdString(), c.message) << formula.toStdString();
            EXPECT_EQ(e.position(), c.position) << formula.toStdString();
            // The code and the position are kept in the object as well, for callers that ask after
            // the exception has gone.
            EXPECT_EQ(f.ErrorCode(), c.code);
            EXPECT_EQ(f.ErrorPosition(), c.position);
        }
    }
    try {
        f.Compile("1 +\n  ?");
    } catch (const FormulaException& e) {
        // The column is counted from the start of its own line: two blanks come before the
        // question mark, so it is 3, while the position in the whole text is 7.
        EXPECT_EQ(e.line(), 2);
        EXPECT_EQ(e.column(), 3);
    }
    EXPECT_EQ(TArtFormula::ErrString(0), "Ok");
}

TEST(ArtFormula, ParametersAndTheirSwitches)
{
    TArtFormula f;
    QStringList values{"41", "x"};
    // SET on a parameter writes the new value back into the caller's list: 41 + 1 is returned and
    // also replaces the first element. The unused b is accepted and keeps its value, since the
    // check for unused parameters is off by default.
    EXPECT_EQ(f.ComputeStr("SET('a', a + 1)", values, {"a", "b"}), "42");
    EXPECT_EQ(values, QStringList({"42", "x"}));
}

TEST(ArtFormula, ParameterChecks)
{
    TArtFormula f;
    QStringList values{"1", "2"};
    // The same formula passes without parameters, so the refusal below comes from the parameter
    // "a", which clashes with 'A' when case is ignored.
    EXPECT_EQ(errorOf(f, "DEFINE('A', 1)"), "<no error>");
    try {
        f.ComputeStr("DEFINE('A', 1)", values, {"a", "b"});
        ADD_FAILURE();
    } catch (const FormulaException& e) {
        EXPECT_EQ(e.message(), "Variable already exists");
    }
    // From here on each declared parameter has to occur in the formula. In "a + 1" the b does not,
    // and compilation stops with code 6.
    f.SetTestUsedVars(true);
    try {
        f.Compile("a + 1", {"a", "b"});
        ADD_FAILURE();
    } catch (const FormulaException& e) {
        EXPECT_EQ(e.code(), 6);
        EXPECT_EQ(e.message(), "Variable not used");
    }
    try {
        f.Compile("a", {"a", "A"});
        ADD_FAILURE();
    } catch (const FormulaException& e) {
        EXPECT_EQ(e.code(), 8);
        EXPECT_EQ(e.message(), "Identifier already defined 'A'");
    }
    // Off again, so that the unused Abc cannot be the reason for the next refusal. What remains is
    // abc against Abc, an unknown identifier once case counts.
    f.SetTestUsedVars(false);
    f.SetCaseSensitive(true);
    try {
        f.Compile("abc", {"Abc"});
        ADD_FAILURE();
    } catch (const FormulaException& e) {
        EXPECT_EQ(e.code(), 2);
    }
}

TEST(ArtFormula, SwitchesForTextsAndNumbers)
{
    TArtFormula f;
    // An empty text counts as 1 in arithmetic until SetZeroEmptyString makes it 0, hence 2 here
    // and 1 after the switch.
    EXPECT_EQ(f.ComputeStr("'' + 1"), "2");
    f.SetZeroEmptyString(true);
    EXPECT_EQ(f.ComputeStr("'' + 1"), "1");
    EXPECT_EQ(errorOf(f, ".5 + 1"), "Syntax error");
    f.SetNoLeadZero(true);
    EXPECT_EQ(f.ComputeStr(".5 + 1"), "1,5");
    // An unknown bare word now stands for its own text instead of being refused.
    f.SetUnQuotedString(true);
    EXPECT_EQ(f.ComputeStr("abc @ 1"), "abc1");
    f.SetExternGetVar(true);  // takes precedence
    EXPECT_EQ(errorOf(f, "abc @ 1"), "GetVarValue not set!");
}

TEST(ArtFormula, UserConstants)
{
    TArtFormula f;
    f.AddUserConstant("two", "2");
    // Constants are found without regard to case, so TWO finds "two".
    EXPECT_EQ(f.ComputeStr("TWO + 1"), "3");
    EXPECT_EQ(errorOf(f, "1"), "<no error>");
    try {
        // The built-in TRUE occupies this name in any spelling, so the user's value is refused
        // instead of replacing it.
        f.AddUserConstant("True", "7");
        ADD_FAILURE();
    } catch (const FormulaException& e) {
        EXPECT_EQ(e.message(), "Constant already defined");
    }
    // A keyword that replaces itself must end, not loop.
    f.AddUserConstant("LOOPY", "LOOPY");
    EXPECT_EQ(errorOf(f, "LOOPY"), "Syntax error");
}

TEST(ArtFormula, EveryComputationIsBounded)
{
    EditorFormula e;
    EXPECT_EQ(errorOf(e.f, "WHILE 1 DO 1 WEND"), "Вычисление остановлено после 1000000 шагов");
    EXPECT_EQ(errorOf(e.f, "REPEAT 0 UNTIL 0 END"), "Вычисление остановлено после 1000000 шагов");
    // The text doubles from 2 characters: after 19 passes it has exactly 1048576, which is still
    // allowed, and the 20th goes over. The length limit therefore ends this loop long before the
    // step limit could.
    EXPECT_EQ(errorOf(e.f, "BEGIN DEFINE('s', 'ab'); WHILE 1 DO $s := $s @ $s WEND END"),
              "Текст длиннее 1048576 знаков");
    // No memory would hold 1e12 characters, so the refusal has to come before the text is built.
    EXPECT_EQ(errorOf(e.f, "STRINGOFCHAR('a', 1e12)"), "Текст длиннее 1048576 знаков");
    // RND varies the name from pass to pass, so DEFINE does not stop at once on an existing
    // variable and the step limit has to end the loop.
    EXPECT_EQ(errorOf(e.f, "WHILE 1 DO DEFINE('v' @ RND, 0) WEND"), "Вычисление остановлено после 1000000 шагов");
    e.f.SetStepLimit(50);
    EXPECT_EQ(errorOf(e.f, "BEGIN DEFINE('i', 0); WHILE $i < 100 DO $i++ WEND END"), "Вычисление остановлено после 50 шагов");

    // Nesting deeper than any condition needs is refused at compilation, not by a stack overflow.
    const QString deep = QString(5000, u'(') + "1" + QString(5000, u')');
    EXPECT_EQ(errorOf(e.f, deep), "Syntax error");
    // A chain of signs nests without any brackets and has to meet the same limit.
    EXPECT_EQ(errorOf(e.f, QString(5000, u'-') + "1"), "Syntax error");
}

TEST(ArtFormula, InputAndMsgOpenNothingWithoutHooks)
{
    EditorFormula e;
    // Without a hook the answer is empty, not the initial text passed as the third argument.
    EXPECT_EQ(e.run("INPUT('Caption', 'Prompt', 'initial')"), "");
    EXPECT_EQ(e.run("MSG('Text', 'Caption', 4)"), "0");

    QStringList seen;
    // The value goes both ways: it arrives holding the initial text and leaves as the result of
    // INPUT.
    e.f.SetOnInput([&](const QString& caption, const QString& prompt, QString& value) {
        seen << caption << prompt << value;
        value = "typed";
        return true;
    });
    e.f.SetOnMsg([&](const QString& text, const QString& caption, int style) {
        seen << text << caption << QString::number(style);
        return 6;
    });
    EXPECT_EQ(e.run("INPUT('C', 'P', 'init') @ MSG('T', 'M', 36)"), "typed6");
    // The order also shows that the left side of "@" is computed first: INPUT has finished before
    // MSG is called.
    EXPECT_EQ(seen, QStringList({"C", "P", "init", "T", "M", "36"}));
}

TEST(ArtFormula, StepModeStops)
{
    TArtFormula f;
    f.SetStep(true);
    // The timer is queued before the call because ComputeStr blocks. It can fire only if step mode
    // lets events through during the computation. Stop then ends the endless loop with an empty
    // result and no exception.
    QTimer::singleShot(0, [&] { f.Stop(); });
    EXPECT_EQ(f.ComputeStr("WHILE 1 DO 1 WEND"), "");
}

} // namespace ArtFormula_test

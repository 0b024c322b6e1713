/*
 * Turns formula text into postfix instructions by recursive descent, always holding the next
 * unread token in m_tok. Parsing and emitting go together: operands are appended to m_code as they
 * are recognised, and the operator or call that consumes them follows. Binary operators are
 * handled by precedence level down to single operands, which lead back to whole expressions
 * through parentheses, arguments and control forms. Forward jumps are emitted without a target and
 * filled in once the code they skip is complete. The first error throws and ends the compilation.
 */
#include "users/formula/FormulaCompiler.h"

#include "users/formula/ArtFormula.h"
#include "users/formula/FormulaFunctions.h"
#include "users/formula/FormulaText.h"

#include <numbers>

namespace {

struct BinaryOp
{
    const char16_t* text;
    bool reserved;
    int level;
    FOp op;
};

// A smaller level binds tighter. "&" shares level 4 with "*" while "=" is at 7, so a = 1 & b = 2
// groups as (a = (1 & b)) = 2. A new entry must use a level that level() visits (2, 4, 5, 6 or 7);
// with 3 it would never be matched.
const BinaryOp binaryOps[] = {
    {u"^", false, 2, FOp::Pow},
    {u"*", false, 4, FOp::Mul}, {u"/", false, 4, FOp::Div}, {u"\\", false, 4, FOp::IDiv},
    {u"%", false, 4, FOp::Mod}, {u"&", false, 4, FOp::And}, {u"&&", false, 4, FOp::BAnd},
    {u">>", false, 4, FOp::Shr}, {u"<<", false, 4, FOp::Shl},
    {u"+", false, 5, FOp::Add}, {u"-", false, 5, FOp::Sub}, {u"@", false, 5, FOp::Cat},
    {u"|", false, 6, FOp::Or}, {u"||", false, 6, FOp::BOr}, {u"BXOR", true, 6, FOp::BXor},
    {u"XOR", true, 6, FOp::Xor},
    {u"=", false, 7, FOp::Eq}, {u"<>", false, 7, FOp::Ne}, {u"<", false, 7, FOp::Lt},
    {u">", false, 7, FOp::Gt}, {u"<=", false, 7, FOp::Le}, {u">=", false, 7, FOp::Ge},
    {u"==", false, 7, FOp::Like}, {u"LIKE", true, 7, FOp::Like},
};

// Compares the token's kind as well as its text, so a quoted text spelled like an operator is not
// taken for one.
const BinaryOp* findBinary(const FToken& t)
{
    const bool reserved = t.kind == FTokKind::Reserved;
    if (!reserved && t.kind != FTokKind::Op)
        return nullptr;
    for (const BinaryOp& b : binaryOps)
        if (b.reserved == reserved && t.text == QStringView(b.text))
            return &b;
    return nullptr;
}

// The loosest level below `lvl` that has binary operators (level 3 is the unary operators).
int lowerLevel(int lvl)
{
    return lvl == 4 ? 2 : lvl - 1;
}

} // namespace

// The owner and the parameter list are held by reference and must outlive the compiler. m_used has
// one flag per parameter.
TFormulaCompiler::TFormulaCompiler(TArtFormula& owner, const QString& text, const QStringList& params)
    : m_owner(owner), m_lex(text, owner.ConstTable, owner.fnozero), m_params(params), m_used(size_t(params.size()), false)
{
}

// Reports the position of the current token, so call it before advance() moves past the token to
// blame.
void TFormulaCompiler::fail(int code, QString detail) const
{
    throw FCompileError{code, m_tok.pos, std::move(detail)};
}

bool TFormulaCompiler::isOp(const char16_t* op) const
{
    return m_tok.kind == FTokKind::Op && m_tok.text == QStringView(op);
}

// Returns the instruction's index, which control() keeps in order to fill in a jump's target
// later.
int TFormulaCompiler::put(FOp op, int a, int b)
{
    FInstr in;
    in.op = op;
    in.a = a;
    in.b = b;
    m_code.push_back(std::move(in));
    return here() - 1;
}

void TFormulaCompiler::putNum(double v)
{
    FInstr in;
    in.op = FOp::PushNum;
    in.num = v;
    m_code.push_back(std::move(in));
}

void TFormulaCompiler::putStr(const QString& s)
{
    FInstr in;
    in.op = FOp::PushStr;
    in.str = s;
    m_code.push_back(std::move(in));
}

// Follows the same case rule as the duplicate check in compile(), so at most one parameter can
// match.
int TFormulaCompiler::paramIndex(const QString& name) const
{
    const Qt::CaseSensitivity cs = m_owner.fcasesensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int i = 0; i < m_params.size(); ++i)
        if (m_params[i].compare(name, cs) == 0)
            return i;
    return -1;
}

FProgram TFormulaCompiler::compile()
{
    // Duplicates are refused before any text is read, hence position 0. Without case sensitivity
    // "a" and "A" collide too.
    for (int i = 0; i < m_params.size(); ++i)
        for (int j = 0; j < i; ++j)
            if (m_params[i].compare(m_params[j], m_owner.fcasesensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0)
                throw FCompileError{8, 0, m_params[i]};
    // The parsing methods expect m_tok to hold their first token and leave it on the first token
    // they did not consume.
    advance();
    expression();
    // The definition words of the extended syntax (never enabled here) are refused like any
    // other text after a complete expression.
    if (m_tok.kind != FTokKind::End)
        fail(5);
    // A parameter counts as used once primary() resolves a name to it, even inside a branch that
    // never runs.
    if (m_owner.ftestused)
        for (bool used : m_used)
            if (!used)
                throw FCompileError{6, m_tok.pos, {}};
    put(FOp::End);
    // The program is moved out of the member, so one compiler object serves a single compile()
    // call.
    return std::move(m_code);
}

void TFormulaCompiler::expression()
{
    level(7);
}

// 0 equals no level, so the loop in level() stops at a comma, a closing bracket or the end and
// leaves the caller to judge that token.
int TFormulaCompiler::binaryLevel() const
{
    const BinaryOp* b = findBinary(m_tok);
    return b ? b->level : 0;
}

// Parses a chain of operators of one level. The right side is read at the next tighter level,
// which makes the chain group to the left: 8 - 3 - 2 becomes 8 3 Sub 2 Sub, giving 3, and 2 ^ 3 ^
// 2 becomes (2 ^ 3) ^ 2, giving 64.
void TFormulaCompiler::level(int lvl)
{
    if (lvl == 2) {
        operand();
    } else {
        level(lowerLevel(lvl));
    }
    while (binaryLevel() == lvl) {
        // Taken before advance() replaces the token, and emitted only after the right operand.
        const FOp op = findBinary(m_tok)->op;
        advance();
        if (lvl == 2)
            operand();
        else
            level(lowerLevel(lvl));
        put(op);
    }
}

void TFormulaCompiler::operand()
{
    // Nested constructs recurse through here, so this bounds the native call stack. The count
    // falls again on the way out: a long flat formula is not limited, while ((1)) reaches a depth
    // of 3.
    if (++m_depth > TArtFormula::MaxNesting)
        fail(5);
    if (isOp(u"-") || isOp(u"!") || isOp(u"!!")) {
        const FOp op = isOp(u"-") ? FOp::Neg : (isOp(u"!") ? FOp::Not : FOp::BNot);
        advance();
        // A unary operator binds looser than "^": -2 ^ 2 is -(2 ^ 2).
        level(2);
        put(op);
    } else if (isOp(u"+")) {
        advance();
        level(2);
    } else {
        primary();
    }
    --m_depth;
}

void TFormulaCompiler::primary()
{
    switch (m_tok.kind) {
    case FTokKind::Number:
        putNum(m_tok.number);
        advance();
        return;
    case FTokKind::Text:
        putStr(m_tok.text);
        advance();
        return;
    case FTokKind::Reserved:
        if (m_tok.text == u"PI") {
            putNum(std::numbers::pi);
            advance();
            return;
        }
        if (m_tok.text == u"CONDITION" || m_tok.text == u"LOOP" || m_tok.text == u"TILL"
            || m_tok.text == u"SERIES" || m_tok.text == u"RETURN") {
            control(m_tok.text);
            return;
        }
        fail(5);
    case FTokKind::Ident: {
        // Names resolve in a fixed order: function, parameter, then outside variable or plain text
        // by the owner's switches. A function therefore hides a parameter of the same name, and
        // outside variables win when both switches are on.
        const int fn = FormulaFunctions::find(m_tok.text);
        if (fn >= 0) {
            call(fn);
            return;
        }
        const int p = paramIndex(m_tok.text);
        if (p >= 0) {
            m_used[size_t(p)] = true;
            put(FOp::PushParam, p);
            advance();
            return;
        }
        if (m_owner.fexgetvar) {
            FInstr in;
            in.op = FOp::PushVar;
            in.str = m_tok.text;
            m_code.push_back(std::move(in));
        } else if (m_owner.funquotedstring) {
            putStr(m_tok.text);
        } else {
            fail(2, m_tok.text);
        }
        advance();
        return;
    }
    case FTokKind::Dollar:
        variable();
        return;
    case FTokKind::Op:
        if (isOp(u"(")) {
            advance();
            expression();
            if (!isOp(u")"))
                fail(3);
            advance();
            return;
        }
        fail(5);
    case FTokKind::End:
        fail(5);
    }
    fail(5);
}

// A negative paramcount accepts any number of arguments, including none, but still needs the
// parentheses. Only a function with exactly 0 parameters may be written without them.
void TFormulaCompiler::call(int index)
{
    const FTableItem& fn = FormulaFunctions::item(index);
    const int want = fn.paramcount;
    advance();
    int argc = 0;
    if (isOp(u"(")) {
        advance();
        if (!isOp(u")")) {
            for (;;) {
                // Checked before parsing, so a surplus argument is reported where it starts: with
                // two parameters, f(1, 2, 3) fails at the 3.
                if (want >= 0 && argc == want)
                    fail(3);
                expression();
                ++argc;
                if (isOp(u",")) {
                    advance();
                    continue;
                }
                if (isOp(u")"))
                    break;
                fail(3);
            }
        }
        if (want >= 0 && argc < want)
            fail(7);
        advance();
    } else if (want != 0) {
        fail(4);
    }
    // The arguments already lie on the stack in text order; the count tells the call how many
    // belong to it.
    put(FOp::Call, index, argc);
}

void TFormulaCompiler::expectOpen()
{
    if (!isOp(u"("))
        fail(4);
    advance();
}

// A closing parenthesis here means that arguments are missing, which has its own error code.
void TFormulaCompiler::expectComma()
{
    if (isOp(u","))
        advance();
    else if (isOp(u")"))
        fail(7);
    else
        fail(3);
}

void TFormulaCompiler::expectClose()
{
    if (!isOp(u")"))
        fail(3);
    advance();
}

// The word is taken by value because the caller passes m_tok.text, which the first advance()
// overwrites.
void TFormulaCompiler::control(QString word)
{
    advance();
    expectOpen();
    if (word == u"CONDITION") {
        expression();
        expectComma();
        const int toElse = put(FOp::JumpIfZero);
        expression();
        expectComma();
        const int toEnd = put(FOp::Jump);
        // The else part starts right after the Jump that ends the first part. Just one of the two
        // parts runs, so a single value remains either way.
        m_code[size_t(toElse)].a = here();
        expression();
        expectClose();
        m_code[size_t(toEnd)].a = here();
    } else if (word == u"LOOP") {
        // The counter under the round's values ends as the number of body runs.
        putNum(-1);
        // Each round starts by adding 1 to the counter. With two body runs it goes -1, 0, 1, 2,
        // and the failing third test leaves 2 as the result.
        const int head = here();
        putNum(1);
        put(FOp::Add);
        expression();
        expectComma();
        const int toEnd = put(FOp::JumpIfZero);
        expression();
        expectClose();
        // The body's value must go before the jump back, or the addition at the head would hit it
        // instead of the counter.
        put(FOp::Drop);
        put(FOp::Jump, head);
        m_code[size_t(toEnd)].a = here();
    } else if (word == u"TILL") {
        // The counter starts at 0, not -1, because the body comes before the test and so runs at
        // least once.
        putNum(0);
        const int head = here();
        putNum(1);
        put(FOp::Add);
        expression();
        expectComma();
        put(FOp::Drop);
        expression();
        expectClose();
        // Repeats while the condition is zero; the jump pops the condition and leaves the counter
        // on top.
        put(FOp::JumpIfZero, head);
    } else if (word == u"SERIES") {
        // Laid out in the order of the text: init, test, step, body; jumps run step after body.
        expression();
        expectComma();
        put(FOp::Drop);
        putNum(-1);
        const int test = here();
        putNum(1);
        put(FOp::Add);
        expression();
        expectComma();
        const int toEnd = put(FOp::JumpIfZero);
        // Hops over the step code, which comes earlier in the text than the body but must run
        // after it.
        const int toBody = put(FOp::Jump);
        const int step = here();
        expression();
        expectComma();
        put(FOp::Drop);
        put(FOp::Jump, test);
        m_code[size_t(toBody)].a = here();
        expression();
        expectClose();
        put(FOp::Drop);
        put(FOp::Jump, step);
        m_code[size_t(toEnd)].a = here();
    } else { // RETURN
        expression();
        expectClose();
        // Ends the run in the middle of the code, with the argument as the topmost value.
        put(FOp::End);
    }
}

// Emits the variable's name as a text value first, then a call that reads, sets or changes it.
// Names can therefore be computed while the formula runs.
void TFormulaCompiler::variable()
{
    QString name;
    // Asks the lexer directly while m_tok is still the dollar sign, before the next ordinary token
    // is read.
    if (m_lex.rawIdentifier(name)) {
        putStr(name);
        advance();
    } else {
        advance();
        if (m_tok.kind == FTokKind::Text) {
            putStr(m_tok.text);
            advance();
        } else if (isOp(u"(")) {
            if (++m_depth > TArtFormula::MaxNesting)
                fail(5);
            advance();
            expression();
            if (!isOp(u")"))
                fail(3);
            advance();
            --m_depth;
        } else {
            fail(5);
        }
    }
    if (isOp(u"[")) {
        advance();
        bool first = true;
        for (;;) {
            if (!first) {
                // Indexes are joined into the name itself: $a[1,2] addresses the variable "a1_2".
                // The separator keeps [1,12] apart from [11,2].
                putStr(QStringLiteral("_"));
                put(FOp::Cat);
            }
            expression();
            put(FOp::Cat);
            first = false;
            if (isOp(u",")) {
                advance();
                continue;
            }
            if (isOp(u"]"))
                break;
            fail(5);
        }
        advance();
    }
    if (isOp(u":=")) {
        advance();
        // The right side is a whole expression, so $a := 2 + 3 stores 5 and $a := $b := 1 sets
        // both variables.
        expression();
        put(FOp::Call, FormulaFunctions::SET, 2);
    } else if (isOp(u"++")) {
        advance();
        put(FOp::Call, FormulaFunctions::INC, 1);
    } else if (isOp(u"--")) {
        advance();
        put(FOp::Call, FormulaFunctions::DEC, 1);
    } else {
        put(FOp::Call, FormulaFunctions::VAL, 1);
    }
}

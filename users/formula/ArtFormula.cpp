/*
 * Compiles formula text into a list of instructions and interprets it on a stack of typed items.
 * Compile fills fcompiled and lays out the parameters as the first variables; Compute loads their
 * values, lets Run execute the code and hands the final values back to the caller. Items hold a
 * number, a text or a reference to a host variable, whose value is fetched through a callback only
 * when it is needed. Instructions and text handling draw on one step budget, fsteps, which Compute
 * resets, so a long calculation ends in an exception.
 */
#include "users/formula/ArtFormula.h"

#include "users/formula/FormulaCompiler.h"
#include "users/formula/FormulaFunctions.h"
#include "users/formula/FormulaText.h"
#include "users/formula/MaskMatch.h"

#include <QCoreApplication>
#include <cmath>

namespace {

[[noreturn]] void notANumber(const QString& text)
{
    throw FormulaConvertError(QStringLiteral("'%1' не является числом").arg(text));
}
using formulamath::InvalidOp;

using formulamath::Checked;

using formulamath::Whole;

// Overwrites an item in place. The typ field decides which member counts, and the old text is
// released only if there is one, which keeps the numeric case cheap.
inline void setNumber(TCalcItem& item, double v)
{
    item.data = v;
    item.typ = fdtnumber;
    if (!item.str.isNull())
        item.str = QString();
}

// Leaves the old number in data, where it has no meaning once typ is fdtstring.
inline void setText(TCalcItem& item, QString s)
{
    item.str = std::move(s);
    item.typ = fdtstring;
}

} // namespace

TArtFormula::TArtFormula()
{
    // Keywords are stored as replacement text that turns statements into nested calls. IF a THEN b
    // ELSE c ENDIF becomes CONDITION(a,BLOCK(b),BLOCK(c),0), and without ELSE it becomes
    // CONDITION(a,BLOCK(b),0), so the trailing 0 fills the third argument. Parentheses must stay
    // balanced across the entries of one statement.
    static const std::pair<const char*, const char*> keywords[] = {
        {"FALSE", "0"}, {"TRUE", "1"}, {"DIV", "\\"}, {"MOD", "%"}, {"AND", "&"}, {"OR", "|"},
        {"NOT", "!"}, {"BAND", "&&"}, {"BOR", "||"}, {"BNOT", "!!"}, {"SHR", ">>"}, {"SHL", "<<"},
        {"BEGIN", "BLOCK("}, {"END", ")"}, {"ENDD", "))"}, {"VAR", "DEFINES("},
        {"IF", "CONDITION("}, {"THEN", ",BLOCK("}, {"ELSE", "),BLOCK("}, {"ENDIF", "),0)"},
        {"WHILE", "LOOP("}, {"DO", ",BLOCK("}, {"WEND", "))"}, {"FOR", "SERIES("}, {"NEXT", "))"},
        {"REPEAT", "TILL(BLOCK("}, {"UNTIL", "),"}, {"LN", "LOG"}, {"PROCEDURE", "SUB"}, {"FUNCTION", "SUB"},
    };
    for (const auto& [name, value] : keywords)
        ConstTable.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    // Only saves reallocations; the stack can still grow past 200 items.
    C.reserve(200);
}

TArtFormula::~TArtFormula() = default;

QString TArtFormula::ErrString(int code, const QString& detail)
{
    switch (code) {
    case 0: return QStringLiteral("Ok");
    case 1: return QStringLiteral("Illegal character '%1'").arg(detail);
    case 2: return QStringLiteral("Unknown identifier '%1'").arg(detail);
    case 3: return QStringLiteral(") expected");
    case 4: return QStringLiteral("( expected");
    case 5: return QStringLiteral("Syntax error");
    case 6: return QStringLiteral("Variable not used");
    case 7: return QStringLiteral("Not enough parameters");
    case 8: return QStringLiteral("Identifier already defined '%1'").arg(detail);
    }
    return QStringLiteral("Syntax error");
}

// User constants share the table with the keywords, so a keyword cannot be redefined. The key goes
// through upperLatin whatever fcasesensitive says.
void TArtFormula::AddUserConstant(const QString& name, const QString& value)
{
    const QString key = FormulaText::upperLatin(name);
    if (ConstTable.contains(key))
        throw FormulaException(QStringLiteral("Constant already defined"));
    ConstTable.insert(key, value);
}

void TArtFormula::Compile(const QString& text, const QStringList& paramNames)
{
    ferror = ferrorpos = ferrorline = ferrorcolumn = 0;
    // Emptied first, so that after a failed compile Compute refuses to run instead of executing
    // the previous formula.
    fcompiled.clear();
    fparamnames = paramNames;
    // Clearing names and values forces ClearVars to rebuild its index. It compares sizes only, and
    // would otherwise keep the old names when a new parameter list has the same length.
    varnames.clear();
    values.clear();
    ClearVars(fparamnames);
    try {
        TFormulaCompiler compiler(*this, text, paramNames);
        fcompiled = compiler.compile();
    } catch (const FCompileError& e) {
        ferror = e.code;
        ferrorpos = e.pos;
        if (e.pos > 0) {
            const qsizetype before = std::min<qsizetype>(e.pos - 1, text.size());
            const QStringView head = QStringView(text).left(before);
            ferrorline = int(head.count(u'\n')) + 1;
            ferrorcolumn = int(before - (head.lastIndexOf(u'\n') + 1)) + 1;
        }
        fcompiled.clear();
        throw FormulaException(ErrString(e.code, e.detail), e.code, ferrorpos, ferrorline, ferrorcolumn);
    }
}

QString TArtFormula::Compute()
{
    QStringList none;
    return Compute(none);
}

// The list works in both directions: values go in by position and come back as the run left them.
// Surplus entries are ignored and kept, and missing ones start as empty text. If Run throws, the
// caller's list is unchanged.
QString TArtFormula::Compute(QStringList& paramValues)
{
    if (fcompiled.empty())
        throw FormulaException(QStringLiteral("Wrong bytecode!"));
    // Must precede the loading of parameters, since it blanks all values and also drops variables
    // that an earlier run added.
    ClearVars(fparamnames);
    for (qsizetype i = 0; i < fparamnames.size() && i < paramValues.size(); ++i)
        setText(values[size_t(i)], paramValues[i]);
    // A run that ended in an exception, or normally with its result on top, leaves items behind.
    C.clear();
    fsteps = 0;
    fstop = false;
    const QString result = Run();
    if (paramValues.size() < fparamnames.size())
        paramValues.resize(fparamnames.size());
    for (qsizetype i = 0; i < fparamnames.size(); ++i)
        paramValues[i] = ToText(values[size_t(i)]);
    return result;
}

QString TArtFormula::ComputeStr(const QString& text)
{
    Compile(text);
    return Compute();
}

QString TArtFormula::ComputeStr(const QString& text, QStringList& paramValues, const QStringList& paramNames)
{
    Compile(text, paramNames);
    return Compute(paramValues);
}

void TArtFormula::StepLimitExceeded() const
{
    throw FormulaException(QStringLiteral("Вычисление остановлено после %1 шагов").arg(fsteplimit));
}

// Callers check the combined length before joining, so an oversized text is refused before it is
// built.
void TArtFormula::ChargeText(qsizetype length)
{
    if (length > MaxTextLength)
        throw FormulaException(QStringLiteral("Текст длиннее %1 знаков").arg(MaxTextLength));
    ChargeWork(length);
}

// Charges one step per 16 characters, rounded down: 100 characters cost 6 steps and 15 cost none.
// This makes work on long texts count against the same limit as instructions.
void TArtFormula::ChargeWork(qsizetype length)
{
    fsteps += length >> 4;
    if (fsteps > fsteplimit)
        StepLimitExceeded();
}

QString TArtFormula::HostValue(const QString& name, int index, bool wantNumber)
{
    if (!fgetvar)
        throw FormulaException(QStringLiteral("GetVarValue not set!"));
    QString value;
    fgetvar(name, index, value, wantNumber);
    return value;
}

// Empty text is a valid number here: 0 if it came from the host or fzero is set, otherwise 1. So
// with fzero off, an empty parameter plus 2 gives 3, while an empty host variable plus 2 gives 2.
// Returns false for text that is not numeric, leaving the reaction to the caller.
bool TArtFormula::TextToNumber(const QString& text, bool outside, double& value)
{
    if (text.isEmpty()) {
        value = (fzero || outside) ? 0 : 1;
        return true;
    }
    ChargeWork(text.size());
    return FormulaText::tryToNumber(text, value);
}

// Passes out the text it tried to convert, so that ToNumber can quote it in the error without
// asking the host a second time.
bool TArtFormula::TryNumber(const TCalcItem& item, double& value, QString* text)
{
    switch (item.typ) {
    case fdtnumber:
        value = item.data;
        return true;
    case fdtstring:
        if (text)
            *text = item.str;
        return TextToNumber(item.str, false, value);
    case fdtgetvar: {
        const QString v = HostValue(VarName(item), 0, false);
        if (text)
            *text = v;
        return TextToNumber(v, true, value);
    }
    }
    return false;
}

double TArtFormula::ToNumber(const TCalcItem& item)
{
    if (item.typ == fdtnumber)
        return item.data;
    double v = 0;
    QString text;
    if (!TryNumber(item, v, &text))
        notANumber(text);
    return v;
}

QString TArtFormula::ToText(const TCalcItem& item)
{
    switch (item.typ) {
    case fdtnumber: return FormulaText::fromNumber(item.data);
    case fdtstring: return item.str;
    case fdtgetvar: return HostValue(VarName(item), 0, false);
    }
    return QString();
}

// Yields the number and the text form of an item with a single host call. The text pointer is null
// for a number, points into the item for a string and into holder for a host variable, so both
// must outlive its use.
bool TArtFormula::Resolve(const TCalcItem& item, double& value, const QString*& text, QString& holder)
{
    switch (item.typ) {
    case fdtnumber:
        value = item.data;
        text = nullptr;
        return true;
    case fdtstring:
        text = &item.str;
        return TextToNumber(item.str, false, value);
    case fdtgetvar:
        holder = HostValue(VarName(item), 0, false);
        text = &holder;
        return TextToNumber(holder, true, value);
    }
    return false;
}

// Compares as numbers only if both sides convert, otherwise as text. "10" is greater than "9"
// numerically, but against "9a" the same "10" is compared as characters, under
// fcasesensitivestring.
int TArtFormula::Compare(const TCalcItem& l, const TCalcItem& r)
{
    double a = 0, b = 0;
    const QString* lt = nullptr;
    const QString* rt = nullptr;
    QString lh, rh;
    const bool okA = Resolve(l, a, lt, lh);
    const bool okB = Resolve(r, b, rt, rh);
    if (okA && okB)
        return a < b ? -1 : (a > b ? 1 : 0);
    // A null pointer means that this side was a number, so its text form is made only now that it
    // is needed.
    if (!lt) {
        lh = FormulaText::fromNumber(a);
        lt = &lh;
    }
    if (!rt) {
        rh = FormulaText::fromNumber(b);
        rt = &rh;
    }
    ChargeWork(std::min(lt->size(), rt->size()));
    return FormulaText::compare(*lt, *rt, fcasesensitivestring);
}

void TArtFormula::ClearVars(const QStringList& params)
{
    // If no variable was added since the last call, the names and index still fit and only the
    // values need blanking. AddVar enlarges all three containers, which sends the next call to the
    // full rebuild below.
    if (values.size() == size_t(params.size()) && varnames.size() == params.size() && varindex.size() == params.size()) {
        for (TCalcItem& v : values)
            v = TCalcItem::text(QString());
        return;
    }
    varnames = params;
    values.assign(size_t(params.size()), TCalcItem::text(QString()));
    varindex.clear();
    for (qsizetype i = 0; i < params.size(); ++i)
        varindex.insert(VarKey(params[i]), int(i));
}

QString TArtFormula::VarKey(const QString& name) const
{
    return fcasesensitive ? name : FormulaText::upperLatin(name);
}

void TArtFormula::AddVar(const QString& name, const TCalcItem& value)
{
    const QString key = VarKey(name);
    if (varindex.contains(key))
        throw FormulaException(QStringLiteral("Variable already exists"));
    // The index is the size before the push, so this line must come before push_back. Appending at
    // the end keeps the parameter slots that PushParam addresses by number.
    varindex.insert(key, int(values.size()));
    varnames.append(name);
    values.push_back(value);
}

bool TArtFormula::FindVar(const QString& name) const
{
    return varindex.contains(VarKey(name));
}

TCalcItem TArtFormula::GetVar(const QString& name) const
{
    const auto it = varindex.constFind(VarKey(name));
    if (it == varindex.constEnd())
        throw FormulaException(QStringLiteral("Variable %1 does not exists").arg(name));
    return values[size_t(*it)];
}

// Assigns only to an existing variable; AddVar has to create it first.
void TArtFormula::SetVar(const QString& name, const TCalcItem& value)
{
    const auto it = varindex.constFind(VarKey(name));
    if (it == varindex.constEnd())
        throw FormulaException(QStringLiteral("Variable %1 does not exists").arg(name));
    values[size_t(*it)] = value;
}

double TArtFormula::IncVar(const QString& name, double delta)
{
    const auto it = varindex.constFind(VarKey(name));
    if (it == varindex.constEnd())
        throw FormulaException(QStringLiteral("Variable does not exists"));
    TCalcItem& v = values[size_t(*it)];
    // The sum is complete before the item is touched, so an exception from the conversion keeps
    // the old value. A variable that held the text "5" becomes the number 6 after an increment of
    // 1.
    const double n = Checked(ToNumber(v) + delta);
    setNumber(v, n);
    return n;
}

// Starts a walk over function arguments from the last to the first. The cursor lives in the
// object, so only one walk can be active, and args must stay valid until it ends.
void TArtFormula::StartGetVars(const TCalcItem* args, int count)
{
    gvargs = args;
    npos = count - 1;
    gvcnt = 0;
    gvpos = -1;
}

// Delivers one value per call and false when the arguments run out. A host variable expands into
// all its values, highest index first: for the arguments 5 and a variable with three values, the
// results are its values 2, 1 and 0, then 5.
bool TArtFormula::GetNextVar(TCalcItem& value, bool wantNumber)
{
    for (;;) {
        if (gvcnt > 0) {
            if (gvpos >= 0) {
                // Amounts to exactly one step per fetched value, so a variable with a huge count
                // still reaches the limit.
                ChargeWork(16);
                const QString v = HostValue(gvname, gvpos--, wantNumber);
                if (wantNumber) {
                    double d = 0;
                    if (!TextToNumber(v, true, d))
                        notANumber(v);
                    setNumber(value, d);
                } else {
                    setText(value, v);
                }
                return true;
            }
            gvcnt = 0;
        }
        if (npos < 0)
            return false;
        const TCalcItem& a = gvargs[npos--];
        if (a.typ == fdtgetvar) {
            if (!fgetvarscount || !fgetvar)
                throw FormulaException(QStringLiteral("GetVarsCount or GetVarValue not set!"));
            int count = 0;
            gvname = VarName(a);
            fgetvarscount(gvname, count, wantNumber);
            // A variable without values stops the calculation and is not skipped.
            if (count <= 0)
                throw FormulaException(QStringLiteral("\"%1returns zero vars!").arg(gvname));
            gvcnt = count;
            gvpos = count - 1;
            continue;
        }
        if (wantNumber)
            setNumber(value, ToNumber(a));
        else
            setText(value, ToText(a));
        return true;
    }
}

bool TArtFormula::InputHook(const QString& caption, const QString& prompt, QString& value)
{
    return finput ? finput(caption, prompt, value) : false;
}

int TArtFormula::MsgHook(const QString& text, const QString& caption, int style)
{
    return fmsg ? fmsg(text, caption, style) : 0;
}

QDateTime TArtFormula::Now() const
{
    return fclock ? fclock() : QDateTime::currentDateTime();
}

// With frandom set, the internal generator is bypassed and Randomize has no influence on the
// result.
double TArtFormula::Random()
{
    if (frandom)
        return frandom();
    return std::uniform_real_distribution<double>(0.0, 1.0)(frng);
}

void TArtFormula::Randomize()
{
    // The seed comes from Now, so a clock callback that returns a fixed time makes the internal
    // sequence repeatable.
    frng.seed(uint64_t(Now().toMSecsSinceEpoch()));
}

// Executes instructions until End returns the top of the stack. In each round n is the stack size
// before the instruction, so operands sit at n - 1 and n - 2; the compiler must have emitted code
// that put them there.
QString TArtFormula::Run()
{
    const FInstr* code = fcompiled.data();
    const size_t codeSize = fcompiled.size();
    size_t pc = 0;
    for (;;) {
        if (++fsteps > fsteplimit)
            StepLimitExceeded();
        // In step mode pending events are handled before each instruction, which gives a handler
        // the chance to set fstop. The run then ends with a null string and no exception.
        if (fstep) {
            QCoreApplication::processEvents();
            if (fstop)
                return QString();
        }
        if (pc >= codeSize)
            throw FormulaException(QStringLiteral("Wrong bytecode!"));
        // The counter moves on before execution, so jumps simply overwrite it with an absolute
        // index, and PushVar subtracts 1 to find its own instruction.
        const FInstr& in = code[pc++];
        const size_t n = C.size();
        switch (in.op) {
        // Sets only data and relies on a new item starting with the type fdtnumber.
        case FOp::PushNum:
            C.emplace_back().data = in.num;
            break;
        case FOp::PushStr: {
            TCalcItem& t = C.emplace_back();
            t.str = in.str;
            t.typ = fdtstring;
            break;
        }
        case FOp::PushVar: {
            // The item names its instruction instead of copying the name.
            TCalcItem& t = C.emplace_back();
            // The index refers to fcompiled, so the item has meaning only while that code stays
            // loaded. The host is asked at each later conversion, not here.
            t.data = double(pc - 1);
            t.typ = fdtgetvar;
            break;
        }
        case FOp::PushParam:
            C.push_back(values[size_t(in.a)]);
            break;
        // The arguments are the top argc items, in order, and are replaced by one result. With 5
        // items and argc 2, the function sees items 3 and 4, and the stack ends with 4 items. The
        // result is built outside the stack because the argument pointer refers into it.
        case FOp::Call: {
            const int argc = in.b;
            TCalcItem result;
            FormulaFunctions::item(in.a).fun(*this, C.data() + (n - size_t(argc)), argc, result);
            C.resize(n - size_t(argc));
            C.push_back(std::move(result));
            break;
        }
        // The condition is removed on both paths, so the stack depth is the same whether or not
        // the jump is taken.
        case FOp::JumpIfZero: {
            const double v = ToNumber(C[n - 1]);
            C.pop_back();
            if (v == 0)
                pc = size_t(in.a);
            break;
        }
        case FOp::Jump:
            pc = size_t(in.a);
            break;
        case FOp::Drop:
            C.pop_back();
            break;
        case FOp::End:
            if (C.empty())
                throw FormulaException(QStringLiteral("Wrong bytecode!"));
            return ToText(C.back());
        case FOp::Not:
            setNumber(C[n - 1], ToNumber(C[n - 1]) == 0 ? 1 : 0);
            break;
        case FOp::BNot:
            // Works on the whole number in two's complement, so 5 becomes -6.
            setNumber(C[n - 1], double(~Whole(ToNumber(C[n - 1]))));
            break;
        case FOp::Neg:
            setNumber(C[n - 1], -ToNumber(C[n - 1]));
            break;
        // Binary operators write their result over the left operand and then drop the right one.
        default: {
            TCalcItem& l = C[n - 2];
            TCalcItem& r = C[n - 1];
            double v = 0;
            switch (in.op) {
            // Adds when both sides convert to numbers and joins them as text otherwise: "2" and
            // "3" give 5, "2" and "x" give "2x". Cat below joins in either case.
            case FOp::Add: {
                double a = 0, b = 0;
                const QString* lt = nullptr;
                const QString* rt = nullptr;
                QString lh, rh;
                const bool okA = Resolve(l, a, lt, lh);
                const bool okB = Resolve(r, b, rt, rh);
                if (okA && okB) {
                    setNumber(l, Checked(a + b));
                } else {
                    const QString ls = lt ? *lt : FormulaText::fromNumber(a);
                    const QString rs = rt ? *rt : FormulaText::fromNumber(b);
                    ChargeText(ls.size() + rs.size());
                    setText(l, ls + rs);
                }
                C.pop_back();
                // Goes straight to the next instruction; leaving the switch normally would
                // overwrite the text with the number in v.
                continue;
            }
            case FOp::Cat: {
                QString lt = ToText(l);
                const QString rt = ToText(r);
                ChargeText(lt.size() + rt.size());
                lt += rt;
                setText(l, std::move(lt));
                C.pop_back();
                continue;
            }
            case FOp::Eq: v = Compare(l, r) == 0; break;
            case FOp::Ne: v = Compare(l, r) != 0; break;
            case FOp::Lt: v = Compare(l, r) < 0; break;
            case FOp::Gt: v = Compare(l, r) > 0; break;
            case FOp::Le: v = Compare(l, r) <= 0; break;
            case FOp::Ge: v = Compare(l, r) >= 0; break;
            case FOp::Like: {
                const QString text = ToText(l);
                const QString mask = ToText(r);
                // A mask with a star is charged by the product of the lengths: 999 characters
                // against a mask of 9 cost 1000 * 10 / 16 = 625 steps. The product is formed in
                // double and capped so that it fits qsizetype.
                if (mask.contains(u'*'))
                    ChargeWork(qsizetype(std::min(double(text.size() + 1) * double(mask.size() + 1), 1e15)));
                else
                    ChargeWork(text.size() + mask.size());
                v = MatchesMask(text, mask);
                break;
            }
            default: {
                // Both operands are converted before the operator is chosen, so And and Or do not
                // short-circuit: a right side that is not a number raises an error even if the
                // left side settles the result.
                const double a = ToNumber(l);
                const double b = ToNumber(r);
                switch (in.op) {
                case FOp::Mul: v = Checked(a * b); break;
                case FOp::Sub: v = Checked(a - b); break;
                case FOp::Div:
                    if (b == 0) {
                        if (a == 0)
                            InvalidOp();
                        throw FormulaMathError(QStringLiteral("Деление на ноль"));
                    }
                    v = Checked(a / b);
                    break;
                case FOp::Pow:
                    // Tested beforehand because std::pow would return an infinity here.
                    if (a == 0 && b < 0)
                        throw FormulaMathError(QStringLiteral("Деление на ноль"));
                    v = Checked(std::pow(a, b));
                    break;
                case FOp::IDiv:
                case FOp::Mod: {
                    const int64_t x = Whole(a), y = Whole(b);
                    if (y == 0)
                        throw FormulaMathError(QStringLiteral("Деление на ноль в целых числах"));
                    // This quotient does not fit into 64 bits, and C++ leaves both / and %
                    // undefined for it. The remainder is mathematically 0. Other cases truncate
                    // toward zero: -7 and 2 give -3, remainder -1.
                    if (x == INT64_MIN && y == -1) {
                        if (in.op == FOp::IDiv)
                            throw FormulaMathError(QStringLiteral("Переполнение целого числа"));
                        v = 0;
                    } else {
                        v = double(in.op == FOp::IDiv ? x / y : x % y);
                    }
                    break;
                }
                case FOp::And: v = (a != 0) && (b != 0); break;
                case FOp::Or: v = (a != 0) || (b != 0); break;
                case FOp::Xor: v = (a != 0) != (b != 0); break;
                case FOp::BAnd: v = double(Whole(a) & Whole(b)); break;
                case FOp::BOr: v = double(Whole(a) | Whole(b)); break;
                case FOp::BXor: v = double(Whole(a) ^ Whole(b)); break;
                // The unsigned cast fills with zero bits, so -1 shifted right by 60 gives 15. The
                // count is taken modulo 64, because a shift by 64 or more is undefined: 65 shifts
                // by 1.
                case FOp::Shr: v = double(int64_t(uint64_t(Whole(a)) >> (Whole(b) & 63))); break;
                case FOp::Shl: v = double(int64_t(uint64_t(Whole(a)) << (Whole(b) & 63))); break;
                default: throw FormulaException(QStringLiteral("Wrong bytecode!"));
                }
            }
            }
            setNumber(l, v);
            C.pop_back();
        }
        }
    }
}

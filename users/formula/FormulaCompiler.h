#pragma once

#include "users/formula/FormulaCode.h"
#include "users/formula/FormulaLexer.h"

#include <QStringList>
#include <vector>

class TArtFormula;

// Compiles one formula in a single pass: operands and operators of fixed precedence (left
// association), function calls and the control forms, emitted as postfix instructions.
class TFormulaCompiler
{
public:
    TFormulaCompiler(TArtFormula& owner, const QString& text, const QStringList& params);
    // Throws FCompileError.
    FProgram compile();

private:
    void advance() { m_tok = m_lex.next(); }
    bool isOp(const char16_t* op) const;
    int binaryLevel() const;
    void expression();
    void level(int lvl);
    void operand();
    void primary();
    void call(int index);
    void control(QString word);
    void variable();
    void expectOpen();
    void expectComma();
    void expectClose();
    int put(FOp op, int a = 0, int b = 0);
    void putNum(double v);
    void putStr(const QString& s);
    int here() const { return int(m_code.size()); }
    [[noreturn]] void fail(int code, QString detail = {}) const;
    int paramIndex(const QString& name) const;

    TArtFormula& m_owner;
    TFormulaLexer m_lex;
    const QStringList& m_params;
    std::vector<bool> m_used;
    FToken m_tok;
    FProgram m_code;
    int m_depth = 0;
};

#pragma once

#include <QString>
#include <vector>

// One value of the evaluator.
enum TFormulaDataType { fdtnumber = 0, fdtstring = 1, fdtgetvar = 2 };

struct TCalcItem
{
    double data = 0;  // the number; for an outside variable the index of the instruction naming it
    QString str;      // the text
    TFormulaDataType typ = fdtnumber;

    static TCalcItem number(double v) { TCalcItem i; i.data = v; return i; }
    static TCalcItem text(QString s) { TCalcItem i; i.str = std::move(s); i.typ = fdtstring; return i; }
};

// The compiled form: postfix instructions for a stack machine.
enum class FOp : unsigned char {
    PushNum,    // num
    PushStr,    // str
    PushVar,    // str: an outside variable, asked from the host when used
    PushParam,  // a: index of the parameter
    Call,       // a: built-in function, b: argument count
    JumpIfZero, // a: target; pops the top
    Jump,       // a: target
    Drop,
    End,
    Not, BNot, Neg,
    Mul, Div, IDiv, Mod, Pow,
    Add, Sub, Cat,
    And, Or, Xor,
    BAnd, BOr, BXor, Shr, Shl,
    Eq, Ne, Lt, Gt, Le, Ge, Like,
};

struct FInstr
{
    FOp op;
    int a = 0;
    int b = 0;
    double num = 0;
    QString str;
};

using FProgram = std::vector<FInstr>;

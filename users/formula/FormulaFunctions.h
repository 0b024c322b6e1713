#pragma once

#include "users/formula/FormulaCode.h"

#include <QStringView>

class TArtFormula;

// A built-in routine: `args` holds the call's arguments in call order (the last is the top of
// the value stack); the routine writes its result to `result`.
using FormulaFunc = void (*)(TArtFormula& f, TCalcItem* args, int count, TCalcItem& result);

struct FTableItem
{
    const char* name;
    int paramcount;  // -1: any number
    FormulaFunc fun;
};

namespace FormulaFunctions {

// The 76 built-in functions; the index is the function's code.
enum Index { SET = 0, VAL = 1, DEFINE = 2, BLOCK = 3, DEFINES = 4, INC = 5, DEC = 6 };

int count();
const FTableItem& item(int index);
// -1 when the name is no built-in function (names compare without regard to case).
int find(QStringView name);

} // namespace FormulaFunctions

#pragma once

#include "core/answers/HybridArray.h"

#include <QString>

// The last line before a request goes out: the parameters a command takes as an amount, a percent or a count
// hold a number in the wire form, or nothing is sent. A screen reads what was typed through its amount field;
// this catches one that still goes around it, so that "сто" or "1 500,50" never reaches the server as a sum.
// The parameters are listed once, in RequestNumbers.cpp: by command and name, or by name alone where the name
// carries a number in every command.
namespace RequestNumbers {

// True when every listed parameter of `cmd` in `bag` holds a wire number (IsWireNumber of core/text), or is
// empty where the command takes none; false with `refusal` naming the first field that does not, by its caption when the list gives one.
// A value held as bytes (a file) is never a listed number and is not looked at.
bool Check(const QString& cmd, const IHybridArrayPtr& bag, QString& refusal);

}   // namespace RequestNumbers

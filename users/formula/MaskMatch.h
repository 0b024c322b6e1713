#pragma once

#include "users/formula/FormulaException.h"

#include <QString>
#include <bitset>
#include <vector>

// The wildcard masks of the LIKE operator: "*" any run of characters, "?" one character,
// "[a-z]" / "[!a-z]" one character of / outside a set (ranges by 1251 byte order).
// Characters compare exactly and the mask covers the whole text.
enum class TMaskStateKind { msLiteral, msAny, msSet };

struct TMaskState
{
    bool SkipTo = false;
    TMaskStateKind State = TMaskStateKind::msLiteral;
    QChar Literal;        // msLiteral; code 0 is the end of the text
    bool Negate = false;  // msSet
    std::bitset<256> CharSet;
};

class TMask
{
public:
    static constexpr int MaxSkips = 30;

    // Throws EMaskException for an invalid mask.
    explicit TMask(const QString& mask);
    bool Matches(const QString& text) const;

private:
    std::vector<TMaskState> FMask;
};

bool MatchesMask(const QString& text, const QString& mask);

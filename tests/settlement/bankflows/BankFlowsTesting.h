#pragma once

// What the bank-flow tests share beyond the cash-desk session: answers from this folder's variants.

#include "tests/settlement/cashdesk/CashTesting.h"

namespace bankflowtest {

using namespace cashtest;

// Serves the shipped demo answer of `cmd` again (after a variant).
inline void Demo(Session& s, const QString& cmd, const QString& folder = QStringLiteral("settlement"))
{
    s.demo.f.server->onCommandFixture(cmd, QStringLiteral("standin/") + folder + u'/' + cmd + QStringLiteral(".xml"));
}

} // namespace bankflowtest

#pragma once

// What the transfer and bank-dictionary tests share: a session whose workers may open their own channels,
// the recording message service, the user's own accounts and readers of what was sent.

#include "core/dictionaries/LoadDB.h"
#include "core/text/TextUtils.h"
#include "shell/Openers.h"
#include "tests/support/SessionKit.h"

#include <QComboBox>
#include <QStringList>
#include <QTest>

namespace trftest {

using standin::RecordedRequest;

using testsupport::OwnParams;

// The user's own accounts as "getlist_zenk" lists them.
inline standin::Answer OwnAccounts()
{
    standin::AnswerTable t;
    t.name = QStringLiteral("zenk");
    for (const char* c : {"zenk", "curr", "summ", "name"})
        t.columns.append({QLatin1String(c), QLatin1String(c)});
    t.rows = {{"40817810000000000001", "810", "15000.00", "Основной"},
              {"40817840000000000002", "840", "320.50", "Долларовый"},
              {"42301978000000000003", "978", "1000.00", "Вклад"}};
    standin::Answer a;
    a.tables.append(t);
    return a;
}

struct Session : testsupport::SessionKit
{
    // Without ownAccounts the server's own answers (the demo set, say) list the accounts.
    explicit Session(bool ownAccounts = true)
    {
        InitGSxBigInt();
        if (ownAccounts)
            f.server->onCommand(QStringLiteral("getlist_zenk"), [](const RecordedRequest&) { return OwnAccounts(); });
        LogInWithKeyFile();
        RecordMessages();
    }
    ~Session()
    {
        // Background account lists of dialogs already gone still deliver to nothing; let them end first.
        (void)QTest::qWaitFor([] { return TThreadListZenk::Running() == 0; }, 10000);
        Openers().Clear();
    }

    void Fixture(const QString& folder, const QString& cmd)
    {
        f.server->onCommandFixture(cmd, QStringLiteral("standin/") + folder + u'/' + cmd + QStringLiteral(".xml"));
    }
};

// Waits for the background account list of a combo.
inline bool WaitAccounts(QComboBox& combo, int count)
{
    return QTest::qWaitFor([&] { return combo.count() == count && !combo.isEditable(); }, 10000);
}

// Waits for a background account list of any length.
inline bool WaitAnyAccounts(QComboBox& combo)
{
    return QTest::qWaitFor([&] { return combo.count() > 0 && !combo.isEditable(); }, 10000);
}

using testsupport::Shot;

} // namespace trftest

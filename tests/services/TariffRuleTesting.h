/*
 * Sets up what a tariff rule editor test needs and reads back what the editor did. TRuleFixture
 * logs in, prepares the server's answers, then loads the reference tables straight from fixture
 * files through ReadFixture, so those loads add nothing to the server's recorded requests. After
 * the code under test has run, Requests gives what was sent and Boxes what was shown. One fixture
 * should live at a time, since the message service it installs is shared.
 */
#pragma once

// What the tariff rule editor's tests share: a logged-in service object against the stand-in with the plan store,
// the keyword dictionary, the gateways and the commands, points and currencies the plan editor would hand in.

#include "core/answers/AnswerParser.h"
#include "core/answers/GridTableCopy.h"
#include "platform/MemTable.h"
#include "platform/ui/RecordingMessageService.h"
#include "tests/standin/StandinServer.h"
#include "tests/standin/TariffPlanStore.h"
#include "tests/support/ServiceFixture.h"

#include <QFile>
#include <QStringList>

#include <memory>

namespace tarifftest {

// A file that cannot be opened leaves the result null and reports nothing, and the parser's error
// text is dropped, so callers test the pointer before using it.
inline IResultCMDPtr ReadFixture(const QString& cmd, const QString& relativePath)
{
    QFile file(standin::Server::fixturesFolder() + QLatin1Char('/') + relativePath);
    IResultCMDPtr res;
    QString err;
    if (file.open(QIODevice::ReadOnly))
        ParseXML(cmd, nullptr, QString(), file.readAll(), res, err);
    return res;
}

// Without an answer or a first table the target is left untouched, so a missing fixture shows up
// later as an empty table.
inline void FirstTable(const IResultCMDPtr& res, TMemTable& table)
{
    IDataSetPtr t;
    QString err;
    if (res && res->GetTableByIndex(0, t, err))
        CopyTo(t, table, nullptr, true, err);
}

struct TRuleFixture
{
    TRuleFixture()
    {
        f.LogIn();
        store = standin::installTariffPlans(*f.server);
        // The same currency file is served here and read into currencies below, so an editor that
        // asks the server and one that is handed the list see the same data.
        f.server->onCommandFixture(QStringLiteral("getlist_curr"), QStringLiteral("standin/dictionaries/getlist_curr.xml"));
        IResultCMDPtr keywords =
            ReadFixture(QStringLiteral("getlist_keywords"), QStringLiteral("standin/dictionaries/getlist_keywords.xml"));
        QString err;
        if (keywords) {
            keywords->GetTableByName(QStringLiteral("keywords_group"), f.api->Keywords, err);
            keywords->GetTableByName(QStringLiteral("keywords_values"), f.api->KeywordsVal, err);
        }
        if (IResultCMDPtr hows = ReadFixture(QStringLiteral("getlist_how"), QStringLiteral("standin/services/getlist_how.xml")))
            hows->GetTableByIndex(0, f.api->TableHows, err);
        FirstTable(ReadFixture(QStringLiteral("getlist_cmd"), QStringLiteral("standin/operations/getlist_cmd.xml")), commands);
        FirstTable(ReadFixture(QStringLiteral("getlist_point"), QStringLiteral("standin/dictionaries/getlist_point.xml")),
                   points);
        currencies = ReadFixture(QStringLiteral("getlist_curr"), QStringLiteral("standin/dictionaries/getlist_curr.xml"));
        // The recorder is installed last, so Boxes does not include anything shown during login or
        // loading.
        messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
    }
    // This runs before the members are destroyed, so the service is reset while messages still
    // exists.
    ~TRuleFixture() { ui::setMessageService(nullptr); }

    // The requests of one command, oldest first.
    QList<standin::RecordedRequest> Requests(const QString& cmd) const
    {
        QList<standin::RecordedRequest> out;
        for (const standin::RecordedRequest& r : f.server->requests())
            if (r.cmd() == cmd)
                out.append(r);
        return out;
    }

    // The kinds and texts of the boxes shown, as "E:text" / "I:text".
    QStringList Boxes() const
    {
        QStringList out;
        // Any kind other than Error and Information gets the prefix "W:".
        for (const auto& s : messages->shown)
            out.append(QLatin1String(s.kind == ui::MessageKind::Error ? "E:" : s.kind == ui::MessageKind::Information ? "I:" : "W:")
                       + s.text);
        return out;
    }

    // Declared first and therefore destroyed last: the store, the tables and the answers are
    // released while the server and the service object still exist.
    testsupport::ServiceFixture f;
    standin::TariffPlanStorePtr store;
    TMemTable commands, points;
    IResultCMDPtr currencies;
    std::shared_ptr<ui::RecordingMessageService> messages;
};

} // namespace tarifftest

#pragma once

// What the tests of the free transactions, the cancellation and the returns share: a session against the
// stand-in with the keyword dictionary of the login, and small answer builders.

#include "core/answers/AnswerParser.h"
#include "tests/operations/ActionTestKit.h"

#include <QFile>

namespace freetest {

inline QByteArray ReadFixture(const QString& relative)
{
    QFile f(QDir(standin::Server::fixturesFolder()).filePath(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline standin::AnswerTable Table(const QString& name, const QStringList& columns, const QList<QStringList>& rows)
{
    standin::AnswerTable t;
    t.name = name;
    for (const QString& c : columns)
        t.columns.append({c, c});
    t.rows = rows;
    return t;
}

// A logged-in session whose keyword dictionary is the demo one, as the login leaves it.
struct Env : actiontest::Session
{
    Env()
    {
        IResultCMDPtr res;
        QString err;
        ParseXML(QStringLiteral("getlist_keywords"), nullptr, QString(),
                 ReadFixture(QStringLiteral("standin/dictionaries/getlist_keywords.xml")), res, err);
        if (res) {
            res->GetTableByName(QStringLiteral("keywords_group"), f.api->Keywords, err);
            res->GetTableByName(QStringLiteral("keywords_values"), f.api->KeywordsVal, err);
        }
        f.server->onCommandFixture(QStringLiteral("getlist_curr"), QStringLiteral("standin/dictionaries/getlist_curr.xml"));
    }
    void FixtureFrom(const QString& cmd, const QString& folder)
    {
        f.server->onCommandFixture(cmd, QStringLiteral("standin/") + folder + u'/' + cmd + QStringLiteral(".xml"));
    }
    QString Param(const QString& cmd, const QString& name, int index = -1) const
    {
        const auto sent = Sent(cmd);
        if (sent.isEmpty())
            return QStringLiteral("<not sent>");
        return sent.at(index < 0 ? sent.size() - 1 : index).param(name);
    }
};

} // namespace freetest

#pragma once

// The demo's keyword dictionary, as the login leaves it in the service object.
#include "core/answers/HybridArray.h"
#include "tests/standin/StandinServer.h"
#include "tests/support/ServiceFixture.h"

#include <QFile>

namespace testsupport {

inline bool LoadKeywords(ServiceFixture& f, QString& err)
{
    QFile file(standin::Server::fixturesFolder() + QStringLiteral("/standin/dictionaries/getlist_keywords.xml"));
    if (!file.open(QIODevice::ReadOnly)) {
        err = file.errorString();
        return false;
    }
    IResultCMDPtr res;
    // The chain stops at the first failing step, so false can leave Keywords filled and
    // KeywordsVal as it was.
    return f.api->CMD()->ParseXML(QStringLiteral("getlist_keywords"), CreateHybridArray(), QString(), file.readAll(),
                                  res, err)
           && res->GetTableByName(QStringLiteral("keywords_group"), f.api->Keywords, err)
           && res->GetTableByName(QStringLiteral("keywords_values"), f.api->KeywordsVal, err);
}

} // namespace testsupport

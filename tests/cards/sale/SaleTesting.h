#pragma once

// What the card-sale tests share beyond the card tests' kit: the stand-in answering the sale folder's commands
// and the neighbouring answers these dialogs read (accounts, card types, the user's cards).

#include "tests/cards/CardsTesting.h"

#include "core/service/PrintDataSources.h"
#include "core/service/dmApi.h"
#include "platform/report/Report.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace saletest {

using namespace cardstest;

// The card folder, and the accounts, card types and own cards from their folders.
inline void ServeSale(standin::Server& server, const QList<QPair<QString, QString>>& overrides = {})
{
    Serve(server, overrides);
    server.onCommandFixture(QStringLiteral("getlist_zenk"), QStringLiteral("standin/users/getlist_zenk.xml"));
    server.onCommandFixture(QStringLiteral("getlist_mcard"), QStringLiteral("standin/accounts/getlist_mcard.xml"));
    for (const auto& [cmd, file] : overrides)
        server.onCommandFixture(cmd, kFolder + file);
}

// The account list the dialogs load in the background has arrived.
inline bool WaitAccounts(QComboBox& combo)
{
    return QTest::qWaitFor([&] { return combo.count() > 1 && !combo.isEditable(); }, 10000);
}

// "name=value" of the request's own fields.
inline QStringList Fields(const standin::RecordedRequest& r, const QStringList& names)
{
    QStringList out;
    for (const QString& n : names)
        out << n + u'=' + r.param(n);
    return out;
}

// The program's report templates in the report folder, and every shown form kept as the text of its HTML export.
struct Prints
{
    Prints()
    {
        const QDir templates(QStringLiteral(BREVANTO_SOURCE_DIR "/resources/Template/Reports"));
        for (const QString& name : templates.entryList(QDir::Files)) {
            QFile::remove(dmApi->PathReport + name);
            QFile::copy(templates.filePath(name), dmApi->PathReport + name);
        }
        dmApi->Print->ShowReport = [this](TReport& report, QString& err) {
            const QString path = out.filePath(QStringLiteral("form%1.html").arg(shown.size()));
            if (!report.ExportToHtml(path, err))
                return false;
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            shown << QString::fromUtf8(f.readAll());
            return true;
        };
    }
    QTemporaryDir out;
    QStringList shown;
};

} // namespace saletest

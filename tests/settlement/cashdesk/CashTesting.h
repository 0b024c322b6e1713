#pragma once

// What the cash-desk tests share: the demo set on the stand-in with the key-file login and the recording
// message service, the report templates put into the data folder, and readers of what was sent.

#include "core/dictionaries/LocalData.h"
#include "core/service/dmApi.h"
#include "shell/export/ReportTemplate.h"
#include "tests/operations/ActionTestKit.h"
#include "tests/settlement/cashdesk/CashReportKit.h"
#include "tests/support/DemoSession.h"
#include "tests/support/StandinRequests.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QWidget>

#include <stdexcept>

namespace cashtest {

using standin::RecordedRequest;

struct Session
{
    Session()
    {
        if (!demo.error.isEmpty())
            throw std::runtime_error(demo.error.toStdString());
        QString why;
        if (!demo.LogIn(why))
            throw std::runtime_error(why.toStdString());
        // The short currency list is cached at login.
        if (!TLocalData::UpdateCurrMini(why))
            throw std::runtime_error(why.toStdString());
    }

    QList<RecordedRequest> Sent(const QString& cmd) const { return testsupport::RequestsOf(*demo.f.server, cmd); }
    QStringList Boxes() const { return testsupport::Boxes(*demo.messages); }
    void ClearBoxes() { demo.messages->shown.clear(); }
    void Answer(const QString& cmd, const QString& variant)
    {
        demo.f.server->onCommandFixture(cmd, QStringLiteral("standin/settlement/variants/") + variant + QStringLiteral(".xml"));
    }
    // The template `name` of the data folder: the shipped one, or `book` when given.
    static void Template(const QString& name, const TBiffWorkbook* book = nullptr)
    {
        const QString path = ReportTemplatePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile::remove(path);
        QString err;
        if (book)
            book->SaveAs(path, err);
        else
            QFile::copy(reportkit::SourcePath(QStringLiteral("resources/Template/report/") + name + QStringLiteral("_ru.xls")),
                        path);
    }

    testsupport::DemoSession demo;
};

using actiontest::OwnParams;
using actiontest::Shot;

inline QString Param(const RecordedRequest& request, const QString& name)
{
    for (const auto& [n, value] : request.params)
        if (n == name)
            return value;
    return QStringLiteral("<absent>");
}

} // namespace cashtest

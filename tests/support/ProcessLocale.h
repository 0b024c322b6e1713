#pragma once

// A test function run again in a program of its own under a process locale set as a user's machine sets it (LC_ALL
// and LANG in its environment), so that Qt and the C library take the locale up as the program starts.

#include <QCoreApplication>
#include <QLatin1String>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTest>

#include "tests/testmain/QtTestRegistry.h"

namespace testsupport {

inline const char* ChildLocaleVariable() { return "BREVANTO_TEST_PROCESS_LOCALE"; }

// The machine locales the number and date tests run under.
inline QStringList MachineLocales()
{
    return {QStringLiteral("C"), QStringLiteral("en_US.UTF-8"), QStringLiteral("de_DE.UTF-8"),
            QStringLiteral("ru_RU.UTF-8")};
}

// The rows of a test run once under each machine locale, in a column "locale".
inline void AddMachineLocaleRows()
{
    QTest::addColumn<QString>("locale");
    for (const QString& locale : MachineLocales())
        QTest::newRow(qPrintable(locale)) << locale;
}

// The name QLocale::system() gives under a machine locale: "C", or its language and country ("de_DE").
inline QString SystemLocaleName(const QString& machineLocale)
{
    return machineLocale == QLatin1String("C") ? QStringLiteral("C") : machineLocale.left(5);
}

// The locale this program was started under by RunUnderProcessLocale; empty in the parent run.
inline QString ChildLocale() { return qEnvironmentVariable(ChildLocaleVariable()); }

// Runs the test function `function` of this program under `locale`; true when it passed. `out` is its output.
inline bool RunUnderProcessLocale(const char* className, const char* function, const QString& locale, QString& out)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), locale);
    env.insert(QStringLiteral("LANG"), locale);
    env.insert(QLatin1String(ChildLocaleVariable()), locale);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {testmain::CurrentQtTest(), QLatin1String(function)});
    const bool finished = child.waitForFinished(180000);
    out = QString::fromUtf8(child.readAll());
    return finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
           && out.contains(QRegularExpression(
               QStringLiteral("^PASS   : (\\w+::)*%1::%2\\(\\)$")
                   .arg(QLatin1String(className), QLatin1String(function)),
               QRegularExpression::MultilineOption));
}

} // namespace testsupport

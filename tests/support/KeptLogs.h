#pragma once

// Every test's log is read once the whole run is over (tests/logsweep): a fixture that ends hands its log folder's
// files to the folder BREVANTO_TEST_LOGS names (ctest sets it for every test), each under the program, the test
// and the process it came from. Without the variable (a test run by hand, a benchmark) nothing is kept.

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>

#include <atomic>

namespace testsupport {

// The test's name as ctest gave it, else the program's.
inline QString RunningTestName()
{
    const QString name = qEnvironmentVariable("BREVANTO_TEST_NAME");
    return name.isEmpty() ? QFileInfo(QCoreApplication::applicationFilePath()).fileName() : name;
}

inline void KeepLogsForSweep(const QString& logFolder)
{
    const QString target = qEnvironmentVariable("BREVANTO_TEST_LOGS");
    if (target.isEmpty() || logFolder.isEmpty() || !QFileInfo(logFolder).isDir())
        return;
    static std::atomic<int> kept{0};
    QDir().mkpath(target);
    QString test = RunningTestName();
    test.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    QDirIterator it(logFolder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString name = test + u'~' + QString::number(QCoreApplication::applicationPid()) + u'~'
                             + QString::number(kept++) + u'~' + QFileInfo(file).fileName();
        QFile::copy(file, QDir(target).filePath(name.left(200)));
    }
}

} // namespace testsupport

/*
 * Runs outside programs through QProcess, either to their end with output and exit code collected,
 * or detached. Callers share one runner through processes(), made under a mutex at first use
 * unless setProcessRunner installed another. run() blocks its thread until the program ends or its
 * time is up.
 */
#include "platform/ui/ProcessRunner.h"

#include "platform/ErrorTexts.h"

#include <QMutex>
#include <QProcess>

namespace ui {
namespace {

class QtProcessRunner final : public IProcessRunner
{
public:
    ProcessResult run(const QString& program, const QStringList& arguments, const QString& workingFolder,
                      int timeoutMs) override
    {
        ProcessResult r;
        QProcess p;
        if (!workingFolder.isEmpty())
            p.setWorkingDirectory(workingFolder);
        p.start(program, arguments);
        if (!p.waitForStarted()) {
            r.errorText = ProcessErrorText(p);
            return r;
        }
        r.started = true;
        if (!p.waitForFinished(timeoutMs < 0 ? -1 : timeoutMs)) {
            // waitForFinished also returns false on other errors; only a program still running has
            // timed out. The state must be read before kill() changes it.
            r.timedOut = p.state() != QProcess::NotRunning;
            p.kill();
            // kill() does not wait, so the program gets up to five seconds to be gone before its
            // output is read.
            p.waitForFinished(5000);
            r.errorText = r.timedOut ? QStringLiteral("Timeout") : ProcessErrorText(p);
        }
        // Whatever was written before a time-out is still returned.
        r.output = p.readAllStandardOutput();
        r.errors = p.readAllStandardError();
        // After a time-out the exit code stays -1, since the end was forced.
        if (!r.timedOut) {
            r.exitCode = p.exitCode();
            if (p.exitStatus() == QProcess::CrashExit)
                r.errorText = ProcessErrorText(p);
        }
        return r;
    }

    bool startDetached(const QString& program, const QStringList& arguments, const QString& workingFolder,
                       QString& error) override
    {
        QProcess p;
        p.setProgram(program);
        p.setArguments(arguments);
        if (!workingFolder.isEmpty())
            p.setWorkingDirectory(workingFolder);
        if (!p.startDetached()) {
            error = ProcessErrorText(p);
            return false;
        }
        error.clear();
        return true;
    }
};

QMutex g_processMutex;
IProcessRunnerPtr g_runner;

} // namespace

IProcessRunnerPtr qtProcessRunner()
{
    return std::make_shared<QtProcessRunner>();
}

IProcessRunner& processes()
{
    QMutexLocker lock(&g_processMutex);
    if (!g_runner)
        g_runner = qtProcessRunner();
    return *g_runner;
}

void setProcessRunner(IProcessRunnerPtr runner)
{
    QMutexLocker lock(&g_processMutex);
    // A null runner makes processes() create the Qt one again.
    g_runner = std::move(runner);
}

} // namespace ui

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

namespace ui {

struct ProcessResult
{
    bool started = false;
    bool timedOut = false;      // the program was ended after the time-out
    int exitCode = -1;
    QByteArray output;          // standard output
    QByteArray errors;          // standard error
    QString errorText;          // why it did not start or did not end normally
};

// Outside programs are started with an argument list, never through a shell string.
class IProcessRunner
{
public:
    virtual ~IProcessRunner() = default;
    // Runs to the end; a program still running after timeoutMs (-1: no limit) is ended.
    virtual ProcessResult run(const QString& program, const QStringList& arguments, const QString& workingFolder,
                              int timeoutMs) = 0;
    // Starts and lets it run on its own.
    virtual bool startDetached(const QString& program, const QStringList& arguments, const QString& workingFolder,
                               QString& error) = 0;
};

using IProcessRunnerPtr = std::shared_ptr<IProcessRunner>;

IProcessRunner& processes();
void setProcessRunner(IProcessRunnerPtr runner);
IProcessRunnerPtr qtProcessRunner();

} // namespace ui

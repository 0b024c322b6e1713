/*
 * Stands in for a process runner: both ways of starting append to one list in call order, and two
 * fields set beforehand decide the reported outcome.
 */
#pragma once

#include "platform/ui/ProcessRunner.h"

#include <QList>

namespace ui {

// For tests: records every program started and starts none.
class RecordingProcessRunner final : public IProcessRunner
{
public:
    struct Started
    {
        QString program;
        QStringList arguments;
        QString workingFolder;
    };

    QList<Started> started;
    bool succeed = true;             // false: every start fails with `failure`
    QString failure = QStringLiteral("программа не запускается: нет файла или прав на его запуск");

    ProcessResult run(const QString& program, const QStringList& arguments, const QString& workingFolder,
                      int) override
    {
        // Recorded before the outcome is decided, so a start that is set to fail is listed too.
        started.append({program, arguments, workingFolder});
        ProcessResult r;
        r.started = succeed;
        r.exitCode = succeed ? 0 : -1;
        if (!succeed)
            r.errorText = failure;
        return r;
    }
    bool startDetached(const QString& program, const QStringList& arguments, const QString& workingFolder,
                       QString& error) override
    {
        started.append({program, arguments, workingFolder});
        // Overwritten on success as well, so text from an earlier failure does not linger.
        error = succeed ? QString() : failure;
        return succeed;
    }
};

} // namespace ui

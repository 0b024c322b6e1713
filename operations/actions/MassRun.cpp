/*
 * Drives one action over the marked rows of a list and keeps the log, the stop button and the
 * closing of the list in step with it. Run hands the walk to the list's RunMarked, while Stop and
 * StopAndCloseList only set flags that Run examines once the walk is over. FRunning stays set
 * until the final box has been closed.
 */
#include "operations/actions/MassRun.h"

#include "core/service/MessageBoxes.h"
#include "platform/MemTable.h"
#include "shell/lists/ListScreen.h"

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>

TMassRun::TMassRun(TListScreen& list, QPlainTextEdit* log, QAbstractButton* stop, QWidget* area)
    : QObject(&list), FList(list), FLog(log), FStop(stop), FArea(area)
{
    if (FStop) {
        FStop->setEnabled(false);
        connect(FStop, &QAbstractButton::clicked, this, &TMassRun::Stop);
    }
    // The run has its own stop button where its log is; the list's general one would stop it twice over.
    connect(&FList, &TListScreen::runningChanged, this, [this](bool on) {
        if (on && FRunning)
            FList.btnStop->hide();
    });
}

void TMassRun::setRunning(bool running)
{
    FRunning = running;
    if (FStop)
        FStop->setEnabled(running);
    emit runningChanged(running);
}

void TMassRun::Stop()
{
    if (!FRunning)
        return;
    // Set before the list is told to stop, so that Run can tell a requested stop from a walk that
    // ended early for another reason.
    FBreak = true;
    FList.StopRun();
}

void TMassRun::StopAndCloseList()
{
    FCloseList = true;
    Stop();
}

void TMassRun::ChangeMarks(const std::function<void(TMemTable& table)>& change)
{
    TMemTable* table = FList.DataSet();
    if (!table->Active() || FRunning)
        return;
    const int current = table->RecNo();
    table->DisableControls();
    change(*table);
    table->EnableControls();
    if (current >= 0 && current < table->RecordCount())
        table->SetRecNo(current);
}

void TMassRun::AddLine(const QString& text)
{
    if (FLog)
        FLog->appendPlainText(text);
}

void TMassRun::AppendToLine(const QString& text)
{
    if (!FLog)
        return;
    QTextCursor cursor = FLog->textCursor();
    // The operator may have clicked elsewhere in the log, so the cursor is first moved to the end.
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    FLog->setTextCursor(cursor);
}

bool TMassRun::Run(const std::function<void(const TStep& step)>& step, const QString& stopLine,
                   const QString& finalText)
{
    if (FRunning || FList.Running() || !FList.DataSet()->Active())
        return false;
    if (FArea)
        FArea->setEnabled(true);
    if (FLog)
        FLog->clear();
    FBreak = false;
    const int count = FList.DataSet()->MarkedCount();
    int ordinal = 0;
    QPointer<TMassRun> alive(this);
    setRunning(true);
    // The ordinal grows with each step while the count stays as it was at the start: the third of
    // five rows gets ordinal 3 and count 5.
    const bool completed = FList.RunMarked([&](int row) { step({row, ++ordinal, count}); });
    // The list (and this run with it) may have been destroyed while input was let through.
    if (!alive)
        return false;
    if (!completed && FBreak)
        AddLine(stopLine);
    // Switched off before the box appears, because FRunning is still true while it is shown.
    if (FStop)
        FStop->setEnabled(false);
    ShowInfo(finalText);
    if (!alive)
        return false;
    setRunning(false);
    if (FCloseList) {
        FCloseList = false;
        // The close goes through the event loop, so it happens after Run has returned rather than
        // underneath it.
        QTimer::singleShot(0, &FList, &QWidget::close);
    }
    return completed;
}

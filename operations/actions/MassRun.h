#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAbstractButton;
class QPlainTextEdit;
class QWidget;
class TListScreen;
class TMemTable;

// A run of one action per selected (marked) row of a list, in the user-interface thread: the rows are
// walked in the order shown, pending input is let through between rows so that the stop button can be
// pressed, the stop takes effect before the next row, every row writes its line into the log memo, the run
// ends with the final information box and the row that was current is current again. While it goes the
// list refuses a reload, its pop-up, its filter and column buttons and every control locked on it.
class TMassRun : public QObject
{
    Q_OBJECT
public:
    struct TStep
    {
        int Row = -1;      // in the list's shown order of that moment
        int Ordinal = 0;   // among the selected rows, from 1
        int Count = 0;     // selected rows when the run began
    };

    // `area` (the process group) is enabled when a run starts; `stop` only while it goes.
    TMassRun(TListScreen& list, QPlainTextEdit* log, QAbstractButton* stop, QWidget* area);

    // Runs `step` for every selected row. `stopLine` goes into the log when the run was stopped, `finalText`
    // into the information box at the end either way. False when the run could not start or was stopped.
    bool Run(const std::function<void(const TStep& step)>& step, const QString& stopLine, const QString& finalText);

    // The stop button: the run ends before its next row.
    void Stop();
    // The list is closing during a run: the run stops and the list closes once it has ended.
    void StopAndCloseList();
    bool Running() const { return FRunning; }
    // The last run was stopped before its end.
    bool Stopped() const { return FBreak; }

    // A new line of the log, and text added to its last line.
    void AddLine(const QString& text);
    void AppendToLine(const QString& text);

    // Runs `change` over the list's marks with the grid's updates suspended and the current row kept;
    // nothing while a run goes or the list holds no table.
    void ChangeMarks(const std::function<void(TMemTable& table)>& change);

signals:
    void runningChanged(bool running);

private:
    void setRunning(bool running);

    TListScreen& FList;
    QPointer<QPlainTextEdit> FLog;
    QPointer<QAbstractButton> FStop;
    QPointer<QWidget> FArea;
    bool FRunning = false;
    bool FBreak = false;
    bool FCloseList = false;
};

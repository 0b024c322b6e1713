#pragma once

#include "access/support/ThreadMessageOperation.h"
#include "shell/Openers.h"

#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;

// One news band of the notifications panel: a caption that expands to the notification's text.
class TNewsBand : public QWidget
{
    Q_OBJECT
public:
    TNewsBand(int number, const QString& caption, bool unread, const QString& text, QWidget* parent = nullptr);

    int Number() const { return FNumber; }
    bool Expanded() const;
    void SetExpanded(bool expanded);

    QToolButton* btnCaption = nullptr;
    QLabel* lblText = nullptr;

signals:
    // The band was opened the first time.
    void expandedFirst(int number);

private:
    int FNumber;
    bool FSeen = false;
};

// The notifications worker: fetches the logged-in user's notifications on its own channel, counts the unread
// ones into the three indicators and rebuilds the news bands; everything it meets goes to "Informator.log".
class TThreadInformer : public TThreadMessageOperation
{
    Q_OBJECT
public:
    explicit TThreadInformer(const TInformerParams& params);

    // The command number the user key must grant.
    static constexpr int kRight = 89021;

protected:
    bool GetData() override;
    void SetData() override;
    void Failed() override;

private:
    // Whether the panel still waits for this worker: a cancelled or superseded request touches nothing.
    bool Wanted() const { return !FParams.Wanted || FParams.Wanted(); }
    void Count();
    void DoShowNews();
    void End();

    TInformerParams FParams;
    IDataSetPtr FTable;
    int FMessages = 0, FNews = 0, FMoney = 0;
};

// Starts a worker (lower priority, frees itself); what the main window's notifications run.
void StartThreadInformer(const TInformerParams& params);

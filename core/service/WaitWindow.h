#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class ICMD;
class QLabel;

// The small borderless window that covers a running request.
class TfmWaitMini : public QWidget
{
    Q_OBJECT
public:
    explicit TfmWaitMini(QWidget* owner = nullptr);

    // The background "wait_<lang>.png" of the language folder. When it is missing it is copied there from
    // the seed folder's "LANG" (never overwriting) for the next start, and the built-in look stays this
    // time. False, with the reason, when that copy fails.
    bool LoadBackground(const QString& pathLang, const QString& lang, const QString& templateLangFolder,
                        QString& error);

    // Shows the window with `text` as its status; the state line is cleared.
    void FormWaitMiniStart(const QString& text, int max = 0);
    void FormWaitMiniUpdateTitle(const QString& text, const QString& detail = QString());
    // The request's connection state in the small line under the status, which keeps saying what
    // is waited for.
    void FormWaitMiniUpdateState(const QString& state);
    void FormWaitMiniUpdateProgress(qint64 position);
    void FormWaitMiniUpdateProgress(const QString& text);
    void FormWaitMiniHide();

    // The same for an update that the event loop delivers (a worker's progress): the window is painted by the
    // loop that delivered it. `anew` shows it as FormWaitMiniStart does.
    void ShowStatus(const QString& text, bool anew);
    void ShowState(const QString& state);

    QString StatusText() const;
    QString StateText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void start(const QString& text);
    // Paints at once and lets the window system show it, for the work on this thread that follows.
    void refresh();

    QPixmap m_background;
    QLabel* lblStatus = nullptr;
    QLabel* lblState = nullptr;
    QWidget* JvGIFAnimator1 = nullptr;
};

// The channel's progress events go to the service object's wait window (nothing without a service object).
void AttachWaitProgress(const std::shared_ptr<ICMD>& Channel);

// The service object's wait window with `text` for the life of the scope (nothing without a service object):
// for local work that takes a moment, such as setting up an editor.
class TWaitMiniScope
{
public:
    explicit TWaitMiniScope(const QString& text);
    ~TWaitMiniScope();
    TWaitMiniScope(const TWaitMiniScope&) = delete;
    TWaitMiniScope& operator=(const TWaitMiniScope&) = delete;

private:
    QPointer<TfmWaitMini> FWait;
};

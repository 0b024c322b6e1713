/*
 * Paints the wait window and gives it two ways to be updated. The calls that start or update it
 * for a caller about to hold the thread end in refresh(), which paints at once and turns the event
 * loop; ShowStatus and ShowState only schedule a paint, for updates the loop itself delivers. Both
 * ways write the same two labels. TWaitMiniScope keeps the window up for the life of a scope, and
 * AttachWaitProgress hands a channel's events to the service object, which works out what the
 * window shows.
 */
#include "core/service/WaitWindow.h"

#include "core/local/PrivateFiles.h"
#include "core/service/dmApi.h"
#include "platform/ErrorTexts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>

namespace {

// The turning wheel at the left of the window.
class Spinner : public QWidget
{
public:
    explicit Spinner(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(80, 80);
        auto* timer = new QTimer(this);
        // The wheel turns only while the event loop runs: each tick moves the step on by one of 12
        // and schedules a paint.
        connect(timer, &QTimer::timeout, this, [this] {
            m_step = (m_step + 1) % 12;
            update();
        });
        timer->start(80);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(width() / 2.0, height() / 2.0);
        for (int i = 0; i < 12; ++i) {
            QColor c = palette().color(QPalette::Highlight);
            // The spokes fade from 1.0 down to 0.15 behind the brightest one. At step 0 spoke 11
            // has alpha 1.0 and spoke 0 has 0.15; at step 1 spoke 0 gets (0 - 1 + 12) % 12 = 11,
            // so 1.0. Adding 12 keeps the remainder from going negative.
            c.setAlphaF(0.15 + 0.85 * ((i - m_step + 12) % 12) / 11.0);
            p.setPen(QPen(c, 6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(0, -18), QPointF(0, -30));
            p.rotate(30);
        }
    }

private:
    int m_step = 0;
};

} // namespace

TfmWaitMini::TfmWaitMini(QWidget* owner)
    : QWidget(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("fmWaitMini"));
    setFixedSize(479, 137);
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 10, 20, 10);
    JvGIFAnimator1 = new Spinner(this);
    JvGIFAnimator1->setObjectName(QStringLiteral("JvGIFAnimator1"));
    lblStatus = new QLabel(QStringLiteral("Подготовка запроса"), this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setAlignment(Qt::AlignCenter);
    lblStatus->setWordWrap(true);
    lblState = new QLabel(this);
    lblState->setObjectName(QStringLiteral("lblState"));
    lblState->setAlignment(Qt::AlignCenter);
    QFont small = lblState->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    lblState->setFont(small);
    auto* texts = new QVBoxLayout;
    texts->addStretch(1);
    texts->addWidget(lblStatus);
    texts->addWidget(lblState);
    texts->addStretch(1);
    layout->addWidget(JvGIFAnimator1);
    layout->addLayout(texts, 1);
}

bool TfmWaitMini::LoadBackground(const QString& pathLang, const QString& lang, const QString& templateLangFolder,
                                 QString& error)
{
    error.clear();
    const QString name = QStringLiteral("wait_") + lang + QStringLiteral(".png");
    const QString target = QDir(pathLang).filePath(name);
    if (QFile::exists(target)) {
        m_background.load(target);
        update();
        return true;
    }
    const QString seed = QDir(templateLangFolder).filePath(name);
    if (!QFile::exists(seed))
        return true;
    QFile source(seed);
    // QFile::copy refuses an existing target, so a picture that appeared there since the check
    // above is kept.
    if (!source.copy(target)) {
        error = QStringLiteral("Ошибка: %1\rНе удалось загрузить файл: %2").arg(FileErrorText(source), target);
        return false;
    }
    KeepDataFilePrivate(target);
    return true;
}

void TfmWaitMini::paintEvent(QPaintEvent* event)
{
    if (m_background.isNull()) {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window));
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    } else {
        // The picture is scaled to the whole window, whatever its own size.
        QPainter(this).drawPixmap(rect(), m_background);
    }
    QWidget::paintEvent(event);
}

void TfmWaitMini::refresh()
{
    repaint();
    // The window appears before the caller's own work holds the thread. Never inside itself: an update
    // delivered by this turn of the loop must not run another turn, and so on without an end.
    static bool turning = false;
    if (turning)
        return;
    turning = true;
    // Clicks and keys stay queued for a later turn of the loop, so the caller's work is not
    // re-entered by the user from here.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    turning = false;
}

void TfmWaitMini::start(const QString& text)
{
    // Centres the window on its owner: rect().center() is (239, 68) here, so an owner centred at
    // (960, 540) puts the top left corner at (721, 472).
    if (QWidget* owner = parentWidget())
        move(owner->geometry().center() - rect().center());
    lblStatus->setText(text);
    lblState->clear();
    show();
    raise();
}

void TfmWaitMini::FormWaitMiniStart(const QString& text, int)
{
    start(text);
    refresh();
}

void TfmWaitMini::ShowStatus(const QString& text, bool anew)
{
    // A window already up only changes its status text: the state line and the position stay. A
    // hidden one always gets the full start.
    if (anew || !isVisible())
        start(text);
    else
        lblStatus->setText(text);
    update();
}

void TfmWaitMini::ShowState(const QString& state)
{
    lblState->setText(state);
    update();
}

void TfmWaitMini::FormWaitMiniUpdateTitle(const QString& text, const QString&)
{
    lblStatus->setText(text);
    refresh();
}

void TfmWaitMini::FormWaitMiniUpdateState(const QString& state)
{
    lblState->setText(state);
    refresh();
}

// The position is not displayed; the call only gives the window a paint and a turn of the loop.
void TfmWaitMini::FormWaitMiniUpdateProgress(qint64)
{
    refresh();
}

void TfmWaitMini::FormWaitMiniUpdateProgress(const QString&)
{
    refresh();
}

void TfmWaitMini::FormWaitMiniHide()
{
    hide();
}

QString TfmWaitMini::StatusText() const
{
    return lblStatus->text();
}

QString TfmWaitMini::StateText() const
{
    return lblState->text();
}

TWaitMiniScope::TWaitMiniScope(const QString& text) : FWait(dmApi ? dmApi->fmWaitMiniApi : nullptr)
{
    if (FWait)
        FWait->FormWaitMiniStart(text);
}

// FWait is a QPointer, so a window deleted before the scope ends reads as null here.
TWaitMiniScope::~TWaitMiniScope()
{
    if (FWait)
        FWait->FormWaitMiniHide();
}

void AttachWaitProgress(const std::shared_ptr<ICMD>& Channel)
{
    if (!dmApi || !Channel)
        return;
    // The handlers keep this pointer rather than reading the global at each event.
    TdmApi* api = dmApi;
    // The channel reports min before max, while OnWorkBegin takes max first.
    Channel->SetOnWorkStart([api](ICMD* sender, const QString& title, qint64 min, qint64 max) {
        api->OnWorkBegin(sender, title, max, min);
    });
    Channel->SetOnWorkStatusChange([api](ICMD* sender, TCMDStatus state, const QString& detail) {
        api->OnWorkStatusChange(sender, state, detail);
    });
    Channel->SetOnWorkEnd([api](ICMD* sender) { api->OnWorkEnd(sender); });
}

/*
 * A frameless notice window lives on two timers: ShowAtCorner places it and starts the single-shot
 * wait, the wait's timeout starts the repeating rise timer, and each tick of that calls RiseStep
 * until the window closes. Closing also deletes the window, as ShowNotify keeps no pointer to it;
 * the close button takes the same way out.
 */
#include "access/support/FmNotify.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSoundEffect>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

TFmNotify::TFmNotify(const QString& html) : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
{
    setObjectName(QStringLiteral("FmNotify"));
    setWindowTitle(QStringLiteral("Новое сообщение"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(399, 87);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("TFmNotify { background: #fffbe6; border: 1px solid #a0a0a0; }"));
    lblText = new QLabel(html, this);
    lblText->setObjectName(QStringLiteral("lblText"));
    lblText->setTextFormat(Qt::RichText);
    lblText->setWordWrap(true);
    lblText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblText->setGeometry(8, 6, 350, 75);
    btnClose = new QToolButton(this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setGeometry(363, 6, 25, 25);
    btnClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    btnClose->setAutoRaise(true);
    connect(btnClose, &QToolButton::clicked, this, &QWidget::close);
    tmrWait = new QTimer(this);
    tmrWait->setSingleShot(true);
    tmrWait->setInterval(8000);
    tmrRise = new QTimer(this);
    tmrRise->setInterval(10);
    connect(tmrWait, &QTimer::timeout, tmrRise, qOverload<>(&QTimer::start));
    connect(tmrRise, &QTimer::timeout, this, &TFmNotify::RiseStep);
}

void TFmNotify::ShowAtCorner()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // A gap of 30 pixels stays at the right and bottom: an available area of 1920 by 1040 at
        // the origin gives x = 1919 - 399 - 30 = 1490 and y = 1039 - 87 - 30 = 922.
        move(area.right() - width() - 30, area.bottom() - height() - 30);
    }
    show();
    const QString sound = QDir::current().filePath(QStringLiteral("new_message.wav"));
    if (QFileInfo::exists(sound)) {
        // Without an audio device the effect stays silent.
        FSound = new QSoundEffect(this);
        FSound->setSource(QUrl::fromLocalFile(sound));
        FSound->play();
    }
    tmrWait->start();
}

void TFmNotify::RiseStep()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int top = screen ? screen->availableGeometry().top() : 0;
    // From y = 922 the steps 2, 4, 8 and so on add up to 510 after eight ticks (y = 412); the
    // ninth, of 512, passes the top at -100 and closes the window.
    move(x(), y() - FStep);
    FStep *= 2;
    if (y() - top <= 6) {
        tmrRise->stop();
        close();
    }
}

void ShowNotify(const QString& html)
{
    try {
        (new TFmNotify(html))->ShowAtCorner();
    } catch (...) {
    }
}

/*
 * Shows a fixed-size, frameless splash picture with the version over it. The constructor lays
 * everything out and centres the window; the real version text and the timer's start wait for the
 * show event.
 */
#include "shell/mainwindow/StartForm.h"

#include "shell/Version.h"
#include "shell/mainwindow/About.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

TfmStartForm::TfmStartForm(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("fmStartForm"));
    setWindowTitle(QStringLiteral("Запуск программы..."));
    setFixedSize(595, 441);

    ImgLogo = new QLabel(this);
    ImgLogo->setObjectName(QStringLiteral("ImgLogo"));
    // Larger than the 595 by 441 window, so the picture's last 5 columns and 2 rows are cut off.
    ImgLogo->setGeometry(0, 0, 600, 443);
    ImgLogo->setPixmap(ProgramPicture(QSize(600, 443)));

    lblVersion = new QLabel(QStringLiteral("Версия"), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    QFont font(QStringLiteral("Tahoma"), 8, QFont::Bold);
    lblVersion->setFont(font);
    lblVersion->move(19, 398);

    // Keeps the window painted while the start goes on.
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(10);
    connect(Timer, &QTimer::timeout, this, [] { QCoreApplication::processEvents(); });

    // For an available area of 1920 by 1040 at the origin this is (959, 519) minus (297, 220), so
    // (662, 299).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QCoreApplication::processEvents();
}

void TfmStartForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    lblVersion->setText(ProgramVersionText());
    QPalette pal = lblVersion->palette();
    pal.setColor(QPalette::WindowText, QColor(0x9D, 0xA9, 0x5F));
    lblVersion->setPalette(pal);
    // No layout manages the label, so it must be resized by hand to fit the new text.
    lblVersion->adjustSize();
    Timer->start();
    QCoreApplication::processEvents();
}

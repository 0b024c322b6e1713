/*
 * Paints the program's picture and shows it in a frameless about box with the version, a rights
 * line and the site address. The constructor fills in starting texts; ShowModal then lets
 * PrepareShowing refresh them and log details of the program file before the box opens. A mouse
 * press closes the box, either through the dialog's own handler or through the event filter on its
 * labels. dmApi and its log are optional: without them messages are dropped and the starting
 * rights text stays.
 */
#include "shell/mainwindow/About.h"

#include "core/ThreadLog.h"
#include "core/local/ConfigKRV.h"
#include "core/service/dmApi.h"
#include "core/text/DateText.h"
#include "platform/IniFile.h"
#include "shell/Version.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace {

void Info(const QString& text)
{
    if (dmApi && dmApi->Log())
        dmApi->Log()->WriteInfo(text);
}

void Error(const QString& text)
{
    if (dmApi && dmApi->Log())
        dmApi->Log()->WriteError(text);
}

} // namespace

QPixmap ProgramPicture(const QSize& size, const QString& subtitle)
{
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, size.width(), size.height());
    sky.setColorAt(0, QColor(0x1d, 0x3f, 0x72));
    sky.setColorAt(1, QColor(0x4f, 0x8f, 0xd0));
    // A new pixmap has undefined content, so the gradient has to cover the whole area before
    // anything is drawn over it.
    p.fillRect(pixmap.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 30));
    // The circles step left and down while shrinking: at width 600 the first has its centre at
    // (520, 90) and radius 140, the last at (280, 230) and radius 68. The brush is mostly
    // transparent, so overlaps look brighter.
    for (int i = 0; i < 5; ++i)
        p.drawEllipse(QPoint(size.width() - 80 - i * 60, 90 + i * 35), 140 - i * 18, 140 - i * 18);
    p.setPen(Qt::white);
    QFont title(QStringLiteral("Tahoma"), 40, QFont::Bold);
    p.setFont(title);
    // The title's box is centred on a third of the height and the subtitle starts where it ends:
    // at height 443 the title spans 107 to 187 and the subtitle begins at 187.
    p.drawText(QRect(40, size.height() / 3 - 40, size.width() - 80, 80), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Brevanto"));
    QFont sub(QStringLiteral("Tahoma"), 13);
    p.setFont(sub);
    p.drawText(QRect(44, size.height() / 3 + 40, size.width() - 80, 40), Qt::AlignLeft | Qt::AlignVCenter,
               subtitle.isEmpty() ? QStringLiteral("Управление процессинговым центром") : subtitle);
    return pixmap;
}

QString TfmAbout::SiteInfoSetting()
{
    const QString fallback = QStringLiteral("www.zentavo.ru");
    if (!dmApi || !dmApi->ConfigKRV)
        return fallback;
    return TIniFile(dmApi->ConfigKRV->ConfigFileName).ReadString(QStringLiteral("Main"), QStringLiteral("SiteInfo"), fallback);
}

TfmAbout::TfmAbout(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("fmAbout"));
    setFixedSize(601, 444);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setGeometry(rect());
    // Created before the text labels because later siblings are stacked on top; made after them,
    // the picture would cover the texts.
    ImgAbout = new QLabel(panel);
    ImgAbout->setObjectName(QStringLiteral("ImgAbout"));
    ImgAbout->setGeometry(0, 0, 600, 443);
    ImgAbout->setPixmap(ProgramPicture(QSize(600, 443)));
    ImgAbout->setCursor(Qt::PointingHandCursor);

    QFont tahoma(QStringLiteral("Tahoma"), 9);
    lblVersion = new QLabel(panel);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setFont(tahoma);
    lblVersion->setStyleSheet(QStringLiteral("color: #ffe0c0;"));
    lblVersion->setGeometry(37, 374, 400, 16);
    lblVersion->setText(ProgramVersionText());
    lblRights = new QLabel(QStringLiteral("Октябрь-2015 г."), panel);
    lblRights->setObjectName(QStringLiteral("lblRights"));
    lblRights->setStyleSheet(QStringLiteral("color: white;"));
    lblRights->setGeometry(37, 391, 400, 16);
    LblSiteInfo = new QLabel(SiteInfoSetting(), panel);
    LblSiteInfo->setObjectName(QStringLiteral("LblSiteInfo"));
    LblSiteInfo->setStyleSheet(QStringLiteral("color: #9fd0ff; text-decoration: underline;"));
    LblSiteInfo->setGeometry(37, 407, 400, 16);
    for (QWidget* w : std::initializer_list<QWidget*>{ImgAbout, lblVersion, lblRights})
        w->installEventFilter(this);
    if (dmApi)
        dmApi->SetFormLang(this);
}

void TfmAbout::PrepareShowing()
{
    const QString path = QCoreApplication::applicationFilePath();
    const QString version = ProgramVersionText();
    // Without a version text nothing is refreshed or logged, and the box keeps what the
    // constructor set.
    if (version.isEmpty())
        return;
    lblVersion->setText(version);
    Info(QStringLiteral("File name: ") + path);
    const QFileInfo file(path);
    if (!file.exists()) {
        Error(QStringLiteral("Error: it was not succeeded to receive date of creation of the file"));
        return;
    }
    Info(QStringLiteral("File loading ..."));
    Info(QStringLiteral("File is loaded"));
    Info(QStringLiteral("Get file time"));
    QDateTime stamp = file.birthTime();
    // Some file systems record no creation time; the time of the last change then stands in for
    // it.
    if (!stamp.isValid())
        stamp = file.lastModified();
    // The day is taken in UTC and can differ from the local one: 01:30 on 5 March at UTC+3 counts
    // as 4 March.
    const QString date = FormatDate(stamp.toUTC().date());
    Info(QStringLiteral("Result: ") + date);
    Info(QStringLiteral("Close file"));
    Info(QStringLiteral("Date create: ") + date);
    // The date is parsed back from its text, so FormatDate has to give dd.MM.yyyy; any other form
    // makes `back` invalid and spoils the two log lines built from it.
    const QDate back = QDate::fromString(date, QStringLiteral("dd.MM.yyyy"));
    Info(QStringLiteral("Date value: ") + QString::number(back.toJulianDay()));
    // The visible line comes from dmApi; the file date worked out above goes to the log only.
    if (dmApi)
        lblRights->setText(dmApi->GetAbout());
    Info(QStringLiteral("Visible date: ") + QLocale(QLocale::Russian).toString(back, QStringLiteral("MMMM yyyy")));
}

void TfmAbout::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centres the box in the area left free by task bars. With 1920 by 1040 available from (0, 0),
    // the centre (959, 519) less the box's own (300, 221) puts its corner at (659, 298).
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

int TfmAbout::ShowModal()
{
    // Only this path refreshes the texts; a direct exec() would show those from the constructor.
    PrepareShowing();
    return exec();
}

void TfmAbout::mousePressEvent(QMouseEvent*) { accept(); }

bool TfmAbout::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        accept();
        // Returning true ends the press here; passed on, it could travel up from the label to
        // mousePressEvent and accept a second time.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

/*
 * Paints two small flag pictures in code and shows them on language buttons. LanguageFlag builds
 * an icon on its first request and keeps it; ShowLanguage asks for the icon and falls back to text
 * when there is none. LanguageImageIndex reads the number from a menu action, and its -1 leads to
 * that same text form.
 */
#include "shell/dialogs/LanguageFlags.h"

#include <QAction>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolButton>

namespace {

constexpr int kWidth = 24, kHeight = 16;

QPixmap RussianFlag()
{
    QPixmap pixmap(kWidth, kHeight);
    QPainter p(&pixmap);
    // 16 / 3 is 5, so the first two bands are 5 pixels high and the last takes the remaining 6.
    const int band = kHeight / 3;
    p.fillRect(0, 0, kWidth, band, Qt::white);
    p.fillRect(0, band, kWidth, band, QColor(0x00, 0x39, 0xa6));
    p.fillRect(0, 2 * band, kWidth, kHeight - 2 * band, QColor(0xd5, 0x2b, 0x1e));
    p.setPen(QColor(0x9a, 0x9a, 0x9a));
    // A one-pixel outline covers one pixel more than the given width and height, hence the - 1.
    p.drawRect(0, 0, kWidth - 1, kHeight - 1);
    return pixmap;
}

QPixmap EnglishFlag()
{
    QPixmap pixmap(kWidth, kHeight);
    pixmap.fill(QColor(0x01, 0x21, 0x69));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor red(0xc8, 0x10, 0x2e);
    const QLineF diagonals[] = {{0, 0, kWidth, kHeight}, {kWidth, 0, 0, kHeight}};
    for (const QLineF& line : diagonals) {
        // White goes under the thinner red, which leaves a white edge on both sides.
        p.setPen(QPen(Qt::white, 3.5));
        p.drawLine(line);
        p.setPen(QPen(red, 1.2));
        p.drawLine(line);
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    // The cross is painted over the diagonals: white from 9 to 15 across, then red from 10 to 14,
    // which leaves one white pixel on either side.
    p.fillRect(kWidth / 2 - 3, 0, 6, kHeight, Qt::white);
    p.fillRect(0, kHeight / 2 - 3, kWidth, 6, Qt::white);
    p.fillRect(kWidth / 2 - 2, 0, 4, kHeight, red);
    p.fillRect(0, kHeight / 2 - 2, kWidth, 4, red);
    return pixmap;
}

} // namespace

QIcon LanguageFlag(int ImageIndex)
{
    switch (ImageIndex) {
    case 0: {
        // Built on first use, since a QPixmap needs the application object to exist.
        static const QIcon icon(RussianFlag());
        return icon;
    }
    case 1: {
        static const QIcon icon(EnglishFlag());
        return icon;
    }
    default:
        return QIcon();
    }
}

int LanguageImageIndex(const QAction* item)
{
    if (!item)
        return -1;
    bool ok = false;
    const int index = item->data().toInt(&ok);
    // An action without data holds an invalid QVariant, whose toInt reports failure.
    return ok ? index : -1;
}

void ShowLanguage(QToolButton* button, const QString& Caption, int ImageIndex, TLanguageButton kind)
{
    if (!button)
        return;
    const QIcon flag = LanguageFlag(ImageIndex);
    button->setText(Caption);
    button->setToolTip(Caption);
    button->setIcon(flag);
    button->setIconSize(QSize(kWidth, kHeight));
    if (flag.isNull())
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    else
        button->setToolButtonStyle(kind == TLanguageButton::Flag ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
}

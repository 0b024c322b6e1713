/*
 * Shows one picture file in a modal window and lets the user save a copy of it. The constructor
 * loads the file once, and resizing scales that loaded picture again. Clicks and menu requests on
 * the label reach the dialog through its event filter. Saving copies the file on disk, not the
 * scaled picture, so the copy keeps its full size and format.
 */
#include "access/support/PreviewImage.h"

#include "core/service/MessageBoxes.h"
#include "platform/ui/MessageService.h"
#include "shell/ModalRunner.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QVBoxLayout>

TFmPreviewImage::TFmPreviewImage(const QString& fileName, QWidget* parent) : QDialog(parent), FFileName(fileName)
{
    setObjectName(QStringLiteral("FmPreviewImage"));
    setWindowTitle(QStringLiteral("Предварительный просмотр"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    imgPreview = new QLabel(this);
    imgPreview->setObjectName(QStringLiteral("imgPreview"));
    imgPreview->setAlignment(Qt::AlignCenter);
    // Without an explicit minimum the label asks for at least the size of its pixmap, and the
    // window could not be made smaller.
    imgPreview->setMinimumSize(1, 1);
    imgPreview->installEventFilter(this);
    layout->addWidget(imgPreview);
    pmPreview = new QMenu(this);
    pmPreview->setObjectName(QStringLiteral("pmPreview"));
    connect(pmPreview->addAction(QStringLiteral("Сохранить")), &QAction::triggered, this, [this] { SaveClick(); });
    FPixmap.load(fileName);
    // Each side is capped separately: a 3000x500 picture opens in a 1000x500 window. A file that
    // did not load gets 400x300 and an empty label.
    resize(FPixmap.isNull() ? QSize(400, 300) : FPixmap.size().boundedTo(QSize(1000, 760)));
    rescale();
}

// Scales from FPixmap, not from the pixmap on the label, so repeated resizing does not degrade the
// picture.
void TFmPreviewImage::rescale()
{
    if (!FPixmap.isNull())
        imgPreview->setPixmap(FPixmap.scaled(imgPreview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TFmPreviewImage::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    rescale();
}

bool TFmPreviewImage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == imgPreview) {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            accept();
            return true;
        }
        if (event->type() == QEvent::ContextMenu) {
            pmPreview->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFmPreviewImage::SaveClick()
{
    const QString target = ui::messages().chooseFile(QStringLiteral("Сохранить"), QFileInfo(FFileName).fileName(),
                                                     QString(), true, this);
    if (target.isEmpty())
        return;
    if (QFileInfo::exists(target)) {
        ShowError(QStringLiteral("Файл с таким именем уже существует."));
        return;
    }
    if (!QFile::copy(FFileName, target))
        ShowError(QStringLiteral("Не удалось сохранить файл: ") + target);
}

void Preview(const QString& fileName, QWidget* parent)
{
    TFmPreviewImage dialog(fileName, parent);
    ExecModal(dialog);
}

#pragma once

#include <QDialog>
#include <QPixmap>
#include <QString>

class QLabel;
class QMenu;

// "Предварительный просмотр": a picture file filling the window; a click closes it, its menu saves a copy.
class TFmPreviewImage : public QDialog
{
    Q_OBJECT
public:
    explicit TFmPreviewImage(const QString& fileName, QWidget* parent = nullptr);

    // Asks for a name (the file's own proposed) and copies the file there; an existing name is refused.
    void SaveClick();

    QLabel* imgPreview = nullptr;
    QMenu* pmPreview = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rescale();

    QString FFileName;
    QPixmap FPixmap;
};

void Preview(const QString& fileName, QWidget* parent = nullptr);

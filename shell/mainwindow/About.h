#pragma once

#include <QDialog>

class QLabel;

// The about box: a borderless picture with the program's version and the about text beneath. A click on it
// closes it.
class TfmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TfmAbout(QWidget* parent = nullptr);

    // Fills the version and the about text from the program file, logging what it read, as the box is shown.
    void PrepareShowing();
    // Shows it modally until a click closes it.
    int ShowModal();

    static QString SiteInfoSetting();

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* ImgAbout = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblRights = nullptr;
    QLabel* LblSiteInfo = nullptr;
};

// The picture of the about box and the splash window: our own drawing, sized as asked.
QPixmap ProgramPicture(const QSize& size, const QString& subtitle = QString());

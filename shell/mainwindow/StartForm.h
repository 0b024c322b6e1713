#pragma once

#include <QWidget>

class QLabel;
class QTimer;

// The borderless splash window shown while the program starts; it shows the program's version.
class TfmStartForm : public QWidget
{
    Q_OBJECT
public:
    explicit TfmStartForm(QWidget* parent = nullptr);

    QLabel* ImgLogo = nullptr;
    QLabel* lblVersion = nullptr;
    QTimer* Timer = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

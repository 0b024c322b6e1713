#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QSoundEffect;
class QTimer;
class QToolButton;

// The notice "Новое сообщение": a borderless window at the bottom right of the screen that stays on top without
// taking the focus, plays "new_message.wav" of the current folder when there is one, and after eight seconds
// rises to the top of the screen and closes.
class TFmNotify : public QWidget
{
    Q_OBJECT
public:
    explicit TFmNotify(const QString& html);

    // Shows it at its corner and starts the wait before the rise.
    void ShowAtCorner();
    // One step of the rise: up by the step, which doubles; closes once the top is 6 pixels or less from the top.
    void RiseStep();

    QLabel* lblText = nullptr;
    QToolButton* btnClose = nullptr;
    QTimer* tmrWait = nullptr;
    QTimer* tmrRise = nullptr;

private:
    int FStep = 2;
    QSoundEffect* FSound = nullptr;
};

// Shows the notice with the text; nothing when it cannot be made.
void ShowNotify(const QString& html);

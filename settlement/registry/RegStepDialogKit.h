#pragma once

#include "settlement/registry/RegStatus.h"

#include <QDate>
#include <QString>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// What the outgoing and the incoming step dialogs share: their heading rows, their buttons, the guard of
// their actions and showing the stored archive in its folder.
namespace regstep {

QPushButton* Button(QWidget* parent, const char* name, const QString& caption);

// The heading's controls: the registry's name and, in the information group, the status, the schedule, the
// dialog's own time and the status shape.
struct THeading
{
    QLabel *Name = nullptr, *Status = nullptr, *Schedule = nullptr, *Time = nullptr;
    QFrame* Shape = nullptr;
};

// The dialog's own time row: its object names and caption.
struct TTimeRow
{
    const char* CaptionName;
    QString Caption;
    const char* ValueName;
    QString Value;
};

// Adds the registry's name in bold and the information group titled `groupTitle` to `root`; every text is
// shown as plain text.
THeading AddHeading(QWidget* dialog, QVBoxLayout* root, const QString& name, const QString& groupTitle,
                    const QString& statusText, const QString& timeStart, const TTimeRow& time);

// A slot that runs `action` and hands an unexpected error to `onError` as "Внутренняя ошибка: " and its text.
std::function<void()> Guarded(std::function<void()> action, std::function<void(const QString&)> onError);

// Shows the stored archive of the step in its folder behind the wait window; a failure in the error box.
void ShowInFolder(const QString& step, TExchangeDirection direction, const QDate& day);

} // namespace regstep

#pragma once

#include <QString>

class QWidget;
class TThreadLog;

// The shared message boxes. Every box goes through the message service, so tests record them.
// ShowError writes its text to the main log once the service object has set one.
void SetMessageLog(TThreadLog* log);

void ShowError(const QString& text, int helpContext = 0);
int ShowInfo(const QString& text, int helpContext = 0);
// 1 for OK, 2 for Cancel.
int ShowConfirm(const QString& text, int helpContext = 0);

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };
// A question with Yes and No; true on Yes. The type gives the icon (mtConfirmation: the question mark) and,
// when `title` is empty, the title ("Подтвердить", "Предупреждение", "Ошибка", "Информация"). The box opens
// over `parent`'s window, or over the window the user works in.
bool AskYesNo(const QString& text, const QString& title = QString(), TMsgDlgType type = TMsgDlgType::mtConfirmation,
              QWidget* parent = nullptr);

// One OK button; afterwards the focus control, when given and able, takes the focus.
void ShowMessage(const QString& text, TMsgDlgType type, QWidget* focusControl = nullptr);
// The same under `caption` (the type's title when empty).
void ShowMessage(const QString& text, TMsgDlgType type, const QString& caption, QWidget* focusControl = nullptr);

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
// One OK button; afterwards the focus control, when given and able, takes the focus.
void ShowMessage(const QString& text, TMsgDlgType type, QWidget* focusControl = nullptr);

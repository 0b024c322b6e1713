#pragma once

#include "core/channel/OlderCMD.h"

#include <QString>

class QBoxLayout;
class QCheckBox;
class QDialog;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class TAmountField;
class TDateField;

// The controls the bank, gateway and cash-out entry dialogs are made of.
namespace bankentry {

QLabel* Note(QWidget* parent, const QString& text);
QLineEdit* NewLine(QWidget* parent, const char* name);
// A line marked required, added to `form` as the row `caption`.
QLineEdit* AddRequiredLine(QFormLayout* form, QWidget* parent, const char* name, const QString& caption);
// An amount field of either sign showing "0,00" until typed; left empty it reads as zero, which the dialogs'
// own checks refuse in their words.
TAmountField* NewAmount(QWidget* parent, const char* name, const QString& caption);
QPlainTextEdit* NewMemo(QWidget* parent, const char* name, int height = 60);
// A date field named `caption` in its messages, today at first, with its calendar.
TDateField* NewDate(QWidget* parent, const char* name, const QString& caption);

// "Формулировка платежного поручения:", marked required, below the rest of `root`.
QPlainTextEdit* AddStatement(QWidget* dialog, QBoxLayout* root);

// The box "Закрыть по завершению операции" (checked), the confirming button (default) and the closing one
// (rejects), at the bottom of `root`.
struct TButtons
{
    QCheckBox* close = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};
TButtons AddButtons(QWidget* dialog, QBoxLayout* root, const QString& okText = QStringLiteral("Провести"),
                    const QString& cancelText = QStringLiteral("Закрыть"));
// "Провести" and "Закрыть" without the box, for a dialog that always closes once its entry went through.
TButtons AddButtonsWithoutCloseBox(QWidget* dialog, QBoxLayout* root);

// Sends the entry through SendOrder (a refusal keeps the dialog with its input); once the server took it, its
// text is shown and the dialog closes unless `closeBox` is there and unchecked. The answer, null after a refusal.
uCMD_::TResultCMDPtr SendEntry(QDialog* dialog, const uCMD_::TFormFields& fields, const QString& command,
                               const QCheckBox* closeBox);

bool Blank(const QString& text);
// The typed amount reads by the amount rule; otherwise its error box, the field focused, and false.
bool AmountReads(TAmountField* amount);
// The typed amount is zero or empty (for a field that read).
bool IsZero(const TAmountField* amount);

} // namespace bankentry

/*
 * Makes the controls the entry dialogs share and carries a finished entry to the server. Functions
 * beginning with New return a named control for the caller to place, while those beginning with
 * Add also put it into the given layout. A dialog connects the OK button itself, checks its input
 * with helpers such as AmountReads and IsZero, and then calls SendEntry, which decides whether the
 * dialog closes.
 */
#include "settlement/bankflows/BankEntryForm.h"

#include "core/service/MessageBoxes.h"
#include "core/text/AmountFormat.h"
#include "platform/Currency.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/OrderInput.h"
#include "shell/dialogs/RequiredInput.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDate>
#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace bankentry {

QLabel* Note(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("lblNote"));
    l->setWordWrap(true);
    return l;
}

QLineEdit* NewLine(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

QLineEdit* AddRequiredLine(QFormLayout* form, QWidget* parent, const char* name, const QString& caption)
{
    QLineEdit* e = NewLine(parent, name);
    form->addRow(caption, e);
    MarkRequired(e);
    return e;
}

TAmountField* NewAmount(QWidget* parent, const char* name, const QString& caption)
{
    TAmountField* e = NewAmountField(parent, name, caption);
    e->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    e->setPlaceholderText(QStringLiteral("0,00"));
    e->SetRange(std::nullopt, std::nullopt);
    e->SetOptional(true);
    return e;
}

QPlainTextEdit* NewMemo(QWidget* parent, const char* name, int height)
{
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(QLatin1String(name));
    m->setFixedHeight(height);
    return m;
}

TDateField* NewDate(QWidget* parent, const char* name, const QString& caption)
{
    TDateField* d = NewDateField(parent, name, caption);
    d->setDate(QDate::currentDate());
    d->setCalendarPopup(true);
    return d;
}

// Appends its own form at the current end of `root`, so call it before AddButtons if the buttons
// are to stay at the bottom.
QPlainTextEdit* AddStatement(QWidget* dialog, QBoxLayout* root)
{
    auto* tail = new QFormLayout;
    QPlainTextEdit* memo = NewMemo(dialog, "memStatement");
    tail->addRow(QStringLiteral("Формулировка платежного поручения:"), memo);
    MarkRequired(memo);
    root->addLayout(tail);
    return memo;
}

namespace {

// Common part of both button functions. Without `closeBox` the member `close` stays null, and
// SendEntry reads a null box as "close after success".
TButtons Buttons(QWidget* dialog, QBoxLayout* root, bool closeBox, const QString& okText, const QString& cancelText)
{
    TButtons b;
    if (closeBox) {
        b.close = new QCheckBox(QStringLiteral("Закрыть по завершению операции"), dialog);
        b.close->setObjectName(QStringLiteral("chkClose"));
        b.close->setChecked(true);
    }
    b.ok = new QPushButton(okText, dialog);
    b.ok->setObjectName(QStringLiteral("btnOk"));
    b.ok->setDefault(true);
    b.cancel = new QPushButton(cancelText, dialog);
    b.cancel->setObjectName(QStringLiteral("btnClose"));
    auto* row = new QHBoxLayout;
    if (b.close)
        row->addWidget(b.close);
    row->addStretch(1);
    row->addWidget(b.ok);
    row->addWidget(b.cancel);
    root->addLayout(row);
    // Closing is wired for a QDialog only; with another widget the caller has to connect `cancel`.
    // The OK button is left unconnected in either case, since its action differs per dialog.
    if (auto* d = qobject_cast<QDialog*>(dialog))
        QObject::connect(b.cancel, &QPushButton::clicked, d, &QDialog::reject);
    return b;
}

} // namespace

TButtons AddButtons(QWidget* dialog, QBoxLayout* root, const QString& okText, const QString& cancelText)
{
    return Buttons(dialog, root, true, okText, cancelText);
}

TButtons AddButtonsWithoutCloseBox(QWidget* dialog, QBoxLayout* root)
{
    return Buttons(dialog, root, false, QStringLiteral("Провести"), QStringLiteral("Закрыть"));
}

uCMD_::TResultCMDPtr SendEntry(QDialog* dialog, const uCMD_::TFormFields& fields, const QString& command,
                               const QCheckBox* closeBox)
{
    uCMD_::TResultCMDPtr answer = SendOrder(fields, command);
    // A null answer is a refusal: nothing more is shown here and the dialog stays open with its
    // input.
    if (!answer)
        return answer;
    ShowInfo(answer->result_text);
    // With the box unchecked the dialog remains open after success and its fields are not cleared
    // here, so the next entry starts from the previous values.
    if (!closeBox || closeBox->isChecked())
        dialog->accept();
    return answer;
}

// Text made only of spaces or line breaks counts as blank.
bool Blank(const QString& text)
{
    return text.trimmed().isEmpty();
}

bool AmountReads(TAmountField* amount)
{
    // Take needs a place for the wire text, which is dropped here; only its success matters.
    QString wire;
    return amount->Take(wire);
}

bool IsZero(const TAmountField* amount)
{
    // No value and zero give the same answer, so "0,00" and an empty field are both true and "-5"
    // is false. Call AmountReads first to tell an unreadable text from a zero.
    const std::optional<Decimal> value = amount->Value();
    return !value || value->isZero();
}

} // namespace bankentry

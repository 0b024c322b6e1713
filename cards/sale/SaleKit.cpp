/*
 * Small helpers without state of their own, which dialogs call around an order: two condition what
 * is typed into an edit, one turns a server price into display text, and one sends a command and
 * reports the answer.
 */
#include "cards/sale/SaleKit.h"

#include "core/Abort.h"
#include "core/channel/SessionOlderCmd.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/text/AmountFormat.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace cardsale {

uCMD_::TResultCMDPtr SendShowingResult(const uCMD_::TFormFields& fields, const QString& command)
{
    uCMD_::TResultCMDPtr res;
    try {
        res = SessionOlderCmd().SendCMD(fields, command, false);
    } catch (const EAbort&) {
        return nullptr;
    }
    // Null means no answer to act on, while a refused command still returns its result, so callers
    // must test `result` for 0 as well.
    if (!res)
        return nullptr;
    if (res->result == 0)
        ShowInfo(res->result_text);
    else
        ShowError(res->result_text);
    return res;
}

void DigitsOnly(QLineEdit* edit)
{
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), edit));
}

void UpperCase(QLineEdit* edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        // setText moves the cursor to the end, so its position is saved first; it does not emit
        // textEdited, so this handler is not re-entered.
        const int pos = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(pos);
    });
}

QString WholePriceText(const QString& wire)
{
    const std::optional<Currency> amount = Currency::parse(wire);
    if (!amount)
        return wire.trimmed().isEmpty() ? QString() : wire;
    const QString shown = FormatAmount(amount->raw() < 0 ? -*amount : *amount, 0);
    // The sign is dropped before rounding, so -0.3 becomes "0" and stays without parentheses,
    // while -150 becomes "(150)".
    return amount->raw() < 0 && shown != QLatin1String("0") ? QLatin1Char('(') + shown + QLatin1Char(')') : shown;
}

} // namespace cardsale

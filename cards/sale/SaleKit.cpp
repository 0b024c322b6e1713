#include "cards/sale/SaleKit.h"

#include "core/Abort.h"
#include "core/channel/SessionOlderCmd.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "shell/dialogs/RequiredInput.h"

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
    if (!res)
        return nullptr;
    if (res->result == 0)
        ShowInfo(res->result_text);
    else
        ShowError(res->result_text);
    return res;
}

bool RequiredFilled(std::initializer_list<TRequiredField> fields)
{
    for (const TRequiredField& f : fields)
        if (!RequireFilled(const_cast<QLineEdit*>(f.edit), f.caption))
            return false;
    return true;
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
        const int pos = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(pos);
    });
}

QString LocalDecimal(const QString& wire)
{
    return UnConv(wire);
}

} // namespace cardsale

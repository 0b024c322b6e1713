#include "shell/dialogs/RequiredInput.h"

#include "core/service/MessageBoxes.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTextEdit>

namespace {

bool Refuse(QWidget* input, const QString& text)
{
    ShowMessage(text, TMsgDlgType::mtWarning, input);
    return false;
}

} // namespace

bool RequireFilled(QWidget* input, const QString& caption)
{
    if (!InputText(input).trimmed().isEmpty())
        return true;
    return Refuse(input, QStringLiteral("Заполните поле \"%1\".").arg(caption));
}

bool RequireDigits(QWidget* input, const QString& caption, int digits, bool optional)
{
    const QString text = InputText(input).trimmed();
    if (text.isEmpty() && optional)
        return true;
    bool allDigits = text.size() == digits;
    for (const QChar c : text)
        allDigits = allDigits && c >= u'0' && c <= u'9';
    if (allDigits)
        return true;
    return Refuse(input, QStringLiteral("Поле \"%1\" должно содержать %2 цифр.").arg(caption).arg(digits));
}

void SetPhoneInput(QLineEdit* edit, bool wildcards)
{
    if (!edit)
        return;
    const QString signs = wildcards ? QStringLiteral("[0-9+() %?\\-]*") : QStringLiteral("[0-9+() \\-]*");
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(signs), edit));
}

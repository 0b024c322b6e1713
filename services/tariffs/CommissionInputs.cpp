#include "services/tariffs/CommissionInputs.h"

#include "core/service/ServiceHelpers.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>

bool DropsDecimalKey(QLineEdit& edit, const QKeyEvent& event)
{
    if (event.text().isEmpty() || (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    QChar key = event.text().at(0);
    if (!key.isPrint() && key != QChar(8))
        return false;
    edtDoubleKeyPress(edit, key);
    return key.isNull();
}

void TExcessChoice::Show(const QString& code, QRadioButton* whenNone) const
{
    if (code.isEmpty())
        whenNone->setChecked(true);
    else if (code == QLatin1String("0"))
        Loss->setChecked(true);
    else if (code == QLatin1String("2"))
        Error->setChecked(true);
    else if (code == QLatin1String("1"))
        Up->setChecked(true);
}

QString TExcessChoice::Code() const
{
    return Loss->isChecked() ? QStringLiteral("0") : Error->isChecked() ? QStringLiteral("2") : QStringLiteral("1");
}

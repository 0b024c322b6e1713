/*
 * Converts between a one-digit excess code and three radio buttons, Show checking the matching
 * button and Code reading it back; the buttons are borrowed, never created or deleted here.
 */
#include "services/tariffs/CommissionInputs.h"

#include <QRadioButton>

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

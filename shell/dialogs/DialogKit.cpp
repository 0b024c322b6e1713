#include "shell/dialogs/DialogKit.h"

#include "core/ThreadLog.h"
#include "core/dictionaries/LoadDB.h"
#include "core/local/ConfigKRV.h"
#include "core/service/dmApi.h"
#include "shell/dialogs/RequiredInput.h"

#include <QComboBox>
#include <QLabel>

QLabel* NewDialogHeader(const QString& text, QWidget* parent)
{
    auto* header = new QLabel(text, parent);
    header->setObjectName(QStringLiteral("lblHeader"));
    // A heading may end in a server value (an order's code).
    header->setTextFormat(Qt::PlainText);
    QFont bold = header->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    header->setFont(bold);
    return header;
}

void LoadOwnAccounts(QComboBox* combo)
{
    // Money moves from or to the account chosen here: the accept waits for the list and for a choice.
    MarkRequired(combo);
    if (!dmApi)
        return;
    QString err;
    if (!dmApi->LoadDB
        || !dmApi->LoadDB->LoadZenks(combo, err, QString(), QStringLiteral("-1"), QString(), QString(), false, true)) {
        if (dmApi->Log())
            dmApi->Log()->WriteError(QStringLiteral("Список счетов не запрошен: ") + err);
    }
}

QString AutoRateText()
{
    const int rate = dmApi && dmApi->ConfigKRV && dmApi->ConfigKRV->Main ? dmApi->ConfigKRV->Main->AutoRate() : 0;
    return QString::number(rate);
}

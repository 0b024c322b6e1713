#include "settlement/payouts/PayoutKit.h"

#include "core/Abort.h"
#include "core/ThreadLog.h"
#include "core/dictionaries/LoadDB.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"

#include <QLabel>
#include <QLineEdit>

#include <exception>

QLabel* NewPayoutHeader(const QString& text, QWidget* parent)
{
    auto* header = new QLabel(text, parent);
    header->setObjectName(QStringLiteral("lblHeader"));
    header->setTextFormat(Qt::PlainText);
    QFont bold = header->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    header->setFont(bold);
    return header;
}

void LoadUserAccounts(QComboBox* combo)
{
    if (!dmApi || !dmApi->LoadDB)
        return;
    QString err;
    if (!dmApi->LoadDB->LoadZenks(combo, err, QString(), QStringLiteral("-1"), QString(), QString(), false, true)
        && dmApi->Log())
        dmApi->Log()->WriteError(QStringLiteral("Список счетов не запрошен: ") + err);
}

QLineEdit* AddRequisiteRow(QWidget* panel, int n, const QString& caption, int editLeft)
{
    auto* label = new QLabel(caption, panel);
    label->setTextFormat(Qt::PlainText);
    label->move(8, n * 24 + 10);
    label->show();
    auto* edit = new QLineEdit(panel);
    edit->setGeometry(editLeft, n * 24 + 8, panel->contentsRect().width() - editLeft - 8, edit->sizeHint().height());
    edit->show();
    return edit;
}

int RequisitePanelHeight(int lastRow)
{
    return lastRow * 24 + 8 + 28;
}

void GuardedCall(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

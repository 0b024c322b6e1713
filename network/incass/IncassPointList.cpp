/*
 * Shows the incassations of one point, with dates and sums, in a modal window that asks the server
 * anew on each call. Execute calls Load, which keeps the point, sends the request through the
 * inherited FetchAnswer and has Fill rebuild the list from FResShow. Fill accepts a missing or
 * empty answer, so the window opens whatever came back.
 */
#include "network/incass/IncassPointList.h"

#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "shell/ModalRunner.h"
#include "shell/lists/ColumnFit.h"

#include <QColor>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Answer fields in column order: entry c feeds column c, so the order has to match the header
// labels and the length has to match the loops that stop at 7.
const char* const kFields[] = {"point_num", "date_create", "date_close", "cash_init", "cash_sum", "cash_incass", "cash_rest"};

} // namespace

TfmIncassPointList::TfmIncassPointList(QWidget* parent)
    : TOlderListDialog(parent, QStringLiteral("Список инкассаций для точки..."), QStringLiteral("getlist_incass_point_orders"))
{
    setObjectName(QStringLiteral("fmIncassPointList"));
    lvList->setHeaderLabels({QStringLiteral("Номер"), QStringLiteral("Дата создания"), QStringLiteral("Дата закрытия"),
                             QStringLiteral("Сумма на начало"), QStringLiteral("Счетчик (сумма)"),
                             QStringLiteral("Сумма изъятия"), QStringLiteral("Сумма остатка")});
    for (int c = 3; c < 7; ++c)
        lvList->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    lvList->header()->setDefaultSectionSize(120);
    btnClose->setShortcut(QKeySequence(Qt::Key_Escape));
    resize(860, 420);
    if (dmApi)
        dmApi->SetFormLang(this);
}

void TfmIncassPointList::Load(const QString& point)
{
    FPoint = point;
    lblHeading->setText(QStringLiteral("Номер точки: ") + point);
    FetchAnswer({{QStringLiteral("num_point"), point}}, QStringLiteral("getlist_incass_point_orders"));
    if (FResShow && !FResShow->result_text.isEmpty())
        ShowMessage(FResShow->result_text, TMsgDlgType::mtInformation);
    Fill();
}

void TfmIncassPointList::Fill()
{
    lvList->setUpdatesEnabled(false);
    lvList->clear();
    // Both the answer and its table can be null; either way the list gets the single "no data"
    // row.
    const uCMD_::TResultFields* table = FResShow ? FResShow->Table.get() : nullptr;
    const QColor odd(0xDC, 0xDC, 0xDC);
    if (!table || table->RowCount == 0) {
        auto* item = new QTreeWidgetItem(lvList);
        item->setText(1, QStringLiteral("Нет данных"));
    } else {
        for (int r = 0; r < table->RowCount; ++r) {
            auto* item = new QTreeWidgetItem(lvList);
            for (int c = 0; c < 7; ++c) {
                item->setText(c, table->GetFieldValue(QLatin1String(kFields[c]), r));
                if (c >= 3)
                    item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
                // Rows count from 0, so rows 1, 3 and 5 are grey and the first stays plain.
                if (r % 2 == 1)
                    item->setBackground(c, odd);
            }
        }
    }
    // Item 0 exists in both cases, since the empty case adds a row too.
    lvList->setCurrentItem(lvList->topLevelItem(0));
    WidenToContents(lvList);
    lvList->setUpdatesEnabled(true);
}

bool TfmIncassPointList::Execute(const QString& point)
{
    Load(point);
    return ExecModal(*this) == QDialog::Accepted;
}

/*
 * Builds the panel's labels and hands the caller pointers to the sixteen that show amounts,
 * leaving their text empty. The index of a label is also its line in the captions and in
 * TFinTotals::Lines(), so the three orders must stay the same. The panel owns the labels and the
 * layout, and it must have no other layout yet.
 */
#include "operations/finstat/TotalsPanel.h"

#include "core/text/TextUtils.h"

#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace OperationList {

QGridLayout* BuildTotalsGrid(QWidget* panel, std::array<QLabel*, 8>& totals, std::array<QLabel*, 8>& unsuccessful)
{
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(1);
    auto caption = [panel](const QString& text) { return new QLabel(text, panel); };
    auto bold = [&caption](const QString& text) {
        QLabel* l = caption(text);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    // FormatTotal pads amounts to 14 characters, and a fixed-width font keeps their digits in line
    // from row to row.
    auto value = [panel](const QString& name) {
        auto* l = new QLabel(panel);
        l->setObjectName(name);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(110);
        QFont f(QStringLiteral("monospace"));
        f.setStyleHint(QFont::TypeWriter);
        l->setFont(f);
        return l;
    };
    const QStringList captions{QStringLiteral("Сумма платежей:"),   QStringLiteral("Комиссия дилера:"),
                               QStringLiteral("Комиссия системы:"), QStringLiteral("Списано со счета:"),
                               QStringLiteral("Итого получателю:"), QStringLiteral("Сумма поступлений:"),
                               QStringLiteral("Комиссия системы:"), QStringLiteral("Итого на счет:")};
    // The inputs' block stands under the outputs' one: side by side the two are wider than a 1024-pixel screen.
    grid->addWidget(bold(QStringLiteral("СВОДНЫЕ ДАННЫЕ ПО РАСХОДУ")), 0, 0, 1, 4);
    QLabel* inputs = bold(QStringLiteral("СВОДНЫЕ ДАННЫЕ ПО ПРИХОДУ"));
    grid->addWidget(inputs, 6, 0, 1, 4, Qt::AlignLeft | Qt::AlignBottom);
    for (int i = 0; i < 8; ++i) {
        const int row = i < 5 ? 1 + i : 2 + i;
        totals[size_t(i)] = value(QStringLiteral("lblTotal%1").arg(i));
        unsuccessful[size_t(i)] = value(QStringLiteral("lblTotalFail%1").arg(i));
        grid->addWidget(caption(captions[i]), row, 0);
        grid->addWidget(totals[size_t(i)], row, 1);
        grid->addWidget(caption(QStringLiteral("+ по неуспешным операциям:")), row, 2);
        grid->addWidget(unsuccessful[size_t(i)], row, 3);
    }
    // The title is aligned to the bottom, so the 8 extra pixels become a gap above it.
    grid->setRowMinimumHeight(6, inputs->sizeHint().height() + 8);
    grid->setColumnMinimumWidth(4, 24);
    return grid;
}

} // namespace OperationList

/*
 * Keeps a label on a table's viewport, visible only while the `dataRows` callback reports no data.
 * Row signals, row resizing and viewport events all lead to Update, which asks the callback again
 * and places the label. A change in the callback's answer alone raises none of these, so Update
 * must then be called directly.
 */
#include "shell/lists/GridEmptyHint.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableWidget>

namespace {

constexpr int kMargin = 8;

} // namespace

TGridEmptyHint::TGridEmptyHint(QTableWidget* table, std::function<int()> dataRows, const QString& text)
    : QLabel(text, table->viewport()), FTable(table), FDataRows(std::move(dataRows))
{
    setObjectName(QStringLiteral("lblNoData"));
    // The default text stands in angle brackets, which automatic detection could take for markup.
    setTextFormat(Qt::PlainText);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    adjustSize();
    QAbstractItemModel* model = table->model();
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model, signal, this, [this] { Update(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { Update(); });
    connect(table->verticalHeader(), &QHeaderView::sectionResized, this, [this] { Update(); });
    table->viewport()->installEventFilter(this);
    // The callback already runs here, so whatever it uses must be ready before construction.
    Update();
}

void TGridEmptyHint::Update()
{
    const bool empty = FDataRows() <= 0;
    setVisible(empty);
    if (!empty)
        return;
    int top = kMargin;
    // Two rows of 20 pixels, unscrolled, put the label at 8 + 20 + 20 = 48.
    if (const int rows = FTable->rowCount(); rows > 0)
        top += FTable->rowViewportPosition(rows - 1) + FTable->rowHeight(rows - 1);
    move(kMargin, top);
    raise();
}

bool TGridEmptyHint::eventFilter(QObject* watched, QEvent* event)
{
    // Row heights settle when the table is first laid out and shown.
    if (watched == FTable->viewport() && (event->type() == QEvent::Show || event->type() == QEvent::Resize))
        Update();
    return QLabel::eventFilter(watched, event);
}

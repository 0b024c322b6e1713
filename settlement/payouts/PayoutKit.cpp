/*
 * Builds the caption-and-edit rows of a requisites panel at fixed pixel positions, without a
 * layout, and sizes the panel to its last row. Refilling deletes the panel's direct child widgets,
 * so edit pointers from an earlier fill must not be used afterwards.
 */
#include "settlement/payouts/PayoutKit.h"

#include <QLabel>
#include <QLineEdit>

QLineEdit* AddRequisiteRow(QWidget* panel, int n, const QString& caption, int editLeft)
{
    auto* label = new QLabel(caption, panel);
    label->setTextFormat(Qt::PlainText);
    label->move(8, n * 24 + 10);
    // A child added to a panel already on screen stays hidden until shown explicitly.
    label->show();
    auto* edit = new QLineEdit(panel);
    edit->setGeometry(editLeft, n * 24 + 8, panel->contentsRect().width() - editLeft - 8, edit->sizeHint().height());
    edit->show();
    return edit;
}

int RequisitePanelHeight(int lastRow)
{
    // Three captions end at row 2: 2 × 24 + 8 + 28 = 84 pixels.
    return lastRow * 24 + 8 + 28;
}

QList<QLineEdit*> FillRequisitePanel(QWidget* panel, const QStringList& captions, int editLeft, int emptyHeight)
{
    qDeleteAll(panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    QList<QLineEdit*> edits;
    for (int n = 0; n < captions.size(); ++n)
        edits.append(AddRequisiteRow(panel, n, captions.at(n), editLeft));
    if (!edits.isEmpty())
        panel->setFixedHeight(RequisitePanelHeight(int(edits.size()) - 1));
    else if (emptyHeight >= 0)
        panel->setFixedHeight(emptyHeight);
    return edits;
}

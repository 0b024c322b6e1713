/*
 * Keeps one line edit per table field in step with the column filters, whose texts are held by the
 * grid. Typing passes the text to SetColumnFilter; Rebuild copies the other way, from the grid
 * into the edits, and ends with Place, which takes positions and widths from the view's header.
 * Place has to run again whenever the header's geometry changes, as the edits are not in a layout.
 */
#include "platform/grid/GridFilterRow.h"

#include "platform/grid/Grid.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>

TGridFilterRow::TGridFilterRow(TGrid* grid) : QWidget(grid), FGrid(grid)
{
    setObjectName(QStringLiteral("pnlTitleFilter"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize TGridFilterRow::sizeHint() const
{
    // A temporary edit supplies the height for the current style; the fixed vertical policy holds
    // the row to it.
    return QSize(100, QLineEdit().sizeHint().height());
}

QLineEdit* TGridFilterRow::Edit(int field) const
{
    return field >= 0 && field < FEdits.size() ? FEdits[field].data() : nullptr;
}

void TGridFilterRow::Rebuild()
{
    const int fields = FGrid->FieldCount();
    // Edits are kept when the field names match in the same order, so a refill does not take focus
    // from the one being typed in. The size is compared first, which keeps the indexing below in
    // range.
    bool same = FEdits.size() == fields;
    for (int f = 0; same && f < fields; ++f)
        same = FEdits[f] && FEdits[f]->property("field").toString() == FGrid->FieldName(f);
    if (!same) {
        for (const QPointer<QLineEdit>& e : FEdits)
            delete e.data();
        FEdits.clear();
        for (int f = 0; f < fields; ++f) {
            const QString name = FGrid->FieldName(f);
            auto* edit = new QLineEdit(this);
            edit->setObjectName(QStringLiteral("edTitleFilter_") + name);
            edit->setProperty("field", name);
            edit->setClearButtonEnabled(true);
            edit->setFrame(true);
            // Looks the field up by name at each signal, because its index may differ by then; -1
            // means the table no longer has it and the text is dropped.
            const auto fieldOf = [this, edit] { return FGrid->FindColumn(edit->property("field").toString()); };
            connect(edit, &QLineEdit::textEdited, FGrid, [this, fieldOf](const QString& text) {
                if (const int field = fieldOf(); field >= 0)
                    FGrid->SetColumnFilter(field, text);
            });
            // The clear button changes the text without an edit.
            connect(edit, &QLineEdit::textChanged, FGrid, [this, fieldOf](const QString& text) {
                // This signal also fires for setText in Rebuild; requiring a filter that is still
                // set stops the grid's own clearing from coming back as another change.
                if (const int field = fieldOf(); text.isEmpty() && field >= 0 && !FGrid->ColumnFilter(field).isEmpty())
                    FGrid->SetColumnFilter(field, QString());
            });
            FEdits.append(edit);
        }
    }
    // Writing only differing texts leaves the cursor where the user has it, since setText moves it
    // to the end.
    for (int f = 0; f < fields; ++f)
        if (FEdits[f]->text() != FGrid->ColumnFilter(f))
            FEdits[f]->setText(FGrid->ColumnFilter(f));
    Place();
}

void TGridFilterRow::Place()
{
    const QTableView* view = FGrid->View();
    const QHeaderView* header = view->horizontalHeader();
    // Edits line up with the view's viewport, which sits inside the view's frame.
    const int left = view->viewport()->mapTo(FGrid, QPoint(0, 0)).x() - mapTo(FGrid, QPoint(0, 0)).x();
    for (int f = 0; f < FEdits.size(); ++f) {
        QLineEdit* edit = FEdits[f];
        if (!edit)
            continue;
        const int section = TMemTableModel::ColumnOfField(f);
        if (header->isSectionHidden(section)) {
            edit->hide();
            continue;
        }
        // The viewport position already includes the scroll offset: with left 1 and a section at
        // -30, the edit starts at -29 and its first part is clipped.
        edit->setGeometry(left + header->sectionViewportPosition(section), 0, header->sectionSize(section),
                          height());
        edit->show();
    }
}

void TGridFilterRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Place();
}

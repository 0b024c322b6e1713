/*
 * Implements the building blocks of the field panels: a panel that lays out its children by
 * anchored edges, a line edit with a button, a drop-down of check boxes and a filter for typed
 * keys. The panel remembers each child's geometry at a reference width and derives the real one
 * from it on every resize. The drop-down keeps checks, tags and values in its own item model,
 * while the text in its closed box is set from outside. The key filter sits on a line edit as an
 * event filter and decides about a key before the edit handles it.
 */
#include "users/regdata/RegDataControls.h"

#include <QAbstractItemView>
#include <QAction>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QStandardItemModel>
#include <QStyle>
#include <QStylePainter>

#include <algorithm>
#include <utility>

// ---- TAnchorPanel ----------------------------------------------------------------------------

TAnchorPanel::TAnchorPanel(QWidget* parent, int referenceWidth) : QWidget(parent), FReferenceWidth(referenceWidth)
{
    // Starting at the reference width makes the offset zero, so children placed before the first
    // resize sit exactly at their given geometry.
    resize(referenceWidth, height());
}

void TAnchorPanel::Place(QWidget* child, const QRect& geometry, int anchors)
{
    if (child->parentWidget() != this)
        child->setParent(this);
    FItems.append({child, geometry, anchors});
    apply(FItems.last());
    // setParent() hides a widget, and a child added to an already visible panel does not appear by
    // itself, hence the explicit show().
    child->show();
}

// The anchors given to Place stay in force; a child that was never placed is left alone.
void TAnchorPanel::Replace(QWidget* child, const QRect& geometry)
{
    for (Item& item : FItems)
        if (item.widget == child) {
            item.geometry = geometry;
            apply(item);
            return;
        }
}

// Returns the geometry at the reference width, which differs from child->geometry() once the panel
// is resized. A child that was never placed gives its actual geometry.
QRect TAnchorPanel::DesignGeometry(QWidget* child) const
{
    for (const Item& item : FItems)
        if (item.widget == child)
            return item.geometry;
    return child->geometry();
}

// Always computes from the stored geometry, so repeated resizes add up no error. With a reference
// width of 400 and a panel of 500 the offset is 100: a child 380 wide anchored on both sides
// becomes 480, one at left 370 anchored only right moves to 470. Without akRight the geometry
// stays as given.
void TAnchorPanel::apply(const Item& item)
{
    const int delta = width() - FReferenceWidth;
    QRect g = item.geometry;
    if ((item.anchors & akLeft) && (item.anchors & akRight))
        g.setWidth(std::max(0, g.width() + delta));
    else if (item.anchors & akRight)
        g.moveLeft(g.left() + delta);
    item.widget->setGeometry(g);
}

void TAnchorPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (const Item& item : FItems)
        apply(item);
}

// ---- TButtonEdit -----------------------------------------------------------------------------

TButtonEdit::TButtonEdit(QWidget* parent) : QLineEdit(parent)
{
    FButton = addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    FButton->setObjectName(QStringLiteral("actButton"));
    connect(FButton, &QAction::triggered, this, &TButtonEdit::ButtonClicked);
}

// ---- TCheckComboBox --------------------------------------------------------------------------

TCheckComboBox::TCheckComboBox(QWidget* parent) : QComboBox(parent), FModel(new QStandardItemModel(this))
{
    setModel(FModel);
    // A click on an entry flips its check and keeps the list open.
    view()->viewport()->installEventFilter(this);
}

// The tag is kept under Qt::UserRole and the value under Qt::UserRole + 2; the Entry getters must
// read the same roles.
void TCheckComboBox::AddEntry(const QString& text, int tag, const QString& value)
{
    auto* item = new QStandardItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    // The check state has to be set explicitly: without data in this role the view draws no check
    // box.
    item->setData(Qt::Unchecked, Qt::CheckStateRole);
    item->setData(tag, Qt::UserRole);
    item->setData(value, Qt::UserRole + 2);
    FModel->appendRow(item);
}

int TCheckComboBox::EntryCount() const
{
    return FModel->rowCount();
}

// This and the other accessors by index need an index from 0 to EntryCount() - 1, as the model
// returns a null item outside it.
QString TCheckComboBox::EntryText(int index) const
{
    return FModel->item(index)->text();
}

int TCheckComboBox::EntryTag(int index) const
{
    return FModel->item(index)->data(Qt::UserRole).toInt();
}

QString TCheckComboBox::EntryValue(int index) const
{
    return FModel->item(index)->data(Qt::UserRole + 2).toString();
}

bool TCheckComboBox::IsChecked(int index) const
{
    return FModel->item(index)->data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

void TCheckComboBox::SetChecked(int index, bool checked)
{
    FModel->item(index)->setData(checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

// Unlike those accessors it ignores an index out of range. The signal follows the flip, so a
// receiver already reads the new state.
void TCheckComboBox::ToggleByUser(int index)
{
    if (index < 0 || index >= EntryCount())
        return;
    SetChecked(index, !IsChecked(index));
    emit ChecksChanged();
}

void TCheckComboBox::SetShownText(const QString& text)
{
    FShownText = text;
    update();
}

bool TCheckComboBox::eventFilter(QObject* watched, QEvent* event)
{
    // Swallowing the press and the release keeps the combo box from taking the click as a choice,
    // which would close the list.
    if (watched == view()->viewport() && event->type() == QEvent::MouseButtonPress) {
        FPressedInList = true;
        return true;
    }
    if (watched == view()->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // The list opens under the pointer, so the release of the click that opened it lands on an entry: only a
        // click made inside the open list flips a check.
        const bool pressedHere = std::exchange(FPressedInList, false);
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = view()->indexAt(mouse->position().toPoint());
        // The entry under the release is flipped, even if the press was on another; a release
        // below the last entry has no valid index and changes nothing.
        if (pressedHere && index.isValid())
            ToggleByUser(index.row());
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

void TCheckComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Replaces the current entry's text, which a combo box would normally paint, by the text from
    // SetShownText.
    option.currentText = FShownText;
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

// ---- key filter -------------------------------------------------------------------------------

namespace {

class TKeyFilter : public QObject
{
public:
    TKeyFilter(QLineEdit* edit, std::function<void(QLineEdit&, QChar&)> filter)
        : QObject(edit), FEdit(edit), FFilter(std::move(filter))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != FEdit || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        QChar typed;
        // Backspace is passed on as character 8, since its own text is not printable and the next
        // test would skip it.
        if (key->key() == Qt::Key_Backspace)
            typed = QChar(8);
        else if (key->text().size() == 1 && key->text().at(0).isPrint())
            typed = key->text().at(0);
        else
            return false;  // navigation and shortcuts are no typed characters
        const QChar original = typed;
        FFilter(*FEdit, typed);
        if (typed.isNull())
            return true;
        if (typed != original) {
            // insert() puts the new character at the cursor or over the selection, and returning
            // true stops the original key. If a filter turns a comma into a point, only the point
            // arrives.
            FEdit->insert(QString(typed));
            return true;
        }
        return false;
    }

private:
    QLineEdit* FEdit;
    std::function<void(QLineEdit&, QChar&)> FFilter;
};

} // namespace

void InstallKeyFilter(QLineEdit* edit, std::function<void(QLineEdit&, QChar&)> filter)
{
    // The edit is the filter's parent, so the filter is deleted with it. Of several filters on one
    // edit, the last installed sees a key first.
    edit->installEventFilter(new TKeyFilter(edit, std::move(filter)));
}

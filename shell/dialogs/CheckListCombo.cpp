/*
 * Folds a checkable list into a button with a popup below it. A change of an item or of the rows
 * runs updateText, which gathers the checked texts into FFullText and the tooltip; showText then
 * cuts that text to the button's width. A resize of the button repeats just the cut, through the
 * event filter.
 */
#include "shell/dialogs/CheckListCombo.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QListWidget>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

TCheckListCombo::TCheckListCombo(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FButton = new QToolButton(this);
    FButton->setObjectName(QStringLiteral("btnDropDown"));
    FButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    FButton->setArrowType(Qt::NoArrow);
    FButton->setPopupMode(QToolButton::InstantPopup);
    FButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    FButton->setMinimumWidth(150);
    FButton->setStyleSheet(QStringLiteral("QToolButton { text-align: left; padding: 2px 18px 2px 4px; }"));
    layout->addWidget(FButton);
    FButton->installEventFilter(this);

    FPopup = new QFrame(this, Qt::Popup);
    FPopup->setFrameShape(QFrame::StyledPanel);
    auto* popupLayout = new QVBoxLayout(FPopup);
    popupLayout->setContentsMargins(1, 1, 1, 1);
    FList = new QListWidget(FPopup);
    FList->setObjectName(QStringLiteral("lstItems"));
    popupLayout->addWidget(FList);

    connect(FButton, &QToolButton::clicked, this, &TCheckListCombo::ShowList);
    connect(FList, &QListWidget::itemChanged, this, &TCheckListCombo::updateText);
    // The list can be filled from outside through List(), so added, removed and cleared rows are
    // followed as well as item changes.
    connect(FList->model(), &QAbstractItemModel::rowsInserted, this, &TCheckListCombo::updateText);
    connect(FList->model(), &QAbstractItemModel::rowsRemoved, this, &TCheckListCombo::updateText);
    connect(FList->model(), &QAbstractItemModel::modelReset, this, &TCheckListCombo::updateText);
    updateText();
}

TCheckListCombo::~TCheckListCombo()
{
    // The list goes first, while the button its changes are shown on still exists.
    FList->model()->disconnect(this);
    FList->disconnect(this);
    delete FPopup;
}

void TCheckListCombo::SetEmptyText(const QString& text)
{
    FEmptyText = text;
    updateText();
}

// The text as the button shows it, possibly cut with an ellipsis; the full one is in the tooltip.
QString TCheckListCombo::Text() const
{
    return FButton->text();
}

void TCheckListCombo::updateText()
{
    QStringList checked;
    for (int i = 0; i < FList->count(); ++i)
        if (FList->item(i)->checkState() == Qt::Checked)
            checked << FList->item(i)->text();
    FFullText = checked.isEmpty() ? FEmptyText : checked.join(QStringLiteral(", "));
    FButton->setToolTip(FFullText);
    showText();
}

void TCheckListCombo::showText()
{
    // A button 150 wide leaves 126 for the text; below a width of 84 the floor of 60 takes over.
    FButton->setText(
        FButton->fontMetrics().elidedText(FFullText, Qt::ElideRight, std::max(60, FButton->width() - 24)));
}

bool TCheckListCombo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FButton && event->type() == QEvent::Resize)
        showText();
    return QWidget::eventFilter(watched, event);
}

void TCheckListCombo::ShowList()
{
    // One to twelve rows; a longer list scrolls. An empty list has no row height (-1), so the
    // floor of 18 counts: 1 * 18 + 6 = 24.
    const int rows = std::min(std::max(FList->count(), 1), 12);
    const int height = rows * std::max(FList->sizeHintForRow(0), 18) + 6;
    FPopup->resize(std::max(width(), FList->sizeHintForColumn(0) + 32), height);
    // A popup is a window of its own, placed in screen coordinates. `this->` is needed as the
    // local `height` hides the method.
    FPopup->move(mapToGlobal(QPoint(0, this->height())));
    FPopup->show();
    FList->setFocus();
}

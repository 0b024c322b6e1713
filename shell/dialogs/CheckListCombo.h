#pragma once

#include <QString>
#include <QWidget>

class QFrame;
class QListWidget;
class QToolButton;

// A check list that takes the room of one combo box: the button shows the checked items' texts (or the
// empty text) and drops the list down when pressed. The list itself is a QListWidget of checkable items,
// the check-combo convention of the shared helpers (the item's tag in Qt::UserRole).
class TCheckListCombo : public QWidget
{
    Q_OBJECT
public:
    explicit TCheckListCombo(QWidget* parent = nullptr);
    ~TCheckListCombo() override;

    QListWidget* List() const { return FList; }
    QToolButton* Button() const { return FButton; }
    // Shown while nothing is checked.
    void SetEmptyText(const QString& text);
    QString Text() const;

    void ShowList();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateText();
    // The checked texts cut to the button's width of now: a text cut to the width it had before the layout placed
    // it stayed cut when the button grew.
    void showText();

    QToolButton* FButton = nullptr;
    QFrame* FPopup = nullptr;
    QListWidget* FList = nullptr;
    QString FEmptyText;
    QString FFullText;
};

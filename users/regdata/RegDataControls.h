#pragma once

// Small controls the registration-data editor builds its field panels from.

#include <QComboBox>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>

class QAction;
class QStandardItemModel;

// The property that carries a control's or panel's field alias (its help keyword).
inline constexpr const char* kRegHelpKeyword = "helpKeyword";

// A panel whose children keep the edges they are anchored to when it is resized: placed against a
// reference width, a child anchored left and right stretches with the panel, one anchored only
// right moves with the right edge.
class TAnchorPanel : public QWidget
{
    Q_OBJECT
public:
    enum Anchor { akLeft = 1, akRight = 2 };

    TAnchorPanel(QWidget* parent, int referenceWidth);

    int ReferenceWidth() const { return FReferenceWidth; }
    // Places `child` (made a child of the panel) at `geometry` measured against the reference width.
    void Place(QWidget* child, const QRect& geometry, int anchors);
    // Moves an already placed child (geometry against the reference width again).
    void Replace(QWidget* child, const QRect& geometry);
    QRect DesignGeometry(QWidget* child) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Item
    {
        QWidget* widget;
        QRect geometry;
        int anchors;
    };
    void apply(const Item& item);

    int FReferenceWidth;
    QList<Item> FItems;
};

// A single-line box with a button inside at its right end; the button's click is `ButtonClicked`.
class TButtonEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TButtonEdit(QWidget* parent = nullptr);
    QAction* Button() const { return FButton; }

signals:
    void ButtonClicked();

private:
    QAction* FButton;
};

// A drop-down of check boxes. Every entry has a shown text, a whole-number tag and optionally a
// stored value; the box shows the text it is given (the checked entries' texts, set by the owner).
class TCheckComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TCheckComboBox(QWidget* parent = nullptr);

    void SetSeparator(const QString& separator) { FSeparator = separator; }
    QString Separator() const { return FSeparator; }

    void AddEntry(const QString& text, int tag, const QString& value = QString());
    int EntryCount() const;
    QString EntryText(int index) const;
    int EntryTag(int index) const;
    QString EntryValue(int index) const;
    bool IsChecked(int index) const;
    // Changes a check without the change signal.
    void SetChecked(int index, bool checked);
    // A user's change of one check: the check flips and `ChecksChanged` is emitted.
    void ToggleByUser(int index);

    QString ShownText() const { return FShownText; }
    void SetShownText(const QString& text);

signals:
    void ChecksChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QStandardItemModel* FModel;
    bool FPressedInList = false;
    QString FSeparator = QStringLiteral(";");
    QString FShownText;
};

// Runs a key filter of the form (edit, key) on the typed characters of a line edit: a filter that
// makes the key null drops it, one that changes it types the new character instead.
void InstallKeyFilter(QLineEdit* edit, std::function<void(QLineEdit&, QChar&)> filter);

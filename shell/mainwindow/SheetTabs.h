#pragma once

#include <QHash>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QTabWidget>

// The main window's tab sheets. A sheet that is not shown is taken out of the bar and put back at its place
// among the shown ones when it opens again: the tab bar's scrolling only works with the tabs it shows, and a
// bar that kept dozens of hidden tabs scrolled by their old places, leaving empty space on the left and the
// later tabs out of reach.
class TSheetTabs : public QTabWidget
{
public:
    explicit TSheetTabs(QWidget* parent = nullptr);
    ~TSheetTabs() override;

    // Every sheet in its designed order (the order they were first added in), shown or not.
    const QList<QPointer<QWidget>>& Sheets() const { return FOrder; }
    // Adds a sheet at the end of the designed order without showing it: a start that put dozens of tabs in
    // the bar only to take them out again spent most of its time laying out the bar.
    void AddHiddenSheet(QWidget* sheet, const QIcon& icon, const QString& caption);
    bool IsSheetVisible(QWidget* sheet) const { return indexOf(sheet) >= 0; }
    void SetSheetVisible(QWidget* sheet, bool visible);
    // Kept for a sheet out of the bar too, and applied when it is shown again.
    void SetSheetEnabled(QWidget* sheet, bool enabled);
    bool IsSheetEnabled(QWidget* sheet) const;
    // A marked sheet's tab is painted white while it is not the current one (news waiting on it). The bar
    // paints it itself: a style sheet can only name tabs by position and state, and its background rule is
    // not drawn under the bar's other rules.
    void SetSheetMarked(QWidget* sheet, bool marked);
    bool IsSheetMarked(QWidget* sheet) const { return FMarked.contains(sheet); }

protected:
    void tabInserted(int index) override;

private:
    struct THidden
    {
        QIcon Icon;
        bool Enabled = true;
    };
    QList<QPointer<QWidget>> FOrder;
    QHash<QWidget*, THidden> FHidden;
    QHash<QWidget*, QMetaObject::Connection> FMarked;
    bool FRestoring = false;
};

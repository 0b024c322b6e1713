#include "shell/mainwindow/SheetTabs.h"

#include "core/local/LangFile.h"

#include <QPaintEvent>
#include <QStackedWidget>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>

namespace {

// Tabs 22 pixels high with the current tab's caption in bold. Drawn here rather than by a style sheet: a style
// sheet on the bar routes every size and paint of it through the style-sheet style, a good part of the start.
// The marked sheets' tabs are painted white over the style's own shape, their captions drawn again on top.
class TSheetTabBar : public QTabBar
{
public:
    TSheetTabBar(const TSheetTabs* tabs, QWidget* parent) : QTabBar(parent), FTabs(tabs) {}

protected:
    QSize tabSizeHint(int index) const override
    {
        QSize size = QTabBar::tabSizeHint(index);
        if (index == currentIndex()) {
            const QString text = tabText(index);
            size.rwidth() += QFontMetrics(BoldFont()).horizontalAdvance(text) - fontMetrics().horizontalAdvance(text);
        }
        // The style pads a tab well beyond its contents; the bar keeps to the designed height unless the
        // caption, the icon or the close button need more.
        int contents = qMax(fontMetrics().height(), iconSize().height());
        if (const QWidget* button = tabButton(index, QTabBar::RightSide))
            contents = qMax(contents, button->sizeHint().height());
        size.setHeight(qMax(kTabHeight, contents + 2));
        return size;
    }

    void paintEvent(QPaintEvent* event) override
    {
        QTabBar::paintEvent(event);
        QStylePainter painter(this);
        for (int i = 0; i < count(); ++i) {
            if (i == currentIndex() || !isTabVisible(i) || !FTabs->IsSheetMarked(FTabs->widget(i)))
                continue;
            QStyleOptionTab option;
            initStyleOption(&option, i);
            if (!option.rect.intersects(event->rect()))
                continue;
            // Inside the frame lines, clear of the current tab's overlap.
            painter.fillRect(option.rect.adjusted(2, 2, -2, -1), Qt::white);
            painter.drawControl(QStyle::CE_TabBarTabLabel, option);
        }
        // The current tab once more over the style's, with its caption in bold.
        const int current = currentIndex();
        if (current < 0 || !isTabVisible(current))
            return;
        QStyleOptionTab option;
        initStyleOption(&option, current);
        if (!option.rect.intersects(event->rect()))
            return;
        const QFont bold = BoldFont();
        option.fontMetrics = QFontMetrics(bold);
        painter.drawControl(QStyle::CE_TabBarTabShape, option);
        painter.setFont(bold);
        painter.drawControl(QStyle::CE_TabBarTabLabel, option);
    }

private:
    static constexpr int kTabHeight = 22;

    QFont BoldFont() const
    {
        QFont bold = font();
        bold.setBold(true);
        return bold;
    }

    const TSheetTabs* FTabs;
};

} // namespace

TSheetTabs::TSheetTabs(QWidget* parent) : QTabWidget(parent)
{
    setTabBar(new TSheetTabBar(this, this));
}

TSheetTabs::~TSheetTabs()
{
    // The tab widget's own destructor deletes the sheets after this one has run: neither the current-sheet
    // change that each removal signals nor a marked sheet's end may reach what is already gone of this object.
    blockSignals(true);
    for (const QMetaObject::Connection& c : std::as_const(FMarked))
        disconnect(c);
    FMarked.clear();
}

void TSheetTabs::SetSheetMarked(QWidget* sheet, bool marked)
{
    if (!sheet || IsSheetMarked(sheet) == marked)
        return;
    if (marked)
        // A sheet deleted while marked must not leave its address behind for a later widget to inherit.
        FMarked.insert(sheet, connect(sheet, &QObject::destroyed, this, [this, sheet] { FMarked.remove(sheet); }));
    else
        disconnect(FMarked.take(sheet));
    tabBar()->update();
}

void TSheetTabs::tabInserted(int index)
{
    QTabWidget::tabInserted(index);
    if (FRestoring)
        return;
    QWidget* sheet = widget(index);
    if (sheet && !FOrder.contains(sheet))
        FOrder.append(sheet);
}

void TSheetTabs::AddHiddenSheet(QWidget* sheet, const QIcon& icon, const QString& caption)
{
    if (!sheet || FOrder.contains(sheet))
        return;
    // In the stack like a sheet taken out of the bar, where the language file finds the tab sheets.
    if (auto* stack = findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly))
        sheet->setParent(stack);
    sheet->hide();
    sheet->setProperty(kTabCaptionProperty, caption);
    sheet->setProperty(kTabHintProperty, QString());
    FOrder.append(sheet);
    FHidden.insert(sheet, {icon, true});
}

void TSheetTabs::SetSheetVisible(QWidget* sheet, bool visible)
{
    if (!sheet || !FOrder.contains(sheet) || IsSheetVisible(sheet) == visible)
        return;
    if (!visible) {
        const int index = indexOf(sheet);
        sheet->setProperty(kTabCaptionProperty, tabText(index));
        sheet->setProperty(kTabHintProperty, tabToolTip(index));
        FHidden.insert(sheet, {tabIcon(index), isTabEnabled(index)});
        removeTab(index);
        return;
    }
    // Its place: after the shown sheets that come before it in the designed order.
    int position = 0;
    for (const QPointer<QWidget>& other : FOrder) {
        if (other == sheet)
            break;
        if (other && IsSheetVisible(other))
            ++position;
    }
    const THidden kept = FHidden.take(sheet);
    FRestoring = true;
    const int index = insertTab(position, sheet, kept.Icon, sheet->property(kTabCaptionProperty).toString());
    FRestoring = false;
    setTabToolTip(index, sheet->property(kTabHintProperty).toString());
    setTabEnabled(index, kept.Enabled);
}

void TSheetTabs::SetSheetEnabled(QWidget* sheet, bool enabled)
{
    const int index = indexOf(sheet);
    if (index >= 0)
        setTabEnabled(index, enabled);
    else if (FHidden.contains(sheet))
        FHidden[sheet].Enabled = enabled;
}

bool TSheetTabs::IsSheetEnabled(QWidget* sheet) const
{
    const int index = indexOf(sheet);
    if (index >= 0)
        return isTabEnabled(index);
    return FHidden.value(sheet).Enabled;
}

#include "shell/mainwindow/EventsTabMark.h"

#include "shell/Openers.h"

#include <QTabBar>
#include <QTabWidget>

namespace {

// Style sheets cannot name one tab, but the events page is always the first.
const QString kWhiteRule = QStringLiteral(" QTabBar::tab:first:!selected { background: white; }");

} // namespace

TEventsTabMark::TEventsTabMark(QTabWidget* tabs, QWidget* sheet) : QObject(tabs), FTabs(tabs), FSheet(sheet)
{
    connect(&Openers(), &TOpenerRegistry::UnreadNotificationsAdded, this, [this] {
        if (FTabs && FSheet && FTabs->currentWidget() != FSheet)
            setMarked(true);
    });
    connect(tabs, &QTabWidget::currentChanged, this, [this] {
        if (FTabs && FTabs->currentWidget() == FSheet)
            setMarked(false);
    });
}

void TEventsTabMark::setMarked(bool marked)
{
    if (marked == FMarked || FTabs->indexOf(FSheet) != 0)
        return;
    FMarked = marked;
    QTabBar* bar = FTabs->tabBar();
    QString sheet = bar->styleSheet();
    sheet.remove(kWhiteRule);
    bar->setStyleSheet(marked ? sheet + kWhiteRule : sheet);
}

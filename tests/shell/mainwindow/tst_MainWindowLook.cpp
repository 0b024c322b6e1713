// The main window as the user sees it with many tabs open, its drop-down buttons after use, and a Yes/No
// question over it. With BREVANTO_SHOTS naming a folder, each case also leaves its picture there.
#include "core/local/ConfigKRV.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "platform/ui/MessageService.h"
#include "shell/Openers.h"
#include "shell/lists/ChildForm.h"
#include "shell/mainwindow/MainEntries.h"
#include "shell/mainwindow/EventsTabMark.h"
#include "shell/mainwindow/MainForm.h"
#include "shell/mainwindow/SheetTabs.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/keyfile/KeyFile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QStyleOptionToolButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <climits>
#include <memory>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_MainWindowLook {

namespace {

void Shot(QWidget* w, const QString& name)
{
    const QString folder = qEnvironmentVariable("BREVANTO_SHOTS");
    if (folder.isEmpty() || !w)
        return;
    QDir().mkpath(folder);
    w->grab().save(folder + u'/' + name + QStringLiteral(".png"));
}

void ShotScreen(const QString& name)
{
    const QString folder = qEnvironmentVariable("BREVANTO_SHOTS");
    if (folder.isEmpty() || !QGuiApplication::primaryScreen())
        return;
    QDir().mkpath(folder);
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder + u'/' + name + QStringLiteral(".png"));
}

// A logged-in main window whose every tab entry opens an empty screen.
class Session
{
public:
    Session()
    {
        for (const TMainEntry& e : MainEntries())
            if (e.Kind == TEntryKind::Tab)
                Openers().RegisterScreen(e.Opener, [](QWidget* owner, QWidget* sheet, const TOpenArgs&) {
                    return new TChildForm(owner, sheet);
                });
        window = std::make_unique<TfmMain>();
        window->Authorize = [this](QString& server) {
            f.LogIn();
            const QString keyFile = f.api->PathSettings + QStringLiteral("demo.dat");
            testkey::KeyFields fields;
            fields.id = "1001";
            if (!testkey::WriteKeyFile(keyFile, fields))
                return false;
            IUserKeyPtr key = CreateUserKey();
            QString reason;
            if (!key->Open(keyFile, reason))
                return false;
            QList<int32_t> all;
            for (const TMainEntry& e : MainEntries())
                if (e.Command > 0)
                    all << e.Command;
            // The sheets' own numbers too: a screen opens only into a sheet the key opens.
            for (const TSheetDef& sheet : MainSheets())
                if (sheet.Command > 0)
                    all << sheet.Command;
            key->SetAccessComands(all);
            f.api->UserKey = key;
            server = QStringLiteral("Демо-сервер");
            return true;
        };
        window->resize(1100, 700);
        window->show();
        window->mMnInputClick();
    }
    ~Session()
    {
        window.reset();
        Openers().Clear();
    }

    testsupport::ServiceFixture f;
    std::unique_ptr<TfmMain> window;
};

// The shown tabs' left and right edges in the bar.
QPair<int, int> ShownTabsSpan(const QTabBar& bar)
{
    int left = INT_MAX, right = INT_MIN;
    for (int i = 0; i < bar.count(); ++i)
        if (bar.isTabVisible(i)) {
            left = qMin(left, bar.tabRect(i).left());
            right = qMax(right, bar.tabRect(i).right());
        }
    return {left, right};
}

// Pixels of text darkness in a tab's rectangle: the caption's ink, not the tab's light shapes.
int InkOf(QTabBar& bar, int index)
{
    const QImage image = bar.grab(bar.tabRect(index)).toImage();
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 100)
                ++ink;
    return ink;
}

} // namespace

class TestMainWindowLook : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { ui::setMessageService(nullptr); }

    void manyTabsLeaveNoEmptySpaceBeforeTheFirst()
    {
        Session s;
        TfmMain& w = *s.window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        int opened = 0;
        for (const TMainEntry& e : MainEntries())
            if (e.Kind == TEntryKind::Tab && e.Visible && !e.Parent.isEmpty() && w.Trigger(e.Key))
                ++opened;
        QVERIFY(opened > 12);
        QTabBar& bar = *w.pgCtrlMain->tabBar();
        QApplication::processEvents();
        const int last = [&] {
            for (int i = bar.count() - 1; i >= 0; --i)
                if (bar.isTabVisible(i))
                    return i;
            return -1;
        }();
        // The bar scrolled to the last tab: the last tab ends inside the bar and no tab is hidden
        // behind a stretch of nothing on the left.
        w.pgCtrlMain->setCurrentIndex(last);
        QApplication::processEvents();
        Shot(&w, QStringLiteral("main-many-tabs-last"));
        QVERIFY(bar.tabRect(last).right() <= bar.width());
        const QPair<int, int> span = ShownTabsSpan(bar);
        QVERIFY2(span.second - span.first >= bar.width() - 60,
                 qPrintable(QStringLiteral("tabs from %1 to %2 in a bar of %3").arg(span.first).arg(span.second).arg(bar.width())));
        // Closing tabs from the right end keeps the rest against the bar's left edge or filling it.
        for (int closed = 0; closed < 6; ++closed) {
            w.pgCtrlMainClose(w.pgCtrlMain->currentIndex());
            QApplication::processEvents();
        }
        Shot(&w, QStringLiteral("main-many-tabs-closed"));
        const QPair<int, int> after = ShownTabsSpan(bar);
        QVERIFY2(after.first <= 0 || after.second - after.first >= bar.width() - 60,
                 qPrintable(QStringLiteral("tabs from %1 to %2 in a bar of %3").arg(after.first).arg(after.second).arg(bar.width())));
        // Back to the first: it starts at the bar's left edge.
        w.pgCtrlMain->setCurrentIndex(0);
        QApplication::processEvents();
        Shot(&w, QStringLiteral("main-many-tabs-first"));
        QCOMPARE(ShownTabsSpan(bar).first, 0);
    }

    // The sheets' tabs are 22 pixels high, and the current one's caption is bold: its tab widens by what the
    // bold face needs and its caption carries more ink than when another tab is current.
    void theCurrentTabsCaptionIsBoldInTabsOf22Pixels()
    {
        TSheetTabs tabs;
        for (const char* caption : {"Главная", "Финансовая статистика", "Операции Zenk"})
            tabs.addTab(new QWidget, QString::fromUtf8(caption));
        tabs.resize(700, 300);
        tabs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabs));
        QTabBar& bar = *tabs.tabBar();
        for (int i = 0; i < bar.count(); ++i)
            QCOMPARE(bar.tabRect(i).height(), 22);

        const int tab = 1;
        const int plainWidth = bar.tabRect(tab).width();
        const int plainInk = InkOf(bar, tab);
        tabs.setCurrentIndex(tab);
        QApplication::processEvents();
        QFont bold = bar.font();
        bold.setBold(true);
        const QString text = bar.tabText(tab);
        const int boldGain = QFontMetrics(bold).horizontalAdvance(text) - bar.fontMetrics().horizontalAdvance(text);
        QVERIFY(boldGain > 0);
        QCOMPARE(bar.tabRect(tab).width(), plainWidth + boldGain);
        const int boldInk = InkOf(bar, tab);
        QVERIFY2(boldInk > plainInk + plainInk / 10, qPrintable(QStringLiteral("%1 against %2").arg(boldInk).arg(plainInk)));
        // Left behind, it is plain again.
        tabs.setCurrentIndex(0);
        QApplication::processEvents();
        QCOMPARE(bar.tabRect(tab).width(), plainWidth);
    }

    // Without a desktop that names an icon theme, the toolbar's pictures come from the freedesktop theme, at
    // the 48 pixels the buttons draw; the hidden notification indicators get theirs when first shown.
    // Closing with news waiting on the events tab: the tab widget's own destructor takes the sheets away one by
    // one, each removal changing the current sheet and ending a marked one, after the sheet tabs' part of it is gone.
    void sheetsWithNewsWaitingCloseCleanly()
    {
        auto* tabs = new TSheetTabs;
        QWidget* events = new QWidget;
        tabs->addTab(events, QStringLiteral("События"));
        new TEventsTabMark(tabs, events);
        for (int i = 0; i < 110; ++i) {
            auto* sheet = new QWidget;
            tabs->addTab(sheet, QString::number(i));
            if (i % 3 == 0)
                tabs->SetSheetMarked(sheet, true);
        }
        tabs->setCurrentIndex(tabs->count() - 1);
        NotifyUnreadNotificationsAdded();
        QVERIFY(tabs->IsSheetMarked(events));
        tabs->show();
        QCoreApplication::processEvents();
        QPointer<QWidget> gone = events;
        delete tabs;
        QVERIFY(!gone);
    }

    void theToolbarTakesTheFreedesktopIconsAndTheIndicatorsTheirsWhenShown()
    {
        Session s;
        TfmMain& w = *s.window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(QIcon::themeName(), QStringLiteral("Adwaita"));
        for (const char* name : {"bnLogin", "bnUsers", "bnCards", "bnExit"}) {
            QAction* a = w.findChild<QAction*>(QString::fromLatin1(name));
            QVERIFY2(a, name);
            QCOMPARE(a->icon().actualSize(QSize(48, 48)), QSize(48, 48));
            QVERIFY2(!a->icon().name().isEmpty(), name);   // a theme's icon, not the style's
        }
        QLabel* indicator = w.FGifNew;
        QVERIFY(indicator && indicator->isHidden());
        QVERIFY(indicator->pixmap().isNull());
        indicator->show();
        QVERIFY(!indicator->pixmap().isNull());
        QCOMPARE(indicator->pixmap().size(), QSize(16, 16));
    }

    // Ten screens opened one after another, an early tab clicked, then the bar's right arrow: every later tab
    // can be scrolled to, up to the last, and the bar never shows empty space before its first tab.
    void theArrowsReachEveryTabAfterAnEarlyOneWasClicked()
    {
        Session s;
        TfmMain& w = *s.window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QStringList entries{"pmStat/Счета", "pmStat/Финансовая статистика", "pmCard/Список карт",
                                  "Пин-коды/Список имеющихся пин-кодов", "Пин-коды/Сводка по имеющимся пин-кодам",
                                  "Пин-коды/Скидки на продажу дилерам", "Администрирование/Касса/Кассовая книга",
                                  "Администрирование/Банк/Отчет по банкам",
                                  "Администрирование/Отчеты/Оборотные средства", "pmUsers/Чат поддержки клиентов"};
        for (const QString& key : entries)
            QVERIFY2(w.Trigger(key), qPrintable(key));
        QTabBar& bar = *w.pgCtrlMain->tabBar();
        QApplication::processEvents();
        QCOMPARE(bar.count(), 11);   // "События" and the ten
        QVERIFY(bar.tabRect(bar.count() - 1).right() > bar.width());   // more than the bar holds

        bar.setCurrentIndex(1);   // an early tab, as a click
        QApplication::processEvents();
        QAbstractButton* right = bar.findChild<QAbstractButton*>(QStringLiteral("ScrollRightButton"));
        QVERIFY(right && right->isVisible());
        const int last = bar.count() - 1;
        for (int click = 0; click < bar.count() && bar.tabRect(last).right() > bar.width(); ++click) {
            const int before = bar.tabRect(last).right();
            right->click();
            QApplication::processEvents();
            QVERIFY2(bar.tabRect(last).right() < before, "the right arrow did not move the tabs");
            QVERIFY2(bar.tabRect(0).left() <= 0, "empty space before the first tab");
        }
        Shot(&w, QStringLiteral("main-tabs-arrows-last"));
        QVERIFY(bar.tabRect(last).right() <= bar.width());
        QCOMPARE(bar.currentIndex(), 1);   // the arrows scroll; they do not change the tab
        const QPair<int, int> span = ShownTabsSpan(bar);
        QVERIFY2(span.second - span.first >= bar.width() - 60,
                 qPrintable(QStringLiteral("tabs from %1 to %2 in a bar of %3").arg(span.first).arg(span.second).arg(bar.width())));
    }

    void aDropDownButtonIsNotDrawnPressedAfterItsItemRan()
    {
        Session s;
        TfmMain& w = *s.window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QToolButton* button = w.sPanelBrevanto->findChild<QToolButton*>(QStringLiteral("bnReportsButton"));
        QVERIFY(button && button->menu());
        QMenu* menu = button->menu();
        bool menuShown = false;
        QTimer::singleShot(50, menu, [&] {
            menuShown = menu->isVisible();
            Shot(&w, QStringLiteral("main-dropdown-open"));
            QAction* item = nullptr;
            for (QAction* a : menu->actions())
                if (!a->isSeparator() && a->isEnabled() && !a->menu()) {
                    item = a;
                    break;
                }
            QVERIFY(item);
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(!menu->isVisible());
        QVERIFY(menuShown);
        QApplication::processEvents();
        Shot(&w, QStringLiteral("main-dropdown-after"));
        QVERIFY(!button->isDown());
        QStyleOptionToolButton option;
        option.initFrom(button);
        QVERIFY2(!button->testAttribute(Qt::WA_UnderMouse) || button->rect().contains(button->mapFromGlobal(QCursor::pos())),
                 "drawn as under the mouse after the menu closed away from it");
    }

    void aYesNoQuestionOpensOverTheWindowItAsksFrom()
    {
        Session s;
        TfmMain& w = *s.window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        ui::setMessageService(ui::qtMessageService());
        QStringList buttons;
        bool over = false;
        QTimer::singleShot(100, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            for (QAbstractButton* b : box->buttons())
                buttons << b->text();
            over = (box->frameGeometry().center() - w.frameGeometry().center()).manhattanLength() < 80;
            ShotScreen(QStringLiteral("main-yes-no-question"));
            box->button(QMessageBox::No)->click();
        });
        // Asked with a parent that is not shown (a dialog still being prepared): it opens over the main window.
        QWidget hidden;
        QVERIFY(!AskYesNo(QStringLiteral("Вы Уверены, что хотите акцептовать точку ?"), QString(),
                          TMsgDlgType::mtWarning, &hidden));
        QVERIFY(over);
        QCOMPARE(buttons.size(), 2);
    }

    // Short boxes are as wide as their titles (which the title bar would elide otherwise), and each kind shows
    // its own icon: a warning that asks to go on is drawn as a warning, a confirmation as a question.
    void boxesFitTheirTitlesAndShowTheIconOfTheirKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        QTest::newRow("information") << int(ui::MessageKind::Information) << QStringLiteral("Информация")
                                     << int(QMessageBox::Information);
        QTest::newRow("warning") << int(ui::MessageKind::Warning) << QStringLiteral("Предупреждение")
                                 << int(QMessageBox::Warning);
        QTest::newRow("warning to go on") << int(ui::MessageKind::WarningConfirmation)
                                          << QStringLiteral("Предупреждение") << int(QMessageBox::Warning);
        QTest::newRow("confirmation") << int(ui::MessageKind::Confirmation) << QStringLiteral("Подтвердить")
                                      << int(QMessageBox::Question);
        QTest::newRow("error") << int(ui::MessageKind::Error) << QStringLiteral("Ошибка") << int(QMessageBox::Critical);
    }
    void boxesFitTheirTitlesAndShowTheIconOfTheirKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(int, icon);
        ui::setMessageService(ui::qtMessageService());
        int width = 0, titleWidth = 0, shownIcon = -1;
        QTimer::singleShot(100, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            width = box->width();
            titleWidth = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(box->windowTitle());
            shownIcon = int(box->icon());
            ShotScreen(QStringLiteral("box-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
            box->reject();
        });
        ui::messages().showMessage(ui::MessageKind(kind), title, QStringLiteral("Да"), nullptr);
        QCOMPARE(shownIcon, icon);
        // The title with room for the title bar's icon and three buttons.
        QVERIFY2(width >= titleWidth + 100, qPrintable(QStringLiteral("%1 against %2").arg(width).arg(titleWidth)));
    }
};

BREVANTO_QTEST(TestMainWindowLook)

} // namespace tst_MainWindowLook

#include "tst_MainWindowLook.moc"

// Every window the main window's commands and the shared entry points open, on the demo set and a 1024×768
// screen: each opens within the screen with its frame and title, and can be made no larger than that.
#include "access/rights/AdmTerritory.h"
#include "access/support/AdminSupportTopics.h"
#include "app/ProgramOpeners.h"
#include "network/incass/Incass2OrderList.h"
#include "network/incass/IncassOrder.h"
#include "network/incass/IncassOrderList.h"
#include "shell/Openers.h"
#include "shell/dialogs/AmountField.h"
#include "shell/lists/ChildForm.h"
#include "shell/mainwindow/MainEntries.h"
#include "shell/mainwindow/MainForm.h"
#include "tests/support/DemoMainWindow.h"
#include "tests/support/EveryEntry.h"
#include "tests/support/FormLoad.h"
#include "tests/support/ModalCloser.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QSignalBlocker>
#include <QTimer>
#include <QTest>

#include "tests/testmain/QtTestRegistry.h"

namespace tst_ScreenFit {

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
// What a window manager adds around a window: its borders, and its title bar above.
constexpr int kBorders = 8;
constexpr int kTitle = 30;

// The screen a window's client area gets once its frame is taken off.
QSize Room() { return {kScreenWidth - kBorders, kScreenHeight - kBorders - kTitle}; }

// The size a window cannot be made smaller than.
QSize Smallest(const QWidget& w) { return w.minimumSizeHint().expandedTo(w.minimumSize()); }

// Names the parts that make a window too large, for the failure to point at them.
void DumpWide(const QWidget& w, int depth = 0)
{
    for (QObject* o : w.children()) {
        auto* c = qobject_cast<QWidget*>(o);
        if (!c || c->isHidden())
            continue;
        const QSize m = Smallest(*c);
        if (m.width() > 300 || m.height() > 300)
            qWarning("  wide part: %s%s %s %dx%d", qPrintable(QString(depth * 2, u' ')), c->metaObject()->className(),
                     qPrintable(c->objectName()), m.width(), m.height());
        if (m.width() > 500 || m.height() > 500)
            DumpWide(*c, depth + 1);
    }
}

QString Fault(const QWidget& w)
{
    const QSize room = Room();
    const QSize least = Smallest(w);
    QStringList faults;
    if (w.width() > room.width() || w.height() > room.height())
        faults << QStringLiteral("opens %1×%2").arg(w.width()).arg(w.height());
    if (least.width() > room.width() || least.height() > room.height())
        faults << QStringLiteral("cannot shrink below %1×%2").arg(least.width()).arg(least.height());
    if (faults.isEmpty())
        return {};
    DumpWide(w);
    return QStringLiteral("%1 \"%2\": %3")
        .arg(QString::fromLatin1(w.metaObject()->className()), w.windowTitle(), faults.join(QStringLiteral(", ")));
}

// Measures every window that an operation opens, modal or not, once it stands still, then closes it.
class FitWatcher
{
public:
    FitWatcher()
    {
        FCloser.StillTicks = 5;
        FCloser.Inspect = [this](QWidget& w) { measure(w); };
    }
    // Runs `operation`, then measures and closes what it left open beside `keep`.
    void Run(const QString& label, const std::function<void()>& operation, QWidget* keep = nullptr)
    {
        FLabel = label;
        testsupport::RunAndInspectNewWindows(operation, keep, [this](QWidget& w) { measure(w); });
    }

    QStringList faults;
    QStringList met;

    void Check(const QString& label, QWidget& w)
    {
        FLabel = label;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        measure(w);
    }

private:
    void measure(QWidget& w)
    {
        met << FLabel + QStringLiteral(": ") + QString::fromLatin1(w.metaObject()->className());
        const QString fault = Fault(w);
        if (!fault.isEmpty())
            faults << FLabel + QStringLiteral(" → ") + fault;
    }
    testsupport::ModalCloser FCloser;
    QString FLabel;
};


} // namespace

class TestScreenFit : public QObject
{
    Q_OBJECT
public:
    // The offscreen platform gets a single 1024×768 screen before the application starts.
    static void initMain()
    {
        static const QString config = QDir::temp().filePath(QStringLiteral("brevanto-screen-1024x768.json"));
        QFile file(config);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QStringLiteral("{\"windowFrameMargins\": false, \"screens\": [{\"name\": \"S1024\", \"x\": 0, "
                                      "\"y\": 0, \"width\": %1, \"height\": %2, \"logicalDpi\": 96, "
                                      "\"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                           .arg(kScreenWidth)
                           .arg(kScreenHeight)
                           .toUtf8());
        file.close();
        qputenv("QT_QPA_PLATFORM", QStringLiteral("offscreen:configfile=%1").arg(config).toLocal8Bit());
    }

private slots:
    void theScreenIs1024x768()
    {
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(kScreenWidth, kScreenHeight));
    }

    void everyDialogFitsTheScreen()
    {
        testsupport::DemoSession demo;
        TfmMain window;
        QString why;
        QVERIFY2(testsupport::ShowDemoMainWindow(demo, window, QRect(QPoint(0, 0), Room()), why), qPrintable(why));

        FitWatcher watcher;
        testsupport::OpenEveryEntry(window, {TEntryKind::Dialog},
                                    [&](const QString& label, const std::function<void()>& open) {
                                        watcher.Run(label, open, &window);
                                    });
        // Dialogs that screens open, at their largest.
        {
            TfmIncass2Order order;
            order.SetEmpty();
            order.edtCardCount->setText(QStringLiteral("2"));
            order.ApplyCardCount();
            watcher.Check(QStringLiteral("the incassation order with cards"), order);
        }
        for (const QString& fault : watcher.faults)
            qWarning("%s", qPrintable(fault));
        QVERIFY2(watcher.faults.isEmpty(), qPrintable(QString::number(watcher.faults.size()) + QStringLiteral(" do not fit")));
    }

    void everyScreenFitsTheMainWindow()
    {
        testsupport::DemoSession demo;
        TfmMain window;
        QString why;
        QVERIFY2(testsupport::ShowDemoMainWindow(demo, window, QRect(QPoint(0, 0), Room()), why), qPrintable(why));

        FitWatcher watcher;
        QStringList faults;
        QSet<QString> measured;
        for (const TMainEntry& e : MainEntries()) {
            if (e.Kind != TEntryKind::Tab || measured.contains(e.Opener) || !window.EntryAvailable(e.Key))
                continue;
            watcher.Run(e.Key, [&] { window.Trigger(e.Key); }, &window);
            QApplication::processEvents();
            if (TChildForm* screen = window.Screen(e.Opener)) {
                measured << e.Opener;
                const QSize least = Smallest(window);
                const bool fits = least.width() <= Room().width() && least.height() <= Room().height();
                if (!fits) {
                    faults << QStringLiteral("%1 (%2): the main window cannot shrink below %3×%4 (the screen %5×%6)")
                                  .arg(e.Key, e.Opener)
                                  .arg(least.width())
                                  .arg(least.height())
                                  .arg(Smallest(*screen).width())
                                  .arg(Smallest(*screen).height());
                    DumpWide(*screen);
                }
            }
            if (QWidget* sheet = window.Sheet(e.Sheet))
                window.pgCtrlMainClose(window.pgCtrlMain->indexOf(sheet));
        }
        faults << watcher.faults;
        for (const QString& fault : faults)
            qWarning("%s", qPrintable(fault));
        QVERIFY2(faults.isEmpty(), qPrintable(QString::number(faults.size()) + QStringLiteral(" do not fit")));
    }

    // Lists the server fills may hold names far longer than the demo's, there before the screen is first shown:
    // such a name is cut in the closed box, so that the screen asks for no more width, and shown whole in the open
    // list.
    void longNamesInListsDoNotWidenScreens()
    {
        testsupport::DemoSession demo;
        QString why;
        QVERIFY2(demo.Ready(why), qPrintable(why));
        TfmMain window;
        demo.SignIn(window);
        QVERIFY(window.LoggedIn());

        const QString longName = QStringLiteral("Управление инкассации Северо-Западного федерального округа, отделение 12");
        struct TCase
        {
            const char* Screen;
            std::function<TChildForm*(QWidget*)> Make;
            QStringList Lists;
        };
        const TCase cases[] = {
            {"support chat", [](QWidget* o) { return new TfmAdminSupportTopics(o); },
             {QStringLiteral("cbCategory"), QStringLiteral("cbUrgency")}},
            // Without a sheet the directory is a window of its own only when it has no owner.
            {"territories", [](QWidget*) { return new TfmAdmTerritory(nullptr); },
             {QStringLiteral("cbCountry"), QStringLiteral("cbRegion")}},
            {"ATM incassation", [](QWidget* o) { return new TfmIncass2OrderList(o); },
             {QStringLiteral("cbStatus"), QStringLiteral("cbNumPoint")}},
            {"older ATM incassation", [](QWidget* o) { return new TfmIncassOrderList(o); },
             {QStringLiteral("cbStatus"), QStringLiteral("cbNumPoint")}},
        };
        QByteArrayList cut;
        for (const TCase& c : cases) {
            const QByteArray screenName(c.Screen);
            // The least width of a new screen, with the long name added to each of its lists or without.
            const auto leastWidth = [&](bool withLongName) {
                std::unique_ptr<TChildForm> screen(c.Make(&window));
                testsupport::Loaded(*screen);
                QList<QComboBox*> lists;
                for (const QString& name : c.Lists)
                    lists << screen->findChildren<QComboBox*>(name);
                if (lists.size() < c.Lists.size())
                    return -1;
                if (withLongName)
                    for (QComboBox* list : lists) {
                        const QSignalBlocker quiet(list);
                        list->addItem(longName);
                        list->setCurrentIndex(list->count() - 1);
                    }
                screen->show();
                if (!QTest::qWaitForWindowExposed(screen.get()))
                    return -1;
                const int least = Smallest(*screen).width();
                for (QComboBox* list : lists) {
                    if (!list->isVisibleTo(screen.get()))
                        continue;
                    list->showPopup();
                    const int popup = list->view()->width();
                    list->hidePopup();
                    if (withLongName && popup < list->fontMetrics().horizontalAdvance(longName))
                        cut << screenName + ' ' + list->objectName().toLatin1();
                }
                return least;
            };
            const int usual = leastWidth(false);
            QVERIFY2(usual > 0, screenName.constData());
            const int withLongName = leastWidth(true);
            QVERIFY2(withLongName == usual, qPrintable(QStringLiteral("%1: %2 px wide with the long name, %3 without")
                                                           .arg(QString::fromLatin1(screenName))
                                                           .arg(withLongName)
                                                           .arg(usual)));
        }
        QVERIFY2(cut.isEmpty(), ("the open list cuts the long name: " + cut.join(", ")).constData());
    }
};

BREVANTO_QTEST(TestScreenFit)

} // namespace tst_ScreenFit

#include "tst_ScreenFit.moc"

// Every window the main window's commands and the shared entry points open, on the demo set and a 1024×768
// screen: each opens within the screen with its frame and title, and can be made no larger than that.
#include "app/ProgramOpeners.h"
#include "network/incass/IncassOrder.h"
#include "shell/Openers.h"
#include "shell/lists/ChildForm.h"
#include "shell/mainwindow/MainEntries.h"
#include "shell/mainwindow/MainForm.h"
#include "tests/support/DemoSession.h"
#include "tests/support/EveryEntry.h"
#include "tests/support/ModalCloser.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSet>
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
        const QWidgetList before = QApplication::topLevelWidgets();
        const QSet<QWidget*> old(before.cbegin(), before.cend());
        operation();
        QTest::qWait(30);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!old.contains(w) && w != keep && w->isVisible() && !qobject_cast<TfmWaitMini*>(w)) {
                measure(*w);
                w->close();
            }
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

// Screens whose layout still needs more than the 1024×768 screen gives; each leaves the list when it fits.
const QSet<QString> kNotYetFitting = {
    QStringLiteral("TfmMultiprocessingGo"),
    QStringLiteral("TfmAdmHowOperators"),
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
        QString why;
        QVERIFY2(demo.Ready(why), qPrintable(why));
        RegisterProgramOpeners();
        TfmMain window;
        demo.SignIn(window);
        QVERIFY(window.LoggedIn());
        window.setGeometry(QRect(QPoint(0, 0), Room()));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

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
        QString why;
        QVERIFY2(demo.Ready(why), qPrintable(why));
        RegisterProgramOpeners();
        TfmMain window;
        demo.SignIn(window);
        QVERIFY(window.LoggedIn());
        window.setGeometry(QRect(QPoint(0, 0), Room()));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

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
                if (!fits && !kNotYetFitting.contains(e.Opener)) {
                    faults << QStringLiteral("%1 (%2): the main window cannot shrink below %3×%4 (the screen %5×%6)")
                                  .arg(e.Key, e.Opener)
                                  .arg(least.width())
                                  .arg(least.height())
                                  .arg(Smallest(*screen).width())
                                  .arg(Smallest(*screen).height());
                    DumpWide(*screen);
                } else if (fits && kNotYetFitting.contains(e.Opener)) {
                    faults << QStringLiteral("%1 fits now: take it off the list of screens that do not").arg(e.Opener);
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
};

BREVANTO_QTEST(TestScreenFit)

} // namespace tst_ScreenFit

#include "tst_ScreenFit.moc"

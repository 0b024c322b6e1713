// The start of the main window against a bare Qt Widgets dialog: each made and first painted in a fresh process
// of this program, so both pay Qt's cold font and style work as a start does. They run alternately; each child
// times the making of its application object and then its own making, showing and first paint, not the set-up
// both have in between (the service object over throw-away folders, a user who holds every right, every screen
// and dialog of the command table registered). Prints the best and the median of each, their ratios and the goal.
//
// The floor the goal is set against is the bare dialog at the main window's size. The main window opens
// maximised, and a window's first paint costs by its pixels whatever it holds: the first touch of each page of
// its backing store, and long frame lines whose spans the raster engine hands to its threads. On a virtual
// machine both cost many times what they cost on a desktop (a page fault here takes ~12 µs), so a small dialog
// would measure the machine's price for a screenful of pixels, not the program. The small dialog is printed too.
#include "core/service/dmApi.h"
#include "shell/Openers.h"
#include "shell/lists/ChildForm.h"
#include "shell/mainwindow/MainEntries.h"
#include "shell/mainwindow/MainForm.h"
#include "tests/support/ServiceFixture.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Notes the first paint of a top-level window.
class TPaintSeen : public QObject
{
public:
    bool Seen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            Seen = true;
        return QObject::eventFilter(watched, event);
    }
};

void ShowAndPaint(QWidget& w)
{
    TPaintSeen seen;
    w.installEventFilter(&seen);
    w.show();
    QElapsedTimer guard;
    guard.start();
    while (!seen.Seen && guard.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();   // the rest of the window's paint pass
    w.removeEventFilter(&seen);
}

void RegisterEveryOpener()
{
    for (const TMainEntry& e : MainEntries()) {
        if (e.Kind == TEntryKind::Tab)
            Openers().RegisterScreen(e.Opener, [](QWidget* owner, QWidget* sheet, const TOpenArgs&) {
                return new TChildForm(owner, sheet);
            });
        else if (e.Kind == TEntryKind::Dialog)
            Openers().RegisterDialog(e.Opener, [](QWidget*, const TOpenArgs&) { return false; });
    }
}

QList<int32_t> EveryCommand()
{
    QList<int32_t> numbers;
    for (const TMainEntry& e : MainEntries())
        numbers << e.Command;
    for (const TSheetDef& s : MainSheets())
        numbers << s.Command;
    return numbers;
}

enum class TChild { Window, Dialog, ScreenDialog };

struct TMode
{
    const char* Flag;
    TChild Child;
};
const TMode kModes[] = {{"--start-window", TChild::Window},
                        {"--start-dialog", TChild::Dialog},
                        {"--start-screen-dialog", TChild::ScreenDialog}};

// One child's run: prints its milliseconds on stdout, with the making of the application object that a start pays
// (`appMs`) and without the set-up.
int RunChild(TChild child, double appMs)
{
    testsupport::ServiceFixture f;
    f.LogIn();
    f.api->UserKey->SetAccessComands(EveryCommand());
    RegisterEveryOpener();
    const IUserKeyPtr key = f.api->UserKey;

    QElapsedTimer t;
    t.start();
    if (child == TChild::Window) {
        TfmMain w;
        w.Authorize = [&](QString& server) {
            f.api->UserKey = key;
            server = QStringLiteral("Сервер");
            return true;
        };
        w.mMnInputClick();
        if (QScreen* screen = w.screen())
            w.setGeometry(screen->availableGeometry());
        // The pointer rests on the empty middle of the window, as after a start from a launcher. Where the
        // platform leaves it, on the first toolbar button, its hover puts the button's tip in the status bar,
        // which lays the bar out again after the first paint.
        QCursor::setPos(w.geometry().center());
        ShowAndPaint(w);
        std::printf("%.3f\n", appMs + t.nsecsElapsed() / 1e6);
        if (!w.LoggedIn())
            return 2;
    } else {
        QDialog d;
        d.setWindowTitle(QStringLiteral("Диалог"));
        auto* layout = new QVBoxLayout(&d);
        layout->addWidget(new QLabel(QStringLiteral("Имя пользователя"), &d));
        layout->addWidget(new QLineEdit(&d));
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
        layout->addWidget(buttons);
        // The floor: the same dialog at the main window's size, which pays for as many pixels.
        if (child == TChild::ScreenDialog)
            if (QScreen* screen = d.screen())
                d.setGeometry(screen->availableGeometry());
        ShowAndPaint(d);
        std::printf("%.3f\n", appMs + t.nsecsElapsed() / 1e6);
    }
    std::fflush(stdout);
    return 0;
}

double RunInChild(TChild child)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    for (const TMode& m : kModes)
        if (m.Child == child)
            p.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(m.Flag)});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return -1;
    bool ok = false;
    const double ms = QString::fromLatin1(p.readAllStandardOutput()).trimmed().toDouble(&ok);
    return ok ? ms : -1;
}

std::vector<double> gWindow, gDialog, gScreenDialog;

void BM_StartAlternated(benchmark::State& state)
{
    for (auto _ : state) {
        const double dialog = RunInChild(TChild::Dialog);
        const double window = RunInChild(TChild::Window);
        const double screenDialog = RunInChild(TChild::ScreenDialog);
        if (dialog < 0 || window < 0 || screenDialog < 0) {
            state.SkipWithError("a child run failed");
            return;
        }
        gDialog.push_back(dialog);
        gWindow.push_back(window);
        gScreenDialog.push_back(screenDialog);
        state.SetIterationTime((dialog + window + screenDialog) / 1e3);
    }
    state.counters["window_ms"] = gWindow.back();
    state.counters["dialog_ms"] = gDialog.back();
    state.counters["dialog_at_window_size_ms"] = gScreenDialog.back();
}

BENCHMARK(BM_StartAlternated)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(12);

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double Best(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    for (int i = 1; i < argc; ++i)
        for (const TMode& m : kModes)
            if (std::strcmp(argv[i], m.Flag) == 0) {
                QElapsedTimer t;
                t.start();
                QApplication app(argc, argv);
                return RunChild(m.Child, t.nsecsElapsed() / 1e6);
            }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!gWindow.empty() && gWindow.size() == gDialog.size()) {
        std::printf("%zu alternated runs, each in a fresh process\n", gWindow.size());
        std::printf("small dialog made and painted:    best %8.2f ms, median %8.2f ms\n", Best(gDialog), Median(gDialog));
        std::printf("main window made and painted:     best %8.2f ms, median %8.2f ms\n", Best(gWindow), Median(gWindow));
        std::printf("the dialog at the window's size:  best %8.2f ms, median %8.2f ms\n",
                    Best(gScreenDialog), Median(gScreenDialog));
        std::printf("main window / the dialog at its size: best %.2f, median %.2f (goal <= 2.5)\n",
                    Best(gWindow) / Best(gScreenDialog), Median(gWindow) / Median(gScreenDialog));
        std::printf("main window / the small dialog: best %.2f, median %.2f (reference)\n",
                    Best(gWindow) / Best(gDialog), Median(gWindow) / Median(gDialog));
    }
    return 0;
}

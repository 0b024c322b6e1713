// The fonts' load started at the program's start may still run when the application object goes.
#include "shell/mainwindow/FontPreload.h"

#include <QApplication>
#include <QFontDatabase>
#include <QProcess>
#include <QTest>

#include <cstring>

namespace {
const char kQuickExit[] = "--quick-exit";
}

class TestFontPreload : public QObject
{
    Q_OBJECT
private slots:
    void anApplicationThatGoesAtOnceWaitsForTheLoadAndExitsCleanly()
    {
        // The child goes straight after starting the load, mostly while fontconfig is still reading; a torn-down
        // font database under the load's feet would crash it now and then, so it runs a number of times.
        for (int i = 0; i < 12; ++i) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kQuickExit)});
            QVERIFY(child.waitForFinished(30000));
            QCOMPARE(child.exitStatus(), QProcess::NormalExit);
            QCOMPARE(child.exitCode(), 0);
        }
    }

    void theFontsAreThereAfterTheLoadAsBefore()
    {
        PreloadFontDatabase();
        PreloadFontDatabase();   // a second start does nothing
        QVERIFY(!QFontDatabase::families().isEmpty());
        QVERIFY(QFontMetrics(QApplication::font()).height() > 0);
    }
};

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], kQuickExit) == 0) {
        QApplication app(argc, argv);
        PreloadFontDatabase();
        return 0;
    }
    QApplication app(argc, argv);
    TestFontPreload test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_FontPreload.moc"

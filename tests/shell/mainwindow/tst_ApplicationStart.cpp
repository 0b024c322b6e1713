// Start-up stops that the user must be told about: what stopped it, in one error box, and no window left.
#include "core/local/UserFolders.h"
#include "core/service/dmApi.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/mainwindow/ApplicationStart.h"
#include "shell/mainwindow/StartForm.h"
#include "tests/support/ServiceFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_ApplicationStart {

class TestApplicationStart : public QObject
{
    Q_OBJECT
private:
    std::shared_ptr<ui::RecordingMessageService> m_messages;

    // A first start that succeeds, so that the data folder holds its settings and language; then `spoil`
    // breaks something and a second start runs. The text of its one error box.
    QString SecondStartFails(const std::function<void()>& spoil)
    {
        QTemporaryDir program, appData;
        testsupport::SeedLanguageFiles(program.filePath(QStringLiteral("Template/LANG")));
        {
            TApplicationStart start(program.path() + u'/', appData.path());
            if (!start.Start())
                return QStringLiteral("the first start failed");
        }
        spoil();
        m_messages->shown.clear();
        TApplicationStart start(program.path() + u'/', appData.path());
        if (start.Start())
            return QStringLiteral("the second start went on");
        if (start.MainWindow() || start.Service() || dmApi)
            return QStringLiteral("a window or the service object is left");
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<TfmStartForm*>(top) && top->isVisible())
                return QStringLiteral("the splash is left");
        if (m_messages->shown.size() != 1 || m_messages->shown.first().kind != ui::MessageKind::Error)
            return QStringLiteral("not one error box");
        return m_messages->shown.first().text;
    }

private slots:
    void init()
    {
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    void cleanup() { ui::setMessageService(nullptr); }

    void aBrokenLanguageFileStopsTheStartWithItsName()
    {
        QString langFile;
        const QString text = SecondStartFails([&] {
            langFile = PathData() + QStringLiteral("LANG/ru.xml");
            QFile f(langFile);
            if (f.open(QIODevice::WriteOnly))
                f.write("<lang><messages><message name=\"message641\"");
        });
        QVERIFY2(text.contains(QStringLiteral("Возникла ошибка: ")), qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral("\nпри загрузке файла: ") + langFile), qPrintable(text));
    }

    void unreadableSettingsAreSaidToBeTheCause()
    {
        QString options;
        const QString text = SecondStartFails([&] {
            options = PathData() + QStringLiteral("Options.ini");
            QFile::remove(options);
            QDir().mkdir(options);  // cannot be read, for root too
        });
        QVERIFY2(text.contains(QStringLiteral("Не удалось прочитать настройки из файла Options.ini")), qPrintable(text));
        QVERIFY2(text.contains(options), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("при загрузке файла")), qPrintable(text));
    }

    // A damaged settings file is told of in a box while the splash, which stays on top, still stands: the box
    // stands above it and has the focus, so the start does not seem to hang on its splash.
    void aBoxOfTheStartStandsAboveTheSplashWithTheFocus()
    {
        ui::setMessageService(nullptr);
        QTemporaryDir program, appData;
        testsupport::SeedLanguageFiles(program.filePath(QStringLiteral("Template/LANG")));
        {
            TApplicationStart start(program.path() + u'/', appData.path());
            QVERIFY(start.Start());
        }
        {
            QFile options(PathData() + QStringLiteral("Options.ini"));
            QVERIFY(options.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QByteArray noise(64 * 1024, '\0');
            for (int i = 0; i < noise.size(); ++i)
                noise[i] = char((i * 7919) % 251);
            options.write(noise);
        }
        struct TSeen
        {
            int boxes = 0;
            QStringList faults;
            QPointer<QMessageBox> shown;
        } seen;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            // Judged once it has stood for a moment, as the user meets it.
            if (box != seen.shown) {
                seen.shown = box;
                return;
            }
            bool splash = false;
            for (QWidget* top : QApplication::topLevelWidgets())
                splash = splash || (qobject_cast<TfmStartForm*>(top) && top->isVisible());
            ++seen.boxes;
            if (splash && !box->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
                seen.faults << QStringLiteral("under the splash: ") + box->text();
            if (QApplication::activeWindow() != box || !box->isAncestorOf(QApplication::focusWidget()))
                seen.faults << QStringLiteral("without the focus: ") + box->text();
            box->accept();
        });
        watch.start();
        TApplicationStart start(program.path() + u'/', appData.path());
        start.Start();
        watch.stop();
        QVERIFY(seen.boxes > 0);
        QVERIFY2(seen.faults.isEmpty(), qPrintable(seen.faults.join(u'\n')));
    }
};

BREVANTO_QTEST(TestApplicationStart)

} // namespace tst_ApplicationStart

#include "tst_ApplicationStart.moc"

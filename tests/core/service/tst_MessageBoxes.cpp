/*
 * Exercises the message boxes, command-based enabling of actions, hex conversion, folder cleaning
 * and the wait window through Qt Test. The test slots share one recording message service, which
 * keeps the boxes shown and takes its answers from a queue, so box results can be checked in code.
 * Qt Test calls init before and cleanup after each test slot, so the service and the log pointer,
 * both set through free functions, do not carry over. File tests work inside temporary directories
 * that vanish with their scope.
 */
#include "core/ThreadLog.h"
#include "core/local/UserKey.h"
#include "core/service/AccessHelpers.h"
#include "core/service/MessageBoxes.h"
#include "core/service/WaitWindow.h"
#include "platform/ui/RecordingMessageService.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_MessageBoxes {

class TestMessageBoxes : public QObject
{
    Q_OBJECT

    std::shared_ptr<ui::RecordingMessageService> m_messages;

private slots:
    void init()
    {
        // A new recorder per test makes indexes such as shown[1] count only that test's boxes.
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    void cleanup()
    {
        // The log is handed over as a raw pointer while the test's local shared_ptr owns it, so it
        // must be detached before another test shows a box. Doing it here also covers a QCOMPARE
        // that returns early.
        SetMessageLog(nullptr);
        ui::setMessageService(nullptr);
    }

    void boxesHaveTheirTitlesAndOnlyErrorsAreLogged()
    {
        QTemporaryDir dir;
        TThreadLogOptions options;
        auto log = std::make_shared<TThreadLog>(dir.filePath("Brevanto.log"), options);
        // With no log set the box is still recorded, as shown[0], which is why the title checks
        // below start at 1.
        ShowError("before the log exists");
        SetMessageLog(log.get());
        ShowError("сбой связи");
        QCOMPARE(ShowInfo("готово"), 1);
        // Queued just before the confirm box so that the Cancel goes to it and comes back as 2.
        m_messages->answers.enqueue(ui::Answer::Cancel);
        QCOMPARE(ShowConfirm("удалить?"), 2);

        QCOMPARE(m_messages->shown.size(), 4);
        QCOMPARE(m_messages->shown[1].title, QString("Ошибка"));
        QCOMPARE(m_messages->shown[2].title, QString("Информация"));
        QCOMPARE(m_messages->shown[3].title, QString("Подтвердить"));

        // Entries must have reached the file before it is read back.
        log->Flush();
        QFile f(log->CurrentFilePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY(text.contains("error - сбой связи"));
        QVERIFY(!text.contains("before the log exists"));
        QVERIFY(!text.contains("готово"));
    }

    void commandNumbersDecideWhatIsEnabled()
    {
        // Without a key only -1 is enabled. With a key granting {5}, 0 and 5 are enabled and 6 is
        // not.
        QCOMPARE(IsEnable(-1, nullptr), true);
        QCOMPARE(IsEnable(0, nullptr), false);
        QCOMPARE(IsEnable(5, nullptr), false);

        IUserKeyPtr key = CreateUserKey();
        key->SetAccessComands({5});
        QCOMPARE(IsEnable(0, key.get()), true);
        QCOMPARE(IsEnable(5, key.get()), true);
        QCOMPARE(IsEnable(6, key.get()), false);

        // A menu item not granted is disabled while its granted sub-items stay enabled.
        QToolBar bar;
        QAction* login = bar.addAction("Логин");
        SetCommandNumber(login, -1);
        QMenu menu;
        QAction* parent = menu.addAction("Пользователи");
        SetCommandNumber(parent, 7);
        // QAction::setMenu does not take ownership, so the submenu is given a parent that deletes
        // it.
        auto* sub = new QMenu(&menu);
        parent->setMenu(sub);
        QAction* granted = sub->addAction("Список");
        SetCommandNumber(granted, 5);
        QAction* users = bar.addAction("Пользователи");
        users->setMenu(&menu);
        SetCommandNumber(users, 0);

        SetEnablePanel(&bar, nullptr);
        QVERIFY(login->isEnabled());
        QVERIFY(!users->isEnabled());
        QVERIFY(!granted->isEnabled());

        // The nesting is users (0), parent (7), granted (5). The key lacks 7, yet the walk has to
        // continue below the disabled parent to reach 5.
        SetEnablePanel(&bar, key.get());
        QVERIFY(users->isEnabled());
        QVERIFY(!parent->isEnabled());
        QVERIFY(granted->isEnabled());
    }

    void hexTexts()
    {
        // The separator follows every byte, the last one included.
        QCOMPARE(StrToHex("abc", ":"), QString("61:62:63:"));
        QCOMPARE(HexToStr("616263"), QByteArray("abc"));
        // An unpaired last digit is dropped: 61 and 62 give "ab", the final 6 is ignored.
        QCOMPARE(HexToStr("61626"), QByteArray("ab"));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, HexToStr("6x"));
        // A sign is refused even though common number parsers accept it.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, HexToStr("+1"));
    }

    void folderCleaning()
    {
        QTemporaryDir dir;
        QDir d(dir.path());
        QVERIFY(d.mkpath("logs/2023-09-13/deep"));
        for (const char* name : {"logs/a.log", "logs/.hidden", "logs/2023-09-13/b.log", "logs/2023-09-13/deep/c"}) {
            QFile f(d.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // Read-only, so the later recursive removal must also cope with a file lacking write
        // permission.
        QFile::setPermissions(d.filePath("logs/2023-09-13/b.log"), QFile::ReadOwner);

        // ClearDir leaves the hidden file, while ClearTempDirectory below deletes it too but keeps
        // files in subdirectories.
        ClearDir(d.filePath("logs"));
        QVERIFY(!QFile::exists(d.filePath("logs/a.log")));
        QVERIFY(QFile::exists(d.filePath("logs/.hidden")));
        ClearTempDirectory(d.filePath("logs") + "/");
        QVERIFY(!QFile::exists(d.filePath("logs/.hidden")));
        QVERIFY(QFile::exists(d.filePath("logs/2023-09-13/b.log")));

        // A link inside is removed, never what it points at.
        QFile outside(d.filePath("outside.txt"));
        QVERIFY(outside.open(QIODevice::WriteOnly));
        outside.close();
        // Changing permissions through a link affects its target, so a read-only target reveals
        // whether the removal touched it.
        QFile::setPermissions(outside.fileName(), QFile::ReadOwner);
        QVERIFY(QFile::link(outside.fileName(), d.filePath("logs/link")));

        QVERIFY(_RemoveDir(d.filePath("logs")));
        QVERIFY(!d.exists("logs"));
        QVERIFY(QFile::exists(outside.fileName()));
        QCOMPARE(QFile::permissions(outside.fileName()) & QFile::WriteOwner, QFile::Permissions());
    }

    void waitWindowShowsItsStatusAndSeedsItsPicture()
    {
        QTemporaryDir dir;
        QDir d(dir.path());
        QVERIFY(d.mkpath("data/LANG") && d.mkpath("Template/LANG"));
        QImage img(479, 137, QImage::Format_RGB32);
        img.fill(Qt::white);
        QVERIFY(img.save(d.filePath("Template/LANG/wait_ru.png")));

        TfmWaitMini wait;
        QCOMPARE(wait.StatusText(), QString("Подготовка запроса"));
        QString error;
        // The data folder is still empty, so the picture has to come from the template folder; the
        // second call must succeed with the copy already in place.
        QVERIFY(wait.LoadBackground(d.filePath("data/LANG"), "ru", d.filePath("Template/LANG"), error));
        QVERIFY(QFile::exists(d.filePath("data/LANG/wait_ru.png")));
        QVERIFY(wait.LoadBackground(d.filePath("data/LANG"), "ru", d.filePath("Template/LANG"), error));

        wait.FormWaitMiniStart("Загрузка списка");
        QVERIFY(wait.isVisible());
        QCOMPARE(wait.StatusText(), QString("Загрузка списка"));
        wait.FormWaitMiniUpdateTitle("Разбор ответа");
        QCOMPARE(wait.StatusText(), QString("Разбор ответа"));
        // Saves a picture of the window to the path in the variable, while it is still visible;
        // unset or empty skips this.
        if (!qEnvironmentVariableIsEmpty("BREVANTO_WAIT_SHOT"))
            wait.grab().save(qEnvironmentVariable("BREVANTO_WAIT_SHOT"));
        wait.FormWaitMiniHide();
        QVERIFY(!wait.isVisible());

        // A seed that cannot be copied is reported with the target path.
        TfmWaitMini other;
        // The missing folder was never created, so the copy has no place to go and the load
        // returns false.
        QVERIFY(!other.LoadBackground(d.filePath("missing/LANG"), "ru", d.filePath("Template/LANG"), error));
        QVERIFY(error.contains("Не удалось загрузить файл: "));
    }
};

BREVANTO_QTEST(TestMessageBoxes)

} // namespace tst_MessageBoxes

#include "tst_MessageBoxes.moc"

/*
 * Checks the one-line input box, both through GetValue and GetValueWithOld and as a form built
 * directly, and the window that lists information lines. The two functions block until their
 * dialog closes, so a test first queues a DialogScript step, which then fills in the open form,
 * presses a button and returns the dialog's result. What the step sees is copied into locals and
 * compared after the call returns. The recording message service installed around each test also
 * plays the file dialog, handing out the paths queued in it.
 */
#include "platform/ui/RecordingMessageService.h"
#include "shell/dialogs/OneValueDialogs.h"
#include "tests/shell/DialogScript.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_OneValueDialogs {

class TestOneValueDialogs : public QObject
{
    Q_OBJECT

    std::shared_ptr<ui::RecordingMessageService> m_messages;

    // Buttons are found by object name, so renaming one in the form breaks these tests at run time
    // and not at compile time. The result is read after the click, once the button's slot has
    // finished the dialog.
    static int click(QDialog& dialog, const char* button)
    {
        dialog.findChild<QPushButton*>(QString::fromLatin1(button))->click();
        return dialog.result();
    }

private slots:
    void init()
    {
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    void cleanup() { ui::setMessageService(nullptr); }

    void captionLabelsTheWindowTheBandAndTheEdit_data()
    {
        QTest::addColumn<QString>("hint");
        QTest::newRow("no hint") << QString();
        QTest::newRow("hint") << QStringLiteral("Не менее 8 символов");
    }
    void captionLabelsTheWindowTheBandAndTheEdit()
    {
        QFETCH(QString, hint);
        testsupport::DialogScript script;
        QString title, band, input, hintText;
        // Starts as true, the opposite of what is expected, so the final check also fails if the
        // step never ran.
        bool button = true;
        // The step has to be queued before GetValue is called, since that call does not return
        // while the box is open. The comparisons wait until afterwards because QCOMPARE and
        // QVERIFY leave with a bare return, which a lambda returning a value cannot contain.
        script.then([&](QDialog& d) {
            auto& form = static_cast<TFmInput&>(d);
            title = form.windowTitle();
            band = form.lblCaption->text();
            input = form.lblInput->text();
            hintText = form.lblHint->text();
            button = form.FileButtonVisible();
            form.edtInput->setText(QStringLiteral("s3cret"));
            return click(form, "btnOk");
        });
        // The leftover text shows that the function overwrites the caller's variable; the same
        // trick is used in the cancelling test.
        QString value = QStringLiteral("stale");
        QVERIFY(GetValue(QStringLiteral("Новый пароль"), hint, false, value));
        QCOMPARE(value, QStringLiteral("s3cret"));
        QCOMPARE(title, QStringLiteral("Новый пароль"));
        QCOMPARE(band, QStringLiteral("Новый пароль"));
        // One caption feeds three places, and only the label beside the edit gets a colon added.
        QCOMPARE(input, QStringLiteral("Новый пароль:"));
        QCOMPARE(hintText, hint);
        QVERIFY(!button);
    }

    void cancellingGivesFalseAndAnEmptyValue_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Отмена") << false;
        QTest::newRow("close box") << true;
    }
    void cancellingGivesFalseAndAnEmptyValue()
    {
        QFETCH(bool, closeBox);
        testsupport::DialogScript script;
        script.then([&](QDialog& d) {
            auto& form = static_cast<TFmInput&>(d);
            form.edtInput->setText(QStringLiteral("typed"));
            // The window's close box has no button to click, so close() stands for it; it must
            // give the same outcome as the cancel button.
            if (closeBox) {
                form.close();
                return form.result();
            }
            return click(form, "btnCancel");
        });
        QString value = QStringLiteral("stale");
        QVERIFY(!GetValueWithOld(QStringLiteral("Имя счёта"), QString(), false, value, QString(),
                                 QStringLiteral("old")));
        // Cancelling clears the variable: neither the caller's "stale", the typed text nor the old
        // value may come back. A caller therefore has to check the returned bool before using the
        // value.
        QVERIFY(value.isEmpty());
    }

    void oldValueConfirmedUnchangedComesBack()
    {
        testsupport::DialogScript script;
        QString shownText;
        script.then([&](QDialog& d) {
            // Read before the button is pressed, so it proves that the old value was already in
            // the edit and was not merely returned as a default.
            shownText = static_cast<TFmInput&>(d).edtInput->text();
            return click(d, "btnOk");
        });
        QString value;
        QVERIFY(GetValueWithOld(QStringLiteral("Имя счёта"), QString(), false, value, QString(),
                                QStringLiteral("Основной")));
        QCOMPARE(shownText, QStringLiteral("Основной"));
        QCOMPARE(value, QStringLiteral("Основной"));
    }

    void maskIsAppliedToTheEdit()
    {
        testsupport::DialogScript script;
        QString mask;
        script.then([&](QDialog& d) {
            auto& form = static_cast<TFmInput&>(d);
            mask = form.edtInput->inputMask();
            // In the mask 9 stands for an optional digit and the dash is fixed. The letter fits no
            // position and is dropped, so 1, 2 and 3 fill the first group, 4 and 5 go after the
            // dash, and the unfilled last place is left out: "123-45".
            QTest::keyClicks(form.edtInput, QStringLiteral("12a345"));
            return click(form, "btnOk");
        });
        QString value;
        QVERIFY(GetValue(QStringLiteral("Код"), QString(), false, value, QStringLiteral("999-999")));
        QCOMPARE(mask, QStringLiteral("999-999"));
        QCOMPARE(value, QStringLiteral("123-45"));
    }

    void fileButtonPutsTheChosenFullPathIntoTheEdit()
    {
        QTemporaryDir dir;
        // The detour through "sub/.." must be gone from the edit, leaving the file directly in the
        // temporary folder. Neither the subfolder nor the file is created, so the path has to be
        // tidied as text, without looking at the disk.
        const QString chosen = QDir(dir.path()).filePath(QStringLiteral("sub/../AmmyAdmin.exe"));
        testsupport::DialogScript script;
        QString afterChoice, afterCancel;
        bool visible = false;
        script.then([&](QDialog& d) {
            auto& form = static_cast<TFmInput&>(d);
            visible = form.FileButtonVisible();
            form.edtInput->setText(QStringLiteral("/opt/old/AmmyAdmin.exe"));
            // One path is queued for two presses. The first takes it; the second finds the queue
            // empty, which counts as a cancelled choice and must leave the edit as it was.
            m_messages->files.enqueue(chosen);
            form.actFile->trigger();
            afterChoice = form.edtInput->text();
            form.actFile->trigger();   // the file dialog cancelled
            afterCancel = form.edtInput->text();
            return click(form, "btnOk");
        });
        QString value;
        QVERIFY(GetValue(QStringLiteral("Путь к программе"), QString(), true, value));
        QVERIFY(visible);
        QCOMPARE(afterChoice, QDir(dir.path()).filePath(QStringLiteral("AmmyAdmin.exe")));
        QCOMPARE(afterCancel, afterChoice);
        QCOMPARE(value, afterChoice);
    }

    // BREVANTO_SCREENSHOTS=<folder> also saves the picture as shot-input.png.
    void editHasTheFocusWhenShown()
    {
        TFmInput form;
        form.setWindowTitle(QStringLiteral("Введите одноразовый пароль"));
        form.lblCaption->setText(form.windowTitle());
        form.lblInput->setText(form.windowTitle() + u':');
        form.lblHint->setText(QStringLiteral("Одноразовый пароль"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Focus arrives through the event loop, so the check is retried for a while and not made
        // just once.
        QTRY_COMPARE(form.focusWidget(), static_cast<QWidget*>(form.edtInput));
        // This is the box's size with a short hint; the long prompt test below uses the same 509
        // as its least width.
        QCOMPARE(form.size(), QSize(509, 167));
        const QString folder = qEnvironmentVariable("BREVANTO_SCREENSHOTS");
        if (!folder.isEmpty())
            QVERIFY(form.grab().save(QDir(folder).filePath(QStringLiteral("shot-input.png"))));
    }

    // A prompt widens the box to show it on one line while the screen has room; past that it wraps, and the box
    // stays within the screen (and the smallest one the program fits) with every line of the prompt in sight.
    void aLongPromptKeepsTheBoxOnTheScreen_data()
    {
        // The number of words sets the length of the prompt: 2 gives "Пользователь0
        // Пользователь1", 27 characters, while 600 needs many lines on any usual screen.
        QTest::addColumn<int>("words");
        QTest::newRow("short") << 2;
        QTest::newRow("one line wider than the box") << 12;
        QTest::newRow("wider than the screen") << 60;
        QTest::newRow("many lines") << 600;
    }
    void aLongPromptKeepsTheBoxOnTheScreen()
    {
        QFETCH(int, words);
        QStringList prompt;
        for (int i = 0; i < words; ++i)
            prompt << QStringLiteral("Пользователь%1").arg(i);
        TFmInput form;
        form.SetHint(prompt.join(u' '));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QRect screen = form.screen()->availableGeometry();
        // The limit is the smaller of the real screen and 1024 by 768, so on a screen 1920 wide
        // the box must still stay within 1024. The frame is measured because its borders take up
        // room too.
        QVERIFY2(form.frameGeometry().width() <= std::min(screen.width(), 1024),
                 qPrintable(QString::number(form.frameGeometry().width())));
        QVERIFY(form.frameGeometry().height() <= std::min(screen.height(), 768));
        QVERIFY(form.width() >= 509);
        const QFontMetrics metrics(form.lblHint->font());
        // The width of the text on one line plus 8 pixels to spare. Comparing it with the width
        // the label really got picks the branch, so the test holds for whatever font and screen it
        // runs on: wrapping is off if the line fits and on if it does not.
        const int wanted = metrics.horizontalAdvance(form.lblHint->text()) + 8;
        if (wanted <= form.lblHint->width()) {
            QVERIFY(!form.lblHint->wordWrap());
        } else {
            QVERIFY(form.lblHint->wordWrap());
            // Every wrapped line has room in the label, unless the screen has none for them.
            if (form.height() < screen.height() - 80)
                QVERIFY(form.lblHint->heightForWidth(form.lblHint->width()) <= form.lblHint->height());
        }
        // A tall prompt must not push the confirming button below the bottom edge, where it could
        // not be pressed.
        QVERIFY(form.btnOk->geometry().bottom() < form.height());
    }

    void infoDialogShowsLinesAndFreesItselfOnClose()
    {
        // The window deletes itself when closed, so the test never does. QPointer turns null at
        // that moment, and the last check waits for it because the deletion may come only from the
        // event loop.
        QPointer<TfmDlgShowInfo> form = new TfmDlgShowInfo;
        QCOMPARE(form->windowTitle(), QStringLiteral("Просмотр информации"));
        form->lblInfo->setText(QStringLiteral("Созданы электронные чеки:"));
        form->mInfo->append(QStringLiteral("4000 0000 0001"));
        form->mInfo->append(QStringLiteral("4000 0000 0002"));
        QCOMPARE(form->mInfo->toPlainText(), QStringLiteral("4000 0000 0001\n4000 0000 0002"));
        QVERIFY(form->btnOk->isDefault());
        form->show();
        form->btnOk->click();
        QTRY_VERIFY(form.isNull());
    }
};

BREVANTO_QTEST(TestOneValueDialogs)

} // namespace tst_OneValueDialogs

#include "tst_OneValueDialogs.moc"

// The support correspondence against the stand-in: the user panel by the kind of topic, the messages and their
// attachments, sending with files, the side-panel loaders on their own channels and the user buttons.
#include "access/support/AdminSupportMsg.h"
#include "access/support/PreviewImage.h"
#include "access/support/SupportOpeners.h"
#include "core/local/UserFolders.h"
#include "shell/Openers.h"
#include "tests/access/support/SupportTesting.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_AdminSupportMsg {

using namespace supporttest;

namespace {

// The id is handled as text throughout, fifteen characters with its leading zeros. The checks
// compare it unchanged with the label and with the uid and id_user parameters, so a conversion to
// a number on the way would turn it into 42 and fail them.
const QString kUser = QStringLiteral("000000000000042");
const QString kName = QStringLiteral("Щукина Ёлка Эдуардовна");

// Searches the whole tree below the panel, so it does not matter how deep the layout puts the
// buttons. The object name keeps other buttons out of the result, and the tests rely on the order:
// index 0 is the first attachment of the message.
QList<QPushButton*> Attachments(QWidget* panel)
{
    return panel->findChildren<QPushButton*>(QStringLiteral("btnAttachment"));
}

// Polls the count of running loaders while the event loop keeps turning, and gives up with false
// after ten seconds. The count belongs to the class and not to one dialog, so a loader left behind
// by a dialog that is already gone is waited for as well.
bool WaitLoaders()
{
    return QTest::qWaitFor([] { return TThreadMessageOperation::Running() == 0; }, 10000);
}

} // namespace

// Each slot builds its own Session first and its dialog after it, so the dialog is destroyed
// before the server it talks to. Requests are read back through sent() and message boxes through
// boxes(), where "E:" begins an error and "I:" a notice. Slots that start loaders wait for them
// before the Session goes.
class TestAdminSupportMsg : public QObject
{
    Q_OBJECT

private slots:
    void aTopicForSeveralRecipientsDisablesTheUserButtons()
    {
        Session t;
        // The id is the same one the single-user tests pass. The number of recipients arrives in
        // the name argument, and the topic is another one, so the state of the panel cannot be
        // told from the id alone.
        TfmAdminSupportMsg1 d(kUser, QStringLiteral("107"), QStringLiteral("ПОЛУЧАТЕЛЕЙ: 2"), QString(), QString());
        // The element type is spelled out because the buttons and the lists have different pointer
        // types, and a plain braced list of mixed types would not compile.
        for (QWidget* w : std::initializer_list<QWidget*>{d.btnFinStat, d.btnRegInfo, d.btnPassports, d.lbZenks,
                                                          d.lbPassports}) {
            // The dialog is never shown here, so isVisible() would be false for every widget.
            // isVisibleTo() answers whether the widget would appear if the dialog did, which tells
            // a disabled widget from a hidden one.
            QVERIFY2(w->isVisibleTo(&d), qPrintable(w->objectName()));
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        }
        QCOMPARE(d.lbZenks->count(), 0);
        QVERIFY(!d.btnLevelTrust->isEnabled());
        // Nothing is loaded for a topic addressed to several users.
        d.StartLoaders();
        // WaitLoaders() returns at once when nothing runs, so a loader that starts late could slip
        // past it. The fixed pause gives a wrongly started one time to be counted and to reach the
        // server before the zero is checked.
        QTest::qWait(300);
        QVERIFY(WaitLoaders());
        QCOMPARE(t.sent(QStringLiteral("sub_getlist_zenk")).size(), 0);
    }

    void severalIdsHideThePanelAndLoadNoPhoto()
    {
        Session t;
        // Two ids joined by a semicolon, with the same topic as the test above but an ordinary
        // name. The id argument therefore decides here, and the panel is hidden instead of
        // disabled.
        TfmAdminSupportMsg1 d(QStringLiteral("000000000000042;000000000000043"), QStringLiteral("107"),
                              QStringLiteral("Петров Петр"), QString(), QString());
        for (QWidget* w : std::initializer_list<QWidget*>{d.btnFinStat, d.btnRegInfo, d.btnPassports, d.btnLevelTrust,
                                                          d.lbZenks, d.lbPassports, d.lblUserCaption, d.lblZenks,
                                                          d.lblPassports, d.lblUserName})
            QVERIFY2(!w->isVisibleTo(&d), qPrintable(w->objectName()));
        // With no single id to show, the label that otherwise reads "ID: " and the number carries
        // the name.
        QCOMPARE(d.lblUserId->text(), QStringLiteral("Петров Петр"));
        // Called directly to show that it leaves before sending anything. The request is made
        // within the call, as the single-user test relies on too, so the count can be read
        // straight away.
        d.LoadAvatar();
        QCOMPARE(t.sent(QStringLiteral("sub_get_user_info")).size(), 0);
    }

    void aSingleUserGetsPhotoAccountsAndPassports()
    {
        Session t;
        {
            // The dialog lives in an inner block because the last check of this test looks at what
            // its destructor leaves in the temporary folder.
            TfmAdminSupportMsg1 d(kUser, QStringLiteral("101"), kName, QStringLiteral("2024-01-15 10:00:00"),
                                  QStringLiteral("Не проходит платеж"));
            QCOMPARE(d.lblUserId->text(), QStringLiteral("ID: ") + kUser);
            QVERIFY(d.btnFinStat->isEnabled());
            // The stored 2024-01-15 is shown as 15.01.2024. The number of days on the second line
            // grows with the date of the run, so only the beginning and the end of the text are
            // compared.
            QVERIFY(d.lblCreated->text().startsWith(QStringLiteral("15.01.2024 10:00:00\n")));
            QVERIFY(d.lblCreated->text().endsWith(QStringLiteral(" дн. назад")));
            d.LoadAvatar();
            const auto info = t.sent(QStringLiteral("sub_get_user_info"));
            QCOMPARE(info.size(), 1);
            QCOMPARE(info[0].param(QStringLiteral("user_data_param")), QStringLiteral("avatar"));
            QVERIFY(!d.imgAvatar->pixmap().isNull());
            // Checked while the dialog is still open, since the file is gone once it closes.
            QVERIFY(QFileInfo::exists(PathTemporary() + QStringLiteral("аватар.png")));
            d.StartLoaders();
            // The two lists are filled by separate loaders that may finish in either order, so the
            // wait is for both to have rows.
            QVERIFY(QTest::qWaitFor([&] { return d.lbZenks->count() > 0 && d.lbPassports->count() > 0; }, 10000));
            // The thousands are set apart by a no-break space, U+00A0. An ordinary space looks the
            // same in the failure output but would not match.
            QCOMPARE(d.lbZenks->item(0)->text(), QString::fromUtf8("40817810000000000042 - 25\u00A0000,00 RUB"));
            QStringList passports;
            for (int i = 0; i < d.lbPassports->count(); ++i)
                passports << d.lbPassports->item(i)->text();
            QCOMPARE(passports, (QStringList{QStringLiteral("ФЛ от 10.05.2023"), QStringLiteral("ЮЛ от 09.01.2024")}));
            const auto zenks = t.sent(QStringLiteral("sub_getlist_zenk"));
            QCOMPARE(zenks.size(), 1);
            QCOMPARE(zenks[0].param(QStringLiteral("uid")), kUser);
            QCOMPARE(t.sent(QStringLiteral("right_getparams_trust"))[0].param(QStringLiteral("id_user")), kUser);
        }
        // Closing empties the temporary folder.
        QVERIFY(QDir(PathTemporary()).entryList(QDir::Files).isEmpty());
    }

    void aLoaderFinishingAfterTheDialogClosedTouchesNothing()
    {
        Session t;
        // Both replies are held back, so that the dialog is deleted after 100 ms while its loaders
        // are still waiting. Without the stall they could finish first and the test would prove
        // nothing.
        t.f.server->script(QStringLiteral("sub_getlist_zenk"), {standin::Step::stall(600)});
        t.f.server->script(QStringLiteral("right_getparams_trust"), {standin::Step::stall(600)});
        // On the heap, so that the test chooses the moment it is destroyed, in the middle of the
        // loading.
        auto* d = new TfmAdminSupportMsg1(kUser, QStringLiteral("101"), kName, QString(), QString());
        (new TThreadSubListZenks(kUser, d->lbZenks))->start();
        d->StartPassportsLoader();
        QTest::qWait(100);
        delete d;
        QVERIFY(WaitLoaders());
        // A loader may have left the count while its result is still queued for the main thread.
        // Turning the event loop once more delivers such results, and one that used a deleted list
        // would show itself here.
        QTest::qWait(50);
        QVERIFY(t.boxes().isEmpty());
        // Proves that the request had really gone out, so the quiet ending is not due to a loader
        // that never ran.
        QCOMPARE(t.sent(QStringLiteral("sub_getlist_zenk")).size(), 1);
    }

    void messagesReadTopDownWithTheirAttachments()
    {
        Session t;
        ModalScript modal;
        TfmAdminSupportMsg1 d(kUser, QStringLiteral("101"), kName, QString(), QString());
        d.GetData();
        QCOMPARE(t.sent(QStringLiteral("admin_getlist_support_messages"))[0].param(QStringLiteral("topic")),
                 QStringLiteral("101"));
        // The panels come in reading order and their names count from 1, so index 0 is pnlMessage1
        // and index 2 is pnlMessage3.
        const QList<QWidget*> panels = d.MessagePanels();
        QCOMPARE(panels.size(), 3);
        QCOMPARE(panels[0]->objectName(), QStringLiteral("pnlMessage1"));
        QCOMPARE(panels[2]->objectName(), QStringLiteral("pnlMessage3"));
        QCOMPARE(panels[0]->findChild<QLabel*>(QStringLiteral("lblHeader"))->text(),
                 QStringLiteral("15.01.2024 10:00:00 - ") + kName);
        // The left margin is what sets the two sides of the conversation apart: 5 for the user and
        // 50 for staff.
        QCOMPARE(panels[0]->layout()->contentsMargins().left(), 5);    // the user's message
        QCOMPARE(panels[1]->layout()->contentsMargins().left(), 50);   // staff's answer
        // The line break of the answer has to survive the parsing of the reply and reach the
        // label.
        QVERIFY(panels[1]->findChild<QLabel*>(QStringLiteral("lblText"))->text().contains(u'\n'));
        const QList<QPushButton*> files = Attachments(panels[0]);
        QCOMPARE(files.size(), 2);
        QCOMPARE(Attachments(panels[1]).size(), 0);

        // The picture opens in the preview from the temporary folder.
        QString previewed;
        // Queued before the click, because the click does not return until the modal dialog is
        // closed, and this handler is what closes it. The title is taken only from the preview
        // class, so any other dialog leaves previewed empty and the comparison fails.
        modal.then([&](QDialog& dialog) {
            if (qobject_cast<TFmPreviewImage*>(&dialog))
                previewed = dialog.windowTitle();
            return int(QDialog::Rejected);
        });
        files[0]->click();
        QCOMPARE(previewed, QStringLiteral("Предварительный просмотр"));
        QVERIFY(QFileInfo::exists(PathTemporary() + QStringLiteral("screen.png")));

        // The spreadsheet asks where to save and keeps its extension.
        QTemporaryDir out;
        // The answer to the save prompt also has to wait in the queue before the click. The name
        // has no extension, so "выписка" must end up on disk as "выписка.xlsx".
        t.messages->files.enqueue(out.filePath(QStringLiteral("выписка")));
        files[1]->click();
        QFile saved(out.filePath(QStringLiteral("выписка.xlsx")));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The literal is split after \x04 because a hex escape takes every hex digit that follows,
        // and the "de" of "demo" would be read as part of it.
        QCOMPARE(saved.readAll(), QByteArray("PK\x03\x04" "demo workbook bytes"));
        // The extension is recognised whatever its case: "copy.XLSX" already has one and must not
        // become "copy.XLSX.xlsx".
        t.messages->files.enqueue(out.filePath(QStringLiteral("copy.XLSX")));
        files[1]->click();
        QVERIFY(QFileInfo::exists(out.filePath(QStringLiteral("copy.XLSX"))));
        QVERIFY(!QFileInfo::exists(out.filePath(QStringLiteral("copy.XLSX.xlsx"))));
    }

    void attachmentNamesCannotLeaveTheTemporaryFolder()
    {
        Session t;
        ModalScript modal;
        // The other answer has to be in place before GetData() asks for the messages.
        Serve(*t.f.server, {{QStringLiteral("admin_getlist_support_messages"),
                             QStringLiteral("variants/messages_unsafe_names.xml")}});
        TfmAdminSupportMsg1 d(kUser, QStringLiteral("101"), kName, QString(), QString());
        d.GetData();
        const QList<QPushButton*> files = Attachments(d.MessagePanels().at(0));
        QCOMPARE(files.size(), 2);
        // The button shows the name just as it was sent. Only the path used for writing is cut
        // down to the last part, so "../escape.png" is stored as "escape.png" inside the temporary
        // folder.
        QCOMPARE(files[0]->text(), QStringLiteral("../escape.png"));
        files[0]->click();
        QVERIFY(QFileInfo::exists(PathTemporary() + QStringLiteral("escape.png")));
        // The path with ".." points at the parent of the temporary folder, where the file would
        // have landed had the name been used whole.
        QVERIFY(!QFileInfo::exists(QDir(PathTemporary()).absoluteFilePath(QStringLiteral("../escape.png"))));
        // A name of dots only is offered under a name of ours.
        files[1]->click();
        // Two clicks but one dialog: the second attachment does not open another preview.
        QCOMPARE(modal.shown, 1);
    }

    void anAnswerWithoutFilesLeavesTheAreaEmpty()
    {
        Session t;
        Serve(*t.f.server, {{QStringLiteral("admin_getlist_support_messages"),
                             QStringLiteral("variants/messages_without_files.xml")}});
        TfmAdminSupportMsg1 d(kUser, QStringLiteral("101"), kName, QString(), QString());
        d.GetData();
        // The answer is refused as a whole. No panel is built from a part of it, and the user gets
        // a single error box.
        QVERIFY(d.MessagePanels().isEmpty());
        QCOMPARE(t.boxes().size(), 1);
        QVERIFY(t.boxes()[0].startsWith(QStringLiteral("E:")));
    }

    void sendingCarriesTheTextAndTheFilesNumbered()
    {
        Session t;
        TfmAdminSupportMsg1 d(kUser, QStringLiteral("101"), kName, QString(), QString());
        // Nothing typed and nothing attached is refused here, and blanks count as nothing.
        d.mMessage->setPlainText(QStringLiteral(" \n "));
        d.SendClick();
        QCOMPARE(t.boxes(), QStringList{QStringLiteral("E:Введите текст сообщения.")});
        QVERIFY(t.sent(QStringLiteral("admin_add_support_message")).isEmpty());
        // A character 1251 lacks: the refusal names the answer box as the window calls it, and the text stays.
        d.show();
        // Forgets the box of the first refusal, so that the size checked below counts only the new
        // one.
        t.messages->shown.clear();
        d.mMessage->setPlainText(QStringLiteral("Добрый день, ő"));
        d.SendClick();
        QCOMPARE(t.boxes().size(), 1);
        QVERIFY2(t.boxes()[0].startsWith(QStringLiteral("E:Поле \"Сообщение\" содержит символ \"ő\"")),
                 qPrintable(t.boxes()[0]));
        QVERIFY(t.sent(QStringLiteral("admin_add_support_message")).isEmpty());
        QCOMPARE(d.mMessage->toPlainText(), QStringLiteral("Добрый день, ő"));
        d.mMessage->setPlainText(QStringLiteral("Только текст"));
        d.SendClick();
        // The copy returned by sent() is a snapshot, which is why it is read again after the
        // second sending.
        auto sent = t.sent(QStringLiteral("admin_add_support_message"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].param(QStringLiteral("topic")), QStringLiteral("101"));
        QCOMPARE(sent[0].param(QStringLiteral("message")), QStringLiteral("Только текст"));
        // A message without files leaves the file parameters out altogether instead of sending
        // them empty.
        QVERIFY(!sent[0].has(QStringLiteral("filename_real1")));

        QTemporaryDir dir;
        // The bodies are picked to break careless encoding. The first holds a zero byte and 0xFF
        // and needs its length of 5 given, as the constructor would otherwise stop at the zero;
        // the second is made of characters that have a meaning of their own in a form body.
        const QList<QByteArray> bodies{QByteArray("one\x00\xff", 5), QByteArray("two&=%"), QByteArray("three")};
        for (int i = 0; i < 3; ++i) {
            QFile f(dir.filePath(QStringLiteral("file%1.png").arg(i + 1)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bodies[i]);
            // Closed before the path is handed over, so that the buffered bytes are on disk when
            // the dialog reads the file.
            f.close();
            d.AddFile(f.fileName());
        }
        d.mMessage->setPlainText(QStringLiteral("Ответ"));
        // Earlier steps may have fetched the messages already, so the fetch that follows a
        // successful sending is measured against this count.
        const int fetches = t.sent(QStringLiteral("admin_getlist_support_messages")).size();
        d.SendClick();
        sent = t.sent(QStringLiteral("admin_add_support_message"));
        QCOMPARE(sent.size(), 2);
        for (int i = 0; i < 3; ++i) {
            const QString n = QString::number(i + 1);
            // The parameters are numbered from 1 in the order the files were added: bodies[0]
            // travels as support_image_name1 beside filename_real1.
            QCOMPARE(sent[1].param(QStringLiteral("filename_real") + n), QStringLiteral("file%1.png").arg(n));
            // Compared as raw bytes, because reading the value as text could alter the zero byte
            // and 0xFF.
            QCOMPARE(testsupport::WireBytes(sent[1], "support_image_name" + n.toLatin1()), bodies[i]);
        }
        QVERIFY(!sent[1].has(QStringLiteral("filename_real4")));
        // Only a message that went out empties the box and the file list. The refusals in this
        // test and the next leave them for another try.
        QVERIFY(d.FilesToSend().isEmpty());
        QVERIFY(d.mMessage->toPlainText().isEmpty());
        QCOMPARE(t.sent(QStringLiteral("admin_getlist_support_messages")).size(), fetches + 1);
    }

    // Attachments beyond [Main] MaxAttachmentMB (20 unless set), one file or several together, are refused before
    // they are read: nothing is sent and the text and the files stay. The files are sparse: no disk is spent.
    void attachmentsOverTheLimitAreRefusedBeforeAnythingIsSent()
    {
        Session t;
        QTemporaryDir dir;
        // Gives back an empty path when the file cannot be made. QVERIFY returns without a value
        // and so cannot stand in a lambda that returns a string; the loop below checks the path
        // instead.
        const auto file = [&](const QString& name, qint64 size) {
            QFile f(dir.filePath(name));
            const bool made = f.open(QIODevice::WriteOnly) && f.resize(size);
            return made ? f.fileName() : QString();
        };
        const qint64 mb = 1024 * 1024;
        // The first case is one byte over the limit, 20 * 1048576 + 1 = 20971521. In the second
        // each file fits by itself, but 12 + 9 = 21 MB does not, and the box names b.png, the file
        // with which the sum passed the limit.
        const struct
        {
            QStringList files;
            QString box;
        } cases[] = {
            {{file(QStringLiteral("big.xlsx"), 20 * mb + 1)},
             QStringLiteral("E:Файл \"big.xlsx\" больше 20 МБ, наибольшего размера вложений сообщения.")},
            {{file(QStringLiteral("a.png"), 12 * mb), file(QStringLiteral("b.png"), 9 * mb)},
             QStringLiteral("E:С файлом \"b.png\" вложения сообщения больше 20 МБ, наибольшего размера вложений "
                            "сообщения.")},
        };
        for (const auto& c : cases) {
            // The Session is shared by the cases, so its boxes are cleared each time, while a new
            // dialog starts with no files attached.
            t.messages->shown.clear();
            TfmAdminSupportMsg1 d(kUser, QStringLiteral("101"), kName, QString(), QString());
            for (const QString& path : c.files) {
                QVERIFY(!path.isEmpty());
                d.AddFile(path);
            }
            d.mMessage->setPlainText(QStringLiteral("Ответ"));
            d.SendClick();
            QCOMPARE(t.boxes(), QStringList{c.box});
            QVERIFY(t.sent(QStringLiteral("admin_add_support_message")).isEmpty());
            QCOMPARE(d.FilesToSend().size(), c.files.size());
            QCOMPARE(d.mMessage->toPlainText(), QStringLiteral("Ответ"));
            // The refusal must leave the button usable, or the user could not send again after
            // changing the files.
            QVERIFY(d.btnSendMsg->isEnabled());
        }
    }

    void theStateMenusSendTheirChangeAndKeepTheCorrespondence()
    {
        Session t;
        TfmAdminSupportMsg1 d(kUser, QStringLiteral("101"), kName, QString(), QString());
        const QString params = QStringLiteral("admin_set_support_topic_params");
        const QString closed = QStringLiteral("admin_close_support_topic");
        // The expected change is compared as an ordered list, so a case fails on an extra
        // parameter as well as on a missing one.
        struct Case
        {
            const char* item;
            QString cmd;
            QStringList change;   // besides "topic"
            QString box;
        };
        const QList<Case> cases{
            {"miBindTo", params, {"bind_me=1", "advuser_access_num=8"}, "I:Параметры темы изменены."},
            {"miBindMe", params, {"bind_me=1"}, "I:Параметры темы изменены."},
            {"miUntieMe", params, {"untie_me=1"}, "I:Параметры темы изменены."},
            {"miMarkUnread", params, {"mark_as_unread=1"}, "I:Параметры темы изменены."},
            {"miIgnore", params, {"ignore=1"}, "I:Параметры темы изменены."},
            {"miCloseTopic", closed, {}, "I:Тема закрыта."},
        };
        ModalScript modal;
        // Serves the first case, miBindTo, which asks for a member of staff. The entry at index 1
        // is the one with access number 8, hence advuser_access_num=8 beside bind_me=1, while
        // miBindMe sends the flag alone.
        modal.then([](QDialog& picker) {
            auto* list = picker.findChild<QComboBox*>();
            if (!list || list->count() < 2)
                return int(QDialog::Rejected);
            list->setCurrentIndex(1);
            return int(QDialog::Accepted);
        });
        const int fetches = t.sent(QStringLiteral("admin_getlist_support_messages")).size();
        for (const Case& c : cases) {
            auto* item = d.findChild<QAction*>(QLatin1String(c.item));
            QVERIFY2(item, c.item);
            // Five of the six cases use the same command, so each one is judged by the growth of
            // the count and by the last request.
            const int before = t.sent(c.cmd).size();
            item->trigger();
            const auto sent = t.sent(c.cmd);
            QVERIFY2(sent.size() == before + 1, c.item);
            QStringList own = testsupport::OwnParams(sent.last());
            // removeAll() returns how many entries it took out. Exactly one means the topic was
            // sent once, and what remains in the list is the change itself, empty for closing the
            // topic.
            QVERIFY2(own.removeAll(QStringLiteral("topic=101")) == 1, c.item);
            QCOMPARE(own, c.change);
            QCOMPARE(t.boxes().last(), c.box);
        }
        // The changes concern the topic and not its messages, so none of the six may have fetched
        // the correspondence again.
        QCOMPARE(t.sent(QStringLiteral("admin_getlist_support_messages")).size(), fetches);

        // A refusal is an error box, not a notice.
        t.f.server->script(closed, {standin::Step::retryCode(12, QStringLiteral("Тема уже закрыта"))});
        // The answer scripted just above replaces the usual one for this command, and its text
        // must reach the box unchanged.
        d.findChild<QAction*>(QStringLiteral("miCloseTopic"))->trigger();
        QCOMPARE(t.boxes().last(), QStringLiteral("E:Тема уже закрыта"));
    }

    void financialStatisticsGetsTheUserAndAMonth()
    {
        Session t;
        t.f.api->UserKey->SetAccessComands({41011});   // the financial statistics' right
        TFinStFilters got;
        // Takes the place of the real window and keeps the filters it was given. The lambda refers
        // to a local variable, so the registry, which outlives this test, has to be cleared before
        // the function ends.
        Openers().SetFinStOnline([&](const TFinStFilters& filters, QWidget*) {
            got = filters;
            return true;
        });
        TfmAdminSupportMsg1 d(kUser, QStringLiteral("101"), kName, QString(), QString());
        d.btnFinStat->click();
        Openers().Clear();
        // A missing id becomes an empty string, which fails the comparison instead of reading an
        // optional without a value.
        QCOMPARE(got.UserId.value_or(QString()), kUser);
        // The period begins 30 days back.
        QCOMPARE(got.BeginShiftDays, -30);
        QVERIFY(d.btnFinStat->isEnabled());
    }

    void theRegisteredOpenerReadsTheFiveArguments()
    {
        Session t;
        t.f.api->UserKey->SetAccessComands({32311});   // the support chat's right
        // Starts from an empty registry, so that the opener found by ShowSupportDialog() can only
        // be the one registered on the next line.
        Openers().Clear();
        RegisterSupportOpeners();
        ModalScript modal;
        QString topic, id;
        // The labels are copied out while the dialog is open, as it no longer exists when the call
        // returns. Rejecting it is what makes ShowSupportDialog() return false below.
        modal.then([&](QDialog& dialog) {
            auto* d = qobject_cast<TfmAdminSupportMsg1*>(&dialog);
            if (d) {
                topic = d->lblTopic->text();
                id = d->lblUserId->text();
            }
            return int(QDialog::Rejected);
        });
        // As the deposits list calls it.
        QVERIFY(!ShowSupportDialog(kUser, QStringLiteral("101"), kName, QStringLiteral("2024-01-15 10:00:00"),
                                   QStringLiteral("Вклад"), nullptr));
        Openers().Clear();
        // The first and the fifth argument are read back from the labels, which would show two of
        // them changing places on the way through the opener.
        QCOMPARE(topic, QStringLiteral("Вклад"));
        QCOMPARE(id, QStringLiteral("ID: ") + kUser);
        // Nobody calls LoadAvatar() here, so this one request comes from opening the dialog
        // through the registry.
        QCOMPARE(t.sent(QStringLiteral("sub_get_user_info")).size(), 1);
        // Opening may also have started the loaders, and they must end while the Session is still
        // there to answer them.
        QVERIFY(WaitLoaders());
    }
};

BREVANTO_QTEST(TestAdminSupportMsg)

} // namespace tst_AdminSupportMsg

#include "tst_AdminSupportMsg.moc"

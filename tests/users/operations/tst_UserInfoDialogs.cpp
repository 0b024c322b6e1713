// Service information, risk level, partners, text messages and questionnaire documents, against the
// stand-in server.
#include "core/dictionaries/LoadDB.h"
#include "core/local/ConfigKRV.h"
#include "core/local/UserFolders.h"
#include "platform/IniFile.h"
#include "platform/ui/DesktopService.h"
#include "tests/shell/DialogScript.h"
#include "tests/shell/WhenModal.h"
#include "tests/users/UserDialogTesting.h"
#include "users/list/Partners.h"
#include "users/operations/AdmBPAInfo.h"
#include "users/operations/AdmSendSMS.h"
#include "users/operations/GetListDocumentPrintType.h"
#include "users/operations/LevelRisk.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_UserInfoDialogs {

using namespace usertest;
using standin::Step;
using testsupport::ServiceFixture;

namespace {

const QString kFixtures = QStringLiteral("standin/users/dialogs/");
const QString kDemoFixtures = QStringLiteral("standin/users/");

// Returns the texts in display order, so one comparison covers the number, the order and the
// wording of the entries.
QStringList Items(const QComboBox& combo)
{
    QStringList out;
    for (int i = 0; i < combo.count(); ++i)
        out.append(combo.itemText(i));
    return out;
}

QByteArray FixturePdf()
{
    // Only the beginning of a PDF: the saved file is checked with startsWith, so the rest of the
    // fixture may change freely.
    return QByteArray("%PDF-1.1\n");
}

// A file that cannot be opened gives an empty array, so the startsWith check fails in the ordinary
// way when nothing was written.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Keyword tables as the login leaves them, with the partner contract types.
void SetPartnerKeywords(TdmApi& api)
{
    // The two tables are joined by the group: the command setparams_partner with its parameter
    // type leads to group "2", and the rows of that group in KeywordsVal give the choices. Code
    // "1" thus appears as "По договору" and is sent as type=1.
    api.Keywords = CreateDataSet(1, 1, QStringLiteral("keywords_group"));
    for (const char* c : {"cmd", "cmd_param", "group"})
        api.Keywords->AddColumn(QString::fromLatin1(c), ctNone, true, QStringLiteral("str"));
    api.Keywords->AddRow({QStringLiteral("setparams_partner"), QStringLiteral("type"), QStringLiteral("2")});
    api.KeywordsVal = CreateDataSet(1, 1, QStringLiteral("keywords_values"));
    for (const char* c : {"group", "code", "value"})
        api.KeywordsVal->AddColumn(QString::fromLatin1(c), ctNone, true, QStringLiteral("str"));
    api.KeywordsVal->AddRow({QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("Без договора")});
    api.KeywordsVal->AddRow({QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("По договору")});
}

} // namespace

class TestUserInfoDialogs : public QObject
{
    Q_OBJECT

    std::shared_ptr<ui::RecordingMessageService> m_messages;
    // Keeps the paths the dialogs ask to have opened, so no viewer starts and the tests can
    // compare the paths.
    std::shared_ptr<ui::RecordingDesktopService> m_desktop;

private slots:
    // Both services are replaced before each test, so the lists of messages and of opened files
    // start empty.
    void init()
    {
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
        m_desktop = std::make_shared<ui::RecordingDesktopService>();
        ui::setDesktopService(m_desktop);
    }
    void cleanup()
    {
        // The services are global; resetting them keeps these recorders from serving the test
        // classes that run afterwards.
        ui::setMessageService(nullptr);
        ui::setDesktopService(nullptr);
    }

    // ---- Service information

    void serviceInformationFollowsTheRegistrar()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommandFixture(QStringLiteral("adm_getlist_bpa_info"), kDemoFixtures + "adm_getlist_bpa_info.xml");
        TfmAdmBPAInfo dialog;
        // The width follows the state of the form: 368 before any data, 560 when the agent user is
        // typed, and 791 when it is picked from a list.
        QCOMPARE(dialog.width(), 368);
        QCOMPARE(dialog.cbRegistrator->count(), 7);   // the form's own entries until the answer replaces them
        dialog.LoadInfo(QStringLiteral("100000000000042"));
        const RecordedRequest get = f.server->requests().last();
        QCOMPARE(get.path, QStringLiteral("/semtra/admin.py"));
        QCOMPARE(OwnSessionParams(get), QStringList{"uid=100000000000042"});
        QCOMPARE(Items(*dialog.cbRegistrator), (QStringList{"Офис на Садовой", "Агентская сеть"}));
        QCOMPARE(dialog.cbRegistrator->currentText(), QStringLiteral("Офис на Садовой"));
        QCOMPARE(dialog.cbChecker->currentText(), QStringLiteral("Петров И.С."));
        QCOMPARE(dialog.CheckDate(), QDate(2024, 3, 5));
        QCOMPARE(dialog.edtFolderNumber->text(), QStringLiteral("П-0412"));
        // A registrar of type "0": the agent user is typed, the stored name shown.
        QVERIFY(!dialog.BpaListShown());
        QCOMPARE(dialog.edtBpaUser->text(), QStringLiteral("Смирнова А.В."));
        QCOMPARE(dialog.width(), 560);

        // The second registrar works with a list of agent users, so the combo takes the place of
        // the text field.
        dialog.cbRegistrator->setCurrentIndex(1);
        QVERIFY(dialog.BpaListShown());
        QCOMPARE(dialog.width(), 791);
        QCOMPARE(Items(*dialog.cbBpaUser), (QStringList{"Агент Север", "Агент Юг"}));
        // Nothing is preselected after the switch, so the user has to choose; the refusal below
        // depends on it.
        QCOMPARE(dialog.cbBpaUser->currentIndex(), -1);
        Screenshot(&dialog, QStringLiteral("bpa-info"));

        // The count is taken just before the click, so the check after it shows that the refusal
        // came from the dialog itself, without a request.
        const int before = f.server->requestCount();
        dialog.btnApplyClick();
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Необходимо выбрать значение из списка."});
        QCOMPARE(f.server->requestCount(), before);

        // The chosen agent user is sent, not the name field's old text.
        dialog.cbBpaUser->setCurrentIndex(1);
        dialog.btnApplyClick();
        const RecordedRequest set = f.server->requests().last();
        QCOMPARE(set.cmd(), QStringLiteral("adm_set_bpa_info"));
        // Codes are sent for the registrar and the checker, not their captions: the second
        // registrar goes out as 2. The date is written year first, so 5 March 2024 becomes
        // 2024-03-05.
        QCOMPARE(OwnSessionParams(set), (QStringList{"uid=100000000000042", "receptionist=2", "bpa_user=Агент Юг",
                                              "checking_date=2024-03-05", "checking=3", "folder_number=П-0412"}));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void serviceInformationNeedsACheckDate()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommand(QStringLiteral("adm_getlist_bpa_info"), [](const RecordedRequest&) {
            Answer a = WithTables({Table(QStringLiteral("receptionist"), {"num", "name", "type"}, {{"1", "Офис", "0"}}),
                                   Table(QStringLiteral("checking"), {"num", "name"}, {{"0", "Не проверен"}})});
            // The answer names a registrar but leaves the date empty. The dialog must keep it as
            // an invalid date and not put another in its place.
            return a.value(QStringLiteral("receptionist"), QStringLiteral("1"))
                .value(QStringLiteral("checking_date"), QString());
        });
        TfmAdmBPAInfo dialog;
        dialog.LoadInfo(QStringLiteral("7"));
        QVERIFY(!dialog.CheckDate().isValid());
        dialog.btnApplyClick();
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Необходимо указать дату проверки."});
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("adm_set_bpa_info")).size(), 0);

        // The same dialog goes on after the refusal, so the missing date is all that had to be
        // added for the save to go through.
        dialog.SetCheckDate(QDate(2024, 1, 9));
        dialog.edtBpaUser->setText(QStringLiteral("Ручной ввод"));
        dialog.btnApplyClick();
        // value(0) returns an empty request when none was sent, so a missing request fails this
        // comparison; first() on an empty list would stop the program.
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("adm_set_bpa_info")).value(0).param(QStringLiteral("bpa_user")),
                 QStringLiteral("Ручной ввод"));
    }

    // ---- Risk level

    void riskLevelIsReadAndSaved()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommandFixture(QStringLiteral("right_getparams_trust"), kFixtures + "right_getparams_trust.xml");
        TFmLevelRisk dialog;
        dialog.LoadLevels(QStringLiteral("42"));
        QCOMPARE(OwnSessionParams(f.server->requests().last()), QStringList{"id_user=42"});
        QCOMPARE(Items(*dialog.cbLevelRisk), (QStringList{"Низкий", "Средний", "Высокий"}));
        QCOMPARE(dialog.cbLevelRisk->currentText(), QStringLiteral("Средний"));
        // The code from the table is sent and not the position in the combo: index 2, "Высокий",
        // goes out as level_group=3.
        dialog.cbLevelRisk->setCurrentIndex(2);
        dialog.btnOkClick();
        const RecordedRequest set = f.server->requests().last();
        QCOMPARE(set.path, QStringLiteral("/semtra/admin.py"));
        QCOMPARE(set.cmd(), QStringLiteral("adm_set_level_group"));
        QCOMPARE(OwnSessionParams(set), (QStringList{"uid=42", "level_group=3"}));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void unknownRiskGroupLeavesNoSelection()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommand(QStringLiteral("right_getparams_trust"), [](const RecordedRequest&) {
            // The stored group "9" is not in the table, which holds only "1". The combo must show
            // no selection, since falling back to "Низкий" would present a level the user does not
            // have.
            return WithTables({Table(QStringLiteral("level_group"), {"serial", "text"}, {{"1", "Низкий"}})})
                .value(QStringLiteral("level_group"), QStringLiteral("9"));
        });
        f.server->onCommand(QStringLiteral("adm_set_level_group"),
                            [](const RecordedRequest&) { return Answer::refusal(2, QStringLiteral("Нет прав")); });
        TFmLevelRisk dialog;
        dialog.LoadLevels(QStringLiteral("42"));
        QCOMPARE(dialog.cbLevelRisk->count(), 1);
        QCOMPARE(dialog.cbLevelRisk->currentIndex(), -1);
        dialog.btnOkClick();
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Нет прав"});
        // A refused save must not close the dialog as accepted. 0 is the result a QDialog starts
        // with, and it is also the value of Rejected.
        QCOMPARE(dialog.result(), 0);
    }

    // ---- Partners

    void partnerDialogSendsWhatIsChosen()
    {
        ServiceFixture f;
        f.LogIn();
        // Load takes the contract types from these tables, so they have to be in place before it
        // is called.
        SetPartnerKeywords(*f.api);
        f.server->onCommandFixture(QStringLiteral("getlist_zenk"), kFixtures + "getlist_zenk.xml");
        TfmPartners dialog;
        QVERIFY(dialog.Load());
        const RecordedRequest zenks = f.server->requests().last();
        QCOMPARE(zenks.path, QStringLiteral("/semtra/zenk.py"));
        QCOMPARE(OwnSessionParams(zenks), QStringList{"stat_code=-1"});
        QCOMPARE(Items(*dialog.cbType), (QStringList{"Без договора", "По договору"}));
        QCOMPARE(dialog.cbZenks->count(), 2);
        // Opened without a user: both ID fields start empty.
        QVERIFY(dialog.edtReferrer->text().isEmpty() && dialog.edtReferral->text().isEmpty());
        QCOMPARE(dialog.lblReferrerName->text(), QStringLiteral("<Выберите ID>"));

        QStringList picks{"100000000000001", "100000000000002"};
        // Stands in for the choice of a user. Each call takes the next ID, so the referrer gets
        // the first and the referral the second. The list is then empty, which is why the function
        // is replaced before the third click.
        dialog.PickUser = [&picks](QString& id) {
            id = picks.takeFirst();
            return true;
        };
        dialog.btnFindReferrerClick();
        dialog.btnFindReferralClick();
        QCOMPARE(dialog.lblReferrerName->text(), QStringLiteral("<Выберите ID>"));
        dialog.PickUser = [](QString&) { return false; };
        dialog.btnFindReferralClick();   // cancelled: the field keeps its ID
        dialog.cbZenks->item(0)->setCheckState(Qt::Checked);
        dialog.cbZenks->item(1)->setCheckState(Qt::Checked);
        dialog.cbType->setCurrentIndex(1);
        // Typed with a comma but sent with a point and two decimals: "12,5" becomes percent=12.50.
        dialog.edtPercent->setText(QStringLiteral("12,5"));
        Screenshot(&dialog, QStringLiteral("partners"));
        dialog.btnSaveClick();
        const RecordedRequest set = f.server->requests().last();
        QCOMPARE(set.path, QStringLiteral("/semtra/partner.py"));
        QCOMPARE(set.cmd(), QStringLiteral("setparams_partner"));
        // The checked accounts are joined by a comma in list order. The referral goes out as uid
        // and the referrer as referrer_uid; swapping them would turn the partnership round.
        QCOMPARE(OwnSessionParams(set), (QStringList{"referrer_uid=100000000000001", "zenk=401000000000001,401000000000002",
                                              "type=1", "percent=12.50", "uid=100000000000002"}));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void partnerDialogDoesNotOpenWithoutItsLists()
    {
        ServiceFixture f;
        f.LogIn();
        SetPartnerKeywords(*f.api);
        // Two resets are queued, so that a second try of the request would fail as well.
        f.server->script(QStringLiteral("getlist_zenk"), {Step::reset(), Step::reset()});
        testsupport::DialogScript script;
        QVERIFY(!EditingPartners());
        // The script notes every dialog that runs, so an empty list proves that the form was not
        // shown even for a moment.
        QCOMPARE(script.shown, QStringList{});
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->shown.first().kind, ui::MessageKind::Error);

        m_messages->shown.clear();
        // The second way to fail: without the keyword table there are no contract types to offer,
        // and again one message takes the place of the dialog.
        f.api->Keywords.reset();
        QVERIFY(!EditingPartners());
        QCOMPARE(m_messages->shown.size(), 1);
    }

    // ---- Text message

    void textMessageIsSentAsTyped_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal");   // the required field named, nothing sent
        QTest::newRow("both") << "+79001234567" << "Ваш договор готов" << "";
        // A text of blanks only counts as missing, so the check has to trim it first.
        QTest::newRow("no text") << "+79001234567" << "  " << "Текст сообщения";
        QTest::newRow("no phone") << "" << "Ваш договор готов" << "Мобильный телефон";
    }
    void textMessageIsSentAsTyped()
    {
        QFETCH(QString, phone);
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        ServiceFixture f;
        f.LogIn();
        TfmAdmSendSMS dialog;
        // The clock is fixed so that the date parameter can be compared exactly. The single-digit
        // parts need leading zeros: 9:05:07 is sent as 09:05:07.
        dialog.Clock = [] { return QDateTime(QDate(2024, 4, 15), QTime(9, 5, 7)); };
        dialog.edtPhone->setText(phone);
        dialog.mText->setPlainText(text);
        const int requests = f.server->requestCount();
        dialog.btnSendClick();
        if (!refusal.isEmpty()) {
            QCOMPARE(f.server->requestCount(), requests);
            QCOMPARE(Boxes(*m_messages), QStringList{"E:Заполните поле \"" + refusal + "\"."});
            QCOMPARE(dialog.result(), 0);
            // The refusal leaves the text as it was typed, blanks included: trimming serves the
            // check and does not change the field.
            QCOMPARE(dialog.mText->toPlainText(), text);
            return;
        }
        const RecordedRequest r = f.server->requests().last();
        QCOMPARE(r.path, QStringLiteral("/semtra/security.py"));
        QCOMPARE(r.cmd(), QStringLiteral("setsms_message"));
        // No SmsSender is stored in this test, so the sender seen here is the default; the next
        // test stores one and expects that instead.
        QCOMPARE(OwnSessionParams(r), (QStringList{"phone=" + phone, "message=" + text, "status=Message", "sender=Ulvenor",
                                            "date=2024-04-15 09:05:07"}));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void textMessageSenderAndRefusal()
    {
        ServiceFixture f;
        f.LogIn();
        // Writes to the very file the program's settings are read from, and does so before the
        // dialog is built, so the value is there whenever the dialog reads it.
        TIniFile options(f.api->ConfigKRV->ConfigFileName);
        QString reason;
        QVERIFY(options.WriteString(QStringLiteral("Main"), QStringLiteral("SmsSender"), QStringLiteral("Brevanto"),
                                    reason));
        f.server->onCommand(QStringLiteral("setsms_message"),
                            [](const RecordedRequest&) { return Answer::refusal(8, QStringLiteral("Номер неверен")); });
        TfmAdmSendSMS dialog;
        dialog.edtPhone->setText(QStringLiteral("123"));
        dialog.mText->setPlainText(QStringLiteral("Проверка"));
        dialog.btnSendClick();
        QCOMPARE(f.server->requests().last().param(QStringLiteral("sender")), QStringLiteral("Brevanto"));
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Номер неверен"});
        // After a refusal the dialog stays unaccepted and keeps the number, so it can be corrected
        // and sent again.
        QCOMPARE(dialog.result(), 0);
        QCOMPARE(dialog.edtPhone->text(), QStringLiteral("123"));
    }

    // ---- Questionnaire documents

    void documentNamesAndFileNames()
    {
        // The extension is dropped in any letter case, and not only at the end: "a.pdf.copy.pdf"
        // loses both occurrences and is shown as "a.copy". A name without it stays as it is.
        const QList<QPair<QString, QString>> names{{"Анкета.pdf", "Анкета"},
                                                   {"Опросный лист.PDF", "Опросный лист"},
                                                   {"a.pdf.copy.pdf", "a.copy"},
                                                   {"Без расширения", "Без расширения"}};
        for (const auto& [name, shown] : names)
            QCOMPARE(TFmGetListDocumentPrintType::DisplayName(name), shown);
        // Slashes, backslashes and colons come out as underscores, so the name cannot lead into
        // another folder or drive. A name of dots alone leaves nothing usable and becomes
        // "document".
        const QList<QPair<QString, QString>> files{{"Анкета 42.pdf", "Анкета 42.pdf"},
                                                   {"../../etc/passwd 42.pdf", "_._etc_passwd 42.pdf"},
                                                   {"a\\b:c 1.pdf", "a_b_c 1.pdf"},
                                                   {"..", "document"}};
        for (const auto& [name, safe] : files)
            QCOMPARE(TFmGetListDocumentPrintType::SafeFileName(name), safe);
    }

    void documentIsSavedAndOpened()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommandFixture(QStringLiteral("getlist_document_print_type"),
                                   kDemoFixtures + "getlist_document_print_type.xml");
        f.server->onCommandFixture(QStringLiteral("document_print"), kDemoFixtures + "document_print.xml");
        TFmGetListDocumentPrintType dialog;
        // The user ID has to be set before a document is fetched, since it is sent as uid; the
        // request for the list itself carries no parameters.
        dialog.FUId = QStringLiteral("100000000000042");
        // Saving and opening stay disabled until the list has arrived, because without it there is
        // no document code to ask for.
        QVERIFY(!dialog.btnSave->isEnabled());
        QVERIFY(dialog.LoadDocuments());
        QCOMPARE(f.server->requests().last().path, QStringLiteral("/semtra/direct.py"));
        QCOMPARE(OwnSessionParams(f.server->requests().last()), QStringList{});
        QCOMPARE(Items(*dialog.cbDocuments),
                 (QStringList{"Анкета клиента", "Опросный лист", "Согласие на обработку данных"}));
        QVERIFY(dialog.btnSave->isEnabled() && dialog.btnOpen->isEnabled());
        QVERIFY(dialog.btnPrint->isHidden() && !dialog.btnPrint->isEnabled());
        Screenshot(&dialog, QStringLiteral("documents"));

        QTemporaryDir folder;
        // chosen is the name the user gives in the file dialog, and written is the name the file
        // must then have on disk.
        struct TSave
        {
            QString chosen, written;
        };
        // ".pdf" is added unless the name ends with it, in any letter case.
        for (const TSave& s : {TSave{"anketa", "anketa.pdf"}, TSave{"my.pdf.old", "my.pdf.old.pdf"},
                               TSave{"A.PDF", "A.PDF"}}) {
            // Both replies are queued before the click because the save asks twice while it runs:
            // first for the path, then whether to open the file.
            m_messages->files.enqueue(folder.filePath(s.chosen));
            m_messages->answers.enqueue(ui::Answer::Ok);
            dialog.cbDocuments->setCurrentIndex(1);
            dialog.btnSaveClick();
            const QString path = folder.filePath(s.written);
            QVERIFY(ReadFile(path).startsWith(FixturePdf()));
            QCOMPARE(m_messages->shown.last().kind, ui::MessageKind::Confirmation);
            // The question names the path really written, with the added extension, and the same
            // path goes to the desktop service.
            QCOMPARE(m_messages->lastText(),
                     QStringLiteral("Файл успешно сохранен (") + path + QStringLiteral(")\n\rОткрыть файл?"));
            QCOMPARE(m_desktop->opened.last(), path);
        }
        const RecordedRequest fetch = f.server->requests().last();
        QCOMPARE(fetch.cmd(), QStringLiteral("document_print"));
        // The code comes from the list: the second entry, index 1, is fetched as code=2.
        QCOMPARE(OwnSessionParams(fetch), (QStringList{"code=2", "uid=100000000000042"}));

        // Opened documents live in the temporary folder until the dialog closes.
        m_desktop->opened.clear();
        dialog.btnOpenClick();
        // Opened twice on purpose: each click adds a file of its own to FListFiles, and closing
        // the dialog has to remove them all.
        dialog.btnOpenClick();
        QCOMPARE(dialog.FListFiles.size(), 2);
        QCOMPARE(m_desktop->opened, dialog.FListFiles);
        for (const QString& path : dialog.FListFiles) {
            QVERIFY(path.startsWith(PathTemporary()));
            QVERIFY(QFile::exists(path));
        }
        // A copy is taken first, so the check below does not depend on what closing the dialog
        // does to its own list.
        const QStringList opened = dialog.FListFiles;
        dialog.reject();
        for (const QString& path : opened)
            QVERIFY(!QFile::exists(path));
    }

    void failedDocumentRequestWritesNoFile()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommandFixture(QStringLiteral("getlist_document_print_type"),
                                   kDemoFixtures + "getlist_document_print_type.xml");
        f.server->onCommand(QStringLiteral("document_print"),
                            [](const RecordedRequest&) { return Answer::refusal(9, QStringLiteral("Анкета недоступна")); });
        TFmGetListDocumentPrintType dialog;
        QVERIFY(dialog.LoadDocuments());
        QTemporaryDir folder;
        // Only the path is queued. The question about opening the file must not come up, because
        // nothing has been saved.
        m_messages->files.enqueue(folder.filePath(QStringLiteral("anketa.pdf")));
        dialog.btnSaveClick();
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("anketa.pdf"))));
        // The server's reason is added to the dialog's own sentence, so the user learns both what
        // failed and why.
        QCOMPARE(Boxes(*m_messages),
                 QStringList{"E:Произошла ошибка при сохранении файла: Анкета недоступна"});

        // An answer without a document body is no document either.
        f.server->onCommand(QStringLiteral("document_print"), [](const RecordedRequest&) { return Answer::success(); });
        dialog.btnOpenClick();
        // No temporary file is noted and nothing is opened, so a fetch without a document leaves
        // no trace to clean up.
        QCOMPARE(dialog.FListFiles, QStringList{});
        QCOMPARE(m_desktop->opened, QStringList{});
        QCOMPARE(m_messages->shown.last().kind, ui::MessageKind::Error);
    }

    void documentListFailureShowsNoDialog()
    {
        ServiceFixture f;
        f.LogIn();
        // The answer reports success but holds no table of documents. With nothing to choose from,
        // GetListDocument must treat it as a failure and tell it once.
        f.server->onCommand(QStringLiteral("getlist_document_print_type"),
                            [](const RecordedRequest&) { return Answer::success(); });
        testsupport::DialogScript script;
        QVERIFY(!GetListDocument(QStringLiteral("42")));
        QCOMPARE(script.shown, QStringList{});
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->shown.first().kind, ui::MessageKind::Error);
    }
};

BREVANTO_QTEST(TestUserInfoDialogs)

} // namespace tst_UserInfoDialogs

#include "tst_UserInfoDialogs.moc"

// The catalogue of program updates and the subdealer multi-picker, against the stand-in.
#include "core/answers/DataSet.h"
#include "operations/OperationsOpeners.h"
#include "operations/management/FmUpdate.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/Openers.h"
#include "shell/dialogs/AdmPassportCheck.h"
#include "shell/dialogs/DlgSelectUsers.h"
#include "shell/mainwindow/MainEntries.h"
#include "tests/shell/WhenModal.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/StandinRequests.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_UpdatesAndSubdealers {

using namespace standin;
using testsupport::RequestsOf;
using testsupport::ServiceFixture;

namespace {

// Parameters that OwnParams leaves out because they are not the command's own. The match is on the
// exact name: semtra_protocol_version is dropped, while semtra_protocol_version_ with its trailing
// underscore belongs to an update and stays.
const QStringList kChannelParams{"cmd",  "ext_transact", "device_fingerprint", "login",      "password",
                                 "lang", "program",      "mac_address",        "semtra_protocol_version"};

// Turns a request into "name=value" texts in the order sent, without the channel's parameters.
// Comparing the result therefore checks the order of the parameters too, and an unexpected extra
// one fails the test.
QStringList OwnParams(const RecordedRequest& request)
{
    QStringList own;
    for (const auto& [name, value] : request.params)
        if (!kChannelParams.contains(name))
            own.append(name + QLatin1Char('=') + value);
    return own;
}

// The demo answers; a command in `scripted` is left to the test's own handler (a fixture would win).
void Serve(ServiceFixture& f, const QStringList& scripted = {})
{
    for (const char* cmd : {"sub_getlist_id", "adm_getlist_program", "getlist_program_updates", "add_program_update",
                            "setparams_program_update"})
        if (!scripted.contains(QLatin1String(cmd)))
            f.server->onCommandFixture(QLatin1String(cmd), QStringLiteral("standin/operations/%1.xml").arg(QLatin1String(cmd)));
    // Served whatever `scripted` holds, because the passport series picker asks for this list
    // before an update is added or changed.
    f.server->onCommandFixture(QStringLiteral("adm_getlist_type_passport"),
                               QStringLiteral("standin/dictionaries/adm_getlist_type_passport.xml"));
}

// Builds a picker table by hand, so a test can choose which columns exist. Captions are the column
// names in capitals, and every value is stored as text. Each row must list its cells in the order
// of `columns`.
IDataSetPtr Subdealers(const QStringList& columns, const QList<QStringList>& rows)
{
    IDataSetPtr table = CreateDataSet(4, 4, QStringLiteral("t"));
    for (const QString& c : columns)
        table->AddColumn(c, c.toUpper(), ctNone, true, QStringLiteral("str"));
    for (const QStringList& r : rows) {
        TArrayOfVariant values;
        for (const QString& v : r)
            values.append(v);
        table->AddRow(values);
    }
    return table;
}

} // namespace

// The picker tests call GetSubdialer and check the two texts it gives back; the catalogue tests
// drive TfmUpdate through its buttons and check the requests it sent. Both open modal windows that
// block the caller, so WhenModal has to be armed before the call or click that opens one. The
// message service and the logged-in fixture are made anew for each test, so counts of requests and
// messages start from nothing.
class TestUpdatesAndSubdealers : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The recording service is set before the fixture is built and logged in, so a message
        // from the login is recorded too, and would spoil the tests that expect none.
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
        m_f = std::make_unique<ServiceFixture>();
        m_f->LogIn();
    }
    void cleanup()
    {
        // The fixture goes first, while the recording service is still in place for anything its
        // teardown may report. Clearing the openers undoes the registration made by the main
        // window test.
        m_f.reset();
        ui::setMessageService(nullptr);
        Openers().Clear();
    }

    // ---- Subdealer multi-picker

    void pickerWithNothingTickedReturnsTwoEmptyTexts()
    {
        Serve(*m_f);
        // Both texts start out filled, to prove that an empty choice overwrites them instead of
        // leaving the old value.
        QString ids = QStringLiteral("old"), names = QStringLiteral("old");
        WhenModal<subdealerpicker::TfmDlgSelectUsers>(
            [](subdealerpicker::TfmDlgSelectUsers* form) { form->btnSelect->click(); });
        // With no table given, the picker fetches the list itself through sub_getlist_id. The last
        // argument allows several rows to be ticked.
        QVERIFY(subdealerpicker::GetSubdialer(ids, names, nullptr, true));
        QCOMPARE(ids, QString());
        QCOMPARE(names, QString());
        const auto requests = RequestsOf(*m_f->server, QStringLiteral("sub_getlist_id"));
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].path, QStringLiteral("/semtra/subdealer.py"));
        QCOMPARE(OwnParams(requests[0]), QStringList());
    }

    void pickerReturnsTickedRowsInTableOrderAndHidesOnlyPresentColumns()
    {
        Serve(*m_f);
        QString ids, names;
        bool regionHidden = false, nameShown = false;
        WhenModal<subdealerpicker::TfmDlgSelectUsers>([&](subdealerpicker::TfmDlgSelectUsers* form) {
            TMemTable& t = *form->DataSet();
            regionHidden = !form->DBGridEh1->ColumnVisible(t.FindField(QStringLiteral("region")));
            nameShown = form->DBGridEh1->ColumnVisible(t.FindField(QStringLiteral("name")));
            // The rows are ticked last first, yet the ids come back as ...101 and then ...103: the
            // result follows the table, not the order of ticking.
            t.SetMarked(2, true);
            t.SetMarked(0, true);
            form->btnSelect->click();
        });
        QVERIFY(subdealerpicker::GetSubdialer(ids, names, nullptr, true));
        QVERIFY(regionHidden);
        QVERIFY(nameShown);
        QCOMPARE(ids, QStringLiteral("100000000000101,100000000000103"));
        QCOMPARE(names, QStringLiteral("Альфа ООО,Гамма АО"));
    }

    void pickerOpensOnAListWithoutHiddenColumnsAndKeepsOneRowInSingleMode()
    {
        Serve(*m_f);
        // This table has no region column, which the picker hides when there is one. The window
        // must open without it, and must not ask the server for a list it has been given.
        const IDataSetPtr table = Subdealers({"id", "name", "tariff"}, {{"1", "А", "x"}, {"2", "Б", "y"}});
        QString ids, names;
        WhenModal<subdealerpicker::TfmDlgSelectUsers>([](subdealerpicker::TfmDlgSelectUsers* form) {
            form->DataSet()->SetMarked(0, true);
            // In single mode a new tick replaces the earlier one, so of rows 0 and 1 only the
            // second is returned.
            form->DataSet()->SetMarked(1, true);
            form->btnSelect->click();
        });
        QVERIFY(subdealerpicker::GetSubdialer(ids, names, table, false));
        QCOMPARE(ids, QStringLiteral("2"));
        QCOMPARE(names, QStringLiteral("Б"));
        QVERIFY(RequestsOf(*m_f->server, QStringLiteral("sub_getlist_id")).isEmpty());
        QVERIFY(m_messages->shown.isEmpty());
    }

    // Closing the window returns false and also empties both texts, so a caller cannot take its
    // old values for a choice. Joining the two checks both at once.
    void pickerClosedGivesNothing()
    {
        Serve(*m_f);
        QString ids = QStringLiteral("x"), names = QStringLiteral("y");
        WhenModal<subdealerpicker::TfmDlgSelectUsers>([](subdealerpicker::TfmDlgSelectUsers* form) { form->reject(); });
        QVERIFY(!subdealerpicker::GetSubdialer(ids, names, nullptr, true));
        QCOMPARE(ids + names, QString());
    }

    void pickerRefusedListShowsTheErrorAndOpensNothing()
    {
        // The command is named as scripted because a fixture for it would win over the refusal set
        // below. No WhenModal is armed here, since the refusal must come before any window opens.
        Serve(*m_f, {"sub_getlist_id"});
        QString ids = QStringLiteral("x"), names = QStringLiteral("y");
        m_f->server->onCommand(QStringLiteral("sub_getlist_id"), [](const RecordedRequest&) {
            return Answer::refusal(12, QStringLiteral("нет доступа"));
        });
        QVERIFY(!subdealerpicker::GetSubdialer(ids, names, nullptr, true));
        QCOMPARE(ids + names, QString());
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->shown[0].kind, ui::MessageKind::Error);
    }

    // ---- Catalogue of program updates

    // The management menu's item opens the window with the programs and the list loaded.
    void reachedFromTheMainWindow()
    {
        Serve(*m_f);
        const TMainEntry* entry = nullptr;
        for (const TMainEntry& e : MainEntries())
            if (e.Caption == QStringLiteral("Обновления"))
                entry = &e;
        QVERIFY(entry);
        QCOMPARE(entry->Command, 19953);
        // The openers must be registered before RunDialog, which is given only the entry's Opener
        // to find the window by.
        RegisterOperationsOpeners();
        // Gives the user access to this one command, the one the menu entry carries.
        m_f->api->UserKey->SetAccessComands({entry->Command});
        // The -1 tells a window that never opened from one that opened with empty lists.
        int rows = -1, programs = -1;
        WhenModal<TfmUpdate>([&](TfmUpdate* form) {
            rows = form->DataSet()->RecordCount();
            programs = form->cbCodeProgram->count();
            if (qEnvironmentVariableIsSet("BREVANTO_SHOTS"))
                form->grab().save(QStringLiteral("/tmp/shots/updates.png"));
            form->reject();
        });
        // The window was closed with reject, so false is the expected result here and not a sign
        // of failure.
        QVERIFY(!RunDialog(entry->Opener, {{QStringLiteral("Text"), QStringLiteral("1.0.0.0")}}));
        QCOMPARE(rows, 2);
        QCOMPARE(programs, 2);
        QVERIFY(m_messages->shown.isEmpty());
    }

    void editAfterACellClickChangesTheCurrentRowWithTypedValues()
    {
        Serve(*m_f);
        TfmUpdate form;
        form.LoadPrograms();
        form.btnShowClick();
        QCOMPARE(form.DataSet()->RecordCount(), 2);
        // The form shows the row the list highlights from the start.
        QCOMPARE(form.DataSet()->RecNo(), 0);
        QCOMPARE(form.edtVersion->text(),
                 form.DataSet()->Cell(0, form.DataSet()->FindField(QStringLiteral("version"))).toString());
        QVERIFY(form.cbCodeProgram->currentIndex() >= 0);
        // Moving the current row alone is not taken as enough: CellClick is what the test relies
        // on to copy the row into the edit fields.
        form.DataSet()->SetRecNo(1);
        form.CellClick();
        QCOMPARE(form.edtVersion->text(), QStringLiteral("3.0.1.0007"));
        QCOMPARE(form.cbCodeProgram->currentText(), QStringLiteral("Терминал"));
        // The list names the program as the choice does; the cell keeps the code that is sent.
        const int program = form.DataSet()->FindField(QStringLiteral("program_code"));
        QCOMPARE(form.DBGridEh1->Model()->DisplayText(1, program), QStringLiteral("Терминал"));
        QCOMPARE(form.DataSet()->Cell(1, program).toString(), QStringLiteral("2"));
        QVERIFY(!form.cbActive->isChecked());
        QCOMPARE(form.edtSEMTRAVer->text(), QStringLiteral("1.9.0.0"));
        form.edtVersion->setText(QStringLiteral("3.0.2.0001"));
        form.edtURL->setText(QStringLiteral("https://updates.example.com/terminal-3.0.2.exe"));
        form.cbActive->setChecked(true);

        // Collects the series already ticked when the picker opens. Editing must start from the
        // row's stored series, here 22, and since the test ticks nothing more, the same value has
        // to come back as for_passports.
        QStringList preset;
        WhenModal<TfmAdmPassportCheck>([&](TfmAdmPassportCheck* picker) {
            TMemTable& t = *picker->DataSet();
            for (int r = 0; r < t.RecordCount(); ++r)
                if (t.IsMarked(r))
                    preset.append(t.Cell(r, t.FindField(QStringLiteral("code"))).toString());
            picker->btnSet->click();
        });
        form.btnEdit->click();
        QCOMPARE(preset, QStringList{"22"});
        const auto sent = RequestsOf(*m_f->server, QStringLiteral("setparams_program_update"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].path, QStringLiteral("/semtra/updates.py"));
        // The typed version, address and active mark replace the row's values, while the untouched
        // description and protocol version go out as loaded. The code identifies the update being
        // changed; an added one is sent without it.
        QCOMPARE(OwnParams(sent[0]),
                 (QStringList{"code=2", "program_code=2", "active=1", "version=3.0.2.0001", "description=Исправления",
                              "url=https://updates.example.com/terminal-3.0.2.exe", "semtra_protocol_version_=1.9.0.0",
                              "for_passports=22"}));
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->shown[0].text, QStringLiteral("Обновление сохранено"));
        // One request came from btnShowClick and the second from the reload after saving. The
        // reload must put the list back on row 1 and not on the first row.
        QCOMPARE(RequestsOf(*m_f->server, QStringLiteral("getlist_program_updates")).size(), 2);
        QCOMPARE(form.DataSet()->RecNo(), 1);
    }

    void cancelledSeriesPickerSendsNothing()
    {
        Serve(*m_f);
        TfmUpdate form;
        form.LoadPrograms();
        form.btnShowClick();
        // Fills the required fields from the row. Without them the buttons would stop with a
        // message before the series picker opens, and the test would pass for the wrong reason.
        form.CellClick();
        for (QPushButton* button : {form.btnAdd, form.btnEdit}) {
            WhenModal<TfmAdmPassportCheck>([](TfmAdmPassportCheck* picker) { picker->btnCancel->click(); });
            button->click();
        }
        QVERIFY(RequestsOf(*m_f->server, QStringLiteral("add_program_update")).isEmpty());
        QVERIFY(RequestsOf(*m_f->server, QStringLiteral("setparams_program_update")).isEmpty());
        // Cancelling is the user's own choice, so it shows no message either.
        QCOMPARE(testsupport::Boxes(*m_messages), QStringList());
    }

    void addAfterACellClickMakesANewEntry()
    {
        Serve(*m_f);
        TfmUpdate form;
        form.LoadPrograms();
        form.btnShowClick();
        // The row's values serve as a template: only the description is changed below, and the
        // program, version and address go out as they were loaded.
        form.CellClick();
        form.mmDescription->setPlainText(QStringLiteral("Вторая запись"));
        WhenModal<TfmAdmPassportCheck>([](TfmAdmPassportCheck* picker) {
            // Unlike editing, adding opens the picker with nothing ticked. The series of the row
            // used as a template are not carried over, so for_passports is sent empty.
            QVERIFY(picker->DataSet()->MarkedRows().empty());
            picker->btnSet->click();
        });
        form.btnAdd->click();
        const auto sent = RequestsOf(*m_f->server, QStringLiteral("add_program_update"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(OwnParams(sent[0]),
                 (QStringList{"program_code=1", "active=1", "version=1.2.0.0100", "description=Вторая запись",
                              "url=https://updates.example.com/brevanto-1.2.exe", "semtra_protocol_version_=2.0.0.0",
                              "for_passports="}));
    }

    // An update without its program, its version or its address is refused by name, before the series are asked.
    void anUpdateNamesItsProgramVersionAndAddress()
    {
        Serve(*m_f);
        TfmUpdate form;
        form.LoadPrograms();
        form.btnShowClick();
        form.CellClick();
        // Each case empties one required field and gives the message that must name it. The
        // version is set to a single blank, which has to count as empty.
        const struct
        {
            std::function<void()> empty;
            QString message;
        } cases[] = {
            {[&] { form.cbCodeProgram->setCurrentIndex(-1); }, QStringLiteral("Заполните поле \"Код программы\".")},
            {[&] { form.edtVersion->setText(QStringLiteral(" ")); }, QStringLiteral("Заполните поле \"Версия\".")},
            {[&] { form.edtURL->clear(); }, QStringLiteral("Заполните поле \"Адрес\".")},
        };
        for (const auto& c : cases) {
            // Loads the row again, so that the field emptied by the previous case is filled and
            // only one is missing at a time.
            form.CellClick();
            c.empty();
            m_messages->shown.clear();
            for (QPushButton* button : {form.btnAdd, form.btnEdit})
                button->click();
            // Two equal messages, one for each button: adding and editing apply the same check.
            QCOMPARE(testsupport::Boxes(*m_messages), (QStringList{"E:" + c.message, "E:" + c.message}));
        }
        // The series picker never opened: it fetches its series first.
        QVERIFY(RequestsOf(*m_f->server, QStringLiteral("adm_getlist_type_passport")).isEmpty());
        QVERIFY(RequestsOf(*m_f->server, QStringLiteral("add_program_update")).isEmpty());
        QVERIFY(RequestsOf(*m_f->server, QStringLiteral("setparams_program_update")).isEmpty());
    }

    // An answer that is no refusal but carries no table must still count as a failed save. The
    // user gets one error, the list is not fetched a second time, and its two rows stay as they
    // were.
    void answerWithoutATableIsAFailure()
    {
        Serve(*m_f, {"add_program_update"});
        m_f->server->onCommand(QStringLiteral("add_program_update"), [](const RecordedRequest&) { return Answer{}; });
        TfmUpdate form;
        form.LoadPrograms();
        form.btnShowClick();
        form.CellClick();
        WhenModal<TfmAdmPassportCheck>([](TfmAdmPassportCheck* picker) { picker->btnSet->click(); });
        form.btnAdd->click();
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->shown[0].kind, ui::MessageKind::Error);
        QCOMPARE(RequestsOf(*m_f->server, QStringLiteral("getlist_program_updates")).size(), 1);
        QCOMPARE(form.DataSet()->RecordCount(), 2);
    }

private:
    // Shared with the message service set in init, so the tests can read what was shown while the
    // windows write to it.
    std::shared_ptr<ui::RecordingMessageService> m_messages;
    std::unique_ptr<ServiceFixture> m_f;
};

BREVANTO_QTEST(TestUpdatesAndSubdealers)

} // namespace tst_UpdatesAndSubdealers

#include "tst_UpdatesAndSubdealers.moc"

// The shared pick-lists against the stand-in server: the requests they send and the values they
// return.
#include "core/answers/GridTableCopy.h"
#include "core/service/Face.h"
#include "platform/IniFile.h"
#include "platform/MemTableModel.h"
#include "platform/grid/Grid.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/dialogs/AdmCmdList.h"
#include "shell/dialogs/AdmPassportCheck.h"
#include "shell/dialogs/DlgSelectSubdealerOne.h"
#include "shell/dialogs/SelectForms.h"
#include "tests/shell/WhenModal.h"
#include "tests/support/ServiceFixture.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_PickLists {

using namespace standin;
using testsupport::ServiceFixture;

namespace {

// What every request carries besides the command's own parameters.
const QStringList kChannelParams{"cmd",  "ext_transact", "device_fingerprint", "login",      "password",
                                 "lang", "program",      "mac_address",        "semtra_protocol_version"};

// Filters by name only and keeps the order in which the request carried its parameters, so a test
// can compare the result with a plain list. login is among the names dropped, so a test that cares
// who asked reads it with request.param().
QStringList OwnParams(const RecordedRequest& request)
{
    QStringList own;
    for (const auto& [name, value] : request.params)
        if (!kChannelParams.contains(name))
            own.append(name + QLatin1Char('=') + value);
    return own;
}

// Each column gets its name in upper case as its second value, so "id" is paired with "ID". Cells
// are matched to columns by position, so a row must list its values in the order of columns.
AnswerTable Table(const QString& name, const QStringList& columns, const QList<QStringList>& rows)
{
    AnswerTable t;
    t.name = name;
    for (const QString& c : columns)
        t.columns.append({c, c.toUpper()});
    t.rows = rows;
    return t;
}

Answer WithTables(const QList<AnswerTable>& tables)
{
    Answer a;
    a.tables = tables;
    return a;
}

// The tests rely on positions here: "ООО" occurs in items 0 and 2 only, "Альфа" in item 0 only,
// and item 3 has a two-character id beside the fifteen-character ones.
const QList<QStringList> kSubdealers{{"100000000000001", "Альфа ООО"},
                                     {"100000000000002", "Бета"},
                                     {"100000000000003", "Гамма ООО"},
                                     {"77", "Дельта"}};

// Call this before a picker is constructed, because the constructor already sends sub_getlist_id
// and fills the combo box from the answer.
void ServeSubdealers(ServiceFixture& f)
{
    f.server->onCommand(QStringLiteral("sub_getlist_id"), [](const RecordedRequest&) {
        return WithTables({Table(QStringLiteral("subdealers"), {"id", "name"}, kSubdealers)});
    });
}

// Columns are all of type "str" and the values go in as strings, so numbers and flags such as "1"
// or "0" reach the code under test as text.
IDataSetPtr DataSet(const QStringList& columns, const QList<QStringList>& rows)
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

// Builds a data set and copies it into the grid's table. A failed copy ends the run through
// qFatal, since a QVERIFY here would return only from this helper and let the test go on with an
// unfilled table.
void Fill(TMemTable& table, const QStringList& columns, const QList<QStringList>& rows)
{
    QString err;
    if (!CopyTo(DataSet(columns, rows), table, nullptr, err))
        qFatal("copy: %s", qPrintable(err));
}

QStringList Column(const TMemTable& table, const QString& field)
{
    QStringList out;
    for (int r = 0; r < table.RecordCount(); ++r)
        out.append(table.Cell(r, table.FieldByName(field)).toString());
    return out;
}

// Gives the zero-based row of the first exact match, or -1 when the value is absent. In a grouped
// table the heading rows count too, so a row must be looked up this way and not taken from the
// source order.
int RowWith(const TMemTable& table, const QString& field, const QString& value)
{
    return int(Column(table, field).indexOf(value));
}

const QStringList kCmdColumns{"code", "cmd", "description", "active", "fin"};
// Codes differ from row numbers on purpose of the checks below: rows 0 to 4 hold codes 3, 5, 7, 9
// and 11, so a mix-up of the two shows at once.
const QList<QStringList> kCommands{{"3", "c3", "Третья", "1", ""},
                                   {"5", "c5", "Пятая", "0", "1"},
                                   {"7", "c7", "Седьмая", "1", "0"},
                                   {"9", "c9", "Девятая", "", ""},
                                   {"11", "c11", "Одиннадцатая", "1", "1"}};

// The series refer to their groups by code: 2 belongs to "Агенты", 1 and 3 to "Банки", and 4 has
// an empty group. Served order is 1, 2, 3, 4, while the order by group name is 4, 2, 1, 3, which
// tells sorting from mere copying.
Answer Passports()
{
    return WithTables({Table(QStringLiteral("digital_passports"), {"code", "serial", "name", "group", "main"},
                             {{"1", "AA", "Базовый", "2", "0"},
                              {"2", "AB", "Расширенный", "1", "1"},
                              {"3", "AC", "Полный", "2", "1"},
                              {"4", "AD", "Особый", "", "0"}}),
                       Table(QStringLiteral("digital_passports_group"), {"code", "name"},
                             {{"1", "Агенты"}, {"2", "Банки"}})});
}

} // namespace

// Each test builds its own ServiceFixture, while the message service is a process-wide setting
// replaced around every test. Dialog questions are answered from the recorder's queues, so an
// answer must be queued before the click that asks for it.
class TestPickLists : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function. A new recorder means that messages shown and
    // answers left in a queue by one test cannot reach the next.
    void init()
    {
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    void cleanup() { ui::setMessageService(nullptr); }

    // ---- Subdealer picker

    void subdealerListAndChoice()
    {
        ServiceFixture f;
        f.LogIn();
        ServeSubdealers(f);
        TfmDlgSelectSubdealerOne dialog;
        // Nothing has been clicked yet, so the last request is the one the dialog's constructor
        // sent.
        const RecordedRequest request = f.server->requests().last();
        QCOMPARE(request.path, QStringLiteral("/semtra/subdealer.py"));
        QCOMPARE(request.cmd(), QStringLiteral("sub_getlist_id"));
        QCOMPARE(OwnParams(request), QStringList());
        QCOMPARE(dialog.cbId->count(), 4);
        // The caption joins id and name with a space, while the item's data holds the id alone.
        QCOMPARE(dialog.cbId->itemText(0), QStringLiteral("100000000000001 Альфа ООО"));
        QCOMPARE(dialog.cbId->itemData(0).toString(), QStringLiteral("100000000000001"));

        dialog.show();
        QVERIFY(!dialog.ok);
        // With no item chosen, OK must report message685 and leave the dialog open with ok still
        // false.
        dialog.cbId->setCurrentIndex(-1);
        dialog.btnOkClick();
        QVERIFY(!dialog.ok);
        QVERIFY(dialog.isVisible());
        QCOMPARE(m_messages->lastText(), f.api->LangMsg.GetMessage(QStringLiteral("message685")));

        struct TCase
        {
            int Index;
            QString Id, Name;
        };
        // The second case has the id "77", so cutting the first fifteen characters off the caption
        // would give a wrong id and name.
        for (const TCase& c : {TCase{2, "100000000000003", "Гамма ООО"}, TCase{3, "77", "Дельта"}}) {
            // An accepted QDialog is hidden, so it is shown again for the next choice. ok is still
            // true from the first round, which leaves id and name to prove the second one.
            dialog.show();
            dialog.cbId->setCurrentIndex(c.Index);
            dialog.btnOkClick();
            QVERIFY(dialog.ok);
            QCOMPARE(dialog.id, c.Id);
            QCOMPARE(dialog.name, c.Name);
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }

        // Copying works on the current item and not on the last accepted one: "77" was accepted
        // above, yet the clipboard receives the id of item 1, without its name.
        dialog.cbId->setCurrentIndex(1);
        dialog.btnCopyIdClick();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("100000000000002"));
        Screenshot(&dialog, QStringLiteral("subdealer-picker"));
    }

    // Checks that id and name come back exactly as served. The rows cover a short and a 24-digit
    // id, a 300-character name, an empty name, a name with outer and double spaces, which must not
    // be trimmed, and a name that begins with its own id, which must not be stripped.
    void subdealerIdAndNameComeBackWhateverTheirLength()
    {
        ServiceFixture f;
        f.LogIn();
        const QString longName = QString(300, QChar(u'Я'));
        const QList<QStringList> rows{{"1", "Короткий ID"},
                                      {"123456789012345678901234", "Длинный ID"},
                                      {"100000000000001", longName},
                                      {"100000000000002", ""},
                                      {"100000000000003", " Пробелы  по краям "},
                                      {"100000000000004", "100000000000004 Имя с ID"}};
        f.server->onCommand(QStringLiteral("sub_getlist_id"), [rows](const RecordedRequest&) {
            return WithTables({Table(QStringLiteral("subdealers"), {"id", "name"}, rows)});
        });
        TfmDlgSelectSubdealerOne dialog;
        QCOMPARE(dialog.cbId->count(), int(rows.size()));
        // The captions are overwritten one by one just before the choice, so a result parsed from
        // the shown text would be "x" or empty.
        for (int i = 0; i < rows.size(); ++i) {
            // The shown text plays no part: a localised or shortened caption changes nothing.
            dialog.cbId->setItemText(i, QStringLiteral("x"));
            dialog.show();
            dialog.cbId->setCurrentIndex(i);
            dialog.btnOkClick();
            QVERIFY(dialog.ok);
            QCOMPARE(dialog.id, rows[i][0]);
            QCOMPARE(dialog.name, rows[i][1]);
        }
    }

    // The shared picker belongs to one session: after another login it lists the new user's subdealers.
    void sharedPickerFollowsTheLogin()
    {
        ServiceFixture f;
        f.server->addUser(QStringLiteral("bob"), QStringLiteral("bobs-secret"));
        // The answer depends on the login sent with the request, so the list itself reveals whose
        // session the picker used: one row for bob, four for anyone else.
        f.server->onCommand(QStringLiteral("sub_getlist_id"), [](const RecordedRequest& request) {
            const QList<QStringList> rows = request.param(QStringLiteral("login")) == QLatin1String("bob")
                                                ? QList<QStringList>{{"200000000000001", "Боба"}}
                                                : kSubdealers;
            return WithTables({Table(QStringLiteral("subdealers"), {"id", "name"}, rows)});
        });
        f.LogIn();
        // QPointer turns null when its QObject is destroyed. That lets the test observe the
        // deletion of the picker without touching a dangling pointer.
        QPointer<TfmDlgSelectSubdealerOne> first = &SharedSubdealerPicker();
        QCOMPARE(first->cbId->count(), int(kSubdealers.size()));
        QCOMPARE(&SharedSubdealerPicker(), first.data());   // kept within the session
        // Two calls of SharedSubdealerPicker() led to one request, and logging in adds nothing to
        // this count.
        QCOMPARE(f.server->requestCount(), 1);

        // Imitates a second login within the same process: bob's channel goes to the same server,
        // and both the user key and the channel of the service are replaced before the picker is
        // asked for again.
        ICMDPtr channel = CreateCMD(f.server->address(), f.api->Log(), QStringLiteral("global"),
                                    testsupport::SharedCertificates().clientCertFile(), QStringLiteral("bob"),
                                    QStringLiteral("bobs-secret"), true);
        IUserKeyPtr key = CreateUserKey();
        key->SetLogin(QStringLiteral("bob"));
        f.api->UserKey = key;
        f.api->SetCMD(channel);
        TfmDlgSelectSubdealerOne& second = SharedSubdealerPicker();
        // The picker of the former session is gone once the call returns, so a reference obtained
        // before a login must not be used after it.
        QVERIFY(first.isNull());
        QCOMPARE(second.cbId->count(), 1);
        QCOMPARE(second.cbId->itemData(0).toString(), QStringLiteral("200000000000001"));
        QCOMPARE(f.server->requests().last().param(QStringLiteral("login")), QStringLiteral("bob"));

        // The login drops it outright as well.
        QPointer<TfmDlgSelectSubdealerOne> kept = &second;
        DropSharedSubdealerPicker();
        QVERIFY(kept.isNull());
        QVERIFY(m_messages->shown.isEmpty());
        // Dropping again when no picker exists has to be a plain no-op.
        DropSharedSubdealerPicker();
    }

    // Walks through the search over the four items. Find asks for a text and looks from the top of
    // the list; Find next goes on from the current item and has separate answers for the middle,
    // the first and the last item.
    void subdealerSearch()
    {
        ServiceFixture f;
        f.LogIn();
        ServeSubdealers(f);
        TfmDlgSelectSubdealerOne dialog;
        // Expected texts come from the same message table the dialog uses, so the test is tied to
        // message names and not to their wording.
        auto msg = [&f](const char* name) { return f.api->LangMsg.GetMessage(QLatin1String(name)); };
        QVERIFY(!dialog.btnFindNext->isEnabled());
        dialog.btnFindClick(); // cancelled: nothing changes
        QVERIFY(!dialog.btnFindNext->isEnabled());

        // The lower-case "ооо" has to match "ООО", so the comparison ignores case. The current
        // item is set to the last one first, and the hit at 0 shows that a new search does not
        // start from the current item.
        m_messages->inputs.enqueue(QStringLiteral("ооо"));
        dialog.cbId->setCurrentIndex(3);
        dialog.btnFindClick();
        QCOMPARE(m_messages->shown.last().title, msg("message680"));
        QVERIFY(dialog.btnFindNext->isEnabled());
        QCOMPARE(dialog.cbId->currentIndex(), 0);
        dialog.btnFindNextClick();
        QCOMPARE(dialog.cbId->currentIndex(), 2);

        // Past the last hit: asked to start again; the first item is not looked at again.
        m_messages->shown.clear();
        // Cancel refuses the restart and the choice stays at 2. The following click has no queued
        // answer, and the recorder then lets the search go on: it passes over item 0, although
        // that one matches too, and arrives at item 2 again. Two questions have been shown by
        // then, and no other message.
        m_messages->answers.enqueue(ui::Answer::Cancel);
        dialog.btnFindNextClick();
        QCOMPARE(m_messages->lastText(), msg("message684"));
        QCOMPARE(dialog.cbId->currentIndex(), 2);
        dialog.btnFindNextClick();
        QCOMPARE(dialog.cbId->currentIndex(), 2);
        QCOMPARE(m_messages->shown.size(), 2);

        // Setting FindS directly replaces the text of the search without going through the prompt.
        // "Альфа" matches only item 0, which is the item the wrap does not test.
        dialog.FindS = QStringLiteral("Альфа");
        dialog.cbId->setCurrentIndex(2);
        dialog.btnFindNextClick(); // wraps, finds nothing after the first, which stays chosen
        QCOMPARE(dialog.cbId->currentIndex(), 0);

        // A search that begins at item 0 has covered the whole list when it reaches the end, so
        // there is nothing to restart and no question is due.
        m_messages->shown.clear();
        dialog.btnFindNextClick(); // from the first item nothing further and no question
        QCOMPARE(dialog.cbId->currentIndex(), 0);
        QVERIFY(m_messages->shown.isEmpty());

        // From the last item there is nothing left to search below, and the dialog answers with
        // message683 in place of the restart question message684.
        dialog.cbId->setCurrentIndex(3);
        dialog.btnFindNextClick();
        QCOMPARE(m_messages->lastText(), msg("message683"));

        // A new text without any hit gives message682, and the current item is still 3, so a
        // failed search does not lose the user's choice.
        m_messages->inputs.enqueue(QStringLiteral("Омега"));
        dialog.btnFindClick();
        QCOMPARE(m_messages->lastText(), msg("message682"));
        QCOMPARE(dialog.cbId->currentIndex(), 3);
    }

    // The constructor reports the refusal itself, once, as an error with the server's own text.
    // The dialog object is still built, with an empty combo box, so callers cannot take its
    // existence as proof that a list arrived.
    void subdealerRefusalLeavesAnEmptyList()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommand(QStringLiteral("sub_getlist_id"), [](const RecordedRequest&) {
            return Answer::refusal(12, QStringLiteral("Нет прав на список"));
        });
        TfmDlgSelectSubdealerOne dialog;
        QCOMPARE(dialog.cbId->count(), 0);
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->shown[0].kind, ui::MessageKind::Error);
        QCOMPARE(m_messages->shown[0].text, QStringLiteral("Нет прав на список"));
    }

    // ---- Forms picker

    void formsAreFetchedOnceAndChosen()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommand(QStringLiteral("getlist_how_operators"), [](const RecordedRequest&) {
            return WithTables({Table(QStringLiteral("how_operators"), {"num", "name", "how", "group"},
                                     {{"10", "Связь", "5", "1"}, {"20", "Газ", "6", "1"}, {"30", "Вода", "7", "2"}})});
        });
        // The handler has to be registered before GetDictForms(), because that call blocks in the
        // modal dialog until the handler presses a button.
        WhenModal<TFmSelectForms>([](TFmSelectForms* form) {
            // Record numbers start at zero, so record 1 is the form with num 20. In single mode
            // the current record is the choice and needs no tick.
            form->DataSet()->SetRecNo(1);
            form->btnOk->click();
        });
        QCOMPARE(GetDictForms(false), QStringLiteral("20"));
        QCOMPARE(f.server->requestCount(), 1);
        const RecordedRequest request = f.server->requests().last();
        QCOMPARE(request.path, QStringLiteral("/semtra/module.py"));
        QCOMPARE(request.cmd(), QStringLiteral("getlist_how_operators"));
        // The filter parameters are sent even though the caller set none of them, and the
        // comparison also fixes their order.
        QCOMPARE(OwnParams(request), (QStringList{"group=-1", "only_work_gate=0", "only_active_gate=0",
                                                  "only_work_operator=0"}));
        // The fetched table is kept in the service object. The multiple-mode call below takes it
        // from there, which is why the request count is still 1 at the end.
        QVERIFY(f.api->TableFormsTransact);

        // Multiple mode, from the cache: ticks by click and in the table give the numbers in order.
        WhenModal<TFmSelectForms>([](TFmSelectForms* form) {
            TGrid& grid = *form->DBGridEh1;
            // The server sent no edit_param; the tick column is supplied on the client side and
            // counts among the four fields.
            QCOMPARE(grid.FieldCount(), 4);
            QCOMPARE(grid.ColumnCaption(grid.FindColumn(QStringLiteral("edit_param"))), QStringLiteral("Ред."));
            QCOMPARE(grid.ColumnCaption(grid.FindColumn(QStringLiteral("num"))), QStringLiteral("№ формы"));
            QCOMPARE(grid.ColumnWidth(grid.FindColumn(QStringLiteral("name"))), 120);
            // Field indexes and model columns are different numberings, so the index has to be
            // converted before the model is asked for a cell.
            const int tick = TMemTableModel::ColumnOfField(grid.FindColumn(QStringLiteral("edit_param")));
            QTableView* view = grid.View();
            // visualRect() answers in viewport coordinates, so the click below must go to the
            // viewport and not to the view itself. Row 2 is the form with num 30.
            const QRect cell = view->visualRect(grid.Model()->index(2, tick));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
            TMemTable& t = *form->DataSet();
            // The other tick is set through the table, in an Edit and Post pair around the change.
            // Form 30 was ticked first and form 10 second, yet the result is "10,30": the numbers
            // follow the table and not the order of ticking.
            t.SetRecNo(0);
            t.Edit();
            t.SetValue(QStringLiteral("edit_param"), true);
            t.Post();
            Screenshot(form, QStringLiteral("forms-picker"));
            form->btnOk->click();
        });
        QCOMPARE(GetDictForms(true), QStringLiteral("10,30"));
        QCOMPARE(f.server->requestCount(), 1);
    }

    // An empty choice in multiple mode needs a confirmation. Cancel keeps the form open; the
    // second click has no queued answer, the recorder lets it through, and the form is accepted
    // with an empty string, so callers can meet Accepted together with no forms.
    void formsWithNothingTickedAskFirst()
    {
        ServiceFixture f;
        // Filling the cache beforehand makes LoadForms() succeed without a login or a served
        // command.
        f.api->TableFormsTransact = DataSet({"num", "name", "how"}, {{"10", "Связь", "5"}});
        TFmSelectForms form(true);
        QVERIFY(form.LoadForms());
        form.show();
        m_messages->answers.enqueue(ui::Answer::Cancel);
        form.btnOk->click();
        QCOMPARE(m_messages->lastText(), QStringLiteral("Ни одной формы не выбрано, желаете завершить работу с формами?"));
        QVERIFY(form.isVisible());
        form.btnOk->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(form.StrForms(), QString());
    }

    // A refusal gives the same empty string as a choice of nothing, so the result alone does not
    // tell them apart. The cache must stay unset, or later calls would take the failure for a
    // fetched list.
    void formsRefusalReturnsNothing()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommand(QStringLiteral("getlist_how_operators"), [](const RecordedRequest&) {
            return Answer::refusal(3, QStringLiteral("Отказано"));
        });
        QCOMPARE(GetDictForms(false), QString());
        QCOMPARE(m_messages->lastText(), QStringLiteral("Отказано"));
        QVERIFY(!f.api->TableFormsTransact);
    }

    // ---- Commands and points picker

    void commandsPreselectedAndChosenInTableOrder()
    {
        ServiceFixture f;
        TMemTable table;
        Fill(table, kCmdColumns, kCommands);
        table.SetMarked(0, true); // the caller's own mark
        // The codes serve as input and output: they say which rows are ticked at the start and
        // receive the choice. They are deliberately out of table order.
        QString codes = QStringLiteral("7,5"), commands, description;
        std::vector<int> preselected;
        WhenModal<TfmAdmCmdList>([&](TfmAdmCmdList* form) {
            // Taken inside the dialog, before any change: codes 7 and 5 have become rows 1 and 2,
            // and the caller's mark on row 0 is not among them.
            preselected = table.MarkedRows();
            table.SetMarked(RowWith(table, QStringLiteral("code"), QStringLiteral("9")), true);
            // The current row, code 11, is left unmarked. It supplies the description alone, while
            // codes and commands come from the marked rows 1, 2 and 3.
            table.SetRecNo(4);
            Screenshot(form, QStringLiteral("command-picker"));
            form->btnSelect->click();
        });
        QVERIFY(EditListCMD(table, codes, commands, true, description));
        QCOMPARE(preselected, (std::vector<int>{1, 2}));
        QCOMPARE(codes, QStringLiteral("5,7,9"));
        QCOMPARE(commands, QStringLiteral("c5,c7,c9"));
        QCOMPARE(description, QStringLiteral("Одиннадцатая"));
        // The dialog works with marks on the caller's own table, so the mark that was there before
        // has to be put back when it closes.
        QCOMPARE(table.MarkedRows(), std::vector<int>{0});
        // Closing the picker also writes its layout, which is checked through a key in the section
        // named after the command list.
        QVERIFY(TIniFile(QDir(TFace::LayoutFolder()).filePath(QStringLiteral("Fields.ini")))
                    .ValueExists(QStringLiteral("getlist_cmdDef"), QStringLiteral("cmdWdth")));

        // Cancelled: nothing changes.
        WhenModal<TfmAdmCmdList>([](TfmAdmCmdList* form) { form->btnCancel->click(); });
        // After a cancel the strings keep the result of the first choice, so callers may pass
        // their live values.
        QVERIFY(!EditListCMD(table, codes, commands, true, description));
        QCOMPARE(codes, QStringLiteral("5,7,9"));
    }

    void singleChoiceKeepsOneRow()
    {
        ServiceFixture f;
        TMemTable table;
        Fill(table, kCmdColumns, kCommands);
        TfmAdmCmdList form(QStringLiteral("CMD"), false, table);
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("Список команд"));
        // In single mode a new mark removes the former one and moves the current record along with
        // it, so mark and record cannot disagree after a tick.
        table.SetMarked(1, true);
        table.SetMarked(3, true);
        QCOMPARE(table.MarkedRows(), std::vector<int>{3});
        QCOMPARE(table.RecNo(), 3);
        // Moving the record without ticking still decides the choice: the result is code 7 from
        // row 2, not code 9 from row 3, which was marked last.
        table.SetRecNo(2);
        form.btnSelect->click();
        QCOMPARE(form.Codes(), QStringLiteral("7"));
        QCOMPARE(form.TextValues(), QStringLiteral("c7"));

        // Multiple mode without a checked row does nothing.
        TfmAdmCmdList multi(QStringLiteral("CMD"), true, table);
        multi.show();
        // The click neither closes the dialog nor sets a result; the current row is no substitute
        // for a tick in this mode.
        multi.btnSelect->click();
        QVERIFY(multi.isVisible());
        QCOMPARE(multi.result(), 0);
    }

    // The points use the same dialog class with num_point as the code. Rows 2 and 0 are marked in
    // that order and come back as "101,103", while the name is taken from the current row 1.
    void pointsGiveTheirNumbers()
    {
        ServiceFixture f;
        TMemTable table;
        Fill(table, {"num_point", "name"}, {{"101", "Касса 1"}, {"102", "Касса 2"}, {"103", "Касса 3"}});
        QString codes, name;
        WhenModal<TfmAdmCmdList>([&table](TfmAdmCmdList* form) {
            table.SetMarked(2, true);
            table.SetMarked(0, true);
            table.SetRecNo(1);
            // On a wrong title the form is rejected, which makes EditListPoints() return false and
            // the test fail. Leaving it open would block the test in the modal call.
            if (form->windowTitle() == QStringLiteral("Список точек"))
                form->btnSelect->click();
            else
                form->reject();
        });
        QVERIFY(EditListPoints(table, codes, name, true));
        QCOMPARE(codes, QStringLiteral("101,103"));
        QCOMPARE(name, QStringLiteral("Касса 2"));
    }

    // ---- Passport-series picker

    void passportsFetchedGroupedAndChosen()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommand(QStringLiteral("adm_getlist_type_passport"), [](const RecordedRequest&) { return Passports(); });
        QString codes, serials;
        QStringList shown, groups;
        bool checkAllEnabled = false;
        WhenModal<TfmAdmPassportCheck>([&](TfmAdmPassportCheck* form) {
            TMemTable& t = *form->DataSet();
            checkAllEnabled = form->btnCheckAll->isEnabled();
            // Records the table as the dialog first shows it, before ticks are changed. Headings
            // are written as "# " and the group name, other rows as their code, so one list checks
            // both grouping and order.
            for (int r = 0; r < t.RecordCount(); ++r) {
                shown.append((form->IsGroupRow(r) ? QStringLiteral("# ") : QString()) +
                             (form->IsGroupRow(r) ? Column(t, QStringLiteral("group"))[r]
                                                  : Column(t, QStringLiteral("code"))[r]));
                // Despite its name, groups collects the codes of the rows ticked at the start.
                if (t.IsMarked(r))
                    groups.append(Column(t, QStringLiteral("code"))[r]);
            }
            // Checks everything and then takes the tick off code 3, which leaves 4, 2 and 1 in
            // table order. No heading contributes an empty entry to the result.
            form->btnCheckAllClick();
            t.SetMarked(RowWith(t, QStringLiteral("code"), QStringLiteral("3")), false);
            Screenshot(form, QStringLiteral("passport-picker"));
            form->btnSet->click();
        });
        // Null for the table and the group names makes the function fetch both from the server.
        QVERIFY(GetCheckedPassports(nullptr, nullptr, QStringLiteral("2,4"), true, codes, serials));
        const RecordedRequest request = f.server->requests().last();
        QCOMPARE(request.path, QStringLiteral("/semtra/rights.py"));
        QCOMPARE(request.cmd(), QStringLiteral("adm_getlist_type_passport"));
        QCOMPARE(OwnParams(request), QStringList{"active=1"});
        QVERIFY(checkAllEnabled);
        // Groups by name, the series without a group first.
        QCOMPARE(shown, (QStringList{"# ", "4", "# Агенты", "2", "# Банки", "1", "3"}));
        // The preselection was passed as "2,4" but reads 4, 2 here, because the rows are visited
        // in grouped order.
        QCOMPARE(groups, (QStringList{"4", "2"}));
        QCOMPARE(codes, QStringLiteral("4,2,1"));
        QCOMPARE(serials, QStringLiteral("AD,AB,AA"));
    }

    // Covers a table supplied by the caller. Its group column mixes a ready name, a key that
    // groupNames knows and a key that it does not.
    void passportsGivenTableKeepsGroupNamesAndSingleChoice()
    {
        ServiceFixture f;
        const IDataSetPtr table = DataSet({"code", "serial", "group", "main"},
                                          {{"1", "AA", "Агенты", "0"}, {"2", "AB", "7", "1"}, {"3", "AC", "8", "0"}});
        IHybridArrayPtr groupNames = CreateHybridArray();
        groupNames->SetItems(QStringLiteral("7"), QStringLiteral("Банки"));
        TfmAdmPassportCheck form(false);
        QVERIFY(form.LoadTable(table, groupNames, QStringLiteral("1")));
        QCOMPARE(f.server->requestCount(), 0);
        // LoadTable() writes into the caller's data set: key 7 has been replaced by "Банки" in
        // column 2, while "Агенты" and the unknown key 8 stay as they were.
        QStringList groups;
        for (int r = 0; r < table->GetRowCount(); ++r)
            groups.append(table->GetItem(r, 2).toString());
        QCOMPARE(groups, (QStringList{"Агенты", "Банки", "8"}));
        QVERIFY(!form.btnCheckAll->isEnabled());
        QVERIFY(!form.btnUncheckAll->isEnabled());

        TMemTable& t = *form.DataSet();
        // Heading rows shift the series in the dialog's table, so their positions are looked up by
        // code.
        const int first = RowWith(t, QStringLiteral("code"), QStringLiteral("1"));
        const int second = RowWith(t, QStringLiteral("code"), QStringLiteral("2"));
        QCOMPARE(t.MarkedRows(), std::vector<int>{first});
        t.SetMarked(second, true);
        QCOMPARE(t.MarkedRows(), std::vector<int>{second});
        t.SetMarked(0, true); // a group heading is not a choice
        QVERIFY(form.IsGroupRow(0));
        QCOMPARE(t.MarkedRows(), std::vector<int>{second});
        form.btnSetClick();
        QCOMPARE(form.ResultCode(), QStringLiteral("2"));
        QCOMPARE(form.ResultValue(), QStringLiteral("AB"));

        // The recognisable start value proves that a cancelled dialog leaves the output string
        // alone and does not clear it.
        QString codes = QStringLiteral("unchanged");
        WhenModal<TfmAdmPassportCheck>([](TfmAdmPassportCheck* dialog) { dialog->btnCancel->click(); });
        QVERIFY(!GetCheckedPassports(table, groupNames, QString(), true, codes));
        QCOMPARE(codes, QStringLiteral("unchanged"));
    }

    // Covers two failures: an answer that lacks the group table, and a server that keeps failing.
    // In the first one the error text ends with the name of the absent table.
    void passportsRefusalReturnsFalse()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommand(QStringLiteral("adm_getlist_type_passport"), [](const RecordedRequest&) {
            return WithTables({Table(QStringLiteral("digital_passports"), {"code"}, {{"1"}})});
        });
        QString codes;
        QVERIFY(!GetCheckedPassports(nullptr, nullptr, QString(), true, codes));
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->shown[0].kind, ui::MessageKind::Error);
        QVERIFY(m_messages->shown[0].text.endsWith(QStringLiteral("digital_passports_group")));
        // The channel's tries: two for this list.
        f.server->script(QStringLiteral("adm_getlist_type_passport"), {Step::http(500), Step::http(500)});
        QVERIFY(!GetCheckedPassports(nullptr, nullptr, QString(), true, codes));
        // One request for the incomplete answer and two tries for the scripted HTTP 500 replies
        // make three. An incomplete answer is therefore not asked for again.
        QCOMPARE(f.server->requestCount(), 3);
    }

private:
    // Shared with the ui layer, so the test can queue answers and read the messages while the
    // dialogs use the same object.
    std::shared_ptr<ui::RecordingMessageService> m_messages;
};

BREVANTO_QTEST(TestPickLists)

} // namespace tst_PickLists

#include "tst_PickLists.moc"

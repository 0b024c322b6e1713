// The users list against the stand-in: the request its filters make, the tree, the totals and marks, the
// trust-level toggle, refusals and failures.
#include "core/dictionaries/LocalData.h"
#include "core/local/UserKey.h"
#include "platform/IniFile.h"
#include "platform/MemTableModel.h"
#include "platform/grid/Grid.h"
#include "shell/ModalRunner.h"
#include "shell/Openers.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/DateField.h"
#include "shell/lists/GridTree.h"
#include "tests/shell/WhenModal.h"
#include "tests/support/StandinRequests.h"
#include "tests/support/TypedText.h"
#include "tests/users/UsersListFixture.h"
#include "users/UsersListOpeners.h"
#include "users/list/AdmListUsers.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <functional>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_AdmListUsers {

using namespace userslist;
using standin::Answer;
using standin::RecordedRequest;
using standin::Step;

namespace {

// Tests use this name both to find the recorded list requests and to script the server's answer to
// them.
const QString kCmd = QStringLiteral("sub_getlist_users");

// The parameters of a request with every filter at its initial value, in the order they are sent.
const QList<QPair<QString, QString>> kInitial{
    {"block_full", "-1"}, {"block_fin", "-1"},   {"block_balance", "-1"}, {"block_output", "-1"},
    {"block_input", "-1"}, {"reg_confirm", "-1"}, {"limit", "100"},       {"resident", "-1"},
    {"id_user", "-1"},    {"mobilenumber", "-1"}, {"email", "-1"},        {"uin_user", "-1"},
    {"user_data", "-1"},  {"card_number", "-1"},  {"level", "-1"},        {"passport", "-1"},
    {"index_card", "-1"}, {"zenk", "-1"},         {"hierarchy", "0"}};

// The screen in a tab sheet, shown.
struct Screen
{
    // Build the Fixture first: the screen sends a request for the passport types while it is being
    // set up, and the server must be there to answer.
    Screen()
    {
        sheet.resize(1300, 700);
        form = new TfmAdmListUsers(&sheet, &sheet);
        sheet.show();
        // Only a warning, since QVERIFY would return from this constructor and not from the test
        // that runs it.
        if (!QTest::qWaitForWindowExposed(&sheet))
            qWarning("the sheet was not exposed");
    }
    TfmAdmListUsers* operator->() const { return form; }
    QWidget sheet;
    TfmAdmListUsers* form = nullptr;
};

// Sorting and fetching move the rows, so tests look a user up again by uid instead of keeping a
// row number.
int RowOf(TfmAdmListUsers* form, const QString& uid)
{
    return form->FindRow(QStringLiteral("uid"), uid);
}

// Completes a short tail to a full user number, so U("21") is 710000000000021 and the expected
// lists stay readable.
QString U(const char* tail)
{
    return QStringLiteral("7100000000000") + QLatin1String(tail);
}

} // namespace

// Each slot builds its own Fixture and Screen, drives the widgets as a user would and then looks
// at what came of it: the recorded requests, the rows of the table, the texts of the totals or the
// message boxes. Slots that replace something global, such as the modal runner or the openers, put
// it back at their end.
class TestAdmListUsers : public QObject
{
    Q_OBJECT

private slots:
    void initialRequest()
    {
        Fixture fx;
        Screen s;
        // Opening the screen asks for the passport types alone, which fill the check list. The
        // list of users waits for the user, because it may be long.
        QCOMPARE(fx.Last(QStringLiteral("adm_getlist_type_passport")).path, QStringLiteral("/semtra/rights.py"));
        QCOMPARE(s->clbPassports->count(), 4);
        QCOMPARE(s->clbPassports->item(1)->text(), QStringLiteral("ДЛ - Дилер"));
        QCOMPARE(s->cbHierarchy->count(), 2);
        QVERIFY(fx.Requests(kCmd).isEmpty());   // nothing until asked
        // This label covers the empty grid until the first successful fetch and has to disappear
        // with it.
        QLabel* empty = s->findChild<QLabel*>(QStringLiteral("lblEmptyData"));
        QVERIFY(empty && empty->isVisible());
        QCOMPARE(empty->text(), QStringLiteral("Поиск..."));

        QVERIFY(s->Refresh());
        QVERIFY(!empty->isVisible());
        const RecordedRequest r = fx.Last(kCmd);
        QCOMPARE(r.path, QStringLiteral("/semtra/subdealer.py"));
        // The lists are compared position by position, so a parameter sent in another order fails
        // as well as one with another value.
        QCOMPARE(OwnParams(r), kInitial);
        QVERIFY(s->WasShow());
        QVERIFY(s->btnShow->isEnabled());
        // The mark tells that the filters no longer match the rows shown. A changed filter sets it
        // and a successful fetch clears it, as the next test checks case by case.
        QVERIFY(!s->ShowMarked());
        QVERIFY(fx.messages->shown.isEmpty());
    }

    void filters()
    {
        struct Case
        {
            const char* name;
            std::function<void(TfmAdmListUsers*)> set;
            QList<QPair<QString, QString>> changed;   // replaced or, when absent from the defaults, added first
            QStringList gone;
        };
        // Combo boxes send the value behind the item and not its index: resident at index 2 sends
        // 1. An account number longer than 20 characters keeps its last 20, so the first four of
        // 24 digits drop off. Search texts go out as typed, with the trailing blank of the phone
        // number. Checked passport series are joined with commas. With the first block item
        // unchecked, each block flag becomes 0, or 1 where its own item is checked, instead of -1.
        const QList<Case> cases{
            {"period",
             [](TfmAdmListUsers* s) {
                 s->chkPeriod->setChecked(true);
                 s->dtpBegin->setDate(QDate(2024, 1, 2));
                 s->dtpEnd->setDate(QDate(2024, 1, 31));
             },
             {{"date_start", "2024-01-02"}, {"date_end", "2024-01-31"}},
             {}},
            {"no block item", [](TfmAdmListUsers* s) { s->clbBlocks->item(0)->setCheckState(Qt::Unchecked); },
             {{"block_full", "0"}, {"block_fin", "0"}, {"block_balance", "0"}, {"block_output", "0"}, {"block_input", "0"}},
             {}},
            {"output only",
             [](TfmAdmListUsers* s) {
                 s->clbBlocks->item(0)->setCheckState(Qt::Unchecked);
                 s->clbBlocks->item(2)->setCheckState(Qt::Checked);
             },
             {{"block_full", "0"}, {"block_fin", "0"}, {"block_balance", "0"}, {"block_output", "1"}, {"block_input", "0"}},
             {}},
            {"limit off", [](TfmAdmListUsers* s) { s->chkLimit->setChecked(false); }, {{"limit", "-1"}}, {}},
            {"limit with groups", [](TfmAdmListUsers* s) { s->edtLimit->setText(QStringLiteral("25 000")); },
             {{"limit", "25000"}}, {}},
            {"account of 24", [](TfmAdmListUsers* s) { s->edtZenk->setText(QStringLiteral("123456789012345678901234")); },
             {{"zenk", "56789012345678901234"}}, {}},
            {"searches untrimmed",
             [](TfmAdmListUsers* s) {
                 s->edtPhone->setText(QStringLiteral("+7900 "));
                 s->edtEmail->setText(QStringLiteral("a@b.ru"));
                 s->edtId->setText(QStringLiteral("710000000000011"));
                 s->edtCard->setText(QStringLiteral("5213"));
                 s->edtUserData->setText(QStringLiteral("Иван"));
             },
             {{"mobilenumber", "+7900 "}, {"email", "a@b.ru"}, {"id_user", "710000000000011"},
              {"card_number", "5213"}, {"user_data", "Иван"}},
             {}},
            {"two series",
             [](TfmAdmListUsers* s) {
                 s->clbPassports->item(0)->setCheckState(Qt::Checked);
                 s->clbPassports->item(2)->setCheckState(Qt::Checked);
             },
             {{"passport", "11,12"}}, {}},
            {"lists",
             [](TfmAdmListUsers* s) {
                 s->cbResident->setCurrentIndex(2);
                 s->cbRegConfirm->setCurrentIndex(1);
                 s->cbHierarchy->setCurrentIndex(1);
             },
             {{"resident", "1"}, {"reg_confirm", "0"}, {"hierarchy", "1"}}, {}},
        };
        for (const Case& c : cases) {
            // A new server and a new screen for each case, so that filters set by one do not add
            // up with the next.
            Fixture fx;
            Screen s;
            c.set(s.form);
            // The two cases that change the block items are let through whatever the mark says.
            // The names are wrapped in QLatin1String so that their characters are compared and not
            // the pointers.
            QVERIFY2(s->ShowMarked() || QLatin1String(c.name) == QLatin1String("no block item") ||
                         QLatin1String(c.name) == QLatin1String("output only"),
                     c.name);
            QVERIFY2(s->Refresh(), c.name);
            QList<QPair<QString, QString>> expected = kInitial;
            // Parameters missing from the defaults go to the front in their own order: date_start
            // is inserted at 0 and date_end at 1.
            int added = 0;
            for (const auto& [name, value] : c.changed) {
                auto it = std::find_if(expected.begin(), expected.end(), [&](const auto& p) { return p.first == name; });
                if (it != expected.end())
                    it->second = value;
                else
                    expected.insert(added++, {name, value});
            }
            QCOMPARE(OwnParams(fx.Last(kCmd)), expected);
            QVERIFY2(!s->ShowMarked(), c.name);
        }
    }

    // The limit is a whole number read by the amount rule, typed over its preset: the count meant goes out, or
    // nothing is asked and the box names the field, the text kept.
    void limitIsAWholeNumber()
    {
        Fixture fx;
        Screen s;
        const struct
        {
            QString typed;
            QString sent;   // empty: refused
        } cases[] = {{QStringLiteral("1 500"), QStringLiteral("1500")}, {QStringLiteral("1 500,50"), QString()},
                     {QStringLiteral("1500.5"), QString()},           {QStringLiteral("2,5"), QString()},
                     {QStringLiteral("1 234,560,00"), QString()},      {QStringLiteral("сто"), QString()},
                     {QString(), QString()}};
        for (const auto& c : cases) {
            // Each round starts again from the preset 100, fully selected, so the typed text
            // replaces it and a text refused in the round before cannot linger.
            s->edtLimit->SetValue(*Decimal::fromInt(100));
            s->edtLimit->setFocus();
            s->edtLimit->selectAll();
            // There are no keys to type for an empty text, so Backspace deletes the selection
            // instead.
            if (c.typed.isEmpty())
                QTest::keyClick(s->edtLimit, Qt::Key_Backspace);
            else
                testsupport::TypeText(s->edtLimit, c.typed);
            QCOMPARE(s->edtLimit->text(), c.typed);
            // Counted before the fetch, because requests from earlier rounds stay recorded. A
            // refusal is proved by the number not growing.
            const qsizetype before = fx.Requests(kCmd).size();
            // Cleared so that the single box expected below can come only from this round.
            fx.messages->shown.clear();
            const bool fetched = s->Refresh();
            if (!c.sent.isEmpty()) {
                QVERIFY2(fetched, qPrintable(c.typed));
                QCOMPARE(fx.Last(kCmd).param(QStringLiteral("limit")), c.sent);
                continue;
            }
            QVERIFY2(!fetched && fx.Requests(kCmd).size() == before, qPrintable(c.typed));
            const QStringList boxes = testsupport::Boxes(*fx.messages);
            QVERIFY2(boxes.size() == 1 && boxes[0].startsWith(QLatin1String("E:"))
                         && boxes[0].contains(QStringLiteral("\"Ограничение\"")),
                     qPrintable(c.typed + boxes.join(u'|')));
            // The refused text must stay in the field, so that the user can correct it instead of
            // typing it again.
            QCOMPARE(s->edtLimit->text(), c.typed);
        }
    }

    void hierarchyIsRemembered()
    {
        Fixture fx;
        {
            // The inner block destroys the first screen before the file is read and the second
            // screen is built, so the choice can reach the second one only through the settings
            // file.
            Screen s;
            s->cbHierarchy->setCurrentIndex(1);
        }
        QCOMPARE(TIniFile(fx.f.api->ConfigKRV->ConfigFileName)
                     .ReadString(QStringLiteral("Main"), QStringLiteral("UserListHierarchy"), QString()),
                 QStringLiteral("1"));
        Screen again;
        QCOMPARE(ComboGetValue(again->cbHierarchy), QStringLiteral("1"));
    }

    void blockListRule()
    {
        Fixture fx;
        Screen s;
        QCOMPARE(s->clbBlocks->item(0)->checkState(), Qt::Checked);
        // The rule acts inside this call: by the next line the check is already taken back and the
        // error has been shown.
        s->clbBlocks->item(3)->setCheckState(Qt::Checked);
        QCOMPARE(s->clbBlocks->item(3)->checkState(), Qt::Unchecked);
        QCOMPARE(fx.messages->shown.size(), 1);
        QCOMPARE(fx.messages->shown[0].kind, ui::MessageKind::Error);
        QCOMPARE(fx.messages->lastText(),
                 QStringLiteral("Недопустимо использовать статус \"Без блокировок\" со статусом "
                                "\"Заблокированы средства на счете\""));
        // Without the first item any combination stands.
        s->clbBlocks->item(0)->setCheckState(Qt::Unchecked);
        s->clbBlocks->item(3)->setCheckState(Qt::Checked);
        s->clbBlocks->item(5)->setCheckState(Qt::Checked);
        QCOMPARE(s->clbBlocks->item(3)->checkState(), Qt::Checked);
        QCOMPARE(fx.messages->shown.size(), 1);
        // Checking it again clears the others, one message each.
        s->clbBlocks->item(0)->setCheckState(Qt::Checked);
        QCOMPARE(s->clbBlocks->item(3)->checkState(), Qt::Unchecked);
        QCOMPARE(s->clbBlocks->item(5)->checkState(), Qt::Unchecked);
        // One message from the refused check at the start and one for each of the two items
        // cleared now, 1 + 2.
        QCOMPARE(fx.messages->shown.size(), 3);
    }

    void tree()
    {
        Fixture fx;
        Screen s;
        QVERIFY(s->Refresh());
        const TMemTable& t = *s->DataSet();
        // Roots in the order they came (a parent outside the list, then the one whose parent is itself), each
        // followed by its children.
        QCOMPARE(Column(t, QStringLiteral("uid")),
                 QStringList({U("30"), U("01"), U("10"), U("11"), U("12"), U("20"), U("21"), U("22")}));
        TGridTree* tree = s->Tree();
        QVERIFY(tree->IsTree());
        QList<int> depths;
        for (int r = 0; r < t.RecordCount(); ++r)
            depths << tree->Depth(r);
        // Row by row: 30 and 01 are roots, 10 and 20 are children of 01, 11 and 12 belong to 10,
        // 21 to 20 and 22 to 21. A child's depth is that of its parent plus one.
        QCOMPARE(depths, QList<int>({0, 0, 1, 2, 2, 1, 2, 3}));
        QCOMPARE(tree->ParentRow(RowOf(s.form, U("22"))), RowOf(s.form, U("21")));
        // This user came with itself as parent. The value is emptied in the row, which makes it a
        // root instead of a circle.
        QCOMPARE(s->Value(RowOf(s.form, U("01")), QStringLiteral("uid_main")), QString());
        // These marks serve the screenshot and are cleared right after it, so the sorting below
        // starts without marks.
        s->DataSet()->SetMarked(RowOf(s.form, U("11")), true);
        s->DataSet()->SetMarked(RowOf(s.form, U("21")), true);
        Screenshot(&s.sheet, QStringLiteral("users-list"));
        s->DataSet()->SetAllMarked(false);

        // A title click sorts the siblings; the hierarchy stays and the order is remembered.
        QHeaderView* header = s->Grid()->View()->horizontalHeader();
        const int name = t.FieldByName(QStringLiteral("name"));
        // The header's signal is emitted directly in place of a mouse click. It carries a model
        // column, so the field number has to be converted first.
        emit header->sectionClicked(TMemTableModel::ColumnOfField(name));
        QCOMPARE(Column(t, QStringLiteral("uid")),
                 QStringList({U("01"), U("10"), U("11"), U("12"), U("20"), U("21"), U("22"), U("30")}));
        QCOMPARE(header->sortIndicatorSection(), TMemTableModel::ColumnOfField(name));
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        emit header->sectionClicked(TMemTableModel::ColumnOfField(name));
        // Each group of siblings is reversed within itself and takes its children along: 20 with
        // 21 and 22 now stands before 10, while both stay under 01.
        QCOMPARE(Column(t, QStringLiteral("uid")),
                 QStringList({U("30"), U("01"), U("20"), U("21"), U("22"), U("10"), U("12"), U("11")}));
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);

        // The next fetch keeps the stored order, still as a tree.
        QVERIFY(s->Refresh());
        // 30 was first in the server's order as well, so the kept sort order is shown by the
        // indicator checked below.
        QCOMPARE(Column(*s->DataSet(), QStringLiteral("uid")).first(), U("30"));
        QCOMPARE(tree->Depth(RowOf(s.form, U("22"))), 3);
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    }

    void totalsAndMarks()
    {
        Fixture fx;
        Screen s;
        QVERIFY(s->Refresh());
        QCOMPARE(s->SumText(), QStringLiteral("237 978,72"));
        QCOMPARE(s->CountText(), QStringLiteral("8"));
        QCOMPARE(s->MarkedCountText(), QStringLiteral("0"));
        // With no counted mark the menu for a single user is offered and the panel for many users
        // is disabled. The first counted mark switches both.
        QCOMPARE(s->CurrentPopup(), s->pmUser);
        QVERIFY(!s->pnlMany->isEnabled());

        // A marked row without a balance adds nothing and is not counted.
        s->DataSet()->SetMarked(RowOf(s.form, U("12")), true);
        QCOMPARE(s->MarkedCountText(), QStringLiteral("0"));
        QCOMPARE(s->CurrentPopup(), s->pmUser);
        s->DataSet()->SetMarked(RowOf(s.form, U("21")), true);
        QCOMPARE(s->MarkedCountText(), QStringLiteral("1"));
        QCOMPARE(s->MarkedSumText(), QStringLiteral("-250,40"));
        QCOMPARE(s->CurrentPopup(), s->pmUsers);
        QVERIFY(s->pnlMany->isEnabled());
        s->DataSet()->SetMarked(RowOf(s.form, U("10")), true);
        QCOMPARE(s->MarkedCountText(), QStringLiteral("2"));
        // User 10 brings 120 450,00, and together with the -250,40 of user 21 that makes 120
        // 199,60.
        QCOMPARE(s->MarkedSumText(), QStringLiteral("120 199,60"));
        // User 12 is included here although the count above leaves it out, so this list can be
        // longer than the number shown. The order is not the order of marking, which was 12, 21,
        // 10.
        QCOMPARE(s->MarkedUids(), QStringList({U("10"), U("12"), U("21")}));
    }

    void popupSelectsTheRowUnderTheMouse()
    {
        Fixture fx;
        Screen s;
        QVERIFY(s->Refresh());
        QTableView* view = s->Grid()->View();
        // The first row is made current so that the change to user 21 can come only from the
        // position of the mouse.
        s->DataSet()->SetRecNo(0);
        const int row = RowOf(s.form, U("21"));
        const QRect cell = view->visualRect(view->model()->index(row, 2));
        s->ShowPopupAt(cell.center());
        QCOMPARE(s->CurrentUid(), U("21"));
        QVERIFY(s->pmUser->isVisible());
        // Closed by hand, or the open menu would still be on the screen when the test ends.
        s->pmUser->hide();
    }

    void refusalAndFailure()
    {
        Fixture fx(false);
        // The first fetch has to succeed, so that there is a shown row for the later failures to
        // leave alone.
        fx.f.server->onCommand(kCmd, [](const RecordedRequest&) {
            Answer a;
            a.tables = {{QStringLiteral("users"), {{"uid", "ID"}, {"name", "Имя"}}, {{U("01"), "Демо"}}}};
            return a;
        });
        Screen s;
        QVERIFY(s->Refresh());
        QVERIFY(s->WasShow());
        fx.f.server->onCommand(kCmd, [](const RecordedRequest&) {
            return Answer::refusal(71, QStringLiteral("Недостаточно прав"));
        });
        QVERIFY(!s->Refresh());
        // An answer in which the server refuses is shown as information, with the server's own
        // text. The failed transfer below is shown as an error.
        QCOMPARE(fx.messages->shown.last().kind, ui::MessageKind::Information);
        QCOMPARE(fx.messages->lastText(), QStringLiteral("Недостаточно прав"));
        QVERIFY(s->WasShow()); // the rows shown before stay
        QVERIFY(s->btnShow->isEnabled());

        // Two failures are scripted because a fetch that fails this way is tried a second time.
        // With one, the repeat would get another answer.
        fx.f.server->script(kCmd, {Step::http(500), Step::http(500)});
        QVERIFY(!s->Refresh());
        QCOMPARE(fx.messages->shown.last().kind, ui::MessageKind::Error);
        // One successful fetch, one refusal and two tries of the failing one make four.
        QCOMPARE(fx.Requests(kCmd).size(), 4);   // two tries of the failing fetch
        // The button must come back after a failure too, or the user could not ask again.
        QVERIFY(s->btnShow->isEnabled());
        QVERIFY(!s->ShowMarked());
    }

    void currentRowKeptByKey()
    {
        Fixture fx(false);
        // The rows are shared between the test and the server's handler, so assigning to *answer
        // changes what the next fetch returns without setting a new handler.
        auto answer = std::make_shared<QList<QStringList>>(
            QList<QStringList>{{U("01"), "", "Демо"}, {U("10"), "", "Альфа"}, {U("21"), "", "Дмитриева"}});
        fx.f.server->onCommand(kCmd, [answer](const RecordedRequest&) {
            Answer a;
            standin::AnswerTable t;
            t.name = QStringLiteral("users");
            t.columns = {{"uid", "ID"}, {"uid_main", "Родитель"}, {"name", "Имя"}};
            t.rows = *answer;
            a.tables = {t};
            return a;
        });
        Screen s;
        QVERIFY(s->Refresh());
        // Row 2 is user 21, which the next answer moves to row 0.
        s->DataSet()->SetRecNo(2);
        // The same user in another place: the row follows its user, not its position.
        *answer = {{U("21"), "", "Дмитриева"}, {U("01"), "", "Демо"}};
        QVERIFY(s->Refresh());
        QCOMPARE(s->CurrentUid(), U("21"));
        QCOMPARE(s->DataSet()->RecNo(), 0);
        // A user no longer listed leaves the first row current.
        s->DataSet()->SetRecNo(1);
        *answer = {{U("21"), "", "Дмитриева"}, {U("10"), "", "Альфа"}};
        QVERIFY(s->Refresh());
        QCOMPARE(s->DataSet()->RecNo(), 0);
    }

    void trustLevelToggle()
    {
        Fixture fx;
        Screen s;
        QVERIFY(s->Refresh());
        const int column = s->Grid()->FindColumn(QStringLiteral("level_trust"));
        QVERIFY(column >= 0);
        // The column exists from the start and is merely hidden, so the toggle has something to
        // show.
        QVERIFY(!s->Grid()->ColumnVisible(column));

        // Without the right the second key only fetches the list, once, and shows nothing.
        s->aVizLevelTrust->trigger();
        // The first key arms the toggle only for a user who has the right. Here it changes
        // nothing.
        QVERIFY(!s->TrustArmed());
        s->aMagicValue->trigger();
        s->aMagicValue->trigger();
        // Two presses and one request: once fetched, the levels are kept.
        QCOMPARE(fx.Requests(QStringLiteral("getlist_level_trust")).size(), 1);
        QCOMPARE(fx.Last(QStringLiteral("getlist_level_trust")).path, QStringLiteral("/semtra/rights.py"));
        QCOMPARE(s->cbLevel->count(), 5);
        QCOMPARE(s->cbLevel->itemText(2), QStringLiteral("Базовый"));
        // The value sent is not the index: index 2 carries 1, and index 3, chosen further down,
        // carries 2.
        QCOMPARE(s->cbLevel->itemData(2).toString(), QStringLiteral("1"));
        QVERIFY(!s->TrustLevelVisible());
        QVERIFY(!s->Grid()->ColumnVisible(column));

        // With 52528 the pair of keys shows the filter, its column and its menu item, and the next pair hides them.
        fx.f.api->UserKey->SetAccessComands({52528, 73401});   // and the list's own number
        s->aVizLevelTrust->trigger();
        QVERIFY(s->TrustArmed());
        s->aMagicValue->trigger();
        // The second key uses the arming up, so each later toggle needs the full pair again.
        QVERIFY(!s->TrustArmed());
        QVERIFY(s->TrustLevelVisible());
        QVERIFY(s->Grid()->ColumnVisible(column));
        QVERIFY(s->miLevelTrust->isVisible());
        s->cbLevel->setCurrentIndex(3);
        QVERIFY(s->Refresh());
        QCOMPARE(OwnMap(fx.Last(kCmd)).value(QStringLiteral("level")), QStringLiteral("2"));
        // The column is looked up again instead of using the number from above, so the check does
        // not depend on columns keeping their places over a fetch.
        QVERIFY(s->Grid()->ColumnVisible(s->Grid()->FindColumn(QStringLiteral("level_trust"))));
        s->aVizLevelTrust->trigger();
        s->aMagicValue->trigger();
        QVERIFY(!s->TrustLevelVisible());
        QVERIFY(!s->miLevelTrust->isVisible());
        // The toggle is the screen's answer to the main window's hidden keys.
        QCOMPARE(s->HotKeyAction(TChildForm::THotKey::StepOne), s->aVizLevelTrust);
        QCOMPARE(s->HotKeyAction(TChildForm::THotKey::StepTwo), s->aMagicValue);
    }

    void menuItemsReachTheirUser()
    {
        struct Case
        {
            const char* action;
            const char* cmd;
            const char* param;
        };
        // The parameter that carries the user differs between commands, uid for some and id_user
        // for others, so each case names its own.
        const Case cases[] = {
            {"miBlocking", "adm_getparams_block_user", "uid"},
            {"miAccessIp", "get_access_ip_status", "uid"},
            {"miLevelRisk", "right_getparams_trust", "id_user"},
            {"miSmsPassword", "adm_set_user_password", "uid"},
            {"miRegEmail", "adm_reg_email_iteration", "uid"},
            {"miConfirmRegistration", "user_auth_login_confirm", "uid"},
            {"miDeleteUser", "sub_delete_user", "id_user"},
        };
        Fixture fx;
        // Every dialog is closed at once: what matters here is whom the first request is for.
        SetModalRunner([](QDialog&) { return int(QDialog::Rejected); });
        Screen s;
        QVERIFY(s->Refresh());
        for (const Case& c : cases) {
            // The row is chosen anew for each item, so no case depends on where the one before
            // left the list.
            s->DataSet()->SetRecNo(RowOf(s.form, U("21")));
            QAction* a = s->findChild<QAction*>(QLatin1String(c.action));
            QVERIFY2(a, c.action);
            a->trigger();
            const RecordedRequest r = fx.Last(QLatin1String(c.cmd));
            // Checked before the parameter, so that a request that was not sent is reported under
            // the name of its menu item.
            QVERIFY2(!r.path.isEmpty(), c.action);
            QCOMPARE(OwnMap(r).value(QLatin1String(c.param)), U("21"));
        }
        SetModalRunner({});
    }

    void findIsNotImplemented()
    {
        Fixture fx;
        Screen s;
        QAction* find = s->findChild<QAction*>(QStringLiteral("miFind"));
        QVERIFY(find);
        // The item exists and answers with a message, while "find next" stays disabled as there is
        // no search to continue.
        find->trigger();
        QCOMPARE(fx.messages->shown.size(), 1);
        QCOMPARE(fx.messages->lastText(), QStringLiteral("Код не реализован"));
        QVERIFY(!s->miFindNext->isEnabled());
    }

    void registeredAsTheTabScreen()
    {
        Fixture fx;
        // The registry of openers is shared by the whole program. It is emptied first, so that the
        // screen found below comes from this registration, and again at the end, so that nothing
        // stays behind for other tests.
        Openers().Clear();
        RegisterUsersListOpeners();
        QVERIFY(Openers().HasScreen(QStringLiteral("TfmAdmListUsers")));
        QWidget sheet;
        // The screen is made as the main window makes it, by name and knowing only TChildForm, so
        // the real type has to be checked with a cast.
        TChildForm* screen = Openers().Screen(QStringLiteral("TfmAdmListUsers"))(&sheet, &sheet, {});
        QVERIFY(qobject_cast<TfmAdmListUsers*>(screen));
        QVERIFY(screen->AsChild());
        Openers().Clear();
    }
};

BREVANTO_QTEST(TestAdmListUsers)

} // namespace tst_AdmListUsers

#include "tst_AdmListUsers.moc"

// The card stock list against the stand-in: the list request as the filters build it, the two pop-up menus, the
// comment prompt, account blocking and confiscation, the status of ticked cards, the print records and an export
// that holds no secret word.
#include "core/dictionaries/LocalData.h"
#include "core/service/PrintDataSources.h"
#include "platform/report/Report.h"
#include <QPushButton>
#include "cards/stock/AdmVarnelCardList.h"
#include "cards/stock/FmSetup.h"
#include "core/service/dmApi.h"
#include "platform/MemTable.h"
#include "platform/MemTableModel.h"
#include "core/service/Face.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridLayout.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/DateField.h"
#include "tests/cards/CardsTesting.h"
#include "tests/support/FormLoad.h"
#include "tests/support/ComboItems.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QHeaderView>
#include <QTableView>
#include <QTabWidget>
#include <QScrollBar>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_AdmVarnelCardList {

using namespace cardstest;

namespace {

// Tests name cards by number, not by their place in the fixture. The row found is passed straight
// to SetRecNo, SetMarked and IsMarked, so look it up again after a fetch instead of keeping it.
int RowOf(const TfmAdmVarnelCardList& s, const QString& number)
{
    return s.FindRow(QStringLiteral("card_number"), number);
}

// Fourteen fixed digits plus n padded to two: Card(7) is 2200123400000007. It holds for 0 to 99;
// rightJustified does not cut, so 100 would give a 17-digit number.
QString Card(int n)
{
    return QStringLiteral("22001234000000") + QString::number(n).rightJustified(2, QLatin1Char('0'));
}

// Finds the action by object name and runs it as a menu click would. The handler has finished on
// return, so callers check requests and messages at once, and a dialog's script has to be in place
// before the call. A missing action fails with its name, but QVERIFY2 leaves only this helper and
// the calling test runs on.
void Trigger(TfmAdmVarnelCardList& s, const char* action)
{
    auto* a = s.findChild<QAction*>(QLatin1String(action));
    QVERIFY2(a, action);
    a->trigger();
}

} // namespace

// Each test builds its own Session, lets Serve prepare the answers and only then creates the form,
// because the form fetches its list while it is being opened. After that the tests compare what
// the server recorded (t.sent) and what the user was told (t.boxes, where a letter before the
// colon gives the kind of message).
class TestAdmVarnelCardList : public QObject
{
    Q_OBJECT

private slots:
    // Goes through the filters in one form: the defaults, every field filled, two refused IDs,
    // then no state at all. The steps build on each other, since a field set early stays set for
    // the later requests.
    void requestFollowsTheFilters()
    {
        Session t;
        Serve(*t.f.server);
        TfmAdmVarnelCardList s(nullptr);
        testsupport::Loaded(s);
        QCOMPARE(ComboGetValue(s.cbState), QStringLiteral("30"));
        QCOMPARE(Texts(*s.cbState).first(), QStringLiteral("==ВСЕ СТАТУСЫ=="));
        // The order matters below: index 2 is chosen later and must send "120,130,140".
        QCOMPARE(Values(*s.cbOwnerGroup), (QStringList{"all", "-1", "120,130,140", "100,110", "200,210,299"}));
        QCOMPARE(s.DataSet()->RecordCount(), 12);
        auto sent = t.sent(QStringLiteral("adm_getlist_varnel_card"));
        // Opening the form costs exactly one list request; filling the combo boxes must not set
        // off more.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().path, QStringLiteral("/semtra/admin.py"));
        QStringList names = sent.first().names();
        // Drops whatever the request carries before "state", and then "cmd", so that only the
        // order of the filter parameters is compared.
        names = names.mid(names.indexOf(QStringLiteral("state")));
        names.removeAll(QStringLiteral("cmd"));
        QCOMPARE(names.mid(0, 4), (QStringList{"state", "owner_group", "index_card", "user_name"}));
        QCOMPARE(sent.first().param(QStringLiteral("state")), QStringLiteral("30"));
        // An empty index field is sent as -1, not left out, while an empty name still sends its
        // parameter. The dates are left out entirely as long as the period is unchecked.
        QCOMPARE(sent.first().param(QStringLiteral("index_card")), QStringLiteral("-1"));
        QVERIFY(sent.first().has(QStringLiteral("user_name")));
        QVERIFY(!sent.first().has(QStringLiteral("date_start")));
        QVERIFY(!s.dtpBegin->isEnabled());

        // Every field filled, the period checked.
        s.cbOwnerGroup->setCurrentIndex(2);
        s.edtOwnerId->setText(QStringLiteral("7100%"));
        s.edtNumber->setText(QStringLiteral("2200?"));
        s.chkConfiscate->setChecked(true);
        s.edtAgentId->setText(QStringLiteral("710000000000101"));
        s.chkPeriod->setChecked(true);
        QVERIFY(s.dtpBegin->isEnabled());
        // Only the start is set. The end keeps the form's own default, which is expected below as
        // today at 23:59:59.
        s.dtpBegin->setDateTime(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
        s.edtIndex->setText(QStringLiteral("IDX"));
        s.edtName->setText(QStringLiteral("Егоров%"));
        QVERIFY(s.Refresh());
        const standin::RecordedRequest r = t.sent(QStringLiteral("adm_getlist_varnel_card")).last();
        names = r.names();
        names = names.mid(names.indexOf(QStringLiteral("state")));
        QCOMPARE(names.mid(0, 10), (QStringList{"state", "owner_group", "owner_ids", "to_number", "to_confiscate",
                                                 "agent_id", "date_start", "date_end", "index_card", "user_name"}));
        QCOMPARE(r.param(QStringLiteral("owner_group")), QStringLiteral("120,130,140"));
        QCOMPARE(r.param(QStringLiteral("owner_ids")), QStringLiteral("7100%"));
        QCOMPARE(r.param(QStringLiteral("to_number")), QStringLiteral("2200?"));
        QCOMPARE(r.param(QStringLiteral("to_confiscate")), QStringLiteral("1"));
        QCOMPARE(r.param(QStringLiteral("date_start")), QStringLiteral("2024-01-02 03:04:05"));
        QCOMPARE(r.param(QStringLiteral("date_end")), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + " 23:59:59");
        QCOMPARE(r.param(QStringLiteral("index_card")), QStringLiteral("IDX"));
        QCOMPARE(r.param(QStringLiteral("user_name")), QStringLiteral("Егоров%"));

        // The IDs are digits, with the search's wildcards: "1,5" or "сто" is refused naming the field, nothing sent.
        const qsizetype lists = t.sent(QStringLiteral("adm_getlist_varnel_card")).size();
        // Each pass has one bad field. In the first, the owner still holds "7100%", which is
        // allowed, so only the agent is named; clearing the field at the end of the pass leaves
        // the owner as the only fault in the second.
        for (const auto& [field, typed, caption] :
             {std::tuple{s.edtAgentId, QStringLiteral("1,5"), QStringLiteral("ID агента")},
              std::tuple{s.edtOwnerId, QStringLiteral("сто"), QStringLiteral("ID владельца")}}) {
            field->setText(typed);
            t.messages->shown.clear();
            QVERIFY(!s.Refresh());
            QCOMPARE(t.sent(QStringLiteral("adm_getlist_varnel_card")).size(), lists);
            // The two-argument arg() fills both places in one go, so a percent sign in the typed
            // text could not be taken for a placeholder.
            QCOMPARE(t.boxes(), QStringList{QStringLiteral("E:В поле \"%1\" должны быть только цифры и знаки % и ?, "
                                                           "а не \"%2\".").arg(caption, typed)});
            field->clear();
        }
        // Drops the refusals, so that the last check of the test sees only what the final search
        // says.
        t.messages->shown.clear();

        // "All states" sends no state.
        s.cbState->setCurrentIndex(0);
        QVERIFY(s.Refresh());
        QVERIFY(!t.sent(QStringLiteral("adm_getlist_varnel_card")).last().has(QStringLiteral("state")));
        QCOMPARE(t.boxes(), QStringList());
    }

    // The preset state 30 depends on the server's dictionary. When 30 is not in it, or the
    // dictionary fails, the filter falls back to the first item and the first request carries no
    // state.
    void withoutThirtyTheFilterStartsOnAllStates()
    {
        Session t;
        // The second argument swaps the fixture of one command and leaves the other answers as
        // they were.
        Serve(*t.f.server, {{QStringLiteral("adm_getlist_varnel_state"), QStringLiteral("single/adm_getlist_varnel_state_no30.xml")}});
        TfmAdmVarnelCardList s(nullptr);
        testsupport::Loaded(s);
        QCOMPARE(s.cbState->currentIndex(), 0);
        QCOMPARE(s.cbState->count(), 4);
        QVERIFY(!t.sent(QStringLiteral("adm_getlist_varnel_card")).first().has(QStringLiteral("state")));

        // A failed dictionary leaves the first item only, without a word.
        Session u;
        Serve(*u.f.server, {{QStringLiteral("adm_getlist_varnel_state"), QStringLiteral("single/refused.xml")}});
        TfmAdmVarnelCardList v(nullptr);
        testsupport::Loaded(v);
        QCOMPARE(Texts(*v.cbState), QStringList{QStringLiteral("==ВСЕ СТАТУСЫ==")});
        QCOMPARE(u.boxes(), QStringList());
    }

    // The secret word is fetched with the list but may reach the user only through its own menu
    // action. The test checks the grid at three moments and then reads the exported workbook back.
    void secretWordStaysOffTheGridAndOutOfTheExport()
    {
        Session t;
        Serve(*t.f.server);
        TfmAdmVarnelCardList s(nullptr);
        testsupport::Loaded(s);
        const int secret = s.Grid()->FindColumn(QStringLiteral("secret_word"));
        // The column has to exist in the data; otherwise the visibility checks below would prove
        // nothing.
        QVERIFY(secret >= 0);
        QVERIFY(!s.Grid()->ColumnVisible(secret));
        // Shown, with the stored layout applied, and fetched again.
        s.show();
        QApplication::processEvents();
        QVERIFY(!s.Grid()->ColumnVisible(secret));
        QVERIFY(s.Refresh());
        QVERIFY(!s.Grid()->ColumnVisible(secret));

        // One card's word on demand.
        s.DataSet()->SetRecNo(RowOf(s, Card(1)));
        Trigger(s, "miSecretWord");
        QCOMPARE(t.boxes(), QStringList{QStringLiteral("W:Секретное слово для этой карты - \"Барсик\"")});

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("cards"));
        // Answers the file dialog in advance. The name has no extension, and the check below
        // expects the form to add .xls itself.
        t.messages->files.enqueue(file);
        Trigger(s, "miExport");
        QVERIFY(QFileInfo::exists(file + QStringLiteral(".xls")));
        // Prints every cell of every sheet, one row per line, so the word would be found wherever
        // the export put it. It needs python3 with xlrd on the machine.
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import sys, xlrd\nb = xlrd.open_workbook(sys.argv[1])\nfor s in b.sheets():\n"
                                "  for r in range(s.nrows):\n    print('|'.join(str(c.value) for c in s.row(r)))"),
                 file + QStringLiteral(".xls")});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        // Proves first that the cards are in the output. Without this an empty or unread file
        // would pass the search for forbidden words.
        QVERIFY2(text.contains(Card(1)), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Егоров Иван Петрович")));
        // The last entry is the phrase itself, so an exported heading without any values would
        // fail too.
        for (const char* word : {"Барсик", "Ласточка", "Прага1999", "Секретное слово"})
            QVERIFY2(!text.contains(QString::fromUtf8(word)), word);
    }

    void balancesAndDatesShowWhatTheyMean()
    {
        Session t;
        Serve(*t.f.server);
        TfmAdmVarnelCardList s(nullptr);
        testsupport::Loaded(s);
        const QAbstractItemModel* model = s.Grid()->View()->model();
        const auto shown = [&](int card, const char* field) {
            // Model columns are not field numbers, since model column 0 is the check box;
            // ColumnOfField makes the conversion.
            const int column = TMemTableModel::ColumnOfField(s.Grid()->FindColumn(QLatin1String(field)));
            return model->index(RowOf(s, Card(card)), column).data().toString();
        };
        // Thousands are separated by a no-break space and decimals by a comma: 1375.5 shows as 1
        // 375,50. An ordinary space in the expected text would not match.
        QCOMPARE(shown(2, "balance"), QStringLiteral("1\u00A0375,50"));
        QCOMPARE(shown(4, "date_sell"), QString());   // "None": not sold yet
        QCOMPARE(shown(3, "date_sell"), QStringLiteral("03.01.2024 10:02:00"));

        // The export writes the balances as numbers.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("cards"));
        t.messages->files.enqueue(file);
        Trigger(s, "miExport");
        QProcess p;
        // Looks up the column by its heading in row 0 and prints type and value for the first
        // three cards. In xlrd type 2 is a number and type 1 is text, so "2:1375.5" passes, while
        // a balance written as formatted text would begin with "1:".
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import sys, xlrd\nsh = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                                "col = [c.value for c in sh.row(0)].index(sys.argv[2])\n"
                                "print(' '.join('%d:%s' % (sh.cell(r, col).ctype, sh.cell(r, col).value) "
                                "for r in range(1, 4)))"),
                 file + QStringLiteral(".xls"), QStringLiteral("Баланс")});
        QVERIFY(p.waitForFinished(30000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QStringLiteral("2:0.0 2:1375.5 2:2751.0"));
    }

    // Checks the check column and the row numbers on the very first showing, with no layout stored
    // by this test, and then ticks a card with a real mouse click.
    void rowsAreNumberedAndTickedFromTheFirstShowing()
    {
        Session t;
        Serve(*t.f.server);
        TfmAdmVarnelCardList s(nullptr);
        testsupport::Loaded(s);
        ShowAt(s, 1100, 520);
        QTableView* view = s.Grid()->View();
        QVERIFY(!view->isColumnHidden(0));
        QVERIFY(view->columnWidth(0) > 0);
        QVERIFY(view->verticalHeader()->isVisible());
        // Section 2 is the third row, so the numbers shown start from 1.
        QCOMPARE(view->model()->headerData(2, Qt::Vertical).toString(), QStringLiteral("3"));
        ScreenShot(QStringLiteral("card-list-first-showing"));

        // A click on the box ticks the card, and the many-cards menu answers.
        const int row = RowOf(s, Card(5));
        // Column 0 holds the check box. The click goes to the middle of the cell as it lies on
        // screen, so it works only once the form is shown and laid out.
        const QRect box = view->visualRect(view->model()->index(row, 0));
        QVERIFY(box.isValid());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box.center());
        QVERIFY(s.DataSet()->IsMarked(row));
        QCOMPARE(s.CurrentMenu(), s.pmManyCards);

        // Every later fill keeps the column.
        QVERIFY(s.Refresh());
        QVERIFY(!view->isColumnHidden(0));
    }

    void firstShowingInATabStartsAtTheCheckColumn()
    {
        // As the main window opens it: the list fetched in its constructor, inside a sheet not shown yet, with
        // the layout the user's last visit stored (widths, hidden columns, sort).
        Session t;
        Serve(*t.f.server);
        {
            // This form is closed and destroyed before the stored layout is changed below, so
            // nothing it writes on its way out can overwrite those changes.
            TfmAdmVarnelCardList earlier(nullptr);
            testsupport::Loaded(earlier);
            ShowAt(earlier, 1100, 520);
            earlier.close();
        }
        QString reason;
        // Stores a hidden column and a sort under the form's grid key, so the next form opens with
        // a layout that differs from the default.
        QVERIFY(TGridLayout(TFace::LayoutFolder())
                    .SaveFieldVisible(TfmAdmVarnelCardList::GridKeyName, QStringLiteral("zenk"), false, reason));
        QVERIFY(TFace::SaveSortField(QStringLiteral("balance"), QStringLiteral("[balance] DESC"),
                                     TfmAdmVarnelCardList::GridKeyName, reason));

        QTabWidget tabs;
        // The window is shown with another tab in front, so the list loads while its own sheet is
        // still hidden.
        tabs.addTab(new QWidget, QStringLiteral("События"));
        ShowAt(tabs, 1100, 520);
        auto* sheet = new QWidget;
        tabs.addTab(sheet, QStringLiteral("Список карт"));
        auto* s = new TfmAdmVarnelCardList(&tabs, sheet);
        testsupport::Loaded(*s);
        s->show();
        tabs.setCurrentWidget(sheet);
        // Lets the pending layout and paint events run; the positions measured below are not
        // settled before that.
        QApplication::processEvents();

        QTableView* view = s->Grid()->View();
        QVERIFY(!view->isColumnHidden(0));
        // Not being hidden is not enough: the grid must also stand unscrolled, with the check
        // column at its left edge.
        QCOMPARE(view->horizontalScrollBar()->value(), 0);
        QCOMPARE(view->columnViewportPosition(0), 0);
        ScreenShot(QStringLiteral("card-list-first-showing-in-a-tab"));
        const int row = RowOf(*s, Card(5));
        const QRect box = view->visualRect(view->model()->index(row, 0));
        // visualRect also answers for a cell scrolled out of sight, so the point is checked to lie
        // inside the viewport before it is clicked.
        QVERIFY(view->viewport()->rect().contains(box.center()));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box.center());
        QVERIFY(s->DataSet()->IsMarked(row));
        QCOMPARE(s->CurrentMenu(), s->pmManyCards);
    }

    // The menu follows the ticks and not the current row: one tick is enough for the many-cards
    // menu, and removing the last one brings the one-card menu back. Showing the secret word is
    // offered for one card only.
    void oneTickSwitchesToTheManyCardsMenu()
    {
        Session t;
        Serve(*t.f.server);
        TfmAdmVarnelCardList s(nullptr);
        testsupport::Loaded(s);
        QCOMPARE(s.CurrentMenu(), s.pmOneCard);
        const auto captions = [](QMenu* m) {
            QStringList out;
            for (QAction* a : m->actions())
                if (!a->isSeparator())
                    out << a->text();
            return out;
        };
        QVERIFY(captions(s.pmOneCard).contains(QStringLiteral("Показать секретное слово")));
        QVERIFY(captions(s.pmOneCard).contains(QStringLiteral("Изменить статус карты")));
        QVERIFY(!captions(s.pmManyCards).contains(QStringLiteral("Показать секретное слово")));
        QVERIFY(captions(s.pmManyCards).contains(QStringLiteral("Изменить статус карт")));
        s.DataSet()->SetMarked(RowOf(s, Card(7)), true);
        QCOMPARE(s.CurrentMenu(), s.pmManyCards);
        s.DataSet()->SetMarked(RowOf(s, Card(7)), false);
        QCOMPARE(s.CurrentMenu(), s.pmOneCard);
    }

    void statusOfTickedCardsGoesInListOrder()
    {
        Session t;
        Serve(*t.f.server);
        TfmAdmVarnelCardList s(nullptr);
        testsupport::Loaded(s);
        // Ticked as 9, 2, 5 but expected as 2, 5, 9: the order of the list decides, not the order
        // of ticking.
        for (int n : {9, 2, 5})
            s.DataSet()->SetMarked(RowOf(s, Card(n)), true);
        // The current card is none of the ticked ones. This shows that the ticks alone choose the
        // cards sent, and lets the last check prove that the fetch afterwards returns to the same
        // card.
        s.DataSet()->SetRecNo(RowOf(s, Card(11)));
        ModalScript script;
        // Stands in for the user in the modal dialog: picks the second status, which is sent as
        // 40, and presses OK through the dialog's own handler, so that its checks run and its
        // result is returned.
        script.then([](QDialog& d) {
            auto* setup = qobject_cast<TFmSetup*>(&d);
            setup->cbStatus->setCurrentIndex(1);
            setup->btnOkClick();
            return d.result();
        });
        const int fetches = t.sent(QStringLiteral("adm_getlist_varnel_card")).size();
        Trigger(s, "miSetStatusMany");
        const auto sent = t.sent(QStringLiteral("adm_set_varnelcard_status"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().param(QStringLiteral("card_numbers")), Card(2) + "," + Card(5) + "," + Card(9));
        QCOMPARE(sent.first().param(QStringLiteral("status_cards")), QStringLiteral("40"));
        QCOMPARE(t.sent(QStringLiteral("adm_getlist_varnel_card")).size(), fetches + 1);
        QCOMPARE(s.CurrentValue(QStringLiteral("card_number")), Card(11));
    }

    // Blocking and unblocking ask for a comment first. An empty answer and one of blanks only are
    // treated differently, and the operator's name is put before the text that is sent.
    void commentPrompt()
    {
        Session t;
        Serve(*t.f.server);
        TfmAdmVarnelCardList s(nullptr);
        testsupport::Loaded(s);
        s.DataSet()->SetRecNo(RowOf(s, Card(4)));
        const QString fill = QStringLiteral("I:Поле комментария должно быть заполнено !");

        // Empty asks again; the prompt names the operator.
        {
            ModalScript script;
            QString prompt;
            bool whole = false;
            // The first dialog is accepted untouched, which gives an empty comment; the second one
            // types the text. Hence two dialogs and one request, with the reminder shown before
            // the success message.
            script.then([&prompt, &whole](QDialog& d) {
                QLabel* hint = qobject_cast<TFmInput*>(&d)->lblHint;
                prompt = hint->text();
                // Both ends of the prompt show: the label is as wide as its text.
                whole = hint->minimumWidth() >= hint->fontMetrics().horizontalAdvance(prompt)
                        && d.minimumWidth() > hint->minimumWidth();
                return int(QDialog::Accepted);
            });
            script.type(QStringLiteral("утеряна"));
            t.messages->shown.clear();
            Trigger(s, "miBlockCard");
            QCOMPARE(script.shown, 2);
            QCOMPARE(prompt, QStringLiteral("Опишите причину блокировки карты (") + kOperator + ")");
            QVERIFY(whole);
            const auto sent = t.sent(QStringLiteral("adm_set_blocked_card"));
            QCOMPARE(sent.size(), 1);
            QCOMPARE(sent.last().param(QStringLiteral("comment")), kOperator + QStringLiteral(":утеряна"));
            QCOMPARE(sent.last().param(QStringLiteral("card_number")), Card(4));
            QCOMPARE(t.boxes(), (QStringList{fill, QStringLiteral("I:Карта заблокирована")}));
        }
        // Blanks end the action; Cancel ends it without a word.
        {
            ModalScript script;
            // One answer is scripted for two dialogs: the blanks go to the blocking prompt, and
            // the unblocking prompt, with none left, counts as cancelled. Only the blanks bring up
            // the reminder.
            script.type(QStringLiteral("   "));
            t.messages->shown.clear();
            Trigger(s, "miBlockCard");
            Trigger(s, "miUnblockCard");
            QCOMPARE(script.shown, 2);
            QCOMPARE(t.boxes(), QStringList{fill});
            // The one request is still that of the first part; neither action here added another.
            QCOMPARE(t.sent(QStringLiteral("adm_set_blocked_card")).size(), 1);
            QCOMPARE(t.sent(QStringLiteral("adm_set_un_blocked_card")).size(), 0);
        }
        // Unblocking separates with ": ".
        {
            ModalScript script;
            script.type(QStringLiteral("нашлась"));
            Trigger(s, "miUnblockCard");
            QCOMPARE(t.sent(QStringLiteral("adm_set_un_blocked_card")).last().param(QStringLiteral("comment")),
                     kOperator + QStringLiteral(": нашлась"));
        }
    }

    // Both sides are sent each time: the changed one inverted, the other as it stands. A side that
    // ends up as "Да" goes as 0, one that ends up as "Нет" as 1. So for card 1, "Да" / "Нет",
    // miBlockInOut turns in to "Нет" and out to "Да" and sends 1 and 0.
    void accountBlockingInvertsTheChangedSide_data()
    {
        QTest::addColumn<int>("card");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        // Card 2: "Нет" / "нет" (lower case counts as "Нет"); card 1: "Да" / "Нет".
        QTest::newRow("in, lower-case no") << 2 << "miBlockIn" << "0" << "1";
        QTest::newRow("out, lower-case no") << 2 << "miBlockOut" << "1" << "0";
        QTest::newRow("both, lower-case no") << 2 << "miBlockInOut" << "0" << "0";
        QTest::newRow("in, yes") << 1 << "miBlockIn" << "1" << "1";
        QTest::newRow("both, yes") << 1 << "miBlockInOut" << "1" << "0";
    }
    void accountBlockingInvertsTheChangedSide()
    {
        QFETCH(int, card);
        QFETCH(QString, action);
        QFETCH(QString, in);
        QFETCH(QString, out);
        Session t;
        Serve(*t.f.server);
        TfmAdmVarnelCardList s(nullptr);
        testsupport::Loaded(s);
        s.DataSet()->SetRecNo(RowOf(s, Card(card)));
        ModalScript script;
        script.type(QStringLiteral("проверка"));
        Trigger(s, action.toLatin1().constData());
        const auto sent = t.sent(QStringLiteral("adm_set_varnel_blocked"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().param(QStringLiteral("block_in")), in);
        QCOMPARE(sent.first().param(QStringLiteral("block_out")), out);
        // Read after the list has been fetched again, so this also needs the form to have returned
        // to the same card.
        QCOMPARE(sent.first().param(QStringLiteral("zenk")), s.CurrentValue(QStringLiteral("zenk")));
        QCOMPARE(sent.first().param(QStringLiteral("state")), QStringLiteral("30"));
        QCOMPARE(sent.first().param(QStringLiteral("comment")), kOperator + QStringLiteral(":проверка"));
        // One fetch from opening the form and one after the change.
        QCOMPARE(t.sent(QStringLiteral("adm_getlist_varnel_card")).size(), 2);
    }

    // Goes through the remaining one-card actions in a single form. Card 3 stays current from the
    // third toggle on, and the later steps rely on it.
    void confiscationTogglesAndTheRestAct()
    {
        Session t;
        Serve(*t.f.server);
        TfmAdmVarnelCardList s(nullptr);
        testsupport::Loaded(s);
        s.DataSet()->SetRecNo(RowOf(s, Card(1)));   // "Нет"
        Trigger(s, "miConfiscate");
        // The row is looked up anew before each toggle because a successful one fetches the list
        // again. "Нет" in either case sends 1 and "Да" sends 0.
        s.DataSet()->SetRecNo(RowOf(s, Card(12)));   // "нет", as the server may send it
        Trigger(s, "miConfiscate");
        s.DataSet()->SetRecNo(RowOf(s, Card(3)));   // "Да"
        Trigger(s, "miConfiscate");
        const auto sent = t.sent(QStringLiteral("adm_set_varnel_confiscate"));
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent.at(0).param(QStringLiteral("new_status")), QStringLiteral("1"));
        QCOMPARE(sent.at(0).param(QStringLiteral("card_number")), Card(1));
        QCOMPARE(sent.at(1).param(QStringLiteral("new_status")), QStringLiteral("1"));
        QCOMPARE(sent.at(1).param(QStringLiteral("card_number")), Card(12));
        QCOMPARE(sent.at(2).param(QStringLiteral("new_status")), QStringLiteral("0"));
        QCOMPARE(s.CurrentValue(QStringLiteral("card_number")), Card(3));

        // The new PIN goes at once and fetches nothing; the unbuilt items say so and send nothing.
        const int fetches = t.sent(QStringLiteral("adm_getlist_varnel_card")).size();
        t.messages->shown.clear();
        Trigger(s, "miNewPin");
        QCOMPARE(t.sent(QStringLiteral("adm_set_varnel_card_pin")).last().param(QStringLiteral("card_number")), Card(3));
        QCOMPARE(t.sent(QStringLiteral("adm_getlist_varnel_card")).size(), fetches);
        for (const char* a : {"miToAgent", "miDefective", "miLost", "miWriteOffCancel"})
            Trigger(s, a);
        QCOMPARE(t.boxes(), (QStringList{QStringLiteral("I:Новый ПИН-код отправлен держателю"), "E:Код не реализован.",
                                         "E:Код не реализован.", "E:Код не реализован.", "E:Код не реализован."}));

        // The index shows the current one and sends what was typed.
        ModalScript script;
        QString shown;
        // Reads the text offered before replacing it, so the test sees both the index the card has
        // now and the one sent.
        script.then([&shown](QDialog& d) {
            auto* input = qobject_cast<TFmInput*>(&d);
            shown = input->edtInput->text();
            input->edtInput->setText(QStringLiteral("IDX-NEW"));
            return int(QDialog::Accepted);
        });
        Trigger(s, "miIndex");
        QCOMPARE(shown, QStringLiteral("IDX3"));
        QCOMPARE(t.sent(QStringLiteral("adm_set_varnel_index")).last().param(QStringLiteral("index")),
                 QStringLiteral("IDX-NEW"));

        // A refusal is shown as an error and fetches nothing.
        t.f.server->onCommandFixture(QStringLiteral("adm_set_varnel_confiscate"), kFolder + "single/refused.xml");
        const int before = t.sent(QStringLiteral("adm_getlist_varnel_card")).size();
        t.messages->shown.clear();
        Trigger(s, "miConfiscate");
        QCOMPARE(t.boxes(), QStringList{QStringLiteral("E:Недостаточно прав для операции")});
        QCOMPARE(t.sent(QStringLiteral("adm_getlist_varnel_card")).size(), before);
    }

    // Checks the records handed to the report first, then the printing itself, with the report
    // template missing and then in place.
    void printGivesOneRecordPerRowInListOrder()
    {
        Session t;
        Serve(*t.f.server, {{QStringLiteral("adm_getlist_varnel_card"), QStringLiteral("single/adm_getlist_varnel_card_three.xml")}});
        TfmAdmVarnelCardList s(nullptr);
        testsupport::Loaded(s);
        const TReportDataSourcePtr set = s.PrintSource();
        QCOMPARE(set->Name(), QStringLiteral("frxUserDataSet"));
        QCOMPARE(set->RowCount(), 3);
        for (int i = 0; i < 3; ++i) {
            // Rows are counted from 0 but the printed number from 1, so row 0 carries 1 and the
            // first card.
            QCOMPARE(set->Value(i, QStringLiteral("mPP")).toInt(), i + 1);
            QCOMPARE(set->Value(i, QStringLiteral("mNumber")).toString(), Card(i + 1));
        }
        QCOMPARE(set->Value(1, QStringLiteral("mBalance")).toString(), QStringLiteral("1\u00A0375,50 RUB"));
        QCOMPARE(set->Value(1, QStringLiteral("mNameOwner")).toString(), QStringLiteral("Смирнова Анна Сергеевна"));
        // Three flags joined by slashes, each spelled as the server sent it: the lower-case "нет"
        // is not evened out.
        QCOMPARE(set->Value(1, QStringLiteral("mBlocked")).toString(), QStringLiteral("Нет/нет/Нет"));
        QCOMPARE(set->Value(2, QStringLiteral("mState")).toString(), QStringLiteral("Заблокирована"));
        QCOMPARE(set->Value(2, QStringLiteral("mIndex")).toString(), QStringLiteral("IDX3"));

        // The template renders; a missing one names its path.
        QTemporaryDir out;
        int printed = 0;
        // Takes the place of the report display: counts the calls and writes a PDF. It holds
        // references to printed and out, which is why it is taken off again at the end of the
        // test.
        t.f.api->Print->ShowReport = [&](TReport& report, QString& err) {
            ++printed;
            return report.ExportToPdf(out.filePath(QStringLiteral("list.pdf")), err);
        };
        const QString path = t.f.api->PathReport + QStringLiteral("VarnelCardList.fr3");
        // Removes a template that may be left from an earlier run. The missing-file message
        // depends on this, and so does the copy below, since QFile::copy does not overwrite.
        QFile::remove(path);
        s.PrintClick();
        QCOMPARE(t.boxes(), QStringList{QStringLiteral("E:Не найден файл: ") + path});
        QDir().mkpath(t.f.api->PathReport);
        QVERIFY(QFile::copy(QStringLiteral(BREVANTO_SOURCE_DIR "/resources/Template/Reports/VarnelCardList.fr3"), path));
        s.btnPrint->click();
        // One call in all: the attempt without a template stopped before anything was shown.
        QCOMPARE(printed, 1);
        QVERIFY(QFileInfo(out.filePath(QStringLiteral("list.pdf"))).size() > 0);
        t.f.api->Print->ShowReport = nullptr;
    }
};

BREVANTO_QTEST(TestAdmVarnelCardList)

} // namespace tst_AdmVarnelCardList

#include "tst_AdmVarnelCardList.moc"

// The card orders against the stand-in: the list request, the editor's cards (singly, by range, from the stock)
// and its save, and the card picker.
#include "platform/grid/Grid.h"
#include <QCheckBox>
#include "cards/stock/AdmVarnelCardOrder.h"
#include "cards/stock/AdmVarnelCardOrderList.h"
#include "cards/stock/CardOperationList.h"
#include "cards/stock/IncassAddCardList.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "platform/MemTable.h"
#include "shell/Openers.h"
#include "shell/dialogs/DateField.h"
#include "tests/cards/CardsTesting.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include <memory>
#include "tests/support/FormLoad.h"
#include "tests/testmain/QtTestRegistry.h"

namespace tst_CardOrders {

using namespace cardstest;

namespace {

// The add-card dialog as the network subsystem gives it: these entries in turn.
struct AddCardScript
{
    // Puts a function in the place of the add-card dialog. It captures this object, so the object
    // must live as long as the editor may open the dialog, and the destructor has to take the
    // function away again.
    AddCardScript()
    {
        Openers().SetIncassAddCard([this](TIncassCardEntry& entry, QWidget*) {
            // Recorded before anything is changed, so a test can see what the caller offered: the
            // number to edit and whether a range is allowed.
            seen.append(entry);
            // With nothing queued the dialog behaves as cancelled.
            if (entries.isEmpty())
                return false;
            TIncassCardEntry next = entries.takeFirst();
            // As the dialog does: a refused entry is shown, and the user then gives up on it.
            if (const QString refusal = entry.Check ? entry.Check(next) : QString(); !refusal.isEmpty()) {
                ShowError(refusal);
                return false;
            }
            // Only what the user types is copied back; the caller's own settings in the entry,
            // such as RangeEnabled and Check, stay as they were. A refused entry does not get this
            // far and leaves the caller's entry untouched.
            entry.Number = next.Number;
            entry.Diapason = next.Diapason;
            entry.LastNumber = next.LastNumber;
            return true;
        });
    }
    // An empty function ends the registration, so that nothing calls into a destroyed script.
    ~AddCardScript() { Openers().SetIncassAddCard({}); }
    // Queues one answer. Giving a last number makes it a range, leaving it out a single card.
    void add(const QString& number, const QString& last = QString())
    {
        TIncassCardEntry e;
        e.Number = number;
        e.Diapason = !last.isEmpty();
        e.LastNumber = last;
        entries.append(e);
    }
    // Answers wait in entries and are taken from the front, one per opening; seen grows by one at
    // each opening, cancelled ones included.
    QList<TIncassCardEntry> entries, seen;
};

// Ticks these rows of the picker and applies.
std::function<int(QDialog&)> Pick(const QList<int>& rows)
{
    // The rows are captured by value, because the step runs later, when the caller's list is gone.
    return [rows](QDialog& d) {
        auto* picker = qobject_cast<TfmIncassAddCardList*>(&d);
        // Another dialog than the picker is rejected, so nothing is appended and the test fails on
        // its numbers instead of crashing.
        if (!picker)
            return int(QDialog::Rejected);
        // Rows count from 0. An empty list ticks nothing and still accepts, which tests applying
        // without a choice.
        for (int row : rows)
            picker->List->DataSet()->SetMarked(row, true);
        return int(QDialog::Accepted);
    };
}

} // namespace

// The cases go from the lists and the plain range function to the editor and the picker it opens.
// Editor cases call the click handlers directly; the handlers open their dialogs at once, so the
// scripted answers have to be queued before the call.
class TestCardOrders : public QObject
{
    Q_OBJECT

private slots:
    // Shares the table of the colour test, so both lists go through both tests.
    void listsShowTheirTextsWhole_data() { listsPaintTheirRowsByState_data(); }
    void listsShowTheirTextsWhole()
    {
        // No width stored: every column fits its caption and its texts as the list's own painter draws them.
        QFETCH(bool, orders);
        Session t;
        Serve(*t.f.server);
        std::unique_ptr<TListScreen> s;
        if (orders)
            s = std::make_unique<TfmAdmVarnelCardOrderList>(nullptr);
        else
            s = std::make_unique<TfmCardOperationList>(nullptr);
        // The form is shown at a fixed size, so that the widths measured are those of a list laid
        // out on screen.
        ShowAt(*s, 900, 420);
        QTableView* view = s->Grid()->View();
        // Without this, a list that came back empty would pass the loops below with nothing
        // compared.
        QVERIFY(view->model()->rowCount() >= 4);
        // Starts at 1: column 0 is not measured.
        for (int column = 1; column < view->model()->columnCount(); ++column) {
            if (view->isColumnHidden(column))
                continue;
            for (int row = 0; row < view->model()->rowCount(); ++row) {
                const QModelIndex cell = view->model()->index(row, column);
                // The painter draws the text 5 pixels in and keeps 2 free at the right, beside the grid line.
                const int needed = view->fontMetrics().horizontalAdvance(cell.data().toString()) + 8;
                QVERIFY2(view->columnWidth(column) >= qMin(needed, 320),
                         qPrintable(cell.data().toString() + QStringLiteral(" in ") +
                                    QString::number(view->columnWidth(column))));
            }
        }
    }

    void listsPaintTheirRowsByState_data()
    {
        QTest::addColumn<bool>("orders");
        QTest::newRow("card orders") << true;
        QTest::newRow("pending card operations") << false;
    }
    // Compares painted pixels, since the colours depend on the focus, the current row and the
    // record's parity together.
    void listsPaintTheirRowsByState()
    {
        QFETCH(bool, orders);
        Session t;
        Serve(*t.f.server);
        std::unique_ptr<TListScreen> s;
        if (orders)
            s = std::make_unique<TfmAdmVarnelCardOrderList>(nullptr);
        else
            s = std::make_unique<TfmCardOperationList>(nullptr);
        ShowAt(*s, 900, 420);
        s->activateWindow();
        // The focused cell is painted as such only in an active window, so the test waits until
        // the window system has made it one.
        QVERIFY(QTest::qWaitForWindowActive(s.get()));
        QTableView* view = s->Grid()->View();
        QVERIFY(view->model()->rowCount() >= 4);
        view->setFocus();
        // Row 2 is record 3, an odd one. Its stripe would be #f5f5ff, so the colours expected
        // below show that the current row wins over the stripe.
        view->setCurrentIndex(view->model()->index(2, 2));
        QCOMPARE(s->DataSet()->RecNo(), 2);
        // The mouse over a row changes nothing: these lists name no colour for it.
        QTest::mouseMove(view->viewport(), view->visualRect(view->model()->index(3, 1)).center());
        // Lets the mouse move be handled before the picture is taken; otherwise row 3 would be
        // white just because the move had not arrived yet.
        QApplication::processEvents();
        // All five colours are read from one picture, so they belong to the same state of the
        // list. visualRect gives viewport coordinates, which fit a grab of the viewport.
        const QImage shot = view->viewport()->grab().toImage();
        const auto fill = [&](int row, int column) {
            const QRect cell = view->visualRect(view->model()->index(row, column));
            // Below the text, inside the grid lines.
            return shot.pixelColor(cell.right() - 3, cell.bottom() - 1).name();
        };
        QCOMPARE(fill(2, 2), QStringLiteral("#a6caf0"));   // the focused cell: sky blue
        QCOMPARE(fill(2, 1), QStringLiteral("#c0dcc0"));   // the current row: money green
        QCOMPARE(fill(0, 1), QStringLiteral("#f5f5ff"));   // record 1, odd
        QCOMPARE(fill(1, 1), QStringLiteral("#ffffff"));   // record 2, even
        QCOMPARE(fill(3, 1), QStringLiteral("#ffffff"));   // record 4, under the mouse
        ScreenShot(orders ? QStringLiteral("card-orders-colours") : QStringLiteral("card-operations-colours"));

        // A fetch again keeps the look.
        QVERIFY(s->Refresh());
        // The current row is set to 2 again, so that row 0, read below, shows its stripe and not
        // the colour of the current row.
        view->setCurrentIndex(view->model()->index(2, 2));
        const QImage again = view->viewport()->grab().toImage();
        const QRect cell = view->visualRect(view->model()->index(0, 1));
        QCOMPARE(again.pixelColor(cell.right() - 3, cell.bottom() - 1).name(), QStringLiteral("#f5f5ff"));
    }

    // The flag tells refused from accepted, not whether cards were added: a reversed range is
    // accepted and yields none, so a caller has to look at the numbers to notice it. Both ends may
    // hold digits only; signs, letters and inner blanks are refused.
    void rangeAppendsPaddedNumbers_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("numbers");
        QTest::newRow("three") << "2200123400000010" << "2200123400000012" << true
                               << QStringList{"2200123400000010", "2200123400000011", "2200123400000012"};
        QTest::newRow("reversed") << "2200123400000012" << "2200123400000010" << true << QStringList();
        // Crosses from two digits to three: 98, 99, 100, 101 all keep the 16 places of the typed
        // number.
        QTest::newRow("leading zeros") << "0000000000000098" << "0000000000000101" << true
                                       << QStringList{"0000000000000098", "0000000000000099", "0000000000000100",
                                                      "0000000000000101"};
        // Both ends belong to the range, so equal ends give one card.
        QTest::newRow("one") << "0042" << "0042" << true << QStringList{"0042"};
        // The last number is 100000 above the first, and with both ends counted that is 100,001
        // cards, one over the limit.
        QTest::newRow("over 100000") << "2200000000000000" << "2200000000100000" << false << QStringList();
        // Nine quadrillion cards: the size has to be refused before the numbers are built.
        QTest::newRow("two wide numbers") << "1000000000000000" << "9999999999999999" << false << QStringList();
        QTest::newRow("not a number") << "22001234x" << "2200123499" << false << QStringList();
        QTest::newRow("negative first") << "-5" << "3" << false << QStringList();
        QTest::newRow("signed last") << "10" << "+12" << false << QStringList();
        QTest::newRow("blank inside") << "22 01" << "2205" << false << QStringList();
    }
    void rangeAppendsPaddedNumbers()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(bool, ok);
        QFETCH(QStringList, numbers);
        QStringList out;
        QCOMPARE(AppendCardRange(first, last, out), ok);
        // For the refused rows the list must still be empty: no part of the range may be left
        // behind.
        QCOMPARE(out, numbers);
    }

    // The other side of the limit: 0 to 99999 above the first number is exactly 100,000 cards.
    void exactly100000CardsAreAppended()
    {
        QStringList out;
        QVERIFY(AppendCardRange(QStringLiteral("2200000000000000"), QStringLiteral("2200000000099999"), out));
        QCOMPARE(out.size(), 100000);
        QCOMPARE(out.last(), QStringLiteral("2200000000099999"));
    }

    // Unlike the pending operations, which send "-1" for an unset filter, this list leaves the
    // parameter out altogether.
    void listSendsNoStatusForAll()
    {
        Session t;
        Serve(*t.f.server);
        TfmAdmVarnelCardOrderList s(nullptr);
        testsupport::Loaded(s);
        QCOMPARE(s.DataSet()->RecordCount(), 5);
        QCOMPARE(s.cbStatus->itemText(0), QStringLiteral("==ВСЕ СТАТУСЫ=="));
        // The entry for all statuses and the four that the dictionary brings.
        QCOMPARE(s.cbStatus->count(), 5);
        auto sent = t.sent(QStringLiteral("adm_getlist_varnelcard_order"));
        QVERIFY(!sent.last().has(QStringLiteral("status")));
        QVERIFY(!sent.last().has(QStringLiteral("date_start")));
        QVERIFY(!sent.last().has(QStringLiteral("user_id")));
        // Chosen by the status code and not by its place in the box; the same code goes out in the
        // request.
        ComboSetValue(s.cbStatus, QStringLiteral("2"));
        s.chkPeriod->setChecked(true);
        s.edtUserId->setText(QStringLiteral("7100%"));
        QVERIFY(s.Refresh());
        sent = t.sent(QStringLiteral("adm_getlist_varnelcard_order"));
        QCOMPARE(sent.last().param(QStringLiteral("status")), QStringLiteral("2"));
        QCOMPARE(sent.last().param(QStringLiteral("user_id")), QStringLiteral("7100%"));
        QCOMPARE(sent.last().param(QStringLiteral("date_start")),
                 QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"));

        // A failed status dictionary shows why and fetches no list.
        Session u;
        // A second session with its own server and boxes, so neither the earlier requests nor the
        // earlier messages are counted.
        Serve(*u.f.server, {{QStringLiteral("getlist_mcard_status"), QStringLiteral("single/refused.xml")}});
        TfmAdmVarnelCardOrderList v(nullptr);
        testsupport::Loaded(v);
        // The statuses are fetched before the list, and the list request depends on their success.
        QCOMPARE(u.sent(QStringLiteral("adm_getlist_varnelcard_order")).size(), 0);
        QCOMPARE(u.boxes(), QStringList{QStringLiteral("E:Недостаточно прав для операции")});
    }

    // One order goes through loading, adding, editing, deleting and saving. The numbers build on
    // each other, so a change in an early step moves the record numbers and counts used further
    // down.
    void editorAddsCardsAndSaves()
    {
        Session t;
        Serve(*t.f.server);
        // Has to be there before the first click on add or edit, as the editor gets its dialog
        // through the registered opener.
        AddCardScript dialog;
        TfmAdmVarnelCardOrder editor;
        QVERIFY(editor.LoadOrder(QStringLiteral("1202")));
        QCOMPARE(t.sent(QStringLiteral("adm_getparams_varnelcard_order")).first().param(QStringLiteral("order")),
                 QStringLiteral("1202"));
        QCOMPARE(editor.edtOrder->text(), QStringLiteral("1202"));
        QCOMPARE(editor.lblUserName->text(), QStringLiteral("Агент Юг"));
        QCOMPARE(ComboGetValue(editor.cbStatus), QStringLiteral("2"));
        QCOMPARE(editor.mComment->toPlainText(), QStringLiteral("Доставка курьером"));
        QCOMPARE(editor.edtTransport->text(), QStringLiteral("Курьер"));
        QCOMPARE(editor.dtpOrderDate->date(), QDate(2024, 1, 11));
        QCOMPARE(editor.CardNumbers(), (QStringList{"2200123400000004", "2200123400000009"}));
        QCOMPARE(editor.edtCount->text(), QStringLiteral("2"));
        // Cards that came with the order do not count as added.
        QVERIFY(editor.edtAdded->text().isEmpty());

        dialog.add(QStringLiteral("0000000000000009"), QStringLiteral("0000000000000011"));   // three, padded
        dialog.add(QStringLiteral("0000000000000011"), QStringLiteral("0000000000000009"));   // reversed: none, said
        dialog.add(QStringLiteral("2200000000000000"), QStringLiteral("2200000000100000"));   // 100,001: refused
        dialog.add(QStringLiteral("2200 single"));                                            // as typed
        dialog.add(QStringLiteral("22000000000000x1"), QStringLiteral("2200000000000005"));   // not a number
        // One click for each queued entry. The range adds 3, the single number 1, the other
        // entries none: with the 2 loaded cards that makes 6.
        for (int i = 0; i < 5; ++i)
            editor.btnAddClick();
        // A new card may be given as a range; the entry offered for editing further down may not.
        QVERIFY(dialog.seen.first().RangeEnabled);
        // The first two numbers are the loaded ones and are skipped; the added ones follow in the
        // order of the clicks. A single number is taken as typed, even with a blank and letters.
        QCOMPARE(editor.CardNumbers().mid(2), (QStringList{"0000000000000009", "0000000000000010",
                                                           "0000000000000011", "2200 single"}));
        QCOMPARE(editor.edtCount->text(), QStringLiteral("6"));
        // The messages of the second, third and fifth entries. The reversed range is reported as
        // well, although the range function itself does not count it as a failure.
        QCOMPARE(t.boxes(), (QStringList{QStringLiteral("E:Первый номер диапазона больше последнего: карты не добавлены."),
                                         QStringLiteral("E:Диапазон больше 100000 карт: карты не добавлены."),
                                         QStringLiteral("E:Номера диапазона должны быть целыми числами: карты не добавлены.")}));

        // Editing keeps the range box off; deleting drops the current row.
        dialog.add(QStringLiteral("2200123400000044"));
        // The first record. The new number takes its place in the list, so the order of the cards
        // does not change.
        editor.Cards()->SetRecNo(0);
        editor.btnEditClick();
        QVERIFY(!dialog.seen.last().RangeEnabled);
        QCOMPARE(dialog.seen.last().Number, QStringLiteral("2200123400000004"));
        // Records count from 0, so 5 is the last of the six, "2200 single"; five cards are left to
        // save.
        editor.Cards()->SetRecNo(5);
        editor.btnDeleteClick();
        QCOMPARE(editor.CardNumbers(), (QStringList{"2200123400000044", "2200123400000009", "0000000000000009",
                                                    "0000000000000010", "0000000000000011"}));

        editor.mComment->setPlainText(QStringLiteral("Выдано"));
        ComboSetValue(editor.cbStatus, QStringLiteral("3"));
        editor.btnSaveClick();
        const standin::RecordedRequest r = t.sent(QStringLiteral("adm_setparams_varnelcard_order")).last();
        QStringList names = r.names();
        // Skips whatever stands before the cards. The eight names are the five cards, numbered
        // from 1 in list order, and then comment, order and status.
        names = names.mid(names.indexOf(QStringLiteral("card1")), 8);
        QCOMPARE(names, (QStringList{"card1", "card2", "card3", "card4", "card5", "comment", "order", "status"}));
        QCOMPARE(r.param(QStringLiteral("card1")), QStringLiteral("2200123400000044"));
        QCOMPARE(r.param(QStringLiteral("card5")), QStringLiteral("0000000000000011"));
        QCOMPARE(r.param(QStringLiteral("comment")), QStringLiteral("Выдано"));
        QCOMPARE(r.param(QStringLiteral("order")), QStringLiteral("1202"));
        QCOMPARE(r.param(QStringLiteral("status")), QStringLiteral("3"));
        // A save the server accepted closes the editor with Accepted; after the refused save in
        // the next test the result must not be Accepted.
        QCOMPARE(editor.result(), int(QDialog::Accepted));
    }

    // An order may be empty. It is saved all the same, and the request then has no card parameter
    // at all, not even an empty one.
    void orderWithoutCardsIsSavedWithoutCardParameters()
    {
        Session t;
        Serve(*t.f.server, {{QStringLiteral("adm_getparams_varnelcard_order"),
                             QStringLiteral("single/adm_getparams_varnelcard_order_empty.xml")},
                            {QStringLiteral("adm_setparams_varnelcard_order"), QStringLiteral("single/refused.xml")}});
        TfmAdmVarnelCardOrder editor;
        QVERIFY(editor.LoadOrder(QStringLiteral("1201")));
        QCOMPARE(editor.edtCount->text(), QStringLiteral("0"));
        // There is no record to edit, so the button is off.
        QVERIFY(!editor.btnEdit->isEnabled());
        editor.btnSaveClick();
        const standin::RecordedRequest r = t.sent(QStringLiteral("adm_setparams_varnelcard_order")).last();
        // Every name is looked at, so a card under any number, or a bare "card", would be found.
        for (const QString& name : r.names())
            QVERIFY2(!name.startsWith(QStringLiteral("card")), qPrintable(name));
        QCOMPARE(r.param(QStringLiteral("order")), QStringLiteral("1201"));
        // Refused: the editor stays open.
        QVERIFY(editor.result() != QDialog::Accepted);
        QCOMPARE(t.boxes(), QStringList{QStringLiteral("E:Недостаточно прав для операции")});

        // An order that cannot be loaded is not shown.
        Session u;
        // A third answer set in a session of its own: here loading is what fails.
        Serve(*u.f.server, {{QStringLiteral("adm_getparams_varnelcard_order"), QStringLiteral("single/refused.xml")}});
        ModalScript script;
        QVERIFY(!EditParamsCardOrder(QStringLiteral("1")));
        // The editor is never run as a dialog; the function returns false after the two messages,
        // the server's reason first and then what it means for the order.
        QCOMPARE(script.shown, 0);
        QCOMPARE(u.boxes(), (QStringList{"E:Недостаточно прав для операции", "E:Не удалось загрузить параметры заявки."}));
    }

    // Numbers already in the order are not filtered out: picking the same two cards twice puts
    // them in twice.
    void pickingTwiceAppendsTwice()
    {
        Session t;
        Serve(*t.f.server);
        TfmAdmVarnelCardOrder editor;
        QVERIFY(editor.LoadOrder(QStringLiteral("1202")));
        ModalScript script;
        QString marked;
        script.then([&marked](QDialog& d) {
            auto* picker = qobject_cast<TfmIncassAddCardList*>(&d);
            // Counts the visible columns. The picker shows just one; with any other number the
            // step rejects, and the appended numbers checked below would be missing.
            const int shown = [&] {
                int n = 0;
                for (int f = 0; f < picker->List->Grid()->FieldCount(); ++f)
                    n += picker->List->Grid()->ColumnVisible(f) ? 1 : 0;
                return n;
            }();
            if (shown != 1)
                return int(QDialog::Rejected);
            // Ticked from the bottom up on purpose of the check below: the cards are appended in
            // list order, 1 before 4, not in the order of ticking.
            picker->List->DataSet()->SetMarked(4, true);
            picker->List->DataSet()->SetMarked(1, true);
            // The label is read while the dialog is open; only its text is kept for the check
            // afterwards.
            marked = picker->List->lblMarked->text();
            return int(QDialog::Accepted);
        });
        // The second opening ticks the same two rows the other way round and must give the same
        // order.
        script.then(Pick({1, 4}));
        editor.btnAddFromListClick();
        editor.btnAddFromListClick();
        QCOMPARE(marked, QStringLiteral("Отмечено карт - 2;"));
        const QString second = QStringLiteral("2200123400000002"), fifth = QStringLiteral("2200123400000005");
        // Rows 1 and 4 are the second and fifth cards of the stock, since rows count from 0.
        QCOMPARE(editor.CardNumbers().mid(2), (QStringList{second, fifth, second, fifth}));
        QCOMPARE(editor.edtCount->text(), QStringLiteral("6"));
        const auto sent = t.sent(QStringLiteral("adm_getlist_varnel_card"));
        // Each opening of the picker fetches the stock anew.
        QCOMPARE(sent.size(), 2);
        // The picker asks for state 0 and any owner group; a filter by the last number is left
        // out, not sent empty.
        QCOMPARE(sent.first().param(QStringLiteral("state")), QStringLiteral("0"));
        QCOMPARE(sent.first().param(QStringLiteral("owner_group")), QStringLiteral("-1"));
        QVERIFY(!sent.first().has(QStringLiteral("to_number")));

        // Cancel, or nothing ticked, appends nothing.
        script.then([](QDialog&) { return int(QDialog::Rejected); });
        // Queued after the first two steps have been used up, so the third opening is cancelled
        // and the fourth accepted without a tick. The count must stay at 6 after both.
        script.then(Pick({}));
        editor.btnAddFromListClick();
        editor.btnAddFromListClick();
        QCOMPARE(editor.Cards()->RecordCount(), 6);
    }
};

BREVANTO_QTEST(TestCardOrders)

} // namespace tst_CardOrders

#include "tst_CardOrders.moc"

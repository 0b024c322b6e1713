// The cards-for-sale picker against the stand-in, alone and as the ATM cash-collection order editor opens it.
#include <QPushButton>
#include "cards/CardsOpeners.h"
#include "cards/stock/VarnelCardList.h"
#include "network/incass/IncassOrder.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "shell/Openers.h"
#include "tests/cards/CardsTesting.h"
#include "tests/standin/NetworkHandlers.h"
#include "tests/support/ComboItems.h"

#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableView>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_VarnelCardList {

using namespace cardstest;

namespace {

// Makes `rows` the whole selection: the old one is cleared first, so an empty list leaves nothing
// selected. The rows are added in the order given, and the Rows flag widens the one indexed cell
// to its full line.
void Select(TfmVarnelCardList& picker, const QList<int>& rows)
{
    QTableView* view = picker.List->Grid()->View();
    view->selectionModel()->clearSelection();
    for (int row : rows)
        view->selectionModel()->select(view->model()->index(row, 1),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// The number the tests expect in row n - 1 of the stock: Trade(2) is "2200123400000102", the 2
// padded to two digits.
QString Trade(int n)
{
    return QStringLiteral("22001234000001") + QString::number(n).rightJustified(2, QLatin1Char('0'));
}

} // namespace

class TestVarnelCardList : public QObject
{
    Q_OBJECT

private slots:
    void picksInListOrderAndStaysOpenWithoutAPick()
    {
        Session t;
        Serve(*t.f.server);
        ModalScript script;
        // Filled inside the handler and compared after Execute(), because a failing QCOMPARE does
        // a plain return, which a lambda that returns a value cannot have.
        QStringList seen;
        script.then([&](QDialog& d) {
            auto& picker = *qobject_cast<TfmVarnelCardList*>(&d);
            // With nothing selected the dialog must stay open: its result is still 0 and its value
            // empty, which is what `seen` records.
            Select(picker, {});
            picker.btnSelectClick();
            seen << QString::number(d.result()) << picker.ResultValue();
            // Selected backwards on purpose: rows 3 and 1 hold Trade(4) and Trade(2), and the
            // value must come out in list order, Trade(2) first.
            Select(picker, {3, 1});
            picker.btnSelect->click();
            return d.result();
        });
        TfmVarnelCardList picker;
        QVERIFY(picker.Execute());
        QCOMPARE(seen, (QStringList{"0", ""}));
        QCOMPARE(picker.ResultValue(), Trade(2) + ";" + Trade(4));
        QCOMPARE(t.boxes(), (QStringList{"I:Не выбрано ни одной карты", "I:" + Trade(2) + ";" + Trade(4)}));
        const auto sent = t.sent(QStringLiteral("getlist_varnel_card_to_trade"));
        // One request in all: neither the refused pick nor the accepted one fetches the list
        // again.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().path, QStringLiteral("/semtra/varnel_card.py"));
        // A picker opened with no preset and no filter ticked sends none of the filter parameters,
        // not even empty ones.
        for (const char* name : {"state", "to_number", "incass_order", "date_start", "date_end"})
            QVERIFY2(!sent.first().has(QLatin1String(name)), name);
    }

    void presetStateAndTheOtherFilters()
    {
        Session t;
        // Replaces the answer to the state list alone, for the check of the combo's values below.
        Serve(*t.f.server, {{QStringLiteral("adm_getlist_varnel_state"), QStringLiteral("single/adm_getlist_varnel_state_forsale.xml")}});
        ModalScript script;
        QString kept;
        script.then([&kept](QDialog& d) {
            auto& picker = *qobject_cast<TfmVarnelCardList*>(&d);
            picker.List->edtNumber->setText(QStringLiteral("2200%"));
            picker.List->chkOrder->setChecked(true);
            // An order number that is not digits alone is refused by its box's name, nothing fetched.
            picker.List->edtOrder->setText(QStringLiteral("пятьсот"));
            picker.List->btnShow->click();
            // Read before the next line overwrites it, to show that the refusal left the user's
            // text in the box.
            kept = picker.List->edtOrder->text();
            picker.List->edtOrder->setText(QStringLiteral("501"));
            picker.List->chkPeriod->setChecked(true);
            picker.List->btnShow->click();
            // Closing by rejection makes Execute() return false, and the value must then be empty.
            return int(QDialog::Rejected);
        });
        TfmVarnelCardList picker;
        // Neither the code "0" nor an empty text is a state to pick.
        QCOMPARE(Values(*picker.List->cbState), (QStringList{"0", "5", "20"}));
        // Set before Execute(), so that the very first request already carries the state.
        picker.SetStatus(QStringLiteral("5"));
        QVERIFY(!picker.Execute());
        QVERIFY(picker.ResultValue().isEmpty());
        const auto sent = t.sent(QStringLiteral("getlist_varnel_card_to_trade"));
        // One request on opening and one from the second Show; the refused Show in between adds
        // none.
        QCOMPARE(sent.size(), 2);
        QCOMPARE(kept, QStringLiteral("пятьсот"));
        QCOMPARE(t.boxes(), QStringList{QStringLiteral("E:В поле \"Привязанные к заявке\" должны быть только цифры, а не \"пятьсот\".")});
        QCOMPARE(sent.first().param(QStringLiteral("state")), QStringLiteral("5"));
        QCOMPARE(sent.last().param(QStringLiteral("to_number")), QStringLiteral("2200%"));
        QCOMPARE(sent.last().param(QStringLiteral("incass_order")), QStringLiteral("501"));
        // The period's end goes out as today's date with the day's last second, not as a bare
        // date.
        QCOMPARE(sent.last().param(QStringLiteral("date_end")),
                 QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59"));
    }

    void theAtmOrderEditorPicksFromTheStock()
    {
        Session t;
        Serve(*t.f.server);
        standin::installNetworkHandlers(*t.f.server);
        // Each command is answered from the file of its own name, such as
        // standin/network/getlist_collectors.xml.
        for (const char* cmd : {"getlist_incass_status", "getlist_collectors"})
            t.f.server->onCommandFixture(QLatin1String(cmd), QStringLiteral("standin/network/") + QLatin1String(cmd) + ".xml");
        // The openers are shared by the whole process: cleared first so that just the cards' ones
        // are registered, and again at the end so that later tests do not inherit them.
        Openers().Clear();
        RegisterCardsOpeners();
        ModalScript script;
        script.then([](QDialog& d) {
            auto& picker = *qobject_cast<TfmVarnelCardList*>(&d);
            // Rows 4, 0 and 6 must reach the editor as Trade(1), Trade(5) and Trade(7), in list
            // order again.
            Select(picker, {4, 0, 6});
            picker.btnSelect->click();
            return d.result();
        });
        TfmIncass2Order editor;
        editor.SetEmpty();
        editor.SelectAtm(QStringLiteral("2001"));
        // The picker runs modally inside this call and the script answers it, so the cards are in
        // the editor when it returns.
        editor.CardListClick();
        QCOMPARE(Column(editor.Cards(), QStringLiteral("card_number")), (QStringList{Trade(1), Trade(5), Trade(7)}));
        // The test sets no state itself: the 5 comes from the way the editor opens the picker.
        QCOMPARE(t.sent(QStringLiteral("getlist_varnel_card_to_trade")).first().param(QStringLiteral("state")),
                 QStringLiteral("5"));
        Openers().Clear();
    }
};

BREVANTO_QTEST(TestVarnelCardList)

} // namespace tst_VarnelCardList

#include "tst_VarnelCardList.moc"

// The user's own plastic cards and the order of a new one against the stand-in.
#include "cards/sale/MCardList.h"
#include "cards/sale/McardOrder.h"
#include "core/local/ConfigKRV.h"
#include "core/service/dmApi.h"
#include "platform/IniFile.h"
#include "platform/ui/DesktopService.h"
#include "shell/Openers.h"
#include "tests/cards/sale/SaleTesting.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_OwnCards {

using namespace saletest;

namespace {

// Writes the states as two groups of three digits, buttons first and menu items second, each in
// the order activate, block, payout. "011 011" means that block and payout are enabled in both
// places and activate in neither.
QString States(const TfmMCardList& d)
{
    return QStringLiteral("%1%2%3 %4%5%6")
        .arg(int(d.btnActivate->isEnabled()))
        .arg(int(d.btnBlock->isEnabled()))
        .arg(int(d.btnPayout->isEnabled()))
        .arg(int(d.miActivate->isEnabled()))
        .arg(int(d.miBlock->isEnabled()))
        .arg(int(d.miPayout->isEnabled()));
}

} // namespace

// Row 0 of the list is the heading, so the cards start at row 1. In the default answer row 2 is
// order 7701 and row 3 is order 7702; the tests pick cards by these rows, so a change of order in
// that fixture breaks them.
class TestOwnCards : public QObject
{
    Q_OBJECT

private slots:
    // Buttons (activate, block, payout), then the context menu's.
    void actionStates_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("states");
        // An empty fixture name keeps the default list from ServeSale, where rows 3 and 2 give the
        // two states.
        QTest::newRow("0/6: activate only") << QString() << 3 << "100 100";
        QTest::newRow("1/11/0: block and payout") << QString() << 2 << "011 011";
        // The one row where the two groups differ: the menu still offers blocking while all three
        // buttons are off. Buttons and menu items therefore cannot share one rule.
        QTest::newRow("1/8/0: menu blocks, buttons off") << "single/getlist_mcard_states.xml" << 1 << "000 010";
        QTest::newRow("no rows") << "single/getlist_mcard_empty.xml" << 1 << "000 000";
    }
    void actionStates()
    {
        QFETCH(QString, fixture);
        QFETCH(int, row);
        QFETCH(QString, states);
        Session t;
        ServeSale(*t.f.server);
        // Replaces the default answer, so it has to come after ServeSale and before the dialog
        // asks for its list.
        if (!fixture.isEmpty())
            t.f.server->onCommandFixture(QStringLiteral("getlist_mcard"), kFolder + fixture);
        TfmMCardList d;
        d.show();
        // Lets the events already queued by show() run before a row is chosen.
        QTest::qWait(0);
        d.sgList->setCurrentCell(row, 1);
        // The menu is not really opened, so its signal is sent by hand to have the item states
        // brought up to date for the current row.
        emit d.pmList->aboutToShow();
        QCOMPARE(States(d), states);
    }

    // The handlers are called directly because a disabled button would swallow the click and hide
    // a missing check inside them. Neither a dialog nor a box may appear.
    void noRowsNoEffect()
    {
        Session t;
        ServeSale(*t.f.server, {{QStringLiteral("getlist_mcard"), QStringLiteral("single/getlist_mcard_empty.xml")}});
        ModalScript script;
        TfmMCardList d;
        d.show();
        QVERIFY(!d.HasRows());
        d.RenameClick();
        d.ActivateClick();
        d.BlockClick();
        d.PayoutClick();
        QCOMPARE(script.shown, 0);
        QVERIFY(t.boxes().isEmpty());
        // The single request is the loading of the list itself.
        QCOMPARE(t.f.server->requests().size(), 1);
    }

    // Runs three actions on one dialog and uses the number of list requests to tell which of them
    // reload: it stays 1 after the rename, then becomes 2 after the activation and 3 after the
    // block.
    void renameActivateBlock()
    {
        Session t;
        ServeSale(*t.f.server);
        TfmMCardList d;
        d.show();
        d.sgList->setCurrentCell(2, 1);
        {
            // The script is prepared before the click because the modal dialog runs inside
            // RenameClick(). Its own block ends it before the next script begins.
            ModalScript script;
            script.type(QStringLiteral("Отпускная"));
            d.RenameClick();
        }
        QCOMPARE(Fields(t.sent(QStringLiteral("rename_mcard")).first(), {"order_num", "new_name"}),
                 (QStringList{"order_num=7701", "new_name=Отпускная"}));
        QCOMPARE(d.sgList->item(2, 2)->text(), QStringLiteral("Отпускная"));
        // The new name is written into the cell without asking the server for the list again.
        QCOMPARE(t.sent(QStringLiteral("getlist_mcard")).size(), 1);

        // An empty code sends nothing.
        d.sgList->setCurrentCell(3, 1);
        {
            ModalScript script;
            script.type(QString());
            d.ActivateClick();
        }
        QCOMPARE(t.sent(QStringLiteral("active_mcard")).size(), 0);
        bool hidden = false;
        {
            ModalScript script;
            // Looks at the input before answering it, to prove that the code is typed hidden, then
            // enters it and accepts.
            script.then([&hidden](QDialog& dialog) {
                auto* input = qobject_cast<TFmInput*>(&dialog);
                hidden = input->edtInput->echoMode() == QLineEdit::Password;
                input->edtInput->setText(QStringLiteral("123"));
                return int(QDialog::Accepted);
            });
            d.ActivateClick();
        }
        QVERIFY(hidden);
        QCOMPARE(Fields(t.sent(QStringLiteral("active_mcard")).first(), {"order_num", "cvc"}),
                 (QStringList{"order_num=7702", "cvc=123"}));
        QCOMPARE(t.sent(QStringLiteral("getlist_mcard")).size(), 2);

        // The activation has reloaded the list, so the card for the block is chosen afresh.
        d.sgList->setCurrentCell(2, 1);
        // Only the first question is answered No, and it must send nothing. The second click finds
        // the queue empty, and the block goes ahead.
        t.messages->answers.enqueue(ui::Answer::No);
        d.BlockClick();
        QCOMPARE(t.sent(QStringLiteral("set_mcard_blocklist_status")).size(), 0);
        d.BlockClick();
        QCOMPARE(Fields(t.sent(QStringLiteral("set_mcard_blocklist_status")).first(), {"order_num", "stoplist"}),
                 (QStringList{"order_num=7701", "stoplist=1"}));
        QCOMPARE(t.sent(QStringLiteral("getlist_mcard")).size(), 3);
    }

    // The payout button opens the dialog registered as "TfmOutMCard" and hands over the number of
    // the current card. The handler keeps a reference to the local map, hence the Clear() at the
    // end.
    void payoutOpenerGetsTheCard()
    {
        Session t;
        ServeSale(*t.f.server);
        QVariantMap got;
        Openers().RegisterDialog(QStringLiteral("TfmOutMCard"), [&got](QWidget*, const TOpenArgs& args) {
            got = args;
            return false;
        });
        TfmMCardList d;
        d.show();
        d.sgList->setCurrentCell(2, 1);
        d.btnPayout->click();
        QCOMPARE(got.value(QStringLiteral("cbMCard")).toString(), QStringLiteral("4276380000001234"));
        Openers().Clear();
    }

    void columnWidths_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("first");
        // The sixth width takes what is left. For 650 the first five add up to 460, and 650 − 30 −
        // 460 = 160, less 7 gives 153; for 1025 they add up to 725, and 1025 − 24 − 725 = 276,
        // less 7 gives 269. Exact halves go to the even neighbour.
        QTest::addColumn<QList<int>>("widths");
        // 650 × 11/50 = 143, 650 × 17/130 = 85, 650/10 = 65; 51/325 of 650 = 102.
        QTest::newRow("650") << 650 << 30 << QList<int>{102, 143, 85, 65, 65, 153};
        // 1025/10 = 102.5 goes to 102, 1025 × 11/50 = 225.5 to 226, × 17/130 = 134.04; × 51/325 = 160.85.
        QTest::newRow("1025") << 1025 << 24 << QList<int>{161, 226, 134, 102, 102, 269};
    }
    void columnWidths()
    {
        QFETCH(int, width);
        QFETCH(int, first);
        QFETCH(QList<int>, widths);
        QCOMPARE(TfmMCardList::ColumnWidths(width, first), widths);
    }

    void orderShowsTheTypeAndKeepsARefusal()
    {
        Session t;
        ServeSale(*t.f.server, {{QStringLiteral("order_mcard"), QStringLiteral("single/refused.xml")}});
        // The test keeps its own pointer to read the opened addresses later; the recorder is taken
        // out again at the end so that it does not catch those of other tests.
        auto desktop = std::make_shared<ui::RecordingDesktopService>();
        ui::setDesktopService(desktop);
        QString reason;
        // The rules button builds its address from this setting, so it is written before the
        // dialog exists.
        QVERIFY(TIniFile(dmApi->ConfigKRV->ConfigFileName)
                    .WriteString(QStringLiteral("Sites"), QStringLiteral("BrandSite"),
                                 QStringLiteral("https://brand.example"), reason));
        TfmMcardOrder d;
        d.show();
        QCOMPARE(d.cbType->count(), 3);
        // No type is chosen yet although the list has three, so the order stops at the check and
        // sends nothing.
        d.btnOrder->click();
        QCOMPARE(t.boxes(), QStringList{QStringLiteral("E:Заполните поле \"Тип карты\".")});
        QVERIFY(t.sent(QStringLiteral("order_mcard")).isEmpty());
        d.cbType->setCurrentIndex(1);
        QCOMPARE(d.edtPrice->text(), QStringLiteral("450"));   // a whole-number price, as the variants of delivery show theirs
        QCOMPARE(d.lblCurr->text(), QStringLiteral("RUB"));
        QVERIFY(d.reAdminText->toPlainText().startsWith(QStringLiteral("Выпуск 450")));
        // The accounts arrive in the background, and the order sends the chosen one as "zenk", so
        // the click has to wait for them.
        QVERIFY(WaitAccounts(*d.cbZenk));
        d.btnOrder->click();
        QCOMPARE(Fields(t.sent(QStringLiteral("order_mcard")).first(), {"type_mcard", "zenk"}),
                 (QStringList{"type_mcard=2", "zenk=100200300"}));
        QCOMPARE(t.boxes().last(), QStringLiteral("E:Недостаточно прав для операции"));
        // A refused order must not close the dialog as accepted.
        QVERIFY(d.result() != QDialog::Accepted);
        d.btnRules->click();
        QCOMPARE(desktop->opened, QStringList{QStringLiteral("https://brand.example/mcard/index.php")});
        ui::setDesktopService(nullptr);
    }

    void listShot()
    {
        Session t;
        ServeSale(*t.f.server);
        TfmMCardList d;
        ShowAt(d, 780, 360);
        d.sgList->setCurrentCell(2, 1);
        ScreenShot(QStringLiteral("own-cards"));
        // Seven columns: the leading one, whose width is given to ColumnWidths, and the six it
        // returns.
        QCOMPARE(d.sgList->columnCount(), 7);
        QCOMPARE(d.sgList->item(0, 1)->text(), QStringLiteral("Номер карты"));
    }
};

BREVANTO_QTEST(TestOwnCards)

} // namespace tst_OwnCards

#include "tst_OwnCards.moc"

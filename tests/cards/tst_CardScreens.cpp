// The card screens as a user meets them, filled from the stand-in: with BREVANTO_SHOTS set (a run under a real
// display) each is saved as /tmp/shot-<name>.png; without it they are only built and shown offscreen.
#include "cards/stock/AdmVarnelCardList.h"
#include "cards/stock/AdmVarnelCardOrder.h"
#include "cards/stock/AdmVarnelCardOrderList.h"
#include "cards/stock/AdmVarnelCardReestr.h"
#include "cards/stock/CardOperationList.h"
#include "cards/stock/FmGenerateCard2.h"
#include "cards/stock/IncassAddCardList.h"
#include "cards/stock/VarnelCardList.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "tests/cards/CardsTesting.h"
#include "tests/shell/WhenModal.h"

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTreeWidget>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_CardScreens {

using namespace cardstest;

// Qt Test runs each private slot as its own test. Each one declares its Session first, so the
// session is destroyed after the forms that use it, and calls Serve before building a form.
class TestCardScreens : public QObject
{
    Q_OBJECT

private slots:
    void cardListWithItsManyCardsMenu()
    {
        Session t;
        Serve(*t.f.server);
        TfmAdmVarnelCardList s(nullptr);
        ShowAt(s, 1400, 620);
        QVERIFY(!s.Grid()->ColumnVisible(s.Grid()->FindColumn(QStringLiteral("secret_word"))));
        // Rows count from zero, so the served list needs at least five of them.
        for (int row : {1, 3, 4})
            s.DataSet()->SetMarked(row, true);
        QCOMPARE(s.CurrentMenu(), s.pmManyCards);
        // popup() takes global coordinates and returns at once, so the shot is taken while the
        // menu is still open.
        s.pmManyCards->popup(s.mapToGlobal(QPoint(420, 260)));
        ScreenShot(QStringLiteral("card-list-many"));
        s.pmManyCards->hide();
    }

    void orderListAndEditor()
    {
        Session t;
        Serve(*t.f.server);
        TfmAdmVarnelCardOrderList list(nullptr);
        ShowAt(list, 1100, 420);
        ScreenShot(QStringLiteral("card-orders"));
        TfmAdmVarnelCardOrder editor;
        QVERIFY(editor.LoadOrder(QStringLiteral("1202")));
        ShowAt(editor, 720, 560);
        ScreenShot(QStringLiteral("card-order-editor"));
        TfmIncassAddCardList picker;
        picker.List->DataSet()->SetMarked(2, true);
        ShowAt(picker, 520, 520);
        // Checked both ways: card_number has to be visible, and every other column has to be
        // hidden.
        for (int f = 0; f < picker.List->Grid()->FieldCount(); ++f)
            QCOMPARE(picker.List->Grid()->ColumnVisible(f), picker.List->Grid()->FieldName(f) == "card_number");
        ScreenShot(QStringLiteral("card-order-picker"));
    }

    void pickerOperationsGenerationRegistry()
    {
        Session t;
        Serve(*t.f.server);
        TfmVarnelCardList sale;
        sale.List->Refresh();
        ShowAt(sale, 1000, 480);
        ScreenShot(QStringLiteral("cards-for-sale"));
        // The forms live until the slot ends, so each is hidden before the next one is shown.
        sale.hide();

        TfmCardOperationList ops(nullptr);
        ShowAt(ops, 1300, 420);
        ScreenShot(QStringLiteral("card-operations"));
        ops.hide();

        TFmGenerateCard2 gen;
        gen.GetListCardType();
        ShowAt(gen, 560, 600);
        ScreenShot(QStringLiteral("card-generation"));
        gen.hide();

        TfmAdmVarnelCardReestr reestr(nullptr);
        ShowAt(reestr, 1400, 360);
        // Nothing here refreshes the registry explicitly, so its rows have to be there once ShowAt
        // returns. The six follows what Serve supplies and changes with it.
        QCOMPARE(reestr.lvReestr->topLevelItemCount(), 6);
        ScreenShot(QStringLiteral("card-registry"));
    }
};

BREVANTO_QTEST(TestCardScreens)

} // namespace tst_CardScreens

#include "tst_CardScreens.moc"

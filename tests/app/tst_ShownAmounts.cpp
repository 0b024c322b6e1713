// Amounts and dates as the screens show and print them on the demo set: every list, label, box and print below shows
// the server's "1500.00" by the program's own rule ("1 500,00") and its "2024-06-15 10:30:00" as "15.06.2024
// 10:30:00", whichever painter its grid keeps; a code is shown by its name.
#include "accounts/deposits/DepositParams.h"
#include "cards/stock/CardOperationList.h"
#include "core/dictionaries/LoadDB.h"
#include "core/service/dmApi.h"
#include "network/incass/Incass2OrderList.h"
#include "network/incass/IncassOrderList.h"
#include "network/incass/IncassRest.h"
#include "network/points/ListBankomat.h"
#include "operations/finstat/FinParams.h"
#include "platform/MemTable.h"
#include "platform/MemTableModel.h"
#include "platform/grid/Grid.h"
#include "platform/report/ReportDataSource.h"
#include "settlement/paysystems/AdmReestr.h"
#include "shell/lists/CellFillDelegate.h"
#include "tests/support/FormLoad.h"
#include "tests/support/DemoSession.h"
#include "users/list/AdmListUsers.h"
#include "users/operations/AdmBlockSumm.h"
#include "users/operations/AdmComissList.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_ShownAmounts {

namespace {

// The program's form of amounts written with plain blanks between their digit groups: a blank between two
// digits is the no-break blank of the amount rule.
QString Shown(const char* text)
{
    // The lookbehind and lookahead test the digits without taking them, so only the blank itself
    // is replaced: both blanks of "1 250 000,00" change, while the one before "RUB" in "1 507,50
    // RUB" stays plain. Without this step the expected texts would look equal to the shown ones
    // and still fail the comparison.
    static const QRegularExpression group(QStringLiteral("(?<=\\d) (?=\\d)"));
    return QString::fromUtf8(text).replace(group, QString(QChar(0x00A0)));
}

// What a grid's view shows in a cell: the text every painter of the grid draws.
QString CellShown(const TGrid& grid, int row, const QString& field)
{
    // Read through the view's own model, so the text is what the view is given to draw and not the
    // value stored in the table.
    const QAbstractItemModel* model = grid.View()->model();
    // The field name is turned into a column by way of the table, so a case holds when columns are
    // reordered. data() without a role asks for the display text.
    return model->index(row, TMemTableModel::ColumnOfField(grid.Table()->FindField(field))).data().toString();
}

// A date's shape with its digits hidden ("99.99.9999 99:99:99"), for dates the stand-in moves to today.
QString Shape(QString text)
{
    // Separators stay, so the order and length of the parts are still checked: "15.06.2024
    // 10:30:00" gives "99.99.9999 99:99:99", but the server's form would give "9999-99-99
    // 99:99:99" and fail.
    static const QRegularExpression digit(QStringLiteral("[0-9]"));
    return text.replace(digit, QStringLiteral("9"));
}

} // namespace

// A single table-driven test: each case opens its own screen or dialog, returns the text found
// there, and a common loop compares it with the expected text.
class TestShownAmounts : public QObject
{
    Q_OBJECT
private slots:
    void amountsShowInTheProgramsForm()
    {
        // Declared ahead of the cases and kept to the end of the method, so the session outlives
        // every screen the cases open.
        testsupport::DemoSession demo;
        QString why;
        QVERIFY2(demo.Ready(why), qPrintable(why));

        struct Case
        {
            // Names the case in the failure message; it is read there as Latin-1, so keep it to
            // ASCII.
            const char* where;
            // Runs only when the loop reaches the case, so one case's screen is gone before the
            // next one opens.
            std::function<QString()> shown;
            // Passed through Shown() where it holds an amount; a plain literal is enough for dates
            // and names.
            QString expected;
        };
        // Two values of one case are joined with "|" and compared as one text. A case that cannot
        // reach its value returns an empty text, a marker in angle brackets or the error text;
        // none of these equals an expected text, so the case fails instead of passing unnoticed.
        const Case cases[] = {
            {"pending card operations, under the list's own painter",
             [] {
                 TfmCardOperationList screen(nullptr);
                 testsupport::Loaded(screen);
                 // The case is about this painter: without the check it could pass on a grid that
                 // had fallen back to another delegate.
                 if (!qobject_cast<TCellFillDelegate*>(screen.Grid()->View()->itemDelegate()))
                     return QStringLiteral("<the list lost its painter>");
                 return CellShown(*screen.Grid(), 0, QStringLiteral("sum")) + u'|'
                        + CellShown(*screen.Grid(), 1, QStringLiteral("sum"));
             },
             Shown("1 500,00|250,50")},
            {"ATM list",
             [] {
                 TfmListBankomat screen(nullptr);
                 testsupport::Loaded(screen);
                 // Row 0 covers two digit groups in one amount, row 2 a zero, which must show as
                 // "0,00" and not as an empty cell.
                 return CellShown(*screen.Grid(), 0, QStringLiteral("amount_of_cassettes")) + u'|'
                        + CellShown(*screen.Grid(), 2, QStringLiteral("amount_of_cassettes"));
             },
             Shown("1 250 000,00|0,00")},
            {"ATM balances print",
             [] {
                 TfmListBankomat screen(nullptr);
                 testsupport::Loaded(screen);
                 const QList<TReportDataSourcePtr> sources = screen.PrintSources(true);
                 // Taken from the print's data source and not from the grid, so the printed form
                 // is checked apart from the shown one. The emptiness check comes first because
                 // first() needs a non-empty list.
                 return sources.isEmpty() ? QString() : sources.first()->Value(0, QStringLiteral("mBalance")).toString();
             },
             Shown("1 250 000,00")},
            {"PS registries: payment and total",
             [] {
                 TfmAdmReestr screen(nullptr);
                 screen.LoadPaySystems();
                 // An index can be chosen only once the box has items, and the payments are
                 // refreshed after the choice, so these three calls keep this order.
                 screen.cbPaySystem->setCurrentIndex(0);
                 screen.RefreshPays();
                 const QString total = screen.lblPaysTotal->text();
                 // Cuts the caption off the total: the last colon and the blank after it are
                 // skipped, which leaves "2 070,50 RUB".
                 return screen.Pays.Cell(0, TReestrPaysGrid::cSum) + u'|' + total.mid(total.lastIndexOf(u':') + 2);
             },
             Shown("1 500,00|2 070,50 RUB")},
            {"deposit: its reward and the calculated one",
             [] {
                 TfmPayDepositParams dialog(QStringLiteral("42303840000000000517"), QStringLiteral("720000000000042"),
                                            otEdit);
                 if (!dialog.Prepare())
                     return QString();
                 // Copied before the click, because the calculation writes its result into the
                 // same label: "26,26 USD" first, "600,00RUR" after.
                 const QString kept = dialog.lblCompensationSize->text();
                 dialog.btnCalculateClick();
                 return kept + u'|' + dialog.lblCompensationSize->text();
             },
             Shown("26,26 USD|600,00RUR")},
            {"incassation rests: the server's reject sum and the totals line",
             [] {
                 TfmIncass2Rest dialog;
                 if (!dialog.LoadOrderParams(QStringLiteral("2001")))
                     return QString();
                 // One amount stands alone in a box, the others inside a sentence, so the whole
                 // totals line is compared, its captions and plain blanks included.
                 return dialog.findChild<QLineEdit*>(QStringLiteral("edtRejectSum"))->text() + u'|'
                        + dialog.Label25->text();
             },
             Shown("6 000,00|Заряжено: 3 700 000,00 руб., Сервер: 520 000,00 руб., Банкомат: 519 800,00 руб., "
                   "Факт: 0,00 руб.")},
            {"blocking dialog: the account's balance beside the picker's",
             [] {
                 TfmAdmBlockSumm dialog(QStringLiteral("710000000000022"));
                 // Called by hand, since the dialog is never shown here; the account is chosen
                 // after it and the balance read last.
                 dialog.FormShow();
                 dialog.cbZenk->setCurrentIndex(0);
                 return dialog.edtSumm->text();
             },
             Shown("1 000,00")},
            {"operation parameters: amount and date",
             [] {
                 TfmFinParams dialog;
                 // The operation's number has to be set before Load().
                 dialog.FTransactNum = QStringLiteral("1000000000000101");
                 dialog.Load();
                 // Only the date is reduced to its shape; the amount is compared digit by digit.
                 return dialog.lblSumm->text() + u'|' + Shape(dialog.lblDate->text());
             },
             Shown("1 507,50 RUB") + QStringLiteral("|99.99.9999 99:99:99")},
            {"deposit: its end date",
             [] {
                 TfmPayDepositParams dialog(QStringLiteral("42303840000000000517"), QStringLiteral("720000000000042"),
                                            otEdit);
                 return dialog.Prepare() ? dialog.lblEndDate->text() : QString();
             },
             QStringLiteral("15.06.2024")},
            {"users list: the deferred recall's date",
             [] {
                 QWidget sheet;
                 auto* list = new TfmAdmListUsers(&sheet, &sheet);
                 testsupport::Loaded(*list);
                 if (!list->Refresh())
                     return QString();
                 // Found by the user's ID, so the case does not depend on the order of the rows.
                 const int row = list->FindRow(QStringLiteral("uid"), QStringLiteral("710000000000012"));
                 return CellShown(*list->Grid(), row, QStringLiteral("recall_date_need"));
             },
             QStringLiteral("30.06.2024")},
            {"ATM incassation orders: the status by its name and the order's date",
             [] {
                 TfmIncass2OrderList screen(nullptr);
                 testsupport::Loaded(screen);
                 const int row = screen.FindRow(QStringLiteral("code"), QStringLiteral("502"));
                 // A row that is not found gets its own marker, so the failure message tells a
                 // missing order from a badly shown one.
                 if (row < 0)
                     return QStringLiteral("<no order 502>");
                 // The status goes from its stored value through the screen's own naming, while
                 // the date is read from the grid's cell.
                 return screen.StatusShown(screen.Value(row, QStringLiteral("status"))) + u'|'
                        + CellShown(*screen.Grid(), row, QStringLiteral("date_order"));
             },
             QStringLiteral("Отклонена|15.01.2024 10:00:00")},
            {"older ATM incassation orders: the order's date",
             [] {
                 TfmIncassOrderList screen(nullptr);
                 testsupport::Loaded(screen);
                 const QTreeWidgetItem* first = screen.lvList->topLevelItem(0);
                 // topLevelItem() gives null for an empty list; column 3 is the fourth, as columns
                 // count from zero.
                 return first ? first->text(3) : QString();
             },
             QStringLiteral("15.01.2024 09:30:00")},
            {"a user's commissions: percent and maximum",
             [] {
                 TfmAdmComissList list(QStringLiteral("710000000000022"));
                 if (!list.Refresh())
                     return QString();
                 return CellShown(*list.DBGridEh1, 0, QStringLiteral("sys_pay_persent")) + u'|'
                        + CellShown(*list.DBGridEh1, 0, QStringLiteral("sys_pay_maxlimit"));
             },
             Shown("0,60|10 000,00")},
            {"account picker",
             [] {
                 QComboBox combo;
                 QString err;
                 // On failure the error text becomes the case's result and so appears in the
                 // failure message.
                 if (!dmApi->LoadDB->LoadZenks(&combo, err, QString(), QStringLiteral("-1"), QString(), QString(),
                                               false, false))
                     return err;
                 // The whole entry is compared: the account number stays an ungrouped run of
                 // digits, and only the balance has a no-break blank.
                 return combo.itemText(0);
             },
             Shown("RUB 100200300 (1 500,00) Основной")},
        };
        for (const Case& c : cases) {
            // Messages shown during earlier cases are dropped, so they do not mix with those of
            // this one.
            demo.messages->shown.clear();
            const QString shown = c.shown();
            // The first mismatch ends the method, so later cases do not run. The four texts go
            // into one arg() call, which keeps a "%1" inside a shown text from being taken for a
            // placeholder.
            QVERIFY2(shown == c.expected, qPrintable(QStringLiteral("%1: \"%2\", expected \"%3\" (%4)")
                                                         .arg(QLatin1String(c.where), shown, c.expected,
                                                              demo.Errors().join(u';'))));
        }
    }
};

BREVANTO_QTEST(TestShownAmounts)

} // namespace tst_ShownAmounts

#include "tst_ShownAmounts.moc"

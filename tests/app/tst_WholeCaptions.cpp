// Captions and values read whole on the demo set: the columns a list fits (the older lists' fit, a painter that
// shows words for codes, shares of the window's width) are at least as wide as their caption and their longest text,
// and the fields sized by the dialog kit show a whole ID.
#include "accounts/invoices/AdmRates.h"
#include "cards/sale/MCardList.h"
#include "operations/management/PayReturns.h"
#include "platform/grid/Grid.h"
#include "settlement/paysystems/AdmPaySystem.h"
#include "settlement/paysystems/AdmPaySystemList.h"
#include "settlement/payouts/AdmWesternBankpoint.h"
#include "settlement/registry/RegExchange.h"
#include "shell/dialogs/SubdealerIdEdit.h"
#include "shell/lists/EditableStringGrid.h"
#include "tests/support/FormLoad.h"
#include "tests/support/SessionKit.h"
#include "tests/support/DemoSession.h"

#include <QHeaderView>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <functional>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_WholeCaptions {

namespace {

// Room a cell's text needs beside it: the item's margins on both sides.
constexpr int kTextMargins = 6;

// The columns of a table whose caption (the header's, or a string grid's row 0) or a shown text is wider than
// the column; `columns` empty checks every column from 1.
QStringList CutColumns(const QTableWidget& grid, QList<int> columns = {})
{
    // Column 0 is left out by default, so a caller that wants it checked has to name it.
    if (columns.isEmpty())
        for (int c = 1; c < grid.columnCount(); ++c)
            columns << c;
    QStringList cut;
    const QFontMetrics fm = grid.fontMetrics();
    for (int c : columns) {
        // A hidden column reports a width of 0 and would otherwise count as cut.
        if (grid.isColumnHidden(c))
            continue;
        const int width = grid.columnWidth(c);
        // A shown header asks for its own hint, margins included. With a hidden header this starts
        // from 0, and captions kept in row 0 are measured as ordinary items by the loop below.
        int needed = grid.horizontalHeader()->isVisible() ? grid.horizontalHeader()->sectionSizeHint(c) : 0;
        // Cells that were never given an item return null and take no room.
        for (int r = 0; r < grid.rowCount(); ++r)
            if (const QTableWidgetItem* item = grid.item(r, c))
                needed = qMax(needed, fm.horizontalAdvance(item->text()) + kTextMargins);
        // An exact fit passes: a text 80 px wide needs 86 with its margins, so a column of 86 is
        // whole and one of 85 is reported as "(85 < 86)".
        if (needed > width) {
            // Names the column by its header item, then by its row 0 item when the header has no
            // text, and by its number when neither exists.
            const QTableWidgetItem* caption = grid.horizontalHeaderItem(c) && !grid.horizontalHeaderItem(c)->text().isEmpty()
                                                  ? grid.horizontalHeaderItem(c)
                                                  : grid.item(0, c);
            cut << QStringLiteral("%1 (%2 < %3)").arg(caption ? caption->text() : QString::number(c)).arg(width).arg(needed);
        }
    }
    return cut;
}

} // namespace

class TestWholeCaptions : public QObject
{
    Q_OBJECT
private slots:
    // The cases share one session and run in order; the first that fails ends the slot, so the
    // ones after it are not reported in that run.
    void columnsAndFieldsReadWhole()
    {
        testsupport::DemoSession demo;
        QString why;
        QVERIFY2(demo.Ready(why), qPrintable(why));

        struct Case
        {
            const char* where;
            // Returns one line per text that does not fit, and an empty list when everything does.
            std::function<QStringList()> cut;
        };
        // Each case builds its window as a local and returns only strings, so the window is gone
        // before the result is checked and before the next case starts.
        const Case cases[] = {
            {"an older list fitted to its answer (payment systems' limits)",
             [] {
                 TfmAdmPaySystemList screen(nullptr);
                 testsupport::Loaded(screen);
                 screen.show();
                 return CutColumns(*screen.sgList);
             }},
            {"own cards, each column at least its share of the width",
             [] {
                 TfmMCardList d;
                 // The columns are shares of the window's width, so the outcome depends on this
                 // size; a fixed one keeps it repeatable.
                 d.resize(760, 360);
                 d.show();
                 (void)QTest::qWaitForWindowExposed(&d);
                 testsupport::ScreenShot(QStringLiteral("own-cards"));
                 return CutColumns(*d.sgList);
             }},
            {"rates: both internal rates, each named by what it holds",
             [] {
                 TfmAdmRates d;
                 d.Prepare();
                 // Shown for the picture alone; the columns are checked either way.
                 if (testsupport::ScreenShotsWanted()) {
                     d.show();
                     testsupport::ScreenShot(QStringLiteral("rates-captions"));
                 }
                 QStringList cut = CutColumns(*d.sgShow, {TfmAdmRates::ColInnerRate, TfmAdmRates::ColInnerRateP});
                 // Two columns can both be wide enough and still read the same, so equal captions
                 // are reported as a fault of their own.
                 if (d.sgShow->Cell(0, TfmAdmRates::ColInnerRate) == d.sgShow->Cell(0, TfmAdmRates::ColInnerRateP))
                     cut << QStringLiteral("two columns captioned \"%1\"").arg(d.sgShow->Cell(0, TfmAdmRates::ColInnerRate));
                 return cut;
             }},
            {"payment-order returns' captions before anything is loaded",
             [] {
                 TfmPayReturns d;
                 // Named one by one because the default would skip column 0.
                 QStringList cut = CutColumns(*d.lvReturns, {0, 1, 2, 3});
                 cut << CutColumns(*d.lvReturned, {0, 1, 2, 3});
                 return cut;
             }},
            {"money transfer points' captions before any point is loaded",
             [] {
                 TfmAdmWesternBankpoint screen(nullptr);
                 testsupport::Loaded(screen);
                 return CutColumns(*screen.grPoints, {1, 2, 3});
             }},
            {"the registry journal's direction, drawn in words",
             [] {
                 TfmRegExchange journal(nullptr);
                 testsupport::Loaded(journal);
                 const TGrid& grid = *journal.Grid();
                 // Found by its field, so moving the column in the grid does not break the case.
                 const int column = TMemTableModel::ColumnOfField(grid.Table()->FindField(QStringLiteral("inout")));
                 const QFontMetrics fm = grid.View()->fontMetrics();
                 // The cell shows words painted for a code, so the words are measured, not the
                 // stored "in". The grid's view is not a table widget, so CutColumns cannot be
                 // used and the same margin is added by hand.
                 const int needed = fm.horizontalAdvance(TfmRegExchange::DirectionText(QStringLiteral("in"))) + kTextMargins;
                 const int width = grid.View()->columnWidth(column);
                 return width >= needed ? QStringList() : QStringList{QStringLiteral("Тип (%1 < %2)").arg(width).arg(needed)};
             }},
            {"the payment system editor's ID",
             [] {
                 TfmAdmPaySystem d;
                 d.SetSystemNum(QStringLiteral("1"));
                 d.show();
                 (void)QTest::qWaitForWindowExposed(&d);
                 const QString id = d.edId->text();
                 const int needed = d.edId->fontMetrics().horizontalAdvance(id);
                 // The cursor moves the text's whole width from its start to its end only when nothing scrolls.
                 const auto cursorX = [&d] { return d.edId->inputMethodQuery(Qt::ImCursorRectangle).toRect().x(); };
                 d.edId->home(false);
                 const int start = cursorX();
                 d.edId->end(false);
                 // If the ID takes 90 px and the field has room for 70, going to the end scrolls
                 // the text and the cursor travels only about 70, so the check below fails; with
                 // enough room it travels the full 90.
                 const int shown = cursorX() - start;
                 // The length is checked too, since a shorter ID could fit a field too narrow for
                 // a full one. One pixel is allowed for rounding.
                 return id.size() == TSubdealerIdEdit::IdLength && shown >= needed - 1
                            ? QStringList()
                            : QStringList{QStringLiteral("ID \"%1\" (%2 of %3 shown)").arg(id).arg(shown).arg(needed)};
             }},
        };
        for (const Case& c : cases) {
            // Drops what earlier cases left, so that their messages are not charged to this one.
            demo.messages->shown.clear();
            const QStringList cut = c.cut();
            QVERIFY2(cut.isEmpty(), qPrintable(QLatin1String(c.where) + QStringLiteral(": ") + cut.join(QStringLiteral("; "))));
            // Checked after the widths, so a case whose texts all fit still fails if its window
            // reported an error on the way.
            QVERIFY2(demo.Errors().isEmpty(), qPrintable(QLatin1String(c.where) + QStringLiteral(": ") + demo.Errors().join(u';')));
        }
    }
};

BREVANTO_QTEST(TestWholeCaptions)

} // namespace tst_WholeCaptions

#include "tst_WholeCaptions.moc"

// Every tab screen of the main window on the demo set, its list shown: no cell of any of its grids shows a date in
// the server's form ("2024-06-15 10:30:00"); each shows it by the program's rule ("15.06.2024 10:30:00").
#include "platform/MemTableModel.h"
#include "shell/mainwindow/MainForm.h"
#include "tests/support/DemoMainWindow.h"
#include "tests/support/EveryGridCell.h"
#include "tests/support/ModalCloser.h"

#include <QMap>
#include <QRegularExpression>
#include <QTest>

#include "tests/testmain/QtTestRegistry.h"

namespace tst_ShownDates {

namespace {

bool RawWireDate(const QString& text)
{
    // Anchored at both ends, so the cell must be nothing but a date; the time and its seconds are
    // optional. "2024-06-15" and "2024-06-15 10:30" match, "15.06.2024" and a date inside a
    // sentence do not.
    static const QRegularExpression wire(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d( \\d\\d:\\d\\d(:\\d\\d)?)?$"));
    return wire.match(text).hasMatch();
}


// The dialog grids that keep the server's form, each with its reason.
const QMap<QString, const char*> kServerFormGrids = {
    {QStringLiteral("TfmAdmRates / sgShow"),
     "the cells from the rate on, the rate's date among them, are edited in place under the rates' key rules "
     "(digits and one \".\"): they show the text a user types and the server sent"},
};

} // namespace

// Two walks with the same check, one over the screens' grids and one over the grids of dialogs;
// only the second has exceptions.
class TestShownDates : public QObject
{
    Q_OBJECT
private slots:
    void noScreenShowsTheServersDateForm()
    {
        // Declared before the window, so it is destroyed after it.
        testsupport::DemoSession demo;
        TfmMain window;
        QString why;
        QVERIFY2(testsupport::ShowDemoMainWindow(demo, window, QRect(0, 0, 1000, 700), why), qPrintable(why));

        testsupport::ModalCloser closer;
        QStringList faults;
        // The visitor only collects faults, so one run reports them all; the verdict comes after
        // the walk.
        const QStringList walked = testsupport::VisitEveryGridCell(window, [&](const testsupport::TShownCell& cell) {
            if (!RawWireDate(cell.Text))
                return false;
            faults << QStringLiteral("%1: \"%2\": \"%3\"").arg(cell.Where, cell.Title, cell.Text);
            // True tells the walk that this column is done with, so further cells of it add no
            // more faults.
            return true;
        });
        qInfo("screens walked: %s", qPrintable(walked.join(QStringLiteral(", "))));
        for (const QString& fault : faults)
            qWarning("%s", qPrintable(fault));
        QVERIFY2(faults.isEmpty(), qPrintable(QString::number(faults.size()) + QStringLiteral(" raw dates (above)")));
        // Without this a walk that reached nothing would pass with no faults; at least 21 screens
        // are needed.
        QVERIFY(walked.size() > 20);
    }

    void noDialogShowsTheServersDateForm()
    {
        testsupport::DemoSession demo;
        TfmMain window;
        QString why;
        QVERIFY2(testsupport::ShowDemoMainWindow(demo, window, QRect(0, 0, 1000, 700), why), qPrintable(why));

        testsupport::ModalCloser closer;
        closer.StillTicks = 5;
        QStringList faults;
        const QStringList walked =
            testsupport::VisitEveryDialogGridCell(window, closer, [&](const testsupport::TShownCell& cell) {
                // Comes before the date check, so an excepted grid never adds a fault. The key
                // must equal the cell's place exactly, so a renamed grid loses its exception.
                if (kServerFormGrids.contains(cell.Where))
                    return true;
                if (!RawWireDate(cell.Text))
                    return false;
                faults << QStringLiteral("%1: \"%2\": \"%3\"").arg(cell.Where, cell.Title, cell.Text);
                return true;
            });
        qInfo("dialogs with grids: %s", qPrintable(walked.join(QStringLiteral(", "))));
        for (const QString& fault : faults)
            qWarning("%s", qPrintable(fault));
        QVERIFY2(faults.isEmpty(), qPrintable(QString::number(faults.size()) + QStringLiteral(" raw dates (above)")));
        // Guards against an empty walk as above, here with at least 11 dialogs.
        QVERIFY(walked.size() > 10);
    }
};

BREVANTO_QTEST(TestShownDates)

} // namespace tst_ShownDates

#include "tst_ShownDates.moc"

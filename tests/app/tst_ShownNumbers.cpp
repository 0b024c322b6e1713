// Every tab screen of the main window on the demo set, its list shown: no cell of any of its grids shows a number in
// the server's form ("12.00", "-9.5"); each shows it by the program's rule ("12,00"). Codes, IDs, account and card
// numbers are digit runs without a point and are not numbers of this kind.
#include "shell/mainwindow/MainForm.h"
#include "tests/support/DemoMainWindow.h"
#include "tests/support/EveryGridCell.h"
#include "tests/support/ModalCloser.h"

#include <QMap>
#include <QRegularExpression>
#include <QTest>

#include "tests/testmain/QtTestRegistry.h"

namespace tst_ShownNumbers {

namespace {

bool WireNumber(const QString& text)
{
    static const QRegularExpression wire(QStringLiteral("^-?\\d+\\.\\d+$"));
    return wire.match(text).hasMatch();
}

// The dialog grids that keep the server's form, each with its reason.
const QMap<QString, const char*> kServerFormGrids = {
    {QStringLiteral("TfmAdmRates / sgShow"),
     "the rates are edited in place, typed with \".\" (a \",\" goes in as \".\") and sent as the cells hold them: "
     "they show the form a user types"},
};

} // namespace

class TestShownNumbers : public QObject
{
    Q_OBJECT
private slots:
    void noScreenShowsTheServersNumberForm()
    {
        testsupport::DemoSession demo;
        TfmMain window;
        QString why;
        QVERIFY2(testsupport::ShowDemoMainWindow(demo, window, QRect(0, 0, 1000, 700), why), qPrintable(why));

        testsupport::ModalCloser closer;
        QStringList faults;
        const QStringList walked = testsupport::VisitEveryGridCell(window, [&](const testsupport::TShownCell& cell) {
            if (!WireNumber(cell.Text))
                return false;
            faults << QStringLiteral("%1: \"%2\": \"%3\"").arg(cell.Where, cell.Title, cell.Text);
            return true;
        });
        for (const QString& fault : faults)
            qWarning("%s", qPrintable(fault));
        QVERIFY2(faults.isEmpty(),
                 qPrintable(QString::number(faults.size()) + QStringLiteral(" numbers in the server's form (above)")));
        QVERIFY(walked.size() > 20);
    }

    void noDialogShowsTheServersNumberForm()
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
                if (kServerFormGrids.contains(cell.Where))
                    return true;
                if (!WireNumber(cell.Text))
                    return false;
                faults << QStringLiteral("%1: \"%2\": \"%3\"").arg(cell.Where, cell.Title, cell.Text);
                return true;
            });
        qInfo("dialogs with grids: %s", qPrintable(walked.join(QStringLiteral(", "))));
        for (const QString& fault : faults)
            qWarning("%s", qPrintable(fault));
        QVERIFY2(faults.isEmpty(),
                 qPrintable(QString::number(faults.size()) + QStringLiteral(" numbers in the server's form (above)")));
        QVERIFY(walked.size() > 10);
    }
};

BREVANTO_QTEST(TestShownNumbers)

} // namespace tst_ShownNumbers

#include "tst_ShownNumbers.moc"

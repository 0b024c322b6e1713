// Every tab screen of the main window on the demo set, its list shown, and every dialog its commands open, as it
// stands: no cell of any of their grids shows a date or a number in the server's form ("2024-06-15 10:30:00",
// "12.00"); each shows it by the program's rule ("15.06.2024 10:30:00", "12,00"). Codes, IDs, account and card
// numbers are digit runs without a point and are not numbers of this kind.
#include "shell/mainwindow/MainForm.h"
#include "tests/support/DemoMainWindow.h"
#include "tests/support/EveryGridCell.h"
#include "tests/support/ModalCloser.h"

#include <QRegularExpression>
#include <QTest>

#include "tests/testmain/QtTestRegistry.h"

namespace tst_ShownValues {

namespace {

struct TServerForm
{
    const char* what;
    QRegularExpression pattern;
};

const TServerForm kServerForms[] = {
    {"a date", QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d( \\d\\d:\\d\\d(:\\d\\d)?)?$"))},
    {"a number", QRegularExpression(QStringLiteral("^-?\\d+\\.\\d+$"))},
};

// Notes a cell in the server's form as a fault; true once its column is done with.
bool Check(const testsupport::TShownCell& cell, QStringList& faults)
{
    for (const TServerForm& form : kServerForms)
        if (form.pattern.match(cell.Text).hasMatch()) {
            faults << QStringLiteral("%1: \"%2\": %3 in the server's form \"%4\"")
                          .arg(cell.Where, cell.Title, QLatin1String(form.what), cell.Text);
            return true;
        }
    return false;
}

} // namespace

class TestShownValues : public QObject
{
    Q_OBJECT
private slots:
    void noScreenShowsTheServersForm()
    {
        testsupport::DemoSession demo;
        TfmMain window;
        QString why;
        QVERIFY2(testsupport::ShowDemoMainWindow(demo, window, QRect(0, 0, 1000, 700), why), qPrintable(why));

        testsupport::ModalCloser closer;
        QStringList faults;
        const QStringList walked = testsupport::VisitEveryGridCell(
            window, [&](const testsupport::TShownCell& cell) { return Check(cell, faults); });
        qInfo("screens walked: %s", qPrintable(walked.join(QStringLiteral(", "))));
        for (const QString& fault : faults)
            qWarning("%s", qPrintable(fault));
        QVERIFY2(faults.isEmpty(), qPrintable(QString::number(faults.size()) + QStringLiteral(" cells (above)")));
        QVERIFY(walked.size() > 20);
    }

    void noDialogShowsTheServersForm()
    {
        testsupport::DemoSession demo;
        TfmMain window;
        QString why;
        QVERIFY2(testsupport::ShowDemoMainWindow(demo, window, QRect(0, 0, 1000, 700), why), qPrintable(why));

        testsupport::ModalCloser closer;
        closer.StillTicks = 5;
        QStringList faults;
        const QStringList walked = testsupport::VisitEveryDialogGridCell(
            window, closer, [&](const testsupport::TShownCell& cell) { return Check(cell, faults); });
        qInfo("dialogs with grids: %s", qPrintable(walked.join(QStringLiteral(", "))));
        for (const QString& fault : faults)
            qWarning("%s", qPrintable(fault));
        QVERIFY2(faults.isEmpty(), qPrintable(QString::number(faults.size()) + QStringLiteral(" cells (above)")));
        QVERIFY(walked.size() > 10);
    }
};

BREVANTO_QTEST(TestShownValues)

} // namespace tst_ShownValues

#include "tst_ShownValues.moc"

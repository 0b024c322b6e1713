// Every tab screen of the main window on the demo set, its list shown, and every dialog its commands open, as it
// stands: no cell of any of their grids shows a date or a number in the server's form ("2024-06-15 10:30:00",
// "12.00"); each shows it by the program's rule ("15.06.2024 10:30:00", "12,00"). Codes, IDs, account and card
// numbers are digit runs without a point and are not numbers of this kind. A column known to hold codes whose
// names the program knows (a status, a flag, a program) shows the names, never the codes.
#include "shell/mainwindow/MainForm.h"
#include "tests/support/DemoMainWindow.h"
#include "tests/support/EveryGridCell.h"
#include "tests/support/EveryWindow.h"
#include "tests/support/ModalCloser.h"

#include <QMap>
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

// The columns that hold codes with known names, by their captions, each with the form a code takes there: a cell
// of that form shows the code in place of its name. A new list with such a column fails until it names its codes.
const QRegularExpression kNumberCode(QStringLiteral("^-?\\d+$"));
const QRegularExpression kFlagCode(QStringLiteral("^[01]$"));
const QRegularExpression kKeyCode(QStringLiteral("^[a-z][a-z_]*$"));
const QMap<QString, QRegularExpression> kCodeColumns = {
    {QStringLiteral("Статус"), kNumberCode},
    {QStringLiteral("Статус валидации"), kNumberCode},
    {QStringLiteral("Программа"), kNumberCode},
    {QStringLiteral("Группа"), kNumberCode},
    {QStringLiteral("Уровень доверия"), kNumberCode},
    {QStringLiteral("Задержка"), kNumberCode},
    {QStringLiteral("Вне очереди"), kFlagCode},
    {QStringLiteral("Активен"), kFlagCode},
    {QStringLiteral("Активность"), kFlagCode},
    {QStringLiteral("Акцепт"), kFlagCode},
    {QStringLiteral("Экспорт"), kFlagCode},
    {QStringLiteral("Автопроверка"), kFlagCode},
    {QStringLiteral("Изменяемый"), kFlagCode},
    {QStringLiteral("Включая комиссию"), kFlagCode},
    {QStringLiteral("Стратегия"), kKeyCode},
    {QStringLiteral("Период"), kKeyCode},
    {QStringLiteral("Кто начислил"), kKeyCode},
    {QStringLiteral("Автоопределение шлюза"), kKeyCode},
};

// The code columns that show something else than text for their codes, each with its reason.
const QMap<QString, const char*> kCodeColumnsDrawn = {
    {QStringLiteral("TfmRegExchange / DBGrid/view | Статус"), "the journal draws the status's icon in the cell"},
    {QStringLiteral("TfmTransactParams / pcMain/qt_tabwidget_stackedwidget/tsFields/DBGridFields/view | Группа"),
     "the form editor draws its fields' cells itself: a group's caption, empty for a code it does not know, in the "
     "language the editor shows"},
};

// Notes a code shown in place of its name as a fault; true when the cell is such a code.
bool CheckCode(const testsupport::TShownCell& cell, QStringList& faults)
{
    const auto column = kCodeColumns.constFind(cell.Title);
    if (column == kCodeColumns.cend() || kCodeColumnsDrawn.contains(cell.Where + QStringLiteral(" | ") + cell.Title)
        || !column->match(cell.Text).hasMatch())
        return false;
    faults << QStringLiteral("%1: \"%2\": the code \"%3\" in place of its name").arg(cell.Where, cell.Title, cell.Text);
    return true;
}

// Notes a cell in the server's form or a code in place of its name as a fault; true once its column is done with.
bool Check(const testsupport::TShownCell& cell, QStringList& faults)
{
    if (CheckCode(cell, faults))
        return true;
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
    // The check itself: a code in a code column is a fault, its name or an empty cell is not, nor a code in a column
    // of another caption.
    void aCodeInACodeColumnIsAFault_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fault");
        QTest::newRow("status code") << "Статус" << "-2" << true;
        QTest::newRow("status name") << "Статус" << "Отказ" << false;
        QTest::newRow("flag code") << "Вне очереди" << "1" << true;
        QTest::newRow("flag word") << "Вне очереди" << "Да" << false;
        QTest::newRow("key code") << "Кто начислил" << "script" << true;
        QTest::newRow("empty") << "Программа" << "" << false;
        QTest::newRow("other column") << "Номер" << "7" << false;
    }
    void aCodeInACodeColumnIsAFault()
    {
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(bool, fault);
        QStringList faults;
        CheckCode({nullptr, 1, QStringLiteral("TfmSome / DBGrid/view"), title, text}, faults);
        QCOMPARE(faults.size(), fault ? 1 : 0);
    }

    void noScreenShowsTheServersForm()
    {
        testsupport::DemoSession demo;
        TfmMain window;
        QString why;
        QVERIFY2(testsupport::ShowDemoMainWindow(demo, window, QRect(0, 0, 1000, 700), why), qPrintable(why));
        // The dictionaries the login fetches, that name the codes of many lists.
        QVERIFY2(demo.LoadSessionDictionaries(why), qPrintable(why));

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

    // Deeper too: every window a user reaches two levels down, its lists as they stand, names the codes it knows.
    void noWindowAtAnyDepthShowsACode()
    {
        testsupport::DemoSession demo;
        TfmMain window;
        QString why;
        QVERIFY2(testsupport::ShowDemoMainWindow(demo, window, QRect(0, 0, 1000, 700), why), qPrintable(why));
        QStringList faults;
        const testsupport::TWindowWalk walk = testsupport::WalkEveryWindow(window, 2, [&](QWidget& w, const QString&) {
            testsupport::everygridcell::VisitScreen(w, [&](const testsupport::TShownCell& cell) {
                return CheckCode(cell, faults);
            });
        });
        QVERIFY2(walk.Enough(why), qPrintable(why));
        faults.removeDuplicates();
        for (const QString& fault : faults)
            qWarning("%s", qPrintable(fault));
        QVERIFY2(faults.isEmpty(), qPrintable(QString::number(faults.size()) + QStringLiteral(" cells (above)")));
    }

    void noDialogShowsTheServersForm()
    {
        testsupport::DemoSession demo;
        TfmMain window;
        QString why;
        QVERIFY2(testsupport::ShowDemoMainWindow(demo, window, QRect(0, 0, 1000, 700), why), qPrintable(why));
        // The dictionaries the login fetches, that name the codes of many lists.
        QVERIFY2(demo.LoadSessionDictionaries(why), qPrintable(why));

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

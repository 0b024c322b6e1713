// Every pop-up item of the financial statistics against the demo data set, as the demo's user meets them:
// each request goes to the stand-in, each dialog is opened, its first fetches run, and it is closed; no item
// may end in a technical box (a table or column the answer lacks).

#include "core/PrintDataSources.h"
#include "core/WaitWindow.h"
#include "operations/finstat/FinStOnline.h"
#include "operations/finstat/ProgramListThread.h"
#include "platform/MemTable.h"
#include "platform/report/Report.h"
#include "tests/support/ModalCloser.h"
#include "tests/support/DemoSession.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {

using testsupport::ModalCloser;

bool Technical(const QString& text)
{
    static const QStringList marks{QStringLiteral("not exist"), QStringLiteral("Не найдена таблица"),
                                   QStringLiteral("Нет таблицы"), QStringLiteral("fixture not found"),
                                   QStringLiteral("Не найден"), QStringLiteral("File not found"),
                                   QStringLiteral("выключен столбец")};
    for (const QString& m : marks)
        if (text.contains(m, Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

class TestFinStDemo : public QObject
{
    Q_OBJECT
private slots:
    void everyPopupItemAgainstTheDemoSet()
    {
        testsupport::DemoSession demo;
        QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
        QString reason;
        QVERIFY2(demo.LogIn(reason), qPrintable(reason));
        auto& f = demo.f;
        auto& messages = demo.messages;
        f.api->Print->ShowReport = [](TReport&, QString&) { return true; };
        QVERIFY2(demo.LoadSessionDictionaries(reason), qPrintable(reason));
        ModalCloser closer;
        {
            TfmFinStOnline screen(nullptr);
            screen.show();
            QVERIFY(screen.Refresh());
            QStringList problems;
            for (const QString& done : {QStringLiteral("2"), QStringLiteral("0")}) {
                const int row = screen.FindRow(QStringLiteral("done"), done);
                QVERIFY(row >= 0);
                for (QAction* a : screen.pmGrid->actions()) {
                    if (a->isSeparator() || a->objectName() == QLatin1String("miRefresh"))
                        continue;
                    screen.DataSet()->SetRecNo(row);
                    screen.UpdateActions(true);
                    if (!a->isVisible() || !a->isEnabled())
                        continue;
                    messages->shown.clear();
                    messages->inputs.enqueue(QStringLiteral("100"));
                    f.server->clearRequests();
                    a->trigger();
                    messages->inputs.clear();
                    for (const auto& box : messages->shown)
                        if (box.kind == ui::MessageKind::Error || Technical(box.text))
                            problems << a->text() + QStringLiteral(": ") + box.text;
                    if (screen.DataSet()->RecordCount() == 0)
                        problems << a->text() + QStringLiteral(": the list is empty");
                }
            }
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
            // The mass run over a refused and a successful row.
            screen.DataSet()->SetAllMarked(false);
            screen.DataSet()->SetMarked(screen.FindRow(QStringLiteral("done"), QStringLiteral("2")), true);
            screen.DataSet()->SetMarked(screen.FindRow(QStringLiteral("done"), QStringLiteral("1")), true);
            f.server->clearRequests();
            QVERIFY(screen.MassRepayRun());
            int sent = 0;
            for (const auto& r : f.server->requests())
                sent += r.cmd() == QLatin1String("repay_momental_quick");
            QCOMPARE(sent, 1);
        }
        qInfo("dialogs met: %s", qPrintable(closer.Met.join(u',')));
        QVERIFY(QTest::qWaitFor([] { return TThreadFinOperation::Running() == 0; }, 10000));
    }
};

QTEST_MAIN(TestFinStDemo)
#include "tst_FinStDemo.moc"

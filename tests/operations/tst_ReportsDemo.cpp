// The workbook reports reached from the main window over the demo data set: the agent report's tab fills
// the shipped template, the free report shows the demo workbook and the e-money report fills form 259,
// without an error box.

#include "operations/OperationsOpeners.h"
#include "operations/reports/ReportElectronMoney.h"
#include "operations/reports/ReportFree.h"
#include "operations/reports/StRepDealer.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/DateField.h"
#include "tests/operations/ActionTestKit.h"
#include "tests/operations/ReportKit.h"
#include "tests/support/DemoSession.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_ReportsDemo {

class TestReportsDemo : public QObject
{
    Q_OBJECT
private slots:
    void fromTheMainWindow();
};

// The order of the set-up matters: login and dictionaries come first, the templates are in place
// before a report looks for them, and the openers are registered before the first menu entry is
// triggered.
void TestReportsDemo::fromTheMainWindow()
{
    testsupport::DemoSession demo;
    QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
    QString reason;
    QVERIFY2(demo.LogIn(reason), qPrintable(reason));
    QVERIFY2(demo.LoadSessionDictionaries(reason), qPrintable(reason));
    // The templates where a first run and scripts/run leave them.
    QDir().mkpath(demo.f.api->PathSettings + QStringLiteral("report"));
    QFile::copy(reportkit::SourcePath(QStringLiteral("resources/Template/report/DealerReport_ru.xls")),
                TfmStRepDealer::TemplatePath());
    // QFile::copy does not overwrite an existing file and returns false, so an earlier copy of the
    // template has to be removed or it would stay in use.
    QFile::remove(TFmReportElectronMoney::TemplatePath());
    QFile::copy(reportkit::SourcePath(QStringLiteral("resources/Template/Reports/ReportElectronicMoney.xls")),
                TFmReportElectronMoney::TemplatePath());

    auto w = std::make_unique<TfmMain>();
    w->resize(1300, 800);
    w->show();
    demo.SignIn(*w);
    RegisterOperationsOpeners();

    QVERIFY(w->Trigger(QStringLiteral("pmStat/Отчеты агентов")));
    auto* dealer = qobject_cast<TfmStRepDealer*>(w->Screen(QStringLiteral("TfmStRepDealer")));
    QVERIFY(dealer);
    QVERIFY(dealer->tvSubdealers->topLevelItemCount() == 1);
    QVERIFY(dealer->cbZenk->count() > 0);
    dealer->btnShow->click();
    QVERIFY(dealer->ShowMain);
    // Indexes count from zero, so this is B12, inside the filled part, while the next check reads
    // B1 in the heading. Together they show that the data went in and the template's top was
    // filled as well.
    QCOMPARE(dealer->Book().Sheet(0).Text(11, 1), QStringLiteral("Мобильная связь"));
    QCOMPARE(dealer->Book().Sheet(0).Text(0, 1), QStringLiteral("Платежная система «Бреванто»"));
    actiontest::Shot(*w, QStringLiteral("agent-report-demo.png"));

    // The two dialogs, each with what it opens, worked through their controls.
    QTemporaryDir dir;
    QFile form(dir.filePath(QStringLiteral("form.xml")));
    QVERIFY(form.open(QIODevice::WriteOnly));
    form.write("<report/>");
    // Closing flushes the text to disk. The dialog gets only the file's name and reads it by
    // itself, so unwritten data would be missing from the request.
    form.close();
    int freeViews = 0, emoneyViews = 0;
    // One runner serves all the dialogs and is entered again from within: clicking btnMakeReport
    // in the first branch opens the viewer, which comes back here through the second branch before
    // the first has returned. The type of the dialog decides what is done with it.
    SetModalRunner([&](QDialog& d) {
        if (auto* params = qobject_cast<TfmFormReportFree*>(&d)) {
            params->edtFile->setText(form.fileName());
            params->cbCurr->setCurrentIndex(0);
            params->btnMakeReport->click();
        } else if (auto* viewer = qobject_cast<TReportFree*>(&d)) {
            // Adding the number of sheets instead of 1 makes the final count check two things at
            // once: one viewer was opened, and its workbook has one sheet.
            freeViews += viewer->Book().SheetCount();
        } else if (auto* period = qobject_cast<TFmFormInfoDateBeginEnd*>(&d)) {
            period->dtBegin->setDate(QDate(2024, 1, 1));
            period->dtEnd->setDate(QDate(2024, 1, 31));
            period->btnSelect->click();
        } else if (auto* report = qobject_cast<TFmReportElectronMoney*>(&d)) {
            // Row 31 is the first below the label row of form 259, which the template ships empty.
            // Text in it means the report was really filled and not just shown.
            emoneyViews += report->Book().Sheet(0).Text(31, 0).isEmpty() ? 0 : 1;
        }
        return int(QDialog::Rejected);
    });
    QVERIFY(w->Trigger(QStringLiteral("pmStat/Свободный отчет")));
    QVERIFY(w->Trigger(QStringLiteral("pmStat/Отчетность по ЭДС (ф259)")));
    // The runner holds references to locals of this function, so it is cleared before they go. The
    // kept dialog is released while the demo session still exists.
    SetModalRunner({});
    TfmFormReportFree::ReleaseInstance();
    QCOMPARE(freeViews, 1);
    QCOMPARE(emoneyViews, 1);

    // The errors are gathered over the whole run and checked once at the end, with their texts in
    // the failure message.
    const QStringList errors = demo.Errors();
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    w.reset();
}

BREVANTO_QTEST(TestReportsDemo)

} // namespace tst_ReportsDemo

#include "tst_ReportsDemo.moc"

// The workbook reports reached from the main window over the demo data set: the agent report's tab fills
// the shipped template, the free report shows the demo workbook and the e-money report fills form 259,
// without an error box.

#include "core/ConfigKRV.h"
#include "core/LocalData.h"
#include "core/UserKey.h"
#include "core/dmApi.h"
#include "operations/OperationsOpeners.h"
#include "operations/reports/ReportElectronMoney.h"
#include "operations/reports/ReportFree.h"
#include "operations/reports/StRepDealer.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/Authorization.h"
#include "shell/MainForm.h"
#include "shell/ModalRunner.h"
#include "shell/Openers.h"
#include "tests/operations/ActionTestKit.h"
#include "tests/operations/ReportKit.h"
#include "tests/standin/Demo.h"
#include "tests/support/ServiceFixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

class TestReportsDemo : public QObject
{
    Q_OBJECT
private slots:
    void fromTheMainWindow();
};

void TestReportsDemo::fromTheMainWindow()
{
    standin::DemoUser user;
    testsupport::ServiceFixture f;
    QVERIFY(standin::installDemo(*f.server, user));
    QString reason;
    QVERIFY2(f.LogInWithKeyFile(reason), qPrintable(reason));
    auto messages = std::make_shared<ui::RecordingMessageService>();
    ui::setMessageService(messages);
    IResultCMDPtr params, keywords;
    QVERIFY(TLocalData::GetListSemtraCmdParams(params) && TLocalData::GetListKeywords(keywords));
    // The templates where a first run and scripts/run leave them.
    QDir().mkpath(f.api->PathSettings + QStringLiteral("report"));
    QFile::copy(reportkit::SourcePath(QStringLiteral("resources/Template/report/DealerReport_ru.xls")),
                TfmStRepDealer::TemplatePath());
    QFile::remove(TFmReportElectronMoney::TemplatePath());
    QFile::copy(reportkit::SourcePath(QStringLiteral("resources/Template/Reports/ReportElectronicMoney.xls")),
                TFmReportElectronMoney::TemplatePath());

    Openers().Clear();
    auto w = std::make_unique<TfmMain>();
    w->Authorize = [&](QString& server) {
        f.api->UserKey->SetAccessComands(ParseAccessCommands(user.accessCommands));
        f.api->ConfigKRV->Authorization->SetIsAuth(true);
        server = QStringLiteral("Демо-сервер");
        return true;
    };
    w->resize(1300, 800);
    w->show();
    w->mMnInputClick();
    RegisterOperationsOpeners();

    QVERIFY(w->Trigger(QStringLiteral("pmStat/Отчеты агентов")));
    auto* dealer = qobject_cast<TfmStRepDealer*>(w->Screen(QStringLiteral("TfmStRepDealer")));
    QVERIFY(dealer);
    QVERIFY(dealer->tvSubdealers->topLevelItemCount() == 1);
    QVERIFY(dealer->cbZenk->count() > 0);
    dealer->btnShow->click();
    QVERIFY(dealer->ShowMain);
    QCOMPARE(dealer->Book().Sheet(0).Text(11, 1), QStringLiteral("Мобильная связь"));
    QCOMPARE(dealer->Book().Sheet(0).Text(0, 1), QStringLiteral("Платежная система «Бреванто»"));
    actiontest::Shot(*w, QStringLiteral("agent-report-demo.png"));

    // The two dialogs, each with what it opens, worked through their controls.
    QTemporaryDir dir;
    QFile form(dir.filePath(QStringLiteral("form.xml")));
    QVERIFY(form.open(QIODevice::WriteOnly));
    form.write("<report/>");
    form.close();
    int freeViews = 0, emoneyViews = 0;
    SetModalRunner([&](QDialog& d) {
        if (auto* params = qobject_cast<TfmFormReportFree*>(&d)) {
            params->edtFile->setText(form.fileName());
            params->cbCurr->setCurrentIndex(0);
            params->btnMakeReport->click();
        } else if (auto* viewer = qobject_cast<TReportFree*>(&d)) {
            freeViews += viewer->Book().SheetCount();
        } else if (auto* period = qobject_cast<TFmFormInfoDateBeginEnd*>(&d)) {
            period->dtBegin->setDate(QDate(2024, 1, 1));
            period->dtEnd->setDate(QDate(2024, 1, 31));
            period->btnSelect->click();
        } else if (auto* report = qobject_cast<TFmReportElectronMoney*>(&d)) {
            emoneyViews += report->Book().Sheet(0).Text(31, 0).isEmpty() ? 0 : 1;
        }
        return int(QDialog::Rejected);
    });
    QVERIFY(w->Trigger(QStringLiteral("pmStat/Свободный отчет")));
    QVERIFY(w->Trigger(QStringLiteral("pmStat/Отчетность по ЭДС (ф259)")));
    SetModalRunner({});
    TfmFormReportFree::ReleaseInstance();
    QCOMPARE(freeViews, 1);
    QCOMPARE(emoneyViews, 1);

    QStringList errors;
    for (const auto& box : messages->shown)
        if (box.kind == ui::MessageKind::Error)
            errors << box.text;
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    w.reset();
    ui::setMessageService(ui::qtMessageService());
}

QTEST_MAIN(TestReportsDemo)
#include "tst_ReportsDemo.moc"

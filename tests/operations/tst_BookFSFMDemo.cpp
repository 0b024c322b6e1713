// The financial-monitoring book reached from the main window against the demo data set shows rows; refused
// payments and the municipal registry open over the demo's answers and list without an error box.

#include "core/ConfigKRV.h"
#include "core/LocalData.h"
#include "core/UserKey.h"
#include "core/dmApi.h"
#include "operations/OperationsOpeners.h"
#include "operations/reports/BookFSFM.h"
#include "operations/reports/StMunicipal.h"
#include "operations/reports/StNoPay.h"
#include "platform/MemTable.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/Authorization.h"
#include "shell/MainForm.h"
#include "shell/Openers.h"
#include "tests/operations/ActionTestKit.h"
#include "tests/standin/Demo.h"
#include "tests/support/ServiceFixture.h"

#include <QComboBox>
#include <QTableWidget>
#include <QtTest>

class TestBookFSFMDemo : public QObject
{
    Q_OBJECT
private slots:
    void fromTheMainWindow();
};

void TestBookFSFMDemo::fromTheMainWindow()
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

    QVERIFY(w->Trigger(QStringLiteral("pmManagement/Обязательный контроль ФСФМ")));
    auto* book = qobject_cast<TfmBookFSFM*>(w->Screen(QStringLiteral("TfmBookFSFM")));
    QVERIFY(book);
    QVERIFY(book->Refresh());
    QVERIFY(book->DataSet()->RecordCount() > 0);
    actiontest::Shot(*w, QStringLiteral("fsfm-book-demo.png"));

    {
        TfmStNoPay nopay(nullptr);
        nopay.show();
        QVERIFY(nopay.cbPoint->count() > 1);
        nopay.btnShowClick();
        QVERIFY(nopay.sgList->rowCount() > 1);
        TfmStMunicipal municipal(nullptr);
        municipal.show();
        QVERIFY(municipal.cbPayform->count() > 1);
        municipal.cbPayform->setCurrentIndex(1);
        municipal.btnShowClick();
        QVERIFY(municipal.sgList->rowCount() > 1);
    }
    QStringList errors;
    for (const auto& box : messages->shown)
        if (box.kind == ui::MessageKind::Error)
            errors << box.text;
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    w.reset();
    ui::setMessageService(ui::qtMessageService());
}

QTEST_MAIN(TestBookFSFMDemo)
#include "tst_BookFSFMDemo.moc"

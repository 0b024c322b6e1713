// The free transactions, the cancellation and the returns reached from the main window against the demo data
// set: the list comes with rows, a cloned operation opens with its postings, and the two dialogs of the
// payments menu open over the demo's answers without a technical box.

#include "core/ConfigKRV.h"
#include "core/LocalData.h"
#include "core/UserKey.h"
#include "core/dmApi.h"
#include "operations/OperationsOpeners.h"
#include "operations/management/CancelTransact.h"
#include "operations/management/FreeTransact.h"
#include "operations/management/FreeTransactList.h"
#include "operations/management/PayReturns.h"
#include "platform/MemTable.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/Authorization.h"
#include "shell/MainForm.h"
#include "shell/Openers.h"
#include "tests/operations/ActionTestKit.h"
#include "tests/shell/WhenModal.h"
#include "tests/standin/Demo.h"
#include "tests/support/ServiceFixture.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

class TestFreeTransactDemo : public QObject
{
    Q_OBJECT
private slots:
    void fromTheMainWindow();
};

void TestFreeTransactDemo::fromTheMainWindow()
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

    QVERIFY(w->Trigger(QStringLiteral("pmManagement/Свободные транзакции")));
    auto* list = qobject_cast<TfmFreeTransactList*>(w->Screen(QStringLiteral("TfmFreeTransactList")));
    QVERIFY(list);
    QVERIFY(list->Refresh());
    QVERIFY(list->DataSet()->RecordCount() > 0);
    QVERIFY(list->btnClone->isEnabled());
    actiontest::Shot(*w, QStringLiteral("free-transact-list.png"));

    int bands = -1;
    QStringList headers;
    WhenModal<TfmFreeTransact>([&](TfmFreeTransact* editor) {
        bands = int(editor->Bands().size());
        for (TFreeTransactBand* b : editor->Bands())
            headers << b->Header()->text();
        editor->btnEditDateClick();
        editor->cbDone->setCurrentIndex(0);
        editor->resize(1000, 760);
        QApplication::processEvents();
        actiontest::Shot(*editor, QStringLiteral("free-transact-editor.png"));
        editor->btnCancel->click();
    });
    list->btnClone->click();
    QCOMPARE(bands, 3);
    QVERIFY2(headers.value(0).startsWith(QStringLiteral("# 1: Дт. 40817810000000000042 - Кт. 30232810000000000001")),
             qPrintable(headers.join(u'\n')));

    bool cancelShown = false, returnsShown = false;
    WhenModal<TfmCancelTransact>([&](TfmCancelTransact* d) {
        cancelShown = true;
        d->edtTransact->setText(QStringLiteral("1000000000000101"));
        d->btnSearch->click();
        d->cbResults->setCurrentIndex(1);
        d->cbStatus->setCurrentIndex(0);
        d->reject();
    });
    QVERIFY(w->Trigger(QStringLiteral("pmProvider/Отмена платежных поручений")));
    QVERIFY(cancelShown);
    WhenModal<TfmPayReturns>([&](TfmPayReturns* d) {
        returnsShown = d->cbGateways->count() > 0;
        d->cbGateways->setCurrentIndex(0);
        d->btnLoad->click();
        d->reject();
    });
    QVERIFY(w->Trigger(QStringLiteral("pmProvider/Возвраты платежных поручений")));
    QVERIFY(returnsShown);
    QStringList errors;
    for (const auto& box : messages->shown)
        if (box.kind == ui::MessageKind::Error)
            errors << box.text;
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    w.reset();
    ui::setMessageService(ui::qtMessageService());
}

QTEST_MAIN(TestFreeTransactDemo)
#include "tst_FreeTransactDemo.moc"

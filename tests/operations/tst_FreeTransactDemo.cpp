// The free transactions, the cancellation and the returns reached from the main window against the demo data
// set: the list comes with rows, a cloned operation opens with its postings, and the two dialogs of the
// payments menu open over the demo's answers without a technical box.

#include "operations/OperationsOpeners.h"
#include "operations/management/CancelTransact.h"
#include "operations/management/FreeTransact.h"
#include "operations/management/FreeTransactList.h"
#include "operations/management/PayReturns.h"
#include "platform/MemTable.h"
#include "tests/operations/ActionTestKit.h"
#include "tests/shell/WhenModal.h"
#include "tests/support/DemoSession.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_FreeTransactDemo {

// The single slot walks one main window through one demo session, so each step leans on the ones
// before it: the list has to be refreshed before its clone button is expected to work.
class TestFreeTransactDemo : public QObject
{
    Q_OBJECT
private slots:
    void fromTheMainWindow();
};

void TestFreeTransactDemo::fromTheMainWindow()
{
    testsupport::DemoSession demo;
    QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
    QString reason;
    QVERIFY2(demo.LogIn(reason), qPrintable(reason));
    QVERIFY2(demo.LoadSessionDictionaries(reason), qPrintable(reason));

    auto w = std::make_unique<TfmMain>();
    w->resize(1300, 800);
    w->show();
    demo.SignIn(*w);
    RegisterOperationsOpeners();

    QVERIFY(w->Trigger(QStringLiteral("pmManagement/Свободные транзакции")));
    auto* list = qobject_cast<TfmFreeTransactList*>(w->Screen(QStringLiteral("TfmFreeTransactList")));
    QVERIFY(list);
    QVERIFY(list->Refresh());
    QVERIFY(list->DataSet()->RecordCount() > 0);
    QVERIFY(list->btnClone->isEnabled());
    actiontest::Shot(*w, QStringLiteral("free-transact-list.png"));

    // Starts at -1 so that an editor that never opens fails the compare with 3.
    int bands = -1;
    QStringList headers;
    // Set up before the click, because the editor opens inside it. The lambda has to close the
    // editor itself, here with btnCancel, or the click below would not come back.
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
    // value(0) gives an empty string for an empty list, so a missing posting fails the check
    // instead of reading out of range.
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
    // returnsShown takes the gateway count, so it stays false both when the dialog never opens and
    // when it opens with an empty list.
    WhenModal<TfmPayReturns>([&](TfmPayReturns* d) {
        returnsShown = d->cbGateways->count() > 0;
        d->cbGateways->setCurrentIndex(0);
        d->btnLoad->click();
        d->reject();
    });
    QVERIFY(w->Trigger(QStringLiteral("pmProvider/Возвраты платежных поручений")));
    QVERIFY(returnsShown);
    // Read once both dialogs are closed; the joined texts become the failure message.
    const QStringList errors = demo.Errors();
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    // The window goes before the session. A check that fails earlier keeps the same order, since w
    // is declared after demo and is destroyed first.
    w.reset();
}

BREVANTO_QTEST(TestFreeTransactDemo)

} // namespace tst_FreeTransactDemo

#include "tst_FreeTransactDemo.moc"

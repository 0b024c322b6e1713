// The menu-bar payments on the demo set through the main window: the products tab, the product, rates,
// messenger payment, licence and card payout dialogs with the demo's data, and the partner dialog that opens
// without blocking.
#include "accounts/AccountsOpeners.h"
#include "accounts/payments/OpProgramList.h"
#include "accounts/payments/RegProgramer.h"
#include "core/dictionaries/LoadDB.h"
#include "shell/lists/EditableStringGrid.h"
#include "shell/mainwindow/MainForm.h"
#include "tests/shell/DialogScript.h"
#include "tests/support/DemoSession.h"
#include "tests/support/StandinRequests.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_MenuBarPaymentsDemo {

// Drives one main window through its menu, with checks that depend on each other's order: a page
// in the tabs, five scripted modal dialogs, then a modeless one.
class TestMenuBarPaymentsDemo : public QObject
{
    Q_OBJECT
private slots:
    void menuBarPaymentsOnTheDemo()
    {
        // Declared before the window, so it is destroyed after it, and the window never outlives
        // the demo session it signed in to.
        testsupport::DemoSession demo;
        QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
        RegisterAccountsOpeners();
        TfmMain window;
        demo.SignIn(window, [] {});

        QVERIFY(window.Trigger(QStringLiteral("Операции/Программные продукты/Список программных продуктов")));
        auto* products = window.Sheet(QStringLiteral("tsOpProgramList"))->findChild<TfmOpProgramList*>();
        QVERIFY(products);
        QCOMPARE(products->sgList->rowCount(), 4);
        QCOMPARE(window.pgCtrlMain->currentWidget(), window.Sheet(QStringLiteral("tsOpProgramList")));

        // Each modal dialog: what it shows of the demo before it is closed.
        testsupport::DialogScript dialogs;
        // Keyed by the dialog's object name, so each count can be tied to the form that produced
        // it.
        QMap<QString, int> items;
        // Builds a handler for one dialog. The combo name is copied into the inner lambda because
        // the parameter is gone once the outer call returns, while the map is shared by reference.
        auto count = [&](const char* combo) {
            return [&items, combo](QDialog& d) {
                auto* box = d.findChild<QComboBox*>(QLatin1String(combo));
                // A grid takes precedence over the named combo, so a dialog holding both reports
                // its data rows. With neither present the result is -1, which keeps a missing
                // control distinct from an empty one.
                if (auto* grid = d.findChild<TEditableStringGrid*>())
                    items.insert(d.objectName(), grid->DataRowCount());
                else
                    items.insert(d.objectName(), box ? box->count() : -1);
                return int(QDialog::Rejected);
            };
        };
        // Handlers are queued in the order of the menu entries below; reordering one list without
        // the other would look for a combo in the wrong dialog.
        dialogs.then(count("cbType"));
        dialogs.then(count("cbCurr"));
        dialogs.then(count("cbZenk"));
        dialogs.then(count("cbProgram"));
        dialogs.then(count("cbMCard"));
        for (const char* entry : {"Операции/Программные продукты/Регистрация программного продукта",
                                  "Администрирование/Настройка системы/Курсы валют",
                                  "Платежи и переводы/Платеж на номер мессенджера",
                                  "Платежи и переводы/Приобретение лицензий",
                                  "Платежи и переводы/Вывести средства/На пластиковую карту"})
            QVERIFY2(window.Trigger(QString::fromUtf8(entry)), entry);
        QCOMPARE(dialogs.shown,
                 QStringList({"fmRegProgram", "fmAdmRates", "fmOpPayUin", "fmPayLicense", "fmOutMCard"}));
        // A name absent from the map reads as 0, so a handler that never ran fails here too.
        QCOMPARE(items.value(QStringLiteral("fmRegProgram")), 3);
        QCOMPARE(items.value(QStringLiteral("fmAdmRates")), 3);
        QCOMPARE(items.value(QStringLiteral("fmPayLicense")), 3);
        QCOMPARE(items.value(QStringLiteral("fmOutMCard")), 2);

        // The partner dialog stays open beside the main window.
        QVERIFY(window.Trigger(QStringLiteral("Регистрация/Регистрация партнера/Партнер - разработчик ПО")));
        auto* partner = window.findChild<TfmRegProgramer*>();
        QVERIFY(partner && partner->isVisible() && !partner->isModal());
        QVERIFY(!partner->prReg);
        QVERIFY(!partner->edtEmail->text().isEmpty());
        partner->close();

        // Background work has up to 10 seconds to finish, so that a message it raises late is
        // still caught by the final check for no boxes.
        QVERIFY(QTest::qWaitFor([] { return TThreadListZenk::Running() == 0; }, 10000));
        QCOMPARE(testsupport::Boxes(*demo.messages), QStringList());
    }
};

BREVANTO_QTEST(TestMenuBarPaymentsDemo)

} // namespace tst_MenuBarPaymentsDemo

#include "tst_MenuBarPaymentsDemo.moc"

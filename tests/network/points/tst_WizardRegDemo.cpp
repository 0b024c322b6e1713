// The operating rooms, the terminal models and the POS terminal form on the demo set, opened from the main
// window's menu bar: a room with its terminals, two models, and no box on the way.
#include "network/NetworkOpeners.h"
#include "network/points/AdmTerminalModel.h"
#include "network/points/ListPayterm.h"
#include "network/points/MnPostermReg.h"
#include "network/points/OperRoom.h"
#include "shell/ModalRunner.h"
#include "shell/ShellOpeners.h"
#include "tests/support/DemoSession.h"
#include "tests/support/StandinRequests.h"

#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_WizardRegDemo {

class TestWizardRegDemo : public QObject
{
    Q_OBJECT
private slots:
    void openedFromTheMenuBar()
    {
        testsupport::DemoSession demo;
        QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
        RegisterNetworkOpeners();
        for (const char* name : {"TfmWizardReg", "TfmDlgDoIt", "TfmMnPostermReg"})
            QVERIFY2(Openers().HasDialog(QLatin1String(name)), name);
        QStringList met;
        SetModalRunner([&](QDialog& dialog) {
            met << QString::fromLatin1(dialog.metaObject()->className());
            return int(QDialog::Rejected);
        });
        TfmMain window;
        demo.SignIn(window);
        demo.messages->shown.clear();

        QVERIFY(window.Trigger(QStringLiteral("Регистрация/Терминалы в оперзалах")));
        auto* rooms = window.findChild<TfmOperRoom*>();
        QVERIFY(rooms);
        QVERIFY(rooms->listRoom->count() > 0);
        rooms->RoomClick(0);
        QVERIFY(rooms->sgTerm->rowCount() > 2);

        QVERIFY(window.Trigger(QStringLiteral("Администрирование/Настройка системы/Модели терминалов")));
        auto* models = window.findChild<TfmAdmTerminalModel*>();
        QVERIFY(models);
        QCOMPARE(models->vGrid->rowCount(), 2);

        QVERIFY(window.Trigger(QStringLiteral("Регистрация/POS-терминалы/Регистрация POS-терминала")));
        QCOMPARE(met, QStringList{"TfmMnPostermReg"});
        SetModalRunner({});
        QVERIFY2(demo.messages->shown.isEmpty(), qPrintable(demo.messages->lastText()));
    }

    // The wizard's "Сделайте это за меня!" for terminals opens the terminal list and at once the registration
    // form, whose first request runs while the list's own first fetch is due: the fetch waits for it and fills
    // the list, and no box tells of a refused request.
    void theTerminalRoadFillsTheList()
    {
        testsupport::DemoSession demo;
        QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
        RegisterNetworkOpeners();
        RegisterShellOpeners();
        QStringList met;
        SetModalRunner([&](QDialog& dialog) {
            const QString name = QString::fromLatin1(dialog.metaObject()->className());
            met << name;
            if (name == QLatin1String("TfmWizardReg")) {
                auto* terminals = dialog.findChild<QPushButton*>(QStringLiteral("btnTerminals"));
                if (!terminals)
                    return int(QDialog::Rejected);
                terminals->click();
                return dialog.result();
            }
            return int(name == QLatin1String("TfmDlgDoIt") ? QDialog::Accepted : QDialog::Rejected);
        });
        TfmMain window;
        demo.SignIn(window);
        // The list fetches once it is shown, as it is in the shown main window.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.SetNextWizard(10);
        demo.messages->shown.clear();
        demo.f.server->clearRequests();

        QVERIFY(Openers().OpenDialog(QStringLiteral("ShowWizardReg"), &window, {}));
        SetModalRunner({});
        QCOMPARE(met, QStringList({"TfmWizardReg", "TfmDlgDoIt", "TfmRegPayterm"}));
        auto* list = window.findChild<TfmListPayterm*>();
        QVERIFY(list);
        QTRY_VERIFY(list->sgList->rowCount() > 0);
        QVERIFY2(demo.messages->shown.isEmpty(), qPrintable(demo.messages->lastText()));
        QCOMPARE(testsupport::RequestsOf(*demo.f.server, QStringLiteral("getlist_payterm")).size(), 1);
    }
};

BREVANTO_QTEST(TestWizardRegDemo)

} // namespace tst_WizardRegDemo

#include "tst_WizardRegDemo.moc"

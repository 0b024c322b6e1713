// The operating rooms, the terminal models and the POS terminal form on the demo set, opened from the main
// window's menu bar: a room with its terminals, two models, and no box on the way.
#include "network/NetworkOpeners.h"
#include "network/points/AdmTerminalModel.h"
#include "network/points/MnPostermReg.h"
#include "network/points/OperRoom.h"
#include "shell/ModalRunner.h"
#include "tests/support/DemoSession.h"
#include "tests/support/StandinRequests.h"

#include <QListWidget>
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
};

BREVANTO_QTEST(TestWizardRegDemo)

} // namespace tst_WizardRegDemo

#include "tst_WizardRegDemo.moc"

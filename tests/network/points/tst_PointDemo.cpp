// The points on the demo set: the point list opened from the main window's ATMs-and-points menu, an edit
// saved from it, and the registration the wizard runs, after which the open list is fetched again.
#include "core/dictionaries/LoadDB.h"
#include "network/NetworkOpeners.h"
#include "network/points/MnPointList.h"
#include "network/points/RegisterPoint.h"
#include "platform/MemTable.h"
#include "shell/ModalRunner.h"
#include "shell/Openers.h"
#include "shell/Pickers.h"
#include "tests/support/DemoSession.h"
#include "tests/support/StandinRequests.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_PointDemo {

class TestPointDemo : public QObject
{
    Q_OBJECT
private slots:
    void listEditAndWizardRegistration()
    {
        testsupport::DemoSession demo;
        QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
        auto& f = demo.f;
        RegisterNetworkOpeners();
        // The address text comes from the users subsystem, which this program does not link.
        pickers::EntryPoints().GetFastFullAddress = [](const QString& code, const QString&, QString& full) {
            full = code;
            return true;
        };
        QStringList met;
        // Serves both openings of the dialog, first the edit and then the registration, and adds
        // one line to met for each.
        SetModalRunner([&](QDialog& dialog) {
            auto* d = qobject_cast<TfmRegisterPoint*>(&dialog);
            if (!d)
                return dialog.result();
            // The accounts arrive after the dialog opens, so the runner waits up to five seconds
            // for them. On a timeout it rejects without adding to met, and the size check at the
            // end then fails.
            if (!QTest::qWaitFor([d] { return d->AccountsReady() && d->cbZenk->count() > 0; }, 5000))
                return int(QDialog::Rejected);
            // Recorded before any field is filled, so the line shows what the dialog opened with.
            met << d->windowTitle() + QStringLiteral(": ") + d->cbTypeObject->currentText() + QStringLiteral(", ")
                       + d->cbZenk->currentData().toString();
            // Only a new point needs a name and a telephone; an edited one keeps those it was
            // loaded with.
            if (d->Mode() == TfmRegisterPoint::TMode::New) {
                d->edtName->setText(QStringLiteral("Касса предпроцессинга"));
                d->edtTel->setText(QStringLiteral("+7 495 300-00-03"));
            }
            // An address already present is left alone, so the edit does not replace it with the
            // sample one.
            if (d->edtAddress->text().isEmpty())
                d->edtAddress->setText(QStringLiteral("Москва, ул. Тверская, д. 1"));
            d->btnOK->click();
            return d->result();
        });
        {
            // The window lives in its own block, so it is destroyed while the runner and the
            // address callback are still in place.
            TfmMain window;
            demo.SignIn(window);
            demo.messages->shown.clear();
            QVERIFY(window.Trigger(QStringLiteral("pmAtm/Список точек")));
            auto* list = qobject_cast<TfmMnPointList*>(window.Screen(QStringLiteral("TfmMnPointList")));
            QVERIFY(list);
            QCOMPARE(list->DataSet()->RecordCount(), 3);
            // The click runs the whole edit through the runner above: the dialog is filled,
            // confirmed and closed by the time it returns.
            list->btnEdit->click();
            // The settings passed here show up in the request checked below: the cleared
            // chkAutorize goes out as is_login 0 and the type as 26. RefreshPointList asks for the
            // open list to be fetched again.
            QVERIFY(RunDialog(QStringLiteral("TfmRegisterPoint"),
                              {{QStringLiteral("CreationForm"), 1}, {QStringLiteral("chkAutorize"), false},
                               {QStringLiteral("chkAutorizeEnabled"), false},
                               {QStringLiteral("cbTypeObject"), QStringLiteral("26")},
                               {QStringLiteral("RefreshPointList"), true}},
                              &window));
            // Account threads may still be running after the dialogs close, so they are waited for
            // before the window and the session go away.
            QVERIFY(TThreadListZenk::Running() == 0 || QTest::qWaitFor([] { return TThreadListZenk::Running() == 0; }));
        }
        SetModalRunner({});
        // The entry points are shared by the whole program, so the address callback is removed for
        // the tests that follow.
        pickers::EntryPoints() = {};
        QCOMPARE(met.size(), 2);
        // Only the end is compared: the point's number closing the title, then its type and
        // account.
        QVERIFY2(met[0].endsWith(QStringLiteral("1001: Офис продаж, 100200301")), qPrintable(met[0]));
        QVERIFY2(met[1].endsWith(QStringLiteral(": Касса предпроцессинга, 100200300")), qPrintable(met[1]));
        QCOMPARE(testsupport::Boxes(*demo.messages),
                 (QStringList{"I:Параметры точки изменены", "I:Точка зарегистрирована под номером 1004"}));
        // One request of each kind shows that the edit and the registration went through different
        // commands, each sent once.
        QCOMPARE(testsupport::RequestsOf(*f.server, QStringLiteral("setparams_point")).size(), 1);
        const auto registered = testsupport::RequestsOf(*f.server, QStringLiteral("register_point"));
        QCOMPARE(registered.size(), 1);
        QCOMPARE(registered.first().param(QStringLiteral("is_login")), QStringLiteral("0"));
        QCOMPARE(registered.first().param(QStringLiteral("type_object")), QStringLiteral("26"));
        // Shown once, not fetched after the edit, fetched again after the wizard's registration.
        QCOMPARE(testsupport::RequestsOf(*f.server, QStringLiteral("getlist_point")).size(), 2);
    }
};

BREVANTO_QTEST(TestPointDemo)

} // namespace tst_PointDemo

#include "tst_PointDemo.moc"

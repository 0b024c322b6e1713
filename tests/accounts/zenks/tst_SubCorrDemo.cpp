// The corrections of the users menu on the demo set: the corrective credit, the corrective debit and the
// overdraft write-off, each opened from the main window, filled and sent with the demo's answers.

#include "accounts/AccountsOpeners.h"
#include "accounts/zenks/SubCorr.h"
#include "accounts/zenks/SubCorrCredit.h"
#include "accounts/zenks/SubCorrOver.h"
#include "accounts/zenks/ThreadGetInfoSubDialer.h"
#include "core/dictionaries/LoadDB.h"
#include "core/text/TextUtils.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/SubdealerIdEdit.h"
#include "tests/support/DemoSession.h"
#include "tests/support/StandinRequests.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_SubCorrDemo {

namespace {

// Typed as the id in each of the three dialogs. The name awaited in the transfer branch and the
// account checked at the end belong to this user of the demo set, so the values change together.
const QString kUid = QStringLiteral("100000000000042");

// Spins the event loop for up to ten seconds until the list has entries and the combo is no longer
// editable; both must hold. A timeout returns false instead of failing the test, because the
// caller runs inside a dialog runner and has to return a dialog result.
bool WaitAccounts(QComboBox& combo)
{
    return QTest::qWaitFor([&] { return combo.count() > 0 && !combo.isEditable(); }, 10000);
}

} // namespace

class TestSubCorrDemo : public QObject
{
    Q_OBJECT
private slots:
    void correctionsOnTheDemo()
    {
        testsupport::DemoSession demo;
        QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
        auto& messages = demo.messages;
        auto& f = demo.f;
        RegisterAccountsOpeners();
        QStringList met;
        SetModalRunner([&](QDialog& dialog) {
            // Recorded before the type is examined, so an unexpected dialog still lands in the
            // list and breaks the comparison below.
            met << QString::fromLatin1(dialog.metaObject()->className());
            // Built with the program's own separator so the edit accepts it; with a comma "100,00"
            // is typed, and "100.00" is expected on the wire.
            const QString amount = QStringLiteral("100") + DecimalSeparator() + QStringLiteral("00");
            if (auto* d = qobject_cast<TfmSubTransfer*>(&dialog)) {
                d->edtId->setText(kUid);
                if (!QTest::qWaitFor([&] { return d->lblId->text() == u"Щукина Ёлка Эдуардовна"; }, 10000))
                    return int(QDialog::Rejected);
                // Opened from the menu without the prepared lists: the refresh buttons fetch them.
                d->btnRefreshPerson->click();
                // Nothing waits between the click and this choice, so the list has to be filled by
                // the time click() returns; on an empty combo index 0 selects nothing.
                d->cbResponsPerson->setCurrentIndex(0);
                d->btnRefreshBankself->click();
                d->cbBankself->setCurrentIndex(0);
                d->edtPayOrder->setText(QStringLiteral("17"));
                d->edtSumm->setText(amount);
                d->btnOk->click();
            } else if (auto* d = qobject_cast<TfmSubCorr*>(&dialog)) {
                d->edtId->setText(kUid);
                if (!WaitAccounts(*d->cbZenk) || !WaitAccounts(*d->cbZenkSelf))
                    return int(QDialog::Rejected);
                d->edtSumm->setText(amount);
                d->btnOk->click();
            } else if (auto* d = qobject_cast<TfmSubCorrOver*>(&dialog)) {
                d->edtId->setText(kUid);
                if (!WaitAccounts(*d->cbZenkTransfer))
                    return int(QDialog::Rejected);
                d->cbResponsPerson->setCurrentIndex(0);
                d->edtSumm->setText(amount);
                d->btnOk->click();
            }
            // The dialog is driven without a modal loop, so the result its OK handler left is what
            // the opener gets.
            return dialog.result();
        });
        {
            TfmMain window;
            demo.SignIn(window);
            // Drops what signing in may have shown, leaving just the three correction messages to
            // compare.
            messages->shown.clear();
            QVERIFY(window.Trigger(QStringLiteral("pmUsers/Корректирующее зачисление средств")));
            QVERIFY(window.Trigger(QStringLiteral("pmUsers/Корректирующее списание средств")));
            QVERIFY(window.Trigger(QStringLiteral("pmUsers/Списание овердрафта")));
            // Lookups run on threads started by the dialogs; they must finish before the window
            // and the demo session go away.
            QVERIFY(QTest::qWaitFor([] { return TThreadGetInfoSubDialer::Running() == 0; }, 10000));
        }
        // The runner captures the local list by reference, so it is taken out while that list
        // still exists.
        SetModalRunner({});

        QCOMPARE(met, (QStringList{"TfmSubTransfer", "TfmSubCorr", "TfmSubCorrOver"}));
        QCOMPARE(testsupport::Boxes(*messages),
                 (QStringList{"I:Средства зачислены на счет субдилера.", "I:Средства списаны со счета субдилера.",
                              "I:Овердрафт субдилерского счета списан."}));
        for (const char* cmd : {"sub_pay_transfer", "sub_pay_corr", "sub_corr_over"}) {
            const auto sent = testsupport::RequestsOf(*f.server, QLatin1String(cmd));
            // Exactly one request per command, so a correction sent twice fails here.
            QCOMPARE(sent.size(), 1);
            QCOMPARE(sent[0].param(QStringLiteral("sum")), QStringLiteral("100.00"));
        }
        // The test never types this account, so a match shows that the dialog itself supplied it.
        QCOMPARE(testsupport::RequestsOf(*f.server, QStringLiteral("sub_pay_transfer"))[0].param("zenk"),
                 QStringLiteral("40817810000000000042"));
    }
};

BREVANTO_QTEST(TestSubCorrDemo)

} // namespace tst_SubCorrDemo

#include "tst_SubCorrDemo.moc"

// The point commission on the demo set, opened from the main window's menu-bar command with no point chosen.
#include "network/NetworkOpeners.h"
#include "network/points/PointComiss.h"
#include "shell/ModalRunner.h"
#include "tests/support/DemoSession.h"
#include "tests/support/StandinRequests.h"

#include <QComboBox>
#include <QTableWidget>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_PointComissDemo {

class TestPointComissDemo : public QObject
{
    Q_OBJECT
private slots:
    void openedFromTheMenuBar()
    {
        testsupport::DemoSession demo;
        QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
        RegisterNetworkOpeners();
        QStringList met;
        // Handles only the commission dialog; another dialog would just return the result it
        // already has.
        SetModalRunner([&](QDialog& dialog) {
            if (auto* d = qobject_cast<TfmPointComiss*>(&dialog)) {
                // One is taken off each list for its fixed first entry, all points and the simple
                // commission, so four entries count as 3 points and three as 2 profiles.
                met << QStringLiteral("%1 points, %2 profiles, %3 forms")
                           .arg(d->cbNumPoint->count() - 1)
                           .arg(d->cbProfile->count() - 1)
                           .arg(d->gvComiss->rowCount());
                // No point was given: choosing one loads its forms.
                d->cbNumPoint->setCurrentIndex(1);
                // Entry 1 is the first real point; the count going from 0 to 5 shows that the
                // choice itself loaded the table.
                met << QStringLiteral("%1 forms").arg(d->gvComiss->rowCount());
                return int(QDialog::Rejected);
            }
            return dialog.result();
        });
        {
            TfmMain window;
            demo.SignIn(window);
            // Drops what signing in may have shown, so the final check sees only messages that
            // came after it.
            demo.messages->shown.clear();
            QVERIFY(window.Trigger(QStringLiteral("Операции/Настройка комиссии")));
        }
        SetModalRunner({});
        QCOMPARE(met, (QStringList{"3 points, 2 profiles, 0 forms", "5 forms"}));
        QCOMPARE(testsupport::Boxes(*demo.messages), QStringList());
    }
};

BREVANTO_QTEST(TestPointComissDemo)

} // namespace tst_PointComissDemo

#include "tst_PointComissDemo.moc"

// The collectors directory on the demo set, opened from the main window's ATMs-and-points menu and from the
// menu bar as the plain directory.
#include "network/NetworkOpeners.h"
#include "network/incass/Incass2CollectorsList.h"
#include "shell/ModalRunner.h"
#include "tests/support/DemoSession.h"
#include "tests/support/StandinRequests.h"

#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_CollectorsDemo {

class TestCollectorsDemo : public QObject
{
    Q_OBJECT
private slots:
    // Opens the directory by two menu paths and turns what it sees each time into a line of text,
    // so that one comparison covers the rows, the panel and the check boxes of both openings.
    void openedFromTheMainWindow()
    {
        testsupport::DemoSession demo;
        QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
        auto& messages = demo.messages;
        auto& f = demo.f;
        RegisterNetworkOpeners();
        QStringList met;
        // The runner stands in for the modal loop: it notes the state of a collectors list and
        // returns Rejected at once. Another kind of dialog just gets its current result back.
        SetModalRunner([&](QDialog& dialog) {
            if (auto* d = qobject_cast<TfmIncass2CollectorsList*>(&dialog)) {
                // The dialog is never shown here, so isVisible would be false for the panel in
                // either mode; isHidden tells whether the panel itself was hidden.
                met << QStringLiteral("%1 rows, lower panel %2, check boxes %3")
                           .arg(d->lvList->topLevelItemCount())
                           .arg(d->pnlBottom->isHidden() ? "hidden" : "shown")
                           .arg(d->lvList->topLevelItemCount() > 0
                                        && d->lvList->topLevelItem(0)->data(0, Qt::CheckStateRole).isValid()
                                    ? "on"
                                    : "off");
                return int(QDialog::Rejected);
            }
            return dialog.result();
        });
        {
            TfmMain window;
            demo.SignIn(window);
            // Drops the boxes left by signing in, so the check at the end covers the two openings
            // alone.
            messages->shown.clear();
            QVERIFY(window.Trigger(QStringLiteral("pmAtm/Справочник инкассаторов")));
            QVERIFY(window.Trigger(QStringLiteral("Операции/Инкассация/Список инкассаторов")));
        }
        // The runner holds "met" by reference and is shared beyond this test, so it is taken out
        // before the test returns.
        SetModalRunner({});
        const QString plain = QStringLiteral("4 rows, lower panel hidden, check boxes off");
        QCOMPARE(met, (QStringList{plain, plain}));
        QVERIFY(messages->shown.isEmpty());
        QCOMPARE(testsupport::RequestsOf(*f.server, QStringLiteral("getlist_collectors")).size(), 2);
    }
};

BREVANTO_QTEST(TestCollectorsDemo)

} // namespace tst_CollectorsDemo

#include "tst_CollectorsDemo.moc"

// The ATM list and the acceptance screen on the demo set, opened from the main window's ATMs-and-points menu.
#include "core/dictionaries/LocalData.h"
#include "network/NetworkOpeners.h"
#include "network/points/AdmAcceptPoints.h"
#include "network/points/ListBankomat.h"
#include "platform/MemTable.h"
#include "tests/support/DemoSession.h"
#include "tests/support/StandinRequests.h"

#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_ListBankomatDemo {

class TestListBankomatDemo : public QObject
{
    Q_OBJECT
private slots:
    void openedFromTheMainWindow()
    {
        testsupport::DemoSession demo;
        QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
        RegisterNetworkOpeners();
        TfmMain window;
        demo.SignIn(window);
        // The country and region filters read the cached dictionaries, fetched as the menu's refresh does.
        QString err;
        QVERIFY2(TLocalData::UpdateCountries(err) && TLocalData::UpdateRegions(err), qPrintable(err));
        demo.messages->shown.clear();
        QVERIFY(window.Trigger(QStringLiteral("pmAtm/Список банкоматов")));
        auto* atms = qobject_cast<TfmListBankomat*>(window.Screen(QStringLiteral("TfmListBankomat")));
        QVERIFY(atms);
        QCOMPARE(atms->FCodeGroup, 313);
        QVERIFY(atms->DataSet()->RecordCount() > 0);
        QVERIFY(window.Trigger(QStringLiteral("pmAtm/Акцепт терминалов, банкоматов, точек")));
        auto* accept = qobject_cast<TfmAdmAcceptPoints*>(window.Screen(QStringLiteral("TfmAdmAcceptPoints")));
        QVERIFY(accept);
        QVERIFY(accept->DataSet()->RecordCount() > 0);
        QCOMPARE(testsupport::Boxes(*demo.messages), QStringList());
    }
};

BREVANTO_QTEST(TestListBankomatDemo)

} // namespace tst_ListBankomatDemo

#include "tst_ListBankomatDemo.moc"

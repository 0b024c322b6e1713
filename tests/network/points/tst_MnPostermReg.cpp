// The POS terminal form: its OK that is not built keeps every input; the location lists follow each other.
#include "core/dictionaries/LocalData.h"
#include "core/service/dmApi.h"
#include "network/points/MnPostermReg.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/dialogs/WorkSchedule.h"
#include "tests/shell/WhenModal.h"
#include "tests/standin/StandinServer.h"
#include "tests/support/ComboItems.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/StandinRequests.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_MnPostermReg {

using testsupport::Boxes;
using testsupport::ServiceFixture;

namespace {

bool StoreDictionary(const QString& file, const QString& cmd)
{
    QFile in(standin::Server::fixturesFolder() + QStringLiteral("/standin/dictionaries/") + cmd + QStringLiteral(".xml"));
    QFile out(file);
    return in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly) && out.write(in.readAll()) > 0;
}

} // namespace

// Each test gets a fresh message recorder and a logged-in service from init, so the boxes and the
// request counts it reads are its own.
class TestMnPostermReg : public QObject
{
    Q_OBJECT

    std::shared_ptr<ui::RecordingMessageService> messages;
    std::unique_ptr<ServiceFixture> f;

private slots:
    // The recorder is installed before the service starts, so messages from the login are caught
    // too. A failed check here makes Qt Test skip the test function instead of running it half
    // prepared.
    void init()
    {
        messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
        f = std::make_unique<ServiceFixture>();
        QString why;
        QVERIFY2(f->LogInWithKeyFile(why), qPrintable(why));
        f->server->onCommandFixture(QStringLiteral("getlist_zenk"), QStringLiteral("standin/users/getlist_zenk.xml"));
        // The four location dictionaries are stored before a form is made, so its lists can be
        // filled from local files.
        QVERIFY(StoreDictionary(TLocalData::CountriesMiniFile(), QStringLiteral("getlist_countries_mini")));
        QVERIFY(StoreDictionary(TLocalData::CountriesFile(), QStringLiteral("getlist_countries")));
        QVERIFY(StoreDictionary(TLocalData::RegionsFile(), QStringLiteral("getlist_regions")));
        QVERIFY(StoreDictionary(TLocalData::CitiesFile(), QStringLiteral("getlist_cities")));
    }
    void cleanup()
    {
        // The service goes first, while the recorder is still installed, so a message sent during
        // its shutdown does not reach a real box.
        f.reset();
        ui::setMessageService(nullptr);
    }

    void okSaysItIsNotBuiltAndKeepsTheInput()
    {
        TfmMnPostermReg d;
        d.show();
        QCOMPARE(d.btnOk->text(), QStringLiteral("Добавить"));
        // The accounts arrive after the form is shown, so the check keeps running the event loop
        // until all 6 entries are there. It also has to come before the request count is taken, or
        // a late account request could be mistaken for one sent by OK.
        QTRY_COMPARE(d.cbPptZenk->count(), 6);
        d.edtPptNamePoint->setText(QStringLiteral("Касса у входа"));
        d.edtPptPassword->setText(QStringLiteral("p1"));
        d.chkActive->setChecked(false);
        d.gbWorkTime->Edit(QStringLiteral("monday_time"))->setText(QStringLiteral("9-18"));
        const int requests = f->server->requestCount();
        d.btnOk->click();
        QCOMPARE(Boxes(*messages), QStringList{"E:Код не реализован."});
        QVERIFY(d.isVisible());
        // A result of 0 equals Rejected, the value of a dialog nobody has closed. Together with
        // the visible window it shows that OK did not end the form.
        QCOMPARE(d.result(), 0);
        QCOMPARE(d.edtPptNamePoint->text(), QStringLiteral("Касса у входа"));
        QCOMPARE(d.edtPptPassword->text(), QStringLiteral("p1"));
        QVERIFY(!d.chkActive->isChecked());
        QCOMPARE(d.gbWorkTime->Edit(QStringLiteral("monday_time"))->text(), QStringLiteral("9-18"));
        // The count equals the one taken just before the click, so pressing OK sent nothing to the
        // server.
        QCOMPARE(f->server->requestCount(), requests);
        Screenshot(&d, QStringLiteral("pos_registration"));
    }

    void locationListsFollowEachOther()
    {
        TfmMnPostermReg d;
        d.show();
        QCOMPARE(d.cbCountry->itemText(0), QStringLiteral("-- Выберите страну --"));
        // The form starts with country 643 already chosen, so its regions are listed at once,
        // while the cities wait for a region.
        QCOMPARE(ComboGetValue(d.cbCountry), QStringLiteral("643"));
        QCOMPARE(Texts(*d.cbRegion), (QStringList{"-- Выберите регион --", "Москва", "Санкт-Петербург",
                                                 "Московская область"}));
        QCOMPARE(Texts(*d.cbCity), QStringList{"-- Выберите город --"});

        // Regions are chosen by their code, not by their position. Code 50 brings two cities below
        // the choose entry.
        ComboSetValue(d.cbRegion, QStringLiteral("50"));
        QCOMPARE(Texts(*d.cbCity), (QStringList{"-- Выберите город --", "Подольск", "Химки"}));
        // Index 2 is the second city, since the choose entry takes index 0. A real choice is
        // needed so that the change of country has something to clear.
        d.cbCity->setCurrentIndex(2);

        // Another country empties the region choice and the cities with it.
        ComboSetValue(d.cbCountry, QStringLiteral("398"));
        QCOMPARE(Texts(*d.cbRegion), (QStringList{"-- Выберите регион --", "Алматинская область"}));
        QCOMPARE(d.cbRegion->currentIndex(), 0);
        QCOMPARE(Texts(*d.cbCity), QStringList{"-- Выберите город --"});

        // Coming back to the first country does not bring back region 50: the choice starts again
        // at the choose entry.
        ComboSetValue(d.cbCountry, QStringLiteral("643"));
        QCOMPARE(d.cbRegion->currentIndex(), 0);
        ComboSetValue(d.cbRegion, QStringLiteral("77"));
        QCOMPARE(Texts(*d.cbCity), (QStringList{"-- Выберите город --", "Москва", "Зеленоград"}));

        // The choose entry of the countries leaves only the choose entries below it.
        d.cbCountry->setCurrentIndex(0);
        QCOMPARE(Texts(*d.cbRegion), QStringList{"-- Выберите регион --"});
        QCOMPARE(Texts(*d.cbCity), QStringList{"-- Выберите город --"});

        // Only growth is checked, so the dictionaries may change in size. The choose entry must
        // still come first after the longer list is loaded.
        const int shortList = d.cbCountry->count();
        d.btnFullCountries->click();
        QVERIFY(d.cbCountry->count() > shortList);
        QCOMPARE(d.cbCountry->itemText(0), QStringLiteral("-- Выберите страну --"));
        // Checked last, so it covers the whole walk: no change of list, not even to a choose
        // entry, may raise a message.
        QVERIFY(messages->shown.isEmpty());
    }
};

BREVANTO_QTEST(TestMnPostermReg)

} // namespace tst_MnPostermReg

#include "tst_MnPostermReg.moc"

// The main window's card entries come alive once the card subsystem has registered its openers, each gated by its
// own command number.
#include "cards/CardsOpeners.h"
#include "cards/pins/PinList.h"
#include "cards/stock/AdmVarnelCardList.h"
#include "core/local/ConfigKRV.h"
#include "core/local/UserKey.h"
#include "shell/Openers.h"
#include "shell/mainwindow/MainForm.h"
#include "tests/cards/CardsTesting.h"

#include <QTabWidget>
#include <QTableWidget>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_CardsOpeners {

using namespace cardstest;

namespace {

// Both of the first two tests use this key: the entry behind it is the one here that answers to
// 78639, so it must stay shut for the other card numbers and open for that number alone.
const QString kReestr = QStringLiteral("Администрирование/Пластиковые карты/Реестр карт");

struct Window
{
    // The opener table is emptied before the form is created, so each test begins with entries
    // that have no opener behind them, whatever ran earlier in the same process.
    Window()
    {
        Serve(*t.f.server);
        t.f.server->onCommandFixture(QStringLiteral("getlist_zenk"), QStringLiteral("standin/users/getlist_zenk.xml"));
        Openers().Clear();
        w = std::make_unique<TfmMain>();
        // The lambda takes the place of the login dialog. It reads granted only when it is called,
        // so the numbers can be set after the form exists, and it reports success without asking
        // for anything.
        w->Authorize = [this](QString& server) {
            t.f.api->UserKey->SetAccessComands(granted);
            t.f.api->ConfigKRV->Authorization->SetIsAuth(true);
            server = QStringLiteral("Стенд");
            return true;
        };
    }
    // The form goes first, while the session and its server are still alive. The table is cleared
    // afterwards because it does not belong to this struct and would carry its openers into the
    // next test.
    ~Window()
    {
        w.reset();
        Openers().Clear();
    }
    // The numbers must be stored before the click, since the Authorize lambda hands over whatever
    // granted holds at that moment.
    void LogIn(const QList<int32_t>& numbers)
    {
        granted = numbers;
        w->mMnInputClick();
    }
    // A sheet that is not among the tabs gives index -1, which QTabWidget reports as not enabled,
    // so a missing tab also reads as false.
    bool TabEnabled(const char* sheet) const
    {
        return w->pgCtrlMain->isTabEnabled(w->pgCtrlMain->indexOf(w->Sheet(QLatin1String(sheet))));
    }

    // Members are destroyed in reverse order, so t, declared first, outlives both the form and the
    // list of numbers.
    Session t;
    std::unique_ptr<TfmMain> w;
    QList<int32_t> granted;
};

} // namespace

class TestCardsOpeners : public QObject
{
    Q_OBJECT

private slots:
    void cardEntriesAreLiveOnceRegistered()
    {
        Window win;
        const QStringList keys{"pmCard/Список карт", "pmCard/Заявки на получение карт от БПА",
                               "pmCard/Незавершенные операции", "pmCard/Генерация карт",
                               "Операции/Пластиковые карты/Список карт для продажи",
                               "Администрирование/Пластиковые карты/Список карт"};
        // 78639 is left out on purpose: the registry entry has to stay unavailable at the end even
        // though its opener is registered by then.
        win.LogIn({78631, 78601, 36400, 78640});
        QVERIFY(win.w->LoggedIn());
        // The entries are known and their numbers are granted, yet none is available. That pins
        // the cause on the missing openers and not on the rights.
        for (const QString& key : keys) {
            QVERIFY2(FindMainEntry(key), qPrintable(key));
            QVERIFY2(!win.w->EntryAvailable(key), qPrintable(key));
        }

        // The registration comes after the login and there is no second login, so availability has
        // to be worked out from the table as it is now.
        RegisterCardsOpeners();
        for (const QString& key : keys)
            QVERIFY2(win.w->EntryAvailable(key), qPrintable(key));
        QVERIFY(Openers().VarnelCardList());
        QVERIFY(Openers().HasScreen(QStringLiteral("TfmAdmVarnelCardReestr")));
        // The registry needs its own number.
        QVERIFY(!win.w->EntryAvailable(kReestr));

        QVERIFY(win.w->Trigger(QStringLiteral("pmCard/Список карт")));
        auto* list = qobject_cast<TfmAdmVarnelCardList*>(win.w->Screen(QStringLiteral("TfmAdmVarnelCardList")));
        QVERIFY(list);
        QCOMPARE(list->DataSet()->RecordCount(), 12);
        QVERIFY(win.TabEnabled("tsAdmVarnelCardList"));
    }

    void theRegistryIsGatedBy78639Alone()
    {
        Window win;
        // Here the openers are registered before the login, the reverse of the test above, so both
        // orders are covered.
        RegisterCardsOpeners();
        QCOMPARE(FindMainEntry(kReestr)->Command, 78639);
        win.LogIn({78639});
        QVERIFY(win.w->EntryAvailable(kReestr));
        QVERIFY(!win.w->EntryAvailable(QStringLiteral("pmCard/Список карт")));
        QVERIFY(win.w->Trigger(kReestr));
        QVERIFY(win.w->Screen(QStringLiteral("TfmAdmVarnelCardReestr")));
        QVERIFY(win.TabEnabled("tsAdmVarnelCardReestr"));
        // Exactly one request shows that opening the screen fetches the list by itself and does
        // not fetch it twice.
        QCOMPARE(win.t.sent(QStringLiteral("adm_getlist_varnel_card_reestr")).size(), 1);
    }

    // Each PIN entry is gated by the number of its own screen; the PIN list opens in its tab with the demo rows.
    void pinEntriesAreGatedByTheirOwnNumbers()
    {
        Window win;
        RegisterCardsOpeners();
        const std::pair<const char*, int> entries[] = {
            {"Пин-коды/Загрузка/В автоматическом режиме", 37029}, {"Пин-коды/Загрузка/В ручном режиме", 37024},
            {"Пин-коды/Список имеющихся пин-кодов", 37021},       {"Пин-коды/Резерв терминала", 37151},
            {"Пин-коды/Сводка по имеющимся пин-кодам", 37022},    {"Пин-коды/Скидки на продажу дилерам", 37181},
        };
        // Only one of the six numbers is granted, so the loop expects true for 37021 and false for
        // the other five, such as 37029.
        win.LogIn({37021});
        for (const auto& [key, number] : entries) {
            const QString k = QString::fromUtf8(key);
            QVERIFY2(FindMainEntry(k), key);
            QCOMPARE(FindMainEntry(k)->Command, number);
            QCOMPARE(win.w->EntryAvailable(k), number == 37021);
        }
        QVERIFY(win.w->Trigger(QStringLiteral("Пин-коды/Список имеющихся пин-кодов")));
        auto* list = qobject_cast<TfmPinList*>(win.w->Screen(QStringLiteral("TfmPinList")));
        QVERIFY(list);
        QVERIFY(win.TabEnabled("tsPinList"));
        // The rows are counted after this click, which stands for the user asking the list to show
        // its data.
        list->ShowClick();
        QCOMPARE(list->vGrid->rowCount(), 5);
    }
};

BREVANTO_QTEST(TestCardsOpeners)

} // namespace tst_CardsOpeners

#include "tst_CardsOpeners.moc"

// The main window with the access subsystem registered: its entries come alive, and the notifications worker
// refreshes the indicators and the news bands on its own channel to the stand-in.
#include "access/AccessOpeners.h"
#include "access/support/AdminSupportTopics.h"
#include "access/support/ThreadInformer.h"
#include "core/local/ConfigKRV.h"
#include "core/local/UserKey.h"
#include "platform/MemTable.h"
#include "shell/Openers.h"
#include "shell/mainwindow/EventsTabMark.h"
#include "shell/mainwindow/MainForm.h"
#include "tests/access/support/SupportTesting.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_AccessOpeners {

using namespace supporttest;

namespace {

const QStringList kEntries{
    QStringLiteral("pmUsers/Чат поддержки клиентов"),
    QStringLiteral("pmUsers/Просроченные паспорта"),
    QStringLiteral("pmUsers/Проверка паспортов по базе недействительных"),
    QStringLiteral("pmUsers/Регистрация пользователей"),
    QStringLiteral("Администрирование/Поддержка пользователей (чат)"),
    QStringLiteral("Операции/Пользователи с просроченными паспортами"),
    QStringLiteral("Настройки/Настройка уведомлений"),
    QStringLiteral("Регистрация/Регистрация в качестве дилера/Дилер по продаже карт"),
    QStringLiteral("pmBtnReg/Дилер по приему платежей"),
};

struct Window
{
    explicit Window(const QString& informator = QString())
    {
        if (!informator.isEmpty())
            Serve(*t.f.server, {{QStringLiteral("getlist_informator"), informator}});
        Openers().Clear();
        w = std::make_unique<TfmMain>();
        w->Authorize = [this](QString& server) {
            t.f.api->UserKey->SetAccessComands(granted);
            t.f.api->ConfigKRV->Authorization->SetIsAuth(true);
            server = QStringLiteral("Стенд");
            return true;
        };
    }
    ~Window()
    {
        WaitWorkers();
        w.reset();
        Openers().Clear();
    }
    void LogIn(const QList<int32_t>& numbers)
    {
        granted = numbers;
        w->mMnInputClick();
    }
    // Until every worker has delivered and "Обновить" is back.
    bool WaitWorkers()
    {
        return QTest::qWaitFor(
            [this] { return TThreadMessageOperation::Running() == 0 && (!w || w->btnShowInformator->isEnabled()); },
            10000);
    }
    QList<TNewsBand*> Bands() const
    {
        return w->ScrollMaxNews->widget()->findChildren<TNewsBand*>(QString(), Qt::FindDirectChildrenOnly);
    }
    int Informs() const { return t.sent(QStringLiteral("getlist_informator")).size(); }

    Session t;
    std::unique_ptr<TfmMain> w;
    QList<int32_t> granted;
};

const QList<int32_t> kDemoRights{32311, 48152, 94499, 11254, 89021};

QByteArray Fixture(const char* name)
{
    QFile f(standin::Server::fixturesFolder() + QLatin1Char('/') + kFolder + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestAccessOpeners : public QObject
{
    Q_OBJECT

private slots:
    void entriesAreLiveOnceRegistered()
    {
        Window win;
        win.LogIn(kDemoRights);
        for (const QString& key : kEntries) {
            QVERIFY2(FindMainEntry(key), qPrintable(key));
            QVERIFY2(!win.w->EntryAvailable(key), qPrintable(key));
        }
        RegisterAccessOpeners();
        for (const QString& key : kEntries)
            QVERIFY2(win.w->EntryAvailable(key), qPrintable(key));
        QVERIFY(Openers().ThreadInformer());
        QVERIFY(Openers().HasDialog(QStringLiteral("ShowSupportDialog")));
        QVERIFY(win.w->Trigger(QStringLiteral("pmUsers/Проверка паспортов по базе недействительных")));
        QVERIFY(win.w->Screen(QStringLiteral("TfmPassportsChecked")));
    }

    void theWorkerCountsUnreadNotificationsByKind()
    {
        Window win(QStringLiteral("variants/informator_counts.xml"));
        RegisterAccessOpeners();
        win.LogIn(kDemoRights);
        QVERIFY(win.WaitWorkers());
        QCOMPARE(win.Informs(), 1);
        const auto sent = win.t.sent(QStringLiteral("getlist_informator"));
        QCOMPARE(sent[0].param(QStringLiteral("del_from_server")), QStringLiteral("0"));
        QCOMPARE(sent[0].param(QStringLiteral("set_this_read")), QStringLiteral("0"));
        QCOMPARE(sent[0].param(QStringLiteral("set_read_specified")), QString());
        QCOMPARE(win.w->FGifMessages->toolTip(), QStringLiteral("Сообщений: 3"));
        QCOMPARE(win.w->FGifMoney->toolTip(), QStringLiteral("Поступлений: 1"));
        QCOMPARE(win.w->FGifNew->toolTip(), QStringLiteral("Новостей: 2"));
        for (QLabel* l : {win.w->FGifMessages, win.w->FGifMoney, win.w->FGifNew})
            QVERIFY(l->isVisibleTo(win.w.get()));
        // "Только новые": the read row is left out; without it the read row is a band with a normal caption.
        QCOMPARE(win.Bands().size(), 6);
        win.w->chkOnlyNew->setChecked(false);
        win.w->btnShowInformator->click();
        QVERIFY(QTest::qWaitFor([&] { return win.Informs() == 2; }, 5000));
        QVERIFY(win.WaitWorkers());
        QCOMPARE(win.Bands().size(), 7);
        QVERIFY(win.Bands()[0]->btnCaption->font().bold());
        QVERIFY(!win.Bands()[6]->btnCaption->font().bold());
        QCOMPARE(win.w->FGifMoney->toolTip(), QStringLiteral("Поступлений: 1"));
    }

    void unreadNotificationsTurnTheEventsTabWhiteUntilItIsOpened()
    {
        Window win;
        RegisterAccessOpeners();
        win.w->resize(1280, 720);
        win.w->show();
        QVERIFY(QTest::qWaitForWindowExposed(win.w.get()));
        QTabWidget* tabs = win.w->pgCtrlMain;
        auto* mark = tabs->findChild<TEventsTabMark*>();
        QVERIFY(mark);
        // The painted tab: its background beside the caption, and whether the caption is still drawn on it.
        const auto tabPixels = [&](QWidget* sheet) {
            QApplication::processEvents();
            QTabBar* bar = tabs->tabBar();
            const QRect r = bar->tabRect(tabs->indexOf(sheet));
            const QImage image = bar->grab().toImage();
            bool dark = false;
            for (int x = r.left() + 3; x < r.right() - 3; ++x)
                dark = dark || QColor(image.pixel(x, r.center().y())).lightness() < 96;
            return std::pair{QColor(image.pixel(r.left() + 3, r.center().y())), dark};
        };
        const auto white = [&] { return tabPixels(win.w->tsHello).first == QColor(Qt::white); };
        // The feed fills the tab rather than a strip above an empty area.
        QVERIFY(win.w->ScrollMaxNews->height() > win.w->tsHello->height() / 2);

        // Read while the tab is in front: nothing to mark.
        win.LogIn(kDemoRights);
        QVERIFY(win.WaitWorkers());
        QCOMPARE(tabs->currentWidget(), win.w->tsHello);
        QVERIFY(!mark->Marked());

        tabs->setCurrentWidget(win.w->Sheet(QStringLiteral("tsOpZenk")));
        QVERIFY(!white());
        win.w->btnShowInformator->click();
        QVERIFY(QTest::qWaitFor([&] { return win.Informs() == 2; }, 5000));
        QVERIFY(win.WaitWorkers());
        QVERIFY(mark->Marked());
        QVERIFY(white());
        QVERIFY(tabPixels(win.w->tsHello).second);
        // Only the events tab: another tab behind the current one keeps the style's own colour.
        QWidget* other = win.w->Sheet(QStringLiteral("tsFinStOnline"));
        QVERIFY(tabs->indexOf(other) >= 0 && other != tabs->currentWidget());
        QVERIFY(tabPixels(other).first != QColor(Qt::white));
        testsupport::Shot(*win.w, QStringLiteral("events-tab-marked.png"));
        tabs->setCurrentWidget(win.w->tsHello);
        QVERIFY(!mark->Marked());
        testsupport::Shot(*win.w, QStringLiteral("events-tab-opened.png"));
        tabs->setCurrentWidget(win.w->Sheet(QStringLiteral("tsOpZenk")));
        QVERIFY(!white());

        // Only read rows shown: the tab stays as it is.
        win.w->chkOnlyNew->setChecked(false);
        Serve(*win.t.f.server, {{QStringLiteral("getlist_informator"), QStringLiteral("variants/informator_read.xml")}});
        tabs->setCurrentWidget(win.w->Sheet(QStringLiteral("tsOpZenk")));
        win.w->btnShowInformator->click();
        QVERIFY(QTest::qWaitFor([&] { return win.Informs() == 3; }, 5000));
        QVERIFY(win.WaitWorkers());
        QCOMPARE(win.Bands().size(), 1);
        QVERIFY(!mark->Marked());
        QVERIFY(!white());
    }

    void expandedBandsAreSentAsReadUntilTheNextLogin()
    {
        Window win;
        RegisterAccessOpeners();
        win.LogIn(kDemoRights);
        QVERIFY(win.WaitWorkers());
        const QList<TNewsBand*> bands = win.Bands();
        QCOMPARE(bands.size(), 3);
        QCOMPARE(bands[0]->btnCaption->text(), QStringLiteral("15.01.2024 10:00:00 Сообщение от технической поддержки по теме 101"));
        QCOMPARE(bands[0]->lblText->text(), QStringLiteral("Сидоров А. 000000000000007\nМы ответили на ваш вопрос."));
        win.w->findChild<TNewsBand*>(QStringLiteral("band12"))->btnCaption->click();
        win.w->findChild<TNewsBand*>(QStringLiteral("band12"))->btnCaption->click();   // closed again: counted once
        win.w->findChild<TNewsBand*>(QStringLiteral("band11"))->SetExpanded(true);
        QCOMPARE(win.w->ReadedMessages(), QStringLiteral("12,11"));
        win.w->btnShowInformator->click();
        QVERIFY(QTest::qWaitFor([&] { return win.Informs() == 2; }, 5000));
        QVERIFY(win.WaitWorkers());
        QCOMPARE(win.t.sent(QStringLiteral("getlist_informator"))[1].param(QStringLiteral("set_read_specified")),
                 QStringLiteral("12,11"));
        win.LogIn(kDemoRights);
        QVERIFY(QTest::qWaitFor([&] { return win.Informs() == 3; }, 5000));
        QVERIFY(win.WaitWorkers());
        QCOMPARE(win.t.sent(QStringLiteral("getlist_informator"))[2].param(QStringLiteral("set_read_specified")), QString());
    }

    void emptyOrFailedAnswersLeaveTheBands()
    {
        Window win;
        RegisterAccessOpeners();
        win.LogIn(kDemoRights);
        QVERIFY(win.WaitWorkers());
        QCOMPARE(win.Bands().size(), 3);
        Serve(*win.t.f.server, {{QStringLiteral("getlist_informator"), QStringLiteral("variants/informator_empty.xml")}});
        win.w->btnShowInformator->click();
        QVERIFY(QTest::qWaitFor([&] { return win.Informs() == 2; }, 5000));
        QVERIFY(win.WaitWorkers());
        QCOMPARE(win.Bands().size(), 3);
        win.t.f.server->script(QStringLiteral("getlist_informator"), {standin::Step::http(500), standin::Step::http(500)});
        win.w->btnShowInformator->click();
        QVERIFY(!win.w->btnShowInformator->isEnabled());
        QVERIFY(QTest::qWaitFor([&] { return win.Informs() == 4; }, 5000));   // two tries
        QVERIFY(win.WaitWorkers());
        QVERIFY(win.w->btnShowInformator->isEnabled());
        QCOMPARE(win.Bands().size(), 3);
        QVERIFY(win.w->FGifMessages->isVisibleTo(win.w.get()));
        QVERIFY(win.t.boxes().isEmpty());
    }

    void withoutItsRightTheWorkerSendsNothing()
    {
        Window win;
        RegisterAccessOpeners();
        win.LogIn({32311});
        QTest::qWait(50);
        QVERIFY(win.WaitWorkers());
        QCOMPARE(win.Informs(), 0);
        QVERIFY(win.Bands().isEmpty());
        QVERIFY(!win.w->FGifMessages->isVisibleTo(win.w.get()));
        QVERIFY(win.w->btnShowInformator->isEnabled());
    }

    // The first user's notifications are still on their way when another login begins: they never reach the
    // panel, which shows the second user's items only, before and after the late answer arrives.
    void aLaterLoginNeverSeesTheEarlierOnesNotifications()
    {
        Window win;   // the shipped answer: three bands
        RegisterAccessOpeners();
        win.t.f.server->script(QStringLiteral("getlist_informator"),
                               {standin::Step::stall(1500), standin::Step::raw(Fixture("variants/informator_counts.xml"))});
        win.LogIn(kDemoRights);
        QVERIFY(QTest::qWaitFor([&] { return win.Informs() == 1; }, 5000));
        win.LogIn(kDemoRights);
        QVERIFY(QTest::qWaitFor([&] { return win.Informs() == 2; }, 5000));
        QTRY_COMPARE(win.Bands().size(), 6);
        QVERIFY(win.WaitWorkers());   // the late answer has come and gone
        QCOMPARE(win.Bands().size(), 6);
        QCOMPARE(win.w->FGifMessages->toolTip(), QStringLiteral("Сообщений: 3"));
        QCOMPARE(win.w->btnShowInformator->text(), QStringLiteral("Обновить"));
    }

    // Within a session an empty answer, or a key that has no notifications, leaves the bands as they are; a new
    // login starts from an empty feed, so that none of the earlier user's notifications stays on screen.
    void aNewLoginShowsNoneOfTheEarlierFeed_data()
    {
        QTest::addColumn<QList<int32_t>>("rights");
        QTest::addColumn<QString>("feed");   // what the second login's refresh answers; empty: the shipped answer
        QTest::newRow("a key without the notifications") << QList<int32_t>{32311} << QString();
        QTest::newRow("an empty feed") << kDemoRights << QStringLiteral("variants/informator_empty.xml");
    }
    void aNewLoginShowsNoneOfTheEarlierFeed()
    {
        QFETCH(QList<int32_t>, rights);
        QFETCH(QString, feed);
        Window win;   // the shipped answer: three unread bands, one of them incoming funds
        RegisterAccessOpeners();
        win.LogIn(kDemoRights);
        QVERIFY(win.WaitWorkers());
        QCOMPARE(win.Bands().size(), 3);
        QVERIFY(win.w->FGifMoney->isVisibleTo(win.w.get()));
        if (!feed.isEmpty())
            Serve(*win.t.f.server, {{QStringLiteral("getlist_informator"), feed}});
        win.LogIn(rights);
        // The second login's refresh may start its worker a moment later: its request is waited for.
        QTRY_COMPARE(win.Informs(), feed.isEmpty() ? 1 : 2);
        QVERIFY(win.WaitWorkers());
        QCOMPARE(win.Informs(), feed.isEmpty() ? 1 : 2);
        QVERIFY(win.Bands().isEmpty());
        for (QLabel* indicator : {win.w->FGifMessages, win.w->FGifNew, win.w->FGifMoney})
            QVERIFY(!indicator->isVisibleTo(win.w.get()));
        QVERIFY(win.w->FGifMoney->toolTip() != QStringLiteral("Поступлений: 1"));   // the first user's count
        for (QLabel* label : win.w->findChildren<QLabel*>())
            QVERIFY2(!label->text().contains(QLatin1String("40817810000000000042")), qPrintable(label->text()));
        for (QAbstractButton* button : win.w->findChildren<QAbstractButton*>())
            QVERIFY2(!button->text().contains(QStringLiteral("Приход средств")), qPrintable(button->text()));
    }

    // A silent server: "Обновить" shows the wait, then offers to cancel it; asked again, the panel takes the new
    // answer, and the cancelled one is dropped when it comes at last.
    void aSilentServerCanBeCancelledAndAskedAgain()
    {
        Window win;
        RegisterAccessOpeners();
        win.w->InformerPatienceMs = 100;
        win.t.f.server->script(QStringLiteral("getlist_informator"),
                               {standin::Step::stall(1500), standin::Step::raw(Fixture("variants/informator_counts.xml"))});
        QPushButton* refresh = win.w->btnShowInformator;
        win.LogIn(kDemoRights);
        QCOMPARE(refresh->text(), QStringLiteral("Ожидание ответа…"));
        QVERIFY(!refresh->isEnabled());
        QTRY_VERIFY(refresh->isEnabled());
        QCOMPARE(refresh->text(), QStringLiteral("Отменить"));
        if (qEnvironmentVariableIsSet("BREVANTO_SHOTS"))
            win.w->pnlInformator->grab().save(QStringLiteral("/tmp/shot-notifications-waiting.png"));
        refresh->click();
        QCOMPARE(refresh->text(), QStringLiteral("Обновить"));
        QVERIFY(refresh->isEnabled());
        QCOMPARE(win.Informs(), 1);
        refresh->click();
        QVERIFY(QTest::qWaitFor([&] { return win.Informs() == 2; }, 5000));
        QTRY_COMPARE(win.Bands().size(), 6);
        QVERIFY(win.WaitWorkers());
        QCOMPARE(win.Bands().size(), 6);
        QCOMPARE(refresh->text(), QStringLiteral("Обновить"));
    }

    void anIndicatorClickOpensTheTopicsTab()
    {
        Window win;
        RegisterAccessOpeners();
        win.LogIn(kDemoRights);
        QVERIFY(win.WaitWorkers());
        QLabel* indicator = win.w->FGifNew;
        QVERIFY(indicator->isVisibleTo(win.w.get()));
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), indicator->mapToGlobal(QPointF(2, 2)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(indicator, &release);
        auto* topics = qobject_cast<TfmAdminSupportTopics*>(win.w->Screen(QStringLiteral("TfmAdminSupportTopics")));
        QVERIFY(topics);
        QCOMPARE(win.w->pgCtrlMain->currentWidget(), win.w->Sheet(QStringLiteral("tsAdmSupportTopic")));
        QCOMPARE(topics->DataSet()->RecordCount(), 8);
    }

    // The indicators open the chat as its menu item does, so they take its right: a key with the notifications
    // but not the chat sees its indicators and opens nothing with them.
    void anIndicatorClickWithoutTheChatsRightOpensNothing()
    {
        Window win;
        RegisterAccessOpeners();
        win.LogIn({89021});
        QVERIFY(win.WaitWorkers());
        QLabel* indicator = win.w->FGifMessages;
        QVERIFY(indicator->isVisibleTo(win.w.get()));
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), indicator->mapToGlobal(QPointF(2, 2)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(indicator, &release);
        QVERIFY(!win.w->Screen(QStringLiteral("TfmAdminSupportTopics")));
        QCOMPARE(win.t.sent(QStringLiteral("admin_getlist_support_topic")).size(), 0);
        QVERIFY(!win.w->pgCtrlMain->IsSheetVisible(win.w->Sheet(QStringLiteral("tsAdmSupportTopic"))));
        QVERIFY(win.t.boxes().isEmpty());
    }
};

BREVANTO_QTEST(TestAccessOpeners)

} // namespace tst_AccessOpeners

#include "tst_AccessOpeners.moc"

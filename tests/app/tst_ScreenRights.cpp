// A screen or dialog that a numbered command of the main window opens checks that number itself, whatever built
// it: every such form of the table, built directly by the program's own opener, and the roads other screens,
// a sheet and the pickers take to them, on the demo stand-in with a key without the number and with it. And a
// login starts clean: every window the previous login opened is gone after it.
#include "access/rights/OpAdvUserList.h"
#include "access/support/AdminSupportTopics.h"
#include "access/support/FmNotify.h"
#include "accounts/deposits/DepositList.h"
#include "accounts/deposits/HandlingList.h"
#include "cards/stock/AdmVarnelCardList.h"
#include "cards/stock/AdmVarnelCardOrderList.h"
#include "cards/stock/CardOperationList.h"
#include "network/points/AdmAcceptPoints.h"
#include "network/points/ListBankomat.h"
#include "network/points/ListPayterm.h"
#include "operations/antifraud/AdmPointsAntifraud.h"
#include "operations/finstat/FinStOnline.h"
#include "operations/management/FreeTransactList.h"
#include "operations/reports/ReportFree.h"
#include "operations/reports/StNoPay.h"
#include "services/forms/MnTransactList.h"
#include "accounts/payments/RegProgramer.h"
#include "app/ProgramOpeners.h"
#include "cards/pins/PincodeSummary.h"
#include "core/dictionaries/LoadDB.h"
#include "core/local/ConfigKRV.h"
#include "core/service/WaitWindow.h"
#include "network/incass/Incass2CollectorsList.h"
#include "network/incass/IncassOrder.h"
#include "shell/ModalRunner.h"
#include "shell/Pickers.h"
#include "shell/ScreenRight.h"
#include "shell/lists/ChildForm.h"
#include "shell/mainwindow/MainEntries.h"
#include "shell/mainwindow/MainForm.h"
#include "tests/support/DemoSession.h"
#include "tests/support/StandinRequests.h"
#include "users/list/AdmListUsers.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_ScreenRights {

namespace {

QString ClassOf(const QObject& form)
{
    return QString::fromLatin1(form.metaObject()->className());
}

// What an opening showed: dialogs that reached the modal runner (answered "Отмена"), windows run modally past it
// (closed once seen) and windows shown without modality.
class Watch
{
public:
    explicit Watch(std::function<void(QDialog&)> inspect = {})
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                FBefore.insert(w);
        SetModalRunner([this, inspect](QDialog& dialog) {
            forms << ClassOf(dialog);
            if (inspect)
                inspect(dialog);
            return int(QDialog::Rejected);
        });
        FTimer.setInterval(20);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && !qobject_cast<TfmWaitMini*>(modal)) {
                forms << ClassOf(*modal);
                modal->close();
            }
        });
        FTimer.start();
    }
    ~Watch()
    {
        SetModalRunner({});
        for (QWidget* w : NewWindows()) {
            w->close();
            w->deleteLater();
        }
        QCoreApplication::processEvents();
    }

    QList<QWidget*> NewWindows() const
    {
        QList<QWidget*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !FBefore.contains(w) && !qobject_cast<TfmWaitMini*>(w) && w->windowType() != Qt::Popup
                && w->windowType() != Qt::ToolTip)
                out << w;
        return out;
    }
    QStringList Opened() const
    {
        QStringList out = forms;
        for (QWidget* w : NewWindows())
            out << ClassOf(*w);
        return out;
    }

    QStringList forms;

private:
    QSet<QWidget*> FBefore;
    QTimer FTimer;
};

// The demo stand-in with the program's openers and a host window the forms are built in.
class Bench
{
public:
    Bench()
    {
        QString why;
        ready = s.Ready(why);
        if (!ready)
            qWarning("%s", qPrintable(why));
        RegisterProgramOpeners();
        host.resize(800, 600);
        sheet = new QWidget(&host);
        new QVBoxLayout(sheet);
        auto* layout = new QVBoxLayout(&host);
        layout->addWidget(sheet);
        // Left hidden, as a sheet is while its screen is made: a screen shown there is shown, not yet visible.
    }

    // The key grants every command of the table but `withheld`.
    void Grant(const QSet<int32_t>& withheld)
    {
        Settle();
        QList<int32_t> numbers;
        for (int32_t n : MainEntryNumbers())
            if (!withheld.contains(n))
                numbers << n;
        s.f.api->UserKey->SetAccessComands(numbers);
        s.f.server->clearRequests();
        s.messages->shown.clear();
    }
    // The key grants `granted` and nothing else.
    void GrantOnly(const QSet<int32_t>& granted)
    {
        Settle();
        s.f.api->UserKey->SetAccessComands(QList<int32_t>(granted.begin(), granted.end()));
        s.f.server->clearRequests();
        s.messages->shown.clear();
    }
    // What the form before left going in the background (a worker, a deferred fetch) arrives before the count
    // starts again.
    void Settle()
    {
        // A dialog's accounts are asked by a worker that waits before it sends and may outlive the dialog.
        for (int round = 0; round < 500 && TThreadListZenk::Running() > 0; ++round)
            QTest::qWait(20);
        int last = -1;
        for (int round = 0, quiet = 0; round < 100 && quiet < 5; ++round) {
            quiet = s.f.server->requestCount() == last ? quiet + 1 : 0;
            last = s.f.server->requestCount();
            QTest::qWait(20);
        }
    }
    // Until a login's requests are done, the notifications worker's among them: it starts on its own thread and
    // may ask after everything else has gone quiet.
    void SettleLogin(const TfmMain& window)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!window.InformerWaiting(), 10000);
        Settle();
    }
    // The error box said which command is missing.
    bool SaidMissing(int32_t command) const
    {
        for (const QString& text : s.Errors())
            if (text.contains(QStringLiteral("Недостаточно прав")) && text.contains(QString::number(command)))
                return true;
        return false;
    }
    int Requests() const { return s.f.server->requestCount(); }
    QStringList Sent() const
    {
        QStringList out;
        for (const auto& r : s.f.server->requests())
            out << r.cmd();
        return out;
    }
    int RequestsOf(const char* cmd) const
    {
        return testsupport::RequestsOf(*s.f.server, QString::fromLatin1(cmd)).size();
    }

    testsupport::DemoSession s;
    bool ready = false;
    QWidget host;
    QWidget* sheet = nullptr;
};

// Builds the entry's screen or runs its dialog by the registered opener itself, past the main window and the
// registry's openings.
void OpenDirectly(const TMainEntry& e, Bench& b, QStringList& faults)
{
    try {
        if (e.Kind == TEntryKind::Tab) {
            std::unique_ptr<TChildForm> screen(Openers().Screen(e.Opener)(&b.host, b.sheet, e.Args));
            if (screen) {
                screen->show();
                QCoreApplication::processEvents();
                if (!screen->isHidden())
                    faults << ClassOf(*screen);
            }
        } else {
            Openers().Dialog(e.Opener)(&b.host, e.Args);
        }
    } catch (const std::exception& error) {
        faults << QStringLiteral("threw: ") + QString::fromUtf8(error.what());
    }
    QCoreApplication::processEvents();
}

// The numbers of the main window's commands that open `name`; empty when none of them is numbered.
QSet<int32_t> OwnNumbers(const QString& name, const TOpenArgs& args)
{
    QSet<int32_t> own;
    for (const TMainEntry* e : EntriesOpening(name, args)) {
        if (e->Command < 1)
            return {};
        own.insert(e->Command);
    }
    return own;
}

// The arguments a command of the main window opens `name` with.
TOpenArgs EntryArgs(const QString& name)
{
    const QList<const TMainEntry*> entries = EntriesOpening(name, {});
    return entries.isEmpty() ? TOpenArgs() : entries.first()->Args;
}

// Every item of a menu and its submenus that a user can choose.
void Items(QMenu* menu, QList<QPair<QMenu*, QAction*>>& out)
{
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        if (a->menu())
            Items(a->menu(), out);
        else
            out << qMakePair(menu, a);
    }
}

} // namespace

class TestScreenRights : public QObject
{
    Q_OBJECT

private slots:
    // Every form whose every command is numbered, built directly: without its numbers nothing opens, nothing is
    // sent and the box names what is missing; with them it opens.
    void everyNumberedFormChecksItsOwnRight()
    {
        Bench b;
        QVERIFY(b.ready);
        QSet<QString> walked;
        QStringList faults;
        for (const TMainEntry& e : MainEntries()) {
            if ((e.Kind != TEntryKind::Tab && e.Kind != TEntryKind::Dialog) || e.Command < 1
                || walked.contains(e.Opener))
                continue;
            walked.insert(e.Opener);
            // A form another command opens for everybody is no one's to guard.
            QSet<int32_t> own;
            bool guarded = true;
            for (const TMainEntry* other : EntriesOpening(e.Opener, {})) {
                guarded = guarded && other->Command > 0;
                own.insert(other->Command);
            }
            if (!guarded)
                continue;
            for (const bool granted : {false, true}) {
                b.Grant(granted ? QSet<int32_t>() : own);
                QStringList shown;
                QStringList opened;
                {
                    Watch watch;
                    OpenDirectly(e, b, shown);
                    opened = watch.Opened() + shown;
                }
                const QString row = e.Opener + QStringLiteral(" (") + QString::number(e.Command) + u')';
                if (!granted && (!opened.isEmpty() || b.Requests() > 0 || !b.SaidMissing(e.Command)))
                    faults << row + QStringLiteral(" without its number: opened ") + opened.join(u',')
                                  + QStringLiteral(", sent ") + b.Sent().join(u',')
                                  + QStringLiteral(", boxes ") + b.s.Errors().join(QStringLiteral(" | "));
                if (granted && opened.isEmpty())
                    faults << row + QStringLiteral(" with its number opens nothing");
            }
        }
        for (const QString& fault : faults)
            qWarning("%s", qPrintable(fault));
        QVERIFY2(faults.isEmpty(), qPrintable(QString::number(faults.size()) + QStringLiteral(" forms fail (above)")));
        QVERIFY(walked.contains(QStringLiteral("TfmPinReserve")));
    }

    // The PIN summary's "Резерв терминала" builds the reserve itself.
    void theSummarysReserveChecksTheReservesNumber()
    {
        Bench b;
        QVERIFY(b.ready);
        for (const bool granted : {false, true}) {
            b.Grant(granted ? QSet<int32_t>() : QSet<int32_t>{37151});
            std::unique_ptr<TChildForm> summary(
                Openers().Screen(QStringLiteral("TfmPincodeSummary"))(&b.host, b.sheet, {}));
            summary->show();
            b.s.f.server->clearRequests();
            Watch watch;
            summary->findChild<QPushButton*>(QStringLiteral("btnReserve"))->click();
            QCoreApplication::processEvents();
            if (granted) {
                QCOMPARE(watch.Opened(), QStringList{QStringLiteral("TfmPinReserve")});
                QCOMPARE(b.RequestsOf("getlist_point"), 1);
            } else {
                QVERIFY2(watch.Opened().isEmpty(), qPrintable(watch.Opened().join(u',')));
                QCOMPARE(b.Requests(), 0);
                QVERIFY(b.SaidMissing(37151));
            }
        }
    }

    // The order editor's collectors picker offers the choice; the directory's changes only with its number.
    void theCollectorsPickerChangesNothingWithoutTheDirectorysNumber()
    {
        Bench b;
        QVERIFY(b.ready);
        for (const bool granted : {false, true}) {
            b.Grant(granted ? QSet<int32_t>() : QSet<int32_t>{41101});
            TfmIncass2Order order(&b.host);
            b.s.f.server->clearRequests();
            bool changesOffered = false;
            Watch watch([&changesOffered](QDialog& dialog) {
                auto* list = qobject_cast<TfmIncass2CollectorsList*>(&dialog);
                if (!list)
                    return;
                changesOffered = !list->btnAdd->isHidden() || !list->btnEdit->isHidden() || !list->btnDelete->isHidden();
                list->AddClick();
                list->DeleteClick();
            });
            order.btnCollectors->click();
            QCoreApplication::processEvents();
            QVERIFY(watch.forms.contains(QStringLiteral("TfmIncass2CollectorsList")));
            QVERIFY(b.RequestsOf("getlist_collectors") > 0);
            QCOMPARE(changesOffered, granted);
            // "Добавить" opens the collector's editor only with the number.
            QCOMPARE(watch.forms.contains(QStringLiteral("TfmIncass2Collector")), granted);
            QVERIFY(b.s.Errors().filter(QStringLiteral("Недостаточно прав")).isEmpty());
        }
    }

    // The persons list's "Регистрация" builds the registration itself.
    void thePersonsRegistrationChecksItsNumber()
    {
        Bench b;
        QVERIFY(b.ready);
        for (const bool granted : {false, true}) {
            b.Grant(granted ? QSet<int32_t>() : QSet<int32_t>{89104});
            auto* list = static_cast<TfmOpAdvUserList*>(
                Openers().Screen(QStringLiteral("TfmOpAdvUserList"))(&b.host, b.sheet, {}));
            std::unique_ptr<TChildForm> owner(list);
            list->show();
            b.s.f.server->clearRequests();
            b.s.messages->shown.clear();
            Watch watch;
            list->btnRegister->click();
            QCoreApplication::processEvents();
            if (granted) {
                QCOMPARE(watch.Opened(), QStringList{QStringLiteral("TfmRegAdvUser")});
            } else {
                QVERIFY(watch.Opened().isEmpty());
                QCOMPARE(b.Requests(), 0);
                QVERIFY(b.SaidMissing(89104));
            }
        }
    }

    // "Счета" is numbered 0 but opens into the sheet of 12331: without it the sheet is not made current and nothing
    // is fetched into it, neither by the entry nor by the sheet itself; the entry says why.
    void aSheetTheKeyLacksIsNeitherCurrentNorFilled()
    {
        Bench b;
        QVERIFY(b.ready);
        for (const bool granted : {false, true}) {
            TfmMain window;
            window.Authorize = [&b, granted](QString& server) {
                b.Grant(granted ? QSet<int32_t>() : QSet<int32_t>{12331});
                b.s.f.api->ConfigKRV->Authorization->SetIsAuth(true);
                server = QStringLiteral("Демо-сервер");
                return true;
            };
            window.mMnInputClick();
            QVERIFY(window.LoggedIn());
            b.SettleLogin(window);
            b.s.f.server->clearRequests();
            b.s.messages->shown.clear();
            QWidget* zenk = window.Sheet(QStringLiteral("tsOpZenk"));
            QVERIFY(window.Trigger(QStringLiteral("pmStat/Счета")));
            QCoreApplication::processEvents();
            QCOMPARE(window.pgCtrlMain->currentWidget() == zenk, granted);
            QCOMPARE(window.Screen(QStringLiteral("TfmOpZenk")) != nullptr, granted);
            if (!granted) {
                QVERIFY(b.SaidMissing(12331));
                window.pgCtrlMain->setCurrentWidget(zenk);
                QCoreApplication::processEvents();
                QVERIFY(!window.Screen(QStringLiteral("TfmOpZenk")));
                QCOMPARE(b.Requests(), 0);
            } else {
                QVERIFY(b.Requests() > 0);
            }
        }
    }

    // Where an entry's number and its sheet's differ, the screen's own description decides: the deposits' own mode
    // opens by 53311 alone, while the users list, the ATMs, the points and the incassation orders keep their sheets'
    // numbers as well; the hidden commands of the points and orders carry the numbers those descriptions give.
    void theScreensOwnNumbersDecideBetweenEntryAndSheet_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QList<int>>("withheld");
        QTest::addColumn<int>("missing");   // 0: it opens
        QTest::newRow("own deposits without the administration's number")
            << "Операции/Депозиты и вклады/Список вкладов" << "TfmPayDepositList" << QList<int>{73311} << 0;
        QTest::newRow("administration's deposits without the own mode's number")
            << "pmDepositAndCredit/Вклады" << "TfmPayDepositList" << QList<int>{53311} << 0;
        QTest::newRow("administration's deposits without theirs")
            << "pmDepositAndCredit/Вклады" << "TfmPayDepositList" << QList<int>{73311} << 73311;
        QTest::newRow("users list without its sheet's number")
            << "pmUsers/Список пользователей" << "TfmAdmListUsers" << QList<int>{73402} << 73402;
        QTest::newRow("ATMs without their sheet's number")
            << "pmAtm/Список банкоматов" << "TfmListBankomat" << QList<int>{15421} << 15421;
        QTest::newRow("points of the registration menu without 11521")
            << "Регистрация/Точки по приему платежей" << "TfmMnPointList" << QList<int>{11521} << 11521;
        QTest::newRow("points by 11521 without 11522")
            << "pmBtnTerm/Список дилерских точек" << "TfmMnPointList" << QList<int>{11522} << 0;
        QTest::newRow("incassation journal without 41051")
            << "Статистика/Журнал инкассации терминала" << "TfmIncass2OrderList" << QList<int>{41051} << 41051;
        QTest::newRow("incassation journal without the orders item's number")
            << "Статистика/Журнал инкассации терминала" << "TfmIncass2OrderList" << QList<int>{41091} << 0;
    }
    void theScreensOwnNumbersDecideBetweenEntryAndSheet()
    {
        QFETCH(QString, entry);
        QFETCH(QString, screen);
        QFETCH(QList<int>, withheld);
        QFETCH(int, missing);
        Bench b;
        QVERIFY(b.ready);
        TfmMain window;
        window.Authorize = [&b, &withheld](QString& server) {
            b.Grant(QSet<int32_t>(withheld.begin(), withheld.end()));
            b.s.f.api->ConfigKRV->Authorization->SetIsAuth(true);
            server = QStringLiteral("Демо-сервер");
            return true;
        };
        window.mMnInputClick();
        QVERIFY(window.LoggedIn());
        b.SettleLogin(window);
        b.s.f.server->clearRequests();
        b.s.messages->shown.clear();
        const TMainEntry* e = FindMainEntry(entry);
        QVERIFY(e);
        // A command whose own number is withheld is closed as its disabled control is, and says nothing.
        const bool entryOpen = !withheld.contains(e->Command);
        QCOMPARE(window.Trigger(entry), entryOpen);
        QCoreApplication::processEvents();
        QWidget* sheet = window.Sheet(e->Sheet);
        QVERIFY(sheet);
        const bool opens = missing == 0;
        QCOMPARE(window.Screen(screen) != nullptr, opens);
        QCOMPARE(window.pgCtrlMain->currentWidget() == sheet, opens);
        if (opens) {
            QVERIFY(window.pgCtrlMain->IsSheetEnabled(sheet));
            QVERIFY(b.Requests() > 0);
        } else if (entryOpen) {
            QVERIFY(!window.pgCtrlMain->IsSheetEnabled(sheet));
            QVERIFY2(b.SaidMissing(missing), qPrintable(b.s.Errors().join(u'|')));
        }
        if (!opens)
            QVERIFY2(b.Requests() == 0, qPrintable(b.Sent().join(u' ')));
    }

    // The users picker has no number of its own: every "…" that picks a subdealer opens it with a key without the
    // users list's number, without the list's menus.
    void theSubdealerPickerOpensWithoutTheUsersListsNumber()
    {
        Bench b;
        QVERIFY(b.ready);
        b.Grant({73401, 73402});
        Watch watch;
        QString ids, names;
        QVERIFY(!pickers::GetSubdialer(false, ids, names, &b.host));
        QCOMPARE(watch.forms, QStringList{QStringLiteral("TfmAdmListUsers")});
        QVERIFY(b.s.Errors().filter(QStringLiteral("Недостаточно прав")).isEmpty());
    }

    // The same through each screen's own "…": built by its opener with its own number but without the users list's,
    // the button opens the picker and no box refuses it.
    void everySubdealerButtonOpensThePicker()
    {
        Bench b;
        QVERIFY(b.ready);
        struct Row
        {
            const char* screen;
            TOpenArgs args;
            std::function<void(TChildForm&)> click;
        };
        const QList<Row> rows{
            {"TfmPayDepositList", {{QStringLiteral("FAdmin"), true}},
             [](TChildForm& s) { static_cast<TfmPayDepositList&>(s).btnPickUsersClick(); }},
            {"TfmHandlingList", {}, [](TChildForm& s) { static_cast<TfmHandlingList&>(s).btnPickUsersClick(); }},
            {"TfmListPayterm", {}, [](TChildForm& s) { static_cast<TfmListPayterm&>(s).FilterButtonClick(); }},
            {"TfmListBankomat", {}, [](TChildForm& s) { static_cast<TfmListBankomat&>(s).SubdealerFilterClick(); }},
            {"TfmAdmAcceptPoints", {}, [](TChildForm& s) { static_cast<TfmAdmAcceptPoints&>(s).FindUserClick(); }},
            {"TfmAdminSupportTopics", {},
             [](TChildForm& s) { static_cast<TfmAdminSupportTopics&>(s).SearchUserClick(); }},
            {"TfmCardOperationList", {},
             [](TChildForm& s) { static_cast<TfmCardOperationList&>(s).SearchUserClick(); }},
            {"TfmAdmVarnelCardOrderList", {},
             [](TChildForm& s) { static_cast<TfmAdmVarnelCardOrderList&>(s).SearchUserClick(); }},
            {"TfmAdmVarnelCardList", {},
             [](TChildForm& s) { static_cast<TfmAdmVarnelCardList&>(s).SearchUserClick(); }},
            {"TfmStNoPay", {}, [](TChildForm& s) { static_cast<TfmStNoPay&>(s).btnSubdealersClick(); }},
            {"TfmFinStOnline", {}, [](TChildForm& s) { static_cast<TfmFinStOnline&>(s).btnSubdealersClick(); }},
            {"TfmFreeTransactList", {},
             [](TChildForm& s) { static_cast<TfmFreeTransactList&>(s).btnSubdealersClick(); }},
            {"TfmMnTransactList", {}, [](TChildForm& s) { static_cast<TfmMnTransactList&>(s).btnSubdealerClick(); }},
            {"TfmAdmPointsAntifraud", {}, [](TChildForm& s) {
                 TFmAddAntifraudPoints add(&s);
                 add.btnUserClick();
             }},
        };
        QStringList faults;
        for (const Row& row : rows) {
            b.Grant({73401, 73402});
            const QString name = QString::fromLatin1(row.screen);
            std::unique_ptr<TChildForm> screen(Openers().Screen(name)(&b.host, b.sheet, row.args));
            if (!screen) {
                faults << name + QStringLiteral(": not built");
                continue;
            }
            screen->show();
            QCoreApplication::processEvents();
            b.s.messages->shown.clear();
            QStringList forms;
            {
                Watch watch;
                row.click(*screen);
                QCoreApplication::processEvents();
                forms = watch.forms;
            }
            if (!forms.contains(QStringLiteral("TfmAdmListUsers"))
                || !b.s.Errors().filter(QStringLiteral("Недостаточно прав")).isEmpty())
                faults << name + QStringLiteral(": opened ") + forms.join(u',') + QStringLiteral(", boxes ")
                              + b.s.Errors().join(u'|');
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // Every screen of the registry, built by its opener past the registry's check: building sends nothing,
    // whatever the key; shown without its number it stays hidden with the box naming the number and has still
    // sent nothing; with it, it shows. The registry's own opening refuses without building it.
    void everyScreenSendsNothingBeforeItsCheck()
    {
        Bench b;
        QVERIFY(b.ready);
        QStringList faults;
        for (const QString& name : Openers().ScreenNames()) {
            const TOpenArgs args = EntryArgs(name);
            const QSet<int32_t> own = OwnNumbers(name, args);
            for (const bool granted : {false, true}) {
                if (!granted && own.isEmpty())
                    continue;
                b.Grant(granted ? QSet<int32_t>() : own);
                const QString row = name + (granted ? QStringLiteral(" with its number: ") : QStringLiteral(" without: "));
                Watch watch;
                std::unique_ptr<TChildForm> screen;
                try {
                    screen.reset(Openers().Screen(name)(&b.host, b.sheet, args));
                } catch (const std::exception& error) {
                    faults << row + QStringLiteral("threw ") + QString::fromUtf8(error.what());
                    continue;
                }
                QCoreApplication::processEvents();
                if (b.Requests() > 0)
                    faults << row + QStringLiteral("sent while built: ") + b.Sent().join(u',');
                if (!screen)
                    continue;
                SetRightArgs(screen.get(), args);
                screen->show();
                QCoreApplication::processEvents();
                if (!granted && (!screen->isHidden() || b.Requests() > 0 || !b.SaidMissing(*own.begin())))
                    faults << row + QStringLiteral("shown ") + QString::number(!screen->isHidden())
                                  + QStringLiteral(", sent ") + b.Sent().join(u',') + QStringLiteral(", boxes ")
                                  + b.s.Errors().join(u'|');
                if (granted && screen->isHidden())
                    faults << row + QStringLiteral("stays hidden: ") + b.s.Errors().join(u'|');
                screen.reset();
                if (!granted) {
                    b.s.messages->shown.clear();
                    std::unique_ptr<TChildForm> opened(Openers().OpenScreen(name, &b.host, b.sheet, args));
                    if (opened || b.Requests() > 0 || !b.SaidMissing(*own.begin()))
                        faults << row + QStringLiteral("the registry's opening built it or sent ") + b.Sent().join(u',');
                }
            }
        }
        for (const QString& fault : faults)
            qWarning("%s", qPrintable(fault));
        QVERIFY2(faults.isEmpty(), qPrintable(QString::number(faults.size()) + QStringLiteral(" faults (above)")));
    }

    // Every dialog of the registry, run by its opener past the registry's check and through the registry: without
    // its number nothing opens, nothing is sent and the box names the number; with it the dialog opens.
    void everyDialogSendsNothingBeforeItsCheck()
    {
        Bench b;
        QVERIFY(b.ready);
        QStringList faults;
        for (const QString& name : Openers().DialogNames()) {
            TOpenArgs args = EntryArgs(name);
            // A user's ID given to a dialog asks the server for that user: only after the check.
            if (!args.contains(QStringLiteral("uid")))
                args.insert(QStringLiteral("uid"), QStringLiteral("710000000000001"));
            const QSet<int32_t> own = OwnNumbers(name, args);
            if (own.isEmpty())
                continue;
            for (const bool registry : {false, true}) {
                b.Grant(own);
                QStringList opened;
                try {
                    Watch watch;
                    if (registry)
                        Openers().OpenDialog(name, &b.host, args);
                    else
                        Openers().Dialog(name)(&b.host, args);
                    QCoreApplication::processEvents();
                    opened = watch.Opened();
                } catch (const std::exception& error) {
                    opened << QStringLiteral("threw ") + QString::fromUtf8(error.what());
                }
                if (!opened.isEmpty() || b.Requests() > 0 || !b.SaidMissing(*own.begin()))
                    faults << name + (registry ? QStringLiteral(" by the registry") : QStringLiteral(" directly"))
                                  + QStringLiteral(": opened ") + opened.join(u',') + QStringLiteral(", sent ")
                                  + b.Sent().join(u',') + QStringLiteral(", boxes ") + b.s.Errors().join(u'|');
            }
        }
        for (const QString& fault : faults)
            qWarning("%s", qPrintable(fault));
        QVERIFY2(faults.isEmpty(), qPrintable(QString::number(faults.size()) + QStringLiteral(" faults (above)")));
    }

    // The users list's single-user pop-up carries numbers that its windows do not check: with a key that grants
    // the list and nothing else, no item is refused by the program (the server refuses what the key lacks), and
    // "Доступ по IP" opens for the row's user, asking the server only once it is open.
    void theUsersListsPopupOpensItsWindowsForEveryUser()
    {
        Bench b;
        QVERIFY(b.ready);
        b.GrantOnly(OwnNumbers(QStringLiteral("TfmAdmListUsers"), {}));
        std::unique_ptr<TChildForm> screen(
            Openers().OpenScreen(QStringLiteral("TfmAdmListUsers"), &b.host, b.sheet, {}));
        QVERIFY(screen);
        auto* users = static_cast<TfmAdmListUsers*>(screen.get());
        users->show();
        QVERIFY(users->Refresh());
        QVERIFY(!users->CurrentUid().isEmpty());
        auto* menu = users->findChild<QMenu*>(QStringLiteral("pmUser"));
        QVERIFY(menu);
        QList<QPair<QMenu*, QAction*>> items;
        Items(menu, items);
        QStringList faults;
        for (const auto& [owner, item] : items) {
            b.Settle();
            b.s.f.server->clearRequests();
            b.s.messages->shown.clear();
            QStringList forms;
            int statusWhenOpen = -1;
            {
                Watch watch([&b, &statusWhenOpen](QDialog& dialog) {
                    if (ClassOf(dialog) == QLatin1String("TfmSecIp"))
                        statusWhenOpen = b.RequestsOf("get_access_ip_status");
                });
                emit owner->aboutToShow();
                if (item->isEnabled())
                    item->trigger();
                QCoreApplication::processEvents();
                forms = watch.Opened();
            }
            if (!b.s.Errors().filter(QStringLiteral("Недостаточно прав")).isEmpty())
                faults << item->text() + QStringLiteral(": ") + b.s.Errors().join(u'|');
            if (item->objectName() == QLatin1String("miAccessIp")
                && (!forms.contains(QStringLiteral("TfmSecIp")) || statusWhenOpen != 1))
                faults << QStringLiteral("Доступ по IP: opened ") + forms.join(u',') + QStringLiteral(", sent ")
                              + b.Sent().join(u',');
            users->show();
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // A successful login closes every window the previous one opened: a screen in a window of its own, a dialog
    // shown without modality with what its user typed, the new-message pop-up, a plain window and the dialog
    // kept between openings; none of them sends anything afterwards.
    void aLoginClosesEveryWindowOfTheOneBefore()
    {
        Bench b;
        QVERIFY(b.ready);
        TfmMain window;
        window.Authorize = [&b](QString& server) {
            b.Grant({});
            b.s.f.api->ConfigKRV->Authorization->SetIsAuth(true);
            server = QStringLiteral("Демо-сервер");
            return true;
        };
        window.mMnInputClick();
        window.show();

        Openers().Dialog(QStringLiteral("TfmRegProgramer"))(&window, {});   // shown without modality
        QPointer<TfmRegProgramer> partner;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<TfmRegProgramer*>(w); p && p->isVisible())
                partner = p;
        QVERIFY(partner);
        partner->edtEmail->setText(QStringLiteral("first@example.org"));
        ShowNotify(QStringLiteral("Новое сообщение"));
        QPointer<QWidget> notice;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (ClassOf(*w) == QLatin1String("TFmNotify") && w->isVisible())
                notice = w;
        QVERIFY(notice);
        QPointer<TChildForm> loose = new TChildForm(&window);
        loose->show();
        QPointer<QWidget> plain = new QWidget(nullptr, Qt::Window);
        plain->setAttribute(Qt::WA_DeleteOnClose);
        plain->show();
        // The free report's dialog is kept between openings, hidden: what the first user chose stays in it.
        SetModalRunner([](QDialog&) { return int(QDialog::Rejected); });
        Openers().Dialog(QStringLiteral("TfmFormReportFree"))(&window, {});
        QPointer<TfmFormReportFree> report = TfmFormReportFree::Instance();
        report->rbFile->setChecked(true);
        report->edtFile->setText(QStringLiteral("/home/first/обороты.xml"));
        SetModalRunner({});

        window.mMnInputClick();
        b.s.f.server->clearRequests();
        QTRY_VERIFY(!partner);
        QTRY_VERIFY(!notice);
        QTRY_VERIFY(!plain);
        QVERIFY(!loose || loose->isHidden());
        delete loose.data();
        QVERIFY(!report);
        QCOMPARE(TfmFormReportFree::Instance()->edtFile->text(), QString());
        TfmFormReportFree::ReleaseInstance();
        QCOMPARE(b.RequestsOf("setparams_partner_programer"), 0);
        // The new login's own notifications feed may come in while the windows close; nothing else may.
        QStringList sent;
        for (const auto& r : b.s.f.server->requests())
            if (r.cmd() != QLatin1String("getlist_informator"))
                sent << r.cmd();
        QCOMPARE(sent, QStringList());
    }
};

BREVANTO_QTEST(TestScreenRights)

} // namespace tst_ScreenRights

#include "tst_ScreenRights.moc"

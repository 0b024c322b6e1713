// The terminal list against the stand-in: the filter, an empty list on which the row actions stay silent,
// the row colours, the acceptance toggle, the deletion, the commission of own and subdealers' terminals,
// registration and editing through the terminal dialog, and the main window's tab opened for one subdealer.
#include "core/service/dmApi.h"
#include "network/NetworkOpeners.h"
#include "network/incass/DlgIncass.h"
#include "network/points/ListPayterm.h"
#include "network/points/RegPayterm.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/ModalRunner.h"
#include "shell/Openers.h"
#include "shell/Pickers.h"
#include "shell/dialogs/DlgSelectSubdealerOne.h"
#include "shell/mainwindow/MainForm.h"
#include "tests/network/points/PaytermTesting.h"
#include "tests/support/DemoSession.h"
#include "tests/support/StandinRequests.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_ListPayterm {

using namespace paytermtest;
using testsupport::Boxes;
using testsupport::RequestsOf;
using testsupport::ServiceFixture;

namespace {

const QString kList = QStringLiteral("getlist_payterm");

// A successful answer whose payterm table has its columns declared but no rows. The screen
// therefore meets a real, empty list and not a refusal or a missing table.
standin::Answer EmptyList()
{
    standin::Answer a = standin::Answer::success();
    a.tables.append({QStringLiteral("payterm"),
                     {{"num_point", "Номер терминала", "int"}, {"num_term", "Терминал", "int"}, {"id", "Владелец"},
                      {"active", "Активен"}, {"accept", "Акцептован"}},
                     {}});
    return a;
}

// The grid row showing a terminal number.
int RowOf(const TfmListPayterm& s, const QString& number)
{
    // Row 0 holds the column titles, so the search starts at 1. Column 1 is the one compared with
    // the terminal number, and cells without an item are skipped.
    for (int r = 1; r < s.sgList->rowCount(); ++r)
        if (s.sgList->item(r, 1) && s.sgList->item(r, 1)->text() == number)
            return r;
    // A missing number gives -1, not 0, because 0 is a real row of the grid, the titles.
    return -1;
}

// Makes the terminal's row current, which is how the tests tell the row actions what to work on.
// Call it after the list has been fetched; the row > 0 check fails both for an unknown number and
// for the title row.
void Choose(TfmListPayterm& s, const QString& number)
{
    const int row = RowOf(s, number);
    QVERIFY2(row > 0, qPrintable(number));
    s.sgList->setCurrentCell(row, 1);
}

} // namespace

class TestListPayterm : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // A fresh recorder per test keeps the boxes and the queued answers of one test out of the
        // next. It is installed before any screen is built.
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
        Openers().Clear();
    }
    void cleanup()
    {
        // The runners and openers set by the tests capture locals of the test function by
        // reference, and those locals are gone by the time cleanup runs. Dropping them here keeps
        // a later dialog from calling into dead variables.
        ui::setMessageService(nullptr);
        SetModalRunner(nullptr);
        pickers::EntryPoints() = {};
        Openers().Clear();
        DropSharedSubdealerPicker();
    }

    void theFilterNamesTheOwners()
    {
        ServiceFixture f;
        QString why;
        QVERIFY2(LogInAsDealer(f, {}, why), qPrintable(why));
        f.api->UserKey->SetAccessComands({73401});   // the users list's right, which its picker takes
        ServeFixtures(*f.server, {kList});
        // Stands in for the subdealer picker. It agrees only when several subdealers may be chosen
        // and hands back two ids joined by a comma, so the test also proves that the screen asks
        // for a multiple choice.
        pickers::EntryPoints().GetSubdialer = [](bool many, QString& ids, QString&, QWidget*) {
            if (!many)
                return false;
            ids = kSubId + QStringLiteral(",710000000000022");
            return true;
        };
        TfmListPayterm s(nullptr);
        QCOMPARE(s.btnShow->text(), QStringLiteral("Обновить"));
        // Editing and the column setup stay disabled until the first fetch; the same two actions
        // are checked again after btnShow.
        QVERIFY(!s.miEdit->isEnabled());
        QVERIFY(!s.miColumns->isEnabled());
        s.btnShow->click();
        QVERIFY(s.miEdit->isEnabled());
        QVERIFY(s.miColumns->isEnabled());
        // Four terminals and the title row: 4 + 1 = 5.
        QCOMPARE(s.sgList->rowCount(), 5);
        s.edtId->setText(QStringLiteral("710000000000010,710000000000011"));
        s.miRefresh->trigger();
        s.btnSubdealers->click();
        const auto sent = RequestsOf(*f.server, kList);
        // One request each from btnShow, miRefresh and btnSubdealers. Typing into edtId sends
        // nothing by itself, while a confirmed picker both fills the field and fetches at once.
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent[0].param(QStringLiteral("uids")), QString());
        // The filter is sent even when it is empty; has() checks that the field is present, which
        // an empty value alone does not show.
        QVERIFY(sent[0].has(QStringLiteral("uids")));
        QCOMPARE(sent[1].param(QStringLiteral("uids")), QStringLiteral("710000000000010,710000000000011"));
        QCOMPARE(sent[2].param(QStringLiteral("uids")), kSubId + QStringLiteral(",710000000000022"));
        QCOMPARE(s.edtId->text(), kSubId + QStringLiteral(",710000000000022"));
        QVERIFY(m_messages->shown.isEmpty());
    }

    void anEmptyListKeepsTheRowActionsSilent()
    {
        ServiceFixture f;
        QString why;
        QVERIFY2(LogInAsDealer(f, {}, why), qPrintable(why));
        f.server->onCommand(kList, [](const standin::RecordedRequest&) { return EmptyList(); });
        Openers().RegisterDialog(QStringLiteral("TfmPointComiss"), [](QWidget*, const TOpenArgs&) { return true; });
        int dialogs = 0;
        // Counts the dialogs that would have opened. Rejecting them keeps the test from blocking
        // in a modal loop if a row action does open one.
        SetModalRunner([&dialogs](QDialog&) {
            ++dialogs;
            return int(QDialog::Rejected);
        });
        TfmListPayterm s(nullptr);
        // btnShow is clicked last, so the first pass runs with nothing fetched and its final click
        // brings the empty answer that the second pass works on.
        for (int pass = 0; pass < 2; ++pass) {
            // Before the first fetch, then on an empty answer.
            s.btnEdit->click();
            s.miIncass->trigger();
            s.miCommission->trigger();
            s.btnDelete->click();
            s.miAccept->trigger();
            s.btnShow->click();
        }
        QCOMPARE(dialogs, 0);
        QVERIFY(m_messages->shown.isEmpty());
        // Two passes give two list fetches, and the total must be the same number. A deletion or
        // acceptance request sent without a row would raise the left side only.
        QCOMPARE(qsizetype(f.server->requestCount()), RequestsOf(*f.server, kList).size());
    }

    void rowColours()
    {
        ServiceFixture f;
        QString why;
        QVERIFY2(LogInAsDealer(f, {}, why), qPrintable(why));
        ServeFixtures(*f.server, {kList});
        TfmListPayterm s(nullptr);
        // Nothing shown yet: the grey of every data cell.
        QCOMPARE(s.CellColor(1, 1), QColor(0xEE, 0xEE, 0xEE));
        s.btnShow->click();
        const QColor green(0xC4, 0xFF, 0xC4), grey(0xEE, 0xEE, 0xEE);
        const int accepted = RowOf(s, QStringLiteral("3001")), activeOnly = RowOf(s, QStringLiteral("3002")),
                  inactive = RowOf(s, QStringLiteral("3003"));
        // The current row is painted darker, so the selection is first parked on 3101, a row not
        // compared here. The three colours below are then the plain ones.
        Choose(s, QStringLiteral("3101"));
        QCOMPARE(s.CellColor(accepted, 2), green);
        QCOMPARE(s.CellColor(activeOnly, 2), grey);
        QCOMPARE(s.CellColor(inactive, 2), grey);
        s.sgList->setCurrentCell(accepted, 1);
        // The current row keeps its own hue with each channel lowered by 0x11: C4FFC4 becomes
        // B3EEB3, and below EEEEEE becomes DDDDDD.
        QCOMPARE(s.CellColor(accepted, 3), QColor(0xB3, 0xEE, 0xB3));
        s.sgList->setCurrentCell(activeOnly, 1);
        QCOMPARE(s.CellColor(activeOnly, 3), QColor(0xDD, 0xDD, 0xDD));
        // Once the selection has moved on, the accepted row is back to its plain green, so the
        // darker shade follows the current row and is not left behind.
        QCOMPARE(s.CellColor(accepted, 3), green);
        // Titles and row numbers keep the button face.
        QCOMPARE(s.CellColor(0, 2), s.sgList->palette().color(QPalette::Button));
        QCOMPARE(s.CellColor(activeOnly, 0), s.sgList->palette().color(QPalette::Button));

        // Runs only when the variable is set, to save a picture for viewing by eye. The folder is
        // made first because saving an image does not create it.
        if (qEnvironmentVariableIsSet("BREVANTO_SHOTS")) {
            s.resize(1100, 360);
            s.show();
            QTest::qWait(50);
            QDir().mkpath(QStringLiteral("/tmp/shots"));
            QVERIFY(s.grab().save(QStringLiteral("/tmp/shots/terminal_list.png")));
        }
    }

    // The request carries the wanted state, not the present one: 3001 is accepted and sends "0",
    // 3002 is not and sends "1".
    void acceptanceToggle_data()
    {
        QTest::addColumn<QString>("terminal");
        QTest::addColumn<QString>("accept");
        QTest::newRow("accepted") << "3001" << "0";
        QTest::newRow("not accepted") << "3002" << "1";
    }
    void acceptanceToggle()
    {
        QFETCH(QString, terminal);
        QFETCH(QString, accept);
        ServiceFixture f;
        QString why;
        QVERIFY2(LogInAsDealer(f, {}, why), qPrintable(why));
        f.api->UserKey->SetAccessComands({73525});
        ServeFixtures(*f.server, {kList});
        // The command is answered with a refusal, so one run covers the request, the message shown
        // to the user and the fetch that follows even a failed change.
        f.server->onCommand(QStringLiteral("sub_setaccept_object"), [](const standin::RecordedRequest&) {
            return standin::Answer::refusal(5, QStringLiteral("Нет прав на акцепт"));
        });
        TfmListPayterm s(nullptr);
        // miAccept is an action, whose visibility is its own property, so this can be checked
        // without showing the screen. It depends on the access commands set above, which must be
        // in place before the screen is built.
        QVERIFY(s.miAccept->isVisible());
        s.btnShow->click();
        Choose(s, terminal);
        s.miAccept->trigger();
        const auto sent = RequestsOf(*f.server, QStringLiteral("sub_setaccept_object"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(NamesAmong(sent[0], {"terminal_num", "accept"}), (QStringList{"terminal_num", "accept"}));
        QCOMPARE(sent[0].param(QStringLiteral("terminal_num")), terminal);
        QCOMPARE(sent[0].param(QStringLiteral("accept")), accept);
        // A refusal is told as the server words it, and the list is fetched again.
        QCOMPARE(Boxes(*m_messages), QStringList{"I:Нет прав на акцепт"});
        QCOMPARE(RequestsOf(*f.server, kList).size(), 2);
    }

    void acceptanceNeedsItsCommand()
    {
        ServiceFixture f;
        QString why;
        QVERIFY2(LogInAsDealer(f, {}, why), qPrintable(why));
        // A user who has some other command but not 73525, so the action is hidden for want of
        // that one command and not because the set is empty.
        f.api->UserKey->SetAccessComands({11421});
        TfmListPayterm s(nullptr);
        QVERIFY(!s.miAccept->isVisible());
    }

    void deletion()
    {
        ServiceFixture f;
        QString why;
        QVERIFY2(LogInAsDealer(f, {}, why), qPrintable(why));
        ServeFixtures(*f.server, {kList, "delete_payterm"});
        TfmListPayterm s(nullptr);
        s.btnShow->click();
        Choose(s, QStringLiteral("3002"));
        // Only the first question gets a queued answer. The second, asked through miDelete, finds
        // the queue empty and is answered by the recorder's default, which lets the deletion go
        // ahead.
        m_messages->answers.enqueue(ui::Answer::Cancel);
        s.btnDelete->click();
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("delete_payterm")).size(), 0);
        s.miDelete->trigger();
        const auto sent = RequestsOf(*f.server, QStringLiteral("delete_payterm"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].param(QStringLiteral("num_term")), QStringLiteral("3002"));
        QCOMPARE(Boxes(*m_messages), (QStringList{"C:Удалить терминал № 3002?", "C:Удалить терминал № 3002?",
                                                  "I:Терминал удален."}));
        // The first fetch and the one after the successful deletion; the cancelled attempt adds
        // none.
        QCOMPARE(RequestsOf(*f.server, kList).size(), 2);
    }

    void commissionOfOwnAndSubdealersTerminals()
    {
        ServiceFixture f;
        QString why;
        QVERIFY2(LogInAsDealer(f, {}, why), qPrintable(why));
        ServeFixtures(*f.server, {kList});
        QList<TOpenArgs> opened;
        // Records the arguments in place of opening the commission screen, so the test can compare
        // exactly what the list passes on.
        Openers().RegisterDialog(QStringLiteral("TfmPointComiss"), [&opened](QWidget*, const TOpenArgs& args) {
            opened.append(args);
            return true;
        });
        TfmListPayterm s(nullptr);
        s.btnShow->click();
        for (const char* terminal : {"3001", "3003", "3101"}) {
            Choose(s, QLatin1String(terminal));
            s.miCommission->trigger();
        }
        // 3003 is not bound to a device ("-1"): nothing opens, and its device cell shows no number.
        QCOMPARE(opened.size(), 2);
        // The device column is found by its title, so the check does not depend on the column's
        // position. GridCells includes the title row, which lets RowOf's result index it directly.
        const QStringList titles = s.GridCells().first();
        const int device = titles.indexOf(QStringLiteral("Терминал"));
        QVERIFY2(device >= 0, qPrintable(titles.join(u',')));
        QCOMPARE(s.GridCells().at(RowOf(s, QStringLiteral("3003"))).at(device), QString());
        Choose(s, QStringLiteral("3003"));
        // The data still holds "-1" although the cell is blank. Code that must tell an unbound
        // terminal has to read CurrentValue, not the text in the grid.
        QCOMPARE(s.CurrentValue(QStringLiteral("num_term")), QStringLiteral("-1"));
        // An own terminal is opened by its number alone; a subdealer's also carries the owner's
        // id.
        QCOMPARE(opened[0], (TOpenArgs{{"point", "3001"}}));
        QCOMPARE(opened[1], (TOpenArgs{{"id", kSubId}, {"point", "3101"}}));
    }

    void registrationAndEditing()
    {
        ServiceFixture f;
        QString why;
        QVERIFY2(LogInAsDealer(f, {}, why), qPrintable(why));
        ServeFixtures(*f.server, {kList, "register_payterm", "getparams_payterm"});
        f.server->onCommandFixture(QStringLiteral("getlist_zenk"), QStringLiteral("standin/users/getlist_zenk.xml"));
        f.server->onCommandFixture(QStringLiteral("sub_getlist_id"), QStringLiteral("standin/operations/sub_getlist_id.xml"));
        QStringList met;
        bool confirm = true;
        // Plays the user for both dialogs on the way: it picks a subdealer, then fills in and
        // saves the terminal dialog. It captures by reference, so flipping confirm later changes
        // how the next terminal dialog ends.
        SetModalRunner([&](QDialog& dialog) {
            if (auto* picker = qobject_cast<TfmDlgSelectSubdealerOne*>(&dialog)) {
                picker->cbId->setCurrentIndex(picker->cbId->findData(QStringLiteral("100000000000102")));
                picker->btnOkClick();
                return dialog.result();
            }
            if (auto* d = qobject_cast<TfmRegPayterm*>(&dialog)) {
                // Noted before anything is typed, so met shows how the list prepared the dialog.
                // In the entries expected below, 4 goes with registration and 5 with editing, as
                // in "5 <owner> [3101]" for a row and empty brackets for a new terminal.
                met << QStringLiteral("%1 %2 [%3]%4").arg(d->FAct).arg(d->Fid, d->FNumTerm, d->FBankomat ? " ATM" : "");
                if (!confirm)
                    return int(QDialog::Rejected);
                d->edtPptPassword->setText(QStringLiteral("p"));
                d->edtPptRePassword->setText(QStringLiteral("p"));
                // Only empty fields are filled, so values loaded for an edited terminal are left
                // as they came.
                for (QLineEdit* e : {d->edtPptNameTerm, d->edtPptLogin, d->ComboEditAddress})
                    if (e->text().isEmpty())
                        e->setText(e->objectName());
                d->btnOk->click();
                return dialog.result();
            }
            return int(QDialog::Rejected);
        });
        TfmListPayterm s(nullptr);
        s.btnShow->click();
        const auto fetches = [&] { return RequestsOf(*f.server, kList).size(); };

        s.btnRegister->click();                           // own, saved: fetched again
        QCOMPARE(fetches(), 2);
        confirm = false;
        s.miRegisterOwn->trigger();                       // own, cancelled: not fetched
        QCOMPARE(fetches(), 2);
        s.miRegisterSub->trigger();                       // a subdealer's, cancelled: filter kept
        QCOMPARE(s.edtId->text(), QString());
        QCOMPARE(fetches(), 2);
        confirm = true;
        s.miRegisterSub->trigger();                       // saved: the filter moves to that subdealer
        QCOMPARE(s.edtId->text(), QStringLiteral("100000000000102"));
        QCOMPARE(fetches(), 3);
        QCOMPARE(RequestsOf(*f.server, kList).last().param(QStringLiteral("uids")), QStringLiteral("100000000000102"));
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("register_payterm")).last().param(QStringLiteral("uid")),
                 QStringLiteral("100000000000102"));

        // Editing goes by the row's terminal number and keeps the row's owner.
        s.edtId->clear();
        s.btnShow->click();
        Choose(s, QStringLiteral("3101"));
        confirm = false;
        s.btnEdit->click();
        QCOMPARE(fetches(), 4);
        confirm = true;
        // Emits the grid's signal directly, which tests the double-click path without mouse events
        // or a visible window.
        s.sgList->cellDoubleClicked(s.sgList->currentRow(), 2);
        QCOMPARE(fetches(), 5);
        // Two dialogs for an own terminal, two for a subdealer's and two for editing. Cancelled
        // ones are listed too, since the entry is made before confirm is looked at.
        QCOMPARE(met, (QStringList{"4 " + kOwnId + " []", "4 " + kOwnId + " []", "4 100000000000102 []",
                                   "4 100000000000102 []", "5 " + kSubId + " [3101]", "5 " + kSubId + " [3101]"}));
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getparams_payterm")).last().param(QStringLiteral("num_term")),
                 QStringLiteral("3101"));
    }

    void incassationOfATerminal()
    {
        ServiceFixture f;
        QString why;
        QVERIFY2(LogInAsDealer(f, {}, why), qPrintable(why));
        ServeFixtures(*f.server, {kList});
        QStringList met;
        SetModalRunner([&met](QDialog& dialog) {
            if (auto* d = qobject_cast<TfmDlgIncass*>(&dialog))
                met << d->number_term;
            return int(QDialog::Rejected);
        });
        TfmListPayterm s(nullptr);
        s.btnShow->click();
        Choose(s, QStringLiteral("3002"));
        s.miIncass->trigger();
        QCOMPARE(met, QStringList{"3002"});
        // Cancelled: the list stays.
        QCOMPARE(RequestsOf(*f.server, kList).size(), 1);
    }

    void theMainWindowsTabForOneSubdealer()
    {
        testsupport::DemoSession demo;
        QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
        // init has emptied the opener registry, so the network screens must be registered again
        // before the main window is asked for one.
        RegisterNetworkOpeners();
        TfmMain window;
        demo.SignIn(window);
        demo.messages->shown.clear();
        ShowTerminalsOf(kSubId, &window);
        auto* screen = qobject_cast<TfmListPayterm*>(window.Screen(QStringLiteral("TfmListPayterm")));
        QVERIFY(screen);
        QCOMPARE(screen->edtId->text(), kSubId);
        QCOMPARE(screen->CodeGroup, 313);
        QCOMPARE(RequestsOf(*demo.f.server, kList).last().param(QStringLiteral("uids")), kSubId);
        QVERIFY(screen->sgList->rowCount() > 1);
        // A second call for another subdealer must reuse the open screen: the pointer stays the
        // same, while the filter is replaced and the list fetched again.
        ShowTerminalsOf(QStringLiteral("710000000000022"), &window);
        QCOMPARE(window.Screen(QStringLiteral("TfmListPayterm")), screen);
        QCOMPARE(screen->edtId->text(), QStringLiteral("710000000000022"));
        QCOMPARE(RequestsOf(*demo.f.server, kList).last().param(QStringLiteral("uids")),
                 QStringLiteral("710000000000022"));
        QCOMPARE(window.pgCtrlMain->currentWidget(), window.Sheet(QStringLiteral("tsPayterm")));

        // The main window's own registration command: a terminal of the logged-in dealer.
        QStringList met;
        SetModalRunner([&met](QDialog& dialog) {
            if (auto* d = qobject_cast<TfmRegPayterm*>(&dialog))
                met << QStringLiteral("%1 %2 %3 accounts%4")
                           .arg(d->FAct)
                           .arg(d->Fid)
                           .arg(d->cbPptZenk->count())
                           .arg(d->FBankomat ? " ATM" : "");
            return int(QDialog::Rejected);
        });
        QVERIFY(window.Trigger(QStringLiteral("pmBtnTerm/Зарегистрировать новый терминал")));
        QCOMPARE(met.size(), 1);
        // The spaces matter. The one after the id stops a longer id with the same beginning from
        // matching, and the one before "0 accounts" keeps a count such as "10 accounts" from being
        // taken for none.
        QVERIFY2(met[0].startsWith(QStringLiteral("4 ") + demo.f.api->UserKey->GetID() + u' ') && !met[0].endsWith("ATM")
                     && !met[0].contains(QStringLiteral(" 0 accounts")),
                 qPrintable(met[0]));
        // Lets queued events run first, so that errors they raise are seen by the check below.
        QCoreApplication::processEvents();
        QVERIFY(demo.Errors().isEmpty());
    }

private:
    // Shared with the installed message service, so a test can queue answers and read the boxes
    // while the screens use the same object.
    std::shared_ptr<ui::RecordingMessageService> m_messages;
};

BREVANTO_QTEST(TestListPayterm)

} // namespace tst_ListPayterm

#include "tst_ListPayterm.moc"

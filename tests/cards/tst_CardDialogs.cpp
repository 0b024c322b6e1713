// The status, duplicates and history dialogs of the card list against the stand-in.
#include "cards/stock/AdmRipList.h"
#include <QHeaderView>
#include "cards/stock/AdmVarnelCardHistory.h"
#include "cards/stock/CardDialogs.h"
#include "cards/stock/FmSetup.h"
#include "platform/MemTable.h"
#include "shell/dialogs/DateField.h"
#include "tests/cards/CardsTesting.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QTest>

#include <functional>
#include <memory>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_CardDialogs {

using namespace cardstest;

// Drives each dialog through the function that opens it. A step is queued in a ModalScript before
// the call and runs while the modal dialog is up; what it returns becomes the dialog's outcome.
// The steps copy what they see into captured locals, and the checks follow after the call returns,
// because QVERIFY and QCOMPARE return from the function they stand in. The recorded requests and
// message boxes are then compared with what the step did, so a script has to be in place before
// any call that opens a dialog.
class TestCardDialogs : public QObject
{
    Q_OBJECT

private slots:
    // The whole way of a successful change: choose a status, press OK, one request for all the
    // numbers, one closing message.
    void statusGoesForTheGivenNumbers()
    {
        Session t;
        Serve(*t.f.server);
        ModalScript script;
        QStringList items;
        script.then([&items](QDialog& d) {
            auto* setup = qobject_cast<TFmSetup*>(&d);
            for (int i = 0; i < setup->cbStatus->count(); ++i)
                items << setup->cbStatus->itemText(i);
            // No status may be chosen beforehand. If one is, the step gives up, SetStatusCard
            // returns false and the check after the call fails.
            if (setup->cbStatus->currentIndex() != -1)
                return int(QDialog::Rejected);
            setup->cbStatus->setCurrentIndex(2);
            // The handler sends the request and accepts the dialog itself, so the step hands on
            // the result it finds instead of choosing one.
            setup->btnOkClick();
            return d.result();
        });
        // The comma-joined numbers travel as one parameter, unchanged, and not as one request per
        // card.
        const QString three = QStringLiteral("2200123400000001,2200123400000002,2200123400000003");
        QVERIFY(cards::SetStatusCard(three));
        QCOMPARE(items, (QStringList{"На складе", "Заблокирована", "Изъята", "Брак"}));
        const auto sent = t.sent(QStringLiteral("adm_set_varnelcard_status"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().path, QStringLiteral("/semtra/admin.py"));
        QCOMPARE(sent.first().param(QStringLiteral("card_numbers")), three);
        // The status goes as its code, not as its place in the box: index 2 is sent as 50, and
        // index 1 in the next test as 40.
        QCOMPARE(sent.first().param(QStringLiteral("status_cards")), QStringLiteral("50"));
        // The status list is fetched from another script than the one that takes the change.
        QCOMPARE(t.sent(QStringLiteral("getlist_varnel_card_state")).first().path, QStringLiteral("/semtra/varnel_card.py"));
        QCOMPARE(t.boxes(), QStringList{QStringLiteral("I:Статус карт изменен")});
    }

    // Two presses of OK in one dialog: the first has no status and must stop before the server,
    // the second reaches it and is refused.
    void okWithoutStatusIsAskedForAndARefusalKeepsItOpen()
    {
        Session t;
        Serve(*t.f.server, {{QStringLiteral("adm_set_varnelcard_status"), QStringLiteral("single/refused.xml")}});
        ModalScript script;
        int afterRefusal = -1;
        bool stillOpen = false;
        int sentWithoutStatus = -1;
        script.then([&](QDialog& d) {
            auto* setup = qobject_cast<TFmSetup*>(&d);
            // No status chosen: asked for, nothing sent.
            setup->btnOkClick();
            // Counted inside the step, between the two presses; after the call the count would
            // already include the second one.
            sentWithoutStatus = t.sent(QStringLiteral("adm_set_varnelcard_status")).size();
            setup->cbStatus->setCurrentIndex(1);
            setup->btnOkClick();
            // A refused change must not have accepted the dialog, so the result is read before the
            // step returns its own.
            afterRefusal = d.result();
            // Still open: the operator may cancel.
            stillOpen = afterRefusal != QDialog::Accepted;
            return int(QDialog::Rejected);
        });
        QVERIFY(!cards::SetStatusCard(QStringLiteral("2200123400000001")));
        QCOMPARE(sentWithoutStatus, 0);
        QVERIFY(stillOpen);
        const auto sent = t.sent(QStringLiteral("adm_set_varnelcard_status"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().param(QStringLiteral("status_cards")), QStringLiteral("40"));
        // The boxes stand in the order of the presses: the missing field first, then the server's
        // refusal.
        QCOMPARE(t.boxes(), (QStringList{QStringLiteral("E:Заполните поле \"Статус карт(ы)\"."),
                                         QStringLiteral("E:Недостаточно прав для операции")}));
    }

    // The step writes what it sees into one log, compared as a whole at the end, so the order of
    // the log lines is part of the check.
    void duplicatesListAddAndDelete()
    {
        // A large desktop font, where fixed widths cut captions first.
        const QFont font = QApplication::font();
        QFont large = font;
        // Multiplied before dividing, in whole numbers: 9 points become 27 / 2 = 13. With 3 / 2
        // first the size would not change.
        large.setPointSize(font.pointSize() * 3 / 2);
        QApplication::setFont(large);
        // Used as a scope guard: the deleter ignores the pointer and puts the old font back, even
        // when a failed check returns early. The pointer must not be null, or the deleter would
        // not run. Declared before the session, it runs after the session is gone.
        const std::unique_ptr<void, std::function<void(void*)>> restore(&large, [font](void*) { QApplication::setFont(font); });
        Session t;
        Serve(*t.f.server);
        ModalScript script;
        QStringList log;
        script.then([&](QDialog& d) {
            auto* rip = qobject_cast<TfrmAdmRipList*>(&d);
            log << d.windowTitle();   // from the language file
            log << QString::number(rip->lvCards->columnCount()) << QString::number(rip->lvCards->topLevelItemCount());
            log << rip->lvCards->headerItem()->text(0) << rip->lvCards->topLevelItem(1)->text(2);
            log << (rip->btnDelete->isEnabled() ? "del on" : "del off");
            // No width stored: every caption ("Дата добавления" among them) and text is shown whole.
            const QFontMetrics metrics(rip->lvCards->font());
            for (int c = 0; c < rip->lvCards->columnCount(); ++c) {
                // A column needs the larger of its caption's size hint and its widest text. A
                // narrower one adds "<caption> cut" to the log, so the failure names the column.
                int needed = rip->lvCards->header()->sectionSizeHint(c);
                for (int r = 0; r < rip->lvCards->topLevelItemCount(); ++r)
                    needed = qMax(needed, metrics.horizontalAdvance(rip->lvCards->topLevelItem(r)->text(c)));
                if (rip->lvCards->columnWidth(c) < needed)
                    log << rip->lvCards->headerItem()->text(c) + QStringLiteral(" cut");
            }
            // Deleting needs a chosen row: the log has "del off" before this line and "del on"
            // after it.
            rip->lvCards->setCurrentItem(rip->lvCards->topLevelItem(1));
            log << (rip->btnDelete->isEnabled() ? "del on" : "del off");
            rip->btnDelete->click();

            // A refused addition leaves "-" disabled until the list comes again.
            t.f.server->onCommandFixture(QStringLiteral("add_ripcard"), kFolder + "single/refused.xml");
            // The addition opens a second dialog from inside this step, so its script must exist
            // before the click on the button.
            ModalScript inner;
            inner.type(QStringLiteral("2200123400000077"));
            // The deletion fetched the list again, so a row is chosen anew; the "del off" logged
            // after the addition then comes from the refusal and not from a missing choice.
            rip->lvCards->setCurrentItem(rip->lvCards->topLevelItem(0));
            rip->btnAdd->click();
            log << (rip->btnDelete->isEnabled() ? "del on" : "del off");
            rip->btnRefresh->click();
            rip->lvCards->setCurrentItem(rip->lvCards->topLevelItem(0));
            log << (rip->btnDelete->isEnabled() ? "del on" : "del off");
            return int(QDialog::Rejected);
        });
        // The step ends with Rejected, so the function returns false although a card was deleted
        // in between.
        QVERIFY(!cards::ShowRipCards(QStringLiteral("710000000000021")));
        QCOMPARE(log, (QStringList{"Дубликаты карт владельца", "4", "2", "п/п", "2200123400000098", "del off", "del on", "del off", "del on"}));
        QCOMPARE(t.sent(QStringLiteral("getlist_ripcards")).first().param(QStringLiteral("owner_id")),
                 QStringLiteral("710000000000021"));
        // The deletion names the row by its code, not by its card number.
        QCOMPARE(t.sent(QStringLiteral("del_ripcard")).first().param(QStringLiteral("code")), QStringLiteral("302"));
        const auto added = t.sent(QStringLiteral("add_ripcard"));
        QCOMPARE(added.size(), 1);
        QCOMPARE(added.first().param(QStringLiteral("card_number")), QStringLiteral("2200123400000077"));
        QCOMPARE(added.first().param(QStringLiteral("owner_id")), QStringLiteral("710000000000021"));
        // Opening, after the deletion, and the last refresh; the refused addition fetched nothing.
        QCOMPARE(t.sent(QStringLiteral("getlist_ripcards")).size(), 3);
        QVERIFY(t.boxes().contains(QStringLiteral("I:Недостаточно прав для операции")));
    }

    // Opening the dialog fetches the history by itself; a period is sent only once the operator
    // sets one and asks again.
    void historyComesOnceWithoutAPeriod()
    {
        Session t;
        Serve(*t.f.server);
        ModalScript script;
        int rows = -1;
        script.then([&](QDialog& d) {
            // The history is a child of the dialog and is found by its type, unlike the dialogs
            // above, which are cast directly.
            auto* h = d.findChild<TfmAdmVarnelCardHistory*>();
            rows = h->DataSet()->RecordCount();
            // Only the filled date is sent.
            h->chkPeriod->setChecked(true);
            h->dtpBegin->setDateTime(QDateTime(QDate(2024, 1, 6), QTime(0, 0)));
            h->btnShow->click();
            return int(QDialog::Rejected);
        });
        QVERIFY(!cards::GetHistCardState(QStringLiteral("2200123400000003")));
        QCOMPARE(rows, 3);
        const auto sent = t.sent(QStringLiteral("adm_getlist_varnel_card_history"));
        // The first request comes from opening, without either date; the second from the button,
        // with the begin alone because the end was left empty.
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.first().param(QStringLiteral("card_number")), QStringLiteral("2200123400000003"));
        QVERIFY(!sent.first().has(QStringLiteral("date_start")));
        QVERIFY(!sent.first().has(QStringLiteral("date_end")));
        QCOMPARE(sent.last().param(QStringLiteral("date_start")), QStringLiteral("2024-01-06 00:00:00"));
        QVERIFY(!sent.last().has(QStringLiteral("date_end")));
    }

    // Types into the date fields key by key, as an operator would, instead of setting the value in
    // code.
    void datesTypedIntoTheEmptyFieldsAreSent()
    {
        Session t;
        Serve(*t.f.server);
        ModalScript script;
        QList<QDateTime> read;
        script.then([&](QDialog& d) {
            auto* h = d.findChild<TfmAdmVarnelCardHistory*>();
            h->chkPeriod->setChecked(true);
            // The whole date, with or without its dots, and the month and year are kept.
            h->dtpBegin->setFocus();
            // Eight digits without dots are read as day, month and year: 06012024 is 6 January
            // 2024. The time is not typed and stays 00:00.
            QTest::keyClicks(h->dtpBegin, QStringLiteral("06012024"));
            h->dtpEnd->setFocus();
            QTest::keyClicks(h->dtpEnd, QStringLiteral("31.01.2024 23:59"));
            // Read before the request is sent, so that a wrong date can be told apart from a wrong
            // request.
            read << h->dtpBegin->dateTime() << h->dtpEnd->dateTime();
            h->btnShow->click();
            return int(QDialog::Rejected);
        });
        QVERIFY(!cards::GetHistCardState(QStringLiteral("2200123400000003")));
        QCOMPARE(read, (QList<QDateTime>{QDateTime(QDate(2024, 1, 6), QTime(0, 0)),
                                         QDateTime(QDate(2024, 1, 31), QTime(23, 59))}));
        const auto sent = t.sent(QStringLiteral("adm_getlist_varnel_card_history"));
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.last().param(QStringLiteral("date_start")), QStringLiteral("2024-01-06 00:00:00"));
        // Minutes are as fine as the typing goes here; the request fills the seconds with 00.
        QCOMPARE(sent.last().param(QStringLiteral("date_end")), QStringLiteral("2024-01-31 23:59:00"));
    }
};

BREVANTO_QTEST(TestCardDialogs)

} // namespace tst_CardDialogs

#include "tst_CardDialogs.moc"

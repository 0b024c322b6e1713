// Digital-passport history, deferred recall and its cancel against the stand-in server.
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/Openers.h"
#include "shell/dialogs/DateField.h"
#include "tests/shell/DialogScript.h"
#include "tests/support/ServiceFixture.h"
#include "tests/users/StandinHelpers.h"
#include "users/UserAccountOpeners.h"
#include "users/operations/AdmCancelRemoveDigitalPassport.h"
#include "users/operations/AdmPassportHistory.h"
#include "users/operations/AdmRemoveDigitalPassport.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_AdmRemoveDigitalPassport {

using namespace standin;
using namespace usertest;
using testsupport::DialogScript;
using testsupport::ServiceFixture;

namespace {

const QString kUid = QStringLiteral("100000000000042");

// The rows are captured by value, so a caller may pass a temporary list. The passport table is
// deliberately second in the answer: code that took the first table would find a lone column "x"
// instead of the passports.
void ServePassports(ServiceFixture& f, const QList<QStringList>& rows)
{
    f.server->onCommand(QStringLiteral("right_getparams_trust"), [rows](const RecordedRequest&) {
        return WithTables(
            {Table(QStringLiteral("other"), {"x"}, {{"1"}}),
             Table(QStringLiteral("passport_list"), {"code", "serial", "recall", "active", "main", "group"}, rows)});
    });
}

// Two reasons, against the six the dialog is built with, so the count in the combo box tells
// whether the fetched ones took over.
void ServeRecallReasons(ServiceFixture& f)
{
    f.server->onCommand(QStringLiteral("getlist_type_passport_recall"), [](const RecordedRequest&) {
        return WithTables({Table(QStringLiteral("type_passport_recall"), {"code", "name"},
                                 {{"7", "Истек срок"}, {"8", "Смена статуса"}})});
    });
}

// The third value, "recall", decides what is offered: 101 and 103 have "1" and are listed, 102 has
// "0" and is left out. 103 is listed although its "active" is "0", so that column does not filter.
const QList<QStringList> kPassports{{"101", "AA", "1", "1", "0", "2"},
                                    {"102", "AB", "0", "1", "1", "1"},
                                    {"103", "AC", "1", "0", "0", "2"}};

// Collects one field as texts in record order, so a single comparison checks both which rows are
// present and how they are ordered. An empty table gives an empty list.
QStringList Column(const TMemTable& table, const QString& field)
{
    QStringList out;
    for (int r = 0; r < table.RecordCount(); ++r)
        out.append(table.Cell(r, table.FieldByName(field)).toString());
    return out;
}

} // namespace

// The tests open the dialogs directly, through their helper functions or by class name, and
// compare what was sent with what was marked or typed. They share the message service and the
// global opener registry, both of which are reset between tests.
class TestAdmRemoveDigitalPassport : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    void cleanup()
    {
        ui::setMessageService(nullptr);
        // openersByClassName() fills this global registry; clearing it keeps those entries from
        // reaching a later test.
        Openers().Clear();
    }

    void history()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommand(QStringLiteral("adm_getlist_passport_histrory"), [](const RecordedRequest&) {
            return WithTables({Table(QStringLiteral("history"), {"date", "serial", "admin"},
                                     {{"2023-01-02", "AA", "Петров"}, {"2023-05-06", "AB", "Сидоров"}})});
        });
        DialogScript script;
        // Starts at -1 so that a step that never ran cannot be mistaken for an empty history.
        int rows = -1;
        script.then([&rows](QDialog& d) {
            // Read while the dialog is open, because GetPassportsHist() returns just a bool and
            // gives no access to the window afterwards.
            rows = static_cast<TfmAdmPassportHistory&>(d).DataSet()->RecordCount();
            return int(QDialog::Rejected);
        });
        // Fetched before it shows; it has no OK, so the result is false.
        QVERIFY(!GetPassportsHist(kUid));
        QCOMPARE(rows, 2);
        const RecordedRequest r = RequestsOf(*f.server, QStringLiteral("adm_getlist_passport_histrory")).last();
        QCOMPARE(r.path, QStringLiteral("/semtra/admin.py"));
        QCOMPARE(OwnParams(r), QStringList{"uid=" + kUid});

        // A failed fetch must be reported by the return value and an error message, and must leave
        // the table empty.
        f.server->script(QStringLiteral("adm_getlist_passport_histrory"), {Step::http(500)});
        TfmAdmPassportHistory window(kUid);
        QVERIFY(!window.Refresh());
        QCOMPARE(m_messages->shown.last().kind, ui::MessageKind::Error);
        QCOMPARE(window.DataSet()->RecordCount(), 0);
    }

    void recallChoices()
    {
        ServiceFixture f;
        f.LogIn();
        ServePassports(f, kPassports);
        ServeRecallReasons(f);
        // Built without any fetch, so the next checks see the dialog's own starting state; the
        // requests go out in LoadData().
        TfmAdmRemoveDigitalPassport dialog;
        QCOMPARE(dialog.cbReason->count(), 6);   // the built-in reasons before the fetch
        QCOMPARE(dialog.cbReason->itemText(5), QStringLiteral("Мошенник"));
        QCOMPARE(dialog.dtpRecall->date(), QDate::currentDate());
        dialog.LoadData(kUid);

        const RecordedRequest r = RequestsOf(*f.server, QStringLiteral("right_getparams_trust")).last();
        QCOMPARE(r.path, QStringLiteral("/semtra/rights.py"));
        QCOMPARE(OwnParams(r), QStringList{"id_user=" + kUid});
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getlist_type_passport_recall")).last().path,
                 QStringLiteral("/semtra/direct.py"));

        QCOMPARE(Column(*dialog.DataSet(), QStringLiteral("code")), (QStringList{"101", "103"}));
        // These fields are hidden in the grid but stay in the data set, where FieldByName() still
        // finds them.
        for (const char* hidden : {"recall", "active", "main", "group"})
            QVERIFY(!dialog.DBGridEh1->ColumnVisible(dialog.DataSet()->FieldByName(QLatin1String(hidden))));
        QVERIFY(dialog.DBGridEh1->ColumnVisible(dialog.DataSet()->FieldByName(QStringLiteral("serial"))));
        // The fetched reasons replace the built-in ones; had they been added, the count would be
        // 8. The first fetched reason becomes the current one.
        QCOMPARE(dialog.cbReason->count(), 2);
        QCOMPARE(dialog.cbReason->currentText(), QStringLiteral("Истек срок"));

        dialog.show();
        const QString refusal =
            QStringLiteral("Необходимо выбрать один из паспорта который будет присвоен пользователю после отзыва.");
        // Exactly one passport must be marked. No mark and two marks are the cases on either side
        // of that, and both get the same refusal.
        for (const std::vector<int>& marks : {std::vector<int>{}, std::vector<int>{0, 1}}) {
            // Marks stay on the rows between passes, so they are cleared before the next set is
            // applied.
            dialog.DataSet()->SetAllMarked(false);
            for (int row : marks)
                dialog.DataSet()->SetMarked(row, true);
            dialog.btnApply->click();
            QCOMPARE(m_messages->lastText(), refusal);
            QCOMPARE(m_messages->shown.last().kind, ui::MessageKind::Error);
            // A refusal leaves the dialog open, which is also what lets this same dialog be used
            // for the valid attempt further down.
            QVERIFY(dialog.isVisible());
        }
        QVERIFY(RequestsOf(*f.server, QStringLiteral("adm_passport_pending_review")).isEmpty());

        dialog.DataSet()->SetAllMarked(false);
        // The index counts the offered rows, not those the server sent: row 1 is 103, since 102
        // was left out. With reason index 1 (code 8) and the date below, the request carries
        // recall_type=8, recall_date=2030-02-03 and passport_code=103.
        dialog.DataSet()->SetMarked(1, true);
        dialog.cbReason->setCurrentIndex(1);
        dialog.dtpRecall->setDate(QDate(2030, 2, 3));
        dialog.btnApply->click();
        const RecordedRequest sent = RequestsOf(*f.server, QStringLiteral("adm_passport_pending_review")).last();
        QCOMPARE(sent.path, QStringLiteral("/semtra/admin.py"));
        QCOMPARE(OwnParams(sent), (QStringList{"uid=" + kUid, "recall_type=8", "recall_date=2030-02-03",
                                               "passport_code=103"}));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(m_messages->shown.last().kind, ui::MessageKind::Information);
    }

    void recallWithNothingOffered()
    {
        // No passport marked for recall and no reasons fetched: nothing to mark, the built-in reasons stay.
        ServiceFixture f;
        f.LogIn();
        ServePassports(f, {{"102", "AB", "0", "1", "1", "1"}});
        // The passports arrive properly and the reasons do not, so the single message counted
        // below belongs to the unreadable reply. An empty passport list adds no message of its
        // own.
        f.server->script(QStringLiteral("getlist_type_passport_recall"), {Step::malformedXml()});
        TfmAdmRemoveDigitalPassport dialog;
        dialog.LoadData(kUid);
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(dialog.DataSet()->RecordCount(), 0);
        QCOMPARE(dialog.cbReason->count(), 6);
        dialog.show();
        // With no rows there can be no mark, so Apply is refused in the dialog and nothing is
        // sent.
        dialog.btnApply->click();
        QVERIFY(dialog.isVisible());
        QVERIFY(RequestsOf(*f.server, QStringLiteral("adm_passport_pending_review")).isEmpty());

        // Refused by the server: the dialog stays open.
        ServePassports(f, kPassports);
        ServeRecallReasons(f);
        f.server->onCommand(QStringLiteral("adm_passport_pending_review"), [](const RecordedRequest&) {
            return Answer::refusal(15, QStringLiteral("Отзыв уже назначен"));
        });
        DialogScript script;
        script.then([](QDialog& d) {
            auto& recall = static_cast<TfmAdmRemoveDigitalPassport&>(d);
            // The mark is valid here, row 0 being passport 101, so the request passes the dialog's
            // own check and it is the server that refuses.
            recall.DataSet()->SetMarked(0, true);
            recall.btnApply->click();
            // After the refusal the result is not Accepted, and that is why Execute() returns
            // false below.
            return recall.result();
        });
        TfmAdmRemoveDigitalPassport second;
        // Runs the dialog through the queued step, so the step must be in place before this call.
        // The text checked next is the server's own, passed on unchanged.
        QVERIFY(!second.Execute(kUid));
        QCOMPARE(m_messages->lastText(), QStringLiteral("Отзыв уже назначен"));
    }

    void cancelRecall()
    {
        ServiceFixture f;
        f.LogIn();
        TfmAdmCancelRemoveDigitalPassport dialog(kUid);
        dialog.show();
        // A comment made of spaces and a line break counts as missing, just like an empty one.
        for (const QString& empty : {QString(), QStringLiteral("   \n ")}) {
            dialog.mComment->setPlainText(empty);
            dialog.btnApply->click();
            QCOMPARE(m_messages->lastText(), QStringLiteral("Коментарий должен быть обязательно указан."));
            QCOMPARE(m_messages->shown.last().kind, ui::MessageKind::Error);
        }
        QVERIFY(RequestsOf(*f.server, QStringLiteral("adm_passport_pending_review_delete")).isEmpty());

        // The blanks at both ends are there on purpose: they are ignored when checking for an
        // empty comment but are sent as typed, so the expected parameter keeps them.
        dialog.mComment->setPlainText(QStringLiteral(" ошибка оператора "));
        dialog.btnApply->click();
        const RecordedRequest sent = RequestsOf(*f.server, QStringLiteral("adm_passport_pending_review_delete")).last();
        QCOMPARE(sent.path, QStringLiteral("/semtra/admin.py"));
        QCOMPARE(OwnParams(sent), (QStringList{"uid=" + kUid, "comment= ошибка оператора "}));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void openersByClassName()
    {
        ServiceFixture f;
        f.LogIn();
        // Needed before the lookups below, as cleanup() empties the registry after each test.
        RegisterUserAccountOpeners();
        for (const char* name : {"TfmBlocking", "TfmAdmBlockSumm", "TfmAdmComissList", "TfmAdmZenksSet",
                                 "TfmAdmPassportHistory", "TfmAdmRemoveDigitalPassport",
                                 "TfmAdmCancelRemoveDigitalPassport"})
            QVERIFY2(Openers().HasDialog(QLatin1String(name)), name);
        DialogScript script;
        // No step is queued, so the dialog ends without being accepted and RunDialog() returns
        // false. That it was opened at all is shown by script.shown.
        QVERIFY(!RunDialog(QStringLiteral("TfmAdmCancelRemoveDigitalPassport"), {{QStringLiteral("uid"), kUid}}));
        QCOMPARE(script.shown, QStringList{"fmAdmCancelRemoveDigitalPassport"});
        QVERIFY(!RunDialog(QStringLiteral("TfmAdmPassportHistory"), {{QStringLiteral("uid"), kUid}}));
        // The uid given by name in RunDialog() reaches the window, as the fetch made on opening
        // carries it.
        QCOMPARE(OwnParams(RequestsOf(*f.server, QStringLiteral("adm_getlist_passport_histrory")).last()),
                 QStringList{"uid=" + kUid});
    }

private:
    // Held here so that the tests can read the recorded messages; the global service is set from
    // the same pointer in init().
    std::shared_ptr<ui::RecordingMessageService> m_messages;
};

BREVANTO_QTEST(TestAdmRemoveDigitalPassport)

} // namespace tst_AdmRemoveDigitalPassport

#include "tst_AdmRemoveDigitalPassport.moc"

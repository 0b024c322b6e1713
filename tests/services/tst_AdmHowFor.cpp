// The per-operator gateway settings against the stand-in: edit and add modes, the limits dialog with its sums
// and counts, the quick add and delete, the gateway picker.
#include "core/dictionaries/LocalData.h"
#include "services/gateways/AdmHowFor.h"
#include "services/gateways/GateOperation.h"
#include "services/gateways/TransactLimit.h"
#include "shell/dialogs/AmountField.h"
#include "tests/services/GatewayTesting.h"
#include "tests/shell/DialogScript.h"
#include "tests/shell/WhenModal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_AdmHowFor {

using namespace standin;
using namespace gatewaytest;
using testsupport::DialogScript;
using testsupport::ServiceFixture;

namespace {

// Pairs of caption and gateway number as the dialog's constructor takes them. The tests pass this
// list in edit mode and kFree in add mode, so an index chosen in a test refers to the list given
// there: index 1 of kFree is gateway 105.
const QList<QPair<QString, QString>> kConnected{{"101 - Киберплат, точка 12", "101"}};
const QList<QPair<QString, QString>> kFree{{"103 - Рапида (резерв)", "103"}, {"105 - Яндекс.Деньги", "105"}};

// The form's fields A, B and C, numbered 11, 12 and 13.
void ServeFields(Server& server)
{
    server.onCommand(QStringLiteral("getparams_transact"), [](const RecordedRequest&) {
        Answer a;
        a.tables.append(Table(QStringLiteral("fields"), {"f_field", "f_name"}, {{"11", "A"}, {"12", "B"}, {"13", "C"}}));
        return a;
    });
}

void ServePrograms(Server& server)
{
    server.onCommandFixture(QStringLiteral("getlist_program"), QStringLiteral("standin/operations/getlist_program.xml"));
}

// Tells a parameter that was not sent from one sent empty, a difference the add and quick-add
// tests depend on. Comparing with an empty string therefore also proves that the parameter was
// present.
QString Param(const RecordedRequest& r, const QString& name)
{
    return r.has(name) ? r.param(name) : QStringLiteral("<absent>");
}

} // namespace

// Every test drives the real dialog against a server that records requests, and checks what goes
// over the wire as well as what is displayed. The two differ in number format, so a change to
// either side shows up here.
class TestAdmHowFor : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    void cleanup() { ui::setMessageService(nullptr); }

    void editModeLoadsAndSavesTheSetting()
    {
        ServiceFixture f;
        f.LogIn();
        ServePrograms(*f.server);
        ServeFixtures(*f.server, {"adm_getparams_how_operator", "adm_setparams_how_operator"});
        // The last argument selects the mode: false edits a connected gateway and loads its
        // settings, true adds a new one and loads nothing.
        TfmAdmHowFor dialog(QStringLiteral("204 - Газ"), kConnected, QStringLiteral("204"), false);
        dialog.Prepare();
        QCOMPARE(OwnParams(RequestsOf(*f.server, QStringLiteral("adm_getparams_how_operator")).last()),
                 (QStringList{"form=204", "how=101"}));
        QCOMPARE(dialog.edtRealPersent->text(), QStringLiteral("0,70"));
        // Displayed sums use a decimal comma and no-break spaces between thousands. The save below
        // must send the same sum as 1000000.00, with a point and no grouping, so the spaces have
        // to be removed as well as the comma replaced.
        QCOMPARE(dialog.edtRealMaxlimit->text(), QStringLiteral("1\u00A0000\u00A0000,00"));
        QCOMPARE(dialog.edtMaxSumm->text(), QStringLiteral("15\u00A0000,00"));
        QCOMPARE(dialog.edtHowNum->text(), QStringLiteral("MTS-7701"));
        QCOMPARE(dialog.edtFields->text(), QStringLiteral("1,3"));
        QVERIFY(dialog.chkActive->isChecked());
        QVERIFY(!dialog.chkRecommend->isChecked() && dialog.chkRecommend->isEnabled());
        QCOMPARE(dialog.cbPrograms->count(), 3);
        // The first and third of the three programs are allowed, which comes back in the save as
        // programs_access=10016,30007, with all_program_access=0 because the middle one is not
        // ticked.
        QVERIFY(dialog.cbPrograms->item(0)->checkState() == Qt::Checked);
        QVERIFY(dialog.cbPrograms->item(1)->checkState() == Qt::Unchecked);
        QVERIFY(dialog.cbPrograms->item(2)->checkState() == Qt::Checked);
        QCOMPARE(dialog.Limits().LimitFields, (QStringList{"1", "3"}));
        Screenshot(&dialog, QStringLiteral("how-for-operator"));

        dialog.btnSaveClick();
        const RecordedRequest save = RequestsOf(*f.server, QStringLiteral("adm_setparams_how_operator")).last();
        // Nothing was edited between loading and saving, so this list shows that a setting
        // survives the round trip. The limits are in it although the limits dialog was never
        // opened, so they must be carried along from the load. The comparison covers the order of
        // the entries too.
        QCOMPARE(OwnParams(save),
                 (QStringList{"form=204", "how=101", "how_num=MTS-7701", "real_persent=0.70", "real_plusmoney=0.00",
                              "real_maxlimit=1000000.00", "real_minlimit=1.00", "min_summ=10.00", "max_summ=15000.00",
                              "active=1", "fields=1,3", "recommend_how=0", "limit_fields=1,3",
                              "limit_fields_amount_day=1500.00", "limit_fields_amount_month=50000.00",
                              "limit_fields_count_day=0", "limit_fields_count_day_from_user=3",
                              "limit_fields_count_month=10", "limit_fields_count_month_from_user=0",
                              "all_program_access=0", "programs_access=10016,30007"}));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void aRecommendedGatewayStaysRecommended()
    {
        ServiceFixture f;
        f.LogIn();
        ServePrograms(*f.server);
        f.server->onCommand(QStringLiteral("adm_getparams_how_operator"), [](const RecordedRequest&) {
            Answer a;
            // The recommendation is a value of the answer itself, not a column of how_info. When
            // it is 1 the box is ticked and disabled, so the user cannot take the recommendation
            // away from here.
            a.value(QStringLiteral("recommend_how"), QStringLiteral("1"));
            // The table has just two columns, so the other settings are absent from the answer.
            // The percentage 2.5 is shown padded to two decimals, as 2,50.
            a.tables.append(Table(QStringLiteral("how_info"), {"active", "real_persent"}, {{"0", "2.5"}}));
            return a;
        });
        TfmAdmHowFor dialog(QStringLiteral("204 - Газ"), kConnected, QStringLiteral("204"), false);
        dialog.Prepare();
        // No table of programs: said, and the rest still filled.
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Table not exist: programs_access"});
        QVERIFY(dialog.chkRecommend->isChecked() && !dialog.chkRecommend->isEnabled());
        QCOMPARE(dialog.edtRealPersent->text(), QStringLiteral("2,50"));
        QVERIFY(!dialog.chkActive->isChecked());
    }

    void addModeFetchesNothingAndSendsWithoutPrograms()
    {
        ServiceFixture f;
        f.LogIn();
        ServePrograms(*f.server);
        ServeFixtures(*f.server, {"adm_add_how_operator"});
        TfmAdmHowFor dialog(QStringLiteral("204 - Газ"), kFree, QStringLiteral("204"), true);
        // Ticked before Prepare on purpose: the request below has active=1, so preparing in add
        // mode must not reset the box.
        dialog.chkActive->setChecked(true);
        dialog.Prepare();
        // No gateway is preselected, and saving in that state is refused with a message. That
        // keeps a user from connecting the first gateway of the list by accident.
        QCOMPARE(dialog.cbHow->currentIndex(), -1);
        dialog.btnSaveClick();
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Необходимо выбрать шлюз."});

        dialog.cbHow->setCurrentIndex(1);
        // The signal is emitted by hand because changing the index in code does not emit
        // activated. The next check needs it: even a real choice must not fetch settings in add
        // mode, as the gateway has none for this form yet.
        emit dialog.cbHow->activated(1);
        QVERIFY(RequestsOf(*f.server, QStringLiteral("adm_getparams_how_operator")).isEmpty());
        dialog.edtRealPersent->setText(QStringLiteral("1,5"));
        dialog.edtMaxSumm->setText(QStringLiteral("1 000,25"));
        m_messages->shown.clear();
        dialog.btnSaveClick();
        const RecordedRequest add = RequestsOf(*f.server, QStringLiteral("adm_add_how_operator")).last();
        QCOMPARE(add.path, QStringLiteral("/semtra/admin.py"));
        QCOMPARE(Param(add, "how"), QStringLiteral("105"));
        // A typed percentage has its comma turned into a point and is not padded, so 1,5 goes out
        // as 1.5. The sum loses its grouping space and becomes 1000.25.
        QCOMPARE(Param(add, "real_persent"), QStringLiteral("1.5"));
        QCOMPARE(Param(add, "max_summ"), QStringLiteral("1000.25"));
        QCOMPARE(Param(add, "active"), QStringLiteral("1"));
        // The program parameters are left out altogether in add mode, not sent empty.
        QCOMPARE(Param(add, "all_program_access"), QStringLiteral("<absent>"));
        QCOMPARE(Param(add, "programs_access"), QStringLiteral("<absent>"));
        QCOMPARE(Boxes(*m_messages), QStringList{"I:Шлюз подключен к форме."});
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void aRefusedSaveKeepsTheDialog()
    {
        ServiceFixture f;
        f.LogIn();
        ServePrograms(*f.server);
        f.server->onCommand(QStringLiteral("adm_add_how_operator"),
                            [](const RecordedRequest&) { return Answer::refusal(5, QStringLiteral("Шлюз уже подключен")); });
        TfmAdmHowFor dialog(QStringLiteral("204 - Газ"), kFree, QStringLiteral("204"), true);
        dialog.Prepare();
        dialog.cbHow->setCurrentIndex(0);
        // Typed before the refused save so that the last check can show the entry is still there
        // for a second attempt.
        dialog.edtHowNum->setText(QStringLiteral("G-1"));
        dialog.btnSaveClick();
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Шлюз уже подключен"});
        QVERIFY(dialog.result() != QDialog::Accepted);
        QCOMPARE(dialog.edtHowNum->text(), QStringLiteral("G-1"));
    }

    // The limits dialog's "Сохранить" sends the whole setting at once, with the limits as the dialog wrote them.
    void limitsDialogSavesEverything_data()
    {
        QTest::addColumn<bool>("dayTicked");
        QTest::addColumn<QString>("daySum");
        QTest::addColumn<QString>("dayCount");
        QTest::addColumn<QString>("wireSum");
        QTest::addColumn<QString>("wireCount");
        // Columns are the tick, the typed sum and count, and the sum and count expected in the
        // request. Sums are normalised to two decimals, so "1 200,5" is sent as 1200.50, while a
        // missing or unticked limit is sent as a bare 0.
        QTest::newRow("ticked") << true << "1500,50" << "7" << "1500.50" << "7";
        QTest::newRow("unticked removes") << false << "1500,50" << "7" << "0" << "0";
        QTest::newRow("ticked, empty") << true << "" << "" << "0" << "0";
        QTest::newRow("one decimal") << true << "1 200,5" << "3" << "1200.50" << "3";
    }
    void limitsDialogSavesEverything()
    {
        QFETCH(bool, dayTicked);
        QFETCH(QString, daySum);
        QFETCH(QString, dayCount);
        QFETCH(QString, wireSum);
        QFETCH(QString, wireCount);
        ServiceFixture f;
        f.LogIn();
        ServePrograms(*f.server);
        ServeFields(*f.server);
        ServeFixtures(*f.server, {"adm_add_how_operator"});
        TfmAdmHowFor dialog(QStringLiteral("204 - Газ"), kFree, QStringLiteral("204"), true);
        dialog.Prepare();
        // Without a chosen gateway the button only shows the message, so this click comes before
        // any dialog answer has been scripted.
        dialog.btnHowLimitsClick();
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Необходимо выбрать шлюз."});
        dialog.cbHow->setCurrentIndex(0);

        DialogScript dialogs;
        QStringList listed;
        // The answer is scripted before the click because the limits dialog is modal and the click
        // handler returns only after it has closed. The cast relies on that dialog being the next
        // one to open.
        dialogs.then([&](QDialog& d) {
            auto& limits = static_cast<TfmTransactLimit&>(d);
            for (int i = 0; i < limits.lbFields->count(); ++i)
                listed << limits.lbFields->item(i)->text();
            limits.lbFields->item(1)->setCheckState(Qt::Checked);
            limits.lbFields->item(2)->setCheckState(Qt::Checked);
            // The box is ticked first, since the day fields are enabled only while it is, and then
            // set to the state under test. In the unticked row the sum and count are therefore
            // still typed in, and must nevertheless go out as 0.
            limits.chkDay->setChecked(true);
            limits.edtDayAmount->setText(daySum);
            limits.edtDayCount->setText(dayCount);
            limits.chkDay->setChecked(dayTicked);
            limits.chkMonth->setChecked(true);
            limits.edtMonthAmount->setText(QStringLiteral("50000"));
            Screenshot(&limits, QStringLiteral("how-limits"));
            return QDialog::Accepted;
        });
        m_messages->shown.clear();
        dialog.btnHowLimitsClick();
        QCOMPARE(listed, (QStringList{"A", "B", "C"}));
        QCOMPARE(OwnParams(RequestsOf(*f.server, QStringLiteral("getparams_transact")).last()),
                 (QStringList{"type_data=fields", "form=204"}));
        const QList<RecordedRequest> sent = RequestsOf(*f.server, QStringLiteral("adm_add_how_operator"));
        // Accepting the limits dialog saves the whole setting without a press of the main save
        // button. One request, not two, and the outer dialog ends accepted as well.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(Param(sent[0], "how"), QStringLiteral("103"));
        // Ticking the second and third lines sends their field numbers 12 and 13, not their
        // positions in the list.
        QCOMPARE(Param(sent[0], "limit_fields"), QStringLiteral("12,13"));
        QCOMPARE(Param(sent[0], "limit_fields_amount_day"), wireSum);
        QCOMPARE(Param(sent[0], "limit_fields_count_day"), wireCount);
        QCOMPARE(Param(sent[0], "limit_fields_amount_month"), QStringLiteral("50000.00"));
        // The month group is ticked but its count was never filled in, so it goes out as 0, the
        // same as the per-user day count, whose group was not touched.
        QCOMPARE(Param(sent[0], "limit_fields_count_month"), QStringLiteral("0"));
        QCOMPARE(Param(sent[0], "limit_fields_count_day_from_user"), QStringLiteral("0"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void limitsDialogShowsTheStoredLimits()
    {
        ServiceFixture f;
        f.LogIn();
        ServeFields(*f.server);
        THowLimits limits;
        limits.LimitFields = {"13"};
        limits.LimitFieldsAmountDay = QStringLiteral("1500.50");
        limits.LimitFieldsCountMonthFromUser = QStringLiteral("4");
        // A stored zero sum means no limit: with no month count either, the month box stays
        // unticked and its field disabled. The day box is ticked because 1500.50 is not zero, and
        // its missing count is shown as 0.
        limits.LimitFieldsAmountMonth = QStringLiteral("0.00");
        TfmTransactLimit dialog(QStringLiteral("204"));
        dialog.Prepare(limits);
        QVERIFY(dialog.chkDay->isChecked() && dialog.edtDayAmount->isEnabled());
        QCOMPARE(dialog.edtDayAmount->text(), QStringLiteral("1\u00A0500,50"));
        QCOMPARE(dialog.edtDayCount->text(), QStringLiteral("0"));
        QVERIFY(!dialog.chkMonth->isChecked() && !dialog.edtMonthAmount->isEnabled());
        QVERIFY(!dialog.chkUserDay->isChecked());
        QVERIFY(dialog.chkUserMonth->isChecked());
        QCOMPARE(dialog.edtUserMonthCount->text(), QStringLiteral("4"));
        // The per-user day group offers a count without a sum, so its amount field is hidden.
        QVERIFY(dialog.edtUserDayAmount->isHidden());
        // The stored number 13 belongs to field C, the third line, which shows that limits are
        // matched by field number and not by position.
        QVERIFY(dialog.lbFields->item(2)->checkState() == Qt::Checked);
        QVERIFY(dialog.lbFields->item(0)->checkState() == Qt::Unchecked);
        // Cancel leaves the limits as they were.
        DialogScript dialogs;
        // No answer is scripted for this dialog, so it ends as cancelled and GetTransactLimit
        // returns false. The copy lets the test see whether the caller's limits were written to
        // anyway.
        THowLimits kept = limits;
        QVERIFY(!GetTransactLimit(kept, QStringLiteral("204")));
        QCOMPARE(kept.LimitFieldsAmountDay, QStringLiteral("1500.50"));
    }

    void quickAddAndDelete()
    {
        ServiceFixture f;
        f.LogIn();
        ServePrograms(*f.server);
        ServeFixtures(*f.server, {"getlist_how", "adm_setparams_how_operator", "adm_delete_how_operator"});
        TfmAdmHowFor dialog(QStringLiteral("204 - Газ"), kFree, QStringLiteral("204"), true);
        dialog.Prepare();
        // With no program ticked the quick add stops at once. The empty getlist_how list below
        // confirms that it does so before fetching gateways for the picker.
        dialog.btnGateAddClick();
        QCOMPARE(Boxes(*m_messages),
                 QStringList{"E:Необходимо выбрать программы которым разрешено использовать шлюз(обработчик)."});
        QVERIFY(RequestsOf(*f.server, QStringLiteral("getlist_how")).isEmpty());

        // The second program in the list, whose number 20011 is expected in programs_access below.
        dialog.cbPrograms->item(1)->setCheckState(Qt::Checked);
        DialogScript dialogs;
        QStringList offered;
        dialogs.then([&](QDialog& d) {
            auto& pick = static_cast<TFmGateOperation&>(d);
            offered << pick.windowTitle() << pick.lblHint->text() << pick.cbHow->itemText(0);
            // Gateway 104 is not in kFree, so the add must also put it into the dialog's own box.
            // The box is expected to show it as the current entry afterwards.
            ComboSetValue(pick.cbHow, QStringLiteral("104"));
            return QDialog::Accepted;
        });
        m_messages->shown.clear();
        dialog.btnGateAddClick();
        QCOMPARE(offered, (QStringList{"Выберите номер добавляемого шлюза.", "Номер добавляемого шлюза.",
                                       "Киберплат, точка 12"}));
        const RecordedRequest add = RequestsOf(*f.server, QStringLiteral("adm_setparams_how_operator")).last();
        QCOMPARE(Param(add, "how"), QStringLiteral("104"));
        QCOMPARE(Param(add, "programs_access"), QStringLiteral("20011"));
        QCOMPARE(Param(add, "all_program_access"), QStringLiteral("0"));
        // Present but empty: the quick add sends the limit parameters blank, unlike the normal
        // save, which sends 0 for a limit that is not set.
        QCOMPARE(Param(add, "limit_fields"), QString());
        QCOMPARE(Param(add, "limit_fields_count_month_from_user"), QString());
        QCOMPARE(Boxes(*m_messages), QStringList{"I:Операция успешно завершена."});
        QCOMPARE(dialog.cbHow->currentText(), QStringLiteral("104 - Банк-партнер, переводы"));
        // Add mode: choosing it fetched nothing.
        QVERIFY(RequestsOf(*f.server, QStringLiteral("adm_getparams_how_operator")).isEmpty());

        m_messages->shown.clear();
        // Deletes the gateway currently chosen, here the 104 just added. Its entry leaves the box,
        // which falls back to the two of kFree with none selected, so a second click has no
        // deleted gateway to act on.
        dialog.btnGateDelClick();
        QCOMPARE(OwnParams(RequestsOf(*f.server, QStringLiteral("adm_delete_how_operator")).last()),
                 (QStringList{"form=204", "how=104"}));
        QCOMPARE(Boxes(*m_messages), QStringList{"I:Шлюз удален с формы."});
        QCOMPARE(dialog.cbHow->count(), 2);
        QCOMPARE(dialog.cbHow->currentIndex(), -1);
    }

    void pickerWithoutAMap()
    {
        // A null gateway map is reported to the user instead of being dereferenced. The list stays
        // empty and the OK button disabled, so the picker cannot be accepted without a gateway,
        // and the empty hint text hides its label.
        TFmGateOperation pick(QStringLiteral("Шлюз"), QString(), nullptr);
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Ошибка при попытке получить список шлюзов(обработчиков)."});
        QCOMPARE(pick.cbHow->count(), 0);
        QVERIFY(!pick.btnOk->isEnabled());
        QVERIFY(pick.lblHint->isHidden());
    }

private:
    std::shared_ptr<ui::RecordingMessageService> m_messages;
};

BREVANTO_QTEST(TestAdmHowFor)

} // namespace tst_AdmHowFor

#include "tst_AdmHowFor.moc"

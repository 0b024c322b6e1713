// Digital passports of one or several users and the trust level, against the stand-in server.
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "tests/shell/DialogScript.h"
#include "tests/shell/WhenModal.h"
#include "tests/users/UserDialogTesting.h"
#include "users/operations/LevelTrust.h"
#include "users/operations/UserPassport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_PassportDialogs {

using namespace usertest;
using standin::Step;
using testsupport::ServiceFixture;

namespace {

// The checks below rely on its content: series 11 and 320 in one group, and 1, 2 and 3 in the
// other. Changing the fixture means changing the expected rows and codes in both tests that load
// it.
const QString kTrustFixture = QStringLiteral("standin/users/dialogs/right_getparams_trust.xml");

// The series rows of the grid as "code" (heading rows as "[group]"), and the checked series' codes.
QStringList Rows(const TfmUserPassport& dialog)
{
    const TMemTable& t = *dialog.DataSet();
    QStringList out;
    // Adds exactly one entry per table row, headings included, so an index in this list is also a
    // row number in the table. RowOf depends on that.
    for (int row = 0; row < t.RecordCount(); ++row)
        out.append(dialog.IsGroupRow(row) ? '[' + t.Cell(row, t.FieldByName("group")).toString() + ']'
                                          : t.Cell(row, t.FieldByName("code")).toString());
    return out;
}

// Codes come in the order MarkedRows gives, with no test for heading rows. A heading that was
// marked by mistake would therefore show up as an extra entry.
QStringList Checked(const TfmUserPassport& dialog)
{
    const TMemTable& t = *dialog.DataSet();
    QStringList out;
    for (int row : t.MarkedRows())
        out.append(t.Cell(row, t.FieldByName("code")).toString());
    return out;
}

// Searches the list built by Rows and returns the first match, or -1 when the code is absent.
// Headings are stored in brackets, so a bare group name does not match one.
int RowOf(const TfmUserPassport& dialog, const QString& code)
{
    return int(Rows(dialog).indexOf(code));
}

} // namespace

// Each slot builds its own ServiceFixture and dialog; the message recorder is what they share. The
// class has Q_OBJECT inside a .cpp file, so the moc output has to stay included at the end or the
// test does not link.
class TestPassportDialogs : public QObject
{
    Q_OBJECT

    std::shared_ptr<ui::RecordingMessageService> m_messages;

private slots:
    // Qt Test runs this before each test function, so boxes recorded by one test are not counted
    // in the next.
    void init()
    {
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    // Runs after a failed test too. QCOMPARE and QVERIFY leave only the test function, so the
    // recorder is taken out of the message service in either case.
    void cleanup() { ui::setMessageService(nullptr); }

    void oneUsersSeriesAreCheckedUnderTheirGroups()
    {
        ServiceFixture f;
        f.LogIn();
        // The answer has to be registered before LoadOneUser, which sends its request during the
        // call.
        f.server->onCommandFixture(QStringLiteral("right_getparams_trust"), kTrustFixture);
        TfmUserPassport dialog;
        QVERIFY(dialog.LoadOneUser(QStringLiteral("100000000000042"), QStringLiteral("Иванов Иван")));
        const RecordedRequest r = f.server->requests().last();
        QCOMPARE(r.path, QStringLiteral("/semtra/rights.py"));
        QCOMPARE(OwnSessionParams(r), QStringList{"id_user=100000000000042"});
        QCOMPARE(dialog.lblInfo->text(), QStringLiteral("Иванов Иван"));
        // The dialog has not been shown yet, so isVisible would be false for both panels. isHidden
        // tells which one was hidden explicitly.
        QVERIFY(!dialog.pnlOneUser->isHidden() && dialog.pnlManyUsers->isHidden());
        QCOMPARE(dialog.width(), 678);
        QCOMPARE(dialog.pnlOneUser->height(), 96);
        // Groups sorted, the server's order kept inside a group.
        QCOMPARE(Rows(dialog), (QStringList{"[Агенты]", "11", "320", "[Физические лица]", "1", "2", "3"}));
        // Series 2 has the count "0": not held.
        QCOMPARE(Checked(dialog), (QStringList{"11", "1"}));
        QVERIFY(!dialog.DBGridEh1->ColumnVisible(dialog.DataSet()->FieldByName("group")));
        // A heading row cannot be checked.
        dialog.DataSet()->SetMarked(0, true);
        // SetMarked on row 0, the first group's heading, has to be ignored. Otherwise the heading
        // would be among the marked rows from which the codes are read.
        QVERIFY(!dialog.DataSet()->IsMarked(0));
        Screenshot(&dialog, QStringLiteral("user-passport"));
    }

    // Takes one dialog through three stages: refused without a contract number, the number filled
    // in by a click on a row, then a complete request. Later stages build on the marks and fields
    // left by earlier ones.
    void contractNumberRules()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommandFixture(QStringLiteral("right_getparams_trust"), kTrustFixture);
        TfmUserPassport dialog;
        QVERIFY(dialog.LoadOneUser(QStringLiteral("42"), QStringLiteral("Иванов")));
        // Counted after the load, so a difference further down can come only from ApplyExecute.
        const int before = f.server->requestCount();
        // Adds 320 to the held series 11 and 1. With no contract number entered, applying that set
        // must stop at the error box.
        dialog.DataSet()->SetMarked(RowOf(dialog, "320"), true);
        dialog.ApplyExecute();
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Необходимо указать номер договора"});
        QCOMPARE(f.server->requestCount(), before);

        // A click on a row that carries a contract number fills the field.
        QTableView* view = dialog.DBGridEh1->View();
        // Shown before the click so that the view is laid out and visualRect returns the place the
        // cell really has.
        dialog.show();
        // A row number from the table is used as a row of the view's model, which holds as long as
        // the grid lists rows in table order.
        const QModelIndex cell = view->model()->index(RowOf(dialog, "11"), 2);
        // visualRect is in viewport coordinates, so the click is sent to the viewport and not to
        // the view itself.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
        QCOMPARE(dialog.edtTellerStr->text(), QStringLiteral("Д-17/2023"));

        dialog.mComment->setPlainText(QStringLiteral("по заявлению"));
        dialog.chbAutoValid->setChecked(true);
        dialog.ApplyExecute();
        const RecordedRequest set = f.server->requests().last();
        QCOMPARE(set.cmd(), QStringLiteral("right_setparams_trust"));
        // Codes go out in table order, not in the order they were checked: 320 was marked last but
        // stands between 11 and 1. The headings add nothing to the list, and the ticked
        // chbAutoValid becomes user_data_checked_set=1.
        QCOMPARE(OwnSessionParams(set), (QStringList{"user_data_checked_set=1", "passport_comment=по заявлению",
                                              "passports_code=11,320,1", "id_user=42",
                                              "agreement_number=Д-17/2023"}));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(Boxes(*m_messages).last(), QStringLiteral("I:Операция успешно завершена."));
    }

    // The same series 320 that needed a contract number for one user goes through here with an
    // empty agreement_number, because the contract field is hidden in this mode. The required
    // comment and the ID list are checked before anything is sent.
    void severalUsersAreNeverAskedForAContract()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommand(QStringLiteral("adm_getlist_type_passport"), [](const RecordedRequest&) {
            // The groups come first, as the server sends them: the series are still the rows listed.
            return WithTables({Table(QStringLiteral("digital_passports_group"), {"code", "name"}, {{"2", "Агенты"}}),
                               Table(QStringLiteral("digital_passports"), {"code", "serial", "name", "group"},
                                     {{"320", "AG20", "Агент по договору", "Агенты"},
                                      {"1", "DP01", "Базовый", "Физические лица"}})});
        });
        f.server->onCommand(QStringLiteral("right_setparams_trust"),
                            [](const RecordedRequest&) { return Answer::refusal(5, QStringLiteral("Отказано")); });
        TfmUserPassport dialog;
        QVERIFY(dialog.LoadManyUsers(true, {"11", "12", "13"}));
        QCOMPARE(OwnSessionParams(f.server->requests().last()), QStringList{"hand_deliver=1"});
        QCOMPARE(dialog.mmListUsersID->toPlainText(), QStringLiteral("11,12,13"));
        QVERIFY(dialog.pnlOneUser->isHidden() && !dialog.pnlManyUsers->isHidden());
        QVERIFY(dialog.edtTellerStr->isHidden() && dialog.btnEditUser->isHidden());
        QCOMPARE(dialog.width(), 775);
        // With several users there is no single set of held series to start from, so nothing is
        // checked beforehand.
        QCOMPARE(Checked(dialog), QStringList{});
        QCOMPARE(dialog.DBGridEh1->ColumnCaption(dialog.DataSet()->FieldByName("serial")), QStringLiteral("SERIAL"));
        // Code 2 exists only in the group table. Its absence shows that the rows were taken from
        // digital_passports by table name and not from whichever table came first.
        QVERIFY(RowOf(dialog, "320") >= 0 && RowOf(dialog, "2") < 0);

        dialog.DataSet()->SetMarked(RowOf(dialog, "320"), true);
        // The comment the screen marks required: nothing goes without it.
        const int requests = f.server->requestCount();
        dialog.ApplyExecute();
        QCOMPARE(f.server->requestCount(), requests);
        QCOMPARE(Boxes(*m_messages),
                 QStringList{"E:Заполните поле \"Комментарий к изменению в списке паспортов\"."});
        // Boxes returns everything recorded so far, so the list is emptied before each step that
        // expects exactly one box.
        m_messages->shown.clear();
        dialog.mComment->setPlainText(QStringLiteral("группа агентов"));
        // An ID typed into the list that is not digits alone is refused by the list's name, nothing sent.
        dialog.mmListUsersID->setPlainText(QStringLiteral("11,двенадцать"));
        dialog.ApplyExecute();
        QCOMPARE(f.server->requestCount(), requests);
        QCOMPARE(Boxes(*m_messages),
                 QStringList{"E:В поле \"ID пользователей\" должны быть только цифры, а не \"двенадцать\"."});
        QCOMPARE(dialog.mmListUsersID->toPlainText(), QStringLiteral("11,двенадцать"));
        m_messages->shown.clear();
        dialog.mmListUsersID->setPlainText(QStringLiteral("11,12,13"));
        dialog.ApplyExecute();
        QCOMPARE(OwnSessionParams(f.server->requests().last()),
                 (QStringList{"user_data_checked_set=0", "passport_comment=группа агентов", "passports_code=320",
                              "id_user=11,12,13", "agreement_number="}));
        // Refused: the error box, and the dialog stays open.
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Отказано"});
        // 0 is the result a dialog has before it is closed, while an accepted one gives 1.
        QCOMPARE(dialog.result(), 0);

        // Without the several-users mode no list is fetched.
        const int before = f.server->requestCount();
        TfmUserPassport empty;
        // Returns true although nothing was loaded, so a true result alone does not mean that the
        // table has rows.
        QVERIFY(empty.LoadManyUsers(false, {"11"}));
        QCOMPARE(f.server->requestCount(), before);
        QCOMPARE(empty.DataSet()->RecordCount(), 0);
    }

    // Covers the two overloads that load first and open the dialog afterwards, each with a
    // different kind of failure: an answer without the expected data, and no answer at all.
    void failedReadsDoNotShowTheDialog()
    {
        ServiceFixture f;
        f.LogIn();
        // This answer arrives and is no refusal, yet the load must fail. The box has to contain
        // "passports", a name that does not occur in the answer.
        f.server->onCommand(QStringLiteral("right_getparams_trust"), [](const RecordedRequest&) {
            return WithTables({Table(QStringLiteral("passport_list"), {"code", "group"}, {{"1", "A"}})});
        });
        // Two resets because the list is requested a second time after a lost answer. With a
        // single reset the second try would not meet the scripted failure.
        f.server->script(QStringLiteral("adm_getlist_type_passport"), {Step::reset(), Step::reset()});
        testsupport::DialogScript script;
        QVERIFY(!SetUsersDigitalParssport(QStringLiteral("42"), QStringLiteral("DP01"), QStringLiteral("Иванов")));
        QVERIFY(!SetUsersDigitalParssport(true, {"1", "2"}));
        // The script was given no steps and records the dialogs that open, so an empty list proves
        // that neither call got as far as showing one.
        QCOMPARE(script.shown, QStringList{});
        // One box per failed call. The check also guards the indexing below, since QCOMPARE leaves
        // the function when the size differs.
        QCOMPARE(m_messages->shown.size(), 2);
        QVERIFY(m_messages->shown[0].text.contains(QLatin1String("passports")));
        QCOMPARE(m_messages->shown[1].kind, ui::MessageKind::Error);
        // Both tries of the series list were made.
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("adm_getlist_type_passport")).size(), 2);
    }

    // ---- Trust level

    void trustMemoFitsItsLines()
    {
        // Up to three lines take 21 pixels each and longer lists 15, so four lines (4 * 15 = 60)
        // are lower than three (3 * 21 = 63). The height stops growing at 25 * 15 = 375, which is
        // why 30 lines give the same value.
        QCOMPARE(TFmLevelTrust::MemoHeight(2), 42);
        QCOMPARE(TFmLevelTrust::MemoHeight(3), 63);
        QCOMPARE(TFmLevelTrust::MemoHeight(4), 60);
        QCOMPARE(TFmLevelTrust::MemoHeight(25), 375);
        QCOMPARE(TFmLevelTrust::MemoHeight(30), 375);

        QStringList thirty;
        for (int i = 1; i <= 30; ++i)
            thirty.append(QString::number(100 + i));
        // One list below the height limit and one above it, so both scroll bar policies are met.
        for (const QStringList& ids : {QStringList{"1", "2"}, thirty}) {
            TFmLevelTrust dialog(ids);
            dialog.FitMemo();
            QCOMPARE(dialog.mmUidsForLevetTrust->height(), ids.size() == 2 ? 42 : 375);
            QCOMPARE(dialog.mmUidsForLevetTrust->verticalScrollBarPolicy(),
                     ids.size() == 2 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn);
            // The dialog's height follows the memo: its top edge, its height and a fixed 155
            // below. For two IDs that is top + 42 + 155, for thirty top + 375 + 155. mapTo gives
            // the top relative to the dialog even if the memo sits in a nested widget.
            QCOMPARE(dialog.height(), dialog.mmUidsForLevetTrust->mapTo(&dialog, QPoint(0, 0)).y()
                                          + dialog.mmUidsForLevetTrust->height() + 155);
        }
    }

    void trustLevelIsSetForTheListedUsers()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommandFixture(QStringLiteral("getlist_level_trust"),
                                   QStringLiteral("standin/users/dialogs/getlist_level_trust.xml"));
        TFmLevelTrust dialog({"11", "12"});
        QVERIFY(dialog.LoadLevels());
        QCOMPARE(f.server->requests().last().path, QStringLiteral("/semtra/rights.py"));
        QCOMPARE(dialog.cbLevelTrust->count(), 3);
        QCOMPARE(dialog.cbLevelTrust->itemText(2), QStringLiteral("Особый контроль"));
        QCOMPARE(dialog.cbLevelTrust->maxVisibleItems(), 32);
        QCOMPARE(dialog.mmUidsForLevetTrust->toPlainText(), QStringLiteral("11\n12"));
        Screenshot(&dialog, QStringLiteral("level-trust"));

        // An ID that is not digits alone is refused by the list's name, nothing sent and the list kept.
        const qsizetype sent = f.server->requests().size();
        dialog.mmUidsForLevetTrust->setPlainText(QStringLiteral("11\nдвенадцать"));
        // This choice also serves the second click below, which does not set the level again.
        dialog.cbLevelTrust->setCurrentIndex(1);
        dialog.btnSetClick();
        QCOMPARE(Boxes(*m_messages),
                 QStringList{"E:В поле \"ID Пользователей\" должны быть только цифры, а не \"двенадцать\"."});
        QCOMPARE(f.server->requests().size(), sent);
        QCOMPARE(dialog.mmUidsForLevetTrust->toPlainText(), QStringLiteral("11\nдвенадцать"));
        m_messages->shown.clear();

        // Lines and commas both separate the IDs; blanks around them go.
        dialog.mmUidsForLevetTrust->setPlainText(QStringLiteral(" 11 ,12\n13\n\n"));
        dialog.btnSetClick();
        // The empty lines at the end of the memo yield no entries, so the joined list has no
        // trailing commas. The unticked check box is sent as 0.
        QCOMPARE(OwnSessionParams(f.server->requests().last()),
                 (QStringList{"uids=11,12,13", "level_trust_exists_from_uid=0", "level_trust=1"}));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(Boxes(*m_messages), QStringList{"I:Операция успешно завершена."});
    }

    // The check box does two things: it is sent as level_trust_exists_from_uid, and it decides
    // whether the server's refusal is shown. In both cases a refusal leaves the dialog unaccepted.
    void trustRefusalSpeaksOnlyWhenAsked()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommand(QStringLiteral("set_level_trust"), [](const RecordedRequest&) {
            return Answer::refusal(44, QStringLiteral("Уровень доверия уже установлен"));
        });
        TFmLevelTrust dialog({"11"});
        // LoadLevels was not called, so the level list is not filled from the server here; the
        // case is only about how the refusal is treated.
        dialog.btnSetClick();
        QCOMPARE(Boxes(*m_messages), QStringList{});
        QCOMPARE(dialog.result(), 0);

        dialog.chbErrorWithLevelTrustSetup->setChecked(true);
        dialog.btnSetClick();
        QCOMPARE(f.server->requests().last().param(QStringLiteral("level_trust_exists_from_uid")), QStringLiteral("1"));
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Уровень доверия уже установлен"});
        QCOMPARE(dialog.result(), 0);

        // A request that got no answer at all is always told.
        m_messages->shown.clear();
        // Unticked again, so a refusal would stay silent and the box expected below can come only
        // from the lost answer.
        dialog.chbErrorWithLevelTrustSetup->setChecked(false);
        f.server->script(QStringLiteral("set_level_trust"), {Step::reset()});
        dialog.btnSetClick();
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->shown.first().kind, ui::MessageKind::Error);
    }

    void trustLevelsThatCannotBeReadKeepTheDialogClosed()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommand(QStringLiteral("getlist_level_trust"),
                            [](const RecordedRequest&) { return Answer::refusal(3, QStringLiteral("Нет прав")); });
        testsupport::DialogScript script;
        // SetLevelTrust reads the levels before it opens the dialog. A refused read gives one box
        // with the server's text and a false result.
        QVERIFY(!SetLevelTrust({"11"}));
        QCOMPARE(script.shown, QStringList{});
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Нет прав"});
    }
};

BREVANTO_QTEST(TestPassportDialogs)

} // namespace tst_PassportDialogs

#include "tst_PassportDialogs.moc"

// The support topics list against the stand-in: the opening's parallel run, the filter parameters, the row look,
// the row actions and the hidden steps of the trust level.
#include "access/support/AdminSupportTopics.h"
#include "access/support/FmEditAdvUser.h"
#include "core/local/UserKey.h"
#include "platform/MemTable.h"
#include "platform/MemTableModel.h"
#include "platform/grid/Grid.h"
#include "shell/Openers.h"
#include "shell/dialogs/CheckListCombo.h"
#include "tests/access/support/SupportTesting.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include "tests/support/FormLoad.h"
#include "tests/testmain/QtTestRegistry.h"

namespace tst_AdminSupportTopics {

using namespace supporttest;

namespace {

// Tells a parameter that was left out from one that is present but empty. Both would otherwise
// read as an empty string, and for most filters the difference is the very thing being tested.
QString Param(const IHybridArrayPtr& p, const char* name)
{
    return p->NameExist(QLatin1String(name)) ? p->GetItems(QLatin1String(name)).toString() : QStringLiteral("<none>");
}

// Rows are looked up by their status, so the tests do not depend on the order of the served list.
// In that data wait_admin is topic 101, read_admin is 102 and read_user is 104.
int RowOf(TfmAdminSupportTopics& list, const QString& status)
{
    return list.FindRow(QStringLiteral("status"), status);
}

} // namespace

// Each slot opens its own list and passes it through Loaded() before looking at it. The row
// actions work on the current row, so SetRecNo() comes before a trigger. Whether an action fetched
// the list again is read from the number of admin_getlist_support_topic requests, of which the
// opening accounts for one.
class TestAdminSupportTopics : public QObject
{
    Q_OBJECT

private slots:
    void opensWithEveryStatusAndFillsItsLists()
    {
        Session t;
        TfmAdminSupportTopics list(nullptr);
        testsupport::Loaded(list);
        const auto sent = t.sent(QStringLiteral("admin_getlist_support_topic"));
        QCOMPARE(sent.size(), 1);
        // The opening names all seven statuses. This is not the same as having none checked, which
        // sends "-1", as the filter test shows.
        QCOMPARE(sent[0].param(QStringLiteral("status")),
                 QStringLiteral("wait_admin,read_admin,wait_user,read_user,archive,close,ignore_admin"));
        QCOMPARE(sent[0].param(QStringLiteral("only_new")), QStringLiteral("0"));
        // Filters that are not in use are left out of the request. The dates are among them, so
        // the list opens without a period.
        for (const char* absent : {"category", "urgency", "date_start", "date_end", "message_text", "user_id", "topic_text"})
            QVERIFY2(!sent[0].has(QLatin1String(absent)), absent);
        QCOMPARE(t.sent(QStringLiteral("getlist_support_category")).size(), 1);
        QCOMPARE(list.DataSet()->RecordCount(), 8);
        QCOMPARE(list.RowCountOfList(), 8);
        // Categories came, so no entry is chosen; the urgency list starts on its "all" entry.
        QCOMPARE(list.cbCategory->count(), 5);
        // An index of -1 means that no entry is current, which differs from index 0, the "all"
        // entry that can be chosen by hand.
        QCOMPARE(list.cbCategory->currentIndex(), -1);
        QCOMPARE(list.cbUrgency->currentIndex(), 0);
        QCOMPARE(list.cbUrgency->count(), 4);
        QVERIFY(t.boxes().isEmpty());

        // The stored layout the first show applies keeps the hidden fields hidden, before any "Показать".
        const auto hidden = [&list] {
            // Despite its name the lambda collects the columns that are visible. An empty result
            // is the good one, and a failed comparison prints the names of the columns that came
            // up.
            QStringList shown;
            for (const char* name : {"category", "bind_code", "dt_create"})
                if (list.Grid()->ColumnVisible(list.Grid()->FindColumn(QLatin1String(name))))
                    shown << QLatin1String(name);
            return shown;
        };
        QCOMPARE(hidden(), QStringList());
        list.show();
        // Lets the work queued by the first show take place before the columns are looked at
        // again.
        QCoreApplication::processEvents();
        QCOMPARE(hidden(), QStringList());
    }

    void filterParametersFollowTheFilters()
    {
        Session t;
        TfmAdminSupportTopics list(nullptr);
        testsupport::Loaded(list);
        // Sets every entry of the status list, checking those whose tag is given and unchecking
        // the rest, so check({}) clears the list. Entries are found by the tag kept under
        // Qt::UserRole and not by their row.
        const auto check = [&](std::initializer_list<int> tags) {
            for (int i = 0; i < list.clbStatus->List()->count(); ++i) {
                QListWidgetItem* item = list.clbStatus->List()->item(i);
                item->setCheckState(std::find(tags.begin(), tags.end(), item->data(Qt::UserRole).toInt()) != tags.end()
                                        ? Qt::Checked
                                        : Qt::Unchecked);
            }
        };
        struct Case
        {
            const char* name;
            std::function<void()> set;
            const char* field;
            const char* expected;
        };
        // The cases run in this order on one list and nothing is reset between them, so a filter
        // keeps its value until a later case changes it. One status entry can stand for two
        // values, as entry 4 gives "archive,close". Entry 0 of the category and urgency lists
        // drops the parameter, and the user id goes out as typed, with its zeros and its percent
        // sign.
        const QList<Case> cases{
            {"no status", [&] { check({}); }, "status", "-1"},
            {"only entry 4", [&] { check({4}); }, "status", "archive,close"},
            {"category all", [&] { list.cbCategory->setCurrentIndex(0); }, "category", "<none>"},
            {"category chosen", [&] { list.cbCategory->setCurrentIndex(2); }, "category", "2"},
            {"urgency all", [&] { list.cbUrgency->setCurrentIndex(0); }, "urgency", "<none>"},
            {"urgency chosen", [&] { list.cbUrgency->setCurrentIndex(3); }, "urgency", "3"},
            {"only new", [&] { list.chkOnlyNew->setChecked(true); }, "only_new", "1"},
            {"dates unchecked", [&] { list.chkDate->setChecked(false); }, "date_start", "<none>"},
            {"user id as typed", [&] { list.edtUserId->setText(QStringLiteral("00000%")); }, "user_id", "00000%"},
            {"empty topic text", [&] { list.edtTopicText->clear(); }, "topic_text", "<none>"},
        };
        for (const Case& c : cases) {
            c.set();
            // The parameters are built afresh on each call from the state of the controls, so no
            // request has to be made to see them.
            QCOMPARE(Param(list.ParamsListSupportTopics(), c.field), QString::fromUtf8(c.expected));
        }
        // Entry 4 is still checked from the second case, the last one that touched the statuses.
        QVERIFY(list.clbStatus->Text().startsWith(QStringLiteral("Закрытая тема")));
        check({});
        // With nothing checked the box reads "all", the state that is sent as "-1".
        QCOMPARE(list.clbStatus->Text(), QStringLiteral("== ВСЕ =="));
        list.chkDate->setChecked(true);
        // Switching the dates on without picking any gives today from its first second to its
        // last: for 2024-01-15 that would be "2024-01-15 00:00:00" to "2024-01-15 23:59:59".
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(Param(list.ParamsListSupportTopics(), "date_start"), today + QStringLiteral(" 00:00:00"));
        QCOMPARE(Param(list.ParamsListSupportTopics(), "date_end"), today + QStringLiteral(" 23:59:59"));
    }

    void rowsAreDrawnByTheirStatus()
    {
        Session t;
        TfmAdminSupportTopics list(nullptr);
        testsupport::Loaded(list);
        list.resize(1200, 600);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // Made current before the picture is taken, because the current row is drawn in a darker
        // colour and the first comparison expects it.
        list.DataSet()->SetRecNo(RowOf(list, QStringLiteral("wait_admin")));
        QTableView* view = list.Grid()->View();
        const QImage image = view->viewport()->grab().toImage();
        // The columns of the view are not numbered like the fields of the data set, so the field
        // number is converted before it is used as a model column.
        const int field = TMemTableModel::ColumnOfField(list.Grid()->FindColumn(QStringLiteral("name")));
        const auto colour = [&](const QString& status) {
            // visualRect() answers in the coordinates of the viewport, and it is the viewport that
            // was grabbed, so the rectangle applies to the image directly.
            const QRect r = view->visualRect(view->model()->index(RowOf(list, status), field));
            // A pixel close to the lower right corner shows the background; one in the middle of
            // the cell could fall on a letter.
            return QColor(image.pixel(r.right() - 2, r.bottom() - 1));
        };
        QCOMPARE(colour(QStringLiteral("wait_admin")), QColor(194, 146, 170));   // current: a shade darker
        // The plain colour of a row waiting for staff. Taking 51 from each channel gives the
        // colour of the current row above: 245 - 51 = 194, 197 - 51 = 146, 221 - 51 = 170.
        QCOMPARE(colour(QStringLiteral("read_admin")), QColor(245, 197, 221));
        QCOMPARE(colour(QStringLiteral("close")), QColor(Qt::white));
        QCOMPARE(colour(QStringLiteral("archive")), QColor(Qt::white));
    }

    void anEmptyListDisablesTheRowActions()
    {
        Session t;
        // Has to precede the creation of the list, which fetches its rows while it opens.
        Serve(*t.f.server, {{QStringLiteral("admin_getlist_support_topic"), QStringLiteral("variants/topics_empty.xml")}});
        TfmAdminSupportTopics list(nullptr);
        testsupport::Loaded(list);
        for (QAction* a : {list.aShowTopic, list.aCloseTopic, list.aCopyId, list.aCopyName})
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        // The button is checked apart from the action, as it has to follow the same state.
        QVERIFY(!list.btnShowTopic->isEnabled());
        // Without a second argument the usual answers are served again, so the refresh finds rows
        // and the actions must come back by themselves.
        Serve(*t.f.server);
        list.Refresh();
        QVERIFY(list.aShowTopic->isEnabled());
        QVERIFY(list.aCloseTopic->isEnabled());
    }

    void aTopicIsBoundThroughTheStaffPickerAndTheListFetchedAgain()
    {
        Session t;
        TfmAdminSupportTopics list(nullptr);
        testsupport::Loaded(list);
        list.DataSet()->SetRecNo(RowOf(list, QStringLiteral("read_admin")));
        ModalScript modal;
        QStringList offered;
        // Keeps the captions the picker offers and then takes the second one. A dialog of another
        // class is rejected, which leaves offered empty and fails the comparison below.
        modal.then([&](QDialog& d) {
            auto* picker = qobject_cast<TFmEditAdvUser*>(&d);
            if (!picker)
                return int(QDialog::Rejected);
            for (int i = 0; i < picker->cbAdvUser->count(); ++i)
                offered << picker->cbAdvUser->itemText(i);
            picker->cbAdvUser->setCurrentIndex(1);
            return int(QDialog::Accepted);
        });
        list.aBindTo->trigger();
        // A caption joins the name and the role. The chosen entry is Орлова, whose access number 8
        // is what the request must carry.
        QCOMPARE(offered, (QStringList{QStringLiteral("Сидоров А. (Поддержка)"), QStringLiteral("Орлова Е. (Администратор)")}));
        const auto bind = t.sent(QStringLiteral("admin_set_support_topic_params"));
        QCOMPARE(bind.size(), 1);
        QCOMPARE(bind[0].param(QStringLiteral("topic")), QStringLiteral("102"));
        QCOMPARE(bind[0].param(QStringLiteral("bind_me")), QStringLiteral("1"));
        QCOMPARE(bind[0].param(QStringLiteral("advuser_access_num")), QStringLiteral("8"));
        // One request from the opening and one after the binding.
        QCOMPARE(t.sent(QStringLiteral("admin_getlist_support_topic")).size(), 2);
        // The rows were replaced by the second fetch, so the current row has to be found again by
        // its code. Otherwise the next action would apply to another topic.
        QCOMPARE(list.CurrentValue(QStringLiteral("code")), QStringLiteral("102"));   // the row is kept

        // A staff list without rows says so and binds nothing.
        Serve(*t.f.server, {{QStringLiteral("getlist_advuser"), QStringLiteral("variants/getlist_advuser_empty.xml")}});
        // No handler is queued for this trigger: an empty staff list ends in the error box before
        // a picker is opened.
        list.aBindTo->trigger();
        QCOMPARE(t.boxes().last(), QStringLiteral("E:Table is empty"));
        QCOMPARE(t.sent(QStringLiteral("admin_set_support_topic_params")).size(), 1);
    }

    void stateActionsSendTheirChangeAndFetchAgainAsTheySay()
    {
        Session t;
        TfmAdminSupportTopics list(nullptr);
        testsupport::Loaded(list);
        const QString params = QStringLiteral("admin_set_support_topic_params");
        // A null change marks the action that has a command of its own and needs no flag beside
        // the topic.
        struct Case
        {
            const char* name;
            QAction* action;
            QString cmd;
            const char* change;   // the parameter sent as "1"
            bool fetchedAgain;
        };
        // "No answer needed" is the one action here that does not fetch the list again. It reports
        // by a box instead, which is why a single notice is expected after the loop.
        const Case cases[] = {
            {"close", list.aCloseTopic, QStringLiteral("admin_close_support_topic"), nullptr, true},
            {"unread", list.aMarkUnread, params, "mark_as_unread", true},
            {"no answer needed", list.aIgnore, params, "ignore", false},
            {"bind to me", list.aBindMe, params, "bind_me", true},
            {"untie", list.aUntieMe, params, "untie_me", true},
        };
        for (const Case& c : cases) {
            // Set anew for each case, since the fetch made by the case before may have moved the
            // current row.
            list.DataSet()->SetRecNo(RowOf(list, QStringLiteral("read_user")));
            const int lists = t.sent(QStringLiteral("admin_getlist_support_topic")).size();
            const int before = t.sent(c.cmd).size();
            c.action->trigger();
            const auto sent = t.sent(c.cmd);
            QVERIFY2(sent.size() == before + 1, c.name);
            QVERIFY2(sent.last().param(QStringLiteral("topic")) == QLatin1String("104"), c.name);
            if (c.change) {
                QVERIFY2(sent.last().param(QLatin1String(c.change)) == QLatin1String("1"), c.name);
                QStringList changes = testsupport::OwnParams(sent.last());
                // Only the topic is taken out, so what remains must be exactly the one flag set to
                // 1. A second flag sent by mistake would fail the case.
                changes.removeIf([](const QString& p) { return p.startsWith(QLatin1String("topic=")); });
                QVERIFY2(changes == QStringList{QLatin1String(c.change) + QStringLiteral("=1")}, c.name);
            }
            QVERIFY2(t.sent(QStringLiteral("admin_getlist_support_topic")).size() == lists + (c.fetchedAgain ? 1 : 0),
                     c.name);
        }
        QCOMPARE(t.boxes(), QStringList{QStringLiteral("I:Параметры темы изменены.")});   // "Ответ не требуется" only

        // A refusal shows the server's text and fetches nothing.
        for (const auto& [action, cmd] : {std::pair{list.aCloseTopic, QStringLiteral("admin_close_support_topic")},
                                          std::pair{list.aBindMe, params}}) {
            // The refusal is scripted for the command about to be used, once for the closing and
            // once for the binding, as the two go out under different commands.
            t.f.server->script(cmd, {standin::Step::retryCode(12, QStringLiteral("Нет прав"))});
            const int lists = t.sent(QStringLiteral("admin_getlist_support_topic")).size();
            action->trigger();
            QCOMPARE(t.boxes().last(), QStringLiteral("E:Нет прав"));
            // The count is taken just before the trigger, so even a single fetch after a refusal
            // would show.
            QCOMPARE(t.sent(QStringLiteral("admin_getlist_support_topic")).size(), lists);
        }
    }

    void showTopicHandsTheRowToTheRegisteredCorrespondence()
    {
        Session t;
        t.f.api->UserKey->SetAccessComands({32311});   // the support chat's right
        TOpenArgs got;
        Openers().Clear();
        // Stands in for the correspondence window and keeps the arguments by name. It returns
        // false, and the last check shows that the list is then not fetched again.
        Openers().RegisterDialog(QStringLiteral("ShowSupportDialog"), [&](QWidget*, const TOpenArgs& args) {
            got = args;
            return false;
        });
        TfmAdminSupportTopics list(nullptr);
        testsupport::Loaded(list);
        list.DataSet()->SetRecNo(RowOf(list, QStringLiteral("wait_admin")));
        list.aShowTopic->trigger();
        // The handler refers to the local variable got, so it must leave the registry before this
        // function ends.
        Openers().Clear();
        // The id has to arrive as text with its zeros, and the date below in the form the server
        // gave it, not in the form shown to the user.
        QCOMPARE(got.value(QStringLiteral("UserID")).toString(), QStringLiteral("000000000000042"));
        QCOMPARE(got.value(QStringLiteral("Topic")).toString(), QStringLiteral("101"));
        QCOMPARE(got.value(QStringLiteral("UserName")).toString(), QStringLiteral("Щукина Ёлка Эдуардовна"));
        QCOMPARE(got.value(QStringLiteral("DateCreate")).toString(), QStringLiteral("2024-01-15 10:00:00"));
        QCOMPARE(got.value(QStringLiteral("Title")).toString(), QStringLiteral("Не проходит платеж"));
        QCOMPARE(t.sent(QStringLiteral("admin_getlist_support_topic")).size(), 1);
    }

    void hiddenStepsShowTheTrustLevelOnlyWithItsRight()
    {
        Session t;
        TfmAdminSupportTopics list(nullptr);
        testsupport::Loaded(list);
        // The label is tested with isVisible() further down, which can be true only in a window
        // that is shown.
        list.show();
        // The number of the field in the data set, negative when there is no such column. It
        // serves for the cell, the visibility and the displayed text alike.
        const int f = list.Grid()->FindColumn(QStringLiteral("level_trust"));
        QVERIFY(f >= 0);
        QVERIFY(list.Grid()->ColumnVisible(f));
        // The level reads by the list's name for it: the built-in names first, the server's once it sent them.
        QCOMPARE(list.DataSet()->Cell(0, f).toString(), QStringLiteral("2"));
        QCOMPARE(list.Grid()->Model()->DisplayText(0, f), QStringLiteral("Формально одобрен"));

        // Without 73411 the second step only hides the column, and the levels are asked for once.
        list.HotKeyAction(TChildForm::THotKey::StepOne)->trigger();
        list.HotKeyAction(TChildForm::THotKey::StepTwo)->trigger();
        QVERIFY(!list.Grid()->ColumnVisible(f));
        QVERIFY(!list.TrustLevelVisible());
        // A further press of the second step must not ask for the levels again, so the count stays
        // at one.
        list.HotKeyAction(TChildForm::THotKey::StepTwo)->trigger();
        QCOMPARE(t.sent(QStringLiteral("getlist_level_trust")).size(), 1);
        QCOMPARE(list.cbLevelTrust->count(), 5);   // "message230" and the four levels
        QCOMPARE(list.Grid()->Model()->DisplayText(0, f), QStringLiteral("Проверенный"));

        // Granted while the list is already open, so the right has to be looked up when the step
        // is taken and not once at creation.
        t.f.api->UserKey->SetAccessComands({73411});
        // The same pair of steps works as a switch: the first round shows the level and the second
        // hides it. Each round has to begin with aVizLevelTrust, because the second step uses up
        // what the first one armed.
        for (bool shown : {true, false}) {
            list.aVizLevelTrust->trigger();
            list.aMagicValue->trigger();
            QCOMPARE(list.TrustLevelVisible(), shown);
            // The label of the filter and the column of the grid have to change together in both
            // rounds.
            QCOMPARE(list.lblLevelTrust->isVisible(), shown);
            QCOMPARE(list.Grid()->ColumnVisible(f), shown);
        }
        // The second step alone is not armed.
        list.aMagicValue->trigger();
        QVERIFY(!list.TrustLevelVisible());
    }
};

BREVANTO_QTEST(TestAdminSupportTopics)

} // namespace tst_AdminSupportTopics

#include "tst_AdminSupportTopics.moc"

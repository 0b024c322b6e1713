// The command directory against the stand-in: groups, subgroups, the passport filter and the edits.
#include "access/rights/AdmCmd.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "shell/dialogs/AdmCmdList.h"
#include "shell/dialogs/AdmPassportCheck.h"
#include "shell/dialogs/CheckListCombo.h"
#include "tests/access/rights/RightsTesting.h"
#include "tests/shell/WhenModal.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include "tests/support/FormLoad.h"
#include "tests/testmain/QtTestRegistry.h"

namespace tst_AdmCmd {

using namespace rightstest;

namespace {

// Codes of the subgroups on display, in display order. ShownSubgroups gives row numbers of the
// whole table, so the cells are read from Subgroups() with those numbers.
QStringList shownCodes(const TfmAdmCmd& s)
{
    QStringList codes;
    const int f = s.Subgroups()->FindField(QStringLiteral("code"));
    for (int r : s.ShownSubgroups())
        codes << s.Subgroups()->Cell(r, f).toString();
    return codes;
}

// Makes a group current by its zero-based row: row 1 is the group with code 2 in the served list.
// The events are processed so that whatever the move has queued is done before the test looks at
// the form.
void selectGroup(TfmAdmCmd& s, int row)
{
    s.Groups()->SetRecNo(row);
    QApplication::processEvents();
}

} // namespace

// Every test makes its Session first and the form after it. Locals are destroyed in reverse order,
// so the form goes while the server and the message recorder it works with still exist. The checks
// read the requests the server received and the boxes shown, besides the form's own state.
class TestAdmCmd : public QObject
{
    Q_OBJECT

private slots:
    void passportFilterDecidesWhatIsSentAndShown()
    {
        Session t;
        TfmAdmCmd s(nullptr);
        testsupport::Loaded(s);
        s.show();
        QApplication::processEvents();
        QVERIFY(!t.sent(QStringLiteral("getlist_cmd_group")).isEmpty());
        // With nothing ticked the parameter is left out altogether, not sent empty.
        QVERIFY(!t.sent(QStringLiteral("getlist_cmd_group")).last().has(QStringLiteral("passports_code")));
        QCOMPARE(shownCodes(s), (QStringList{"101", "102", "103"}));
        QCOMPARE(s.cbPassports->List()->count(), 4);

        s.cbPassports->List()->item(1)->setCheckState(Qt::Checked);   // "ДЛ - Дилер", code 21
        // The test refreshes explicitly after ticking; the request of this refresh is the one
        // checked next.
        QVERIFY(s.Refresh());
        QCOMPARE(t.sent(QStringLiteral("getlist_cmd_group")).last().param(QStringLiteral("passports_code")),
                 QStringLiteral("21"));
        // Of the three subgroups shown before, 102 drops out under passport code 21.
        QCOMPARE(shownCodes(s), (QStringList{"101", "103"}));
    }

    // Three renames of the first group take the three queued inputs in turn. The first differs
    // from the present name in letter case only and gives an information box, the second is empty
    // and gives an error, and only the third reaches the server.
    void renameComparesIgnoringCaseAndRefusesEmpty()
    {
        Session t;
        TfmAdmCmd s(nullptr);
        testsupport::Loaded(s);
        s.show();
        QApplication::processEvents();
        t.messages->inputs.append(QStringList{QStringLiteral("ПЛАТЕЖИ"), QString(), QStringLiteral("Платежи и переводы")});
        s.RenameGroupClick();
        s.RenameGroupClick();
        // Checked between the second and the third call, so it proves that neither refused name
        // was sent.
        QVERIFY(t.sent(QStringLiteral("rename_cmd_group")).isEmpty());
        s.RenameGroupClick();
        QCOMPARE(t.params(QStringLiteral("rename_cmd_group")),
                 (QStringList{"name=Платежи и переводы", "group=1"}));
        const QStringList boxes = t.boxes();
        QVERIFY(boxes.contains(QStringLiteral("I:Название группы не изменилось.")));
        QVERIFY(boxes.contains(QStringLiteral("E:Название группы не может быть пустым.")));
    }

    void cloneCopiesTheShownSubgroupsAndKeepsGoingAfterAFailedCopy()
    {
        Session t;
        TfmAdmCmd s(nullptr);
        testsupport::Loaded(s);
        s.show();
        QApplication::processEvents();
        // The filter leaves 101 and 103 on display, and the clone copies just those two; 102 is
        // not asked for.
        s.cbPassports->List()->item(1)->setCheckState(Qt::Checked);
        QVERIFY(s.Refresh());
        // The copy of 101 fails on the server; 103 is still copied.
        t.f.server->script(QStringLiteral("getparams_cmd_subgroup"),
                           {standin::Step::retryCode(5, QStringLiteral("Подгруппа занята")), standin::Step::normal()});
        const int refreshes = t.sent(QStringLiteral("getlist_cmd_group")).size();
        ModalScript modal;
        // The step has to be in place before the click, because CloneGroupClick does not return
        // until its input dialog has been answered.
        modal.then(Type(QStringLiteral("Копия платежей")));
        s.CloneGroupClick();
        QCOMPARE(t.sent(QStringLiteral("getparams_cmd_subgroup")).size(), 2);
        // Two subgroups were read but one was added: the one whose reading failed has no data to
        // add.
        QCOMPARE(t.sent(QStringLiteral("add_cmd_subgroup")).size(), 1);
        // Index 1 is the second request, which shows that the loop went on to 103 after the
        // failure on 101.
        QCOMPARE(t.params(QStringLiteral("getparams_cmd_subgroup"), 1), QStringList{"subgroup=103"});
        // The copy goes into the newly made group 4, not into group 1 from which it was taken.
        QCOMPARE(t.params(QStringLiteral("add_cmd_subgroup")),
                 (QStringList{"name=Платежи операторам", "group=4", "commands=2001,2002",
                              "comment=Платежи в адрес операторов"}));
        QVERIFY(t.boxes().contains(QStringLiteral("E:Подгруппа занята")));
        // One refresh for the whole clone, not one for each copied subgroup, and it happens in
        // spite of the failed copy.
        QCOMPARE(t.sent(QStringLiteral("getlist_cmd_group")).size(), refreshes + 1);
    }

    void aCloneWithNoSubgroupsShownIsListedAtOnce()
    {
        Session t;
        TfmAdmCmd s(nullptr);
        testsupport::Loaded(s);
        s.show();
        QApplication::processEvents();
        s.cbPassports->List()->item(1)->setCheckState(Qt::Checked);
        QVERIFY(s.Refresh());
        // The third group has no subgroup on display under this filter, so the clone has nothing
        // to copy.
        selectGroup(s, 2);
        QVERIFY(shownCodes(s).isEmpty());
        const int refreshes = t.sent(QStringLiteral("getlist_cmd_group")).size();
        ModalScript modal;
        modal.then(Type(QStringLiteral("Отчёты 2")));
        s.CloneGroupClick();
        QCOMPARE(t.params(QStringLiteral("add_cmd_group")), QStringList{"name=Отчёты 2"});
        QVERIFY(t.sent(QStringLiteral("getparams_cmd_subgroup")).isEmpty());
        // The refresh must not depend on a subgroup having been copied, or the new empty group
        // would not appear in the list.
        QCOMPARE(t.sent(QStringLiteral("getlist_cmd_group")).size(), refreshes + 1);
    }

    void subgroupSaveDeleteAndCopyGoOutAndRefresh()
    {
        Session t;
        TfmAdmCmd s(nullptr);
        testsupport::Loaded(s);
        s.show();
        QApplication::processEvents();
        s.Subgroups()->SetRecNo(s.ShownSubgroups().first());
        QCOMPARE(s.CurrentSubgroup(), QStringLiteral("101"));
        // The number of group list requests so far. Comparing it before and after an action shows
        // whether that action refreshed the list.
        const auto refreshes = [&] { return t.sent(QStringLiteral("getlist_cmd_group")).size(); };

        // The editor saves what it shows; a refusal keeps it open and the list as it was.
        ModalScript modal;
        // Makes a modal step that types a name and presses save in the subgroup editor. It returns
        // the editor's own result: after a refusal that is still Rejected, as the editor has not
        // accepted, and after a successful save it is Accepted.
        const auto save = [](const QString& name) {
            return [name](QDialog& d) {
                auto* editor = qobject_cast<TfmAdmCmdSubgroup*>(&d);
                if (!editor)
                    return int(QDialog::Rejected);
                editor->edtName->setText(name);
                editor->SaveClick();
                return editor->result();
            };
        };
        // The first save is refused and the second goes through, matching the two modal steps
        // queued below.
        t.f.server->script(QStringLiteral("setparams_cmd_subgroup"),
                           {standin::Step::retryCode(5, QStringLiteral("Имя занято")), standin::Step::normal()});
        modal.then(save(QStringLiteral("Платежи")));
        modal.then(save(QStringLiteral("Платежи операторам связи")));
        int before = refreshes();
        s.EditSubgroupClick();
        QCOMPARE(t.boxes().last(), QStringLiteral("E:Имя занято"));
        // A refused save changed nothing on the server, so the list is not asked for again.
        QCOMPARE(refreshes(), before);
        s.EditSubgroupClick();
        QCOMPARE(t.params(QStringLiteral("setparams_cmd_subgroup")),
                 (QStringList{"subgroup=101", "commands=2001,2002", "comment=Платежи в адрес операторов", "group=1",
                              "name=Платежи операторам связи"}));
        QCOMPARE(refreshes(), before + 1);

        // Delete asks first; a "no" sends nothing.
        t.messages->answers.enqueue(ui::Answer::Cancel);
        s.DeleteSubgroupClick();
        QVERIFY(t.sent(QStringLiteral("delete_cmd_subgroup")).isEmpty());
        before = refreshes();
        s.DeleteSubgroupClick();
        QCOMPARE(t.params(QStringLiteral("delete_cmd_subgroup")), QStringList{"subgroup=101"});
        QVERIFY(t.boxes().contains(QStringLiteral("I:Подгруппа удалена.")));
        QCOMPARE(refreshes(), before + 1);

        // A copy goes into the subgroup's own group.
        s.Subgroups()->SetRecNo(s.ShownSubgroups().first());
        // Read from the form and not written as a fixed code, since the list has been refreshed
        // after the delete.
        const QString copied = s.CurrentSubgroup();
        before = refreshes();
        s.CloneSubgroupClick();
        QCOMPARE(t.params(QStringLiteral("getparams_cmd_subgroup")).last(), QStringLiteral("subgroup=") + copied);
        QCOMPARE(t.params(QStringLiteral("add_cmd_subgroup")),
                 (QStringList{"name=Платежи операторам", "group=1", "commands=2001,2002",
                              "comment=Платежи в адрес операторов"}));
        QCOMPARE(refreshes(), before + 1);
    }

    // Picks commands in two rounds and checks that the second adds to the first. The form is
    // loaded but never shown; it serves as the source of the command list for the editor.
    void editorEntriesFromPickedCommands()
    {
        Session t;
        TfmAdmCmd s(nullptr);
        testsupport::Loaded(s);
        // The command picker runs its own modal loop.
        const auto pick = [](std::vector<int> rows) {
            WhenModal<TfmAdmCmdList>([rows](TfmAdmCmdList* picker) {
                TMemTable& table = *picker->DBGridEh1->Table();
                for (int r : rows)
                    table.SetMarked(r, true);
                table.SetRecNo(rows.back());
                picker->btnSelect->click();
            });
        };
        TfmAdmCmdSubgroup editor(otAdd, s.Commands(), QString());
        pick({0, 1, 2});
        editor.AddCommandsClick();
        pick({4});
        editor.AddCommandsClick();
        QStringList entries;
        for (int i = 0; i < editor.ListCMD->count(); ++i)
            entries << editor.ListCMD->item(i)->text();
        QCOMPARE(entries, (QStringList{"2001: pay_operator", "2002: pay_shop", "2003: transfer_id",
                                       "2009: pay_bank (Вывод средств на банк)"}));
        // Only the codes in front of the colon are joined, in the order of the entries: "2001:
        // pay_operator" contributes 2001.
        QCOMPARE(editor.Commands(), QStringLiteral("2001,2002,2003,2009"));
    }

    // Works on the second group and its last subgroup on purpose: a selection that fell back to
    // the first row would go unnoticed with the first ones.
    void currentGroupAndSubgroupKeptAcrossChanges()
    {
        Session t;
        TfmAdmCmd s(nullptr);
        testsupport::Loaded(s);
        s.show();
        QApplication::processEvents();
        selectGroup(s, 1);
        QCOMPARE(shownCodes(s), (QStringList{"201", "202"}));
        s.Subgroups()->SetRecNo(s.ShownSubgroups().last());
        QCOMPARE(s.CurrentSubgroup(), QStringLiteral("202"));
        WhenModal<TfmAdmPassportCheck>([](TfmAdmPassportCheck* picker) { picker->btnCancel->click(); });
        s.btnAccess->click();   // the series picker is cancelled: nothing is set
        QVERIFY(t.sent(QStringLiteral("setparams_subgroup_access")).isEmpty());
        // The present access is asked for even though the picker is then cancelled; it is the
        // setting request that must not follow.
        QCOMPARE(t.params(QStringLiteral("getparams_subgroup_access")), QStringList{"subgroup_code=202"});
        t.messages->inputs.append(QStringList{QStringLiteral("Управление")});
        s.RenameGroupClick();
        // After the rename the same group and subgroup are still current, 2 and 202.
        QCOMPARE(s.CurrentGroup(), QStringLiteral("2"));
        QCOMPARE(s.CurrentSubgroup(), QStringLiteral("202"));
    }

    void deleteSendsTheForceBox()
    {
        Session t;
        TfmAdmCmd s(nullptr);
        testsupport::Loaded(s);
        s.show();
        QApplication::processEvents();
        ModalScript modal;
        // The script holds a single step. It ticks the box and confirms the first delete dialog;
        // the second dialog finds no step left.
        modal.then([](QDialog& d) {
            auto* dialog = qobject_cast<TfmDlgDelete*>(&d);
            if (!dialog)
                return int(QDialog::Rejected);
            dialog->chkForce->setChecked(true);
            return int(QDialog::Accepted);
        });
        s.DeleteGroupClick();
        // The ticked box travels as "forse=1", and the parameter name is compared in exactly this
        // spelling.
        QCOMPARE(t.params(QStringLiteral("delete_cmd_group")), (QStringList{"group=1", "forse=1"}));
        s.DeleteGroupClick();   // cancelled: nothing more is sent
        QCOMPARE(t.sent(QStringLiteral("delete_cmd_group")).size(), 1);
    }
};

BREVANTO_QTEST(TestAdmCmd)

} // namespace tst_AdmCmd

#include "tst_AdmCmd.moc"

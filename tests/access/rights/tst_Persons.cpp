// The persons list, the registration dialog and the rights tree against the stand-in.
#include "access/rights/AdmUserAccess.h"
#include "access/rights/OpAdvUserList.h"
#include "core/answers/AnswerParser.h"
#include "core/local/UserKey.h"
#include "platform/MemTable.h"
#include "tests/access/rights/RightsTesting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_Persons {

using namespace rightstest;

namespace {

// Finds a group node by its shown text under the first top-level item; with subgroup given,
// returns that child by position, not by name, so entries of one name stay reachable. Null comes
// back for a tree without a root, an unknown group or a position past the end. With two groups of
// one name the first wins.
QTreeWidgetItem* node(QTreeWidget* tree, const QString& group, int subgroup = -1)
{
    QTreeWidgetItem* root = tree->topLevelItem(0);
    for (int g = 0; root && g < root->childCount(); ++g)
        if (root->child(g)->text(0) == group)
            return subgroup < 0 ? root->child(g) : root->child(g)->child(subgroup);
    return nullptr;
}

// One subgroup line for rightsAnswer. The field order is the order of the brace lists in the
// tests, and the values go into the XML as they stand, so they must hold no markup characters.
struct SubgroupRow
{
    // Ties the row to a group by that group's code, not by its name or position.
    const char* group;
    const char* code;
    const char* name;
    const char* comment;
    const char* access;
};

// An answer of "getlist_user_rights" with the groups (code, name) and subgroup rows given, parsed.
IResultCMDPtr rightsAnswer(const QList<std::pair<const char*, const char*>>& groups, const QList<SubgroupRow>& rows)
{
    // The row attributes are taken from the list sizes, so the declared count and the colvalues
    // that follow agree for lists of any length, the empty one included.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><response><status>2</status><result>0</result>"
                     "<result_text>ok</result_text><advanced/><table name=\"group\" col=\"2\" row=\""
                     + QByteArray::number(groups.size())
                     + "\"><colnames><code type=\"str\">code</code><name type=\"str\">name</name></colnames>";
    for (const auto& [code, name] : groups)
        xml += QByteArray("<colvalues><code>") + code + "</code><name>" + name + "</name></colvalues>";
    xml += "</table><table name=\"subgroup\" col=\"5\" row=\"" + QByteArray::number(rows.size())
           + "\"><colnames><group type=\"str\">group</group><subgroup type=\"str\">subgroup</subgroup>"
             "<name type=\"str\">name</name><comment type=\"str\">comment</comment>"
             "<access type=\"str\">access</access></colnames>";
    for (const SubgroupRow& r : rows)
        xml += QByteArray("<colvalues><group>") + r.group + "</group><subgroup>" + r.code + "</subgroup><name>"
               + r.name + "</name><comment>" + r.comment + "</comment><access>" + r.access + "</access></colvalues>";
    xml += "</table></response>";
    IResultCMDPtr res;
    QString err;
    // QVERIFY leaves by a plain return, which a function with a result cannot use, so an answer
    // that does not parse ends the whole run with the parser's text.
    if (!ParseXML("getlist_user_rights", nullptr, "semtra/rights.py", xml, res, err))
        qFatal("%s", qPrintable(err));
    return res;
}

} // namespace

class TestPersons : public QObject
{
    Q_OBJECT

private slots:
    // The repeat differs from the password only in the case of its first letter, which a
    // comparison ignoring case would let through. The same dialog is then corrected and sent, so a
    // refusal must leave it usable.
    void registrationComparesTheRepeatExactly()
    {
        Session t;
        TfmRegAdvUser d;
        d.edtName->setText(QStringLiteral("Сидоров"));
        d.edtLogin->setText(QStringLiteral("sidorov"));
        d.edtPassword->setText(QStringLiteral("Pa55word"));
        d.edtRepeat->setText(QStringLiteral("pa55word"));
        d.RegisterClick();
        // The box alone would not show that the refusal came before the request.
        QVERIFY(t.sent(QStringLiteral("register_advuser")).isEmpty());
        QCOMPARE(t.boxes().last(), QStringLiteral("E:Пароль и его повтор не совпадают."));
        d.edtRepeat->setText(QStringLiteral("Pa55word"));
        d.RegisterClick();
        // The lists are compared whole, so the order of the parameters counts as well as their
        // values.
        QCOMPARE(t.params(QStringLiteral("register_advuser")),
                 (QStringList{"name=Сидоров", "adv_login=sidorov", "adv_password=Pa55word"}));
        // The dialog is never run modally here; its result turns to Accepted only because
        // RegisterClick closes it that way.
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    void newPasswordEntriesComparedExactly()
    {
        Session t;
        TfmOpAdvUserList s(nullptr);
        QVERIFY(s.Refresh());
        // The entries are queued before the click, because NewPasswordClick asks for the password
        // and its repeat before it returns.
        ModalScript modal;
        modal.then(Type(QStringLiteral("Secret7")));
        modal.then(Type(QStringLiteral("secret7")));
        s.NewPasswordClick();
        QVERIFY(t.sent(QStringLiteral("setparams_advuser")).isEmpty());
        QCOMPARE(t.boxes().last(), QStringLiteral("E:Пароли не совпадают."));
        // The refused attempt has used up the first pair, so the second attempt needs two entries
        // of its own.
        modal.then(Type(QStringLiteral("Secret7")));
        modal.then(Type(QStringLiteral("Secret7")));
        s.NewPasswordClick();
        // No row is picked in this test: after Refresh the list already stands on person 7, and
        // the click methods work on that row.
        QCOMPARE(t.params(QStringLiteral("setparams_advuser")), (QStringList{"code_user=7", "adv_password=Secret7"}));
    }

    // A person is known by the name: an emptied one is refused, the old name stays.
    void emptyRenameIsRefused()
    {
        Session t;
        TfmOpAdvUserList s(nullptr);
        QVERIFY(s.Refresh());
        // One input for each of the two RenameClick calls below, taken in this order: first the
        // old name in small letters, then an empty one.
        t.messages->inputs.append(QStringList{QStringLiteral("сидоров а."), QString()});
        s.RenameClick();   // the same name in other letter case: nothing
        QVERIFY(t.sent(QStringLiteral("rename_advuser")).isEmpty());
        s.RenameClick();
        // Requests add up over the Session, so an empty list here covers both clicks.
        QVERIFY(t.sent(QStringLiteral("rename_advuser")).isEmpty());
        QVERIFY(t.boxes().last().startsWith(QStringLiteral("E:Заполните поле")));
    }

    void deleteAsksSendsThePersonAndLoadsTheListAgain()
    {
        Session t;
        TfmOpAdvUserList s(nullptr);
        QVERIFY(s.Refresh());
        // Counts anew at each call; the value kept in "before" already includes the request made
        // by Refresh.
        const auto lists = [&] { return t.sent(QStringLiteral("getlist_advuser")).size(); };
        const int before = lists();
        // Only the first click finds a queued answer. The second meets an empty queue, which
        // counts as consent, so the deletion goes through.
        t.messages->answers.enqueue(ui::Answer::Cancel);
        s.DeleteClick();
        QVERIFY(t.sent(QStringLiteral("delete_advuser")).isEmpty());
        s.DeleteClick();
        QCOMPARE(t.params(QStringLiteral("delete_advuser")), QStringList{"code_user=7"});
        QVERIFY(t.boxes().contains(QStringLiteral("I:Персона удалена.")));
        // Exactly one more list request: the deletion loads the list again once, and the cancelled
        // attempt before it loaded nothing.
        QCOMPARE(lists(), before + 1);
        // A refusal is shown and the list stays as it is.
        t.refuse(QStringLiteral("delete_advuser"));
        s.DeleteClick();
        QVERIFY(t.boxes().last().startsWith(QStringLiteral("E:")));
        // The count has not moved since the successful deletion, so the refused one did not load
        // the list.
        QCOMPARE(lists(), before + 1);
    }

    // One chosen file name yields three files. Each ".dat" in the name is dropped whatever its
    // letter case, also in the middle: "ключ.DAT.сидоров.dat" becomes the base "ключ.сидоров", to
    // which .dat, .key and .crt are added.
    void keyFilesWrittenOwnerOnlyUnderTheBaseName()
    {
        Session t;
        TfmOpAdvUserList s(nullptr);
        // A constant source in place of random numbers makes the padding the same at every run.
        s.SetRandom([](quint32) { return 0u; });
        QVERIFY(s.Refresh());
        QTemporaryDir dir;
        t.messages->files.enqueue(dir.filePath(QStringLiteral("ключ.DAT.сидоров.dat")));
        s.KeyClick();
        QCOMPARE(t.params(QStringLiteral("get_advuser_key")), QStringList{"code_user=7"});
        const QString base = dir.filePath(QStringLiteral("ключ.сидоров"));
        for (const char* ext : {".dat", ".key", ".crt"}) {
            QFile file(base + QLatin1String(ext));
            QVERIFY2(file.exists(), qPrintable(file.fileName()));
            // Masks out reading and writing for the owner, and for the current user, whom Qt
            // reports under separate flags. Whatever is left would be a right of the group or of
            // others, or a right to execute, and must be nothing.
            QCOMPARE(file.permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                     QFile::Permissions());
        }
        // The .dat file is a record of fixed size plus padding, so the rest of its length is the
        // padding. The bounds are 1 MiB plus one byte and 6 MiB, both included.
        const qint64 padding = QFileInfo(base + QStringLiteral(".dat")).size() - TParamsFileKey::Size;
        QVERIFY(padding >= 1048577 && padding <= 6291456);
        QFile crt(base + QStringLiteral(".crt"));
        QVERIFY(crt.open(QIODevice::ReadOnly));
        QVERIFY(crt.readAll().startsWith("-----BEGIN CERTIFICATE-----"));
        QFile key(base + QStringLiteral(".key"));
        QVERIFY(key.open(QIODevice::ReadOnly));
        // The words before "PRIVATE KEY" in a PEM heading depend on the kind of key, so only the
        // common end of the heading is looked for.
        QVERIFY(key.readAll().contains("PRIVATE KEY-----"));
        QVERIFY(t.boxes().last().startsWith(QStringLiteral("I:Ключ персоны выпущен.\n\r")));
    }

    void aBrokenKeyPartWritesNoKeyFile()
    {
        Session t;
        // The broken answer has to be in place before KeyClick, which requests the key and writes
        // the files in one go.
        t.variant(QStringLiteral("get_advuser_key"), QStringLiteral("get_advuser_key_broken"));
        TfmOpAdvUserList s(nullptr);
        QVERIFY(s.Refresh());
        QTemporaryDir dir;
        t.messages->files.enqueue(dir.filePath(QStringLiteral("person")));
        s.KeyClick();
        QVERIFY(t.boxes().last().startsWith(QStringLiteral("E:")));
        // The directory was empty at the start, so a single entry here would mean that some part
        // was written before the broken one was noticed.
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }

    // Follows a person's own marks from loading to saving. The first entry of the combo box
    // carries code 10, and that code goes out as is_new_admin together with the full list of
    // marked subgroups.
    void ownMarksSaveWithTheirNumbersAndTen()
    {
        Session t;
        TfmAdmUserAccess d(QStringLiteral("7"));
        d.Load();
        QCOMPARE(d.cbRightSet->count(), 3);
        QCOMPARE(d.cbRightSet->itemData(0).toString(), QStringLiteral("10"));
        QCOMPARE(d.cbRightSet->itemText(1), QStringLiteral("Кассир (приём платежей)"));
        QCOMPARE(d.tvRights->topLevelItem(0)->text(0), QStringLiteral("Все группы"));
        QVERIFY(d.chkOwnKey->isEnabled());
        QVERIFY(d.chkOwnKey->isChecked());
        // The marks as loaded, by subgroup code; 501 is the own key, which has a check box besides
        // its node.
        QCOMPARE(d.GrantedSubgroups(), QStringLiteral("101,201,501"));

        // A group node grants all its subgroups.
        node(d.tvRights, QStringLiteral("Платежи"))->setCheckState(0, Qt::Checked);
        // The group already held 101; marking its node adds 102 and 104, while 201 and 501 of the
        // other groups stay as they were.
        QCOMPARE(d.GrantedSubgroups(), QStringLiteral("101,102,104,201,501"));
        // The own-key node and box follow each other.
        d.OwnKeyNode()->setCheckState(0, Qt::Unchecked);
        QVERIFY(!d.chkOwnKey->isChecked());
        // click() changes the box as a user would and so marks the node again. That puts 501 back,
        // and the save below still lists it.
        d.chkOwnKey->click();
        QCOMPARE(d.OwnKeyNode()->checkState(0), Qt::Checked);
        d.SaveClick();
        QCOMPARE(t.params(QStringLiteral("setlist_user_rights")),
                 (QStringList{"is_new_admin=10", "user_code=7", "subgroup=101,102,104,201,501"}));
    }

    void subgroupsOfOneNameGrantedSeparately()
    {
        Session t;
        t.variant(QStringLiteral("getlist_user_rights"), QStringLiteral("getlist_user_rights_same_names"));
        TfmAdmUserAccess d(QStringLiteral("7"));
        d.Load();
        // The name cannot tell the two entries apart, so the second is taken by its position. Its
        // code alone must come out below: marks are kept for each entry, not for each name.
        node(d.tvRights, QStringLiteral("Платежи"), 1)->setCheckState(0, Qt::Checked);
        QCOMPARE(d.GrantedSubgroups(), QStringLiteral("102"));
        QVERIFY(!d.chkOwnKey->isEnabled());
    }

    // Choosing a ready-made set requests its contents and locks the tree. On saving, the set's
    // code replaces 10 and the single marks are left out: of the loaded 101, 201 and 501 only the
    // own key 501 is sent.
    void rightSetSendsItsCodeAndAtMostTheOwnKey()
    {
        Session t;
        TfmAdmUserAccess d(QStringLiteral("7"));
        d.Load();
        // Changing the index is enough to send the request; the "1" in it is the code stored with
        // the entry, which here equals its position.
        d.cbRightSet->setCurrentIndex(1);
        QCOMPARE(t.params(QStringLiteral("getlist_data_rightset")), QStringList{"rightset=1"});
        QVERIFY(!d.tvRights->isEnabled());
        d.SaveClick();
        QCOMPARE(t.params(QStringLiteral("setlist_user_rights")),
                 (QStringList{"is_new_admin=1", "user_code=7", "subgroup=501"}));
    }

    void emptyRightsGiveNoRootAndAnEmptyList()
    {
        Session t;
        t.variant(QStringLiteral("getlist_user_rights"), QStringLiteral("getlist_user_rights_empty"));
        TfmAdmUserAccess d(QStringLiteral("8"));
        d.Load();
        // Without groups there is not even the root node "Все группы", so code that walks the tree
        // must allow for a missing first item.
        QCOMPARE(d.tvRights->topLevelItemCount(), 0);
        d.SaveClick();
        // The subgroup parameter is sent with an empty value, not dropped.
        QCOMPARE(t.params(QStringLiteral("setlist_user_rights")),
                 (QStringList{"is_new_admin=10", "user_code=8", "subgroup="}));
    }

    // The nodes show their names and hints from the tree's data: a second answer replaces them all, and a mark
    // set afterwards reaches the new entry.
    void aReloadedTreeShowsAndMarksTheNewAnswer()
    {
        Session t;
        TfmAdmUserAccess d(QStringLiteral("7"));
        QVERIFY(d.ShowPersonRights(rightsAnswer({{"5", "Платежи"}, {"6", "Отчёты"}},
                                                {{"5", "501", "Приём", "Касса", "1"},
                                                 {"6", "601", "Авторизация в Орума", "", "1"}})));
        // Makes sure the first answer did give an own-key node; otherwise its absence after the
        // second answer would prove nothing.
        QVERIFY(d.OwnKeyNode());
        QVERIFY(d.ShowPersonRights(
            rightsAnswer({{"9", "Справочники"}}, {{"9", "901", "Банки", "", "0"}, {"9", "902", "Валюты", "Курсы", "0"}})));
        // Fetched only after the second answer, since that one replaces the nodes of the first.
        QTreeWidgetItem* root = d.tvRights->topLevelItem(0);
        QCOMPARE(d.tvRights->topLevelItemCount(), 1);
        QCOMPARE(root->childCount(), 1);
        QTreeWidgetItem* group = root->child(0);
        QCOMPARE(group->text(0), QStringLiteral("Справочники"));
        QVERIFY(group->isExpanded());
        const struct
        {
            const char* text;
            const char* hint;
        } expected[] = {{"Банки", ""}, {"Валюты", "Курсы"}};
        QCOMPARE(group->childCount(), 2);
        for (int k = 0; k < 2; ++k) {
            QCOMPARE(group->child(k)->text(0), QString::fromUtf8(expected[k].text));
            QCOMPARE(group->child(k)->toolTip(0), QString::fromUtf8(expected[k].hint));
            // NodeRef holds positions in the tree's data, not codes: subgroup 902 of group 9 is
            // Group 0, Subgroup 1. A group node has Subgroup -1.
            QCOMPARE(NodeRef(group->child(k)).Group, 0);
            QCOMPARE(NodeRef(group->child(k)).Subgroup, k);
        }
        QCOMPARE(NodeRef(group).Subgroup, -1);
        // A search by part of the text must find the entry too, so the names have to be available
        // to the widget's own search. value(0) gives null when nothing is found, which fails the
        // comparison instead of reading past the list.
        QCOMPARE(d.tvRights->findItems(QStringLiteral("Валют"), Qt::MatchContains | Qt::MatchRecursive).value(0),
                 group->child(1));
        QVERIFY(!d.OwnKeyNode());
        // Both new rows have access 0, so a code showing up here would be left over from the first
        // answer.
        QCOMPARE(d.GrantedSubgroups(), QString());
        group->child(1)->setCheckState(0, Qt::Checked);
        QCOMPARE(d.GrantedSubgroups(), QStringLiteral("902"));
        // One of two subgroups is marked, so the group shows the state in between.
        QCOMPARE(group->checkState(0), Qt::PartiallyChecked);
    }

    // Rows naming a group code that stands twice go to its first group only, so the tree never holds more
    // subgroups than the answer has rows.
    void repeatedGroupCodeTakesItsRowsOnce()
    {
        // The groups have the codes 5, 6 and 5 again. Row 501 goes to the first group and 601 to
        // the second; the third keeps its place in the tree but stays empty, which gives two
        // subgroups for two rows.
        const QByteArray answer =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><response><status>2</status><result>0</result>"
            "<result_text>ok</result_text><advanced/>"
            "<table name=\"group\" col=\"2\" row=\"3\"><colnames><code type=\"str\">code</code>"
            "<name type=\"str\">name</name></colnames>"
            "<colvalues><code>5</code><name>A</name></colvalues><colvalues><code>6</code><name>B</name></colvalues>"
            "<colvalues><code>5</code><name>C</name></colvalues></table>"
            "<table name=\"subgroup\" col=\"5\" row=\"2\"><colnames><group type=\"str\">group</group>"
            "<subgroup type=\"str\">subgroup</subgroup><name type=\"str\">name</name>"
            "<comment type=\"str\">comment</comment><access type=\"str\">access</access></colnames>"
            "<colvalues><group>5</group><subgroup>501</subgroup><name>x</name><comment/><access>1</access></colvalues>"
            "<colvalues><group>6</group><subgroup>601</subgroup><name>y</name><comment/><access>0</access></colvalues>"
            "</table></response>";
        IResultCMDPtr res;
        QString err;
        QVERIFY2(ParseXML("getlist_user_rights", nullptr, "semtra/rights.py", answer, res, err), qPrintable(err));
        TRightsTree tree;
        QVERIFY2(ReadRightsTree(res, tree, err), qPrintable(err));
        QCOMPARE(tree.size(), 3);
        QCOMPARE(tree[0].Data.size(), 1);
        // The code is a number in the tree's data, although the answer carries it as text.
        QCOMPARE(tree[0].Data[0].Code, 501);
        QVERIFY(tree[0].Data[0].Checked);
        QCOMPARE(tree[1].Data.size(), 1);
        QCOMPARE(tree[2].Data.size(), 0);
    }
};

BREVANTO_QTEST(TestPersons)

} // namespace tst_Persons

#include "tst_Persons.moc"

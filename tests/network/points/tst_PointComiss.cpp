// The point commission against the stand-in: the table per payment form with simple and named profiles, the
// quick setting, the key rule of its values and the "comiss" request as it goes out.
#include "core/service/dmApi.h"
#include "network/points/PointComiss.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/ModalRunner.h"
#include "tests/standin/StandinServer.h"
#include "tests/support/ComboItems.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/StandinRequests.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_PointComiss {

using testsupport::Boxes;
using testsupport::RequestsOf;
using testsupport::ServiceFixture;
using testsupport::WireBytes;

namespace {

// The fixtures of the commands a test does not answer itself.
void Serve(standin::Server& server, const QStringList& scripted = {})
{
    // A command named in scripted gets no fixture here, so the test that names it has to register
    // its own answer after this call. The point list stands apart because its fixture lies with
    // the dictionaries.
    if (!scripted.contains("getlist_point"))
        server.onCommandFixture(QStringLiteral("getlist_point"), QStringLiteral("standin/dictionaries/getlist_point.xml"));
    // These three take their file name from the command itself: getlist_formpoint is read from
    // standin/network/getlist_formpoint.xml, so a command added to the list needs a fixture of
    // that name.
    for (const char* cmd : {"getlist_formpoint_profile", "getlist_formpoint", "set_formpoint"})
        if (!scripted.contains(QLatin1String(cmd)))
            server.onCommandFixture(QLatin1String(cmd), QStringLiteral("standin/network/") + QLatin1String(cmd) + QStringLiteral(".xml"));
}

// The values the cells hold and send, as the server writes them.
QString Held(const QTableWidget& t, int row, int column)
{
    // Reads WireRole and not the displayed text, which differs: a cell that holds "50000.00" shows
    // "50 000,00". A cell without an item gives an empty string, the same as an empty value.
    return t.item(row, column) ? t.item(row, column)->data(TfmPointComiss::WireRole).toString() : QString();
}

// Gives one entry for each row, top to bottom, so comparing the result with a list also checks the
// number of rows.
QStringList Column(const QTableWidget& t, int column)
{
    QStringList out;
    for (int r = 0; r < t.rowCount(); ++r)
        out.append(Held(t, r, column));
    return out;
}

// Both ends are included: colMinSum to colMaxComiss gives five values, which is why a row with a
// named profile is compared with five empty strings.
QStringList Row(const QTableWidget& t, int row, int from, int to)
{
    QStringList out;
    for (int c = from; c <= to; ++c)
        out.append(Held(t, row, c));
    return out;
}

// Looks at the item's own flag; a cell with no item counts as not editable.
bool Editable(const QTableWidget& t, int row, int column)
{
    return t.item(row, column) && (t.item(row, column)->flags() & Qt::ItemIsEditable);
}

// Each row has to bring its strings in the order of the column list below: mark, form, name,
// profile, the five values, the system percent and the group, eleven in all.
standin::Answer Forms(const QList<QStringList>& rows)
{
    standin::Answer a = standin::Answer::success();
    QList<standin::AnswerColumn> columns;
    for (const char* n : {"is_edit", "form", "name", "profile", "min_sum", "max_sum", "persent", "min_comiss",
                          "max_comiss", "max_persent", "code_group"})
        columns.append({QLatin1String(n), QLatin1String(n)});
    a.tables.append({QStringLiteral("formpoint"), columns, rows});
    return a;
}

// Works a cell's editor the way the view does when an edit is committed.
template <typename Editor>
void EditCell(QTableWidget& t, int row, int column, const std::function<void(Editor&)>& change)
{
    const QModelIndex index = t.model()->index(row, column);
    QAbstractItemDelegate* delegate = t.itemDelegate();
    // The delegate is asked directly, without the view opening an editor, so nothing but this
    // function closes and deletes the widget.
    QWidget* editor = delegate->createEditor(t.viewport(), QStyleOptionViewItem(), index);
    auto* typed = qobject_cast<Editor*>(editor);
    // QVERIFY returns from this helper only. The calling test is marked as failed but runs on with
    // the cell unedited.
    QVERIFY(typed);
    // The editor is loaded before the change is applied, so a change that does nothing commits
    // exactly what the cell offered for editing.
    delegate->setEditorData(editor, index);
    change(*typed);
    // The typed text reaches the cell through this call, so it is here that a value is taken or
    // turned down.
    delegate->setModelData(editor, t.model(), index);
    delete editor;
}

} // namespace

// The tests that open the dialog keep one order: log in, register the answers, set the point, then
// call FormShow or Execute. Loading happens inside those calls and sends the point's number, so an
// answer or a point set later would miss the first requests.
class TestPointComiss : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and each data row, so the recorded messages
    // start empty every time.
    void init()
    {
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    // Runs after a failed test too. The modal runners capture locals of their test by reference
    // and must not stay installed once those are gone.
    void cleanup()
    {
        ui::setMessageService(nullptr);
        SetModalRunner(nullptr);
    }

    void showsPointsProfilesAndTheTable()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfmPointComiss d;
        d.point = QStringLiteral("1002");
        QVERIFY(d.FormShow());

        // The entry for all points comes first with the value -1, so a real point's index is one
        // higher than its place in the server's list.
        QCOMPARE(Values(*d.cbNumPoint), (QStringList{"-1", "1001", "1002", "1003"}));
        QCOMPARE(d.cbNumPoint->itemText(0), QStringLiteral("Все точки"));
        QCOMPARE(Texts(*d.cbProfile), (QStringList{"Простая комиссия", "Ночной", "Выходные"}));
        // The simple commission is entry 0 with the value 0, ahead of the server's profiles: index
        // 1 is profile 2 and index 2 is profile 5. The other tests choose profiles by these
        // indexes.
        QCOMPARE(Values(*d.cbProfile), (QStringList{"0", "2", "5"}));
        // The list stays disabled until chkProfile is ticked, although it is already filled.
        QVERIFY(!d.cbProfile->isEnabled());
        QCOMPARE(RequestsOf(*f.server, "getlist_formpoint_profile").first().param("uid"), QString());
        const auto loads = RequestsOf(*f.server, "getlist_formpoint");
        // Filling the point list and selecting the opening point must together cause one load of
        // the table, not one for each step.
        QCOMPARE(loads.size(), 1);
        QCOMPARE(loads.first().param("num_point"), QStringLiteral("1002"));
        QCOMPARE(loads.first().param("code_group"), QStringLiteral("313"));

        QTableWidget& t = *d.gvComiss;
        // In this column the held value is the profile's name; the number sits in the same item
        // under ProfileRole.
        QCOMPARE(Column(t, TfmPointComiss::colProfile),
                 (QStringList{"Простая комиссия", "Простая комиссия", "Ночной", "Выходные", "Простая комиссия"}));
        // A named profile keeps its number with the record and shows no values of its own.
        QCOMPARE(t.item(2, TfmPointComiss::colProfile)->data(TfmPointComiss::ProfileRole).toString(), QStringLiteral("2"));
        QCOMPARE(Row(t, 2, TfmPointComiss::colMinSum, TfmPointComiss::colMaxComiss), QStringList(5, QString()));
        // The strings stay as the server wrote them, with four decimals in "12.0000", because the
        // request is later built from them.
        QCOMPARE(Row(t, 1, TfmPointComiss::colMinSum, TfmPointComiss::colMaxComiss),
                 (QStringList{"12.0000", "50000.00", "1.125", "0.00", "300.00"}));
        // Shown in the program's form, a percent with the decimals it has.
        QStringList shown;
        // This range runs one column further than the held values above, to the system percent,
        // hence six texts against five values.
        for (int c = TfmPointComiss::colMinSum; c <= TfmPointComiss::colSysPersent; ++c)
            shown << t.item(1, c)->text();
        // Amounts are rounded off to two decimals with a no-break space between thousands, so
        // "12.0000" shows as "12,00", while the percent 1.125 keeps its third decimal.
        QCOMPARE(shown, (QStringList{"12,00", "50\u00A0000,00", "1,125", "0,00", "300,00", "4,00"}));
        QVERIFY(Editable(t, 0, TfmPointComiss::colPersent));
        QVERIFY(!Editable(t, 2, TfmPointComiss::colPersent));
        // The profile cell stays editable in a row with a named profile, as it is the way back to
        // a simple commission with values of its own.
        QVERIFY(Editable(t, 2, TfmPointComiss::colProfile));
        QVERIFY(!Editable(t, 0, TfmPointComiss::colName));
        QVERIFY(t.isColumnHidden(TfmPointComiss::colGroup));

        // "All" leaves the table as it is; saving then goes out for every point with the marks shown.
        d.SetRecordValue(0, TfmPointComiss::colPersent, QStringLiteral("3.00"));
        d.cbNumPoint->setCurrentIndex(0);
        QCOMPARE(RequestsOf(*f.server, "getlist_formpoint").size(), 1);
        QCOMPARE(t.rowCount(), 5);
        d.btnSave->click();
        const auto saves = RequestsOf(*f.server, "set_formpoint");
        QCOMPARE(saves.size(), 1);
        QCOMPARE(saves.first().param("num_point"), QStringLiteral("-1"));
        // Only form 101 was changed, so it is the only row sent, but with all five values and not
        // just the new percent. The "3.00" set above goes out as "3".
        QCOMPARE(saves.first().param("comiss"),
                 QStringLiteral("<request><row f=\"101\" pr=\"0\" mis=\"10\" mxs=\"15000\" per=\"3\" mic=\"5\" "
                                "mxc=\"1000000\" /></request>"));
        // The parameter is left out altogether while cbAllPoint is unticked; it is not sent as 0.
        QVERIFY(!saves.first().has("all_point"));
        QCOMPARE(Boxes(*m_messages), QStringList{"I:Комиссия точки сохранена."});
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    void quickSettingAndTheRequest()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfmPointComiss d;
        d.point = QStringLiteral("1001");
        QVERIFY(d.FormShow());
        QTableWidget& t = *d.gvComiss;
        d.cbPersent->setChecked(true);
        QVERIFY(d.edtPersent->isEnabled());
        // Each value has its own tick box: ticking the percent opens the percent's edit and leaves
        // the minimum sum's closed.
        QVERIFY(!d.edtMinSumm->isEnabled());
        d.edtPersent->setText(QStringLiteral("3.5"));
        d.btnSet->click();

        // The quick setting marks the two rows with named profiles as well, although they take no
        // value from it. The row marked "Нет" is passed over.
        QCOMPARE(Column(t, TfmPointComiss::colMark), (QStringList{"*", "*", "*", "*", "Нет"}));
        // The new percent lands only in the simple rows 0 and 1. Rows 2 and 3 stay empty because
        // their profile supplies the values, and the last row keeps its "0.00".
        QCOMPARE(Column(t, TfmPointComiss::colPersent), (QStringList{"3.5", "3.5", "", "", "0.00"}));
        d.cbAllPoint->setChecked(true);
        d.btnSave->click();
        const auto saves = RequestsOf(*f.server, "set_formpoint");
        QCOMPARE(saves.size(), 1);
        QStringList sent;
        // Keeps just the dialog's own parameters, in the order they were sent, so any others in
        // the request do not disturb the comparison.
        for (const QString& n : saves.first().names())
            if (QStringList{"num_point", "code_group", "comiss", "all_point"}.contains(n))
                sent << n;
        QCOMPARE(sent, (QStringList{"num_point", "code_group", "comiss", "all_point"}));
        QCOMPARE(saves.first().param("num_point"), QStringLiteral("1001"));
        QCOMPARE(saves.first().param("all_point"), QStringLiteral("1"));
        // Only a trailing ".00" goes: "12.0000" and "1.125" as the server sent them; a named profile with its
        // number and no values; the "Нет" form is not sent.
        const QByteArray expected =
            "<request>"
            "<row f=\"101\" pr=\"0\" mis=\"10\" mxs=\"15000\" per=\"3.5\" mic=\"5\" mxc=\"1000000\" />"
            "<row f=\"102\" pr=\"0\" mis=\"12.0000\" mxs=\"50000\" per=\"3.5\" mic=\"0\" mxc=\"300\" />"
            "<row f=\"103\" pr=\"2\" mis=\"\" mxs=\"\" per=\"\" mic=\"\" mxc=\"\" />"
            "<row f=\"104\" pr=\"5\" mis=\"\" mxs=\"\" per=\"\" mic=\"\" mxc=\"\" />"
            "</request>";
        // Compared byte for byte, so the order of the attributes and the space before each closing
        // slash count too.
        QCOMPARE(WireBytes(saves.first(), "comiss"), expected);
    }

    void quickProfileChoice()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server, {"getlist_formpoint_profile"});
        // Shared by reference between the server's answer and EditProfile below: once it is true,
        // the same command returns three profiles instead of two.
        bool added = false;
        f.server->onCommand(QStringLiteral("getlist_formpoint_profile"), [&added](const standin::RecordedRequest&) {
            standin::Answer a = standin::Answer::success();
            QList<QStringList> rows{{"2", "Ночной"}, {"5", "Выходные"}};
            if (added)
                rows.append(QStringList{"9", "Новый"});
            a.tables.append({QStringLiteral("profile"), {{"num", "num"}, {"name", "name"}}, rows});
            return a;
        });
        TfmPointComiss d;
        d.point = QStringLiteral("1001");
        QVERIFY(d.FormShow());
        QVERIFY(!d.btnEdtProfile->isEnabled());
        // Ticked first so that choosing a named profile has something to untick.
        d.cbMinSumm->setChecked(true);
        d.chkProfile->setChecked(true);
        QVERIFY(d.cbProfile->isEnabled());
        d.cbProfile->setCurrentIndex(2);
        // A named profile brings its own values: the value boxes go off and out of reach.
        QVERIFY(d.btnEdtProfile->isEnabled());
        QVERIFY(!d.cbMinSumm->isChecked());
        QVERIFY(!d.cbMinSumm->isEnabled());
        QVERIFY(!d.edtMinSumm->isEnabled());
        d.btnSet->click();
        QTableWidget& t = *d.gvComiss;
        // Without value boxes the quick setting still replaces the profile in the four rows open
        // to it, the simple ones included; the "Нет" row keeps its simple commission.
        QCOMPARE(Column(t, TfmPointComiss::colProfile), (QStringList{"Выходные", "Выходные", "Выходные", "Выходные", "Простая комиссия"}));
        QCOMPARE(d.RecordProfile(0), QStringLiteral("5"));
        QCOMPARE(Row(t, 0, TfmPointComiss::colMinSum, TfmPointComiss::colMaxComiss), QStringList(5, QString()));
        QVERIFY(!Editable(t, 0, TfmPointComiss::colMinSum));
        QCOMPARE(Row(t, 4, TfmPointComiss::colMinSum, TfmPointComiss::colMaxSum), (QStringList{"1.00", "500000.00"}));

        // Going back to entry 0 reverses the locks: there is no named profile to edit, and the
        // value boxes can be used again.
        d.cbProfile->setCurrentIndex(0);
        QVERIFY(!d.btnEdtProfile->isEnabled());
        QVERIFY(d.cbMinSumm->isEnabled());

        // "..." edits the chosen profile; adding one shows the profiles again and chooses the new last one.
        QList<int> edited;
        // The callback gets the profile's number, or -1 for a new one. It returns true only for an
        // empty owner, so a filled owner would be reported to the dialog as false.
        d.EditProfile = [&](int profile, const QString& owner) {
            edited << profile;
            added = profile == -1;
            return owner.isEmpty();
        };
        d.cbProfile->setCurrentIndex(1);
        d.btnEdtProfile->click();
        d.btnAddProfile->click();
        // Index 1 passes its number 2, not its position, and the add button passes -1.
        QCOMPARE(edited, (QList<int>{2, -1}));
        QCOMPARE(d.cbProfile->currentText(), QStringLiteral("Новый"));
        QCOMPARE(d.cbProfile->currentData().toString(), QStringLiteral("9"));
    }

    void editingInTheTable()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfmPointComiss d;
        d.point = QStringLiteral("1001");
        QVERIFY(d.FormShow());
        QTableWidget& t = *d.gvComiss;

        // Index 1 in the cell's list is profile 2, in the same order as in the dialog's own list.
        // The change marks the row and clears its five values.
        EditCell<QComboBox>(t, 0, TfmPointComiss::colProfile, [](QComboBox& c) { c.setCurrentIndex(1); });
        QCOMPARE(t.item(0, TfmPointComiss::colMark)->text(), QStringLiteral("*"));
        QCOMPARE(d.RecordProfile(0), QStringLiteral("2"));
        QCOMPARE(Row(t, 0, TfmPointComiss::colMinSum, TfmPointComiss::colMaxComiss), QStringList(5, QString()));
        QVERIFY(!Editable(t, 0, TfmPointComiss::colMinSum));

        // The opposite change: row 2 held no values under its profile, so the simple commission
        // fills in defaults, zero for the minimums and the percent and a million for the maximums.
        EditCell<QComboBox>(t, 2, TfmPointComiss::colProfile, [](QComboBox& c) { c.setCurrentIndex(0); });
        QCOMPARE(Row(t, 2, TfmPointComiss::colMinSum, TfmPointComiss::colMaxComiss),
                 (QStringList{"0", "1000000", "0", "0", "1000000"}));
        QVERIFY(Editable(t, 2, TfmPointComiss::colMinSum));

        // The cell takes what its pattern takes in full; anything else keeps the value and the mark.
        EditCell<QLineEdit>(t, 4, TfmPointComiss::colPersent, [](QLineEdit& e) { e.setText("12.345"); });
        // Row 4 starts with "0.00" and "Нет", so a wrongly accepted edit would show in either
        // cell. "12.345" fails on its third decimal, while "12.34" below is taken and turns the
        // mark into "*".
        QCOMPARE(Held(t, 4, TfmPointComiss::colPersent), QStringLiteral("0.00"));
        QCOMPARE(t.item(4, TfmPointComiss::colMark)->text(), QStringLiteral("Нет"));
        EditCell<QLineEdit>(t, 4, TfmPointComiss::colPersent, [](QLineEdit& e) { e.setText("12.34"); });
        QCOMPARE(Held(t, 4, TfmPointComiss::colPersent), QStringLiteral("12.34"));
        QCOMPARE(t.item(4, TfmPointComiss::colMark)->text(), QStringLiteral("*"));
        // Row 1 is form 102, the one not touched by the edits above, so it must be absent from the
        // request.
        QVERIFY(!d.CommissionText().contains("f=\"102\""));

        // A cell holding the server's million, opened and left as it was, keeps it without a word.
        m_messages->shown.clear();
        // The empty change loads the editor and commits it straight away. The value has to survive
        // that round trip as "1000000", without gaining decimals or separators.
        EditCell<QLineEdit>(t, 2, TfmPointComiss::colMaxSum, [](QLineEdit&) {});
        QCOMPARE(Held(t, 2, TfmPointComiss::colMaxSum), QStringLiteral("1000000"));
        QVERIFY(m_messages->shown.isEmpty());
    }

    // The quick values set their defaults as they stand, the million of the largest ones included.
    void quickDefaultsAreSetAsTheyStand()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfmPointComiss d;
        d.point = QStringLiteral("1001");
        QVERIFY(d.FormShow());
        m_messages->shown.clear();
        d.cbMaxSumm->setChecked(true);
        d.cbMaxSummComiss->setChecked(true);
        d.btnSet->click();
        QVERIFY2(m_messages->shown.isEmpty(), qPrintable(Boxes(*m_messages).join(u'|')));
        // The quick default carries two decimals, unlike the "1000000" set when a row turns
        // simple. Both are sent as 1000000.
        QCOMPARE(Column(*d.gvComiss, TfmPointComiss::colMaxSum).first(), QStringLiteral("1000000.00"));
        QCOMPARE(Column(*d.gvComiss, TfmPointComiss::colMaxComiss).first(), QStringLiteral("1000000.00"));
    }

    void profilesOfOneNameKeepTheirNumbersAndValuesAreEscaped()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server, {"getlist_formpoint_profile", "getlist_formpoint"});
        f.server->onCommand(QStringLiteral("getlist_formpoint_profile"), [](const standin::RecordedRequest&) {
            standin::Answer a = standin::Answer::success();
            // Two profiles share one name, so a number looked up by name would come out the same
            // for both.
            a.tables.append({QStringLiteral("profile"), {{"num", "num"}, {"name", "name"}}, {{"2", "Ночной"}, {"3", "Ночной"}}});
            return a;
        });
        f.server->onCommand(QStringLiteral("getlist_formpoint"), [](const standin::RecordedRequest&) {
            return Forms({{"Да", "201", "A", "3", "", "", "", "", "", "1", "313"},
                          {"Да", "202", "B", "2", "", "", "", "", "", "1", "313"},
                          {"Да", "20\"3", "C", "7", "", "", "", "", "", "1", "313"}});
        });
        TfmPointComiss d;
        d.point = QStringLiteral("1001");
        QVERIFY(d.FormShow());
        // Profile 7 is not in the list the server gave, so its number is shown in place of a name.
        QCOMPARE(Column(*d.gvComiss, TfmPointComiss::colProfile), (QStringList{"Ночной", "Ночной", "7"}));
        // No box is ticked, so the click alters no value and only marks the rows, which brings
        // them into the request.
        d.btnSet->click();
        // Form 201 keeps profile 3 and form 202 profile 2 in spite of the shared name. The quote
        // in the third form's number has to become &quot;, as it would otherwise end the
        // attribute.
        QCOMPARE(d.CommissionText(),
                 QStringLiteral("<request>"
                                "<row f=\"201\" pr=\"3\" mis=\"\" mxs=\"\" per=\"\" mic=\"\" mxc=\"\" />"
                                "<row f=\"202\" pr=\"2\" mis=\"\" mxs=\"\" per=\"\" mic=\"\" mxc=\"\" />"
                                "<row f=\"20&quot;3\" pr=\"7\" mis=\"\" mxs=\"\" per=\"\" mic=\"\" mxc=\"\" />"
                                "</request>"));
    }

    void refusalKeepsTheDialogAndItsChanges()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server, {"set_formpoint"});
        f.server->onCommand(QStringLiteral("set_formpoint"), [](const standin::RecordedRequest&) {
            return standin::Answer::refusal(12, QStringLiteral("Комиссия выше системного лимита"));
        });
        TfmPointComiss d;
        d.point = QStringLiteral("1001");
        // The runner takes the place of the modal loop: it edits and saves while Execute waits,
        // then hands back the dialog's result. The refused save does not accept the dialog, so
        // Execute returns false.
        SetModalRunner([&](QDialog& dialog) {
            d.SetRecordValue(0, TfmPointComiss::colPersent, QStringLiteral("9.00"));
            d.btnSave->click();
            return dialog.result();
        });
        QVERIFY(!d.Execute());
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Комиссия выше системного лимита"});
        QCOMPARE(Held(*d.gvComiss, 0, TfmPointComiss::colPersent), QStringLiteral("9.00"));
        QCOMPARE(d.gvComiss->item(0, TfmPointComiss::colMark)->text(), QStringLiteral("*"));
    }

    void failedPointsLeaveProfilesAndTableEmpty()
    {
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server, {"getlist_point"});
        f.server->onCommand(QStringLiteral("getlist_point"), [](const standin::RecordedRequest&) {
            return standin::Answer::refusal(5, QStringLiteral("Нет доступа к точкам"));
        });
        TfmPointComiss d;
        d.point = QStringLiteral("1001");
        QStringList met;
        // Counts what is loaded at the moment the dialog would appear, which shows that it still
        // opens after the failure.
        SetModalRunner([&](QDialog&) {
            met << QStringLiteral("%1 profiles, %2 forms").arg(d.cbProfile->count()).arg(d.gvComiss->rowCount());
            return int(QDialog::Rejected);
        });
        QVERIFY(!d.Execute());
        QCOMPARE(met, QStringList{"0 profiles, 0 forms"});
        // One failure gives one message, since the loads that depend on the points are not
        // attempted.
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->shown.first().kind, ui::MessageKind::Error);
        QVERIFY(RequestsOf(*f.server, "getlist_formpoint_profile").isEmpty());
        QVERIFY(RequestsOf(*f.server, "getlist_formpoint").isEmpty());
    }

    void trailingZerosOnlyAsAWholeCent_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("sent");
        // Only an ending of exactly ".00" is cut. "12.50" ends in one zero, "12.0000" has no point
        // before its last two zeros and "100" has no point at all, so these three stay whole.
        QTest::newRow("million") << "1000000.00" << "1000000";
        QTest::newRow("fifty cents") << "12.50" << "12.50";
        QTest::newRow("four decimals") << "12.0000" << "12.0000";
        QTest::newRow("a hundred") << "100" << "100";
        QTest::newRow("zero") << "0.00" << "0";
        QTest::newRow("empty") << "" << "";
    }
    void trailingZerosOnlyAsAWholeCent()
    {
        QFETCH(QString, value);
        QFETCH(QString, sent);
        QCOMPARE(CommissionValueToSend(value), sent);
    }

    void screenshot()
    {
        // Without the variable the test is skipped before any window is opened.
        const QString folder = qEnvironmentVariable("BREVANTO_SHOTS");
        if (folder.isEmpty())
            QSKIP("set BREVANTO_SHOTS to a folder to save a picture of the dialog");
        ServiceFixture f;
        f.LogIn();
        Serve(*f.server);
        TfmPointComiss d;
        d.point = QStringLiteral("1001");
        QVERIFY(d.FormShow());
        d.cbPersent->setChecked(true);
        // Gives the picture a changed, marked row besides the opened quick percent.
        d.SetRecordValue(1, TfmPointComiss::colPersent, QStringLiteral("1.50"));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Saving creates no folder, so the test fails if the variable names one that does not
        // exist.
        QVERIFY(d.grab().save(QDir(folder).filePath(QStringLiteral("point_commission.png"))));
    }

private:
    // Shared with the message service in use, so a test can read or clear what the dialog has
    // shown.
    std::shared_ptr<ui::RecordingMessageService> m_messages;
};

BREVANTO_QTEST(TestPointComiss)

} // namespace tst_PointComiss

#include "tst_PointComiss.moc"

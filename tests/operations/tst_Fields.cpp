// The column chooser of server-side column lists, with Fields.ini in the service object's folder.
#include "core/answers/GridTableCopy.h"
#include "core/service/Face.h"
#include "operations/finstat/Fields.h"
#include "operations/finstat/OperationListKit.h"
#include "platform/IniFile.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "platform/ui/RecordingMessageService.h"
#include "tests/shell/WhenModal.h"
#include "tests/support/ServiceFixture.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_Fields {

using testsupport::ServiceFixture;

namespace {

const QString kKey = QStringLiteral("getlist_finoperation");
// Built from kKey when the program starts, so it has to stay below it.
const QString kSection = kKey + QStringLiteral("_vis");
const QString kLongName = QStringLiteral("merchant_callback_result_text"); // 29 characters
const QString kLongCaption = QStringLiteral("Результат обратного вызова магазина");

// Asked anew on each call, since the folder depends on the service object that each test makes for
// itself; a constant would be set before any fixture exists.
QString FieldsFile() { return QDir(TFace::LayoutFolder()).filePath(QStringLiteral("Fields.ini")); }

using TValues = QList<std::pair<QString, QString>>;

// Pairs in file order, so the comparisons below check the order of the names as well as their
// values.
TValues Section()
{
    return TIniFile(FieldsFile()).ReadSectionValues(kSection);
}

// Sets a saved choice as if from an earlier session. A failed write ends the run, because a check
// in this helper could not stop the calling test.
void Write(const QString& name, const QString& value)
{
    QString reason;
    if (!TIniFile(FieldsFile()).WriteString(kSection, name, value, reason))
        qFatal("write: %s", qPrintable(reason));
}

} // namespace

// Unlike the message recorder, the service fixture is made inside each test, and it has to exist
// before Fields.ini is read or written.
class TestFields : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    void cleanup() { ui::setMessageService(nullptr); }

    void rowsFromBothListsNewNamesWrittenAtOnce()
    {
        ServiceFixture f;
        // A choice saved earlier: this column must come up unmarked and keep its "0", while the
        // two names missing from the section count as new.
        Write(QStringLiteral("transact"), QStringLiteral("0"));
        Fields::TfmFields form;
        QString reason;
        // One caption too many: only the pairs present in both lists become rows.
        QVERIFY(form.LoadFields(QStringLiteral("transact,sum,") + kLongName,
                                QStringLiteral("Транзакция,Сумма,") + kLongCaption + QStringLiteral(",Лишний"), kKey,
                                reason));
        QCOMPARE(form.windowTitle(), QStringLiteral("Выбор столбцов"));
        QCOMPARE(form.lblInfo->text(), QStringLiteral("Столбцы таблицы"));
        QCOMPARE(form.SectionName(), kSection);
        const TMemTable& rows = *form.DataSet();
        // Three names against four captions give three rows; the spare caption is dropped and the
        // load still succeeds.
        QCOMPARE(rows.RecordCount(), 3);
        QCOMPARE(rows.Cell(0, 0).toString(), QStringLiteral("Транзакция"));
        // Kept whole: a cut name would ask the server for a column it does not have.
        QCOMPARE(rows.Cell(2, 0).toString(), kLongCaption);
        QCOMPARE(rows.Cell(2, 1).toString(), kLongName);
        // Column 1 holds the server's name of the field. It stays in the table for saving, but the
        // user sees only the caption in column 0.
        QVERIFY(!form.DBGrid->ColumnVisible(1));
        QCOMPARE(form.DBGrid->ColumnCaption(0), QStringLiteral("Поля"));
        // Row 0 is "transact" with its saved "0"; the other two had no value and start marked.
        QCOMPARE(rows.MarkedRows(), (std::vector<int>{1, 2}));
        // No button was pressed: LoadFields itself added the new names with "1" and left the old
        // value as it was.
        QCOMPARE(Section(), (TValues{{"transact", "0"}, {"sum", "1"}, {kLongName, "1"}}));
        Screenshot(&form, QStringLiteral("finstat-fields"));
    }

    void closeKeepsFirstSightSaveWritesMarks()
    {
        ServiceFixture f;
        // Armed before the call, since EditFieldsWithParam does not return until its dialog is
        // closed.
        WhenModal<Fields::TfmFields>([](Fields::TfmFields* form) { form->btnClose->click(); });
        QVERIFY(!Fields::EditFieldsWithParam(QStringLiteral("transact,sum"), QStringLiteral("Транзакция,Сумма"), kKey,
                                             QStringLiteral("Fields")));
        // Closing returns false, yet the section is already filled, because the names are written
        // while loading.
        QCOMPARE(Section(), (TValues{{"transact", "1"}, {"sum", "1"}}));

        WhenModal<Fields::TfmFields>([](Fields::TfmFields* form) {
            // Row 0 is "transact". The mark changes only the table; the file keeps "1" until
            // btnSave is clicked.
            form->DataSet()->SetMarked(0, false);
            QVERIFY(form->btnSave->isDefault());
            form->btnSave->click();
        });
        QVERIFY(Fields::EditFieldsWithParam(QStringLiteral("transact,sum"), QStringLiteral("Транзакция,Сумма"), kKey,
                                            QStringLiteral("Fields")));
        // Saving writes a value for each row, so the unmarked one goes from "1" to "0" and is not
        // removed.
        QCOMPARE(Section(), (TValues{{"transact", "0"}, {"sum", "1"}}));
        QVERIFY(m_messages->shown.isEmpty());
    }

    void savingNoneWritesZerosAndStays()
    {
        ServiceFixture f;
        Fields::TfmFields form;
        QString reason;
        QVERIFY(form.LoadFields(QStringLiteral("transact,sum"), QStringLiteral("Транзакция,Сумма"), kKey, reason));
        // Shown without a modal loop, so the test goes on after the click and can see that the
        // form is still open.
        form.show();
        form.DataSet()->SetAllMarked(false);
        form.btnSave->click();
        QVERIFY(form.isVisible());
        QCOMPARE(form.result(), 0);
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->shown[0].kind, ui::MessageKind::Error);
        QCOMPARE(m_messages->shown[0].text, QStringLiteral("Необходимо включить хотя бы один столбец"));
        // The zeros are in the file although saving was refused, so the values are written before
        // the form complains. The user has to mark a column and save again to replace them.
        QCOMPARE(Section(), (TValues{{"transact", "0"}, {"sum", "0"}}));
    }

    // The 30-character name travels whole into Fields.ini and into "list_fields".
    void longNameKeptInListForm()
    {
        ServiceFixture f;
        // One character more than kLongName, which makes exactly 30; the check below guards the
        // length should the constant change.
        const QString name30 = kLongName + QStringLiteral("s");
        QCOMPARE(name30.size(), 30);
        WhenModal<Fields::TfmFields>([](Fields::TfmFields* form) { form->btnSave->click(); });
        QVERIFY(Fields::EditFieldsWithParam(QStringLiteral("result,") + name30, QStringLiteral("Результат,") + kLongCaption,
                                            kKey, QStringLiteral("Fields")));
        QCOMPARE(Section(), (TValues{{"result", "1"}, {name30, "1"}}));

        // Neither "yes" nor "0" counts as visible; only "1" does, so of these three just name_pay
        // joins the result.
        Write(QStringLiteral("pcomment"), QStringLiteral("yes"));
        Write(QStringLiteral("ip"), QStringLiteral("0"));
        Write(QStringLiteral("name_pay"), QStringLiteral("1"));
        // Starting with some text shows that names are appended after a comma and that what the
        // caller already had is kept.
        QString list = QStringLiteral("x");
        QVERIFY(Fields::GetVisibleFields(list, kKey));
        QCOMPARE(list, QStringLiteral("x,result,") + name30 + QStringLiteral(",name_pay"));

        QString sent, reason;
        QVERIFY(OperationList::ColumnList(kKey, OperationList::FinOperationDefaultFields(),
                                          OperationList::FinOperationObligatoryFields(), sent, reason));
        // Starting from an empty string there is no leading comma. The columns chosen in the file
        // come first, and "transact", which this section does not hold, follows them.
        QVERIFY(sent.startsWith(QStringLiteral("result,") + name30 + QStringLiteral(",name_pay,transact,")));

        QString none;
        // A key without a section gives false and leaves the caller's string as it was, so a
        // caller can tell that nothing has been chosen yet.
        QVERIFY(!Fields::GetVisibleFields(none, QStringLiteral("unknown_key")));
        QVERIFY(none.isEmpty());
    }

    void tableFormShowsAndHidesGridColumns()
    {
        ServiceFixture f;
        IDataSetPtr answer = CreateDataSet(4, 4, QStringLiteral("fin"));
        for (const char* name : {"transact", "sum", "ip"})
            answer->AddColumn(QString::fromLatin1(name), QString(), ctNone, true, QStringLiteral("str"));
        // One value for each column, in the order they were added: transact, sum, ip.
        answer->AddRow(TArrayOfVariant{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
        TMemTable table;
        QString error;
        QVERIFY(CopyTo(answer, table, nullptr, error));
        TGrid grid;
        grid.SetTable(&table);
        // Hidden beforehand to show that the call sets columns both ways and does not merely hide
        // some.
        grid.SetColumnVisible(2, false);
        Write(QStringLiteral("sum"), QStringLiteral("0"));
        Fields::GetVisibleFields(grid, kKey);
        QVERIFY(grid.ColumnVisible(0)); // no value: shown
        // The only column with a saved "0" is the only one hidden.
        QVERIFY(!grid.ColumnVisible(1));
        // "ip" has no value either and is shown again. The string form differs: there a name
        // missing from the section is simply not listed.
        QVERIFY(grid.ColumnVisible(2));
    }

private:
    std::shared_ptr<ui::RecordingMessageService> m_messages;
};

BREVANTO_QTEST(TestFields)

} // namespace tst_Fields

#include "tst_Fields.moc"

// The column chooser over a list screen's grid, with Fields.ini in the service object's folder.
#include "core/answers/GridTableCopy.h"
#include "core/service/Face.h"
#include "platform/IniFile.h"
#include "platform/grid/Grid.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/lists/ColumnChooser.h"
#include "tests/shell/WhenModal.h"
#include "tests/support/ServiceFixture.h"

#include <QDir>
#include <QPushButton>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_ColumnChooser {

using testsupport::ServiceFixture;

namespace {

// Opens the chooser over a small four-field answer, ticks rows through its DataSet, presses the
// save button and then reads Fields.ini back, directly or by letting TFace::LoadStringWidth apply
// it to a grid. Every test creates its ServiceFixture before a TScreen, because the screen's
// constructor already loads the stored layout through TFace. The choice is kept in the section
// named by the list key plus "_vis".
const QString kKey = QStringLiteral("getlist_users");
// Thirty characters, five more than the chooser shows: its caption there is cut to
// "a_field_name_of_thirty_ch", while the full name must remain usable as a key.
const QString kLongName = QStringLiteral("a_field_name_of_thirty_chars_x");

// The boolean is the field's own visibility, so only "balance" starts out hidden. The long name
// has no caption, which makes the chooser fall back to the name.
IDataSetPtr Answer()
{
    IDataSetPtr table = CreateDataSet(4, 4, QStringLiteral("users"));
    table->AddColumn(QStringLiteral("uid"), QStringLiteral("ID"), ctNone, true, QStringLiteral("str"));
    table->AddColumn(QStringLiteral("name"), QStringLiteral("Наименование"), ctNone, true, QStringLiteral("str"));
    table->AddColumn(QStringLiteral("balance"), QStringLiteral("Баланс"), ctNone, false, QStringLiteral("decimal"));
    table->AddColumn(kLongName, QString(), ctNone, true, QStringLiteral("str"));
    table->AddRow(TArrayOfVariant{QStringLiteral("1"), QStringLiteral("Альфа"), QStringLiteral("10.5"),
                                  QStringLiteral("x")});
    return table;
}

// A list screen in miniature: the answer is copied into a table, the grid shows the table, and the
// stored layout is applied last. The grid is declared after the table it points to, so it is
// destroyed first.
struct TScreen
{
    TScreen() : answer(Answer())
    {
        QString err;
        // Ends the whole run, since no check would mean anything on a screen without its table.
        if (!CopyTo(answer, table, nullptr, err))
            qFatal("copy: %s", qPrintable(err));
        grid.SetTable(&table);
        TFace::LoadStringWidth(grid, kKey, answer);
    }
    bool Visible(const QString& field) const { return grid.ColumnVisible(grid.FindColumn(field)); }

    IDataSetPtr answer;
    TMemTable table;
    TGrid grid;
};

QString FieldsFile() { return QDir(TFace::LayoutFolder()).filePath(QStringLiteral("Fields.ini")); }

// A missing file reads as empty.
QByteArray FileBytes(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Row of the chooser that lists a field.
int RowOf(const TFmColumnsSettings& form, const QString& fieldName)
{
    // Column 0 of the chooser's table holds the caption and column 1 the field name; searching by
    // name finds a field even where its caption was cut. Returns -1 if the field isn't listed.
    const TMemTable& t = *form.DataSet();
    for (int r = 0; r < t.RecordCount(); ++r)
        if (t.Cell(r, 1).toString() == fieldName)
            return r;
    return -1;
}

} // namespace

class TestColumnChooser : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A new recorder for each test, so that counts of shown messages start at zero.
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    void cleanup() { ui::setMessageService(nullptr); }

    void listsFieldsWithCaptionsAndCurrentVisibility()
    {
        ServiceFixture f;
        TScreen screen;
        // Hidden on the grid although the answer marks it visible, to show which of the two the
        // chooser follows.
        screen.grid.SetColumnVisible(screen.grid.FindColumn(QStringLiteral("name")), false);
        TFmColumnsSettings form;
        form.LoadFields(screen.table, screen.answer, kKey, QStringLiteral("Fields"), &screen.grid);
        QCOMPARE(form.windowTitle(), QStringLiteral("Выбор столбцов"));
        QCOMPARE(form.SectionName(), kKey + QStringLiteral("_vis"));
        const TMemTable& rows = *form.DataSet();
        QCOMPARE(rows.RecordCount(), 4);
        QCOMPARE(rows.Cell(0, 0).toString(), QStringLiteral("ID"));
        QCOMPARE(rows.Cell(1, 0).toString(), QStringLiteral("Наименование"));
        // No caption in the answer: listed by its name, cut to the list's size.
        QCOMPARE(rows.Cell(3, 0).toString(), kLongName.left(25));
        QCOMPARE(rows.Cell(3, 1).toString(), kLongName);
        // The grid decides: row 1, "name", was hidden there, and row 2, "balance", is hidden by
        // its own flag.
        QCOMPARE(rows.MarkedRows(), (std::vector<int>{0, 3}));
        QVERIFY(!form.DBGrid->ColumnVisible(1));
        QCOMPARE(form.DBGrid->ColumnCaption(0), QStringLiteral("Поля"));
        QCOMPARE(form.btnSaveParams->text(), QStringLiteral("Сохранить"));
        QVERIFY(form.btnSaveParams->isDefault());
        Screenshot(&form, QStringLiteral("column-chooser"));
    }

    // "Fields" writes one key per field; the grid loader then applies it, the 30-character name too.
    void savedChoiceIsAppliedByTheLoader()
    {
        ServiceFixture f;
        TScreen screen;
        TFmColumnsSettings form;
        form.LoadFields(screen.table, screen.answer, kKey, QStringLiteral("Fields"), &screen.grid);
        TMemTable& rows = *form.DataSet();
        // Starting from rows 0, 1 and 3 ticked, these three changes leave 0 and 2, the marks
        // expected when the chooser is opened again.
        rows.SetMarked(RowOf(form, QStringLiteral("name")), false);
        rows.SetMarked(RowOf(form, kLongName), false);
        rows.SetMarked(RowOf(form, QStringLiteral("balance")), true);
        form.btnSaveParams->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));

        const TIniFile ini(FieldsFile());
        const QString section = kKey + QStringLiteral("_vis");
        // Unticked fields are written as "0" and not left out, so a stored choice can hide a field
        // whose own flag says visible.
        QCOMPARE(ini.ReadSectionValues(section),
                 (QList<std::pair<QString, QString>>{{"uid", "1"}, {"name", "0"}, {"balance", "1"}, {kLongName, "0"}}));

        TFace::LoadStringWidth(screen.grid, kKey, screen.answer);
        QVERIFY(screen.Visible(QStringLiteral("uid")));
        QVERIFY(!screen.Visible(QStringLiteral("name")));
        QVERIFY(screen.Visible(QStringLiteral("balance")));
        QVERIFY(!screen.Visible(kLongName));

        // Opened again, the chooser shows the stored choice.
        TFmColumnsSettings again;
        // A new screen holds none of the earlier changes in memory, so the marks below can only
        // come from the file.
        TScreen fresh;
        again.LoadFields(fresh.table, fresh.answer, kKey, QStringLiteral("Fields"), &fresh.grid);
        QCOMPARE(again.DataSet()->MarkedRows(), (std::vector<int>{0, 2}));
    }

    void savingNothingIsRefused()
    {
        ServiceFixture f;
        TScreen screen;
        QString reason;
        // Puts something in the file first, so that comparing its bytes afterwards shows that the
        // refused save left the stored choice alone.
        TIniFile(FieldsFile()).WriteBool(kKey + QStringLiteral("_vis"), QStringLiteral("uid"), true, reason);
        const QByteArray before = FileBytes(FieldsFile());
        TFmColumnsSettings form;
        form.LoadFields(screen.table, screen.answer, kKey, QStringLiteral("Fields"), &screen.grid);
        // Shown on purpose: only a visible form can prove that the refusal keeps it open.
        form.show();
        form.DataSet()->SetAllMarked(false);
        form.btnSaveParams->click();
        QVERIFY(form.isVisible());
        // Accepted would be 1, so the dialog has not finished as a successful save.
        QCOMPARE(form.result(), 0);
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->shown[0].kind, ui::MessageKind::Error);
        QCOMPARE(m_messages->shown[0].text, QStringLiteral("Необходимо включить хотя бы один столбец!"));
        QCOMPARE(FileBytes(FieldsFile()), before);
    }

    // The load type changes only what identifies a field in the file: captions instead of names.
    // The field without a caption is therefore stored under its name cut to 25 characters.
    void tableLoadTypeUsesTheCaptionAsKey()
    {
        ServiceFixture f;
        TScreen screen;
        TFmColumnsSettings form;
        form.LoadFields(screen.table, screen.answer, kKey, QStringLiteral("Table"), &screen.grid);
        form.btnSaveParams->click();
        const TIniFile ini(FieldsFile());
        QCOMPARE(ini.ReadSection(kKey + QStringLiteral("_vis")),
                 (QStringList{"ID", "Наименование", "Баланс", kLongName.left(25)}));
    }

    void editFieldsWithParamReportsSaveOrClose()
    {
        ServiceFixture f;
        TScreen screen;
        // Arranged before the call, because EditFieldsWithParam doesn't return until the dialog is
        // finished.
        WhenModal<TFmColumnsSettings>([](TFmColumnsSettings* form) { form->close(); });
        QVERIFY(!EditFieldsWithParam(screen.grid, screen.answer, kKey, QStringLiteral("Fields")));
        // Closing without saving must not even create the file.
        QVERIFY(!QFile::exists(FieldsFile()));

        WhenModal<TFmColumnsSettings>([](TFmColumnsSettings* form) {
            form->DataSet()->SetMarked(0, false);
            form->btnSaveParams->click();
        });
        QVERIFY(EditFieldsWithParam(screen.grid, screen.answer, kKey, QStringLiteral("Fields")));
        // The default passed is true, so false can only be the value just stored.
        QVERIFY(!TIniFile(FieldsFile()).ReadBool(kKey + QStringLiteral("_vis"), QStringLiteral("uid"), true));

        // Without a grid the fields' own flags are the current visibility.
        std::vector<int> marked;
        // The marks are copied out while the form is open, as it belongs to the call and can't be
        // examined afterwards.
        WhenModal<TFmColumnsSettings>([&marked](TFmColumnsSettings* form) {
            marked = form->DataSet()->MarkedRows();
            form->reject();
        });
        TScreen other;
        // A key with nothing stored under it leaves only the answer's flags: "uid", "name" and the
        // long name are on, "balance" is off.
        QVERIFY(!EditFieldsWithParam(other.table, other.answer, QStringLiteral("other_key"), QStringLiteral("Fields")));
        QCOMPARE(marked, (std::vector<int>{0, 1, 3}));
    }

private:
    std::shared_ptr<ui::RecordingMessageService> m_messages;
};

BREVANTO_QTEST(TestColumnChooser)

} // namespace tst_ColumnChooser

#include "tst_ColumnChooser.moc"

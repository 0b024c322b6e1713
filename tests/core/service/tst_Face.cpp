// The grid helpers: layouts through Fields.ini and Sort.ini, the house cell drawing, filter
// controls, string grids, keyword replacement and the operation-details opener.
#include "core/answers/GridTableCopy.h"
#include "core/local/ConfigKRV.h"
#include "core/service/Face.h"
#include "core/service/WaitWindow.h"
#include "platform/IniFile.h"
#include "platform/MemTableModel.h"
#include "platform/grid/Grid.h"
#include "platform/ui/RecordingMessageService.h"
#include "platform/workbook/Workbook.h"
#include "tests/support/ServiceFixture.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_Face {

using testsupport::ServiceFixture;

namespace {

// Describes one column for Answer(). Visible stands last and has a default, so a definition with
// three values gives a shown column and a fourth, false, gives a hidden one.
struct TColumnDef
{
    QString Name, Caption, Type;
    bool Visible = true;
};

// The columns go in before the rows, and each row must list its values in column order. Values are
// stored as strings whatever type the column names, so "1234.5" under "decimal" is still text here
// and any typing is left to the later CopyTo.
IDataSetPtr Answer(const QList<TColumnDef>& columns, const QList<QStringList>& rows)
{
    IDataSetPtr table = CreateDataSet(4, 4, QStringLiteral("t"));
    for (const TColumnDef& c : columns)
        table->AddColumn(c.Name, c.Caption, ctNone, c.Visible, c.Type);
    for (const QStringList& r : rows) {
        TArrayOfVariant values;
        for (const QString& v : r)
            values.append(v);
        table->AddRow(values);
    }
    return table;
}

// WriteOnly truncates, so a call replaces the whole file and drops sections written earlier.
// QVERIFY returns from this helper alone: a failed open marks the test as failed, but the test
// body runs on. The file is flushed and closed when f goes out of scope, before the caller reads
// it.
void Write(const QString& file, const QByteArray& text)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// The path is built on each call instead of being kept in a constant, so it follows whatever
// folder LayoutFolder() names at that moment.
QString Fields() { return QDir(TFace::LayoutFolder()).filePath(QStringLiteral("Fields.ini")); }
QString Sorts() { return QDir(TFace::LayoutFolder()).filePath(QStringLiteral("Sort.ini")); }

// A grid over a copy of the answer, as the list screens make it.
struct TAnswerGrid
{
    // The grid keeps a pointer to the table member of the same object, so a TAnswerGrid has to
    // stay where it was built. A failed copy ends the whole run through qFatal, since no later
    // check would mean anything without the rows.
    explicit TAnswerGrid(const IDataSetPtr& answer)
    {
        QString err;
        if (!CopyTo(answer, table, nullptr, err))
            qFatal("copy: %s", qPrintable(err));
        grid.SetTable(&table);
        grid.resize(600, 300);
    }
    // Declared before the grid on purpose: members are destroyed in reverse order, so the grid
    // goes first while the table it points to still exists.
    TMemTable table;
    TGrid grid;
};

// The shared answer has one column for each case the tests need: text, integer, decimal,
// date-time, and "note", which the answer itself marks as hidden. The values in kRows follow this
// order, so a column added here needs a value in each of those rows.
const QList<TColumnDef> kColumns{{QStringLiteral("user_id"), QStringLiteral("Пользователь"), QStringLiteral("str")},
                                  {QStringLiteral("id"), QStringLiteral("Номер"), QStringLiteral("int")},
                                  {QStringLiteral("summ"), QStringLiteral("Сумма"), QStringLiteral("decimal")},
                                  {QStringLiteral("date"), QStringLiteral("Дата"), QStringLiteral("datetime")},
                                  {QStringLiteral("note"), QStringLiteral("Примечание"), QStringLiteral("str"), false}};

// The rows are deliberately out of order: user_id runs b, a, c and id runs 2, 3, 1, so an
// ascending sort on either one visibly moves rows. The third row has no summ, which serves the
// checks on empty numbers.
const QList<QStringList> kRows{{QStringLiteral("b"), QStringLiteral("2"), QStringLiteral("10.5"),
                                QStringLiteral("2024-01-02 10:00:00"), QStringLiteral("x")},
                               {QStringLiteral("a"), QStringLiteral("3"), QStringLiteral("1234.5"),
                                QStringLiteral("2024-01-03 11:30:00"), QStringLiteral("y")},
                               {QStringLiteral("c"), QStringLiteral("1"), QString(),
                                QStringLiteral("2024-01-01 09:15:00"), QStringLiteral("z")}};

// A screen's own cell painter.
class TSelfPainter : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
};

// Reads the raw values in the table's current record order, so the result shows both how the rows
// are sorted and that the stored text was not replaced by its display form.
QStringList Column(const TMemTable& table, const QString& field)
{
    QStringList out;
    for (int r = 0; r < table.RecordCount(); ++r)
        out.append(table.Cell(r, table.FieldByName(field)).toString());
    return out;
}

// The width comes from the first row, so the list must not be empty and no row may be longer than
// the first. Without a parent the caller owns the grid; the tests put it into a unique_ptr. The
// items belong to the grid.
QTableWidget* StringGrid(const QList<QStringList>& rows, QWidget* parent = nullptr)
{
    auto* grid = new QTableWidget(int(rows.size()), int(rows.first().size()), parent);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            grid->setItem(r, c, new QTableWidgetItem(rows[r][c]));
    return grid;
}

// Row 0 is included, because these string grids hold their header as an ordinary row. A cell that
// has no item reads as an empty string, the same as an item with empty text.
QList<QStringList> Cells(const QTableWidget& grid)
{
    QList<QStringList> out;
    for (int r = 0; r < grid.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < grid.columnCount(); ++c)
            row.append(grid.item(r, c) ? grid.item(r, c)->text() : QString());
        out.append(row);
    }
    return out;
}

} // namespace

class TestFace : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and again before each data row, so a test starts
    // with a new recorder and an empty list of shown messages.
    void init()
    {
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    // Runs even when a test has returned early from a failed check, so the recorder does not stay
    // installed as the global service for the next test.
    void cleanup() { ui::setMessageService(nullptr); }

    // Widths by the key's layout, visibility by "_vis" with the answer's own flag as default.
    void loadStringWidthReadsLayoutAndVisibility()
    {
        ServiceFixture f;
        // CurrentDesk=Alt turns the key "cmd_alt" into the section "cmd_altAlt", so user_id must
        // get 141. The 999 under "cmd_altDef" is a decoy that would show up if the setting were
        // ignored.
        Write(Fields(), "[cmd_alt]\nCurrentDesk=Alt\n"
                        "[cmd_altAlt]\nuser_idWdth=141\n"
                        "[cmd_altDef]\nuser_idWdth=999\n"
                        "[cmd_alt_vis]\nuser_id=0\nnote=1\n"
                        "[cmd_defDef]\nsummWdth=77\n");
        const IDataSetPtr answer = Answer(kColumns, kRows);

        TAnswerGrid a(answer);
        // The layout has no width for "id", so the 55 set here must survive the load. A loader
        // that reset missing widths to a default would fail the check below.
        a.grid.SetColumnWidth(a.grid.FindColumn(QStringLiteral("id")), 55);
        TFace::LoadStringWidth(a.grid, QStringLiteral("cmd_alt"), answer);
        QCOMPARE(a.grid.GridKey(), QStringLiteral("cmd_alt"));
        QCOMPARE(a.grid.ColumnWidth(a.grid.FindColumn(QStringLiteral("user_id"))), 141);
        QCOMPARE(a.grid.ColumnWidth(a.grid.FindColumn(QStringLiteral("id"))), 55);
        // The two overrides go against the answer in opposite directions: user_id is visible there
        // and hidden by 0, while note is hidden there and shown by 1.
        QVERIFY(!a.grid.ColumnVisible(a.grid.FindColumn(QStringLiteral("user_id"))));
        QVERIFY(a.grid.ColumnVisible(a.grid.FindColumn(QStringLiteral("note"))));
        // Not in "_vis": the answer's own flags.
        QVERIFY(a.grid.ColumnVisible(a.grid.FindColumn(QStringLiteral("summ"))));

        // Without CurrentDesk the layout is key + "Def"; without a table the visibility stays.
        TAnswerGrid b(answer);
        // No answer is passed, so the answer's flags cannot be applied here. That note is still
        // hidden shows that the state the grid had before the call was kept.
        TFace::LoadStringWidth(b.grid, QStringLiteral("cmd_def"));
        QCOMPARE(b.grid.ColumnWidth(b.grid.FindColumn(QStringLiteral("summ"))), 77);
        QVERIFY(!b.grid.ColumnVisible(b.grid.FindColumn(QStringLiteral("note"))));
    }

    void widthSaversWriteTheLayoutSection()
    {
        ServiceFixture f;
        // The idChk=0 entry keeps SaveDevWidth from storing the width of "id". The column "summ"
        // has no such entry and is stored. SaveStringWidth pays no heed to the mark, which is how
        // the two savers are told apart below.
        Write(Fields(), "[keyDef]\nidChk=0\n");
        TAnswerGrid a(Answer(kColumns, kRows));
        a.grid.SetColumnWidth(a.grid.FindColumn(QStringLiteral("id")), 61);
        a.grid.SetColumnWidth(a.grid.FindColumn(QStringLiteral("summ")), 62);
        QString reason;
        QVERIFY(TFace::SaveDevWidth(a.grid, QStringLiteral("key"), reason));
        {
            // The reader lives in its own block and the check after the second save opens a new
            // one, so that check reads the file as it stands after SaveStringWidth.
            const TIniFile ini(Fields());
            QVERIFY(!ini.ValueExists(QStringLiteral("keyDef"), QStringLiteral("idWdth")));
            QCOMPARE(ini.ReadInteger(QStringLiteral("keyDef"), QStringLiteral("summWdth"), 0), 62);
        }
        QVERIFY(TFace::SaveStringWidth(a.grid, QStringLiteral("key"), reason));
        QCOMPARE(TIniFile(Fields()).ReadInteger(QStringLiteral("keyDef"), QStringLiteral("idWdth"), 0), 61);

        QVERIFY(TFace::SaveDefaultListFields(QStringLiteral("key"), QStringLiteral("a,b"), reason));
        QCOMPARE(TFace::GetListFields(QStringLiteral("key")), QStringLiteral("a,b"));
        // A key that was never saved gives an empty string, not the fields of another key.
        QCOMPARE(TFace::GetListFields(QStringLiteral("other")), QString());
    }

    void setColumnsNamesTakesCaptionsAlignmentAndFormats()
    {
        ServiceFixture f;
        const IDataSetPtr answer =
            Answer({{QStringLiteral("v"), QStringLiteral("Вариант"), QStringLiteral("str")},
                    {QStringLiteral("s"), QStringLiteral("Строка"), QStringLiteral("internal_str")},
                    {QStringLiteral("d"), QStringLiteral("Число"), QStringLiteral("decimal")},
                    {QStringLiteral("t"), QStringLiteral("Время"), QStringLiteral("datetime")},
                    {QStringLiteral("o"), QStringLiteral("Прочее"), QStringLiteral("str")}},
                   {{QStringLiteral("1.5"), QStringLiteral("x"), QStringLiteral("2.25"),
                     QStringLiteral("2024-05-06 07:08:09"), QStringLiteral("y")}});
        TAnswerGrid a(answer);
        // A variant field whose answer column reads "decimal" after the copy.
        answer->GetHeader()->GetItemByIndex(0)->SetProcType(QStringLiteral("DECIMAL"));
        // Guards the premise of the alignment checks. The copy was made while the column was still
        // "str", so the field is Variant, and right alignment can then come only from the answer's
        // type. The capitals in "DECIMAL" also show that the type name is matched without regard
        // to case.
        QCOMPARE(a.table.Field(0).DataType, TFieldType::Variant);
        // Set before SetColumnsNames so that the call has something to overwrite. A plain "str"
        // column must come out still centred, whereas "internal_str" in column 1 is set to the
        // left.
        a.grid.SetColumnAlignment(4, Qt::AlignHCenter);
        TFace::SetColumnsNames(a.grid, QString(), answer);
        const TMemTableModel& model = *a.grid.Model();
        const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter, left = Qt::AlignLeft | Qt::AlignVCenter;
        QCOMPARE(model.Alignment(0), right);
        QCOMPARE(model.Alignment(1), left);
        QCOMPARE(model.Alignment(2), right);
        QCOMPARE(model.Alignment(4), Qt::Alignment(Qt::AlignHCenter)); // a variant keeps its own
        // The arguments are row and field number. The server's 2024-05-06 07:08:09 must come out
        // with the day first, and the sixth of May is chosen so that swapped day and month would
        // be noticed.
        QCOMPARE(model.DisplayText(0, 3), QStringLiteral("06.05.2024 07:08:09"));
        for (int field = 0; field < 5; ++field)
            QCOMPARE(a.grid.ColumnCaption(field), answer->GetHeader()->GetItemByIndex(field)->GetCaption());
    }

    // Only the last sorted column stays in Sort.ini; a new grid under the key sorts by it again.
    void titleClickSortIsRememberedUnderTheKey()
    {
        ServiceFixture f;
        const IDataSetPtr answer = Answer(kColumns, kRows);
        const QString key = QStringLiteral("getlist_x");
        const QString section = key + QStringLiteral("_field_sort");
        {
            TAnswerGrid a(answer);
            // This call gives the grid its key, and the title click later builds the section name
            // in Sort.ini from it. It therefore has to come before the first click.
            TFace::LoadStringWidth(a.grid, key, answer);
            TFace::SetColumnsNames(a.grid, key, answer);
            const int user = a.grid.FindColumn(QStringLiteral("user_id"));
            const int id = a.grid.FindColumn(QStringLiteral("id"));
            // The first click on a title sorts ascending and is written at once, as a field name
            // mapped to a ready sort expression.
            a.grid.ClickTitle(user);
            QCOMPARE(TIniFile(Sorts()).ReadString(section, QStringLiteral("user_id"), QString()),
                     QStringLiteral("[user_id] ASC"));
            // The first click on "id" sorts ascending and the second turns it to descending. The
            // stored user_id entry has to go as well: the section is replaced, not added to, so
            // reading it back gives "id" alone.
            a.grid.ClickTitle(id);
            a.grid.ClickTitle(id);
            const TIniFile ini(Sorts());
            QCOMPARE(ini.ReadSection(section), QStringList{QStringLiteral("id")});
            QCOMPARE(ini.ReadString(section, QStringLiteral("id"), QString()), QStringLiteral("[id] DESC"));
            QCOMPARE(a.grid.SortMarker(id), std::optional<Qt::SortOrder>(Qt::DescendingOrder));
        }
        // A second grid over the same answer, with no click at all. The answer delivers id as 2,
        // 3, 1, so the order 3, 2, 1 can come only from the stored "[id] DESC".
        TAnswerGrid b(answer);
        TFace::LoadStringWidth(b.grid, key, answer);
        TFace::SetColumnsNames(b.grid, key, answer);
        QCOMPARE(Column(b.table, QStringLiteral("id")), (QStringList{"3", "2", "1"}));
        const int id = b.grid.FindColumn(QStringLiteral("id"));
        QCOMPARE(b.grid.SortMarker(id), std::optional<Qt::SortOrder>(Qt::DescendingOrder));
        // The marker stands on the sorted column only, though "id" occurs in "user_id".
        Write(Sorts(), "[getlist_x_field_sort]\nuser_id=[user_id] ASC\n");
        // Applies the rewritten file to a grid that is already sorted by id. The marker has to
        // move to user_id and also be taken off id; a leftover marker would show two sorted
        // columns.
        TFace::SetLocalSort(key, b.grid);
        QCOMPARE(b.grid.SortMarker(b.grid.FindColumn(QStringLiteral("user_id"))),
                 std::optional<Qt::SortOrder>(Qt::AscendingOrder));
        QCOMPARE(b.grid.SortMarker(id), std::nullopt);
    }

    void titleClickWithoutKeyOrWithUnwritableFileStillSorts()
    {
        ServiceFixture f;
        const IDataSetPtr answer = Answer(kColumns, kRows);
        TAnswerGrid a(answer);
        // With an empty key there is no section to store the sort under, so the click must sort
        // the rows without creating Sort.ini.
        TFace::LoadStringWidth(a.grid, QString(), answer);
        a.grid.ClickTitle(a.grid.FindColumn(QStringLiteral("id")));
        QVERIFY(!QFile::exists(Sorts()));
        QCOMPARE(Column(a.table, QStringLiteral("id")), (QStringList{"1", "2", "3"}));

        QDir().mkpath(Sorts()); // a folder where the file should be: every write fails
        TFace::LoadStringWidth(a.grid, QStringLiteral("k"), answer);
        // The rows stand in id order at this point, which makes user_id run c, b, a. Getting a, b,
        // c therefore proves that this click sorted the table although its write failed.
        a.grid.ClickTitle(a.grid.FindColumn(QStringLiteral("user_id")));
        QCOMPARE(Column(a.table, QStringLiteral("user_id")), (QStringList{"a", "b", "c"}));
        // The failed write has to stay silent: the sort is done and no message is put before the
        // user.
        QVERIFY(m_messages->shown.isEmpty());
    }

    void dataCellTextAndPlacement()
    {
        ServiceFixture f;
        TAnswerGrid a(Answer(kColumns, kRows));
        const TMemTableModel& model = *a.grid.Model();
        // Takes a field name and finds the model column through ColumnOfField, because model
        // columns are not numbered like the table's fields.
        auto index = [&](int row, const QString& field) {
            return model.index(row, TMemTableModel::ColumnOfField(a.table.FieldByName(field)));
        };
        const QChar nbsp(0x00A0);
        // The house form of 1234.5 uses a no-break space between thousands, a decimal comma and
        // two decimals. An ordinary space in the expected text would not match.
        QCOMPARE(TFace::DataCellText(index(1, QStringLiteral("summ"))), QStringLiteral("1") + nbsp + "234,50");
        // The third row has no sum, and an empty decimal is drawn as a zero amount, not as a blank
        // cell.
        QCOMPARE(TFace::DataCellText(index(2, QStringLiteral("summ"))), QStringLiteral("0,00"));
        QCOMPARE(TFace::DataCellText(index(0, QStringLiteral("user_id"))), QStringLiteral("b"));
        // A text field keeps the server's "None" (a tree's "type", say), and shows nothing for it, in the cell and in
        // whatever reads the shown text (exports).
        TAnswerGrid none(Answer(kColumns, {{QStringLiteral("None"), QStringLiteral("1"), QString(),
                                            QStringLiteral("2024-01-01 09:15:00"), QStringLiteral("None")}}));
        // The raw table cell, the model's display text and DataCellText are checked apart, since
        // "None" has to survive in the first and vanish from the other two.
        const QModelIndex noneCell =
            none.grid.Model()->index(0, TMemTableModel::ColumnOfField(none.table.FieldByName(QStringLiteral("user_id"))));
        QCOMPARE(none.table.Cell(0, none.table.FieldByName(QStringLiteral("user_id"))).toString(),
                 QStringLiteral("None"));
        QCOMPARE(noneCell.data().toString(), QString());
        QCOMPARE(TFace::DataCellText(noneCell), QString());

        // The cell starts at x 10 and y 20 and is 100 wide, so the expected points below can be
        // worked out by hand.
        const QRect cell(10, 20, 100, 18);
        // A right-aligned text ends 3 pixels before the cell's right edge: 10 + 100 - 3 - 40 gives
        // x 67, and y is 20 + 3.
        QCOMPARE(TFace::DataCellTextOrigin(cell, 40, true), QPoint(10 + 100 - 3 - 40, 23));
        // A text exactly as wide as the cell still counts as fitting. It stays right-aligned and
        // starts at x 7, a little left of the cell.
        QCOMPARE(TFace::DataCellTextOrigin(cell, 100, true), QPoint(10 + 100 - 3 - 100, 23));
        // One pixel more and the text no longer fits, so it starts at the left, 2 pixels in, where
        // its first digits stay visible. Its y is 22 here, one less than in the other cases.
        QCOMPARE(TFace::DataCellTextOrigin(cell, 101, true), QPoint(12, 22));
        // A left-aligned text starts 2 pixels in whatever its width, and the y of 23 does not
        // change when it overflows.
        QCOMPARE(TFace::DataCellTextOrigin(cell, 300, false), QPoint(12, 23));
    }

    void decimalCellsOfVariantFields()
    {
        ServiceFixture f;
        // The copy keeps "dec" as text (a variant field); the answer still calls it decimal.
        const IDataSetPtr answer = Answer({{QStringLiteral("dec"), QStringLiteral("D"), QStringLiteral("str")},
                                           {QStringLiteral("txt"), QStringLiteral("T"), QStringLiteral("str")}},
                                          {{QStringLiteral("1234.567"), QStringLiteral("5")},
                                           {QStringLiteral("abc"), QStringLiteral("6")},
                                           {QString(), QStringLiteral("7")}});
        TAnswerGrid a(answer);
        // Must follow the copy. Set earlier, the type would reach CopyTo and the table would not
        // get the text field that this test is about.
        answer->GetHeader()->GetItemByIndex(0)->SetProcType(QStringLiteral("Decimal"));
        const TMemTableModel& model = *a.grid.Model();
        // Model column 1 is field 0, "dec". The value 1234.567 is rounded to two decimals, giving
        // 234,57 after the thousands space.
        QCOMPARE(TFace::DecimalCellText(model.index(0, 1), answer), QStringLiteral("1") + QChar(0x00A0) + "234,57");
        // This and the checks after it give an empty string for different reasons: a text that is
        // no number, an empty cell, a column the answer calls "str", and no answer to ask for the
        // type.
        QCOMPARE(TFace::DecimalCellText(model.index(1, 1), answer), QString());
        QCOMPARE(TFace::DecimalCellText(model.index(2, 1), answer), QString());
        QCOMPARE(TFace::DecimalCellText(model.index(0, 2), answer), QString());
        QCOMPARE(TFace::DecimalCellText(model.index(0, 1), nullptr), QString());
    }

    // The number texts of an answer show by the house decimal form in the cell text itself, so a grid shows them
    // so whether it takes the house painter or keeps its own; texts of other columns, and texts that are no
    // number, stay as they came.
    void numberTextsShowAsAmountsUnderAnyPainter()
    {
        ServiceFixture f;
        const IDataSetPtr answer =
            Answer({{QStringLiteral("fl"), QStringLiteral("F"), QStringLiteral("float")},
                    {QStringLiteral("dec"), QStringLiteral("D"), QStringLiteral("str")},
                    {QStringLiteral("txt"), QStringLiteral("T"), QStringLiteral("str")}},
                   {{QStringLiteral("1500.00"), QStringLiteral("1234567.5"), QStringLiteral("1500.00")},
                    {QStringLiteral("-0.125"), QStringLiteral("12"), QStringLiteral("7")},
                    {QStringLiteral("нет"), QString(), QStringLiteral("x")}});
        const QChar nbsp(0x00A0);
        // The same "1500.00" is an amount in the float column and plain text in "txt", so the
        // column decides and not the look of the value. Two decimals are the minimum, not a limit:
        // 12 becomes 12,00 while -0.125 keeps all three. An empty text stays empty.
        const QList<QStringList> expected{{QStringLiteral("1") + nbsp + "500,00", QStringLiteral("1") + nbsp + "234" + nbsp
                                               + "567,50", QStringLiteral("1500.00")},
                                          {QStringLiteral("-0,125"), QStringLiteral("12,00"), QStringLiteral("7")},
                                          {QStringLiteral("нет"), QString(), QStringLiteral("x")}};
        for (const bool ownPainter : {false, true}) {
            TAnswerGrid a(answer);
            // The copy took "dec" as text; the answer calls it decimal afterwards, as some screens do.
            answer->GetHeader()->GetItemByIndex(1)->SetProcType(QStringLiteral("decimal"));
            // The painter is installed before the layout is loaded, so that the load could replace
            // it if it did not respect a screen's own. The view does not take ownership of a
            // delegate, hence the view as its parent.
            if (ownPainter)
                a.grid.View()->setItemDelegate(new TSelfPainter(a.grid.View()));
            TFace::LoadStringWidth(a.grid, QString(), answer);
            TFace::SetColumnsNames(a.grid, QString(), answer);
            QCOMPARE(bool(dynamic_cast<TSelfPainter*>(a.grid.View()->itemDelegate())), ownPainter);
            // Read through the view's own model with the default display role, so the texts
            // compared are the ones any painter gets, with no house drawing involved.
            const QAbstractItemModel* model = a.grid.View()->model();
            for (int row = 0; row < 3; ++row)
                for (int field = 0; field < 3; ++field)
                    QCOMPARE(model->index(row, TMemTableModel::ColumnOfField(field)).data().toString(),
                             expected[row][field]);
            QCOMPARE(a.grid.Model()->Alignment(0), Qt::AlignRight | Qt::AlignVCenter);
            // Back to "str", so the next round again copies the column as text. The grid built
            // after the loop relies on this too.
            answer->GetHeader()->GetItemByIndex(1)->SetProcType(QStringLiteral("str"));
        }
        // A refill whose column is text again shows it as sent.
        TAnswerGrid b(answer);
        TFace::LoadStringWidth(b.grid, QString(), answer);
        // Puts the column into the state an earlier decimal answer would leave behind. The next
        // load has an answer that calls it "str", so it must remove the format and not just
        // refrain from setting one.
        b.grid.Model()->SetDisplayFormat(QStringLiteral("dec"), QStringLiteral("#,##0.00######"));
        TFace::LoadStringWidth(b.grid, QString(), answer);
        QCOMPARE(b.grid.Model()->DisplayText(0, 1), QStringLiteral("1234567.5"));
    }

    // The installed drawing paints a selected cell in the house colour.
    void selectedCellIsPaintedInTheHouseColour()
    {
        ServiceFixture f;
        const IDataSetPtr answer = Answer(kColumns, kRows);
        TAnswerGrid a(answer);
        TFace::LoadStringWidth(a.grid, QStringLiteral("k"), answer);
        a.grid.show();
        // Nothing is painted before the window is exposed, so the pixel checks have to wait for
        // it.
        QVERIFY(QTest::qWaitForWindowExposed(&a.grid));
        // Record numbers start at 0, so this selects the row that the model index (1, summ) stands
        // for.
        a.table.SetRecNo(1);
        QTableView* view = a.grid.View();
        const int summ = TMemTableModel::ColumnOfField(a.table.FieldByName(QStringLiteral("summ")));
        const QRect selected = view->visualRect(a.grid.Model()->index(1, summ));
        const QRect other = view->visualRect(a.grid.Model()->index(0, summ));
        // The viewport is grabbed, not the grid, because visualRect gives viewport coordinates.
        // They can then be used as pixel positions directly, as long as one logical pixel is one
        // image pixel.
        const QImage image = view->viewport()->grab().toImage();
        // The sample lies near the bottom left corner of the cell. The number is drawn at the
        // right, so this spot shows the background and not a digit, and the small inset keeps it
        // off the cell's edge.
        QCOMPARE(QColor(image.pixel(selected.left() + 3, selected.bottom() - 1)), TFace::SelectedCellColor());
        QVERIFY(QColor(image.pixel(other.left() + 3, other.bottom() - 1)) != TFace::SelectedCellColor());
        // An empty number shows "0,00" at the right of its cell.
        const QRect empty = view->visualRect(a.grid.Model()->index(2, summ));
        // Starts at the right edge and moves left with each dark pixel found. With no dark pixel
        // at all it would stay there and pass the position check, which is why inked is tested
        // separately.
        int inked = 0, leftmost = empty.right();
        for (int x = empty.left(); x <= empty.right(); ++x)
            for (int y = empty.top(); y <= empty.bottom(); ++y)
                if (qGray(image.pixel(x, y)) < 100) {
                    ++inked;
                    leftmost = std::min(leftmost, x);
                }
        QVERIFY(inked > 0);
        // Ink that begins right of the middle shows that "0,00" is aligned like a number and not
        // like text.
        QVERIFY(leftmost > empty.center().x());
    }

    void stringGridCellColours()
    {
        QTableWidget* grid = StringGrid({{"h1", "h2"}, {"1", "a"}, {"2", "b"}});
        std::unique_ptr<QTableWidget> owner(grid);
        // Makes row 1 the current one. Mind the order of arguments: setCurrentCell takes row and
        // column, while DrawCell and the helper below take column and row.
        grid->setCurrentCell(1, 1);
        QImage image(40, 20, QImage::Format_RGB32);
        auto colourOf = [&](int col, int row) {
            // Magenta is a colour that none of the expected fills should have, so a cell that
            // DrawCell leaves unpainted cannot pass by chance or by a colour left from the
            // previous call.
            image.fill(Qt::magenta);
            QPainter painter(&image);
            TFace::DrawCell(*grid, col, row, image.rect(), painter);
            painter.end();
            // The last pixel of the 40 by 20 image: it lies away from the short text and shows
            // that the fill reaches the far corner of the rectangle.
            return QColor(image.pixel(39, 19));
        };
        QCOMPARE(colourOf(1, 0), grid->palette().color(QPalette::Button));
        // Column 0 keeps the header colour even in the current row, so the fixed cells take
        // precedence over the row highlight.
        QCOMPARE(colourOf(0, 1), grid->palette().color(QPalette::Button));
        QCOMPARE(colourOf(1, 1), TFace::CurrentRowColor());
        QCOMPARE(colourOf(1, 2), grid->palette().color(QPalette::Base));
    }

    void periodCombo_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        // Equal to the date both inputs start with in periodCombo(), so a row that expects it says
        // that SetPeriod left the inputs untouched.
        const QDate keep(2000, 1, 1);
        QTest::newRow("today") << "today" << QDate(2024, 5, 17) << QDate(2024, 5, 17) << QDate(2024, 5, 17);
        QTest::newRow("yesterday over a year") << "yesterday" << QDate(2024, 1, 1) << QDate(2023, 12, 31)
                                               << QDate(2023, 12, 31);
        // The running month ends today and not on its last day, unlike the last month, which is
        // taken whole.
        QTest::newRow("this month") << "this_month" << QDate(2024, 5, 17) << QDate(2024, 5, 1) << QDate(2024, 5, 17);
        QTest::newRow("last month, leap") << "last_month" << QDate(2024, 3, 1) << QDate(2024, 2, 1)
                                          << QDate(2024, 2, 29);
        QTest::newRow("last month, plain") << "last_month" << QDate(2023, 3, 1) << QDate(2023, 2, 1)
                                           << QDate(2023, 2, 28);
        // Today is the 31st of January, so both the year and the month have to step back, giving
        // December 2023 from its first day to its last.
        QTest::newRow("last month over a year") << "last_month" << QDate(2024, 1, 31) << QDate(2023, 12, 1)
                                                << QDate(2023, 12, 31);
        QTest::newRow("none") << "---" << QDate(2024, 5, 17) << keep << keep;
    }

    void periodCombo()
    {
        QFETCH(QString, value);
        QFETCH(QDate, today);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QComboBox combo;
        // The combo is made editable and given an old entry, so that FillPeriod has to undo both.
        // The count of 5 below would be 6 if it merely appended.
        combo.setEditable(true);
        combo.addItem(QStringLiteral("stale"));
        TFace::FillPeriod(combo);
        QVERIFY(!combo.isEditable());
        QCOMPARE(combo.count(), 5);
        QCOMPARE(combo.itemData(0).toString(), QStringLiteral("---"));
        QCOMPARE(combo.itemData(4).toString(), QStringLiteral("last_month"));
        QCOMPARE(combo.currentIndex(), 0);

        // Any input with setDate takes the period; the shell's date field is one.
        struct TDay
        {
            QDate value;
            void setDate(const QDate& d) { value = d; }
            QDate date() const { return value; }
        };
        TDay dateFrom{QDate(2000, 1, 1)}, dateTo{QDate(2000, 1, 1)};
        combo.setCurrentIndex(combo.findData(value));
        // The current day is passed in, so the expected dates hold whenever the test is run.
        TFace::SetPeriod(combo, dateFrom, dateTo, today);
        QCOMPARE(dateFrom.date(), from);
        QCOMPARE(dateTo.date(), to);
        // Once the dates are set the combo goes back to its "---" entry, so it does not go on
        // showing the period that was picked.
        QCOMPARE(combo.currentIndex(), 0);
    }

    void periodTextsComeFromTheLanguageFile()
    {
        ServiceFixture f;
        QComboBox combo;
        TFace::FillPeriod(combo);
        const QStringList shown{QStringLiteral("Сегодня"), QStringLiteral("Вчера"), QStringLiteral("Текущий месяц"),
                                QStringLiteral("Прошлый месяц")};
        // Starts at 1 because the first entry, "---", is no period and has no text in the list.
        // The data of the other entries is also their key in the language file.
        for (int i = 1; i < combo.count(); ++i) {
            QCOMPARE(combo.itemText(i), f.api->LangMsg.GetMessage(combo.itemData(i).toString()));
            QCOMPARE(combo.itemText(i), shown.at(i - 1));
        }
    }

    void checkCombo()
    {
        QListWidget list;
        for (int tag : {1, 3, 5, 7}) {
            auto* item = new QListWidgetItem(QString::number(tag), &list);
            item->setData(Qt::UserRole, tag);
            item->setCheckState(Qt::Unchecked);
        }
        QCOMPARE(TFace::GetChkCount(list), 0);
        QCOMPARE(TFace::GetValChkComboBox(list), QString());
        // Ticked in reverse, 7 before 3, while the result must read "3,7": the values follow the
        // order of the list and not the order of ticking. They come from the item's user data.
        list.item(3)->setCheckState(Qt::Checked);
        list.item(1)->setCheckState(Qt::Checked);
        QCOMPARE(TFace::GetChkCount(list), 2);
        QCOMPARE(TFace::GetValChkComboBox(list), QStringLiteral("3,7"));
    }

    void smallControlHelpers()
    {
        QComboBox source, target;
        source.addItem(QStringLiteral("a"), 1);
        source.addItem(QStringLiteral("b"), 2);
        source.setCurrentIndex(1);
        target.addItem(QStringLiteral("old"), 9);
        // The target's old entry has to disappear, and besides the texts the item data and the
        // current choice are carried over.
        TFace::CopyCombo(source, target);
        QCOMPARE(target.count(), 2);
        QCOMPARE(target.itemText(0), QStringLiteral("a"));
        QCOMPARE(target.currentData().toInt(), 2);

        QGroupBox box;
        auto* direct = new QPushButton(&box);
        auto* inner = new QWidget(&box);
        auto* nested = new QPushButton(inner);
        // Disabled in its own right, not just through its parent. That lets the last check tell
        // whether EnableGroupBox reaches below the direct children: if it did, this button would
        // come back enabled.
        nested->setEnabled(false);
        TFace::EnableGroupBox(box, false);
        QVERIFY(!direct->isEnabled());
        QVERIFY(!inner->isEnabled());
        TFace::EnableGroupBox(box, true);
        QVERIFY(direct->isEnabled());
        QVERIFY(!nested->isEnabled()); // only direct children are set

        QTreeWidget view;
        QLineEdit count;
        // A null list is allowed and gives one placeholder row without a number, while the count
        // still reads 0. The number of rows in the view is therefore not the number of cards.
        TFace::SetDataCard(view, nullptr, count);
        QCOMPARE(view.topLevelItemCount(), 1);
        QCOMPARE(view.topLevelItem(0)->text(0), QString());
        QCOMPARE(view.topLevelItem(0)->text(1), QStringLiteral("Нет данных"));
        QCOMPARE(count.text(), QStringLiteral("0"));
        const QList<TFace::RCardData> cards{{QStringLiteral("4276000011112222")},
                                            {QStringLiteral("12345678901234567890")}};
        TFace::SetDataCard(view, &cards, count);
        QCOMPARE(view.topLevelItemCount(), 2);
        QCOMPARE(view.topLevelItem(1)->text(0), QStringLiteral("2"));
        // The second entry has 20 characters and is shown cut to its first 16. The first column
        // counts from 1, and the first row becomes the current one.
        QCOMPARE(view.topLevelItem(1)->text(1), QStringLiteral("1234567890123456"));
        QCOMPARE(view.currentItem(), view.topLevelItem(0));
        QCOMPARE(count.text(), QStringLiteral("2"));
    }

    void treeRootsFromSelfParents()
    {
        const IDataSetPtr answer = Answer({{QStringLiteral("uid"), {}, {}}, {QStringLiteral("uid_main"), {}, {}}},
                                          {{"A1", "a1"}, {"b2", "A1"}, {"c3", "c3"}, {"d4", ""}});
        TMemTable table;
        // Changes the answer itself, which is why the parents are read back from it. Row "A1"
        // names itself as "a1", so the comparison ignores case. Such self-parents are emptied and
        // become roots, "b2" keeps its real parent, and the already empty parent of "d4" stays
        // empty.
        TFace::TreeViewInDbGridEh(QStringLiteral("uid"), QStringLiteral("uid_main"), table, answer);
        QStringList parents;
        for (int r = 0; r < answer->GetRowCount(); ++r)
            parents.append(answer->GetItem(r, 1).toString());
        QCOMPARE(parents, (QStringList{"", "A1", "", ""}));
        // The table learns the key and parent fields through dynamic properties, so the names of
        // these properties must not change without their readers.
        QCOMPARE(table.property("TreeKeyField").toString(), QStringLiteral("uid"));
        QCOMPARE(table.property("TreeParentField").toString(), QStringLiteral("uid_main"));
        // A table without the columns is left alone.
        TFace::TreeViewInDbGridEh(QStringLiteral("nope"), QStringLiteral("uid_main"), table, answer);
    }

    // The header row stays; equal keys are ordered by the rest of the row; cells move whole.
    // A text column that holds nothing but the server's decimals (a percent typed "str") shows them as the amounts
    // show and sorts them by value, while the table keeps the texts; a column of codes, or one where any cell is no
    // such decimal, shows and sorts as it came, and so does the column once a refill brings other texts.
    void textColumnsOfServerDecimalsShowAndSortAsNumbers()
    {
        ServiceFixture f;
        const QList<TColumnDef> columns{{QStringLiteral("persent"), QStringLiteral("Процент"), QStringLiteral("str")},
                                        {QStringLiteral("code"), QStringLiteral("Код"), QStringLiteral("str")},
                                        {QStringLiteral("ver"), QStringLiteral("Версия"), QStringLiteral("str")},
                                        {QStringLiteral("version"), QStringLiteral("Версия"), QStringLiteral("str")}};
        const IDataSetPtr answer =
            Answer(columns, {{QStringLiteral("12.00"), QStringLiteral("0012"), QStringLiteral("1.5"), QStringLiteral("2.4")},
                             {QStringLiteral("9.50"), QStringLiteral("7"), QStringLiteral("1.5.2"), QStringLiteral("1.12")},
                             {QString(), QStringLiteral("10"), QStringLiteral("2.0"), QStringLiteral("3.0")},
                             {QStringLiteral("-100.125"), QStringLiteral("9"), QStringLiteral("1."), QStringLiteral("1.0")}});
        TAnswerGrid a(answer);
        TFace::LoadStringWidth(a.grid, QString(), answer);
        TFace::SetColumnsNames(a.grid, QString(), answer);
        const QAbstractItemModel* model = a.grid.View()->model();
        // Asks for the record count on each call, as the table is refilled with fewer rows later
        // in the test.
        auto shown = [&](int field) {
            QStringList out;
            for (int row = 0; row < a.table.RecordCount(); ++row)
                out << model->index(row, TMemTableModel::ColumnOfField(field)).data().toString();
            return out;
        };
        // The decimal point becomes a comma and three decimals are kept. The empty cell neither
        // disqualifies the column nor turns into "0,00".
        QCOMPARE(shown(0), (QStringList{"12,00", "9,50", "", "-100,125"}));
        QCOMPARE(shown(1), (QStringList{"0012", "7", "10", "9"}));
        // Here "1.5.2" and "1." are not decimals, and they hold back the whole column: "1.5" and
        // "2.0" stay as sent too, so one column never mixes two forms.
        QCOMPARE(shown(2), (QStringList{"1.5", "1.5.2", "2.0", "1."}));
        // A version of nothing but decimals is still a version.
        QCOMPARE(shown(3), (QStringList{"2.4", "1.12", "3.0", "1.0"}));

        a.grid.SortByField(0, Qt::AscendingOrder);
        // Sorted as text, "12.00" would come before "9.50". Empty cells count as the smallest, so
        // they come first here and last in the descending sort.
        QCOMPARE(Column(a.table, QStringLiteral("persent")), (QStringList{"", "-100.125", "9.50", "12.00"}));
        a.grid.SortByField(0, Qt::DescendingOrder);
        QCOMPARE(Column(a.table, QStringLiteral("persent")), (QStringList{"12.00", "9.50", "-100.125", ""}));
        a.grid.SortByField(1, Qt::AscendingOrder);
        // Sorted as codes, character by character: "10" comes before "7". By value the order would
        // be 7, 9, 10, 0012.
        QCOMPARE(Column(a.table, QStringLiteral("code")), (QStringList{"0012", "10", "7", "9"}));

        const IDataSetPtr other =
            Answer(columns, {{QStringLiteral("12.00"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")},
                             {QStringLiteral("нет"), QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("2")}});
        QString err;
        // Refills the same table, so whatever was noted about its columns for the old rows is
        // still around. SetColumnsNames must follow the copy to judge the columns again, and a
        // single "нет" makes the whole first column text.
        QVERIFY(CopyTo(other, a.table, nullptr, err));
        TFace::SetColumnsNames(a.grid, QString(), other);
        QCOMPARE(shown(0), (QStringList{"12.00", "нет"}));
        QVERIFY(!a.table.NumberTexts(0));
    }

    // A date the server sends as a plain text shows by the program's rule in the cell, is found by what it shows,
    // and sorts by the day it names, the table keeping the server's text; a text that only looks like one stays as
    // it came, and a date-time column keeps the lists' own form.
    void serverDateTextsShowAsDatesAndSortByTheDay()
    {
        ServiceFixture f;
        // The first column mixes three spellings: with seconds, without a time and without
        // seconds. The second holds near misses: no real date, a thirteenth month, and a date
        // already written day first. The third is typed "date" and holds "None" and a date without
        // leading zeros.
        const IDataSetPtr answer =
            Answer({{QStringLiteral("d"), QStringLiteral("Дата"), QStringLiteral("str")},
                    {QStringLiteral("t"), QStringLiteral("Текст"), QStringLiteral("str")},
                    {QStringLiteral("dd"), QStringLiteral("День"), QStringLiteral("date")},
                    {QStringLiteral("when"), QStringLiteral("Момент"), QStringLiteral("datetime")}},
                   {{QStringLiteral("2024-02-01 09:00:00"), QStringLiteral("2024-x"), QStringLiteral("2024-02-01"),
                     QStringLiteral("2024-01-02 10:00:00")},
                    {QStringLiteral("2023-12-31"), QStringLiteral("2024-13-01"), QStringLiteral("None"),
                     QStringLiteral("2024-01-03 11:30:00")},
                    {QStringLiteral("2024-01-15 10:30"), QStringLiteral("12.01.2024"), QStringLiteral("2024-1-5"),
                     QStringLiteral("2024-01-01 09:15:00")}});
        TAnswerGrid a(answer);
        TFace::SetColumnsNames(a.grid, QString(), answer);
        const QAbstractItemModel* model = a.grid.View()->model();
        auto shown = [&](int row) {
            QStringList out;
            for (int field = 0; field < 4; ++field)
                out << model->index(row, TMemTableModel::ColumnOfField(field)).data().toString();
            return out;
        };
        QCOMPARE(shown(0), (QStringList{"01.02.2024 09:00:00", "2024-x", "01.02.2024", "02.01.2024 10:00:00"}));
        // The value without a time shows no time, so midnight is not made up for it. "None" in the
        // date column gives an empty cell.
        QCOMPARE(shown(1), (QStringList{"31.12.2023", "2024-13-01", QString(), "03.01.2024 11:30:00"}));
        // A time without seconds is filled up to 10:30:00, and 2024-1-5 gains its zeros.
        QCOMPARE(shown(2), (QStringList{"15.01.2024 10:30:00", "12.01.2024", "05.01.2024", "01.01.2024 09:15:00"}));
        QCOMPARE(a.table.Cell(0, 0).toString(), QStringLiteral("2024-02-01 09:00:00"));

        // Sorting by the shown text would put 01.02.2024 first; by the day, the last day of 2023
        // leads. The stored texts come back unchanged in the new order.
        a.grid.SortByField(0, Qt::AscendingOrder);
        QCOMPARE(Column(a.table, QStringLiteral("d")),
                 (QStringList{"2023-12-31", "2024-01-15 10:30", "2024-02-01 09:00:00"}));
        QCOMPARE(shown(0).first(), QStringLiteral("31.12.2023"));
        // The table holds "2024-01-15 10:30", which does not contain the text searched for, so a
        // hit proves that the search looks at the shown form. The row found is the second after
        // the sort, record 1 counted from 0.
        QVERIFY(a.grid.FindText(QStringLiteral("15.01.2024"), false));
        QCOMPARE(a.table.RecNo(), 1);
    }

    void sortStringGrid()
    {
        std::unique_ptr<QTableWidget> grid(StringGrid({{"№", "Имя", "Город"},
                                                       {"1", "борис", "Тверь"},
                                                       {"2", "Анна", "Омск \"центр\""},
                                                       {"3", "Борис", "Азов"},
                                                       {"4", "анна", "Новгород\nВеликий"}}));
        // Case is ignored in the key, so "Анна" ties with "анна" and "борис" with "Борис". Within
        // a tie the number in the first column decides: 2 before 4 and 1 before 3, though their
        // cities would order both pairs the other way. The quotes and the line break in the cities
        // must survive the move.
        TFace::SortStringGrid(*grid, 1);
        QCOMPARE(Cells(*grid), (QList<QStringList>{{"№", "Имя", "Город"},
                                                   {"2", "Анна", "Омск \"центр\""},
                                                   {"4", "анна", "Новгород\nВеликий"},
                                                   {"1", "борис", "Тверь"},
                                                   {"3", "Борис", "Азов"}}));
        // The grid has three columns, so index 7 is out of range; the call has to leave the rows
        // as the previous sort put them.
        TFace::SortStringGrid(*grid, 7); // no such column
        QCOMPARE(grid->item(1, 0)->text(), QStringLiteral("2"));
    }

    void findInStringGrid()
    {
        ServiceFixture f;
        std::unique_ptr<QTableWidget> grid(
            StringGrid({{"ID", "Имя", "Код"}, {"1", "Иван", "x"}, {"2", "Пётр", "ИВАН"}, {"3", "Олег", "z"}}));
        const QString notFound = f.api->LangMsg.GetMessage(QStringLiteral("message693"));
        QString found;
        // The search begins below the current row. Row 1 holds "Иван" in a listed column, yet it
        // is passed over.
        grid->setCurrentCell(1, 0);
        // Only the listed columns count: "ИВАН" in column 2 is found from row 1, not column 0's.
        QVERIFY(TFace::FindInStringGrid(*grid, QStringLiteral("иван"), found, {1, 2}));
        QCOMPARE(grid->currentRow(), 2);
        QCOMPARE(found, QStringLiteral("иван"));
        // The same search again goes on from row 2, where the first one stopped. Row 3 has no
        // match and the search does not wrap around, so it fails, empties found and shows the
        // message.
        QVERIFY(!TFace::FindInStringGrid(*grid, QStringLiteral("иван"), found, {1, 2}));
        QCOMPARE(found, QString());
        QCOMPARE(m_messages->lastText(), notFound);
        // On the last row there is nothing further down, whatever the row holds.
        grid->setCurrentCell(3, 0);
        QVERIFY(!TFace::FindInStringGrid(*grid, QStringLiteral("олег"), found, {1}));
        QCOMPARE(grid->currentRow(), 3);

        // An empty text is asked for; cancelling ends quietly.
        m_messages->shown.clear();
        grid->setCurrentCell(0, 0);
        // No input is queued, which the recorder treats as a cancelled question. The single
        // message recorded is the question itself, with no "not found" after it.
        QVERIFY(!TFace::FindInStringGrid(*grid, QString(), found, {1}));
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->shown[0].title, f.api->LangMsg.GetMessage(QStringLiteral("message691")));
        QCOMPARE(m_messages->shown[0].text, f.api->LangMsg.GetMessage(QStringLiteral("message692")));
        // A queued input answers the next question. The typed text is then searched for and handed
        // back through found, as if the caller had passed it.
        m_messages->inputs.enqueue(QStringLiteral("Пётр"));
        QVERIFY(TFace::FindInStringGrid(*grid, QString(), found, {1}));
        QCOMPARE(found, QStringLiteral("Пётр"));
        QCOMPARE(grid->currentRow(), 2);
    }

    void spreadSheetKeywords()
    {
        ServiceFixture f;
        TWorkbook sheet;
        sheet.SetValue(0, 0, QStringLiteral("Отчёт за [DATE] по [NAME]"));
        sheet.SetValue(0, 1, 42);
        sheet.SetValue(1, 1, QStringLiteral("[NAME]/[NAME]"));
        // Lies outside the area given to the first call and must keep its keyword, which shows
        // that the area is respected.
        sheet.SetValue(2, 0, QStringLiteral("[DATE] вне области"));
        // The empty keyword at the end has to be skipped. Taken literally, an empty search text
        // matches between all characters and would scatter "x" through the cells.
        const QStringList keywords{QStringLiteral("[DATE]"), QStringLiteral("[NAME]"), QString()};
        const QStringList values{QStringLiteral("01.02.2024"), QStringLiteral("[DATE]"), QStringLiteral("x")};
        TFace::SpreadSheetReplaceKeywords(sheet, 1, 1, 10, 50, keywords, values);
        // In list order: a value that holds an earlier keyword stays as it is.
        QCOMPARE(sheet.Value(0, 0).toString(), QStringLiteral("Отчёт за 01.02.2024 по [DATE]"));
        QCOMPARE(sheet.Value(1, 1).toString(), QStringLiteral("[DATE]/[DATE]"));
        // The number cell lies in the row where a text was replaced, and it must remain an int and
        // not be rewritten as text.
        QCOMPARE(sheet.Value(0, 1).typeId(), QMetaType::Int);
        QCOMPARE(sheet.Value(2, 0).toString(), QStringLiteral("[DATE] вне области"));
        QCOMPARE(f.api->fmWaitMiniApi->StatusText(), f.api->LangMsg.GetMessage(QStringLiteral("message696")));

        // Overwrites the status left by the first call, so the last check proves that the second
        // call sets the text anew, although it changes nothing in the sheet.
        f.api->fmWaitMiniApi->FormWaitMiniUpdateTitle(QStringLiteral("before"));
        TFace::SpreadSheetReplaceKeywords(sheet, -1, 3, 0, 100, keywords, values);
        QCOMPARE(sheet.Value(2, 0).toString(), QStringLiteral("[DATE] вне области"));
        QCOMPARE(f.api->fmWaitMiniApi->StatusText(), f.api->LangMsg.GetMessage(QStringLiteral("message696")));
    }

    void operationDetailsFollowTheStyleSetting()
    {
        ServiceFixture f;
        QStringList opened;
        // Builds an opener that notes its arguments under a name. The name is copied into the
        // inner function because the parameter is gone once the outer one returns, while opened is
        // held by reference.
        auto opener = [&opened](const QString& name) {
            return [&opened, name](const QString& transact, int archive, const QString& subdealers,
                                   const QString& typeLocal) {
                opened.append(QStringList{name, transact, QString::number(archive), subdealers, typeLocal}.join('|'));
            };
        };
        // No openers are set yet, so this call must pass without effect and without failing.
        TFace::ShowParamsFinOperation(QStringLiteral("5"), 0, QStringLiteral("-1"), QStringLiteral("1"));
        TFace::SetFinOperationOpeners(opener(QStringLiteral("short")), opener(QStringLiteral("full")));
        f.api->ConfigKRV->Main->SetStParamsStyle(1);
        // An opener is set at this point, but "-1" as the operation number opens nothing, so no
        // entry for it appears in the result.
        TFace::ShowParamsFinOperation(QStringLiteral("-1"), 0, QStringLiteral("-1"), QStringLiteral("1"));
        TFace::ShowParamsFinOperation(QStringLiteral("77"), 1, QStringLiteral("all"), QStringLiteral("-1"));
        f.api->ConfigKRV->Main->SetStParamsStyle(2);
        TFace::ShowParamsFinOperation(QStringLiteral("78"), 0, QStringLiteral("-1"), QStringLiteral("1"));
        // The openers are kept by TFace beyond this test and refer to its local list, so they must
        // be taken out before the list goes away. The call that follows shows that removed openers
        // are not used.
        TFace::SetFinOperationOpeners({}, {});
        TFace::ShowParamsFinOperation(QStringLiteral("79"), 0, QStringLiteral("-1"), QStringLiteral("1"));
        // Style 1 leads operation 77 to the short form and style 2 leads 78 to the full one, with
        // the arguments passed on unchanged. The other three calls leave no trace.
        QCOMPARE(opened, (QStringList{"short|77|1|all|-1", "full|78|0|-1|1"}));
    }

private:
    // Shared with the global message service, so a test can queue inputs and read what was shown
    // while the code under test uses the same object.
    std::shared_ptr<ui::RecordingMessageService> m_messages;
};

BREVANTO_QTEST(TestFace)

} // namespace tst_Face

#include "tst_Face.moc"

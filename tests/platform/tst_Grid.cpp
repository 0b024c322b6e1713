#include "platform/IniFile.h"
#include "platform/grid/BandHeader.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridLayout.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_Grid {

namespace {

// id, amount, made, name: four rows with one null amount.
void fill(TMemTable& t)
{
    t.SetFieldDefs({{"id", TFieldType::Largeint, 0, "Номер", true},
                    {"amount", TFieldType::Decimal, 0, "Сумма", true},
                    {"made", TFieldType::DateTime, 0, "Дата", true},
                    {"name", TFieldType::Variant, 255, "Имя", true}});
    t.Open();
    const char* rows[][4] = {{"3", "92233720368.5", "2023-09-13 10:20:30", "Пётр"},
                             {"1", "92233720368.5", "2023-09-12", "анна"},
                             {"2", "", "2023-09-14", "Борис"},
                             {"4", "-0.00000001", "2023-09-11", "Вера"}};
    for (auto& r : rows) {
        t.Append();
        for (int f = 0; f < 4; ++f)
            t.SetValue(f, QString::fromUtf8(r[f]));
        t.Post();
    }
}

QString iniText(const QString& file, const QString& section, const QString& key)
{
    return TIniFile(file).ReadString(section, key, "<none>");
}

} // namespace

class tst_Grid : public QObject
{
    Q_OBJECT
private slots:
    void footerSumsAreExactAndFollowChanges();
    void titleClickSortsMovesTheMarkerAndStoresOnlyTheLastOrder();
    void layoutIsSavedAndRestoredPerGridKeyAndLayoutName();
    void visibilityComesFromTheVisSectionOrTheAnswer();
    void checkColumnMarksRows();
    void searchPanelFindsShownTexts();
    void captionsFromTheLanguageFileAndColourHook();
    void colourHookIsAskedOnceARowPerPaint();
    void tableGoneBeforeTheGrid();
    void titleFilterShowsOnlyMatchingRows();
    void columnWordsStayForEveryTableAndAreFiltered();
    void filterRowOnBeforeTheTableIsFilledUnshown();
    void bandsSpanNeighbouringShownColumns();
    void columnsWithoutAWidthWidenToWhatTheyShow();
    void screenshot();
};

void tst_Grid::columnWordsStayForEveryTableAndAreFiltered()
{
    TMemTable first, second;
    fill(first);
    fill(second);
    TGrid g;
    g.SetColumnWords("id", {{"1", "Один"}, {"2", "Два"}}, "Другой");
    for (TMemTable* t : {&first, &second}) {
        g.SetTable(t);
        QCOMPARE(g.Model()->DisplayText(0, 0), QString("Другой")); // "3"
        QCOMPARE(g.Model()->DisplayText(1, 0), QString("Один"));
        QCOMPARE(t->Cell(1, 0).toString(), QString("1"));
    }
    // The operator filters and searches by what is shown.
    g.SetColumnFilter(0, "дв");
    QCOMPARE(g.ShownRows(), std::vector<int>{2});
    g.ClearFilters();
    QVERIFY(g.FindText("один", false));
    QCOMPARE(second.RecNo(), 1);
}

void tst_Grid::tableGoneBeforeTheGrid()
{
    TGrid g;
    {
        TMemTable t;
        fill(t);
        g.SetTable(&t);
        g.SetFooterVisible(true);
        g.SetFooter(1, TFooterKind::Sum);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
    }
    QCOMPARE(g.Model()->rowCount(), 0);
    QCOMPARE(g.FieldCount(), 0);
    g.repaint();
}

void tst_Grid::footerSumsAreExactAndFollowChanges()
{
    TMemTable t;
    fill(t);
    TGrid g;
    g.SetTable(&t);
    g.SetFooterVisible(true);
    g.SetFooter(0, TFooterKind::Sum);
    g.SetFooter(1, TFooterKind::Sum);
    g.SetFooter(3, TFooterKind::Count);
    g.SetFooter(2, TFooterKind::Text, "Итого:");
    QCOMPARE(g.FooterText(0), QString("10"));
    // Beyond the 64 bits of one cell, to the last decimal.
    QCOMPARE(g.FooterText(1), QString::fromUtf8("184\u00A0467\u00A0440\u00A0736,99999999"));
    QCOMPARE(g.FooterText(3), QString("4"));
    QCOMPARE(g.FooterText(2), QString::fromUtf8("Итого:"));
    t.Append();
    t.SetValue(0, 5);
    t.Post();
    QCOMPARE(g.FooterText(0), QString("15"));
    QCOMPARE(g.FooterText(3), QString("5"));
}

void tst_Grid::titleClickSortsMovesTheMarkerAndStoresOnlyTheLastOrder()
{
    QTemporaryDir dir;
    const TGridLayout layout(dir.path());
    TMemTable t;
    fill(t);
    TGrid g;
    g.SetTable(&t);
    layout.LoadStringWidth(g, "getlist_test", nullptr);
    QCOMPARE(g.GridKey(), QString("getlist_test"));
    QVERIFY(!g.SortMarker(0));

    // A real click on the title of "id".
    g.show();
    QHeaderView* header = g.View()->horizontalHeader();
    const QPoint idTitle(header->sectionViewportPosition(1) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, idTitle);
    QCOMPARE(g.SortMarker(0), std::optional(Qt::AscendingOrder));
    QCOMPARE(t.Cell(0, 0).toLongLong(), 1LL);
    QCOMPARE(iniText(layout.SortFile(), "getlist_test_field_sort", "id"), QString("[id] ASC"));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, idTitle);
    QCOMPARE(g.SortMarker(0), std::optional(Qt::DescendingOrder));
    QCOMPARE(t.Cell(0, 0).toLongLong(), 4LL);
    QCOMPARE(iniText(layout.SortFile(), "getlist_test_field_sort", "id"), QString("[id] DESC"));

    g.ClickTitle(3); // name: Cyrillic ignoring case
    QCOMPARE(g.SortMarker(3), std::optional(Qt::AscendingOrder));
    QVERIFY(!g.SortMarker(0));
    QCOMPARE(t.Cell(0, 3).toString(), QString::fromUtf8("анна"));
    QCOMPARE(TIniFile(layout.SortFile()).ReadSection("getlist_test_field_sort"), QStringList{"name"});

    // Opening the screen again sorts by the stored order and shows its marker.
    TMemTable t2;
    fill(t2);
    TGrid g2;
    g2.SetTable(&t2);
    layout.SetColumnsNames(g2, "getlist_test");
    QCOMPARE(g2.SortMarker(3), std::optional(Qt::AscendingOrder));
    QCOMPARE(t2.SortOrder(), QString("[name] ASC"));
    QCOMPARE(t2.Cell(3, 3).toString(), QString::fromUtf8("Пётр"));
    QCOMPARE(g2.Model()->DisplayText(0, 2), QString("12.09.2023 00:00:00"));

    // A list's own order rule sorts in place of the grid's; the marker follows the table and the order is
    // still stored.
    g.SetTitleSorter([](TGrid& grid, int field) { grid.Table()->SortByField(field, false); });
    g.ClickTitle(0);
    QCOMPARE(g.SortMarker(0), std::optional(Qt::DescendingOrder));
    QCOMPARE(t.Cell(0, 0).toLongLong(), 4LL);
    QCOMPARE(iniText(layout.SortFile(), "getlist_test_field_sort", "id"), QString("[id] DESC"));
}

void tst_Grid::layoutIsSavedAndRestoredPerGridKeyAndLayoutName()
{
    QTemporaryDir dir;
    const TGridLayout layout(dir.path());
    QCOMPARE(layout.LayoutSection("k1"), QString("k1Def"));
    TMemTable t;
    fill(t);
    {
        TGrid g;
        g.SetTable(&t);
        g.SetColumnWidth(0, 55);
        g.SetColumnWidth(3, 222);
        QString reason;
        QVERIFY2(layout.SaveStringWidth(g, "k1", reason), qPrintable(reason));
        QVERIFY(layout.SaveDefaultListFields("k1", "id;name", reason));
    }
    QCOMPARE(iniText(layout.FieldsFile(), "k1Def", "nameWdth"), QString("222"));
    QCOMPARE(layout.GetListFields("k1"), QString("id;name"));
    QCOMPARE(layout.GetListFields("k2"), QString());

    // Another layout name of the same key starts from the current widths.
    QString reason;
    QVERIFY(TIniFile(layout.FieldsFile()).WriteString("k1", "CurrentDesk", "Wide", reason));
    QCOMPARE(layout.LayoutSection("k1"), QString("k1Wide"));
    TGrid g;
    g.SetTable(&t);
    const int before = g.ColumnWidth(3);
    layout.LoadStringWidth(g, "k1", nullptr);
    QCOMPARE(g.ColumnWidth(3), before);
    QVERIFY(TIniFile(layout.FieldsFile()).WriteString("k1", "CurrentDesk", "Def", reason));
    layout.LoadStringWidth(g, "k1", nullptr);
    QCOMPARE(g.ColumnWidth(0), 55);
    QCOMPARE(g.ColumnWidth(3), 222);
    QCOMPARE(g.View()->horizontalHeader()->sectionSize(4), 222);
    // A refill with the same columns keeps the widths.
    fill(t);
    QCOMPARE(g.View()->horizontalHeader()->sectionSize(4), 222);
}

void tst_Grid::visibilityComesFromTheVisSectionOrTheAnswer()
{
    QTemporaryDir dir;
    const TGridLayout layout(dir.path());
    QString reason;
    QVERIFY(layout.SaveFieldVisible("k", "amount", false, reason));
    QCOMPARE(iniText(layout.FieldsFile(), "k_vis", "amount"), QString("0"));
    TMemTable t;
    fill(t);
    TGrid g;
    g.SetTable(&t);
    const QList<TColumnVisibility> answer = {{"id", true}, {"amount", true}, {"name", false}};
    layout.LoadStringWidth(g, "k", &answer);
    QVERIFY(g.ColumnVisible(0));
    QVERIFY(!g.ColumnVisible(1)); // from "_vis"
    QVERIFY(g.ColumnVisible(2));  // not an answer column: unchanged
    QVERIFY(!g.ColumnVisible(3)); // the answer's own flag
    // A hidden column keeps its width for the next save.
    g.SetColumnWidth(1, 140);
    QVERIFY(layout.SaveStringWidth(g, "k", reason));
    QCOMPARE(iniText(layout.FieldsFile(), "kDef", "amountWdth"), QString("140"));
}

void tst_Grid::checkColumnMarksRows()
{
    TMemTable t;
    fill(t);
    TGrid g;
    g.SetTable(&t);
    QVERIFY(g.View()->isColumnHidden(0));
    g.SetCheckColumnVisible(true);
    QVERIFY(!g.View()->isColumnHidden(0));
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    const QRect cell = g.View()->visualRect(g.Model()->index(2, 0));
    QStyleOptionViewItem opt;
    opt.initFrom(g.View());
    opt.rect = cell;
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = g.View()->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, g.View());
    QTest::mouseClick(g.View()->viewport(), Qt::LeftButton, {}, box.center());
    QVERIFY(t.IsMarked(2));
    QCOMPARE(t.MarkedCount(), 1);
    g.ClickTitle(0); // marks stay on their records
    QCOMPARE(t.Cell(t.MarkedRows().front(), 0).toLongLong(), 2LL);
}

void tst_Grid::searchPanelFindsShownTexts()
{
    TMemTable t;
    fill(t);
    TGrid g;
    g.SetTable(&t);
    g.SetSearchPanelVisible(true);
    QVERIFY(g.SearchPanelVisible());
    g.SearchEdit()->setText(QString::fromUtf8("БОР"));
    QTRY_COMPARE(t.RecNo(), 2);
    QVERIFY(g.FindText("13.09.2023", false)); // the shown date, not the stored value
    QCOMPARE(t.RecNo(), 0);
    QVERIFY(g.FindText("2023", true));
    QCOMPARE(t.RecNo(), 1);
    QVERIFY(!g.FindText("nothing", true));
    QCOMPARE(g.View()->currentIndex().row(), 1);
}

void tst_Grid::captionsFromTheLanguageFileAndColourHook()
{
    TMemTable t;
    fill(t);
    TGrid g;
    g.SetTable(&t);
    ui::ILocalizableGrid& loc = g;
    QCOMPARE(loc.columnCount(), 4);
    loc.setColumnCaption(1, "Amount");
    QCOMPARE(g.Model()->headerData(2, Qt::Horizontal).toString(), QString("Amount"));
    g.SetRowColorHook([](const TMemTable& table, int row, QColor& bg, QColor&) {
        if (table.IsNull(row, 1))
            bg = Qt::yellow;
    });
    QCOMPARE(g.Model()->index(2, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    QVERIFY(!g.Model()->index(0, 1).data(Qt::BackgroundRole).isValid());
}

void tst_Grid::colourHookIsAskedOnceARowPerPaint()
{
    TMemTable t;
    fill(t);
    TGrid g;
    g.SetTable(&t);
    std::vector<int> asked(size_t(t.RecordCount()), 0);
    QColor nullAmount(Qt::yellow);
    g.SetRowColorHook([&](const TMemTable& table, int row, QColor& bg, QColor& fg) {
        ++asked[size_t(row)];
        if (table.IsNull(row, 1))
            bg = nullAmount;
        fg = Qt::blue;
    });
    g.resize(600, 300);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    g.View()->clearSelection();
    g.View()->setCurrentIndex(QModelIndex());
    std::fill(asked.begin(), asked.end(), 0);
    const QImage shot = g.View()->viewport()->grab().toImage();
    for (int row = 0; row < t.RecordCount(); ++row)
        QCOMPARE(asked[size_t(row)], 1);
    // Painted from the kept colours: the empty amount cell of row 2 in the hook's colour.
    const QRect cell = g.View()->visualRect(g.Model()->index(2, TMemTableModel::ColumnOfField(1)));
    QCOMPARE(shot.pixelColor(cell.center()), QColor(Qt::yellow));
    // Outside a paint nothing is kept: a changed rule shows at once.
    nullAmount = Qt::red;
    QCOMPARE(g.Model()->index(2, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
    QCOMPARE(g.Model()->index(2, 3).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
}

// A column nobody gave a width widens to its caption (with the sort mark's room) and its texts, whether the rows
// come at once or one by one, but no further than the widest fit; a column given a width keeps it.
void tst_Grid::columnsWithoutAWidthWidenToWhatTheyShow()
{
    TMemTable t;
    t.SetFieldDefs({{"code", TFieldType::Variant, 0, "Код", true},
                    {"payee", TFieldType::Variant, 0, "Наименование получателя платежа", true},
                    {"note", TFieldType::Variant, 0, "Примечание", true},
                    {"kept", TFieldType::Variant, 0, "Задано", true}});
    t.Open();
    TGrid g;
    g.SetTable(&t);
    g.SetColumnWidth(3, 50);
    // Showing a column gives it no width of its own.
    g.SetColumnVisible(1, true);
    const QString name = QStringLiteral("ООО «Теплоэнерго» Северо-Западного округа");
    for (const QString& note : {QStringLiteral("коротко"), QString(300, u'Ш')}) {
        t.Append();
        t.SetValue(0, QStringLiteral("1"));
        t.SetValue(1, name);
        t.SetValue(2, note);
        t.SetValue(3, name);
        t.Post();
    }
    QApplication::processEvents();
    QTableView* view = g.View();
    const QFontMetrics fm = view->fontMetrics();
    const auto width = [&](int field) { return view->columnWidth(TMemTableModel::ColumnOfField(field)); };
    QVERIFY(width(0) >= view->horizontalHeader()->sectionSizeHint(TMemTableModel::ColumnOfField(0)));
    QVERIFY(width(1) > fm.horizontalAdvance(name));
    QVERIFY(width(1) >= view->horizontalHeader()->sectionSizeHint(TMemTableModel::ColumnOfField(1)));
    QCOMPARE(width(2), TGrid::WidestFit);
    QCOMPARE(width(3), 50);
    // A width the user sets is his; the next fill leaves it.
    view->horizontalHeader()->resizeSection(TMemTableModel::ColumnOfField(1), 40);
    t.Append();
    t.SetValue(1, name + name);
    t.Post();
    QApplication::processEvents();
    QCOMPARE(width(1), 40);

    // A screen's own width is where a column starts: no narrower than its caption beside the sort mark, wider
    // where the texts ask for it, after each fill as before it.
    TMemTable d;
    d.SetFieldDefs({{"need", TFieldType::Variant, 0, "Обязательность", true},
                    {"wide", TFieldType::Variant, 0, "Код", true}});
    d.Open();
    TGrid h;
    h.SetTable(&d);
    h.SetDefaultColumnWidth(0, 20);
    h.SetDefaultColumnWidth(1, 200);
    QHeaderView* header = h.View()->horizontalHeader();
    const int caption = header->sectionSizeHint(TMemTableModel::ColumnOfField(0));
    QCOMPARE(h.View()->columnWidth(TMemTableModel::ColumnOfField(0)), caption);
    d.DisableControls();
    d.Append();
    d.SetValue(0, name);
    d.SetValue(1, QStringLiteral("1"));
    d.Post();
    d.EnableControls();
    QVERIFY(h.View()->columnWidth(TMemTableModel::ColumnOfField(0)) > fm.horizontalAdvance(name));
    QCOMPARE(h.View()->columnWidth(TMemTableModel::ColumnOfField(1)), 200);
}

void tst_Grid::bandsSpanNeighbouringShownColumns()
{
    TMemTable t;
    fill(t);
    TGrid g;
    g.SetTable(&t);
    TBandHeader* header = g.BandHeader();
    QCOMPARE(static_cast<QHeaderView*>(header), g.View()->horizontalHeader());
    const int oneRow = header->sizeHint().height();
    QVERIFY(!header->HasBands());

    const int money = g.AddBand("Money");
    const int who = g.AddBand("Who");
    g.SetColumnBand(0, money);
    g.SetColumnBand(1, money);
    g.SetColumnBand(3, who);
    g.SetColumnBand(2, 7); // no such band: the column stays out of any
    QCOMPARE(g.ColumnBand(2), -1);
    QVERIFY(header->sizeHint().height() > oneRow);

    // Sections count the check column first, so field f sits in section f + 1.
    using Runs = QList<std::pair<QString, QList<int>>>;
    const auto runs = [&] {
        Runs out;
        for (const TBandHeader::TBandRun& r : header->BandRuns())
            out.append({r.Text, r.Sections});
        return out;
    };
    QCOMPARE(runs(), (Runs{{"Money", {1, 2}}, {"Who", {4}}}));

    // A hidden column leaves the band to the shown ones; a column of another band shown between splits it.
    g.SetColumnVisible(1, false);
    QCOMPARE(runs(), (Runs{{"Money", {1}}, {"Who", {4}}}));
    g.SetColumnVisible(1, true);
    header->moveSection(header->visualIndex(4), header->visualIndex(2));
    QCOMPARE(runs(), (Runs{{"Money", {1}}, {"Who", {4}}, {"Money", {2}}}));
    header->moveSection(header->visualIndex(4), 4);

    // Captions come from the language file by band number; a refill with the same columns keeps the bands.
    ui::ILocalizableGrid& loc = g;
    QCOMPARE(loc.bandCount(), 2);
    loc.setBandCaption(who, "Name");
    loc.setBandCaption(5, "ignored");
    QCOMPARE(g.BandCaption(who), QString("Name"));
    TMemTable refill;
    fill(refill);
    g.SetTable(&refill);
    QCOMPARE(runs(), (Runs{{"Money", {1, 2}}, {"Name", {4}}}));

    // With no banded column shown the header is one row again.
    g.SetColumnVisible(0, false);
    g.SetColumnVisible(1, false);
    g.SetColumnBand(3, -1);
    QVERIFY(!header->HasBands());
    QCOMPARE(header->sizeHint().height(), oneRow);
}

void tst_Grid::screenshot()
{
    const QString target = qEnvironmentVariable("BREVANTO_GRID_SHOT");
    if (target.isEmpty())
        QSKIP("set BREVANTO_GRID_SHOT to a file name to save a picture of the grid");
    TMemTable t;
    fill(t);
    TGrid g;
    g.resize(640, 260);
    g.SetTable(&t);
    g.SetCheckColumnVisible(true);
    g.SetSearchPanelVisible(true);
    g.SetFooterVisible(true);
    g.SetFooter(0, TFooterKind::Count);
    g.SetFooter(1, TFooterKind::Sum);
    g.SetColumnWidth(1, 200);
    g.SetColumnWidth(2, 150);
    g.SetColumnBand(1, g.AddBand(QString::fromUtf8("Платёж")));
    g.SetColumnBand(2, 0);
    g.ClickTitle(3);
    g.SetFilterRowVisible(true);
    g.SetColumnFilter(3, QString::fromUtf8("а"));
    t.SetMarked(1, true);
    g.SetRowColorHook([](const TMemTable& table, int row, QColor& bg, QColor&) {
        if (table.IsNull(row, 1))
            bg = QColor(255, 230, 230);
    });
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    QVERIFY(g.grab().save(target));
}

void tst_Grid::titleFilterShowsOnlyMatchingRows()
{
    TMemTable t;
    fill(t);
    TGrid g;
    g.SetTable(&t);
    g.SetFooterVisible(true);
    g.SetFooter(0, TFooterKind::Count);
    g.SetFooter(1, TFooterKind::Sum);
    g.SetFilterRowVisible(true);
    g.resize(600, 300);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    auto shownNames = [&] {
        QStringList names;
        for (int row : g.ShownRows())
            names << t.Cell(row, 3).toString();
        return names;
    };
    t.SetRecNo(0); // "Пётр"

    // Typed into the edit over "name": letter case is ignored; the current row moves to a row shown.
    QLineEdit* name = g.FilterEdit(3);
    QVERIFY(name && name->isVisible());
    QCOMPARE(name->objectName(), QString("edTitleFilter_name"));
    QHeaderView* header = g.View()->horizontalHeader();
    QCOMPARE(name->width(), header->sectionSize(4));
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("А"));
    QApplication::sendEvent(name, &typed);
    QCOMPARE(shownNames(), QStringList({QString::fromUtf8("анна"), QString::fromUtf8("Вера")}));
    QVERIFY(g.View()->isRowHidden(0));
    QCOMPARE(t.RecNo(), 1);
    QCOMPARE(g.FooterText(0), QString("2"));
    QVERIFY(!g.FindText(QString::fromUtf8("Пётр"), false));

    // Every filter must match: the amount as shown, with its grouping.
    g.SetColumnFilter(1, QString::fromUtf8("92\u00A0233"));
    QCOMPARE(shownNames(), QStringList({QString::fromUtf8("анна")}));
    QCOMPARE(g.FooterText(1), QString::fromUtf8("92\u00A0233\u00A0720\u00A0368,50"));

    // A sort and a refill with the same columns keep the filters.
    g.ClickTitle(0);
    QCOMPARE(shownNames(), QStringList({QString::fromUtf8("анна")}));
    fill(t);
    QCOMPARE(shownNames(), QStringList({QString::fromUtf8("анна")}));
    QCOMPARE(g.FilterEdit(3)->text(), QString::fromUtf8("А"));

    // Emptied, every row is back.
    g.FilterEdit(3)->clear();
    g.ClearFilters();
    QCOMPARE(shownNames().size(), 4);
    for (int r = 0; r < 4; ++r)
        QVERIFY(!g.View()->isRowHidden(r));
    QCOMPARE(g.FooterText(0), QString("4"));
}

// A screen turns the row on when built and fills its table before its tab is first shown.
void tst_Grid::filterRowOnBeforeTheTableIsFilledUnshown()
{
    QWidget tab;
    auto* g = new TGrid(&tab);
    g->SetFilterRowVisible(true);
    TMemTable t;
    g->SetTable(&t);
    fill(t);
    tab.resize(600, 300);
    g->resize(600, 300);
    tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab));
    QLineEdit* name = g->FilterEdit(3);
    QVERIFY(name && name->isVisible());
    QCOMPARE(name->width(), g->View()->horizontalHeader()->sectionSize(4));
}

BREVANTO_QTEST(tst_Grid)

} // namespace tst_Grid

#include "tst_Grid.moc"

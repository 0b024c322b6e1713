/*
 * Moves the tables of a server answer into grids, lists, trees, combo boxes and form controls, and
 * stores column widths back in the settings file. A fill takes a table from the answer, bounds its
 * rows and columns by the data really there, and writes the cells as display text. ShowResInGrid
 * leaves marks in the grid, field names behind the caption row and answer row numbers in column 0,
 * which GridColumnOf and AnswerRowOf read back. The grid width savers walk the answer's columns
 * with the same filters as the fills, so they need the same answer, column list and key to pair
 * each width with its field.
 */
#include "core/service/GridFill.h"

#include "core/channel/GatewaySend.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/WaitWindow.h"
#include "core/service/Face.h"
#include "core/service/dmApi.h"
#include "core/text/AmountFormat.h"
#include "core/text/DateText.h"
#include "core/text/TextUtils.h"
#include "platform/Decimal.h"
#include "platform/IniFile.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridLayout.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSet>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>

#include <optional>
#include <stdexcept>
#include <vector>

using uCMD_::TResultCMD;
using uCMD_::TResultCMDPtr;
using uCMD_::TResultFields;

namespace GridFill {

namespace {

// The layout of one grid key in Fields.ini; without a key (or a service object) the defaults.
class TLayout
{
public:
    // FIni stays empty without a key or dmApi, and each reader tests it before falling back: every
    // column shown, 80 wide, no width stored.
    explicit TLayout(const QString& key)
    {
        if (key.isEmpty() || !dmApi)
            return;
        const TGridLayout layout(dmApi->PathSettings);
        FIni.emplace(layout.FieldsFile());
        FSection = layout.LayoutSection(key);
    }

    bool Chk(const QString& field) const
    {
        // A field the file does not mention is shown; hiding a column takes an explicit false
        // under its name plus "Chk".
        return FIni ? FIni->ReadBool(FSection, field + QStringLiteral("Chk"), true) : true;
    }
    bool HasWdth(const QString& field) const
    {
        return FIni && FIni->ValueExists(FSection, field + QStringLiteral("Wdth"));
    }
    int Wdth(const QString& field) const
    {
        return FIni ? FIni->ReadInteger(FSection, field + QStringLiteral("Wdth"), 80) : 80;
    }
    // False, with the reason in the log, when the file cannot be written.
    bool WriteWdth(const QString& field, int width)
    {
        if (!FIni)
            return false;
        QString reason;
        if (FIni->WriteInteger(FSection, field + QStringLiteral("Wdth"), width, reason))
            return true;
        // FIni exists only if dmApi was set when the layout was built, so dmApi is used here
        // without another test.
        dmApi->WriteError(reason);
        return false;
    }

private:
    std::optional<TIniFile> FIni;
    QString FSection;
};

// The wait window at a start percentage, advanced row by row; hidden when done.
class TProgress
{
public:
    // Shares what is left up to 100 among the rows: from 40 with 120 rows each step is 0.5. Zero
    // rows give a step of 0 instead of a division by zero. Without a window the object just
    // counts.
    TProgress(int startPercent, int rows)
        : FWindow(dmApi ? dmApi->fmWaitMiniApi.data() : nullptr)
        , FPosition(startPercent)
        , FStep(rows > 0 ? double(100 - startPercent) / rows : 0)
        , FShown(startPercent)
    {
        if (FWindow) {
            FWindow->FormWaitMiniStart(LangMessage(QStringLiteral("message632")));
            FWindow->FormWaitMiniUpdateProgress(qint64(FShown));
        }
    }
    // Hiding in the destructor covers early returns and exceptions in a fill as well as its normal
    // end.
    ~TProgress()
    {
        if (FWindow)
            FWindow->FormWaitMiniHide();
    }
    void Step()
    {
        FPosition += FStep;
        Set(qRound(FPosition));
    }
    // The window is repainted only when the shown percentage changes.
    void Set(int percent)
    {
        if (percent == FShown)
            return;
        FShown = percent;
        if (FWindow)
            FWindow->FormWaitMiniUpdateProgress(qint64(percent));
    }

private:
    TfmWaitMini* FWindow;
    // Kept as a fraction so that small steps add up: with 300 rows from 0 a step is a third of a
    // percent, which an integer would lose each time.
    double FPosition;
    double FStep;
    int FShown;
};

// Splitting an empty string would give a list with one empty name, which IsListed would take as a
// filter that matches no ordinary field. Names are not trimmed, so a space after a comma becomes
// part of the name.
QStringList SplitColumns(const QString& columns)
{
    return columns.isEmpty() ? QStringList() : columns.split(QLatin1Char(','));
}

// An empty list means no restriction.
bool IsListed(const QStringList& listed, const QString& field)
{
    return listed.isEmpty() || listed.contains(field);
}

// Every row and column the answer holds: a fill never stops short of the answer without a word.
int RowsOf(const TResultFields& table)
{
    // The smaller of the declared count and the rows present, and not below zero: a count of 10
    // with 7 rows of data gives 7.
    return int(qBound(qsizetype(0), qsizetype(table.RowCount), table.Data.size()));
}

int ColsOf(const TResultFields& table)
{
    // Bounded by ColName, so indexing ColName below this count is valid. ColRName is not checked
    // here, which is why the fills read it with value() and get an empty caption where it is
    // shorter.
    return int(qBound(qsizetype(0), qsizetype(table.ColCount), table.ColName.size()));
}

// The cell itself, so that a fill may change the answer; the row grows when it is short.
QString& CellRef(TResultFields& table, int row, int column)
{
    // The row must already exist; only its cells are added. A row of 2 cells asked for column 4
    // grows to 5. The reference points into the answer's own data and should not be kept across
    // changes to that row.
    QStringList& line = table.Data[row];
    while (line.size() <= column)
        line.append(QString());
    return line[column];
}

// What the fills show for an answer cell: a short number with decimals grouped with two of them, the server's date
// ("2024-06-15[ 10:30:00]") by the program's rule, any other text as it came. `number` says whether the cell counts
// as a number, which aligns its column; a day's digits and dashes do. `date` whether it was shown as a date.
QString ShownCell(const QString& cell, bool* number, bool* date)
{
    bool floating = false;
    const bool isNumber = IsShortNumber(cell, &floating);
    const QString shown = isNumber && floating ? FormatTwoDecimals(cell) : FormatDateText(cell);
    if (number)
        *number = isNumber;
    // A date is recognised by its effect: the cell is no decimal number, yet FormatDateText
    // changed its text.
    if (date)
        *date = !floating && shown != cell;
    return shown;
}

// `sortText`, when given, is what the cell sorts by (TFace::kSortTextRole).
void SetCell(QTableWidget* grid, int row, int column, const QString& text, const QString& sortText = QString())
{
    if (QTableWidgetItem* item = grid->item(row, column)) {
        item->setText(text);
        // The fill reuses cells: a date's sort text must not stay with a cell that shows another value now.
        if (!sortText.isEmpty() || item->data(TFace::kSortTextRole).isValid())
            item->setData(TFace::kSortTextRole, sortText.isEmpty() ? QVariant() : QVariant(sortText));
        return;
    }
    auto* item = new QTableWidgetItem(text);
    if (!sortText.isEmpty())
        item->setData(TFace::kSortTextRole, sortText);
    // The grid takes ownership of the new item.
    grid->setItem(row, column, item);
}

void WriteError(const QString& text)
{
    if (dmApi)
        dmApi->WriteError(text);
}

// Throws for an empty text, for trailing letters as in "12a" and for a value outside int such as
// 2147483648, where a plain toInt would quietly give 0. The message quotes at most 100 characters.
int StrictInteger(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'") + text.left(100) + QStringLiteral("' не является целым числом"));
    return value;
}

void ApplyValue(QWidget* control, TResultCMD* answer, bool fromAnswerValues);

// ApplyChildren and ApplyValue call each other, so group boxes and tab pages are followed to any
// depth. Other containers are not entered: controls inside a plain panel keep their values.
void ApplyChildren(QWidget* container, TResultCMD* answer, bool fromAnswerValues)
{
    const QObjectList children = container->children();
    for (QObject* child : children)
        if (auto* control = qobject_cast<QWidget*>(child))
            ApplyValue(control, answer, fromAnswerValues);
}

void ApplyValue(QWidget* control, TResultCMD* answer, bool fromAnswerValues)
{
    if (qobject_cast<QGroupBox*>(control)) {
        ApplyChildren(control, answer, fromAnswerValues);
        return;
    }
    if (auto* pages = qobject_cast<QTabWidget*>(control)) {
        for (int i = 0; i < pages->count(); ++i)
            if (QWidget* page = pages->widget(i))
                ApplyChildren(page, answer, fromAnswerValues);
        return;
    }
    const QString field = control->property(kHelpKeywordProperty).toString();
    // The control's property names the field. The value comes either from the answer's named
    // values or from the first row of its main table; without a table it is empty, which clears a
    // text control.
    const QString value = fromAnswerValues ? answer->GetAnswerValue(field)
                          : answer->Table  ? answer->Table->GetFieldValue(field, 0)
                                           : QString();
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // The match is on the item data, where ShowResInCombo puts the value column, not on the
        // visible text. The first match wins, and with none the index stays -1, which clears the
        // selection.
        int index = -1;
        for (int i = 0; i < combo->count() && index < 0; ++i)
            if (combo->itemData(i).toString() == value)
                index = i;
        combo->setCurrentIndex(index);
    } else if (qobject_cast<QAbstractSpinBox*>(control)) {
        // Brings the server's number to the form StrToFloating is given here: where the separator
        // is a comma, "1 234.50" becomes "1234,50". Text that does not parse sets 0, and the spin
        // box itself clamps the result to its range.
        QString number = value;
        number.replace(QLatin1Char('.'), DecimalSeparator());
        number.remove(QLatin1Char(' '));
        number.remove(QChar(0x00A0));
        double v = 0;
        try {
            v = StrToFloating(number);
        } catch (const std::exception&) {
            v = 0;
        }
        if (auto* real = qobject_cast<QDoubleSpinBox*>(control))
            real->setValue(v);
        else if (auto* whole = qobject_cast<QSpinBox*>(control))
            whole->setValue(qRound(v));
    } else if (auto* line = qobject_cast<QLineEdit*>(control)) {
        // A date field (of the shell, which this layer may not name) reads the server's date but shows the
        // program's form.
        line->setText(control->inherits("TDateField") ? FormatDateText(value) : value);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        plain->setPlainText(value);
    } else if (auto* rich = qobject_cast<QTextEdit*>(control)) {
        rich->setPlainText(value);
    } else if (auto* radio = qobject_cast<QRadioButton*>(control)) {
        // An exclusive radio button refuses to be cleared; the value decides either way.
        const bool exclusive = radio->autoExclusive();
        radio->setAutoExclusive(false);
        radio->setChecked(value == QLatin1String("1"));
        radio->setAutoExclusive(exclusive);
    }
}

} // namespace

// The length limit is 20 characters after trimming, grouping spaces included; longer digit strings
// remain text. Floating is set for a number with decimals only: "12.50" sets it, "12" does not. It
// is cleared first, so the early return leaves it defined.
bool IsShortNumber(const QString& Cell, bool* Floating)
{
    if (Floating)
        *Floating = false;
    const QString trimmed = TrimControls(Cell);
    if (trimmed.size() >= 21)
        return false;
    const QString plain = DeleteSpaceInNumber(trimmed);
    const bool integer = IsInteger(plain);
    const bool floating = IsFloating(plain);
    if (Floating)
        *Floating = floating && !integer;
    return integer || floating;
}

QString FormatTwoDecimals(const QString& Cell)
{
    const std::optional<Decimal> value = Decimal::parse(DeleteSpaceInNumber(TrimControls(Cell)));
    // Text that does not parse comes back exactly as given, untrimmed.
    if (!value)
        return Cell;
    return FormatAmount(*value, 2);
}

// An empty name means the main table. The result belongs to the answer, lives no longer than it,
// and may be null, which the callers check.
TResultFields* SelectTable(TResultCMD* Answer, const QString& TableName)
{
    if (!Answer)
        return nullptr;
    return TableName.isEmpty() ? Answer->Table.get() : Answer->GetNamedTable(TableName, false);
}

namespace {

// A column whose width no one stored widens to its caption and the texts of its first rows, never past the widest
// a fit goes: the list reads whole without a width set by hand. The stored default stays where it is wider.
void WidenToTexts(QTableWidget& grid, int column)
{
    constexpr int measuredRows = 50;
    // The item delegate's room beside a text: its margins on both sides and a pixel.
    const int margins = 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1) + 1;
    int needed = 0;
    // Row 0 is the caption, so the limit of 51 covers it and 50 rows of data. Measuring more would
    // slow down long lists.
    for (int r = 0; r < qMin(grid.rowCount(), measuredRows + 1); ++r)
        if (const QTableWidgetItem* item = grid.item(r, column)) {
            // An item with a font of its own, for instance a bold one, can be wider than the
            // grid's font suggests.
            const QFont font = item->data(Qt::FontRole).isValid() ? item->font() : grid.font();
            needed = qMax(needed, QFontMetrics(font).horizontalAdvance(item->text()) + margins);
        }
    needed = qMin(needed, TGrid::WidestFit);
    if (needed > grid.columnWidth(column))
        grid.setColumnWidth(column, needed);
}

} // namespace

// Row 0 of the grid is the caption row and column 0 holds answer row numbers, so fields start at
// column 1 and data at row 1. Cells are reused from the previous fill, which is why each one is
// rewritten or blanked. With no table, the old captions stay above one empty row.
void ShowResInGrid(QTableWidget* Grid, TResultCMD* Answer, const QString& FilterValue, const QString& FilterColumn,
                   const QString& TableName, int StartPercent, const QString& Columns, const QString& Key)
{
    if (!Grid)
        return;
    TResultFields* table = SelectTable(Answer, TableName);
    const QStringList listed = SplitColumns(Columns);
    const int rows = table ? RowsOf(*table) : 0;
    TProgress progress(StartPercent, rows);

    // Drops the previous data but keeps the caption row and one blank row, which is what an answer
    // without rows shows.
    Grid->setRowCount(2);
    for (int c = 0; c < Grid->columnCount(); ++c)
        SetCell(Grid, 1, c, QString());
    if (!table)
        return;

    const TLayout layout(Key);
    QList<int> shown;
    const int cols = ColsOf(*table);
    if (cols > 0) {
        for (int c = 0; c < cols; ++c)
            if (IsListed(listed, table->ColName.at(c)) && layout.Chk(table->ColName.at(c)))
                shown.append(c);
        Grid->setColumnCount(1 + int(shown.size()));
        for (int i = 0; i < shown.size(); ++i) {
            SetCell(Grid, 0, i + 1, table->ColRName.value(shown.at(i)));
            // The caption is display text; the field name behind it is what GridColumnOf searches
            // by.
            Grid->item(0, i + 1)->setData(Qt::UserRole, table->ColName.at(shown.at(i)));
            Grid->setColumnWidth(i + 1, layout.Wdth(table->ColName.at(shown.at(i))));
        }
    }
    // Runs after the cells are written, because it measures the texts in the grid. Columns with a
    // stored width are left as the user set them; with an empty Key none has one, so all are
    // measured.
    const auto widenUnstored = [&] {
        for (int i = 0; i < shown.size(); ++i)
            if (!layout.HasWdth(table->ColName.at(shown.at(i))))
                WidenToTexts(*Grid, i + 1);
    };
    if (rows == 0) {
        widenUnstored();
        return;
    }

    Grid->setRowCount(rows + 1);
    int skipped = 0;
    for (int q = 1; q <= rows; ++q) {
        const int r = q - 1;
        // An empty FilterColumn switches the filter off; an empty FilterValue with a column set
        // keeps the rows where that field is empty.
        if (!FilterColumn.isEmpty() && table->GetFieldValue(FilterColumn, r) != FilterValue) {
            ++skipped;
            progress.Step();
            continue;
        }
        // Closes the gaps left by filtered rows. If 5 answer rows match in rows 2 and 5, they land
        // in grid rows 1 and 2, numbered "2" and "5".
        const int gridRow = q - skipped;
        // The row number even without shown columns: it leads a grid row back to its answer row.
        SetCell(Grid, gridRow, 0, QString::number(q));
        int gridCol = 1;
        for (int c : shown) {
            QString& cell = CellRef(*table, r, c);
            // The word is cleared in the answer itself, so later readers of this table see an
            // empty cell too.
            if (cell == QLatin1String("None"))
                cell.clear();
            bool date = false;
            const QString shown = ShownCell(cell, nullptr, &date);
            // A date sorts by the server's year-first text; the displayed form would not sort in
            // time order if it began with the day.
            SetCell(Grid, gridRow, gridCol++, shown, date ? cell : QString());
        }
        progress.Step();
    }
    // The grid was sized for the whole answer, so the tail is cut here: 5 rows with 3 skipped
    // leave 3, the caption included. If the filter drops everything, only the caption row remains.
    Grid->setRowCount(rows - skipped + 1);
    widenUnstored();
}

// Works on the caption row that ShowResInGrid writes. Column 0 is skipped because it holds row
// numbers; the first matching field wins, and -1 means it is not shown.
int GridColumnOf(const QTableWidget* Grid, const QString& Field)
{
    if (!Grid || Grid->rowCount() == 0)
        return -1;
    for (int c = 1; c < Grid->columnCount(); ++c)
        if (const QTableWidgetItem* caption = Grid->item(0, c); caption && caption->data(Qt::UserRole) == Field)
            return c;
    return -1;
}

// Reads the number in column 0 instead of counting rows, so it holds after filtering or
// reordering. In a grid whose row 2 shows "5" the result is 4, the zero-based answer row. The
// caption row, a missing number or one outside the table gives -1.
int AnswerRowOf(const QTableWidget* Grid, int GridRow, const TResultFields* Table)
{
    if (!Grid || !Table || GridRow < 1 || GridRow >= Grid->rowCount())
        return -1;
    const QTableWidgetItem* number = Grid->item(GridRow, 0);
    bool ok = false;
    const int n = number ? number->text().trimmed().toInt(&ok) : 0;
    return ok && n >= 1 && n <= Table->RowCount ? n - 1 : -1;
}

void ShowResInDev(QTableWidget* Grid, TResultCMD* Answer, int StartPercent, bool LocalDecimals, const QString& Key)
{
    if (!Grid)
        return;
    TResultFields* table = Answer ? Answer->Table.get() : nullptr;
    const int rows = table ? RowsOf(*table) : 0;
    TProgress progress(StartPercent, rows);
    const TLayout layout(Key);

    // Emptying the grid first removes all old items, so nothing stale is reused and a missing
    // table leaves it blank.
    Grid->setRowCount(0);
    Grid->setColumnCount(0);
    if (!table)
        return;
    QList<int> shown;
    const int cols = ColsOf(*table);
    if (cols > 0) {
        // The empty first caption stands over the row number column. Captions go to the real
        // header here, so data starts at grid row 0, not 1 as in ShowResInGrid.
        QStringList captions{QString()};
        for (int c = 0; c < cols; ++c) {
            if (!layout.Chk(table->ColName.at(c)))
                continue;
            shown.append(c);
            captions.append(table->ColRName.value(c));
        }
        Grid->setColumnCount(int(captions.size()));
        Grid->setHorizontalHeaderLabels(captions);
        for (int i = 0; i < shown.size(); ++i)
            Grid->setColumnWidth(i + 1, layout.Wdth(table->ColName.at(shown.at(i))));
    }

    Grid->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        int gridCol = 1;
        for (int c : shown) {
            QString& cell = CellRef(*table, r, c);
            if (cell == QLatin1String("None"))
                cell.clear();
            SetCell(Grid, r, 0, QString::number(r + 1));
            // The answer keeps the server's form; the grid shows its figures and dates by the program's rule.
            SetCell(Grid, r, gridCol++, LocalDecimals ? ShownCell(cell, nullptr, nullptr) : cell);
        }
        progress.Step();
    }
}

void ShowResInListView(QTreeWidget* ListView, TResultCMD* Answer, const QString& Key, const QString& TableName,
                       bool RowNumbers, const QString& Columns)
{
    if (!ListView || !Answer)
        return;
    TResultFields* table = SelectTable(Answer, TableName);
    // Remembered by position before clear() destroys the items, and restored at the end if the new
    // list is long enough. No current item, or one below the top level, gives -1 and nothing is
    // restored.
    const int selected = ListView->indexOfTopLevelItem(ListView->currentItem());
    const QStringList listed = SplitColumns(Columns);

    QList<int> shown;
    QStringList captions;
    if (RowNumbers)
        captions.append(QStringLiteral("п/п"));
    const int cols = table ? ColsOf(*table) : 0;
    for (int c = 0; c < cols; ++c) {
        if (!IsListed(listed, table->ColName.at(c)))
            continue;
        shown.append(c);
        captions.append(table->ColRName.value(c));
    }
    const int rows = table ? RowsOf(*table) : 0;
    const int first = RowNumbers ? 1 : 0;   // the list column of the first table column
    // One flag per list column, the row number included, which stays left-aligned. One cell that
    // counts as a number is enough to turn a whole column right.
    std::vector<bool> right(captions.size(), false);
    if (rows > 0)
        for (int i = 0; i < shown.size(); ++i) {
            bool number = false;
            ShownCell(table->Cell(0, shown.at(i)), &number, nullptr);
            right[first + i] = number;
        }

    ListView->clear();
    ListView->setColumnCount(int(captions.size()));
    ListView->setHeaderLabels(captions);
    std::optional<TIniFile> ini;
    if (!Key.isEmpty() && dmApi)
        ini.emplace(TGridLayout(dmApi->PathSettings).FieldsFile());
    // Widths are stored by position, not by field name, so the row number column takes number 0
    // and shifts the others. SaveColumnWidth writes the same names.
    for (int n = 0; n < captions.size(); ++n)
        ListView->setColumnWidth(
            n, ini ? ini->ReadInteger(Key, QStringLiteral("Column.%1.Width").arg(n), 150) : 150);

    // Optional, so that an empty list does not flash the wait window.
    std::optional<TProgress> progress;
    if (rows > 0)
        progress.emplace(0, rows);
    QList<QTreeWidgetItem*> items;
    items.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QStringList texts;
        if (RowNumbers)
            texts.append(QString::number(r + 1));
        for (int i = 0; i < shown.size(); ++i) {
            bool number = false;
            texts.append(ShownCell(table->Cell(r, shown.at(i)), &number, nullptr));
            if (number)
                right[first + i] = true;
        }
        items.append(new QTreeWidgetItem(texts));
        // Up to 100 rows the row index itself serves as the percentage; beyond that it is scaled,
        // row 250 of 1000 giving 25. The product is taken in 64 bits because the index times 100
        // can overflow int.
        progress->Set(rows <= 100 ? r : int(qint64(r) * 100 / rows));
    }
    ListView->addTopLevelItems(items);
    // Alignment waits until all rows are read, since a number in the last row still decides for
    // the whole column.
    for (int n = 0; n < int(right.size()); ++n) {
        const Qt::Alignment align = (right[n] ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        ListView->headerItem()->setTextAlignment(n, align);
        for (QTreeWidgetItem* item : std::as_const(items))
            item->setTextAlignment(n, align);
    }
    if (progress)
        progress->Set(100);
    // Hides the wait window before the selection changes, so handlers of that signal do not run
    // under it.
    progress.reset();
    if (selected >= 0 && selected < ListView->topLevelItemCount())
        ListView->setCurrentItem(ListView->topLevelItem(selected));
}

// Codes runs parallel to the list: entry i belongs to line i, group headers included. A header
// appears whenever the group value differs from the previous listed row's, so rows of one group
// must be adjacent or its header repeats. Rows with an empty group at the start get none.
void ShowResInList(QListWidget* ListBox, TResultCMD* Answer, QList<int>& Codes, const QString& Separator,
                   const QString& FilterValue, const QString& GroupCaptionColumn, const QString& GroupColumn,
                   const QString& CodeColumn, const QString& Columns)
{
    Codes.clear();
    if (!ListBox)
        return;
    ListBox->clear();
    TResultFields* table = Answer ? Answer->Table.get() : nullptr;
    if (!table)
        return;
    try {
        QString group;
        const int rows = RowsOf(*table);
        const int cols = ColsOf(*table);
        for (int r = 0; r < rows; ++r) {
            const QString rowGroup = table->GetFieldValue(GroupColumn, r);
            if (!FilterValue.isEmpty() && rowGroup != FilterValue)
                continue;
            if (!GroupColumn.isEmpty() && rowGroup != group) {
                group = rowGroup;
                auto* header = new QListWidgetItem(table->GetFieldValue(GroupCaptionColumn, r), ListBox);
                QFont font = header->font();
                font.setBold(true);
                header->setFont(font);
                // Enabled but not selectable, so a header cannot be picked as an entry.
                header->setFlags(Qt::ItemIsEnabled);
                Codes.append(StrictInteger(table->GetFieldValue(CodeColumn, r)));
            }
            QStringList texts;
            for (int c = 0; c < cols; ++c)
                if (Columns.contains(table->ColName.at(c)))
                    texts.append(table->Cell(r, c));
            ListBox->addItem(texts.join(Separator));
            // The line is added before its code is read. If the code is no integer, the line
            // stays, the fill stops there, and the padding below gives it code 0.
            Codes.append(StrictInteger(table->GetFieldValue(CodeColumn, r)));
        }
    } catch (const std::exception&) {
        ShowInfo(LangMessage(QStringLiteral("message695")));
    }
    // One code per line, whatever stopped the fill.
    while (Codes.size() < ListBox->count())
        Codes.append(0);
    Codes.resize(ListBox->count());
}

void ShowResInCombo(QComboBox* Combo, TResultCMD* Answer, int TextColumn, int ValueColumn, bool AddAll,
                    const QString& AllText)
{
    if (!Combo)
        return;
    Combo->clear();
    // The marker text is swapped for the program's own message; any other text is used as given.
    // The entry carries "-1" as its value.
    if (AddAll)
        Combo->addItem(AllText == QStringLiteral("==ВСЕ==") ? LangMessage(QStringLiteral("message230")) : AllText,
                       QStringLiteral("-1"));
    if (TResultFields* table = Answer ? Answer->Table.get() : nullptr) {
        const int rows = RowsOf(*table);
        for (int r = 0; r < rows; ++r)
            Combo->addItem(table->Cell(r, TextColumn), table->Cell(r, ValueColumn));
    }
    if (Combo->count() > 0)
        Combo->setCurrentIndex(0);
}

// Sends the command and fills the combo from the reply before returning. The answer is handed back
// so the caller can use its other columns; the combo has its own copies of the two it shows. With
// an empty FieldName the command goes out without fields.
TResultCMDPtr FillCombo(QComboBox* Combo, const QString& Command, int TextColumn, int ValueColumn,
                        const QString& FieldName, const QString& FieldValue)
{
    if (!dmApi || !dmApi->GetCMD_())
        throw std::runtime_error("Программа не готова к связи с сервером");
    uCMD_::TFormFields fields;
    if (!FieldName.isEmpty())
        fields.AddFormField(FieldName, FieldValue);
    TResultCMDPtr answer = dmApi->GetCMD_()->SendCMD(fields, Command);
    ShowResInCombo(Combo, answer.get(), TextColumn, ValueColumn, false, QString());
    return answer;
}

void SetComponentsValuesByField(TResultCMD* Answer, QWidget* Container, bool FromAnswerValues)
{
    if (!Answer || !Container)
        return;
    // Starts with the children, so the container itself is not written and may be of any widget
    // type.
    ApplyChildren(Container, Answer, FromAnswerValues);
}

// Column 0 of the reply is the parent's ID, column 1 the row's own, column 3 its child count and
// column 4 the text after the ID. The request is sent even without a tree, and the answer is still
// returned.
TResultCMDPtr FillSubdealerTree(QTreeWidget* TreeView)
{
    if (!dmApi || !dmApi->GetCMD_())
        throw std::runtime_error("Программа не готова к связи с сервером");
    TResultCMDPtr answer = dmApi->GetCMD_()->SendCMD(uCMD_::TFormFields(), QStringLiteral("sub_get_tree"));
    if (!TreeView)
        return answer;
    TreeView->clear();
    const QString rootId = dmApi->UserKey ? dmApi->UserKey->GetID() : QString();
    auto* root = new QTreeWidgetItem(TreeView, QStringList{rootId});
    TreeView->setCurrentItem(root);

    const TResultFields* table = answer->Table.get();
    if (!table)
        return answer;
    // Groups rows by parent once, so each expansion is a lookup instead of another pass over the
    // table.
    QHash<QString, QList<int>> childRows;
    const int rows = RowsOf(*table);
    for (int r = 0; r < rows; ++r)
        childRows[table->Cell(r, 0)].append(r);

    // Depth first in table order, as a recursion would go; an explicit stack keeps deep trees
    // off the call stack, and each ID is expanded once.
    struct Frame
    {
        QTreeWidgetItem* node;
        QList<int> rows;
        int next;
    };
    // Guards against cycles: with A under B and B under A, root A shows B, B shows A, and that
    // second A is not opened again.
    QSet<QString> expanded{rootId};
    std::vector<Frame> stack;
    stack.push_back({root, childRows.value(rootId), 0});
    while (!stack.empty()) {
        if (stack.back().next >= stack.back().rows.size()) {
            stack.pop_back();
            continue;
        }
        // The position moves on before a child is pushed, so the parent resumes at its next row;
        // pushing may also move the frames in memory, so no reference to one is held.
        const int r = stack.back().rows.at(stack.back().next++);
        QTreeWidgetItem* parent = stack.back().node;
        const QString id = table->Cell(r, 1);
        const QString count = table->Cell(r, 3);
        // A count that is no integer throws out of the function, leaving the nodes added so far in
        // the tree.
        const int n = StrictInteger(count);
        QString text = id + QLatin1Char(' ') + table->Cell(r, 4);
        if (n > 0)
            text += QStringLiteral(" (") + count + QLatin1Char(')');
        auto* child = new QTreeWidgetItem(parent, QStringList{text});
        // A row with a count of 0 stays a leaf even if other rows name it as their parent, and a
        // row that is its own parent is not followed.
        if (n > 0 && table->Cell(r, 0) != id && !expanded.contains(id)) {
            expanded.insert(id);
            stack.push_back({child, childRows.value(id), 0});
        }
    }
    return answer;
}

// `written` serves both as the count of columns done and, plus one, as the grid column of the next
// field, so it advances only for fields the fill would show. With an empty Key nothing is stored
// but the counting goes on.
void SaveStringWidth(QTableWidget* Grid, TResultCMD* Answer, const QString& TableName, const QString& Columns,
                     const QString& Key)
{
    TResultFields* table = SelectTable(Answer, TableName);
    if (!Grid || !table)
        return;
    const QStringList listed = SplitColumns(Columns);
    TLayout layout(Key);
    int written = 0;
    const int cols = ColsOf(*table);
    for (int c = 0; c < cols && written + 1 < Grid->columnCount(); ++c) {
        const QString field = table->ColName.at(c);
        if (!IsListed(listed, field) || !layout.Chk(field))
            continue;
        if (!Key.isEmpty() && !layout.WriteWdth(field, Grid->columnWidth(written + 1)))
            break;
        ++written;
    }
    // Leaves the number column and the columns counted above; after a failed write the remaining
    // ones are dropped from the grid.
    Grid->setColumnCount(written + 1);
}

// Needs neither answer nor column list, because the widths go by position. It stops at the first
// failed write and logs the reason.
void SaveColumnWidth(QTreeWidget* ListView, TResultCMD*, const QString&, const QString&, const QString& Key)
{
    if (!ListView || Key.isEmpty() || !dmApi)
        return;
    TIniFile ini(TGridLayout(dmApi->PathSettings).FieldsFile());
    for (int n = 0; n < ListView->columnCount(); ++n) {
        QString reason;
        if (!ini.WriteInteger(Key, QStringLiteral("Column.%1.Width").arg(n), ListView->columnWidth(n), reason)) {
            WriteError(reason);
            return;
        }
    }
}

void SaveDevWidth(QTableWidget* Grid, TResultCMD* Answer, const QString& Key)
{
    TResultFields* table = Answer ? Answer->Table.get() : nullptr;
    if (!Grid || !table || Key.isEmpty())
        return;
    TLayout layout(Key);
    int column = 1;
    const int cols = ColsOf(*table);
    // The grid column advances only past shown fields. With A, B and C where B is hidden, A takes
    // its width from column 1 and C from column 2.
    for (int c = 0; c < cols && column < Grid->columnCount(); ++c) {
        const QString field = table->ColName.at(c);
        if (!layout.Chk(field))
            continue;
        if (!layout.WriteWdth(field, Grid->columnWidth(column)))
            return;
        ++column;
    }
}

} // namespace GridFill

/*
 * Draws the cells of data grids and string grids, applies and saves their column layouts, and
 * helps with filter controls, row sorting and search, report keywords and operation windows.
 * LoadStringWidth prepares a data grid: it installs the cell delegate, applies the stored layout,
 * marks columns of number texts and connects title clicks. When painting, the delegate tries
 * DoDrawDecimalCells first and falls back to DrawDataCell. Number texts are changed for display
 * through the model's format, while the cells keep what the server sent. Layout calls build a
 * fresh TGridLayout over LayoutFolder.
 */
#include "core/service/Face.h"

#include "core/local/ConfigKRV.h"
#include "core/local/UserFolders.h"
#include "core/service/MessageBoxes.h"
#include "core/service/WaitWindow.h"
#include "core/service/dmApi.h"
#include "platform/IniFile.h"
#include "platform/MemTable.h"
#include "platform/MemTableModel.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridLayout.h"
#include "platform/ui/MessageService.h"
#include "platform/workbook/BiffWorkbook.h"
#include "platform/workbook/Workbook.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCollator>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace {

TGridLayout Layout() { return TGridLayout(TFace::LayoutFolder()); }

const TMemTableModel* MemModel(const QModelIndex& index)
{
    // Gives null for an index of another model, a proxy included, so such cells fall back to plain
    // Qt behaviour.
    return qobject_cast<const TMemTableModel*>(index.model());
}

// The field of a model column, -1 for the check column or a model that is not a table's.
int FieldOf(const QModelIndex& index, const TMemTableModel*& model)
{
    // `model` may be null when the result is -1, so callers test the field before they touch the
    // model.
    model = MemModel(index);
    if (!model || !model->Table() || !model->Table()->Active())
        return -1;
    const int field = TMemTableModel::FieldOfColumn(index.column());
    return field < model->Table()->FieldCount() ? field : -1;
}

QColor CellBackground(const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // Selection wins over the colour the model gives the cell, and that wins over the palette.
    // CellForeground follows the same order, so background and text change together.
    if (option.state & QStyle::State_Selected)
        return TFace::SelectedCellColor();
    const QVariant own = index.data(Qt::BackgroundRole);
    if (own.canConvert<QColor>() && own.value<QColor>().isValid())
        return own.value<QColor>();
    return option.palette.color(QPalette::Base);
}

QColor CellForeground(const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (option.state & QStyle::State_Selected)
        return Qt::black;
    const QVariant own = index.data(Qt::ForegroundRole);
    if (own.canConvert<QColor>() && own.value<QColor>().isValid())
        return own.value<QColor>();
    return option.palette.color(QPalette::Text);
}

// Draws `text` with its top left corner at `origin`.
void DrawTextAt(QPainter& painter, const QRect& clip, const QPoint& origin, const QString& text)
{
    painter.save();
    painter.setClipRect(clip);
    const QFontMetrics fm = painter.fontMetrics();
    // drawText takes the baseline, not the top, so the ascent is added: with a top at 10 and an
    // ascent of 12 the text is drawn at 22. The clip keeps long texts out of neighbouring cells,
    // and restore brings back the painter's earlier one.
    painter.drawText(QPoint(origin.x(), origin.y() + fm.ascent()), text);
    painter.restore();
}

// The house drawing of answer grids; check boxes (marks and Boolean fields) stay Qt's.
class TDataCellDelegate : public QStyledItemDelegate
{
public:
    TDataCellDelegate(const IDataSetPtr& table, QObject* parent) : QStyledItemDelegate(parent), FTable(table) {}

    // Lets a view that already has this delegate show another answer without a new delegate.
    void SetTable(const IDataSetPtr& table) { FTable = table; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const TMemTableModel* model = nullptr;
        const int field = FieldOf(index, model);
        // The field is tested first, as the model may be null when it is negative.
        if (field < 0 || model->Table()->Field(field).DataType == TFieldType::Boolean) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // Has painted the whole cell when it returns true. On false it has painted nothing, so the
        // general drawing follows.
        if (TFace::DoDrawDecimalCells(index, FTable, option.rect, *painter, option))
            return;
        TFace::DrawDataCell(*painter, option, index);
    }

private:
    IDataSetPtr FTable;
};

// Hands every cell of a string grid to DrawCell, which takes the column before the row. The
// option's selection state is not passed on, so selected cells get no colour of their own. The
// grid is also the parent, so the pointer stays valid for the delegate's life.
class TStringGridDelegate : public QStyledItemDelegate
{
public:
    explicit TStringGridDelegate(QTableWidget* grid) : QStyledItemDelegate(grid), FGrid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        TFace::DrawCell(*FGrid, index.column(), index.row(), option.rect, *painter);
    }

private:
    QTableWidget* FGrid;
};

// The answer's type texts of numbers that a copy may keep as text.
bool NumberType(const QString& procType)
{
    const QString type = procType.trimmed();
    return type.compare(QLatin1String("decimal"), Qt::CaseInsensitive) == 0 ||
           type.compare(QLatin1String("float"), Qt::CaseInsensitive) == 0;
}

// The model's display format of text fields whose texts are numbers: they show as its decimal fields do.
const QString kNumberTextFormat = QStringLiteral("#,##0.00######");

bool IsNumberText(const TMemTableModel& model, int field)
{
    // The format doubles as the mark of a number-text column: ShowNumberTexts sets it and this
    // comparison recognises it. The same format on another text field would make that field count
    // as one too.
    return model.DisplayFormat(field) == kNumberTextFormat;
}

// A number as the server writes it in a text: digits, ".", digits, optionally after a minus. Codes, IDs, account
// and card numbers are digit runs without a point.
bool WireDecimal(const QString& text)
{
    const qsizetype n = text.size();
    // In "-12.50" the digits start at 1, the point is at 3 and the scan ends at 6, so it passes.
    // ".5" fails for having no digit before the point, "120" for having no point.
    qsizetype i = n > 0 && text[0] == u'-' ? 1 : 0;
    const qsizetype start = i;
    // isDigit is also true for digits of other scripts, hence the ASCII bound.
    while (i < n && text[i].isDigit() && text[i].unicode() < 128)
        ++i;
    if (i == start || i == n || text[i] != u'.')
        return false;
    const qsizetype point = i++;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128)
        ++i;
    // Something must follow the point: "5." ends at point + 1 and is refused.
    return i == n && i > point + 1;
}

// A text column every filled cell of which is such a number (an answer that types its percents or sums "str").
bool AllWireDecimals(const TMemTable& table, int field)
{
    // Stays false when the column has no filled cell, so an empty column is not taken for numbers.
    bool any = false;
    for (int row = 0; row < table.RecordCount(); ++row) {
        const QVariant& cell = table.Cell(row, field);
        if (!cell.isValid())
            continue;
        // A value that is not a string settles the matter: the column is not one of number texts.
        if (cell.metaType() != QMetaType::fromType<QString>())
            return false;
        const QString text = cell.toString();
        if (text.isEmpty() || text == QLatin1String("None"))
            continue;
        if (!WireDecimal(text))
            return false;
        any = true;
    }
    return any;
}

// A product's version ("2.4", "1.12") is written as a decimal but is a name of a release, never an amount.
bool VersionColumn(const QString& name)
{
    return name.contains(QLatin1String("version"), Qt::CaseInsensitive);
}

// Whatever painter a grid keeps, the model shows the number texts of the answer ("decimal" columns the copy
// kept as text, "float" columns, text columns that hold nothing but the server's decimals) by the house decimal
// form and the table sorts them by value, so that no list shows or orders an amount as it was sent. The table keeps
// the server's texts for row actions, requests and exports.
void ShowNumberTexts(TGrid& grid, const IDataSetPtr& table)
{
    TMemTable* memTable = grid.Table();
    TMemTableModel* model = grid.Model();
    if (!memTable || !model || !table)
        return;
    const IColumnHeadCollectionPtr header = table->GetHeader();
    for (int field = 0; field < memTable->FieldCount(); ++field) {
        const int column = header->IndexOf(memTable->Field(field).Name);
        // Only Variant fields can hold number texts; a field with a numeric type of its own is
        // left to the model.
        const bool variant = column >= 0 && memTable->Field(field).DataType == TFieldType::Variant;
        // The server's type name is tested first, so a column it calls "decimal" counts as a
        // number even if its name contains "version". Only untyped guesses from the cell texts are
        // barred by the name.
        const bool number = variant && (NumberType(header->GetItemByIndex(column)->GetProcType()) ||
                                        (!VersionColumn(memTable->Field(field).Name) && AllWireDecimals(*memTable, field)));
        // Both directions matter when a grid is loaded again: a column that no longer holds
        // numbers must lose the format. Only this function's own format is cleared, so one set
        // elsewhere on the field stays.
        if (number)
            model->SetDisplayFormat(memTable->Field(field).Name, kNumberTextFormat);
        else if (IsNumberText(*model, field))
            model->SetDisplayFormat(memTable->Field(field).Name, QString());
        memTable->SetNumberTexts(field, number);
    }
}

TFace::TFinOperationOpener& ViewFinParamsOpener()
{
    // Empty until SetFinOperationOpeners assigns it; ShowParamsFinOperation tests for that before
    // the call.
    static TFace::TFinOperationOpener opener;
    return opener;
}

TFace::TFinOperationOpener& ViewManyFinParamsOpener()
{
    static TFace::TFinOperationOpener opener;
    return opener;
}

} // namespace

namespace TFace {

QString LayoutFolder()
{
    // Checked at each call, so layouts move to PathSettings as soon as the service object has one.
    return dmApi && !dmApi->PathSettings.isEmpty() ? dmApi->PathSettings : PathData();
}

// ---- Layout ---------------------------------------------------------------------------------------

void LoadStringWidth(TGrid& grid, const QString& key, const IDataSetPtr& table)
{
    // The house painter replaces only the view's default one: a painter the screen set is its own choice.
    QTableView* view = grid.View();
    QAbstractItemDelegate* current = view->itemDelegate();
    // Three cases: the house delegate is kept and given the new table, so repeated loads do not
    // pile up delegates; Qt's plain one is replaced; anything else stays. The typeid comparison is
    // exact because a cast to QStyledItemDelegate would also match a screen's own subclass.
    if (auto* own = dynamic_cast<TDataCellDelegate*>(current))
        own->SetTable(table);
    else if (!current || typeid(*current) == typeid(QStyledItemDelegate))
        view->setItemDelegate(new TDataCellDelegate(table, view));

    QList<TColumnVisibility> columns;
    const bool withTable = table && grid.Table();
    if (withTable) {
        const IColumnHeadCollectionPtr header = table->GetHeader();
        for (int i = 0; i < header->GetCount(); ++i) {
            const IColumnHeadItemPtr column = header->GetItemByIndex(i);
            columns.append({column->GetName(), column->GetVisible()});
        }
    }
    // A null pointer says there is no answer to take columns from, which is different from an
    // empty list.
    Layout().LoadStringWidth(grid, key, withTable ? &columns : nullptr);
    ShowNumberTexts(grid, table);
    grid.SetTitleClickHandler([](TGrid& g, int field) { DBGridTitleClick(g, field); });
}

void SetColumnsNames(TGrid& grid, const QString& key, const IDataSetPtr& table)
{
    const TGridLayout layout = Layout();
    // Runs before the header captions, so for fields found in the answer's header that caption is
    // the one that stays. Fields missing there keep what the layout gave.
    layout.SetColumnsNames(grid, QString());
    TMemTable* memTable = grid.Table();
    if (memTable && table) {
        const IColumnHeadCollectionPtr header = table->GetHeader();
        for (int field = 0; field < grid.FieldCount(); ++field) {
            const int column = header->IndexOf(grid.FieldName(field));
            if (column < 0)
                continue;
            const IColumnHeadItemPtr head = header->GetItemByIndex(column);
            grid.SetColumnCaption(field, head->GetCaption());
            // Alignment goes by the server's type name alone; columns recognised by their cell
            // texts are placed on the right by DrawDataCell when it paints.
            if (memTable->Field(field).DataType == TFieldType::Variant &&
                NumberType(head->GetProcType()))
                grid.SetColumnAlignment(field, Qt::AlignRight | Qt::AlignVCenter);
        }
        ShowNumberTexts(grid, table);
    }
    // Without a key there is no stored order to look up.
    if (!key.isEmpty())
        layout.SetLocalSort(key, grid);
}

void SetLocalSort(const QString& key, TGrid& grid) { Layout().SetLocalSort(key, grid); }

bool SaveSortField(const QString& field, const QString& order, const QString& key, QString& reason)
{
    return Layout().SaveSortField(field, order, key, reason);
}

void DBGridTitleClick(TGrid& grid, int field)
{
    // A click must never end in an error box: a failed write only means the order is not
    // remembered for the next time.
    try {
        Layout().DBGridTitleClick(grid, field);
    } catch (...) {
    }
}

bool SaveStringWidth(const TGrid& grid, const QString& key, QString& reason)
{
    return Layout().SaveStringWidth(grid, key, reason);
}

bool SaveDevWidth(const TGrid& grid, const QString& key, QString& reason)
{
    const TGridLayout layout = Layout();
    const QString section = layout.LayoutSection(key);
    TIniFile ini(layout.FieldsFile());
    for (int field = 0; field < grid.FieldCount(); ++field) {
        const QString name = grid.FieldName(field);
        // A column switched off keeps the width stored for it. For a field "Sum" the entries are
        // "SumChk" and "SumWdth", and a missing "SumChk" counts as on.
        if (!ini.ReadBool(section, name + QStringLiteral("Chk"), true))
            continue;
        // Stops at the first failure; widths written before it stay written.
        if (!ini.WriteInteger(section, name + QStringLiteral("Wdth"), grid.ColumnWidth(field), reason))
            return false;
    }
    return true;
}

QString GetListFields(const QString& key) { return Layout().GetListFields(key); }

bool SaveDefaultListFields(const QString& key, const QString& fields, QString& reason)
{
    return Layout().SaveDefaultListFields(key, fields, reason);
}

void TreeViewInDbGridEh(const QString& keyField, const QString& parentField, TMemTable& memTable,
                        const IDataSetPtr& table)
{
    // The properties are set before the checks below, so the memory table carries them even when
    // there is no answer or it lacks one of the fields.
    memTable.setProperty("TreeKeyField", keyField);
    memTable.setProperty("TreeParentField", parentField);
    memTable.setProperty("TreeExpanded", true);
    if (!table || !table->FindField(keyField) || !table->FindField(parentField))
        return;
    const IColumnHeadCollectionPtr header = table->GetHeader();
    const int keyColumn = header->IndexOf(keyField);
    const int parentColumn = header->IndexOf(parentField);
    for (int row = 0; row < table->GetRowCount(); ++row) {
        // A row that names itself as its parent is a root. Left as it is, it would hang under
        // itself, so its parent is emptied: key "A1" with parent "a1" becomes "A1" with none. This
        // changes the answer table itself, not memTable.
        const QString parent = table->GetItem(row, parentColumn).toString();
        if (parent.compare(table->GetItem(row, keyColumn).toString(), Qt::CaseInsensitive) == 0)
            table->SetItem(row, parentColumn, QString());
    }
}

// ---- Cell drawing ---------------------------------------------------------------------------------

QColor SelectedCellColor() { return QColor(141, 163, 220); }

QColor CurrentRowColor() { return QColor(255, 255, 230); }

QString DataCellText(const QModelIndex& index)
{
    const TMemTableModel* model = nullptr;
    const int field = FieldOf(index, model);
    if (field < 0)
        return index.data(Qt::DisplayRole).toString();
    const TMemTable& table = *model->Table();
    // A null in a Decimal field is shown as a default Decimal, not as a blank cell. Nulls of other
    // types go through DisplayText.
    if (table.Field(field).DataType == TFieldType::Decimal && table.IsNull(index.row(), field))
        return Decimal().toString(2, 8, model->DecimalSeparator(), TMemTableModel::GroupSeparator());
    // A text field keeps the server's "None" as it came; on screen it is no value, as in the string grids.
    const QString text = model->DisplayText(index.row(), field);
    return text == QLatin1String("None") ? QString() : text;
}

QPoint DataCellTextOrigin(const QRect& rect, int textWidth, bool number)
{
    if (!number)
        return QPoint(rect.left() + 2, rect.top() + 3);
    // A number wider than its cell starts at the left, so its leading digits stay visible and the
    // clip cuts the end.
    if (textWidth > rect.width())
        return QPoint(rect.left() + 2, rect.top() + 2);
    // Leaves 3 pixels on the right: in a cell 100 wide at left 0, a text of 40 starts at 57 and
    // ends at 97.
    return QPoint(rect.left() + rect.width() - 3 - textWidth, rect.top() + 3);
}

void DrawDataCell(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const QString text = DataCellText(index);
    painter.fillRect(option.rect, CellBackground(option, index));
    const TMemTableModel* model = nullptr;
    const int field = FieldOf(index, model);
    // Number texts sit on the right like true Decimal fields, so both kinds of column line up the
    // same way.
    const bool number =
        field >= 0 && (model->Table()->Field(field).DataType == TFieldType::Decimal || IsNumberText(*model, field));
    painter.save();
    // Set before the text is measured: the width must come from the font that draws it, or
    // right-aligned numbers would be off.
    painter.setFont(option.font);
    painter.setPen(CellForeground(option, index));
    const int width = painter.fontMetrics().horizontalAdvance(text);
    DrawTextAt(painter, option.rect, DataCellTextOrigin(option.rect, width, number), text);
    painter.restore();
}

QString DecimalCellText(const QModelIndex& index, const IDataSetPtr& table)
{
    const TMemTableModel* model = nullptr;
    const int field = FieldOf(index, model);
    if (field < 0 || !table)
        return QString();
    const TMemTable& memTable = *model->Table();
    // An empty result, here and below, means the cell is not a decimal kept as text, and
    // DoDrawDecimalCells then leaves it to the general drawing.
    if (memTable.Field(field).DataType != TFieldType::Variant)
        return QString();
    const IColumnHeadCollectionPtr header = table->GetHeader();
    const int column = header->IndexOf(memTable.Field(field).Name);
    if (column < 0 ||
        header->GetItemByIndex(column)->GetProcType().compare(QLatin1String("decimal"), Qt::CaseInsensitive) != 0)
        return QString();
    const QString text = memTable.Cell(index.row(), field).toString().trimmed();
    if (text.isEmpty())
        return QString();
    // A "decimal" column may still hold a text that is no number, such as "None"; that cell also
    // goes to the general drawing.
    const std::optional<Decimal> value = Decimal::parse(text);
    if (!value)
        return QString();
    return value->toString(2, 2, model->DecimalSeparator(), TMemTableModel::GroupSeparator());
}

bool DoDrawDecimalCells(const QModelIndex& index, const IDataSetPtr& table, const QRect& rect, QPainter& painter,
                        const QStyleOptionViewItem& option)
{
    const QString text = DecimalCellText(index, table);
    if (text.isEmpty())
        return false;
    painter.fillRect(rect, CellBackground(option, index));
    painter.save();
    painter.setFont(option.font);
    painter.setPen(CellForeground(option, index));
    const int width = painter.fontMetrics().horizontalAdvance(text);
    // QRect::right() is left + width - 1, so 1 is added back before the 2-pixel margin. In a cell
    // 100 wide at left 0, a text of 40 starts at 99 + 1 - 2 - 40 = 58.
    DrawTextAt(painter, rect, QPoint(rect.right() + 1 - 2 - width, rect.top() + 2), text);
    painter.restore();
    return true;
}

void DrawCell(QTableWidget& grid, int col, int row, const QRect& rect, QPainter& painter)
{
    QColor background = grid.palette().color(QPalette::Base);
    if (row == grid.currentRow())
        background = CurrentRowColor();
    // Tested last so that it overrides the current row's colour: row 0 and column 0 hold the
    // headings and keep the button colour even when the current cell is in that row.
    if (row == 0 || col == 0)
        background = grid.palette().color(QPalette::Button);
    painter.fillRect(rect, background);
    const QTableWidgetItem* item = grid.item(row, col);
    // A cell without an item still has its background painted above.
    if (!item)
        return;
    DrawCellContent(grid, *item, rect, painter);
}

void DrawCellContent(const QTableWidget& grid, const QTableWidgetItem& item, const QRect& rect, QPainter& painter)
{
    const QVariant check = item.data(Qt::CheckStateRole);
    // An item with a check state is drawn as a box alone, without its text. The 13-pixel box is
    // centred in height, 6 pixels down in a row of 25. A partly checked state is drawn as
    // unchecked.
    if (check.isValid()) {
        QStyleOptionButton box;
        box.rect = QRect(rect.left() + 2, rect.top() + (rect.height() - 13) / 2, 13, 13);
        box.state = QStyle::State_Enabled | QStyle::State_ReadOnly
                    | (check.toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        QStyle* style = grid.style() ? grid.style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, &grid);
        return;
    }
    painter.save();
    painter.setFont(grid.font());
    painter.setPen(Qt::black);
    DrawTextAt(painter, rect, QPoint(rect.left() + 2, rect.top() + 2), item.text());
    painter.restore();
}

void InstallDrawCell(QTableWidget& grid)
{
    // The view does not take ownership of its delegate; the grid being its parent is what frees
    // it.
    grid.setItemDelegate(new TStringGridDelegate(&grid));
    // The house drawing writes one line, clipped at the cell: a fit measures that line, not a wrapped text.
    grid.setWordWrap(false);
    // The current row is tinted as a whole, while Qt by itself repaints only the cells whose state
    // changed. Without the full update the old row would keep its tint in the other columns.
    QObject::connect(&grid, &QTableWidget::currentCellChanged, &grid,
                     [&grid](int, int, int, int) { grid.viewport()->update(); });
}

// ---- Filter controls ------------------------------------------------------------------------------

void FillPeriod(QComboBox& combo)
{
    combo.setEditable(false);
    combo.clear();
    // Each entry keeps its untranslated word as data, and ChosenPeriod reads that, so the choice
    // works in any interface language. "---" matches none of its words and means no period.
    combo.addItem(QStringLiteral("---"), QStringLiteral("---"));
    for (const char* name : {"today", "yesterday", "this_month", "last_month"})
        combo.addItem(LangMessage(QLatin1String(name)), QLatin1String(name));
    combo.setCurrentIndex(0);
}

bool ChosenPeriod(const QComboBox& combo, const QDate& today, QDate& from, QDate& to)
{
    const QString value = combo.currentData().toString();
    if (value == QLatin1String("today")) {
        from = to = today;
    } else if (value == QLatin1String("yesterday")) {
        from = to = today.addDays(-1);
    } else if (value == QLatin1String("this_month")) {
        // Runs up to today, not to the end of the month.
        from = QDate(today.year(), today.month(), 1);
        to = today;
    } else if (value == QLatin1String("last_month")) {
        // Stepping back from the first day avoids months of different length and crosses the year
        // in January. On any day of March in a leap year, `from` is 1 February and `to` is 28 days
        // later, the 29th.
        from = QDate(today.year(), today.month(), 1).addMonths(-1);
        to = from.addDays(from.daysInMonth() - 1);
    } else {
        // Without a choice both dates are left as the caller had them.
        return false;
    }
    return true;
}

void ResetPeriodChoice(QComboBox& combo)
{
    if (combo.count() > 0)
        combo.setCurrentIndex(0);
}

int GetChkCount(const QListWidget& checkCombo)
{
    int count = 0;
    // Partly checked items do not count, here or in GetValChkComboBox, so the number agrees with
    // the length of its list.
    for (int i = 0; i < checkCombo.count(); ++i)
        if (checkCombo.item(i)->checkState() == Qt::Checked)
            ++count;
    return count;
}

QString GetValChkComboBox(const QListWidget& checkCombo)
{
    QStringList tags;
    for (int i = 0; i < checkCombo.count(); ++i)
        if (const QListWidgetItem* item = checkCombo.item(i); item->checkState() == Qt::Checked)
            tags.append(QString::number(item->data(Qt::UserRole).toInt()));
    // Gives a form such as "3,7,12", or an empty string when nothing is checked. An item without a
    // number in its data contributes 0.
    return tags.join(QLatin1Char(','));
}

void CopyCombo(const QComboBox& source, QComboBox& target)
{
    // Emptied before the copy, so source and target must be different boxes. Texts and their data
    // are copied, not icons.
    target.clear();
    for (int i = 0; i < source.count(); ++i)
        target.addItem(source.itemText(i), source.itemData(i));
    // Needed even for index -1, since adding the first item to an empty box selects it.
    target.setCurrentIndex(source.currentIndex());
}

void EnableGroupBox(QWidget& box, bool enabled)
{
    // Direct children are enough, as Qt disables what lies inside a disabled widget. The box
    // itself stays enabled.
    for (QWidget* child : box.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->setEnabled(enabled);
}

void SetDataCard(QTreeWidget& listView, const QList<RCardData>* cards, QLineEdit& countEdit)
{
    listView.clear();
    if (listView.columnCount() < 2)
        listView.setColumnCount(2);
    // Null and empty are treated alike and still add one row, so the list has a first item to make
    // current at the end.
    if (!cards || cards->isEmpty()) {
        listView.addTopLevelItem(new QTreeWidgetItem(QStringList{QString(), QStringLiteral("Нет данных")}));
        countEdit.setText(QStringLiteral("0"));
    } else {
        for (int i = 0; i < cards->size(); ++i)
            listView.addTopLevelItem(
                new QTreeWidgetItem(QStringList{QString::number(i + 1), cards->at(i).Number.left(16)}));
        countEdit.setText(QString::number(cards->size()));
    }
    listView.setCurrentItem(listView.topLevelItem(0));
}

// ---- String grids ---------------------------------------------------------------------------------

void SortStringGrid(QTableWidget& grid, int col)
{
    const int rows = grid.rowCount();
    const int cols = grid.columnCount();
    // Row 0 is the heading and stays in place, so with two rows or fewer there is nothing to
    // order.
    if (col < 0 || col >= cols || rows <= 2)
        return;
    auto text = [&grid](int row, int column) {
        const QTableWidgetItem* item = grid.item(row, column);
        return item ? item->text() : QString();
    };
    auto key = [&grid, &text](int row, int column) {
        const QTableWidgetItem* item = grid.item(row, column);
        // A cell may carry a separate sort text for values whose shown form orders badly: compared
        // as text, "10" comes before "9".
        const QVariant sorted = item ? item->data(kSortTextRole) : QVariant();
        return sorted.isValid() ? sorted.toString() : text(row, column);
    };
    struct TLine
    {
        QString Key;
        QList<QTableWidgetItem*> Items;
    };
    std::vector<TLine> lines;
    lines.reserve(size_t(rows - 1));
    for (int row = 1; row < rows; ++row) {
        QString joined;
        for (int column = 0; column < cols; ++column)
            joined += text(row, column) + QStringLiteral("\r\n");
        // The whole row's text follows the sort key, so rows with equal keys are ordered by their
        // other cells. The keys are built before the cells are taken out, as text() would find
        // nothing afterwards.
        lines.push_back({key(row, col) + QLatin1Char('"') + joined, {}});
    }
    // The line key orders the rows; the cells themselves move whole, so a quote or a line break
    // inside a cell cannot tear a row apart.
    for (int row = 1; row < rows; ++row)
        for (int column = 0; column < cols; ++column)
            lines[size_t(row - 1)].Items.append(grid.takeItem(row, column));
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Compares by the locale's rules without case; the stable sort leaves rows that compare equal
    // in their earlier order.
    std::stable_sort(lines.begin(), lines.end(),
                     [&collator](const TLine& a, const TLine& b) { return collator.compare(a.Key, b.Key) < 0; });
    for (int row = 1; row < rows; ++row)
        for (int column = 0; column < cols; ++column)
            if (QTableWidgetItem* item = lines[size_t(row - 1)].Items.at(column))
                grid.setItem(row, column, item);
}

bool FindInStringGrid(QTableWidget& grid, const QString& text, QString& found, const QList<int>& cols)
{
    found.clear();
    QString search = text;
    if (search.isEmpty()) {
        // Asks for the text only when none was given. Cancelling or leaving it empty ends the
        // search without the "not found" message.
        if (!ui::messages().inputValue(LangMessage(QStringLiteral("message691")), LangMessage(QStringLiteral("message692")),
                                       search, &grid) ||
            search.isEmpty())
            return false;
    }
    const QString needle = search.toUpper();
    // Begins below the current row, so repeating the call with the same text moves to the next
    // match. With no current row, -1 + 1 gives 0 and the bound of 1 skips the heading. The search
    // does not wrap round to the top.
    for (int row = std::max(grid.currentRow() + 1, 1); row < grid.rowCount(); ++row)
        for (int col : cols) {
            const QTableWidgetItem* item = grid.item(row, col);
            if (item && item->text().toUpper().contains(needle)) {
                // Keeps the current column, so the move is to the row; the matching column is used
                // only when no cell was current.
                grid.setCurrentCell(row, grid.currentColumn() >= 0 ? grid.currentColumn() : col);
                found = search;
                return true;
            }
        }
    ShowInfo(LangMessage(QStringLiteral("message693")));
    return false;
}

// ---- Report sheets --------------------------------------------------------------------------------

namespace {

// One body serves both sheet types, which need only Value(row, col) and SetValue(row, col, text)
// in common.
template <typename Sheet>
void ReplaceKeywordsIn(Sheet& sheet, int lastRow, int lastCol, double startPercent, double endPercent,
                       const QStringList& keywords, const QStringList& values)
{
    TfmWaitMini* wait = dmApi ? dmApi->fmWaitMiniApi.data() : nullptr;
    if (wait)
        wait->FormWaitMiniUpdateTitle(LangMessage(QStringLiteral("message696")));
    // An empty sheet comes as -1; leaving here also keeps the division below from dividing by
    // zero.
    if (lastRow < 0 || lastCol < 0)
        return;
    // The share of progress per cell: with lastRow 9 and lastCol 4 there are 50 cells, so going
    // from 0 to 100 takes steps of 2.
    const double step = (endPercent - startPercent) / (double(lastRow + 1) * double(lastCol + 1));
    double position = startPercent;
    // Starts one below the first figure, so that figure counts as a change and is shown.
    qint64 shown = qint64(std::llround(position)) - 1;
    // A keyword without a value, or a value without a keyword, is ignored.
    const qsizetype pairs = std::min(keywords.size(), values.size());
    for (int row = 0; row <= lastRow; ++row)
        for (int col = 0; col <= lastCol; ++col) {
            const QVariant value = sheet.Value(row, col);
            if (value.isValid()) {
                const QString before = value.toString();
                QString after = before;
                // The pairs are applied in order to the same text, so a keyword brought in by an
                // earlier value is replaced too. An empty keyword is skipped because replace would
                // insert the value between all characters.
                for (qsizetype k = 0; k < pairs; ++k)
                    if (!keywords.at(k).isEmpty())
                        after.replace(keywords.at(k), values.at(k));
                // Written only when changed: the result is a string, and writing it back
                // regardless would turn untouched number cells into text.
                if (after != before)
                    sheet.SetValue(row, col, after);
            }
            // Empty cells count as well, so the position reaches endPercent at the last cell.
            position += step;
            // The window repaints only when the figure it would show changes.
            if (const qint64 rounded = std::llround(position); wait && rounded != shown) {
                shown = rounded;
                wait->FormWaitMiniUpdateProgress(rounded);
            }
        }
}

} // namespace

void SpreadSheetReplaceKeywords(TWorkbook& sheet, int lastRow, int lastCol, double startPercent, double endPercent,
                                const QStringList& keywords, const QStringList& values)
{
    ReplaceKeywordsIn(sheet, lastRow, lastCol, startPercent, endPercent, keywords, values);
}

void SpreadSheetReplaceKeywords(TBiffSheet& sheet, int lastRow, int lastCol, double startPercent, double endPercent,
                                const QStringList& keywords, const QStringList& values)
{
    ReplaceKeywordsIn(sheet, lastRow, lastCol, startPercent, endPercent, keywords, values);
}

// ---- Operation details ----------------------------------------------------------------------------

void SetFinOperationOpeners(TFinOperationOpener viewFinParams, TFinOperationOpener viewManyFinParams)
{
    // Replaces both openers at once; an empty function makes its kind of request do nothing.
    ViewFinParamsOpener() = std::move(viewFinParams);
    ViewManyFinParamsOpener() = std::move(viewManyFinParams);
}

void ShowParamsFinOperation(const QString& transactNum, int isArchive, const QString& subdealers,
                            const QString& typeLocal)
{
    // "-1" stands for no operation here, so no window is opened.
    if (transactNum == QLatin1String("-1"))
        return;
    // Without a service object or its configuration, style 1 and so the viewFinParams opener is
    // used. Every other style goes to viewManyFinParams.
    const int style = dmApi && dmApi->ConfigKRV ? dmApi->ConfigKRV->Main->StParamsStyle() : 1;
    const TFinOperationOpener& opener = style == 1 ? ViewFinParamsOpener() : ViewManyFinParamsOpener();
    if (opener)
        opener(transactNum, isArchive, subdealers, typeLocal);
}

} // namespace TFace

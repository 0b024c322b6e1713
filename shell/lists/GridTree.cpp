/*
 * Turns a grid's flat table into a tree by its key and parent fields, and draws the branch lines
 * in the first visible field column. Apply, or a title click, leads to SortBy, which ranks the
 * rows; treeOrder puts each parent before its children, and reorder rewrites the table in that
 * order. The depth, parent and sibling arrays are indexed by the row's new position and are what
 * the delegate paints from, so they hold only until the table's rows change; Apply must then run
 * again. FBusy keeps restoreMarker quiet during the rewrite.
 */
#include "shell/lists/GridTree.h"

#include "core/service/Face.h"
#include "platform/MemTable.h"
#include "platform/MemTableModel.h"
#include "platform/grid/Grid.h"

#include <QHash>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>
#include <numeric>

namespace {

constexpr int kIndent = 16;

} // namespace

// Draws the branch lines in the indent of the tree column and lets the view's own cell drawing paint the
// rest of the cell.
class TTreeCellDelegate : public QStyledItemDelegate
{
public:
    // Owned by the tree; the view keeps only a guarded pointer to it.
    TTreeCellDelegate(TGridTree* tree, QTableView* view) : QStyledItemDelegate(tree), FTree(tree), FView(view) {}

    // One step more than the depth, which leaves room for the row's own box: a root gets 16
    // pixels, a row at depth 2 gets 48.
    int Indent(int row) const { return FTree->IsTree() ? (FTree->Depth(row) + 1) * kIndent : 0; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // This is the view's general delegate, not the one set for the column. The comparison with
        // this prevents endless recursion should the tree delegate ever be set for the whole view.
        QAbstractItemDelegate* base = FView->itemDelegate();
        const int row = index.row();
        // In a column narrower than the indent the gutter takes the whole cell and no more.
        const int indent = std::min(Indent(row), option.rect.width());
        if (indent <= 0 || !base || base == this) {
            if (base && base != this)
                base->paint(painter, option, index);
            else
                QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QRect gutter = option.rect;
        gutter.setWidth(indent);
        // The gutter is filled here, because the base delegate paints only what lies to its right.
        // A selected row comes before the row's own colour, and that before the palette's base
        // colour.
        QColor background = option.palette.base().color();
        if (option.state & QStyle::State_Selected)
            background = TFace::SelectedCellColor();
        else if (const QVariant b = index.data(Qt::BackgroundRole); b.canConvert<QColor>() && b.value<QColor>().isValid())
            background = b.value<QColor>();
        painter->save();
        painter->fillRect(gutter, background);
        painter->setPen(QPen(QColor(0x80, 0x80, 0x80), 1, Qt::DotLine));
        const int top = option.rect.top(), bottom = option.rect.bottom(), mid = option.rect.center().y();
        const int depth = FTree->Depth(row);
        // The middle of a level's 16-pixel step: 8 for level 0, 24 for level 1, 40 for level 2,
        // from the cell's left edge.
        auto levelX = [&](int level) { return option.rect.left() + level * kIndent + kIndent / 2; };
        // Lines of the ancestors that have siblings further down.
        int ancestor = FTree->ParentRow(row);
        // An ancestor's line runs under its own parent, hence level - 1. For a row at depth 3 the
        // parent's line is at level 1 and the grandparent's at level 0; the loop stops before the
        // root, as roots are not joined to each other.
        for (int level = depth - 1; level >= 1 && ancestor >= 0; --level) {
            if (!FTree->IsLastChild(ancestor))
                painter->drawLine(levelX(level - 1), top, levelX(level - 1), bottom);
            ancestor = FTree->ParentRow(ancestor);
        }
        // The elbow to the parent. For a last child the upright stops at mid-height, otherwise it
        // runs on to the next sibling; the crossbar ends 4 pixels short of the row's own level,
        // where the box begins.
        if (depth >= 1) {
            const int x = levelX(depth - 1);
            painter->drawLine(x, top, x, FTree->IsLastChild(row) ? mid : bottom);
            painter->drawLine(x, mid, levelX(depth) - 4, mid);
        }
        if (FTree->HasChildren(row)) {
            const int x = levelX(depth);
            // The stem down to the first child, starting at the lower edge of the box.
            painter->drawLine(x, mid + 4, x, bottom);
            painter->setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
            const QRect box(x - 4, mid - 4, 8, 8);
            painter->fillRect(box, background);
            painter->drawRect(box);
            painter->drawLine(x - 2, mid, x + 2, mid);
        }
        painter->restore();
        QStyleOptionViewItem rest = option;
        rest.rect.setLeft(option.rect.left() + indent);
        base->paint(painter, rest, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QAbstractItemDelegate* base = FView->itemDelegate();
        QSize s = base && base != this ? base->sizeHint(option, index) : QStyledItemDelegate::sizeHint(option, index);
        // Adds the indent to the width, so that fitting the column to its contents does not cut
        // off deep rows.
        s.rwidth() += Indent(index.row());
        return s;
    }

private:
    TGridTree* FTree;
    QTableView* FView;
};

// Takes over title clicks from the grid, so the grid must have connected its own handlers before
// this object is made. Slots run in the order of connection, which is why restoreMarker has the
// last word after a reset or a layout change.
TGridTree::TGridTree(TGrid* grid, const QString& keyField, const QString& parentField)
    : QObject(grid), FGrid(grid), FKeyField(keyField), FParentField(parentField)
{
    QTableView* view = grid->View();
    QHeaderView* header = view->horizontalHeader();
    // Title clicks come here first: a tree sorts its siblings, a plain list sorts as the grid does.
    disconnect(header, &QHeaderView::sectionClicked, grid, nullptr);
    connect(header, &QHeaderView::sectionClicked, this, &TGridTree::onSectionClicked);
    connect(header, &QHeaderView::sectionMoved, this, &TGridTree::placeDelegate);
    // After the grid's own handlers, which put the table's (empty) marker back.
    connect(grid->Model(), &QAbstractItemModel::modelReset, this, &TGridTree::restoreMarker);
    connect(grid->Model(), &QAbstractItemModel::layoutChanged, this, &TGridTree::restoreMarker);
    FDelegate = new TTreeCellDelegate(this, view);
}

// The grid may be half destroyed when its children go: nothing of it is touched here.
TGridTree::~TGridTree() = default;

// Forgetting the column as well lets a later placeDelegate set the delegate again, since it skips
// a column it believes is already served.
void TGridTree::Detach()
{
    if (FGrid && FDelegateColumn >= 0)
        FGrid->View()->setItemDelegateForColumn(FDelegateColumn, nullptr);
    FDelegateColumn = -1;
}

// Like the other row queries, this answers for a row outside the arrays as for a lone root: depth
// 0, no parent, no children, last of its siblings. After clear() each row is such a row.
int TGridTree::Depth(int row) const
{
    return row >= 0 && row < int(FDepth.size()) ? FDepth[size_t(row)] : 0;
}

int TGridTree::ParentRow(int row) const
{
    return row >= 0 && row < int(FParent.size()) ? FParent[size_t(row)] : -1;
}

bool TGridTree::HasChildren(int row) const
{
    return row >= 0 && row < int(FHasChildren.size()) && FHasChildren[size_t(row)];
}

bool TGridTree::IsLastChild(int row) const
{
    return row < 0 || row >= int(FLast.size()) || FLast[size_t(row)];
}

void TGridTree::clear()
{
    FIsTree = false;
    FDepth.clear();
    FParent.clear();
    FHasChildren.clear();
    FLast.clear();
}

// `rank` is indexed by storage row. The result gives, for each new position, the storage row to
// put there. The shape arrays are already filled by new position here, so they match the table
// only once reorder has run with this result.
std::vector<int> TGridTree::treeOrder(const std::vector<int>& rank)
{
    TMemTable& table = *FGrid->Table();
    const int n = table.RecordCount();
    const int keyField = table.FindField(FKeyField), parentField = table.FindField(FParentField);
    QHash<QString, int> rowOfKey;
    for (int r = 0; r < n; ++r) {
        // Keys and parents are compared in lower case. An empty key is not entered, and of rows
        // with the same key the first one gets the children.
        const QString key = table.Cell(r, keyField).toString().toLower();
        if (!key.isEmpty() && !rowOfKey.contains(key))
            rowOfKey.insert(key, r);
    }
    std::vector<int> parent(size_t(n), -1);
    for (int r = 0; r < n; ++r) {
        const QString p = table.Cell(r, parentField).toString().toLower();
        const int pr = p.isEmpty() ? -1 : rowOfKey.value(p, -1);
        // A row whose parent is empty, unknown or the row itself becomes a root, so it is still
        // shown.
        parent[size_t(r)] = pr == r ? -1 : pr;
    }
    // A chain that comes back to itself is cut where it closes, so that every row is reached once.
    for (int r = 0; r < n; ++r) {
        std::vector<int> seen;
        for (int a = r; a >= 0; a = parent[size_t(a)]) {
            if (std::find(seen.begin(), seen.end(), a) != seen.end()) {
                // With A under B, B under C and C under A, the walk from A sees A, B, C and meets
                // A again; C loses its parent and becomes the root, with B below it and A below B.
                // Without the cut none of the three would be reached from a root, and the order
                // would lack rows.
                parent[size_t(seen.back())] = -1;
                break;
            }
            seen.push_back(a);
        }
    }
    std::vector<std::vector<int>> children(static_cast<size_t>(n));
    std::vector<int> roots;
    std::vector<int> byRank(static_cast<size_t>(n));
    std::iota(byRank.begin(), byRank.end(), 0);
    std::stable_sort(byRank.begin(), byRank.end(), [&](int a, int b) { return rank[size_t(a)] < rank[size_t(b)]; });
    // Dealing the rows out in rank order leaves the roots and each list of children already
    // sorted.
    for (int r : byRank)
        (parent[size_t(r)] < 0 ? roots : children[size_t(parent[size_t(r)])]).push_back(r);

    std::vector<int> order;
    order.reserve(static_cast<size_t>(n));
    std::vector<int> depth(size_t(n), 0);
    std::vector<char> last(size_t(n), 1);
    struct Frame { int row; int depth; bool last; };
    std::vector<Frame> stack;
    // A stack instead of recursion, so a long chain of parents cannot exhaust the call stack.
    // Siblings are pushed from last to first, so the first is taken first: for roots 4, 1 the push
    // order is 1, 4, and 1 carries the last flag.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        stack.push_back({*it, 0, it == roots.rbegin()});
    while (!stack.empty()) {
        const Frame f = stack.back();
        stack.pop_back();
        order.push_back(f.row);
        depth[size_t(f.row)] = f.depth;
        last[size_t(f.row)] = f.last;
        const std::vector<int>& kids = children[size_t(f.row)];
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            stack.push_back({*it, f.depth + 1, it == kids.rbegin()});
    }

    // The shape by new position.
    std::vector<int> position(static_cast<size_t>(n));
    // The inverse of `order`: {2, 0, 1} gives position[2] = 0, position[0] = 1 and position[1] =
    // 2.
    for (int i = 0; i < n; ++i)
        position[size_t(order[size_t(i)])] = i;
    FDepth.assign(size_t(n), 0);
    FParent.assign(size_t(n), -1);
    FHasChildren.assign(size_t(n), 0);
    FLast.assign(size_t(n), 1);
    bool any = false;
    for (int r = 0; r < n; ++r) {
        const int at = position[size_t(r)];
        FDepth[size_t(at)] = depth[size_t(r)];
        FLast[size_t(at)] = last[size_t(r)];
        if (parent[size_t(r)] >= 0) {
            FParent[size_t(at)] = position[size_t(parent[size_t(r)])];
            FHasChildren[size_t(position[size_t(parent[size_t(r)])])] = 1;
            any = true;
        }
    }
    // One row with a parent is enough. With none the order is the plain rank order, and no column
    // gets the tree delegate.
    FIsTree = any;
    return order;
}

// Expects the table's own sort to be cleared, as SortBy does, because `order` holds storage rows
// and the cells are read by those numbers. Cells, marks and the current record are copied out
// before Close, as the rows are then built anew.
void TGridTree::reorder(const std::vector<int>& order)
{
    TMemTable& table = *FGrid->Table();
    const int n = table.RecordCount(), width = table.FieldCount();
    bool same = true;
    for (int i = 0; i < n && same; ++i)
        same = order[size_t(i)] == i;
    // Rows already in place are not rebuilt.
    if (same)
        return;
    const int current = table.RecNo();
    std::vector<QVariant> cells;
    cells.reserve(size_t(n) * size_t(width));
    std::vector<char> marks(static_cast<size_t>(n));
    QString error;
    for (int i = 0; i < n; ++i) {
        const int r = order[size_t(i)];
        marks[size_t(i)] = table.IsMarked(r);
        for (int f = 0; f < width; ++f) {
            QVariant stored;
            if (!table.IsNull(r, f) && !TMemTable::StoredValue(table.Field(f).DataType, table.Cell(r, f), stored, error))
                stored = QVariant();
            // Row after row, all fields of one before the next: with 3 fields, field 1 of new row
            // 2 is at 2 * 3 + 1 = 7. A null cell goes in as an invalid QVariant, so the count
            // stays whole.
            cells.push_back(std::move(stored));
        }
    }
    table.DisableControls();
    table.Close();
    table.Open();
    table.AppendStoredRows(std::move(cells));
    for (int i = 0; i < n; ++i)
        if (marks[size_t(i)])
            table.SetMarked(i, true);
    table.EnableControls();
    // Finds the new position of the record that was current; if there was none, the first row
    // becomes current.
    const auto at = std::find(order.begin(), order.end(), current);
    if (n > 0)
        table.SetRecNo(at != order.end() ? int(at - order.begin()) : 0);
}

// To be called after the table's rows have been loaded. The old shape is dropped first, so an
// early return cannot leave branch lines that belong to earlier rows.
void TGridTree::Apply()
{
    clear();
    if (!FGrid || !FGrid->Table())
        return;
    TMemTable& table = *FGrid->Table();
    if (!table.Active() || table.FindField(FKeyField) < 0 || table.FindField(FParentField) < 0) {
        // With the shape cleared, this takes the tree delegate off its column.
        placeDelegate();
        return;
    }
    FBusy = true;
    // A sort the table has set itself replaces the remembered one; otherwise the last sort stays,
    // unless its field number no longer exists in this table.
    if (table.SortField() >= 0) {
        FSortField = table.SortField();
        FSortAscending = table.SortAscending();
    } else if (FSortField >= table.FieldCount()) {
        FSortField = -1;
    }
    SortBy(FSortField, FSortAscending);
    FBusy = false;
    placeDelegate();
    restoreMarker();
}

// A field outside the table means no sorting: siblings then stay in storage order. The tree is
// built either way, which is how Apply uses it.
void TGridTree::SortBy(int field, bool ascending)
{
    if (!FGrid || !FGrid->Table())
        return;
    TMemTable& table = *FGrid->Table();
    if (!table.Active() || table.FindField(FKeyField) < 0 || table.FindField(FParentField) < 0)
        return;
    // Apply may have set FBusy already, so the former value is put back at the end and not simply
    // false.
    const bool busy = FBusy;
    FBusy = true;
    FSortField = field >= 0 && field < table.FieldCount() ? field : -1;
    FSortAscending = ascending;
    const int n = table.RecordCount();
    // The table's own comparison ranks the rows; the tree then keeps siblings in that rank.
    std::vector<int> rank(static_cast<size_t>(n));
    if (FSortField >= 0) {
        // Sorts only to read the result: if storage rows 2, 0, 1 are shown in that order, rank[2]
        // = 0, rank[0] = 1 and rank[1] = 2.
        table.SortByField(FSortField, ascending);
        for (int shown = 0; shown < n; ++shown)
            rank[size_t(table.StorageRow(shown))] = shown;
    } else {
        for (int shown = 0; shown < n; ++shown)
            rank[size_t(table.StorageRow(shown))] = table.StorageRow(shown);
    }
    // Translated to a storage row while the sort still holds. Once the sort is cleared, shown and
    // storage numbers agree, so the same number can be given to SetRecNo.
    const int current = table.RecNo() >= 0 ? table.StorageRow(table.RecNo()) : -1;
    table.SetSortOrder(QString());
    if (current >= 0)
        table.SetRecNo(current);
    reorder(treeOrder(rank));
    FBusy = busy;
    FGrid->View()->viewport()->update();
    restoreMarker();
}

void TGridTree::onSectionClicked(int section)
{
    if (!FGrid)
        return;
    TMemTable* table = FGrid->Table();
    const int field = TMemTableModel::FieldOfColumn(section);
    // Decided by the presence of both fields, not by FIsTree: a table that has them but no linked
    // rows still sorts through SortBy.
    const bool tree = table && table->Active() && table->FindField(FKeyField) >= 0 &&
                      table->FindField(FParentField) >= 0;
    if (!tree) {
        // The grid's own title click, with the marker the table says (the header has flipped it already).
        QHeaderView* header = FGrid->View()->horizontalHeader();
        const int sorted = table && table->Active() ? table->SortField() : -1;
        if (sorted < 0)
            header->setSortIndicator(-1, Qt::AscendingOrder);
        else
            header->setSortIndicator(TMemTableModel::ColumnOfField(sorted),
                                     table->SortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
        if (field >= 0)
            FGrid->ClickTitle(field);
        return;
    }
    if (field < 0 || field >= table->FieldCount()) {
        // The header has already moved its marker to the clicked column, which holds no field, so
        // it is put back.
        restoreMarker();
        return;
    }
    // none -> up -> down -> up, as the grid's own titles go.
    const bool ascending = !(FSortField == field && FSortAscending);
    SortBy(field, ascending);
    QString reason;
    const QString name = table->Field(field).Name;
    // Stored as the field name with its direction, such as "[Name] ASC", and only for a grid that
    // has a key. The new order stands whatever comes of the saving.
    if (!FGrid->GridKey().isEmpty())
        TFace::SaveSortField(name, QStringLiteral("[%1] %2").arg(name, ascending ? u"ASC" : u"DESC"),
                             FGrid->GridKey(), reason);
}

// The tree clears the table's own sort, so the marker has to come from FSortField. A table that
// sorts by itself is left alone, and so is one without the key or parent field.
void TGridTree::restoreMarker()
{
    if (!FGrid || FBusy)
        return;
    TMemTable* table = FGrid->Table();
    if (!table || !table->Active() || table->SortField() >= 0 || table->FindField(FKeyField) < 0 ||
        table->FindField(FParentField) < 0)
        return;
    QHeaderView* header = FGrid->View()->horizontalHeader();
    if (FSortField < 0)
        header->setSortIndicator(-1, Qt::AscendingOrder);
    else
        header->setSortIndicator(TMemTableModel::ColumnOfField(FSortField),
                                 FSortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// Runs again when a column is moved, so the branches stay in the leftmost visible column that
// shows a field. Columns are searched in visual order, but the delegate is set by logical number,
// which a move does not change.
void TGridTree::placeDelegate()
{
    if (!FGrid)
        return;
    QTableView* view = FGrid->View();
    QHeaderView* header = view->horizontalHeader();
    int column = -1;
    for (int visual = 0; visual < header->count() && column < 0; ++visual) {
        const int logical = header->logicalIndex(visual);
        if (TMemTableModel::FieldOfColumn(logical) >= 0 && !header->isSectionHidden(logical))
            column = logical;
    }
    if (!FIsTree)
        column = -1;
    if (column == FDelegateColumn)
        return;
    // The old column is released first, or it would go on drawing branches beside the new one.
    if (FDelegateColumn >= 0)
        view->setItemDelegateForColumn(FDelegateColumn, nullptr);
    FDelegateColumn = column;
    if (column >= 0)
        view->setItemDelegateForColumn(column, FDelegate);
}

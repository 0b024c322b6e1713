#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

class TGrid;
class TTreeCellDelegate;

// A hierarchy shown in a list grid: the rows of the grid's table stand in the order of the tree (every row
// followed by its children, nodes open), and the first shown column is indented by the row's depth with
// branch lines. A title click sorts the siblings of every level; the hierarchy stays. A row whose parent
// is empty, is not in the table or would make a cycle is a root.
class TGridTree : public QObject
{
    Q_OBJECT
public:
    // Keys are compared as text, ignoring case, as the answers' identifiers are.
    TGridTree(TGrid* grid, const QString& keyField, const QString& parentField);
    ~TGridTree() override;
    // Takes the tree's drawing off the grid (before the tree is dropped while the grid lives on).
    void Detach();

    const QString& KeyField() const { return FKeyField; }
    const QString& ParentField() const { return FParentField; }

    // Puts the rows in the order of the tree after a fill. A sort the table carries (a stored one) becomes
    // the siblings' order. Marks and the current row go with their rows. Without the key or parent field
    // the table stays a plain list.
    void Apply();
    // Siblings by `field`; -1 for the order the rows came in.
    void SortBy(int field, bool ascending);
    int SortField() const { return FSortField; }
    bool SortAscending() const { return FSortAscending; }

    // The shape of the tree by row (in the shown order); 0 and -1 outside it.
    bool IsTree() const { return FIsTree; }
    int Depth(int row) const;
    int ParentRow(int row) const;
    bool HasChildren(int row) const;
    bool IsLastChild(int row) const;

private:
    void onSectionClicked(int section);
    void restoreMarker();
    void placeDelegate();
    void clear();
    // Rows in tree order for the given sibling ranks; fills the shape.
    std::vector<int> treeOrder(const std::vector<int>& rank);
    void reorder(const std::vector<int>& order);

    QPointer<TGrid> FGrid;
    QString FKeyField, FParentField;
    int FSortField = -1;
    bool FSortAscending = true;
    bool FIsTree = false;
    bool FBusy = false;
    std::vector<int> FDepth, FParent;
    std::vector<char> FHasChildren, FLast;
    TTreeCellDelegate* FDelegate = nullptr;
    int FDelegateColumn = -1;
};

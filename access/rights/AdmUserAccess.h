#pragma once

#include "core/answers/ResultCMD.h"

#include <QDialog>
#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// One subgroup of a person's rights.
struct RRightsData
{
    qint32 Code = 0;
    QString Name;
    qint32 Group = 0;
    QString Coment;
    bool Checked = false;
    qint32 Position = 0;
};

// One group of the rights tree with its subgroups in answer order.
struct RTreeRightsData
{
    qint32 Code = 0;
    QString Name;
    qint32 Position = 0;
    bool Checked = false;
    QList<RRightsData> Data;
};

using TRightsTree = QList<RTreeRightsData>;

// The name of the subgroup that lets a person log in with a key of their own.
inline const QString kOwnKeySubgroup = QStringLiteral("Авторизация в Орума");

// The tree data from the answer of "getlist_user_rights": one group per row of "group", each with the rows of
// "subgroup" whose "group" names it, in answer order. False with the reason for a missing table.
bool ReadRightsTree(const IResultCMDPtr& answer, TRightsTree& tree, QString& err);

// Where a node's data lies: its group and, for a subgroup node, its place in the group's Data (-1 for a group).
struct TRightsNodeRef
{
    int Group = -1;
    int Subgroup = -1;
};
TRightsNodeRef NodeRef(const QTreeWidgetItem* item);

// The nodes of the tree: the root "Все группы", a node per group and one per subgroup, each tied to its own
// entry of `tree` and showing its name and comment from there, so `tree` must outlive the nodes and keep its
// groups and subgroups; subgroup nodes checked from their data. The first own-key subgroup's node, when there
// is one, goes to `ownKey`.
void FillRightsTree(QTreeWidget& view, const TRightsTree& tree, QTreeWidgetItem** ownKey = nullptr);

// "Настройка прав доступа персоны": the person's rights as a tree of groups and subgroups, or a predefined set.
class TfmAdmUserAccess : public QDialog
{
    Q_OBJECT
public:
    TfmAdmUserAccess(const QString& codeUser, QWidget* parent = nullptr);
    ~TfmAdmUserAccess() override;

    // Loads the right sets; runs the right-set change once.
    void Load();
    bool Execute();
    void RightSetChanged();
    void OwnKeyClick();
    void SaveClick();
    // The tree of the person's rights from an answer of "getlist_user_rights", expanded; false after the error
    // box for an answer without the tables.
    bool ShowPersonRights(IResultCMDPtr res);

    // The numbers of the granted subgroups, in tree order, joined by ",".
    QString GrantedSubgroups() const;
    const TRightsTree& Tree() const { return adTree; }
    QTreeWidgetItem* OwnKeyNode() const { return FOwnKeyNode; }

    QLabel* lblHeader = nullptr;
    QComboBox* cbRightSet = nullptr;
    QTreeWidget* tvRights = nullptr;
    QCheckBox* chkOwnKey = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool loadPersonRights();
    void loadRightSet(const QString& set);
    void clearTree();
    void buildTree();
    void nodeChanged(QTreeWidgetItem* item);

    QString code_user;
    TRightsTree adTree;
    IResultCMDPtr FResTemplate;
    QString FTopTreeItem;
    QTreeWidgetItem* FOwnKeyNode = nullptr;
    bool FFilling = false;
};

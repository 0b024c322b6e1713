/*
 * Lets a person's access rights be ticked in a three-level tree, or replaced by a predefined set,
 * and sends the result to the server. An answer's "group" and "subgroup" tables are parsed into a
 * TRightsTree, and the tree nodes hold only indexes into that data. Ticks flow back through
 * nodeChanged into adTree, and adTree, not the view, is what a save reads. Because the nodes refer
 * to adTree, they have to be removed before it is replaced or destroyed. Load fills the list of
 * sets and then shows the rights that match the current choice.
 */
#include "access/rights/AdmUserAccess.h"

#include "access/rights/RightsCommon.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/OneCommandDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace rights;

namespace {

constexpr int kRefRole = Qt::UserRole;
const QString kAllGroups = QStringLiteral("Все группы");
// The list value of the "own marks" entry; SaveClick sends it in is_new_admin where a predefined
// set would send its own code.
const QString kOwnMarks = QStringLiteral("10");

} // namespace

// Rebuilds the tree from the answer and returns false when either table cannot be had. The tree is
// emptied first, so a failed call leaves no old rows in it.
bool ReadRightsTree(const IResultCMDPtr& answer, TRightsTree& tree, QString& err)
{
    tree.clear();
    IDataSetPtr groups, subgroups;
    if (!answer || !answer->GetTableByName(QStringLiteral("group"), groups, err)
        || !answer->GetTableByName(QStringLiteral("subgroup"), subgroups, err))
        return false;
    // A column the answer does not have gets index -1 and reads as an empty string, so a missing
    // "comment" column, for instance, just gives empty comments.
    const auto reader = [](const IDataSetPtr& table) {
        return [table](int column) { return column < 0 ? QString() : table->GetFieldByIndex(column).toString(); };
    };
    const auto column = [](const IDataSetPtr& table, const char* name) {
        return table->GetHeader()->IndexOf(QLatin1String(name));
    };
    tree.reserve(groups->GetRowCount());
    // A group code that stands twice takes its rows into its first group only: every repeat taking them all
    // would let a short answer grow into groups × subgroups entries and as many tree nodes.
    QHash<QString, int> byCode;
    byCode.reserve(groups->GetRowCount());
    {
        const auto cell = reader(groups);
        const int code = column(groups, "code"), name = column(groups, "name");
        groups->ResetRowCur();
        while (groups->Next()) {
            RTreeRightsData group;
            const QString text = cell(code);
            group.Code = text.toInt();
            group.Name = cell(name);
            group.Position = int(tree.size());
            // Groups are matched by the lower-cased text of the code, not by its number: "A1" and
            // "a1" are one key, while "1" and "01" are two.
            const QString key = text.toLower();
            if (!byCode.contains(key))
                byCode.insert(key, group.Position);
            tree.append(std::move(group));
        }
    }
    const auto cell = reader(subgroups);
    const int groupColumn = column(subgroups, "group"), code = column(subgroups, "subgroup"),
              name = column(subgroups, "name"), comment = column(subgroups, "comment"),
              access = column(subgroups, "access");
    subgroups->ResetRowCur();
    while (subgroups->Next()) {
        const QString group = cell(groupColumn);
        // A subgroup whose group code is not in the group table is dropped, as there is no node to
        // hang it on.
        const auto it = byCode.constFind(group.toLower());
        if (it == byCode.constEnd())
            continue;
        RRightsData row;
        row.Code = cell(code).toInt();
        row.Name = cell(name);
        row.Group = group.toInt();
        row.Coment = cell(comment);
        // Only the exact text "1" grants the right; an empty or missing value reads as not
        // granted.
        row.Checked = cell(access) == QLatin1String("1");
        // The reference stays good because no groups are added to the tree in this loop. Position
        // is taken before the append, so it equals the row's index in its group.
        RTreeRightsData& owner = tree[*it];
        row.Position = int(owner.Data.size());
        owner.Data.append(std::move(row));
    }
    return true;
}

namespace {

// A node of a group or a subgroup: it keeps only its place and reads its text, hint and place from the tree's
// data, so a large tree holds its names once; the check state stays with the node as Qt keeps it.
class TRightsNode final : public QTreeWidgetItem
{
public:
    // A subgroup of -1 makes the node stand for the group itself.
    TRightsNode(const TRightsTree& tree, int group, int subgroup) : FTree(tree), FGroup(group), FSubgroup(subgroup) {}

    QVariant data(int column, int role) const override
    {
        if (column == 0) {
            const RTreeRightsData& group = FTree.at(FGroup);
            switch (role) {
            case Qt::DisplayRole:
                return FSubgroup < 0 ? group.Name : group.Data.at(FSubgroup).Name;
            case Qt::ToolTipRole:
                if (FSubgroup >= 0 && !group.Data.at(FSubgroup).Coment.isEmpty())
                    return group.Data.at(FSubgroup).Coment;
                return QVariant();
            case kRefRole:
                // Group index in the high 32 bits, subgroup index plus one in the low ones. Group
                // 2 with subgroup 3 packs as 2 and 4, and the node of group 2 itself as 2 and 0;
                // NodeRef undoes this.
                return QVariant(qint64(FGroup) << 32 | quint32(FSubgroup + 1));
            default:
                break;
            }
        }
        return QTreeWidgetItem::data(column, role);
    }

private:
    // A reference, not a copy: the tree must outlive the node and keep its rows in place. Every
    // read goes through the indexes, so a change of a row's Checked flag does not disturb the
    // node.
    const TRightsTree& FTree;
    int FGroup;
    int FSubgroup;
};

} // namespace

// A node's place in the data, one value per node: the group's index and the subgroup's index plus one (0 for the
// group node itself).
TRightsNodeRef NodeRef(const QTreeWidgetItem* item)
{
    // The "all groups" root is a plain item without this role, so it gets a default reference, as
    // does any other item that is not a TRightsNode.
    const QVariant ref = item->data(0, kRefRole);
    if (!ref.isValid())
        return {};
    const qint64 packed = ref.toLongLong();
    return {int(packed >> 32), int(quint32(packed)) - 1};
}

// Builds the nodes over the caller's tree, which they go on reading after the return. An empty
// tree adds nothing, not even the root. If ownKey is given, it receives the first subgroup node
// named as kOwnKeySubgroup, case ignored, or null.
void FillRightsTree(QTreeWidget& view, const TRightsTree& tree, QTreeWidgetItem** ownKey)
{
    if (ownKey)
        *ownKey = nullptr;
    if (tree.isEmpty())
        return;
    auto* root = new QTreeWidgetItem(QStringList{kAllGroups});
    root->setFlags(root->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    root->setCheckState(0, Qt::Unchecked);
    QList<QTreeWidgetItem*> groups;
    groups.reserve(tree.size());
    for (int g = 0; g < tree.size(); ++g) {
        const RTreeRightsData& data = tree[g];
        auto* groupNode = new TRightsNode(tree, g, -1);
        groupNode->setFlags(groupNode->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        QList<QTreeWidgetItem*> children;
        children.reserve(data.Data.size());
        int checked = 0;
        for (int s = 0; s < data.Data.size(); ++s) {
            const RRightsData& sub = data.Data[s];
            auto* node = new TRightsNode(tree, g, s);
            node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
            node->setCheckState(0, sub.Checked ? Qt::Checked : Qt::Unchecked);
            checked += sub.Checked ? 1 : 0;
            if (ownKey && !*ownKey && sub.Name.compare(kOwnKeySubgroup, Qt::CaseInsensitive) == 0)
                *ownKey = node;
            children.append(node);
        }
        // Set while the group has no children yet, so Qt has nothing to pass the state on to. One
        // tick out of three gives a partial state; an empty group meets the zero test first and
        // stays unchecked.
        groupNode->setCheckState(0, checked == 0 ? Qt::Unchecked
                                   : checked == children.size() ? Qt::Checked : Qt::PartiallyChecked);
        groupNode->addChildren(children);
        groups.append(groupNode);
    }
    root->addChildren(groups);
    // The finished branch joins the view last, so setting the initial check states raises no
    // itemChanged.
    view.addTopLevelItem(root);
}

TfmAdmUserAccess::TfmAdmUserAccess(const QString& codeUser, QWidget* parent) : QDialog(parent), code_user(codeUser)
{
    setObjectName(QStringLiteral("fmAdmUserAccess"));
    setWindowTitle(QStringLiteral("Настройка прав доступа персоны"));
    lblHeader = CreateHeaderBand(QStringLiteral("Настройте, пожалуйста, права дополнительного пользователя или "
                                                "выберите предопределенный набор прав."),
                                 this);
    lblHeader->setWordWrap(true);
    cbRightSet = Named<QComboBox>(this, "cbRightSet");
    tvRights = Named<QTreeWidget>(this, "tvRights");
    tvRights->setHeaderHidden(true);
    tvRights->setMouseTracking(true);
    tvRights->viewport()->installEventFilter(this);
    chkOwnKey = Named<QCheckBox>(this, "chkOwnKey",
                                 QStringLiteral("Разрешить пользователю заходить со своим ключом в программу"));
    // Stays disabled until buildTree finds an own-key node for it to control.
    chkOwnKey->setEnabled(false);
    btnSave = Named<QPushButton>(this, "btnSave", QStringLiteral("Сохранить"));
    btnCancel = Named<QPushButton>(this, "btnCancel", QStringLiteral("Отмена"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeader);
    auto* sets = new QHBoxLayout;
    sets->addWidget(new QLabel(QStringLiteral("Наборы прав:"), this));
    sets->addWidget(cbRightSet, 1);
    layout->addLayout(sets);
    layout->addWidget(tvRights, 1);
    layout->addWidget(chkOwnKey);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    resize(560, 620);

    connect(tvRights, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { nodeChanged(item); });
    connect(cbRightSet, &QComboBox::currentIndexChanged, this, [this] { GuardedAction([this] { RightSetChanged(); }); });
    // Bound to clicked, which setChecked does not emit, so the code can update the box without
    // coming back into OwnKeyClick.
    connect(chkOwnKey, &QCheckBox::clicked, this, [this] { OwnKeyClick(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { GuardedAction([this] { SaveClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    if (dmApi)
        dmApi->SetFormLang(this);
}

void TfmAdmUserAccess::Load()
{
    // Filling the list would otherwise fire RightSetChanged and a server request on the way; it is
    // called once at the end instead, even if the sets could not be fetched.
    cbRightSet->blockSignals(true);
    cbRightSet->clear();
    IResultCMDPtr res;
    if (Send(QStringLiteral("Получение предопределенных груп прав"), QStringLiteral("getlist_group_rightset"),
             kRightsScript, Params(), 1, res)) {
        FResTemplate = res;
        IDataSetPtr table;
        if (FirstAnswerTable(res, table)) {
            ComboAddItem(cbRightSet, QStringLiteral(" -== ") + Msg("selected_right_set") + QStringLiteral(" ==- "),
                         kOwnMarks);
            table->ResetRowCur();
            while (table->Next())
                ComboAddItem(cbRightSet,
                             table->GetFieldByName(QStringLiteral("name")).toString() + QStringLiteral(" (")
                                 + table->GetFieldByName(QStringLiteral("note")).toString() + QLatin1Char(')'),
                             table->GetFieldByName(QStringLiteral("code")).toString());
            cbRightSet->setCurrentIndex(0);
        }
    }
    cbRightSet->blockSignals(false);
    RightSetChanged();
}

bool TfmAdmUserAccess::Execute()
{
    return ExecModal(*this) == QDialog::Accepted;
}

void TfmAdmUserAccess::RightSetChanged()
{
    // Index 0 is the own-marks entry and -1 an empty list; both show the person's own rights.
    // Going back to entry 0 fetches them again, so unsaved ticks are lost.
    const bool own = cbRightSet->currentIndex() <= 0;
    tvRights->setEnabled(own);
    if (own)
        loadPersonRights();
    else
        loadRightSet(ComboGetValue(cbRightSet));
}

bool TfmAdmUserAccess::loadPersonRights()
{
    IResultCMDPtr res;
    if (!Send(QStringLiteral("Получение списка прав пользователя"), QStringLiteral("getlist_user_rights"), kRightsScript,
              Params({{QStringLiteral("user_code"), code_user}}), 1, res))
        return false;
    return ShowPersonRights(std::move(res));
}

bool TfmAdmUserAccess::ShowPersonRights(IResultCMDPtr res)
{
    // Parsed into a local tree first, so an unreadable answer shows its error and leaves the
    // present tree and its data untouched.
    TRightsTree tree;
    QString err;
    if (!ReadRightsTree(res, tree, err)) {
        ShowError(err);
        return false;
    }
    // The tree holds what the screen reads; the parsed answer goes before the nodes are made.
    res.reset();
    // The nodes read the data they stand for: they go before it is replaced.
    clearTree();
    // The nodes must be built over the member, not over the local tree, which ends with this call.
    adTree = std::move(tree);
    buildTree();
    return true;
}

// The members go before the base class deletes the child widgets, so without this the nodes would
// outlive the adTree they refer to.
TfmAdmUserAccess::~TfmAdmUserAccess()
{
    clearTree();
}

void TfmAdmUserAccess::clearTree()
{
    // Remembers the text of the topmost visible node so buildTree can scroll back to it. It has to
    // be read while the nodes and their data still exist; with an empty view the earlier text is
    // kept.
    if (QTreeWidgetItem* top = tvRights->itemAt(0, 0))
        FTopTreeItem = top->text(0).trimmed();
    // While the flag is set, nodeChanged ignores what the view reports, and the own-key pointer is
    // dropped before clear deletes its node.
    FFilling = true;
    FOwnKeyNode = nullptr;
    tvRights->clear();
    FFilling = false;
}

void TfmAdmUserAccess::buildTree()
{
    FFilling = true;
    FillRightsTree(*tvRights, adTree, &FOwnKeyNode);
    FFilling = false;
    if (FOwnKeyNode) {
        chkOwnKey->setEnabled(true);
        chkOwnKey->setChecked(FOwnKeyNode->checkState(0) == Qt::Checked);
    }
    tvRights->expandAll();
    const QString wanted = FTopTreeItem.isEmpty() ? kAllGroups : FTopTreeItem;
    // The position is restored by text rather than by index, as the new answer may order its rows
    // differently. The first node containing the text wins.
    const QList<QTreeWidgetItem*> found = tvRights->findItems(wanted, Qt::MatchContains | Qt::MatchRecursive);
    if (!found.isEmpty())
        tvRights->scrollToItem(found.first(), QAbstractItemView::PositionAtTop);
}

// Carries a tick from the view into adTree. Ticking a group or the root makes Qt set the children
// too, and each subgroup then arrives here with its own signal.
void TfmAdmUserAccess::nodeChanged(QTreeWidgetItem* item)
{
    if (FFilling)
        return;
    const TRightsNodeRef ref = NodeRef(item);
    if (ref.Group < 0 || ref.Group >= adTree.size())
        return;
    RTreeRightsData& group = adTree[ref.Group];
    // A partially checked group counts as not checked: its flag is true only when the node is
    // fully ticked.
    const bool on = item->checkState(0) == Qt::Checked;
    if (ref.Subgroup < 0) {
        group.Checked = item->checkState(0) == Qt::Checked;
        return;
    }
    if (ref.Subgroup >= group.Data.size())
        return;
    group.Data[ref.Subgroup].Checked = on;
    if (!on)
        group.Checked = false;
    // Keeps the box below the tree in step with its node.
    if (item == FOwnKeyNode)
        chkOwnKey->setChecked(on);
}

void TfmAdmUserAccess::OwnKeyClick()
{
    if (!FOwnKeyNode || tvRights->topLevelItemCount() == 0)
        return;
    // Changing the node raises itemChanged, and nodeChanged then writes the right into adTree; no
    // separate update is needed here.
    FOwnKeyNode->setCheckState(0, chkOwnKey->isChecked() ? Qt::Checked : Qt::Unchecked);
}

// Switches to a predefined set. Nothing is cleared until the server has answered with a table, so
// after a failed request the ticks stay as they were. The table's rows are not copied into the
// tree.
void TfmAdmUserAccess::loadRightSet(const QString& set)
{
    IResultCMDPtr res;
    if (!Send(QStringLiteral("Список предопределенных прав"), QStringLiteral("getlist_data_rightset"), kRightsScript,
              Params({{QStringLiteral("rightset"), set}}), 1, res))
        return;
    IDataSetPtr table;
    if (!FirstAnswerTable(res, table))
        return;
    // A set grants what it names on the server; here only the own-key right survives the switch.
    const bool ownKey = chkOwnKey->isChecked();
    if (QTreeWidgetItem* root = tvRights->topLevelItem(0))
        root->setCheckState(0, Qt::Unchecked);
    for (RTreeRightsData& group : adTree) {
        group.Checked = false;
        for (RRightsData& sub : group.Data)
            sub.Checked = false;
    }
    chkOwnKey->setChecked(ownKey);
    // setChecked emits no click, so the node is brought in line with the restored box by a direct
    // call.
    OwnKeyClick();
}

// Lists the ticked subgroup codes in tree order, such as "4,17", or an empty string when nothing
// is ticked. Group flags are not looked at.
QString TfmAdmUserAccess::GrantedSubgroups() const
{
    QStringList codes;
    for (const RTreeRightsData& group : adTree)
        for (const RRightsData& sub : group.Data)
            if (sub.Checked)
                codes << QString::number(sub.Code);
    return codes.join(u',');
}

void TfmAdmUserAccess::SaveClick()
{
    IResultCMDPtr res;
    // When the request fails, the dialog stays open with its ticks; only a successful save shows
    // the server's text and closes with Accepted.
    if (!Send(QStringLiteral("Запись списка прав пользователя"), QStringLiteral("setlist_user_rights"), kRightsScript,
              Params({{QStringLiteral("is_new_admin"), ComboGetValue(cbRightSet)},
                      {QStringLiteral("user_code"), code_user},
                      {QStringLiteral("subgroup"), GrantedSubgroups()}}),
              1, res))
        return;
    ShowInfo(res->GetResult_text());
    accept();
}

bool TfmAdmUserAccess::eventFilter(QObject* watched, QEvent* event)
{
    // Moving the mouse over the tree gives it the focus. The event is still passed on to the base
    // class.
    if (watched == tvRights->viewport() && event->type() == QEvent::MouseMove && !tvRights->hasFocus())
        tvRights->setFocus();
    return QDialog::eventFilter(watched, event);
}

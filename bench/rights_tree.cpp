// The rights dialog's tree: an answer of 300 groups of 30 subgroups read into the tree data and built as a tree
// whose every node is tied to its own entry and checked from it, against the floor of building a tree of the same
// nodes and texts with neither data nor marks. Prints both and their ratio (goal <= 2); a search by text per node
// would show here as a quadratic blow-up.
#include "GridBenchSupport.h"

#include "access/rights/AdmUserAccess.h"
#include "core/answers/AnswerParser.h"

#include <benchmark/benchmark.h>

#include <QTreeWidget>

#include <chrono>
#include <cstdio>

namespace {

// With the root this makes 1 + 300 + 9,000 = 9,301 nodes in either tree; the two benchmarks must
// share these counts for the ratio to mean anything.
constexpr int kGroups = 300;
constexpr int kSubgroups = 30;

QString groupName(int g) { return QStringLiteral("Группа команд № %1").arg(g); }
// Names repeat across groups, as "Просмотр" does in real directories.
QString subgroupName(int s) { return QStringLiteral("Подгруппа %1").arg(s); }

// Built on the first call and kept in a static, so the returned reference stays valid for the
// whole run.
const QByteArray& answer()
{
    static QByteArray bytes;
    if (!bytes.isEmpty())
        return bytes;
    QString s = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><response><status>2</status><result>0</result>"
                               "<result_text>ok</result_text><advanced/>");
    // The row attribute has to match the number of colvalues written below it, so both come from
    // the same constant.
    s += QStringLiteral("<table name=\"group\" col=\"2\" row=\"%1\"><colnames><code type=\"str\">code</code>"
                        "<name type=\"str\">name</name></colnames>").arg(kGroups);
    for (int g = 0; g < kGroups; ++g)
        s += QStringLiteral("<colvalues><code>%1</code><name>%2</name></colvalues>").arg(g + 1).arg(groupName(g));
    s += QStringLiteral("</table><table name=\"subgroup\" col=\"5\" row=\"%1\"><colnames><group type=\"str\">group</group>"
                        "<subgroup type=\"str\">subgroup</subgroup><name type=\"str\">name</name>"
                        "<comment type=\"str\">comment</comment><access type=\"str\">access</access></colnames>")
             .arg(kGroups * kSubgroups);
    // The group value g + 1 repeats the code in the first table and ties a subgroup to its group.
    // Subgroup codes start at 100 times that: group 1 has 100 to 129, group 2 has 200 to 229, with
    // no overlap while kSubgroups is at most 100. Every third one has access, 10 of 30.
    for (int g = 0; g < kGroups; ++g)
        for (int k = 0; k < kSubgroups; ++k)
            s += QStringLiteral("<colvalues><group>%1</group><subgroup>%2</subgroup><name>%3</name><comment/>"
                                "<access>%4</access></colvalues>")
                     .arg(g + 1)
                     .arg((g + 1) * 100 + k)
                     .arg(subgroupName(k))
                     .arg(k % 3 == 0 ? 1 : 0);
    s += QStringLiteral("</table></response>");
    bytes = s.toUtf8();
    return bytes;
}

// Parsed once and shared, and BM_RightsTree calls it ahead of its loop, so the cost of parsing
// stays out of the measured time.
IResultCMDPtr parsed()
{
    static IResultCMDPtr res;
    if (!res) {
        QString err;
        ParseXML("getlist_user_rights", nullptr, "semtra/rights.py", answer(), res, err);
    }
    return res;
}

double seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double gFloor = 0, gRights = 0;

void BM_PlainTree(benchmark::State& state)
{
    // Larger than any real run, so the first iteration replaces it.
    double best = 1e9;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        QTreeWidget view;
        auto* root = new QTreeWidgetItem(QStringList{QStringLiteral("Все группы")});
        QList<QTreeWidgetItem*> groups;
        for (int g = 0; g < kGroups; ++g) {
            auto* group = new QTreeWidgetItem(QStringList{groupName(g)});
            QList<QTreeWidgetItem*> children;
            for (int k = 0; k < kSubgroups; ++k)
                children.append(new QTreeWidgetItem(QStringList{subgroupName(k)}));
            // Children are attached while their parents belong to no view, so the widget is not
            // notified for each node; the whole tree enters it in one step at the end and is owned
            // by it from then on.
            group->addChildren(children);
            groups.append(group);
        }
        root->addChildren(groups);
        view.addTopLevelItem(root);
        // Read before the view goes out of scope, so this figure leaves out deleting the nodes,
        // while the library's own timing includes it.
        best = std::min(best, seconds(t0));
    }
    // The library may call this function several times while it settles the iteration count; the
    // last call's best is the one kept.
    gFloor = best;
}

void BM_RightsTree(benchmark::State& state)
{
    const IResultCMDPtr res = parsed();
    double best = 1e9;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        TRightsTree tree;
        QString err;
        if (!ReadRightsTree(res, tree, err) || tree.size() != kGroups)
            state.SkipWithError("the rights answer was not read");
        QTreeWidget view;
        QTreeWidgetItem* ownKey = nullptr;
        FillRightsTree(view, tree, &ownKey);
        // Looks at the last subgroup of the last group. Its text occurs in all 300 groups, so the
        // check reads the entry index tied to the node, which must be 29, and not the name.
        if (NodeRef(view.topLevelItem(0)->child(kGroups - 1)->child(kSubgroups - 1)).Subgroup != kSubgroups - 1)
            state.SkipWithError("a node lost its entry");
        best = std::min(best, seconds(t0));
    }
    gRights = best;
}

BENCHMARK(BM_PlainTree)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RightsTree)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    return bench::RunWidgetBenchmarks(argc, argv, [] {
        // Both benchmarks must have run; with a filter that picks one, the other's time is still 0
        // and nothing is printed.
        if (gFloor > 0 && gRights > 0) {
            std::printf("%d groups x %d subgroups (best run of each)\n", kGroups, kSubgroups);
            std::printf("plain tree, texts only:          %8.2f ms\n", gFloor * 1e3);
            std::printf("rights tree, data tied + marks:  %8.2f ms\n", gRights * 1e3);
            std::printf("rights / plain: %.2f (goal <= 2)\n", gRights / gFloor);
        }
    });
}

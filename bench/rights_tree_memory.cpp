// The rights dialog on a 38 MB answer of "getlist_user_rights" (1,800 groups of 100 subgroups, each with its
// comment): the answer parsed as the channel hands it over, the tree read, built and fully expanded, first
// painted. Prints what that adds at its peak to the memory held with the answer's bytes in hand, against those
// bytes (goal <= 5), and the peak after each step.
#include "access/rights/AdmUserAccess.h"
#include "bench/PeakMemory.h"
#include "core/answers/AnswerParser.h"
#include "core/answers/AnswerText.h"

#include <QApplication>
#include <QTreeWidget>

#include <cstdio>
#include <string>

namespace {

// 1,800 x 100 gives 180,000 subgroups, each with a name and a comment of its own in the answer.
constexpr int kGroups = 1800;
constexpr int kSubgroups = 100;

// The std::string is freed on return, after its bytes are copied into the result, so main starts
// measuring with the text built and only the QByteArray in hand.
QByteArray Answer()
{
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><response><status>2</status><result>0</result>"
                    "<result_text>ok</result_text><advanced/>";
    s += "<table name=\"group\" col=\"2\" row=\"" + std::to_string(kGroups)
         + "\"><colnames><code type=\"str\">code</code><name type=\"str\">name</name></colnames>";
    for (int g = 0; g < kGroups; ++g)
        s += "<colvalues><code>" + std::to_string(g + 1) + "</code><name>Группа команд № " + std::to_string(g + 1)
             + "</name></colvalues>";
    s += "</table><table name=\"subgroup\" col=\"5\" row=\"" + std::to_string(kGroups * kSubgroups)
         + "\"><colnames><group type=\"str\">group</group><subgroup type=\"str\">subgroup</subgroup>"
           "<name type=\"str\">name</name><comment type=\"str\">comment</comment>"
           "<access type=\"str\">access</access></colnames>";
    // Codes start at 1000 times the group's: group 1 has 1000 to 1099, group 2 has 2000 to 2099,
    // so they stay distinct while kSubgroups is at most 1000. Access goes to 34 of each 100.
    for (int g = 0; g < kGroups; ++g)
        for (int k = 0; k < kSubgroups; ++k)
            s += "<colvalues><group>" + std::to_string(g + 1) + "</group><subgroup>"
                 + std::to_string((g + 1) * 1000 + k) + "</subgroup><name>Просмотр и изменение " + std::to_string(k)
                 + "</name><comment>Разрешает команды раздела " + std::to_string(k)
                 + "</comment><access>" + (k % 3 == 0 ? "1" : "0") + "</access></colvalues>";
    s += "</table></response>";
    return QByteArray(s.data(), qsizetype(s.size()));
}

// Every stage is given the same peak object, so the figures share one starting point and are not
// the cost of a single step.
void Stage(const char* what, const bench::PeakOver& peak)
{
    std::printf("  peak after %-28s %8.1f MB\n", what, double(peak.Added()) / 1e6);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QByteArray bytes = Answer();
    TfmAdmUserAccess dialog(QStringLiteral("7"));
    dialog.show();
    // Lets the empty dialog show itself before the measurement starts, so that its window is not
    // counted against the answer.
    QCoreApplication::processEvents();

    const bench::PeakOver peak;
    {
        IResultCMDPtr res;
        QString err;
        if (!ParseXML(QStringLiteral("getlist_user_rights"), nullptr, QStringLiteral("semtra/rights.py"), bytes, res,
                      err)) {
            std::fprintf(stderr, "the answer was not read: %s\n", qPrintable(err));
            return 1;
        }
        SetAnswerBytes(*res, bytes);
        Stage("the parse", peak);
        // The result is moved, so this function keeps no reference of its own that would hold the
        // parsed answer through the later stages.
        if (!dialog.ShowPersonRights(std::move(res)))
            return 1;
    }
    Stage("the tree, expanded", peak);
    // Renders the widget at once, without waiting for the event loop; the picture itself is
    // dropped.
    dialog.tvRights->grab();
    Stage("the first paint", peak);
    QTreeWidgetItem* root = dialog.tvRights->topLevelItem(0);
    // The order matters: the child count is confirmed before the last group is dereferenced. An
    // unexpanded or short tree would make the printed peak meaningless, so it ends with an error.
    if (!root || root->childCount() != kGroups || !root->child(kGroups - 1)->isExpanded()
        || root->child(kGroups - 1)->childCount() != kSubgroups) {
        std::fprintf(stderr, "the tree was not built\n");
        return 1;
    }
    peak.Print("rights tree, expanded and painted", double(bytes.size()), 5);
    return 0;
}

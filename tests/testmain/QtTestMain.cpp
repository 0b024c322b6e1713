// The shared main of a folder's Qt Test classes: `<program> <name> [Qt Test options]`, `<program> --list`.
#include "tests/testmain/QtTestRegistry.h"

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace testmain {
namespace {

// Runs one registered Qt Test class per process. Registrations made during static initialisation
// fill a map keyed by source base name; main looks up its first argument there, records the name
// for CurrentQtTest, and hands the remaining options to Qt Test.
struct TEntry
{
    void (*initMain)() = nullptr;
    TQtTestFactory create = nullptr;
};

// A function-local static is built on first use, so registrations from other sources' static
// initialisers work in whatever order they run.
std::map<std::string, TEntry>& Registry()
{
    static std::map<std::string, TEntry> registry;
    return registry;
}

std::string& Current()
{
    static std::string current;
    return current;
}

std::string BaseNameOf(const char* path)
{
    std::string name(path);
    if (const auto slash = name.find_last_of('/'); slash != std::string::npos)
        name.erase(0, slash + 1);
    // Cuts at the first dot: "tests/users/tst_List.cpp" gives "tst_List", and "tst_a.b.cpp" gives
    // "tst_a".
    if (const auto dot = name.find('.'); dot != std::string::npos)
        name.erase(dot);
    return name;
}

} // namespace

bool RegisterQtTest(const char* file, void (*initMain)(), TQtTestFactory create)
{
    const auto [it, inserted] = Registry().emplace(BaseNameOf(file), TEntry{initMain, create});
    // emplace keeps the earlier entry, so a duplicate name would otherwise leave the second class
    // silently unrun.
    if (!inserted) {
        std::fprintf(stderr, "Two Qt Test classes are registered as %s\n", it->first.c_str());
        std::abort();
    }
    return true;
}

QString CurrentQtTest() { return QString::fromStdString(Current()); }

} // namespace testmain

int main(int argc, char** argv)
{
    const auto& registry = testmain::Registry();
    if (argc < 2 || std::strcmp(argv[1], "--list") == 0) {
        for (const auto& [name, entry] : registry)
            std::printf("%s\n", name.c_str());
        return argc < 2 ? 2 : 0;
    }
    const auto found = registry.find(argv[1]);
    if (found == registry.end()) {
        std::fprintf(stderr, "No Qt Test class is registered as %s (--list names them)\n", argv[1]);
        return 2;
    }
    testmain::Current() = found->first;
    // The class's name stands where QTEST_MAIN's program name would; Qt Test reads its options after it.
    argv[1] = argv[0];
    --argc;
    ++argv;
    // Runs before QApplication exists, for settings that must precede it.
    found->second.initMain();
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    int result = 0;
    {
        // The inner scope destroys the test object while the application is still alive.
        const std::unique_ptr<QObject> test = found->second.create();
        result = QTest::qExec(test.get(), argc, argv);
    }
    return result;
}

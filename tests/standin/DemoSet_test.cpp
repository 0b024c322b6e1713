// The demo data set answers each command with one file, and refuses to start when it would not.
#include "tests/standin/Demo.h"
#include "tests/standin/StandinServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Creates the parent folders as well, so callers may name files in folders that do not exist yet.
// The content is just a root element, which is enough for tests that look at file names and not at
// answers.
bool Touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("<response/>") > 0;
}

// A fixtures folder holding every file the demo set names, plus the given ones.
bool MakeRoot(const QTemporaryDir& dir, const QStringList& extra)
{
    // These include the targets of shared answers: user_data.xml serves get_user_info and
    // set_user_info.xml serves sub_set_user_info. Were a file the set names left out here,
    // demoAnswerFiles would fail for that reason and hide the one a test is after.
    QStringList files{QStringLiteral("standin/users/user_data.xml"), QStringLiteral("standin/users/set_user_info.xml"),
                      QStringLiteral("standin/dictionaries/getlist_curr.xml"),
                      QStringLiteral("standin/demo/getlist_files_info.xml"),
                      QStringLiteral("standin/operations/getlist_finoperation.xml"),
                      QStringLiteral("standin/accounts/named/settlement_account_created.xml")};
    // An extra file whose base name matches one above, but in another folder, is how a test makes
    // a command ambiguous.
    files << extra;
    for (const QString& f : files)
        if (!Touch(dir.filePath(f)))
            return false;
    // Every folder of the set exists, even one this root gives no file.
    return QDir(dir.path()).mkpath(QStringLiteral("standin/services"))
           && QDir(dir.path()).mkpath(QStringLiteral("standin/accounts"))
           && QDir(dir.path()).mkpath(QStringLiteral("standin/network"))
           && QDir(dir.path()).mkpath(QStringLiteral("standin/cards"))
           && QDir(dir.path()).mkpath(QStringLiteral("standin/settlement"))
           && QDir(dir.path()).mkpath(QStringLiteral("standin/access"));
}

} // namespace

// Runs against the real fixtures folder, so adding a clashing fixture there fails this test.
TEST(DemoSet, ShippedSetAnswersEachCommandOnce)
{
    QHash<QString, QString> answers;
    QString error;
    ASSERT_TRUE(standin::demoAnswerFiles(standin::Server::fixturesFolder(), answers, &error)) << error.toStdString();
    EXPECT_EQ(answers.value(QStringLiteral("right_getparams_trust")), QStringLiteral("standin/users/right_getparams_trust.xml"));
    // get_user_info has no file of its own name in the result; it shares user_data.xml.
    EXPECT_EQ(answers.value(QStringLiteral("get_user_info")), QStringLiteral("standin/users/user_data.xml"));
    // The login is answered by a handler that checks the key, so it must not appear among the file
    // answers.
    EXPECT_FALSE(answers.contains(QStringLiteral("krv_authorize")));
    // The answers are paths relative to the fixtures root and have to be joined with it before the
    // disk is asked.
    for (auto it = answers.cbegin(); it != answers.cend(); ++it)
        EXPECT_TRUE(QFile::exists(QDir(standin::Server::fixturesFolder()).filePath(it.value()))) << it.value().toStdString();
}

TEST(DemoSet, AmbiguousSetIsRefusedNamingTheCommand)
{
    struct Case
    {
        const char* name;
        QStringList extra;
        // Part of the expected message: the command, a colon and the two rivals in the order they
        // are reported, which the test therefore pins too.
        const char* said;
    };
    const QList<Case> cases{
        {"two folders", {"standin/users/getlist_curr.xml"}, "getlist_curr: standin/dictionaries/getlist_curr.xml and standin/users/getlist_curr.xml"},
        {"file beside an alias", {"standin/demo/get_user_info.xml"}, "get_user_info: standin/demo/get_user_info.xml and standin/users/user_data.xml"},
        {"file for the login", {"standin/users/krv_authorize.xml"}, "krv_authorize: standin/users/krv_authorize.xml and the login handler"},
    };
    for (const Case& c : cases) {
        // A new folder for each case, since an extra file left from the previous case would add a
        // second clash.
        QTemporaryDir dir;
        ASSERT_TRUE(MakeRoot(dir, c.extra)) << c.name;
        QHash<QString, QString> answers;
        QString error;
        EXPECT_FALSE(standin::demoAnswerFiles(dir.path(), answers, &error)) << c.name;
        EXPECT_TRUE(error.contains(QLatin1String(c.said))) << c.name << ": " << error.toStdString();
        // A refused set must not hand out the part it had gathered before the clash.
        EXPECT_TRUE(answers.isEmpty()) << c.name;
    }

    // The variants of single tests below standin/users are not part of the set.
    QTemporaryDir dir;
    // MakeRoot already supplies getlist_curr in dictionaries, so a search that went down into
    // users/dialogs would find a second one and fail. Success shows that subfolders are not
    // searched.
    ASSERT_TRUE(MakeRoot(dir, {QStringLiteral("standin/users/dialogs/getlist_curr.xml")}));
    QHash<QString, QString> answers;
    QString error;
    EXPECT_TRUE(standin::demoAnswerFiles(dir.path(), answers, &error)) << error.toStdString();
    EXPECT_EQ(answers.value(QStringLiteral("getlist_curr")), QStringLiteral("standin/dictionaries/getlist_curr.xml"));
}

TEST(DemoSet, MissingAliasTargetIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(MakeRoot(dir, {}));
    // Removed after MakeRoot so that this is the single difference from a complete root. The
    // message is expected to name the command that borrows the file, sub_set_user_info.
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("standin/users/set_user_info.xml"))));
    QHash<QString, QString> answers;
    QString error;
    EXPECT_FALSE(standin::demoAnswerFiles(dir.path(), answers, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("sub_set_user_info: file missing"))) << error.toStdString();
}

TEST(DemoSet, ServerThatAlreadyAnswersADemoCommandIsRefused)
{
    standin::Server server{standin::ServerOptions{}};
    // What the handler returns does not matter; its being there is what makes the command taken.
    server.onCommand(QStringLiteral("getlist_curr"), [](const standin::RecordedRequest&) { return standin::Answer(); });
    QString error;
    EXPECT_FALSE(standin::installDemo(server, standin::DemoUser(), {}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("getlist_curr"))) << error.toStdString();
    // The clash is on another command, yet the login must be absent too: a refusal installs
    // nothing.
    EXPECT_FALSE(server.hasAnswer(QStringLiteral("krv_authorize")));

    // A second server without the earlier handler shows that the handler alone caused the refusal.
    standin::Server fresh{standin::ServerOptions{}};
    EXPECT_TRUE(standin::installDemo(fresh, standin::DemoUser(), {}, &error)) << error.toStdString();
    EXPECT_TRUE(fresh.hasAnswer(QStringLiteral("krv_authorize")));
    EXPECT_TRUE(fresh.hasAnswer(QStringLiteral("getlist_fin_reasons_blocking")));
}

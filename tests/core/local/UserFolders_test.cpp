/*
 * Checks how the user's data folder is set up at program start, on real temporary folders.
 * InitGlobalVars takes the program folder and the application-data folder, creates what is
 * missing, fills it from the program's Template folder and narrows the permissions; failure comes
 * as an exception. The Path functions give the paths set by the latest call, so the tests read
 * them only after it. RefreshSeededFiles is tested separately: it brings single files up to date
 * in a folder that already exists.
 */
#include "core/local/UserFolders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

#include <sys/stat.h>

namespace UserFolders_test {

namespace {

// Creates the parent folders too and replaces existing content. A failed ASSERT_TRUE leaves only
// this helper, not the calling test.
void Touch(const QString& path, const QByteArray& content = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Turns the exception into text, so an empty result means success. Other exception types pass
// through and fail the test.
QString ErrorOf(const QString& program, const QString& appData)
{
    try {
        InitGlobalVars(program, appData);
    } catch (const std::runtime_error& e) {
        return QString::fromStdString(e.what());
    }
    return QString();
}

} // namespace

TEST(UserFolders, FirstStartSeedsEachSubfolderByItsOwnName)
{
    QTemporaryDir program, appData;
    // Two seeds compete for parameters/Lang: Template/Lang and the Lang folder inside
    // Template/parameters. Img has only its own seed, so it shows that a subfolder of parameters
    // is still filled when the parent's copy didn't bring it.
    const QString seed = program.filePath("Template/");
    Touch(seed + "temporary/readme.txt");
    Touch(seed + "Img/status.png", "png");      // seeds parameters/Img
    Touch(seed + "Lang/ru.xml", "<ru/>");      // seeds parameters/Lang
    Touch(seed + "parameters/keep.txt");
    Touch(seed + "parameters/Lang/from-parameters.xml");  // comes along with parameters/
    Touch(seed + "Logs/sub/deep.txt", "deep");

    ASSERT_EQ(ErrorOf(program.path(), appData.path()), QString());
    const QString data = appData.filePath("Zentavo/Brevanto/");
    // The returned paths end with a slash, and callers append names directly.
    EXPECT_EQ(PathData(), data);
    EXPECT_EQ(PathProgram(), program.path() + "/");
    EXPECT_EQ(PathParameters(), data + "parameters/");
    EXPECT_EQ(PathTemporary(), data + "temporary/");
    EXPECT_EQ(PathImages(), data + "parameters/Img/");

    EXPECT_TRUE(QFile::exists(data + "temporary/readme.txt"));
    EXPECT_TRUE(QFile::exists(data + "parameters/keep.txt"));
    EXPECT_TRUE(QFile::exists(data + "Logs/sub/deep.txt"));
    // Lang came with parameters/ and was then found existing: the Template/Lang seed is not used.
    EXPECT_TRUE(QFile::exists(data + "parameters/Lang/from-parameters.xml"));
    EXPECT_FALSE(QFile::exists(data + "parameters/Lang/ru.xml"));
    QFile png(data + "parameters/Img/status.png");
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    EXPECT_EQ(png.readAll(), "png");
    // No half copies are left beside the folders.
    EXPECT_EQ(QDir(data).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList({"Logs", "parameters", "temporary"}));
}

TEST(UserFolders, ExistingFoldersAreLeftAsTheyAre)
{
    QTemporaryDir program, appData;
    // Whether to seed is decided by the folder's existence, not file by file: new.txt doesn't
    // arrive, although nothing of that name is there.
    Touch(program.filePath("Template/temporary/new.txt"));
    Touch(appData.filePath("Zentavo/Brevanto/temporary/old.txt"));
    ASSERT_EQ(ErrorOf(program.path(), appData.path()), QString());
    EXPECT_TRUE(QFile::exists(PathTemporary() + "old.txt"));
    EXPECT_FALSE(QFile::exists(PathTemporary() + "new.txt"));
}

TEST(UserFolders, WithoutSeedEveryFolderIsMadeEmpty)
{
    QTemporaryDir program, appData;
    ASSERT_EQ(ErrorOf(program.path(), appData.path()), QString());
    // A missing Template is no error; the same five folders are made, just without content.
    for (const char* sub : {"parameters", "temporary", "Logs", "parameters/Lang", "parameters/Img"})
        EXPECT_TRUE(QFileInfo(PathData() + sub).isDir()) << sub;
    EXPECT_TRUE(QDir(PathImages()).isEmpty());
}

TEST(UserFolders, AFolderThatCannotBeMadeStopsTheStart)
{
    QTemporaryDir program, dir;
    // The application-data folder is a file: nothing can be made in it (for root too).
    Touch(dir.filePath("appdata"));
    // Only the beginning is compared, so the message may go on after the path.
    const QString error = ErrorOf(program.path(), dir.filePath("appdata"));
    EXPECT_TRUE(error.startsWith("Cant create dir:" + dir.filePath("appdata/Zentavo"))) << error.toStdString();

    // A subfolder blocked by a file of its name.
    QTemporaryDir appData;
    // Touch also creates the data folder above it, so this start gets past the first step and
    // fails at the subfolder, where the same inner message follows a second text.
    Touch(appData.filePath("Zentavo/Brevanto/temporary"));
    const QString sub = ErrorOf(program.path(), appData.path());
    EXPECT_TRUE(sub.startsWith("Не удается создать директорию: Cant create dir:")) << sub.toStdString();
}

TEST(UserFolders, ASeedThatCannotBeCopiedStopsTheStartAndLeavesNoPart)
{
    QTemporaryDir program, appData;
    Touch(program.filePath("Template/parameters/a.txt"));
    // A dangling link cannot be copied.
    ASSERT_TRUE(QFile::link(program.filePath("Template/nowhere"), program.filePath("Template/parameters/b.txt")));
    const QString error = ErrorOf(program.path(), appData.path());
    EXPECT_EQ(error, "Не удается копировать папку " + program.filePath("Template/parameters/") + " в "
                         + appData.filePath("Zentavo/Brevanto/parameters/"));
    // Not even a.txt, which could be copied, may remain. A half-filled parameters folder would
    // count as existing at the next start and would then never be seeded.
    EXPECT_EQ(QDir(appData.filePath("Zentavo/Brevanto")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList());
}

TEST(UserFolders, EverythingInTheDataFolderIsTheOwnersOnly)
{
    // lstat looks at a link itself, not its target. The mask drops the file type and keeps the
    // permission bits; -1 for a missing path equals none of the expected modes.
    const auto mode = [](const QString& path) {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    // First start: made and seeded folders and files.
    {
        QTemporaryDir program, appData;
        Touch(program.filePath("Template/temporary/readme.txt"));
        // The seed is 0444, without write permission even for the owner. Its copy must still
        // become 0600, since the user has to be able to change it.
        QFile::setPermissions(program.filePath("Template/temporary/readme.txt"),
                              QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        Touch(program.filePath("Template/Img/run.sh"));
        // Mode 0705 in the seed: the copy keeps the owner's execute bit and loses the rights of
        // others, giving 0700.
        QFile::setPermissions(program.filePath("Template/Img/run.sh"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
        ASSERT_EQ(ErrorOf(program.path(), appData.path()), QString());
        // Includes the folder between the application-data folder and the data folder, which is
        // created on the way.
        for (const QString& folder : {appData.filePath("Zentavo"), PathData(), PathParameters(), PathTemporary(),
                                      PathData() + "Logs", PathParameters() + "Lang", PathImages()})
            EXPECT_EQ(mode(folder), 0700) << folder.toStdString();
        EXPECT_EQ(mode(PathTemporary() + "readme.txt"), 0600);
        EXPECT_EQ(mode(PathImages() + "run.sh"), 0700);
    }
    // A data folder an earlier version left readable by all; a link out of it is not followed.
    QTemporaryDir program, appData, outside;
    const QString data = appData.filePath("Zentavo/Brevanto/");
    Touch(data + "Options.ini");
    Touch(data + "Logs/2023-09-13/Brevanto.log");
    Touch(outside.filePath("shared.txt"));
    ASSERT_EQ(::chmod(QFile::encodeName(outside.filePath("shared.txt")).constData(), 0644), 0);
    // The link leads to a folder outside. If the permissions were narrowed through it, a file that
    // doesn't belong to the program would change.
    ASSERT_TRUE(QFile::link(outside.path(), data + "elsewhere"));
    // Modes are set explicitly because those of new files and folders depend on the process's
    // umask.
    for (const QString& path : {data, data + "Logs", data + "Logs/2023-09-13"})
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0755), 0);
    for (const QString& path : {data + "Options.ini", data + "Logs/2023-09-13/Brevanto.log"})
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);

    ASSERT_EQ(ErrorOf(program.path(), appData.path()), QString());
    // Existing folders keep their content, as tested above, but their permissions are still
    // narrowed, down to files in nested folders.
    for (const QString& path : {data, data + "Logs", data + "Logs/2023-09-13"})
        EXPECT_EQ(mode(path), 0700) << path.toStdString();
    for (const QString& path : {data + "Options.ini", data + "Logs/2023-09-13/Brevanto.log"})
        EXPECT_EQ(mode(path), 0600) << path.toStdString();
    EXPECT_EQ(mode(outside.filePath("shared.txt")), 0644);
}

TEST(UserFolders, SeededFilesFollowTheProgramWithoutTouchingTheUsersOwn)
{
    QTemporaryDir seed, folder;
    // The time is set after writing, because writing would move it to now. ReadWrite opens the
    // file without emptying it.
    const auto write = [](const QString& path, const QByteArray& content, const QDateTime& when) {
        Touch(path, content);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    };
    // The marker keeps a missing file apart from an empty one.
    const auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    // The two times lie nine days apart, so the file system's time resolution can't affect the
    // comparison.
    const QDateTime old = QDateTime::currentDateTime().addDays(-10), newer = QDateTime::currentDateTime().addDays(-1);
    write(seed.filePath("ru.xml"), "new ru", newer);      // the program ships a newer file
    write(folder.filePath("ru.xml"), "old ru", old);
    write(seed.filePath("en.xml"), "shipped en", old);    // the user's copy is newer: theirs
    write(folder.filePath("en.xml"), "user en", newer);
    write(seed.filePath("PaymentOrder.fr3"), "report", newer);   // new in this version

    QString reason;
    // Without replacing: only what is missing arrives.
    ASSERT_TRUE(RefreshSeededFiles(seed.path(), folder.path(), false, reason)) << reason.toStdString();
    // The shipped ru.xml is newer, but without replacing an existing file stays as it is.
    EXPECT_EQ(read(folder.filePath("ru.xml")), "old ru");
    EXPECT_EQ(read(folder.filePath("PaymentOrder.fr3")), "report");
    // The copy is closed to group and others, as in the folders made at the first start.
    EXPECT_EQ(QFile::permissions(folder.filePath("PaymentOrder.fr3")) & (QFile::ReadOther | QFile::ReadGroup), 0);

    ASSERT_TRUE(RefreshSeededFiles(seed.path(), folder.path(), true, reason)) << reason.toStdString();
    // With replacing, the newer file wins: the ru.xml seed is 1 day old against 10, so it is
    // copied; the en.xml seed is 10 days old against 1, so the user's text stays.
    EXPECT_EQ(read(folder.filePath("ru.xml")), "new ru");
    EXPECT_EQ(read(folder.filePath("en.xml")), "user en");
    // Once copied, the copy is the newer one: a second start copies nothing.
    write(folder.filePath("ru.xml"), "edited", QDateTime::currentDateTime());
    // The edited copy is dated now and the seed one day back, so the user's change survives a
    // further run with replacing on.
    ASSERT_TRUE(RefreshSeededFiles(seed.path(), folder.path(), true, reason));
    EXPECT_EQ(read(folder.filePath("ru.xml")), "edited");
    // No partial copies are left beside the files.
    QStringList files = QDir(folder.path()).entryList(QDir::Files);
    // Sorting a QStringList puts upper case before lower case, hence PaymentOrder.fr3 in front.
    files.sort();
    EXPECT_EQ(files, QStringList({"PaymentOrder.fr3", "en.xml", "ru.xml"}));

    // A seed that is missing changes nothing and is no failure.
    EXPECT_TRUE(RefreshSeededFiles(seed.filePath("none"), folder.path(), true, reason));
}

} // namespace UserFolders_test

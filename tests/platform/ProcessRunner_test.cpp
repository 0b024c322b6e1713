/*
 * Runs real programs through the process runner and checks what comes back: arguments, exit code,
 * output, time-out and start failure. The last test uses a recording desktop service to see which
 * addresses would be opened.
 */
#include "platform/ui/ProcessRunner.h"
#include "platform/ui/DesktopService.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ProcessRunner_test {

TEST(ProcessRunner, PassesArgumentsUnchangedAndReportsExitCode)
{
    // A shell string would split or expand these; an argument list keeps them whole.
    const QStringList args{"-c", "printf '%s|' \"$@\"; exit 3", "sh", "a b", "$HOME", "x;rm -rf /"};
    // "sh" fills $0, so "$@" holds the three arguments after it, and printf repeats its format
    // once for each.
    const ui::ProcessResult r = ui::qtProcessRunner()->run("/bin/sh", args, QString(), 10000);
    ASSERT_TRUE(r.started);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.output, QByteArray("a b|$HOME|x;rm -rf /|"));
}

TEST(ProcessRunner, EndsAProgramPastItsTimeOut)
{
    const ui::ProcessResult r = ui::qtProcessRunner()->run("/bin/sleep", {"30"}, QString(), 200);
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.timedOut);
    EXPECT_EQ(r.errorText, "Timeout");
}

TEST(ProcessRunner, ReportsAMissingProgram)
{
    // A fresh, empty folder ensures that the program's path does not exist.
    QTemporaryDir dir;
    const ui::ProcessResult r = ui::qtProcessRunner()->run(dir.filePath("nothing-here"), {}, QString(), 1000);
    EXPECT_FALSE(r.started);
    EXPECT_FALSE(r.errorText.isEmpty());
}

TEST(DesktopService, OpensOnlyHttpsAddresses)
{
    ui::RecordingDesktopService d;
    EXPECT_TRUE(d.openUrl(QUrl("https://example.org/page")));
    for (const char* bad : {"http://example.org", "file:///etc/passwd", "javascript:alert(1)", "https://"})
        EXPECT_FALSE(d.openUrl(QUrl(bad))) << bad;
    EXPECT_EQ(d.opened, QStringList{"https://example.org/page"});
}

} // namespace ProcessRunner_test

/*
 * Checks settings kept as INI text at two levels. The document level works in memory: it parses
 * text, finds sections and keys without regard to case, changes single lines and serializes the
 * result. The file level puts a path under it: reads are answered from text already loaded, while
 * a write first takes in what others have put on disk, then replaces the file through a temporary
 * one. Failed writes return false with a reason and leave the file as it was. The file tests work
 * in temporary folders of their own.
 */
#include "platform/IniFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/support/FileHelpers.h"
#include "tests/support/FileOpens.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <tuple>

namespace IniFile_test {

namespace {

} // namespace

TEST(IniDocument, MatchesNamesWithoutCaseAndTrimsValues)
{
    // Holds a repeated key, a repeated section, paired and unpaired quotes and a line without an
    // equals sign, so that one text shows which entry wins and what is stripped.
    const TIniDocument doc(
        "; comment\n"
        "[Sign]\n"
        "  Type = SimpleHash  \n"
        "quoted=\"  two words \"\n"
        "single='x'\n"
        "half=\"x\n"
        "noequals\n"
        "Type=second\n"
        "[sign]\n"
        "type=later section\n"
        "[Пример]\n"
        "Ключ=значение\n");
    EXPECT_TRUE(doc.SectionExists("SIGN"));
    EXPECT_EQ(doc.ReadString("sign", "TYPE", "d"), "SimpleHash");  // first key, first section
    // Spaces are trimmed outside the quotes only; those inside belong to the value.
    EXPECT_EQ(doc.ReadString("Sign", "quoted", "d"), "  two words ");
    EXPECT_EQ(doc.ReadString("Sign", "single", "d"), "x");
    // A quote without its partner is part of the value and stays.
    EXPECT_EQ(doc.ReadString("Sign", "half", "d"), "\"x");
    EXPECT_EQ(doc.ReadString("Sign", "noequals", "d"), "d");
    EXPECT_EQ(doc.ReadString("Sign", "missing", "d"), "d");
    EXPECT_EQ(doc.ReadString("Other", "Type", "d"), "d");
    // Case is ignored for Cyrillic names too, not just for ASCII.
    EXPECT_EQ(doc.ReadString("пример", "ключ", "d"), "значение");
    // Keys come in file order and in the file's spelling. Type is listed once although it occurs
    // twice, and the line without an equals sign is no key.
    EXPECT_EQ(doc.ReadSection("Sign"), QStringList({"Type", "quoted", "single", "half"}));
}

TEST(IniDocument, WriteChangesOneLineAndKeepsTheRest)
{
    // A byte order mark, CRLF line ends, bytes that are not valid UTF-8 and a last line without an
    // end: a rewrite must not normalize any of these.
    const QByteArray original =
        "\xEF\xBB\xBF; keep me\r\n"
        "[Main]\r\n"
        "Lang = en\r\n"
        "odd line \xFF\xFE bytes\r\n"
        "\r\n"
        "[Colors]\r\n"
        "clrRed=$009797FF";
    TIniDocument doc(original);
    // The key keeps the spelling it has in the file, Lang and not lang, but the spaces around the
    // equals sign go, since the line is written anew.
    doc.WriteString("MAIN", "lang", "ru");
    // A new key goes after the section's last filled line, before the blank line that sets off the
    // next section.
    doc.WriteString("main", "SaveLogs", "1");
    // An unknown section is added at the end. The last line had no line end, so it gets one first;
    // otherwise [Proxy] would be glued to the colour value.
    doc.WriteString("Proxy", "port", "8080");
    EXPECT_EQ(doc.Serialize(),
              QByteArray("\xEF\xBB\xBF; keep me\r\n"
                         "[Main]\r\n"
                         "Lang=ru\r\n"
                         "odd line \xFF\xFE bytes\r\n"
                         "SaveLogs=1\r\n"
                         "\r\n"
                         "[Colors]\r\n"
                         "clrRed=$009797FF\r\n"
                         "[Proxy]\r\n"
                         "port=8080\r\n"));
    // Untouched text survives a round trip byte for byte.
    EXPECT_EQ(TIniDocument(original).Serialize(), original);
}

// Found by fuzzing: a name that begins with U+FEFF lost it when its line was read back.
TEST(IniDocument, NamesKeepALeadingByteOrderMark)
{
    TIniDocument doc("[A]\nx=1\n");
    // The section name itself starts with a bracket, so its header reads [[A] and must stay apart
    // from [A].
    doc.WriteString("[A", QString(2, QChar(0xFEFF)) + "k", "v");
    const TIniDocument again(doc.Serialize());
    EXPECT_EQ(again.ReadString("[A", QString(2, QChar(0xFEFF)) + "k", "d"), "v");
    // The marks are part of the name: a key without them is another key.
    EXPECT_EQ(again.ReadString("[A", "k", "d"), "d");
    EXPECT_EQ(again.ReadString("A", "x", "d"), "1");
}

TEST(IniDocument, DeleteAndEraseAffectOnlyTheirEntries)
{
    TIniDocument doc("[A]\nx=1\ny=2\nX=again\n[B]\nz=3\n[C]\nw=4\n[b]\nz=old\n");
    // Both x=1 and X=again go. If only the first were removed, the second would come into view and
    // the key would seem to have got an old value back.
    doc.DeleteKey("a", "X");
    // Repeated sections go together for the same reason: [B] and the later [b] are both erased,
    // while [C] between them stays.
    doc.EraseSection("b");
    EXPECT_EQ(doc.Serialize(), QByteArray("[A]\ny=2\n[C]\nw=4\n"));
    EXPECT_FALSE(doc.ValueExists("B", "z"));
}

// Look-ups are indexed: after every kind of change, reads still see the lines where they are now, the first
// section and key of a name still win, and thousands of sections written one after another read back.
TEST(IniDocument, ReadsFollowEveryChange)
{
    TIniDocument doc("[A]\nx=1\n\n[B]\ny=2\n[a]\nx=shadowed\n");
    EXPECT_EQ(doc.ReadString("b", "Y", "d"), "2");
    doc.WriteString("A", "new", "inserted");   // a line inserted before [B]
    // The insertion moved [B] down one line; an index still holding the old line numbers would
    // miss it here.
    EXPECT_EQ(doc.ReadString("B", "y", "d"), "2");
    EXPECT_EQ(doc.ReadString("A", "new", "d"), "inserted");
    doc.WriteString("b", "z", "appended");     // a line inserted before the repeated [a]
    EXPECT_EQ(doc.ReadString("A", "x", "d"), "1");
    doc.DeleteKey("A", "x");
    EXPECT_EQ(doc.ReadString("A", "x", "d"), "d");   // the repeated section stays hidden
    EXPECT_EQ(doc.ReadSection("B"), QStringList({"y", "z"}));
    doc.EraseSection("A");
    // The repeated [a] was erased along with [A], so it does not surface once the first one is
    // gone.
    EXPECT_FALSE(doc.SectionExists("a"));
    EXPECT_EQ(doc.ReadString("B", "z", "d"), "appended");
    doc.WriteString("C", "k", "1");            // appended at the end: the index carries on
    doc.WriteString("C", "l", "2");
    // Overwrites k in its place: the order stays k, l and the lower-case spelling is kept, as the
    // next check shows.
    doc.WriteString("c", "K", "3");
    EXPECT_EQ(doc.ReadSectionValues("C"), (QList<std::pair<QString, QString>>{{"k", "3"}, {"l", "2"}}));
    // Parsing replaces the whole content instead of merging, so [B] is gone afterwards.
    doc.Parse("[C]\nk=parsed\n");
    EXPECT_EQ(doc.ReadString("C", "k", "d"), "parsed");
    EXPECT_FALSE(doc.SectionExists("B"));

    TIniDocument many;
    // Forty thousand writes, each of which has to look up its section first; a scan of the whole
    // text per write would make this test very slow.
    for (int i = 0; i < 20000; ++i) {
        const QString section = QStringLiteral("File_") + QString::number(i);
        many.WriteString(section, "file_name", QString::number(i) + ".csv");
        many.WriteString(section, "file_rows_count", QString::number(i));
    }
    const TIniDocument back(many.Serialize());
    // The step of 997 samples 21 sections from 0 to 19940, looked up in another case than they
    // were written in.
    for (int i = 0; i < 20000; i += 997)
        EXPECT_EQ(back.ReadString(QStringLiteral("file_") + QString::number(i), "FILE_NAME", "d"), QString::number(i) + ".csv");
    EXPECT_FALSE(back.SectionExists("File_20000"));
}

TEST(IniDocument, RefusesEntriesThatWouldChangeTheFileStructure)
{
    struct Case { const char* section; const char* key; const char* value; };
    // Each entry would read back as something else: a line break in a value starts a new line or
    // even a section, a closing bracket ends the section name early, an equals sign in a key moves
    // the split, and a leading semicolon turns the line into a comment. Empty or blank names are
    // refused too.
    const Case bad[] = {
        {"Main", "Lang", "ru\n[Authorization]"}, {"Main", "Lang", "ru\r"}, {"Ma]in", "k", "v"},
        {"Main", "a=b", "v"}, {"", "k", "v"}, {"Main", " ", "v"}, {"Main", ";k", "v"}, {"M\nx", "k", "v"},
    };
    for (const Case& c : bad) {
        QString reason;
        EXPECT_FALSE(TIniDocument::CheckEntry(c.section, c.key, c.value, reason)) << c.section << c.key;
        EXPECT_FALSE(reason.isEmpty());
    }
    QString reason;
    // Inside a value the same signs do no harm: the key ends at the first equals sign, and the
    // rest of the line is the value.
    EXPECT_TRUE(TIniDocument::CheckEntry("Main", "Lang", "a=b;[c]", reason));
}

TEST(IniFile, MissingFileReadsDefaultsAndFirstWriteCreatesIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Options.ini");
    TIniFile ini(path);
    // A file that does not exist yet is an ordinary first start, not an error.
    EXPECT_TRUE(ini.LoadError().isEmpty());
    EXPECT_EQ(ini.ReadInteger("Place", "CountryCode", 643), 643);
    // Reading a default must not create the file or store the default in it.
    EXPECT_FALSE(QFile::exists(path));

    QString reason;
    ASSERT_TRUE(ini.WriteInteger("Place", "CountryCode", 398, reason)) << reason.toStdString();
    ASSERT_TRUE(ini.WriteBool("Main", "SaveLogs", false, reason));
    EXPECT_EQ(ReadAll(path), QByteArray("[Place]\nCountryCode=398\n[Main]\nSaveLogs=0\n"));
    EXPECT_EQ(ini.ReadInteger("place", "countrycode", 0), 398);
    // A new object reads the path again, which shows that the value reached the disk and not just
    // the first object's memory; false is stored as 0.
    EXPECT_EQ(TIniFile(path).ReadBool("MAIN", "savelogs", true), false);
}

TEST(IniFile, IntegerAndBooleanForms)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.ini");
    WriteAll(path, "[S]\na=42\nb=-7\nc=+3\nd=12a\ne=\nf=0x10\ng=99999999999\nt=2\nz=0\n");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("S", "a", 1), 42);
    EXPECT_EQ(ini.ReadInteger("S", "b", 1), -7);
    EXPECT_EQ(ini.ReadInteger("S", "c", 1), 3);
    // Trailing letters, an empty value, hexadecimal and a number beyond 32 bits give the caller's
    // default, just as a missing key does; no partial 12 is taken from 12a.
    for (const char* key : {"d", "e", "f", "g", "missing"})
        EXPECT_EQ(ini.ReadInteger("S", key, 5), 5) << key;
    // Numbers other than 1 count as true as well.
    EXPECT_TRUE(ini.ReadBool("S", "t", false));
    EXPECT_FALSE(ini.ReadBool("S", "z", true));
    EXPECT_TRUE(ini.ReadBool("S", "d", true));
}

TEST(IniFile, WriteStartsFromTheFileOnDiskSoOtherWritersAreKept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Options.ini");
    // Both objects are made before the file exists, so the second knows nothing of the first one's
    // write. Saving just its own text would drop the Servers section.
    TIniFile first(path);
    TIniFile second(path);
    QString reason;
    ASSERT_TRUE(first.WriteString("Servers", "1", "host-a;A", reason));
    ASSERT_TRUE(second.WriteString("Main", "Lang", "en", reason));
    const TIniFile fresh(path);
    EXPECT_EQ(fresh.ReadString("Servers", "1", ""), "host-a;A");
    EXPECT_EQ(fresh.ReadString("Main", "Lang", ""), "en");
    // The writer's own view follows its write.
    EXPECT_EQ(second.ReadString("Servers", "1", ""), "host-a;A");
}

// Reads and writes work from the text read once; the file is read again only after someone else changed it.
TEST(IniFile, TheFileIsReadAgainOnlyAfterItChangedOnDisk)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Options.ini");
    WriteAll(path, "[Main]\nLang=ru\n");
    // Created after the file is written and before the first reader, so that the setup is not
    // counted and the first load is.
    TFileOpens opens(dir.path(), "Options.ini");
    ASSERT_TRUE(opens.IsValid());
    TIniFile ini(path);
    EXPECT_EQ(opens.Count(), 1);
    QString reason;
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(ini.WriteInteger("Main", "AutoRate", i, reason)) << reason.toStdString();
    // The object's own saves do not look like someone else's change, so there is nothing to
    // reload.
    EXPECT_FALSE(ini.Refresh());
    EXPECT_EQ(ini.ReadString("Main", "Lang", ""), "ru");
    EXPECT_EQ(opens.Count(), 1);

    // Another object of the file shares the one reading; what it writes the first one takes from it without a
    // read; a change by another program in place is read once.
    TIniFile other(path);
    EXPECT_EQ(other.ReadString("Main", "AutoRate", ""), "4");
    ASSERT_TRUE(other.WriteString("Servers", "1", "host;A", reason));
    EXPECT_EQ(opens.Count(), 1);
    // This object has not seen the other one's Servers entry yet; the write has to take it in
    // first, and does so without opening the file.
    ASSERT_TRUE(ini.WriteString("Main", "Lang", "en", reason));
    EXPECT_EQ(opens.Count(), 1);
    EXPECT_EQ(other.ReadString("Main", "Lang", ""), "ru") << "a write changes its own object's reading only";
    EXPECT_EQ(ini.ReadString("Servers", "1", ""), "host;A");
    QByteArray text = ReadAll(path);
    // One byte longer than before, so the size changes as well, and the new text fully covers the
    // old one when written from the start without truncating.
    text.replace("host;A", "host;Bb");
    {
        // Opened for reading and writing, the file is changed in place and not replaced. The
        // enclosing block closes it, so the bytes are on disk before the refresh.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.write(text);
    }
    // Taken only now, because the test's own read and write above may have been counted too.
    const int before = opens.Count();
    EXPECT_TRUE(ini.Refresh());
    EXPECT_EQ(ini.ReadString("Servers", "1", ""), "host;Bb");
    // The first refresh has taken the change in, so a second one finds nothing new and the count
    // rises by one in total.
    EXPECT_FALSE(ini.Refresh());
    EXPECT_EQ(opens.Count(), before + 1);
}

// A file too large for settings, or one with NUL bytes, reads as empty with the reason and is never replaced.
TEST(IniFile, AnOversizedOrDamagedFileIsRefusedAndLeftAsItIs)
{
    QByteArray oversized;
    // The loop below passes the limit by at most one line of 8 bytes, so 16 spare bytes are enough
    // to avoid another allocation.
    oversized.reserve(TIniFile::MaxFileBytes + 16);
    oversized += "[Main]\n";
    while (oversized.size() <= TIniFile::MaxFileBytes)
        oversized += "Lang=en\n";
    // The damaged text is given with its length of 26 bytes, since its NUL bytes would otherwise
    // cut it short. Each reason is a part of the message that is expected.
    const struct
    {
        const char* what;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"oversized", oversized, "больше 16 МБ"},
        {"damaged", QByteArray("[Main]\nLang=en\n\0\0\x13\x88garbage", 26), "повреждён"},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath("Options.ini");
        WriteAll(path, c.bytes);
        TIniFile ini(path);
        EXPECT_TRUE(ini.Refused()) << c.what;
        EXPECT_TRUE(ini.LoadError().contains(QString::fromUtf8(c.reason))) << ini.LoadError().toStdString();
        EXPECT_TRUE(ini.LoadError().contains(path)) << c.what;
        // The default comes back although both texts contain Lang=en: nothing is taken from a
        // refused file, not even its readable beginning.
        EXPECT_EQ(ini.ReadString("Main", "Lang", "ru"), "ru") << c.what;
        QString reason;
        EXPECT_FALSE(ini.WriteString("Main", "Lang", "de", reason)) << c.what;
        EXPECT_FALSE(ini.EraseSection("Main", reason)) << c.what;
        // A refused write gives the same message as the load, so the user learns why the file
        // cannot be used.
        EXPECT_EQ(reason, ini.LoadError());
        // Compared as a plain condition, so that a mismatch does not print megabytes of text.
        EXPECT_TRUE(ReadAll(path) == c.bytes) << c.what;
        // The refusal comes before a temporary file is left in the folder.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"Options.ini"})) << c.what;
    }
}

TEST(IniFile, WriteFailureKeepsTheFileAndGivesAReason)
{
    QTemporaryDir dir;
    // A folder where the file should be: it can be neither read as a file nor replaced.
    const QString blocked = dir.filePath("Options.ini");
    ASSERT_TRUE(QDir().mkdir(blocked));
    QString reason;
    TIniFile onFolder(blocked);
    EXPECT_FALSE(onFolder.WriteString("Main", "Lang", "en", reason));
    EXPECT_FALSE(reason.isEmpty());

    // A file whose folder is a file.
    WriteAll(dir.filePath("plain"), "x");
    TIniFile noFolder(dir.filePath("plain/Options.ini"));
    // Cleared so that the message of the first failure cannot satisfy the check below.
    reason.clear();
    EXPECT_FALSE(noFolder.WriteString("Main", "Lang", "en", reason));
    EXPECT_FALSE(reason.isEmpty());

    // A refused value leaves the file as it was.
    const QString path = dir.filePath("ok.ini");
    WriteAll(path, "[Main]\nLang=ru\n");
    TIniFile ini(path);
    EXPECT_FALSE(ini.WriteString("Main", "Lang", "en\n[Authorization]\nHost=x", reason));
    EXPECT_EQ(ReadAll(path), QByteArray("[Main]\nLang=ru\n"));
    // The object's own view must not keep the refused value either; otherwise it would differ from
    // the disk.
    EXPECT_EQ(ini.ReadString("Main", "Lang", ""), "ru");
}

// A value written as the file reads it already (spaces and quotes around it aside) is no change: the file is not
// replaced, so a start that sets its settings again writes nothing.
TEST(IniFile, AWriteThatChangesNothingLeavesTheFileAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Options.ini");
    const QByteArray text = "[Main]\nLang = ru\nName=\"two words\"\n[Colors]\nclrRed=$00FF\n";
    WriteAll(path, text);
    // A replace makes a new file: the same inode tells that none was made.
    const auto inode = [&] {
        // Zero stands for a file that could not be examined.
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const ino_t before = inode();
    TIniFile ini(path);
    QString reason;
    // Names differ in case and values come without the spaces or quotes of the file, so the
    // comparison has to be made with the value as read, not with the line's bytes.
    for (const auto& [section, key, value] : {std::tuple{"main", "LANG", "ru"}, std::tuple{"Main", "Name", "two words"},
                                              std::tuple{"Colors", "clrRed", "$00FF"}})
        ASSERT_TRUE(ini.WriteString(section, key, value, reason)) << reason.toStdString();
    EXPECT_EQ(ReadAll(path), text);
    EXPECT_EQ(inode(), before);
    // A real change rewrites its own line only: Lang loses its spaces, while Name keeps its
    // quotes.
    ASSERT_TRUE(ini.WriteString("Main", "Lang", "en", reason));
    EXPECT_EQ(ReadAll(path), QByteArray("[Main]\nLang=en\nName=\"two words\"\n[Colors]\nclrRed=$00FF\n"));
}

TEST(IniFile, ReplaceLeavesNoTemporaryFilesBehind)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Sort.ini");
    TIniFile ini(path);
    QString reason;
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(ini.WriteInteger("grid_field_sort", "n", i, reason));
    ASSERT_TRUE(ini.EraseSection("GRID_field_sort", reason));
    ASSERT_TRUE(ini.WriteString("x", "k", "v", reason));
    ASSERT_TRUE(ini.DeleteKey("X", "K", reason));
    // Hidden files are listed too, so a temporary with a leading dot would also show up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"Sort.ini"}));
    // Erasing a section removes its header, but deleting the last key of one leaves the empty
    // header behind.
    EXPECT_EQ(ReadAll(path), QByteArray("[x]\n"));
}

TEST(IniFile, WrittenFilesAreTheOwnersOnly)
{
    QTemporaryDir dir;
    const QString fresh = dir.filePath("Options.ini");
    const QString older = dir.filePath("Fields.ini");
    WriteAll(older, "[a]\nb=1\n");
    // The older file starts out readable by group and others; a save must narrow that instead of
    // carrying it over to the new file.
    ASSERT_TRUE(QFile::setPermissions(older, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                 | QFile::ReadOther));
    QString reason;
    ASSERT_TRUE(TIniFile(fresh).WriteString("Proxy", "password", "x", reason)) << reason.toStdString();
    ASSERT_TRUE(TIniFile(older).WriteString("a", "b", "2", reason)) << reason.toStdString();
    // The mask keeps Qt's owner, group and other bits. It leaves out the user bits, 0x0700, which
    // describe the current user's access and would repeat the owner's here.
    for (const QString& path : {fresh, older})
        EXPECT_EQ(QFile::permissions(path) & 0x7077, QFile::ReadOwner | QFile::WriteOwner) << path.toStdString();
    EXPECT_EQ(ReadAll(older), QByteArray("[a]\nb=2\n"));
}

TEST(IniFile, AFileMarkedReadOnlyIsNotReplaced)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Options.ini");
    WriteAll(path, "[Main]\nLang=ru\n");
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QString reason;
    // Replacing a file needs write access to its folder, not to the file, so the system alone
    // would let this through; the mark has to be checked before the save.
    EXPECT_FALSE(TIniFile(path).WriteString("Main", "Lang", "en", reason));
    EXPECT_TRUE(reason.contains("только для чтения")) << reason.toStdString();
    EXPECT_EQ(ReadAll(path), QByteArray("[Main]\nLang=ru\n"));
}

TEST(IniFile, StaleTemporariesOfInterruptedSavesAreRemoved)
{
    QTemporaryDir dir;
    // An hour back, well past the time a running save would take.
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
    auto make = [&](const QString& name, bool aged) {
        const QString path = dir.filePath(name);
        WriteAll(path, "[a]\n");
        // Without this step the file keeps the current time and looks like a save in progress.
        if (aged) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
        }
    };
    make("Options.ini", true);
    make("Options.ini.anViXl", true);    // left by a killed save
    // Removed even though there is no Sort.ini beside it: the name and the age decide.
    make("Sort.ini.SNGKTy", true);
    make("Fields.ini.XcuUfg", false);    // another copy may be saving right now
    // Near misses, each old enough to go: six letters in a single case, a capitalized word, a
    // suffix with digits, one of seven letters, and a fitting suffix on a file that is not an
    // .ini.
    for (const char* name : {"Options.ini.backup", "Options.ini.BACKUP", "Options.ini.Backup", "Options.ini.aBc123",
                             "Options.ini.aBcDeFg", "notes.txt.anViXl"})
        make(QString::fromLatin1(name), true);    // somebody's copies, not temporaries' names

    // The two are the aged anViXl and SNGKTy; the return value counts files removed, not files
    // looked at.
    EXPECT_EQ(TIniFile::RemoveStaleTemporaries(dir.path()), 2);
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    // Sorted with regard to case, so capitals come first: Options.ini.Backup stands before
    // Options.ini.aBc123 in the expected list.
    left.sort();
    EXPECT_EQ(left, QStringList({"Fields.ini.XcuUfg", "Options.ini", "Options.ini.BACKUP", "Options.ini.Backup",
                                 "Options.ini.aBc123", "Options.ini.aBcDeFg", "Options.ini.backup",
                                 "notes.txt.anViXl"}))
        << left.join(' ').toStdString();
}

} // namespace IniFile_test

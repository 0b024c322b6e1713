/*
 * Drives TConfigKRV, the settings object behind Options.ini, from outside: a test writes the ini
 * text, builds the object, then checks what its sections hold in memory and what the setters put
 * on disk. The fixture gives a test its own temporary folder and records the warnings and language
 * changes that the object reports through TConfigEvents. Order matters throughout, because the
 * file is read when the object is made, so the text must be in place before Make and a later edit
 * from elsewhere shows only in a new object. Disk contents are checked with a separate TIniFile or
 * the raw bytes, not with the object under test. Several tests differ only in how the file fails,
 * and the expected result differs with it: defaults, zero values, or a value kept in memory with a
 * warning.
 */
#include "core/local/ConfigKRV.h"

#include "core/local/PasswordCipher.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/support/FileHelpers.h"
#include "tests/support/FileOpens.h"

#include <gtest/gtest.h>

namespace ConfigKRV_test {

namespace {

// GoogleTest builds a new fixture for each test, so the folder and the recorded lists start empty
// and nothing carries over from one test to the next.
class ConfigKRVTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The trailing slash is part of the value: the file name is appended to it directly, here
        // and in the first test's check of ConfigFileName.
        folder = dir.path() + "/";
        file = folder + "Options.ini";
        // The handlers capture the fixture, which outlives the config objects because those are
        // locals of the test body. Both lists grow together, so details[i] belongs to warnings[i].
        events.Warning = [this](const QString& name, const QString& detail) {
            warnings << name;
            details << detail;
        };
        // The return value decides whether SetLang takes effect. Any code but "zz" is accepted,
        // which lets a test exercise both outcomes.
        events.LangChanged = [this](const QString& code) {
            langs << code;
            return code != "zz";  // the service object could not load that one
        };
    }
    void WriteOptions(const QByteArray& text)
    {
        // Opening with WriteOnly truncates, so a second call in the same test replaces the whole
        // file. The QFile closes when the helper returns, which puts the text on disk before Make
        // reads it. A failed ASSERT here leaves only the helper, not the calling test.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Uses the folder as it stands at the moment of the call, so a test can point it elsewhere
    // first. Each call is a fresh start of the settings: it reads the file again and shares no
    // memory with earlier objects.
    std::unique_ptr<TConfigKRV> Make() { return std::make_unique<TConfigKRV>(folder, events); }

    QTemporaryDir dir;
    QString folder, file;
    TConfigEvents events;
    QStringList warnings, details, langs;
};

} // namespace

TEST_F(ConfigKRVTest, WithoutAFileEveryDefaultHoldsAndOnlyTheSignKeysAreWritten)
{
    const auto config = Make();
    EXPECT_EQ(config->ConfigFileName, file);
    EXPECT_EQ(config->Place->CountryCode(), 643);
    EXPECT_EQ(config->Place->RegionCode(), 77);
    EXPECT_EQ(config->Place->NumPoint(), -1);
    EXPECT_EQ(config->Main->Lang(), "ru");
    EXPECT_EQ(config->Main->AutoRate(), 0);
    EXPECT_EQ(config->Main->StParamsStyle(), 1);
    EXPECT_TRUE(config->Main->ShowWelcomeDialog());
    EXPECT_TRUE(config->Main->SaveLogs());
    EXPECT_TRUE(config->Main->RecommendedSEMTRAVer());
    EXPECT_EQ(config->Main->SEMTRAVer(), "1.124.*.*");
    EXPECT_EQ(config->Main->StoragelPeriod(), spNone);
    EXPECT_EQ(config->Authorization->Host(), "");
    EXPECT_EQ(config->Authorization->Password(), "");
    EXPECT_FALSE(config->Authorization->IsAuth());
    EXPECT_EQ(config->Color->ClrGreen(), 0x00C4FFC4u);
    EXPECT_EQ(config->Color->ClrRed(), 0x009797FFu);
    EXPECT_EQ(config->Color->ClrVSnotPay(), 0x00FFFFFFu);
    EXPECT_EQ(TColors::ClrGray, 0x00EEEEEEu);
    EXPECT_FALSE(config->Proxy->ProxyIs());
    EXPECT_TRUE(config->Proxy->Base());
    EXPECT_EQ(config->Proxy->Port(), 0);
    EXPECT_FALSE(config->UserOpt);
    EXPECT_EQ(config->Sign->SignType(), "SimpleHash");
    EXPECT_EQ(config->Sign->HashPrefix().size(), 7);
    // A missing file is a normal first start, not an error, so no warning is expected. A refused
    // or unreadable file does warn.
    EXPECT_TRUE(warnings.isEmpty()) << details.join("; ").toStdString();

    // The comparison is on the exact bytes, so it fixes the order and spelling of the keys as well
    // as their values. It also proves that the defaults of the other sections stay in memory and
    // are not written out.
    EXPECT_EQ(ReadAll(file), QByteArray("[sign]\ntype=SimpleHash\npassword_encripted=\npse=\nkey=\nca=\ncrl=\n"
                                        "cert=\nmes_pro=\nserver_cert=\nstorage_registry=\nload_dir=\n"));
}

TEST_F(ConfigKRVTest, ReadOnceAndEachSetterWritesItsKeyAtOnce)
{
    // The header and key differ in case from the "Place" and "CountryCode" used below, so reading
    // 398 instead of the default 643 shows that names match in any case.
    WriteOptions("; edited by hand\n[PLACE]\ncountrycode=398\n[Servers]\n1=host;Name\n[Main]\nLang=en\n");
    const auto config = Make();
    EXPECT_EQ(config->Place->CountryCode(), 398);
    EXPECT_EQ(config->Main->Lang(), "en");

    // Another program changes the file: seen only at the next start.
    TIniFile other(file);
    QString reason;
    ASSERT_TRUE(other.WriteString("Main", "AutoRate", "5", reason));
    EXPECT_EQ(config->Main->AutoRate(), 0);

    // These writes come after the other program's change. They must alter just their own keys;
    // writing back the text as first read would drop AutoRate=5.
    config->Place->SetRegionCode(50);
    config->Main->SetShowWelcomeDialog(false);
    config->Main->SetLang("ru");
    // One entry only: the "en" read from the file at the start did not raise LangChanged, only the
    // setter did.
    EXPECT_EQ(langs, QStringList({"ru"}));
    // A language that could not be loaded is neither kept nor written.
    EXPECT_FALSE(config->Main->SetLang("zz"));
    EXPECT_EQ(config->Main->Lang(), "ru");
    const TIniFile now(file);
    EXPECT_EQ(now.ReadString("Place", "RegionCode", ""), "50");
    EXPECT_EQ(now.ReadString("Place", "CountryCode", ""), "398");
    EXPECT_EQ(now.ReadString("Main", "ShowWelcomeDialog", ""), "0");
    EXPECT_EQ(now.ReadString("Main", "Lang", ""), "ru");
    EXPECT_EQ(now.ReadString("Main", "AutoRate", ""), "5");  // the other writer's key stays
    EXPECT_EQ(now.ReadString("Servers", "1", ""), "host;Name");
    // The hand-written comment and the [PLACE] spelling survive, so RegionCode was added to the
    // existing section and no second [Place] was placed in front of it.
    EXPECT_TRUE(ReadAll(file).startsWith("; edited by hand\n[PLACE]\n"));
    EXPECT_TRUE(warnings.isEmpty());

    const auto again = Make();
    EXPECT_EQ(again->Place->RegionCode(), 50);
    EXPECT_FALSE(again->Main->ShowWelcomeDialog());
}

// Every section reads the one text read at the start, and every setter writes through it: however long the
// file, it is read and parsed once, not once a section and twice a write.
TEST_F(ConfigKRVTest, TheFileIsReadOnceForEverySectionAndWrite)
{
    WriteOptions("[Place]\nCountryCode=398\n[Main]\nLang=en\n");
    // Set up after WriteOptions, so the helper's own open is not part of the count, and before
    // Make, so the one expected open is.
    TFileOpens opens(dir.path(), "Options.ini");
    ASSERT_TRUE(opens.IsValid());
    const auto config = Make();
    EXPECT_EQ(opens.Count(), 1);
    config->Place->SetRegionCode(50);
    config->Main->SetAutoRate(3);
    config->Proxy->SetPort(3128);
    // A user section is attached after the start, yet it must not cost another open either.
    config->UserOpt = std::make_unique<TUserOpt>(*config, "42");
    // Has to be checked before the TIniFile below, which reads the file on its own account.
    EXPECT_EQ(opens.Count(), 1);
    EXPECT_EQ(config->Place->CountryCode(), 398);
    const TIniFile now(file);
    EXPECT_EQ(now.ReadString("Place", "RegionCode", ""), "50");
    EXPECT_EQ(now.ReadString("Main", "AutoRate", ""), "3");
    EXPECT_EQ(now.ReadString("Main", "Lang", ""), "en");
    EXPECT_TRUE(warnings.isEmpty()) << details.join("; ").toStdString();
}

// A damaged or oversized file is said at the start; the program runs on the defaults and leaves it as it is.
TEST_F(ConfigKRVTest, ARefusedFileGivesTheDefaultsAndIsNeverOverwritten)
{
    // The explicit length is needed because the text contains zero bytes, which would end a plain
    // C string: 26 bytes of valid ini lines, 4 control bytes and the 6 of "binary" make 36. The
    // literal is split because "b" is a hex digit and would otherwise be taken into the \x01
    // escape.
    const QByteArray damaged("[Main]\nLang=en\nAutoRate=5\n\0\0\x7f\x01" "binary", 36);
    QByteArray oversized = "[Place]\n";
    // Each line adds 16 bytes and the loop ends at the first size above the limit, so the file is
    // 1 to 16 bytes too long. Its content is valid ini text, which leaves the size as the only
    // ground for refusal.
    while (oversized.size() <= TIniFile::MaxFileBytes)
        oversized += "CountryCode=398\n";
    for (const QByteArray& bytes : {damaged, oversized}) {
        warnings.clear();
        details.clear();
        WriteOptions(bytes);
        const auto config = Make();
        // Must be an ASSERT: details.front() below needs a non-empty list.
        ASSERT_FALSE(warnings.isEmpty());
        EXPECT_EQ(warnings.count("message656"), warnings.size());
        EXPECT_TRUE(details.front().contains("по умолчанию")) << details.front().toStdString();
        // The damaged file has readable Lang=en and AutoRate=5 lines ahead of the bad bytes.
        // Getting "ru" and 0 shows that a refused file is dropped whole, not used up to the
        // damage.
        EXPECT_EQ(config->Main->Lang(), "ru");
        EXPECT_EQ(config->Main->AutoRate(), 0);
        EXPECT_EQ(config->Place->CountryCode(), 643);
        EXPECT_EQ(config->Sign->SignType(), "SimpleHash");
        EXPECT_TRUE(config->Main->SaveLogs());

        // A change holds for this run, without a box at every setter.
        config->Main->SetAutoRate(7);
        config->Place->SetCountryCode(112);
        EXPECT_EQ(config->Main->AutoRate(), 7);
        EXPECT_EQ(warnings.count("message655"), 0);
        // Not even the [sign] keys that a missing file receives may be added here. Comparing
        // inside EXPECT_TRUE keeps a failure from printing the whole oversized text.
        EXPECT_TRUE(ReadAll(file) == bytes);
    }
}

TEST_F(ConfigKRVTest, ProtocolVersionFollowsTheRecommendedSwitch)
{
    // Three cases: switch off with nothing stored gives the built-in version, switch off with a
    // stored version gives the stored one, and switch on gives the built-in one even though a
    // version is stored.
    WriteOptions("[Main]\nRecommendedSEMTRAVer=0\n");
    EXPECT_EQ(Make()->Main->SEMTRAVer(), "1.124.*.*");
    WriteOptions("[Main]\nRecommendedSEMTRAVer=0\nSEMTRAVer=1.200.1.1\n");
    EXPECT_EQ(Make()->Main->SEMTRAVer(), "1.200.1.1");
    WriteOptions("[Main]\nRecommendedSEMTRAVer=1\nSEMTRAVer=1.200.1.1\n");
    EXPECT_EQ(Make()->Main->SEMTRAVer(), "1.124.*.*");

    const auto config = Make();
    // The file still has the switch on, yet the setter takes effect for this run: the switch
    // decides what is read at the start, not what may be set later.
    config->Main->SetSEMTRAVer("1.300.0.0");  // no program log yet: memory only
    EXPECT_EQ(config->Main->SEMTRAVer(), "1.300.0.0");
    EXPECT_EQ(TIniFile(file).ReadString("Main", "SEMTRAVer", ""), "1.200.1.1");

    TThreadLog log(folder + "Brevanto.log");
    config->SetProgramLog(&log);
    config->Main->SetSEMTRAVer("1.301.0.0");
    // The log is flushed first so that the line is in the file when it is read back.
    log.Flush();
    EXPECT_EQ(TIniFile(file).ReadString("Main", "SEMTRAVer", ""), "1.301.0.0");
    EXPECT_TRUE(ReadAll(log.CurrentFilePath()).contains("Options.ini: SEMTRAVer = 1.301.0.0"));
}

TEST_F(ConfigKRVTest, StoragePeriodIsADayCount)
{
    struct Case { const char* stored; TStoragePeriodType type; };
    // Only exact day counts match: 31 is not rounded to a month, and text that is no number gives
    // spNone rather than an error.
    const Case cases[] = {{"-1", spAll}, {"7", spWeek}, {"30", spMonth}, {"182", spHalfYear},
                          {"365", spYear}, {"31", spNone}, {"-2", spNone}, {"x", spNone}};
    for (const Case& c : cases) {
        WriteOptions(QByteArray("[Main]\nStoragelPeriod=") + c.stored + "\n");
        EXPECT_EQ(Make()->Main->StoragelPeriod(), c.type) << c.stored;
    }
    const auto config = Make();
    // spNone is stored as -2, which stays apart from the -1 of spAll; reading -2 back gives
    // spNone, as the table above shows.
    config->Main->SetStoragelPeriod(spNone);
    EXPECT_EQ(TIniFile(file).ReadString("Main", "StoragelPeriod", ""), "-2");
    config->Main->SetStoragelPeriod(spHalfYear);
    EXPECT_EQ(TIniFile(file).ReadString("Main", "StoragelPeriod", ""), "182");
    EXPECT_EQ(config->Main->StoragelPeriod(), spHalfYear);
}

TEST_F(ConfigKRVTest, SignSectionIsOneSectionInAnyCase)
{
    WriteOptions("[Sign]\ntype=SignalCom\nmes_pro=/opt/mespro\n");
    {
        const auto config = Make();
        EXPECT_EQ(config->Sign->SignType(), "SignalCom");
        EXPECT_EQ(config->Sign->ParamMesPro(), "/opt/mespro");
        config->Sign->SetParamKey("/keys");
    }
    const QByteArray text = ReadAll(file);
    // Both spellings are counted together, so a setter that added its own [sign] beside the
    // existing [Sign] would make the sum 2.
    EXPECT_EQ(text.count("[Sign]") + text.count("[sign]"), 1) << text.toStdString();
    EXPECT_TRUE(text.startsWith("[Sign]\ntype=SignalCom\nmes_pro=/opt/mespro\n"));
    EXPECT_EQ(Make()->Sign->ParamKey(), "/keys");

    // A fresh file gets [sign] from the setters, which the next start reads as [Sign].
    QFile::remove(file);
    Make()->Sign->SetStorageRegistry("/registry");
    EXPECT_TRUE(ReadAll(file).startsWith("[sign]\n"));
    EXPECT_EQ(Make()->Sign->StorageRegistry(), "/registry");
}

TEST_F(ConfigKRVTest, ColoursAsNamesAndNumbers)
{
    // Covers the accepted forms: a colour name in any case, hexadecimal after a dollar sign, and
    // plain decimal, where 255 reads as 0x000000FF.
    WriteOptions("[Colors]\nclrGreen=clLime\nclrYellow=$0000FFFF\nclrRed=$00123456\nclrVSpay=clbtnface\n"
                 "clrVSpartPay=255\nSkinName=Dark\n");
    const auto config = Make();
    EXPECT_EQ(config->Color->ClrGreen(), 0x0000FF00u);
    EXPECT_EQ(config->Color->ClrYellow(), 0x0000FFFFu);
    EXPECT_EQ(config->Color->ClrRed(), 0x00123456u);
    EXPECT_EQ(config->Color->ClrVSpay(), clBtnFace);
    EXPECT_EQ(config->Color->ClrVSpartPay(), 0x000000FFu);
    EXPECT_EQ(config->Color->ClrVSnotPay(), 0x00FFFFFFu);  // default
    EXPECT_EQ(config->Color->SkinName(), "Dark");

    config->Color->SetClrGreen(0x0000FFFF);   // clYellow has a name
    config->Color->SetClrRed(0x00C4FFC4);     // no name
    config->Color->SetClrVSrefused(clBtnFace);
    // A colour with a known name is written as that name, any other as a dollar sign and eight hex
    // digits, so the leading zeros of 0x00C4FFC4 are kept.
    const TIniFile now(file);
    EXPECT_EQ(now.ReadString("Colors", "clrGreen", ""), "clYellow");
    EXPECT_EQ(now.ReadString("Colors", "clrRed", ""), "$00C4FFC4");
    EXPECT_EQ(now.ReadString("Colors", "clrVSrefused", ""), "clBtnFace");
    EXPECT_TRUE(warnings.isEmpty());
}

// Reading the section ends at the bad value: clrGreen keeps what was read, while the later fields
// are zero or empty, not their defaults. Even the valid clrRed=clRed and SkinName=Dark are not
// applied.
TEST_F(ConfigKRVTest, AColourThatDoesNotReadStopsItsSection)
{
    WriteOptions("[Colors]\nclrGreen=clLime\nclrYellow=yellowish\nclrRed=clRed\nSkinName=Dark\n");
    const auto config = Make();
    EXPECT_EQ(warnings, QStringList({"message656"}));
    EXPECT_TRUE(details.front().contains("clrYellow")) << details.front().toStdString();
    EXPECT_EQ(config->Color->ClrGreen(), 0x0000FF00u);  // read before it
    EXPECT_EQ(config->Color->ClrYellow(), 0u);
    EXPECT_EQ(config->Color->ClrRed(), 0u);
    EXPECT_EQ(config->Color->ClrVSrefused(), 0u);
    EXPECT_EQ(config->Color->SkinName(), "");
    EXPECT_EQ(config->Main->Lang(), "ru");  // other sections read as usual
}

TEST_F(ConfigKRVTest, AFailedWriteWarnsAndKeepsTheValue)
{
    QTemporaryDir gone;
    // Moves the config to a subfolder that can be deleted during the test. The fixture's file
    // member still names the old path, so it is not used here.
    folder = gone.path() + "/data/";
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto config = Make();
    // Drops anything reported at the start, so the list below holds the setters' warnings alone.
    warnings.clear();
    ASSERT_TRUE(QDir(gone.path() + "/data").removeRecursively());  // nowhere to write any more

    config->Main->SetLang("en");
    config->Proxy->SetPort(3128);
    // One warning for each failed setter, in contrast to a refused file, where setters stay
    // silent.
    EXPECT_EQ(warnings, QStringList({"message655", "message655"}));
    EXPECT_TRUE(details.front().contains("[Main] Lang")) << details.front().toStdString();
    EXPECT_EQ(config->Main->Lang(), "en");
    EXPECT_EQ(config->Proxy->Port(), 3128);
    EXPECT_EQ(langs, QStringList({"en"}));
}

TEST_F(ConfigKRVTest, AFileThatCannotBeReadGivesZeroValues)
{
    // A folder at that path makes the open itself fail. Unlike a refused file, this gives zeros
    // and empty strings: CountryCode is 0 and not 643, Lang is empty and not "ru".
    ASSERT_TRUE(QDir().mkdir(file));  // a folder where the file should be
    const auto config = Make();
    EXPECT_EQ(warnings.count("message656"), 7);
    EXPECT_EQ(config->Place->CountryCode(), 0);
    EXPECT_EQ(config->Main->Lang(), "");
    EXPECT_FALSE(config->Main->SaveLogs());
    EXPECT_EQ(config->Color->ClrGreen(), 0u);
    // The write fails and warns, but the new value still holds in memory.
    config->Place->SetCountryCode(643);
    EXPECT_EQ(warnings.last(), "message655");
    EXPECT_EQ(config->Place->CountryCode(), 643);
}

TEST_F(ConfigKRVTest, PasswordsAreStoredEncipheredAndHeldPlain)
{
    {
        const auto config = Make();
        config->Proxy->SetPassword("proxy pass");
        config->Sign->SetPassword("pse pass");
        EXPECT_EQ(config->Proxy->Password(), "proxy pass");
    }
    const TIniFile ini(file);
    const QString storedProxy = ini.ReadString("Proxy", "password", "");
    EXPECT_FALSE(storedProxy.isEmpty());
    EXPECT_NE(storedProxy, "proxy pass");
    EXPECT_FALSE(ReadAll(file).contains("proxy pass") || ReadAll(file).contains("pse pass"));
    // Equality works because the same text and pass phrase give the same stored string;
    // enciphering that varied from call to call would break this check.
    EXPECT_EQ(storedProxy, PackStringRC6("proxy pass", coOruma));  // the built-in pass phrase

    // A second object has only the file to go by, so plain passwords here prove that the stored
    // form can be turned back.
    const auto config = Make();
    EXPECT_EQ(config->Proxy->Password(), "proxy pass");
    EXPECT_EQ(config->Sign->Password(), "pse pass");
    EXPECT_EQ(config->Authorization->GetDecryptPassword(config->Authorization->GetCryptPassword("t")), "t");
    EXPECT_EQ(config->Authorization->GetDecryptPassword(""), "");
}

TEST_F(ConfigKRVTest, AuthorizationIsReadAndNeverWritten)
{
    const QByteArray text = "[Authorization]\nHost=proc.example\nKeyFile=/k.dat\nLogin=op\nPassword="
                            + PackStringRC6("start pass", coOruma).toLatin1() + "\n[sign]\ntype=SimpleHash\n";
    WriteOptions(text);
    const auto config = Make();
    EXPECT_EQ(config->Authorization->Host(), "proc.example");
    EXPECT_EQ(config->Authorization->KeyFile(), "/k.dat");
    EXPECT_EQ(config->Authorization->Login(), "op");
    EXPECT_EQ(config->Authorization->Password(), "start pass");
    // Taken after Make and not compared with the original text, because the start may itself add
    // [sign] keys. From here on the setters must leave every byte alone.
    const QByteArray before = ReadAll(file);
    config->Authorization->SetHost("other.example");
    config->Authorization->SetLogin("op2");
    config->Authorization->SetPassword("typed");
    config->Authorization->SetKeyFile("/other.dat");
    config->Authorization->SetIsAuth(true);
    EXPECT_EQ(config->Authorization->Host(), "other.example");
    EXPECT_EQ(ReadAll(file), before);
}

TEST_F(ConfigKRVTest, ASiteMayReplaceTheBuiltInSecrets)
{
    WriteOptions("[Cipher]\nPassPhrase=our own phrase\n[Sign]\nhash_prefix=00112233445566\nhash_suffix=bad\n");
    const auto config = Make();
    EXPECT_EQ(config->PassPhrase(), "our own phrase");
    // Fourteen hex digits give seven bytes, the same length as the default prefix. The suffix
    // "bad" has three digits, which is no whole number of bytes, and it comes back empty instead
    // of falling back to a default.
    EXPECT_EQ(config->Sign->HashPrefix(), QByteArray::fromHex("00112233445566"));
    EXPECT_TRUE(config->Sign->HashSuffix().isEmpty());  // malformed: the signer refuses
    config->Proxy->SetPassword("pw");
    const QString stored = TIniFile(file).ReadString("Proxy", "password", "");
    EXPECT_EQ(stored, PackStringRC6("pw", coOruma, "our own phrase"));
    EXPECT_NE(stored, PackStringRC6("pw", coOruma));
    // The new object must read the pass phrase from the file before it can decipher the password,
    // so this also checks that the two work together at the start.
    EXPECT_EQ(Make()->Proxy->Password(), "pw");
}

TEST_F(ConfigKRVTest, UserSectionIsNamedByTheKeyId)
{
    WriteOptions("[100200]\nclrUserColor=$00FF0000\nUserColorStandart=0\n");
    const auto config = Make();
    config->UserOpt = std::make_unique<TUserOpt>(*config, "100200");
    EXPECT_EQ(config->UserOpt->UserColor(), 0x00FF0000u);
    EXPECT_FALSE(config->UserOpt->UserColorStandart());

    // Assigning a new object destroys the previous user's options. There is no [777] section, so
    // both values are defaults and nothing carries over from 100200.
    config->UserOpt = std::make_unique<TUserOpt>(*config, "777");
    EXPECT_EQ(config->UserOpt->UserColor(), clBtnFace);
    EXPECT_TRUE(config->UserOpt->UserColorStandart());
    // Red is the low byte of a colour value, so 0x000000FF is written under the name clRed, into
    // the section of the current user.
    config->UserOpt->SetUserColor(0x000000FF);
    EXPECT_EQ(TIniFile(file).ReadString("777", "clrUserColor", ""), "clRed");
}

TEST_F(ConfigKRVTest, CardGenerationDefaultsAndTheOfficeAgent)
{
    const auto empty = Make();
    EXPECT_EQ(empty->Main->OfficeAgentId(), "");
    EXPECT_EQ(empty->Main->ServicePhone(), "");
    EXPECT_EQ(empty->GenerateCard->Template(), "");
    EXPECT_EQ(empty->GenerateCard->Owner(), "");

    // Replaces the whole file, including whatever the first object wrote to it at its start.
    WriteOptions("[Main]\nOfficeAgentId=710000000000900\nServicePhone=+79990001122\n[GenerateCard]\nTemplate=22001234500XXXXL\nOwner=ULVENOR\n"
                 "ExpiryMonth=12\nExpiryYear=2029\n");
    const auto config = Make();
    // The identifier is held as text: its fifteen digits would not fit a 32-bit integer. Month and
    // year are compared as strings too.
    EXPECT_EQ(config->Main->OfficeAgentId(), "710000000000900");
    EXPECT_EQ(config->Main->ServicePhone(), "+79990001122");
    EXPECT_EQ(config->GenerateCard->Template(), "22001234500XXXXL");
    EXPECT_EQ(config->GenerateCard->Owner(), "ULVENOR");
    EXPECT_EQ(config->GenerateCard->ExpiryMonth(), "12");
    EXPECT_EQ(config->GenerateCard->ExpiryYear(), "2029");
    config->GenerateCard->SetExpiryYear("2030");
    config->Main->SetOfficeAgentId("710000000000901");
    EXPECT_EQ(TIniFile(file).ReadString("GenerateCard", "ExpiryYear", ""), "2030");
    EXPECT_EQ(TIniFile(file).ReadString("Main", "OfficeAgentId", ""), "710000000000901");
}

} // namespace ConfigKRV_test

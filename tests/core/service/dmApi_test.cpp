// The service object's gateway against the stand-in server.
#include "core/ThreadLog.h"
#include "core/answers/AnswerParser.h"
#include "core/local/ConfigKRV.h"
#include "core/service/dmApi.h"
#include "platform/IniFile.h"
#include "platform/ui/RecordingMessageService.h"
#include "platform/ui/RecordingProcessRunner.h"
#include "tests/standin/ConnectProxy.h"
#include "tests/support/FileHelpers.h"
#include "tests/support/ServiceFixture.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace dmApi_test {

using namespace standin;
using testsupport::ServiceFixture;

namespace {

const QString kScript = QStringLiteral("semtra/krv.py");

// Shortens the gateway call for the tests below: empty parameters and an empty mark, with the
// fixed script. With check false, an answer that carries a refusal still counts as sent.
bool Send(TdmApi& api, const QString& cmd, IResultCMDPtr& res, QString& err, bool check = true,
          const IProxyParamsPtr& proxy = nullptr)
{
    return api.SendCMDUI(QStringLiteral("Проверка"), cmd, kScript, CreateHybridArray(), 1, 0, res, err, proxy, true,
                         QString(), false, check);
}

TEST(ServiceObject, CreationPreparesFoldersLogAndLanguage)
{
    ServiceFixture f;
    TdmApi& api = *f.api;
    // The global pointer refers to the service object as soon as it is built; the tests of a
    // failed start expect it to be null.
    EXPECT_EQ(dmApi, &api);
    for (const QString& folder : {api.PathXML, api.PathReport, api.PathLogs, api.PathLang})
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
    EXPECT_TRUE(QFileInfo(api.PathDraft).isDir());
    // The draft folder is the exception here: PathLogs and PathLang end in a slash, so file names
    // are appended to them directly.
    EXPECT_FALSE(api.PathDraft.endsWith(QLatin1Char('/')));
    EXPECT_EQ(api.LogFileName(), api.PathLogs + QStringLiteral("Brevanto.log"));
    EXPECT_TRUE(QFileInfo::exists(api.LangFile));
    EXPECT_FALSE(api.yes_text.isEmpty());
    EXPECT_FALSE(api.UserConnected);
    // There is no command channel before the login, which is why the gateway has to check for it.
    EXPECT_FALSE(api.CMD());
}

// Every folder of templates the program reads from the data folder is seeded from the shipped Template: a fresh
// folder is copied, an existing one gets the files it lacks, and a user's own copy stays as it is.
TEST(ServiceObject, TheShippedTemplatesReachTheDataFolder)
{
    ServiceFixture f;
    // Drops the fixture's service object but keeps its folders, so that the object built further
    // down starts over files prepared by the test.
    f.api.reset();
    const QDir shipped(QStringLiteral(BREVANTO_SOURCE_DIR "/resources/Template"));
    const QStringList subs{QStringLiteral("Reports"), QStringLiteral("report"), QStringLiteral("dbf")};
    for (const QString& sub : subs) {
        // Puts the shipped files where an installed program has them. Seeding reads from the
        // program folder, not from the source tree.
        QDir().mkpath(f.ProgramFolder() + QStringLiteral("Template/") + sub);
        for (const QString& name : QDir(shipped.filePath(sub)).entryList(QDir::Files))
            QFile::copy(shipped.filePath(sub + u'/' + name), f.ProgramFolder() + QStringLiteral("Template/") + sub
                                                                  + u'/' + name);
    }
    // Makes this folder exist beforehand with one file of the user's own, so the start has to fill
    // in what is missing instead of copying the folder whole.
    QDir().mkpath(PathData() + QStringLiteral("report"));
    WriteAll(PathData() + QStringLiteral("report/check_ru.dat"), "own");
    TdmApi api;
    for (const QString& sub : subs) {
        const QStringList names = QDir(shipped.filePath(sub)).entryList(QDir::Files);
        // An empty listing would let the loop below pass without checking a single file.
        ASSERT_FALSE(names.isEmpty()) << sub.toStdString();
        for (const QString& name : names)
            EXPECT_TRUE(QFileInfo::exists(PathData() + sub + u'/' + name)) << (sub + u'/' + name).toStdString();
    }
    EXPECT_EQ(ReadAll(PathData() + QStringLiteral("report/check_ru.dat")), QByteArray("own"));
}

TEST(ServiceObject, LogFolderFollowsTheSetting)
{
    // Declared first and so destroyed last: the log folder is still there when the service object
    // that writes to it goes.
    QTemporaryDir logs;
    ServiceFixture f;
    f.api.reset();
    // A temporary settings object writes the value to disk while no service object exists; the one
    // built next reads it from there.
    TConfigKRV(PathData()).Main->SetDirLogs(logs.path());
    TdmApi api;
    // The setting has no slash at its end, so the service object must add one before the file
    // name.
    EXPECT_EQ(api.LogFileName(), logs.path() + QStringLiteral("/Brevanto.log"));
}

TEST(ServiceObject, MissingLanguageFileThatCannotBeSeededStopsTheStart)
{
    ServiceFixture f;
    f.api.reset();
    // No language file exists for this code and none is shipped, so there is nothing to seed from
    // and the constructor must throw.
    TConfigKRV(PathData()).Main->SetLang(QStringLiteral("xx"));
    try {
        TdmApi api;
        FAIL() << "no language file";
    } catch (const std::runtime_error& e) {
        const QString text = QString::fromUtf8(e.what());
        // The text is checked in three parts, so the cause in the middle may change while the
        // opening, the words before the file name and the file itself stay fixed.
        EXPECT_TRUE(text.startsWith(QStringLiteral("Возникла ошибка: "))) << e.what();
        EXPECT_TRUE(text.contains(QStringLiteral("при загрузке файла: "))) << e.what();
        EXPECT_TRUE(text.endsWith(QStringLiteral("xx.xml"))) << e.what();
    }
    // A constructor that throws must not leave the global pointer aimed at an object that never
    // came to be.
    EXPECT_EQ(dmApi, nullptr);
}

TEST(ServiceObject, GatewayBeforeLoginSaysCmdIsEmpty)
{
    ServiceFixture f;
    IResultCMDPtr res;
    QString err;
    EXPECT_FALSE(Send(*f.api, QStringLiteral("getlist_users"), res, err));
    EXPECT_EQ(err, QStringLiteral("CMD is empty"));
    // The refusal happens before anything is sent.
    EXPECT_EQ(f.server->requestCount(), 0);
}

// Requests asked while another runs (a timer firing inside its loop, and one more inside that one's wait) each
// wait for the running transfer, then go one at a time, and every one gets its own answer.
TEST(ServiceObject, RequestsAskedWhileOneRunsWaitAndThenRun)
{
    ServiceFixture f;
    f.LogIn();
    std::atomic<int> inFlight{0};
    std::atomic<bool> overlapped{false};
    // Builds a handler that holds its answer for the given time. A second handler entered
    // meanwhile sees the counter above 1 and records the overlap. text and ms are captured by copy
    // because the handler outlives this call.
    const auto answer = [&](const QString& text, int ms) {
        return [&, text, ms](const RecordedRequest&) {
            if (++inFlight > 1)
                overlapped = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            --inFlight;
            // Result code 0 counts as success, so the text travels in an accepted answer and shows
            // which request it belongs to.
            return Answer::refusal(0, text);
        };
    };
    // 400 ms leaves room for both timers, due at about 50 and 70 ms, to fire while the first
    // transfer is still running.
    f.server->onCommand(QStringLiteral("slow_first"), answer(QStringLiteral("первый"), 400));
    f.server->onCommand(QStringLiteral("asked_meanwhile"), answer(QStringLiteral("второй"), 150));
    f.server->onCommand(QStringLiteral("asked_later"), answer(QStringLiteral("третий"), 0));
    // Starts the record afresh, so the order checked at the end holds just these three commands.
    f.server->clearRequests();

    struct TAsked
    {
        bool sent = false;
        IResultCMDPtr res;
        QString err;
    } second, third;
    QTimer::singleShot(50, [&] {
        // Must be armed before the Send below, which does not return until its own answer is
        // there. Set afterwards, the third request would not fall inside the second one's wait.
        QTimer::singleShot(20, [&] { third.sent = Send(*f.api, QStringLiteral("asked_later"), third.res, third.err); });
        second.sent = Send(*f.api, QStringLiteral("asked_meanwhile"), second.res, second.err);
    });
    IResultCMDPtr res;
    QString err;
    // The two later requests run inside this call's event loop, so it returns after both have
    // finished and their results can be read at once.
    ASSERT_TRUE(Send(*f.api, QStringLiteral("slow_first"), res, err)) << err.toStdString();
    ASSERT_TRUE(second.sent) << second.err.toStdString();
    ASSERT_TRUE(third.sent) << third.err.toStdString();
    EXPECT_EQ(res->GetResult_text(), QStringLiteral("первый"));
    EXPECT_EQ(second.res->GetResult_text(), QStringLiteral("второй"));
    EXPECT_EQ(third.res->GetResult_text(), QStringLiteral("третий"));
    EXPECT_FALSE(overlapped) << "two transfers ran at once";
    EXPECT_FALSE(f.api->Busy());
    // The one asked inside the other's wait goes first: the other returns only after it.
    QStringList order;
    // The calls unwind from the inside out: asked_later was started within the wait of
    // asked_meanwhile, so it has to finish before that wait can go on.
    for (const RecordedRequest& r : f.server->requests())
        order << r.cmd();
    EXPECT_EQ(order.join(u','), QStringLiteral("slow_first,asked_later,asked_meanwhile"));
}

TEST(ServiceObject, GatewayChecksTheResultOnlyWhenAsked)
{
    ServiceFixture f;
    f.LogIn();
    // Both status and result are non-zero, so with the check on the answer counts as refused, and
    // its own text becomes the error.
    f.server->onCommand(QStringLiteral("refused"), [](const RecordedRequest&) {
        Answer a;
        a.status = 2;
        a.result = 3;
        a.resultText = QStringLiteral("Недостаточно прав");
        return a;
    });
    IResultCMDPtr res;
    QString err;
    EXPECT_FALSE(Send(*f.api, QStringLiteral("refused"), res, err, true));
    EXPECT_EQ(err, QStringLiteral("Недостаточно прав"));
    // The parsed answer is handed back even on a refusal, so a caller can still read the code.
    ASSERT_TRUE(res);
    EXPECT_EQ(res->GetResult(), 3);

    // Cleared so that the next checks cannot pass on the answer left from the call before.
    res.reset();
    err.clear();
    EXPECT_TRUE(Send(*f.api, QStringLiteral("refused"), res, err, false)) << err.toStdString();
    ASSERT_TRUE(res);
    EXPECT_EQ(res->GetStatus(), 2);

    res.reset();
    EXPECT_TRUE(Send(*f.api, QStringLiteral("getlist_users"), res, err)) << err.toStdString();
    // Send passes no parameters, so the login and the mark seen here were added by the gateway. An
    // empty mark makes it create one.
    const RecordedRequest last = f.server->requests().last();
    EXPECT_EQ(last.param(QStringLiteral("login")), ServiceFixture::Login);
    EXPECT_FALSE(last.param(QStringLiteral("ext_transact")).isEmpty());
}

TEST(ServiceObject, GatewayUsesTheGivenMark)
{
    ServiceFixture f;
    f.LogIn();
    IResultCMDPtr res;
    QString err;
    const QString mark = QStringLiteral("20001234567890123");
    // Called directly because the Send helper passes an empty mark. A given mark must arrive
    // unchanged, so that the caller can find the operation again by it.
    ASSERT_TRUE(f.api->SendCMDUI(QStringLiteral("t"), QStringLiteral("getlist_users"), kScript, CreateHybridArray(), 1,
                                 0, res, err, nullptr, true, mark))
        << err.toStdString();
    EXPECT_EQ(f.server->requests().last().param(QStringLiteral("ext_transact")), mark);
}

// The caller's proxy wins; the settings' proxy counts only with server, login and password all set.
TEST(ServiceObject, GatewayProxyChoice)
{
    ServiceFixture f;
    f.LogIn();
    // Each proxy demands its own credentials, so a request that mixed one's address with the
    // other's login would fail and not pass unnoticed.
    ConnectProxy settingsProxy, callerProxy;
    settingsProxy.requireCredentials(QStringLiteral("u"), QStringLiteral("p"));
    callerProxy.requireCredentials(QStringLiteral("c"), QStringLiteral("q"));
    ASSERT_TRUE(settingsProxy.start());
    ASSERT_TRUE(callerProxy.start());
    TProxy& proxy = *f.api->ConfigKRV->Proxy;
    proxy.SetServer(QStringLiteral("127.0.0.1"));
    proxy.SetPort(settingsProxy.port());
    proxy.SetLogin(QStringLiteral("u"));
    proxy.SetPassword(QStringLiteral("p"));

    IResultCMDPtr res;
    QString err;
    ASSERT_TRUE(Send(*f.api, QStringLiteral("getlist_users"), res, err)) << err.toStdString();
    EXPECT_EQ(settingsProxy.requests().size(), 1);

    res.reset();
    auto own = CreateProxyParams(QStringLiteral("127.0.0.1"), QString::number(callerProxy.port()), QStringLiteral("c"),
                                 QStringLiteral("q"));
    ASSERT_TRUE(Send(*f.api, QStringLiteral("getlist_users"), res, err, true, own)) << err.toStdString();
    EXPECT_EQ(callerProxy.requests().size(), 1);
    // The settings' proxy is still fully set here. Its count staying at 1 shows that the caller's
    // proxy replaced it and was not added to it.
    EXPECT_EQ(settingsProxy.requests().size(), 1);

    res.reset();
    // Server, port and login stay set; the empty password alone is enough to make the request go
    // direct.
    proxy.SetPassword(QString());
    ASSERT_TRUE(Send(*f.api, QStringLiteral("getlist_users"), res, err)) << err.toStdString();
    EXPECT_EQ(settingsProxy.requests().size(), 1) << "an empty password means no proxy";
    // All three requests reached the server: one through each proxy and one directly.
    EXPECT_EQ(f.server->requestCount(), 3);
}

TEST(ServiceObject, ChannelErrorsPassThroughTheGateway)
{
    ServiceFixture f;
    f.LogIn();
    // With no server name the channel itself throws. The gateway lets the exception through but
    // must clear its busy state, or later requests would wait for a transfer that has already
    // ended.
    f.api->CMD()->SetServerName(QString());
    IResultCMDPtr res;
    QString err;
    EXPECT_THROW(Send(*f.api, QStringLiteral("getlist_users"), res, err), std::runtime_error);
    EXPECT_FALSE(f.api->Busy());
}

} // namespace

namespace {

// Writes the answer out as bytes and parses them again, so InstallUpdate gets the same kind of
// object a real reply gives. EXPECT is used because ASSERT needs a function that returns nothing.
IResultCMDPtr ParsedAnswer(const Answer& answer)
{
    IResultCMDPtr res;
    QString err;
    EXPECT_TRUE(ParseXML(QStringLiteral("getlist_program_update"), CreateHybridArray(),
                         QStringLiteral("semtra/updates.py"), writeAnswer(answer), res, err))
        << err.toStdString();
    return res;
}

AnswerColumn Column(const char* name)
{
    AnswerColumn c;
    c.name = c.caption = QString::fromLatin1(name);
    return c;
}

// One table with one row, its values in the order of the columns. The program's code comes first,
// and the refusal test below overwrites it by that position.
Answer UpdateList(const QString& version)
{
    Answer a;
    a.tables.append({QStringLiteral("updates"),
                     {Column("code"), Column("version"), Column("active"), Column("description"), Column("url")},
                     {{QStringLiteral("7"), version, QStringLiteral("1"), QStringLiteral("новое"),
                       QStringLiteral("https://127.0.0.1/setup.exe")}}});
    return a;
}

// The login hands in the answer it fetched; it is used as it is, and fetched again only for a retry code.
TEST(ServiceObject, UpdateCheckUsesTheAnswerHandedIn)
{
    ServiceFixture f;
    f.LogIn();
    EXPECT_FALSE(f.api->InstallUpdate(nullptr, QStringLiteral("1.2.0.0"), ParsedAnswer(UpdateList(QStringLiteral("1.1.0.0")))));
    EXPECT_EQ(f.server->requestCount(), 0);

    f.server->onCommand(QStringLiteral("getlist_program_update"), [](const RecordedRequest&) {
        return UpdateList(QStringLiteral("1.0.0.0"));
    });
    EXPECT_FALSE(f.api->InstallUpdate(nullptr, QStringLiteral("1.2.0.0"),
                                      ParsedAnswer(Answer::refusal(5601, QStringLiteral("Повторите")))));
    ASSERT_EQ(f.server->requestCount(), 1);
    EXPECT_EQ(f.server->requests().first().param(QStringLiteral("version")), QStringLiteral("1.2.0.0"));
}

TEST(ServiceObject, UpdateCheckRefusals)
{
    ServiceFixture f;
    f.LogIn();
    auto messages = std::make_shared<ui::RecordingMessageService>();
    ui::setMessageService(messages);
    // A successful answer without any table: the refusal comes from the table count and not from
    // the status.
    EXPECT_FALSE(f.api->InstallUpdate(nullptr, QStringLiteral("1.2.0.0"), ParsedAnswer(Answer::success())));
    Answer noCode = UpdateList(QStringLiteral("9.0.0.0"));
    noCode.tables[0].rows[0][0] = QStringLiteral("None");
    EXPECT_FALSE(f.api->InstallUpdate(nullptr, QStringLiteral("1.2.0.0"), ParsedAnswer(noCode)));
    // Taken out before the ASSERT below, which would leave the function on a failure with the
    // recorder still installed.
    ui::setMessageService(nullptr);
    ASSERT_EQ(messages->shown.size(), 2);
    EXPECT_EQ(messages->shown[0].kind, ui::MessageKind::Error);
    EXPECT_EQ(messages->shown[0].text, QStringLiteral("Empty response table count"));
    EXPECT_EQ(messages->shown[1].text,
              QStringLiteral("При получении списка обновлений не удалось получить номер программы: None"));
}

// ---- settings, language and files ------------------------------------------------------------------

// Installs a recording message service for one test.
struct RecordedBoxes
{
    RecordedBoxes() { ui::setMessageService(boxes); }
    ~RecordedBoxes() { ui::setMessageService(nullptr); }
    std::shared_ptr<ui::RecordingMessageService> boxes = std::make_shared<ui::RecordingMessageService>();
};

// Gives the permission bits alone, without the file type. A path that cannot be examined gives -1,
// which equals no real mode, so a missing file fails the comparison.
int Mode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

QString LogText(TdmApi& api)
{
    // Lines may still be waiting to be written; without the flush the file could be read before
    // they arrive.
    api.Log()->Flush();
    return QString::fromUtf8(ReadAll(api.Log()->CurrentFilePath()));
}

TEST(ServiceObject, AFailedSettingsWriteIsShownAndTheValueKept)
{
    ServiceFixture f;
    RecordedBoxes r;
    const QString options = f.api->ConfigKRV->ConfigFileName;
    // Kept to show that a failed write leaves the file byte for byte as it was. The assertion that
    // follows rules out comparing two empty texts.
    const QByteArray before = ReadAll(options);
    ASSERT_FALSE(before.isEmpty());
    ASSERT_TRUE(QFile::setPermissions(options, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    f.api->ConfigKRV->Place->SetCountryCode(398);
    // The new value stays in force in memory although it could not be stored.
    EXPECT_EQ(f.api->ConfigKRV->Place->CountryCode(), 398);
    EXPECT_EQ(ReadAll(options), before);
    ASSERT_EQ(r.boxes->shown.size(), 1);
    EXPECT_EQ(r.boxes->shown[0].kind, ui::MessageKind::Warning);
    const QString text = r.boxes->shown[0].text;
    EXPECT_TRUE(text.startsWith(f.api->LangMsg.GetMessage("message655") + "\n")) << text.toStdString();
    // Guards the check above: a missing text that came back as its own name would match itself and
    // prove nothing.
    EXPECT_NE(f.api->LangMsg.GetMessage("message655"), "message655");
    EXPECT_TRUE(text.contains("CountryCode")) << text.toStdString();
    EXPECT_TRUE(LogText(*f.api).contains("CountryCode"));
}

TEST(ServiceObject, ALanguageThatCannotBeLoadedKeepsTheOneInForce)
{
    ServiceFixture f;
    RecordedBoxes r;
    TdmApi& api = *f.api;
    WriteAll(api.PathLang + "bad.xml", "<lang><messages><message name=\"message641\" text=\"Oui\"/>");
    WriteAll(api.PathLang + "nomessages.xml", "<lang><languages/></lang>");
    const QString yes = api.yes_text;
    const QString file = api.LangFile;
    ASSERT_EQ(yes, "Да");
    // Three ways to fail: no such file, a file that is not well-formed, and a well-formed one
    // without messages. In each case the texts, the file name, the setting in memory and the one
    // on disk must all stay as they were.
    for (const char* code : {"zz", "bad", "nomessages"}) {
        SCOPED_TRACE(code);
        // Each round must show exactly one box, so those of the round before are cleared first.
        r.boxes->shown.clear();
        EXPECT_FALSE(api.ConfigKRV->Main->SetLang(QString::fromLatin1(code)));
        EXPECT_EQ(api.yes_text, yes);
        EXPECT_EQ(api.LangMsg.GetMessage("message641"), yes);
        EXPECT_EQ(api.LangFile, file);
        EXPECT_EQ(api.ConfigKRV->Main->Lang(), "ru");
        // Reading with "ru" as the default accepts both a missing key and a stored "ru"; what must
        // not be found is the refused code.
        EXPECT_EQ(TIniFile(api.ConfigKRV->ConfigFileName).ReadString("Main", "Lang", "ru"), "ru");
        ASSERT_EQ(r.boxes->shown.size(), 1);
        EXPECT_EQ(r.boxes->shown[0].kind, ui::MessageKind::Information);
        EXPECT_TRUE(r.boxes->shown[0].text.startsWith(api.LangMsg.GetMessage("message657")));
    }
    // A sound one is taken and kept.
    r.boxes->shown.clear();
    EXPECT_TRUE(api.ConfigKRV->Main->SetLang("en"));
    EXPECT_EQ(api.yes_text, "Yes");
    EXPECT_EQ(api.LangFile, api.PathLang + "en.xml");
    // The default is empty here, so "en" can only come from the file and the setting was really
    // written.
    EXPECT_EQ(TIniFile(api.ConfigKRV->ConfigFileName).ReadString("Main", "Lang", ""), "en");
    EXPECT_TRUE(r.boxes->shown.isEmpty());
}

TEST(ServiceObject, ABrokenStartUpLanguageStopsTheStart)
{
    ServiceFixture f;
    const QString langFile = f.api->LangFile;
    f.api.reset();
    // The broken file keeps its place, since seeding adds just the files that are missing. The
    // start therefore has to fail on it and not replace it.
    WriteAll(langFile, "<lang><messages>");
    try {
        TdmApi api;
        FAIL() << "started with a broken language file";
    } catch (const std::runtime_error& e) {
        const QString text = QString::fromUtf8(e.what());
        EXPECT_TRUE(text.startsWith("Возникла ошибка: ")) << e.what();
        // A carriage return separates the cause from the file name, and the full path of the file
        // closes the text.
        EXPECT_TRUE(text.endsWith("\rпри загрузке файла: " + langFile)) << e.what();
    }
    EXPECT_EQ(dmApi, nullptr);
}

TEST(ServiceObject, UnreadableSettingsAreNamedAsTheCauseOfAStop)
{
    ServiceFixture f;
    const QString options = f.api->ConfigKRV->ConfigFileName;
    f.api.reset();
    ASSERT_TRUE(QFile::remove(options));
    ASSERT_TRUE(QDir().mkdir(options));  // cannot be read, for root too
    try {
        TdmApi api;
        FAIL() << "started without its settings";
    } catch (const std::runtime_error& e) {
        const QString text = QString::fromUtf8(e.what());
        // No service object came to be, so the expected words are loaded straight from the shipped
        // Russian file.
        TLangMessages ru;
        QString err;
        ASSERT_TRUE(ru.Load(f.ProgramFolder() + "Template/LANG/ru.xml", err)) << err.toStdString();
        EXPECT_TRUE(text.startsWith(ru.GetMessage("message656") + "\n")) << e.what();
        EXPECT_TRUE(text.contains(options)) << e.what();
        // The path must appear once: the heading and the cause may not both repeat it.
        EXPECT_EQ(text.count(options), 1) << e.what();
        // Without settings the language code could be empty, and "LANG/.xml" would then be blamed
        // in place of the settings file.
        EXPECT_FALSE(text.contains("LANG/.xml")) << e.what();
    }
}

TEST(ServiceObject, ASettingThatCannotBeReadAtStartIsShownOnceTheLanguageIsThere)
{
    ServiceFixture f;
    f.api.reset();
    WriteAll(PathData() + "Options.ini", "[Colors]\nclrRed=no colour\n");
    // Installed before the service object is built, because the box appears during construction.
    RecordedBoxes r;
    TdmApi api;
    ASSERT_EQ(r.boxes->shown.size(), 1);
    EXPECT_EQ(r.boxes->shown[0].kind, ui::MessageKind::Warning);
    // The heading comes from the loaded language, which shows that the message was held back until
    // the texts were there.
    EXPECT_TRUE(r.boxes->shown[0].text.startsWith(api.LangMsg.GetMessage("message656") + "\n"));
    EXPECT_TRUE(r.boxes->shown[0].text.contains("clrRed")) << r.boxes->shown[0].text.toStdString();
    EXPECT_TRUE(LogText(api).contains("clrRed"));
}

TEST(ServiceObject, StaleSettingsTemporariesAreRemovedAtStart)
{
    ServiceFixture f;
    f.api.reset();
    // Both names end in six letters, so the length of the suffix alone cannot tell a left-over
    // temporary from a copy the user made.
    const QString stale = PathData() + "Options.ini.anViXl";
    const QString copy = PathData() + "Options.ini.backup";
    for (const QString& path : {stale, copy}) {
        WriteAll(path, "[Main]\n");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Sets both files back ten minutes, so their age does not tell them apart either. The name
        // must decide which one goes.
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-600), QFileDevice::FileModificationTime));
    }
    TdmApi api;
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_TRUE(QFile::exists(copy));
}

TEST(ServiceObject, SettingsLogsAndFoldersAreTheOwnersOnly)
{
    ServiceFixture f;
    TdmApi& api = *f.api;
    const QString options = api.ConfigKRV->ConfigFileName;
    // Loosens the mode first, so that 0600 afterwards proves the write tightened it and did not
    // just find it that way.
    ASSERT_EQ(::chmod(QFile::encodeName(options).constData(), 0644), 0);
    api.ConfigKRV->Proxy->SetPassword("proxy secret");
    EXPECT_EQ(Mode(options), 0600);
    api.Log()->WriteInfo("a line");
    // Makes sure the line has reached the log file before its mode is read.
    api.Log()->Flush();
    EXPECT_EQ(Mode(api.Log()->CurrentFilePath()), 0600);
    EXPECT_EQ(Mode(QFileInfo(api.Log()->CurrentFilePath()).path()), 0700);
    for (const QString& folder : {api.PathSettings, api.PathXML, api.PathDraft, api.PathReport, api.PathLogs,
                                  api.PathLang})
        EXPECT_EQ(Mode(folder), 0700) << folder.toStdString();
    EXPECT_EQ(Mode(api.LangFile), 0600);
}

// ---- terminal-management client ----------------------------------------------------------------

TEST(ServiceObject, AdminClientGetsTheKeysValuesAsSeparateArguments)
{
    ServiceFixture f;
    QString reason;
    ASSERT_TRUE(f.LogInWithKeyFile(reason)) << reason.toStdString();
    auto runner = std::make_shared<ui::RecordingProcessRunner>();
    // The recorder takes the starts in place of the system, so no client is launched and the exact
    // arguments can be read afterwards.
    ui::setProcessRunner(runner);
    const QString id = f.api->UserKey->GetID();
    ASSERT_FALSE(id.isEmpty());

    EXPECT_TRUE(f.api->StartAdminClient());
    EXPECT_TRUE(f.api->StartAdminClient("term.example.org:8443"));
    // Values that could pass for options of the client or break its command line start nothing.
    for (const char* server : {"-e", "host name", "host;rm", "host\n-x", "../host"})
        EXPECT_FALSE(f.api->StartAdminClient(QString::fromLatin1(server))) << server;
    // The password is held to the same rule as the server name: a leading dash would read as an
    // option, and a line break would split the command line.
    f.api->UserKey->SetPassword("-pwned");
    EXPECT_FALSE(f.api->StartAdminClient());
    f.api->UserKey->SetPassword("with\nline");
    EXPECT_FALSE(f.api->StartAdminClient());
    // With no key loaded there is no login, password or number to pass on, so the start is refused
    // and must not crash.
    f.api->UserKey.reset();
    EXPECT_FALSE(f.api->StartAdminClient());
    ui::setProcessRunner(nullptr);

    // Of all the calls above just the first two reached the runner, so the refused ones started
    // nothing.
    ASSERT_EQ(runner->started.size(), 2);
    const QString program = f.ProgramFolder() + "admin/Client.exe";
    // Each value is an argument of its own after its flag, so none of them is joined into a line
    // that would need quoting.
    const QStringList base{"-l", ServiceFixture::Login, "-p", ServiceFixture::Password, "-i", id};
    EXPECT_EQ(runner->started[0].program, program);
    EXPECT_EQ(runner->started[0].workingFolder, f.ProgramFolder() + "admin");
    EXPECT_EQ(runner->started[0].arguments, base);
    // The server is an optional pair added after the same base; without one given, "-s" is left
    // out altogether.
    EXPECT_EQ(runner->started[1].arguments, base + QStringList({"-s", "term.example.org:8443"}));
}

} // namespace

} // namespace dmApi_test

// The ordinary faults a user meets tell him so in Russian: an http address of a command, settings that cannot be
// written, a cut key file, a cut or damaged answer from the server, a damaged language file. Each road is driven for
// real (the stand-in over HTTPS, files in throw-away folders) and the text the user is shown is read.

#include "core/answers/AnswerParser.h"
#include "core/local/ConfigKRV.h"
#include "core/local/FileSignature.h"
#include "core/local/UserKey.h"
#include "core/service/MultiLangText.h"
#include "core/service/dmApi.h"
#include "platform/workbook/Workbook.h"
#include "platform/ui/RecordingMessageService.h"
#include "tests/standin/AnswerWriter.h"
#include "tests/support/FileHelpers.h"
#include "tests/support/ServiceFixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <functional>

#include <gtest/gtest.h>

namespace UserTextRoads_test {

using namespace standin;
using testsupport::ServiceFixture;

namespace {

// Russian as a user reads it: every line has Cyrillic words, and no two English words stand side by side once the
// names the text quotes (paths, files, [sections]) are left out.
bool ReadsRussian(const QString& text, QString& why)
{
    // The range А-я leaves out Ё and ё in Unicode, so both are listed apart. The expressions are
    // static so that they are built once and reused for later texts.
    static const QRegularExpression cyrillic(QStringLiteral("[А-Яа-яЁё]"));
    // At least two letters are required, so a single Latin letter does not count as an English
    // word.
    static const QRegularExpression latinWord(QStringLiteral("^[A-Za-z]{2,}$"));
    static const QRegularExpression bracketed(QStringLiteral("\\[[^\\]]*\\]"));
    const QString punctuation = QStringLiteral(".,:;!?()'\"-*«»");
    if (text.trimmed().isEmpty()) {
        why = QStringLiteral("no text");
        return false;
    }
    // Splits on both CR and LF, since messages use either. Each line is judged alone, so a Russian
    // first line cannot cover for an English second one.
    for (QString line : text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
        if (!cyrillic.match(line).hasMatch()) {
            why = QStringLiteral("a line without Russian: ") + line;
            return false;
        }
        // Done after the Cyrillic check and before the words are compared, so that "[Place]
        // CountryCode" leaves one Latin word and not a pair.
        line.remove(bracketed);
        bool previousLatin = false;
        for (const QString& chunk : line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
            // A chunk with a slash, dot or underscore is taken for a path or a file name. It also
            // parts its neighbours, so the words on either side of it do not count as a pair.
            if (chunk.contains(u'/') || chunk.contains(u'.') || chunk.contains(u'_')) {
                previousLatin = false;
                continue;
            }
            QString w = chunk;
            // Strips marks from both ends, so that "gzip:" or a quoted word is compared by its
            // letters. A chunk made of marks alone becomes empty and counts as not Latin.
            while (!w.isEmpty() && punctuation.contains(w.front()))
                w.remove(0, 1);
            while (!w.isEmpty() && punctuation.contains(w.back()))
                w.chop(1);
            const bool latin = latinWord.match(w).hasMatch();
            // In "распаковки gzip: incorrect header check" the colon keeps "gzip" from starting a
            // pair; "incorrect" then starts one and "header" completes it, so the text is refused.
            if (latin && previousLatin) {
                why = QStringLiteral("English words in: ") + line;
                return false;
            }
            // A word that ends in a colon or comma closes what came before it.
            previousLatin = latin && !chunk.endsWith(u':') && !chunk.endsWith(u',');
        }
    }
    return true;
}

// Must live no longer than one test: the constructor puts the recorder in place of the message
// service and the destructor takes it out again. The member's initialiser runs before the
// constructor's body, so the recorder exists when it is handed over.
struct RecordedBoxes
{
    RecordedBoxes() { ui::setMessageService(boxes); }
    ~RecordedBoxes() { ui::setMessageService(nullptr); }
    std::shared_ptr<ui::RecordingMessageService> boxes = std::make_shared<ui::RecordingMessageService>();

    // Gives an empty text when no box was shown. ReadsRussian refuses that, so a fault that stays
    // silent fails the test.
    QString last() const { return boxes->shown.isEmpty() ? QString() : boxes->shown.last().text; }
};

// The error text of one command through the service object, or the message of what it raised.
QString CommandError(ServiceFixture& f, const QString& cmd)
{
    // A fault can come back as an error text or as an exception, and both end up in the same
    // string. "(accepted)" has no Cyrillic, so a command that wrongly succeeds fails the check on
    // its text.
    IResultCMDPtr res;
    QString err;
    try {
        if (f.api->SendCMDUI(QStringLiteral("Проверка"), cmd, QString(), CreateHybridArray(), 1, 0, res, err, nullptr,
                             true, QString(), false, true))
            return QStringLiteral("(accepted)");
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return err;
}

struct Road
{
    const char* name;
    // Causes one fault and returns the text the user would see, taken from an error string or from
    // the recorded boxes, depending on how that fault is reported.
    std::function<QString(ServiceFixture&, RecordedBoxes&)> drive;
    const char* expected;   // a part of the text that shows the road was taken
};

} // namespace

TEST(UserTextRoads, EveryOrdinaryFaultIsToldInRussian)
{
    const Road roads[] = {
        {"a command on an http address",
         [](ServiceFixture& f, RecordedBoxes&) {
             // Without a login the gateway stops at "CMD is empty", and the fault under test would
             // not be reached.
             f.LogIn();
             QDir().mkpath(f.ProgramFolder() + QStringLiteral("xml"));
             WriteAll(f.ProgramFolder() + QStringLiteral("xml/cmd.xml"),
                      QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><cmds>"
                                     "<cmd cmd=\"getlist_users\" script_name=\"http://%1/semtra/plain.py\"/></cmds>")
                          .arg(f.server->address())
                          .toUtf8());
             return CommandError(f, QStringLiteral("getlist_users"));
         },
         "https"},
        {"settings in a read-only Options.ini",
         [](ServiceFixture& f, RecordedBoxes& r) {
             const QString options = f.api->ConfigKRV->ConfigFileName;
             // Takes away the write permission for everyone. The setter returns no error here, so
             // the text is read from the box.
             QFile::setPermissions(options, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
             f.api->ConfigKRV->Place->SetCountryCode(398);
             return r.last();
         },
         "только для чтения"},
        {"a cut key file",
         [](ServiceFixture& f, RecordedBoxes&) {
             const QString path = f.api->PathSettings + QStringLiteral("cut.dat");
             // The message has to quote the file's length, and the expected text looks for that
             // number.
             WriteAll(path, QByteArray(19712, '\x01'));
             TUserKeyEnvironment env;
             env.DataFolder = f.api->PathSettings;
             QString reason;
             return CreateUserKey(env)->Open(path, reason) ? QStringLiteral("(opened)") : reason;
         },
         "19712"},
        {"a cut answer",
         [](ServiceFixture& f, RecordedBoxes&) {
             f.LogIn();
             const QByteArray whole = writeAnswer(Answer::success().value(QStringLiteral("name"), "Иванов"));
             // Half of a valid answer is sent, so the XML breaks off before its closing tags.
             f.server->script(QStringLiteral("getlist_users"), {Step::raw(whole.left(whole.size() / 2))});
             return CommandError(f, QStringLiteral("getlist_users"));
         },
         "XML"},
        {"an answer that does not unpack",
         [](ServiceFixture& f, RecordedBoxes&) {
             f.LogIn();
             f.server->script(QStringLiteral("getlist_users"), {Step::badGzip()});
             return CommandError(f, QStringLiteral("getlist_users"));
         },
         "gzip"},
        {"a damaged language file",
         [](ServiceFixture& f, RecordedBoxes& r) {
             // Neither messages nor lang is closed, so the file is not well-formed XML. The
             // message must name the file.
             WriteAll(f.api->PathLang + QStringLiteral("bad.xml"),
                      "<lang><messages><message name=\"message641\" text=\"Oui\"/>");
             f.api->ConfigKRV->Main->SetLang(QStringLiteral("bad"));
             return r.last();
         },
         "bad.xml"},
        {"a workbook saved where no folder can hold it",
         [](ServiceFixture& f, RecordedBoxes&) {
             TWorkbook book;
             QString error;
             // The settings file stands where the folder would have to be: no user, root included, can write there.
             const QString path = f.api->ConfigKRV->ConfigFileName + QStringLiteral("/report.xlsx");
             return book.SaveAs(path, error) ? QStringLiteral("(saved)") : error;
         },
         "report.xlsx"},
        {"a signature written where no folder can hold it",
         [](ServiceFixture& f, RecordedBoxes&) {
             const QString key = f.api->PathSettings + QStringLiteral("sign.key");
             const QString registry = f.api->PathSettings + QStringLiteral("registry.txt");
             WriteAll(key, "key");
             WriteAll(registry, "registry");
             // The function handed in returns its bytes unchanged, so no real key is needed and
             // the step left to fail is writing the signature below a path that is a file.
             TDigitalSignatureHashFunction signer(key, QString(), [](const QByteArray& b) { return b; },
                                                  TDigitalSignatureEncodeType::dsetPEM);
             QString reason;
             const QString sign = f.api->ConfigKRV->ConfigFileName + QStringLiteral("/registry.sign");
             return signer.SignFile(registry, sign, reason) ? QStringLiteral("(signed)") : reason;
         },
         "registry.sign"},
        {"a server that takes no connection",
         [](ServiceFixture& f, RecordedBoxes&) {
             f.LogIn();
             // Stopped after the login, so the command is what meets the closed port.
             f.server->stop();
             return CommandError(f, QStringLiteral("getlist_users"));
         },
         "не принимает соединения"},
        {"a settings text that is no JSON",
         [](ServiceFixture&, RecordedBoxes&) {
             TMultiLangText text;
             QString error;
             // The text ends right after the colon, where a value must follow. The message has to
             // give the offset at which reading stopped.
             return text.Parse(QStringLiteral("{\"ru\": "), error) ? QStringLiteral("(parsed)") : error;
         },
         "смещение"},
        {"a language file without messages",
         [](ServiceFixture& f, RecordedBoxes& r) {
             // Unlike bad.xml this file is well-formed; it merely has no messages section, and the
             // message must name that section.
             WriteAll(f.api->PathLang + QStringLiteral("none.xml"), "<lang><languages/></lang>");
             f.api->ConfigKRV->Main->SetLang(QStringLiteral("none"));
             return r.last();
         },
         "messages"},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        // A new fixture for each road, because the roads damage settings, language files or the
        // server. The recorder comes after it, so boxes shown while the service object is built
        // are not taken for the road's own.
        ServiceFixture f;
        RecordedBoxes r;
        const QString text = road.drive(f, r);
        // Two separate checks: the expected part proves that the intended fault was met, and the
        // reading below proves that the text around it is Russian.
        EXPECT_TRUE(text.contains(QString::fromUtf8(road.expected))) << text.toStdString();
        QString why;
        EXPECT_TRUE(ReadsRussian(text, why)) << why.toStdString() << "\n" << text.toStdString();
    }
}

// Tests the checker itself. If ReadsRussian accepted everything, the test above would pass without
// proving anything.
TEST(UserTextRoads, TheRussianReadingTellsAnEnglishTail)
{
    QString why;
    // The path holds a blank, so it falls into "/tmp/a" and "b/Options.ini". Both contain a slash
    // and are skipped.
    EXPECT_TRUE(ReadsRussian(QStringLiteral("Файл /tmp/a b/Options.ini не записывается: он только для чтения"), why));
    // The lone colon becomes an empty word and separates "EKeyFormat" from "ID", so the two do not
    // form a pair.
    EXPECT_TRUE(ReadsRussian(QStringLiteral("EKeyFormat : ID пользователя неверен. File:/tmp/k.dat"), why));
    EXPECT_TRUE(ReadsRussian(QStringLiteral("Options.ini: не записывается [Place] CountryCode: нет доступа"), why));
    EXPECT_FALSE(ReadsRussian(QStringLiteral("Ошибка распаковки gzip: incorrect header check"), why));
    // The second line has no Cyrillic at all, which is enough to refuse the text although the
    // first line is Russian.
    EXPECT_FALSE(ReadsRussian(QStringLiteral("Ошибка\nCannot read file"), why));
    EXPECT_FALSE(ReadsRussian(QString(), why));
}

} // namespace UserTextRoads_test

// The one-pass answer reader against the document reader: the same bytes must give the same result, refusal or
// exception, over every answer file of the fixtures, over generated answers in every form the one-pass reader
// takes, and over those answers cut short and damaged.
#include "core/answers/AnswerDocumentParser.h"
#include "core/answers/AnswerParser.h"
#include "core/answers/AnswerStreamReader.h"
#include "platform/Codepage.h"
#include "tests/core/answers/SameAnswer.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>

#include <random>

namespace AnswerReaders_test {

namespace {

TAnswerReading byDocument(const QByteArray& text) { return ReadAnswerWith(ParseAnswerDocument, text); }
TAnswerReading byParseXML(const QByteArray& text)
{
    return ReadAnswerWith(
        [](const QString& cmd, const IHybridArrayPtr& params, const QString& script, const QByteArray& bytes,
           IResultCMDPtr& res, QString& err) { return ParseXML(cmd, params, script, bytes, res, err); },
        text);
}
// The one-pass reader alone; false in `read` when it left the answer to the document reader.
TAnswerReading byOnePass(const QByteArray& text, bool& read)
{
    return ReadAnswerWith(
        [&](const QString& cmd, const IHybridArrayPtr& params, const QString& script, const QByteArray& bytes,
            IResultCMDPtr& res, QString&) {
            read = ReadAnswerInOnePass(cmd, params, script, bytes, res) == TOnePassOutcome::Read;
            return read;
        },
        text);
}

QString describe(const QStringList& differences) { return differences.join(QStringLiteral("\n")); }

// An answer in the forms servers and the stand-in write: both code pages, references, line ends, blanks, quotes,
// empty and "None" cells, cells named in another case, several tables, repeated values.
class TAnswerMaker
{
public:
    explicit TAnswerMaker(unsigned seed) : FRandom(seed) {}

    QByteArray Make()
    {
        FCp1251 = pick(3) == 0;
        FCrlf = pick(4) == 0;
        QByteArray s = "<?xml version=" + quoted(pick(2) ? "1.0" : "1.0") + " encoding="
                       + quoted(FCp1251 ? (pick(2) ? "windows-1251" : "CP1251") : (pick(2) ? "UTF-8" : "utf-8"))
                       + (pick(3) == 0 ? " standalone=\"yes\"" : "") + "?>" + blank();
        const QByteArray root = pick(2) ? "response" : "answer";
        s += "<" + root + ">" + blank();
        const int fields = 3 + pick(6);
        for (int i = 0; i < fields; ++i) {
            switch (pick(8)) {
            case 0: s += element("status", QByteArray::number(pick(5))); break;
            case 1: s += element("result", QByteArray::number(int(pick(70000)) - 1000)); break;
            case 2: s += element("result_text", text()); break;
            case 3: s += element("status_text", text()); break;
            case 4: s += element("date", pick(2) ? "20261215101530" : "20230913"); break;
            case 5: s += element("transact", pick(4) ? QByteArray::number(qint64(pick(1000000)) * 1000003) : "x1"); break;
            case 6: s += element("ext_transact", QByteArray::number(pick(1000))); break;
            default: s += element("other", text()); break;
            }
        }
        if (pick(3)) {
            s += "<advanced>" + blank();
            for (int i = 0, n = pick(4); i < n; ++i)
                s += element(i == 1 ? "ID" : "id" + QByteArray::number(i), text());
            s += "</advanced>" + blank();
        }
        for (int t = 0, n = pick(4); t < n; ++t)
            s += table(t);
        s += "</" + root + ">" + blank();
        return s;
    }

private:
    std::mt19937 FRandom;
    bool FCp1251 = false;
    bool FCrlf = false;

    unsigned pick(unsigned n) { return unsigned(FRandom() % n); }
    QByteArray blank()
    {
        static const char* const blanks[] = {"", "", "", " ", "\n  ", "\t", "\r\n"};
        const QByteArray b = blanks[pick(7)];
        return FCrlf ? b : QByteArray(b).replace("\r", "");
    }
    QByteArray quoted(const QByteArray& value) { return pick(4) ? "\"" + value + "\"" : "'" + value + "'"; }
    QByteArray encoded(const QString& text) const { return FCp1251 ? Cp1251::fromUnicodeLossy(text) : text.toUtf8(); }
    QByteArray text()
    {
        static const char* const words[] = {"Иванов Пётр", "ООО «Ромашка»", "Payment 42", "None", "",
                                            "  padded  ", "a &amp; b", "&lt;tag&gt; &quot;q&quot; &apos;",
                                            "&#321;ukasz &#x151;", "&#1025;лка &#128512;", "&bogus; & &#; &#x;",
                                            "line\r\nnext\rlast", "\xe2\x82\xac 1", "   ",
                                            // runs of ASCII longer than sixteen bytes, then other letters and bytes
                                            // that are no UTF-8 (a cut letter, a stray continuation, a lead alone)
                                            "terminal-0815 Payment 42 Москва", "2026-12-15 10:21:00",
                                            "\xf0\x9f\x98\x80 emoji \xd0", "\x80\xd0\x90\xd0", "x\xc1\xbf\xe0\x80\xaf"};
        QByteArray out;
        for (int i = 0, n = 1 + pick(2); i < n; ++i) {
            const QByteArray w = words[pick(sizeof words / sizeof *words)];
            // 1251 has no euro sign byte in this table's reading: a Latin word stands in for it there.
            out += FCp1251 ? (w.startsWith("\xe2\x82\xac") ? QByteArray("euro") : encoded(QString::fromUtf8(w))) : w;
        }
        return FCrlf ? out : QByteArray(out).replace("\r", "");
    }
    QByteArray element(const QByteArray& name, const QByteArray& value)
    {
        if (value.isEmpty() && pick(2))
            return "<" + name + "/>" + blank();
        return "<" + name + ">" + value + "</" + name + (pick(6) == 0 ? " >" : ">") + blank();
    }
    QByteArray table(int t)
    {
        const int cols = pick(5) == 0 ? 0 : 1 + int(pick(6));
        const int rows = cols == 0 ? 0 : int(pick(6));
        QByteArray s = "<table name=" + quoted(t == 1 ? encoded(QStringLiteral("Список")) : "t" + QByteArray::number(t))
                       + " col = " + quoted(QByteArray::number(cols)) + blank() + " row=" + quoted(QByteArray::number(rows));
        if (cols == 0)
            return s + (pick(2) ? "/>" : "></table>") + blank();
        s += ">" + blank() + "<colnames>";
        QList<QByteArray> names;
        for (int c = 0; c < cols; ++c) {
            names << "f" + QByteArray::number(c) + (c == 2 ? "_Id" : "");
            static const char* const types[] = {"str", "int", "decimal", "date", "datetime", "None"};
            static const char* const shows[] = {"", " display=\"show\"", " display=\"SHOW\"", " display=\"hide\"",
                                                " display='hide'"};
            s += "<" + names.last() + " type=\"" + types[pick(6)] + "\"" + shows[pick(5)] + ">" + text() + "</"
                 + names.last() + ">" + blank();
        }
        s += "</colnames>" + blank();
        for (int r = 0; r < rows; ++r) {
            s += "<colvalues>" + blank();
            for (int c = 0; c < cols; ++c) {
                const QByteArray name = pick(8) == 0 ? names[c].toUpper() : names[c];
                switch (pick(5)) {
                case 0: s += "<" + name + "/>"; break;
                case 1: s += "<" + name + "></" + name + ">"; break;
                default: s += "<" + name + ">" + text() + "</" + name + ">"; break;
                }
                s += blank();
            }
            s += "</colvalues>" + blank();
        }
        return s + "</table>" + blank();
    }
};

} // namespace

TEST(AnswerReaders, EveryFixtureReadsAlikeAndInOnePass)
{
    int files = 0, onePass = 0;
    QDirIterator it(QStringLiteral(BREVANTO_SOURCE_DIR "/tests/fixtures"), {QStringLiteral("*.xml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray text = f.readAll();
        ++files;
        const TAnswerReading document = byDocument(text);
        bool read = false;
        const TAnswerReading direct = byOnePass(text, read);
        if (read) {
            ++onePass;
            EXPECT_EQ(describe(AnswerDifferences(direct, document)), QString()) << path.toStdString();
        }
        EXPECT_EQ(describe(AnswerDifferences(byParseXML(text), document)), QString()) << path.toStdString();
    }
    ASSERT_GT(files, 0);
    // The fixtures are answers as servers write them: the one pass reads all but a few odd ones itself.
    EXPECT_GT(onePass, files * 9 / 10) << onePass << " of " << files;
}

TEST(AnswerReaders, GeneratedAnswersReadAlikeInOnePass)
{
    for (unsigned seed = 0; seed < 1500; ++seed) {
        const QByteArray text = TAnswerMaker(seed).Make();
        bool read = false;
        const TAnswerReading direct = byOnePass(text, read);
        const TAnswerReading document = byDocument(text);
        EXPECT_TRUE(read || document.raised) << seed << "\n" << text.toStdString();
        EXPECT_EQ(describe(AnswerDifferences(direct, document)), QString()) << seed << "\n" << text.toStdString();
    }
}

// A row whose texts pass 65,535 letters places its cells with wider numbers: both sizes in one table read alike.
TEST(AnswerReaders, LongRowsReadAlikeInOnePass)
{
    const QByteArray longText = QString(40000, QChar(0x044F)).toUtf8();
    const QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r><table name=\"t\" col=\"3\" row=\"3\">"
                            "<colnames><a/><b/><c/></colnames>"
                            "<colvalues><a>1</a><b>" + longText + "</b><c>" + longText + "</c></colvalues>"
                            "<colvalues><a>2</a><b/><c>short</c></colvalues>"
                            "<colvalues><a>" + longText + "x</a><b>" + longText + "</b><c/></colvalues></table></r>";
    bool read = false;
    const TAnswerReading direct = byOnePass(text, read);
    ASSERT_TRUE(read);
    EXPECT_EQ(describe(AnswerDifferences(direct, byDocument(text))), QString());
    const IDataSetPtr t = direct.res->GetDefaultTable();
    EXPECT_EQ(t->GetItem(0, 2).toString().size(), 40000);
    EXPECT_EQ(t->GetItem(2, 0).toString(), QString(40000, QChar(0x044F)) + u'x');
    EXPECT_EQ(t->GetItem(1, 2).toString(), "short");
}

// Cut short or with a byte changed, an answer ends as the document reader ends it: the same refusal with the same
// text and offset, the same exception, or the same result.
TEST(AnswerReaders, DamagedAnswersEndAlike)
{
    static const char kBytes[] = {'<', '>', '/', '&', '"', '\'', '=', ' ', '\0', '!', '?', 'x', '\xd0', ';', '#'};
    for (unsigned seed = 0; seed < 40; ++seed) {
        const QByteArray text = TAnswerMaker(1000 + seed).Make();
        std::mt19937 random(seed);
        for (qsizetype cut = 0; cut < text.size(); cut += 1 + qsizetype(random() % 7)) {
            const QByteArray shorter = text.left(cut);
            ASSERT_EQ(describe(AnswerDifferences(byParseXML(shorter), byDocument(shorter))), QString())
                << seed << " cut at " << cut;
            QByteArray changed = text;
            changed[cut] = kBytes[random() % sizeof kBytes];
            ASSERT_EQ(describe(AnswerDifferences(byParseXML(changed), byDocument(changed))), QString())
                << seed << " byte " << cut << "\n" << changed.toStdString();
        }
    }
}

} // namespace AnswerReaders_test

#include "core/answers/AnswerStreamReader.h"

#include "core/answers/AnswerParser.h"
#include "core/answers/AnswerValues.h"
#include "core/answers/DataSetTextRow.h"
#include "platform/Codepage.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

using namespace AnswerValues;

// Raised inside the reader for an answer it leaves to the document reader; never leaves this file.
struct TLeave
{
};

[[noreturn]] void leave() { throw TLeave{}; }

// The bytes decodeUtf8Padded may read past a text and the units it may write past its own.
constexpr qsizetype kPadding = 16;

// The byte classes of the document reader: its blanks, the bytes a name begins with and those it holds.
inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
inline bool isNameStart(char ch)
{
    const unsigned char c = static_cast<unsigned char>(ch);
    return unsigned((c | 0x20) - 'a') < 26u || c == '_' || c == ':' || c >= 0x80;
}
inline bool isNameChar(char ch)
{
    return isNameStart(ch) || unsigned(static_cast<unsigned char>(ch) - '0') < 10u || ch == '-' || ch == '.';
}

// Short names compared in place: a library call per tag costs more than the comparison.
inline bool sameBytes(const char* a, const char* b, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

struct TSpan
{
    const char* b = nullptr;
    const char* e = nullptr;
    qsizetype size() const { return e - b; }
    bool is(const char* name) const
    {
        const size_t n = std::strlen(name);
        return size_t(size()) == n && std::memcmp(b, name, n) == 0;
    }
};

bool allBlank(TSpan s)
{
    for (const char* q = s.b; q < s.e; ++q)
        if (!isBlank(*q))
            return false;
    return true;
}

struct TAttr
{
    TSpan name, value;
    bool special = false; // holds a reference or a blank the reader turns into a space
};

struct TTag
{
    TSpan name;
    bool empty = false;
};

// The answer's values in the order the document reader sets them.
enum TField { fTransact, fExtTransact, fDate, fStatus, fResult, fResultText, fStatusText, fFieldCount };
const char* const kFieldNames[fFieldCount] = {"transact", "ext_transact", "date",       "status",
                                              "result",   "result_text",  "status_text"};

class TOnePassReader
{
public:
    explicit TOnePassReader(const QByteArray& text) : p(text.constData()), end(p + text.size()) {}

    void ReadAll()
    {
        readDeclaration();
        skipBlanks();
        if (p >= end || *p != '<' || p + 1 >= end || !isNameStart(p[1]))
            leave();
        TTag root;
        readStartTag(root);
        if (!root.empty)
            readRoot(root);
        skipBlanks();
        if (p != end)
            leave();
    }

    void Apply(const QString& cmd, const IHybridArrayPtr& params, const QString& script, IResultCMDPtr& res) const
    {
        const IResultCMDPtr out = CreateResultCMD(cmd, script);
        out->SetParams(params);
        res = out;
        const auto present = [&](TField f) { return FFieldSeen[f]; };
        if (present(fTransact))
            out->SetTransact(toInt64OrZero(FFields[fTransact]));
        if (present(fExtTransact))
            out->SetExt_transact(toInt64OrZero(FFields[fExtTransact]));
        if (present(fDate))
            out->SetDateLabel(toAnswerDate(FFields[fDate]));
        if (present(fStatus))
            out->SetStatus(toInt32(FFields[fStatus], "status"));
        if (present(fResult))
            out->SetResult(toInt32(FFields[fResult], "result"));
        if (present(fResultText))
            out->SetResult_text(FFields[fResultText]);
        if (present(fStatusText))
            out->SetStatus_text(FFields[fStatusText]);
        const IResultAnswerCollectionPtr answer = out->GetAnswer();
        for (const auto& item : FAdvanced)
            answer->Add(CreateResultAnswerItem(item.first, item.second));
        const IDataSetCollectionPtr tables = out->GetTables();
        for (int i = 0; i < FTables->GetCount(); ++i)
            tables->Add(FTables->GetItemByIndex(i));
    }

private:
    const char* p;
    const char* const end;
    bool FUtf8 = true;
    // A 1251 answer with character references: they are read after the bytes became text, as the document reader
    // does, so that a character 1251 lacks is not read back as other letters.
    bool FReferencesLeft = false;

    bool FFieldSeen[fFieldCount] = {};
    QString FFields[fFieldCount];
    std::vector<std::pair<QString, QString>> FAdvanced;
    IDataSetCollectionPtr FTables = CreateDataSetCollection(2);

    std::vector<TAttr> FAttrs;
    std::vector<TSpan> FOpen;
    std::string FCooked;
    std::vector<char16_t> FScratch;
    std::vector<qsizetype> FSpans;

    void skipBlanks()
    {
        while (p < end && isBlank(*p))
            ++p;
    }

    // "<?xml" with its version and encoding, first in the answer after blanks.
    // From an attribute's name at q, which begins as a name does, to just after its opening quote, all before
    // `stop`: the name and the quote the value ends with.
    static char readAttributeHead(const char*& q, const char* stop, TSpan& name)
    {
        const char* nb = q;
        while (q < stop && isNameChar(*q))
            ++q;
        name = {nb, q};
        while (q < stop && isBlank(*q))
            ++q;
        if (q >= stop || *q != '=')
            leave();
        ++q;
        while (q < stop && isBlank(*q))
            ++q;
        if (q >= stop || (*q != '"' && *q != '\''))
            leave();
        return *q++;
    }

    void readDeclaration()
    {
        skipBlanks();
        if (end - p < 6 || std::memcmp(p, "<?xml", 5) != 0 || !isBlank(p[5]))
            leave();
        const char* q = p + 5;
        const char* close = nullptr;
        for (const char* s = q; s + 1 < end; ++s)
            if (s[0] == '?' && s[1] == '>') {
                close = s;
                break;
            }
        if (!close)
            leave();
        TSpan version, encoding;
        bool haveVersion = false, haveEncoding = false;
        for (;;) {
            const char* before = q;
            while (q < close && isBlank(*q))
                ++q;
            if (q == close)
                break;
            if (q == before || !isNameStart(*q))
                leave();
            TSpan name;
            const char quote = readAttributeHead(q, close, name);
            const char* vb = q;
            while (q < close && *q != quote) {
                if (*q == '&' || *q == 0 || (isBlank(*q) && *q != ' '))
                    leave();
                ++q;
            }
            if (q >= close)
                leave();
            const TSpan value{vb, q};
            ++q;
            if (name.is("version") && !haveVersion) {
                version = value;
                haveVersion = true;
            } else if (name.is("encoding") && !haveEncoding) {
                encoding = value;
                haveEncoding = true;
            }
        }
        if (!haveVersion || !haveEncoding || !sameLatin(version.b, version.size(), "1.0", 3))
            leave();
        if (sameLatin(encoding.b, encoding.size(), "windows-1251", 12) || sameLatin(encoding.b, encoding.size(), "cp1251", 6))
            FUtf8 = false;
        else if (!sameLatin(encoding.b, encoding.size(), "UTF-8", 5))
            leave();
        p = close + 2;
        if (!FUtf8) {
            // The document reader looks for them in the whole answer; the declaration holds none.
            static const char marks[] = "&#";
            FReferencesLeft = std::search(p, end, marks, marks + 2) != end;
        }
    }

    // From p to the next "<": the text there; `special` tells whether it holds a reference or a line end.
    TSpan scanText(bool& special)
    {
        const char* const b = p;
        const char* q = p;
        special = false;
#ifdef __SSE2__
        const __m128i lt = _mm_set1_epi8('<'), amp = _mm_set1_epi8('&'), cr = _mm_set1_epi8('\r'),
                      zero = _mm_setzero_si128();
        for (; end - q >= 16; q += 16) {
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
            unsigned hits = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(c, lt), _mm_cmpeq_epi8(c, amp)),
                                                                    _mm_or_si128(_mm_cmpeq_epi8(c, cr), _mm_cmpeq_epi8(c, zero)))));
            for (; hits; hits &= hits - 1) {
                const char* h = q + __builtin_ctz(hits);
                if (*h == '<') {
                    p = h;
                    return {b, h};
                }
                if (*h == 0)
                    leave();
                special = true;
            }
        }
#endif
        for (; q < end; ++q) {
            const char c = *q;
            if (c == '<') {
                p = q;
                return {b, q};
            }
            if (c == 0)
                leave();
            if (c == '&' || c == '\r')
                special = true;
        }
        leave(); // the answer ends inside an element
    }

    // At "<": whether an end tag or a start tag follows; anything else is left to the document reader.
    bool atEndTag() const
    {
        if (p + 1 >= end)
            leave();
        if (p[1] == '/')
            return true;
        if (!isNameStart(p[1]))
            leave();
        return false;
    }

    // At "<" and a name: the element's name and attributes (into FAttrs); p after its ">".
    void readStartTag(TTag& tag)
    {
        const char* q = p + 1;
        while (q < end && isNameChar(*q))
            ++q;
        tag.name = {p + 1, q};
        FAttrs.clear();
        for (;;) {
            if (q >= end)
                leave();
            if (*q == '>') {
                p = q + 1;
                tag.empty = false;
                return;
            }
            if (*q == '/') {
                if (q + 1 < end && q[1] == '>') {
                    p = q + 2;
                    tag.empty = true;
                    return;
                }
                leave();
            }
            if (!isBlank(*q))
                leave();
            while (q < end && isBlank(*q))
                ++q;
            if (q >= end)
                leave();
            if (*q == '>' || *q == '/')
                continue;
            if (!isNameStart(*q))
                leave();
            TAttr attr;
            const char quote = readAttributeHead(q, end, attr.name);
            const char* vb = q;
            for (; q < end && *q != quote; ++q) {
                const char c = *q;
                if (c == 0)
                    leave();
                if (c == '&' || c == '\r' || c == '\n' || c == '\t')
                    attr.special = true;
            }
            if (q >= end)
                leave();
            attr.value = {vb, q};
            FAttrs.push_back(attr);
            ++q;
        }
    }

    // At "</": the end of the element named `name`; p after its ">".
    void readEndTag(TSpan name)
    {
        const char* q = p + 2;
        const qsizetype n = name.size();
        if (end - q < n || !sameBytes(q, name.b, n))
            leave();
        q += n;
        if (q < end && isNameChar(*q))
            leave();
        while (q < end && isBlank(*q))
            ++q;
        if (q >= end || *q != '>')
            leave();
        p = q + 1;
    }

    // The rest of an element whose content nothing reads; its well-formedness is still checked.
    void skipContent(const TTag& tag)
    {
        if (tag.empty)
            return;
        FOpen.clear();
        FOpen.push_back(tag.name);
        bool special = false;
        while (!FOpen.empty()) {
            scanText(special);
            if (atEndTag()) {
                readEndTag(FOpen.back());
                FOpen.pop_back();
            } else {
                TTag inner;
                readStartTag(inner);
                if (!inner.empty)
                    FOpen.push_back(inner.name);
            }
        }
    }

    // pugixml's reading of the reference at `s` ("&..."), appended to `out` as bytes: the five named ones and the
    // numbered ones (as UTF-8, whatever their number) are replaced; anything else stays as it stands. Returns where
    // the reading goes on.
    static const char* appendReference(const char* s, const char* e, std::string& out)
    {
        const char* q = s + 1;
        const auto at = [e](const char* x) { return x < e ? *x : '\0'; };
        const auto literal = [&](const char* stop) {
            out.append(s, size_t(stop - s));
            return stop;
        };
        const auto replaced = [&](char c, const char* last) {
            out.push_back(c);
            return last + 1;
        };
        switch (at(q)) {
        case '#': {
            quint32 code = 0;
            if (at(q + 1) == 'x') {
                q += 2;
                char ch = at(q);
                if (ch == ';')
                    return literal(q);
                for (;; ch = at(++q)) {
                    if (unsigned(ch - '0') <= 9)
                        code = 16 * code + quint32(ch - '0');
                    else if (unsigned((ch | ' ') - 'a') <= 5)
                        code = 16 * code + quint32((ch | ' ') - 'a' + 10);
                    else if (ch == ';')
                        break;
                    else
                        return literal(q);
                }
            } else {
                char ch = at(++q);
                if (ch == ';')
                    return literal(q);
                for (;; ch = at(++q)) {
                    if (unsigned(ch - '0') <= 9)
                        code = 10 * code + quint32(ch - '0');
                    else if (ch == ';')
                        break;
                    else
                        return literal(q);
                }
            }
            if (code < 0x80) {
                out.push_back(char(code));
            } else if (code < 0x800) {
                out.push_back(char(0xC0 | (code >> 6)));
                out.push_back(char(0x80 | (code & 0x3F)));
            } else if (code < 0x10000) {
                out.push_back(char(0xE0 | (code >> 12)));
                out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
                out.push_back(char(0x80 | (code & 0x3F)));
            } else {
                out.push_back(char(0xF0 | (code >> 18)));
                out.push_back(char(0x80 | ((code >> 12) & 0x3F)));
                out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
                out.push_back(char(0x80 | (code & 0x3F)));
            }
            return q + 1;
        }
        case 'a':
            ++q;
            if (at(q) == 'm') {
                if (at(++q) == 'p' && at(++q) == ';')
                    return replaced('&', q);
            } else if (at(q) == 'p') {
                if (at(++q) == 'o' && at(++q) == 's' && at(++q) == ';')
                    return replaced('\'', q);
            }
            return literal(q);
        case 'g':
            if (at(++q) == 't' && at(++q) == ';')
                return replaced('>', q);
            return literal(q);
        case 'l':
            if (at(++q) == 't' && at(++q) == ';')
                return replaced('<', q);
            return literal(q);
        case 'q':
            if (at(++q) == 'u' && at(++q) == 'o' && at(++q) == 't' && at(++q) == ';')
                return replaced('"', q);
            return literal(q);
        default:
            return literal(q);
        }
    }

    // A text or attribute value as the document reader holds it: line ends made one (and blanks of a value made
    // spaces), references replaced unless they are read after decoding, the rest cut at a 0 a reference made.
    TSpan cooked(TSpan raw, bool attribute)
    {
        FCooked.clear();
        for (const char* s = raw.b; s < raw.e;) {
            const char c = *s;
            if (c == '\r') {
                FCooked.push_back(attribute ? ' ' : '\n');
                ++s;
                if (s < raw.e && *s == '\n')
                    ++s;
            } else if (attribute && (c == '\n' || c == '\t')) {
                FCooked.push_back(' ');
                ++s;
            } else if (c == '&' && !FReferencesLeft) {
                s = appendReference(s, raw.e, FCooked);
            } else {
                FCooked.push_back(c);
                ++s;
            }
        }
        const size_t zero = FCooked.find('\0');
        if (zero != std::string::npos)
            FCooked.resize(zero);
        const size_t size = FCooked.size();
        FCooked.append(size_t(kPadding), '\0'); // what decodeUtf8Padded may read past the text
        return {FCooked.data(), FCooked.data() + size};
    }

    QString decode(TSpan bytes) const
    {
        if (FUtf8)
            return QString::fromUtf8(bytes.b, bytes.size());
        const QString text = Cp1251::toUnicode(QByteArray::fromRawData(bytes.b, bytes.size()));
        return FReferencesLeft ? expandReferences(text) : text;
    }

    // The first attribute of the last start tag named `name`, as bytes; `found` tells whether there is one.
    TSpan attribute(const char* name, bool& found)
    {
        for (const TAttr& a : FAttrs)
            if (a.name.is(name)) {
                found = true;
                return a.special ? cooked(a.value, true) : a.value;
            }
        found = false;
        return {};
    }
    QString attributeText(const char* name)
    {
        bool found = false;
        return decode(attribute(name, found));
    }

    // The text of an element that holds no element, as bytes (empty for blanks only); p after its end tag.
    TSpan readLeafBytes(const TTag& tag)
    {
        if (tag.empty)
            return {};
        bool special = false;
        const TSpan raw = scanText(special);
        if (!atEndTag())
            leave(); // an element inside a text: its whole text is the document reader's
        readEndTag(tag.name);
        if (allBlank(raw))
            return {};
        return special ? cooked(raw, false) : raw;
    }
    QString readLeafText(const TTag& tag)
    {
        const TSpan bytes = readLeafBytes(tag);
        return bytes.size() == 0 ? QString() : decode(bytes);
    }

    void readRoot(const TTag& root)
    {
        bool special = false;
        for (;;) {
            scanText(special);
            if (atEndTag()) {
                readEndTag(root.name);
                return;
            }
            TTag child;
            readStartTag(child);
            if (child.name.is("table")) {
                readTable(child);
                continue;
            }
            if (child.name.is("advanced")) {
                readAdvanced(child);
                continue;
            }
            int field = 0;
            while (field < fFieldCount && !child.name.is(kFieldNames[field]))
                ++field;
            if (field < fFieldCount) {
                FFields[field] = readLeafText(child);
                FFieldSeen[field] = true;
            } else {
                skipContent(child);
            }
        }
    }

    void readAdvanced(const TTag& tag)
    {
        FAdvanced.clear(); // the last one counts
        if (tag.empty)
            return;
        bool special = false;
        for (;;) {
            scanText(special);
            if (atEndTag()) {
                readEndTag(tag.name);
                return;
            }
            TTag item;
            readStartTag(item);
            const QString name = decode(item.name);
            FAdvanced.emplace_back(name, readLeafText(item));
        }
    }

    static bool toInt32Quietly(const QString& text, qint32& value)
    {
        try {
            value = toInt32(text, "");
            return true;
        } catch (const EAnswerFormat&) {
            return false;
        }
    }

    void readTable(const TTag& tag)
    {
        bool found = false;
        const QString name = attributeText("name");
        const QString colText = decode(attribute("col", found));
        if (!found)
            leave();
        const QString rowText = decode(attribute("row", found));
        if (!found)
            leave();
        qint32 colCount = 0, rowCount = 0;
        if (!toInt32Quietly(colText, colCount) || !toInt32Quietly(rowText, rowCount))
            leave();
        if (FTables->IndexOf(name) >= 0)
            leave(); // a repeated table adds to the first one: the document reader's case
        const IDataSetPtr table = CreateDataSet(0, 0, name);
        FTables->Add(table);
        if (colCount < 1) {
            if (rowCount != 0)
                leave();
            skipContent(tag);
            return;
        }
        if (tag.empty)
            leave();
        std::vector<QByteArray> names; // as the document reader compares them: the decoded name encoded again
        int rows = 0;
        bool special = false;
        for (;;) {
            scanText(special);
            if (atEndTag()) {
                readEndTag(tag.name);
                break;
            }
            TTag child;
            readStartTag(child);
            if (child.name.is("colnames") && names.empty()) {
                readColumnNames(child, *table, colCount, names);
                if (rowCount >= 1)
                    ReserveTextRows(*table, int(std::min<qint64>(rowCount, (end - p) / (23 + 4 * qint64(colCount)))));
            } else if (child.name.is("colvalues") && rowCount >= 1) {
                if (names.empty() || rows == rowCount)
                    leave();
                readRow(child, names, *table);
                ++rows;
            } else {
                skipContent(child);
            }
        }
        if (names.empty() || (rowCount >= 1 && rows != rowCount))
            leave();
        if (rows > 0)
            table->ResetRowCur();
    }

    void readColumnNames(const TTag& tag, IDataSet& table, int colCount, std::vector<QByteArray>& names)
    {
        struct TColumn
        {
            QString name, caption, type;
            bool visible;
        };
        std::vector<TColumn> columns;
        if (!tag.empty) {
            bool special = false;
            for (;;) {
                scanText(special);
                if (atEndTag()) {
                    readEndTag(tag.name);
                    break;
                }
                TTag column;
                readStartTag(column);
                if (qsizetype(columns.size()) >= colCount)
                    leave();
                bool found = false;
                const TSpan display = attribute("display", found);
                const bool visible = display.size() == 0 || sameLatin(display.b, display.size(), "show", 4);
                const QString type = attributeText("type");
                const QString name = decode(column.name);
                columns.push_back({name, trimBlanks(readLeafText(column)), type, visible});
            }
        }
        if (qsizetype(columns.size()) != colCount)
            leave();
        for (const TColumn& c : columns) {
            table.AddColumn(c.name, c.caption, ctNone, c.visible, c.type);
            names.push_back(FUtf8 ? c.name.toUtf8() : Cp1251::fromUnicodeLossy(c.name));
        }
    }

    bool sameName(TSpan cell, const QByteArray& name) const
    {
        return (cell.size() == name.size() && sameBytes(cell.b, name.constData(), name.size())) ||
               sameLatin(cell.b, cell.size(), name.constData(), name.size());
    }

    // One row's cells, checked against the header, into one block of text (core/answers/DataSetTextRow.h).
    void readRow(const TTag& tag, const std::vector<QByteArray>& names, IDataSet& table)
    {
        if (tag.empty)
            leave();
        const int colCount = int(names.size());
        FSpans.assign(2 * size_t(colCount), 0);
        qsizetype used = 0;
        int c = 0;
        bool special = false;
        for (;;) {
            if (p < end && *p != '<')
                scanText(special);
            if (atEndTag()) {
                readEndTag(tag.name);
                break;
            }
            if (c == colCount)
                leave();
            const QByteArray& expected = names[size_t(c)];
            const qsizetype n = expected.size();
            TTag cell;
            if (end - p > n + 2 && sameBytes(p + 1, expected.constData(), n) && p[1 + n] == '>') {
                cell.name = {p + 1, p + 1 + n};
                p += n + 2;
            } else {
                readStartTag(cell);
                if (!sameName(cell.name, expected))
                    leave();
            }
            if (!cell.empty) {
                const TSpan raw = scanText(special);
                const qsizetype m = cell.name.size();
                if (end - p > m + 2 && p[1] == '/' && sameBytes(p + 2, cell.name.b, m) &&
                    p[2 + m] == '>') {
                    p += m + 3;
                } else {
                    if (!atEndTag())
                        leave();
                    readEndTag(cell.name);
                }
                if (raw.size() > 0 && (!isBlank(*raw.b) || !allBlank(raw))) {
                    const TSpan bytes = special ? cooked(raw, false) : raw;
                    if (bytes.size() > 0) {
                        // UTF-16 takes no more units than the bytes, nor does 1251 text once its references are read;
                        // the fast decoding writes up to 16 units past its text.
                        const size_t room = size_t(used + bytes.size() + 1 + kPadding);
                        if (FScratch.size() < room)
                            FScratch.resize(std::max(FScratch.size() * 2, room));
                        qsizetype units = 0;
                        if (FUtf8) {
                            const auto* b = reinterpret_cast<const unsigned char*>(bytes.b);
                            // A cooked text has its padding; a raw one has the rest of the answer after it.
                            units = special || end - bytes.e >= kPadding
                                        ? decodeUtf8Padded(b, bytes.size(), FScratch.data() + used)
                                        : decodeUtf8(b, bytes.size(), FScratch.data() + used);
                        } else {
                            const QString text = decode(bytes);
                            units = text.size();
                            std::memcpy(FScratch.data() + used, text.utf16(), sizeof(char16_t) * size_t(units));
                        }
                        FScratch[size_t(used + units)] = 0;
                        FSpans[2 * size_t(c)] = used;
                        FSpans[2 * size_t(c) + 1] = units;
                        used += units + 1;
                    }
                }
            }
            ++c;
        }
        if (c != colCount)
            leave();
        TDataSetTextRow row(colCount, used);
        std::memcpy(row.Texts(), FScratch.data(), sizeof(char16_t) * size_t(used));
        for (int k = 0; k < colCount; ++k)
            if (FSpans[2 * size_t(k) + 1] != 0)
                row.SetCell(k, FSpans[2 * size_t(k)], FSpans[2 * size_t(k) + 1]);
        AppendTextRow(table, std::move(row));
    }
};

} // namespace

TOnePassOutcome ReadAnswerInOnePass(const QString& cmd, const IHybridArrayPtr& params, const QString& script,
                                    const QByteArray& text, IResultCMDPtr& res)
{
    TOnePassReader reader(text);
    try {
        reader.ReadAll();
    } catch (const TLeave&) {
        return TOnePassOutcome::LeftToDocument;
    } catch (const std::bad_alloc&) {
        // What was built is freed on the way out; the document reader gives the answer its own refusal.
        return TOnePassOutcome::LeftToDocument;
    }
    reader.Apply(cmd, params, script, res);
    return TOnePassOutcome::Read;
}

/*
 * Turns formula text into tokens on demand: next() skips blanks and comments, chooses the kind of
 * token by the character it meets and moves m_i past it. Keywords are expanded inside m_buf, a
 * private copy of the text, and read again, so origPos() maps buffer positions back to the
 * caller's text for token positions and errors. A bad character or literal leaves through fail(),
 * which throws FCompileError. The one token of look-ahead, taken after a comma, sits in m_pending.
 */
#include "users/formula/FormulaLexer.h"

#include "users/formula/FormulaText.h"

#include <QSet>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// Latin letters and the underscore only: a Cyrillic letter outside a quoted text or a comment
// matches no branch of scan() and ends in error 1.
inline bool isLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'_';
}
inline bool isDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }
inline bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return isDigit(c) || (u >= u'A' && u <= u'F') || (u >= u'a' && u <= u'f');
}
inline bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\n' || u == u'\r';
}

} // namespace

// m_text and m_keywords are references, so the caller's text and keyword table must outlive the
// lexer; m_buf is the copy that expansions change.
TFormulaLexer::TFormulaLexer(const QString& text, const QHash<QString, QString>& keywords, bool leadingPointNumbers)
    : m_text(text), m_buf(text), m_keywords(keywords), m_leadingPoint(leadingPointNumbers)
{
}

// Expects the word already in upper case, as scan() passes it; a lower-case word is not found.
bool TFormulaLexer::isReserved(const QString& upper)
{
    static const QSet<QString> words = {
        QStringLiteral("GLOBAL"), QStringLiteral("CONST"), QStringLiteral("SUB"), QStringLiteral("XOR"),
        QStringLiteral("BXOR"), QStringLiteral("LIKE"), QStringLiteral("PI"), QStringLiteral("CONDITION"),
        QStringLiteral("LOOP"), QStringLiteral("TILL"), QStringLiteral("SERIES"), QStringLiteral("RETURN"),
    };
    return words.contains(upper);
}

// m_offset is how much expansions have lengthened the buffer so far, and m_replEnd is where the
// latest one ends. With AB standing for (1+2), the text AB+C becomes (1+2)+C: indexes 0 to 4
// report position 1, where AB stood, and the plus at index 5 gives 5 - 3 + 1 = 3.
int TFormulaLexer::origPos(qsizetype bufIndex) const
{
    if (bufIndex < m_replEnd)
        return m_replOrig;
    return int(bufIndex - m_offset) + 1;
}

void TFormulaLexer::fail(int code, qsizetype bufIndex, QString detail) const
{
    throw FCompileError{code, origPos(bufIndex), std::move(detail)};
}

FToken TFormulaLexer::next()
{
    if (m_hasPending) {
        m_hasPending = false;
        return std::move(m_pending);
    }
    FToken t = scan();
    if (t.kind == FTokKind::Op && t.text == u',') {
        // An argument list may end with a comma.
        FToken after = scan();
        if (after.kind == FTokKind::Op && after.text == u')')
            return after;
        // m_i now stands behind the token read ahead, so rawIdentifier() refuses to work while one
        // is pending. Once next() has returned the pending token, m_i is right after it again.
        m_pending = std::move(after);
        m_hasPending = true;
    }
    return t;
}

bool TFormulaLexer::rawIdentifier(QString& name)
{
    if (m_hasPending || m_i >= m_buf.size() || !isLetter(m_buf[m_i]))
        return false;
    const qsizetype start = m_i;
    while (m_i < m_buf.size() && (isLetter(m_buf[m_i]) || isDigit(m_buf[m_i])))
        ++m_i;
    name = m_buf.mid(start, m_i - start);
    return true;
}

void TFormulaLexer::skipBlanksAndComments()
{
    for (;;) {
        while (m_i < m_buf.size() && isBlank(m_buf[m_i]))
            ++m_i;
        if (m_i >= m_buf.size())
            return;
        // Braces do not nest: the first closing one ends the comment, and stray closing braces
        // after it are skipped with the blanks. An unclosed comment runs to the end of the text.
        if (m_buf[m_i] == u'{') {
            const qsizetype close = m_buf.indexOf(u'}', m_i + 1);
            if (close < 0) {
                m_i = m_buf.size();
                return;
            }
            m_i = close + 1;
            while (m_i < m_buf.size() && (isBlank(m_buf[m_i]) || m_buf[m_i] == u'}'))
                ++m_i;
            continue;
        }
        if (m_buf[m_i] == u'/' && m_i + 1 < m_buf.size() && m_buf[m_i + 1] == u'/') {
            while (m_i < m_buf.size() && m_buf[m_i] != u'\n')
                ++m_i;
            continue;
        }
        return;
    }
}

FToken TFormulaLexer::scan()
{
    for (;;) {
        skipBlanksAndComments();
        FToken t;
        const qsizetype start = m_i;
        t.pos = origPos(start);
        // A NUL ends the text, as it ends a NUL-terminated one.
        if (m_i >= m_buf.size() || m_buf[m_i].unicode() == 0) {
            t.kind = FTokKind::End;
            t.pos = origPos(m_buf.size());
            return t;
        }
        const QChar c = m_buf[m_i];
        if (c == u'\'' || c == u'"' || c == u'#')
            return scanText(int(start));
        if (isLetter(c)) {
            while (m_i < m_buf.size() && (isLetter(m_buf[m_i]) || isDigit(m_buf[m_i])))
                ++m_i;
            const QString word = m_buf.mid(start, m_i - start);
            const QString upper = FormulaText::upperLatin(word);
            // Reserved words are tested before the keyword table, so a keyword of the same
            // spelling never replaces one.
            if (isReserved(upper)) {
                t.kind = FTokKind::Reserved;
                t.text = upper;
                return t;
            }
            const auto kw = m_keywords.constFind(upper);
            if (kw != m_keywords.constEnd()) {
                // Self-referring keywords of a host must not loop forever.
                if (++m_replacements > 4 * m_text.size() + 1000)
                    fail(5, start);
                const qsizetype len = m_i - start;
                const qsizetype delta = kw->size() - len;
                // A keyword found inside an earlier expansion only moves that expansion's end, and
                // errors still point at the outer keyword. A new one must take its position while
                // m_replEnd and m_offset still describe the buffer before the replacement.
                if (start < m_replEnd) {
                    m_replEnd += delta;
                } else {
                    m_replOrig = origPos(start);
                    m_replEnd = start + kw->size();
                }
                m_offset += delta;
                m_buf.replace(start, len, *kw);
                // Reading restarts at the replacement, which may itself begin with blanks, a
                // comment or another keyword.
                m_i = start;
                continue;
            }
            t.kind = FTokKind::Ident;
            t.text = word;
            return t;
        }
        if (isDigit(c) || (m_leadingPoint && c == u'.' && m_i + 1 < m_buf.size() && isDigit(m_buf[m_i + 1])))
            return scanNumber(int(start));
        if (c == u'$') {
            if (m_i + 1 < m_buf.size() && isDigit(m_buf[m_i + 1]))
                return scanHex(int(start));
            ++m_i;
            t.kind = FTokKind::Dollar;
            t.text = QStringLiteral("$");
            return t;
        }
        t.kind = FTokKind::Op;
        if (m_i + 1 < m_buf.size()) {
            // Pairs are tried before single characters, or <= would be read as < and then =.
            static const char16_t* const pairs[] = {u":=", u"==", u"<=", u">=", u"<>", u"<<",
                                                    u">>", u"++", u"--", u"||", u"&&", u"!!"};
            for (const char16_t* p : pairs) {
                if (m_buf[m_i] == p[0] && m_buf[m_i + 1] == p[1]) {
                    t.text = QString::fromUtf16(p, 2);
                    m_i += 2;
                    return t;
                }
            }
        }
        static const QString singles = QStringLiteral("!%&()*+,-./;@[\\]^|=<>");
        if (singles.contains(c)) {
            ++m_i;
            t.text = c == u';' ? QStringLiteral(",") : QString(c);
            return t;
        }
        if (c == u':')
            fail(5, start);
        fail(1, start, QString(c));
    }
}

// Joins directly adjacent pieces into one text: 'ab'#33'c' gives ab!c, and a doubled quote inside
// a piece stands for one quote.
FToken TFormulaLexer::scanText(int start)
{
    FToken t;
    t.kind = FTokKind::Text;
    t.pos = origPos(start);
    QString value;
    for (;;) {
        if (m_i >= m_buf.size())
            break;
        const QChar c = m_buf[m_i];
        if (c == u'\'' || c == u'"') {
            ++m_i;
            for (;;) {
                if (m_i >= m_buf.size() || m_buf[m_i].unicode() == 0)
                    fail(5, start);
                if (m_buf[m_i] == c) {
                    if (m_i + 1 < m_buf.size() && m_buf[m_i + 1] == c) {
                        value += c;
                        m_i += 2;
                        continue;
                    }
                    ++m_i;
                    break;
                }
                value += m_buf[m_i];
                ++m_i;
            }
        } else if (c == u'#') {
            const qsizetype digitsAt = ++m_i;
            int64_t code = 0;
            while (m_i < m_buf.size() && isDigit(m_buf[m_i])) {
                code = code * 10 + (m_buf[m_i].unicode() - u'0');
                // Checked after each digit, so the int64_t cannot overflow however many digits
                // follow.
                if (code > INT32_MAX)
                    fail(5, digitsAt);
                ++m_i;
            }
            if (m_i == digitsAt)
                fail(5, digitsAt);
            value += FormulaText::fromCode(int(code));
        } else {
            break;
        }
    }
    t.text = value;
    return t;
}

FToken TFormulaLexer::scanNumber(int start)
{
    FToken t;
    t.kind = FTokKind::Number;
    t.pos = origPos(start);
    std::string s;
    auto digits = [&] {
        while (m_i < m_buf.size() && isDigit(m_buf[m_i]))
            s.push_back(char(m_buf[m_i++].unicode()));
    };
    digits();
    if (m_i < m_buf.size() && m_buf[m_i] == u'.') {
        s.push_back('.');
        ++m_i;
        digits();
    }
    // Missing exponent digits are not noticed here: for 1e, from_chars stops before the end, and
    // the comparison of res.ptr with last turns that into error 5.
    if (m_i < m_buf.size() && (m_buf[m_i] == u'e' || m_buf[m_i] == u'E')) {
        s.push_back('e');
        ++m_i;
        if (m_i < m_buf.size() && (m_buf[m_i] == u'+' || m_buf[m_i] == u'-'))
            s.push_back(char(m_buf[m_i++].unicode()));
        digits();
    }
    double v = 0;
    const char* first = s.data();
    const char* last = first + s.size();
    if (s.front() == '.')
        s.insert(s.begin(), '0'), first = s.data(), last = first + s.size();
    const auto res = std::from_chars(first, last, v);
    if (res.ec != std::errc() || res.ptr != last || !std::isfinite(v))
        fail(5, start);
    t.number = v;
    return t;
}

FToken TFormulaLexer::scanHex(int start)
{
    FToken t;
    t.kind = FTokKind::Number;
    t.pos = origPos(start);
    ++m_i; // "$"
    uint64_t v = 0;
    while (m_i < m_buf.size() && isHexDigit(m_buf[m_i])) {
        // Sixteen digits fit. When the top four bits are in use, one more shift would drop them,
        // so a further digit is an error; leading zeros do not count.
        if (v >> 60)
            fail(5, start);
        const char16_t u = m_buf[m_i].unicode();
        const int d = u <= u'9' ? u - u'0' : (u | 0x20) - u'a' + 10;
        v = (v << 4) | uint64_t(d);
        ++m_i;
    }
    // The 64 bits are read as a signed number, so $FFFFFFFFFFFFFFFF gives -1.
    t.number = double(int64_t(v));
    return t;
}

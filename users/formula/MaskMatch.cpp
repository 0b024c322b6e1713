/*
 * Compiles a wildcard mask into a list of one-character steps and runs a text through them. The
 * TMask constructor turns a run of * into the SkipTo mark of the step that follows and closes the
 * list with a step that matches the end of the text. Matches() walks the steps and, when one
 * fails, falls back to the latest step with SkipTo. A mask that cannot be compiled throws from the
 * constructor, so Matches() never meets one.
 */
#include "users/formula/MaskMatch.h"

#include "users/formula/FormulaText.h"

namespace {

// index counts from 0, the position in the message from 1.
[[noreturn]] void invalidMask(const QString& mask, qsizetype index)
{
    throw EMaskException(QStringLiteral("'%1' is an invalid mask at (%2)").arg(mask).arg(index + 1));
}

// Text and mask end at their first NUL, as a NUL-terminated text would.
QStringView upToNul(const QString& s)
{
    // The view points into s, which must stay alive while the view is used.
    const qsizetype n = s.indexOf(QChar(0));
    return n < 0 ? QStringView(s) : QStringView(s).left(n);
}

inline bool stepMatches(const TMaskState& st, QStringView text, qsizetype p)
{
    switch (st.State) {
    case TMaskStateKind::msLiteral:
        return st.Literal.unicode() == 0 ? p == text.size() : (p < text.size() && text[p] == st.Literal);
    case TMaskStateKind::msAny:
        return p < text.size();
    case TMaskStateKind::msSet: {
        if (p >= text.size())
            return false;
        // A character 1251 lacks belongs to no set, so a negated set accepts it. The end of the
        // text was already refused above, for negated sets too.
        const int c = FormulaText::code(text[p]);
        const bool member = c >= 0 && st.CharSet.test(size_t(c));
        return member != st.Negate;
    }
    }
    return false;
}

} // namespace

TMask::TMask(const QString& maskText)
{
    const QStringView mask = upToNul(maskText);
    bool skip = false;
    qsizetype skipAt = 0;
    int skips = 0;
    // Takes up a pending * by marking the step being added, so a run such as ** counts once
    // towards MaxSkips.
    auto add = [&](TMaskState st) {
        if (skip) {
            if (++skips > MaxSkips)
                invalidMask(maskText, skipAt);
            st.SkipTo = true;
            skip = false;
        }
        FMask.push_back(st);
    };

    qsizetype i = 0;
    while (i < mask.size()) {
        const QChar c = mask[i];
        if (c == u'*') {
            if (!skip)
                skipAt = i;
            skip = true;
            ++i;
        } else if (c == u'?') {
            if (!skip) {
                TMaskState st;
                st.State = TMaskStateKind::msAny;
                add(st);
            }
            ++i;
        } else if (c == u'[') {
            TMaskState st;
            st.State = TMaskStateKind::msSet;
            ++i;
            if (i < mask.size() && mask[i] == u'!') {
                st.Negate = true;
                ++i;
            }
            int last = -1;
            while (i < mask.size() && mask[i] != u']') {
                if (mask[i] == u'-') {
                    if (last < 0)
                        invalidMask(maskText, i);
                    ++i;
                    if (i >= mask.size())
                        invalidMask(maskText, i);
                    // A range ends at the next character, whatever it is; the previous single
                    // character stays the start of any further range.
                    const int to = FormulaText::code(mask[i]);
                    for (int k = last; k <= to; ++k)
                        st.CharSet.set(size_t(k));
                } else {
                    last = FormulaText::code(mask[i]);
                    if (last >= 0)
                        st.CharSet.set(size_t(last));
                    else
                        last = 256; // a character 1251 lacks: no range can start at it
                }
                ++i;
            }
            // Reached at the closing bracket or at the end of the mask; a set without a single
            // 1251 character is refused as well as an unclosed one.
            if (i >= mask.size() || st.CharSet.none())
                invalidMask(maskText, i);
            ++i;
            add(st);
        } else {
            TMaskState st;
            st.Literal = c;
            add(st);
            ++i;
        }
    }
    TMaskState end;
    end.Literal = QChar(0);
    if (skip)
        skipAt = mask.size();
    // Without this step the mask ab would match abc; after a final * it carries SkipTo and lets
    // the rest of the text pass.
    add(end);
}

bool TMask::Matches(const QString& textIn) const
{
    const QStringView text = upToNul(textIn);
    // Every step matches exactly one character, so after a failure it is enough to resume at the
    // latest "*": an earlier one could only place the later steps at positions already tried.
    qsizetype resumeText = -1;
    size_t resumeStep = 0;
    size_t k = 0;
    qsizetype p = 0;
    for (;;) {
        bool ok = true;
        while (k < FMask.size()) {
            const TMaskState& st = FMask[k];
            if (st.SkipTo) {
                if (st.State != TMaskStateKind::msAny)
                    while (p < text.size() && !stepMatches(st, text, p))
                        ++p;
                // Where to go on if a later step fails: the same step, one character further. Mask
                // *ab on aab places a at 0, fails on b at 1, resumes at 1, then finds a at 1, b at
                // 2 and the end at 3.
                resumeStep = k;
                resumeText = p < text.size() ? p + 1 : -1;
            }
            if (!stepMatches(st, text, p)) {
                ok = false;
                break;
            }
            ++p;
            ++k;
        }
        if (ok)
            return true;
        if (resumeText < 0)
            return false;
        p = resumeText;
        k = resumeStep;
        resumeText = -1;
    }
}

bool MatchesMask(const QString& text, const QString& mask)
{
    // The mask is compiled anew at each call; a kept TMask saves that when many texts meet one
    // mask.
    return TMask(mask).Matches(text);
}

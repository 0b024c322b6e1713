/*
 * Checks MatchesMask directly with wildcards, sets, ranges and its limit on stars, then through
 * the LIKE operator of formulas. An invalid mask throws EMaskException, whose message names the
 * mask and the position where reading stopped.
 */
#include "FormulaTestHost.h"
#include "users/formula/MaskMatch.h"

#include <gtest/gtest.h>

namespace MaskMatch_test {

TEST(MaskMatch, WildcardsSetsAndRanges)
{
    struct Case
    {
        const char16_t* text;
        const char16_t* mask;
        bool match;
    };
    // Matching respects case and covers the whole text. Ranges go by character code, so ё lies
    // outside [а-я], and a reversed range matches nothing. In [a-c-z] the second dash carries the
    // range on from c to z, which is how x matches.
    const Case cases[] = {
        {u"abc", u"a*", true},      {u"abc", u"A*", false},    {u"abc", u"a?c", true},
        {u"abc", u"ab", false},     {u"a1", u"a[0-9]", true},  {u"ab", u"a[!0-9]", true},
        {u"a1", u"a[!0-9]", false}, {u"ab", u"a*?", true},     {u"a", u"a*?", true},
        {u"a", u"a?", false},       {u"", u"*", true},         {u"", u"", true},
        {u"x", u"", false},         {u"abcbc", u"*bc", true},  {u"abcbd", u"*bc", false},
        {u"a-b", u"a[-]b", false},  {u"abc", u"*b*", true},    {u"abc", u"**c", true},
        {u"Жук", u"[А-Я]*", true},  {u"жук", u"[А-Я]*", false}, {u"ёж", u"[а-я]*", false},
        {u"x", u"[a-c-z]", true},   {u"b", u"[z-a]b", false},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text), mask = QString::fromUtf16(c.mask);
        try {
            EXPECT_EQ(MatchesMask(text, mask), c.match) << text.toStdString() << " / " << mask.toStdString();
        } catch (const EMaskException& e) {
            // A refused mask counts as no match: a[-]b throws, and its row expects false.
            EXPECT_FALSE(c.match) << mask.toStdString() << ": " << e.what();
        }
    }
}

TEST(MaskMatch, InvalidMasksNameMaskAndPosition)
{
    // Positions count from 1. An unclosed set is reported one past the end, so [abc gives 5.
    const std::pair<const char*, const char*> cases[] = {
        {"a[]", "'a[]' is an invalid mask at (3)"},
        {"[!]", "'[!]' is an invalid mask at (3)"},
        {"[abc", "'[abc' is an invalid mask at (5)"},
        {"[-a]", "'[-a]' is an invalid mask at (2)"},
        {"[a-", "'[a-' is an invalid mask at (4)"},
    };
    for (const auto& [mask, message] : cases) {
        try {
            MatchesMask("a", mask);
            ADD_FAILURE() << mask;
        } catch (const EMaskException& e) {
            EXPECT_EQ(e.message().toStdString(), message);
        }
    }
}

TEST(MaskMatch, ThirtyStarsWorkAndTheThirtyFirstIsRefused)
{
    QString mask30, text30;
    for (int i = 0; i < 30; ++i) {
        mask30 += "*a";
        text30 += "xa";
    }
    EXPECT_TRUE(MatchesMask(text30, mask30));
    // Without its last character the text ends in x, while the mask demands a final a.
    EXPECT_FALSE(MatchesMask(text30.chopped(1), mask30));
    try {
        MatchesMask(text30, mask30 + "*a");
        ADD_FAILURE();
    } catch (const EMaskException& e) {
        // Thirty "*a" pairs take 60 characters, so the refused star is number 61.
        EXPECT_EQ(e.message(), QStringLiteral("'%1*a' is an invalid mask at (61)").arg(mask30));
    }
    // A trailing "*" marks the end step: 30 parts and a final "*" are 31.
    EXPECT_THROW(MatchesMask(text30, mask30 + "*"), EMaskException);
}

TEST(MaskMatch, ManyStarsOverALongTextEndQuickly)
{
    // 29 pairs and "*b" make 30 stars, the most allowed. The text has no b, so a matcher that
    // retried every star position would practically not finish.
    QString mask;
    for (int i = 0; i < 29; ++i)
        mask += "*a";
    mask += "*b";
    EXPECT_FALSE(MatchesMask(QString(20000, u'a'), mask));
    EXPECT_TRUE(MatchesMask(QString(20000, u'a') + "b", mask));
}

TEST(MaskMatch, LikeOperatorInFormulas)
{
    EditorFormula e;
    e.set("inn", "7701234567");
    EXPECT_EQ(e.run("inn LIKE '77*'"), "1");
    // "==" is another spelling of LIKE. Two sets, six question marks and 67 cover the ten digits.
    EXPECT_EQ(e.run("inn == '[0-9][0-9]??????67'"), "1");
    EXPECT_EQ(e.run("(inn LIKE '78*') = 0"), "1");
    // The number is turned into text first, with the decimal comma.
    EXPECT_EQ(e.run("1.5 LIKE '1,5'"), "1");
    EXPECT_THROW(e.run("inn LIKE '[7'"), EMaskException);
}

} // namespace MaskMatch_test

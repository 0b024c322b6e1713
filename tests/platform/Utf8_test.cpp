/*
 * Decodes byte strings to code points and compares them with expected lists, for well-formed and
 * malformed UTF-8.
 */
#include "platform/Utf8.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <vector>

namespace Utf8_test {

namespace {

std::vector<char32_t> CodePoints(const QByteArray& bytes)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.constData());
    std::vector<char32_t> out;
    for (qsizetype i = 0; i < bytes.size();) {
        // ASCII is taken here and the decoder gets only bytes from 0x80 up. The loop has no step
        // of its own, so the decoder must move `i` on, by one byte for a malformed sequence: E2 82
        // gives two U+FFFD.
        if (s[i] < 0x80)
            out.push_back(s[i++]);
        else
            out.push_back(NextUtf8CodePoint(s, bytes.size(), i));
    }
    return out;
}

} // namespace

// Each length of sequence, and each way a sequence is not one: U+FFFD for its first byte, the rest read afresh.
TEST(Utf8, CodePointsAndWhatIsNoSequence)
{
    const struct
    {
        const char* what;
        // One literal below is split before "b" because a hex escape takes in every hex digit that
        // follows it.
        QByteArray bytes;
        std::vector<char32_t> expected;
    } cases[] = {
        {"two bytes", "\xD0\x96", {0x416}},
        {"three bytes", "\xE2\x82\xAC", {0x20AC}},
        {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}},
        {"a stray continuation", "a\x80" "b", {'a', 0xFFFD, 'b'}},
        {"a cut sequence at the end", "\xE2\x82", {0xFFFD, 0xFFFD}},
        {"a lead byte before ASCII", "\xD0" "a", {0xFFFD, 'a'}},
        {"an overlong two-byte form", "\xC0\xAF", {0xFFFD, 0xFFFD}},
        {"an overlong three-byte form", "\xE0\x80\xAF", {0xFFFD, 0xFFFD, 0xFFFD}},
        {"a surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
        {"the last code point", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
        {"a byte no sequence starts with", "\xFF", {0xFFFD}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CodePoints(c.bytes), c.expected) << c.what;
}

} // namespace Utf8_test

/*
 * Checks the escaping that carries UTF-8 text through as 7-bit characters, and the way back.
 * xml_escape writes each byte of a multi-byte sequence as its decimal value between two BELs, and
 * resolves numeric references on the way; xml_unescape turns such groups back into bytes and
 * overwrites marks in its input while doing so. Tables cover the odd inputs, and a random run
 * sends text through both directions. The last tests cover the lead byte lengths and the encoder
 * from the conversions header.
 */
#include "filters/xml_escape.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "filters/unicode_conversions.h"

namespace lorvana {
namespace {

// Escapes into a buffer of the largest size needed: a byte from 0x80 up becomes BEL, three digits,
// BEL, so five characters, and one more is for the NUL.
std::string escaped(const std::string& input) {
    std::vector<char> out(5 * input.size() + 1);
    const std::size_t n = xml_escape(input.data(), input.size(), out.data());
    // Equal only if the returned length leaves out the closing NUL and no NUL was written earlier
    // in the text.
    EXPECT_EQ(n, std::strlen(out.data())) << input;
    return std::string(out.data(), n);
}

// A reference is first turned into a code point, then into UTF-8, then escaped like any other
// text: &#x20AC; gives E2 82 AC, hence the groups 226, 130 and 172. For the 19-digit number the 15
// digits read are 123456789012345, whose low 32 bits are 0x860DDF79, beyond 0x1FFFFF and so
// replaced by U+FFFD.
TEST(XmlEscapeTest, EscapesMultiByteSequencesAndNumericReferences) {
    struct Case {
        std::string input;
        std::string output;
    };
    const Case cases[] = {
        {"abc <a> &amp;", "abc <a> &amp;"},
        {"\xC3\xA1", "\a195\a\a161\a"},
        {"x\xE2\x82\xACy", "x\a226\a\a130\a\a172\ay"},
        {"\xF0\x9F\x98\x80", "\a240\a\a159\a\a152\a\a128\a"},
        {"\xC3\x41", "\a195\a\a65\a"},      // the lead byte decides the length
        {"a\x80" "b", "a"},                // no sequence starts here: the end
        {"a\xF8" "b", "a"},
        {"a\xE2\x82", "a"},                // cut short by the end
        {"&#65;", "A"},
        {"&#x20AC;", "\a226\a\a130\a\a172\a"},
        {"&#xE1;", "\a195\a\a161\a"},
        {"&#60;b", "<b"},                  // an ASCII code point is a plain byte
        {"&#0;x", "x"},                    // code point 0 writes nothing
        {"&#;x", "x"},                     // no digits read as 0
        {"&# 66;", "B"},                   // leading blanks, as strtol reads
        {"&#66 and more;", "B"},           // runs to the next semicolon
        {"&#-1;", "\a239\a\a191\a\a189\a"},  // low 32 bits beyond 0x1FFFFF: U+FFFD
        {"&#x110000;", "\a244\a\a144\a\a128\a\a128\a"},
        {"&#X41;", ""},                    // upper-case X is no hexadecimal mark
        {"&#x0x41;", "A"},
        {"&#4294967361;", "A"},            // 2^32 + 65
        {"&#1234567890123456789;", "\a239\a\a191\a\a189\a"},  // 15 digits read
        {"&#65", "&#65"},                  // no semicolon: plain
        {"&#", "&#"},
        {"&#x", "&#x"},
        {"&#65 &#66;", "A"},               // the first reference takes the second's ";"
        {"&x;", "&x;"},
    };
    for (const Case& c : cases) EXPECT_EQ(escaped(c.input), c.output) << c.input;
}

TEST(XmlEscapeTest, StopsAtTheLengthOrTheNul) {
    const char text[] = {'a', '&', '#', '6', '5', ';'};  // no NUL
    char out[40];
    // The length cuts off the semicolon, so "&#" stays plain; with the whole array the same
    // characters form a reference to 'A'.
    EXPECT_EQ(xml_escape(text, 3, out), 3U);
    EXPECT_STREQ(out, "a&#");
    EXPECT_EQ(xml_escape(text, sizeof text, out), 2U);
    EXPECT_STREQ(out, "aA");
    // A NUL ends the text even when the given length goes on beyond it.
    EXPECT_EQ(xml_escape("ab\0cd", 5, out), 2U);
    EXPECT_EQ(xml_escape(nullptr, out), 0U);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(xml_escape("", out), 0U);
}

// The answer is the number of bytes written, or -1 when a group has no closing BEL. Only the low 8
// bits of a number count: 321 - 256 and -191 + 256 are both 65, 'A'.
TEST(XmlUnescapeTest, GroupsBecomeBytes) {
    struct Case {
        std::string input;
        std::ptrdiff_t answer;
        std::string output;
    };
    const Case cases[] = {
        {"\a65\a", 1, "A"},
        {"x\a195\a\a161\ay", 4, "x\xC3\xA1y"},
        {"\a321\a", 1, "A"},          // low 8 bits of 321
        {"\a -191\a", 1, "A"},        // strtol: blanks and a sign; -191 & 0xFF
        {"\ax\a!", 0, ""},            // no digits: 0, which ends the text
        {"ab\a0\acd", 2, "ab"},
        {"plain", 5, "plain"},
        {"", 0, ""},
        {"a\a65", -1, ""},
    };
    for (const Case& c : cases) {
        // A writable copy, because xml_unescape changes its input.
        std::vector<char> input(c.input.begin(), c.input.end());
        input.push_back('\0');
        std::vector<char> out(input.size());
        const std::ptrdiff_t answer = xml_unescape(input.data(), out.data());
        EXPECT_EQ(answer, c.answer) << c.input;
        // After -1 the output is left out of the comparison; only the answer counts.
        if (answer >= 0) {
            EXPECT_EQ(std::string(out.data()), c.output) << c.input;
        }
    }
    EXPECT_EQ(xml_unescape(nullptr, nullptr), 0);
}

// Pins down the side effect on the input: the opening mark stays and the closing one is
// overwritten. A caller that still needs the escaped text must keep a copy.
TEST(XmlUnescapeTest, ClosingMarksOfTheInputBecomeNuls) {
    char input[] = "\a65\ab";
    char out[sizeof input];
    ASSERT_EQ(xml_unescape(input, out), 2);
    EXPECT_EQ(input[3], '\0');
    EXPECT_EQ(input[0], '\a');
}

// Escaping and unescaping give back any UTF-8 text with no BEL and no "&#".
TEST(XmlEscapeTest, RoundTripOfUtf8Text) {
    std::mt19937 rng(43);
    // One range for each UTF-8 length from one to four bytes. Starting at 0x20 keeps BEL out of
    // the text. Surrogates may be drawn from the third range; they do no harm here, as the encoder
    // writes them like other values and the escaping goes by the lead byte.
    const std::uint32_t ranges[][2] = {{0x20, 0x7E}, {0x80, 0x7FF}, {0x800, 0xFFFF}, {0x10000, 0x10FFFF}};
    for (int iteration = 0; iteration < 2000; ++iteration) {
        std::vector<std::uint32_t> points(rng() % 40);
        for (std::uint32_t& cp : points) {
            const auto& r = ranges[rng() % 4];
            // The + 1 makes the upper end reachable: 0x20 to 0x7E are 95 values.
            cp = r[0] + rng() % (r[1] - r[0] + 1);
            if (cp == '#') cp = '&';  // no reference can start
        }
        std::string text(4 * points.size(), '\0');
        std::size_t size = text.size();
        ASSERT_EQ(utf32_to_utf8(points.data(), points.size(), text.data(), &size), 0);
        // Four bytes per point was the upper bound; the string is cut to what the encoder really
        // wrote.
        text.resize(size);
        std::string e = escaped(text);
        for (char c : e) ASSERT_LT(static_cast<unsigned char>(c), 0x80);
        std::vector<char> out(e.size() + 1);
        // The answer is compared with the byte length of the text, not with its number of points.
        // The string e is spent afterwards, as its closing marks are now NULs.
        ASSERT_EQ(xml_unescape(e.data(), out.data()), static_cast<std::ptrdiff_t>(text.size()));
        ASSERT_EQ(std::string(out.data()), text);
    }
}

// The length follows from the lead byte's high bits alone and says nothing about validity: C0 and
// F7 get a length although no valid sequence starts with them. A caller that needs sound UTF-8
// must check the whole sequence as well.
TEST(Utf8LeadLengthTest, LengthsByLeadByte) {
    const struct {
        unsigned char byte;
        int length;
    } cases[] = {{0x00, 1}, {0x7F, 1}, {0x80, -1}, {0xBF, -1}, {0xC0, 2}, {0xDF, 2},
                 {0xE0, 3}, {0xEF, 3}, {0xF0, 4}, {0xF7, 4}, {0xF8, -1}, {0xFF, -1}};
    for (const auto& c : cases) EXPECT_EQ(utf8_lead_length(c.byte), c.length) << int(c.byte);
}

TEST(Utf32ToUtf8Test, FormsAndRoom) {
    struct Case {
        std::uint32_t cp;
        std::string bytes;
    };
    const Case cases[] = {{0x41, "A"},
                          {0xE1, "\xC3\xA1"},
                          {0x20AC, "\xE2\x82\xAC"},
                          {0xD83D, "\xED\xA0\xBD"},
                          {0x110000, "\xF4\x90\x80\x80"},
                          {0x200000, "\xEF\xBF\xBD"}};
    for (const Case& c : cases) {
        // Exactly the longest form, with no place for a NUL, so the result is read by its size.
        char out[4];
        std::size_t size = sizeof out;
        ASSERT_EQ(utf32_to_utf8(&c.cp, 1, out, &size), 0);
        EXPECT_EQ(std::string(out, size), c.bytes) << c.cp;
    }
    const std::uint32_t euro = 0x20AC;
    char out[2];
    std::size_t size = sizeof out;
    EXPECT_EQ(utf32_to_utf8(&euro, 1, out, &size), -3);
    EXPECT_EQ(size, 0U);
    const std::uint32_t two[] = {0x41, 0x20AC};
    // 'A' takes one of the three bytes and leaves two, too few for the euro sign. The call fails,
    // but the size still reports the one byte written.
    size = 3;
    char three[3];
    EXPECT_EQ(utf32_to_utf8(two, 2, three, &size), -3);
    EXPECT_EQ(size, 1U);
}

}  // namespace
}  // namespace lorvana

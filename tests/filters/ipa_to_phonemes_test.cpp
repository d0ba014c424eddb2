/*
 * Runs whole IPA strings in UTF-8 through ipa_to_phonemes and checks the answer, the phones and
 * the size handed back. Most inputs are written as code points, encoded by utf8 and passed through
 * convert, which bundles the three results and watches a guard byte behind the output. The size
 * goes in as the room and comes back as the length of the phones without the NUL. Malformed input
 * must leave both buffer and size untouched, so that test calls the function directly on a
 * prefilled buffer.
 */
#include "filters/ipa_to_phonemes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "filters/ipa_tables.h"
#include "filters/unicode_conversions.h"

namespace lorvana {
namespace {

constexpr std::uint32_t kPortuguese = 0x70000;

std::string utf8(const std::vector<std::uint32_t>& points) {
    // UTF-8 needs at most four bytes for a code point, so the buffer is large enough; the size
    // then comes back as the bytes used and the string is cut to it.
    std::string bytes(4 * points.size(), '\0');
    std::size_t size = bytes.size();
    EXPECT_EQ(utf32_to_utf8(points.data(), points.size(), bytes.data(), &size), 0);
    bytes.resize(size);
    return bytes;
}

struct Converted {
    int answer;
    std::size_t size;
    std::string text;
};

Converted convert(const std::string& ipa, std::uint32_t dialect, std::size_t room = 256) {
    std::vector<char> out(room + 1, '#');  // one guard byte behind the room
    std::size_t size = room;
    const int answer = ipa_to_phonemes(ipa.data(), ipa.size(), out.data(), &size, dialect);
    EXPECT_EQ(out[room], '#') << "written past the output size";
    // The buffer starts full of '#', so an empty text from a room above 0 proves that a NUL was
    // written. strnlen keeps the read inside the room if no NUL is there.
    return {answer, size, room > 0 ? std::string(out.data(), strnlen(out.data(), room)) : ""};
}

TEST(IpaToPhonemesTest, EveryPairOfThePortugueseSet) {
    struct Case {
        std::uint32_t first, second;
        const char* phones;
    };
    const Case cases[] = {
        {0x0061, 0x02D0, "A"},    {0x0064, 0x0292, "'dZ'"}, {0x0065, 0x02D0, "E"},
        {0x0069, 0x02D0, "I"},    {0x006B, 0x02B7, "ku"},   {0x006F, 0x02D0, "O"},
        {0x0074, 0x0073, "'ts'"}, {0x0074, 0x0283, "'tS'"}, {0x0075, 0x02D0, "U"},
        {0x026F, 0x02D0, "U"},
    };
    for (const Case& c : cases) {
        const Converted r = convert(utf8({c.first, c.second}), kPortuguese);
        EXPECT_EQ(r.answer, 0) << std::hex << c.first << " " << c.second;
        EXPECT_EQ(r.text, c.phones) << std::hex << c.first << " " << c.second;
        EXPECT_EQ(r.size, std::strlen(c.phones));
    }
}

TEST(IpaToPhonemesTest, SinglesOfThePortugueseSet) {
    struct Case {
        std::uint32_t code;
        const char* phones;
    };
    const Case cases[] = {
        {0x002E, "."},  {0x0061, "a"},  {0x006A, "y"},      {0x006C, "r"},   {0x0076, "b"},
        {0x0079, "wi"}, {0x00F8, "we"}, {0x014B, "g"},      {0x025A, "er"},  {0x0272, "ny"},
        {0x0274, "N"},  {0x0283, "S"},  {0x02A4, "'dZ'"},   {0x02A7, "'tS'"}, {0x02C8, "1"},
        {0x02CC, "0"},  {0x03B2, "b"},  {0x2016, "`p150"},
    };
    for (const Case& c : cases) {
        const Converted r = convert(utf8({c.code}), kPortuguese);
        EXPECT_EQ(r.answer, 0) << std::hex << c.code;
        EXPECT_EQ(r.text, c.phones) << std::hex << c.code;
    }
}

TEST(IpaToPhonemesTest, PairsWinAndUnknownCodePointsAreSkipped) {
    struct Case {
        std::vector<std::uint32_t> points;
        const char* phones;
    };
    // The rows turn on how far reading advances: a pair takes two code points, a single takes one.
    // In the last row the first t finds no pair with the second t and stands alone, and the second
    // t then joins the s.
    const Case cases[] = {
        {{0x0074, 0x0283, 0x0061}, "'tS'a"},            // the pair, not t then S
        {{0x0074, 0x0061, 0x0283}, "taS"},              // no pair: t alone
        {{0x0283, 0x0074}, "St"},                       // t last: its successor is the end
        {{0x006B, 0x02B7, 0x02B7}, "ku"},               // the second modifier has no entry
        {{0x02C8, 0x006B, 0x0061, 0x007A, 0x0061}, "1kaza"},
        {{0x00E7, 0x0061}, "a"},                        // U+00E7 is not in the set
        {{0x1F600, 0x0061}, "a"},                       // decoded as two surrogates, both unknown
        {{0x0061, 0x0074, 0x0074, 0x0073}, "at'ts'"},   // a pair found after a single
    };
    for (const Case& c : cases) {
        const Converted r = convert(utf8(c.points), kPortuguese);
        EXPECT_EQ(r.answer, 0) << c.phones;
        EXPECT_EQ(r.text, c.phones);
        EXPECT_EQ(r.size, std::strlen(c.phones));
    }
}

TEST(IpaToPhonemesTest, OutputSizeIsCountedAndNeverOverrun) {
    const std::string tsha = utf8({0x0074, 0x0283, 0x0061});
    Converted r = convert(tsha, kPortuguese, 3);
    EXPECT_EQ(r.answer, -3);
    EXPECT_EQ(r.size, 4u);  // the pair's text counted, not written
    EXPECT_EQ(r.text, "");

    r = convert(tsha, kPortuguese, 6);  // "'tS'a" and its NUL fit exactly
    EXPECT_EQ(r.answer, 0);
    EXPECT_EQ(r.text, "'tS'a");
    r = convert(tsha, kPortuguese, 5);  // room for "'tS'" and a NUL only
    EXPECT_EQ(r.answer, -3);
    // The four characters of 'tS' plus the one of a, which no longer fitted: the size counts the
    // text that failed too, while the buffer keeps what was written before it.
    EXPECT_EQ(r.size, 5u);
    EXPECT_EQ(r.text, "'tS'");

    // With no room the answer is the same but the size stays 0, unlike the room of 3 above, where
    // the text that failed was counted.
    r = convert(tsha, kPortuguese, 0);
    EXPECT_EQ(r.answer, -3);
    EXPECT_EQ(r.size, 0u);
}

TEST(IpaToPhonemesTest, DialectsWithoutTablesAndWithEmptyPhoneTexts) {
    const std::string tsha = utf8({0x0074, 0x0283, 0x0061});
    // 0x70001 shares its high half with the Portuguese code and still has no tables. A missing set
    // is no error: the answer is 0 with an empty, terminated text.
    for (std::uint32_t dialect : {0x20000u, 0u, 0x70001u, 0x60200u}) {
        const Converted r = convert(tsha, dialect);
        EXPECT_EQ(r.answer, 0) << std::hex << dialect;
        EXPECT_EQ(r.size, 0u);
        EXPECT_EQ(r.text, "");
    }
    // English keys match but carry no phones of this engine.
    const Converted r = convert(tsha, 0x10000);
    EXPECT_EQ(r.answer, 0);
    EXPECT_EQ(r.text, "");
}

TEST(IpaToPhonemesTest, BadInputLeavesTheOutputAlone) {
    struct Case {
        std::string bytes;
        int answer;
    };
    // In order: a stray continuation byte, a sequence cut short, an overlong NUL, an encoded
    // surrogate and an empty input. The first row starts with a valid a, so its untouched output
    // shows that nothing is written before the bad byte is found.
    const Case cases[] = {
        {"a\x80", -4}, {"\xE2\x82", -2}, {"\xC0\x80", -5}, {"\xED\xA0\x80", -5}, {"", -6},
    };
    for (const Case& c : cases) {
        char out[8] = "xyz";
        std::size_t size = sizeof out;
        EXPECT_EQ(ipa_to_phonemes(c.bytes.data(), c.bytes.size(), out, &size, kPortuguese), c.answer);
        EXPECT_STREQ(out, "xyz");
        EXPECT_EQ(size, sizeof out);
    }
    char out[8] = "xyz";
    std::size_t size = sizeof out;
    // A null input answers like an empty one, whatever length comes with it.
    EXPECT_EQ(ipa_to_phonemes(nullptr, 3, out, &size, kPortuguese), -6);
    EXPECT_STREQ(out, "xyz");
}

}  // namespace
}  // namespace lorvana

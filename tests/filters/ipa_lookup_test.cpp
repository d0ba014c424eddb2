/*
 * Tests the IPA lookup at three levels: the generic search over small hand-made tables, the choice
 * of a selector by dialect code, and the selectors run over the real table sets. A lookup appends
 * the matched phones to the text already in the output and reports through a flag whether the
 * second code point was used up. The first two tests carry one buffer from call to call, so an
 * expected string includes what earlier calls left there.
 */
#include "filters/ipa_lookup.h"

#include <gtest/gtest.h>

#include <cstring>

#include "filters/ipa_tables.h"

namespace lorvana {
namespace {

TEST(IpaLookupTest, AppendsAndSetsTheConsumedFlag) {
    const IpaPair pairs[] = {{0x74, 0x283, 1, "'tS'"}};
    // The single 0x74 shares its code with the start of the pair, so the first call below can only
    // give 'tS' if pairs are tried before singles.
    const IpaSingle singles[] = {{0x74, 0, "t"}, {0x61, 0, "a"}};
    char out[16] = "x";
    // Neither 0 nor 1, so the check below proves that the lookup wrote the flag itself.
    std::uint8_t consumed = 7;

    EXPECT_EQ(ipa_lookup(singles, 2, pairs, 1, 0x74, 0x283, out, sizeof out, &consumed), 0);
    EXPECT_STREQ(out, "x'tS'");
    EXPECT_EQ(consumed, 1);
    // 0x74 with 0x61 is no pair, so the single t answers and the flag goes back to 0: 0x61 is
    // still to be looked up.
    EXPECT_EQ(ipa_lookup(singles, 2, pairs, 1, 0x74, 0x61, out, sizeof out, &consumed), 0);
    EXPECT_STREQ(out, "x'tS't");
    EXPECT_EQ(consumed, 0);

    consumed = 7;
    // A miss answers -1 and keeps the text, yet it still clears the flag.
    EXPECT_EQ(ipa_lookup(singles, 2, pairs, 1, 0x62, 0x283, out, sizeof out, &consumed), -1);
    EXPECT_STREQ(out, "x'tS't");
    EXPECT_EQ(consumed, 0);
    // The 16-bit keys match only the code point itself.
    EXPECT_EQ(ipa_lookup(singles, 2, pairs, 1, 0x10074, 0x283, out, sizeof out, &consumed), -1);
}

TEST(IpaLookupTest, TextThatDoesNotFitLeavesTheOutput) {
    const IpaSingle singles[] = {{0x2016, 0, "`p150"}};
    char out[8] = "ab";  // room for five more bytes and the NUL
    std::uint8_t consumed = 1;
    // The result ab`p150 needs seven characters and a NUL. With a size of 7 nothing is appended,
    // not even a part, and the answer is still 0; a size of 8 just fits.
    EXPECT_EQ(ipa_lookup(singles, 1, nullptr, 0, 0x2016, 0, out, 7, &consumed), 0);
    EXPECT_STREQ(out, "ab");
    EXPECT_EQ(ipa_lookup(singles, 1, nullptr, 0, 0x2016, 0, out, 8, &consumed), 0);
    EXPECT_STREQ(out, "ab`p150");
}

TEST(IpaTablesTest, DialectsChooseTheirSet) {
    struct Case {
        std::uint32_t dialect;
        IpaSelector selector;
    };
    // The whole code decides, not its high half alone: 0x30000 takes set D but 0x30001 set C, and
    // 0x60200 has no set although 0x60201 has one.
    const Case cases[] = {
        {0x10000, ipa_lookup_set_a}, {0x10001, ipa_lookup_set_b}, {0x30001, ipa_lookup_set_c},
        {0x40000, ipa_lookup_set_c}, {0x30000, ipa_lookup_set_d}, {0x50000, ipa_lookup_set_e},
        {0x60000, ipa_lookup_set_e}, {0x60001, ipa_lookup_set_e}, {0x60100, ipa_lookup_set_e},
        {0x60101, ipa_lookup_set_e}, {0x60201, ipa_lookup_set_e}, {0x60800, ipa_lookup_set_e},
        {0x60801, ipa_lookup_set_e}, {0x70000, ipa_lookup_set_e}, {0x80000, ipa_lookup_set_e},
        {0x80800, ipa_lookup_set_f}, {0x90000, ipa_lookup_set_f}, {0xa0000, ipa_lookup_set_f},
        {0x20000, nullptr},          {0x60200, nullptr},          {0, nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(ipa_selector_for_dialect(c.dialect), c.selector) << std::hex << c.dialect;
}

// Each selector finds every record of its own set: pairs consume two code
// points, singles one; only set E writes phones.
TEST(IpaTablesTest, SelectorsFindEveryKeyOfTheirSet) {
    struct Case {
        char name;
        IpaSelector selector;
        const IpaTableSet& set;
    };
    const Case cases[] = {
        {'A', ipa_lookup_set_a, ipa_table_set_a()}, {'B', ipa_lookup_set_b, ipa_table_set_b()},
        {'C', ipa_lookup_set_c, ipa_table_set_c()}, {'D', ipa_lookup_set_d, ipa_table_set_d()},
        {'E', ipa_lookup_set_e, ipa_table_set_e()}, {'F', ipa_lookup_set_f, ipa_table_set_f()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const IpaPair& p : c.set.pairs) {
            char out[16] = "";
            std::uint8_t consumed = 0;
            EXPECT_EQ(c.selector(p.first, p.second, out, sizeof out, &consumed), 0) << std::hex << p.first;
            EXPECT_EQ(consumed, 1);
            EXPECT_STREQ(out, p.phones);
            // Together with the line above, this requires the phone texts of the pairs to be empty
            // in the sets other than E.
            EXPECT_EQ(c.name == 'E', out[0] != '\0');
        }
        for (const IpaSingle& s : c.set.singles) {
            char out[16] = "";
            std::uint8_t consumed = 1;
            // No 16-bit key equals 0xFFFFFFFF, so no pair can match and the single must be found
            // even where its code also starts a pair.
            EXPECT_EQ(c.selector(s.code, 0xFFFFFFFF, out, sizeof out, &consumed), 0) << std::hex << s.code;
            EXPECT_EQ(consumed, 0);
            EXPECT_EQ(c.name == 'E', out[0] != '\0');
        }
    }
    // A character one set has and another lacks: U+00E7 is in C only.
    char out[16] = "";
    std::uint8_t consumed = 0;
    EXPECT_EQ(ipa_lookup_set_c(0xE7, 0, out, sizeof out, &consumed), 0);
    EXPECT_EQ(ipa_lookup_set_a(0xE7, 0, out, sizeof out, &consumed), -1);
    EXPECT_EQ(ipa_lookup_set_e(0xE7, 0, out, sizeof out, &consumed), -1);
}

}  // namespace
}  // namespace lorvana

/*
 * Holds the IPA-to-phone tables of the dialect groups and picks the lookup function for a dialect
 * code. ipa_selector_for_dialect maps the code to one of the ipa_lookup_set functions; that
 * function passes its own set through lookup_in to ipa_lookup, which tries pairs before singles
 * and appends the phones. The tables are constant, and their order and size are checked while
 * compiling, so nothing has to be set up before the first call. In each set the first code of a
 * pair is also a single, so a code whose follower forms no pair there still finds an answer.
 */
#include "filters/ipa_tables.h"

#include <algorithm>

namespace lorvana {
namespace {

// Every table is kept in code-point order with no key twice, so that the
// first match of a lookup is the only one and a reader can find a key.
// Set A: dialect 0x10000.
constexpr IpaPair kSetAPairs[] = {
    {0x0061, 0x026A, 1, ""},
    {0x0061, 0x028A, 1, ""},
    {0x0061, 0x02D0, 1, ""},
    {0x0064, 0x0292, 1, ""},
    {0x0065, 0x0069, 1, ""},
    {0x0065, 0x026A, 1, ""},
    {0x0069, 0x0065, 1, ""},
    {0x0069, 0x02D0, 1, ""},
    {0x006C, 0x0329, 1, ""},
    {0x006D, 0x0329, 1, ""},
    {0x006E, 0x0329, 1, ""},
    {0x006F, 0x0069, 1, ""},
    {0x006F, 0x0075, 1, ""},
    {0x006F, 0x028A, 1, ""},
    {0x0074, 0x0283, 1, ""},
    {0x0075, 0x02D0, 1, ""},
    {0x0251, 0x02D0, 1, ""},
    {0x0254, 0x026A, 1, ""},
    {0x0254, 0x02D0, 1, ""},
    {0x0259, 0x02DE, 1, ""},
    {0x025C, 0x02D0, 1, ""},
    {0x025C, 0x02DE, 1, ""},
};
// Reached only when no pair matched. In set A 0x0259 with 0x02DE is a pair, but 0x0259 with 0x028A
// is not: the single 0x0259 matches with consumed 0, and 0x028A is left for a lookup of its own.
constexpr IpaSingle kSetASingles[] = {
    {0x002E, 0, ""}, {0x0061, 0, ""}, {0x0062, 0, ""}, {0x0063, 0, ""},
    {0x0064, 0, ""}, {0x0065, 0, ""}, {0x0066, 0, ""}, {0x0067, 0, ""},
    {0x0068, 0, ""}, {0x0069, 0, ""}, {0x006A, 0, ""}, {0x006B, 0, ""},
    {0x006C, 0, ""}, {0x006D, 0, ""}, {0x006E, 0, ""}, {0x006F, 0, ""},
    {0x0070, 0, ""}, {0x0072, 0, ""}, {0x0073, 0, ""}, {0x0074, 0, ""},
    {0x0075, 0, ""}, {0x0076, 0, ""}, {0x0077, 0, ""}, {0x0078, 0, ""},
    {0x0079, 0, ""}, {0x007A, 0, ""}, {0x00E6, 0, ""}, {0x00F0, 0, ""},
    {0x00F8, 0, ""}, {0x0131, 0, ""}, {0x014B, 0, ""}, {0x0153, 0, ""},
    {0x0250, 0, ""}, {0x0251, 0, ""}, {0x0252, 0, ""}, {0x0254, 0, ""},
    {0x0255, 0, ""}, {0x0258, 0, ""}, {0x0259, 0, ""}, {0x025A, 0, ""},
    {0x025B, 0, ""}, {0x025C, 0, ""}, {0x025D, 0, ""}, {0x025E, 0, ""},
    {0x025F, 0, ""}, {0x0261, 0, ""}, {0x0263, 0, ""}, {0x0264, 0, ""},
    {0x0266, 0, ""}, {0x0268, 0, ""}, {0x0269, 0, ""}, {0x026A, 0, ""},
    {0x026F, 0, ""}, {0x0271, 0, ""}, {0x0272, 0, ""}, {0x0275, 0, ""},
    {0x0276, 0, ""}, {0x0277, 0, ""}, {0x0279, 0, ""}, {0x027E, 0, ""},
    {0x0280, 0, ""}, {0x0281, 0, ""}, {0x0282, 0, ""}, {0x0283, 0, ""},
    {0x0289, 0, ""}, {0x028A, 0, ""}, {0x028B, 0, ""}, {0x028C, 0, ""},
    {0x028E, 0, ""}, {0x028F, 0, ""}, {0x0290, 0, ""}, {0x0292, 0, ""},
    {0x0294, 0, ""}, {0x029A, 0, ""}, {0x029D, 0, ""}, {0x02A4, 0, ""},
    {0x02A6, 0, ""}, {0x02A7, 0, ""}, {0x02B2, 0, ""}, {0x02B7, 0, ""},
    {0x02C8, 0, ""}, {0x02CC, 0, ""}, {0x032B, 0, ""}, {0x03B8, 0, ""},
    {0x03C7, 0, ""}, {0x2016, 0, ""},
};

// Set B: dialect 0x10001.
constexpr IpaPair kSetBPairs[] = {
    {0x0061, 0x026A, 1, ""},
    {0x0061, 0x028A, 1, ""},
    {0x0061, 0x02D0, 1, ""},
    {0x0064, 0x0292, 1, ""},
    {0x0065, 0x0069, 1, ""},
    {0x0065, 0x026A, 1, ""},
    {0x0069, 0x0065, 1, ""},
    {0x0069, 0x02D0, 1, ""},
    {0x006C, 0x0329, 1, ""},
    {0x006D, 0x0329, 1, ""},
    {0x006E, 0x0329, 1, ""},
    {0x006F, 0x0069, 1, ""},
    {0x006F, 0x0075, 1, ""},
    {0x006F, 0x028A, 1, ""},
    {0x0074, 0x0283, 1, ""},
    {0x0075, 0x02D0, 1, ""},
    {0x0251, 0x02D0, 1, ""},
    {0x0254, 0x026A, 1, ""},
    {0x0254, 0x02D0, 1, ""},
    {0x0259, 0x028A, 1, ""},
    {0x025C, 0x02D0, 1, ""},
};
// Holds the codes of set A plus 0x01C0, 0x01C1, 0x01C3, 0x026C and 0x026E, so 86 + 5 = 91 rows.
// The pairs differ too: set B has 0x0259 with 0x028A and lacks the two that end in 0x02DE, so 22 -
// 2 + 1 = 21.
constexpr IpaSingle kSetBSingles[] = {
    {0x002E, 0, ""}, {0x0061, 0, ""}, {0x0062, 0, ""}, {0x0063, 0, ""},
    {0x0064, 0, ""}, {0x0065, 0, ""}, {0x0066, 0, ""}, {0x0067, 0, ""},
    {0x0068, 0, ""}, {0x0069, 0, ""}, {0x006A, 0, ""}, {0x006B, 0, ""},
    {0x006C, 0, ""}, {0x006D, 0, ""}, {0x006E, 0, ""}, {0x006F, 0, ""},
    {0x0070, 0, ""}, {0x0072, 0, ""}, {0x0073, 0, ""}, {0x0074, 0, ""},
    {0x0075, 0, ""}, {0x0076, 0, ""}, {0x0077, 0, ""}, {0x0078, 0, ""},
    {0x0079, 0, ""}, {0x007A, 0, ""}, {0x00E6, 0, ""}, {0x00F0, 0, ""},
    {0x00F8, 0, ""}, {0x0131, 0, ""}, {0x014B, 0, ""}, {0x0153, 0, ""},
    {0x01C0, 0, ""}, {0x01C1, 0, ""}, {0x01C3, 0, ""}, {0x0250, 0, ""},
    {0x0251, 0, ""}, {0x0252, 0, ""}, {0x0254, 0, ""}, {0x0255, 0, ""},
    {0x0258, 0, ""}, {0x0259, 0, ""}, {0x025A, 0, ""}, {0x025B, 0, ""},
    {0x025C, 0, ""}, {0x025D, 0, ""}, {0x025E, 0, ""}, {0x025F, 0, ""},
    {0x0261, 0, ""}, {0x0263, 0, ""}, {0x0264, 0, ""}, {0x0266, 0, ""},
    {0x0268, 0, ""}, {0x0269, 0, ""}, {0x026A, 0, ""}, {0x026C, 0, ""},
    {0x026E, 0, ""}, {0x026F, 0, ""}, {0x0271, 0, ""}, {0x0272, 0, ""},
    {0x0275, 0, ""}, {0x0276, 0, ""}, {0x0277, 0, ""}, {0x0279, 0, ""},
    {0x027E, 0, ""}, {0x0280, 0, ""}, {0x0281, 0, ""}, {0x0282, 0, ""},
    {0x0283, 0, ""}, {0x0289, 0, ""}, {0x028A, 0, ""}, {0x028B, 0, ""},
    {0x028C, 0, ""}, {0x028E, 0, ""}, {0x028F, 0, ""}, {0x0290, 0, ""},
    {0x0292, 0, ""}, {0x0294, 0, ""}, {0x029A, 0, ""}, {0x029D, 0, ""},
    {0x02A4, 0, ""}, {0x02A6, 0, ""}, {0x02A7, 0, ""}, {0x02B2, 0, ""},
    {0x02B7, 0, ""}, {0x02C8, 0, ""}, {0x02CC, 0, ""}, {0x032B, 0, ""},
    {0x03B8, 0, ""}, {0x03C7, 0, ""}, {0x2016, 0, ""},
};

// Set C: dialects 0x30001 and 0x40000.
constexpr IpaPair kSetCPairs[] = {
    {0x0061, 0x0069, 1, ""},
    {0x0061, 0x0075, 1, ""},
    {0x0061, 0x026A, 1, ""},
    {0x0061, 0x028A, 1, ""},
    {0x0061, 0x02D0, 1, ""},
    {0x0061, 0x0303, 1, ""},
    {0x0064, 0x0292, 1, ""},
    {0x0065, 0x02D0, 1, ""},
    {0x0065, 0x0303, 1, ""},
    {0x0069, 0x02D0, 1, ""},
    {0x006C, 0x0329, 1, ""},
    {0x006D, 0x0329, 1, ""},
    {0x006E, 0x0329, 1, ""},
    {0x006F, 0x02D0, 1, ""},
    {0x006F, 0x0303, 1, ""},
    {0x0070, 0x0066, 1, ""},
    {0x0074, 0x0073, 1, ""},
    {0x0074, 0x0283, 1, ""},
    {0x0075, 0x02D0, 1, ""},
    {0x0079, 0x02D0, 1, ""},
    {0x00F8, 0x02D0, 1, ""},
    {0x00F8, 0x0303, 1, ""},
    {0x0153, 0x0303, 1, ""},
    {0x0250, 0x0303, 1, ""},
    {0x0254, 0x0069, 1, ""},
    {0x0254, 0x0079, 1, ""},
    {0x0254, 0x026A, 1, ""},
    {0x0254, 0x028F, 1, ""},
    {0x0254, 0x0303, 1, ""},
    {0x025B, 0x02D0, 1, ""},
    {0x025B, 0x0303, 1, ""},
};
// Holds the codes of set A with 0x00E7 added and 0x0294 left out, so the count stays at 86. The
// length mark 0x02D0 and the combining tilde 0x0303 have no row here; they match only as the
// second half of a pair, and a lookup with either as code answers -1.
constexpr IpaSingle kSetCSingles[] = {
    {0x002E, 0, ""}, {0x0061, 0, ""}, {0x0062, 0, ""}, {0x0063, 0, ""},
    {0x0064, 0, ""}, {0x0065, 0, ""}, {0x0066, 0, ""}, {0x0067, 0, ""},
    {0x0068, 0, ""}, {0x0069, 0, ""}, {0x006A, 0, ""}, {0x006B, 0, ""},
    {0x006C, 0, ""}, {0x006D, 0, ""}, {0x006E, 0, ""}, {0x006F, 0, ""},
    {0x0070, 0, ""}, {0x0072, 0, ""}, {0x0073, 0, ""}, {0x0074, 0, ""},
    {0x0075, 0, ""}, {0x0076, 0, ""}, {0x0077, 0, ""}, {0x0078, 0, ""},
    {0x0079, 0, ""}, {0x007A, 0, ""}, {0x00E6, 0, ""}, {0x00E7, 0, ""},
    {0x00F0, 0, ""}, {0x00F8, 0, ""}, {0x0131, 0, ""}, {0x014B, 0, ""},
    {0x0153, 0, ""}, {0x0250, 0, ""}, {0x0251, 0, ""}, {0x0252, 0, ""},
    {0x0254, 0, ""}, {0x0255, 0, ""}, {0x0258, 0, ""}, {0x0259, 0, ""},
    {0x025A, 0, ""}, {0x025B, 0, ""}, {0x025C, 0, ""}, {0x025D, 0, ""},
    {0x025E, 0, ""}, {0x025F, 0, ""}, {0x0261, 0, ""}, {0x0263, 0, ""},
    {0x0264, 0, ""}, {0x0266, 0, ""}, {0x0268, 0, ""}, {0x0269, 0, ""},
    {0x026A, 0, ""}, {0x026F, 0, ""}, {0x0271, 0, ""}, {0x0272, 0, ""},
    {0x0275, 0, ""}, {0x0276, 0, ""}, {0x0277, 0, ""}, {0x0279, 0, ""},
    {0x027E, 0, ""}, {0x0280, 0, ""}, {0x0281, 0, ""}, {0x0282, 0, ""},
    {0x0283, 0, ""}, {0x0289, 0, ""}, {0x028A, 0, ""}, {0x028B, 0, ""},
    {0x028C, 0, ""}, {0x028E, 0, ""}, {0x028F, 0, ""}, {0x0290, 0, ""},
    {0x0292, 0, ""}, {0x029A, 0, ""}, {0x029D, 0, ""}, {0x02A4, 0, ""},
    {0x02A6, 0, ""}, {0x02A7, 0, ""}, {0x02B2, 0, ""}, {0x02B7, 0, ""},
    {0x02C8, 0, ""}, {0x02CC, 0, ""}, {0x032B, 0, ""}, {0x03B8, 0, ""},
    {0x03C7, 0, ""}, {0x2016, 0, ""},
};

// Set D: dialect 0x30000.
constexpr IpaPair kSetDPairs[] = {
    {0x0061, 0x0303, 1, ""},
    {0x0065, 0x0303, 1, ""},
    {0x006F, 0x0303, 1, ""},
    {0x0153, 0x0303, 1, ""},
    {0x0251, 0x0303, 1, ""},
    {0x0254, 0x0303, 1, ""},
    {0x025B, 0x0303, 1, ""},
};
// The stress marks 0x02C8 and 0x02CC have no row in this set, so ipa_lookup answers -1 for them,
// while 0x0265 is found in this set alone. Each pair above ends in the combining tilde 0x0303; a
// listed vowel before the length mark 0x02D0 therefore matches as the plain single.
constexpr IpaSingle kSetDSingles[] = {
    {0x002E, 0, ""}, {0x0061, 0, ""}, {0x0062, 0, ""}, {0x0063, 0, ""},
    {0x0064, 0, ""}, {0x0065, 0, ""}, {0x0066, 0, ""}, {0x0067, 0, ""},
    {0x0069, 0, ""}, {0x006A, 0, ""}, {0x006B, 0, ""}, {0x006C, 0, ""},
    {0x006D, 0, ""}, {0x006E, 0, ""}, {0x006F, 0, ""}, {0x0070, 0, ""},
    {0x0072, 0, ""}, {0x0073, 0, ""}, {0x0074, 0, ""}, {0x0075, 0, ""},
    {0x0076, 0, ""}, {0x0077, 0, ""}, {0x0078, 0, ""}, {0x0079, 0, ""},
    {0x007A, 0, ""}, {0x00E6, 0, ""}, {0x00F0, 0, ""}, {0x00F8, 0, ""},
    {0x0131, 0, ""}, {0x014B, 0, ""}, {0x0153, 0, ""}, {0x0250, 0, ""},
    {0x0251, 0, ""}, {0x0252, 0, ""}, {0x0254, 0, ""}, {0x0255, 0, ""},
    {0x0258, 0, ""}, {0x0259, 0, ""}, {0x025A, 0, ""}, {0x025B, 0, ""},
    {0x025C, 0, ""}, {0x025D, 0, ""}, {0x025E, 0, ""}, {0x025F, 0, ""},
    {0x0261, 0, ""}, {0x0263, 0, ""}, {0x0264, 0, ""}, {0x0265, 0, ""},
    {0x0268, 0, ""}, {0x0269, 0, ""}, {0x026A, 0, ""}, {0x026F, 0, ""},
    {0x0271, 0, ""}, {0x0272, 0, ""}, {0x0275, 0, ""}, {0x0276, 0, ""},
    {0x0277, 0, ""}, {0x0279, 0, ""}, {0x027E, 0, ""}, {0x0280, 0, ""},
    {0x0281, 0, ""}, {0x0282, 0, ""}, {0x0283, 0, ""}, {0x0289, 0, ""},
    {0x028A, 0, ""}, {0x028B, 0, ""}, {0x028C, 0, ""}, {0x028E, 0, ""},
    {0x028F, 0, ""}, {0x0290, 0, ""}, {0x0292, 0, ""}, {0x029A, 0, ""},
    {0x029D, 0, ""}, {0x02A4, 0, ""}, {0x02A6, 0, ""}, {0x02A7, 0, ""},
    {0x02B2, 0, ""}, {0x02B7, 0, ""}, {0x032B, 0, ""}, {0x03B8, 0, ""},
    {0x03C7, 0, ""}, {0x2016, 0, ""},
};

// Set E: the Portuguese dialect 0x70000 and nine more.
constexpr IpaPair kSetEPairs[] = {
    {0x0061, 0x02D0, 1, "A"},  // aː
    {0x0064, 0x0292, 1, "'dZ'"},  // dʒ
    {0x0065, 0x02D0, 1, "E"},  // eː
    {0x0069, 0x02D0, 1, "I"},  // iː
    {0x006B, 0x02B7, 1, "ku"},  // kʷ
    {0x006F, 0x02D0, 1, "O"},  // oː
    {0x0074, 0x0073, 1, "'ts'"},  // ts
    {0x0074, 0x0283, 1, "'tS'"},  // tʃ
    {0x0075, 0x02D0, 1, "U"},  // uː
    {0x026F, 0x02D0, 1, "U"},  // ɯː
};
// Several codes share one phone text, so the table cannot be read backwards: 0x006C, 0x0072 and
// 0x0279 all give r, and 0x0062, 0x0076 and 0x03B2 all give b. Length is handled by the pairs:
// 0x0061 alone gives a, with 0x02D0 it gives A. The ligature 0x02A7 gives the same text as the
// pair 0x0074 with 0x0283. 0x0292 has no row, so it is known only after 0x0064.
constexpr IpaSingle kSetESingles[] = {
    {0x002E, 0, "."},  // .
    {0x0061, 0, "a"},  // a
    {0x0062, 0, "b"},  // b
    {0x0064, 0, "d"},  // d
    {0x0065, 0, "e"},  // e
    {0x0066, 0, "f"},  // f
    {0x0067, 0, "g"},  // g
    {0x0068, 0, "h"},  // h
    {0x0069, 0, "i"},  // i
    {0x006A, 0, "y"},  // j
    {0x006B, 0, "k"},  // k
    {0x006C, 0, "r"},  // l
    {0x006D, 0, "m"},  // m
    {0x006E, 0, "n"},  // n
    {0x006F, 0, "o"},  // o
    {0x0070, 0, "p"},  // p
    {0x0072, 0, "r"},  // r
    {0x0073, 0, "s"},  // s
    {0x0074, 0, "t"},  // t
    {0x0075, 0, "u"},  // u
    {0x0076, 0, "b"},  // v
    {0x0077, 0, "w"},  // w
    {0x0079, 0, "wi"},  // y
    {0x007A, 0, "z"},  // z
    {0x00E6, 0, "e"},  // æ
    {0x00F8, 0, "we"},  // ø
    {0x0131, 0, "i"},  // ı
    {0x014B, 0, "g"},  // ŋ
    {0x0153, 0, "we"},  // œ
    {0x0250, 0, "a"},  // ɐ
    {0x0251, 0, "a"},  // ɑ
    {0x0252, 0, "o"},  // ɒ
    {0x0254, 0, "o"},  // ɔ
    {0x0258, 0, "e"},  // ɘ
    {0x0259, 0, "e"},  // ə
    {0x025A, 0, "er"},  // ɚ
    {0x025B, 0, "e"},  // ɛ
    {0x025C, 0, "a"},  // ɜ
    {0x025D, 0, "er"},  // ɝ
    {0x025E, 0, "a"},  // ɞ
    {0x0261, 0, "g"},  // ɡ
    {0x0264, 0, "o"},  // ɤ
    {0x0268, 0, "i"},  // ɨ
    {0x0269, 0, "i"},  // ɩ
    {0x026A, 0, "i"},  // ɪ
    {0x026F, 0, "u"},  // ɯ
    {0x0272, 0, "ny"},  // ɲ
    {0x0274, 0, "N"},  // ɴ
    {0x0275, 0, "e"},  // ɵ
    {0x0276, 0, "we"},  // ɶ
    {0x0277, 0, "u"},  // ɷ
    {0x0278, 0, "f"},  // ɸ
    {0x0279, 0, "r"},  // ɹ
    {0x027E, 0, "r"},  // ɾ
    {0x0280, 0, "r"},  // ʀ
    {0x0281, 0, "r"},  // ʁ
    {0x0283, 0, "S"},  // ʃ
    {0x0289, 0, "u"},  // ʉ
    {0x028A, 0, "u"},  // ʊ
    {0x028C, 0, "a"},  // ʌ
    {0x028F, 0, "wi"},  // ʏ
    {0x029A, 0, "a"},  // ʚ
    {0x02A4, 0, "'dZ'"},  // ʤ
    {0x02A6, 0, "'ts'"},  // ʦ
    {0x02A7, 0, "'tS'"},  // ʧ
    {0x02C8, 0, "1"},  // ˈ
    {0x02CC, 0, "0"},  // ˌ
    {0x03B2, 0, "b"},  // β
    {0x2016, 0, "`p150"},  // ‖
};

// Set F: dialects 0x80800, 0x90000 and 0xa0000.
constexpr IpaPair kSetFPairs[] = {
    {0x0061, 0x0325, 1, ""},
    {0x0062, 0x0325, 1, ""},
    {0x0063, 0x02B0, 1, ""},
    {0x0063, 0x02ED, 1, ""},
    {0x0064, 0x0325, 1, ""},
    {0x0067, 0x0325, 1, ""},
    {0x006B, 0x02B0, 1, ""},
    {0x006B, 0x02ED, 1, ""},
    {0x0070, 0x02B0, 1, ""},
    {0x0070, 0x02ED, 1, ""},
    {0x0073, 0x02ED, 1, ""},
    {0x0074, 0x02B0, 1, ""},
    {0x0074, 0x02ED, 1, ""},
    {0x025F, 0x0325, 1, ""},
    {0x026F, 0x0069, 1, ""},
    {0x02A3, 0x0325, 1, ""},
    {0x02A4, 0x0325, 1, ""},
    {0x02A5, 0x0325, 1, ""},
    {0x02A6, 0x02ED, 1, ""},
    {0x02A7, 0x02ED, 1, ""},
    {0x02A8, 0x02ED, 1, ""},
};
// The ligatures 0x02A3 to 0x02A8 are singles here, and each also begins a pair above: the first
// three with 0x0325, the last three with 0x02ED. 0x0283 has no row and ends no pair, so an
// affricate spelt as two codes is not joined: 0x0074 with 0x0283 matches the single 0x0074 with
// consumed 0, and 0x0283 by itself answers -1.
constexpr IpaSingle kSetFSingles[] = {
    {0x002E, 0, ""}, {0x0061, 0, ""}, {0x0062, 0, ""}, {0x0063, 0, ""},
    {0x0064, 0, ""}, {0x0065, 0, ""}, {0x0066, 0, ""}, {0x0067, 0, ""},
    {0x0068, 0, ""}, {0x0069, 0, ""}, {0x006A, 0, ""}, {0x006B, 0, ""},
    {0x006C, 0, ""}, {0x006D, 0, ""}, {0x006E, 0, ""}, {0x006F, 0, ""},
    {0x0070, 0, ""}, {0x0072, 0, ""}, {0x0073, 0, ""}, {0x0074, 0, ""},
    {0x0075, 0, ""}, {0x0076, 0, ""}, {0x0077, 0, ""}, {0x0079, 0, ""},
    {0x007A, 0, ""}, {0x00E6, 0, ""}, {0x00F8, 0, ""}, {0x0131, 0, ""},
    {0x014B, 0, ""}, {0x0153, 0, ""}, {0x0250, 0, ""}, {0x0251, 0, ""},
    {0x0252, 0, ""}, {0x0254, 0, ""}, {0x0258, 0, ""}, {0x0259, 0, ""},
    {0x025A, 0, ""}, {0x025B, 0, ""}, {0x025C, 0, ""}, {0x025D, 0, ""},
    {0x025E, 0, ""}, {0x025F, 0, ""}, {0x0261, 0, ""}, {0x0264, 0, ""},
    {0x0266, 0, ""}, {0x0268, 0, ""}, {0x0269, 0, ""}, {0x026A, 0, ""},
    {0x026F, 0, ""}, {0x0275, 0, ""}, {0x0276, 0, ""}, {0x0277, 0, ""},
    {0x0279, 0, ""}, {0x027E, 0, ""}, {0x0280, 0, ""}, {0x0281, 0, ""},
    {0x0289, 0, ""}, {0x028A, 0, ""}, {0x028C, 0, ""}, {0x028F, 0, ""},
    {0x029A, 0, ""}, {0x02A3, 0, ""}, {0x02A4, 0, ""}, {0x02A5, 0, ""},
    {0x02A6, 0, ""}, {0x02A7, 0, ""}, {0x02A8, 0, ""}, {0x02C8, 0, ""},
    {0x02CC, 0, ""}, {0x2016, 0, ""},
};

// Searches for two neighbouring rows that are out of order; finding none means the table is
// strictly ascending. Comparing neighbours is enough, because strict order carries over from row
// to row. An empty or one-row table passes.
constexpr bool pairs_ordered(std::span<const IpaPair> t) {
    return std::ranges::adjacent_find(t, [](const IpaPair& a, const IpaPair& b) {
               // The second code decides only between equal first codes: 0x0061 with 0x028A before
               // 0x0061 with 0x02D0 is in order. The >= also reports a repeated key.
               return a.first > b.first || (a.first == b.first && a.second >= b.second);
           }) == t.end();
}
// The same check with a single code as the key; two rows for 0x0061 would be reported, since
// 0x0061 >= 0x0061.
constexpr bool singles_ordered(std::span<const IpaSingle> t) {
    return std::ranges::adjacent_find(t, [](const IpaSingle& a, const IpaSingle& b) {
               return a.code >= b.code;
           }) == t.end();
}
// ipa_lookup scans from the front and does not itself need sorted rows; the strict order is what
// rules out a repeated key, whose later row could never be reached. A new row goes in at its place
// by code, not at the end.
static_assert(pairs_ordered(kSetAPairs) && singles_ordered(kSetASingles));
static_assert(pairs_ordered(kSetBPairs) && singles_ordered(kSetBSingles));
static_assert(pairs_ordered(kSetCPairs) && singles_ordered(kSetCSingles));
static_assert(pairs_ordered(kSetDPairs) && singles_ordered(kSetDSingles));
static_assert(pairs_ordered(kSetEPairs) && singles_ordered(kSetESingles));
static_assert(pairs_ordered(kSetFPairs) && singles_ordered(kSetFSingles));
// Fixes the row counts, so that a row lost or added by mistake stops the build. An intended new
// row needs its count raised here too: one more single in set A makes 86 into 87.
static_assert(std::size(kSetAPairs) == 22 && std::size(kSetASingles) == 86);
static_assert(std::size(kSetBPairs) == 21 && std::size(kSetBSingles) == 91);
static_assert(std::size(kSetCPairs) == 31 && std::size(kSetCSingles) == 86);
static_assert(std::size(kSetDPairs) == 7 && std::size(kSetDSingles) == 82);
static_assert(std::size(kSetEPairs) == 10 && std::size(kSetESingles) == 69);
static_assert(std::size(kSetFPairs) == 21 && std::size(kSetFSingles) == 70);

// Both tables of a set must carry the same letter. Joining kSetAPairs with kSetBSingles would
// still compile and pass the checks above, which look at each table separately.
constexpr IpaTableSet kSetA{kSetAPairs, kSetASingles};
constexpr IpaTableSet kSetB{kSetBPairs, kSetBSingles};
constexpr IpaTableSet kSetC{kSetCPairs, kSetCSingles};
constexpr IpaTableSet kSetD{kSetDPairs, kSetDSingles};
constexpr IpaTableSet kSetE{kSetEPairs, kSetESingles};
constexpr IpaTableSet kSetF{kSetFPairs, kSetFSingles};

// Hands a set to ipa_lookup and passes its answer on: 0 for a match, -1 for none. The sizes come
// from the set, so a table that grows needs no change here.
int lookup_in(const IpaTableSet& set, std::uint32_t code, std::uint32_t next, char* out,
              std::size_t out_size, std::uint8_t* consumed) {
    return ipa_lookup(set.singles.data(), set.singles.size(), set.pairs.data(), set.pairs.size(),
                      code, next, out, out_size, consumed);
}

}  // namespace

// The sets are constexpr objects at namespace scope, so the reference stays valid for the whole
// run and may be read from any thread. Walking the rows through it meets them in ascending code
// order.
const IpaTableSet& ipa_table_set_a() { return kSetA; }

const IpaTableSet& ipa_table_set_b() { return kSetB; }

const IpaTableSet& ipa_table_set_c() { return kSetC; }

const IpaTableSet& ipa_table_set_d() { return kSetD; }

const IpaTableSet& ipa_table_set_e() { return kSetE; }

const IpaTableSet& ipa_table_set_f() { return kSetF; }

// There is one function per set, all with one signature, so that ipa_selector_for_dialect can
// return any of them; the set is fixed inside. The phones are appended, so out must hold a
// NUL-terminated text before the call, and successive calls on one buffer build up a string.
int ipa_lookup_set_a(std::uint32_t code, std::uint32_t next, char* out, std::size_t out_size,
                     std::uint8_t* consumed) {
    return lookup_in(kSetA, code, next, out, out_size, consumed);
}

int ipa_lookup_set_b(std::uint32_t code, std::uint32_t next, char* out, std::size_t out_size,
                     std::uint8_t* consumed) {
    return lookup_in(kSetB, code, next, out, out_size, consumed);
}

int ipa_lookup_set_c(std::uint32_t code, std::uint32_t next, char* out, std::size_t out_size,
                     std::uint8_t* consumed) {
    return lookup_in(kSetC, code, next, out, out_size, consumed);
}

// For 0x0061 with 0x0303 consumed becomes 1; with 0x02D0 it is 0, because set D has no length
// pairs.
int ipa_lookup_set_d(std::uint32_t code, std::uint32_t next, char* out, std::size_t out_size,
                     std::uint8_t* consumed) {
    return lookup_in(kSetD, code, next, out, out_size, consumed);
}

// Given room, 0x0074 with 0x0073 appends 'ts', quotes included, and sets consumed to 1; 0x0074
// with 0x0061 appends only t and leaves consumed at 0.
int ipa_lookup_set_e(std::uint32_t code, std::uint32_t next, char* out, std::size_t out_size,
                     std::uint8_t* consumed) {
    return lookup_in(kSetE, code, next, out, out_size, consumed);
}

// For 0x006B with 0x02B0 consumed becomes 1; with 0x02B7, a pair in set E but not here, the single
// matches and consumed is 0.
int ipa_lookup_set_f(std::uint32_t code, std::uint32_t next, char* out, std::size_t out_size,
                     std::uint8_t* consumed) {
    return lookup_in(kSetF, code, next, out, out_size, consumed);
}

// Compares the whole code, since codes that look alike may belong to different sets: 0x30000 goes
// to set D and 0x30001 to set C, 0x80000 to set E and 0x80800 to set F. A test on the upper digits
// alone would choose wrongly.
IpaSelector ipa_selector_for_dialect(std::uint32_t dialect) {
    switch (dialect) {
    case 0x10000: return ipa_lookup_set_a;
    case 0x10001: return ipa_lookup_set_b;
    case 0x30001:
    case 0x40000: return ipa_lookup_set_c;
    case 0x30000: return ipa_lookup_set_d;
    case 0x50000:
    case 0x60000:
    case 0x60001:
    case 0x60100:
    case 0x60101:
    case 0x60201:
    case 0x60800:
    case 0x60801:
    case 0x70000:
    case 0x80000: return ipa_lookup_set_e;
    case 0x80800:
    case 0x90000:
    case 0xa0000: return ipa_lookup_set_f;
    // A dialect that is not listed, such as 0x20000, has no lookup function, so a caller must test
    // for null before calling through the answer.
    default: return nullptr;
    }
}

}  // namespace lorvana

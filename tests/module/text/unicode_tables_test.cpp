/*
 * Pins the Unicode data and the character rules built on it. The table tests fix the row counts,
 * check that the composition pairs agree with the decompositions, and probe single code points.
 * The class tests mark where symbols, spaces and Latin-1 letters begin and end. The Decompose
 * tests then run whole strings through decomposition, reordering and composition, into a growing
 * buffer or in place.
 */
#include <gtest/gtest.h>

#include <string>

#include "module/text/char_classes.h"
#include "module/text/unicode_tables.h"
#include "text_test_support.h"

namespace lorvana {
namespace {

TEST(UnicodeTables, HoldTheDecompositionsAndPairsOfUnicode15) {
    const auto decompositions = decomposition_table();
    ASSERT_EQ(decompositions.size(), 998u);
    EXPECT_EQ(decompositions.front().code_point, 0x00C0u);
    EXPECT_EQ(decompositions.back().code_point, 0x30FAu);
    EXPECT_EQ(composition_table().size(), 927u);
    for (const Decomposition& d : decompositions) {
        // U+AC00 to U+D7A3 are the Hangul syllables. They must have no row here; the Decompose
        // cases expect U+AC00 to come out unchanged.
        EXPECT_FALSE(d.code_point >= 0xAC00 && d.code_point <= 0xD7A3);
        ASSERT_GE(d.length, 1);
        ASSERT_LE(d.length, kMaxDecomposition);
    }
    // Every composite composes back from its pair and decomposes to it.
    for (const CompositionPair& p : composition_table()) {
        EXPECT_EQ(find_composite(p.first, p.second), p.composite);
        // The cast prints the code point as a number, since C++20 deletes the operator that would
        // stream a char32_t into a narrow stream.
        ASSERT_NE(find_decomposition(p.composite), nullptr) << std::hex << static_cast<unsigned>(p.composite);
    }
}

TEST(UnicodeTables, AnswerClassesLettersAndFormats) {
    // These are canonical combining classes. Marks after a base sort by ascending class, so the
    // dot below (220) goes before the acute (230), and 0 marks a character that is not reordered.
    EXPECT_EQ(range_value(0x0301), 230);
    EXPECT_EQ(range_value(0x0323), 220);
    EXPECT_EQ(range_value(0x1E94A), 7);
    EXPECT_EQ(range_value('a'), 0);
    EXPECT_TRUE(is_letter_bmp('A'));
    EXPECT_TRUE(is_letter_bmp(0x4E00));
    EXPECT_TRUE(is_letter_bmp(0xFFDC));
    EXPECT_FALSE(is_letter_bmp('1'));
    EXPECT_FALSE(is_letter_bmp(0x1D400));  // outside the Basic Multilingual Plane
    EXPECT_TRUE(is_ignorable(0x200B));
    EXPECT_TRUE(is_ignorable(0xFEFF));
    EXPECT_TRUE(is_ignorable(0xFE0F));
    EXPECT_TRUE(is_ignorable(0xE0067));
    EXPECT_FALSE(is_ignorable(' '));
}

TEST(CharClasses, SymbolsExcludeLettersDigitsAndSentencePunctuation) {
    for (char32_t c : {U'#', U'@', U'`', U'\u20AC', U'\u2192', U'\U0001F600', U'\U0001D400'})
        EXPECT_TRUE(is_symbol(c)) << std::hex << static_cast<unsigned>(c);
    for (char32_t c : {U'a', U'7', U'!', U'?', U',', U'.', U':', U';', U' ', U'\u00A0',
                       U'\u0085', U'\u200D', U'\u00E9', U'\u2003'})
        EXPECT_FALSE(is_symbol(c)) << std::hex << static_cast<unsigned>(c);
}

TEST(CharClasses, SpacesTrimAndLatin1Alphanumerics) {
    // The two space tests differ on purpose: zero and U+200B are spaces to the 16-bit one alone,
    // U+1680 to the 32-bit one alone. Neither can stand in for the other.
    EXPECT_TRUE(is_space16(0));
    EXPECT_TRUE(is_space16(0x200B));
    EXPECT_FALSE(is_space16(0x1680));
    EXPECT_TRUE(is_space32(0x1680));
    EXPECT_FALSE(is_space32(0x200B));
    EXPECT_FALSE(is_space32(0));
    const std::u32string text = U"\u3000 ab c\t\u2029";
    const char32_t* p = text.data();
    std::size_t n = text.size();
    // Moves the pointer and the length rather than the text: two spaces go in front and two
    // behind, so n falls from 8 to 4 and the inner space stays.
    trim32(&p, &n);
    EXPECT_EQ(std::u32string(p, n), U"ab c");
    EXPECT_TRUE(is_alnum_latin1(0xBA));
    EXPECT_TRUE(is_alnum_latin1(0xFF));
    EXPECT_FALSE(is_alnum_latin1(0xD7));
    EXPECT_FALSE(is_alnum_latin1(0xF7));
    EXPECT_FALSE(is_alnum_latin1('_'));
}

struct NfcCase {
    std::u32string in;
    std::u32string out;
};

TEST(Decompose, GivesNormalizationFormC) {
    const NfcCase cases[] = {
        {U"e\u0301", U"\u00E9"},
        {U"\u00E9", U"\u00E9"},
        {U"a\u0323\u0302", U"\u1EAD"},          // reordered, then composed
        {U"a\u0302\u0323", U"\u1EAD"},
        {U"\u1E0B\u0323", U"\u1E0D\u0307"},     // d with dot above and below
        {U"a\u0301\u0301", U"\u00E1\u0301"},    // the second acute is blocked
        {U"\u0301e", U"\u0301e"},               // a mark before any starter
        {U"\uAC00", U"\uAC00"},                 // Hangul stays
        {U"\uF900", U"\uF900"},                 // above U+F8FF stays
        {U"\u30AB\u3099", U"\u30AC"},
    };
    for (const NfcCase& c : cases) {
        // A new buffer for each case, so no code points of an earlier case can reach the
        // comparison.
        CodePointBuffer out;
        ASSERT_EQ(decompose(c.in.data(), c.in.size(), out), 1);
        EXPECT_EQ(std::u32string(out.data(), out.size()), c.out)
            << "input of " << c.in.size() << " code points";
    }
}

TEST(Decompose, InPlaceOnlyWhenTheResultFits) {
    std::u32string text = U"ca\u0301";
    // Three code points go in and two come out. The string keeps its old size, so just the first
    // two are compared.
    EXPECT_EQ(decompose_in_place(text.data(), text.size(), text.size()), 2u);
    EXPECT_EQ(text.substr(0, 2), U"c\u00E1");
    // U+1E09 decomposes to three code points and composes back: fits in one.
    std::u32string grown = U"\u1E09";
    EXPECT_EQ(decompose_in_place(grown.data(), grown.size(), 1), 1u);
    EXPECT_EQ(grown, U"\u1E09");
}

}  // namespace
}  // namespace lorvana

/*
 * Guards the word tables: respellings, exceptions to the endings, character rules and letter
 * names. The tests read the rows directly and check order, lengths, counts and flags, then look
 * some up through respell_find and letter_name. Table text is Latin-1 held in a pool, so it is
 * turned into UTF-8 before it is compared with the UTF-8 literals here or printed.
 */
#include "module/text/word_fix_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "latin1_test_support.h"
#include "module/text/respelling.h"

namespace lorvana {
namespace {

std::string utf8_of(PoolText t) { return to_utf8(pool_text(t)); }

TEST(RespellingTable, KeysAreSortedByTheirFoldedFormAndUnique) {
    const auto rows = respelling_rows();
    ASSERT_FALSE(rows.empty());
    // Strictly less between neighbours proves both order and uniqueness: two keys that differ in
    // case alone would compare as 0 and fail.
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_LT(compare_folded(pool_text(rows[i - 1].key), pool_text(rows[i].key)), 0)
            << "row " << i << ": \"" << utf8_of(rows[i - 1].key) << "\" before \"" << utf8_of(rows[i].key) << "\"";
}

TEST(RespellingTable, KeysFitAndRespellingsAreNotEmpty) {
    for (const RespellRow& row : respelling_rows()) {
        EXPECT_GE(row.key.length, 1);
        EXPECT_LE(row.key.length, kRespellKeyMax) << utf8_of(row.key);
        EXPECT_GE(row.respelling.length, 1) << utf8_of(row.key);
    }
}

// The rows that must be matched exactly are exactly these four.
TEST(RespellingTable, ExactModesHoldOnlyTheirFourRows) {
    // Collected in table order, which is the folded order: AM, mt, SE, USA. The number after the
    // slash is the mode's numeric value, so renumbering RespellMode fails here too.
    std::vector<std::string> exact;
    for (const RespellRow& row : respelling_rows()) {
        if (row.mode == RespellMode::exact_upper || row.mode == RespellMode::exact_lower)
            exact.push_back(utf8_of(row.key) + "=" + utf8_of(row.respelling) + "/" +
                            std::to_string(static_cast<int>(row.mode)));
    }
    EXPECT_EQ(exact, (std::vector<std::string>{"AM=aême/1", "mt=muito/2", "SE=sergipe/1",
                                               "USA=estados unidos da américa/1"}));
}

TEST(RespellingTable, HoldsTheQuotedRowsVerbatim) {
    struct Quoted {
        const char* key;
        const char* respelling;
        RespellMode mode;
    };
    const Quoted quoted[] = {
        {"backup", "becape", RespellMode::any_case},
        {"download", "daunloud", RespellMode::any_case},
        {"email", "imeio", RespellMode::any_case},
        {"e-mail", "imeio", RespellMode::any_case},
        {"vc", "você", RespellMode::any_case},
        {"tb", "também", RespellMode::any_case},
        {"blz", "beleza", RespellMode::any_case},
        {"ok", "okei", RespellMode::any_case},
        {"abc", "abecê", RespellMode::any_case},
        {"aec", "antes da era comum", RespellMode::any_case},
        {"assembleia", "assembléia", RespellMode::any_case},
        {"AM", "aême", RespellMode::exact_upper},
        {"SE", "sergipe", RespellMode::exact_upper},
        {"USA", "estados unidos da américa", RespellMode::exact_upper},
        {"mt", "muito", RespellMode::exact_lower},
        {"YouTube", "iutube", RespellMode::brand},
    };
    for (const Quoted& q : quoted) {
        // The lookup takes Latin-1, so the UTF-8 literal is converted first. The found key is
        // compared as well, which pins its stored case, such as the inner capital of YouTube.
        const RespellRow* row = respell_find(to_latin1(q.key));
        ASSERT_NE(row, nullptr) << q.key;
        EXPECT_EQ(utf8_of(row->key), q.key);
        EXPECT_EQ(utf8_of(row->respelling), q.respelling) << q.key;
        EXPECT_EQ(row->mode, q.mode) << q.key;
    }
}

TEST(RespellingTable, TextIsLatin1) {
    const RespellRow* row = respell_find("assembleia");
    ASSERT_NE(row, nullptr);
    // A hex escape runs on as long as hex digits follow. It ends after E9 here because i is not
    // one, and after ED below because p is not one.
    EXPECT_EQ(pool_text(row->respelling), "assembl\xE9ia");
    EXPECT_EQ(letter_name('Y'), "\xEDpsslon");
}

TEST(ExceptionTable, SortedByFoldedWordWithThePluralFlagOfEachGroup) {
    const auto rows = exception_rows();
    // The total is the sum of the two groups counted below, 257 words in ona and 103 in ores. A
    // new word must change the total and its group's count together.
    ASSERT_EQ(rows.size(), 360u);
    int ona = 0, ores = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string_view w = pool_text(rows[i].word);
        if (i > 0) {
            EXPECT_LT(compare_folded(pool_text(rows[i - 1].word), w), 0) << to_utf8(w);
        }
        if (w.ends_with("ona")) {
            ++ona;
            // The flag says that the listed word also covers its plural. bona is the one ona word
            // without it, which is why fix_words turns bonas into bônas but leaves abandonas
            // alone.
            EXPECT_EQ(rows[i].plural, w == "bona" ? 0 : 1) << to_utf8(w);
        } else {
            // Stops at the first word that has neither ending, so the two counts after the loop
            // cover the whole table.
            ASSERT_TRUE(w.ends_with("ores")) << to_utf8(w);
            ++ores;
            EXPECT_EQ(rows[i].plural, 0) << to_utf8(w);
        }
    }
    EXPECT_EQ(ona, 257);
    EXPECT_EQ(ores, 103);
}

TEST(CharRuleTables, SizesMarksAndLetters) {
    ASSERT_EQ(diaeresis_rules().size(), 106u);
    for (const CharRule& r : diaeresis_rules()) EXPECT_EQ(r.replacement, '\xFC');
    const auto acute = acute_rules();
    // 63 rows put in ó and 20 put in é, which makes 83: no row of this table may use another
    // letter.
    ASSERT_EQ(acute.size(), 83u);
    int o = 0, e = 0;
    for (const CharRule& r : acute) {
        if (r.replacement == '\xF3') ++o;
        if (r.replacement == '\xE9') ++e;
    }
    EXPECT_EQ(o, 63);
    EXPECT_EQ(e, 20);
    // "^frequente$ 4": tied at both ends, the marks are not part of the pattern.
    bool seen = false;
    for (const CharRule& r : diaeresis_rules()) {
        if (pool_text(r.pattern) != "frequente") continue;
        seen = true;
        // The position counts from 0: in frequente, index 4 is the u after the q, and putting ü
        // there gives freqüente.
        EXPECT_EQ(r.position, 4);
        EXPECT_EQ(r.at_start, 1);
        EXPECT_EQ(r.at_end, 1);
    }
    EXPECT_TRUE(seen);
}

TEST(LetterNames, ConsonantsOnly) {
    const std::string expected[26] = {"", "bê", "cê", "dê", "", "éfe", "gê", "agá", "", "jota", "cá",
                                      "éle", "eme", "ene", "", "pê", "quê", "erre", "esse", "tê", "",
                                      "vê", "dáblio", "xis", "ípsslon", "zê"};
    // Index 0 is A. The empty names are those of A, E, I, O and U; Y has a name and so counts with
    // the consonants here.
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(to_utf8(letter_name(static_cast<char>('A' + i))), expected[i]) << char('A' + i);
    // The names answer to capitals: a lower-case b gives an empty name, and so does 0xC7, the
    // Latin-1 Ç.
    EXPECT_TRUE(letter_name('b').empty());
    EXPECT_TRUE(letter_name('\xC7').empty());
}

}  // namespace
}  // namespace lorvana

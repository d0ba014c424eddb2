/*
 * Checks that phoneme rows are loaded for one exact language and dialect, come out in ascending
 * order of their name word, and can be found by that word. Most tests make a single table, load a
 * section into it, look rows up and give it back with language_cell_delete. A lookup answers a
 * region value, which region_address turns into a row pointer, or 0 when there is no row. The last
 * test loads a whole LanguageTable and searches it by dialect key.
 */
#include "engine/language/phoneme_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "engine/language/language_registry.h"
#include "platform/region/region.h"

namespace lorvana {
namespace {

constexpr std::uint8_t kNasalA[4] = {97, 126, 0, 0};

TEST(LanguageRegistry, FindsOnlyTheBuiltInCode) {
    const LanguageRecord* ptbr = language_record_find(0x70000);
    ASSERT_NE(ptbr, nullptr);
    EXPECT_STREQ(ptbr->language_code, "ptbr");
    // The match is on the full code: 0x70001 differs from the built-in one only in the dialect and
    // 0x70100 only in the variant, and neither is found.
    for (std::uint32_t other : {0u, 0x70001u, 0x70100u, 0x10000u, 0x170000u}) {
        EXPECT_EQ(language_record_find(other), nullptr) << std::hex << other;
    }
}

TEST(PhonemeTable, BuiltInRowsAndNasalA) {
    PhonemeTable* table = phoneme_table_new();
    ASSERT_NE(table, nullptr);
    loadPhonemeTable(table, dialect_key_of(0x70000));
    ASSERT_EQ(table->count, 36);
    // Strictly less, so two rows with the same name fail here as well as rows out of order.
    for (int i = 1; i < table->count; ++i) {
        EXPECT_LT(phoneme_row_compare(&table->rows[i - 1], &table->rows[i]), 0) << i;
    }
    const std::uint32_t found = phoneme_table_find(table, phoneme_name_word(kNasalA));
    ASSERT_NE(found, 0u);
    const auto* row = static_cast<const PhonemeRow*>(region_address(found));
    const std::int32_t shape[8] = {100, 125, 128, 200, 150, 130, 150, 150};
    EXPECT_TRUE(std::equal(shape, shape + 8, row->shape));
    EXPECT_EQ(row->dialect, 0x70000u);
    EXPECT_EQ(row->numbers[0], 0);
    // Every row is found by its own name; a name not there answers 0.
    for (int i = 0; i < table->count; ++i) {
        // Comparing region values proves that the very same row is found, which works because no
        // name occurs twice.
        EXPECT_EQ(phoneme_table_find(table, phoneme_name_word(table->rows[i].name)), region_value(&table->rows[i]));
    }
    const std::uint8_t missing[4] = {'q', 0, 0, 0};
    EXPECT_EQ(phoneme_table_find(table, phoneme_name_word(missing)), 0u);
    language_cell_delete(table);
}

TEST(PhonemeTable, ShuffledRowsSort) {
    PhonemeTable* table = phoneme_table_new();
    ASSERT_NE(table, nullptr);
    loadPhonemeTable(table, dialect_key_of(0x70000));
    // The loaded order, copied before the first shuffle, serves as the expected result. The fixed
    // seed makes the same five shuffles on each run with a given library.
    std::vector<PhonemeRow> sorted(table->rows, table->rows + table->count);
    std::mt19937 random(23);
    for (int round = 0; round < 5; ++round) {
        std::shuffle(table->rows, table->rows + table->count, random);
        phoneme_table_sort(table);
        for (int i = 0; i < table->count; ++i) {
            EXPECT_EQ(phoneme_name_word(table->rows[i].name), phoneme_name_word(sorted[i].name)) << i;
        }
    }
    // The name word is signed: a first byte of 164 is not above "z".
    const std::uint8_t high[4] = {0, 0, 0, 0x80};
    // The fourth byte carries the sign: 0x80 there makes the word negative although the other
    // bytes are 0.
    EXPECT_LT(phoneme_name_word(high), 0);
    language_cell_delete(table);
}

TEST(PhonemeTable, MissingSectionLoadsNoRows) {
    PhonemeTable* table = phoneme_table_new();
    ASSERT_NE(table, nullptr);
    // Dialect 1 has no rows, which leaves an empty table that can still be searched and must still
    // be deleted.
    loadPhonemeTable(table, dialect_key_of(0x70001));
    EXPECT_EQ(table->count, 0);
    EXPECT_EQ(phoneme_table_find(table, phoneme_name_word(kNasalA)), 0u);
    language_cell_delete(table);
}

TEST(PhonemeTables, LoadedPerLanguageSection) {
    LanguageTable tables{};
    phoneme_tables_load(&tables);
    EXPECT_EQ(tables.maxLanguage, 7);
    EXPECT_EQ(tables.columns, 1);
    EXPECT_NE(phoneme_row_lookup(&tables, dialect_key_of(0x70000), phoneme_name_word(kNasalA)), 0u);
    // Language 6 lies below maxLanguage, so this covers a language within the table's range that
    // has no such row.
    EXPECT_EQ(phoneme_row_lookup(&tables, dialect_key_of(0x60000), phoneme_name_word(kNasalA)), 0u);
    language_table_destroy(&tables);
}

}  // namespace
}  // namespace lorvana

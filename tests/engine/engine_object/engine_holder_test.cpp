/*
 * Checks the table that maps a language code to a cell, and the engine holders kept in those
 * cells. The third byte of a code, less one, picks the cell. Making a holder puts it there and
 * starts an engine for it, later lookups by code find the same holder, and a release empties the
 * cell. Each test gets its own table and a reset script, so its entry counts start at zero.
 */
#include "engine/engine_object/engine_holder.h"

#include <gtest/gtest.h>

#include <new>

#include "engine/engine_object/engine_factory.h"
#include "engine/engine_object/engine_object.h"
#include "platform/ral/ral.h"
#include "engine/scripted_language.h"

namespace lorvana {
namespace {

class LanguageTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_script();
        language_table_build(&table);
    }
    // The script is reset last, so whatever the table's destruction runs still sees the test's
    // settings.
    void TearDown() override {
        language_table_destroy(&table);
        reset_script();
    }
    LanguageTable table{};
};

TEST_F(LanguageTableTest, SevenByOneWithCellSix) {
    EXPECT_EQ(table.maxLanguage, 7);
    EXPECT_EQ(table.columns, 1);
    struct Case {
        std::uint32_t code;
        bool valid;
    };
    // The third byte must be 1 to 7 and the low byte 0, while the second byte is free: 0x70300
    // passes and 0x70001 does not. 0x80000 asks for language 8, past maxLanguage.
    const Case cases[] = {
        {0x70000, true},  {0x70300, true},  {0x10000, true}, {0x60000, true},
        {0x00000, false}, {0x80000, false}, {0x70001, false}, {0xFF0000, false},
    };
    for (const Case& c : cases) EXPECT_EQ(language_table_valid(&table, c.code), c.valid) << std::hex << c.code;

    // A cell object that is not an engine holder.
    class Marker : public LanguageCell {};
    void* memory = ralMemAlloc(sizeof(Marker));
    auto* marker = new (memory) Marker;
    EXPECT_EQ(language_table_put(&table, 0x70000, marker), 1);
    EXPECT_EQ(table.cells[6], marker);
    // The variant byte plays no part.
    EXPECT_EQ(language_table_get(&table, 0x70100), marker);
    EXPECT_EQ(language_table_get(&table, 0x70001), nullptr);
    EXPECT_EQ(language_table_get(&table, 0x80000), nullptr);
    EXPECT_EQ(language_table_put(&table, 0x80000, marker), 0);
    // Stored under 0x70000 but removed under 0x70300, since both codes name cell 6.
    language_table_remove(&table, 0x70300);
    EXPECT_EQ(table.cells[6], nullptr);
}

// A failed start still leaves a holder in the cell, without engine or factory. Lookups find that
// holder and do not try again, so the start entry stays at one call until a release empties the
// cell.
TEST_F(LanguageTableTest, AFailedStartIsMadeOnlyOnce) {
    script().fail[kEntryStart] = true;
    EngineHolder* holder = engine_holder_make(&table, 0x70000, scripted_language());
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->engine, nullptr);
    EXPECT_EQ(holder->factory, nullptr);
    EXPECT_EQ(script().calls[kEntryStart], 1);
    EXPECT_EQ(get_engine_holder(&table, 0x70000), holder);
    EXPECT_EQ(get_engine_holder(&table, 0x70200), holder);
    EXPECT_EQ(engine_for_language(&table, 0x70000), nullptr);
    EXPECT_EQ(script().calls[kEntryStart], 1);
    // Released, the next holder is made again and starts.
    release_engine_holder(&table, 0x70000);
    EXPECT_EQ(language_table_get(&table, 0x70000), nullptr);
    script().fail[kEntryStart] = false;
    holder = engine_holder_make(&table, 0x70000, scripted_language());
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(holder->engine, nullptr);
    EXPECT_EQ(holder->factory, &engine_object_create);
    EXPECT_EQ(script().calls[kEntryStart], 2);
    EXPECT_EQ(engine_for_language(&table, 0x70000), holder->engine);
    // engine_for_language lends the pointer without adding a reference, so the count is still 1.
    EXPECT_EQ(holder->engine->references(), 1);
}

TEST_F(LanguageTableTest, HolderSettingsAndRelease) {
    EngineHolder* holder = engine_holder_make(&table, 0x70000, scripted_language());
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->callback_flags, 63u);
    EXPECT_EQ(callback_flags_for_language(&table, 0x70000), 63u);
    EXPECT_EQ(corpora_for_language(&table, 0x70000), 0u);
    EXPECT_EQ(concatenative_setting(&table, 0x70000), 0);
    // A holder with user dictionaries stays.
    holder->dictionary_count = 1;
    release_engine_holder(&table, 0x70000);
    EXPECT_EQ(language_table_get(&table, 0x70000), holder);
    holder->dictionary_count = 0;
    release_engine_holder(&table, 0x70000);
    EXPECT_EQ(language_table_get(&table, 0x70000), nullptr);
    // No registered language: no holder.
    EXPECT_EQ(get_engine_holder(&table, 0x10000), nullptr);
    // The default 63 comes back even without a holder, so it does not prove that the language
    // exists.
    EXPECT_EQ(callback_flags_for_language(&table, 0x10000), 63u);
    // A code that names no cell: the holder is made and deleted again.
    EXPECT_EQ(engine_holder_make(&table, 0x80000, scripted_language()), nullptr);
}

}  // namespace
}  // namespace lorvana

/*
 * Tests the structure and the unit pool under it, from a fresh pair of syncs to resets, block
 * reuse and repair. Units are carved from blocks; a middle block that loses its last unit leaves
 * the chain for a cache, and once ten are cached the next one goes back to the region. The tests
 * follow this through the header's counts and arena_census, comparing used bytes with a figure
 * taken earlier. Tests that alter the links end with validate_structure, whose empty string means
 * no complaint.
 */
#include "rules/runtime/structure/ruvel.h"

#include <gtest/gtest.h>

#include "rules/runtime/structure/structure_edits.h"
#include "rules/runtime/structure_test_support.h"
#include "rules/runtime/structure/sync_mark.h"
#include "rules/runtime/structure/unit_pool.h"

namespace lorvana {
namespace {

class RuvelTest : public testing::Test {
protected:
    void SetUp() override { sc.create(); }
    void TearDown() override { sc.destroy(); }
    RuleContext* ctx() { return sc.ctx; }
    RuvelHeader& h() { return ruvel_of(sc.ctx); }
    SyncView view(std::uint32_t x) { return sync_view(x, kStreamCount); }

    test::StructureContext sc;
};

TEST_F(RuvelTest, FreshStructureLinksAndFlags) {
    const SyncView b = view(h().begin_sync);
    const SyncView e = view(h().end_sync);
    for (int s = 0; s < kStreamCount; ++s) {
        EXPECT_EQ(b.fwd(s), h().end_sync);
        EXPECT_EQ(e.back(s), h().begin_sync);
        EXPECT_TRUE(b.on(s));
        EXPECT_TRUE(e.on(s));
        EXPECT_EQ(b.back(s), 0u);
        EXPECT_EQ(e.fwd(s), 0u);
    }
    EXPECT_FALSE(b.single());
    EXPECT_FALSE(b.nonseq());
    EXPECT_FALSE(e.single());
    EXPECT_FALSE(e.nonseq());
    EXPECT_EQ(b.next(), h().end_sync);
    EXPECT_EQ(e.prev(), h().begin_sync);
    EXPECT_EQ(b.flag_word(), kSyncBit);
    EXPECT_EQ(h().sync_size, 96);
    EXPECT_EQ(rule_state_of(ctx()).fresh_structure, 1);
    EXPECT_EQ(unit_number(ctx(), h().begin_sync, 96), 1);
    EXPECT_EQ(unit_number(ctx(), h().end_sync, 96), 2);
    EXPECT_EQ(h().begin_sync - h().end_sync, 104u);
    EXPECT_EQ(test::validate_structure(ctx()), "");
}

}  // namespace
}  // namespace lorvana

namespace lorvana {
namespace {

std::uint32_t arena_size_of(std::uint32_t v) {
    // v must be the region value of a live arena allocation, not 0: the ArenaBlock header lies
    // right before the bytes v names, so one step back reaches the size.
    return (static_cast<const ArenaBlock*>(region_address(v)) - 1)->size;
}

// Bytes a cached block holds in the arena: its descriptor and its bytes.
std::uint64_t cached_bytes(const RuvelHeader& h) {
    std::uint64_t total = 0;
    for (std::uint32_t b = h.free_blocks; b != 0; b = block_at(b)->next) {
        total += arena_size_of(b) + arena_size_of(block_at(b)->data);
    }
    return total;
}

TEST_F(RuvelTest, UnitSlotsAndBlockBoundary) {
    const UnitBlock* first = block_at(h().unit_first);
    // Fill starts at 3 and each sync takes 104 bytes, its 96 plus 4 rounded up to a multiple of 8,
    // which gives 211.
    EXPECT_EQ(first->fill, 3 + 2 * 104);
    EXPECT_EQ(first->units, 2);
    // Fill 211 + 3880 = 4091 < 4096 stays in the block; the next slot of 8
    // would make 4099 and opens a new block.
    const std::uint32_t big = unit_alloc(ctx(), 3876);
    ASSERT_NE(big, 0u);
    EXPECT_EQ(h().unit_current, h().unit_first);
    EXPECT_EQ(big % 8, 0u);
    const std::uint32_t small = unit_alloc(ctx(), 4);
    ASSERT_NE(small, 0u);
    EXPECT_NE(h().unit_current, h().unit_first);
    EXPECT_EQ(block_at(h().unit_current)->prev, h().unit_first);
    EXPECT_EQ(block_at(h().unit_first)->next, h().unit_current);
    EXPECT_EQ(block_at(h().unit_current)->fill, 3 + 8);
    EXPECT_EQ(small + 7, block_at(h().unit_current)->top);  // slot at top - fill, unit 4 after it
    // A slot that fits no block is refused and leaves the chain alone.
    const std::uint32_t current = h().unit_current;
    // 4085 + 4 rounds up to 4096, and 3 + 4096 = 4099 is too much even for an empty block. 4084 +
    // 4 = 4088 gives 4091 and fits, as the last check shows.
    EXPECT_EQ(unit_alloc(ctx(), 4085), 0u);
    EXPECT_EQ(h().unit_current, current);
    EXPECT_EQ(block_at(current)->next, 0u);
    EXPECT_NE(unit_alloc(ctx(), 4084), 0u);
}

TEST_F(RuvelTest, EmptiedMiddleBlocksGoToTheCacheThenToTheRegion) {
    // Twelve full blocks after the first one, each one unit of 4084 bytes.
    std::vector<std::uint32_t> units;
    // Each unit needs a slot of 4088 bytes, too much beside the 211 already used in the first
    // block or beside another such unit, so each opens a block of its own. The thirteenth block
    // stays current; the eleven units freed below lie in middle blocks.
    for (int i = 0; i < 13; ++i) units.push_back(unit_alloc(ctx(), 4084));
    ASSERT_EQ(units.size(), 13u);
    const std::uint64_t before = arena_census().used_bytes;
    for (int i = 0; i < 10; ++i) {
        unit_free(ctx(), units[static_cast<std::size_t>(i)]);
        EXPECT_EQ(h().free_count, i + 1);
        EXPECT_EQ(arena_census().used_bytes, before);
    }
    // The word 4 bytes before a unit names its block. Block and sizes must be read before the
    // free, which gives this block back to the region because the cache already holds ten.
    const std::uint32_t eleventh_block = unit_words(units[10] - 4)[0];
    const std::uint32_t eleventh_bytes = arena_size_of(eleventh_block) + arena_size_of(block_at(eleventh_block)->data);
    unit_free(ctx(), units[10]);
    EXPECT_EQ(h().free_count, 10);
    EXPECT_EQ(arena_census().used_bytes, before - eleventh_bytes);
    // units[0] sits in a cached block that is no longer in the chain, hence -2 in place of a
    // number.
    EXPECT_EQ(unit_number(ctx(), units[0], 96), -2);
    // The cache serves the next new block.
    const std::uint32_t head = h().free_blocks;
    unit_alloc(ctx(), 4084);
    EXPECT_EQ(h().unit_current, head);
    EXPECT_EQ(h().free_count, 9);
}

TEST_F(RuvelTest, InitruvelGivesTheSentenceBack) {
    const std::uint64_t baseline = arena_census().used_bytes;
    const int n = kStreamCount;
    std::int16_t ms = 10;
    const TypedValue v{&ms, kTypeInt16, 1};
    // Many syncs and tokens over several blocks.
    for (int i = 0; i < 300; ++i) {
        const std::uint32_t end = h().end_sync;
        const std::uint32_t x = insert_sync(ctx(), kStreamMs, sync_view(end, n).back(kStreamMs), end);
        ASSERT_NE(x, 0u);
        ASSERT_EQ(create_token(ctx(), kStreamMs, x, end, v), 1);
    }
    // The 300 syncs alone take 300 * 104 = 31200 bytes; the tokens carry the growth past 32768.
    ASSERT_GT(arena_census().used_bytes, baseline + 4096 * 8);
    // Both are moved off their starting values, so that the checks after initruvel show the scan
    // state being reset too.
    rule_state_of(ctx()).scan_unit = h().end_sync;
    rule_state_of(ctx()).scan_right = 0;
    initruvel(ctx(), kStreamCount, nullptr);
    EXPECT_EQ(h().free_count, 0);
    EXPECT_EQ(arena_census().used_bytes, baseline);
    EXPECT_EQ(rule_state_of(ctx()).scan_unit, 0u);
    EXPECT_EQ(rule_state_of(ctx()).scan_right, 1);
    EXPECT_EQ(rule_state_of(ctx()).scan_origin, 1);
    for (int s = 0; s < n; ++s) EXPECT_EQ(sync_view(h().begin_sync, n).fwd(s), h().end_sync);
    EXPECT_EQ(test::validate_structure(ctx()), "");

    // Emptying middle blocks before the reset leaves them cached.
    std::vector<std::uint32_t> units;
    for (int i = 0; i < 6; ++i) units.push_back(unit_alloc(ctx(), 4084));
    for (int i = 0; i < 4; ++i) unit_free(ctx(), units[static_cast<std::size_t>(i)]);
    initruvel(ctx(), kStreamCount, nullptr);
    EXPECT_EQ(h().free_count, 4);
    // The blocks still in the chain are given back and the four cached ones stay, so the use
    // exceeds the baseline by just what the cache holds.
    EXPECT_EQ(arena_census().used_bytes, baseline + cached_bytes(h()));
    EXPECT_EQ(test::validate_structure(ctx()), "");
}

TEST_F(RuvelTest, InitruvelByStreams) {
    const int n = kStreamCount;
    std::int16_t one = 1;
    const TypedValue v{&one, kTypeInt16, 1};
    for (int s : {0, 2, 5, 8}) ASSERT_EQ(create_token(ctx(), s, h().begin_sync, h().end_sync, v), 1);
    // Stream 7 has no token, so the list also covers clearing an empty stream; 2 and 8 are not
    // listed and keep their tokens. The later call with a count of 0 clears every stream.
    const std::uint8_t list[3] = {0, 5, 7};
    initruvel(ctx(), 3, list);
    EXPECT_EQ(sync_view(h().begin_sync, n).fwd(0), h().end_sync);
    EXPECT_EQ(sync_view(h().begin_sync, n).fwd(5), h().end_sync);
    EXPECT_TRUE(is_token(sync_view(h().begin_sync, n).fwd(2)));
    EXPECT_TRUE(is_token(sync_view(h().begin_sync, n).fwd(8)));
    initruvel(ctx(), 0, nullptr);
    for (int s = 0; s < n; ++s) EXPECT_EQ(sync_view(h().begin_sync, n).fwd(s), h().end_sync);
    EXPECT_EQ(test::validate_structure(ctx()), "");
}

TEST_F(RuvelTest, DestroyingThePoolEmptiesTheCacheCount) {
    std::vector<std::uint32_t> units;
    for (int i = 0; i < 3; ++i) units.push_back(unit_alloc(ctx(), 4084));
    unit_free(ctx(), units[0]);
    ASSERT_EQ(h().free_count, 1);
    unit_pool_destroy(ctx());
    // The count and the list head must both drop to 0: a head left behind would offer the next
    // allocation a block of the destroyed pool.
    EXPECT_EQ(h().free_count, 0);
    EXPECT_EQ(h().free_blocks, 0u);
    // A new pool takes fresh blocks, not the freed one.
    ASSERT_EQ(bs_pool_init(ctx(), kBsBlockSize), 1);
    ASSERT_EQ(create_begin_end_syncs(ctx(), 1), 1);
    EXPECT_TRUE(arena_census().sound);
    EXPECT_EQ(test::validate_structure(ctx()), "");
}

TEST_F(RuvelTest, SyncClassAndNumbers) {
    const std::uint32_t x = insert_sync(ctx(), kStreamPhone, h().begin_sync, h().end_sync);
    ASSERT_NE(x, 0u);
    EXPECT_EQ(sync_class_check(ctx(), x), 1);
    EXPECT_EQ(sync_class_check(ctx(), h().begin_sync), 0);
    EXPECT_EQ(unit_number(ctx(), x, 96), 3);
    EXPECT_EQ(check_ruvel(ctx(), 0), 1);
    // A stray link of a stream the sync is not on is a fault, mended.
    sync_view(x, kStreamCount).back_word(kStreamWord) = h().begin_sync;
    // The answer 0 reports the fault that was found, yet the same call has already cleared the
    // link, so the structure validates afterwards.
    EXPECT_EQ(check_ruvel(ctx(), 0), 0);
    EXPECT_EQ(sync_view(x, kStreamCount).back(kStreamWord), 0u);
    EXPECT_EQ(test::validate_structure(ctx()), "");
}

}  // namespace
}  // namespace lorvana

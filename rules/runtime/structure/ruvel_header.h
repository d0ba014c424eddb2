// RuvelHeader: the root of one context's multi-stream structure: the begin
// and end syncs, the unit pool and the backtracking stack's block, the
// sync-order cache, and the small work areas of the runtime around them.
// UnitBlock and PoolMark are the records of the block pool.
//
// Laid out field by field; reserved areas are zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace lorvana {

// One block of a block chain (24 bytes, from the region). Units are carved
// from the top downward; a unit's slot starts with the region value of its
// block's descriptor.
struct UnitBlock {
    std::uint32_t prev;   // previous block of its chain; 0 for the first
    std::int32_t fill;    // bytes used, counted down from the top, alignment offset included
    std::int32_t units;   // live units carved from the block
    std::uint32_t data;   // region value of the block's bytes
    std::uint32_t top;    // region value of the block's last byte: data + size - 1
    std::uint32_t next;   // next block of its chain, or of the free-block cache
};
static_assert(sizeof(UnitBlock) == 24);

struct PoolMark {
    std::uint32_t position;  // slot of the last unit carved when the mark was taken
    std::uint32_t block;     // the current block then
    std::int32_t free;       // 1 = the mark is free
    std::int32_t fill;       // the block's fill then
    std::int32_t units;      // the block's unit count then
};
static_assert(sizeof(PoolMark) == 20);

inline constexpr int kOrderCacheEntries = 50;
inline constexpr std::int32_t kOrderCacheKeepCount = 12;  // entries used more often are spared

struct SyncOrderCache {
    std::int32_t generation;   // the sync chain's generation the entries hold for; -1 at creation
    std::int32_t last_victim;  // -1 at creation
    std::uint32_t first[kOrderCacheEntries];
    std::uint32_t second[kOrderCacheEntries];
    std::int32_t result[kOrderCacheEntries];
    std::int32_t uses[kOrderCacheEntries];
};
static_assert(sizeof(SyncOrderCache) == 808);

// The scratch of one deletion.
struct EditScratch {
    std::uint32_t after_first;    // member sync after the first sync
    std::uint32_t before_second;  // member sync before the second sync
    std::uint32_t first;
    std::uint32_t second;
    std::uint8_t stream;
    std::uint8_t reserved[3];
};
static_assert(sizeof(EditScratch) == 20);

inline constexpr int kPoolMarks = 10;
inline constexpr int kFreeBlockCacheMax = 10;
inline constexpr std::int32_t kUnitBlockSize = 4096;
inline constexpr std::int32_t kBsBlockSize = 8192;
inline constexpr int kBsEntryKinds = 6;

struct RuvelHeader {
    std::uint32_t begin_sync;
    std::uint32_t end_sync;
    std::uint8_t reserved0[48];
    std::uint8_t span_set_operand[8];   // written by the span marking; not read
    EditScratch edit_scratch;
    std::uint8_t reserved1[8];
    std::uint32_t nonseq_list;          // n bytes of stream numbers, ended by 255
    std::uint8_t reserved2[12];
    std::uint32_t check_table;          // numbering table of the consistency check (16-bit entries)
    std::int32_t check_count;           // next number the numbering gives out
    std::uint8_t reserved3[16];
    std::int32_t check_report;          // 1 = the consistency check reports
    std::int32_t check_fault;           // set when the check found a fault
    std::uint8_t reserved4[8];
    std::int32_t sync_size;             // 8n + 24
    std::int32_t loop_scratch[2];
    std::uint32_t value_stack;
    std::int8_t value_stack_top;
    std::uint8_t reserved5[3];
    std::int32_t entry_sizes[kBsEntryKinds];  // procedure frame, saved variable, saved scan,
                                              // alternatives, choice frame, begin markers
    std::int32_t enumeration_cursor[2];
    std::uint8_t name_iterator[20];
    std::uint32_t undefined_text;       // region value of "---"
    std::int32_t checked;               // 1 except while the consistency check runs
    std::uint32_t check_arrays[6];      // four of n words, two of n bytes
    std::uint8_t reserved6[192];
    std::uint32_t profile_arrays[5];
    SyncOrderCache order_cache;
    std::uint32_t bs_top;
    std::int32_t bs_free;
    std::uint32_t unit_first;
    std::uint32_t bs_first;
    std::uint32_t unit_current;
    std::uint32_t cf_mark;
    std::uint32_t bs_cursor;
    std::int32_t unit_block_size;
    std::int32_t bs_block_size;
    PoolMark marks[kPoolMarks];
    std::int32_t free_count;
    std::uint32_t free_blocks;
    std::uint8_t reserved7[120];
};
static_assert(std::is_trivially_destructible_v<RuvelHeader>);
static_assert(offsetof(RuvelHeader, edit_scratch) == 64);
static_assert(offsetof(RuvelHeader, nonseq_list) == 92);
static_assert(offsetof(RuvelHeader, sync_size) == 148);
static_assert(offsetof(RuvelHeader, undefined_text) == 220);
static_assert(offsetof(RuvelHeader, order_cache) == 464);
static_assert(offsetof(RuvelHeader, bs_top) == 1272);
static_assert(offsetof(RuvelHeader, marks) == 1308);
static_assert(sizeof(RuvelHeader) == 1636);

// Entry-size slots in entry_sizes.
inline constexpr int kBsSizeProcedureFrame = 0;
inline constexpr int kBsSizeSavedVariable = 1;
inline constexpr int kBsSizeSavedScan = 2;
inline constexpr int kBsSizeAlternative = 3;
inline constexpr int kBsSizeChoiceFrame = 4;
inline constexpr int kBsSizeBeginMarker = 5;

}  // namespace lorvana

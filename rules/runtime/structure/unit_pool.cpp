/*
 * Hands out small pieces of memory from large blocks, and gets space back a block at a time rather
 * than a piece at a time. unit_pool_init must succeed first: it sets the first and current block
 * in the RuvelHeader, which the other functions share. Allocation carves downwards from the top of
 * the current block and links a new block behind it when a slot does not fit. Each slot begins
 * with its block's region value, so a free needs only the unit. Marks record a position for a
 * later rollback, and the backtracking stack takes its block through the same block_get.
 */
#include "rules/runtime/structure/unit_pool.h"

#include <cstring>

#include "rules/runtime/structure/sync_mark.h"

namespace lorvana {

namespace {

// Fill of a fresh block: the offset that puts every unit on an 8-byte
// boundary (3 for the region's 16-byte aligned blocks).
std::int32_t fresh_fill(std::uint32_t top) {
    // With data at 0x1000 and 4096 bytes, top is 0x1FFF and the fill 3. Slots then start 4 past a
    // multiple of 8, and the unit after the 4-byte slot word falls on the multiple.
    const std::uint32_t low = top & 3;
    return low == 0 && (top & 7) == 0 ? 4 : static_cast<std::int32_t>(low);
}

// top is the address of the last byte, not one past it, hence the + 1.
std::int32_t block_size_of(const UnitBlock* b) { return static_cast<std::int32_t>(b->top - b->data + 1); }

void block_free(std::uint32_t v) {
    UnitBlock* b = block_at(v);
    // The bytes go first, because their address is read from the descriptor.
    region_free(region_address(b->data));
    region_free(b);
}

// Frees a chain of blocks linked by next.
void chain_free(std::uint32_t v) {
    while (v != 0) {
        // Read before the free, since the link lives in the descriptor being freed.
        const std::uint32_t next = block_at(v)->next;
        block_free(v);
        v = next;
    }
}

// An emptied block goes to the cache while it holds fewer than ten, else
// back to the region.
void block_retire(RuvelHeader& h, std::uint32_t v) {
    if (h.free_count < kFreeBlockCacheMax) {
        // The cache reuses next as its own link, so the block must be out of the unit chain before
        // it comes here.
        block_at(v)->next = h.free_blocks;
        h.free_blocks = v;
        ++h.free_count;
    } else {
        block_free(v);
    }
}

std::uint32_t& slot_block(std::uint32_t slot) { return unit_words(slot)[0]; }

}  // namespace

std::uint32_t block_get(RuvelHeader& h, std::int32_t size) {
    // The cache holds unit blocks only; another size is never taken from it.
    if (h.free_count > 0 && h.free_blocks != 0 && block_size_of(block_at(h.free_blocks)) == size) {
        // Only the head of the cache is looked at. Its counters and links are reset, but its bytes
        // keep their old contents.
        const std::uint32_t v = h.free_blocks;
        UnitBlock* b = block_at(v);
        --h.free_count;
        h.free_blocks = b->next;
        b->units = 0;
        b->prev = 0;
        b->next = 0;
        b->fill = fresh_fill(b->top);
        return v;
    }
    auto* b = static_cast<UnitBlock*>(region_malloc(sizeof(UnitBlock)));
    if (b == nullptr) return 0;
    void* bytes = region_malloc(static_cast<std::size_t>(size));
    if (bytes == nullptr) {
        // Without the bytes the descriptor is useless, so it is given back and a failed call
        // leaves nothing allocated.
        region_free(b);
        return 0;
    }
    b->data = region_value(bytes);
    b->top = b->data + static_cast<std::uint32_t>(size) - 1;
    b->fill = fresh_fill(b->top);
    b->units = 0;
    b->prev = 0;
    b->next = 0;
    return region_value(b);
}

int unit_pool_init(RuleContext* ctx, std::int32_t block_size) {
    RuvelHeader& h = ruvel_of(ctx);
    const std::uint32_t b = block_get(h, block_size);
    // Overwrites the chain heads without freeing what they led to, so an existing chain must be
    // freed before. On failure both become 0, which makes unit_alloc answer 0.
    h.unit_first = b;
    h.unit_current = b;
    h.unit_block_size = block_size;
    for (PoolMark& m : h.marks) m.free = 1;
    return b != 0 ? 1 : 0;
}

int unit_pool_reset(RuleContext* ctx) {
    RuvelHeader& h = ruvel_of(ctx);
    chain_free(h.unit_first);
    h.unit_first = 0;
    h.unit_current = 0;
    // unit_block_size outlives the chain and is what lets the pool come back with the same size.
    return unit_pool_init(ctx, h.unit_block_size);
}

void unit_pool_destroy(RuleContext* ctx) {
    RuvelHeader& h = ruvel_of(ctx);
    chain_free(h.free_blocks);
    chain_free(h.unit_first);
    chain_free(h.bs_first);
    h.free_blocks = 0;
    // The count goes with its list, so that a later block_get cannot take a
    // block that is gone.
    h.free_count = 0;
    h.unit_first = 0;
    h.unit_current = 0;
    h.bs_first = 0;
}

std::uint32_t unit_alloc(RuleContext* ctx, std::uint32_t size) {
    RuvelHeader& h = ruvel_of(ctx);
    if (h.unit_current == 0) return 0;
    UnitBlock* b = block_at(h.unit_current);
    // Room for the slot word plus the unit, rounded up to 8: a size of 20 takes 24 bytes, which
    // keeps the next unit aligned as well.
    const std::int32_t e = static_cast<std::int32_t>((size + 4 + 7) & ~7u);
    std::uint32_t carved_from = h.unit_current;
    if (b->fill + e < h.unit_block_size) {
        b->fill += e;
    } else {
        // Space left at the low end of the old block is not tried again while a later block is
        // current.
        const std::uint32_t nv = block_get(h, h.unit_block_size);
        if (nv == 0) return 0;
        UnitBlock* n = block_at(nv);
        if (n->fill + e > h.unit_block_size) {
            // The slot fits no block: keep the chain as it was.
            block_retire(h, nv);
            return 0;
        }
        // Linked only once the slot is known to fit; the current block is therefore the tail of
        // the chain.
        b->next = nv;
        n->prev = h.unit_current;
        n->fill += e;
        h.unit_current = nv;
        carved_from = nv;
        b = n;
    }
    const std::uint32_t slot = b->top - static_cast<std::uint32_t>(b->fill);
    slot_block(slot) = carved_from;
    ++b->units;
    return slot + 4;
}

void unit_free(RuleContext* ctx, std::uint32_t unit) {
    RuvelHeader& h = ruvel_of(ctx);
    // The unit must be one that unit_alloc answered, as the word below it is taken as its block
    // without a check.
    const std::uint32_t v = slot_block(unit - 4);
    UnitBlock* b = block_at(v);
    // A single unit's space is not reused; only the last free in a block has a further effect.
    if (--b->units > 0) return;
    if (v == h.unit_current) {
        // The current block stays in place and is simply carved again from its top.
        b->fill = fresh_fill(b->top);
        return;
    }
    if (v == h.unit_first) return;  // holds the begin and end syncs
    if (b->prev != 0) block_at(b->prev)->next = b->next;
    if (b->next != 0) block_at(b->next)->prev = b->prev;
    b->prev = 0;
    b->next = 0;
    block_retire(h, v);
}

std::uint32_t token_alloc(RuleContext* ctx, const StreamDescriptor& stream) {
    return unit_alloc(ctx, stream.unit_size + 8);
}

std::uint32_t alloc_sync(RuleContext* ctx) {
    const RuvelHeader& h = ruvel_of(ctx);
    const std::uint32_t s = unit_alloc(ctx, static_cast<std::uint32_t>(h.sync_size));
    if (s == 0) return 0;
    // unit_alloc hands out uncleared bytes, so this has to come before the two flag words are set.
    std::memset(unit_words(s), 0, static_cast<std::size_t>(h.sync_size));
    unit_words(s)[kSyncFlagWord] = kSyncBit;
    unit_words(s)[kSyncPrevWord] = kSingleFlag;
    return s;
}

int unit_pool_mark(RuleContext* ctx) {
    RuvelHeader& h = ruvel_of(ctx);
    for (PoolMark& m : h.marks) {
        if (m.free == 0) continue;
        const UnitBlock* b = block_at(h.unit_current);
        m.free = 0;
        // This is the address of the slot carved last, which is how unit_pool_release finds the
        // mark from the unit alone. A current block must exist.
        m.position = b->top - static_cast<std::uint32_t>(b->fill);
        m.block = h.unit_current;
        m.fill = b->fill;
        m.units = b->units;
        return 1;
    }
    return 0;
}

void unit_pool_release(RuleContext* ctx, std::uint32_t unit, int keep) {
    RuvelHeader& h = ruvel_of(ctx);
    const std::uint32_t slot = unit - 4;
    for (PoolMark& m : h.marks) {
        if (m.free != 0 || m.position != slot) continue;
        // Later blocks are dropped from the tail backwards and go straight to the region, not to
        // the cache.
        while (h.unit_current != m.block && h.unit_current != 0) {
            const std::uint32_t v = h.unit_current;
            h.unit_current = block_at(v)->prev;
            block_free(v);
        }
        UnitBlock* b = block_at(m.block);
        b->next = 0;
        // Units carved after the mark vanish without unit_free. If the mark saw fill 27 and 1
        // unit, and three 24-byte slots made that 99 and 4, both return to 27 and 1.
        b->fill = m.fill;
        b->units = m.units;
        if (keep != 0) m.free = 1;
        return;
    }
}

std::int32_t unit_number(RuleContext* ctx, std::uint32_t unit, std::int32_t size) {
    const RuvelHeader& h = ruvel_of(ctx);
    if (unit == 0 || size <= 0) return -1;
    const std::uint32_t v = slot_block(unit - 4);
    std::int32_t k = 0;
    for (std::uint32_t b = h.unit_first; b != 0; b = block_at(b)->next, ++k) {
        if (b == v) {
            // Derived from the distance below top, not from a count of units. With 4096-byte
            // blocks and size 24, a unit 31 bytes below the top of the second block gets 170 + 1 =
            // 171.
            return k * (h.unit_block_size / size) +
                   static_cast<std::int32_t>((block_at(b)->top - unit) / static_cast<std::uint32_t>(size));
        }
    }
    for (std::uint32_t b = h.free_blocks; b != 0; b = block_at(b)->next) {
        if (b == v) return -2;
    }
    return -1;
}

int bs_pool_init(RuleContext* ctx, std::int32_t size) {
    RuvelHeader& h = ruvel_of(ctx);
    const std::uint32_t v = block_get(h, size);
    h.bs_first = v;
    if (v == 0) return 0;
    const UnitBlock* b = block_at(v);
    const std::int32_t base = 2;  // the base entry
    h.bs_block_size = size;
    // The stack starts near the top of its block: for 8192 bytes and fill 3, bs_top is top - 5 and
    // bs_free 8187.
    h.bs_top = b->top - static_cast<std::uint32_t>(b->fill) - base;
    h.bs_free = size - b->fill - base;
    *static_cast<std::uint8_t*>(region_address(h.bs_top)) = 8;
    h.cf_mark = h.bs_top;
    return 1;
}

int bs_pool_reset(RuleContext* ctx) {
    RuvelHeader& h = ruvel_of(ctx);
    chain_free(h.bs_first);
    h.bs_first = 0;
    return bs_pool_init(ctx, h.bs_block_size);
}

void bs_walk_start(RuleContext* ctx) {
    RuvelHeader& h = ruvel_of(ctx);
    h.bs_cursor = h.bs_top;
}

BsWalkStep bs_walk_step(RuleContext* ctx) {
    RuvelHeader& h = ruvel_of(ctx);
    const std::uint32_t at = h.bs_cursor;
    const auto* entry = static_cast<const std::uint8_t*>(region_address(at));
    std::int32_t size = 2;
    switch (entry[0]) {
        case 0:
        case 3: size = h.entry_sizes[kBsSizeAlternative]; break;
        case 1: size = h.entry_sizes[kBsSizeSavedScan]; break;
        case 2: {
            // {kind, reserved, type (16), address (32), length (32), bytes}
            std::uint32_t length;
            std::memcpy(&length, entry + 8, 4);
            // Entries keep an even length: 5 bytes of payload give 12 + 5 = 17, rounded up to 18.
            size = static_cast<std::int32_t>((12 + length + 1) & ~1u);
            break;
        }
        case 4:
        case 6: size = h.entry_sizes[kBsSizeBeginMarker]; break;
        case 5: size = h.entry_sizes[kBsSizeChoiceFrame]; break;
        case 7: size = h.entry_sizes[kBsSizeProcedureFrame]; break;
        // The base entry of kind 8 lands here. Nothing stops the cursor at it, so the caller has
        // to end the walk there.
        default: size = 2; break;
    }
    h.bs_cursor = at + static_cast<std::uint32_t>(size);
    return BsWalkStep{at, h.bs_cursor};
}

}  // namespace lorvana

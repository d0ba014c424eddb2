// The backtracking stack: one 8192-byte block per context (its state is in
// the RuvelHeader), entries stacked toward lower region values, each
// starting with its kind byte. Tests leave alternatives on it, assignments
// inside a test save the old bytes on it, and unwinding to the most recent
// alternative undoes them on the way.
//
// Entry layouts (byte offsets; entries may stand at any even address, so
// fields are read and written with memcpy):
//   0 choice alternative   {kind, -, -, -, label i32 @4}                    8 bytes
//   1 saved scan position  {kind, -, -, -, scan_unit @4, stream @8,
//                           right @9, origin @10, -}                        12 bytes
//   2 saved variable       {kind, -, type i16 @2, address @4, length @8,
//                           bytes @12}                    12 + length rounded up to even
//   3 scan alternative     as kind 0                                        8 bytes
//   4 begin of alternatives {kind, -}                                       2 bytes
//   5 choice frame         {kind, -, -, -, previous mark @4}                8 bytes
//   6 nested begin         {kind, -}                                        2 bytes
//   7 procedure frame      {kind, -, -, -, save record @4, caller's fence
//                           map @8, fence list @12, pass flags @16}         50 bytes
//   8 base                 {kind, -}                                        2 bytes
//
// A push that does not fit in the block's free bytes aborts the running
// rules instead of writing past the block (the rule program stays well
// inside it).
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/region/region.h"
#include "rules/runtime/core/rule_context.h"
#include "rules/runtime/core/rule_abort.h"
#include "rules/runtime/structure/ruvel_header.h"

namespace lorvana {

enum BsKind : std::uint8_t {
    kBsChoiceAlternative = 0,
    kBsSavedScan = 1,
    kBsSavedVariable = 2,
    kBsScanAlternative = 3,
    kBsBeginAlternatives = 4,
    kBsChoiceFrame = 5,
    kBsNestedBegin = 6,
    kBsProcedureFrame = 7,
    kBsBase = 8,
};

// Byte offsets of the fields after the kind byte.
inline constexpr std::uint32_t kBsLabelAt = 4;          // kinds 0 and 3
inline constexpr std::uint32_t kBsScanUnitAt = 4;       // kind 1
inline constexpr std::uint32_t kBsScanStreamAt = 8;
inline constexpr std::uint32_t kBsScanRightAt = 9;
inline constexpr std::uint32_t kBsScanOriginAt = 10;
inline constexpr std::uint32_t kBsVarTypeAt = 2;        // kind 2
inline constexpr std::uint32_t kBsVarAddressAt = 4;
inline constexpr std::uint32_t kBsVarLengthAt = 8;
inline constexpr std::uint32_t kBsVarBytesAt = 12;
inline constexpr std::uint32_t kBsPrevMarkAt = 4;       // kind 5
inline constexpr std::uint32_t kBsSaveRecordAt = 4;     // kind 7
inline constexpr std::uint32_t kBsFenceMapAt = 8;
inline constexpr std::uint32_t kBsFenceListAt = 12;
inline constexpr std::uint32_t kBsPassFlagsAt = 16;

// The kind byte of the entry at region value `entry`. Inline: every
// procedure's entry and exit reads its frame entry through them.
inline std::uint8_t bs_kind(std::uint32_t entry) { return *static_cast<std::uint8_t*>(region_address(entry)); }
// A 32-bit field of an entry, at byte offset `at`.
inline std::uint32_t bs_word(std::uint32_t entry, std::uint32_t at) {
    std::uint32_t value;
    std::memcpy(&value, static_cast<std::uint8_t*>(region_address(entry)) + at, 4);
    return value;
}

// Makes room for an entry of `space` bytes on top and answers the new top,
// its bytes as they were: the pusher writes every one of them. 0 after
// aborting the rules when the block has no room (or there is no block).
inline std::uint32_t bs_claim(RuleContext* ctx, RuvelHeader& h, std::int32_t space) {
    if (h.bs_first == 0 || space > h.bs_free) [[unlikely]] {
        rule_abort(ctx);
        return 0;
    }
    h.bs_top -= static_cast<std::uint32_t>(space);
    h.bs_free -= space;
    return h.bs_top;
}
// Makes room for an entry of `space` bytes on top and writes its kind:
// answers the new top, or 0 after aborting the rules when the block has no
// room (or there is no block). Inline, as the next two: every test, scan
// and procedure pushes, and every procedure's exit resets.
// The protocol, which holds the context's RuvelHeader already, passes it
// as `h` to these.
inline std::uint32_t bs_push_raw(RuleContext* ctx, RuvelHeader& h, std::uint8_t kind, std::int32_t space) {
    const std::uint32_t top = bs_claim(ctx, h, space);
    if (top == 0) return 0;
    auto* bytes = static_cast<std::uint8_t*>(region_address(top));
    std::memset(bytes, 0, static_cast<std::size_t>(space));
    *bytes = kind;
    return top;
}
inline std::uint32_t bs_push_raw(RuleContext* ctx, std::uint8_t kind, std::int32_t space) {
    return bs_push_raw(ctx, ruvel_of(ctx), kind, space);
}

// Pushes of the runtime. Labels are 16-bit, stored widened.
void bs_push_alternative(RuleContext* ctx, std::uint8_t kind, std::int32_t label);  // kinds 0, 3
void bs_push_scan(RuleContext* ctx);                // kind 1: the scan position as it is
void bs_push_marker(RuleContext* ctx, std::uint8_t kind);  // kinds 4, 6

// Removes the top entry unless it is the base and answers it (the base
// when it is the top); 0 without a block.
std::uint32_t bspop(RuleContext* ctx);
// Makes `entry` the top; the free count follows. Nothing without a block.
inline void bsreset_to(RuvelHeader& h, std::uint32_t entry) {
    if (h.bs_first == 0) return;
    h.bs_top = entry;
    h.bs_free = h.bs_block_size -
                static_cast<std::int32_t>(static_cast<const UnitBlock*>(region_address(h.bs_first))->top - entry);
}
inline void bsreset_to(RuleContext* ctx, std::uint32_t entry) { bsreset_to(ruvel_of(ctx), entry); }
// Commit: the choice-frame entry (kind 5) the mark designates becomes the
// top, or the running procedure's frame entry when the mark is the base;
// the entries above are dropped without being undone.
void bsreset_cf(RuleContext* ctx);
// A scan alternative with the label, then the scan position.
void bspush_scan_alt(RuleContext* ctx, std::int32_t label);

// The unwinding: the next label to resume at, or -1 when nothing of the
// running procedure is left (or the rules were aborted). `depth` counts the
// begins of alternatives still to skip.
std::int32_t bt_unwind(RuleContext* ctx, std::int32_t depth);
// 1 when the entry below the running procedure's frame entry is the base.
// is_outermost_proc with the running procedure's frame entry `entry`.
inline std::int32_t is_outermost_entry(const RuvelHeader& h, std::uint32_t entry) {
    if (h.bs_first == 0 || entry == 0 || bs_kind(entry) != kBsProcedureFrame) return 1;
    const std::uint32_t below = entry + static_cast<std::uint32_t>(h.entry_sizes[kBsSizeProcedureFrame]);
    return bs_kind(below) == kBsBase ? 1 : 0;
}
inline std::int32_t is_outermost_proc(RuleContext* ctx) {
    return is_outermost_entry(ruvel_of(ctx), rule_state_of(ctx).proc_entry);
}

// Runtime symbols called by the compiled bodies (answers carry nothing the
// bodies use, but for backtrack_function and bspop_boa).
std::int32_t starttest(RuleContext* ctx, std::int16_t label);    // 28
std::int32_t starttest_e(RuleContext* ctx, std::int16_t label);  // 4
std::int32_t starttest_l(RuleContext* ctx, std::int16_t label);  // 21
std::int32_t bspush_ca(RuleContext* ctx, std::int16_t label);    // 129
std::int32_t bspush_ca_scan(RuleContext* ctx, std::int16_t label);      // 121
std::int32_t bspush_ca_boa(RuleContext* ctx, std::int16_t label);       // 5
std::int32_t bspush_ca_scan_boa(RuleContext* ctx, std::int16_t label);  // 154
std::int32_t bspush_boa(RuleContext* ctx);   // 328
std::int32_t bspush_nboa(RuleContext* ctx);  // 327
void* bspop_boa(RuleContext* ctx);           // 8: the popped entry
std::int32_t bsclear(RuleContext* ctx);      // 406
// 7: a pending alternative first (depth untouched), else bt_unwind(*depth)
// with *depth set to 0 afterwards.
std::int32_t backtrack_function(RuleContext* ctx, std::int32_t* depth);

// The family's operations that the rule program never calls.
void bspush_cf(RuleContext* ctx);
void bspop_cf(RuleContext* ctx);
std::uint32_t bs_cf_mark(RuleContext* ctx);
void bs_set_cf_mark(RuleContext* ctx, std::uint32_t mark);
// bsreset_cf, then a choice alternative that stores no label; undo saving
// is left as it is.
void bsreset_push_ca(RuleContext* ctx, std::int32_t label);
std::uint32_t bsreset_to_entry(RuleContext* ctx, std::uint32_t entry);
// Fills operand record `which` (0 or 1) of the bytecode interpreter's
// operands: the tag byte, then the string's bytes in the record's text
// buffer (made on first use). Answers 1, or 0 without memory.
std::int32_t bytecode_operand_fill(RuleContext* ctx, std::int32_t which, std::uint8_t tag,
                                   const std::uint8_t* bytes, std::int32_t length);

}  // namespace lorvana

/*
 * Saves a variable's current bytes on the backtracking stack so that unwinding can put them back.
 * The type number fixes how many bytes are kept, and the entry records type, address, length and
 * bytes.
 */
#include "rules/runtime/backtracking/bssave_var.h"

#include <cstring>

#include "platform/region/region.h"
#include "rules/runtime/backtracking/backtracking_stack.h"
#include "rules/runtime/language/language_streams.h"
#include "rules/runtime/structure/ruvel_header.h"

namespace lorvana {

std::uint32_t saved_length(std::int16_t type) {
    switch (type) {
        case kTypeUnitRef:
        case kTypeFixed:
        case kTypeInt32: return 4;
        case kTypeInt16:
        case kTypeWordEnum: return 2;
        case kTypeByteEnum: return 1;
        default:
            // Types from 0 up are stream numbers; the upper bound keeps the descriptor lookup in
            // range.
            if (type >= 0 && type < kStreamCount) return stream_descriptor(type).unit_size;
            return 0;
    }
}

void bssave_var(RuleContext* ctx, const TypedValue& value) {
    if (value.data == nullptr) return;
    const std::uint32_t length = saved_length(value.type);
    // Rounding to even keeps the stack top even: length 1 takes 12 + 2 = 14 bytes, length 4 takes
    // 16, and length 0 takes the 12-byte head alone.
    const auto space = static_cast<std::int32_t>(12 + ((length + 1) & ~1u));
    const std::uint32_t entry = bs_claim(ctx, ruvel_of(ctx), space);
    // bs_claim has already aborted the rules here, and the top has not moved.
    if (entry == 0) return;
    // Every byte of the entry is written, as a cleared push would leave
    // it: the kind, a zero, the fields, the saved bytes, a zero to pad an
    // odd length.
    auto* bytes = static_cast<std::uint8_t*>(region_address(entry));
    const std::uint32_t address = region_value(value.data);
    bytes[0] = kBsSavedVariable;
    bytes[1] = 0;
    std::memcpy(bytes + kBsVarTypeAt, &value.type, 2);
    std::memcpy(bytes + kBsVarAddressAt, &address, 4);
    std::memcpy(bytes + kBsVarLengthAt, &length, 4);
    std::uint8_t* saved = bytes + kBsVarBytesAt;
    switch (length) {
        case 4: std::memcpy(saved, value.data, 4); break;
        case 2: std::memcpy(saved, value.data, 2); break;
        case 1: saved[0] = *static_cast<const std::uint8_t*>(value.data); break;
        // Token units of other sizes; length 0 copies nothing.
        default: std::memcpy(saved, value.data, length); break;
    }
    if ((length & 1u) != 0) saved[length] = 0;
}

}  // namespace lorvana

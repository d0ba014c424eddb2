/*
 * Copies a value between two typed storage places: the destination's type picks the case, and for
 * numbers the source's type picks the conversion. Conversions between fixed point and an integer
 * also translate the undefined marker, while between the two integer widths the bits are only cut
 * or sign-extended. assign_value does not consult types_compatible, so a caller that needs that
 * check makes it first.
 */
#include "rules/runtime/values/value_assign.h"

#include <cstring>

#include "rules/runtime/values/cell_access.h"
#include "rules/runtime/language/language_streams.h"

namespace lorvana {

std::int32_t fixed_to_int(std::int32_t fixed) { return fixed / 10000; }  // C++ truncates toward zero

// 214748 becomes 2147480000, the largest whole number that fits; 214749 wraps to -2147477296.
std::int32_t int_to_fixed(std::int32_t value) {
    // Wraps like the 32-bit product it stands for, without overflow.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) * 10000u);
}

void assign_value(const TypedValue& d, const TypedValue& s) {
    if (d.data == nullptr || s.data == nullptr) return;
    switch (d.type) {
        case kTypeInt32:
            if (s.type == kTypeInt32) {
                cell_write32(d.data, cell_read32(s.data));
            } else if (s.type == kTypeInt16) {
                cell_write32(d.data, cell_read16(s.data));
            } else if (s.type == kTypeFixed) {
                const std::int32_t v = cell_read32(s.data);
                // The marker is tested before dividing, since 1 / 10000 would turn undefined into
                // a plain 0.
                cell_write32(d.data, v == kUndefinedFixed ? kUndefinedInt32 : fixed_to_int(v));
            }
            return;
        case kTypeInt16:
            if (s.type == kTypeInt32) {
                cell_write16(d.data, cell_read32(s.data));
            } else if (s.type == kTypeInt16) {
                cell_write16(d.data, cell_read16(s.data));
            } else if (s.type == kTypeFixed) {
                const std::int32_t v = cell_read32(s.data);
                cell_write16(d.data, v == kUndefinedFixed ? kUndefinedInt16 : fixed_to_int(v));
            }
            return;
        case kTypeFixed:
            if (s.type == kTypeInt32) {
                const std::int32_t v = cell_read32(s.data);
                // Tested before scaling: 0x80000001 times 10000 would wrap to 10000, which reads
                // as 1.0.
                cell_write32(d.data, v == kUndefinedInt32 ? kUndefinedFixed : int_to_fixed(v));
            } else if (s.type == kTypeInt16) {
                const std::int32_t v = cell_read16(s.data);
                cell_write32(d.data, v == kUndefinedInt16 ? kUndefinedFixed : int_to_fixed(v));
            } else if (s.type == kTypeFixed) {
                cell_write32(d.data, cell_read32(s.data));
            }
            return;
        // The source's type is not looked at in these three cases, so its data must hold at least
        // the bytes copied.
        case kTypeUnitRef: std::memcpy(d.data, s.data, 4); return;
        case kTypeWordEnum: std::memcpy(d.data, s.data, 2); return;
        case kTypeByteEnum: std::memcpy(d.data, s.data, 1); return;
        default:
            // A scalar's storage is shorter than a unit: only a token is copied.
            if (d.type >= 0 && d.type < kStreamCount && s.type >= 0) {
                // memmove allows the two units to overlap; the size is the destination stream's,
                // also for a source of another stream.
                std::memmove(d.data, s.data, stream_descriptor(d.type).unit_size);
            }
            return;
    }
}

int types_compatible(std::int16_t destination, std::int16_t source, int stream_count) {
    switch (destination) {
        case kTypeByteEnum:
        case kTypeWordEnum:
        case kTypeUnitRef: return source == destination ? 1 : 0;
        case kTypeInt32:
        case kTypeInt16: return is_integer_type(source) ? 1 : 0;
        case kTypeFixed: return 0;
        // For a token destination the source type plays no part.
        default: return destination >= 0 && destination < stream_count ? 1 : 0;
    }
}

}  // namespace lorvana

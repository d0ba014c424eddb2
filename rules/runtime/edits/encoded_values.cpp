/*
 * Decodes strings of packed elements and turns them into a chain of tokens between lpta and rpta.
 * There are two ways in: one reads the element type from the string's first byte, the other is
 * told it by the caller. Both check the span and the stream's type, treat an empty list as a
 * request to clear the span, and share one loop that creates a token per element with a sync
 * between neighbours. That loop moves lpta forward as it goes, so callers must not expect it to
 * keep its starting unit.
 */
#include "rules/runtime/edits/encoded_values.h"

#include <cstring>

#include "rules/runtime/language/language_streams.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/structure/structure_edits.h"
#include "rules/runtime/structure/sync_mark.h"
#include "rules/runtime/core/typed_value.h"
#include "rules/runtime/values/value_assign.h"

namespace lorvana {

namespace {

// A value slot wide enough for every scalar type, zeroed at the start of a
// string: a narrower value leaves the bytes above it 0.
struct ValueSlot {
    // Aligned to 4 so that a 32-bit value can be read in place.
    alignas(4) std::uint8_t bytes[4];
};

// Lists the types that fit the four-byte slot; streams of another type are refused before the
// structure is changed.
bool slot_type_known(std::int16_t t) {
    return t == kTypeByteEnum || t == kTypeWordEnum || t == kTypeInt32 || t == kTypeInt16;
}

// Writes just the bytes of the element's type, narrowing x: -1 stored as a 16-bit element becomes
// 0xffff.
void store_element(ValueSlot& slot, std::int16_t element_type, std::int32_t x) {
    if (element_type == kTypeByteEnum) {
        slot.bytes[0] = static_cast<std::uint8_t>(x);
    } else if (element_type == kTypeInt32) {
        std::memcpy(slot.bytes, &x, 4);
    } else {
        const auto low = static_cast<std::uint16_t>(x);
        std::memcpy(slot.bytes, &low, 2);
    }
}

// Puts `elements` elements at `bytes` between lpta and rpta.
int insert_elements(RuleContext* ctx, int s, const std::uint8_t* bytes, std::size_t elements,
                    std::int16_t element_type) {
    const int n = stream_count_of(ctx);
    const std::int16_t t = stream_name_type(s);
    const std::size_t size = encoded_element_size(element_type);
    ValueSlot dest{};
    ValueSlot src{};
    // Points at dest rather than holding a copy, so each change to dest below reaches the next
    // create_token call.
    const TypedValue value{dest.bytes, t, static_cast<std::uint8_t>(stream_descriptor(s).fields[0].key_flag)};
    for (std::size_t i = 0; i < elements; ++i) {
        store_element(src, element_type, decode_element(bytes + i * size, element_type));
        if (element_type == t) {
            dest = src;
        } else {
            // A pair that the assignment leaves alone keeps the slot as it
            // was: 0, or the previous element's value.
            assign_value(TypedValue{dest.bytes, t, 0}, TypedValue{src.bytes, element_type, 0});
        }
        // A failure here or at the sync leaves the tokens of earlier elements in place.
        if (create_token(ctx, s, ctx->lpta.unit, ctx->rpta.unit, value) == 0) return 0;
        if (i + 1 == elements) return 1;
        // The token just made is found as rpta's back link on s. The new sync goes between it and
        // rpta, and becomes lpta for the next element. After three elements lpta is the sync
        // before the third token, while rpta has not moved.
        const std::uint32_t token = sync_view(ctx->rpta.unit, n).back(s);
        const std::uint32_t sync = insert_sync(ctx, s, token, ctx->rpta.unit);
        if (sync == 0) return 0;
        ctx->lpta.unit = sync;
    }
    return 1;
}

bool span_ends_set(RuleContext* ctx) { return ctx->lpta.unit != 0 && ctx->rpta.unit != 0; }

}  // namespace

// Any type other than byte enumeration and 32-bit integer counts as two bytes, matching the last
// case of decode_element.
std::size_t encoded_element_size(std::int16_t element_type) {
    if (element_type == kTypeByteEnum) return 1;
    if (element_type == kTypeInt32) return 4;
    return 2;
}

// Wider elements are stored high byte first with the top bit as a sign, not in two's complement:
// 0x81 0x2C is -(256 + 44) = -300. The magnitude has at most 31 bits, so negating it cannot
// overflow.
std::int32_t decode_element(const std::uint8_t* bytes, std::int16_t element_type) {
    if (element_type == kTypeByteEnum) return bytes[0];
    if (element_type == kTypeInt32) {
        const std::uint32_t magnitude = (static_cast<std::uint32_t>(bytes[0] & 0x7f) << 24) |
                                        (static_cast<std::uint32_t>(bytes[1]) << 16) |
                                        (static_cast<std::uint32_t>(bytes[2]) << 8) | bytes[3];
        const auto m = static_cast<std::int32_t>(magnitude);
        return (bytes[0] & 0x80) != 0 ? -m : m;
    }
    const std::int32_t m = ((bytes[0] & 0x7f) << 8) | bytes[1];
    return (bytes[0] & 0x80) != 0 ? -m : m;
}

int insert_value_string(RuleContext* ctx, int s, const std::uint8_t* string, std::size_t length) {
    if (string == nullptr || length == 0 || !span_ends_set(ctx)) return 0;
    const int n = stream_count_of(ctx);
    // A type byte alone asks for an empty span, and its value is not looked at. Clearing is
    // skipped when the two ends are already linked directly to each other.
    if (length == 1) {
        const std::uint32_t l = ctx->lpta.unit;
        const std::uint32_t r = ctx->rpta.unit;
        if (!(sync_view(l, n).fwd(s) == r && sync_view(r, n).back(s) == l)) clear_between_syncs(ctx, s, l, r);
        return 1;
    }
    if (!slot_type_known(stream_name_type(s))) return 0;
    std::int16_t element_type = 0;
    switch (string[0]) {
        case kValueStringByteEnum: element_type = kTypeByteEnum; break;
        case kValueStringWordEnum: element_type = kTypeWordEnum; break;
        case kValueStringInt32: element_type = kTypeInt32; break;
        case kValueStringInt16: element_type = kTypeInt16; break;
        default: return 0;
    }
    // Bytes that do not fill an element are dropped: length 6 with 16-bit elements gives (6 - 1) /
    // 2 = 2. If not even one element is complete, the answer is 1 and the span stays as it is.
    const std::size_t elements = (length - 1) / encoded_element_size(element_type);
    if (elements == 0) return 1;
    return insert_elements(ctx, s, string + 1, elements, element_type);
}

// The string has no type byte here. Null, or a count smaller than one element, clears the span and
// answers 1, whereas insert_value_string refuses null.
int insert_values(RuleContext* ctx, int s, const std::uint8_t* string, std::size_t count, std::int16_t element_type) {
    if (!span_ends_set(ctx)) return 0;
    const std::size_t elements = string == nullptr ? 0 : count / encoded_element_size(element_type);
    if (elements == 0) {
        clear_between_syncs(ctx, s, ctx->lpta.unit, ctx->rpta.unit);
        return 1;
    }
    // Tested after the clearing case, so a span can be emptied whatever the stream's type.
    if (!slot_type_known(stream_name_type(s))) return 0;
    return insert_elements(ctx, s, string, elements, element_type);
}

int insert_byte_values(RuleContext* ctx, int s, const std::uint8_t* string, std::size_t count) {
    return insert_values(ctx, s, string, count, kTypeByteEnum);
}
// For this and the other wider forms the count is in bytes, not elements.
int insert_int16_values(RuleContext* ctx, int s, const std::uint8_t* string, std::size_t count) {
    return insert_values(ctx, s, string, count, kTypeInt16);
}
int insert_word_values(RuleContext* ctx, int s, const std::uint8_t* string, std::size_t count) {
    return insert_values(ctx, s, string, count, kTypeWordEnum);
}
int insert_int32_values(RuleContext* ctx, int s, const std::uint8_t* string, std::size_t count) {
    return insert_values(ctx, s, string, count, kTypeInt32);
}

}  // namespace lorvana

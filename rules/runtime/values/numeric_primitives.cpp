/*
 * Connects cell and context-first calls to the integer and fixed-point routines of fixed_math.h. A
 * cell operand goes through read_integer, which picks the payload by the cell's type, and a result
 * goes back through write_integer, which stores by the type already in the destination. Neither
 * helper changes a cell's type, so a destination must carry its type before the call.
 */
#include "rules/runtime/values/numeric_primitives.h"

#include <cstring>

#include "rules/runtime/values/fixed_math.h"
#include "rules/runtime/language/stream_descriptor.h"

namespace lorvana {
namespace {

constexpr std::size_t kCellShort = 2;  // the 16-bit value of a -4 cell
constexpr std::size_t kCellLong = 4;   // the 32-bit value of a -3 cell

std::int16_t type_of(const void* cell) {
    std::int16_t t = 0;
    std::memcpy(&t, cell, 2);
    return t;
}

// Leaves *value alone when it answers false, so callers test the answer before using the number.
bool read_integer(const void* cell, std::int32_t* value) {
    const auto* bytes = static_cast<const std::uint8_t*>(cell);
    switch (type_of(cell)) {
        case kTypeInt16: {
            std::int16_t x = 0;
            std::memcpy(&x, bytes + kCellShort, 2);
            *value = x;
            return true;
        }
        case kTypeInt32: std::memcpy(value, bytes + kCellLong, 4); return true;
        default: return false;
    }
}

void write_integer(void* cell, std::int32_t value) {
    auto* bytes = static_cast<std::uint8_t*>(cell);
    switch (type_of(cell)) {
        case kTypeInt16: {
            const auto low = static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
            std::memcpy(bytes + kCellShort, &low, 2);
            break;
        }
        case kTypeInt32: std::memcpy(bytes + kCellLong, &value, 4); break;
        default: break;
    }
}

}  // namespace

// The call without the context picks the overload of fixed_math.h, so these forwards do not
// recurse.
std::int32_t fixed_exp(RuleContext*, std::int32_t x) { return fixed_exp(x); }
std::int32_t fixed_exp2(RuleContext*, std::int32_t x) { return fixed_exp2(x); }
std::int32_t fixed_log(RuleContext*, std::int32_t x) { return fixed_log(x); }
std::int32_t fixed_pow(RuleContext*, std::int32_t x, std::int32_t y) { return fixed_pow(x, y); }

std::int32_t modulo(RuleContext*, const void* a, const void* b, void* out) {
    std::int32_t x = 0;
    std::int32_t y = 0;
    if (a == nullptr || b == nullptr || out == nullptr) return 0;
    // Both operands are read before out is written, so out may be the same cell as a or b.
    if (!read_integer(a, &x) || !read_integer(b, &y)) return 0;
    write_integer(out, modulo(x, y));
    return 0;
}

void typed_read(const void* cell, void* slot, std::int32_t width) {
    std::int32_t x = 0;
    if (cell == nullptr || slot == nullptr || !read_integer(cell, &x)) return;
    if (width == 4) {
        std::memcpy(slot, &x, 4);
    } else if (width == 2) {
        // Going through uint16_t keeps the low 16 bits: 70000 is stored as 4464.
        const auto low = static_cast<std::int16_t>(static_cast<std::uint16_t>(x));
        std::memcpy(slot, &low, 2);
    }
}

void typed_write(void* cell, const void* slot, std::int32_t width) {
    if (cell == nullptr || slot == nullptr) return;
    std::int32_t x = 0;
    if (width == 4) {
        std::memcpy(&x, slot, 4);
    } else if (width == 2) {
        std::int16_t s = 0;
        std::memcpy(&s, slot, 2);
        // Sign-extends, so a slot holding 0xFFFF reaches a 32-bit cell as -1.
        x = s;
    } else {
        return;
    }
    write_integer(cell, x);
}

void set_structure_mode(RuleContext* ctx, std::uint8_t mode) { rule_state_of(ctx).structure_mode = mode; }

std::int32_t number_text_check(const char* text) {
    if (text == nullptr) return 0;
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // An empty text fails here, which lets the loop start at text + 1 without passing the
    // terminator.
    if (text[0] != '+' && text[0] != '-' && !digit(text[0])) return 0;
    for (const char* c = text + 1; *c != '\0'; ++c) {
        if (!digit(*c)) return 0;
    }
    return 1;
}

}  // namespace lorvana

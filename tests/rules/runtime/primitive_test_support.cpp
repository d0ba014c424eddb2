/*
 * Builds and takes down the state a primitive test runs in, and lays out streams and variable
 * cells for it. SetUp creates the context first, since the rest is stored through it, and TearDown
 * gives the arrays and cells back while that context still exists. fill and fill_between turn a
 * list of names into syncs and tokens; cell and token_cell hand out region memory that the fixture
 * keeps owning through cells_.
 */
#include "rules/runtime/primitive_test_support.h"

#include <cstring>

#include "platform/region/region.h"
#include "rules/runtime/language/language_streams.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/structure/structure_edits.h"
#include "rules/runtime/values/value_stack.h"

namespace lorvana::test {

namespace {

std::uint32_t fence_array(std::uint8_t fill) {
    auto* a = static_cast<std::uint8_t*>(region_malloc(kStreamCount + 1));
    std::memset(a, fill, kStreamCount + 1);
    return region_value(a);
}

}  // namespace

void PrimitiveTest::SetUp() {
    sc.create();
    RuvelHeader& h = ruvel_of(ctx());
    h.value_stack = region_value(region_calloc(kValueStackSlots, kValueStackSlotSize));
    h.value_stack_top = -1;
    state().proc_entry = h.bs_top;
    // The outer and the current fence pointers share one array, so TearDown frees through the
    // outer ones alone; freeing both would give the same memory back twice.
    ctx()->outer_fence_list = ctx()->fence_list = fence_array(0);
    ctx()->outer_fence_map = ctx()->fence_map = fence_array(kStreamCount);
    ctx()->outer_pass_flags = ctx()->pass_flags = fence_array(0);
}

void PrimitiveTest::TearDown() {
    for (void* c : cells_) region_free(c);
    region_free(region_address(ctx()->outer_fence_list));
    region_free(region_address(ctx()->outer_fence_map));
    region_free(region_address(ctx()->outer_pass_flags));
    region_free(region_address(ruvel_of(ctx()).value_stack));
    sc.destroy();
}

std::uint32_t PrimitiveTest::begin() { return ruvel_of(ctx()).begin_sync; }
std::uint32_t PrimitiveTest::end() { return ruvel_of(ctx()).end_sync; }

std::vector<std::uint32_t> PrimitiveTest::fill(int s, const std::vector<std::int16_t>& names) {
    return fill_between(s, begin(), end(), names);
}

std::vector<std::uint32_t> PrimitiveTest::fill_between(int s, std::uint32_t a, std::uint32_t b,
                                                       const std::vector<std::int16_t>& names) {
    // For n names this inserts n - 1 syncs, each between the last one and b, so they run left to
    // right. Names {11, 12, 13} give a, x1, x2, b, with token i between at[i] and at[i + 1]. No
    // names give {a, b} and no token.
    std::vector<std::uint32_t> at{a};
    for (std::size_t i = 1; i < names.size(); ++i) at.push_back(insert_sync(ctx(), s, at.back(), b));
    at.push_back(b);
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::int16_t v16 = names[i];
        auto v8 = static_cast<std::uint8_t>(names[i]);
        const bool wide = stream_name_type(s) == kTypeInt16;
        const TypedValue v{wide ? static_cast<void*>(&v16) : static_cast<void*>(&v8), wide ? kTypeInt16 : kTypeByteEnum, 1};
        EXPECT_EQ(create_token(ctx(), s, at[i], at[i + 1], v), 1);
    }
    return at;
}

std::uint8_t* PrimitiveTest::cell(std::int16_t type, std::int32_t value) {
    auto* c = static_cast<std::uint8_t*>(region_calloc(1, 8));
    cells_.push_back(c);
    std::memcpy(c, &type, 2);
    // A 16-bit value goes to byte 2, right after the type, and other types put 32 bits at byte 4;
    // value16 and value32 read at these offsets.
    if (type == kTypeInt16) {
        const auto v = static_cast<std::int16_t>(value);
        std::memcpy(c + 2, &v, 2);
    } else {
        std::memcpy(c + 4, &value, 4);
    }
    return c;
}

std::uint8_t* PrimitiveTest::token_cell(int stream) {
    auto* c = static_cast<std::uint8_t*>(region_calloc(1, 4 + 64));
    cells_.push_back(c);
    const auto s = static_cast<std::int16_t>(stream);
    // Stored where value16 looks, so selector reads -1 from a fresh token cell.
    const std::int16_t whole = -1;
    std::memcpy(c, &s, 2);
    std::memcpy(c + 2, &whole, 2);
    return c;
}

std::int32_t PrimitiveTest::value32(const std::uint8_t* c) {
    std::int32_t v;
    std::memcpy(&v, c + 4, 4);
    return v;
}
std::int16_t PrimitiveTest::value16(const std::uint8_t* c) {
    std::int16_t v;
    std::memcpy(&v, c + 2, 2);
    return v;
}
std::int16_t PrimitiveTest::selector(const std::uint8_t* c) { return value16(c); }

}  // namespace lorvana::test

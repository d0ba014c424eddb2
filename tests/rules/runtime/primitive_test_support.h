// Test support for the rule primitives: the structure context of
// structure_test_support.h with what the primitives also use (the value
// stack, the context's own fence arrays, the base entry as the running
// procedure's entry), tokens laid into a stream, and variable cells in the
// region. Aborts return here (no landing is planted): a test sees them in
// the abort flag.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "rules/runtime/core/rule_context.h"
#include "rules/runtime/structure_test_support.h"
#include "rules/runtime/structure/sync_mark.h"
#include "rules/runtime/core/typed_value.h"

namespace lorvana::test {

class PrimitiveTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    RuleContext* ctx() { return sc.ctx; }
    RuleState& state() { return rule_state_of(sc.ctx); }
    std::uint32_t begin();
    std::uint32_t end();
    SyncView view(std::uint32_t x) { return sync_view(x, kStreamCount); }
    bool aborted() { return state().abort_flag.load() != 0; }
    void clear_abort() { state().abort_flag.store(0); }

    // Fills stream s between the begin and end syncs with tokens of the
    // given names; answers the syncs, begin and end included.
    std::vector<std::uint32_t> fill(int s, const std::vector<std::int16_t>& names);
    // Tokens of s with the given names between the existing syncs a and b
    // of s (one token per name, new syncs between them).
    std::vector<std::uint32_t> fill_between(int s, std::uint32_t a, std::uint32_t b,
                                            const std::vector<std::int16_t>& names);
    std::int16_t name16(std::uint32_t token) { return *static_cast<std::int16_t*>(token_data(token)); }

    // Variable cells in the region (8 bytes for scalars, more for tokens),
    // given back at tear-down.
    std::uint8_t* cell(std::int16_t type, std::int32_t value = 0);
    std::uint8_t* token_cell(int stream);
    std::int32_t value32(const std::uint8_t* c);
    std::int16_t value16(const std::uint8_t* c);
    std::int16_t selector(const std::uint8_t* c);

    StructureContext sc;
    std::vector<void*> cells_;
};

}  // namespace lorvana::test

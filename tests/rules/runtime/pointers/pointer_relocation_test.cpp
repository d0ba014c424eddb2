// Pointer variables that follow a replaced unit: the globals and the
// variables registered by the active procedures, innermost first; and the
// registry's limit of 999 slots at procedure entry.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/region/region.h"
#include "rules/runtime/pointers/pointer_registry.h"
#include "rules/runtime/pointers/pointer_relocation.h"
#include "rules/runtime/primitive_test_support.h"
#include "rules/runtime/dispatch/procedure_frame.h"
#include "rules/runtime/pointers/pta_primitives.h"

namespace lorvana {
namespace {

class PointerRelocation : public test::PrimitiveTest {
protected:
    void TearDown() override {
        for (void* f : frames_) region_free(f);
        region_free(region_address(ctx()->pointer_table));
        PrimitiveTest::TearDown();
    }
    // Enters a procedure as its body would; 0 entered.
    std::int32_t enter() {
        auto* f = static_cast<ProcedureFrame*>(region_calloc(1, sizeof(ProcedureFrame)));
        frames_.push_back(f);
        return ventproc(ctx(), f, f->fence_map, f->fence_list, f->pass_flags, f->landing_slot);
    }
    // Global pointer variables, named twice in the table as the context
    // lays them out.
    void set_globals(const std::vector<std::uint8_t*>& cells) {
        const auto n = static_cast<std::int32_t>(cells.size());
        auto* table = static_cast<VariableEntry*>(region_calloc(static_cast<std::size_t>(2 * n), sizeof(VariableEntry)));
        for (std::int32_t i = 0; i < n; ++i) table[i] = table[n + i] = VariableEntry{cells[i] + 4};
        ctx()->pointer_table = region_value(table);
        ctx()->pointer_table_length = 2 * n;
    }
    std::uint32_t unit_of(const std::uint8_t* c) { return pointer_cell_unit(c); }

    std::vector<void*> frames_;
};

TEST_F(PointerRelocation, ReachesGlobalsAndRegisteredVariablesOnly) {
    const std::vector<std::uint32_t> at = fill(kStreamPhone, {1, 2});
    const std::uint32_t old_unit = at[1];
    const auto u = static_cast<std::int32_t>(old_unit);
    std::uint8_t* g1 = cell(kTypeUnitRef, u);
    std::uint8_t* g2 = cell(kTypeUnitRef, static_cast<std::int32_t>(begin()));
    set_globals({g1, g2});

    ASSERT_EQ(enter(), 0);
    std::uint8_t* outer1 = cell(kTypeUnitRef);
    std::uint8_t* outer2 = cell(kTypeUnitRef);
    push_ptr_init(ctx(), outer1);
    push_ptr_init(ctx(), outer2);
    ASSERT_EQ(enter(), 0);
    std::uint8_t* inner = cell(kTypeUnitRef);
    push_ptr_init(ctx(), inner);
    std::uint8_t* unregistered = cell(kTypeUnitRef, u);
    for (std::uint8_t* c : {outer1, outer2, inner}) set_pointer_cell_unit(c, old_unit);

    std::vector<std::uint32_t> order;
    for_each_registered_pointer(
        ctx(), [](std::uint32_t c, void* d) { static_cast<std::vector<std::uint32_t>*>(d)->push_back(c); }, &order);
    const std::vector<std::uint32_t> expected = {region_value(inner), region_value(outer1), region_value(outer2)};
    EXPECT_EQ(order, expected);  // the innermost segment first, markers skipped

    relocate_ptrs(ctx(), old_unit, end());
    EXPECT_EQ(unit_of(g1), end());
    EXPECT_EQ(unit_of(g2), begin());  // another unit: untouched
    EXPECT_EQ(unit_of(outer1), end());
    EXPECT_EQ(unit_of(outer2), end());
    EXPECT_EQ(unit_of(inner), end());
    EXPECT_EQ(unit_of(unregistered), old_unit);

    vretproc(ctx(), 0);
    // The inner procedure has left: its variable is no longer reached.
    relocate_ptrs(ctx(), end(), begin());
    EXPECT_EQ(unit_of(inner), end());
    EXPECT_EQ(unit_of(outer1), begin());
    vretproc(ctx(), 0);
    EXPECT_EQ(state().ptr_count, 0);
}

TEST_F(PointerRelocation, RegistryLimitAtProcedureEntry) {
    // 998 slots in use: one open segment of 997 variables.
    RuleState& st = state();
    st.ptr_registry[0] = 0;
    for (std::int32_t i = 1; i < 998; ++i) st.ptr_registry[i] = 0;
    st.ptr_count = 998;
    st.ptr_mark = 1;

    ASSERT_EQ(enter(), 0);  // its marker takes the last slot
    EXPECT_EQ(st.ptr_count, kPtrRegistryLimit);
    std::uint8_t* v = cell(kTypeUnitRef, 12345);
    EXPECT_EQ(push_ptr_init(ctx(), v), 0);
    EXPECT_EQ(unit_of(v), 0u);  // null, and left unregistered
    EXPECT_EQ(st.ptr_count, kPtrRegistryLimit);
    EXPECT_FALSE(ptrreg_holds(ctx(), region_value(v)));
    set_pointer_cell_unit(v, begin());
    relocate_ptrs(ctx(), begin(), end());
    EXPECT_EQ(unit_of(v), begin());

    // 999 in use: the next procedure is refused at entry, nothing changed.
    const std::uint32_t entry = st.proc_entry;
    EXPECT_EQ(enter(), 1);
    EXPECT_EQ(st.proc_entry, entry);
    EXPECT_EQ(st.ptr_count, kPtrRegistryLimit);

    vretproc(ctx(), 0);
    EXPECT_EQ(st.ptr_count, 998);
    EXPECT_EQ(st.ptr_mark, 1);
}

}  // namespace
}  // namespace lorvana

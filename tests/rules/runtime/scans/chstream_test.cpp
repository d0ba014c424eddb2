// chstream: the scan moves across gaps to a sync of the new stream, leaves
// a scan alternative behind and goes on along that stream.
#include "rules/runtime/scans/chstream.h"

#include <gtest/gtest.h>

#include "rules/runtime/backtracking/backtracking_stack.h"
#include "rules/runtime/structure/fence_test.h"
#include "rules/runtime/primitive_test_support.h"
#include "rules/runtime/structure/ruvel_header.h"
#include "rules/runtime/structure/structure_edits.h"

namespace lorvana {
namespace {

class ChstreamTest : public test::PrimitiveTest {
protected:
    void scan_from(std::uint32_t sync, int stream) {
        state().scan_unit = sync;
        state().scan_stream = static_cast<std::uint8_t>(stream);
        state().scan_right = 1;
        state().scan_origin = 0;
    }
};

TEST_F(ChstreamTest, CrossesGapsToASyncOfTheStream) {
    // phone: begin -gap- p -gap- q -gap- end; inp: begin -'a'- end.
    fill(kStreamInp, {'a'});
    const std::uint32_t p = insert_sync(ctx(), kStreamPhone, begin(), end());
    const std::uint32_t q = insert_sync(ctx(), kStreamPhone, p, end());
    scan_from(p, kStreamPhone);
    ASSERT_NE(q, 0u);
    const std::uint32_t top_before = ruvel_of(ctx()).bs_top;
    EXPECT_EQ(chstream(ctx(), 17, kStreamInp), 0);
    EXPECT_EQ(state().scan_unit, end());
    EXPECT_EQ(state().scan_stream, kStreamInp);
    // A scan alternative with the label, the scan position on top of it.
    const std::uint32_t top = ruvel_of(ctx()).bs_top;
    EXPECT_NE(top, top_before);
    EXPECT_EQ(bs_kind(top), kBsSavedScan);
    EXPECT_EQ(bs_word(top, kBsScanUnitAt), end());
    EXPECT_EQ(bs_kind(top + 12), kBsScanAlternative);
    EXPECT_EQ(static_cast<std::int32_t>(bs_word(top + 12, kBsLabelAt)), 17);
}

TEST_F(ChstreamTest, AtASyncOfTheStreamNothingMoves) {
    const std::vector<std::uint32_t> at = fill(kStreamInp, {'a', 'b'});
    scan_from(at[1], kStreamInp);
    EXPECT_EQ(chstream(ctx(), -3, kStreamInp), 0);
    EXPECT_EQ(state().scan_unit, at[1]);
}

TEST_F(ChstreamTest, ATokenAheadRefusesTheChange) {
    fill(kStreamInp, {'a'});
    const std::vector<std::uint32_t> at = fill(kStreamPhone, {3, 4});
    scan_from(at[1], kStreamPhone);
    const std::uint32_t top_before = ruvel_of(ctx()).bs_top;
    EXPECT_EQ(chstream(ctx(), 5, kStreamInp), 1);
    EXPECT_EQ(state().scan_unit, at[1]);
    EXPECT_EQ(state().scan_stream, kStreamPhone);
    EXPECT_EQ(ruvel_of(ctx()).bs_top, top_before);
}

TEST_F(ChstreamTest, SetsThePassFlagOfAFencedStream) {
    fill(kStreamInp, {'a'});
    fence_list_of(ctx())[0] = kStreamInp;
    fence_map_of(ctx())[kStreamInp] = 0;
    state().fence_count = 1;
    scan_from(begin(), kStreamPhone);
    EXPECT_EQ(chstream(ctx(), 1, kStreamInp), 0);
    EXPECT_EQ(pass_flags_of(ctx())[0], 1);
}

}  // namespace
}  // namespace lorvana

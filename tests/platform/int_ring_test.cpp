// The size queries of the 16-bit point ring.
#include "platform/int_ring.h"

#include <gtest/gtest.h>

namespace lorvana {
namespace {

// Checks that the count comes from the indices and capacity alone, as the storage pointer is null.
TEST(IntRing, CountFollowsTheIndicesAcrossTheWrap) {
    struct Case {
        std::uint16_t head, tail;
        std::uint32_t count;
    };
    // When the tail is behind the head, the capacity is added: 5 - 290 + 300 = 15.
    const Case cases[] = {{0, 0, 0}, {0, 299, 299}, {10, 40, 30}, {290, 5, 15}, {299, 298, 299}};
    for (const Case& c : cases) {
        const IntRing ring{nullptr, 300, c.head, c.tail, 300};
        EXPECT_EQ(intring_count(ring), c.count) << c.head << " " << c.tail;
        EXPECT_EQ(intring_capacity(ring), 300u);
    }
    const IntRing largest{nullptr, 38400, 38000, 100, 300};
    EXPECT_EQ(intring_count(largest), 500u);
}

}  // namespace
}  // namespace lorvana

// The null audio device.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/eal/eal.h"

namespace lorvana {
namespace {

// Checks that the null audio device answers 0 to its queries, creation and other operations,
// whatever device number is given and with null accepted for the outputs.
TEST(EalNullDevice, ReportsOneDeviceWithEveryRate) {
    std::uint32_t count = 0;
    EXPECT_EQ(ealQueryDevCount(nullptr, &count), 0);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(ealQueryDevCount(nullptr, nullptr), 0);

    for (std::int32_t device : {0, 5, -1}) {
        EalDevCaps caps;
        // Filled with a non-zero pattern first, so the zeros checked below must have been written
        // by the query.
        std::memset(&caps, 0xAB, sizeof caps);
        std::uint32_t size = 0;
        EXPECT_EQ(ealQueryDevCaps(device, nullptr, &size, &caps), 0);
        EXPECT_EQ(size, 16u);
        EXPECT_EQ(caps.rates, 0x1110111u);
        EXPECT_EQ(caps.reserved_word, 0u);
        for (std::uint8_t b : caps.reserved) EXPECT_EQ(b, 0u);
    }
    EXPECT_EQ(ealQueryDevCaps(0, nullptr, nullptr, nullptr), 0);
}

TEST(EalNullDevice, EveryDeviceIsTheSameHandleAndEveryOperationSucceeds) {
    void* first = nullptr;
    void* second = nullptr;
    EXPECT_EQ(ealDevCreate(0, nullptr, nullptr, nullptr, &first), 0);
    EXPECT_EQ(ealDevCreate(1, nullptr, nullptr, nullptr, &second), 0);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(ealDevCreate(0, nullptr, nullptr, nullptr, nullptr), 0);
    // The braced list compiles only if these functions share one type. They are called with -1
    // rather than the created handle, so success does not depend on a valid one.
    for (auto op : {ealDevDestroy, ealDevClose, ealDevStop, ealDevReset, ealDevOpen, ealDevStart,
                    ealDevRegisterBuffer, ealDevRegisterBufDoneCB, ealDevRegisterErrorCB,
                    ealDevRegisterStateCB, ealDevUnregisterErrorCB, ealDevUnregisterStateCB}) {
        EXPECT_EQ(op(-1), 0);
    }
}

}  // namespace
}  // namespace lorvana

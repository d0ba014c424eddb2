// The code-conversion hooks and the back-end stubs: what they store.
#include "engine/devices/device_backend_ops.h"

#include <gtest/gtest.h>

namespace lorvana {
namespace {

// Both directions answer 0 and null the out pointer instead of aiming it at the text. That is why
// out is pointed at text again before the second call.
TEST(DeviceBackendOpsTest, CodeConversionLeavesTheTextAsItIs) {
    char text[] = "ola";
    char* out = text;
    EXPECT_EQ(codeconv_to_engine(text, 3, &out), 0);
    EXPECT_EQ(out, nullptr);
    out = text;
    EXPECT_EQ(codeconv_from_engine(text, 3, &out), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(codeconv_to_engine(text, 3, nullptr), 0);
}

// One record runs through the cases in order, so each expected row also carries what earlier rows
// stored: param17 is still 9 after type 3.
TEST(DeviceBackendOpsTest, TheRecordKeepsOnlyTheParametersItIsGiven) {
    BackendRecord record;
    // The 99 shows that backendInit itself clears param17.
    record.param17 = 99;
    backendInit(&record);
    EXPECT_EQ(record.flag, 1);
    EXPECT_EQ(backendGetParam17(&record), 0);

    struct Case {
        std::int32_t type, value;
        BackendRecord after;
    };
    // Type 2 stores the value and also its bits 16 to 23 in param2_bits: 0x00AB1234 gives 0xAB,
    // and -1 gives 0xFF.
    const Case cases[] = {
        {16, 5, {1, 5, 0, 0, 0}},
        {17, 9, {1, 5, 9, 0, 0}},
        {2, 0x00AB1234, {1, 5, 9, 0x00AB1234, 0xAB}},
        {2, -1, {1, 5, 9, -1, 0xFF}},
        {3, 7, {1, 5, 9, -1, 0xFF}},  // other types change nothing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(backendSetParam(&record, c.type, c.value), 0);
        EXPECT_EQ(record.param16, c.after.param16) << c.type;
        EXPECT_EQ(record.param17, c.after.param17) << c.type;
        EXPECT_EQ(record.param2, c.after.param2) << c.type;
        EXPECT_EQ(record.param2_bits, c.after.param2_bits) << c.type;
    }
    EXPECT_EQ(backendGetParam17(&record), 9);
}

TEST(DeviceBackendOpsTest, TheBackEndIsNeverActiveAndRefusesEveryDialect) {
    BackendRecord record;
    backendInit(&record);
    // Starts at 5 so that the 0 checked below must have been written by the call.
    std::int32_t out = 5;
    EXPECT_EQ(backendUnregisterVoice(1, 2, 3, &out), 0);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(backendSupportsDialect(&record, 1, 2), 0);
    EXPECT_EQ(backendIsActive(&record), 0);
    EXPECT_EQ(backendReady(), 0);
    EXPECT_EQ(backendSetParamNone(), 0);
    EXPECT_EQ(backendCommand(&record, 1, 2), 0);
    EXPECT_EQ(backendCommand2(&record, 1, 2), 0);
    backendSetCallback(&record, 1, nullptr, nullptr);
    backendSetCallback6(&record, 1, nullptr, nullptr);
    backendSetEventCallback(&record, nullptr, nullptr);
    backendTakeText(1, 2);
    backendNotify(1);
    backendTerm();
    // The calls above leave the 1 from backendInit in place.
    EXPECT_EQ(record.flag, 1);
    EXPECT_EQ(backendGetParam17(nullptr), 0);
}

}  // namespace
}  // namespace lorvana

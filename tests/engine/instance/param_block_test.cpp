/*
 * Checks the block that keeps settings by code, and the mapping from a requested output rate to
 * the effective one. Settings are read back in two ways: param_get admits only certain pairs of
 * kind and code, while param_value reads the stored number directly. The effective rate depends on
 * a process-wide switch, so the switched-off case runs in a child process.
 */
#include "engine/instance/param_block.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/instance/output_rate.h"

namespace lorvana {
namespace {

TEST(ParamBlockTest, GetAnswersOnlyTheReadableCodesOfEachKind) {
    ParamBlock block;
    // Each code holds 100 plus itself, so a value read back names the code it came from: code 13
    // gives 113.
    for (int code = 0; code < kParamCount; ++code) param_put(&block, code, 100 + code);
    struct Case {
        std::int32_t kind, code;
        std::uint8_t answer;
        std::int32_t value;
    };
    const Case cases[] = {
        {0, 0, kParamOk, 100},   {0, 4, kParamOk, 104},       {0, 5, kParamBadCode, -1}, {0, 13, kParamOk, 113},
        {0, 16, kParamOk, 116},  {0, 17, kParamBadCode, -1},  {1, 3, kParamBadCode, -1}, {1, 5, kParamOk, 105},
        {1, 12, kParamOk, 112},  {1, 13, kParamBadCode, -1},  {2, 0, kParamBadCode, -1}, {0, -1, kParamBadCode, -1},
    };
    for (const Case& c : cases) {
        // 7 is neither a stored value nor the -1 that a refused code must leave, so an untouched
        // output shows.
        std::int32_t out = 7;
        EXPECT_EQ(param_get(&block, c.kind, c.code, &out), c.answer) << c.kind << "/" << c.code;
        EXPECT_EQ(out, c.value) << c.kind << "/" << c.code;
    }
    EXPECT_EQ(param_get(&block, 0, 0, nullptr), kParamNoOut);
}

TEST(ParamBlockTest, PutIgnoresCodesOutsideTheBlock) {
    ParamBlock block;
    // Code 19 is the last one kept: 20 and -1 must leave the other codes at 0.
    param_put(&block, 20, 5);
    param_put(&block, -1, 5);
    param_put(&block, 19, 5);
    EXPECT_EQ(param_value(&block, 19), 5);
    for (int code = 0; code < 19; ++code) EXPECT_EQ(param_value(&block, code), 0);
    param_set_phoneme_output(&block, 1);
    EXPECT_EQ(param_phoneme_output(&block), 1);
}

TEST(OutputRateTest, EffectiveRates) {
    struct Case {
        std::int32_t rate, effective;
    };
    // 8000 stands alone; the tested rates from 11025 to 48000 come down to 11025, and the others
    // answer 0.
    const Case upsampling[] = {{7999, 0}, {8000, 8000}, {8001, 0}, {10000, 0}, {11024, 0},
                               {11025, 11025}, {22050, 11025}, {48000, 11025}, {48001, 0}};
    for (const Case& c : upsampling) EXPECT_EQ(output_rate_effective(c.rate), c.effective) << c.rate;
}

// QLM_UPSAMPLE is read once per process: a child reads "none".
TEST(OutputRateTest, UpsamplingSwitchedOffByEnvironment) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, not a fork
    // The exit status carries the child's verdict, and the variable must be set before its first
    // rate call.
    EXPECT_EXIT(
        {
            setenv("QLM_UPSAMPLE", "none", 1);
            const bool ok = output_rate_effective(22050) == 22050 && output_rate_effective(44100) == 44100 &&
                            output_rate_effective(48000) == 0 && output_rate_effective(10000) == 0 &&
                            output_rate_effective(11025) == 11025;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace lorvana

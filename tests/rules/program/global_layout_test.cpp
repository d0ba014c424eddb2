#include "rules/program/global_layout.h"

#include <gtest/gtest.h>

#include <map>

namespace lorvana {
namespace {

TEST(GlobalLayout, HoldsEachKindOfGlobalInItsCount) {
    std::map<int, int> counts;
    for (std::uint8_t code : kGlobalLayout) ++counts[code];
    EXPECT_EQ(counts.size(), 5u);
    EXPECT_EQ(counts[kGlobalInt16], 593);
    EXPECT_EQ(counts[kGlobalUnitRef], 98);
    EXPECT_EQ(counts[kGlobalFixed], 57);
    EXPECT_EQ(counts[kGlobalToken], 20);
    EXPECT_EQ(counts[kGlobalInt32], 3);
}

TEST(GlobalLayout, PlacesSampleGlobalsAtTheirOffsets) {
    struct Sample {
        std::size_t index;
        std::uint8_t code;
        std::uint32_t offset;
        std::uint32_t end;
    };
    const Sample samples[] = {
        {0, kGlobalUnitRef, 176, 184},   // first global, right after the fixed part
        {18, kGlobalUnitRef, 320, 328},  // last of the first run of pointers
        {19, kGlobalInt16, 328, 332},
        {20, kGlobalUnitRef, 332, 340},  // a 16-bit cell leaves the next pointer 4-aligned
        {73, kGlobalFixed, 604, 612},    // first fixed-point value
        {124, kGlobalToken, 988, 998},   // first token variable: inp, 4 + 6 bytes
        {127, kGlobalToken, 1018, 1024}, // syllable token, 4 + 2 bytes
        {446, kGlobalInt32, 2428, 2436}, // first 32-bit integer
        {448, kGlobalToken, 2456, 2508}, // first klatt token, 4 + 48 bytes
        {449, kGlobalToken, 2508, 2528}, // word token, 4 + 16 bytes
        {611, kGlobalToken, 3380, 3432}, // last klatt token
        {753, kGlobalFixed, 4148, 4156}, // last fixed-point value
        {769, kGlobalUnitRef, 4220, 4228},
        {770, kGlobalInt16, 4228, 4232}, // last global ends the context
    };
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.index);
        EXPECT_EQ(kGlobalLayout[s.index], s.code);
        EXPECT_EQ(kGlobalPlaces[s.index].offset, s.offset);
        EXPECT_EQ(kGlobalPlaces[s.index].end, s.end);
    }
    EXPECT_EQ(kGlobalPlaces.back().end, kContextSize);
    EXPECT_EQ(kContextSize, 4232u);
}

TEST(GlobalLayout, AlignsEveryCellByItsKind) {
    std::size_t token = 0;
    std::uint32_t previous_end = kGlobalsStart;
    for (std::size_t g = 0; g < kGlobalCount; ++g) {
        SCOPED_TRACE(g);
        const GlobalPlace& p = kGlobalPlaces[g];
        std::uint32_t align = 4;
        if (kGlobalLayout[g] == kGlobalInt16) align = 2;
        if (kGlobalLayout[g] == kGlobalToken) align = kTokenVariables[token++].stream == kStreamKlatt ? 4 : 2;
        EXPECT_EQ(p.offset % align, 0u);
        EXPECT_GE(p.offset, previous_end);
        EXPECT_LT(p.offset - previous_end, align);  // no more padding than the alignment needs
        previous_end = p.end;
    }
}

TEST(GlobalLayout, TokenVariablesMatchTheirStreams) {
    const int streams[kTokenVariableCount] = {
        kStreamInp,       kStreamInp,      kStreamInp,      kStreamSyllable, kStreamMs,
        kStreamCharCount, kStreamInp,      kStreamIntonPhr, kStreamIntonPhr, kStreamIntonPhr,
        kStreamWord,      kStreamKlatt,    kStreamWord,     kStreamInp,      kStreamKlatt,
        kStreamKlatt,     kStreamKlatt,    kStreamIntonPhr, kStreamWord,     kStreamWord,
    };
    for (std::size_t t = 0; t < kTokenVariableCount; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(kTokenVariables[t].stream, static_cast<std::uint32_t>(streams[t]));
        EXPECT_EQ(kTokenVariables[t].unit_size, kStreamLayouts[streams[t]].unit_size);
    }
}

}  // namespace
}  // namespace lorvana

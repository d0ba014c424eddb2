// callSynthesizeArray: the rule program hands a finished range of
// parameter tracks to the synthesizer.
//
// Arguments: the context, a reserved value, then the rule values start,
// end, minimum duration, extra (32-bit integers), rate, step, cascade
// count, common, aspiration, frication and voicing dB (16-bit integers),
// gain (percent), then (parameter, value) pairs for the default frame
// ended by a parameter of 0. A rule value is a variable's cell
// {16-bit type, 16-bit value, 32-bit value}; a fixed-point one (type -5,
// value x 10000) is read as its 32-bit value / 10000, truncated. The first
// 14 arguments arrive as addresses (the symbol's pointer mask), the pair
// words as the cells' region values.
#include <cstring>

#include "rules/runtime/output/output_record.h"
#include "rules/runtime/language/stream_descriptor.h"
#include "rules/runtime/dispatch/symbol_adapter.h"

namespace lorvana {
namespace {

constexpr int kArgumentCount = 25;      // the rule program calls it with 25 words
constexpr int kFirstPairWord = 14;      // context, reserved, 12 values, then the pairs

std::int16_t cell_type_of(const void* cell) {
    std::int16_t t;
    std::memcpy(&t, cell, sizeof t);
    return t;
}
std::int32_t cell_int32(const void* cell) {
    std::int32_t v;
    std::memcpy(&v, static_cast<const std::uint8_t*>(cell) + 4, sizeof v);
    return v;
}
std::int16_t cell_int16(const void* cell) {
    std::int16_t v;
    std::memcpy(&v, static_cast<const std::uint8_t*>(cell) + 2, sizeof v);
    return v;
}

std::int32_t read_int32(const void* cell) {
    if (cell == nullptr) return 0;
    const std::int32_t v = cell_int32(cell);
    return cell_type_of(cell) == kTypeFixed ? v / 10000 : v;
}

std::int32_t read_int16(const void* cell) {
    if (cell == nullptr) return 0;
    if (cell_type_of(cell) == kTypeFixed) return static_cast<std::int16_t>(cell_int32(cell) / 10000);
    return cell_int16(cell);
}

// The nearest percent of a fixed-point factor (1.0 gives 100).
std::int32_t read_gain(const void* cell) {
    if (cell == nullptr) return 0;
    if (cell_type_of(cell) != kTypeFixed) return cell_int16(cell);
    return static_cast<std::int32_t>((static_cast<std::int64_t>(cell_int32(cell)) * 100 + 5000) / 10000);
}

}  // namespace

int synthesize_array_values(RuleContext* ctx, void* const values[kRangeValueCount],
                            const std::uint32_t* pair_words, int pair_word_count) {
    RangeRequest q{};
    q.mode = kMapModeTracks;
    q.start = read_int32(values[0]);
    q.end = read_int32(values[1]);
    q.min_duration = read_int32(values[2]);
    q.extra = read_int32(values[3]);
    q.rate = read_int16(values[4]);
    q.step = read_int16(values[5]);
    q.cascade_count = read_int16(values[6]);
    q.common_db = read_int16(values[7]);
    q.aspiration_db = read_int16(values[8]);
    q.frication_db = read_int16(values[9]);
    q.voicing_db = read_int16(values[10]);
    q.gain = read_gain(values[11]);
    for (int i = 0; i < pair_word_count; i += 2) {
        if (pair_words[i] == 0) break;
        const std::int32_t p = read_int16(region_address(pair_words[i]));
        if (p == 0) break;
        if (p < 1 || p > kSynthesisParameterCount) return 1;
        if (q.pair_count == kMaxFramePairs) return 1;
        const std::uint32_t value_word = i + 1 < pair_word_count ? pair_words[i + 1] : 0;
        q.pair_param[q.pair_count] = static_cast<std::int16_t>(p);
        q.pair_value[q.pair_count] = static_cast<std::int16_t>(read_int16(region_address(value_word)));
        ++q.pair_count;
    }
    const OutputSynthesisOps* ops = output_synthesis();
    if (ops == nullptr || output_of(ctx) == nullptr) return 1;
    return ops->synthesize(ctx, q) != 0 ? 0 : 1;
}

std::uint64_t callSynthesizeArray(const std::uint64_t* args) {
    auto* ctx = symbol_argument<RuleContext*>(args[0]);
    void* values[kRangeValueCount];
    for (int i = 0; i < kRangeValueCount; ++i) values[i] = symbol_argument<void*>(args[2 + i]);
    std::uint32_t pairs[kArgumentCount - kFirstPairWord];
    for (int i = 0; i < kArgumentCount - kFirstPairWord; ++i)
        pairs[i] = static_cast<std::uint32_t>(args[kFirstPairWord + i]);
    return symbol_answer(synthesize_array_values(ctx, values, pairs, kArgumentCount - kFirstPairWord));
}

}  // namespace lorvana

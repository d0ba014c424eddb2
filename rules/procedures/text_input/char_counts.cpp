// Rule module f61_15, counting: every token read gets one char_count unit
// holding the running count of characters read up to its end; how many
// characters wait for normalisation is the running count less the value of
// the count unit before them.
#include <cstdint>

#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

constexpr std::uint8_t kCountName = field_of(Stream::char_count, "name");

// count_input: the count answered (out), and the characters read but not
// normalised.
constexpr auto kCountInputFrame = frame(kShort, kShort);
// count_unnormalized_inp: from, the count (in and out), the count unit
// read before `from`.
constexpr auto kCountUnnormalizedFrame = frame(kPointer, kShort, token_of(Stream::char_count));
// insert_char_count: where the count unit starts, and whether that start
// came from a scan.
constexpr auto kInsertCharCountFrame = frame(kPointer, kShort);

std::int32_t count_input_steps(RuleBody& b) {
    constexpr Local kCount = kCountInputFrame[0];    // parameter 1 (out)
    constexpr Local kWaiting = kCountInputFrame[1];  // characters read but not normalised
    b.bind(kCount, 1);
    b.numeric_local(kWaiting);
    b.no_fence();
    b.call<"count_normalized_inp">();
    b.move_i(kWaiting, 0);
    b.call<"count_unnormalized_inp">(global::text::normalized_count_end, kWaiting);
    b.assign(kCount, static_cast<std::int16_t>(b.read(global::text::normalized_char_count) + b.read(kWaiting)));
    b.write_back(kCount, 1);
    return b.succeed();
}

std::int32_t count_normalized_inp_steps(RuleBody& b) {
    b.no_fence();
    b.call<"count_cumulative_chars">(global::text::normalized_count_end, global::text::norm_start, global::text::normalized_char_count);
    b.copyvar(global::text::normalized_count_end, global::text::norm_start);
    return b.succeed();
}

std::int32_t count_unnormalized_inp_steps(RuleBody& b) {
    constexpr Local kFrom = kCountUnnormalizedFrame[0];       // parameter 1
    constexpr Local kCount = kCountUnnormalizedFrame[1];      // parameter 2 (in and out)
    constexpr Local kCountUnit = kCountUnnormalizedFrame[2];  // the count unit before `from`
    b.bind(kFrom, 1);
    b.bind(kCount, 2);
    b.token_local(kCountUnit);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1: {  // Nothing waits after `from`: the count stands.
                b.lpta_loadp(kFrom);
                if (b.setscan_r(Stream::inp) == 0) {
                    b.lpta_loadp(global::text::input_end);
                    if (b.test_ptr() == 0) {
                        b.write_back(kCount, 2);
                        return b.succeed();
                    }
                }
                step = b.read(global::text::normalized_char_count) == 0 ? 2 : 3;
                break;
            }
            case 2: {  // Nothing normalised yet: all read since the count unit before the next character.
                b.lpta_loadp(kFrom);
                const bool found = b.lpta_tstmover(Stream::inp) == 0 && b.setscan_l(Stream::char_count) == 0 &&
                                   b.savetok(kCountUnit) == 0 && b.advance_tok() == 0;
                const std::int32_t read = b.read(global::text::chars_read);
                b.assign(kCount, static_cast<std::int16_t>(found ? read - b.read(field(kCountUnit, kCountName)) : read));
                b.write_back(kCount, 2);
                return b.succeed();
            }
            case 3: {  // Added to what was counted: all read since the count unit at `from`.
                b.lpta_loadp(kFrom);
                std::int32_t before = 0;
                if (b.lpta_tstctxtr(Stream::char_count) == 0 && b.setscan_l(Stream::char_count) == 0 &&
                    b.savetok(kCountUnit) == 0) {
                    before = b.read(field(kCountUnit, kCountName));
                    b.advance_tok();
                }
                b.assign(kCount,
                         static_cast<std::int16_t>(b.read(global::text::chars_read) + b.read(kCount) - before));
                b.write_back(kCount, 2);
                return b.succeed();
            }
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t insert_char_count_steps(RuleBody& b) {
    constexpr Local kStart = kInsertCharCountFrame[0];    // where the count unit starts
    constexpr Local kScanned = kInsertCharCountFrame[1];  // 1 when the start came from a scan
    // The start found by the scan is the only one: resuming the scan fails.
    constexpr Label kNoOtherStart = 9;
    b.pointer_local(kStart);
    b.numeric_local(kScanned);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1: {  // With no token start, or nothing left to normalise, the count unit before the token's end is rewritten.
                b.lpta_loadp(global::text::last_token_start);
                b.rpta_loadp(global::text::null_ptr);
                const bool no_start = b.compare_ptas() == 0 && b.testeq() == 0;
                bool nothing_left = false;
                if (!no_start) {
                    b.lpta_loadp(global::text::norm_start);
                    if (b.setscan_r(Stream::inp) == 0) {
                        b.lpta_loadp(global::text::input_end);
                        nothing_left = b.test_ptr() == 0;
                    }
                }
                if (no_start || nothing_left) {
                    b.move_i(kScanned, 1);
                    b.lpta_loadp(global::text::last_token_end);
                    if (b.setscan_l(Stream::char_count) != 0 || b.advance_tok() != 0) return b.fail();
                    b.savescptr(kNoOtherStart, kStart);
                } else {
                    b.move_i(kScanned, 0);
                    b.copyvar(kStart, global::text::last_token_start);
                }
                step = 2;
                break;
            }
            case 2:  // One unit holding the running count spans the token. It
                     // ends at a sync of its own before the end of the input,
                     // so that what is read next lies outside it.
                b.lpta_loadp(global::text::last_token_end);
                b.rpta_loadp(global::text::input_end);
                if (b.compare_ptas() == 0 && b.testeq() == 0) {
                    b.insert_l(Stream::inp, 1, constant::driver::no_units, 0);
                    b.lpta_storep(global::text::last_token_end);
                    b.lpta_loadp(global::text::last_token_end);
                    b.proj_def(Stream::char_count);
                }
                b.lpta_loadp(kStart);
                b.rpta_loadp(global::text::last_token_end);
                if (b.insert_2ptv(Stream::char_count, global::text::chars_read, 0) != 0) return b.fail();
                return b.succeed();
            default:
                return b.fail_at(step, kNoOtherStart);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("count_input", kCountInputFrame), &count_input_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("count_normalized_inp", kNoLocals), &count_normalized_inp_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("count_unnormalized_inp", kCountUnnormalizedFrame), &count_unnormalized_inp_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("insert_char_count", kInsertCharCountFrame), &insert_char_count_steps>)

}  // namespace lorvana

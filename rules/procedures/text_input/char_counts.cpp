// Rule module f61_15, counting: every token read gets one char_count unit
// holding the running count of characters read up to its end; how many
// characters wait for normalisation is the running count less the value of
// the count unit before them.
#include <cstdint>

#include "rules/procedures/driver/driver_constants.h"
#include "rules/procedures/text_input/text_input.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

constexpr std::uint8_t kCountName = field_of(Stream::char_count, "name");

}  // namespace

std::int32_t count_input_steps(RuleBody& b) {
    constexpr Local kCount = short_slot(0);    // parameter 1 (out)
    constexpr Local kWaiting = short_slot(1);  // characters read but not normalised
    b.bind(kCount, 1);
    b.numeric_local(kWaiting);
    b.no_fence();
    b.call<"count_normalized_inp">();
    b.move_i(kWaiting, 0);
    b.call<"count_unnormalized_inp">(global::count_mark, kWaiting);
    b.assign(kCount, static_cast<std::int16_t>(b.read(global::normalized_char_count) + b.read(kWaiting)));
    b.write_back(kCount, 1);
    return b.succeed();
}

std::int32_t count_normalized_inp_steps(RuleBody& b) {
    b.no_fence();
    b.call<"count_cumulative_chars">(global::count_mark, global::normalized_mark, global::normalized_char_count);
    b.copyvar(global::count_mark, global::normalized_mark);
    return b.succeed();
}

std::int32_t count_unnormalized_inp_steps(RuleBody& b) {
    constexpr Local kFrom = pointer_slot(0);                          // parameter 1
    constexpr Local kCount = short_slot(1);                           // parameter 2 (in and out)
    constexpr Local kCountUnit = token_slot(2, Stream::char_count);   // the count unit before `from`
    b.bind(kFrom, 1);
    b.bind(kCount, 2);
    b.token_local(kCountUnit);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1: {  // Nothing waits after `from`: the count stands.
                b.lpta_loadp(kFrom);
                if (b.setscan_r(Stream::inp) == 0) {
                    b.lpta_loadp(global::input_end);
                    if (b.test_ptr() == 0) {
                        b.write_back(kCount, 2);
                        return b.succeed();
                    }
                }
                step = b.read(global::normalized_char_count) == 0 ? 2 : 3;
                break;
            }
            case 2: {  // Nothing normalised yet: all read since the count unit before the next character.
                b.lpta_loadp(kFrom);
                const bool found = b.lpta_tstmover(Stream::inp) == 0 && b.setscan_l(Stream::char_count) == 0 &&
                                   b.savetok(kCountUnit) == 0 && b.advance_tok() == 0;
                const std::int32_t read = b.read(global::char_count_value);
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
                         static_cast<std::int16_t>(b.read(global::char_count_value) + b.read(kCount) - before));
                b.write_back(kCount, 2);
                return b.succeed();
            }
            default:
                return b.fail();
        }
    }
}

std::int32_t insert_char_count_steps(RuleBody& b) {
    constexpr Local kStart = pointer_slot(0);  // where the count unit starts
    constexpr Local kScanned = short_slot(1);  // 1 when the start came from a scan
    constexpr Label kNeverResumed = 99;
    b.pointer_local(kStart);
    b.numeric_local(kScanned);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1: {  // With no token start, or nothing left to normalise, the count unit before the token's end is rewritten.
                b.lpta_loadp(global::last_token_start);
                b.rpta_loadp(global::no_unit);
                const bool no_start = b.compare_ptas() == 0 && b.testeq() == 0;
                bool nothing_left = false;
                if (!no_start) {
                    b.lpta_loadp(global::normalized_mark);
                    if (b.setscan_r(Stream::inp) == 0) {
                        b.lpta_loadp(global::input_end);
                        nothing_left = b.test_ptr() == 0;
                    }
                }
                if (no_start || nothing_left) {
                    b.move_i(kScanned, 1);
                    b.lpta_loadp(global::last_token_end);
                    if (b.setscan_l(Stream::char_count) != 0 || b.advance_tok() != 0) return b.fail();
                    b.savescptr(kNeverResumed, kStart);
                } else {
                    b.move_i(kScanned, 0);
                    b.copyvar(kStart, global::last_token_start);
                }
                step = 2;
                break;
            }
            case 2:  // One unit holding the running count spans the token. It
                     // ends at a sync of its own before the end of the input,
                     // so that what is read next lies outside it.
                b.lpta_loadp(global::last_token_end);
                b.rpta_loadp(global::input_end);
                if (b.compare_ptas() == 0 && b.testeq() == 0) {
                    b.insert_l(Stream::inp, 1, kNoUnits, 0);
                    b.lpta_storep(global::last_token_end);
                    b.lpta_loadp(global::last_token_end);
                    b.proj_def(Stream::char_count);
                }
                b.lpta_loadp(kStart);
                b.rpta_loadp(global::last_token_end);
                if (b.insert_2ptv(Stream::char_count, global::char_count_value, 0) != 0) return b.fail();
                return b.succeed();
            default:
                return b.fail();
        }
    }
}

}  // namespace lorvana

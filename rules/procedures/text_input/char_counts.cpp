// Rule module f61_15, counting: every token read gets one char_count unit
// holding the running count of characters read up to its end; how many
// characters wait for normalisation is the running count less the value of
// the count unit before them.
#include <cstdint>

#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/text_input/place_reads.h"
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
// insert_char_count: where the count unit starts.
constexpr auto kInsertCharCountFrame = frame(kPointer);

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
            case 1:  // Nothing waits after `from`: the count stands.
                if (text_input::no_unit_between(b, kFrom, global::text::input_end, Stream::inp)) {
                    b.write_back(kCount, 2);
                    return b.succeed();
                }
                step = b.read(global::text::normalized_char_count) == 0 ? 2 : 3;
                break;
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
    constexpr Local kStart = kInsertCharCountFrame[0];  // where the count unit starts
    constexpr Label kGivenStart = 2;    // the token's own start
    constexpr Label kScannedStart = 3;  // a start found by a scan, each sync before that unit in turn
    constexpr Label kNoStartLeft = 4;
    b.pointer_local(kStart);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // With no token start, or nothing left to normalise, the count unit
                     // before the token's end is rewritten: its start is one unit left.
                if (!place_tests::is_null(b, global::text::last_token_start) &&
                    !text_input::no_unit_between(b, global::text::norm_start, global::text::input_end, Stream::inp)) {
                    b.copyvar(kStart, global::text::last_token_start);
                    step = kGivenStart;
                    break;
                }
                b.bspush_ca(kNoStartLeft);
                b.lpta_loadp(global::text::last_token_end);
                step = b.setscan_l(Stream::char_count) != 0 || b.advance_tok() != 0 ? b.backtrack() : kScannedStart;
                break;
            case kGivenStart:  // One unit holding the running count spans the token. Its end is
                               // where gettok left the token's end; the boundary that gettok
                               // gives the next token ends the unit there.
                b.lpta_loadp(kStart);
                b.rpta_loadp(global::text::last_token_end);
                if (b.insert_2ptv(Stream::char_count, global::text::chars_read, 0) != 0) return b.fail();
                return b.succeed();
            case kScannedStart:  // The same from the scanned start; when that span cannot take the
                                 // unit, the next sync leftward before the same unit is tried
                                 // (never across a unit); with none left the procedure fails.
                b.savescptr(kScannedStart, kStart);
                b.lpta_loadp(kStart);
                b.rpta_loadp(global::text::last_token_end);
                if (b.insert_2ptv(Stream::char_count, global::text::chars_read, 0) != 0) {
                    step = b.backtrack();
                    break;
                }
                return b.succeed();
            default:
                return b.fail_at(step, kNoStartLeft);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("count_input", kCountInputFrame), &count_input_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("count_normalized_inp", kNoLocals), &count_normalized_inp_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("count_unnormalized_inp", kCountUnnormalizedFrame), &count_unnormalized_inp_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("insert_char_count", kInsertCharCountFrame), &insert_char_count_steps>)

}  // namespace lorvana

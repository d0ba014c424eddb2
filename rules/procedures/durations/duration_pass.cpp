// Rule module f61_04, the duration pass of one syllable: the stages that
// give the syllable between `syll_start` and `syll_end` its `Ms` units, and
// the syllable's start and end times, which the intonation rules read.
// Every stage is a plain statement: a stage that fails leaves what it
// inserted and the later stages run all the same.
#include <cstdint>

#include "rules/procedures/shared/fixed_point.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

// set_syll_offset_vals: the milliseconds from `time_ref` to the syllable
// (fixed), and the syllable's own length (whole ms).
constexpr auto kOffsetFrame = frame(kFixed, kShort);

std::int32_t generate_durations_steps(RuleBody& b) {
    b.no_fence();
    // The transitions first, since the acoustic nucleus is bounded by them;
    // the offsets last, since they count every unit the stages put in.
    b.call<"insert_transitions">();
    b.call<"insert_pause_durs">();
    b.call<"find_nucleus">();
    b.call<"find_acoustic_nuc">();
    b.call<"assign_phone_durs">();
    b.call<"set_syll_offset_vals">();
    return b.succeed();
}

std::int32_t assign_phone_durs_steps(RuleBody& b) {
    b.no_fence();
    // The onset, then the coda, then the nucleus: the nucleus rules read
    // the consonants' durations around it.
    b.call<"assign_cons_durs">(global::durations::syll_start, global::durations::nuc_start);
    b.call<"assign_cons_durs">(global::durations::nuc_end, global::durations::syll_end);
    b.call<"assign_nuc_durs">();
    return b.succeed();
}

std::int32_t set_syll_offset_vals_steps(RuleBody& b) {
    constexpr Local kToStart = kOffsetFrame[0];
    constexpr Local kLength = kOffsetFrame[1];
    b.numeric_local(kToStart);
    b.numeric_local(kLength);
    b.no_fence();
    // The time of `time_ref` is known; the syllable starts the units
    // between it and `syll_start` later (whole ms, so any fraction comes
    // from `time_ref_time`).
    b.move_i(kToStart, 0);
    b.lpta_rpta_loadp(global::durations::time_ref, global::durations::syll_start);
    b.dur_expr(Stream::Ms, kToStart);
    b.move_f(global::durations::syll_start_time,
             fixed_point::to_cell(std::int64_t{b.read_fixed(global::durations::time_ref_time)} + b.read_fixed(kToStart)));
    // It ends its own units later; none gives an end equal to the start.
    b.lpta_rpta_loadp(global::durations::syll_start, global::durations::syll_end);
    b.dur_expr(Stream::Ms, kLength);
    b.move_f(global::durations::syll_end_time,
             fixed_point::to_cell(std::int64_t{b.read_fixed(global::durations::syll_start_time)} +
                                std::int64_t{b.read(kLength)} * fixed_point::kFixedOne));
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("generate_durations", kNoLocals), &generate_durations_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("assign_phone_durs", kNoLocals), &assign_phone_durs_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("set_syll_offset_vals", kOffsetFrame), &set_syll_offset_vals_steps>)

}  // namespace lorvana

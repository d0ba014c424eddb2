// The tests and steps that the duration and transition rules share: the
// fields of the phone they look at, the four scans they start from the
// phone being timed, the stress test of a row, and the write of the
// consonant's duration.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/procedures/shared/fixed_point.h"
#include "rules/procedures/shared/phone_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana::durations {

inline constexpr std::uint8_t kCon = value_of(Stream::phone, "class", "con");
inline constexpr std::uint8_t kSonority = field_of(Stream::phone, "sonority");
inline constexpr std::uint8_t kSon = value_of(Stream::phone, "sonority", "son");
inline constexpr std::uint8_t kManner = field_of(Stream::phone, "manner_of_artic");
inline constexpr std::uint8_t kStop = value_of(Stream::phone, "manner_of_artic", "stop");
inline constexpr std::uint8_t kVoicing = field_of(Stream::phone, "voicing");
inline constexpr std::uint8_t kVoiced = value_of(Stream::phone, "voicing", "voic");

// The consonant's duration, in whole ms (cons_dur holds fixed-point ms).
inline void set_cons_dur(RuleBody& b, std::int32_t ms) {
    b.move_f(global::durations::cons_dur, fixed_point::fixed_from_int(ms));
}
// ... as the change of a rule of a list (rule_list.h).
template <std::int32_t Ms>
void set_cons_dur_to(RuleBody& b) {
    set_cons_dur(b, Ms);
}

// A rule's change that puts the number `N` into the numeric cell (a
// transition's length in whole ms).
template <Var Cell, std::int16_t N>
void move_i_to(RuleBody& b) {
    b.move_i(Cell, N);
}

// A fresh phone scan from the phone being timed: rightward from its end
// (the phone after it), leftward from its start (the phone before it),
// rightward from its start (the phone itself), or leftward from its end
// (the phone itself, seen from the transition point). False when none
// starts.
inline bool scan_after(RuleBody& b) {
    return scan_steps::scan_right_from(b, Stream::phone, global::durations::trans_point);
}
inline bool scan_before(RuleBody& b) {
    return scan_steps::scan_left_from(b, Stream::phone, global::durations::trans_phone_start);
}
inline bool scan_self(RuleBody& b) {
    return scan_steps::scan_right_from(b, Stream::phone, global::durations::trans_phone_start);
}
inline bool scan_before_point(RuleBody& b) {
    return scan_steps::scan_left_from(b, Stream::phone, global::durations::trans_point);
}

// Does the phone at the scan carry a stress other than primary? No phone:
// it does not (unlike a negated phone_tests::stress_is). The scan does not
// move.
inline bool stress_not_primary(RuleBody& b) {
    if (b.npush_fld(Stream::phone, phone_tests::kStress) != 0) return false;
    b.npush_i(1);
    return b.if_testneq() == 0;
}

}  // namespace lorvana::durations

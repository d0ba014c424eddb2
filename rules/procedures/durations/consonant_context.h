// The tests and steps that the consonant duration rules share: the fields
// of the phone they look at, the three scans they start from the
// consonant, a field or stress test that steps over the phone, the
// negated field test of a row, and the write of the duration.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/procedures/durations/fixed_arithmetic.h"
#include "rules/program/rule_body.h"

namespace lorvana::durations {

inline constexpr std::uint8_t kClass = field_of(Stream::phone, "class");
inline constexpr std::uint8_t kCon = value_of(Stream::phone, "class", "con");
inline constexpr std::uint8_t kSonority = field_of(Stream::phone, "sonority");
inline constexpr std::uint8_t kSon = value_of(Stream::phone, "sonority", "son");
inline constexpr std::uint8_t kStress = field_of(Stream::phone, "stress");
inline constexpr std::uint8_t kManner = field_of(Stream::phone, "manner_of_artic");
inline constexpr std::uint8_t kStop = value_of(Stream::phone, "manner_of_artic", "stop");
inline constexpr std::uint8_t kVoicing = field_of(Stream::phone, "voicing");
inline constexpr std::uint8_t kVoiced = value_of(Stream::phone, "voicing", "voic");

// Durations are fixed-point ms; a whole or tenth ms given as tenths.
inline void set_cons_dur(RuleBody& b, std::int64_t tenths) { b.move_f(global::durations::cons_dur, to_cell(tenths * 1000)); }

// A fresh phone scan: rightward from after the consonant, leftward from
// before it, or rightward over the consonant itself. 0 when it starts.
inline std::int32_t scan_after(RuleBody& b) {
    b.lpta_loadp(global::durations::trans_point);
    return b.setscan_r(Stream::phone);
}
inline std::int32_t scan_before(RuleBody& b) {
    b.lpta_loadp(global::durations::trans_phone_start);
    return b.setscan_l(Stream::phone);
}
inline std::int32_t scan_self(RuleBody& b) {
    b.lpta_loadp(global::durations::trans_phone_start);
    return b.setscan_r(Stream::phone);
}

// The phone at the scan has this value, and is stepped over. 0 when it holds.
inline std::int32_t phone_is(RuleBody& b, std::uint8_t f, std::uint8_t v) {
    return b.testFldeq(Stream::phone, f, v) != 0 || b.advance_tok() != 0 ? 1 : 0;
}

// The phone at the scan has a stress other than primary, and is stepped
// over. No phone: the condition does not hold.
inline std::int32_t stress_not_primary(RuleBody& b) {
    if (b.npush_fld(Stream::phone, kStress) != 0) return 1;
    b.npush_i(1);
    return b.if_testneq() != 0 || b.advance_tok() != 0 ? 1 : 0;
}

// The negative half of "a consonant whose FIELD is not VALUE": when the
// phone at the scan has it, the whole row fails (cut over the block); else
// the block's alternative resumes at `otherwise`, which closes the block.
inline Label unless_phone_is(RuleBody& b, Label otherwise, std::uint8_t f, std::uint8_t v) {
    b.bspush_ca_scan_boa(otherwise);
    return b.testFldeq(Stream::phone, f, v) == 0 ? b.backtrack(1) : b.backtrack();
}

}  // namespace lorvana::durations

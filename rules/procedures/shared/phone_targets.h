// Steps that the consonant procedures (rule module f61_26) and the vowel
// procedures (f61_29) share: the scans of the phone whose targets are set
// and of its two neighbours, a voice default scaled by tenths, and the rows
// of the two dispatches that hand a phone to its procedure.
//
// The phone being set lies between the pointer cells the consonant rules
// call cur_phone_pos and next_phone_pos and the vowel rules phone_start_ptr
// and phone_end_ptr: the same two cells.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/procedures/shared/fixed_point.h"
#include "rules/procedures/shared/phone_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana::phone_targets {

// The phone itself: a rightward scan from its start. False when the scan
// cannot start.
inline bool current_phone(RuleBody& b) {
    return scan_steps::scan_right_from(b, Stream::phone, global::intonation::cur_phone_pos);
}
// The phone before it: a leftward scan from its start.
inline bool phone_before(RuleBody& b) {
    return scan_steps::scan_left_from(b, Stream::phone, global::intonation::cur_phone_pos);
}
// The phone after it: a rightward scan from its end.
inline bool phone_after(RuleBody& b) {
    return scan_steps::scan_right_from(b, Stream::phone, global::intonation::next_phone_pos);
}

// tenths/10 of the whole number in `v`, in the rules' fixed point, as a
// whole number (a bandwidth from a voice default).
inline std::int32_t tenths_of(RuleBody& b, Var v, std::int32_t tenths) {
    using namespace fixed_point;
    return whole_of(fixed_div(fixed_from_int(tenths * b.read(v)), fixed_from_int(10)));
}

// A row of a dispatch: the one phone it selects (a one-phone constant) and
// the procedure that sets that phone's targets.
using RowCall = std::int32_t (*)(RuleBody&);
template <SymbolName Name>
std::int32_t call_row(RuleBody& b) {
    return b.call<Name>();
}
struct DispatchRow {
    Constant phone;
    RowCall procedure;
};

}  // namespace lorvana::phone_targets

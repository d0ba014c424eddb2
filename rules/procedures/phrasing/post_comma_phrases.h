// What the short phrases after a comma share: how many words the phrase
// holds, and how a tag or a vocative is set off from the phrase before it
// (the context its own phrase is built with, a short pause at the comma,
// and a low fall at the end of the phrase before).
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana::phrasing {

// Does the phrase from `start` to `end` hold exactly `count` words (1 or
// 2)? The word scan is left after them.
inline bool words_up_to(RuleBody& b, Var start, Var end, int count) {
    using namespace scan_steps;
    return scan_right_from(b, Stream::word, start) && passes(b) && (count < 2 || passes(b)) && scan_is_at(b, end);
}

// A tag or a vocative starts at `start`: its phrase is built with the
// context code `context`, the pause before it shrinks to 50, and the
// phrase unit just before it (its bounds kept in `prev_end` and
// `prev_start`) gets the low fall l / HLS / lb. With no phrase before it,
// nothing is retoned. Answers the step to go on at, `done` either way:
// a retone that cannot be made backtracks to it. `here` is the step that
// calls it.
inline Label set_off_from_phrase_before(RuleBody& b, Var context, Var start, Var prev_end, Var prev_start,
                                        Label here, Label done) {
    using namespace scan_steps;
    constexpr std::uint8_t kNucTone = field_of(Stream::inton_phr, "nuc_tone");
    constexpr std::uint8_t kPhrTone = field_of(Stream::inton_phr, "phr_tone");
    constexpr std::uint8_t kBoundTone = field_of(Stream::inton_phr, "bound_tone");
    constexpr std::uint8_t kNucHLS = value_of(Stream::inton_phr, "nuc_tone", "HLS");
    constexpr std::uint8_t kPhrLow = value_of(Stream::inton_phr, "phr_tone", "l");
    constexpr std::uint8_t kBoundLow = value_of(Stream::inton_phr, "bound_tone", "lb");
    b.copyvar(global::phrasing::prev_phr_context, context);
    b.call<"adjust_prev_phr_pause">(start, global::phrasing::pause_50);
    b.starttest(done);
    if (!scan_left_from(b, Stream::inton_phr, start) || b.advanc() != 0) return b.backtrack();
    keep_scan_place(b, here, prev_end);
    if (!passes(b)) return b.backtrack();
    keep_scan_place(b, here, prev_start);
    b.lpta_rpta_loadp(prev_start, prev_end);
    if (b.mark_s(Stream::inton_phr, kPhrTone, kPhrLow, 0) != 0) return b.backtrack();
    b.lpta_rpta_loadp(prev_start, prev_end);
    if (b.mark_s(Stream::inton_phr, kNucTone, kNucHLS, 0) != 0) return b.backtrack();
    b.lpta_rpta_loadp(prev_start, prev_end);
    b.mark_s(Stream::inton_phr, kBoundTone, kBoundLow, 0);
    return done;
}

}  // namespace lorvana::phrasing

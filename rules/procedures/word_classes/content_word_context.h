// What the content-word choices of rule module f61_31 read and change
// beyond what the function-word choices do: a clitic pronoun after an
// enclitic hyphen (cedo-lhe, sobre-o), the places around one phone of the
// word counted from either edge, a numeric mark (stress) on the word, and
// the stressed verb reading that como and sobre share.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/procedures/shared/scan_steps.h"
#include "rules/procedures/word_classes/function_word_context.h"
#include "rules/procedures/word_classes/word_letters.h"
#include "rules/program/rule_body.h"

namespace lorvana::word_classes {

// Is the word followed by an enclitic hyphen and then by a clitic pronoun
// (cat2 pro or pro_det, or the a of vi-a)? A hyphen with no word after it
// is no clitic.
inline bool clitic_follows(RuleBody& b, Var start, Var end) {
    return b.call<"followed_by_hyphen">(start, end) == 0 &&
           (next_has(b, end, kCat2, value_of(Stream::word, "cat2", "pro")) ||
            next_has(b, end, kCat2, value_of(Stream::word, "cat2", "pro_det")) ||
            next_has(b, end, kSubcat, value_of(Stream::word, "subcat", "a")));
}

// The places before and after the k-th phone of the word, counted from
// its start: `left` and `right` get them, in the order of the phone
// stream. A place the scan does not reach (a word of fewer phones, within
// the fence) stays as it was, so a replacement between them fails.
// judgement: savescptr the places are kept as reads: a retry at a
// coincident sync spans the same phone, so it cannot make a failed
// replacement succeed.
inline void phone_places_from_start(RuleBody& b, Var start, int k, Var left, Var right, Label label) {
    if (!scan_steps::scan_right_from(b, Stream::phone, start) || !further(b, k - 1)) return;
    scan_steps::keep_scan_place(b, label, left);
    phone_passed_into(b, label, right);
}

// The same, counted from the word's end leftward: the k-th phone from the
// end lies between `left` and `right`.
inline void phone_places_from_end(RuleBody& b, Var end, int k, Var left, Var right, Label label) {
    if (!scan_steps::scan_left_from(b, Stream::phone, end) || !further(b, k - 1)) return;
    scan_steps::keep_scan_place(b, label, right);
    phone_passed_into(b, label, left);
}

// `field` := `level` (an integer field: the stress level) on the word;
// false when the mark cannot be made.
inline bool mark_word_level(RuleBody& b, Var start, Var end, std::uint8_t field, std::int16_t level) {
    b.lpta_rpta_loadp(start, end);
    return b.mark_i(Stream::word, field, level, 0) == 0;
}

// The marks of a stressed inflected verb in the singular (eu cedo, eu
// como, sobre-lhe), in order; false at the first that cannot be made.
inline bool mark_stressed_verb(RuleBody& b, Var start, Var end) {
    constexpr Mark kVerbMarks[] = {{kCategory, value_of(Stream::word, "category", "verb")},
                                   {kCat2, value_of(Stream::word, "cat2", "inflect")},
                                   {kNumber, value_of(Stream::word, "number", "sg")}};
    return mark_in_order(b, start, end, kVerbMarks) && mark_word_level(b, start, end, kStressLevel, 1);
}

// The verb whose second phone is the closed o (eu como, que sobre), the
// procedure's answer: its marks (a mark that cannot be made ends it with
// success), then the phone between `left` and `right`, kept here (a word
// of fewer phones fails, its marks made), then its stress.
// judgement: starttest_l the replacement opens no test of its own:
// nothing is retried after it, and its failure fails the procedure.
inline std::int32_t closed_o_verb(RuleBody& b, Var start, Var end, Var left, Var right, Label label) {
    if (!mark_stressed_verb(b, start, end)) return b.succeed();
    phone_places_from_start(b, start, 2, left, right, label);
    if (!replace_phone(b, left, right, constant::word_classes::closed_o_phone)) return b.fail();
    b.call<"mark_word_stress">(start, global::stress_1);
    return b.succeed();
}

}  // namespace lorvana::word_classes

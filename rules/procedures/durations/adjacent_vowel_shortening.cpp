// Rule module f61_28: an unstressed vowel in hiatus. Before a stressed
// vowel of its word it is short, most in di and ti ("diabo", "tiara"),
// less in a plain hiatus ("teatro", "fiado"), and after a stressed one
// less again; a word-final vowel before the next word's unstressed vowel
// nearly merges with it, and before a stressed one keeps about its
// length; an unstressed vowel amid two others is cut to a glide's length.
#include <cstdint>

#include "rules/procedures/durations/nucleus_steps.h"
#include "rules/procedures/shared/phone_tests.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/rule_list.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using namespace phone_tests;
using namespace rule_lists;
using namespace nucleus_steps;
using place_tests::same_place;
using scan_steps::boundary_at_scan;
using scan_steps::keep_scan_place;
using scan_steps::scan_is_at;
using scan_steps::scan_right_from;

namespace g = global::durations;
namespace c = constant::durations;

constexpr std::uint8_t kVowel = value_of(Stream::phone, "class", "vow");
constexpr std::uint8_t kNasality = field_of(Stream::phone, "nasality");
constexpr std::uint8_t kNasalized = value_of(Stream::phone, "nasality", "nasalized");

// The phrase fences the scans; the edge is a word boundary.
constexpr Constant kPhraseFence = c::string_l;
constexpr Constant kEdge = c::edge_streams;

constexpr auto kAdjacentFrame = frame(kFixed, kShort, kPointer);
constexpr Local kFactor = kAdjacentFrame[0];
constexpr Local kLimit = kAdjacentFrame[1];
constexpr Local kP = kAdjacentFrame[2];  // a place a row comes back to

template <std::int32_t F, std::int16_t Limit>
constexpr RuleChange scale = &scale_nucleus_by<kFactor, kLimit, F, Limit>;

constexpr Label kSituation = 1;
constexpr Label kAfterList = 10;   // situation 1, a stressed vowel after
constexpr Label kBeforeList = 20;  // situation 2, a stressed phone before
constexpr Label kWordEndList = 30; // situation 3, the word's end
constexpr Label kRunList = 40;     // situation 4, a run of unstressed vowels
constexpr Label kDone = 50;

bool keep_p(RuleBody& b) {
    keep_scan_place(b, kDone, kP);
    return true;
}
bool right_of_p(RuleBody& b) { return scan_right_from(b, Stream::phone, kP); }
// No word boundary where the scan stands: a plain read, the rows going on
// from a fresh scan or past the phone the scan already faces.
bool no_edge(RuleBody& b) { return !boundary_at_scan(b, kEdge); }
bool stressed_vowel_passes(RuleBody& b) { return has(b, kClass, kVowel) && stress_is(b, 1) && passes(b); }
bool unstressed_vowel_passes(RuleBody& b) { return has(b, kClass, kVowel) && stress_is(b, 0) && passes(b); }

// The nucleus ends in di or ti (G, H), or in e or i (J, A).
bool ends_in_di_or_ti(RuleBody& b) {
    return (scan_last_of_nucleus(b) && b.test_string_s(Stream::phone, 3, c::string_g) == 0) ||
           (scan_last_of_nucleus(b) && b.test_string_s(Stream::phone, 3, c::string_h) == 0);
}
bool ends_in_hiatus_vowel(RuleBody& b) {
    return scan_last_of_nucleus(b) && (named_by(b, c::string_j) || named_by(b, c::string_a));
}

// Situation 1: before a stressed vowel of the same word.
constexpr ListRule kAfterRules[] = {
    {&ends_in_di_or_ti, scale<factor(0.5), 50>},
    {&ends_in_hiatus_vowel, scale<factor(0.7), 70>},
};
// Situation 2: after a stressed phone of the same word, before a vowel.
constexpr ListRule kBeforeRules[] = {
    {&ends_in_di_or_ti, scale<factor(0.6), 60>},
    {&ends_in_hiatus_vowel, scale<factor(0.8), 80>},
};
// Situation 3: the nucleus ends its word.
bool next_word_stressed(RuleBody& b) { return scan_after_nucleus(b) && stressed_vowel_passes(b); }
constexpr ListRule kWordEndRules[] = {
    // 3a: an oral vowel before the next word's unstressed vowel.
    {[](RuleBody& b) {
         return scan_last_of_nucleus(b) && keep_p(b) && !has(b, kNasality, kNasalized) && passes(b) &&
                right_of_p(b) && unstressed_vowel_passes(b);
     },
     scale<factor(0.4), 50>},
    // 3b: i or u before a stressed a ("tio Ana"), 3c any other before a
    // stressed vowel.
    {[](RuleBody& b) {
         return next_word_stressed(b) && scan_last_of_nucleus(b) && keep_p(b) &&
                (named(b, phone("i")) || named(b, phone("u"))) && passes(b) && right_of_p(b) &&
                named_by(b, c::string_k);
     },
     scale<factor(1.1), 130>},
    {&next_word_stressed, scale<factor(1.1), 80>},
};
// Situation 4: one unstressed vowel between two others of its word, or
// after two.
constexpr ListRule kRunRules[] = {
    {[](RuleBody& b) {
         return scan_before_nucleus(b) && keep_p(b) && no_edge(b) && unstressed_vowel_passes(b) && right_of_p(b) &&
                unstressed_vowel_passes(b) && scan_is_at(b, g::nuc_end) && unstressed_vowel_passes(b);
     },
     scale<factor(0.2), 20>},
    {[](RuleBody& b) {
         return scan_before_nucleus(b) && keep_p(b) && no_edge(b) && unstressed_vowel_passes(b) && no_edge(b) &&
                unstressed_vowel_passes(b) && right_of_p(b) && unstressed_vowel_passes(b) &&
                scan_is_at(b, g::nuc_end);
     },
     scale<factor(0.2), 20>},
};
constexpr RuleList kAfterRuleList = rule_list(kAfterList, kAfterRules, kDone);
constexpr RuleList kBeforeRuleList = rule_list(kBeforeList, kBeforeRules, kDone);
constexpr RuleList kWordEndRuleList = rule_list(kWordEndList, kWordEndRules, kDone);
constexpr RuleList kRunRuleList = rule_list(kRunList, kRunRules, kDone);

// The entry conditions: no word boundary between the nucleus and a
// stressed vowel after it; a stressed phone right before the nucleus in
// its word and a vowel after the nucleus vowel.
bool stressed_vowel_after(RuleBody& b) { return scan_after_nucleus(b) && no_edge(b) && stressed_vowel_passes(b); }
bool stressed_phone_before(RuleBody& b) {
    return scan_before_nucleus(b) && keep_p(b) && no_edge(b) && stress_is(b, 1) && passes(b) && right_of_p(b) &&
           passes(b) && has_and_passes(b, kClass, kVowel);
}

// The first situation that holds, and then only its rows.
constexpr ListRule kSituationRules[] = {
    {&stressed_vowel_after, nullptr, kAfterList},
    {&stressed_phone_before, nullptr, kBeforeList},
    {[](RuleBody& b) { return same_place(b, g::nuc_end, g::word_end); }, nullptr, kWordEndList},
    {[](RuleBody&) { return true; }, nullptr, kRunList},
};
constexpr RuleList kSituationList = rule_list(kSituation, kSituationRules, kDone);

std::int32_t shorten_adjacent_vows_steps(RuleBody& b) {
    b.numeric_local(kFactor);
    b.numeric_local(kLimit);
    b.pointer_local(kP);
    b.no_fence();
    b.fence(1, kPhraseFence);
    for (Label step = kSituation;;) {
        if (run_listed_rule(b, step, kSituationList, kAfterRuleList, kBeforeRuleList, kWordEndRuleList,
                            kRunRuleList)) {
            continue;
        }
        switch (step) {
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("shorten_adjacent_vows", kAdjacentFrame), &shorten_adjacent_vows_steps>)

}  // namespace lorvana

// Rule module f61_28: the unstressed vowel of a content word. Before the
// stress it loses most when it opens the word (a single vowel, "elefante"),
// and more before a secondary stress; after the stress a final unstressed
// vowel is reduced ("casa", "pedra") more than one that ends its phrase,
// which the phrase-final lengthening takes up again. is_simple_nucleus
// tells a nucleus of one vowel from one with a glide.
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
using scan_steps::scan_is_at;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;

namespace g = global::durations;
namespace c = constant::durations;

constexpr std::uint8_t kVowel = value_of(Stream::phone, "class", "vow");
constexpr std::uint8_t kManner = field_of(Stream::phone, "manner_of_artic");
constexpr std::uint8_t kGlide = value_of(Stream::phone, "manner_of_artic", "glid");

// ---- is_simple_nucleus() -----------------------------------------------------------

std::int32_t is_simple_nucleus_steps(RuleBody& b) {
    b.no_fence();
    // A vowel, and the nucleus ends right after it.
    if (scan_first_of_nucleus(b) && has_and_passes(b, kClass, kVowel) && scan_is_at(b, g::nuc_end)) {
        return b.succeed();
    }
    return b.fail();
}

// ---- shorten_unstress() ------------------------------------------------------------

constexpr auto kUnstressFrame = frame(kFixed, kShort);
constexpr Local kFactor = kUnstressFrame[0];
constexpr Local kLimit = kUnstressFrame[1];

template <std::int32_t F, std::int16_t Limit>
constexpr RuleChange scale = &scale_nucleus_by<kFactor, kLimit, F, Limit>;

// The word begins with this syllable's vowel.
bool word_starts_at_vowel(RuleBody& b) { return same_place(b, g::word_start, g::nuc_start); }
bool simple_nucleus(RuleBody& b) { return b.call<"is_simple_nucleus">() == 0; }
// The syllable opens a word: a word boundary at its start.
bool boundary_at_syllable_start(RuleBody& b) {
    return scan_left_from(b, Stream::syllable, g::syll_start) && boundary_at_scan(b, c::syllable_start_edge);
}
// A syllable opening its word after an unstressed one.
bool word_initial_after_unstressed(RuleBody& b) {
    return boundary_at_syllable_start(b) && previous_syllable_stress_is(b, 0);
}

// Table A, before the stressed syllable.
constexpr Label kBefore = 1;
constexpr Label kAfter = 20;
constexpr Label kWhichSide = 40;
constexpr Label kDone = 41;
constexpr ListRule kBeforeRules[] = {
    // A1 to A3: the word begins with the vowel ("elefante", "ação").
    {[](RuleBody& b) { return word_starts_at_vowel(b) && simple_nucleus(b); }, scale<factor(0.40), 40>},
    {[](RuleBody& b) { return word_starts_at_vowel(b) && next_syllable_stress_is(b, 2); }, scale<factor(0.55), 55>},
    {[](RuleBody& b) { return word_starts_at_vowel(b); }, scale<factor(0.65), 55>},
    // A4, A5: before a secondary stress.
    {[](RuleBody& b) {
         return !word_starts_at_vowel(b) && next_syllable_stress_is(b, 2) && word_initial_after_unstressed(b);
     },
     scale<factor(0.55), 55>},
    {[](RuleBody& b) { return !word_starts_at_vowel(b) && next_syllable_stress_is(b, 2); }, scale<factor(0.60), 60>},
    // A6: after a secondary stress.
    {[](RuleBody& b) { return !word_starts_at_vowel(b) && previous_syllable_stress_is(b, 2); },
     scale<factor(0.60), 60>},
    // A7, A8: a word's first syllable after an unstressed one.
    {[](RuleBody& b) { return !word_starts_at_vowel(b) && word_initial_after_unstressed(b) && simple_nucleus(b); },
     scale<factor(0.55), 45>},
    {[](RuleBody& b) { return !word_starts_at_vowel(b) && word_initial_after_unstressed(b); },
     scale<factor(0.60), 50>},
    // A9
    {[](RuleBody& b) { return !word_starts_at_vowel(b); }, scale<factor(0.70), 60>},
};
constexpr RuleList kBeforeList = rule_list(kBefore, kBeforeRules, kDone);

// Table B, after the stressed syllable.
bool phrase_final_nucleus(RuleBody& b) { return same_place(b, g::nuc_end, g::inton_phr_end); }
bool nucleus_ends_in_glide(RuleBody& b) { return scan_last_of_nucleus(b) && has_and_passes(b, kManner, kGlide); }
constexpr ListRule kAfterRules[] = {
    // B1, B2: the nucleus ends the phrase.
    {[](RuleBody& b) { return phrase_final_nucleus(b) && nucleus_ends_in_glide(b); }, scale<factor(0.95), 95>},
    {&phrase_final_nucleus, scale<factor(0.80), 80>},
    // B3: i or u before u~.
    {[](RuleBody& b) {
         return scan_last_of_nucleus(b) && (named(b, phone("i")) || named(b, phone("u"))) && passes(b) &&
                scan_after_nucleus(b) && named(b, phone("u~")) && passes(b);
     },
     scale<factor(0.95), 130>},
    // B4: a glide ends the nucleus.
    {&nucleus_ends_in_glide, scale<factor(0.90), 90>},
    // B5: after an unstressed syllable, the syllable ends the phrase.
    {[](RuleBody& b) {
         return previous_syllable_stress_is(b, 0) && scan_right_from(b, Stream::syllable, g::syll_start) &&
                passes(b) && scan_is_at(b, g::inton_phr_end);
     },
     scale<factor(0.80), 80>},
    // B6: any other, a final unstressed vowel inside its phrase most.
    {[](RuleBody&) { return true; }, scale<factor(0.60), 50>},
};
constexpr RuleList kAfterList = rule_list(kAfter, kAfterRules, kDone);

// An unstressed syllable: its own unit says so too.
bool unstressed_syllable(RuleBody& b) {
    return scan_right_from(b, Stream::syllable, g::syll_start) && syllable_stress_is(b, 0);
}

std::int32_t shorten_unstress_steps(RuleBody& b) {
    b.numeric_local(kFactor);
    b.numeric_local(kLimit);
    b.no_fence();
    // judgement: shorten_unstress the fence is the phrase (1444), as ruled; each test of the
    // next or previous syllable takes one step, the first of its scan, which the fence never
    // refuses, so the syllable before a word's first one is the previous word's last.
    b.fence(1, c::unstress_fence);
    if (epenthetic_nucleus(b)) return b.fail();
    for (Label step = kWhichSide;;) {
        if (run_listed_rule(b, step, kBeforeList, kAfterList)) continue;
        switch (step) {
            case kWhichSide: {  // Before the stress, after it, or the stress itself.
                const std::int32_t position = b.read(g::stress_position);
                const std::int32_t stressed = b.read(global::inton_pos_2);
                if (position < stressed && unstressed_syllable(b)) {
                    step = kBefore;
                } else if (position > stressed && unstressed_syllable(b)) {
                    step = kAfter;
                } else {
                    return b.succeed();
                }
                break;
            }
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("is_simple_nucleus", kNoLocals), &is_simple_nucleus_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("shorten_unstress", kUnstressFrame), &shorten_unstress_steps>)

}  // namespace lorvana

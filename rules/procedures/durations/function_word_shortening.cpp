// Rule module f61_28: the vowels of the function words (a negative stress
// level). A word of one vowel between two word boundaries ("e", "que",
// "eu", "o") loses a part first; then every syllable is shortened once
// more by its place in the phrase and its phones: least at the phrase's
// edges and after a minor phrase's edge, most in "de" ([dZi]) before a
// voiceless consonant.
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
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;

namespace g = global::durations;
namespace c = constant::durations;

constexpr std::uint8_t kVowel = value_of(Stream::phone, "class", "vow");
constexpr std::uint8_t kConsonant = value_of(Stream::phone, "class", "con");
constexpr std::uint8_t kManner = field_of(Stream::phone, "manner_of_artic");
constexpr std::uint8_t kGlide = value_of(Stream::phone, "manner_of_artic", "glid");
constexpr std::uint8_t kNasality = field_of(Stream::phone, "nasality");
constexpr std::uint8_t kNasalized = value_of(Stream::phone, "nasality", "nasalized");
constexpr std::uint8_t kVoicing = field_of(Stream::phone, "voicing");
constexpr std::uint8_t kVoiced = value_of(Stream::phone, "voicing", "voic");
constexpr std::uint8_t kSonority = field_of(Stream::phone, "sonority");
constexpr std::uint8_t kSonorant = value_of(Stream::phone, "sonority", "son");

// The phrase fences the scans and must not be the edge a row starts at;
// the edge is a word boundary.
constexpr Constant kPhraseFence = c::string_l;
constexpr Constant kEdge = c::edge_streams;

constexpr auto kFunctionFrame = frame(kFixed, kShort, kPointer);
constexpr Local kFactor = kFunctionFrame[0];
constexpr Local kLimit = kFunctionFrame[1];
constexpr Local kP = kFunctionFrame[2];  // a place a row comes back to

template <std::int32_t F, std::int16_t Limit>
constexpr RuleChange scale = &scale_nucleus_by<kFactor, kLimit, F, Limit>;

// Phase 1 at labels 1 to 9, phase 2 from 10 on, the sub-table of row M
// from 30 on.
constexpr Label kRowA = 1;
constexpr Label kRowAOneBack = 2;
constexpr Label kRowB = 3;
constexpr Label kRowBAfterS = 4;
constexpr Label kRowC = 5;
constexpr Label kPlace = 10;
constexpr Label kRowK = 24;
constexpr Label kRowKAfterPhone = 25;
constexpr Label kAfterDe = 30;
constexpr Label kDone = 40;

// p := where the scan stands; a row comes back to it with a fresh scan.
bool keep_p(RuleBody& b) {
    keep_scan_place(b, kDone, kP);
    return true;
}
bool right_of_p(RuleBody& b) { return scan_right_from(b, Stream::phone, kP); }
bool at_edge(RuleBody& b) { return boundary_at_scan(b, kEdge); }
// A word's edge where the scan stands that is not also the phrase's: the
// fence test goes on from where the edge was found, in the same
// direction. The negation is a plain read: when the phrase's boundary is
// there the row fails at once.
bool word_edge_inside_phrase(RuleBody& b) { return at_edge(b) && !boundary_at_scan(b, kPhraseFence); }
// The nucleus vowel, then, from p, the vowel alone between two edges.
bool one_i_word(RuleBody& b) { return right_of_p(b) && named_by(b, c::string_a) && at_edge(b); }
// From p: a vowel and a glide ("eu", "ao"), the scan past both.
bool vowel_and_glide_from_p(RuleBody& b) {
    return right_of_p(b) && has_and_passes(b, kClass, kVowel) && has_and_passes(b, kManner, kGlide);
}

// Phase 2, the syllable's place and its phones.
constexpr ListRule kPlaceRules[] = {
    // D, E: the syllable begins or ends the phrase.
    {[](RuleBody& b) { return same_place(b, g::inton_phr_start, g::syll_start); }, scale<factor(0.65), 60>},
    {[](RuleBody& b) { return same_place(b, g::syll_end, g::inton_phr_end); }, scale<factor(0.75), 70>},
    // F: the word follows the edge of a minor phrase.
    {[](RuleBody& b) { return b.call<"following_minor_phrase_edge">(g::word_start) == 0; }, scale<factor(0.65), 65>},
    // G: a nasal vowel ("um", "em", "com").
    {[](RuleBody& b) { return scan_first_of_nucleus(b) && has(b, kNasality, kNasalized) && passes(b); },
     scale<factor(0.70), 70>},
    // H: the stressed second syllable of its word ("para", "porque").
    {[](RuleBody& b) {
         return scan_left_from(b, Stream::syllable, g::syll_start) && keep_p(b) && passes(b) &&
                scan_is_at(b, g::word_start) && scan_right_from(b, Stream::syllable, kP) &&
                syllable_stress_is(b, 1) && passes(b);
     },
     scale<factor(0.80), 80>},
    // I: a front vowel and w ("eu", "seu").
    {[](RuleBody& b) {
         return scan_last_of_nucleus(b) && named_by(b, c::glide_w) && has(b, kBackness, backness("front")) &&
                passes(b);
     },
     scale<factor(0.65), 65>},
    // J: a and w before another central vowel ("ao amigo").
    {[](RuleBody& b) {
         return scan_last_of_nucleus(b) && keep_p(b) && named_by(b, c::glide_w) &&
                has(b, kBackness, backness("cent")) && passes(b) && right_of_p(b) &&
                has(b, kBackness, backness("cent")) && passes(b);
     },
     scale<factor(0.70), 70>},
    // K: the u of o, os, do, no, the word's edge right after it or one
    // phone later (kRowK).
    {[](RuleBody& b) { return scan_first_of_nucleus(b) && named_by(b, c::string_d); }, nullptr, kRowK},
    // L: a content word's a before a word that begins with a vowel.
    {[](RuleBody& b) {
         return b.call<"is_open_class">(g::word_start) == 0 && scan_first_of_nucleus(b) && named_by(b, c::string_e) &&
                at_edge(b) && has_and_passes(b, kClass, kVowel);
     },
     scale<factor(0.70), 70>},
    // M: de, [dZi]: the nucleus is its i alone, after d Z.
    {[](RuleBody& b) {
         return scan_last_of_nucleus(b) && named_by(b, c::string_a) && scan_is_at(b, g::nuc_start) &&
                b.test_string_s(Stream::phone, 2, c::string_f) == 0;
     },
     nullptr, kAfterDe},
    // N: any other.
    {[](RuleBody&) { return true; }, scale<factor(0.50), 60>},
};
constexpr RuleList kPlaceList = rule_list(kPlace, kPlaceRules, kDone);

// The sub-table of row M, by the phone after "de": shortest before a
// voiceless consonant, then a voiced obstruent, then another consonant
// but r; before a vowel or r, as row N.
bool consonant_after_nucleus(RuleBody& b) { return scan_after_nucleus(b) && has(b, kClass, kConsonant); }
constexpr ListRule kAfterDeRules[] = {
    {[](RuleBody& b) {
         return consonant_after_nucleus(b) && !has(b, kVoicing, kVoiced) && !named(b, phone("R")) && passes(b);
     },
     scale<factor(0.20), 30>},
    {[](RuleBody& b) {
         return consonant_after_nucleus(b) && has(b, kVoicing, kVoiced) && !has(b, kSonority, kSonorant) &&
                passes(b);
     },
     scale<factor(0.30), 30>},
    {[](RuleBody& b) { return consonant_after_nucleus(b) && !named(b, phone("r")) && passes(b); },
     scale<factor(0.40), 30>},
    {[](RuleBody&) { return true; }, scale<factor(0.50), 60>},
};
constexpr RuleList kAfterDeList = rule_list(kAfterDe, kAfterDeRules, kDone);

std::int32_t shorten_func_unstressed_vows_steps(RuleBody& b) {
    b.numeric_local(kFactor);
    b.numeric_local(kLimit);
    b.pointer_local(kP);
    b.no_fence();
    b.fence(1, kPhraseFence);
    for (Label step = kRowA;;) {
        if (run_listed_rule(b, step, kPlaceList, kAfterDeList)) continue;
        switch (step) {
            case kRowA:  // Phase 1. A: an i alone in its word, the word's
                         // edge at the vowel ("e") or one phone before it
                         // ("que", "se", "me", "lhe") ...
                b.starttest(kRowB);
                if (!scan_before_nucleus(b) || !keep_p(b)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kRowAOneBack);
                if (!word_edge_inside_phrase(b) || !one_i_word(b)) {
                    step = b.backtrack();
                    break;
                }
                scale_nucleus(b, kFactor, kLimit, factor(0.55), 60);
                step = kPlace;
                break;
            case kRowAOneBack:  // ... the edge one phone before the vowel.
                if (!passes(b) || !word_edge_inside_phrase(b) || !one_i_word(b)) {
                    step = b.backtrack();
                    break;
                }
                scale_nucleus(b, kFactor, kLimit, factor(0.55), 60);
                step = kPlace;
                break;
            case kRowB:  // B: a word that is a vowel and a glide, or those
                         // and s ("eu", "ou", "ao", "aos") ...
                b.starttest(kRowC);
                if (!scan_before_nucleus(b) || !keep_p(b) || !word_edge_inside_phrase(b) ||
                    !vowel_and_glide_from_p(b)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kRowBAfterS);
                if (!at_edge(b)) {
                    step = b.backtrack();
                    break;
                }
                scale_nucleus(b, kFactor, kLimit, factor(0.75), 70);
                step = kPlace;
                break;
            case kRowBAfterS:
                if (!named_by(b, c::string_b) || !at_edge(b)) {
                    step = b.backtrack();
                    break;
                }
                scale_nucleus(b, kFactor, kLimit, factor(0.75), 70);
                step = kPlace;
                break;
            case kRowC:  // C: a word of one vowel ("a", "o").
                b.starttest(kPlace);
                if (!scan_before_nucleus(b) || !keep_p(b) || !word_edge_inside_phrase(b) || !right_of_p(b) ||
                    !has_and_passes(b, kClass, kVowel) || !at_edge(b)) {
                    step = b.backtrack();
                    break;
                }
                scale_nucleus(b, kFactor, kLimit, factor(0.65), 65);
                step = kPlace;
                break;
            case kRowK:  // Row K of phase 2, after its u: the word's edge
                         // at once ("o", "do") ...
                b.bspush_ca_scan(kRowKAfterPhone);
                if (!at_edge(b)) {
                    step = b.backtrack();
                    break;
                }
                scale_nucleus(b, kFactor, kLimit, factor(0.70), 70);
                return b.succeed();
            case kRowKAfterPhone:  // ... or after one more phone ("os");
                                   // else row L.
                if (!passes(b) || !at_edge(b)) {
                    step = b.backtrack();
                    break;
                }
                scale_nucleus(b, kFactor, kLimit, factor(0.70), 70);
                return b.succeed();
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("shorten_func_unstressed_vows", kFunctionFrame), &shorten_func_unstressed_vows_steps>)

}  // namespace lorvana

// Rule module f61_28, steps 4 and 5 of the nucleus sequence: the nucleus
// by its word. word_stress_adjust lengthens a word in focus and shortens
// the destressed ones, a function word more than a content word;
// word_syll_adjust lengthens a stressed monosyllable with a nasal vowel and
// the short stressed syllables, shortens the unstressed syllables of a long
// word the more the longer it is, and lengthens a closed first syllable of
// a stressed word. An epenthetic vowel keeps the length its neighbours gave
// it.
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
using scan_steps::boundary_at_scan;
using scan_steps::scan_is_at;
using scan_steps::scan_right_from;

namespace g = global::durations;
namespace c = constant::durations;

constexpr std::uint8_t kConsonant = value_of(Stream::phone, "class", "con");
constexpr std::uint8_t kNasality = field_of(Stream::phone, "nasality");
constexpr std::uint8_t kNasalized = value_of(Stream::phone, "nasality", "nasalized");
constexpr std::uint8_t kSyllableStress = field_of(Stream::syllable, "name");

constexpr auto kScaleFrame = frame(kFixed, kShort);
constexpr Local kFactor = kScaleFrame[0];
constexpr Local kLimit = kScaleFrame[1];

template <std::int32_t F, std::int16_t Limit>
constexpr RuleChange scale = &scale_nucleus_by<kFactor, kLimit, F, Limit>;

// ---- word_stress_adjust() --------------------------------------------------------

std::int32_t word_stress_adjust_steps(RuleBody& b) {
    constexpr Label kOpenClass = 2;
    constexpr Label kClosedClass = 3;
    b.numeric_local(kFactor);
    b.numeric_local(kLimit);
    b.no_fence();
    b.fence(1, c::string_l);
    for (Label step = 1;;) {
        switch (step) {
            case 1: {  // A word in focus is longer; one at the ordinary level
                       // (2) or destressed below 0 keeps its length.
                if (epenthetic_nucleus(b)) return b.fail();
                const std::int32_t level = b.read(g::word_stress_level);
                if (level >= 3) {
                    scale_nucleus(b, kFactor, kLimit, factor(1.10), 500);
                    return b.succeed();
                }
                if (level != 1 && level != 0) return b.succeed();
                // Levels 1 and 0 by the word's class.
                b.starttest(kOpenClass);
                b.bspush_ca_boa(kClosedClass);
                step = b.call<"is_open_class">(g::word_start) == 0 ? b.backtrack(1) : b.backtrack();
                break;
            }
            case kOpenClass:  // A content word: unchanged at level 1.
                if (b.read(g::word_stress_level) == 0) scale_nucleus(b, kFactor, kLimit, factor(0.80), 70);
                return b.succeed();
            case kClosedClass:  // A function word loses more.
                b.bspop_boa();
                if (b.read(g::word_stress_level) == 1) {
                    scale_nucleus(b, kFactor, kLimit, factor(0.85), 75);
                } else {
                    scale_nucleus(b, kFactor, kLimit, factor(0.70), 60);
                }
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- word_syll_adjust() ---------------------------------------------------------

// N steps of the scan, one after the other, as a row writes them out.
template <int N>
bool steps(RuleBody& b) {
    if constexpr (N == 0) {
        return true;
    } else {
        return passes(b) && steps<N - 1>(b);
    }
}

// Does the word have exactly N syllables? Counted from its start, each
// step after the first within the word (the fence).
template <int N>
bool syllables(RuleBody& b) {
    return scan_right_from(b, Stream::syllable, g::word_start) && steps<N>(b) && scan_is_at(b, g::word_end);
}

// The word's shape at labels 1 to 5, its syllable count at 6 to 14, then
// any other count (15); the closed first syllable at 16. The count of one
// or two syllables (none) is two rows: one step and the word's end, or
// two; trying the second from the first's place gives the same answer.
constexpr Label kShape = 1;
constexpr Label kOtherCount = 15;
constexpr Label kClosedFirst = 16;
constexpr ListRule kShapeRules[] = {
    // a: a stressed monosyllable with a nasal vowel other than e~ (lã,
    // som, um; bem and tem have their glide).
    {[](RuleBody& b) {
         return scan_right_from(b, Stream::syllable, g::word_start) &&
                scan_steps::takes(b, Stream::syllable, kSyllableStress, 1) && scan_is_at(b, g::word_end) &&
                scan_first_of_nucleus(b) && has(b, kNasality, kNasalized) && !named(b, phone("e~")) && passes(b);
     },
     scale<factor(1.30), 250>},
    // b: a stressed syllable of one phone (é, a vowel alone).
    {[](RuleBody& b) {
         return scan_right_from(b, Stream::phone, g::syll_start) && stress_is(b, 1) && passes(b) &&
                scan_is_at(b, g::syll_end);
     },
     scale<factor(1.10), 250>},
    // c: a monosyllable of two phones (pá, da).
    {[](RuleBody& b) {
         return syllables<1>(b) && scan_right_from(b, Stream::phone, g::syll_start) && passes(b) && passes(b) &&
                scan_is_at(b, g::syll_end);
     },
     scale<factor(1.10), 250>},
    // d: any other stressed syllable keeps its length ...
    {[](RuleBody& b) { return b.read(g::syll_stress) == 1; }},
    // e: ... and so does the last syllable of a word that ends its phrase.
    {[](RuleBody& b) {
         return b.read(g::word_phrase_final) == b.read(global::yes_val) &&
                place_tests::same_place(b, g::word_end, g::syll_end);
     }},
    // f: the unstressed syllables of longer words are shorter.
    {&syllables<1>},
    {&syllables<2>},
    {&syllables<3>, scale<factor(0.90), 70>},
    {&syllables<4>, scale<factor(0.85), 65>},
    {&syllables<5>, scale<factor(0.80), 60>},
    {&syllables<6>, scale<factor(0.75), 55>},
    {&syllables<7>, scale<factor(0.70), 50>},
    {&syllables<8>, scale<factor(0.65), 45>},
    {&syllables<9>, scale<factor(0.60), 40>},
};
constexpr RuleList kShapeList = rule_list(kShape, kShapeRules, kClosedFirst, kOtherCount, nullptr);

std::int32_t word_syll_adjust_steps(RuleBody& b) {
    constexpr Label kEdgeAfterS = 17;
    constexpr Label kEdgeAfterZ = 18;
    constexpr Label kByLevel = 19;
    constexpr Label kDone = 20;
    b.numeric_local(kFactor);
    b.numeric_local(kLimit);
    b.no_fence();
    // judgement: word_syll_adjust the fence is the word (905), as ruled: no word boundary lies
    // inside a word, so the count of row f stops only at the word's end.
    b.fence(1, c::edge_streams);
    if (epenthetic_nucleus(b)) return b.fail();
    for (Label step = kShape;;) {
        if (run_listed_rule(b, step, kShapeList)) continue;
        switch (step) {
            case kOtherCount:  // Ten syllables or more, or none to count.
                scale_nucleus(b, kFactor, kLimit, factor(0.55), 40);
                step = kClosedFirst;
                break;
            case kClosedFirst:  // The first syllable closed by a consonant
                                // at the word's end (mar, dos, paz), ...
                if (b.read(g::syll_in_word) != 1) return b.succeed();
                b.starttest(kDone);
                if (!scan_after_nucleus(b) || !has_and_passes(b, kClass, kConsonant)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kEdgeAfterS);
                step = boundary_at_scan(b, c::edge_streams) ? kByLevel : b.backtrack();
                break;
            case kEdgeAfterS:  // ... or by a consonant and a final s ...
                b.bspush_ca_scan(kEdgeAfterZ);
                step = named_by(b, c::string_b) && boundary_at_scan(b, c::edge_streams) ? kByLevel : b.backtrack();
                break;
            case kEdgeAfterZ:  // ... or its voiced z.
                step = named_by(b, c::string_p) && boundary_at_scan(b, c::edge_streams) ? kByLevel : b.backtrack();
                break;
            case kByLevel: {  // ... is longer the more its word is stressed.
                const std::int32_t level = b.read(g::word_stress_level);
                if (level >= 3) {
                    scale_nucleus(b, kFactor, kLimit, factor(1.20), 220);
                } else if (level == 2) {
                    scale_nucleus(b, kFactor, kLimit, factor(1.10), 200);
                } else if (level == 1) {
                    scale_nucleus(b, kFactor, kLimit, factor(1.05), 180);
                }
                return b.succeed();
            }
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("word_stress_adjust", kScaleFrame), &word_stress_adjust_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("word_syll_adjust", kScaleFrame), &word_syll_adjust_steps>)

}  // namespace lorvana

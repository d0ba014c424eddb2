// Rule module f61_28, step 6 of the nucleus sequence: the weak syllables.
// shorten_weak_syllables sends a function word's syllables (a negative
// stress level), stressed or not, to the function-word shortening, an
// unstressed syllable of any other word to the unstressed and then the
// hiatus shortening, and a syllable of secondary stress to
// shorten_2stress; a stressed syllable keeps its length, and so does an
// epenthetic vowel. shorten_2stress shortens a secondary stress, most
// right before a stressed syllable, and lengthens it again a little when
// it has no onset.
#include <cstdint>

#include "rules/procedures/durations/nucleus_steps.h"
#include "rules/procedures/shared/phone_tests.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/rule_list.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using namespace phone_tests;
using namespace rule_lists;
using namespace nucleus_steps;
using place_tests::different_places;
using place_tests::same_place;

namespace g = global::durations;
namespace c = constant::durations;

constexpr std::uint8_t kNasality = field_of(Stream::phone, "nasality");
constexpr std::uint8_t kNasalized = value_of(Stream::phone, "nasality", "nasalized");

// The phrase, as the other nucleus steps fence their scans; only the test
// of the syllable after next takes a second step that it could stop.
constexpr Constant kPhraseFence = c::string_l;

// ---- shorten_weak_syllables() -----------------------------------------------------

std::int32_t shorten_weak_syllables_steps(RuleBody& b) {
    b.no_fence();
    b.fence(1, kPhraseFence);
    if (epenthetic_nucleus(b)) return b.fail();
    // The word's level decides before the syllable's own stress.
    if (b.read(g::word_stress_level) < 0) {
        b.call<"shorten_func_unstressed_vows">();
    } else if (b.read(g::syll_stress) == 0) {
        b.call<"shorten_unstress">();
        b.call<"shorten_adjacent_vows">();
    } else if (b.read(g::syll_stress) == 2) {
        b.call<"shorten_2stress">();
    }
    return b.succeed();
}

// ---- shorten_2stress() -------------------------------------------------------------

constexpr auto kScaleFrame = frame(kFixed, kShort);
constexpr Local kFactor = kScaleFrame[0];
constexpr Local kLimit = kScaleFrame[1];

template <std::int32_t F, std::int16_t Limit>
constexpr RuleChange scale = &scale_nucleus_by<kFactor, kLimit, F, Limit>;

// The syllable begins with its vowel; it ends after its nucleus.
bool no_onset(RuleBody& b) { return same_place(b, g::syll_start, g::nuc_start); }
bool a_coda(RuleBody& b) { return different_places(b, g::syll_end, g::nuc_end); }
bool first_of_word(RuleBody& b) { return b.read(g::syll_in_word) == 1; }

// Step 1, the main shortening: less after the word's stress, most right
// before a stressed syllable, a little less when the syllable after next
// is the stressed one; a first syllable by its onset, nasality and coda.
constexpr Label kMain = 1;
constexpr Label kOnsetless = 20;
constexpr ListRule kMainRules[] = {
    // 1: the word's most stressed syllable or a later one.
    {[](RuleBody& b) { return b.read(g::stress_position) >= b.read(global::inton_pos_2); },
     scale<factor(0.85), 70>},
    // 2 to 5: an onsetless first syllable (ecologia, antigamente).
    {[](RuleBody& b) { return first_of_word(b) && no_onset(b) && next_syllable_stress_is(b, 1); },
     scale<factor(0.75), 50>},
    {[](RuleBody& b) { return first_of_word(b) && no_onset(b) && syllable_after_next_stress_is(b, 1); },
     scale<factor(0.80), 70>},
    {[](RuleBody& b) {
         return first_of_word(b) && no_onset(b) && scan_first_of_nucleus(b) && has(b, kNasality, kNasalized) &&
                passes(b);
     },
     scale<factor(0.90), 80>},
    {[](RuleBody& b) { return first_of_word(b) && no_onset(b); }, scale<factor(0.85), 75>},
    // 6, 7: a first syllable with an onset, closed or open.
    {[](RuleBody& b) { return first_of_word(b) && !no_onset(b) && a_coda(b); }, scale<factor(0.85), 75>},
    {[](RuleBody& b) { return first_of_word(b) && !no_onset(b) && !a_coda(b); }, scale<factor(0.90), 75>},
    // 8 to 10: a later syllable.
    {[](RuleBody& b) { return !first_of_word(b) && next_syllable_stress_is(b, 1); }, scale<factor(0.75), 50>},
    {[](RuleBody& b) { return !first_of_word(b) && syllable_after_next_stress_is(b, 1); }, scale<factor(0.80), 70>},
    {[](RuleBody& b) { return !first_of_word(b); }, scale<factor(0.85), 75>},
};
constexpr RuleList kMainList = rule_list(kMain, kMainRules, kOnsetless);

std::int32_t shorten_2stress_steps(RuleBody& b) {
    b.numeric_local(kFactor);
    b.numeric_local(kLimit);
    b.no_fence();
    b.fence(1, kPhraseFence);
    for (Label step = kMain;;) {
        if (run_listed_rule(b, step, kMainList)) continue;
        switch (step) {
            case kOnsetless:  // Step 2: a vowel that opens its syllable
                              // gets a fifth back, up to 200 ms; step 3:
                              // a closed syllable loses a little more.
                if (no_onset(b)) scale_nucleus(b, kFactor, kLimit, factor(1.20), 200);
                if (a_coda(b)) scale_nucleus(b, kFactor, kLimit, factor(0.95), 50);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("shorten_weak_syllables", kNoLocals), &shorten_weak_syllables_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("shorten_2stress", kScaleFrame), &shorten_2stress_steps>)

}  // namespace lorvana

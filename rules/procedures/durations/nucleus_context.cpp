// Rule module f61_28, step 3 of the nucleus sequence: context_adjust
// scales nuc_dur by the syllable's place against the word's most stressed
// syllable and the vowels right beside the nucleus (a stressed vowel in
// hiatus or at the end of its word is long), then by the consonants
// around it (a nucleus between two voiceless consonants is short, one
// before a voiced consonant long). Each part scales at most once, always
// through setdur, so every lengthening has a ceiling and every shortening
// a floor; three floors follow the word's speaking rate.
#include <cstdint>

#include "rules/procedures/durations/nucleus_steps.h"
#include "rules/procedures/shared/phone_tests.h"
#include "rules/procedures/shared/rule_list.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using namespace phone_tests;
using namespace rule_lists;
using namespace nucleus_steps;
using scan_steps::boundary_at_scan;
using scan_steps::keep_scan_place;
using scan_steps::scan_is_at;
using scan_steps::scan_right_from;

namespace g = global::durations;
namespace c = constant::durations;

constexpr std::uint8_t kVowel = value_of(Stream::phone, "class", "vow");
constexpr std::uint8_t kConsonant = value_of(Stream::phone, "class", "con");
constexpr std::uint8_t kVoicing = field_of(Stream::phone, "voicing");
constexpr std::uint8_t kVoiced = value_of(Stream::phone, "voicing", "voic");
constexpr std::uint8_t kManner = field_of(Stream::phone, "manner_of_artic");
constexpr std::uint8_t kGlide = value_of(Stream::phone, "manner_of_artic", "glid");
constexpr std::uint8_t kStop = value_of(Stream::phone, "manner_of_artic", "stop");
constexpr std::uint8_t kFricative = value_of(Stream::phone, "manner_of_artic", "fric");
constexpr std::uint8_t kNasality = field_of(Stream::phone, "nasality");
constexpr std::uint8_t kNasalized = value_of(Stream::phone, "nasality", "nasalized");
constexpr std::uint8_t kGhost = field_of(Stream::phone, "diaph_ghost");
constexpr std::uint8_t kEpenthetic = value_of(Stream::phone, "diaph_ghost", "epen");
constexpr std::uint8_t kHigh = place("high");
constexpr std::uint8_t kStretchFac = field_of(Stream::klatt, "stretch_fac");

// The phrase fence, also the stream whose end a word-final vowel must not
// be at for row B2; a word boundary is the edge.
// judgement: context_adjust the fence is inton_phr (901) and the edge the word (905), as ruled:
// row B2 is then a stressed word-final vowel that does not end its phrase.
constexpr Constant kPhraseFence = c::string_l;
constexpr Constant kEdge = c::edge_streams;

constexpr auto kContextFrame = frame(kFixed, kShort, kShort, kPointer);
constexpr Local kFactor = kContextFrame[0];
constexpr Local kLimit = kContextFrame[1];
constexpr Local kSpeedFloor = kContextFrame[2];  // the rate's floor, whole ms
constexpr Local kP = kContextFrame[3];           // a place a row comes back to

// Where the body goes on after the stress-position part, and after the
// consonant part.
constexpr Label kConsonants = 40;
constexpr Label kDone = 70;

template <std::int32_t F, std::int16_t Limit>
constexpr RuleChange scale = &scale_nucleus_by<kFactor, kLimit, F, Limit>;

// setdur with the floor of the word's rate.
template <std::int32_t F>
void scale_to_speed_floor(RuleBody& b) {
    b.move_f(kFactor, F);
    b.copyvar(kLimit, kSpeedFloor);
    b.call<"setdur">(kFactor, kLimit);
}

// p := where the scan stands; the rows come back to it with a fresh scan.
bool keep_p(RuleBody& b) {
    keep_scan_place(b, kDone, kP);
    return true;
}
bool right_of_p(RuleBody& b) { return scan_right_from(b, Stream::phone, kP); }

bool vowel_passes(RuleBody& b) { return has_and_passes(b, kClass, kVowel); }
bool at_edge(RuleBody& b) { return boundary_at_scan(b, kEdge); }
// A voiceless consonant other than R (the strong R is voiceless, but
// times like a sonorant here), and the scan past it.
bool voiceless_consonant_passes(RuleBody& b) {
    return has(b, kClass, kConsonant) && !has(b, kVoicing, kVoiced) && !named(b, phone("R")) && passes(b);
}
bool voiceless_fricative_passes(RuleBody& b) {
    return !has(b, kVoicing, kVoiced) && has(b, kManner, kFricative) && passes(b);
}
bool voiceless_non_r_fricative_passes(RuleBody& b) {
    return !has(b, kVoicing, kVoiced) && !named(b, phone("R")) && has(b, kManner, kFricative) && passes(b);
}

// ---- The stress-position part ----------------------------------------------------

// Before the most stressed syllable: a vowel at its word's edge keeps its
// length; one in hiatus is lengthened, most between two vowels.
constexpr Label kGroupA = 10;
constexpr ListRule kGroupARules[] = {
    // A1: the nucleus ends in a vowel at the word's end (a function word's
    // last vowel before the next word's vowel).
    {[](RuleBody& b) { return scan_last_of_nucleus(b) && keep_p(b) && vowel_passes(b) && right_of_p(b) && at_edge(b); }},
    // A2: the word begins with the nucleus vowel.
    {[](RuleBody& b) { return scan_before_nucleus(b) && keep_p(b) && at_edge(b) && right_of_p(b) && vowel_passes(b); }},
    // A3: a one-vowel nucleus between two vowels.
    {[](RuleBody& b) {
         return scan_last_of_nucleus(b) && keep_p(b) && vowel_passes(b) && scan_is_at(b, g::nuc_start) &&
                vowel_passes(b) && right_of_p(b) && vowel_passes(b);
     },
     scale<factor(1.3), 300>},
    // A4: after a vowel.
    {[](RuleBody& b) {
         return scan_last_of_nucleus(b) && vowel_passes(b) && scan_is_at(b, g::nuc_start) && vowel_passes(b);
     },
     scale<factor(1.1), 300>},
    // A5: before a vowel.
    {[](RuleBody& b) {
         return scan_last_of_nucleus(b) && keep_p(b) && vowel_passes(b) && scan_is_at(b, g::nuc_start) &&
                right_of_p(b) && vowel_passes(b);
     },
     scale<factor(1.1), 300>},
};
constexpr RuleList kGroupAList = rule_list(kGroupA, kGroupARules, kConsonants);

// The most stressed syllable: a vowel after another that ends its word, or
// a word-final one inside its phrase, is long; so is one in hiatus.
constexpr Label kGroupB = 20;
constexpr ListRule kGroupBRules[] = {
    // B1: after a vowel, a one-vowel nucleus at the word's end.
    {[](RuleBody& b) {
         return scan_before_nucleus(b) && keep_p(b) && vowel_passes(b) && right_of_p(b) && vowel_passes(b) &&
                scan_is_at(b, g::nuc_end) && at_edge(b);
     },
     scale<factor(1.5), 300>},
    // B2: a one-vowel nucleus at the word's end, not at its phrase's end
    // ("café por", not "café,").
    // judgement: context_adjust the negated phrase-end test is a plain read: it is the row's
    // last condition, so no later step could resume the alternatives of a cut block.
    {[](RuleBody& b) {
         return scan_first_of_nucleus(b) && vowel_passes(b) && scan_is_at(b, g::nuc_end) && at_edge(b) &&
                !boundary_at_scan(b, kPhraseFence);
     },
     scale<factor(1.4), 300>},
    // B3: the nucleus's vowel before another vowel.
    {[](RuleBody& b) { return scan_last_of_nucleus(b) && keep_p(b) && vowel_passes(b) && right_of_p(b) && vowel_passes(b); },
     scale<factor(1.5), 300>},
    // B4: after a vowel.
    {[](RuleBody& b) { return scan_before_nucleus(b) && keep_p(b) && vowel_passes(b) && right_of_p(b) && passes(b); },
     scale<factor(1.1), 300>},
    // B5: before a vowel.
    {[](RuleBody& b) { return scan_after_nucleus(b) && vowel_passes(b); }, scale<factor(1.1), 300>},
};
constexpr RuleList kGroupBList = rule_list(kGroupB, kGroupBRules, kConsonants);

// After the most stressed syllable only a hiatus counts: i or u before a
// ("história") most.
constexpr Label kGroupC = 30;
constexpr ListRule kGroupCRules[] = {
    // C1
    {[](RuleBody& b) {
         return scan_after_nucleus(b) && vowel_passes(b) && scan_last_of_nucleus(b) && keep_p(b) &&
                (named(b, phone("i")) || named(b, phone("u"))) && passes(b) && right_of_p(b) &&
                named_by(b, c::string_k);
     },
     scale<factor(1.4), 300>},
    // C2
    {[](RuleBody& b) { return scan_after_nucleus(b) && vowel_passes(b); }, scale<factor(1.1), 300>},
};
constexpr RuleList kGroupCList = rule_list(kGroupC, kGroupCRules, kConsonants);

// ---- The consonant part ---------------------------------------------------------

// Between two voiceless consonants: a high unstressed or epenthetic vowel
// before a voiceless fricative or stop loses most, any other nucleus a
// tenth (V5, below).
constexpr Label kVoiceless = 50;
constexpr Label kVoicelessOther = 54;
constexpr ListRule kVoicelessRules[] = {
    // V1: an epenthetic vowel before a voiceless fricative (p _ s).
    {[](RuleBody& b) {
         return scan_last_of_nucleus(b) && keep_p(b) && has_and_passes(b, kGhost, kEpenthetic) && right_of_p(b) &&
                voiceless_fricative_passes(b);
     },
     &scale_to_speed_floor<factor(0.8)>},
    // V2: an unstressed high vowel before a voiceless fricative.
    {[](RuleBody& b) {
         return scan_last_of_nucleus(b) && keep_p(b) && has(b, kPlace, kHigh) && stress_is(b, 0) && passes(b) &&
                right_of_p(b) && voiceless_fricative_passes(b);
     },
     scale<factor(0.7), 70>},
    // V3: ... before a voiceless stop.
    {[](RuleBody& b) {
         return scan_last_of_nucleus(b) && keep_p(b) && has(b, kPlace, kHigh) && stress_is(b, 0) && passes(b) &&
                right_of_p(b) && !has(b, kVoicing, kVoiced) && has(b, kManner, kStop) && passes(b);
     },
     scale<factor(0.75), 75>},
    // V4: any other epenthetic vowel.
    {[](RuleBody& b) { return scan_last_of_nucleus(b) && has_and_passes(b, kGhost, kEpenthetic); },
     &scale_to_speed_floor<factor(0.9)>},
};
constexpr RuleList kVoicelessList = rule_list(kVoiceless, kVoicelessRules, kDone, kVoicelessOther, nullptr);

// Before a consonant and a voiced phone: longer before r, a voiced
// consonant or R, and a glide or nasal nucleus before a stop; shorter for
// an epenthetic or high vowel before a voiceless fricative.
constexpr Label kVoicedFollower = 60;
constexpr Label kVoicedRows = 61;
constexpr ListRule kVoicedRules[] = {
    // W1: before r ("para").
    {[](RuleBody& b) {
         return scan_last_of_nucleus(b) && keep_p(b) && passes(b) && right_of_p(b) && named(b, phone("r")) &&
                passes(b);
     },
     scale<factor(1.1), 200>},
    // W2: before a voiced phone or R. Voiced and R exclude each other, so
    // the alternative is a plain or.
    {[](RuleBody& b) {
         return scan_last_of_nucleus(b) && keep_p(b) && passes(b) && right_of_p(b) &&
                (has(b, kVoicing, kVoiced) || named(b, phone("R"))) && passes(b);
     },
     scale<factor(1.2), 200>},
    // W3: a nucleus ending in a glide or a nasalized phone before a stop.
    // Both alternatives test the one phone, so either holding decides.
    {[](RuleBody& b) {
         return scan_last_of_nucleus(b) && keep_p(b) && (has(b, kManner, kGlide) || has(b, kNasality, kNasalized)) &&
                passes(b) && right_of_p(b) && has_and_passes(b, kManner, kStop);
     },
     scale<factor(1.1), 250>},
    // W4: an epenthetic vowel before a voiceless fricative.
    {[](RuleBody& b) {
         return scan_last_of_nucleus(b) && keep_p(b) && has_and_passes(b, kGhost, kEpenthetic) && right_of_p(b) &&
                voiceless_non_r_fricative_passes(b);
     },
     &scale_to_speed_floor<factor(0.85)>},
    // W5: a stressed high vowel at its word's end keeps its length.
    {[](RuleBody& b) {
         return scan_last_of_nucleus(b) && keep_p(b) && has(b, kPlace, kHigh) && stress_is(b, 1) && passes(b) &&
                right_of_p(b) && at_edge(b);
     }},
    // W6: a high vowel before a voiceless fricative.
    {[](RuleBody& b) {
         return scan_last_of_nucleus(b) && keep_p(b) && has_and_passes(b, kPlace, kHigh) && right_of_p(b) &&
                voiceless_non_r_fricative_passes(b);
     },
     scale<factor(0.85), 80>},
};
constexpr RuleList kVoicedList = rule_list(kVoicedRows, kVoicedRules, kDone);

std::int32_t context_adjust_steps(RuleBody& b) {
    // The voiceless frame: back over the nucleus to its start, then the
    // consonant before it and the one after it.
    constexpr Label kFrameStep = 41;
    constexpr Label kFrameBack = 42;
    constexpr Label kFrameConsonants = 43;
    b.numeric_local(kFactor);
    b.numeric_local(kLimit);
    b.numeric_local(kSpeedFloor);
    b.pointer_local(kP);
    b.no_fence();
    b.fence(1, kPhraseFence);
    for (Label step = 1;;) {
        if (run_listed_rule(b, step, kGroupAList, kGroupBList, kGroupCList, kVoicelessList, kVoicedList)) continue;
        switch (step) {
            case 1: {  // The floor of the rate-bound shortenings: the slower
                       // the word, the higher.
                const Var rate = field(global::durations::cur_word_klatt, kStretchFac);
                if (b.test_var_gt(rate, 75) == 0) {
                    b.move_i(kSpeedFloor, 5);
                } else if (b.test_var_gt(rate, 50) == 0) {
                    b.move_i(kSpeedFloor, 10);
                } else if (b.test_var_gt(rate, 25) == 0) {
                    b.move_i(kSpeedFloor, 20);
                } else if (b.test_var_gt(rate, 10) == 0) {
                    b.move_i(kSpeedFloor, 30);
                } else {
                    b.move_i(kSpeedFloor, 40);
                }
                step = 2;
                break;
            }
            case 2: {  // The group by the syllable's place against the word's
                       // most stressed one.
                const std::int32_t position = b.read(g::stress_position);
                const std::int32_t stressed = b.read(global::inton_pos_2);
                step = position < stressed ? kGroupA : position == stressed ? kGroupB : kGroupC;
                break;
            }
            case kConsonants:  // Leftward from the nucleus's end.
                b.starttest(kVoicedFollower);
                if (!scan_last_of_nucleus(b)) {
                    step = b.backtrack();
                    break;
                }
                keep_p(b);
                step = kFrameStep;
                break;
            case kFrameStep:  // One phone further left: the nucleus's start?
                b.bspush_ca_scan(kFrameBack);
                step = passes(b) && scan_is_at(b, g::nuc_start) ? kFrameConsonants : b.backtrack();
                break;
            case kFrameBack:  // Not yet, or the consonants failed: a nasalized
                              // phone ends the frame; past any other the
                              // search goes on (and past the nucleus it can
                              // only fail, up to the fence).
                step = !has(b, kNasality, kNasalized) && passes(b) ? kFrameStep : b.backtrack();
                break;
            case kFrameConsonants:  // Voiceless consonants on both sides.
                step = voiceless_consonant_passes(b) && right_of_p(b) && voiceless_consonant_passes(b)
                           ? kVoiceless
                           : b.backtrack();
                break;
            case kVoicelessOther:  // V5
                scale_nucleus(b, kFactor, kLimit, factor(0.9), 90);
                step = kDone;
                break;
            case kVoicedFollower:  // Or the second phone after the nucleus is
                                   // voiced.
                b.starttest(kDone);
                step = scan_after_nucleus(b) && passes(b) && has_and_passes(b, kVoicing, kVoiced) ? kVoicedRows
                                                                                                  : b.backtrack();
                break;
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("context_adjust", kContextFrame), &context_adjust_steps>)

}  // namespace lorvana

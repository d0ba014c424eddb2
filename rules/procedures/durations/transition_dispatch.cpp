// Rule module f61_30, the Portuguese transitions: the phone before the
// transition point gets its transition feature (an aspirated release before
// a pause, a voicing transition wherever voice runs through the transition),
// and the length of the transition is asked of the procedure for that kind
// of phone: vowels, the palatals N and ly, the rhotics, the obstruents, the
// other sonorants, or a pause. The rhotics' own rule is here too.
#include <cstdint>

#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace g = global::durations;
namespace c = constant::durations;

constexpr std::uint8_t kName = field_of(Stream::phone, "name");
constexpr std::uint8_t kClass = field_of(Stream::phone, "class");
constexpr std::uint8_t kVoicing = field_of(Stream::phone, "voicing");
constexpr std::uint8_t kSonority = field_of(Stream::phone, "sonority");
constexpr std::uint8_t kManner = field_of(Stream::phone, "manner_of_artic");
constexpr std::uint8_t kTransition = field_of(Stream::phone, "transition");
constexpr std::uint8_t kConsonant = value_of(Stream::phone, "class", "con");
constexpr std::uint8_t kVowel = value_of(Stream::phone, "class", "vow");
constexpr std::uint8_t kVoiceless = value_of(Stream::phone, "voicing", "~voic");
constexpr std::uint8_t kSonorant = value_of(Stream::phone, "sonority", "son");
constexpr std::uint8_t kNasal = value_of(Stream::phone, "manner_of_artic", "nas");
constexpr std::uint8_t kFricative = value_of(Stream::phone, "manner_of_artic", "fric");
constexpr std::uint8_t kStop = value_of(Stream::phone, "manner_of_artic", "stop");
constexpr std::uint8_t kAspirated = value_of(Stream::phone, "transition", "asp");
constexpr std::uint8_t kVoicingTransition = value_of(Stream::phone, "transition", "tvoic");
constexpr std::uint8_t kNasalClosure = value_of(Stream::phone, "name", "M");
constexpr std::uint8_t kPalatalLateral = value_of(Stream::phone, "name", "ly");
constexpr std::uint8_t kPalatalNasal = value_of(Stream::phone, "name", "N");
constexpr std::uint8_t kTap = value_of(Stream::phone, "name", "r");
constexpr std::uint8_t kStrongR = value_of(Stream::phone, "name", "R");

bool has(RuleBody& b, std::uint8_t f, std::uint8_t v) { return b.testFldeq(Stream::phone, f, v) == 0; }
// A phone matches only when the scan can move past it.
bool passes(RuleBody& b) { return b.advance_tok() == 0; }
bool is(RuleBody& b, Constant phone) { return b.test_string_s(Stream::phone, 1, phone) == 0; }
// A fresh phone scan from the transition point, toward the phone after it
// or the phone before it.
bool after_point(RuleBody& b) {
    b.lpta_loadp(g::trans_point);
    return b.setscan_r(Stream::phone) == 0;
}
bool before_point(RuleBody& b) {
    b.lpta_loadp(g::trans_point);
    return b.setscan_l(Stream::phone) == 0;
}
// Nasals, stops and fricatives: a transition between two of them is not
// voiced through; after one of them the obstruent rule times it.
bool obstruent_manner(RuleBody& b) { return has(b, kManner, kNasal) || has(b, kManner, kStop) || has(b, kManner, kFricative); }
bool aspirating_stop(RuleBody& b) {
    return (before_point(b) && is(b, c::trans_aspirated_p)) || (before_point(b) && is(b, c::trans_aspirated_t)) ||
           (before_point(b) && is(b, c::trans_aspirated_k));
}
// The phone before the point gets the feature.
std::int32_t mark_before_point(RuleBody& b, std::uint8_t feature) {
    b.lpta_rpta_loadp(g::trans_phone_start, g::trans_point);
    return b.mark_s(Stream::phone, kTransition, feature, 0) == 0 ? b.succeed() : b.fail();
}

// ---- por_trans_features() -------------------------------------------------------

std::int32_t por_trans_features_steps(RuleBody& b) {
    constexpr Label kBothVoiceless = 2;
    constexpr Label kAtPause = 3;
    constexpr Label kBothObstruents = 4;
    constexpr Label kVoiced = 5;
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // p, t or k before a pause is released with aspiration.
                b.starttest(kBothVoiceless);
                if (!aspirating_stop(b) || !after_point(b) || !is(b, c::trans_pause)) {
                    step = b.backtrack();
                    break;
                }
                return mark_before_point(b, kAspirated);
            case kBothVoiceless:  // No voice on either side: nothing to mark.
                b.starttest(kAtPause);
                if (!before_point(b) || !has(b, kVoicing, kVoiceless) || !passes(b) || !after_point(b) ||
                    !has(b, kVoicing, kVoiceless) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                return b.succeed();
            case kAtPause:  // Nor into or out of a pause.
                b.starttest(kBothObstruents);
                if (!(before_point(b) && is(b, c::trans_pause)) && !(after_point(b) && is(b, c::trans_pause))) {
                    step = b.backtrack();
                    break;
                }
                return b.succeed();
            case kBothObstruents:  // Nor between two nasals, stops or fricatives.
                b.starttest(kVoiced);
                if (!before_point(b) || !obstruent_manner(b) || !passes(b) || !after_point(b) ||
                    !obstruent_manner(b) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                return b.succeed();
            case kVoiced:  // Everywhere else voice runs through the transition.
                return mark_before_point(b, kVoicingTransition);
            default:
                return b.fail_at(step);
        }
    }
}

// ---- get_por_trans_dur(trans_dur) -------------------------------------------------

// The length, and where a vowel's right context is read.
constexpr auto kTransDurFrame = frame(kShort, kPointer);

std::int32_t get_por_trans_dur_steps(RuleBody& b) {
    constexpr Local kDur = kTransDurFrame[0];
    constexpr Local kContext = kTransDurFrame[1];
    constexpr Label kAfterVowel = 2;
    constexpr Label kPastClosure = 3;
    constexpr Label kVowelContext = 4;
    constexpr Label kPalatal = 5;
    constexpr Label kRhotic = 6;
    constexpr Label kObstruent = 7;
    constexpr Label kSonorantPhone = 8;
    constexpr Label kPause = 9;
    constexpr Label kDone = 10;
    constexpr Label kPassOn = 11;
    b.bind(kDur, 1);
    b.pointer_local(kContext);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The feature first; 30 ms when no rule gives a length.
                b.call<"por_trans_features">();
                b.move_i(kDur, 30);
                // The M that closes a nasal vowel is timed as the vowel's transition.
                b.starttest(kAfterVowel);
                if (!before_point(b) || !is(b, c::trans_nasal_closure) || !has(b, kClass, kVowel) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                b.call<"get_por_vow_trans_dur">(kDur, g::trans_point);
                step = kDone;
                break;
            case kAfterVowel:  // A vowel: its right context is read past an M after it.
                b.starttest(kPalatal);
                if (!before_point(b) || !has(b, kClass, kVowel) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                b.copyvar(kContext, g::trans_point);
                b.starttest(kVowelContext);
                if (!after_point(b) || !has(b, kName, kNasalClosure) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                step = kPastClosure;
                break;
            case kPastClosure:
                b.savescptr(kPassOn, kContext);
                step = kVowelContext;
                break;
            case kVowelContext:
                b.call<"get_por_vow_trans_dur">(kDur, kContext);
                step = kDone;
                break;
            case kPalatal:  // ly and N have their own rule (N before the nasals).
                b.starttest(kRhotic);
                if (!before_point(b) || !(has(b, kName, kPalatalLateral) || has(b, kName, kPalatalNasal)) ||
                    !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                b.call<"get_portl_high_pal_trans_dur">(kDur);
                step = kDone;
                break;
            case kRhotic:  // So do r and R.
                b.starttest(kObstruent);
                if (!before_point(b) || !(has(b, kName, kTap) || has(b, kName, kStrongR)) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                b.call<"get_por_trill_trans_dur">(kDur);
                step = kDone;
                break;
            case kObstruent:  // Nasals, fricatives and stops (not the affricates).
                b.starttest(kSonorantPhone);
                if (!before_point(b) || !obstruent_manner(b) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                b.call<"get_por_obstr_trans_dur">(kDur);
                step = kDone;
                break;
            case kSonorantPhone:  // The liquids and glides left.
                b.starttest(kPause);
                if (!before_point(b) || !has(b, kSonority, kSonorant) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                b.call<"get_por_son_trans_dur">(kDur);
                step = kDone;
                break;
            case kPause:  // Out of a pause.
                b.starttest(kDone);
                if (!before_point(b) || !is(b, c::trans_pause)) {
                    step = b.backtrack();
                    break;
                }
                b.call<"get_pause_trans_dur">(kDur);
                step = kDone;
                break;
            case kDone:
                b.write_back(kDur, 1);
                return b.succeed();
            case kPassOn:  // Another place for the context is no other answer.
                step = b.backtrack();
                break;
            default:
                return b.fail_at(step);
        }
    }
}

// ---- get_por_trill_trans_dur(trans_dur) ---------------------------------------------

constexpr auto kTrillFrame = frame(kShort);

std::int32_t get_por_trill_trans_dur_steps(RuleBody& b) {
    constexpr Local kDur = kTrillFrame[0];
    constexpr Label kBeforeConsonant = 2;
    constexpr Label kBeforeGlide = 3;
    constexpr Label kFlap = 4;
    constexpr Label kDone = 5;
    b.bind(kDur, 1);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // R leaves quickly, whatever follows.
                b.call<"three_cluster">(g::trans_point);
                b.starttest(kBeforeConsonant);
                if (!before_point(b) || !is(b, c::trans_strong_r)) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(kDur, 10);
                step = kDone;
                break;
            case kBeforeConsonant:  // So does r before a consonant ...
                b.starttest(kBeforeGlide);
                if (!after_point(b) || !has(b, kClass, kConsonant) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(kDur, 10);
                step = kDone;
                break;
            case kBeforeGlide:  // ... or before w.
                b.starttest(kFlap);
                if (!after_point(b) || !is(b, c::trans_glide_w)) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(kDur, 10);
                step = kDone;
                break;
            case kFlap:  // Before a vowel, or at the end, the tap is slow.
                b.move_i(kDur, 45);
                step = kDone;
                break;
            case kDone:
                b.write_back(kDur, 1);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("por_trans_features", kNoLocals), &por_trans_features_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("get_por_trans_dur", kTransDurFrame), &get_por_trans_dur_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("get_por_trill_trans_dur", kTrillFrame), &get_por_trill_trans_dur_steps>)

}  // namespace lorvana

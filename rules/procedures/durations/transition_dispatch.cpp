// Rule module f61_30, the Portuguese transitions: the phone before the
// transition point gets its transition feature (an aspirated release before
// a pause, a voicing transition wherever voice runs through the transition),
// and the length of the transition is asked of the procedure for that kind
// of phone: vowels, the palatals N and ly, the rhotics, the obstruents, the
// other sonorants, or a pause. The rhotics' own rule is here too.
#include <cstdint>

#include "rules/procedures/durations/consonant_context.h"
#include "rules/procedures/shared/phone_tests.h"
#include "rules/procedures/shared/rule_list.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using namespace phone_tests;
using namespace rule_lists;
using durations::kManner;
using durations::kSon;
using durations::kSonority;
using durations::kStop;
using durations::kVoicing;
using durations::move_i_to;
using durations::scan_after;
using durations::scan_before_point;

namespace g = global::durations;
namespace c = constant::durations;

constexpr std::uint8_t kTransition = field_of(Stream::phone, "transition");
constexpr std::uint8_t kConsonant = value_of(Stream::phone, "class", "con");
constexpr std::uint8_t kVowel = value_of(Stream::phone, "class", "vow");
constexpr std::uint8_t kVoiceless = value_of(Stream::phone, "voicing", "~voic");
constexpr std::uint8_t kNasal = value_of(Stream::phone, "manner_of_artic", "nas");
constexpr std::uint8_t kFricative = value_of(Stream::phone, "manner_of_artic", "fric");
constexpr std::uint8_t kAspirated = value_of(Stream::phone, "transition", "asp");
constexpr std::uint8_t kVoicingTransition = value_of(Stream::phone, "transition", "tvoic");
constexpr std::uint8_t kNasalClosure = phone("M");
constexpr std::uint8_t kPalatalLateral = phone("ly");
constexpr std::uint8_t kPalatalNasal = phone("N");
constexpr std::uint8_t kTap = phone("r");
constexpr std::uint8_t kStrongR = phone("R");

// Nasals, stops and fricatives: a transition between two of them is not
// voiced through; after one of them the obstruent rule times it.
bool obstruent_manner(RuleBody& b) { return has(b, kManner, kNasal) || has(b, kManner, kStop) || has(b, kManner, kFricative); }
bool aspirating_stop(RuleBody& b) {
    return (scan_before_point(b) && named_by(b, c::trans_aspirated_p)) ||
           (scan_before_point(b) && named_by(b, c::trans_aspirated_t)) ||
           (scan_before_point(b) && named_by(b, c::trans_aspirated_k));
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
                if (!aspirating_stop(b) || !scan_after(b) || !named_by(b, c::trans_pause)) {
                    step = b.backtrack();
                    break;
                }
                return mark_before_point(b, kAspirated);
            case kBothVoiceless:  // No voice on either side: nothing to mark.
                b.starttest(kAtPause);
                if (!scan_before_point(b) || !has(b, kVoicing, kVoiceless) || !passes(b) || !scan_after(b) ||
                    !has(b, kVoicing, kVoiceless) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                return b.succeed();
            case kAtPause:  // Nor into or out of a pause.
                b.starttest(kBothObstruents);
                if (!(scan_before_point(b) && named_by(b, c::trans_pause)) && !(scan_after(b) && named_by(b, c::trans_pause))) {
                    step = b.backtrack();
                    break;
                }
                return b.succeed();
            case kBothObstruents:  // Nor between two nasals, stops or fricatives.
                b.starttest(kVoiced);
                if (!scan_before_point(b) || !obstruent_manner(b) || !passes(b) || !scan_after(b) ||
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
constexpr Local kTransDur = kTransDurFrame[0];

// The kinds of phone before the point that have a rule of their own, at
// labels 5 to 9 (a vowel comes first); each rule gives the length.
constexpr Label kPalatal = 5;
constexpr Label kTransDone = 10;
constexpr ListRule kPhoneKindRules[] = {
    // ly and N have their own rule (N before the nasals).
    {[](RuleBody& b) { return (named(b, kPalatalLateral) || named(b, kPalatalNasal)) && passes(b); },
     [](RuleBody& b) { b.call<"get_portl_high_pal_trans_dur">(kTransDur); }},
    // So do r and R.
    {[](RuleBody& b) { return (named(b, kTap) || named(b, kStrongR)) && passes(b); },
     [](RuleBody& b) { b.call<"get_por_trill_trans_dur">(kTransDur); }},
    // Nasals, fricatives and stops (not the affricates).
    {[](RuleBody& b) { return obstruent_manner(b) && passes(b); },
     [](RuleBody& b) { b.call<"get_por_obstr_trans_dur">(kTransDur); }},
    // The liquids and glides left.
    {[](RuleBody& b) { return has_and_passes(b, kSonority, kSon); },
     [](RuleBody& b) { b.call<"get_por_son_trans_dur">(kTransDur); }},
    // Out of a pause.
    {[](RuleBody& b) { return named_by(b, c::trans_pause); },
     [](RuleBody& b) { b.call<"get_pause_trans_dur">(kTransDur); }},
};
constexpr RuleList kPhoneKindList = rule_list(kPalatal, kPhoneKindRules, kTransDone, kTransDone, &scan_before_point);

std::int32_t get_por_trans_dur_steps(RuleBody& b) {
    constexpr Local kContext = kTransDurFrame[1];
    constexpr Label kAfterVowel = 2;
    constexpr Label kPastClosure = 3;
    constexpr Label kVowelContext = 4;
    constexpr Label kPassOn = 11;
    b.bind(kTransDur, 1);
    b.pointer_local(kContext);
    b.no_fence();
    for (Label step = 1;;) {
        if (run_listed_rule(b, step, kPhoneKindList)) continue;
        switch (step) {
            case 1:  // The feature first; 30 ms when no rule gives a length.
                b.call<"por_trans_features">();
                b.move_i(kTransDur, 30);
                // The M that closes a nasal vowel is timed as the vowel's transition.
                b.starttest(kAfterVowel);
                if (!scan_before_point(b) || !named_by(b, c::trans_nasal_closure) || !has(b, kClass, kVowel) ||
                    !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                b.call<"get_por_vow_trans_dur">(kTransDur, g::trans_point);
                step = kTransDone;
                break;
            case kAfterVowel:  // A vowel: its right context is read past an M after it.
                b.starttest(kPalatal);
                if (!scan_before_point(b) || !has_and_passes(b, kClass, kVowel)) {
                    step = b.backtrack();
                    break;
                }
                b.copyvar(kContext, g::trans_point);
                b.starttest(kVowelContext);
                if (!scan_after(b) || !has_and_passes(b, kName, kNasalClosure)) {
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
                b.call<"get_por_vow_trans_dur">(kTransDur, kContext);
                step = kTransDone;
                break;
            case kTransDone:
                b.write_back(kTransDur, 1);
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
constexpr Local kTrillDur = kTrillFrame[0];

// The rows at labels 1 to 3, the first that holds gives the length; else
// the tap is slow (4).
constexpr Label kFlap = 4;
constexpr Label kTrillDone = 5;
constexpr ListRule kTrillRules[] = {
    // R leaves quickly, whatever follows.
    {[](RuleBody& b) { return scan_before_point(b) && named_by(b, c::trans_strong_r); }, &move_i_to<kTrillDur, 10>},
    // So does r before a consonant ...
    {[](RuleBody& b) { return scan_after(b) && has_and_passes(b, kClass, kConsonant); }, &move_i_to<kTrillDur, 10>},
    // ... or before w.
    {[](RuleBody& b) { return scan_after(b) && named_by(b, c::trans_glide_w); }, &move_i_to<kTrillDur, 10>},
};
constexpr RuleList kTrillList = rule_list(1, kTrillRules, kTrillDone, kFlap, nullptr);

std::int32_t get_por_trill_trans_dur_steps(RuleBody& b) {
    b.bind(kTrillDur, 1);
    b.no_fence();
    b.call<"three_cluster">(g::trans_point);
    for (Label step = 1;;) {
        if (run_listed_rule(b, step, kTrillList)) continue;
        switch (step) {
            case kFlap:  // Before a vowel, or at the end, the tap is slow.
                b.move_i(kTrillDur, 45);
                step = kTrillDone;
                break;
            case kTrillDone:
                b.write_back(kTrillDur, 1);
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

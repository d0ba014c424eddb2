// Rule module f61_30, the transition out of a vowel: slow into a pause at a
// phrase end and between two i, quick between two like phones and into R,
// and otherwise by the vowel's backness and what follows it. An M that
// closes a nasal vowel shortens the transition on both of its sides.
#include <cstdint>

#include "rules/procedures/durations/consonant_context.h"
#include "rules/procedures/shared/phone_tests.h"
#include "rules/procedures/shared/rule_list.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using namespace phone_tests;
using namespace rule_lists;
using durations::kManner;
using durations::kVoiced;
using durations::kVoicing;
using durations::scan_after;
using durations::scan_before_point;

namespace c = constant::durations;

constexpr std::uint8_t kGlide = value_of(Stream::phone, "manner_of_artic", "glid");
constexpr std::uint8_t kLabial = place("lab");
constexpr std::uint8_t kAlveolar = place("alv");
constexpr std::uint8_t kPalatal = place("pal");
constexpr std::uint8_t kVelar = place("vel");
constexpr std::uint8_t kLow = place("low");
constexpr std::uint8_t kFront = backness("front");
constexpr std::uint8_t kCentral = backness("cent");
constexpr std::uint8_t kBack = backness("back");

// Phones by name.
constexpr std::uint8_t kA = phone("a");
constexpr std::uint8_t kI = phone("i");
constexpr std::uint8_t kF = phone("f");
constexpr std::uint8_t kM = phone("M");
constexpr std::uint8_t kN = phone("N");
constexpr std::uint8_t kLy = phone("ly");
constexpr std::uint8_t kL = phone("l");
constexpr std::uint8_t kW = phone("w");
constexpr std::uint8_t kNasalU = phone("u~");
constexpr std::uint8_t kY = phone("y");
constexpr std::uint8_t kNasalY = phone("Y");
constexpr std::uint8_t kTap = phone("r");
constexpr std::uint8_t kStrongR = phone("R");

// get_por_vow_trans_dur(dur, context): the length, where the vowel's right
// context is read, and the vowel's phone.
constexpr auto kVowTransFrame = frame(kShort, kPointer, token_of(Stream::phone));
constexpr Local kDur = kVowTransFrame[0];
constexpr Local kContext = kVowTransFrame[1];
constexpr Local kVowel = kVowTransFrame[2];

// A fresh phone scan from the context position, toward the phone after it
// or the phone before it.
bool after_context(RuleBody& b) { return scan_steps::scan_right_from(b, Stream::phone, kContext); }
bool before_context(RuleBody& b) { return scan_steps::scan_left_from(b, Stream::phone, kContext); }

// The phone before the context position is there and is not low, and the
// phone after it is low.
// judgement: get_por_vow_trans_dur negated elements are plain reads (phone_tests.h)
bool into_low(RuleBody& b) {
    return before_context(b) && !has(b, kPlace, kLow) && passes(b) && after_context(b) && has(b, kPlace, kLow) &&
           passes(b);
}
bool liquid_or_palatal_nasal(RuleBody& b) { return named(b, kN) || named(b, kLy) || named(b, kL); }

// The transition's length, as a rule's change.
template <std::int16_t Ms>
constexpr RuleChange dur_to = &durations::move_i_to<kDur, Ms>;

// The lists: the vowel's own rows (1 to 8), then by its backness the rows
// of a back (9 to 16), front (17 to 22) or central vowel (23 to 26). The
// first row that holds gives the length; the M adjustments follow.
constexpr Label kBackRows = 9;
constexpr Label kFrontRows = 17;
constexpr Label kCentralRows = 23;
constexpr Label kAdjust = 27;
constexpr Label kAfterClosure = 28;
constexpr Label kDone = 29;
constexpr Label kPassOn = 30;

constexpr ListRule kVowelRules[] = {
    // Into a pause at a phrase end the transition is slow.
    {[](RuleBody& b) {
         return scan_after(b) && b.test_synch(kPassOn, 1, c::trans_aspirated_k) == 0 && named_by(b, c::trans_pause);
     },
     dur_to<60>},
    // i i across the point.
    {[](RuleBody& b) {
         return scan_before_point(b) && named_by(b, c::trans_hiatus_i) && scan_after(b) &&
                named_by(b, c::trans_hiatus_i);
     },
     dur_to<75>},
    // The same phone again, by name.
    {[](RuleBody& b) {
         if (!scan_before_point(b) || b.savetok(kVowel) != 0 || !scan_after(b) ||
             b.npush_fld(Stream::phone, kName) != 0) {
             return false;
         }
         b.npush_vf(field(kVowel, kName));
         return b.if_testeq() == 0;
     },
     dur_to<10>},
    // Into r, past an M too, from any vowel but a.
    {[](RuleBody& b) {
         if (!scan_before_point(b) || named(b, kA) || !passes(b) || !scan_after(b)) return false;
         return named(b, kTap) || (named(b, kM) && passes(b) && named(b, kTap));
     },
     dur_to<50>},
    // Into R.
    {[](RuleBody& b) { return scan_after(b) && named(b, kStrongR); }, dur_to<10>},
    // Otherwise by the vowel's backness.
    {[](RuleBody& b) { return scan_before_point(b) && has(b, kBackness, kBack); }, nullptr, kBackRows},
    {[](RuleBody& b) { return scan_before_point(b) && has(b, kBackness, kFront); }, nullptr, kFrontRows},
    {[](RuleBody& b) { return scan_before_point(b) && has(b, kBackness, kCentral); }, nullptr, kCentralRows},
};

// A back vowel: what follows the context position.
constexpr ListRule kBackRules[] = {
    // A voiced alveolar.
    {[](RuleBody& b) { return after_context(b) && has(b, kPlace, kAlveolar) && has(b, kVoicing, kVoiced); },
     dur_to<60>},
    // u~ or w.
    {[](RuleBody& b) { return after_context(b) && (named(b, kNasalU) || named(b, kW)); }, dur_to<75>},
    // N, ly or l.
    {[](RuleBody& b) { return after_context(b) && liquid_or_palatal_nasal(b); }, dur_to<45>},
    // A velar.
    {[](RuleBody& b) { return after_context(b) && has(b, kPlace, kVelar); }, dur_to<40>},
    // y or Y.
    {[](RuleBody& b) { return after_context(b) && (named(b, kY) || named(b, kNasalY)); }, dur_to<75>},
    // Another palatal or alveolar.
    {[](RuleBody& b) { return after_context(b) && (has(b, kPlace, kPalatal) || has(b, kPlace, kAlveolar)); },
     dur_to<40>},
    // A front vowel.
    {[](RuleBody& b) { return after_context(b) && has(b, kBackness, kFront); }, dur_to<50>},
    // Into a low phone from one that is not.
    {&into_low, dur_to<50>},
};

// A front vowel.
constexpr ListRule kFrontRules[] = {
    // w.
    {[](RuleBody& b) { return after_context(b) && named(b, kW); }, dur_to<75>},
    // A labial other than f.
    {[](RuleBody& b) { return after_context(b) && has(b, kPlace, kLabial) && !named(b, kF) && passes(b); },
     dur_to<40>},
    // One of the front-context phones: ly, N, y, Y.
    {[](RuleBody& b) {
         return (after_context(b) && named_by(b, c::trans_palatal_lateral)) ||
                (after_context(b) && named_by(b, c::trans_palatal_nasal)) ||
                (after_context(b) && named_by(b, c::trans_glide_y)) ||
                (after_context(b) && named_by(b, c::trans_nasal_glide_y));
     },
     dur_to<35>},
    // Into i from another phone.
    {[](RuleBody& b) { return before_context(b) && !named(b, kI) && passes(b) && after_context(b) && named(b, kI); },
     dur_to<50>},
    // A back vowel.
    {[](RuleBody& b) { return after_context(b) && has(b, kBackness, kBack); }, dur_to<50>},
    // Into a low phone from one that is not.
    {&into_low, dur_to<50>},
};

// A central vowel.
constexpr ListRule kCentralRules[] = {
    // A front or back vowel.
    {[](RuleBody& b) { return after_context(b) && (has(b, kBackness, kFront) || has(b, kBackness, kBack)); },
     dur_to<50>},
    // A glide.
    {[](RuleBody& b) { return after_context(b) && has(b, kManner, kGlide); }, dur_to<75>},
    // N, ly or l.
    {[](RuleBody& b) { return after_context(b) && liquid_or_palatal_nasal(b); }, dur_to<45>},
    // A rhotic.
    {[](RuleBody& b) { return after_context(b) && (named(b, kStrongR) || named(b, kTap)); }, dur_to<25>},
};

constexpr RuleList kVowelList = rule_list(1, kVowelRules, kAdjust);
constexpr RuleList kBackList = rule_list(kBackRows, kBackRules, kAdjust);
constexpr RuleList kFrontList = rule_list(kFrontRows, kFrontRules, kAdjust);
constexpr RuleList kCentralList = rule_list(kCentralRows, kCentralRules, kAdjust);

std::int32_t get_por_vow_trans_dur_steps(RuleBody& b) {
    b.bind(kDur, 1);
    b.bind(kContext, 2);
    b.token_local(kVowel);
    b.no_fence();
    b.move_i(kDur, 30);  // when no row holds
    for (Label step = 1;;) {
        if (run_listed_rule(b, step, kVowelList, kBackList, kFrontList, kCentralList)) continue;
        switch (step) {
            case kAdjust:  // Before an M the transition is shorter ...
                b.starttest(kAfterClosure);
                if (!scan_after(b) || !named(b, kM)) {
                    step = b.backtrack();
                    break;
                }
                if (b.read(kDur) > 42) {
                    b.assign(kDur, b.read(kDur) - 20);
                } else if (b.read(kDur) >= 33) {
                    b.assign(kDur, b.read(kDur) - 10);
                }
                step = kDone;
                break;
            case kAfterClosure:  // ... and after one it is short.
                b.starttest(kDone);
                if (!scan_before_point(b) || !named(b, kM)) {
                    step = b.backtrack();
                    break;
                }
                if (b.read(kDur) > 42) {
                    b.move_i(kDur, 20);
                } else if (b.read(kDur) >= 33) {
                    b.move_i(kDur, 10);
                } else {
                    b.move_i(kDur, 1);
                }
                step = kDone;
                break;
            case kDone:
                b.write_back(kDur, 1);
                return b.succeed();
            case kPassOn:  // A later boundary is no other answer.
                step = b.backtrack();
                break;
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("get_por_vow_trans_dur", kVowTransFrame), &get_por_vow_trans_dur_steps>)

}  // namespace lorvana

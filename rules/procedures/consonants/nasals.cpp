// Rule module f61_26: the targets of the labial and dental nasals m and n.
// The murmur keeps F1 low and takes F2 and F3 from the locus of its place,
// F3 (and for m before an obstruent F2) held flat; B2 is widened, B3
// narrowed, the nasal zero sits 150 Hz above the pole. The voicing comes
// from the neighbours; before a pause the nasal's voicing is modulated and
// it is released voiced.
//
// Most decisions test the phone before and the phone after the nasal
// together: such a test is anchored at one edge of the nasal (scan_mark),
// so a retry meets the same phones and nothing further away.
#include <array>
#include <cstddef>
#include <cstdint>

#include "rules/procedures/consonants/consonant_steps.h"
#include "rules/procedures/shared/phone_targets.h"
#include "rules/procedures/shared/cell_arithmetic.h"
#include "rules/procedures/shared/phone_tests.h"
#include "rules/procedures/shared/rule_list.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/procedures/shared/voice_settings.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace g = global::intonation;
namespace c = constant::consonants;
using namespace phone_tests;
using namespace rule_lists;
using cell_arithmetic::add_to;
using consonant_steps::hold_flat;
using consonant_steps::pause_phone;
using consonant_steps::scaled_cut;
using consonant_steps::stressed_syllable;
using consonant_steps::value;
using phone_targets::current_phone;
using phone_targets::phone_after;
using phone_targets::phone_before;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;
using voice_settings::female_voice;
using voice_settings::klatt_field;

constexpr std::uint8_t kVoicing = field_of(Stream::phone, "voicing");
constexpr std::uint8_t kSonority = field_of(Stream::phone, "sonority");
constexpr std::uint8_t kManner = field_of(Stream::phone, "manner_of_artic");

constexpr std::uint8_t kConsonant = value_of(Stream::phone, "class", "con");
constexpr std::uint8_t kVoiced = value_of(Stream::phone, "voicing", "voic");
constexpr std::uint8_t kSonorant = value_of(Stream::phone, "sonority", "son");
constexpr std::uint8_t kStop = value_of(Stream::phone, "manner_of_artic", "stop");
constexpr std::uint8_t kHigh = value_of(Stream::phone, "place_of_artic", "high");
constexpr std::uint8_t kLow = value_of(Stream::phone, "place_of_artic", "low");
constexpr std::uint8_t kFront = value_of(Stream::phone, "backness", "front");
constexpr std::uint8_t kNameM = value_of(Stream::phone, "name", "m");
constexpr std::uint8_t kNameN = value_of(Stream::phone, "name", "n");
constexpr std::uint8_t kNamePause = value_of(Stream::phone, "name", "#");

// ---- Tests of the phone at the scan -------------------------------------------------

bool sonorant(RuleBody& b) { return has_and_passes(b, kSonority, kSonorant); }
bool low(RuleBody& b) { return has_and_passes(b, kPlace, kLow); }
bool front_high(RuleBody& b) { return has(b, kBackness, kFront) && has(b, kPlace, kHigh) && passes(b); }
bool stop(RuleBody& b) { return has_and_passes(b, kManner, kStop); }
bool voiceless(RuleBody& b) { return a_phone(b) && !has(b, kVoicing, kVoiced) && passes(b); }
bool voiceless_not_pause(RuleBody& b) {
    return a_phone(b) && !has(b, kVoicing, kVoiced) && !has(b, kName, kNamePause) && passes(b);
}
bool obstruent_consonant(RuleBody& b) { return is_obstruent(b) && passes(b); }
bool consonant_or_pause(RuleBody& b) { return (has(b, kClass, kConsonant) || has(b, kName, kNamePause)) && passes(b); }
// A sonorant, or one more nasal of the same name and then a sonorant: the
// alternatives exclude each other at the first phone (a nasal is not
// sonorant), so they need no backtracking between them.
bool sonorant_or_nasal_then(RuleBody& b, std::uint8_t nasal) {
    return sonorant(b) || (has(b, kName, nasal) && passes(b) && sonorant(b));
}
bool sonorant_or_m(RuleBody& b) { return sonorant_or_nasal_then(b, kNameM); }
bool sonorant_or_n(RuleBody& b) { return sonorant_or_nasal_then(b, kNameN); }
bool sonorant_or_voiced_stop(RuleBody& b) {
    return sonorant(b) || (has(b, kVoicing, kVoiced) && has(b, kManner, kStop) && passes(b) && sonorant(b));
}

// ---- Tests of both neighbours --------------------------------------------------------

constexpr auto kNasalFrame = frame(kPointer, kShort, kShort);
constexpr Local kScanMark = kNasalFrame[0];
constexpr Local kReleaseFirst = kNasalFrame[1];
constexpr Local kReleaseSecond = kNasalFrame[2];

enum class Anchor : std::uint8_t {
    left_edge,   // leftward from the left edge meets the phone before;
                 // rightward from there over the nasal, the phone after
    right_edge,  // leftward from the right edge over the nasal meets the
                 // phone before; rightward from there, the phone after
};

// The two labels of a test: `anchor` stores the edge and `anchor + 1` tests
// the phones, resumed there from each further sync of the same gap. The
// test fails over to `otherwise`.
Label open_anchored(RuleBody& b, Label anchor, Anchor edge, Label otherwise) {
    b.starttest(otherwise);
    if (!scan_left_from(b, Stream::phone, edge == Anchor::left_edge ? g::cur_phone_pos : g::next_phone_pos) ||
        b.savescptr(static_cast<Label>(anchor + 1), kScanMark) != 0) {
        return b.backtrack();
    }
    return static_cast<Label>(anchor + 1);
}
bool neighbours(RuleBody& b, Anchor edge, RuleTest before, RuleTest after) {
    if (edge == Anchor::right_edge && !passes(b)) return false;
    if (!before(b) || !scan_right_from(b, Stream::phone, kScanMark)) return false;
    if (edge == Anchor::left_edge && !passes(b)) return false;
    return after(b);
}

// ---- Shared steps ---------------------------------------------------------------------

// Labels shared by both bodies, from the nasal zero on: the female-tract
// correction, the modulation and the release before a pause.
constexpr Label kZero = 60;
constexpr Label kFrontHighZero = 61;
[[maybe_unused]] constexpr Label kFrontHighTest = 62;
constexpr Label kTilt = 63;
constexpr Label kModulate = 64;
constexpr Label kModulateTest = 65;
constexpr Label kRelease = 66;
constexpr Label kReleaseTest = 67;
constexpr Label kReleaseSecondPhone = 68;
constexpr Label kFlatten = 69;

// The steps from the nasal zero to the release. `lead` is the difference of
// the second release value from the AV (+2 for m, -4 for n). Answers the
// next label; kFlatten when done.
Label tail_step(RuleBody& b, Label step, std::int16_t lead) {
    switch (step) {
        case kZero:
            b.assign(g::seg_fnz, static_cast<std::int16_t>(value(b, g::seg_fnp) + 150));
            return 0;  // the caller sets the bandwidths, then goes on with kFrontHighZero
        case kFrontHighZero:  // The female tract: pole and zero together in
                              // a small head, the zero lower after i otherwise.
            if (!female_voice(b)) return kModulate;
            if (voice_settings::small_head(b)) {
                b.assign(g::seg_fnz, value(b, g::seg_fnp));
                return kTilt;
            }
            b.starttest(kTilt);
            if (!phone_before(b) || !front_high(b)) return b.backtrack();
            add_to(b, g::seg_fnz, -50);
            return kTilt;
        case kTilt:
            if (value(b, g::voice_tilt) > 4) b.assign(g::seg_tl, static_cast<std::int16_t>(value(b, g::voice_tilt) - 5));
            return kModulate;
        case kModulate:  // Into a pause after a sonorant the voicing is modulated ...
            return open_anchored(b, kModulate, Anchor::left_edge, kRelease);
        case kModulateTest:
            if (!neighbours(b, Anchor::left_edge, sonorant, pause_phone)) return b.backtrack();
            b.call<"modulate_nas_AV">();
            return kRelease;
        case kRelease:  // ... and released voiced; two phones before a pause
                        // the release is fixed.
            return open_anchored(b, kRelease, Anchor::left_edge, kReleaseSecondPhone);
        case kReleaseTest:
            if (!neighbours(b, Anchor::left_edge, sonorant, pause_phone)) return b.backtrack();
            b.move_i(kReleaseFirst, static_cast<std::int16_t>(value(b, g::seg_av) - 2));
            b.move_i(kReleaseSecond, static_cast<std::int16_t>(value(b, g::seg_av) + lead));
            b.call<"final_voiced_release">(kReleaseFirst, kReleaseSecond);
            return kFlatten;
        case kReleaseSecondPhone:
            b.starttest(kFlatten);
            if (!scan_right_from(b, Stream::phone, g::after_next_phone_pos) || !pause_phone(b)) return b.backtrack();
            b.move_i(kReleaseFirst, 45);
            b.move_i(kReleaseSecond, 45);
            b.call<"final_voiced_release">(kReleaseFirst, kReleaseSecond);
            return kFlatten;
        default:
            return b.fail_at(step);
    }
}
bool in_tail(Label step) { return step >= kZero && step < kFlatten; }

// A voicing test of both neighbours: its action, where it goes when it holds.
enum class Voicing : std::uint8_t { av_47, av_49, av_42, av_45, done };
struct VoicingTest {
    bool unstressed_only;
    Anchor edge;
    RuleTest before;
    RuleTest after;
    Voicing action;
};

void apply_voicing(RuleBody& b, Voicing action) {
    switch (action) {
        case Voicing::av_47: b.assign(g::seg_av, 47); break;
        case Voicing::av_49: b.assign(g::seg_av, 49); break;
        case Voicing::av_42: b.assign(g::seg_av, 42); break;
        case Voicing::av_45: b.assign(g::seg_av, 45); break;
        case Voicing::done: b.assign(g::seg_av_done, 1); break;
    }
}

// Test k of `tests` at labels first + 2k and first + 2k + 1; the last one
// fails over to `otherwise`, a holding one goes on at `next`.
template <std::size_t N>
Label voicing_step(RuleBody& b, Label step, Label first, const std::array<VoicingTest, N>& tests, Label otherwise,
                   Label next) {
    const std::size_t k = static_cast<std::size_t>(step - first) / 2;
    const VoicingTest& t = tests[k];
    const Label following = k + 1 < N ? static_cast<Label>(first + 2 * (k + 1)) : otherwise;
    if ((step - first) % 2 == 0) {
        if (t.unstressed_only && stressed_syllable(b)) return following;
        return open_anchored(b, step, t.edge, following);
    }
    if (!neighbours(b, t.edge, t.before, t.after)) return b.backtrack();
    apply_voicing(b, t.action);
    return next;
}

// ---- por_ph_m() --------------------------------------------------------------------

constexpr Label kMVoicing = 20;  // the neighbour tests of m: labels 20 .. 27
constexpr std::array<VoicingTest, 4> kMVoicingTests = {{
    {true, Anchor::left_edge, sonorant, sonorant, Voicing::av_49},
    {false, Anchor::right_edge, sonorant_or_m, sonorant_or_m, Voicing::done},
    {false, Anchor::left_edge, sonorant, voiceless_not_pause, Voicing::av_47},
    {false, Anchor::left_edge, sonorant, stop, Voicing::av_47},
}};

// Step 3: before i a very low F1; before w or u a low, flat F2.
constexpr Label kBeforeVowel = 50;  // the rules: labels 50 .. 52
constexpr ListRule kMBeforeVowelRules[] = {
    {[](RuleBody& b) { return named_by(b, c::m_before_i); },
     [](RuleBody& b) {
         b.assign(g::seg_f1_start, 175);
         b.assign(g::seg_f1_end, 175);
         b.assign(g::seg_f3_start, 2600);
         b.assign(g::seg_f3_end, 2600);
         b.assign(g::seg_f4_start, 3300);
         b.assign(g::seg_f4_end, 3300);
     }},
    {[](RuleBody& b) { return named_by(b, c::row_w); },
     [](RuleBody& b) {
         b.assign(g::seg_f2_start, 900);
         b.assign(g::seg_f2_end, 800);
         b.assign(g::seg_f3_start, 2400);
         b.assign(g::seg_f3_end, 2400);
     }},
    {[](RuleBody& b) { return named_by(b, c::back_u); },
     [](RuleBody& b) {
         b.assign(g::seg_f2_start, 900);
         b.assign(g::seg_f2_end, 900);
         b.assign(g::seg_f3_start, 2400);
         b.assign(g::seg_f3_end, 2400);
     }},
};
constexpr RuleList kMBeforeVowel = rule_list(kBeforeVowel, kMBeforeVowelRules, 4, phone_after);

std::int32_t por_ph_m_steps(RuleBody& b) {
    constexpr Label kMidF1 = 10;
    constexpr Label kWordSync = 13;
    constexpr Label kWordSyncD = 14;
    constexpr Label kWordStart = 15;
    constexpr Label kWordSyncE = 16;
    constexpr Label kOtherwise = 30;
    constexpr Label kLowered = 31;
    constexpr Label kLoweredTest = 32;
    constexpr Label kFlatF3 = 40;
    b.pointer_local(kScanMark);
    b.numeric_local(kReleaseFirst);
    b.numeric_local(kReleaseSecond);
    b.fence(1, c::consonant_fence);
    for (Label step = 1;;) {
        if (run_listed_rule(b, step, kMBeforeVowel)) continue;
        if (step >= kMVoicing && step < kMVoicing + 2 * static_cast<Label>(kMVoicingTests.size())) {
            step = voicing_step(b, step, kMVoicing, kMVoicingTests, kOtherwise, 5);
            continue;
        }
        if (in_tail(step)) {
            step = tail_step(b, step, 2);
            if (step == 0) {
                b.assign(g::seg_b2, scaled_cut(b, g::default_b2, 15000));
                b.assign(g::seg_b3, scaled_cut(b, g::default_b3, 7000));
                step = kFrontHighZero;
            }
            continue;
        }
        switch (step) {
            case 1:  // F1 lower before a high vowel; its end stays unset.
                b.starttest(kMidF1);
                if (!phone_after(b) || !has_and_passes(b, kPlace, kHigh)) {
                    step = b.backtrack();
                    break;
                }
                b.assign(g::seg_f1_start, 200);
                step = 2;
                break;
            case kMidF1:
                b.assign(g::seg_f1_start, 250);
                step = 2;
                break;
            case 2:
                b.call<"por_labial_Fv">();
                step = kBeforeVowel;
                break;
            case 4:  // Voicing: a word-initial m first. Sequence D ("m #")
                     // never occurs, so every word-initial m takes 49.
                b.starttest(kWordStart);
                step = current_phone(b) ? kWordSync : b.backtrack();
                break;
            case kWordSync:
                step = b.test_synch(kWordSync, 1, c::m_word_sync) == 0 ? kWordSyncD : b.backtrack();
                break;
            case kWordSyncD:
                if (b.test_string_s(Stream::phone, 2, c::m_never_met) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.assign(g::seg_av, 47);
                step = 5;
                break;
            case kWordStart:
                b.starttest(kMVoicing);
                step = current_phone(b) ? kWordSyncE : b.backtrack();
                break;
            case kWordSyncE:
                if (b.test_synch(kWordSyncE, 1, c::m_word_sync) != 0 || !named_by(b, c::row_m)) {
                    step = b.backtrack();
                    break;
                }
                b.assign(g::seg_av, 49);
                step = 5;
                break;
            case kOtherwise:
                b.assign(g::seg_av, 49);
                step = 5;
                break;
            case 5:  // Less voicing after a low vowel into a pause.
                step = kLowered;
                break;
            case kLowered:
                step = open_anchored(b, kLowered, Anchor::left_edge, kZero);
                break;
            case kLoweredTest:
                if (!neighbours(b, Anchor::left_edge, low, pause_phone)) {
                    step = b.backtrack();
                    break;
                }
                add_to(b, g::seg_av, -3);
                step = kZero;
                break;
            case kFlatten:  // Before an obstruent F2 is held flat; F3 always.
                b.starttest(kFlatF3);
                if (!phone_after(b) || !obstruent_consonant(b)) {
                    step = b.backtrack();
                    break;
                }
                hold_flat(b, g::seg_f2_start, g::seg_f2_end);
                step = kFlatF3;
                break;
            case kFlatF3:
                hold_flat(b, g::seg_f3_start, g::seg_f3_end);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- por_ph_n() --------------------------------------------------------------------

constexpr Label kNVoicing = 20;  // the neighbour tests of n: labels 20 .. 29
constexpr std::array<VoicingTest, 5> kNVoicingTests = {{
    {false, Anchor::left_edge, sonorant, pause_phone, Voicing::av_42},
    {false, Anchor::left_edge, sonorant, voiceless, Voicing::av_45},
    {true, Anchor::left_edge, sonorant, sonorant, Voicing::av_47},
    {false, Anchor::left_edge, sonorant, sonorant_or_voiced_stop, Voicing::done},
    {false, Anchor::right_edge, sonorant_or_n, sonorant_or_n, Voicing::done},
}};

std::int32_t por_ph_n_steps(RuleBody& b) {
    constexpr Label kOtherwise = 30;
    b.pointer_local(kScanMark);
    b.numeric_local(kReleaseFirst);
    b.numeric_local(kReleaseSecond);
    b.fence(1, c::consonant_fence);
    for (Label step = 1;;) {
        if (step >= kNVoicing && step < kNVoicing + 2 * static_cast<Label>(kNVoicingTests.size())) {
            step = voicing_step(b, step, kNVoicing, kNVoicingTests, kOtherwise, 5);
            continue;
        }
        if (in_tail(step)) {
            step = tail_step(b, step, -4);
            if (step == 0) {
                b.assign(g::seg_b2, scaled_cut(b, g::default_b2, 30000));
                b.assign(g::seg_b3, scaled_cut(b, g::default_b3, 6000));
                step = kFrontHighZero;
            }
            continue;
        }
        switch (step) {
            case 1:  // A fixed F1 and F4 around the dental locus.
                b.assign(g::seg_f1_start, 300);
                b.call<"por_dental_Fv">();
                b.assign(g::seg_f4_start, 3800);
                b.assign(g::seg_f4_end, 3800);
                step = kNVoicing;
                break;
            case kOtherwise:
                b.assign(g::seg_av, 48);
                step = 5;
                break;
            case 5:  // An unstressed n before a consonant or a pause is
                     // voiced a little less.
                b.starttest(kZero);
                if (!current_phone(b) || !stress_is(b, 0) || !passes(b) || !consonant_or_pause(b)) {
                    step = b.backtrack();
                    break;
                }
                add_to(b, g::seg_av, -2);
                step = kZero;
                break;
            case kFlatten:  // F2 stays as the locus left it; F3 is held flat.
                hold_flat(b, g::seg_f3_start, g::seg_f3_end);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_m", kNasalFrame), &por_ph_m_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_n", kNasalFrame), &por_ph_n_steps>)

}  // namespace lorvana

// Rule module f61_05: corrections of the targets a phone procedure has just
// set, for the voice and the phone's context, before the phone is written.
// A female voice loses voicing on open vowels and gets its tilt and
// aspiration from the word defaults and the vowel; a vowel in nasal context
// gets wider bandwidths; a consonant's aspiration after a voiced release and
// its frication follow the voice's tilt. Only target globals change.
#include <cstdint>

#include "rules/procedures/durations/fixed_arithmetic.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace g = global::acoustics;
using durations::fixed_div;
using durations::fixed_from_int;

constexpr std::uint8_t kName = field_of(Stream::phone, "name");
constexpr std::uint8_t kManner = field_of(Stream::phone, "manner_of_artic");
constexpr std::uint8_t kPlace = field_of(Stream::phone, "place_of_artic");
constexpr std::uint8_t kBackness = field_of(Stream::phone, "backness");
constexpr std::uint8_t kNasality = field_of(Stream::phone, "nasality");
constexpr std::uint8_t kStress = field_of(Stream::phone, "stress");
constexpr std::uint8_t kNasal = value_of(Stream::phone, "manner_of_artic", "nas");
constexpr std::uint8_t kLow = value_of(Stream::phone, "place_of_artic", "low");
constexpr std::uint8_t kHigh = value_of(Stream::phone, "place_of_artic", "high");
constexpr std::uint8_t kPalatal = value_of(Stream::phone, "place_of_artic", "pal");
constexpr std::uint8_t kFront = value_of(Stream::phone, "backness", "front");
constexpr std::uint8_t kBack = value_of(Stream::phone, "backness", "back");
constexpr std::uint8_t kNasalized = value_of(Stream::phone, "nasality", "nasalized");
constexpr std::uint8_t kGlideY = value_of(Stream::phone, "name", "y");
constexpr std::uint8_t kNasalGlideY = value_of(Stream::phone, "name", "Y");
constexpr std::uint8_t kOpenA = value_of(Stream::phone, "name", "a");
constexpr std::uint8_t kNasalA = value_of(Stream::phone, "name", "a~");
constexpr std::uint8_t kPause = value_of(Stream::phone, "name", "#");
constexpr std::uint8_t kPhraseType = field_of(Stream::inton_phr, "type");
constexpr std::uint8_t kStatement = value_of(Stream::inton_phr, "type", ".");
constexpr std::uint8_t kVocalTract = field_of(Stream::klatt, "vocal_tract");
constexpr std::uint8_t kSampleRate = field_of(Stream::klatt, "sr");

constexpr std::int32_t kOneUnit = 10000;

// A fixed value stored into a whole number: one ten-thousandth away from
// zero, then truncated.
constexpr std::int32_t rule_int(std::int32_t x) { return x >= 0 ? (x + 1) / kOneUnit : (x - 1) / kOneUnit; }

bool female(RuleBody& b) { return b.read(field(g::cur_klatt, kVocalTract)) == 1; }

// 16-bit target arithmetic: v += delta, wrapping as the rules' shorts do.
void add_to(RuleBody& b, Var v, std::int32_t delta) { b.assign(v, static_cast<std::int16_t>(b.read(v) + delta)); }

// v := v - n x t / d, worked in fixed point and truncated into v.
void take_share(RuleBody& b, Var v, std::int32_t n, std::int32_t t, std::int32_t d) {
    b.assign(v, rule_int(fixed_from_int(b.read(v)) - fixed_div(fixed_from_int(n * t), fixed_from_int(d))));
}

// A scan of the phone stream from the place `from` holds; false when none
// can start there.
bool scan_from(RuleBody& b, Var from, bool rightward) {
    b.lpta_loadp(from);
    return (rightward ? b.setscan_r(Stream::phone) : b.setscan_l(Stream::phone)) == 0;
}
bool is(RuleBody& b, std::uint8_t f, std::uint8_t value) { return b.testFldeq(Stream::phone, f, value) == 0; }
bool steps_on(RuleBody& b) { return b.advance_tok() == 0; }
bool stress_is(RuleBody& b, std::int16_t k) {
    if (b.npush_fld(Stream::phone, kStress) != 0) return false;
    b.npush_i(k);
    return b.if_testeq() == 0;
}

// ---- adjust_AV_for_fem_voice() ---------------------------------------------------

// F1 high and close to F2: an open vowel, which a female voice keeps quieter.
std::int32_t adjust_AV_for_fem_voice_steps(RuleBody& b) {
    b.fence(0, constant::acoustics::acoustic_fence);
    if (!female(b)) return b.succeed();
    const std::int32_t f1s = b.read(g::F1_start);
    const std::int32_t f1e = b.read(g::F1_end);
    const std::int32_t gap_s = static_cast<std::int16_t>(b.read(g::F2_start) - f1s);
    const std::int32_t gap_e = static_cast<std::int16_t>(b.read(g::F2_end) - f1e);
    if ((f1s > 600 && gap_s <= 299) || (f1e > 650 && gap_e <= 399)) {
        add_to(b, g::nuc_AV_start, -2);
    } else if (f1s > 650 && gap_s <= 399) {
        add_to(b, g::nuc_AV_start, -2);
    } else if ((f1s > 749 && gap_s <= 500) || (f1e > 749 && gap_e <= 500)) {
        add_to(b, g::nuc_AV_start, -2);
    } else if (f1s > 749) {
        add_to(b, g::nuc_AV_start, -1);
    }
    return b.succeed();
}

// ---- modify_breathiness_for_femV() ---------------------------------------------

constexpr Label kBoundaryHeld = 30;  // a sync test that held where none may stand

std::int32_t modify_breathiness_for_femV_steps(RuleBody& b) {
    constexpr Label kBack1 = 1;
    constexpr Label kLowVowel = 2;
    constexpr Label kFrontVowel = 3;
    constexpr Label kPalatalGlide = 4;
    constexpr Label kFrontValues = 5;
    constexpr Label kOtherVowel = 6;
    constexpr Label kUnstressed = 7;
    constexpr Label kNasalInSyllable = 8;
    constexpr Label kNasalAfterStress = 9;
    constexpr Label kStressedNasal = 10;
    constexpr Label kNasalFollows = 11;
    constexpr Label kStatementPhrase = 12;
    constexpr Label kMarkSet = 13;
    b.fence(0, constant::acoustics::acoustic_fence);
    for (Label step = kBack1;;) {
        switch (step) {
            case kBack1:  // A back vowel: less tilt, more aspiration, less voicing.
                b.starttest(kLowVowel);
                if (!scan_from(b, g::phone_start_ptr, true) || !is(b, kBackness, kBack) || !steps_on(b)) {
                    step = b.backtrack();
                    break;
                }
                if (b.read(g::TL_default) > 1) b.assign(g::TL_target, b.read(g::TL_default) - 1);
                if (b.read(g::AH_default) > 0) b.assign(g::AH_target, b.read(g::AH_default) + 3);
                add_to(b, g::nuc_AV_start, -1);
                add_to(b, g::nuc_AV_end, -1);
                step = kUnstressed;
                break;
            case kLowVowel:  // An open vowel: more tilt, much less aspiration.
                b.starttest(kFrontVowel);
                if (!scan_from(b, g::phone_start_ptr, true) || !is(b, kPlace, kLow) || !steps_on(b)) {
                    step = b.backtrack();
                    break;
                }
                if (b.read(g::TL_default) >= 0) b.assign(g::TL_target, b.read(g::TL_default) + 1);
                if (b.read(g::AH_default) > 4) b.assign(g::AH_target, b.read(g::AH_default) - 8);
                step = kUnstressed;
                break;
            case kFrontVowel:  // A front vowel or the glide y.
                b.starttest(kPalatalGlide);
                step = scan_from(b, g::phone_start_ptr, true) && is(b, kBackness, kFront) && steps_on(b)
                           ? kFrontValues
                           : b.backtrack();
                break;
            case kPalatalGlide:
                b.starttest(kOtherVowel);
                step = scan_from(b, g::phone_start_ptr, true) && is(b, kName, kGlideY) && steps_on(b)
                           ? kFrontValues
                           : b.backtrack();
                break;
            case kFrontValues:
                if (b.read(g::TL_default) >= 0) b.assign(g::TL_target, b.read(g::TL_default) + 1);
                if (b.read(g::AH_default) > 8) b.assign(g::AH_target, b.read(g::AH_default) - 5);
                step = kUnstressed;
                break;
            case kOtherVowel:  // Anything else keeps the word's values.
                b.copyvar(g::AH_target, g::AH_default);
                b.copyvar(g::TL_target, g::TL_default);
                step = kUnstressed;
                break;
            case kUnstressed:  // An unstressed vowel is breathier.
                b.starttest(kNasalInSyllable);
                if (!scan_from(b, g::phone_start_ptr, true) || !stress_is(b, 0) || !steps_on(b)) {
                    step = b.backtrack();
                    break;
                }
                if (b.read(g::TL_target) > 0) add_to(b, g::TL_target, 1);
                add_to(b, g::AH_target, 3);
                step = kNasalInSyllable;
                break;
            case kNasalInSyllable:  // A nasal closing the syllable ...
                b.starttest(kNasalAfterStress);
                if (!scan_from(b, g::nucleus_end, true)) {
                    step = b.backtrack();
                    break;
                }
                if (b.test_synch(kBoundaryHeld, 1, constant::acoustics::syllable_sync) == 0) {
                    step = b.backtrack();
                    break;
                }
                step = is(b, kManner, kNasal) && steps_on(b) ? kNasalFollows : b.backtrack();
                break;
            case kNasalAfterStress:  // ... or after a stressed nucleus, an
                                     // unstressed nasal of the same word ...
                b.starttest(kStressedNasal);
                if (!scan_from(b, g::nucleus_end, false) || !stress_is(b, 1) || !steps_on(b) ||
                    !scan_from(b, g::nucleus_end, true)) {
                    step = b.backtrack();
                    break;
                }
                if (b.test_synch(kBoundaryHeld, 1, constant::acoustics::word_sync) == 0) {
                    step = b.backtrack();
                    break;
                }
                step = is(b, kManner, kNasal) && stress_is(b, 0) && steps_on(b) ? kNasalFollows : b.backtrack();
                break;
            case kStressedNasal:  // ... or a stressed nasal after an
                                  // unstressed nucleus: less aspiration.
                b.starttest(kStatementPhrase);
                step = scan_from(b, g::nucleus_end, false) && stress_is(b, 0) && steps_on(b) &&
                               scan_from(b, g::nucleus_end, true) && is(b, kManner, kNasal) && stress_is(b, 1) &&
                               steps_on(b)
                           ? kNasalFollows
                           : b.backtrack();
                break;
            case kNasalFollows:
                if (b.read(g::AH_target) > 3) add_to(b, g::AH_target, -3);
                step = kStatementPhrase;
                break;
            case kStatementPhrase:  // A statement ends with less aspiration.
                b.starttest(kMarkSet);
                b.lpta_loadp(g::phone_end_ptr);
                if (b.setscan_l(Stream::inton_phr) != 0 || b.testFldeq(Stream::inton_phr, kPhraseType, kStatement) != 0 ||
                    !steps_on(b)) {
                    step = b.backtrack();
                    break;
                }
                if (b.read(g::AH_target) > 3) add_to(b, g::AH_target, -4);
                step = kMarkSet;
                break;
            case kMarkSet:  // The amplitude writers take these targets.
                b.move_i(g::TL_set, 1);
                b.move_i(g::AH_set, 1);
                return b.succeed();
            case kBoundaryHeld:  // Past the sync test's own alternative to
                                 // the rule's.
                step = b.backtrack();
                break;
            default:
                return b.fail_at(step);
        }
    }
}

// ---- nasalize_vow() -------------------------------------------------------------

std::int32_t nasalize_vow_steps(RuleBody& b) {
    constexpr Label kNasalCoda = 1;
    constexpr Label kNasalizedNucleus = 2;
    constexpr Label kNasalizedBefore = 3;
    constexpr Label kOral = 4;
    constexpr Label kWiden = 5;
    constexpr Label kFrontVowel = 6;
    constexpr Label kPalatalGlide = 7;
    constexpr Label kFrontValues = 8;
    constexpr Label kBackVowel = 9;
    constexpr Label kDone = 10;
    constexpr Label kCentralValues = 11;
    b.fence(0, constant::acoustics::acoustic_fence);
    for (Label step = kNasalCoda;;) {
        switch (step) {
            case kNasalCoda:  // An oral nucleus before a nasal of its word ...
                b.starttest(kNasalizedNucleus);
                if (!scan_from(b, g::nucleus_end, false) || is(b, kManner, kNasal) || !steps_on(b) ||
                    !scan_from(b, g::nucleus_end, true)) {
                    step = b.backtrack();
                    break;
                }
                if (b.test_synch(kBoundaryHeld, 1, constant::acoustics::word_sync) == 0) {
                    step = b.backtrack();
                    break;
                }
                step = is(b, kManner, kNasal) && steps_on(b) ? kWiden : b.backtrack();
                break;
            case kNasalizedNucleus:  // ... a nasalized nucleus ...
                b.starttest(kNasalizedBefore);
                step = scan_from(b, g::nucleus_end, false) && is(b, kNasality, kNasalized) && steps_on(b)
                           ? kWiden
                           : b.backtrack();
                break;
            case kNasalizedBefore:  // ... or a nasalized phone before it.
                b.starttest(kOral);
                step = scan_from(b, g::nucleus_start, false) && is(b, kNasality, kNasalized) && steps_on(b)
                           ? kWiden
                           : b.backtrack();
                break;
            case kOral:
                return b.succeed();
            case kWiden:  // B1 widens from the word's value, more for a
                          // female voice; the vowel's class shapes the rest.
                b.assign(g::B1_target, static_cast<std::int16_t>(b.read(g::B1_default) + (female(b) ? 200 : 150)));
                // judgement: central_vowels and palatal_glides hold each set
                // as a phone string, which test_string_s reads as a sequence:
                // the members are tested on the name field instead.
                b.starttest(kFrontVowel);
                step = scan_from(b, g::phone_start_ptr, true) && (is(b, kName, kOpenA) || is(b, kName, kNasalA))
                           ? kCentralValues
                           : b.backtrack();
                break;
            case kCentralValues:
                add_to(b, g::B3_target, 150);
                return b.succeed();
            case kFrontVowel:  // A front vowel that is not open, or a
                               // palatal glide.
                b.starttest(kPalatalGlide);
                step = scan_from(b, g::phone_start_ptr, true) && is(b, kBackness, kFront) && !is(b, kPlace, kLow) &&
                               steps_on(b)
                           ? kFrontValues
                           : b.backtrack();
                break;
            case kPalatalGlide:
                b.starttest(kBackVowel);
                step = scan_from(b, g::phone_start_ptr, true) && (is(b, kName, kGlideY) || is(b, kName, kNasalGlideY))
                           ? kFrontValues
                           : b.backtrack();
                break;
            case kFrontValues:
                add_to(b, g::B1_target, -50);
                add_to(b, g::B5_target, 50);
                return b.succeed();
            case kBackVowel: {  // A back vowel before anything but a palatal
                                // or front phone.
                b.starttest(kDone);
                if (!scan_from(b, g::phone_end_ptr, false) || !is(b, kBackness, kBack) || !steps_on(b) ||
                    !scan_from(b, g::phone_end_ptr, true)) {
                    step = b.backtrack();
                    break;
                }
                const bool palatal_or_front = is(b, kPlace, kPalatal) || is(b, kBackness, kFront);
                // A matching neighbour that cannot be stepped past does not
                // count; any other must be there to be stepped past.
                if (steps_on(b) == palatal_or_front) {
                    step = b.backtrack();
                    break;
                }
                add_to(b, g::B1_target, 50);
                add_to(b, g::B2_target, 100);
                add_to(b, g::B4_target, -50);
                add_to(b, g::B5_target, -50);
                return b.succeed();
            }
            case kDone:
                return b.succeed();
            case kBoundaryHeld:
                step = b.backtrack();
                break;
            default:
                return b.fail_at(step);
        }
    }
}

// ---- adjust_AH_AF_for_TLv_w() ------------------------------------------------------

constexpr auto kTiltFrame = frame(kShort);

std::int32_t adjust_AH_AF_for_TLv_w_steps(RuleBody& b) {
    constexpr Local kTilt = kTiltFrame[0];
    constexpr Label kFrontLow = 1;
    constexpr Label kFrontNext = 2;
    constexpr Label kGlide = 3;
    constexpr Label kNotBack = 4;
    constexpr Label kPauseNext = 5;
    constexpr Label kBackHigh = 6;
    constexpr Label kOther = 7;
    constexpr Label kFrication = 8;
    constexpr Label kSixTenths = 9;
    constexpr Label kHalf = 10;
    b.numeric_local(kTilt);
    b.fence(0, constant::acoustics::acoustic_fence);
    // A small female voice at 8 kHz tilts a quarter more.
    b.copyvar(kTilt, g::TL_default);
    if (b.read(field(g::cur_klatt, kSampleRate)) == 8000 && female(b)) {
        b.assign(kTilt, rule_int(fixed_div(fixed_from_int(b.read(g::TL_default) * 125), fixed_from_int(100))));
    }
    const std::int32_t t = b.read(kTilt);
    for (Label step = b.read(g::release_AH) > 0 ? kFrontLow : kFrication;;) {
        switch (step) {
            case kFrontLow:  // The aspiration of a voiced release, by the
                             // phone it runs into.
                b.starttest(kFrontNext);
                if (!scan_from(b, g::phone_end_ptr, true) || !is(b, kBackness, kFront) || !is(b, kPlace, kLow) ||
                    !steps_on(b)) {
                    step = b.backtrack();
                    break;
                }
                take_share(b, g::release_AH, 65, t, 100);
                step = kFrication;
                break;
            case kFrontNext:
                b.starttest(kGlide);
                step = scan_from(b, g::phone_end_ptr, true) && is(b, kBackness, kFront) && steps_on(b) ? kSixTenths
                                                                                                       : b.backtrack();
                break;
            case kGlide:
                b.starttest(kNotBack);
                step = scan_from(b, g::phone_end_ptr, true) && is(b, kName, kGlideY) && steps_on(b) ? kSixTenths
                                                                                                    : b.backtrack();
                break;
            case kSixTenths:
                take_share(b, g::release_AH, 6, t, 10);
                step = kFrication;
                break;
            case kNotBack:
                b.starttest(kPauseNext);
                step = scan_from(b, g::phone_end_ptr, true) && !is(b, kBackness, kBack) && steps_on(b) ? kHalf
                                                                                                       : b.backtrack();
                break;
            case kPauseNext:
                b.starttest(kBackHigh);
                step = scan_from(b, g::phone_end_ptr, true) && is(b, kName, kPause) && steps_on(b) ? kHalf
                                                                                                   : b.backtrack();
                break;
            case kHalf:
                take_share(b, g::release_AH, 5, t, 10);
                step = kFrication;
                break;
            case kBackHigh:  // A high back vowel keeps it all.
                b.starttest(kOther);
                step = scan_from(b, g::phone_end_ptr, true) && is(b, kBackness, kBack) && is(b, kPlace, kHigh) &&
                               steps_on(b)
                           ? kFrication
                           : b.backtrack();
                break;
            case kOther:
                take_share(b, g::release_AH, 3, t, 10);
                step = kFrication;
                break;
            case kFrication:  // Voiced frication takes the tilt; strong
                              // voiceless frication is weakened by it.
                if (b.read(g::AF_target) > 0) {
                    if (b.read(g::AV_target) > 0) {
                        b.copyvar(g::TL_target, kTilt);
                    } else if (b.read(g::AF_target) > 70) {
                        take_share(b, g::AF_target, 3, t, 10);
                    } else if (b.read(g::AF_target) > 64) {
                        take_share(b, g::AF_target, 1, static_cast<std::int16_t>(t + t), 10);
                    }
                }
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("adjust_AV_for_fem_voice", kNoLocals), &adjust_AV_for_fem_voice_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("modify_breathiness_for_femV", kNoLocals), &modify_breathiness_for_femV_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("nasalize_vow", kNoLocals), &nasalize_vow_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("adjust_AH_AF_for_TLv_w", kTiltFrame), &adjust_AH_AF_for_TLv_w_steps>)

}  // namespace lorvana

// Rule module f61_05: corrections of the targets a phone procedure has just
// set, for the voice and the phone's context, before the phone is written.
// A female voice loses voicing on open vowels and gets its tilt and
// aspiration from the word defaults and the vowel; a vowel in nasal context
// gets wider bandwidths; a consonant's aspiration after a voiced release and
// its frication follow the voice's tilt. Only target globals change.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "rules/procedures/acoustics/acoustic_fence.h"
#include "rules/procedures/shared/cell_arithmetic.h"
#include "rules/procedures/shared/fixed_point.h"
#include "rules/procedures/shared/phone_tests.h"
#include "rules/procedures/shared/rule_list.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/procedures/shared/voice_settings.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using namespace phone_tests;
using acoustics::acoustic_fence;
using cell_arithmetic::add_to;
using fixed_point::fixed_div;
using fixed_point::fixed_from_int;
using fixed_point::to_short;
using fixed_point::whole_of;
using rule_lists::ListRule;
using rule_lists::RuleList;
using rule_lists::rule_list;
using rule_lists::run_rule;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;
using voice_settings::female_voice;
using voice_settings::klatt_field;

namespace g = global::acoustics;

constexpr std::uint8_t kManner = field_of(Stream::phone, "manner_of_artic");
constexpr std::uint8_t kNasality = field_of(Stream::phone, "nasality");
constexpr std::uint8_t kNasal = value_of(Stream::phone, "manner_of_artic", "nas");
constexpr std::uint8_t kLow = value_of(Stream::phone, "place_of_artic", "low");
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
constexpr std::uint8_t kSampleRate = field_of(Stream::klatt, "sr");

// v := v - n x t / d, worked in fixed point and made a whole number in v.
void take_share(RuleBody& b, Var v, std::int32_t n, std::int32_t t, std::int32_t d) {
    b.assign(v, whole_of(fixed_from_int(b.read(v)) - fixed_div(fixed_from_int(n * t), fixed_from_int(d))));
}

// ---- adjust_AV_for_fem_voice() ---------------------------------------------------

// F1 high and close to F2: an open vowel, which a female voice keeps quieter.
std::int32_t adjust_AV_for_fem_voice_steps(RuleBody& b) {
    acoustic_fence(b);
    if (!female_voice(b)) return b.succeed();
    const std::int32_t f1s = b.read(g::F1_start);
    const std::int32_t f1e = b.read(g::F1_end);
    const std::int32_t gap_s = to_short(b.read(g::F2_start) - f1s);
    const std::int32_t gap_e = to_short(b.read(g::F2_end) - f1e);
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

// The tilt and aspiration of a female voice by the vowel's class: a back
// vowel has less tilt, more aspiration and less voicing; an open vowel more
// tilt and much less aspiration; a front vowel or the glide y more tilt and
// less aspiration.
void back_vowel_breath(RuleBody& b) {
    if (b.read(g::TL_default) > 1) b.assign(g::TL_target, b.read(g::TL_default) - 1);
    if (b.read(g::AH_default) > 0) b.assign(g::AH_target, b.read(g::AH_default) + 3);
    add_to(b, g::nuc_AV_start, -1);
    add_to(b, g::nuc_AV_end, -1);
}
void open_vowel_breath(RuleBody& b) {
    if (b.read(g::TL_default) >= 0) b.assign(g::TL_target, b.read(g::TL_default) + 1);
    if (b.read(g::AH_default) > 4) b.assign(g::AH_target, b.read(g::AH_default) - 8);
}
void front_vowel_breath(RuleBody& b) {
    if (b.read(g::TL_default) >= 0) b.assign(g::TL_target, b.read(g::TL_default) + 1);
    if (b.read(g::AH_default) > 8) b.assign(g::AH_target, b.read(g::AH_default) - 5);
}

// The phone at phone_start_ptr; the vowel's classes in the order they are
// tried.
bool from_phone_start(RuleBody& b) { return scan_right_from(b, Stream::phone, g::phone_start_ptr); }
constexpr ListRule kVowelBreathRules[] = {
    {[](RuleBody& b) { return has(b, kBackness, kBack) && passes(b); }, back_vowel_breath},
    {[](RuleBody& b) { return has(b, kPlace, kLow) && passes(b); }, open_vowel_breath},
    {[](RuleBody& b) { return has(b, kBackness, kFront) && passes(b); }, front_vowel_breath},
    {[](RuleBody& b) { return named(b, kGlideY) && passes(b); }, front_vowel_breath},
};

std::int32_t modify_breathiness_for_femV_steps(RuleBody& b) {
    constexpr Label kVowelClass = 1;  // the vowel's rules, labels 1 to 4
    constexpr Label kOtherVowel = 5;
    constexpr Label kUnstressed = 6;
    constexpr Label kNasalInSyllable = 7;
    constexpr Label kNasalAfterStress = 8;
    constexpr Label kStressedNasal = 9;
    constexpr Label kNasalFollows = 10;
    constexpr Label kStatementPhrase = 11;
    constexpr Label kMarkSet = 12;
    static constexpr RuleList kVowelBreath =
        rule_list(kVowelClass, kVowelBreathRules, kUnstressed, kOtherVowel, from_phone_start);
    static_assert(std::size(kVowelBreathRules) == static_cast<std::size_t>(kOtherVowel - kVowelClass));
    acoustic_fence(b);
    for (Label step = kVowelClass;;) {
        if (run_listed_rule(b, step, kVowelBreath)) continue;
        switch (step) {
            case kOtherVowel:  // Anything else keeps the word's values.
                b.copyvar(g::AH_target, g::AH_default);
                b.copyvar(g::TL_target, g::TL_default);
                step = kUnstressed;
                break;
            case kUnstressed:  // An unstressed vowel is breathier.
                b.starttest(kNasalInSyllable);
                if (!scan_right_from(b, Stream::phone, g::phone_start_ptr) || !stress_is(b, 0) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                if (b.read(g::TL_target) > 0) add_to(b, g::TL_target, 1);
                add_to(b, g::AH_target, 3);
                step = kNasalInSyllable;
                break;
            case kNasalInSyllable:  // A nasal closing the syllable ...
                b.starttest(kNasalAfterStress);
                if (!scan_right_from(b, Stream::phone, g::nucleus_end)) {
                    step = b.backtrack();
                    break;
                }
                if (b.test_synch(kBoundaryHeld, 1, constant::acoustics::syllable_sync) == 0) {
                    step = b.backtrack();
                    break;
                }
                step = has(b, kManner, kNasal) && passes(b) ? kNasalFollows : b.backtrack();
                break;
            case kNasalAfterStress:  // ... or after a stressed nucleus, an
                                     // unstressed nasal of the same word ...
                b.starttest(kStressedNasal);
                if (!scan_left_from(b, Stream::phone, g::nucleus_end) || !stress_is(b, 1) || !passes(b) ||
                    !scan_right_from(b, Stream::phone, g::nucleus_end)) {
                    step = b.backtrack();
                    break;
                }
                if (b.test_synch(kBoundaryHeld, 1, constant::acoustics::word_sync) == 0) {
                    step = b.backtrack();
                    break;
                }
                step = has(b, kManner, kNasal) && stress_is(b, 0) && passes(b) ? kNasalFollows : b.backtrack();
                break;
            case kStressedNasal:  // ... or a stressed nasal after an
                                  // unstressed nucleus: less aspiration.
                b.starttest(kStatementPhrase);
                step = scan_left_from(b, Stream::phone, g::nucleus_end) && stress_is(b, 0) && passes(b) &&
                               scan_right_from(b, Stream::phone, g::nucleus_end) && has(b, kManner, kNasal) &&
                               stress_is(b, 1) && passes(b)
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
                    !passes(b)) {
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

// The bandwidths of a nasalized vowel by its class, the first that fits.
// judgement: central_vowels and palatal_glides hold each set as a phone
// string, which test_string_s reads as a sequence: the members are tested
// on the name field instead.
void front_nasal_widths(RuleBody& b) {
    add_to(b, g::B1_target, -50);
    add_to(b, g::B5_target, 50);
}
void back_nasal_widths(RuleBody& b) {
    add_to(b, g::B1_target, 50);
    add_to(b, g::B2_target, 100);
    add_to(b, g::B4_target, -50);
    add_to(b, g::B5_target, -50);
}
// A back vowel before anything but a palatal or front phone. A matching
// neighbour that cannot be stepped past does not count; any other must be
// there to be stepped past.
bool back_before_other(RuleBody& b) {
    if (!scan_left_from(b, Stream::phone, g::phone_end_ptr) || !has(b, kBackness, kBack) || !passes(b) ||
        !scan_right_from(b, Stream::phone, g::phone_end_ptr)) {
        return false;
    }
    const bool palatal_or_front = has(b, kPlace, kPalatal) || has(b, kBackness, kFront);
    return passes(b) != palatal_or_front;
}
constexpr ListRule kNasalizedVowelRules[] = {
    // A central vowel: a wider B3.
    {[](RuleBody& b) { return from_phone_start(b) && (named(b, kOpenA) || named(b, kNasalA)); },
     [](RuleBody& b) { add_to(b, g::B3_target, 150); }},
    // A front vowel that is not open, or a palatal glide.
    {[](RuleBody& b) { return from_phone_start(b) && has(b, kBackness, kFront) && !has(b, kPlace, kLow) && passes(b); },
     front_nasal_widths},
    {[](RuleBody& b) { return from_phone_start(b) && (named(b, kGlideY) || named(b, kNasalGlideY)); },
     front_nasal_widths},
    {back_before_other, back_nasal_widths},
};

std::int32_t nasalize_vow_steps(RuleBody& b) {
    constexpr Label kNasalCoda = 1;
    constexpr Label kNasalizedNucleus = 2;
    constexpr Label kNasalizedBefore = 3;
    constexpr Label kOral = 4;
    constexpr Label kWiden = 5;
    constexpr Label kVowelClass = 6;  // the vowel's rules, labels 6 to 9
    constexpr Label kDone = 10;
    static constexpr RuleList kNasalizedVowel = rule_list(kVowelClass, kNasalizedVowelRules, kDone);
    static_assert(std::size(kNasalizedVowelRules) == static_cast<std::size_t>(kDone - kVowelClass));
    acoustic_fence(b);
    for (Label step = kNasalCoda;;) {
        if (run_listed_rule(b, step, kNasalizedVowel)) continue;
        switch (step) {
            case kNasalCoda:  // An oral nucleus before a nasal of its word ...
                b.starttest(kNasalizedNucleus);
                if (!scan_left_from(b, Stream::phone, g::nucleus_end) || has(b, kManner, kNasal) || !passes(b) ||
                    !scan_right_from(b, Stream::phone, g::nucleus_end)) {
                    step = b.backtrack();
                    break;
                }
                if (b.test_synch(kBoundaryHeld, 1, constant::acoustics::word_sync) == 0) {
                    step = b.backtrack();
                    break;
                }
                step = has(b, kManner, kNasal) && passes(b) ? kWiden : b.backtrack();
                break;
            case kNasalizedNucleus:  // ... a nasalized nucleus ...
                b.starttest(kNasalizedBefore);
                step = scan_left_from(b, Stream::phone, g::nucleus_end) && has(b, kNasality, kNasalized) && passes(b)
                           ? kWiden
                           : b.backtrack();
                break;
            case kNasalizedBefore:  // ... or a nasalized phone before it.
                b.starttest(kOral);
                step = scan_left_from(b, Stream::phone, g::nucleus_start) && has(b, kNasality, kNasalized) && passes(b)
                           ? kWiden
                           : b.backtrack();
                break;
            case kOral:
                return b.succeed();
            case kWiden:  // B1 widens from the word's value, more for a
                          // female voice; the vowel's class shapes the rest.
                b.assign(g::B1_target, to_short(b.read(g::B1_default) + (female_voice(b) ? 200 : 150)));
                step = kVowelClass;
                break;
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
constexpr Local kTilt = kTiltFrame[0];

// release_AH := release_AH - N x tilt / D.
template <std::int32_t N, std::int32_t D>
void release_share(RuleBody& b) {
    take_share(b, g::release_AH, N, b.read(kTilt), D);
}

// The aspiration of a voiced release, by the phone it runs into: the first
// rule that fits.
bool from_phone_end(RuleBody& b) { return scan_right_from(b, Stream::phone, g::phone_end_ptr); }
constexpr ListRule kReleaseRules[] = {
    {[](RuleBody& b) { return has(b, kBackness, kFront) && has(b, kPlace, kLow) && passes(b); },
     release_share<65, 100>},
    {[](RuleBody& b) { return has(b, kBackness, kFront) && passes(b); }, release_share<6, 10>},
    {[](RuleBody& b) { return named(b, kGlideY) && passes(b); }, release_share<6, 10>},
    {[](RuleBody& b) { return !has(b, kBackness, kBack) && passes(b); }, release_share<5, 10>},
    {[](RuleBody& b) { return named(b, kPause) && passes(b); }, release_share<5, 10>},
    // A high back vowel keeps it all.
    {[](RuleBody& b) { return is_back_high(b) && passes(b); }},
};

std::int32_t adjust_AH_AF_for_TLv_w_steps(RuleBody& b) {
    constexpr Label kReleaseInto = 1;  // the release's rules, labels 1 to 6
    constexpr Label kOther = 7;
    constexpr Label kFrication = 8;
    static constexpr RuleList kRelease = rule_list(kReleaseInto, kReleaseRules, kFrication, kOther, from_phone_end);
    static_assert(std::size(kReleaseRules) == static_cast<std::size_t>(kOther - kReleaseInto));
    b.numeric_local(kTilt);
    acoustic_fence(b);
    // A small female voice at 8 kHz tilts a quarter more.
    b.copyvar(kTilt, g::TL_default);
    if (klatt_field(b, kSampleRate) == 8000 && female_voice(b)) {
        b.assign(kTilt, whole_of(fixed_div(fixed_from_int(b.read(g::TL_default) * 125), fixed_from_int(100))));
    }
    const std::int32_t t = b.read(kTilt);
    for (Label step = b.read(g::release_AH) > 0 ? kReleaseInto : kFrication;;) {
        if (run_listed_rule(b, step, kRelease)) continue;
        switch (step) {
            case kOther:  // Any other phone.
                release_share<3, 10>(b);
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
                        take_share(b, g::AF_target, 1, to_short(t + t), 10);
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

// Rule module f61_09: the acoustic targets of one phone turned into track
// values. The formants get their start and end points, the nasal pole and
// zero their value, and the source amplitudes (voicing, aspiration,
// frication and its parallel branches), tilt, open quotient and diplophonia
// their spans: a sonorant voiced from its onset, or from the nucleus points
// of its syllable, an obstruent over its main part and its release. The
// per-phone targets are reset before every phone, and the voiced release of
// a phone-final voiced consonant is carried into the phone after it.
#include <cstdint>

#include "rules/procedures/acoustics/acoustic_fence.h"
#include "rules/procedures/shared/fixed_point.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/voice_settings.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace g = global::acoustics;
using namespace fixed_point;
using acoustics::acoustic_fence;
using place_tests::same_place;
using voice_settings::klatt_field;

constexpr std::uint8_t kClass = field_of(Stream::phone, "class");
constexpr std::uint8_t kManner = field_of(Stream::phone, "manner_of_artic");
constexpr std::uint8_t kVoicing = field_of(Stream::phone, "voicing");
constexpr std::uint8_t kNasality = field_of(Stream::phone, "nasality");
constexpr std::uint8_t kTransition = field_of(Stream::phone, "transition");
constexpr std::uint8_t kDuration = field_of(Stream::phone, "duration");
constexpr std::uint8_t kConsonant = value_of(Stream::phone, "class", "con");
constexpr std::uint8_t kVowel = value_of(Stream::phone, "class", "vow");
constexpr std::uint8_t kStop = value_of(Stream::phone, "manner_of_artic", "stop");
constexpr std::uint8_t kNasal = value_of(Stream::phone, "manner_of_artic", "nas");
constexpr std::uint8_t kGlide = value_of(Stream::phone, "manner_of_artic", "glid");
constexpr std::uint8_t kVoiced = value_of(Stream::phone, "voicing", "voic");
constexpr std::uint8_t kNasalized = value_of(Stream::phone, "nasality", "nasalized");
constexpr std::uint8_t kAspirated = value_of(Stream::phone, "transition", "asp");
constexpr std::uint8_t kVoicedTransition = value_of(Stream::phone, "transition", "tvoic");
constexpr std::uint8_t kVocalTract = field_of(Stream::klatt, "vocal_tract");
constexpr std::uint8_t kBreathi = field_of(Stream::klatt, "breathi");
constexpr std::uint8_t kDiplo = field_of(Stream::klatt, "diplo");

// A phone shorter than this gets one formant value, the mean of its targets.
constexpr std::int32_t kShortPhone = 160000;
// The Ms units that mark a position go in with the span widened both ways.
constexpr std::uint8_t kMarkerMode = 205;

// Does the word's vocal tract take the phone's own tilt and aspiration?
bool tract_takes_targets(RuleBody& b) {
    const std::int32_t tract = klatt_field(b, kVocalTract);
    return tract == 0 || tract == 1;
}

// ---- set_seg_default_acoustic_vals() ----------------------------------------

struct ShortDefault {
    Var target;
    std::int16_t value;
};
// The per-phone targets a phone starts from: no formant target, no source
// amplitude, the word's defaults for the rest.
const ShortDefault kShortDefaults[] = {
    {g::F1_start, -1},     {g::F1_end, -1},      {g::F2_start, -1},    {g::F2_end, -1},
    {g::F3_start, -1},     {g::F3_end, -1},      {g::F4_end, -1},      {g::F5_end, -1},
    {g::FNP_target, 200},  {g::FNZ_target, 200}, {g::AV_target, 0},    {g::AH_target, 0},
    {g::AH_set, 0},        {g::TL_target, 0},    {g::TL_set, 0},       {g::AF_target, 0},
    {g::A1F_target, 0},    {g::A2F_target, 0},   {g::A3F_target, 0},   {g::A4F_target, 0},
    {g::A5F_target, 0},    {g::AB_target, 0},    {g::OQ_target, -1},   {g::DI_target, -1},
    {g::nuc_AV_start, -1}, {g::devoice_after_point, 0}, {g::AV_off, 0}, {g::fric_off, 0},
    {g::edge_AF, -1},      {g::edge_A1F, 0},     {g::edge_A2F, 0},     {g::edge_A3F, 0},
    {g::edge_A4F, 0},      {g::edge_A5F, 0},     {g::edge_AB, 0},      {g::pre_fric_flag, -1},
    {g::burst_AF, 0},      {g::burst_A1F, 0},    {g::burst_A2F, 0},    {g::burst_A3F, 0},
    {g::burst_A4F, 0},     {g::burst_A5F, 0},    {g::burst_AB, 0},     {g::release_AV, 0},
    {g::release_AH, 0},
};
struct CopiedDefault {
    Var target;
    Var source;
};
const CopiedDefault kCopiedDefaults[] = {
    {g::F4_start, g::F4_default},
    {g::F5_start, g::F5_default},
    {g::B1_target, g::B1_default},
    {g::B2_target, g::B2_default},
    {g::B3_target, g::B3_default},
    {g::B4_target, g::B4_default},
    {g::B5_target, g::B5_default},
    {g::burst_start_ptr, g::null_ptr},
    {g::phone_start_ptr_copy, g::phone_start_ptr},
    {g::phone_end_ptr_copy, g::phone_end_ptr},
};

std::int32_t set_seg_default_acoustic_vals_steps(RuleBody& b) {
    acoustic_fence(b);
    for (const ShortDefault& d : kShortDefaults) b.move_i(d.target, d.value);
    for (const CopiedDefault& d : kCopiedDefaults) b.copyvar(d.target, d.source);
    b.move_f(g::release_end_time, 0);
    b.move_f(g::phone_duration,
             to_cell(std::int64_t{b.read_fixed(g::phone_end_time)} - b.read_fixed(g::phone_start_time)));
    return b.succeed();
}

// ---- doF(track, start, end) ---------------------------------------------------

constexpr auto kDoFFrame = frame(kShort, kShort, kShort);

std::int32_t doF_steps(RuleBody& b) {
    constexpr Local kTrack = kDoFFrame[0];
    constexpr Local kStart = kDoFFrame[1];  // Hz at the phone's start; below 1: no point
    constexpr Local kEnd = kDoFFrame[2];    // Hz at its end; -1: the start held
    b.bind(kTrack, 1);
    b.bind(kStart, 2);
    b.bind(kEnd, 3);
    acoustic_fence(b);
    if (b.read(kStart) >= 1) {
        // Too short a phone for a movement: the mean of both targets, held.
        if (b.read_fixed(g::phone_duration) < kShortPhone && b.read(kEnd) >= 1) {
            b.assign(kStart, whole_of(fixed_mul(fixed_from_int(b.read(kStart) + b.read(kEnd)), 5000)));
            b.assign(kEnd, -1);
        }
        b.call<"add_filtered_val">(kTrack, kStart, g::phone_start_time, g::phone_start_time, g::phone_start_ptr,
                                   g::phone_start_ptr_copy);
        if (b.read(kEnd) == -1) {
            b.call<"add_filtered_val">(kTrack, kStart, g::phone_end_time, g::phone_end_time, g::phone_end_ptr_copy,
                                       g::phone_end_ptr);
        }
    }
    if (b.read(kEnd) >= 1) {
        if (b.read(kStart) == -1) {
            // No start target: the end target over the whole phone.
            b.call<"add_filtered_val">(kTrack, kEnd, g::phone_start_time, g::phone_end_time, g::phone_start_ptr,
                                       g::phone_end_ptr);
        } else {
            b.call<"add_filtered_val">(kTrack, kEnd, g::phone_end_time, g::phone_end_time, g::phone_end_ptr_copy,
                                       g::phone_end_ptr);
        }
    }
    return b.succeed();
}

// ---- do_FTZ_FTP() -------------------------------------------------------------

constexpr auto kFtzFtpFrame = frame(kFixed);

std::int32_t do_FTZ_FTP_steps(RuleBody& b) {
    constexpr Local kMiddle = kFtzFtpFrame[0];
    constexpr Label kAfterGlide = 2;
    constexpr Label kNotVowel = 3;
    constexpr Label kAtMiddle = 4;
    constexpr Label kWholePhone = 5;
    b.numeric_local(kMiddle);
    acoustic_fence(b);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The nasal pole over the phone; a nasal consonant has
                     // its zero at its middle.
                b.call<"doFNP">(g::FNP_target, g::phone_start_time, g::phone_end_time, g::phone_start_ptr,
                                g::phone_end_ptr);
                b.starttest(kAfterGlide);
                b.lpta_loadp(g::phone_start_ptr);
                step = b.setscan_r(Stream::phone) != 0 || b.testFldeq(Stream::phone, kManner, kNasal) != 0 ||
                               b.testFldeq(Stream::phone, kClass, kConsonant) != 0 || b.advance_tok() != 0
                           ? b.backtrack()
                           : kAtMiddle;
                break;
            case kAfterGlide:  // So has a consonant after a nasalized glide.
                b.starttest(kWholePhone);
                b.lpta_loadp(g::phone_start_ptr);
                step = b.setscan_l(Stream::phone) != 0 || b.testFldeq(Stream::phone, kNasality, kNasalized) != 0 ||
                               b.testFldeq(Stream::phone, kManner, kGlide) != 0 || b.advance_tok() != 0
                           ? b.backtrack()
                           : kNotVowel;
                break;
            case kNotVowel:
                b.lpta_loadp(g::phone_start_ptr);
                step = b.setscan_r(Stream::phone) != 0 || b.testFldeq(Stream::phone, kClass, kVowel) == 0 ||
                               b.advance_tok() != 0
                           ? b.backtrack()
                           : kAtMiddle;
                break;
            case kAtMiddle:
                b.move_f(kMiddle, b.read_fixed(g::phone_start_time) +
                                      fixed_div(fixed_mul(b.read_fixed(g::phone_duration), fixed_from_int(5)),
                                                fixed_from_int(10)));
                b.call<"doFNZ">(g::FNZ_target, kMiddle, kMiddle, g::null_ptr, g::null_ptr);
                return b.succeed();
            case kWholePhone:  // Any other phone: the zero over all of it.
                b.call<"doFNZ">(g::FNZ_target, g::phone_start_time, g::phone_end_time, g::phone_start_ptr,
                                g::phone_end_ptr);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- do_son_amps() ------------------------------------------------------------

constexpr auto kSonAmpsFrame = frame(kFixed, kPointer, kPointer, kFixed, kPointer, kFixed, kInt, kShort, kShort);

// TL and AH of a sonorant over [from, to]: the phone's own targets where
// they are set and the vocal tract takes them, else the word's defaults
// (with `defaults_only_unset`, only where the phone sets no target).
void son_tilt_and_aspiration(RuleBody& b, Var from, Var to, bool defaults_only_unset) {
    const bool tract = tract_takes_targets(b);
    if (b.read(g::TL_set) == 1 && tract) {
        b.call<"addStreamArraySsVal">(g::track_TL, g::TL_target, from, to);
    } else if (!defaults_only_unset || b.read(g::TL_set) == 0) {
        b.call<"addStreamArraySsVal">(g::track_TL, g::TL_default, from, to);
    }
    if (b.read(g::AH_set) == 1 && tract) {
        b.call<"addStreamArraySsVal">(g::track_AH, g::AH_target, from, to);
    } else if (!defaults_only_unset || b.read(g::AH_set) == 0) {
        b.call<"addStreamArraySsVal">(g::track_AH, g::AH_default, from, to);
    }
}

// Is the phone before phone_start_ptr a voiceless stop released without
// aspiration? Under the caller's test: fails to its alternative.
bool after_voiceless_stop(RuleBody& b) {
    b.lpta_loadp(g::phone_start_ptr);
    return b.setscan_l(Stream::phone) == 0 && b.testFldeq(Stream::phone, kManner, kStop) == 0 &&
           b.testFldeq(Stream::phone, kTransition, kAspirated) != 0 &&
           b.testFldeq(Stream::phone, kVoicing, kVoiced) != 0 && b.advance_tok() == 0;
}

// A position marker 5 ms after `from` on the Ms stream, stored into `at`;
// false when the insertion is refused.
bool marker_after_5ms(RuleBody& b, Var from, Var at) {
    b.lpta_loadp(from);
    b.lpta_loadi(Stream::Ms, 5);
    if (b.insert_2pt_i(Stream::Ms, 0, constant::acoustics::position_marker, kMarkerMode) != 0) return false;
    b.lpta_storep(at);
    return true;
}

std::int32_t do_son_amps_steps(RuleBody& b) {
    constexpr Local kOnsetTime = kSonAmpsFrame[0];
    constexpr Local kOnsetAt = kSonAmpsFrame[1];
    constexpr Local kStartRef = kSonAmpsFrame[2];
    constexpr Local kStartTime = kSonAmpsFrame[3];
    constexpr Local kEndRef = kSonAmpsFrame[4];
    constexpr Local kEndTime = kSonAmpsFrame[5];
    constexpr Local kGap = kSonAmpsFrame[6];  // ms
    constexpr Local kZero = kSonAmpsFrame[7];
    constexpr Local kDiploValue = kSonAmpsFrame[8];
    constexpr Label kDelayedOnset = 2;
    constexpr Label kAfterVoicedTransition = 3;
    constexpr Label kPlainOnset = 4;
    constexpr Label kOnsetValues = 5;
    constexpr Label kNucleus = 6;
    constexpr Label kNucleusStart = 7;
    constexpr Label kPlainNucleusStart = 8;
    constexpr Label kNucleusEnd = 9;
    constexpr Label kAcousticEnd = 10;
    constexpr Label kNucleusValues = 11;
    constexpr Label kEveryPhone = 12;
    b.numeric_local(kOnsetTime);
    b.pointer_local(kOnsetAt);
    b.pointer_local(kStartRef);
    b.numeric_local(kStartTime);
    b.pointer_local(kEndRef);
    b.numeric_local(kEndTime);
    b.numeric_local(kGap);
    b.numeric_local(kZero);
    b.numeric_local(kDiploValue);
    acoustic_fence(b);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // A nucleus phone is voiced from the nucleus points; an
                     // onset or coda phone from its own onset.
                b.move_i(kZero, 0);
                b.move_f(kOnsetTime, 0);
                step = b.read(g::syll_position) == b.read(g::syll_nucleus) ? kNucleus : kDelayedOnset;
                break;
            case kDelayedOnset:  // After a voiceless unaspirated stop voicing
                                 // starts 5 ms after its release, marked in Ms.
                b.starttest(kAfterVoicedTransition);
                if (!after_voiceless_stop(b)) {
                    step = b.backtrack();
                    break;
                }
                b.lpta_rpta_loadp(g::last_end_ptr, g::phone_start_ptr);
                b.dur_expr(Stream::Ms, kGap);
                if (b.read(kGap) <= 5 || !marker_after_5ms(b, g::last_end_ptr, kOnsetAt)) {
                    step = b.backtrack();
                    break;
                }
                b.move_f(kOnsetTime, b.read_fixed(g::prev_phone_end_time) + 5 * kFixedOne);
                step = kOnsetValues;
                break;
            case kAfterVoicedTransition:  // After a consonant with a voiced
                                     // transition voicing starts where that
                                     // consonant ended, unless a nucleus ended
                                     // there.
                b.starttest(kPlainOnset);
                b.lpta_loadp(g::phone_start_ptr);
                if (b.setscan_l(Stream::phone) != 0 || b.testFldeq(Stream::phone, kClass, kConsonant) != 0 ||
                    b.testFldeq(Stream::phone, kTransition, kVoicedTransition) != 0 || b.advance_tok() != 0 ||
                    same_place(b, g::last_end_ptr, g::nucleus_end) || same_place(b, g::last_end_ptr, g::prev_nucleus_end)) {
                    step = b.backtrack();
                    break;
                }
                b.copyvar(kOnsetTime, g::prev_phone_end_time);
                b.copyvar(kOnsetAt, g::last_end_ptr);
                step = kOnsetValues;
                break;
            case kPlainOnset:  // Otherwise voicing starts with the phone.
                b.copyvar(kOnsetTime, g::phone_start_time);
                b.copyvar(kOnsetAt, g::phone_start_ptr);
                step = kOnsetValues;
                break;
            case kOnsetValues:
                if (b.read(g::AV_off) == 0) {
                    b.call<"doAV">(g::AV_target, kOnsetTime, g::phone_end_time, kOnsetAt, g::phone_end_ptr);
                }
                son_tilt_and_aspiration(b, kOnsetTime, g::phone_end_time, true);
                step = kEveryPhone;
                break;
            case kNucleus:  // Only the first phone of the nucleus writes its
                            // voicing; the synthesizer interpolates the rest.
                if (!same_place(b, g::phone_start_ptr, g::nucleus_start)) {
                    step = kEveryPhone;
                    break;
                }
                if (b.read(g::nuc_AV_start) != 0) b.call<"get_nuc_AV">();
                if (same_place(b, g::prev_acoustic_nuc_end, g::acoustic_nuc_start)) {
                    // The voiced stretches of both syllables touch: voicing
                    // is counted from the nucleus itself.
                    b.copyvar(kStartRef, g::nucleus_start);
                    b.lpta_rpta_loadp(g::nucleus_start, g::phone_start_ptr);
                    b.dur_expr(Stream::Ms, kGap);
                    b.move_f(kStartTime, to_cell(std::int64_t{b.read_fixed(g::phone_start_time)} -
                                                 fixed_from_int(b.read(kGap)) + kFixedOne));
                    step = kNucleusEnd;
                    break;
                }
                b.copyvar(kStartRef, g::acoustic_nuc_start);
                b.lpta_rpta_loadp(g::acoustic_nuc_start, g::phone_start_ptr);
                b.dur_expr(Stream::Ms, kGap);
                step = kNucleusStart;
                break;
            case kNucleusStart:  // From the acoustic nucleus; after a
                                 // voiceless unaspirated stop 5 ms later,
                                 // from a marker put there.
                b.starttest(kPlainNucleusStart);
                if (!after_voiceless_stop(b) || b.read(kGap) <= 5 ||
                    !marker_after_5ms(b, g::acoustic_nuc_start, kStartRef)) {
                    step = b.backtrack();
                    break;
                }
                b.move_f(kStartTime, to_cell(std::int64_t{b.read_fixed(g::phone_start_time)} -
                                             fixed_from_int(b.read(kGap)) + 6 * kFixedOne));
                step = kNucleusEnd;
                break;
            case kPlainNucleusStart:
                b.move_f(kStartTime, to_cell(std::int64_t{b.read_fixed(g::phone_start_time)} -
                                             fixed_from_int(b.read(kGap)) + kFixedOne));
                step = kNucleusEnd;
                break;
            case kNucleusEnd:  // A vowel right after the nucleus shares the
                               // transition: end at the nucleus; else at the
                               // end of the acoustic nucleus.
                b.starttest(kAcousticEnd);
                b.lpta_loadp(g::nucleus_end);
                if (b.setscan_r(Stream::phone) != 0 || b.testFldeq(Stream::phone, kClass, kVowel) != 0 ||
                    b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.copyvar(kEndRef, g::nucleus_end);
                step = kNucleusValues;
                break;
            case kAcousticEnd:
                b.copyvar(kEndRef, g::acoustic_nuc_end);
                step = kNucleusValues;
                break;
            case kNucleusValues:  // Two AV points 1 ms inside the voicing
                                  // span, TL and AH over it.
                b.lpta_rpta_loadp(kStartRef, kEndRef);
                b.dur_expr(Stream::Ms, kGap);
                b.move_f(kEndTime,
                         to_cell(std::int64_t{b.read_fixed(kStartTime)} + fixed_from_int(b.read(kGap)) - kFixedOne));
                if (klatt_field(b, kBreathi) != 100) {
                    b.call<"doAV">(g::nuc_AV_start, kStartTime, kStartTime, g::null_ptr, g::null_ptr);
                    b.call<"doAV">(g::nuc_AV_end, kEndTime, kEndTime, g::null_ptr, g::null_ptr);
                }
                son_tilt_and_aspiration(b, kStartTime, kEndTime, false);
                step = kEveryPhone;
                break;
            case kEveryPhone:  // No frication in a sonorant; the voice's
                               // diplophonia and open quotient.
                b.call<"do_fric_amps">(kZero, kZero, kZero, kZero, kZero, kZero, kZero, g::phone_start_time,
                                       g::phone_end_time, g::phone_start_ptr, g::phone_end_ptr);
                b.assign(kDiploValue, klatt_field(b, kDiplo));
                b.call<"addStreamArraySsVal">(g::track_DI, kDiploValue, g::phone_start_time, g::phone_end_time);
                b.call<"addStreamArraySsVal">(g::track_OQ, g::OQ_default, g::phone_start_time, g::phone_end_time);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- do_non_son_amps() --------------------------------------------------------

constexpr auto kNonSonAmpsFrame = frame(kFixed, kPointer, kShort, token_of(Stream::phone), kShort, kShort);

std::int32_t do_non_son_amps_steps(RuleBody& b) {
    constexpr Local kMainEnd = kNonSonAmpsFrame[0];  // end of the main part
    constexpr Local kMainEndAt = kNonSonAmpsFrame[1];
    constexpr Local kRelease = kNonSonAmpsFrame[2];  // ms
    constexpr Local kPhone = kNonSonAmpsFrame[3];
    constexpr Local kValue = kNonSonAmpsFrame[4];
    constexpr Local kZero = kNonSonAmpsFrame[5];
    constexpr Label kNoRelease = 2;
    constexpr Label kMainPart = 3;
    constexpr Label kBurst = 4;
    constexpr Label kPlainRelease = 5;
    constexpr Label kEndEdge = 6;
    b.numeric_local(kMainEnd);
    b.pointer_local(kMainEndAt);
    b.numeric_local(kRelease);
    b.token_local(kPhone);
    b.numeric_local(kValue);
    b.numeric_local(kZero);
    acoustic_fence(b);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The main part is the whole phone, unless a release
                     // of the phone's own duration ends it.
                b.move_i(kZero, 0);
                b.move_i(kRelease, 0);
                b.copyvar(kMainEnd, g::phone_end_time);
                b.copyvar(kMainEndAt, g::phone_end_ptr);
                if (b.read(g::burst_AF) == 0) {
                    step = kMainPart;
                    break;
                }
                b.starttest(kNoRelease);
                b.lpta_loadp(g::phone_start_ptr);
                if (b.setscan_r(Stream::phone) != 0 || b.advance_tok() != 0 || b.savetok(kPhone) != 0 ||
                    b.read(field(kPhone, kDuration)) == 0) {
                    step = b.backtrack();
                    break;
                }
                b.assign(kRelease, b.read(field(kPhone, kDuration)));
                b.move_f(kMainEnd, to_cell(std::int64_t{b.read_fixed(g::phone_start_time)} +
                                           b.read_fixed(g::phone_duration) - fixed_from_int(b.read(kRelease))));
                step = kMainPart;
                break;
            case kNoRelease:  // A phone with no release length has no release.
                b.move_i(g::burst_AF, 0);
                step = kMainPart;
                break;
            case kMainPart:
                if (b.read(g::pre_fric_flag) != -1) {
                    b.call<"do_fric_amps">(g::edge_A1F, g::edge_A2F, g::edge_A3F, g::edge_A4F, g::edge_A5F, g::edge_AB,
                                           g::edge_AF, g::prev_phone_end_time, g::phone_start_time, g::last_end_ptr,
                                           g::phone_start_ptr);
                }
                if (b.read(g::fric_off) != 1) {
                    b.call<"do_fric_amps">(g::A1F_target, g::A2F_target, g::A3F_target, g::A4F_target, g::A5F_target,
                                           g::AB_target, g::AF_target, g::phone_start_time, kMainEnd,
                                           g::phone_start_ptr, kMainEndAt);
                }
                if (b.read(g::AV_off) == 0) {
                    if (b.read_fixed(g::av_point_mode) != 0) {
                        b.call<"do_pt_voicing">();
                    } else {
                        b.call<"doAV">(g::AV_target, g::phone_start_time, kMainEnd, g::phone_start_ptr, kMainEndAt);
                    }
                }
                if (b.read(g::AH_set) == 0) {
                    b.call<"addStreamArraySsVal">(g::track_AH, g::AH_target, g::phone_start_time, kMainEnd);
                }
                if (b.read(g::TL_set) == 0) {
                    b.call<"addStreamArraySsVal">(g::track_TL, g::TL_target, g::phone_start_time, kMainEnd);
                }
                b.copyvar(kValue, b.read(g::OQ_target) == -1 ? Var(g::OQ_default) : Var(g::OQ_target));
                b.call<"addStreamArraySsVal">(g::track_OQ, kValue, g::phone_start_time, kMainEnd);
                if (b.read(g::DI_target) == -1) {
                    b.assign(kValue, klatt_field(b, kDiplo));
                } else {
                    b.copyvar(kValue, g::DI_target);
                }
                b.call<"addStreamArraySsVal">(g::track_DI, kValue, g::phone_start_time, kMainEnd);
                if (b.read(g::burst_AF) == 0) {
                    step = kEndEdge;
                    break;
                }
                step = b.read(kRelease) > 15 ? kBurst : kPlainRelease;
                break;
            case kBurst:  // A long release of an unaspirated stop is a
                          // modulated burst.
                b.starttest(kPlainRelease);
                b.lpta_loadp(g::phone_start_ptr);
                if (b.setscan_r(Stream::phone) != 0 || b.testFldeq(Stream::phone, kTransition, kAspirated) == 0 ||
                    b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.call<"modulate_burst">(kMainEnd);
                step = kEndEdge;
                break;
            case kPlainRelease:  // Otherwise the release's own frication,
                                 // unvoiced and without aspiration or tilt.
                if (b.read(g::fric_off) != 1) {
                    b.call<"do_fric_amps">(g::burst_A1F, g::burst_A2F, g::burst_A3F, g::burst_A4F, g::burst_A5F,
                                           g::burst_AB, g::burst_AF, kMainEnd, g::phone_end_time, g::burst_start_ptr,
                                           g::phone_end_ptr);
                }
                b.call<"doAV">(kZero, kMainEnd, g::phone_end_time, g::burst_start_ptr, g::phone_end_ptr);
                b.call<"addStreamArraySsVal">(g::track_AH, kZero, kMainEnd, g::phone_end_time);
                b.call<"addStreamArraySsVal">(g::track_TL, kZero, kMainEnd, g::phone_end_time);
                step = kEndEdge;
                break;
            case kEndEdge:  // Frication carried over the phone's end.
                if (b.read(g::edge_AF) != -1) {
                    b.call<"do_fric_amps">(g::edge_A1F, g::edge_A2F, g::edge_A3F, g::edge_A4F, g::edge_A5F, g::edge_AB,
                                           g::edge_AF, g::phone_end_time, g::phone_end_time, g::phone_end_ptr,
                                           g::next_phone_end_ptr);
                }
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- do_fric_amps(a1f, a2f, a3f, a4f, a5f, ab, af, t1, t2, from, to) -----------

constexpr auto kFricAmpsFrame =
    frame(kShort, kShort, kShort, kShort, kShort, kShort, kShort, kFixed, kFixed, kPointer, kPointer);

std::int32_t do_fric_amps_steps(RuleBody& b) {
    constexpr Local kA1F = kFricAmpsFrame[0];
    constexpr Local kA2F = kFricAmpsFrame[1];
    constexpr Local kA3F = kFricAmpsFrame[2];
    constexpr Local kA4F = kFricAmpsFrame[3];
    constexpr Local kA5F = kFricAmpsFrame[4];
    constexpr Local kAB = kFricAmpsFrame[5];
    constexpr Local kAF = kFricAmpsFrame[6];
    constexpr Local kFromTime = kFricAmpsFrame[7];
    constexpr Local kToTime = kFricAmpsFrame[8];
    constexpr Local kFrom = kFricAmpsFrame[9];
    constexpr Local kTo = kFricAmpsFrame[10];
    for (std::uint32_t k = 0; k < 11; ++k) b.bind(kFricAmpsFrame[k], k + 1);
    acoustic_fence(b);
    b.call<"addStreamArraySsVal">(g::track_A1F, kA1F, kFromTime, kToTime);
    b.call<"addStreamArraySsVal">(g::track_A2F, kA2F, kFromTime, kToTime);
    b.call<"addStreamArraySsVal">(g::track_A3F, kA3F, kFromTime, kToTime);
    b.call<"addStreamArraySsVal">(g::track_A4F, kA4F, kFromTime, kToTime);
    b.call<"addStreamArraySsVal">(g::track_A5F, kA5F, kFromTime, kToTime);
    b.call<"addStreamArraySsVal">(g::track_AB, kAB, kFromTime, kToTime);
    b.call<"doAF">(kAF, kFromTime, kToTime, kFrom, kTo);
    return b.succeed();
}

// ---- do_pt_voicing() ----------------------------------------------------------

constexpr auto kPtVoicingFrame = frame(kFixed, kShort);

std::int32_t do_pt_voicing_steps(RuleBody& b) {
    constexpr Local kPointTime = kPtVoicingFrame[0];
    constexpr Local kZero = kPtVoicingFrame[1];
    b.numeric_local(kPointTime);
    b.numeric_local(kZero);
    acoustic_fence(b);
    // One AV point at the time point mode holds; the mode is used up.
    b.call<"doAV">(g::AV_target, g::av_point_mode, g::av_point_mode, g::null_ptr, g::null_ptr);
    b.copyvar(kPointTime, g::av_point_mode);
    b.move_f(g::av_point_mode, 0);
    if (b.read(g::devoice_after_point) == 1) {
        // Devoiced after the point: AV 0 from it to the phone's end.
        b.move_i(kZero, 0);
        b.call<"doAV">(kZero, kPointTime, g::phone_end_time, g::null_ptr, g::phone_end_ptr);
    }
    return b.succeed();
}

// ---- final_voiced_release(av, ah) -----------------------------------------------

constexpr auto kVoicedReleaseFrame = frame(kShort, kShort, kShort);

std::int32_t final_voiced_release_steps(RuleBody& b) {
    constexpr Local kAV = kVoicedReleaseFrame[0];
    constexpr Local kAH = kVoicedReleaseFrame[1];
    constexpr Local kNext = kVoicedReleaseFrame[2];  // the following phone, whole ms
    b.bind(kAV, 1);
    b.bind(kAH, 2);
    b.numeric_local(kNext);
    acoustic_fence(b);
    // The release voices half the following phone, 30 ms at most.
    b.assign(kNext,
             whole_of(to_cell(std::int64_t{b.read_fixed(g::next_phone_end_time)} - b.read_fixed(g::phone_end_time))));
    const std::int32_t release = b.read(kNext) > 30 ? 30 : b.read(kNext) * 5 / 10;
    b.move_f(g::release_end_time, to_cell(std::int64_t{b.read_fixed(g::phone_end_time)} + fixed_from_int(release)));
    b.copyvar(g::release_AV, kAV);
    b.copyvar(g::release_AH, kAH);
    return b.succeed();
}

// ---- do_release() -------------------------------------------------------------

constexpr auto kReleaseFrame = frame(kShort, kPointer, kShort, kShort);

std::int32_t do_release_steps(RuleBody& b) {
    constexpr Local kRelease = kReleaseFrame[0];  // ms
    constexpr Local kReleaseEnd = kReleaseFrame[1];
    constexpr Local kZero = kReleaseFrame[2];
    constexpr Local kValue = kReleaseFrame[3];
    constexpr Label kSentenceEnd = 2;
    constexpr Label kReleaseAspiration = 3;
    constexpr Label kReleaseWrites = 4;
    constexpr Label kVoicedRelease = 5;
    b.numeric_local(kRelease);
    b.pointer_local(kReleaseEnd);
    b.numeric_local(kZero);
    b.numeric_local(kValue);
    acoustic_fence(b);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The last nucleus of the sentence breathes out into
                     // the closing pause.
                b.move_i(kZero, 0);
                b.starttest(kReleaseAspiration);
                b.lpta_loadp(g::phone_end_ptr);
                if (b.setscan_r(Stream::phone) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.lpta_loadp(g::nucleus_end);
                if (b.test_ptr() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.lpta_loadp(g::last_word_ptr);
                if (b.test_ptr() != 0 ||
                    b.test_string_s(Stream::phone, 1, constant::acoustics::aspirated_release_phones) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(kSentenceEnd, g::next_phone_end_ptr);
                step = kSentenceEnd;
                break;
            case kSentenceEnd: {
                const std::int32_t release_ah = b.read(g::release_AH);
                if (klatt_field(b, kBreathi) == 0) {
                    b.assign(kValue, release_ah != 0 ? release_ah : 35);
                } else if (klatt_field(b, kVocalTract) == 1 && b.read(g::AH_set) == 1) {
                    if (release_ah != 0) return b.succeed();
                    b.assign(kValue, whole_of(fixed_from_int(30) + fixed_mul(fixed_from_int(b.read(g::AH_target)), 1000)));
                } else {
                    b.assign(kValue, release_ah != 0 ? release_ah
                                                     : whole_of(fixed_from_int(30) +
                                                                fixed_mul(fixed_from_int(b.read(g::AH_default)), 1000)));
                }
                b.call<"addStreamArraySsVal">(g::track_AH, kValue, g::phone_end_time, g::next_phone_end_time);
                return b.succeed();
            }
            case kReleaseAspiration:  // Aspiration requested for the phone
                                      // after this one.
                if (b.read(g::release_AH) == 0) {
                    step = kVoicedRelease;
                    break;
                }
                b.starttest(kReleaseWrites);
                b.lpta_loadp(g::phone_end_ptr);
                if (b.setscan_r(Stream::phone) != 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(kReleaseWrites, g::next_phone_end_ptr);
                step = kReleaseWrites;
                break;
            case kReleaseWrites:
                if (b.read_fixed(g::release_end_time) == 0) {
                    b.call<"doAV">(g::release_AV, g::phone_end_time, g::next_phone_end_time, g::phone_end_ptr,
                                   g::next_phone_end_ptr);
                }
                b.call<"addStreamArraySsVal">(g::track_AH, g::release_AH, g::phone_end_time, g::next_phone_end_time);
                step = kVoicedRelease;
                break;
            case kVoicedRelease:  // A voiced release: voicing on to a marker
                                  // in Ms, silence after it to the next
                                  // phone's end.
                if (b.read_fixed(g::release_end_time) == 0) return b.succeed();
                b.assign(kRelease, whole_of(to_cell(std::int64_t{b.read_fixed(g::release_end_time)} -
                                                    b.read_fixed(g::phone_end_time))));
                if (b.read(kRelease) < 1) return b.succeed();
                b.lpta_loadp(g::phone_end_ptr);
                b.lpta_loadv(Stream::Ms, kRelease);
                if (b.insert_2pt_i(Stream::Ms, 0, constant::acoustics::position_marker, kMarkerMode) != 0) {
                    return b.succeed();
                }
                b.lpta_storep(kReleaseEnd);
                b.call<"doAV">(g::release_AV, g::phone_end_time, g::release_end_time, g::phone_end_ptr, kReleaseEnd);
                b.call<"addStreamArraySsVal">(g::track_TL, g::TL_default, g::phone_end_time, g::release_end_time);
                b.call<"doAV">(kZero, g::release_end_time, g::next_phone_end_time, kReleaseEnd, g::next_phone_end_ptr);
                b.call<"addStreamArraySsVal">(g::track_AH, kZero, g::phone_end_time, g::next_phone_end_time);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- do_voice_bar() -----------------------------------------------------------

// Kept only as the procedure table's entry: it has no symbol, so no rule
// can call it, and what it would set (AV or TL targets of 35) reaches no
// track. It answers success and does nothing.
std::int32_t do_voice_bar_steps(RuleBody& b) {
    acoustic_fence(b);
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("set_seg_default_acoustic_vals", kNoLocals), &set_seg_default_acoustic_vals_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("doF", kDoFFrame), &doF_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("do_FTZ_FTP", kFtzFtpFrame), &do_FTZ_FTP_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("do_son_amps", kSonAmpsFrame), &do_son_amps_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("do_non_son_amps", kNonSonAmpsFrame), &do_non_son_amps_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("do_fric_amps", kFricAmpsFrame), &do_fric_amps_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("do_pt_voicing", kPtVoicingFrame), &do_pt_voicing_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("final_voiced_release", kVoicedReleaseFrame), &final_voiced_release_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("do_release", kReleaseFrame), &do_release_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("do_voice_bar", kNoLocals), &do_voice_bar_steps>)

}  // namespace lorvana

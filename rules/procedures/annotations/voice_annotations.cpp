// Rule module f61_12, the voice annotations: after the voice letter, a
// preset voice (one digit), the vocal tract (its letter and 0 or 1), one
// of seven voice features (its letter and a number) or the speaking rate
// in words per minute (the rate code and a number). The voice annotation
// hands what follows its letter to the four parsers in that order; a
// parser fails only when its letter is not there, so that the next one is
// tried, and once it has its letter it takes the annotation, spelling a
// malformed value out. The values take effect through the voice values'
// procedures.
#include <cstddef>
#include <cstdint>

#include "rules/procedures/annotations/annotation_reads.h"
#include "rules/procedures/annotations/voice_arithmetic.h"
#include "rules/procedures/shared/fixed_point.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using annotations::bind_annotation_params;
using annotations::fixed_from_int_unwrapped;
using fixed_point::fixed_div;
using place_tests::is_null;
using scan_steps::scan_right_from;
using scan_steps::takes;
using scan_steps::unit_has;

constexpr std::uint8_t kCharacterType = field_of(Stream::inp, "character_type");
constexpr std::uint8_t kDigit = value_of(Stream::inp, "character_type", "digit");
constexpr std::uint8_t kStretchFac = field_of(Stream::klatt, "stretch_fac");

// The largest feature value; the speed may go higher.
constexpr std::int32_t kFeatureMost = 100;
constexpr std::int32_t kSpeedMost = 250;

using annotations::digits_up_to_end;
using annotations::string_follows;

// The voice features in the order their letters are tried; the first
// three change how the voice sounds enough to be set off by a pause.
enum class Feature : std::uint8_t {
    head_size,
    pitch_baseline,
    pitch_fluctuation,
    roughness,
    breathiness,
    volume,
    speed,
};
constexpr Constant kFeatureLetters[] = {
    constant::annotations::head_size_letter,
    constant::annotations::pitch_baseline_letter,
    constant::annotations::pitch_fluctuation_letter,
    constant::annotations::roughness_letter,
    constant::annotations::breathiness_letter,
    constant::annotations::voice_letter,  // the volume
    constant::annotations::speed_letter,
};
constexpr std::size_t kFeatureCount = sizeof kFeatureLetters / sizeof kFeatureLetters[0];
static_assert(kFeatureCount == static_cast<std::size_t>(Feature::speed) + 1);

// The feature whose letter follows `at`, the scan right after it; the
// count of features when none does.
std::size_t feature_after(RuleBody& b, Var at) {
    for (std::size_t k = 0; k < kFeatureCount; ++k) {
        if (string_follows(b, at, 1, kFeatureLetters[k])) return k;
    }
    return kFeatureCount;
}

// Puts the value in `value` into effect for feature k.
void apply_feature(RuleBody& b, std::size_t k, Var value) {
    switch (static_cast<Feature>(k)) {
        case Feature::head_size: b.call<"apply_head_size_val">(value); break;
        case Feature::pitch_baseline: b.call<"apply_pitch_baseline_val">(value); break;
        case Feature::pitch_fluctuation: b.call<"apply_pitch_fluct_val">(value); break;
        case Feature::roughness: b.call<"apply_roughness_val">(value); break;
        case Feature::breathiness: b.call<"apply_breathiness_val">(value); break;
        case Feature::volume: b.call<"apply_volume_val">(value); break;
        case Feature::speed: b.call<"apply_speed_val">(value); break;
    }
}

// Every parser: the sync before the annotation, the sync after what is
// read already, the annotation's end (in and out); then the parser's own.
// voice_anno: the sync after the voice letter.
constexpr auto kVoiceAnnoFrame = frame(kPointer, kPointer, kPointer, kPointer);
// prestored_voice_anno: the preset's number.
constexpr auto kPrestoredFrame = frame(kPointer, kPointer, kPointer, kShort);
// vocal_tract_anno: the sync after the vocal-tract letter.
constexpr auto kVocalTractFrame = frame(kPointer, kPointer, kPointer, kPointer);
// voice_feature_anno: set after a letter that a pause may follow, set
// after the speed letter, and the sync after the letter.
constexpr auto kFeatureFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer, kPointer);
// wpm_anno: the sync after the rate code.
constexpr auto kWpmFrame = frame(kPointer, kPointer, kPointer, kPointer);

constexpr Local kStart = kVoiceAnnoFrame[0];  // parameter 1
constexpr Local kQ = kVoiceAnnoFrame[1];      // parameter 2
constexpr Local kEnd = kVoiceAnnoFrame[2];    // parameter 3 (in and out)
constexpr Local kAfter = kVoiceAnnoFrame[3];  // the sync after a letter, in the parsers that keep one
static_assert(kPrestoredFrame[2].offset == kEnd.offset && kVocalTractFrame[3].offset == kAfter.offset &&
              kWpmFrame[3].offset == kAfter.offset && kFeatureFrame[2].offset == kEnd.offset);

std::int32_t voice_anno_steps(RuleBody& b) {
    constexpr Local kR = kAfter;
    bind_annotation_params(b, kStart, kQ, kEnd);
    b.pointer_local(kR);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The voice letter opens every voice annotation.
                if (!string_follows(b, kQ, 1, constant::annotations::voice_letter)) return b.fail();
                b.savescptr(2, kR);
                step = 2;
                break;
            case 2:  // A preset, the vocal tract, a feature or the rate; what
                     // none of them takes is spelled out.
                if (b.call<"prestored_voice_anno">(kStart, kR, kEnd) != 0 &&
                    b.call<"vocal_tract_anno">(kStart, kR, kEnd) != 0 &&
                    b.call<"voice_feature_anno">(kStart, kR, kEnd) != 0 &&
                    b.call<"wpm_anno">(kStart, kR, kEnd) != 0) {
                    b.call<"handle_invalid_anno">(kStart, kEnd);
                }
                b.write_back(kEnd, 3);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t prestored_voice_anno_steps(RuleBody& b) {
    constexpr Local kN = kPrestoredFrame[3];
    bind_annotation_params(b, kStart, kQ, kEnd);
    b.numeric_local(kN);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // One digit, kept.
                if (!scan_right_from(b, Stream::inp, kQ) || !takes(b, Stream::inp, kCharacterType, kDigit)) {
                    return b.fail();
                }
                b.savetok(global::text::voice_digit_token);
                step = 2;
                break;
            case 2:  // No second digit: two are no preset.
                if (unit_has(b, Stream::inp, kCharacterType, kDigit)) return b.fail();
                step = 3;
                break;
            case 3:  // The preset of that number, whatever becomes of it.
                b.call<"token_to_number">(global::text::voice_digit_token, kN);
                b.call<"assign_prestored_voice_vals">(kStart, kEnd, kN);
                b.write_back(kEnd, 3);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t vocal_tract_anno_steps(RuleBody& b) {
    constexpr Local kR = kAfter;
    constexpr Label kInvalid = 5;
    constexpr Label kDone = 4;
    bind_annotation_params(b, kStart, kQ, kEnd);
    b.pointer_local(kR);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The vocal-tract letter.
                if (!string_follows(b, kQ, 1, constant::annotations::vocal_tract_letter)) return b.fail();
                b.savescptr(2, kR);
                step = 2;
                break;
            case 2:  // One digit after it, and the annotation ends there.
                b.starttest(kInvalid);
                if (!scan_right_from(b, Stream::inp, kR) || !takes(b, Stream::inp, kCharacterType, kDigit)) {
                    step = b.backtrack();
                    break;
                }
                b.lpta_loadp(kEnd);
                step = b.test_ptr() != 0 ? b.backtrack() : 3;
                break;
            case 3:  // 0 or 1; no pause sets a change of vocal tract off.
                b.call<"token_to_digit">(kEnd, global::text::anno_number);
                if (b.read(global::text::anno_number) > 1) {
                    step = kInvalid;
                    break;
                }
                b.call<"apply_vocal_tract_val">(global::text::anno_number);
                step = kDone;
                break;
            case kInvalid:
                b.call<"handle_invalid_anno">(kStart, kEnd);
                step = kDone;
                break;
            case kDone:
                b.write_back(kEnd, 3);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t voice_feature_anno_steps(RuleBody& b) {
    constexpr Local kPauseFlag = kFeatureFrame[3];
    constexpr Local kSpeedFlag = kFeatureFrame[4];
    constexpr Local kLetterEnd = kFeatureFrame[5];
    constexpr Label kDigits = 3;
    constexpr Label kAtEnd = 4;
    constexpr Label kDone = 7;
    constexpr Label kInvalid = 8;
    bind_annotation_params(b, kStart, kQ, kEnd);
    b.pointer_local(kPauseFlag);
    b.pointer_local(kSpeedFlag);
    b.pointer_local(kLetterEnd);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1: {  // A feature letter; the flags tell a pause may follow, or
                       // that the speed's larger range applies.
                const std::size_t k = feature_after(b, kQ);
                if (k == kFeatureCount) return b.fail();
                b.savescptr(2, kLetterEnd);
                if (k <= static_cast<std::size_t>(Feature::pitch_fluctuation)) b.copyvar(kPauseFlag, kLetterEnd);
                if (k == static_cast<std::size_t>(Feature::speed)) b.copyvar(kSpeedFlag, kLetterEnd);
                step = 2;
                break;
            }
            case 2:  // One or more digits up to the annotation's end.
            case kDigits:
            case kAtEnd:
                step = digits_up_to_end(b, step, kDigits, kAtEnd, 5, kInvalid, kLetterEnd, kEnd);
                break;
            case 5:  // Their number, at most 100, or 250 for the speed.
                b.call<"string_to_number">(kLetterEnd, kEnd, global::text::anno_value);
                if (b.read(global::text::anno_value) < 0) {
                    step = kDone;
                    break;
                }
                if (const std::int32_t most = is_null(b, kSpeedFlag) ? kFeatureMost : kSpeedMost;
                    b.read(global::text::anno_value) > most) {
                    b.assign(global::text::anno_value, most);
                }
                step = 6;
                break;
            case 6:  // The value takes effect; a pause may set the new voice off.
                apply_feature(b, feature_after(b, kQ), global::text::anno_value);
                if (!is_null(b, kPauseFlag)) b.call<"insert_voice_change_pause">(kStart, kEnd);
                step = kDone;
                break;
            case kInvalid:
                b.call<"handle_invalid_anno">(kStart, kEnd);
                step = kDone;
                break;
            case kDone:
                b.write_back(kEnd, 3);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t wpm_anno_steps(RuleBody& b) {
    constexpr Local kCodeEnd = kAfter;
    constexpr Label kDigits = 3;
    constexpr Label kAtEnd = 4;
    constexpr Label kDone = 6;
    constexpr Label kInvalid = 7;
    bind_annotation_params(b, kStart, kQ, kEnd);
    b.pointer_local(kCodeEnd);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The rate code.
                if (!string_follows(b, kQ, 3, constant::annotations::rate_code)) return b.fail();
                b.savescptr(2, kCodeEnd);
                step = 2;
                break;
            case 2:  // One or more digits up to the annotation's end.
            case kDigits:
            case kAtEnd:
                step = digits_up_to_end(b, step, kDigits, kAtEnd, 5, kInvalid, kCodeEnd, kEnd);
                break;
            case 5:  // stretch = 100 x ref_wpm / rate, to four decimals (178
                     // words a minute give 100, 356 give 50). A rate of 0 has
                     // no stretch: the one in force stays. The client is not
                     // told, and no pause is made.
                b.call<"string_to_number">(kCodeEnd, kEnd, global::text::anno_value);
                // The rate (a 32-bit number from the text) and 100 x ref_wpm
                // are taken whole, in 64 bits (voice_arithmetic.h).
                if (const std::int32_t rate = b.read(global::text::anno_value); rate != 0) {
                    const std::int64_t scaled = fixed_from_int_unwrapped(100 * b.read(global::text::ref_wpm));
                    b.move_f(global::text::speech_stretch, fixed_div(scaled, fixed_from_int_unwrapped(rate)));
                    b.copyvar(field(global::text::voice_template, kStretchFac), global::text::speech_stretch);
                }
                step = kDone;
                break;
            case kInvalid:
                b.call<"handle_invalid_anno">(kStart, kEnd);
                step = kDone;
                break;
            case kDone:
                b.write_back(kEnd, 3);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("voice_anno", kVoiceAnnoFrame), &voice_anno_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("prestored_voice_anno", kPrestoredFrame), &prestored_voice_anno_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("vocal_tract_anno", kVocalTractFrame), &vocal_tract_anno_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("voice_feature_anno", kFeatureFrame), &voice_feature_anno_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("wpm_anno", kWpmFrame), &wpm_anno_steps>)

}  // namespace lorvana

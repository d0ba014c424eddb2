// Rule module f61_12, the annotations of phrasing and silence: the
// phrase-final marks ("]" up to three times, or "}" before a punctuation
// mark), phrase prediction on or off ("pp0", "pp1"), and a pause of so
// many milliseconds ("p150"), made of pause phones whose Ms units carry
// the length, a long pause in pieces joined by silence.
#include <cstdint>

#include "rules/procedures/annotations/annotation_reads.h"
#include "rules/procedures/annotations/voice_arithmetic.h"
#include "rules/procedures/shared/fixed_point.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

constexpr std::uint8_t kCharacterType = field_of(Stream::inp, "character_type");
constexpr std::uint8_t kPunct = value_of(Stream::inp, "character_type", "punct");
constexpr std::uint8_t kPhoneName = field_of(Stream::phone, "name");
constexpr std::uint8_t kMannerOfArtic = field_of(Stream::phone, "manner_of_artic");
constexpr std::uint8_t kPausePhone = value_of(Stream::phone, "name", "#");
constexpr std::uint8_t kApproximant = value_of(Stream::phone, "manner_of_artic", "AP");

// The annotation code the client is told the phrase-prediction setting by.
constexpr std::int16_t kPhrasePredictionCode = 13;
// The longest pause an annotation asks for, and what one Ms unit holds.
constexpr std::int32_t kLongestPause = 327670;
constexpr std::int32_t kLongestPiece = 32767;
// The stretch that leaves durations as they are: 100 percent.
constexpr std::int64_t kFullStretch = 1000000;
// The fill phone's length: its type, then the phone.
constexpr std::uint8_t kFillLength = 2;

using annotations::bind_annotation_params;
using annotations::digits_up_to_end;
using annotations::ends_after;
using annotations::fixed_from_int_unwrapped;
using annotations::string_follows;
using fixed_point::div_nearest;
using fixed_point::kFixedOne;
using fixed_point::to_cell;
using scan_steps::takes;

// A pause of `ms` milliseconds under the speech stretch `stretch` (times
// 10000): each step rounds to the nearest, the last truncates. The
// intermediate values need 64 bits near the longest pause.
constexpr std::int32_t stretched(std::int32_t ms, std::int64_t stretch) {
    const std::int64_t a = fixed_from_int_unwrapped(ms);
    const std::int64_t scaled = div_nearest(a * stretch, kFixedOne);
    const std::int64_t c = div_nearest(scaled * kFixedOne, kFullStretch);
    return to_cell((c + 1) / kFixedOne);
}
static_assert(stretched(150, 1500000) == 225 && stretched(300000, 500000) == 150000 &&
              stretched(2000, 1500000) == 3000 && stretched(kLongestPause, 1500000) == 491505);

// Every handler: the sync before the opener, the sync after it, and the
// annotation's end (in and out).
// phr_final_anno: nothing more.
constexpr auto kPhrFinalFrame = frame(kPointer, kPointer, kPointer);
// phr_prediction_anno: the sync after the code, the callback's code and
// the new setting.
constexpr auto kPredictionFrame = frame(kPointer, kPointer, kPointer, kPointer, kShort, kShort);
// pause_anno: the length, the piece's length, the pause phone, the sync
// after the code, and the syncs the pieces begin at.
constexpr auto kPauseFrame =
    frame(kPointer, kPointer, kPointer, kInt, kShort, token_of(Stream::phone), kPointer, kPointer, kPointer);

constexpr Local kStart = kPhrFinalFrame[0];  // parameter 1
constexpr Local kP = kPhrFinalFrame[1];      // parameter 2
constexpr Local kEnd = kPhrFinalFrame[2];    // parameter 3 (in and out)
static_assert(kPredictionFrame[2].offset == kEnd.offset && kPauseFrame[2].offset == kEnd.offset);

std::int32_t phr_final_anno_steps(RuleBody& b) {
    constexpr Label kRepeated = 2;
    constexpr Label kPunctForm = 4;
    bind_annotation_params(b, kStart, kP, kEnd);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The repeated form: its code, then up to two more of it.
                step = string_follows(b, kP, 1, constant::annotations::phr_final_code) ? kRepeated : kPunctForm;
                break;
            case kRepeated:  // The end follows the last code taken; only the
                             // place is wanted, not a way back to it.
                b.savescptr(kRepeated, kEnd);
                b.bsclear();
                step = 3;
                break;
            case 3:
                if (b.test_string_s(Stream::inp, 1, constant::annotations::phr_final_code) == 0) {
                    b.savescptr(3, kEnd);
                    b.bsclear();
                    if (b.test_string_s(Stream::inp, 1, constant::annotations::phr_final_code) == 0) {
                        b.savescptr(3, kEnd);
                        b.bsclear();
                    }
                }
                b.write_back(kEnd, 3);
                return b.succeed();
            case kPunctForm:  // The form that looks at the punctuation after it.
                if (!string_follows(b, kP, 1, constant::annotations::phr_final_punct_code)) return b.fail();
                b.savescptr(kPunctForm, kEnd);
                b.bsclear();
                step = 5;
                break;
            case 5:  // A punctuation mark right after it makes the phrase end
                     // in a break of its own kind; with none the mark is still
                     // taken.
                if (takes(b, Stream::inp, kCharacterType, kPunct)) {
                    b.copyvar(global::text::phr_final_anno_type, global::text::phr_final_anno_4);
                }
                b.write_back(kEnd, 3);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t phr_prediction_anno_steps(RuleBody& b) {
    constexpr Local kQ = kPredictionFrame[3];
    constexpr Local kCode = kPredictionFrame[4];
    constexpr Local kValue = kPredictionFrame[5];
    constexpr Label kCodeEnd = 2;
    bind_annotation_params(b, kStart, kP, kEnd);
    b.pointer_local(kQ);
    b.numeric_local(kCode);
    b.numeric_local(kValue);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Its code, two letters.
                if (!string_follows(b, kP, 2, constant::annotations::phr_prediction_code)) return b.fail();
                step = kCodeEnd;
                break;
            case kCodeEnd:
                b.savescptr(kCodeEnd, kQ);
                b.bsclear();
                step = 3;
                break;
            case 3:  // 0 or 1 and nothing after it; anything else is spelled out.
                if (ends_after(b, kQ, constant::annotations::value_char_0, kEnd)) {
                    b.assign(kValue, 0);
                } else if (ends_after(b, kQ, constant::annotations::value_char_1, kEnd)) {
                    b.assign(kValue, 1);
                } else {
                    b.call<"handle_invalid_anno">(kStart, kEnd);
                    b.write_back(kEnd, 3);
                    return b.succeed();
                }
                step = 4;
                break;
            case 4:  // The setting, and the client is told it even when it
                     // stays as it was.
                b.copyvar(global::text::phrase_prediction, kValue);
                b.move_i(kCode, kPhrasePredictionCode);
                b.annoCallback(kCode, global::text::phrase_prediction);
                b.write_back(kEnd, 3);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t pause_anno_steps(RuleBody& b) {
    constexpr Local kMs = kPauseFrame[3];
    constexpr Local kChunk = kPauseFrame[4];
    constexpr Local kPhone = kPauseFrame[5];
    constexpr Local kQ = kPauseFrame[6];
    constexpr Local kPieceStart = kPauseFrame[7];
    constexpr Local kFillEnd = kPauseFrame[8];
    constexpr Label kCodeEnd = 2;
    constexpr Label kDigits = 4;
    constexpr Label kAtEnd = 5;
    constexpr Label kLength = 6;
    constexpr Label kPiece = 7;
    constexpr Label kDone = 8;
    constexpr Label kInvalid = 9;
    bind_annotation_params(b, kStart, kP, kEnd);
    b.numeric_local(kMs);
    b.numeric_local(kChunk);
    b.token_local(kPhone);
    b.pointer_local(kQ);
    b.pointer_local(kPieceStart);
    b.pointer_local(kFillEnd);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Its code.
                if (!string_follows(b, kP, 1, constant::annotations::pause_code)) return b.fail();
                step = kCodeEnd;
                break;
            case kCodeEnd:
                b.savescptr(kCodeEnd, kQ);
                b.bsclear();
                step = 3;
                break;
            case 3:  // One or more digits up to the annotation's end; anything
                     // else is spelled out.
            case kDigits:
            case kAtEnd:
                step = digits_up_to_end(b, step, kDigits, kAtEnd, kLength, kInvalid, kQ, kEnd);
                break;
            case kLength: {  // The length: none makes no pause; a long one is cut,
                             // then stretched as speech is.
                b.call<"string_to_number">(kQ, kEnd, kMs);
                if (b.read(kMs) <= 0) {
                    step = kDone;
                    break;
                }
                if (b.read(kMs) > kLongestPause) b.assign(kMs, kLongestPause);
                if (const std::int32_t stretch = b.read_fixed(global::text::speech_stretch);
                    stretch != kFullStretch) {
                    b.assign(kMs, stretched(b.read(kMs), stretch));
                }
                b.move_i(field(kPhone, kPhoneName), kPausePhone);
                b.move_i(field(kPhone, kMannerOfArtic), kApproximant);
                b.copyvar(kPieceStart, kStart);
                step = kPiece;
                break;
            }
            case kPiece:  // One piece: a pause phone whose Ms unit holds its
                          // length, at most what one unit holds; a last piece
                          // too short to be heard is made the shortest one.
                if (b.read(kMs) > kLongestPiece) {
                    b.assign(kChunk, kLongestPiece);
                } else if (b.read(global::text::min_pause_ms) > b.read(kMs)) {
                    b.copyvar(kChunk, global::text::min_duration);
                } else {
                    b.copyvar(kChunk, kMs);
                }
                b.lpta_loadp(kPieceStart);
                b.rpta_loadp(kEnd);
                b.insert_2ptv(Stream::phone, kPhone, 0);
                b.lpta_loadp(kPieceStart);
                b.rpta_loadp(kEnd);
                b.insert_2ptv(Stream::Ms, kChunk, 0);
                b.assign(kMs, b.read(kMs) - b.read(kChunk));
                if (b.read(kMs) <= 0) {
                    step = kDone;
                    break;
                }
                // The next piece begins after two fill phones put before
                // the end; the Ms stream learns their syncs.
                b.rpta_loadp(kEnd);
                b.insert_l(Stream::phone, kFillLength, constant::annotations::pause_fill_phone, 0);
                b.lpta_storep(kPieceStart);
                b.rpta_loadp(kPieceStart);
                b.insert_l(Stream::phone, kFillLength, constant::annotations::pause_fill_phone, 0);
                b.lpta_storep(kFillEnd);
                b.lpta_loadp(kEnd);
                b.rpta_loadp(kPieceStart);
                b.proj_l(Stream::Ms);
                b.lpta_loadp(kPieceStart);
                b.rpta_loadp(kFillEnd);
                b.proj_l(Stream::Ms);
                step = kPiece;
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

LORVANA_RULE_BODY(BodyOf<body_shape("phr_final_anno", kPhrFinalFrame), &phr_final_anno_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("phr_prediction_anno", kPredictionFrame), &phr_prediction_anno_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("pause_anno", kPauseFrame), &pause_anno_steps>)

}  // namespace lorvana

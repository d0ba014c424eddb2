// Rule module f61_12, the mode annotations: phonetic input handed to its
// own rules; the spell-out mode and the reading of years ("`ts0",
// "`ty1"); the environment switches, phonetic output ("`espr1"), speech
// on or off ("`esp0"), the sample rate ("`esr1") and a code taken without
// effect; and the dictionary switches ("`da0", "`du1"). Each handler
// fails only when its code is not there; once it has its code it takes the
// annotation, spelling a wrong value out with nothing changed. The client
// hears of the spell-out mode, the year mode and the dictionaries through
// the annotation callback.
#include <cstdint>

#include "rules/procedures/annotations/annotation_reads.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

constexpr std::uint8_t kCharacterType = field_of(Stream::inp, "character_type");
constexpr std::uint8_t kDigit = value_of(Stream::inp, "character_type", "digit");
constexpr std::uint8_t kWordName = field_of(Stream::word, "name");
constexpr std::uint8_t kSampleRateField = field_of(Stream::klatt, "sr");

// What the client is told a setting is.
constexpr std::int16_t kSpellModeCode = 0;
constexpr std::int16_t kYearModeCode = 1;
constexpr std::int16_t kAbbrDictCode = 3;
constexpr std::int16_t kUserDictsCode = 19;

// The sample rates of the three value characters.
constexpr std::int16_t kRateOf0 = 8000;
constexpr std::int16_t kRateOf1 = 11025;
constexpr std::int16_t kRateOf2 = 16000;

using annotations::bind_annotation_params;
using annotations::ends_after;
using annotations::string_follows;
using scan_steps::scan_right_from;
using scan_steps::takes;

// Keeps the place the scan stands at in `place`; only the place is
// wanted, not a way back to it.
void keep_place(RuleBody& b, Label step, Var place) {
    b.savescptr(step, place);
    b.bsclear();
}

// The choice the value after `at` makes, 0 or 1, or -1 for neither.
std::int16_t on_or_off(RuleBody& b, Var at, Var end) {
    if (ends_after(b, at, constant::annotations::value_char_0, end)) return 0;
    if (ends_after(b, at, constant::annotations::value_char_1, end)) return 1;
    return -1;
}

// Every handler: the sync before the opener, the sync where its code
// begins, the annotation's end (in and out); the sync after the code, the
// sync after a second code or a selector, and the code the client is told.
constexpr auto kHandlerFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer, kShort);
constexpr Local kStart = kHandlerFrame[0];     // parameter 1
constexpr Local kP = kHandlerFrame[1];         // parameter 2
constexpr Local kEnd = kHandlerFrame[2];       // parameter 3 (in and out)
constexpr Local kAfter = kHandlerFrame[3];     // after the code
constexpr Local kSelected = kHandlerFrame[4];  // after a second code or the selector
constexpr Local kCode = kHandlerFrame[5];      // what the client is told

// A mode handler's start: its parameters and its own locals, and no fence.
void bind_mode_handler(RuleBody& b) {
    bind_annotation_params(b, kStart, kP, kEnd);
    b.pointer_local(kAfter);
    b.pointer_local(kSelected);
    b.numeric_local(kCode);
    b.no_fence();
}

// A handler that has its code: the end goes back to the caller.
std::int32_t taken(RuleBody& b) {
    b.write_back(kEnd, 3);
    return b.succeed();
}

// Spells the annotation out and takes it.
std::int32_t spelled(RuleBody& b) {
    b.call<"handle_invalid_anno">(kStart, kEnd);
    return taken(b);
}

std::int32_t SPR_anno_steps(RuleBody& b) {
    bind_mode_handler(b);
    // The code of phonetic input, then the transcription to its own rules;
    // one they refuse is spelled out.
    if (!string_follows(b, kP, 1, constant::annotations::spr_code)) return b.fail();
    keep_place(b, 1, kAfter);
    if (b.call<"handle_SPR">(kStart, kAfter, kEnd, global::text::spr_source_anno) != 0) return spelled(b);
    b.copyvar(global::text::token_class, global::text::token_class_letters);
    return taken(b);
}

std::int32_t textnorm_anno_steps(RuleBody& b) {
    bind_mode_handler(b);
    // The family's letter, then the spell-out mode or the year mode.
    if (!string_follows(b, kP, 1, constant::annotations::textnorm_code)) return b.fail();
    keep_place(b, 1, kAfter);
    if (b.call<"spellout_mode_anno">(kStart, kAfter, kEnd) != 0 && b.call<"year_mode_anno">(kStart, kAfter, kEnd) != 0) {
        return spelled(b);
    }
    return taken(b);
}

std::int32_t spellout_mode_anno_steps(RuleBody& b) {
    constexpr Label kDigitRead = 2;
    constexpr Label kMode = 3;
    bind_mode_handler(b);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The spell-out letter.
                if (!string_follows(b, kP, 1, constant::annotations::spellout_code)) return b.fail();
                keep_place(b, 1, kAfter);
                step = kDigitRead;
                break;
            case kDigitRead:  // One digit, the annotation ending right after it.
                if (!scan_right_from(b, Stream::inp, kAfter) || !takes(b, Stream::inp, kCharacterType, kDigit)) {
                    return spelled(b);
                }
                b.savetok(global::text::anno_token);
                b.lpta_loadp(kEnd);
                if (b.test_ptr() != 0) return spelled(b);
                b.call<"token_to_number">(global::text::anno_token, global::text::anno_number);
                step = kMode;
                break;
            case kMode:  // Modes 0 to 2 take effect and the client is told;
                         // mode 3 is taken without effect.
                if (b.read(global::text::anno_number) > 3) return spelled(b);
                if (b.read(global::text::anno_number) == 3) return taken(b);
                b.copyvar(global::text::spell_mode, global::text::anno_number);
                b.move_i(kCode, kSpellModeCode);
                b.annoCallback(kCode, global::text::anno_number);
                return taken(b);
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t year_mode_anno_steps(RuleBody& b) {
    bind_mode_handler(b);
    // The year letter and 0 or 1; the client is told.
    if (!string_follows(b, kP, 1, constant::annotations::year_code)) return b.fail();
    keep_place(b, 1, kAfter);
    const std::int16_t mode = on_or_off(b, kAfter, kEnd);
    if (mode < 0) return spelled(b);
    b.move_i(global::text::year_mode, mode);
    b.move_i(kCode, kYearModeCode);
    b.annoCallback(kCode, global::text::year_mode);
    return taken(b);
}

std::int32_t environment_anno_steps(RuleBody& b) {
    constexpr Local kS = kSelected;
    constexpr Local kRate = kCode;  // the sample rate; the client is not told of it
    constexpr Label kSpeech = 3;
    constexpr Label kSampleRate = 4;
    constexpr Label kSpare = 5;
    bind_mode_handler(b);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The family's letter.
                if (!string_follows(b, kP, 1, constant::annotations::environment_code)) return b.fail();
                keep_place(b, 1, kAfter);
                step = 2;
                break;
            case 2:  // Phonetic output.
                if (b.call<"spr_output_anno">(kStart, kAfter, kEnd) == 0) return taken(b);
                step = kSpeech;
                break;
            case kSpeech:  // Speech on, off, or neither; a switch after the
                           // sentence's first word is taken without effect,
                           // so that a sentence is spoken whole or not at all.
                if (!string_follows(b, kAfter, 2, constant::annotations::speech_code)) {
                    step = kSampleRate;
                    break;
                }
                keep_place(b, kSpeech, kS);
                if (ends_after(b, kS, constant::annotations::value_char_0, kEnd)) {
                    if (b.read(field(global::text::new_word, kWordName)) == 1) {
                        b.copyvar(global::text::speech_on, global::text::false_value);
                    }
                    return taken(b);
                }
                if (ends_after(b, kS, constant::annotations::value_char_1, kEnd)) {
                    if (b.read(field(global::text::new_word, kWordName)) == 1) {
                        b.copyvar(global::text::speech_on, global::text::speech_on_value);
                    }
                    return taken(b);
                }
                if (ends_after(b, kS, constant::annotations::value_char_2, kEnd)) return taken(b);
                return spelled(b);
            case kSampleRate:  // The synthesizer's sample rate.
                if (!string_follows(b, kAfter, 2, constant::annotations::sample_rate_code)) {
                    step = kSpare;
                    break;
                }
                keep_place(b, kSampleRate, kS);
                if (ends_after(b, kS, constant::annotations::value_char_2, kEnd)) {
                    b.move_i(kRate, kRateOf2);
                } else if (ends_after(b, kS, constant::annotations::value_char_1, kEnd)) {
                    b.move_i(kRate, kRateOf1);
                } else if (ends_after(b, kS, constant::annotations::value_char_0, kEnd)) {
                    b.move_i(kRate, kRateOf0);
                } else {
                    return spelled(b);
                }
                b.copyvar(field(global::text::voice_template, kSampleRateField), kRate);
                return taken(b);
            case kSpare:  // A code taken without effect; any other is spelled.
                if (!string_follows(b, kAfter, 3, constant::annotations::env_spare_code)) return spelled(b);
                keep_place(b, kSpare, kS);
                return on_or_off(b, kS, kEnd) < 0 ? spelled(b) : taken(b);
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t spr_output_anno_steps(RuleBody& b) {
    bind_mode_handler(b);
    // The code of phonetic output and 0 or 1; the client is not told.
    if (!string_follows(b, kP, 3, constant::annotations::spr_output_code)) return b.fail();
    keep_place(b, 1, kAfter);
    const std::int16_t on = on_or_off(b, kAfter, kEnd);
    if (on < 0) return spelled(b);
    b.move_i(global::text::spr_output, on);
    return taken(b);
}

std::int32_t dict_anno_steps(RuleBody& b) {
    constexpr Label kSelector = 2;
    constexpr Label kValue = 3;
    bind_mode_handler(b);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The dictionary letter.
                if (!string_follows(b, kP, 1, constant::annotations::dict_code)) return b.fail();
                keep_place(b, 1, kAfter);
                step = kSelector;
                break;
            case kSelector:  // The abbreviation dictionary or the user
                             // dictionaries; without a selector it is not a
                             // switch at all.
                if (string_follows(b, kAfter, 1, constant::annotations::accent_code)) {
                    b.move_i(kCode, kAbbrDictCode);
                } else if (string_follows(b, kAfter, 1, constant::annotations::dict_user_code)) {
                    b.move_i(kCode, kUserDictsCode);
                } else {
                    return b.fail();
                }
                keep_place(b, kSelector, kSelected);
                step = kValue;
                break;
            case kValue: {  // Off or on; the client is told.
                const std::int16_t on = on_or_off(b, kSelected, kEnd);
                if (on < 0) return spelled(b);
                const auto chosen = on == 0 ? global::text::false_value : global::text::true_value;
                const auto dictionaries =
                    b.read(kCode) == kAbbrDictCode ? global::text::abbr_dict_on : global::text::user_dicts_on;
                b.copyvar(dictionaries, chosen);
                b.annoCallback(kCode, dictionaries);
                return taken(b);
            }
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("SPR_anno", kHandlerFrame), &SPR_anno_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("textnorm_anno", kHandlerFrame), &textnorm_anno_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("spellout_mode_anno", kHandlerFrame), &spellout_mode_anno_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("year_mode_anno", kHandlerFrame), &year_mode_anno_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("environment_anno", kHandlerFrame), &environment_anno_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("spr_output_anno", kHandlerFrame), &spr_output_anno_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("dict_anno", kHandlerFrame), &dict_anno_steps>)

}  // namespace lorvana

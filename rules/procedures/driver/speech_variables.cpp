// Rule module f61_03, the speech-side variables: what the speech rules
// know of the current phrase, word and syllable, set before the
// durations, intonation and acoustic values of each.
#include <cstdint>

#include "rules/procedures/driver/language_tests.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using driver::language_is;
using place_tests::same_place;
using place_tests::same_value;

constexpr std::uint8_t kStressLevel = field_of(Stream::word, "stress_level");
constexpr std::uint8_t kStretch = field_of(Stream::klatt, "stretch_fac");
constexpr std::uint8_t kSyllableName = field_of(Stream::syllable, "name");
constexpr std::uint8_t kPhraseType = field_of(Stream::inton_phr, "type");
constexpr std::uint8_t kPhraseTone = field_of(Stream::inton_phr, "phr_tone");
constexpr std::uint8_t kBoundaryTone = field_of(Stream::inton_phr, "bound_tone");
constexpr std::uint8_t kBreakIndex = field_of(Stream::inton_phr, "bk_index");

// Phrase types by their punctuation.
constexpr std::uint8_t kPeriod = value_of(Stream::inton_phr, "type", ".");
constexpr std::uint8_t kComma = value_of(Stream::inton_phr, "type", ",");
constexpr std::uint8_t kSemicolon = value_of(Stream::inton_phr, "type", ";");
constexpr std::uint8_t kQuestion = value_of(Stream::inton_phr, "type", "?");
constexpr std::uint8_t kDoubleQuestion = value_of(Stream::inton_phr, "type", "??");
constexpr std::uint8_t kDoubleExclamation = value_of(Stream::inton_phr, "type", "!!");
constexpr std::uint8_t kAltQuestion = value_of(Stream::inton_phr, "type", "alt?");
constexpr std::uint8_t kWhQuestion = value_of(Stream::inton_phr, "type", "wh?");

// init_word_vars: the word unit it copies out.
constexpr auto kInitWordVarsFrame = frame(token_of(Stream::word));
// init_phr_feature_vars: the phrase unit it copies out.
constexpr auto kInitPhrFeatureVarsFrame = frame(token_of(Stream::inton_phr));
// init_syll_vars: the syllable unit it copies out.
constexpr auto kInitSyllVarsFrame = frame(token_of(Stream::syllable));

// The word's stress is at least `level` (the value pushed last is
// compared with the one pushed first).
bool stress_reaches(RuleBody& b, Var level) {
    b.npush_v(level);
    b.npush_v(global::word_stress);
    return b.if_testge() == 0;
}

// The unit of `s` that follows `from`, copied into `unit`.
bool unit_after(RuleBody& b, Var from, Stream s, Var unit) {
    b.lpta_loadp(from);
    return b.setscan_r(s) == 0 && b.advance_tok() == 0 && b.savetok(unit) == 0;
}

std::int32_t init_word_vars_steps(RuleBody& b) {
    constexpr Local kWordUnit = kInitWordVarsFrame[0];  // the word's own unit
    b.token_local(kWordUnit);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Not phrase-initial, not phrase-final, no pause after it, until found.
                b.copyvar(global::word_phrase_initial, global::no_val);
                b.copyvar(global::word_next_phone_match, global::no_val);
                b.copyvar(global::word_phrase_final, global::no_val);
                step = 2;
                break;
            case 2:  // A phrase begins at this word.
                b.starttest(3);
                b.lpta_loadp(global::word_cursor);
                if (b.setscan_l(Stream::inton_phr) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.call<"init_phrase_vars">();
                step = 3;
                break;
            case 3:  // The synthesizer settings of the word before; at a phrase start, of the word's start.
                b.copyvar(global::klatt_prev2, global::klatt_prev);
                b.starttest(4);
                if (!same_value(b, global::word_phrase_initial, global::yes_val) ||
                    !unit_after(b, global::word_cursor, Stream::klatt, global::klatt_cur)) {
                    step = b.backtrack();
                    break;
                }
                step = 4;
                break;
            case 4:  // ... and of this word.
                b.copyvar(global::klatt_prev, global::klatt_cur);
                b.starttest(5);
                step = unit_after(b, global::current_word, Stream::klatt, global::klatt_cur) ? 5 : b.backtrack();
                break;
            case 5:  // How much each is stretched.
                b.copyvar(global::stretch_prev, field(global::klatt_prev, kStretch));
                b.copyvar(global::stretch_cur, field(global::klatt_cur, kStretch));
                step = 6;
                break;
            case 6: {  // The syllables of the word lie between its boundaries.
                b.starttest(7);
                b.bspush_ca_boa(8);
                const bool held = b.call<"set_syll_stream_word_ptrs">() == kProcedureSucceeded;
                step = b.backtrack(held ? 1 : 0);
                break;
            }
            case 7:  // The word's own stress level.
                if (!unit_after(b, global::word_cursor, Stream::word, kWordUnit)) {
                    step = b.backtrack();
                    break;
                }
                b.copyvar(global::word_stress, field(kWordUnit, kStressLevel));
                step = 9;
                break;
            case 8:  // The syllable bounds could not be set.
                b.bspop_boa();
                return b.fail();
            case 9:  // How many syllables, and which one carries the stress.
                b.call<"count_sylls">(global::word_first_syll, global::word_last_syll, global::word_nsylls);
                b.starttest(10);
                if (!stress_reaches(b, global::stress_0)) {
                    step = b.backtrack();
                    break;
                }
                b.call<"find_most_stressed_syll">();
                step = 10;
                break;
            case 10:  // A phrase ends after the word's last syllable.
                b.starttest(11);
                b.lpta_loadp(global::word_last_syll);
                if (b.setscan_l(Stream::inton_phr) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.copyvar(global::word_phrase_final, global::yes_val);
                step = 11;
                break;
            case 11:  // A pause follows the word.
                b.starttest(12);
                b.lpta_loadp(global::word_last_syll);
                if (b.setscan_r(Stream::phone) != 0 || b.test_string_s(Stream::phone, 1, constant::driver::pause_after_word) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.copyvar(global::word_next_phone_match, global::yes_val);
                step = 12;
                break;
            case 12:  // The syllable walk starts before the word's first syllable.
                b.move_i(global::word_syll_index, 0);
                b.copyvar(global::word_stress_pos, global::inton_pos_0);
                b.copyvar(global::syll_word_final, global::no_val);
                b.copyvar(global::syll_final_match, global::no_val);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t init_phrase_vars_steps(RuleBody& b) {
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The phrase's edges around the current word.
                b.copyvar(global::phrase_mark_36, global::no_unit);
                b.lpta_loadp(global::word_cursor);
                b.lpta_ctxtl(Stream::inton_phr);
                b.lpta_storep(global::phrase_left);
                b.lpta_loadp(global::current_word);
                b.lpta_ctxtr(Stream::inton_phr);
                b.lpta_storep(global::phrase_right);
                step = 2;
                break;
            case 2:  // No syllable, nucleus or word of the phrase seen yet.
                b.move_i(global::phrase_final_pos, 0);
                b.copyvar(global::word_last_syll, global::word_cursor);
                b.move_i(global::phrase_nwords, 0);
                b.copyvar(global::syll_mark_a, global::no_unit);
                b.copyvar(global::syll_nucleus, global::no_unit);
                b.copyvar(global::acoustic_nuc_start, global::no_unit);
                b.copyvar(global::acoustic_nuc_end, global::no_unit);
                b.copyvar(global::prev_acoustic_nuc_start, global::no_unit);
                b.copyvar(global::prev_acoustic_nuc_end, global::no_unit);
                b.move_i(global::phrase_syll_index, 0);
                step = 3;
                break;
            case 3:  // The phrase's tones.
                b.call<"init_phr_feature_vars">();
                step = 4;
                break;
            case 4: {  // The word opens the current phrase.
                // judgement: init_phrase_vars the sentence's structure starts
                // with an empty stretch before its first word, so the word
                // never stands at phrase_start itself: the first word after
                // phrase_start opens the phrase too. Without it the first word
                // of every sentence kept the voice settings of the word before
                // (none at all in the first sentence: F0 0, no voicing).
                b.starttest(5);
                bool opens = same_place(b, global::word_cursor, global::phrase_start);
                if (!opens && !same_place(b, global::phrase_start, global::no_unit)) {
                    b.lpta_loadp(global::phrase_start);
                    b.lpta_mover(Stream::word);
                    b.rpta_loadp(global::word_cursor);
                    opens = b.compare_ptas() == 0 && b.testeq() == 0;
                }
                if (!opens) {
                    step = b.backtrack();
                    break;
                }
                b.copyvar(global::word_phrase_initial, global::yes_val);
                step = 5;
                break;
            }
            case 5:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t set_syll_stream_word_ptrs_steps(RuleBody& b) {
    b.fence(1, constant::driver::word_boundary_fence);
    // The word's syllables lie between its two boundaries.
    if (!language_is(b, global::lang_code_3)) {
        b.copyvar(global::word_first_syll, global::word_cursor);
        b.copyvar(global::word_last_syll, global::current_word);
    }
    return b.succeed();
}

std::int32_t init_phr_feature_vars_steps(RuleBody& b) {
    constexpr Local kPhraseUnit = kInitPhrFeatureVarsFrame[0];  // the unit at the phrase's left edge
    b.token_local(kPhraseUnit);
    b.no_fence();
    // The field of the phrase unit equals the value.
    auto field_is = [&](std::uint8_t k, std::uint8_t value) {
        b.npush_v(field(kPhraseUnit, k));
        return b.ncompare_s(value) == 0 && b.testeq() == 0;
    };
    auto type_is = [&](std::uint8_t value) { return field_is(kPhraseType, value); };
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The phrase unit that begins at the phrase's left edge.
                b.starttest(2);
                step = unit_after(b, global::phrase_left, Stream::inton_phr, kPhraseUnit) ? 2 : b.backtrack();
                break;
            case 2:  // The tone type of the phrase, by its punctuation.
                if (type_is(kComma)) {
                    b.copyvar(global::phrase_tone_type, global::tone_type_1);
                } else if (type_is(kWhQuestion)) {
                    b.copyvar(global::phrase_tone_type, global::tone_type_26);
                } else if (type_is(kAltQuestion) || type_is(kPeriod) || type_is(kSemicolon)) {
                    b.copyvar(global::phrase_tone_type, global::tone_type_13);
                } else if (type_is(kQuestion) || type_is(kDoubleQuestion)) {
                    b.copyvar(global::phrase_tone_type, global::tone_type_14);
                } else if (!type_is(kDoubleExclamation)) {
                    // "!" and anything unknown; "!!" keeps the previous phrase's.
                    b.copyvar(global::phrase_tone_type, global::tone_type_16);
                }
                step = 3;
                break;
            case 3:  // High or low phrase accent.
                if (field_is(kPhraseTone, value_of(Stream::inton_phr, "phr_tone", "h"))) {
                    b.copyvar(global::phrase_tone_code, global::nucl_kind_2);
                } else if (field_is(kPhraseTone, value_of(Stream::inton_phr, "phr_tone", "l"))) {
                    b.copyvar(global::phrase_tone_code, global::nucl_kind_3);
                } else {
                    b.copyvar(global::phrase_tone_code, global::tone_type_0);
                }
                step = 4;
                break;
            case 4:  // High or low boundary tone.
                if (field_is(kBoundaryTone, value_of(Stream::inton_phr, "bound_tone", "hb"))) {
                    b.copyvar(global::boundary_tone_code, global::nucl_kind_2);
                } else if (field_is(kBoundaryTone, value_of(Stream::inton_phr, "bound_tone", "lb"))) {
                    b.copyvar(global::boundary_tone_code, global::tone_type_0);
                } else {
                    b.copyvar(global::boundary_tone_code, global::nucl_kind_3);
                }
                step = 5;
                break;
            case 5:  // The break index; a low phrase accent rising to the boundary at break 1 is its own type.
                b.copyvar(global::phrase_bk_index, field(kPhraseUnit, kBreakIndex));
                if (b.test_var_eq(global::phrase_bk_index, 1) == 0 &&
                    same_value(b, global::phrase_tone_code, global::nucl_kind_3) &&
                    same_value(b, global::boundary_tone_code, global::nucl_kind_2)) {
                    b.copyvar(global::phrase_tone_type, global::tone_type_25);
                }
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t init_syll_vars_steps(RuleBody& b) {
    constexpr Local kSyllableUnit = kInitSyllVarsFrame[0];  // the syllable's own unit
    b.token_local(kSyllableUnit);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The previous syllable's nucleus becomes the previous one; one syllable further.
                b.fence(1, constant::driver::word_boundary_fence);
                b.copyvar(global::prev_acoustic_nuc_start, global::acoustic_nuc_start);
                b.copyvar(global::prev_acoustic_nuc_end, global::acoustic_nuc_end);
                b.copyvar(global::prev_syll_nucleus, global::syll_nucleus);
                b.copyvar(global::acoustic_nuc_start, global::no_unit);
                b.copyvar(global::acoustic_nuc_end, global::no_unit);
                b.copyvar(global::syll_mark_a, global::no_unit);
                b.copyvar(global::syll_nucleus, global::no_unit);
                b.assign(global::word_syll_index, b.read(global::word_syll_index) + 1);
                b.assign(global::phrase_syll_index, b.read(global::phrase_syll_index) + 1);
                step = 2;
                break;
            case 2:  // The word's last syllable: phrase-final with its word, before a pause with it.
                b.starttest(3);
                if (!same_place(b, global::current_syll, global::word_last_syll)) {
                    step = b.backtrack();
                    break;
                }
                b.copyvar(global::syll_word_final, global::yes_val);
                if (same_value(b, global::word_phrase_final, global::yes_val)) {
                    b.copyvar(global::phrase_final_pos, global::syll_pos_1);
                }
                if (same_value(b, global::word_next_phone_match, global::yes_val)) {
                    b.copyvar(global::syll_final_match, global::yes_val);
                }
                step = 3;
                break;
            case 3:  // The syllable's stress mark; 0 is unstressed.
                b.starttest(4);
                if (!unit_after(b, global::syll_cursor, Stream::syllable, kSyllableUnit)) {
                    step = b.backtrack();
                    break;
                }
                b.copyvar(global::syll_stress, field(kSyllableUnit, kSyllableName));
                b.copyvar(global::syll_unstressed, global::no_val);
                if (b.test_var_eq(global::syll_stress, 0) == 0) b.copyvar(global::syll_unstressed, global::yes_val);
                step = 4;
                break;
            case 4:  // Where the syllable stands to the word's stress.
                b.starttest(5);
                if (!stress_reaches(b, global::stress_0)) {
                    step = b.backtrack();
                    break;
                }
                if (same_value(b, global::word_stress_pos, global::inton_pos_3)) {
                    b.copyvar(global::word_stress_pos, global::inton_pos_4);
                } else if (same_value(b, global::word_stress_pos, global::inton_pos_2)) {
                    b.copyvar(global::word_stress_pos, global::inton_pos_3);
                } else if (same_value(b, global::word_stress_pos, global::inton_pos_1)) {
                    b.copyvar(global::word_stress_pos, global::inton_pos_2);
                    b.copyvar(global::stressed_syll, global::syll_cursor);
                } else if (same_value(b, global::word_stress_pos, global::inton_pos_0)) {
                    if (same_place(b, global::current_syll, global::stressed_syll)) {
                        b.copyvar(global::word_stress_pos, global::inton_pos_1);
                    } else if (same_place(b, global::syll_cursor, global::stressed_syll)) {
                        b.copyvar(global::word_stress_pos, global::inton_pos_2);
                    }
                }
                step = 5;
                break;
            case 5:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("init_word_vars", kInitWordVarsFrame), &init_word_vars_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("init_phrase_vars", kNoLocals), &init_phrase_vars_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("set_syll_stream_word_ptrs", kNoLocals), &set_syll_stream_word_ptrs_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("init_phr_feature_vars", kInitPhrFeatureVarsFrame), &init_phr_feature_vars_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("init_syll_vars", kInitSyllVarsFrame), &init_syll_vars_steps>)

}  // namespace lorvana

// Rule module f61_03, the constants: set_global_constants gives every
// constant of the rule program its generic value once per engine start,
// with the Portuguese values on top (set_lang_global_constants), and
// set_voice_param_constants fills the ten voice parameter blocks.
#include <array>
#include <cstddef>
#include <cstdint>

#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

struct ShortConstant {
    const GlobalEntry& variable;
    std::int16_t value;
};

// The numbers of the 28 stream arrays, in the order initStreamArrays
// creates them.
constexpr ShortConstant kStreamArrays[] = {
    {global::track_F0, 0},   {global::track_F1, 1},   {global::track_F2, 2},   {global::track_F3, 3},
    {global::track_F4, 4},   {global::track_F5, 5},   {global::track_B1, 6},   {global::track_B2, 7},
    {global::track_B3, 8},   {global::track_B4, 9},   {global::track_B5, 10},  {global::track_FNP, 11},
    {global::track_FNZ, 12}, {global::track_FTP, 13}, {global::track_FTZ, 14}, {global::track_TL, 15},
    {global::track_OQ, 16},  {global::track_FL, 17},  {global::track_DI, 18},  {global::track_AV, 19},
    {global::track_AH, 20},  {global::track_AF, 21},  {global::track_A1F, 22}, {global::track_A2F, 23},
    {global::track_A3F, 24}, {global::track_A4F, 25}, {global::track_A5F, 26}, {global::track_AB, 27},
};

// Point kinds of the stream arrays, and the ten language numbers, of
// which only Portuguese has rules.
constexpr ShortConstant kPointKindsAndLanguages[] = {
    {global::point_kind_1, 1},  {global::point_kind_2, 2},    {global::point_kind_3, 3},
    {global::lang_code_1, 1},   {global::lang_code_2, 2},     {global::lang_code_3, 3},
    {global::lang_code_4, 4},   {global::lang_code_5, 5},     {global::lang_code_6, 6},
    {global::lang_portuguese, 7}, {global::lang_code_8, 8},   {global::lang_code_9, 9},
    {global::lang_code_10, 10},
};

// Every other short constant, by the rule family that reads it.
constexpr ShortConstant kShortConstants[] = {
    // Truth values of two rule families.
    {global::true_val, 1}, {global::false_val, 0}, {global::yes_val, 1}, {global::no_val, 0},
    // Tone types of the phrasing and intonation rules.
    {global::tone_type_0, 0}, {global::tone_type_1, 1}, {global::tone_type_3, 3}, {global::tone_type_4, 4},
    {global::tone_type_11, 11}, {global::tone_type_12, 12}, {global::tone_type_13, 13},
    {global::tone_type_14, 14}, {global::tone_type_15, 15}, {global::tone_type_16, 16},
    {global::tone_type_17, 17}, {global::tone_type_25, 25}, {global::tone_type_26, 26},
    {global::tone_type_27, 27},
    // Nuclear-word codes.
    {global::nucl_kind_1, 1}, {global::nucl_kind_2, 2}, {global::nucl_kind_3, 3}, {global::nucl_kind_4, 4},
    {global::nucl_kind_5, 5}, {global::nucl_kind_6, 6}, {global::nucl_kind_7, 7},
    // Syllable positions in the word and the phrase.
    {global::inton_pos_0, 0}, {global::inton_pos_1, 1}, {global::inton_pos_2, 2}, {global::inton_pos_3, 3},
    {global::inton_pos_4, 4}, {global::syll_pos_1, 1}, {global::syll_pos_3, 3}, {global::f0_range_kind_1, 1},
    // Where an accent was put back on a word: the final and the antepenult.
    {global::final_syllable, 1}, {global::antepenult_syllable, 3},
    // Stress levels and the open and closed word classes.
    {global::stress_4, 4}, {global::stress_3, 3}, {global::stress_2, 2}, {global::stress_1, 1},
    {global::stress_0, 0}, {global::stress_minus_1, -1}, {global::class_closed, 0}, {global::class_open, 1},
    // The passes of the word-class driver over a major phrase.
    {global::word_class_passes, 2},
    // Text normalisation: characters, tokens, modes, phrase-final marks.
    {global::char_kind_1, 1}, {global::char_kind_2, 2}, {global::char_kind_3, 3}, {global::char_kind_4, 4},
    {global::char_kind_10, 10}, {global::char_kind_12, 12}, {global::char_kind_13, 13},
    {global::tok_kind_1, 1}, {global::tok_kind_2, 2}, {global::tok_kind_3, 3}, {global::tok_kind_4, 4},
    {global::abbr_kind_1, 1}, {global::tok_class_1, 1}, {global::tok_class_2, 2},
    {global::char_mode_0, 0}, {global::char_mode_1, 1}, {global::char_mode_2, 2},
    {global::spr_mode_0, 0}, {global::spr_mode_1, 1}, {global::spr_mode_2, 2},
    {global::phr_final_kind_1, 1}, {global::phr_final_kind_4, 4}, {global::phr_final_kind_5, 5},
    {global::hyphen_kind_1, 1}, {global::slash_kind_1, 1},
    // Phonetic input: the highest stress written, the shortest phone; the fourth spell-out mode.
    {global::max_spr_stress, 2}, {global::min_duration, 3}, {global::spell_mode_3, 3},
    // Numbers, money and agreement.
    {global::num_form_1, 1}, {global::num_form_2, 2}, {global::num_form_3, 3}, {global::num_form_4, 4},
    {global::num_form_5, 5}, {global::num_form_6, 6}, {global::num_form_7, 7}, {global::num_form_10, 10},
    {global::num_form_12, 12}, {global::currency_1, 1}, {global::currency_4, 4}, {global::currency_7, 7},
    {global::currency_8, 8}, {global::gender_1, 1}, {global::gender_2, 2}, {global::number_sg, 1},
    {global::number_pl, 2},
    // Word classes for disambiguation.
    {global::wcat_1, 1}, {global::wcat_2, 2}, {global::wcat_4, 4}, {global::wcat_5, 5}, {global::wcat_6, 6},
    {global::wcat_7, 7}, {global::wcat_8, 8}, {global::wcat_choice_2, 2},
    // Phrasing: current-phrase codes, break limits, pauses in ms.
    {global::curr_phr_1, 1}, {global::curr_phr_2, 2}, {global::curr_phr_3, 3}, {global::curr_phr_4, 4},
    {global::unpuncted_phrase_min, 4}, {global::min_token_a, 3}, {global::min_token_b, 4},
    {global::potential_break_gap, 2}, {global::pause_phr_final_anno, 750}, {global::pause_sentence_final, 400},
    {global::pause_semicolon, 250}, {global::pause_phrase, 150}, {global::pause_short, 50},
    // Durations.
    {global::dur_kind_0, 0}, {global::dur_kind_1, 1}, {global::dur_kind_3, 3}, {global::min_dur_kind_1, 1},
    {global::min_dur_kind_3, 3}, {global::pause_dur_50, 50}, {global::pause_dur_25, 25},
    // Acoustics.
    {global::vocal_tract_class_0, 0}, {global::vocal_tract_class_1, 1}, {global::filter_off, 0},
    {global::syll_onset, 0}, {global::syll_nucleus_acoustics, 1}, {global::syll_coda, 2}, {global::synth_step, 1},
    {global::filter_on, 1}, {global::speech_on, 1},
    // Speaking rate.
    {global::default_wpm, 178},
};

struct FixedConstant {
    const GlobalEntry& variable;
    std::int32_t value;  // times 10000
};

// The pitch-baseline curve and the volume scale of the voice annotations.
constexpr FixedConstant kFixedConstants[] = {
    {global::pitch_base_coef_a, 3511024},  // 351.1024
    {global::pitch_base_coef_b, 631},      // 0.0631
    {global::pitch_base_coef_c, 488976},   // 48.8976
    {global::volume_coef, 27000},          // 2.7
};

template <typename Row, std::size_t N>
consteval bool all_of_kind(const Row (&rows)[N], GlobalKind kind) {
    for (const Row& r : rows) {
        if (r.variable.kind != kind) return false;
    }
    return true;
}
static_assert(all_of_kind(kStreamArrays, GlobalKind::Short) && all_of_kind(kPointKindsAndLanguages, GlobalKind::Short) &&
              all_of_kind(kShortConstants, GlobalKind::Short) && all_of_kind(kFixedConstants, GlobalKind::Fixed));
static_assert(global::pause_anno_const.kind == GlobalKind::Int);

// The ten voice parameter blocks, one after the other, each in the order
// gender, pitch baseline, speed, volume, head size, pitch fluctuation,
// roughness, breathiness.
constexpr std::int16_t kVoiceParameters[10][8] = {
    {0, 65, 50, 92, 50, 30, 0, 0},    {0, 69, 50, 92, 50, 30, 0, 0},    {1, 81, 50, 100, 50, 30, 0, 50},
    {1, 93, 50, 90, 22, 35, 0, 0},    {0, 61, 50, 90, 30, 44, 18, 20},  {1, 68, 50, 90, 45, 30, 3, 40},
    {0, 56, 50, 93, 86, 47, 0, 0},    {0, 69, 70, 92, 50, 34, 0, 0},    {1, 89, 70, 95, 56, 35, 0, 40},
    {0, 74, 50, 92, 50, 35, 0, 0},
};
constexpr std::uint16_t kFirstVoiceParameter = global::voice_params_0_gender.declaration;

// The blocks are eighty consecutive shorts, named block by block.
consteval bool voice_blocks_consecutive() {
    for (std::uint16_t k = 0; k < 80; ++k) {
        if (kGlobalRegistry[kFirstVoiceParameter + k].kind != GlobalKind::Short) return false;
    }
    return kGlobalRegistry[kFirstVoiceParameter + 79].name == "voice_params_9_breathiness" &&
           kGlobalRegistry[kFirstVoiceParameter + 8].name == "voice_params_1_gender";
}
static_assert(voice_blocks_consecutive());

// Half of n in fixed point (n x 10000 x 0.5), back to the nearest
// integer, halves away from zero.
constexpr std::int16_t half_rounded(std::int32_t n) {
    const std::int32_t fixed = n * 10000 / 2;
    const std::int32_t magnitude = (fixed < 0 ? -fixed : fixed) + 5000;
    return static_cast<std::int16_t>(fixed < 0 ? -(magnitude / 10000) : magnitude / 10000);
}
static_assert(half_rounded(500) == 250 && half_rounded(5) == 3 && half_rounded(-5) == -3);

std::int32_t set_global_constants_steps(RuleBody& b) {
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Stream arrays, point kinds and languages.
                for (const ShortConstant& c : kStreamArrays) b.move_i(c.variable, c.value);
                for (const ShortConstant& c : kPointKindsAndLanguages) b.move_i(c.variable, c.value);
                step = 2;
                break;
            case 2:  // The voice parameter blocks.
                b.call<"set_voice_param_constants">();
                step = 3;
                break;
            case 3: {  // How much input is read at a time; a token chunk never exceeds half of it.
                b.move_i(global::input_chunk_chars, 500);
                b.move_i(global::forced_synthesis_chars, 1000);
                b.move_i(global::token_chunk_chars, 100);
                b.starttest(4);
                const std::int16_t half = half_rounded(b.read(global::input_chunk_chars));
                b.npush_v(global::token_chunk_chars);
                b.npush_i(half);
                if (b.if_testlt() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(global::token_chunk_chars, half);
                step = 4;
                break;
            }
            case 4:  // Every other constant.
                for (const ShortConstant& c : kShortConstants) b.move_i(c.variable, c.value);
                for (const FixedConstant& c : kFixedConstants) b.move_f(c.variable, c.value);
                b.move_i(global::pause_anno_const, 3);
                step = 5;
                break;
            case 5:  // The Portuguese values on top.
                b.call<"set_lang_global_constants">();
                step = 6;
                break;
            case 6:  // A potential break needs room for both minimal phrases around it.
                b.assign(global::potential_break_span, b.read(global::min_token_a) + b.read(global::min_token_b));
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t set_voice_param_constants_steps(RuleBody& b) {
    b.no_fence();
    for (std::uint16_t block = 0; block < 10; ++block) {
        for (std::uint16_t k = 0; k < 8; ++k) {
            b.move_i(kGlobalRegistry[kFirstVoiceParameter + 8 * block + k], kVoiceParameters[block][k]);
        }
    }
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("set_global_constants", kNoLocals), &set_global_constants_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("set_voice_param_constants", kNoLocals), &set_voice_param_constants_steps>)

}  // namespace lorvana

// The rule driver's constants and variables: their values after the
// start-up procedures, and the per-phrase procedures whose choices the
// speech rules rely on.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>

#include "procedure_test_support.h"
#include "rules/program/body_table.h"
#include "rules/program/procedure_table.h"
#include "rules/program/stream_layout.h"
#include "rules/program/symbol_rows.h"
#include "rules/runtime/edits/edit_primitives.h"
#include "rules/runtime/pointers/pta_primitives.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/edits/variable_edit_primitives.h"

namespace lorvana::test {
namespace {

struct Expected {
    const GlobalEntry& global;
    std::int32_t value;
};

// After set_global_constants and init_vars, in the order the start runs
// them: the generic constants, the Portuguese ones over them, the
// variables init_vars gives.
const Expected kAfterStart[] = {
    // Stream arrays, point kinds, languages.
    {global::track_F0, 0}, {global::track_F1, 1}, {global::track_F5, 5}, {global::track_B1, 6},
    {global::track_B5, 10}, {global::track_FNP, 11}, {global::track_FTZ, 14}, {global::track_TL, 15},
    {global::track_OQ, 16}, {global::track_FL, 17}, {global::track_DI, 18}, {global::track_AV, 19},
    {global::track_AH, 20}, {global::track_AF, 21}, {global::track_A1F, 22}, {global::track_A5F, 26},
    {global::track_AB, 27}, {global::point_kind_1, 1}, {global::point_kind_3, 3},
    {global::lang_code_1, 1}, {global::lang_code_3, 3}, {global::lang_code_6, 6}, {global::lang_portuguese, 7},
    {global::lang_code_8, 8}, {global::lang_code_10, 10},
    // Truth values, tones, positions, stress.
    {global::true_val, 1}, {global::false_val, 0}, {global::yes_val, 1}, {global::no_val, 0},
    {global::tone_type_1, 1}, {global::tone_type_13, 13}, {global::tone_type_16, 16}, {global::tone_type_25, 25},
    {global::tone_type_27, 27}, {global::nucl_kind_2, 2}, {global::nucl_kind_7, 7}, {global::inton_pos_4, 4},
    {global::syll_pos_3, 3}, {global::f0_range_kind_1, 1}, {global::stress_4, 4}, {global::stress_1, 1},
    {global::stress_minus_1, -1}, {global::class_open, 1},
    // Text normalisation, numbers, word classes.
    {global::char_kind_13, 13}, {global::tok_kind_4, 4}, {global::tok_class_2, 2}, {global::char_mode_2, 2},
    {global::spr_mode_2, 2}, {global::phr_final_kind_5, 5}, {global::slash_kind_1, 1}, {global::num_form_12, 12},
    {global::currency_8, 8}, {global::gender_2, 2}, {global::number_pl, 2}, {global::wcat_8, 8},
    {global::wcat_choice_2, 2},
    // Phonetic input and the fourth spell-out mode.
    {global::max_spr_stress, 2}, {global::min_duration, 3}, {global::spell_mode_3, 3},
    // Phrasing, durations, acoustics, rate.
    {global::curr_phr_4, 4}, {global::potential_break_gap, 2}, {global::pause_phr_final_anno, 750},
    {global::pause_sentence_final, 400}, {global::pause_semicolon, 250}, {global::pause_phrase, 150},
    {global::pause_short, 50}, {global::dur_kind_3, 3}, {global::min_dur_kind_3, 3}, {global::pause_dur_50, 50},
    {global::pause_dur_25, 25}, {global::vocal_tract_class_1, 1}, {global::syll_coda, 2}, {global::synth_step, 1},
    {global::filter_on, 1}, {global::speech_on, 1},
    {global::default_wpm, 178},
    // Input sizes: a token chunk stays within half of the input chunk.
    {global::input_chunk_chars, 500}, {global::forced_synthesis_chars, 1000}, {global::token_chunk_chars, 100},
    // Portuguese over the generic values, and what follows from them.
    {global::unpuncted_phrase_min, 5}, {global::min_token_a, 3}, {global::min_token_b, 2},
    {global::potential_break_span, 5}, {global::accent_acute, 1}, {global::accent_circumflex, 2},
    {global::mid_vowel_e, 0}, {global::mid_vowel_o, 1}, {global::currency_kind_9, 9},
    {global::currency_kind_10, 10},
    // The variables of init_vars, and the language in force.
    {global::year_mode, 1}, {global::currency_mode, 1}, {global::gettok_state, 0}, {global::char_mode, 0},
    {global::phrase_prediction, 1}, {global::abbr_dict_on, 1}, {global::acronym_on, 1}, {global::dict_on, 1},
    {global::forced_synthesis_count, 0}, {global::speech_switch, 1}, {global::syll_level_val, 0},
    {global::current_language, 7},
};

// The 32-bit values: fixed point times 10000, and the one 32-bit integer.
const Expected kWordsAfterStart[] = {
    {global::pitch_base_coef_a, 3511024}, {global::pitch_base_coef_b, 631},
    {global::pitch_base_coef_c, 488976},  {global::volume_coef, 27000},
    {global::speed_factor, 1000000},      {global::pause_anno_const, 3},
};

// The voice parameter blocks in the order of a configuration voice row:
// gender, head size, pitch baseline, pitch fluctuation, roughness,
// breathiness, speed, volume.
const std::int16_t kVoiceRows[10][8] = {
    {0, 50, 65, 30, 0, 0, 50, 92},  {0, 50, 69, 30, 0, 0, 50, 92},   {1, 50, 81, 30, 0, 50, 50, 100},
    {1, 22, 93, 35, 0, 0, 50, 90},  {0, 30, 61, 44, 18, 20, 50, 90}, {1, 45, 68, 30, 3, 40, 50, 90},
    {0, 86, 56, 47, 0, 0, 50, 93},  {0, 50, 69, 34, 0, 0, 70, 92},   {1, 56, 89, 35, 0, 40, 70, 95},
    {0, 50, 74, 35, 0, 0, 50, 92},
};

// The value number of an inton_phr type by its punctuation.
std::uint8_t phrase_type_value(const char* name) {
    for (std::uint8_t v = 0; v < std::size(kIntonPhrTypeNames); ++v) {
        if (std::string(kIntonPhrTypeNames[v]) == name) return v;
    }
    ADD_FAILURE() << "no phrase type " << name;
    return 0;
}

class RuleVariables : public ProcedureTest {
protected:
    void start() {
        ASSERT_EQ(run(procedure_numbered("set_global_constants")), kProcedureSucceeded);
        ASSERT_EQ(run(procedure_numbered("init_vars")), kProcedureSucceeded);
    }
};

TEST_F(RuleVariables, ValuesAfterTheStart) {
    start();
    for (const Expected& e : kAfterStart) EXPECT_EQ(global_value(e.global), e.value) << e.global.name;
    for (const Expected& e : kWordsAfterStart) EXPECT_EQ(global_value(e.global), e.value) << e.global.name;

    // Block k's eight shorts follow one another: gender, pitch baseline,
    // speed, volume, head size, pitch fluctuation, roughness, breathiness.
    const std::uint16_t first = global::voice_params_0_gender.declaration;
    const int from_row[8] = {0, 2, 6, 7, 1, 3, 4, 5};
    for (int block = 0; block < 10; ++block) {
        for (int k = 0; k < 8; ++k) {
            const GlobalEntry& g = kGlobalRegistry[first + 8 * block + k];
            EXPECT_EQ(short_of(g), kVoiceRows[block][from_row[k]]) << g.name;
        }
    }
}

// A test can stand in for a written procedure as well, and gives it back.
TEST_F(RuleVariables, AWrittenProcedureGivesWayToAStandInAndComesBack) {
    const std::uint32_t constants = procedure_numbered("set_global_constants");
    set_short(global::max_spr_stress, 0);
    ASSERT_TRUE(set_test_body(constants, &recording_body));
    EXPECT_EQ(run(constants), kProcedureSucceeded);
    EXPECT_EQ(stand_in().calls, 1);
    EXPECT_EQ(short_of(global::max_spr_stress), 0);

    ASSERT_TRUE(set_test_body(constants, nullptr));
    EXPECT_EQ(run(constants), kProcedureSucceeded);
    EXPECT_EQ(stand_in().calls, 1);
    EXPECT_EQ(short_of(global::max_spr_stress), 2);
}

TEST_F(RuleVariables, TemplatesAndBoundariesAfterTheStart) {
    start();

    EXPECT_EQ(field_of_token(global::word_template, field_of(Stream::word, "stress_level")), 1);
    // The comma phrase: ",", break index 1, L nucleus, h phrase accent, hb boundary.
    EXPECT_EQ(field_of_token(global::phrase_comma, field_of(Stream::inton_phr, "type")), value_of(Stream::inton_phr, "type", ","));
    EXPECT_EQ(field_of_token(global::phrase_comma, field_of(Stream::inton_phr, "bk_index")), 1);
    EXPECT_EQ(field_of_token(global::phrase_comma, field_of(Stream::inton_phr, "nuc_tone")), value_of(Stream::inton_phr, "nuc_tone", "L"));
    EXPECT_EQ(field_of_token(global::phrase_comma, field_of(Stream::inton_phr, "phr_tone")), value_of(Stream::inton_phr, "phr_tone", "h"));
    EXPECT_EQ(field_of_token(global::phrase_comma, field_of(Stream::inton_phr, "bound_tone")), value_of(Stream::inton_phr, "bound_tone", "hb"));
    // Any other phrase: break index 1, HLS nucleus, the rest as it was.
    EXPECT_EQ(field_of_token(global::phrase_default, field_of(Stream::inton_phr, "bk_index")), 1);
    EXPECT_EQ(field_of_token(global::phrase_default, field_of(Stream::inton_phr, "nuc_tone")), value_of(Stream::inton_phr, "nuc_tone", "HLS"));
    EXPECT_EQ(field_of_token(global::phrase_default, field_of(Stream::inton_phr, "type")), 0);
    // The synthesizer template: the klatt defaults, named 1.
    EXPECT_EQ(field_of_token(global::klatt_template, field_of(Stream::klatt, "name")), 1);
    EXPECT_EQ(field_of_token(global::klatt_template, field_of(Stream::klatt, "stretch_fac")), 100);

    // The end of the input: a new boundary before the structure's end, on
    // every stream; the first sentence runs up to it.
    const std::uint32_t input_end = static_cast<std::uint32_t>(word_of(global::input_end));
    EXPECT_NE(input_end, 0u);
    EXPECT_NE(input_end, end_sync());
    for (int s = 0; s < 9; ++s) EXPECT_EQ(sync_passes_stream(ctx_, s, input_end), 1) << "stream " << s;
    EXPECT_EQ(static_cast<std::uint32_t>(word_of(global::sentence_end)), input_end);
    EXPECT_EQ(static_cast<std::uint32_t>(word_of(global::gettok_mark)), begin_sync());
    EXPECT_EQ(static_cast<std::uint32_t>(word_of(global::sentence_start)), begin_sync());
    EXPECT_EQ(static_cast<std::uint32_t>(word_of(global::count_mark)), begin_sync());
    EXPECT_EQ(static_cast<std::uint32_t>(word_of(global::acoustic_mark)), begin_sync());
    EXPECT_EQ(word_of(global::no_unit), 0);
}

// Until init_vars has run, the language in force is not Portuguese, so
// only the set-up hooks reach Portuguese procedures.
TEST_F(RuleVariables, NoLanguageInForceBeforeInitVars) {
    ASSERT_EQ(run(procedure_numbered("set_global_constants")), kProcedureSucceeded);
    EXPECT_EQ(short_of(global::current_language), 0);
    stand_in_for(procedure_numbered("por_tok_dict"));
    const std::uint32_t a = caller_cell(kTypeUnitRef, 0);
    const std::uint32_t b = caller_cell(kTypeUnitRef, 0);
    EXPECT_EQ(run(procedure_numbered("tok_dict"), {a, b}), kProcedureSucceeded);
    EXPECT_EQ(stand_in().calls, 0);
    ASSERT_EQ(run(procedure_numbered("init_vars")), kProcedureSucceeded);
    EXPECT_EQ(run(procedure_numbered("tok_dict"), {a, b}), kProcedureSucceeded);
    EXPECT_EQ(stand_in().calls, 1);
}

// A comma phrase starts from the comma record, any other from the default
// one; both with the phrase pause.
TEST_F(RuleVariables, PhraseDefaultsByKind) {
    start();
    const std::uint8_t type = field_of(Stream::inton_phr, "type");
    const std::uint8_t nuclear = field_of(Stream::inton_phr, "nuc_tone");
    const std::uint8_t index = field_of(Stream::inton_phr, "bk_index");
    struct Case {
        std::int16_t kind;
        std::uint8_t type;
        std::uint8_t nuclear;
    };
    const Case cases[] = {
        {1, value_of(Stream::inton_phr, "type", ","), value_of(Stream::inton_phr, "nuc_tone", "L")},
        {0, value_of(Stream::inton_phr, "type", "."), value_of(Stream::inton_phr, "nuc_tone", "HLS")},
        {13, value_of(Stream::inton_phr, "type", "."), value_of(Stream::inton_phr, "nuc_tone", "HLS")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        set_short(global::phrase_pause, 0);
        EXPECT_EQ(run(procedure_numbered("set_phrase_defaults"), {caller_cell(kTypeInt16, c.kind)}), kProcedureSucceeded);
        EXPECT_EQ(short_of(global::phrase_pause), 150);
        EXPECT_EQ(field_of_token(global::phrase_current, type), c.type);
        EXPECT_EQ(field_of_token(global::phrase_current, nuclear), c.nuclear);
        EXPECT_EQ(field_of_token(global::phrase_current, index), 1);
    }
}

// The tone type of a phrase by its punctuation, its phrase accent and
// boundary tone; "!!" keeps the previous phrase's type.
TEST_F(RuleVariables, PhraseToneTypes) {
    start();
    // One inton_phr unit over the whole structure, from the phrase's left edge.
    set_word(global::phrase_left, static_cast<std::int32_t>(begin_sync()));
    const std::uint32_t name = caller_cell(kTypeInt16, 1);
    ctx_->lpta = Pta{begin_sync(), kStreamIntonPhr, 0, kPtaResolved};
    ctx_->rpta = Pta{end_sync(), kStreamIntonPhr, 0, kPtaResolved};
    ASSERT_EQ(insert_2ptv(ctx_, kStreamIntonPhr, region_address(name), 0), 0);
    const auto set_field = [&](std::uint8_t f, std::uint8_t v) {
        ctx_->lpta = Pta{begin_sync(), kStreamIntonPhr, 0, kPtaResolved};
        ctx_->rpta = Pta{end_sync(), kStreamIntonPhr, 0, kPtaResolved};
        ASSERT_EQ(mark_s(ctx_, kStreamIntonPhr, f, v, 0), 0);
    };
    const auto set_index = [&](std::int16_t v) {
        ctx_->lpta = Pta{begin_sync(), kStreamIntonPhr, 0, kPtaResolved};
        ctx_->rpta = Pta{end_sync(), kStreamIntonPhr, 0, kPtaResolved};
        ASSERT_EQ(mark_v(ctx_, kStreamIntonPhr, field_of(Stream::inton_phr, "bk_index"),
                         region_address(caller_cell(kTypeInt16, v)), 0), 0);
    };
    struct Case {
        const char* type;
        const char* accent;
        const char* boundary;
        std::int16_t index;
        std::int16_t tone_type;  // -1: the previous one stays
        std::int16_t accent_code;
        std::int16_t boundary_code;
    };
    const Case cases[] = {
        {",", "h", "hb", 2, 1, 2, 2},      {"wh?", "l", "lb", 2, 26, 3, 0},  {"alt?", "l", "lb", 2, 13, 3, 0},
        {".", "l", "lb", 2, 13, 3, 0},     {";", "h", "lb", 3, 13, 2, 0},    {"?", "l", "hb", 2, 14, 3, 2},
        {"??", "h", "hb", 2, 14, 2, 2},    {"!", "l", "lb", 2, 16, 3, 0},    {")", "l", "lb", 2, 16, 3, 0},
        {"!!", "l", "lb", 2, -1, 3, 0},    {".", "l", "hb", 1, 25, 3, 2},    {"!!", "l", "hb", 1, 25, 3, 2},
        {",", "h", "hb", 1, 1, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.accent << " " << c.boundary << " " << c.index);
        set_field(field_of(Stream::inton_phr, "type"), phrase_type_value(c.type));
        set_field(field_of(Stream::inton_phr, "phr_tone"), std::string(c.accent) == "h" ? 1 : 0);
        set_field(field_of(Stream::inton_phr, "bound_tone"), std::string(c.boundary) == "hb" ? 1 : 0);
        set_index(c.index);
        set_short(global::phrase_tone_type, 99);
        EXPECT_EQ(run(procedure_numbered("init_phr_feature_vars")), kProcedureSucceeded);
        EXPECT_EQ(short_of(global::phrase_tone_type), c.tone_type < 0 ? 99 : c.tone_type);
        EXPECT_EQ(short_of(global::phrase_tone_code), c.accent_code);
        EXPECT_EQ(short_of(global::boundary_tone_code), c.boundary_code);
        EXPECT_EQ(short_of(global::phrase_bk_index), c.index);
    }
}

}  // namespace
}  // namespace lorvana::test

namespace lorvana::test {
namespace {

// Before each sentence: nothing read, delimited or synthesized is carried
// over, and the output file number stays 0.
TEST_F(RuleVariables, SentenceResetClearsTheSentence) {
    start();
    const std::int32_t input_end = word_of(global::input_end);
    const GlobalEntry* cleared[] = {&global::gettok_state, &global::no_words,      &global::count_102,
                                    &global::forced_chars, &global::token_flag_130, &global::sentence_delimited,
                                    &global::token_kind_cur, &global::num_formants, &global::acoustic_nuc,
                                    &global::offset_val_9,  &global::offset_val_12, &global::syll_offset_14,
                                    &global::f0_posn,       &global::output_file_number};
    for (const GlobalEntry* g : cleared) set_global_value(*g, 9);
    set_short(global::output_file_number, 0);
    const GlobalEntry* unset[] = {&global::input_cursor, &global::word_cursor, &global::nucl_f0_mark};
    for (const GlobalEntry* g : unset) set_word(*g, static_cast<std::int32_t>(end_sync()));
    set_word(global::sentence_end, 0);
    set_word(global::phrase_start, static_cast<std::int32_t>(end_sync()));

    ASSERT_EQ(run(procedure_numbered("reset_sent_vars")), kProcedureSucceeded);

    for (const GlobalEntry* g : cleared) EXPECT_EQ(global_value(*g), 0) << g->name;
    for (const GlobalEntry* g : unset) EXPECT_EQ(word_of(*g), 0) << g->name;
    EXPECT_EQ(word_of(global::sentence_end), input_end);
    for (const GlobalEntry* g : {&global::phrase_start, &global::normalized_mark, &global::count_mark,
                                 &global::acoustic_mark, &global::major_phrase_start}) {
        EXPECT_EQ(static_cast<std::uint32_t>(word_of(*g)), begin_sync()) << g->name;
    }
    EXPECT_EQ(word_of(global::synth_range_val), 100000000);
    EXPECT_EQ(field_of_token(global::word_record, field_of(Stream::word, "name")), 1);
    EXPECT_EQ(field_of_token(global::word_record, field_of(Stream::word, "stress_level")), 1);
}

// Where a syllable stands to its word's stress: before the stressed
// syllable, on it, just after it, after it; a word without stress (below
// 0) leaves every syllable before it.
TEST_F(RuleVariables, SyllableStressPositionMovesOn) {
    start();
    const std::int32_t here = static_cast<std::int32_t>(begin_sync());
    const std::int32_t elsewhere = static_cast<std::int32_t>(end_sync());
    struct Case {
        std::int16_t word_stress;
        std::int16_t before;
        std::int32_t current_syll;  // compared with stressed_syll, which is `here`
        std::int32_t syll_cursor;
        std::int16_t after;
        std::int32_t stressed_after;
    };
    const Case cases[] = {
        {-1, 0, here, here, 0, here},            // no stress in the word
        {0, 0, here, elsewhere, 1, here},        // this syllable ends at the stressed one
        {1, 0, elsewhere, here, 2, here},        // the syllable before ends where the stressed one begins
        {1, 0, elsewhere, elsewhere, 0, here},   // still before it
        {1, 1, elsewhere, elsewhere, 2, elsewhere},  // just after: the stressed syllable moves to the cursor
        {1, 2, here, here, 3, here},
        {1, 3, here, here, 4, here},
        {1, 4, here, here, 4, here},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stress " << c.word_stress << ", position " << c.before);
        set_short(global::word_stress, c.word_stress);
        set_short(global::word_stress_pos, c.before);
        set_word(global::stressed_syll, here);
        set_word(global::current_syll, c.current_syll);
        set_word(global::syll_cursor, c.syll_cursor);
        set_short(global::word_syll_index, 2);
        set_short(global::phrase_syll_index, 5);
        EXPECT_EQ(run(procedure_numbered("init_syll_vars")), kProcedureSucceeded);
        EXPECT_EQ(short_of(global::word_stress_pos), c.after);
        EXPECT_EQ(word_of(global::stressed_syll), c.stressed_after);
        EXPECT_EQ(short_of(global::word_syll_index), 3);
        EXPECT_EQ(short_of(global::phrase_syll_index), 6);
    }
}

}  // namespace
}  // namespace lorvana::test

namespace lorvana::test {
namespace {

// The symbolic rules of a word run with the next two words in view: the
// phrase rules reach the end of the next word, the word rules the end of
// the word after it, as far as the sentence has words.
TEST_F(RuleVariables, TextWindowReachesTwoWordsAhead) {
    start();
    // Three words inserted from the right: ... s3 |a| s2 |b| s1 |c| end.
    const std::uint32_t name = caller_cell(kTypeInt16, 1);
    std::uint32_t syncs[4] = {0, 0, 0, end_sync()};
    for (int i = 2; i >= 0; --i) {
        ctx_->rpta = Pta{syncs[i + 1], kStreamWord, 0, kPtaResolved};
        ASSERT_EQ(insert_lv(ctx_, kStreamWord, region_address(name), 0), 0);
        syncs[i] = ctx_->lpta.unit;
    }
    struct Case {
        std::uint32_t current_word;
        std::uint32_t phrase_end;
        std::uint32_t word_end;
    };
    const Case cases[] = {
        {syncs[0], syncs[1], syncs[2]},
        {syncs[1], syncs[2], syncs[3]},
        {syncs[2], syncs[3], syncs[3]},  // one word left: both end with it
        {syncs[3], syncs[3], syncs[3]},  // none left: both stay where the scan starts
    };
    for (const Case& c : cases) {
        set_word(global::current_word, static_cast<std::int32_t>(c.current_word));
        set_word(global::tm_phrase_end, 0);
        set_word(global::tm_word_end, 0);
        EXPECT_EQ(run(procedure_numbered("init_tm_vars")), kProcedureSucceeded);
        EXPECT_EQ(static_cast<std::uint32_t>(word_of(global::tm_phrase_end)), c.phrase_end);
        EXPECT_EQ(static_cast<std::uint32_t>(word_of(global::tm_word_end)), c.word_end);
    }
    // No current place to scan from: nothing changes.
    set_word(global::current_word, 0);
    set_word(global::tm_phrase_end, 5);
    set_word(global::tm_word_end, 6);
    EXPECT_EQ(run(procedure_numbered("init_tm_vars")), kProcedureSucceeded);
    EXPECT_EQ(word_of(global::tm_phrase_end), 5);
    EXPECT_EQ(word_of(global::tm_word_end), 6);
}

}  // namespace
}  // namespace lorvana::test

namespace lorvana::test {
namespace {

class WordVariables : public RuleVariables {
protected:
    // One unit of stream s over the whole structure, its field k := v.
    void unit_over_all(int s, std::uint8_t k, std::int16_t v) {
        const std::uint32_t name = caller_cell(kTypeInt16, 1);
        over_all(s);
        ASSERT_EQ(insert_2ptv(ctx_, static_cast<std::uint8_t>(s), region_address(name), 0), 0);
        over_all(s);
        ASSERT_EQ(mark_v(ctx_, static_cast<std::uint8_t>(s), k, region_address(caller_cell(kTypeInt16, v)), 0), 0);
    }
    void check_word_of_stress(std::int16_t stress);
    void over_all(int s) {
        ctx_->lpta = Pta{begin_sync(), static_cast<std::uint8_t>(s), 0, kPtaResolved};
        ctx_->rpta = Pta{end_sync(), static_cast<std::uint8_t>(s), 0, kPtaResolved};
    }
};

// A word's own variables: its stress level, its syllable bounds, its
// syllable count asked for, its most stressed syllable looked for only
// when it has stress, and the syllable walk set to its start.
void WordVariables::check_word_of_stress(std::int16_t stress) {
    start();
    unit_over_all(kStreamWord, field_of(Stream::word, "stress_level"), stress);
    stand_in_for(procedure_numbered("find_most_stressed_syll"));
    set_short(global::word_nsylls, 5);
    set_word(global::word_cursor, static_cast<std::int32_t>(begin_sync()));
    set_word(global::current_word, static_cast<std::int32_t>(end_sync()));
    set_short(global::word_phrase_final, 0);
    set_short(global::word_next_phone_match, 1);
    set_short(global::word_syll_index, 4);
    set_short(global::word_stress_pos, 3);

    EXPECT_EQ(run(procedure_numbered("init_word_vars")), kProcedureSucceeded);

    EXPECT_EQ(short_of(global::word_stress), stress);
    EXPECT_EQ(static_cast<std::uint32_t>(word_of(global::word_first_syll)), begin_sync());
    EXPECT_EQ(static_cast<std::uint32_t>(word_of(global::word_last_syll)), end_sync());
    // The syllables counted (the structure has none), then
    // find_most_stressed_syll() asked only for a stressed word.
    EXPECT_EQ(short_of(global::word_nsylls), 0);
    EXPECT_EQ(stand_in().calls, stress >= 0 ? 1 : 0);
    // The structure's end bounds every stream, so the word ends a phrase;
    // no phone follows it.
    EXPECT_EQ(short_of(global::word_phrase_final), 1);
    EXPECT_EQ(short_of(global::word_next_phone_match), 0);
    EXPECT_EQ(short_of(global::word_syll_index), 0);
    EXPECT_EQ(short_of(global::word_stress_pos), 0);
    EXPECT_EQ(short_of(global::syll_word_final), 0);
}

TEST_F(WordVariables, StressedWord) { check_word_of_stress(2); }
TEST_F(WordVariables, WordWithoutStress) { check_word_of_stress(-1); }

// Without a word unit after the word's start there is no word to set up:
// the procedure fails, which makes the speech rules skip the word.
TEST_F(WordVariables, NoWordUnitFails) {
    start();
    set_word(global::word_cursor, static_cast<std::int32_t>(begin_sync()));
    set_word(global::current_word, static_cast<std::int32_t>(end_sync()));
    EXPECT_EQ(run(procedure_numbered("init_word_vars")), kProcedureFailed);
}

// A phrase's edges and counters, and whether the word opens the phrase.
TEST_F(WordVariables, PhraseEdgesAroundTheWord) {
    start();
    unit_over_all(kStreamIntonPhr, field_of(Stream::inton_phr, "bk_index"), 2);
    for (const bool opens : {true, false}) {
        SCOPED_TRACE(opens ? "the word opens the phrase" : "a word inside the phrase");
        set_word(global::word_cursor, static_cast<std::int32_t>(begin_sync()));
        set_word(global::current_word, static_cast<std::int32_t>(end_sync()));
        set_word(global::phrase_start, static_cast<std::int32_t>(opens ? begin_sync() : end_sync()));
        set_short(global::word_phrase_initial, 0);
        set_short(global::phrase_syll_index, 7);
        set_word(global::syll_nucleus, static_cast<std::int32_t>(end_sync()));

        EXPECT_EQ(run(procedure_numbered("init_phrase_vars")), kProcedureSucceeded);

        EXPECT_EQ(static_cast<std::uint32_t>(word_of(global::phrase_left)), begin_sync());
        EXPECT_EQ(static_cast<std::uint32_t>(word_of(global::phrase_right)), end_sync());
        EXPECT_EQ(static_cast<std::uint32_t>(word_of(global::word_last_syll)), begin_sync());
        EXPECT_EQ(short_of(global::phrase_syll_index), 0);
        EXPECT_EQ(word_of(global::syll_nucleus), 0);
        EXPECT_EQ(short_of(global::phrase_bk_index), 2);  // from the phrase's features
        EXPECT_EQ(short_of(global::word_phrase_initial), opens ? 1 : 0);
    }
}

}  // namespace
}  // namespace lorvana::test

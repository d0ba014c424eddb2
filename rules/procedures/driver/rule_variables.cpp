// Rule module f61_03, the text-side variables: the state set when the
// structure is (re)built, the per-sentence reset, and the per-sentence and
// per-word variables of the symbolic rules.
#include <cstdint>

#include "rules/procedures/driver/driver_constants.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

constexpr std::uint8_t kStressLevel = field_of(Stream::word, "stress_level");
constexpr std::uint8_t kWordName = field_of(Stream::word, "name");
constexpr std::uint8_t kPhraseType = field_of(Stream::inton_phr, "type");
constexpr std::uint8_t kBreakIndex = field_of(Stream::inton_phr, "bk_index");
constexpr std::uint8_t kComma = value_of(Stream::inton_phr, "type", ",");

std::int32_t init_vars_steps(RuleBody& b) {
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // New words start with primary stress.
                b.copyvar(field(global::word_template, kStressLevel), global::stress_1);
                step = 2;
                break;
            case 2:  // The default phrase and the comma phrase, both break index 1.
                b.move_i(field(global::phrase_default, kBreakIndex), 1);
                b.npush_s(kComma);
                b.npop(field(global::phrase_comma, kPhraseType));
                b.move_i(field(global::phrase_comma, kBreakIndex), 1);
                step = 3;
                break;
            case 3:  // Reading modes: years as years, the first currency, every dictionary on.
                b.move_i(global::year_mode, 1);
                b.copyvar(global::currency_mode, global::currency_1);
                b.move_i(global::gettok_state, 0);
                b.copyvar(global::char_mode, global::char_mode_0);
                b.copyvar(global::phrase_prediction, global::true_val);
                b.copyvar(global::abbr_dict_on, global::true_val);
                b.copyvar(global::acronym_on, global::true_val);
                b.copyvar(global::dict_on, global::true_val);
                step = 4;
                break;
            case 4:  // Tokens and the sentence start at the start of the structure.
                b.copyvar(global::gettok_mark, global::ruvel_start);
                b.copyvar(global::sentence_start, global::ruvel_start);
                // The text rules test for the start of the input at input_start,
                // which nothing else sets: it is the first sync of the structure.
                // judgement: input_start set here, as the text rules expect of init_vars
                b.copyvar(global::input_start, global::ruvel_start);
                step = 5;
                break;
            case 5:  // The end of the input: a boundary before the structure's end, on every stream.
                b.rpta_loadp(global::ruvel_end);
                b.insert_l(Stream::inp, 1, constant::driver::no_units, 0);
                b.lpta_storep(global::input_end);
                b.lpta_loadp(global::input_end);
                b.proj_def_mult(kStreamTotal, constant::driver::all_streams, global::input_end);
                step = 6;
                break;
            case 6:  // The first sentence spans the whole input; speech is on.
                b.copyvar(global::count_mark, global::sentence_start);
                b.copyvar(global::sentence_end, global::input_end);
                b.move_i(global::forced_synthesis_count, 0);
                b.copyvar(global::speech_switch, global::speech_on);
                // No expansion is pending in a structure built anew. Nothing
                // else clears a mark whose sync has left the input, and one
                // kept across a rebuild would point at a freed sync.
                // judgement: end_reproc_string a rebuilt structure inherits no pending expansion
                // judgement: reproc_kind cleared with the mark it qualifies
                b.copyvar(global::end_reproc_string, global::no_unit);
                b.move_i(global::reproc_kind, 0);
                step = 7;
                break;
            case 7:  // The template of the synthesizer settings.
                b.settvar_i(global::klatt_template, 1);
                step = 8;
                break;
            case 8:  // No acoustic range yet; normal speed.
                b.move_i(global::syll_level_val, 0);
                b.copyvar(global::acoustic_mark, global::sentence_start);
                b.move_f(global::speed_factor, 1000000);  // 100.0
                step = 9;
                break;
            case 9:  // The language in force and its own variables.
                b.call<"init_lang_vars">();
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t reset_sent_vars_steps(RuleBody& b) {
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Nothing of the next sentence is read or delimited yet.
                b.copyvar(global::sentence_end, global::input_end);
                b.move_i(global::gettok_state, 0);
                b.copyvar(global::input_cursor, global::no_unit);
                b.move_i(global::no_words, 0);
                b.move_i(global::count_102, 0);
                b.move_i(global::forced_chars, 0);
                b.move_i(global::token_flag_130, 0);
                b.move_i(global::sentence_delimited, 0);
                b.move_i(global::token_kind_cur, 0);
                b.copyvar(global::phrase_start, global::ruvel_start);
                b.copyvar(global::normalized_mark, global::ruvel_start);
                b.copyvar(global::count_mark, global::ruvel_start);
                // judgement: reset_sent_vars the count of normalised input starts again with
                // the place it counts from: carried over, it added every earlier sentence of
                // the text, and past 1000 characters each word was a sentence of its own
                b.move_i(global::normalized_char_count, 0);
                // judgement: reset_sent_vars the sentence starts at the
                // structure's start again: the place before the last
                // sentence's first word is gone with that sentence
                b.copyvar(global::sentence_start, global::ruvel_start);
                step = 2;
                break;
            case 2:  // Reading resumes where the input begins, when there is input.
                b.starttest(4);
                b.lpta_loadp(global::ruvel_start);
                if (b.setscan_r(Stream::inp) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(3);
                step = 3;
                break;
            case 3:
                b.savescptr(4, global::read_mark);
                step = 4;
                break;
            case 4:  // A fresh word record.
                b.copyvar(global::word_record, global::word_template);
                b.move_i(field(global::word_record, kWordName), 1);
                step = 5;
                break;
            case 5:  // No acoustic range, word or F0 target carried over.
                b.move_i(global::num_formants, 0);
                // judgement: init_vars the duration and acoustic rules read the
                // structure's start from structure_start, which nothing else sets
                b.copyvar(global::structure_start, global::ruvel_start);
                b.copyvar(global::acoustic_mark, global::ruvel_start);
                b.move_i(global::acoustic_nuc, 0);
                b.copyvar(global::word_cursor, global::no_unit);
                b.move_i(global::offset_val_9, 0);
                b.move_i(global::offset_val_10, 0);
                b.move_i(global::offset_val_11, 0);
                b.move_i(global::offset_val_12, 0);
                b.move_i(global::syll_offset_13, 0);
                b.move_i(global::syll_offset_14, 0);
                b.move_i(global::f0_posn, 0);
                b.move_f(global::synth_range_val, 100000000);  // 10000.0
                b.copyvar(global::nucl_f0_mark, global::no_unit);
                step = 6;
                break;
            case 6:  // The language's own reset, then the phrase variables.
                b.call<"reset_lang_sent_vars">();
                b.copyvar(global::major_phrase_start, global::phrase_start);
                b.call<"reset_phrase_vars">();
                b.call<"increment_output_file_number">();
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t increment_output_file_number_steps(RuleBody& b) {
    b.no_fence();
    // Output files are numbered only once numbering has begun; at 0 (the
    // only value it ever has) every range goes to file 0.
    if (b.test_var_ne(global::output_file_number, 0) == 0) {
        b.assign(global::output_file_number, b.read(global::output_file_number) + 1);
    }
    return b.succeed();
}

std::int32_t init_symbolic_vars_steps(RuleBody& b) {
    b.no_fence();
    // The symbolic rules start at the sentence's first phrase.
    b.move_i(global::symbolic_state, 0);
    b.copyvar(global::tm_word_start, global::phrase_start);
    b.copyvar(global::tm_phrase_start, global::phrase_start);
    return b.succeed();
}

std::int32_t init_tm_vars_steps(RuleBody& b) {
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // From the end of the current word ...
                b.starttest(4);
                b.lpta_loadp(global::current_word);
                if (b.setscan_r(Stream::word) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(2);
                step = b.advance_tok() == 0 ? 2 : b.backtrack();
                break;
            case 2:  // ... the phrase rules reach one word further ...
                b.savescptr(2, global::tm_phrase_end);
                b.bspush_ca_scan(3);
                step = b.advance_tok() == 0 ? 3 : b.backtrack();
                break;
            case 3:  // ... and the word rules two.
                b.savescptr(3, global::tm_word_end);
                return b.succeed();
            case 4:  // No word at the current place: nothing changes.
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t init_current_word_ptrs_steps(RuleBody& b) {
    b.no_fence();
    b.copyvar(global::word_scan_a, global::no_unit);
    b.copyvar(global::word_scan_b, global::no_unit);
    b.copyvar(global::diphone_left, global::no_unit);
    b.copyvar(global::diphone_right, global::no_unit);
    return b.succeed();
}

std::int32_t init_word_ptrs_steps(RuleBody& b) {
    b.fence(0, constant::word_classes::init_word_ptrs_fence);
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("init_vars", kNoLocals), &init_vars_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("reset_sent_vars", kNoLocals), &reset_sent_vars_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("increment_output_file_number", kNoLocals), &increment_output_file_number_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("init_symbolic_vars", kNoLocals), &init_symbolic_vars_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("init_tm_vars", kNoLocals), &init_tm_vars_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("init_current_word_ptrs", kNoLocals), &init_current_word_ptrs_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("init_word_ptrs", kNoLocals), &init_word_ptrs_steps>)

}  // namespace lorvana

// The spine of the rule program (rule module f61_17): the entry procedures
// that the engine runs through the language record, the sentence loop that
// reads, normalises and processes the input sentence by sentence, the
// symbolic and speech halves of one sentence, the removal of a processed
// sentence from the structure, and the text positions reported to the host.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/program/rule_body.h"

namespace lorvana {

std::int32_t RuvelProc_main_steps(RuleBody& b);
std::int32_t RuvelProc_start_steps(RuleBody& b);
std::int32_t RuvelProc_process_remaining_steps(RuleBody& b);
std::int32_t process_input_steps(RuleBody& b);
std::int32_t RuvelProc_process_sentences_steps(RuleBody& b);
std::int32_t no_words_in_ruvel_steps(RuleBody& b);
std::int32_t apply_rules_steps(RuleBody& b);
std::int32_t text_index_steps(RuleBody& b);
std::int32_t clear_ruvel_steps(RuleBody& b);
std::int32_t run_text_module_steps(RuleBody& b);
std::int32_t run_speech_module_steps(RuleBody& b);
std::int32_t printouts_steps(RuleBody& b);
std::int32_t init_ruvel_steps(RuleBody& b);
std::int32_t get_indices_steps(RuleBody& b);
std::int32_t delete_2_more_steps(RuleBody& b);
std::int32_t RuvelProc_end_steps(RuleBody& b);
std::int32_t RuvelProc_getInputCharCount_steps(RuleBody& b);

inline constexpr BodyFunction RuvelProc_main = &rule_body<body_shape("RuvelProc_main", 0), &RuvelProc_main_steps>;
inline constexpr BodyFunction RuvelProc_start = &rule_body<body_shape("RuvelProc_start", 0), &RuvelProc_start_steps>;
// The two process entries: the mode they hand to the sentence loop.
inline constexpr BodyFunction RuvelProc_process_remaining =
    &rule_body<body_shape("RuvelProc_process_remaining", 8), &RuvelProc_process_remaining_steps>;
// process_input: its mode.
inline constexpr BodyFunction process_input = &rule_body<body_shape("process_input", 8), &process_input_steps>;
inline constexpr BodyFunction RuvelProc_process_sentences =
    &rule_body<body_shape("RuvelProc_process_sentences", 8), &RuvelProc_process_sentences_steps>;
// no_words_in_ruvel: the place of the sentence's text position.
inline constexpr BodyFunction no_words_in_ruvel = &rule_body<body_shape("no_words_in_ruvel", 8), &no_words_in_ruvel_steps>;
inline constexpr BodyFunction apply_rules = &rule_body<body_shape("apply_rules", 0), &apply_rules_steps>;
// text_index: the position, the increment and a spare word.
inline constexpr BodyFunction text_index = &rule_body<body_shape("text_index", 24), &text_index_steps>;
inline constexpr BodyFunction clear_ruvel = &rule_body<body_shape("clear_ruvel", 0), &clear_ruvel_steps>;
inline constexpr BodyFunction run_text_module = &rule_body<body_shape("run_text_module", 0), &run_text_module_steps>;
// run_speech_module: the syllable bound and the phone mark.
inline constexpr BodyFunction run_speech_module = &rule_body<body_shape("run_speech_module", 16), &run_speech_module_steps>;
inline constexpr BodyFunction printouts = &rule_body<body_shape("printouts", 0), &printouts_steps>;
// init_ruvel: the renumbering cursor and the end of the unit it reads.
inline constexpr BodyFunction init_ruvel = &rule_body<body_shape("init_ruvel", 16), &init_ruvel_steps>;
// get_indices: the position, four in-out numbers and the count read.
inline constexpr BodyFunction get_indices = &rule_body<body_shape("get_indices", 48), &get_indices_steps>;
inline constexpr BodyFunction delete_2_more = &rule_body<body_shape("delete_2_more", 0), &delete_2_more_steps>;
inline constexpr BodyFunction RuvelProc_end = &rule_body<body_shape("RuvelProc_end", 0), &RuvelProc_end_steps>;
inline constexpr BodyFunction RuvelProc_getInputCharCount =
    &rule_body<body_shape("RuvelProc_getInputCharCount", 0), &RuvelProc_getInputCharCount_steps>;

}  // namespace lorvana

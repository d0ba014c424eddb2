// Rule module f61_17, the driving part: the entry procedures, the sentence
// loop, the symbolic and speech rules of one sentence, and the text
// positions handed to the host.
#include <cstdint>

#include "rules/procedures/shared/place_tests.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using place_tests::is_null;

// The modes of the sentence loop: keep an incomplete sentence for the next
// text, or process everything that is left.
constexpr std::int16_t kKeepIncomplete = 3;
constexpr std::int16_t kProcessAll = 0;

constexpr std::uint8_t kCharCountName = field_of(Stream::char_count, "name");

// The two process entries: the mode they hand to the sentence loop.
constexpr auto kProcessEntryFrame = frame(kShort);
// process_input: its mode.
constexpr auto kProcessInputFrame = frame(kShort);
// run_speech_module: the syllable bound and the phone mark.
constexpr auto kRunSpeechModuleFrame = frame(kPointer, kPointer);
// text_index: the position, the increment and a spare word.
constexpr auto kTextIndexFrame = frame(kPointer, kShort, kShort);
// get_indices: the position, four in-out numbers and the count read.
constexpr auto kGetIndicesFrame = frame(kPointer, kShort, kShort, kShort, kShort, kShort);

// A process entry: the sentence loop in `mode`; the entry succeeds whatever
// the loop answers.
std::int32_t process_entry(RuleBody& b, std::int16_t mode) {
    constexpr Local kMode = kProcessEntryFrame[0];
    b.numeric_local(kMode);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:
                b.starttest(2);
                b.move_i(kMode, mode);
                step = b.call<"process_input">(kMode) != 0 ? b.backtrack() : 2;
                break;
            case 2:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// Does inp hold nothing before the end of the input? 0 when it does not
// (no input is left), as a test.
std::int32_t input_left_test(RuleBody& b) {
    b.lpta_loadp(global::ruvel_start);
    if (b.setscan_r(Stream::inp) != 0) return 1;
    b.lpta_loadp(global::input_end);
    return b.test_ptr();
}

std::int32_t RuvelProc_main_steps(RuleBody& b) {
    b.no_fence();
    return b.succeed();
}

std::int32_t RuvelProc_getInputCharCount_steps(RuleBody& b) {
    b.no_fence();
    return b.succeed();
}

std::int32_t RuvelProc_start_steps(RuleBody& b) {
    b.no_fence();
    // The logical files, the constants and the empty structure; the user
    // dictionaries over the input and the stream arrays of the speech.
    b.call<"init_platform">();
    b.call<"set_global_constants">();
    b.call<"init_vars">();
    b.init_user_dicts(global::user_dict_main, global::user_dict_root, global::user_dict_abbr);
    b.initStreamArrays();
    b.resetStreamArrayC();
    return b.succeed();
}

std::int32_t RuvelProc_end_steps(RuleBody& b) {
    b.no_fence();
    b.call<"close_platform">();
    return b.succeed();
}

std::int32_t RuvelProc_process_sentences_steps(RuleBody& b) {
    return process_entry(b, kKeepIncomplete);
}

std::int32_t RuvelProc_process_remaining_steps(RuleBody& b) {
    return process_entry(b, kProcessAll);
}

std::int32_t process_input_steps(RuleBody& b) {
    constexpr Local kMode = kProcessInputFrame[0];  // parameter 1
    constexpr Label kTokenRead = 31;
    constexpr Label kNoToken = 32;
    constexpr Label kLoopOver = 14;
    b.bind(kMode, 1);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Nothing has been read yet. Is input left over from an
                     // earlier text? Then the loop takes it up at once.
                b.move_i(global::input_status, 0);
                b.starttest(5);
                step = input_left_test(b) != 0 ? b.backtrack() : 3;
                break;
            case 3:  // A fresh start: read the first token.
                b.call<"reset_sent_vars">();
                b.starttest(kTokenRead);
                b.bspush_ca_boa(kNoToken);
                step = b.call<"get_tok">() == 0 ? b.backtrack(1) : b.backtrack(0);
                break;
            case kNoToken:  // No token: nothing to do.
                b.bspop_boa();
                return b.succeed();
            case kTokenRead:  // Keeping incomplete sentences, a lone token
                              // waits for the next text.
                b.starttest(5);
                if (b.test_var_eq(kMode, kKeepIncomplete) != 0 || b.test_var_eq(global::gettok_count, 1) != 0) {
                    step = b.backtrack();
                    break;
                }
                return b.succeed();
            case 5:  // The loop over the sentences.
                b.move_i(global::gettok_count, 0);
                b.startloop(kLoopOver);
                step = 6;
                break;
            case 6:  // Read on.
                b.call<"get_input">();
                step = 7;
                break;
            case 7:  // Keeping incomplete sentences: when the reading
                     // delimited nothing new, stop here.
                b.starttest(8);
                if (b.test_var_eq(kMode, kKeepIncomplete) != 0) {
                    step = b.backtrack();
                    break;
                }
                step = is_null(b, global::input_cursor) ? kLoopOver : b.backtrack();
                break;
            case 8:  // Normalise what was read and build its words.
                b.call<"normalize_text">(global::normalized_mark, global::read_mark);
                step = 9;
                break;
            case 9:  // A sentence without words is disposed of whole.
                b.starttest(10);
                step = b.call<"no_words_in_ruvel">() != 0 ? b.backtrack() : kLoopOver;
                break;
            case 10:  // No sentence delimited yet: read on.
                b.starttest(11);
                if (b.test_var_eq(global::sentence_delimited, 0) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.copyvar(global::input_cursor, global::no_unit);
                step = 6;
                break;
            case 11:  // The rules of the sentence.
                b.call<"apply_rules">();
                step = 12;
                break;
            case 12:  // Done when no input is left; else the next sentence.
                b.starttest(13);
                step = input_left_test(b) != 0 ? b.backtrack() : kLoopOver;
                break;
            case 13:
                b.call<"reset_sent_vars">();
                step = 6;
                break;
            case kLoopOver:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t apply_rules_steps(RuleBody& b) {
    constexpr Label kTextRules = 41;
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The loop over the words starts before the first word
                     // of the sentence.
                b.call<"init_symbolic_vars">();
                b.startloop(7);
                b.lpta_loadp(global::sentence_start);
                b.lpta_mover(Stream::word);
                b.lpta_storep(global::word_cursor);
                step = 3;
                break;
            case 3:  // The next word, and the place after it.
                b.bspush_ca(6);
                b.lpta_loadp(global::word_cursor);
                if (b.setscan_r(Stream::word) != 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(kTextRules, global::current_word);
                step = kTextRules;
                break;
            case kTextRules:  // Its symbolic rules.
                b.call<"run_text_module">();
                step = 5;
                break;
            case 5:  // Its speech, unless speech is switched off.
                b.starttest(6);
                b.npush_v(global::speech_switch);
                b.npush_v(global::false_val);
                if (b.if_testneq() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.starttest_e(6);
                b.call<"run_speech_module">();
                step = 6;
                break;
            case 6:  // On to the next word.
                step = b.forall_adv_upto_r(7, 1, 3, Stream::word, global::word_cursor) == 2 ? b.backtrack() : 7;
                break;
            case 7:  // The sentence is done: print it, take it out.
                b.call<"printouts">();
                b.call<"init_ruvel">();
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t run_text_module_steps(RuleBody& b) {
    b.no_fence();
    // The word-level rules run two words ahead of the word being spoken,
    // the phrase-level rules one word ahead.
    b.call<"init_tm_vars">();
    b.call<"word_level_rules">(global::tm_word_start, global::tm_word_end);
    b.call<"phrase_level_rules">(global::tm_phrase_start, global::tm_phrase_end);
    return b.succeed();
}

std::int32_t run_speech_module_steps(RuleBody& b) {
    constexpr Local kSyllableBound = kRunSpeechModuleFrame[0];
    constexpr Local kPhoneMark = kRunSpeechModuleFrame[1];
    constexpr Label kWordVarsFailed = 15;
    constexpr Label kSyllableRules = 41;
    b.pointer_local(kSyllableBound);
    b.pointer_local(kPhoneMark);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // What the rules know of the word; without it, nothing.
                b.starttest(2);
                b.bspush_ca_boa(kWordVarsFailed);
                step = b.call<"init_word_vars">() == 0 ? b.backtrack(1) : b.backtrack(0);
                break;
            case kWordVarsFailed:
                b.bspop_boa();
                return b.fail();
            case 2:  // The loop over the word's syllables; none to visit
                     // when the first and the last coincide.
                b.startloop(7);
                b.lpta_loadp(global::word_first_syll);
                b.lpta_mover(Stream::syllable);
                b.lpta_storep(global::syll_cursor);
                b.lpta_loadp(global::word_last_syll);
                b.lpta_mover(Stream::syllable);
                b.lpta_storep(kSyllableBound);
                step = b.forall_to_test(global::syll_cursor, kSyllableBound) != 0 ? b.backtrack() : 3;
                break;
            case 3:  // The next syllable, and the place after it.
                b.bspush_ca(6);
                b.lpta_loadp(global::syll_cursor);
                if (b.setscan_r(Stream::syllable) != 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(kSyllableRules, global::current_syll);
                step = kSyllableRules;
                break;
            case kSyllableRules:  // Its durations and its intonation.
                b.call<"init_syll_vars">();
                b.call<"generate_durations">();
                b.call<"generate_intonation">();
                step = 5;
                break;
            case 5:  // Its acoustic values, when speech is on.
                b.starttest(6);
                b.npush_v(global::speech_switch);
                b.npush_v(global::speech_on);
                if (b.if_testeq() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.starttest_e(6);
                b.call<"generate_acoustic_vals">();
                step = 6;
                break;
            case 6:  // On to the next syllable, up to the bound.
                step = b.forto_adv_upto_r(7, 2, 3, Stream::syllable, global::syll_cursor, kSyllableBound) == 2
                           ? b.backtrack()
                           : 7;
                break;
            case 7:  // Speech off: done. Else find the place of the word's
                     // phones.
                b.starttest(71);
                b.npush_v(global::speech_switch);
                b.npush_v(global::speech_on);
                if (b.if_testneq() == 0) return b.succeed();
                step = b.backtrack();
                break;
            case 71:
                b.starttest(72);
                b.lpta_loadp(global::current_word);
                if (b.setscan_r(Stream::phone) != 0 || b.advanc() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(8, kPhoneMark);
                step = 8;
                break;
            case 72:  // judgement: run_speech_module a phone right after the
                      // word's end (the closing pause of the sentence) leaves
                      // no empty stretch to step over; the phone mark is the
                      // word's end, so that the pause is still spoken.
                b.copyvar(kPhoneMark, global::current_word);
                step = 8;
                break;
            case 8:  // The word's text position goes to the host, taken at
                     // the character count left of its phones. Without a
                     // phone place there is none to take.
                b.starttest(9);
                b.lpta_loadp(kPhoneMark);
                b.rpta_loadp(global::no_unit);
                if (b.compare_ptas() != 0 || b.testneq() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.lpta_loadp(kPhoneMark);
                b.lpta_ctxtl(Stream::char_count);
                b.lpta_storep(kSyllableBound);
                b.call<"text_index">(kSyllableBound);
                step = 9;
                break;
            case 9:  // The pause after the word.
                b.call<"handle_pause">(kPhoneMark);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t printouts_steps(RuleBody& b) {
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The phonetic-input printout, when it is asked for.
                b.starttest(2);
                if (b.test_var_eq(global::spr_printout, 1) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.call<"print_spr">();
                step = 2;
                break;
            case 2:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t text_index_steps(RuleBody& b) {
    constexpr Local kPosition = kTextIndexFrame[0];  // parameter 1
    constexpr Local kIncrement = kTextIndexFrame[1];
    constexpr Local kSpare = kTextIndexFrame[2];
    b.bind(kPosition, 1);
    b.numeric_local(kIncrement);
    b.numeric_local(kSpare);
    b.no_fence();
    // The characters from the position last reported to this one go to
    // the host's word callback.
    b.call<"get_indices">(kPosition, kIncrement, global::last_text_index, global::text_index_extra, kSpare);
    b.synthesizingWord(kIncrement);
    return b.succeed();
}

std::int32_t get_indices_steps(RuleBody& b) {
    constexpr Local kPosition = kGetIndicesFrame[0];   // parameter 1
    constexpr Local kIncrement = kGetIndicesFrame[1];  // parameter 2 (in-out)
    constexpr Local kIndex = kGetIndicesFrame[2];      // parameter 3 (in-out)
    constexpr Local kExtra = kGetIndicesFrame[3];      // parameter 4 (in-out)
    constexpr Local kSpare = kGetIndicesFrame[4];      // parameter 5 (in-out)
    constexpr Local kCount = kGetIndicesFrame[5];
    b.bind(kPosition, 1);
    b.bind(kIncrement, 2);
    b.bind(kIndex, 3);
    b.bind(kExtra, 4);
    b.bind(kSpare, 5);
    b.numeric_local(kCount);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The count of the nearest character count at or left
                     // of the position; the increment is how far it lies
                     // past the index, which moves up to it. With no count
                     // to the left both stay as they are.
                b.starttest(2);
                b.lpta_loadp(kPosition);
                if (b.setscan_l(Stream::char_count) != 0 || b.savetok(global::char_count_tok) != 0 ||
                    b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.copyvar(kCount, field(global::char_count_tok, kCharCountName));
                b.assign(kIncrement, static_cast<std::int16_t>(b.read(kCount) - b.read(kIndex)));
                b.assign(kIndex, b.read(kCount));
                step = 2;
                break;
            case 2:
                b.write_back(kIncrement, 2);
                b.write_back(kIndex, 3);
                b.write_back(kExtra, 4);
                b.write_back(kSpare, 5);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("RuvelProc_main", kNoLocals), &RuvelProc_main_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("RuvelProc_getInputCharCount", kNoLocals), &RuvelProc_getInputCharCount_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("RuvelProc_start", kNoLocals), &RuvelProc_start_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("RuvelProc_end", kNoLocals), &RuvelProc_end_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("RuvelProc_process_sentences", kProcessEntryFrame), &RuvelProc_process_sentences_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("RuvelProc_process_remaining", kProcessEntryFrame), &RuvelProc_process_remaining_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("process_input", kProcessInputFrame), &process_input_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("apply_rules", kNoLocals), &apply_rules_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("run_text_module", kNoLocals), &run_text_module_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("run_speech_module", kRunSpeechModuleFrame), &run_speech_module_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("printouts", kNoLocals), &printouts_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("text_index", kTextIndexFrame), &text_index_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("get_indices", kGetIndicesFrame), &get_indices_steps>)

}  // namespace lorvana

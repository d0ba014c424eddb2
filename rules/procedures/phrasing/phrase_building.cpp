// The phrase-building driver: each punctuation token closes a stretch of
// text, which becomes intonation phrases (the comma phrases inside it and
// the major phrase that ends at the token), each an `inton_phr` unit with
// a pause phone after it; then every phrase of the stretch gets its word
// stress and accents. Also the sentence bounds, and the reset of the
// phrase variables after each phrase.
#include <cstdint>

#include "rules/procedures/shared/place_tests.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using place_tests::same_value;

constexpr std::uint8_t kPhraseName = field_of(Stream::inton_phr, "name");

// build_phrases: the punctuation token's bounds; the phrases walked in the
// stress pass (the first, the last, the one at hand and where it ends).
constexpr auto kBuildPhrasesFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer, kPointer);

std::int32_t build_phrases_steps(RuleBody& b) {
    constexpr Local kFrom = kBuildPhrasesFrame[0];    // parameter 1
    constexpr Local kTo = kBuildPhrasesFrame[1];      // parameter 2
    constexpr Local kFirst = kBuildPhrasesFrame[2];   // the stretch's first phrase
    constexpr Local kLast = kBuildPhrasesFrame[3];    // where the walk over phrases stops
    constexpr Local kPhrase = kBuildPhrasesFrame[4];  // the phrase at hand
    constexpr Local kNext = kBuildPhrasesFrame[5];    // where it ends
    constexpr Label kNoWordBefore = 1;
    constexpr Label kWordSincePhrase = 2;
    constexpr Label kNothingToPhrase = 3;
    constexpr Label kPhraseTheStretch = 4;
    constexpr Label kStressPass = 5;
    constexpr Label kLoopTest = 6;
    constexpr Label kLoopHead = 7;
    constexpr Label kPhraseEnd = 8;
    constexpr Label kNextPhrase = 9;
    constexpr Label kSkipBlanks = 10;
    constexpr Label kBlank = 11;
    constexpr Label kBlanksEnd = 12;
    constexpr Label kDone = 13;
    b.bind(kFrom, 1);
    b.bind(kTo, 2);
    b.pointer_local(kFirst);
    b.pointer_local(kLast);
    b.pointer_local(kPhrase);
    b.pointer_local(kNext);
    b.no_fence();
    for (Label step = kNoWordBefore;;) {
        switch (step) {
            case kNoWordBefore:  // No word between the start of the text and the token:
                                 // nothing to phrase.
                b.lpta_loadp(global::phrasing::text_start_ptr);
                b.rpta_loadp(kFrom);
                b.rpta_ctxtl(Stream::word);
                if (b.compare_ptas() == 0 && b.testeq() == 0) return b.fail();
                step = kWordSincePhrase;
                break;
            case kWordSincePhrase:  // A word must follow the last phrase boundary before
                                    // the token (a second mark right after a first has none).
                b.starttest(kNothingToPhrase);
                b.lpta_loadp(kFrom);
                if (b.lpta_tstctxtl(Stream::inton_phr) != 0 || b.lpta_tstmovel(Stream::inton_phr) != 0 ||
                    b.setscan_r(Stream::word) != 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                step = kPhraseTheStretch;
                break;
            case kNothingToPhrase:
                return b.fail();
            case kPhraseTheStretch:  // A sentence-ending mark closes the sentence; then the
                                     // major phrase, the word classes, the comma phrases and
                                     // the major phrase's unit.
                b.npush_v(global::phrasing::sent_final_punct);
                b.npush_v(global::phrasing::phrase_punct);
                if (b.if_testge() == 0) b.call<"delimit_sentence">(kFrom, kTo);
                b.call<"delimit_major_phrase">(kFrom);
                b.call<"mark_word_categories">();
                b.call<"apply_comma_phr_rules">();
                b.call<"insert_major_phrase">(kFrom, kTo);
                step = same_value(b, global::lang_code_6, global::phrasing::language) ||
                               same_value(b, global::lang_code_8, global::phrasing::language)
                           ? kSkipBlanks
                           : kStressPass;
                break;
            case kStressPass:  // Every phrase from the stretch's start to the major
                               // phrase's end, at the last sync of each boundary.
                b.startloop(kSkipBlanks);
                b.lpta_loadp(global::phrasing::stretch_start_ptr);
                b.lpta_mover(Stream::inton_phr);
                b.lpta_storep(kFirst);
                b.lpta_loadp(global::phrasing::major_phrase_end_ptr);
                b.lpta_mover(Stream::inton_phr);
                b.lpta_storep(kLast);
                b.copyvar(kPhrase, kFirst);
                step = kLoopTest;
                break;
            case kLoopTest:  // Done at the last phrase boundary.
                step = b.forall_to_test(kPhrase, kLast) != 0 ? b.backtrack() : kLoopHead;
                break;
            case kLoopHead:  // Where the phrase starting here ends; with none, on to the next.
                b.bspush_ca(kNextPhrase);
                b.lpta_loadp(kPhrase);
                if (b.setscan_r(Stream::inton_phr) != 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(kPhraseEnd, kNext);
                step = kPhraseEnd;
                break;
            case kPhraseEnd:  // The phrase's words get their stress and accents.
                b.call<"adjust_words_in_phrase">(kPhrase, kNext);
                step = kNextPhrase;
                break;
            case kNextPhrase:  // The next phrase, while one lies before the last boundary.
                step = b.forto_adv_upto_r(kSkipBlanks, kStressPass, kLoopHead, Stream::inton_phr, kPhrase, kLast) == 2
                           ? b.backtrack()
                           : kSkipBlanks;
                break;
            case kSkipBlanks:  // The next stretch starts after the blanks that follow
                               // the token; with no unit after it, where it stands.
                b.starttest(kDone);
                b.lpta_loadp(kTo);
                step = b.setscan_r(Stream::inp) != 0 ? b.backtrack() : kBlank;
                break;
            case kBlank:  // One more blank? If not, back to the place before it.
                b.bspush_ca_scan(kBlanksEnd);
                step = b.test_string_s(Stream::inp, 1, constant::phrasing::token_trailing_space) != 0 ? b.backtrack()
                                                                                                     : kBlank;
                break;
            case kBlanksEnd:
                b.savescptr(kDone, global::phrasing::stretch_start_ptr);
                step = kDone;
                break;
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step, kNothingToPhrase);
        }
    }
}

// delimit_sentence: the punctuation token's bounds.
constexpr auto kDelimitSentenceFrame = frame(kPointer, kPointer);

std::int32_t delimit_sentence_steps(RuleBody& b) {
    constexpr Local kFrom = kDelimitSentenceFrame[0];  // parameter 1
    constexpr Local kTo = kDelimitSentenceFrame[1];    // parameter 2
    constexpr Label kBounds = 1;
    constexpr Label kCountSplit = 2;
    constexpr Label kDivide = 3;
    constexpr Label kWordsDone = 4;
    b.bind(kFrom, 1);
    b.bind(kTo, 2);
    b.no_fence();
    for (Label step = kBounds;;) {
        switch (step) {
            case kBounds:  // The sentence ends with its last word and starts with its
                           // first; both bound phrases, and the token's end bounds
                           // everything but the character counts.
                b.move_i(global::phrasing::sent_delimited, 1);
                b.lpta_loadp(kFrom);
                b.lpta_ctxtl(Stream::word);
                b.lpta_movel(Stream::word);
                b.lpta_storep(global::phrasing::sent_end_ptr);
                b.lpta_loadp(global::phrasing::sent_start_ptr);
                b.lpta_mover(Stream::word);
                b.lpta_storep(global::phrasing::sent_start_ptr);
                b.lpta_loadp(global::phrasing::sent_start_ptr);
                b.proj_def(Stream::inton_phr);
                b.lpta_loadp(global::phrasing::sent_end_ptr);
                b.proj_def(Stream::inton_phr);
                b.copyvar(global::phrasing::sent_punct_end_ptr, kTo);
                b.proj_def_mult(8, constant::phrasing::sentence_streams, global::phrasing::sent_punct_end_ptr);
                step = kCountSplit;
                break;
            case kCountSplit:  // A character count running across the sentence's end
                               // is split there.
                b.starttest(kDivide);
                b.lpta_loadp(global::phrasing::sent_punct_end_ptr);
                step = b.setscan_l(Stream::char_count) != 0 ? b.backtrack() : kWordsDone;
                break;
            case kDivide:
                b.call<"divide_char_count_token">(global::phrasing::sent_punct_end_ptr);
                step = kWordsDone;
                break;
            case kWordsDone:  // No word is being worked on in the new sentence.
                b.copyvar(global::phrasing::word_start_ptr, global::phrasing::null_ptr);
                b.copyvar(global::phrasing::word_end_ptr, global::phrasing::null_ptr);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// insert_phrase: the phrase's bounds and the bounds of its pause.
constexpr auto kInsertPhraseFrame = frame(kPointer, kPointer, kPointer, kPointer);

std::int32_t insert_phrase_steps(RuleBody& b) {
    constexpr Local kStart = kInsertPhraseFrame[0];      // parameter 1
    constexpr Local kEnd = kInsertPhraseFrame[1];        // parameter 2
    constexpr Local kPauseFrom = kInsertPhraseFrame[2];  // parameter 3
    constexpr Local kPauseTo = kInsertPhraseFrame[3];    // parameter 4
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.bind(kPauseFrom, 3);
    b.bind(kPauseTo, 4);
    b.no_fence();
    // The phrase is numbered after the last one and goes in whole; where it
    // cannot, its variables stay for the next attempt.
    const Var name = field(global::phrasing::curr_phrase, kPhraseName);
    b.assign(name, b.read(global::phrasing::last_phrase_number) + 1);
    b.lpta_rpta_loadp(kStart, kEnd);
    if (b.insert_2ptv(Stream::inton_phr, global::phrasing::curr_phrase, 0) != 0) return b.fail();
    // Its pause, then a fresh start for the next phrase.
    b.call<"insert_phrase_pause">(kPauseFrom, kPauseTo);
    b.call<"reset_phrase_vars">();
    return b.succeed();
}

std::int32_t reset_phrase_vars_steps(RuleBody& b) {
    b.no_fence();
    // The phrase just made is the last one; what it left for the next one
    // moves on, and the next phrase starts as a comma phrase.
    b.copyvar(global::phrasing::last_phrase_number, field(global::phrasing::curr_phrase, kPhraseName));
    b.copyvar(global::phrasing::prev_phr_context, global::phrasing::next_phr_context);
    b.move_i(global::phrasing::next_phr_context, 0);
    b.call<"set_phrase_defaults">(global::phrasing::comma_punct);
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("build_phrases", kBuildPhrasesFrame), &build_phrases_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("delimit_sentence", kDelimitSentenceFrame), &delimit_sentence_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("insert_phrase", kInsertPhraseFrame), &insert_phrase_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("reset_phrase_vars", kNoLocals), &reset_phrase_vars_steps>)

}  // namespace lorvana

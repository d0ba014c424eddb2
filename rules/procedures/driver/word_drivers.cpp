// The word side of rule module f61_21: the normalised input cut into words
// (one `word` and one `klatt` unit per run of letters, or one word over a
// phonetic input's phones), the word record each insertion takes, and the
// per-word symbolic pipeline.
#include <cstdint>

#include "rules/procedures/driver/language_tests.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using driver::language_is;

constexpr std::uint8_t kWordName = field_of(Stream::word, "name");
constexpr std::uint8_t kWordCategory = field_of(Stream::word, "category");
constexpr std::uint8_t kWordSubcat = field_of(Stream::word, "subcat");
constexpr std::uint8_t kWordReproc = field_of(Stream::word, "reproc");
constexpr std::uint8_t kCharacterType = field_of(Stream::inp, "character_type");
constexpr std::uint8_t kLetter = value_of(Stream::inp, "character_type", "letter");

// The stream lists the word builder uses (their contents are in
// rules/data/driver.const).
constexpr std::uint8_t kWordBoundaryStreams = 6;

// build_words: where the words begin and end, the loop position, the end
// of the word found and where the loop stops.
constexpr auto kBuildWordsFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer);
// insert_word: its start and end, and the character count place left of
// the start.
constexpr auto kInsertWordFrame = frame(kPointer, kPointer, kPointer);
// init_word: the word record as it was.
constexpr auto kInitWordFrame = frame(token_of(Stream::word));
// reset_word_vals: a position, not read.
constexpr auto kResetWordValsFrame = frame(kPointer);
// word_level_rules: the first place (in-out) and the last, where the walk
// stops and the end of a phonetic input.
constexpr auto kWordLevelRulesFrame = frame(kPointer, kPointer, kPointer, kPointer);

// Field k of the word record := field k of `from`.
void carry_word_field(RuleBody& b, Var from, std::uint8_t k) {
    b.npush_v(field(from, k));
    b.npop(field(global::word_record, k));
}

std::int32_t build_words_steps(RuleBody& b) {
    constexpr Local kFirst = kBuildWordsFrame[0];    // parameter 1: where the words begin
    constexpr Local kLast = kBuildWordsFrame[1];     // parameter 2: where they end
    constexpr Local kAt = kBuildWordsFrame[2];       // the loop position
    constexpr Local kWordEnd = kBuildWordsFrame[3];  // the end of the word found
    constexpr Local kBound = kBuildWordsFrame[4];    // where the loop stops
    constexpr Label kChoosePath = 1;
    constexpr Label kPhoneticStart = 2;
    constexpr Label kPhoneticStep = 3;
    constexpr Label kPhoneticEnd = 4;
    constexpr Label kPhoneticWord = 5;
    constexpr Label kFenceSpan = 6;
    constexpr Label kLoopStart = 7;
    constexpr Label kLoopTest = 8;
    constexpr Label kLoopHead = 9;
    constexpr Label kLetterRun = 10;
    constexpr Label kWordFound = 11;
    constexpr Label kNextUnit = 12;
    constexpr Label kAfterLoop = 13;
    b.bind(kFirst, 1);
    b.bind(kLast, 2);
    b.pointer_local(kAt);
    b.pointer_local(kWordEnd);
    b.pointer_local(kBound);
    b.no_fence();
    for (Label step = kChoosePath;;) {
        switch (step) {
            case kChoosePath:  // Phonetic input becomes one word over its phones.
                b.npush_v(global::symbolic_state);
                b.npush_i(1);
                step = b.if_testeq() == 0 ? kPhoneticStart : kFenceSpan;
                break;
            case kPhoneticStart:  // Scan the phones from the start; with no phone
                                  // stream there, the word is inserted as it stands.
                b.copyvar(kAt, kFirst);
                b.starttest(kPhoneticWord);
                b.lpta_loadp(kAt);
                step = b.setscan_r(Stream::phone) != 0 ? b.backtrack() : kPhoneticStep;
                break;
            case kPhoneticStep:  // Over one more phone. Only the newest place is
                                 // kept to come back to, so a long stretch needs
                                 // no more room on the backtracking stack.
                b.bsclear();
                b.bspush_ca_scan(kPhoneticEnd);
                step = b.advance_tok() == 0 ? kPhoneticStep : b.backtrack();
                break;
            case kPhoneticEnd:  // The word ends after the last phone reached.
                b.savescptr(kPhoneticEnd, kWordEnd);
                step = kPhoneticWord;
                break;
            case kPhoneticWord:
                b.call<"insert_word">(kAt, kWordEnd);
                b.move_i(global::symbolic_state, 0);
                b.call<"reset_word_vals">(kLast);
                return b.succeed();
            case kFenceSpan:  // The scans stop at the end of the span.
                b.fence(1, constant::driver::word_span_fence);
                b.lpta_loadp(kLast);
                b.addfence(Stream::word);
                step = language_is(b, global::lang_code_6) ? kAfterLoop : kLoopStart;
                break;
            case kLoopStart:  // A walk over the characters from the first place
                              // to the last.
                b.startloop(kAfterLoop);
                b.lpta_loadpn(kFirst);
                b.lpta_mover(Stream::inp);
                b.lpta_storep(kAt);
                b.lpta_loadpn(kLast);
                b.lpta_mover(Stream::inp);
                b.lpta_storep(kBound);
                step = kLoopTest;
                break;
            case kLoopTest:  // Done at the last place.
                step = b.forall_to_test(kAt, kBound) != 0 ? b.backtrack() : kLoopHead;
                break;
            case kLoopHead:  // Does a run of letters start here? If not, on to
                             // the next character (step kNextUnit).
                b.bspush_ca(kNextUnit);
                b.lpta_loadp(kAt);
                step = b.setscan_r(Stream::inp) != 0 ? b.backtrack() : kLetterRun;
                break;
            case kLetterRun:  // Over one more letter; at the first character
                              // that is none, back to the place after the last
                              // letter (only the newest place is kept).
                if (b.testFldeq(Stream::inp, kCharacterType, kLetter) != 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.bsclear();
                b.bspush_ca_scan(kWordFound);
                step = kLetterRun;
                break;
            case kWordFound:  // The run is a word; the walk goes on from its end.
                b.savescptr(kWordFound, kWordEnd);
                b.call<"insert_word">(kAt, kWordEnd);
                if (b.forall_cont_from(kAfterLoop, kLoopStart, 0, kAt, kWordEnd) == 2) {
                    b.backtrack();  // takes the loop's pending label: the walk goes on here
                }
                step = kLoopTest;
                break;
            case kNextUnit:  // No word starts here: over one character, while
                             // another follows before the last place.
                step = b.forto_adv_upto_r(kAfterLoop, kLoopStart, kLoopHead, Stream::inp, kAt, kBound) == 2
                           ? b.backtrack()
                           : kAfterLoop;
                break;
            case kAfterLoop:  // The span's end is open again; the word record
                              // is ready for the next span.
                b.lpta_loadp(kLast);
                b.remfence(Stream::word);
                b.call<"reset_word_vals">(kLast);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t insert_word_steps(RuleBody& b) {
    constexpr Local kStart = kInsertWordFrame[0];      // parameter 1
    constexpr Local kEnd = kInsertWordFrame[1];        // parameter 2
    constexpr Local kCountLeft = kInsertWordFrame[2];  // the character count place left of the start
    constexpr Label kInsert = 1;
    constexpr Label kCountAtStart = 2;
    constexpr Label kNoCountAtStart = 3;
    constexpr Label kBoundaries = 4;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.pointer_local(kCountLeft);
    b.no_fence();
    for (Label step = kInsert;;) {
        switch (step) {
            case kInsert:  // The word from the record, and the synthesizer
                           // settings beside it.
                b.lpta_loadp(kStart);
                b.rpta_loadp(kEnd);
                b.insert_2ptv(Stream::word, global::word_record, 0);
                b.lpta_loadp(kStart);
                b.rpta_loadp(kEnd);
                b.insert_2ptv(Stream::klatt, global::klatt_template, 0);
                step = kCountAtStart;
                break;
            case kCountAtStart: {  // Is the start a place of the character counts?
                b.starttest(kBoundaries);
                b.bspush_ca_boa(kNoCountAtStart);
                b.lpta_loadp(kStart);
                const bool held = b.setscan_l(Stream::char_count) == 0;
                step = b.backtrack(held ? 1 : 0);
                break;
            }
            case kNoCountAtStart:  // No: the counts get a place at the start,
                                   // just right of their place before it.
                b.bspop_boa();
                b.rpta_loadp(kStart);
                b.lpta_loadp(kStart);
                b.lpta_ctxtl(Stream::char_count);
                b.lpta_storep(kCountLeft);
                b.lpta_loadp(kCountLeft);
                b.proj_r(Stream::char_count);
                step = kBoundaries;
                break;
            case kBoundaries:  // Both ends become boundaries of the streams the
                               // word's rules build; the record moves on.
                               // judgement: insert_word the end's list leaves out
                               // char_count. Made a count boundary, the end of a word
                               // whose input token runs on past it ("dia." or "casa),")
                               // would drop that token's count unit, the only record of
                               // where the token ends in the text; the host would hear
                               // of those characters only at a later token's count, for
                               // a sentence's last word in the next sentence, and a mark
                               // after the sentence would fire late.
                b.lpta_loadp(kStart);
                b.proj_def_mult(kWordBoundaryStreams, constant::driver::word_start_streams, kStart);
                b.lpta_loadp(kEnd);
                b.proj_def_mult(kWordBoundaryStreams, constant::driver::word_end_streams, kEnd);
                b.call<"init_word">();
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t init_word_steps(RuleBody& b) {
    constexpr Local kPrevious = kInitWordFrame[0];  // the record as it was
    b.token_local(kPrevious);
    b.no_fence();
    // The next word starts from the template, numbered one on, with the
    // reading, category and subcategory of the word before it.
    b.copyvar(kPrevious, global::word_record);
    if (!language_is(b, global::lang_code_3)) b.copyvar(global::word_record, global::word_template);
    b.assign(field(global::word_record, kWordName), b.read(field(kPrevious, kWordName)) + 1);
    carry_word_field(b, kPrevious, kWordReproc);
    carry_word_field(b, kPrevious, kWordCategory);
    carry_word_field(b, kPrevious, kWordSubcat);
    return b.succeed();
}

std::int32_t reset_word_vals_steps(RuleBody& b) {
    constexpr Local kPosition = kResetWordValsFrame[0];  // parameter 1 (not read)
    b.bind(kPosition, 1);
    b.no_fence();
    // The next word is read as written again, and takes its classes from
    // its own rules.
    // judgement: reset_word_vals restores category and subcat under Portuguese too: otherwise the letter-name classes of a spelled acronym (INSS) carry on to every later word of the sentence, which are then stressed and long
    carry_word_field(b, global::word_template, kWordReproc);
    if (language_is(b, global::lang_code_1) || language_is(b, global::lang_portuguese)) {
        carry_word_field(b, global::word_template, kWordCategory);
        carry_word_field(b, global::word_template, kWordSubcat);
    }
    return b.succeed();
}

std::int32_t word_level_rules_steps(RuleBody& b) {
    constexpr Local kFirst = kWordLevelRulesFrame[0];        // parameter 1 (in-out)
    constexpr Local kLast = kWordLevelRulesFrame[1];         // parameter 2
    constexpr Local kBound = kWordLevelRulesFrame[2];        // where the walk stops
    constexpr Local kPhoneticEnd = kWordLevelRulesFrame[3];  // the end of a phonetic input
    constexpr Label kLoopStart = 1;
    constexpr Label kLoopHead = 2;
    constexpr Label kPhoneticTest = 3;
    constexpr Label kSymbolicRules = 4;
    constexpr Label kNextWord = 5;
    constexpr Label kDone = 6;
    b.bind(kFirst, 1);
    b.bind(kLast, 2);
    b.pointer_local(kBound);
    b.pointer_local(kPhoneticEnd);
    b.no_fence();
    for (Label step = kLoopStart;;) {
        switch (step) {
            case kLoopStart:  // A walk over the words from the first to the last.
                b.startloop(kDone);
                b.lpta_loadpn(kFirst);
                b.lpta_mover(Stream::word);
                b.lpta_storep(global::word_scan_a);
                b.lpta_loadpn(kLast);
                b.lpta_mover(Stream::word);
                b.lpta_storep(kBound);
                step = b.forall_to_test(global::word_scan_a, kBound) != 0 ? b.backtrack() : kLoopHead;
                break;
            case kLoopHead:  // The word's end.
                b.bspush_ca(kNextWord);
                b.lpta_loadp(global::word_scan_a);
                if (b.setscan_r(Stream::word) != 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(kPhoneticTest, global::word_scan_b);
                step = kPhoneticTest;
                break;
            case kPhoneticTest:  // A word given as phonetic input is marked so.
                b.starttest(kSymbolicRules);
                if (b.call<"is_spr">(global::word_scan_a, kPhoneticEnd) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(global::symbolic_state, 1);
                step = kSymbolicRules;
                break;
            case kSymbolicRules:  // The Portuguese pipeline: morphs, letter to
                                  // sound, syllables, stress, phonology.
                b.starttest(kNextWord);
                if (!language_is(b, global::lang_portuguese)) {
                    step = b.backtrack();
                    break;
                }
                b.starttest_e(kNextWord);
                b.call<"por_symbolic_rules">(global::word_scan_a, global::word_scan_b);
                step = kNextWord;
                break;
            case kNextWord:  // The next word, while one lies before the last place.
                b.move_i(global::symbolic_state, 0);
                step = b.forto_adv_upto_r(kDone, kLoopStart, kLoopHead, Stream::word, global::word_scan_a, kBound) == 2
                           ? b.backtrack()
                           : kDone;
                break;
            case kDone:  // The caller's start moves on to the last place.
                b.copyvar(kFirst, kLast);
                b.write_back(kFirst, 1);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("build_words", kBuildWordsFrame), &build_words_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("insert_word", kInsertWordFrame), &insert_word_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("init_word", kInitWordFrame), &init_word_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("reset_word_vals", kResetWordValsFrame), &reset_word_vals_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("word_level_rules", kWordLevelRulesFrame), &word_level_rules_steps>)

}  // namespace lorvana

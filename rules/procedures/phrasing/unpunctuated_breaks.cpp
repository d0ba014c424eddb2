// The breaks of a long stretch that has no punctuation (rule module
// f61_16): every word at which a phrase may begin gets a break priority
// from the language's tests, obligatory ones first; then the breaks are
// chosen strongest first, pass by pass, each phrase kept long enough, and
// one phrase is inserted for every piece that ends at a chosen break. The
// piece after the last break goes back to the caller, which inserts it as
// the comma phrase or leaves it to the major phrase.
#include <cstdint>

#include "rules/procedures/shared/cell_arithmetic.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using cell_arithmetic::add_to;
using place_tests::same_place;
using scan_steps::keep_scan_place;
using scan_steps::passes;
using scan_steps::scan_is_at;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;

constexpr std::uint8_t kBrkPriority = field_of(Stream::word, "brk_priority");

// The label a kept place names; a read never resumes it.
constexpr Label kKept = 1;

// The last place before the next word, from `from` (a word's end, or the
// stretch's start or end), kept in `to`.
void before_next_word(RuleBody& b, Var from, Var to) {
    b.lpta_loadp(from);
    b.lpta_mover(Stream::word);
    b.lpta_storep(to);
}

// The word that follows `ws`, its end kept in `we`; false when none does.
bool word_at(RuleBody& b, Var ws, Var we) {
    if (!(scan_right_from(b, Stream::word, ws) && passes(b))) return false;
    keep_scan_place(b, kKept, we);
    return true;
}

// A leftward scan of the characters before `at`, whatever fence is set.
bool characters_before(RuleBody& b, Var at) {
    b.lpta_loadp(at);
    return b.setscan_nof_l(Stream::inp) == 0;
}

// The word at `ws` comes right after a hyphen, or a hyphen and a blank (a
// word cut at a line's end): no phrase starts inside it.
bool after_hyphen(RuleBody& b, Var ws) {
    const Constant hyphen = constant::word_classes::hyphen;
    if (characters_before(b, ws) && b.test_string_s(Stream::inp, 1, hyphen) == 0) return true;
    return characters_before(b, ws) &&
           b.test_string_s(Stream::inp, 1, constant::phrasing::token_trailing_space) == 0 &&
           b.test_string_s(Stream::inp, 1, hyphen) == 0;
}

// The break priority of the word that follows `ws` into `prio`, and its
// absolute value into `rank`; both 0 when no word follows.
void priority_of(RuleBody& b, Var ws, Var prio, Var rank) {
    b.move_i(prio, 0);
    if (scan_right_from(b, Stream::word, ws) && b.npush_fld(Stream::word, kBrkPriority) == 0) b.npop(prio);
    b.call<"absval">(prio, rank);
}

// find_unpuncted_phrases: the stretch (its start in and out), and the
// largest priority marked.
constexpr auto kFindUnpunctedFrame = frame(kPointer, kPointer, kShort);

std::int32_t find_unpuncted_phrases_steps(RuleBody& b) {
    constexpr Local kStart = kFindUnpunctedFrame[0];  // parameter 1
    constexpr Local kEnd = kFindUnpunctedFrame[1];    // parameter 2
    constexpr Local kMax = kFindUnpunctedFrame[2];
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.numeric_local(kMax);
    b.no_fence();
    // 1. Only with phrase prediction on.
    if (b.test_var_eq(global::phrasing::phrase_prediction, 0) == 0) return b.fail();
    // 2. The breaks marked, then chosen and inserted; the start moves on to
    // the piece that is left.
    b.move_i(kMax, 0);
    if (b.call<"mark_potential_phrase_breaks">(kStart, kEnd, kMax) == 0) {
        b.call<"insert_unpuncted_phrases">(kStart, kEnd, kMax);
    }
    b.call<"init_word_ptrs">();
    b.write_back(kStart, 1);
    return b.succeed();
}

// mark_potential_phrase_breaks: the stretch, the largest priority marked
// (in and out); the walk's place (the last place before the word), the
// word's end, the place before the first word past the stretch and before
// the next word; the priority of the word, the words of the stretch, the
// words from the word to the stretch's end, and the priority's absolute value.
constexpr auto kMarkFrame =
    frame(kPointer, kPointer, kShort, kPointer, kPointer, kPointer, kPointer, kShort, kShort, kShort, kShort);

std::int32_t mark_potential_phrase_breaks_steps(RuleBody& b) {
    constexpr Local kStart = kMarkFrame[0];  // parameter 1
    constexpr Local kEnd = kMarkFrame[1];    // parameter 2
    constexpr Local kMax = kMarkFrame[2];    // parameter 3
    constexpr Local kWs = kMarkFrame[3];
    constexpr Local kWe = kMarkFrame[4];
    constexpr Local kBound = kMarkFrame[5];
    constexpr Local kNext = kMarkFrame[6];
    constexpr Local kPrio = kMarkFrame[7];
    constexpr Local kTotal = kMarkFrame[8];
    constexpr Local kAfter = kMarkFrame[9];
    constexpr Local kRank = kMarkFrame[10];
    constexpr Label kWalk = 2;
    constexpr Label kWord = 3;
    constexpr Label kMark = 4;
    constexpr Label kNextWord = 5;
    constexpr Label kDone = 6;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.bind(kMax, 3);
    for (Local slot : {kWs, kWe, kBound, kNext}) b.pointer_local(slot);
    for (Local slot : {kPrio, kTotal, kAfter, kRank}) b.numeric_local(slot);
    b.no_fence();
    // 1. A stretch of one word has no place for a break.
    if (scan_right_from(b, Stream::word, kStart) && passes(b) && scan_is_at(b, kEnd)) return b.fail();
    // 2. The words of the stretch.
    b.call<"num_words_in_range">(kStart, kEnd, kTotal);
    for (Label step = kWalk;;) {
        switch (step) {
            case kWalk:  // 3. Each word from the first to the last.
                b.startloop(kDone);
                before_next_word(b, kStart, kWs);
                before_next_word(b, kEnd, kBound);
                step = kWord;
                break;
            case kWord:
                if (same_place(b, kWs, kBound) || !word_at(b, kWs, kWe)) {
                    step = kDone;
                    break;
                }
                b.move_i(kPrio, 0);
                // 3.1-3.2. Not right after a hyphen, nor inside a token of the
                // text as it was read (guarda-chuva, d'água).
                if (after_hyphen(b, kWs) || b.call<"inside_orig_inp_token">(kWs) == 0) {
                    step = kNextWord;
                    break;
                }
                // 3.3. An obligatory break.
                if (b.call<"find_lang_obligatory_phrase">(kWs, kWe, kPrio) == 0) {
                    step = kMark;
                    break;
                }
                // 3.4-3.5. A potential one only in a stretch long enough, and
                // with words enough left after the break.
                b.call<"num_words_in_range">(kWs, kEnd, kAfter);
                if (b.read(kTotal) < b.read(global::phrasing::min_words_for_breaks) ||
                    b.read(kAfter) < b.read(global::phrasing::min_words_after_break)) {
                    step = kNextWord;
                    break;
                }
                // 3.6. The potential break; the test may widen the word to a
                // group, and only the priority it leaves counts.
                b.call<"find_lang_potential_phrase">(kWs, kWe, kPrio);
                step = kMark;
                break;
            case kMark:  // 3.7. The priority on every word of the span.
                if (b.test_var_ne(kPrio, 0) == 0) {
                    b.lpta_rpta_loadp(kWs, kWe);
                    b.mark_v(Stream::word, kBrkPriority, kPrio, 0);
                    b.call<"absval">(kPrio, kRank);
                    if (b.read(kRank) > b.read(kMax)) b.copyvar(kMax, kRank);
                }
                step = kNextWord;
                break;
            case kNextWord:  // 3.8. On after the span: the words inside a
                             // widened span are not examined themselves.
                before_next_word(b, kWe, kNext);
                b.forall_cont_from(kDone, kWord, 0, kWs, kNext);
                b.backtrack();  // takes the loop's pending label: the walk goes on here
                step = kWord;
                break;
            case kDone:  // 4. Something marked, or nothing to choose from.
                if (b.test_var_eq(kMax, 0) == 0) return b.fail();
                b.write_back(kMax, 3);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// insert_unpuncted_phrases: the stretch (its start in and out), the
// largest priority marked; the breaks chosen, the passes, the pass and its
// step, the least words before and from a break; the walk's place and
// bound, the nearest boundary; the word's priority and its rank and the
// word before's, the words counted; the piece being inserted and its end.
constexpr auto kInsertFrame = frame(kPointer, kPointer, kShort, kShort, kShort, kShort, kShort, kShort, kShort,
                                    kPointer, kPointer, kPointer, kShort, kShort, kShort, kPointer, kPointer);

std::int32_t insert_unpuncted_phrases_steps(RuleBody& b) {
    constexpr Local kStart = kInsertFrame[0];  // parameter 1
    constexpr Local kEnd = kInsertFrame[1];    // parameter 2
    constexpr Local kMax = kInsertFrame[2];    // parameter 3
    constexpr Local kCount = kInsertFrame[3];
    constexpr Local kPasses = kInsertFrame[4];
    constexpr Local kPass = kInsertFrame[5];
    constexpr Local kPassStep = kInsertFrame[6];
    constexpr Local kLeftMin = kInsertFrame[7];
    constexpr Local kRightMin = kInsertFrame[8];
    constexpr Local kWs = kInsertFrame[9];
    constexpr Local kBound = kInsertFrame[10];
    constexpr Local kNearest = kInsertFrame[11];
    constexpr Local kPrio = kInsertFrame[12];
    constexpr Local kRank = kInsertFrame[13];
    constexpr Local kWords = kInsertFrame[14];
    constexpr Local kPiece = kInsertFrame[15];
    constexpr Local kPieceEnd = kInsertFrame[16];
    constexpr Label kPassesStart = 2;
    constexpr Label kPassTest = 3;
    constexpr Label kPassWalk = 4;
    constexpr Label kPassWord = 5;
    constexpr Label kPassNext = 6;
    constexpr Label kPassEnd = 7;
    constexpr Label kInsertStart = 8;
    constexpr Label kInsertTest = 9;
    constexpr Label kDone = 10;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.bind(kMax, 3);
    for (Local slot : {kWs, kBound, kNearest, kPiece, kPieceEnd}) b.pointer_local(slot);
    for (Local slot : {kCount, kPasses, kPass, kPassStep, kLeftMin, kRightMin, kPrio, kRank, kWords}) {
        b.numeric_local(slot);
    }
    b.no_fence();
    // The breaks of every pass are chosen first and the phrases inserted
    // only then, left to right: inserting pass by pass would cut the phrases
    // already inserted.
    for (Label step = kPassesStart;;) {
        switch (step) {
            case kPassesStart:  // 1. No break yet; as many passes as the
                                // strongest priority marked, at most the limit.
                b.move_i(kCount, 0);
                b.copyvar(kPasses, kMax);
                if (b.read(global::phrasing::max_break_passes) < b.read(kPasses)) {
                    b.copyvar(kPasses, global::phrasing::max_break_passes);
                }
                b.startloop(kInsertStart);
                b.move_i(kPass, 1);
                b.move_i(kPassStep, 1);
                step = kPassTest;
                break;
            case kPassTest:
                step = b.for_test(kPass, kPasses, kPassStep) != 0 ? b.backtrack() : kPassWalk;
                break;
            case kPassWalk:  // 2. Pass i takes the words of priority i, with
                             // the least phrase lengths of that pass.
                b.call<"set_min_token_vals">(kPass, kLeftMin, kRightMin);
                b.startloop(kPassEnd);
                before_next_word(b, kStart, kWs);
                before_next_word(b, kEnd, kBound);
                step = kPassWord;
                break;
            case kPassWord: {
                if (same_place(b, kWs, kBound)) {
                    step = kPassEnd;
                    break;
                }
                step = kPassNext;
                // 2.1. A word of this pass's priority.
                priority_of(b, kWs, kPrio, kRank);
                if (b.read(kPrio) == 0 || b.read(kRank) != b.read(kPass)) break;
                // 2.2. Not right after a word of a stronger or equal priority,
                // whether or not that word became a break.
                b.move_i(kPrio, 0);
                if (scan_left_from(b, Stream::word, kWs) && b.npush_fld(Stream::word, kBrkPriority) == 0) {
                    b.npop(kPrio);
                }
                b.call<"absval">(kPrio, kRank);
                if (b.read(kPrio) != 0 && b.read(kRank) <= b.read(kPass)) break;
                // 2.3. Words enough since the last boundary.
                b.lpta_loadp(kWs);
                b.lpta_ctxtl(Stream::inton_phr);
                b.lpta_storep(kNearest);
                b.call<"num_tokens_in_range">(kNearest, kWs, kWords);
                if (b.read(kWords) < b.read(kLeftMin)) break;
                // 2.4. Words enough up to the next one, where the pass asks.
                if (b.read(kRightMin) != 0) {
                    b.lpta_loadp(kWs);
                    b.lpta_ctxtr(Stream::inton_phr);
                    b.lpta_storep(kNearest);
                    b.call<"num_tokens_in_range">(kWs, kNearest, kWords);
                    if (b.read(kWords) < b.read(kRightMin)) break;
                }
                // 2.5. A break before the word: a boundary for the words after it.
                b.lpta_loadp(kWs);
                b.proj_def(Stream::inton_phr);
                add_to(b, kCount, 1);
                break;
            }
            case kPassNext:
                step = b.forto_adv_upto_r(kPassEnd, kPassWalk, kPassWord, Stream::word, kWs, kBound) != 0
                           ? b.backtrack()
                           : kPassEnd;
                break;
            case kPassEnd:
                step = b.for_adv(kPassTest, kInsertStart, kPass, kPasses, kPassStep) != 0 ? b.backtrack()
                                                                                           : kInsertStart;
                break;
            case kInsertStart:  // 3. One phrase for every piece that ends at a
                                // break, from left to right.
                b.copyvar(kPiece, kStart);
                step = kInsertTest;
                break;
            case kInsertTest:
                if (b.read(kCount) <= 0 || same_place(b, kPiece, kEnd)) {
                    step = kDone;
                    break;
                }
                // 3.1. The piece ends at the next boundary, with no phrase
                // between; a phrase there is stepped over.
                b.lpta_loadp(kPiece);
                if (b.setscan_r(Stream::inton_phr) != 0 || b.advanc() != 0) {
                    step = b.forto_adv_r(kDone, kInsertTest, kInsertTest, Stream::inton_phr, kPiece, kEnd) == 2
                               ? b.backtrack()
                               : kDone;
                    break;
                }
                keep_scan_place(b, kKept, kPieceEnd);
                // 3.2-3.3. The phrase with its pause; the next piece starts at
                // the break.
                b.call<"insert_unpuncted_phrase">(kPiece, kPieceEnd);
                add_to(b, kCount, -1);
                b.copyvar(kPiece, kPieceEnd);
                step = kInsertTest;
                break;
            case kDone:  // 4. The start of what is left.
                b.copyvar(kStart, kPiece);
                b.write_back(kStart, 1);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// assign_unpuncted_phr_vals: the phrase's bounds (its end not read).
constexpr auto kAssignValsFrame = frame(kPointer, kPointer);

std::int32_t assign_unpuncted_phr_vals_steps(RuleBody& b) {
    constexpr Local kStart = kAssignValsFrame[0];  // parameter 1
    constexpr Local kEnd = kAssignValsFrame[1];    // parameter 2
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.no_fence();
    // The phrase takes what the phrase before it left for the next one.
    b.call<"assign_currPhr_vals">(kStart);
    return b.succeed();
}

// num_tokens_in_range: the range, and the words in it (out).
constexpr auto kNumTokensFrame = frame(kPointer, kPointer, kShort);

std::int32_t num_tokens_in_range_steps(RuleBody& b) {
    constexpr Local kFrom = kNumTokensFrame[0];   // parameter 1
    constexpr Local kTo = kNumTokensFrame[1];     // parameter 2
    constexpr Local kCount = kNumTokensFrame[2];  // parameter 3
    b.bind(kFrom, 1);
    b.bind(kTo, 2);
    b.bind(kCount, 3);
    b.no_fence();
    b.call<"num_words_in_range">(kFrom, kTo, kCount);
    b.write_back(kCount, 3);
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("find_unpuncted_phrases", kFindUnpunctedFrame), &find_unpuncted_phrases_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("mark_potential_phrase_breaks", kMarkFrame), &mark_potential_phrase_breaks_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("insert_unpuncted_phrases", kInsertFrame), &insert_unpuncted_phrases_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("assign_unpuncted_phr_vals", kAssignValsFrame), &assign_unpuncted_phr_vals_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("num_tokens_in_range", kNumTokensFrame), &num_tokens_in_range_steps>)

}  // namespace lorvana

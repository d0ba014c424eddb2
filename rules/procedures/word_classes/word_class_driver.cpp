// The word-class driver of rule module f61_14: every word of the major
// phrase gets its class. A first walk marks each word still unclassified
// (the function-word lexicon, then the function words by rule, then the
// content words); then a phrase of one word gets the one-word rule, and a
// longer phrase two passes in which each word is disambiguated as a
// function word or a content word, as its stress says, and given its
// subcategory. The driver decides nothing itself: each step is a language
// hook, and what the Portuguese procedures behind them leave in the word
// is what the next step reads.
#include <cstdint>

#include "rules/procedures/driver/language_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/procedures/word_classes/word_letters.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace kc = constant::word_classes;
using driver::language_is;
using scan_steps::keep_scan_place;
using scan_steps::passes;
using scan_steps::scan_right_from;
using scan_steps::unit_has;
using word_classes::kCategory;

constexpr std::uint8_t kUndefined = value_of(Stream::word, "category", "undef");
constexpr std::uint8_t kStressLevel = field_of(Stream::word, "stress_level");

// The walk's place (each word's left edge) and bound, the word's right
// edge, copies of both edges, the end of a phonetic-input marker (not
// read), and the limit and step of the two passes.
constexpr auto kDriverFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer, kPointer, kShort, kShort);
constexpr Local kLeft = kDriverFrame[0];
constexpr Local kBound = kDriverFrame[1];
constexpr Local kRight = kDriverFrame[2];
constexpr Local kLeftCopy = kDriverFrame[3];
constexpr Local kRightCopy = kDriverFrame[4];
constexpr Local kMarkerEnd = kDriverFrame[5];
constexpr Local kPassLimit = kDriverFrame[6];
constexpr Local kPassStep = kDriverFrame[7];

// A walk from the major phrase's first word to its last: the place and
// the bound at the last sync before the next word.
void start_walk(RuleBody& b) {
    b.lpta_loadpn(global::major_phrase_start);
    b.lpta_mover(Stream::word);
    b.lpta_storep(kLeft);
    b.lpta_loadpn(global::major_phrase_end_ptr);
    b.lpta_mover(Stream::word);
    b.lpta_storep(kBound);
}

// The word that starts at the walk's place, its right edge kept; false
// when no word unit follows.
// judgement: mark_word_categories the right edge is kept as a read, not
// left as an alternative at each coincident sync: nothing later in the
// iteration backtracks, and the walk's step discards it all the same.
bool word_at_walk(RuleBody& b, Label label) {
    if (!scan_right_from(b, Stream::word, kLeft) || !passes(b)) return false;
    keep_scan_place(b, label, kRight);
    return true;
}

// Is the word's category still undef?
bool unclassified(RuleBody& b) {
    return scan_right_from(b, Stream::word, kLeft) && unit_has(b, Stream::word, kCategory, kUndefined) && passes(b);
}

// Is the word's stress below the threshold of the stressed words (an
// unstressed function word)? No word unit: no.
bool below_stress_threshold(RuleBody& b) {
    if (!scan_right_from(b, Stream::word, kLeft) || b.npush_fld(Stream::word, kStressLevel) != 0) return false;
    b.npush_v(global::unaccented_stress_level);
    return b.if_testgt() == 0 && passes(b);
}

// A language that has a grammatical-category dictionary.
bool has_category_dictionary(RuleBody& b) {
    return language_is(b, global::lang_code_1) || language_is(b, global::lang_code_4) ||
           language_is(b, global::lang_portuguese) || language_is(b, global::lang_code_9) ||
           language_is(b, global::lang_code_3);
}

std::int32_t mark_word_categories_steps(RuleBody& b) {
    constexpr Label kFirstWalk = 1;
    constexpr Label kFirstWord = 2;
    constexpr Label kFirstNext = 3;
    constexpr Label kOneWord = 4;
    constexpr Label kPasses = 5;
    constexpr Label kPassTest = 6;
    constexpr Label kPassWalk = 7;
    constexpr Label kPassWord = 8;
    constexpr Label kPassNext = 9;
    constexpr Label kPassEnd = 10;
    constexpr Label kDone = 11;
    for (Local slot : {kLeft, kBound, kRight, kLeftCopy, kRightCopy, kMarkerEnd}) b.pointer_local(slot);
    b.numeric_local(kPassLimit);
    b.numeric_local(kPassStep);
    b.fence(0, kc::empty_fence);
    b.call<"phrase_level_printouts">();
    b.call<"init_gcat_vars">();

    for (Label step = kFirstWalk;;) {
        switch (step) {
            case kFirstWalk:  // Every word not yet classified is marked.
                b.startloop(kOneWord);
                start_walk(b);
                step = b.forall_to_test(kLeft, kBound) != 0 ? b.backtrack() : kFirstWord;
                break;
            case kFirstWord:
                if (!word_at_walk(b, kFirstWord)) {
                    step = kFirstNext;
                    break;
                }
                // Phonetic input keeps what it came with.
                if (b.call<"is_spr">(kLeft, kMarkerEnd) == 0) {
                    step = kFirstNext;
                    break;
                }
                b.copyvar(kLeftCopy, kLeft);
                b.copyvar(kRightCopy, kRight);
                // The lexicon first, then the function words by rule, then
                // the content words; a word classified before is left.
                if (unclassified(b)) {
                    const bool listed = has_category_dictionary(b) &&
                                        b.call<"gramm_cat_dict_lookup">(kLeft, kLeftCopy, kRightCopy, kRight) == 0;
                    if (!listed && b.call<"mark_function_word">(kLeft, kLeftCopy, kRightCopy, kRight) != 0) {
                        b.call<"mark_content_word">(kLeft, kLeftCopy, kRightCopy, kRight);
                    }
                }
                b.move_i(global::wordclass::spr_word, 0);
                step = kFirstNext;
                break;
            case kFirstNext:
                step = b.forto_adv_upto_r(kOneWord, kFirstWalk, kFirstWord, Stream::word, kLeft, kBound) != 0
                           ? b.backtrack()
                           : kOneWord;
                break;
            case kOneWord:  // A phrase of one word: the one-word rule alone,
                            // no context and no subcategory.
                b.call<"reset_gcat_vars">();
                if (scan_right_from(b, Stream::word, global::major_phrase_start) && passes(b) &&
                    scan_steps::scan_is_at(b, global::major_phrase_end_ptr)) {
                    if (language_is(b, global::lang_portuguese) || language_is(b, global::lang_code_3)) {
                        b.call<"disambiguate_single_word">(global::major_phrase_start, global::major_phrase_end_ptr);
                    }
                    return b.succeed();
                }
                step = kPasses;
                break;
            case kPasses:  // Two passes over the words, each left to right.
                b.startloop(kDone);
                b.move_i(global::word_class_pass, 1);
                b.move_i(kPassStep, 1);
                b.copyvar(kPassLimit, global::word_class_passes);
                step = kPassTest;
                break;
            case kPassTest:
                step = b.for_test(global::word_class_pass, kPassLimit, kPassStep) != 0 ? b.backtrack() : kPassWalk;
                break;
            case kPassWalk:
                b.startloop(kPassEnd);
                start_walk(b);
                step = b.forall_to_test(kLeft, kBound) != 0 ? b.backtrack() : kPassWord;
                break;
            case kPassWord:
                if (!word_at_walk(b, kPassWord)) {
                    step = kPassNext;
                    break;
                }
                // An unstressed function word is disambiguated as one while
                // it has no category (one that has goes straight on to its
                // subcategory); any other word as a content word.
                if (below_stress_threshold(b)) {
                    if (unclassified(b)) b.call<"disambiguate_functword">(kLeft, kRight);
                } else {
                    b.call<"disambiguate_content_word">(kLeft, kRightCopy, kRight);
                }
                b.call<"mark_subcategory">(kLeft, kRightCopy, kRight);
                b.call<"init_word_ptrs">();
                step = kPassNext;
                break;
            case kPassNext:
                step = b.forto_adv_upto_r(kPassEnd, kPassWalk, kPassWord, Stream::word, kLeft, kBound) != 0
                           ? b.backtrack()
                           : kPassEnd;
                break;
            case kPassEnd:
                step = b.for_adv(kPassTest, kDone, global::word_class_pass, kPassLimit, kPassStep) != 0
                           ? b.backtrack()
                           : kDone;
                break;
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// The pass counter starts at 0 with each phrase.
std::int32_t init_gcat_vars_steps(RuleBody& b) {
    b.fence(0, kc::empty_fence);
    b.move_i(global::word_class_pass, 0);
    return b.succeed();
}

// Steps that hold nothing for this language: they succeed.
std::int32_t nothing_to_do_steps(RuleBody& b) {
    b.fence(0, kc::empty_fence);
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("mark_word_categories", kDriverFrame), &mark_word_categories_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("phrase_level_printouts", kNoLocals), &nothing_to_do_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("init_gcat_vars", kNoLocals), &init_gcat_vars_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("reset_gcat_vars", kNoLocals), &nothing_to_do_steps>)

}  // namespace lorvana

// Verbs, and forms that are nouns or verbs, by the end of a word no set
// has classified (rule module f61_31): the imperfect subjunctive in -sse
// (falasse), a verb ending from a vowel in the singular or plural lists
// (falou, viu, falaram), the forms of pôr and its compounds after their p
// (compõe), the ambiguous endings after a verb stem of the list (chega);
// and, when no other rule took the word, an ending a noun and a verb share
// (conta, with its person).
#include <cstdint>

#include "rules/procedures/shared/scan_steps.h"
#include "rules/procedures/shared/set_lookup.h"
#include "rules/procedures/word_classes/word_letters.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace kc = constant::word_classes;
using namespace word_classes;
using scan_steps::passes;
using scan_steps::scan_left_from;
using scan_steps::string_before;
using scan_steps::takes;
using set_lookup::span_in_set;

constexpr std::uint8_t kVerb = value_of(Stream::word, "category", "verb");
constexpr std::uint8_t kNounVerb = value_of(Stream::word, "category", "noun_verb");
constexpr std::uint8_t kInflected = value_of(Stream::word, "cat2", "inflect");
constexpr std::uint8_t kFirst = value_of(Stream::word, "cat2", "first");
constexpr std::uint8_t kSecond = value_of(Stream::word, "cat2", "second");
constexpr std::uint8_t kThird = value_of(Stream::word, "cat2", "third");

constexpr std::int16_t kSingularEndings = 37;    // set dictionary
constexpr std::int16_t kPluralEndings = 38;      // set dictionary
constexpr std::int16_t kPorSingularEndings = 39;  // set dictionary
constexpr std::int16_t kPorPluralEndings = 40;    // set dictionary
constexpr std::int16_t kVerbStems = 41;          // set dictionary

// ---- mark_verb_by_rule ------------------------------------------------------

// The word, the number code, and where the candidate ending begins.
constexpr auto kVerbFrame = frame(kPointer, kPointer, kShort, kPointer);

std::int32_t mark_verb_by_rule_steps(RuleBody& b) {
    constexpr Local kStart = kVerbFrame[0];  // parameter 1
    constexpr Local kEnd = kVerbFrame[1];    // parameter 2
    constexpr Local kNumber = kVerbFrame[2];
    constexpr Local kBoundary = kVerbFrame[3];
    constexpr Label kSubjunctive = 1;
    constexpr Label kEndings = 2;
    constexpr Label kLast1 = 3;  // 3 to 6: the last 1, 2, 3 or 4 letters
    constexpr Label kFromVowel = 7;
    constexpr Label kBoundaryKept = 8;
    constexpr Label kMark = 9;
    constexpr Label kNone = 10;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.numeric_local(kNumber);
    b.pointer_local(kBoundary);
    word_fence(b);

    for (Label step = kSubjunctive;;) {
        switch (step) {
            case kSubjunctive:  // Rule 1: -sse is the imperfect subjunctive,
                                // singular (falasse, vendesse, partisse).
                b.move_i(kNumber, 0);
                b.starttest(kEndings);
                if (!string_before(b, Stream::inp, kEnd, kc::ending_sse, 3)) {
                    step = b.backtrack();
                    break;
                }
                b.copyvar(kNumber, global::number_sg);
                step = kMark;
                break;
            case kEndings:  // Rule 2: the last 1, 2, 3 and 4 letters, shortest
                            // first, each an ending when it begins with a vowel.
                b.starttest(kNone);
                step = scan_left_from(b, Stream::inp, kEnd) ? kLast1 : b.backtrack();
                break;
            case kLast1:
                b.bspush_ca_scan(kLast1 + 1);
                step = kFromVowel;
                break;
            case kLast1 + 1:
            case kLast1 + 2:
            case kLast1 + 3:  // One letter more than the candidate before.
                if (!passes(b)) {
                    step = b.backtrack();
                    break;
                }
                if (step < kLast1 + 3) b.bspush_ca_scan(static_cast<Label>(step + 1));
                step = kFromVowel;
                break;
            case kFromVowel:
                step = takes(b, Stream::inp, kLetterType, kVowel) ? kBoundaryKept : b.backtrack();
                break;
            case kBoundaryKept:  // The ending begins here; a stem must stand
                                 // before it, and the ending be a verb's.
                b.savescptr(kBoundaryKept, kBoundary);
                step = passes(b) && b.call<"match_verb_pattern">(kStart, kBoundary, kEnd, kNumber) == 0
                           ? kMark
                           : b.backtrack();
                break;
            case kMark:  // A verb, inflected; a mark that cannot be made sends
                         // the search on.
                if (!mark_word(b, kStart, kEnd, kCategory, kVerb) || !mark_word(b, kStart, kEnd, kCat2, kInflected)) {
                    step = b.backtrack();
                    break;
                }
                b.call<"mark_number">(kStart, kEnd, kNumber);
                return b.succeed();
            default:
                return b.fail_at(step, kNone);
        }
    }
}

// ---- match_verb_pattern -----------------------------------------------------

// The word's start, where the ending begins, the word's end, the number
// code (in and out) and the person the ambiguous endings give, not read.
constexpr auto kPatternFrame = frame(kPointer, kPointer, kPointer, kShort, kShort);

std::int32_t match_verb_pattern_steps(RuleBody& b) {
    constexpr Local kStart = kPatternFrame[0];     // parameter 1
    constexpr Local kBoundary = kPatternFrame[1];  // parameter 2
    constexpr Local kEnd = kPatternFrame[2];       // parameter 3
    constexpr Local kNumber = kPatternFrame[3];    // parameter 4 (in and out)
    constexpr Local kScratch = kPatternFrame[4];
    b.bind(kStart, 1);
    b.bind(kBoundary, 2);
    b.bind(kEnd, 3);
    b.bind(kNumber, 4);
    b.numeric_local(kScratch);
    word_fence(b);
    const auto matched = [&] {
        b.write_back(kNumber, 4);
        return b.succeed();
    };
    // The verb endings of the two lists (falou / falaram).
    if (span_in_set(b, kBoundary, kEnd, kSingularEndings)) {
        b.copyvar(kNumber, global::number_sg);
        return matched();
    }
    if (span_in_set(b, kBoundary, kEnd, kPluralEndings)) {
        b.copyvar(kNumber, global::number_pl);
        return matched();
    }
    // The forms of pôr after their p (compõe).
    if (b.call<"match_por_paradigm_verb">(kBoundary, kEnd, kNumber) == 0) return matched();
    // An ending a noun and a verb share, after a stem whose forms are
    // verbs (chega).
    if (!span_in_set(b, kStart, kBoundary, kVerbStems)) return b.fail();
    b.move_i(kScratch, 0);
    return b.call<"is_ambig_noun_verb_ending">(kBoundary, kEnd, kNumber, kScratch) == 0 ? matched() : b.fail();
}

// ---- match_por_paradigm_verb ------------------------------------------------

// Where the ending begins, the word's end, and the number code (in and out).
constexpr auto kParadigmFrame = frame(kPointer, kPointer, kShort);

std::int32_t match_por_paradigm_verb_steps(RuleBody& b) {
    constexpr Local kBoundary = kParadigmFrame[0];  // parameter 1
    constexpr Local kEnd = kParadigmFrame[1];       // parameter 2
    constexpr Local kNumber = kParadigmFrame[2];    // parameter 3 (in and out)
    b.bind(kBoundary, 1);
    b.bind(kEnd, 2);
    b.bind(kNumber, 3);
    b.fence(0, kc::empty_fence);
    // The ending follows the p of pôr (põe, compomos).
    // judgement: bspush_ca_boa the test of the p is a plain read that
    // fails the procedure at once: nothing after it is ever retried, so no
    // block of alternatives is opened for it (nor closed, bspop_boa).
    if (!string_before(b, Stream::inp, kBoundary, kc::letter_p)) return b.fail();
    if (span_in_set(b, kBoundary, kEnd, kPorSingularEndings)) {
        b.copyvar(kNumber, global::number_sg);
    } else if (span_in_set(b, kBoundary, kEnd, kPorPluralEndings)) {
        b.copyvar(kNumber, global::number_pl);
    } else {
        return b.fail();
    }
    b.write_back(kNumber, 3);
    return b.succeed();
}

// ---- mark_noun_verb ---------------------------------------------------------

// The word, the number code and person the ending gives, and where the
// candidate ending begins.
constexpr auto kNounVerbFrame = frame(kPointer, kPointer, kShort, kShort, kPointer);

std::int32_t mark_noun_verb_steps(RuleBody& b) {
    constexpr Local kStart = kNounVerbFrame[0];  // parameter 1
    constexpr Local kEnd = kNounVerbFrame[1];    // parameter 2
    constexpr Local kNumber = kNounVerbFrame[2];
    constexpr Local kPerson = kNounVerbFrame[3];
    constexpr Local kBoundary = kNounVerbFrame[4];
    constexpr Label kScanEnd = 1;
    constexpr Label kNone = 2;
    constexpr Label kLonger = 3;
    constexpr Label kBoundaryKept = 4;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.numeric_local(kNumber);
    b.numeric_local(kPerson);
    b.pointer_local(kBoundary);
    word_fence(b);

    for (Label step = kScanEnd;;) {
        switch (step) {
            case kScanEnd:  // The last 1, 2, 3 ... letters, shortest first, up to
                     // the word's start.
                b.move_i(kNumber, 0);
                b.move_i(kPerson, 0);
                b.starttest(kNone);
                step = scan_left_from(b, Stream::inp, kEnd) ? kLonger : b.backtrack();
                break;
            case kLonger:
                if (!passes(b)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kLonger);
                step = kBoundaryKept;
                break;
            case kBoundaryKept:  // Two letters at least before the ending, and
                                 // the ending one that a noun and a verb share.
                b.savescptr(kBoundaryKept, kBoundary);
                if (!further(b, 2) || b.call<"is_ambig_noun_verb_ending">(kBoundary, kEnd, kNumber, kPerson) != 0 ||
                    !mark_word(b, kStart, kEnd, kCategory, kNounVerb)) {
                    step = b.backtrack();
                    break;
                }
                b.call<"mark_number">(kStart, kEnd, kNumber);
                // The person, as the ending gives it (none: cat2 stays).
                if (b.test_var_eq(kPerson, 1) == 0) {
                    mark_word(b, kStart, kEnd, kCat2, kFirst);
                } else if (b.test_var_eq(kPerson, 2) == 0) {
                    mark_word(b, kStart, kEnd, kCat2, kSecond);
                } else if (b.test_var_eq(kPerson, 3) == 0) {
                    mark_word(b, kStart, kEnd, kCat2, kThird);
                }
                return b.succeed();
            default:
                return b.fail_at(step, kNone);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("mark_verb_by_rule", kVerbFrame), &mark_verb_by_rule_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("match_verb_pattern", kPatternFrame), &match_verb_pattern_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("match_por_paradigm_verb", kParadigmFrame), &match_por_paradigm_verb_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("mark_noun_verb", kNounVerbFrame), &mark_noun_verb_steps>)

}  // namespace lorvana

// A noun phrase is not spoken with an accent on every content word: in a
// long one (three content words or more) the words between its first and
// its last stressed word lose their stress; in a short one a single word
// may (a short noun before its complement, pão de queijo; a noun after a
// demonstrative; a noun before a pronoun; a pre-nominal word or number
// before its noun). The caller goes on after the noun phrase.
#include <cstdint>

#include "rules/procedures/phrasing/break_test_scans.h"
#include "rules/procedures/phrasing/word_stress_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using namespace phrasing;
using scan_steps::keep_scan_place;
using scan_steps::passes;
using scan_steps::scan_is_at;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;
namespace gp = global::phrasing;

consteval std::uint8_t category(const char* v) { return value_of(Stream::word, "category", v); }
consteval std::uint8_t cat2(const char* v) { return value_of(Stream::word, "cat2", v); }
consteval std::uint8_t subcat(const char* v) { return value_of(Stream::word, "subcat", v); }

// The word's edges (the end in-out); the head's number; the noun phrase's
// end and its two counts; the syllable estimate; the span that loses its
// stress and the walk over it; a word's edges and the letters around it.
constexpr auto kDestressNpsFrame = frame(kPointer, kPointer, kShort, kPointer, kShort, kShort, kShort, kPointer,
                                         kPointer, kPointer, kPointer, kPointer, kPointer, kPointer, kPointer);
constexpr Local kWordStart = kDestressNpsFrame[0];  // parameter 1
constexpr Local kWordEnd = kDestressNpsFrame[1];    // parameter 2 (in-out)
constexpr Local kHeadNumber = kDestressNpsFrame[2];
constexpr Local kNpEnd = kDestressNpsFrame[3];
constexpr Local kNpWords = kDestressNpsFrame[4];
constexpr Local kNpPpCount = kDestressNpsFrame[5];
constexpr Local kSyllables = kDestressNpsFrame[6];
constexpr Local kSpanStart = kDestressNpsFrame[7];
constexpr Local kSpanEnd = kDestressNpsFrame[8];
constexpr Local kCursor = kDestressNpsFrame[9];
constexpr Local kOtherStart = kDestressNpsFrame[10];
constexpr Local kOtherEnd = kDestressNpsFrame[11];
constexpr Local kLettersFrom = kDestressNpsFrame[12];
constexpr Local kLettersTo = kDestressNpsFrame[13];
constexpr Local kBound = kDestressNpsFrame[14];

bool take(RuleBody& b, bool holds) { return holds && passes(b); }

// The word numbers a head may have.
constexpr std::uint8_t kNumbers[] = {
    value_of(Stream::word, "number", "unknown"), value_of(Stream::word, "number", "sg"),
    value_of(Stream::word, "number", "pl"), value_of(Stream::word, "number", "nonapp")};

// A head: a noun, adjective or pronoun that is no infinitive and no proper
// name, and not destressed. Its number is kept and the phrase ends after it.
bool head_here(RuleBody& b, Label label) {
    if (is(b, kCat2, cat2("inf")) || is(b, kSubcat, subcat("prop_name")) ||
        !(is(b, kCategory, category("nounadj")) || is(b, kCat2, cat2("pro"))) ||
        !level_at_least(b, gp::zero_stress_level)) {
        return false;
    }
    for (std::uint8_t number : kNumbers) {
        if (is(b, kWordNumber, number)) b.assign(kHeadNumber, number);
    }
    if (!passes(b)) return false;
    keep_scan_place(b, label, kNpEnd);
    return true;
}

bool head(RuleBody& b, Label label) {
    if (scan_right_from(b, Stream::word, kWordStart) && take(b, is(b, kCat2, cat2("det"))) && head_here(b, label)) {
        return true;
    }
    return scan_right_from(b, Stream::word, kWordStart) && head_here(b, label);
}

bool same_number_as_head(RuleBody& b) {
    return is(b, kWordNumber, static_cast<std::uint8_t>(b.read(kHeadNumber)));
}

void count_up(RuleBody& b, Local count) { b.assign(count, b.read(count) + 1); }

// Short-phrase rule 1: a noun, a preposition and its noun (not a number),
// both accented, and no noun or adjective after them; the first noun's
// edges are kept.
bool noun_with_complement(RuleBody& b, Label label) {
    if (b.test_var_eq(kNpWords, 2) != 0) return false;
    if (scan_within_phrase(b, kNpEnd, true) && is(b, kCategory, category("nounadj"))) return false;
    if (!(scan_left_from(b, Stream::word, kNpEnd) && !is(b, kSubcat, subcat("num")) &&
          take(b, level_above(b, gp::zero_stress_level)) && take(b, is(b, kCategory, category("prep"))))) {
        return false;
    }
    keep_scan_place(b, label, kOtherEnd);
    if (!take(b, level_above(b, gp::zero_stress_level))) return false;
    keep_scan_place(b, label, kOtherStart);
    return true;
}

// Its syllable estimate, from one letter before the noun to one after;
// false when it cannot be made.
bool estimate_of_noun(RuleBody& b, Label label) {
    if (!(scan_left_from(b, Stream::inp, kOtherStart) && passes(b))) return false;
    keep_scan_place(b, label, kLettersFrom);
    if (!(scan_right_from(b, Stream::inp, kOtherEnd) && passes(b))) return false;
    keep_scan_place(b, label, kLettersTo);
    b.assign(kSyllables, 0);
    return b.call<"estimate_por_nsylls">(kSyllables, kLettersFrom, kLettersTo) == 0;
}

// Short-phrase rules 2 and 3, from the phrase's last word leftward: a noun
// after a demonstrative loses its stress; a noun before a pronoun does.
bool noun_after_demonstrative(RuleBody& b, Label label) {
    if (!(scan_left_from(b, Stream::word, kNpEnd) && take(b, is(b, kCategory, category("nounadj"))))) return false;
    keep_scan_place(b, label, kOtherStart);
    return is(b, kSubcat, subcat("dem"));
}
bool noun_before_pronoun(RuleBody& b, Label label) {
    if (!(scan_left_from(b, Stream::word, kNpEnd) && take(b, is(b, kCat2, cat2("pro"))) &&
          take(b, is(b, kCategory, category("nounadj"))))) {
        return false;
    }
    keep_scan_place(b, label, kOtherStart);
    return true;
}

// Short-phrase rule 4: an optional determiner, a pre-nominal word or a
// number, and the noun that ends the phrase (not mais).
bool prenominal_from(RuleBody& b, Label label) {
    if (!(is(b, kSubcat, subcat("leftnp")) || is(b, kSubcat, subcat("num")))) return false;
    keep_scan_place(b, label, kOtherStart);
    return take(b, true) && take(b, is(b, kCategory, category("nounadj")) && !is(b, kSubcat, subcat("mais"))) &&
           scan_is_at(b, kNpEnd);
}
bool prenominal_word(RuleBody& b, Label label) {
    if (scan_right_from(b, Stream::word, kWordStart) && take(b, is(b, kCat2, cat2("det"))) &&
        prenominal_from(b, label)) {
        return true;
    }
    return scan_right_from(b, Stream::word, kWordStart) && prenominal_from(b, label);
}

std::int32_t destress_nps_steps(RuleBody& b) {
    constexpr Label kHead = 1;
    constexpr Label kModifier = 2;
    constexpr Label kComplement = 3;
    constexpr Label kWhichLength = 4;
    constexpr Label kFirstKept = 5;
    constexpr Label kSecondKept = 6;
    constexpr Label kLastKept = 7;
    constexpr Label kWalkTest = 8;
    constexpr Label kWalkWord = 9;
    constexpr Label kWalkNext = 10;
    constexpr Label kShort = 11;
    constexpr Label kDone = 12;
    b.bind(kWordStart, 1);
    b.bind(kWordEnd, 2);
    for (Local slot : {kNpEnd, kSpanStart, kSpanEnd, kCursor, kOtherStart, kOtherEnd, kLettersFrom, kLettersTo, kBound}) {
        b.pointer_local(slot);
    }
    for (Local slot : {kHeadNumber, kNpWords, kNpPpCount, kSyllables}) b.numeric_local(slot);
    stress_fence(b);
    for (Label step = kHead;;) {
        switch (step) {
            case kHead:  // A head, after a determiner or not; none: no noun phrase.
                if (!head(b, kHead)) return b.fail();
                b.assign(kNpWords, 1);
                b.assign(kNpPpCount, 1);
                step = kModifier;
                break;
            case kModifier:  // Up to three agreeing nouns and adjectives.
                step = kComplement;
                if (b.test_var_le(kNpWords, 3) == 0 && scan_right_from(b, Stream::word, kNpEnd) &&
                    !is(b, kCat2, cat2("inf")) && !is(b, kSubcat, subcat("prop_name")) &&
                    is(b, kCategory, category("nounadj")) && same_number_as_head(b) && passes(b)) {
                    keep_scan_place(b, kModifier, kNpEnd);
                    count_up(b, kNpWords);
                    step = kModifier;
                }
                break;
            case kComplement:  // Up to two complements: an unstressed
                               // preposition (no contraction) and its noun.
                step = kWhichLength;
                if (b.test_var_le(kNpPpCount, 2) == 0 && scan_right_from(b, Stream::word, kNpEnd) &&
                    is(b, kCategory, category("prep")) && !is(b, kCat2, cat2("det")) &&
                    take(b, level_below(b, gp::zero_stress_level)) && is(b, kCategory, category("nounadj")) &&
                    take(b, !is(b, kCat2, cat2("inf")))) {
                    keep_scan_place(b, kComplement, kNpEnd);
                    count_up(b, kNpWords);
                    count_up(b, kNpPpCount);
                    step = kComplement;
                }
                break;
            case kWhichLength:  // The caller goes on after the phrase.
                b.copyvar(kWordEnd, kNpEnd);
                if (b.test_var_ge(kNpWords, 3) != 0) {
                    step = kShort;
                    break;
                }
                step = scan_right_from(b, Stream::word, kWordStart) ? kFirstKept : kDone;
                break;
            case kFirstKept:  // A long phrase keeps its first stressed word
                              // (and, with two complements, its second).
            case kSecondKept:
                if (take(b, level_below(b, gp::zero_stress_level))) break;
                if (!take(b, level_at_least(b, gp::zero_stress_level))) {
                    step = kDone;
                    break;
                }
                keep_scan_place(b, step, kSpanStart);
                if (step == kFirstKept && b.test_var_gt(kNpPpCount, 2) == 0) {
                    step = kSecondKept;
                    break;
                }
                step = scan_left_from(b, Stream::word, kNpEnd) ? kLastKept : kDone;
                break;
            case kLastKept:  // ... and its last; those between lose their stress.
                if (take(b, level_below(b, gp::zero_stress_level))) break;
                if (!take(b, level_at_least(b, gp::zero_stress_level))) {
                    step = kDone;
                    break;
                }
                keep_scan_place(b, kLastKept, kSpanEnd);
                start_word_walk(b, kDone, kSpanStart, kSpanEnd, kCursor, kBound);
                step = kWalkTest;
                break;
            case kWalkTest:
                step = b.forall_to_test(kCursor, kBound) != 0 ? b.backtrack() : kWalkWord;
                break;
            case kWalkWord:
                if (scan_right_from(b, Stream::word, kCursor) && level_at_least(b, gp::zero_stress_level)) {
                    b.call<"mark_word_stress">(kCursor, gp::zero_stress_level);
                }
                step = kWalkNext;
                break;
            case kWalkNext:
                step = b.forto_adv_upto_r(kDone, kWalkTest, kWalkWord, Stream::word, kCursor, kBound) != 0
                           ? b.backtrack()
                           : kDone;
                break;
            case kShort:  // A short phrase: the first rule that holds.
                if (noun_with_complement(b, kShort)) {
                    // A long first noun keeps its stress.
                    if (estimate_of_noun(b, kShort) && b.test_var_gt(kSyllables, 3) == 0) {
                        step = kDone;
                        break;
                    }
                } else if (!(noun_after_demonstrative(b, kShort) || noun_before_pronoun(b, kShort) ||
                             prenominal_word(b, kShort))) {
                    step = kDone;
                    break;
                }
                b.call<"mark_word_stress">(kOtherStart, gp::zero_stress_level);
                step = kDone;
                break;
            case kDone:
                b.write_back(kWordEnd, 2);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("destress_nps", kDestressNpsFrame), &destress_nps_steps>)

}  // namespace lorvana

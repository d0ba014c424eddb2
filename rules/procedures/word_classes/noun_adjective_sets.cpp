// The nouns and adjectives of rule module f61_31 that word lists and a
// few sure endings tell: -ção (canção), a plural the plural rule misreads
// (pães), a stem of the list of nouns the verb rules would take (classe,
// interesse), -mento (momento), the -nte and -da words of their stems
// (estudante, entrada), and the degree words (pouco, bastante). The number
// is the plural rule's; a word without a plural ending is singular.
#include <cstdint>

#include "rules/procedures/shared/scan_steps.h"
#include "rules/procedures/shared/set_lookup.h"
#include "rules/procedures/word_classes/word_letters.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace kc = constant::word_classes;
using namespace word_classes;
using scan_steps::keep_scan_place;
using scan_steps::passes;
using scan_steps::string_before;
using scan_steps::unit_has;
using set_lookup::span_in_set;

constexpr std::uint8_t kNounAdj = value_of(Stream::word, "category", "nounadj");
constexpr std::uint8_t kDegree = value_of(Stream::word, "subcat", "degree");
constexpr std::uint8_t kLetterName = field_of(Stream::inp, "name");
constexpr std::uint8_t kLetterA = value_of(Stream::inp, "name", "a");
constexpr std::uint8_t kLetterE = value_of(Stream::inp, "name", "e");
constexpr std::uint8_t kLetterI = value_of(Stream::inp, "name", "i");

constexpr std::int16_t kNounStems = 28;        // set dictionary
constexpr std::int16_t kMisreadPlurals = 29;   // set dictionary
constexpr std::int16_t kStemsBeforeNte = 30;   // set dictionary
constexpr std::int16_t kStemsBeforeDa = 31;    // set dictionary
constexpr std::int16_t kDegreeWords = 32;      // set dictionary

// The word, where its stem ends, where a stem's part before an ending
// ends, and the number code.
constexpr auto kNounAdjSetsFrame = frame(kPointer, kPointer, kPointer, kPointer, kShort);
constexpr Local kStart = kNounAdjSetsFrame[0];  // parameter 1
constexpr Local kEnd = kNounAdjSetsFrame[1];    // parameter 2
constexpr Local kStemEnd = kNounAdjSetsFrame[2];
constexpr Local kBeforeEnding = kNounAdjSetsFrame[3];
constexpr Local kCode = kNounAdjSetsFrame[4];

// Does the stem end in `ending` (`count` letters, matched leftward) after
// an a, an e or an i, and is the stem up to that vowel one of `set`
// (estuda-nte, entra-da)?
bool listed_before(RuleBody& b, Constant ending, std::uint8_t count, std::int16_t set, Label label) {
    if (!string_before(b, Stream::inp, kStemEnd, ending, count)) return false;
    keep_scan_place(b, label, kBeforeEnding);
    const bool vowel = unit_has(b, Stream::inp, kLetterName, kLetterA) ||
                       unit_has(b, Stream::inp, kLetterName, kLetterE) ||
                       unit_has(b, Stream::inp, kLetterName, kLetterI);
    return vowel && passes(b) && span_in_set(b, kStart, kBeforeEnding, set);
}

std::int32_t mark_nounadj_from_sets_steps(RuleBody& b) {
    constexpr Label kBeforeEndingKept = 1;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.pointer_local(kStemEnd);
    b.pointer_local(kBeforeEnding);
    b.numeric_local(kCode);
    word_fence(b);
    b.move_i(kCode, 0);
    bool listed = false;
    if (string_before(b, Stream::inp, kEnd, kc::ending_cao, 3)) {
        // -ção, singular (canção, informação).
        b.copyvar(kCode, global::number_sg);
        listed = true;
    } else if (span_in_set(b, kStart, kEnd, kMisreadPlurals)) {
        // A plural the plural rule misreads (pães, óculos).
        b.copyvar(kCode, global::number_pl);
        listed = true;
    } else {
        // The stem without a plural ending: plural; else the whole word.
        if (b.call<"strip_plural">(kBeforeEnding, kStemEnd, kEnd) == 0) {
            b.copyvar(kCode, global::number_pl);
        } else {
            b.copyvar(kStemEnd, kEnd);
            b.copyvar(kCode, global::number_sg);
        }
        listed = span_in_set(b, kStart, kStemEnd, kNounStems) ||
                 string_before(b, Stream::inp, kStemEnd, kc::ending_mento, 5) ||
                 listed_before(b, kc::ending_nte, 3, kStemsBeforeNte, kBeforeEndingKept) ||
                 listed_before(b, kc::ending_da, 2, kStemsBeforeDa, kBeforeEndingKept);
        // A degree word (pouco, bastante) says so; the mark stays even
        // when the class cannot be marked after it.
        if (!listed && span_in_set(b, kStart, kStemEnd, kDegreeWords)) {
            if (!mark_word(b, kStart, kEnd, kSubcat, kDegree)) return b.fail();
            listed = true;
        }
    }
    if (!listed) return b.fail();
    b.call<"mark_number">(kStart, kEnd, kCode);
    // The class mark is tried a second time before the word is given up.
    if (mark_word(b, kStart, kEnd, kCategory, kNounAdj) || mark_word(b, kStart, kEnd, kCategory, kNounAdj)) {
        return b.succeed();
    }
    return b.fail();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("mark_nounadj_from_sets", kNounAdjSetsFrame), &mark_nounadj_from_sets_steps>)

}  // namespace lorvana

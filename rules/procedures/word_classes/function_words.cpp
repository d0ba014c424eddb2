// The function words that the word-class rules know by their letters
// (rule module f61_31): the possessive determiners (minha, nossos) and em
// or de joined with the indefinite article (numa, duns), each unstressed
// and with the number its last letter gives; and the number mark that
// every word-class rule writes through.
#include <cstdint>

#include "rules/procedures/shared/scan_steps.h"
#include "rules/procedures/shared/set_lookup.h"
#include "rules/procedures/word_classes/word_letters.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace kc = constant::word_classes;
using namespace word_classes;
using set_lookup::span_in_set;

constexpr std::uint8_t kPreposition = value_of(Stream::word, "category", "prep");
constexpr std::uint8_t kDeterminer = value_of(Stream::word, "cat2", "det");
constexpr std::uint8_t kDeterminerNounAdj = value_of(Stream::word, "cat2", "det_nounadj");
constexpr std::uint8_t kPossessive = value_of(Stream::word, "subcat", "poss");
constexpr std::uint8_t kIndefinite = value_of(Stream::word, "subcat", "indef");
constexpr std::uint8_t kNumber = field_of(Stream::word, "number");
constexpr std::uint8_t kSingular = value_of(Stream::word, "number", "sg");
constexpr std::uint8_t kPlural = value_of(Stream::word, "number", "pl");

constexpr std::int16_t kPossessives = 1;           // set dictionary
constexpr std::int16_t kContractedIndefinites = 2;  // set dictionary

// The word's edges; mark_determiners also the number code it hands on.
constexpr auto kWordFrame = frame(kPointer, kPointer);
constexpr auto kDeterminerFrame = frame(kPointer, kPointer, kShort);
constexpr auto kNumberFrame = frame(kPointer, kPointer, kShort);
constexpr Local kStart = kDeterminerFrame[0];  // parameter 1 of each
constexpr Local kEnd = kDeterminerFrame[1];    // parameter 2 of each
constexpr Local kCode = kDeterminerFrame[2];   // mark_determiners: the number code; mark_number: parameter 3

std::int32_t mark_por_funct_words_steps(RuleBody& b) {
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.fence(0, kc::empty_fence);
    // Only the determiners are function words by rule; the others come
    // from the grammatical-category dictionary.
    return b.call<"mark_determiners">(kStart, kEnd) == 0 ? b.succeed() : b.fail();
}

std::int32_t mark_determiners_steps(RuleBody& b) {
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.numeric_local(kCode);
    b.fence(0, kc::empty_fence);
    // A possessive (minhas); a word of both sets is one.
    const bool possessive = span_in_set(b, kStart, kEnd, kPossessives) &&
                            mark_word(b, kStart, kEnd, kCat2, kDeterminerNounAdj) &&
                            mark_word(b, kStart, kEnd, kSubcat, kPossessive);
    if (!possessive) {
        // Else em or de with the indefinite article (numa); a mark that
        // cannot be made fails the procedure, the marks made staying.
        if (!span_in_set(b, kStart, kEnd, kContractedIndefinites) ||
            !mark_word(b, kStart, kEnd, kCategory, kPreposition) || !mark_word(b, kStart, kEnd, kCat2, kDeterminer) ||
            !mark_word(b, kStart, kEnd, kSubcat, kIndefinite)) {
            return b.fail();
        }
    }
    // Plural when the last letter is an s (minhas, nuns), else singular.
    const bool plural = scan_steps::string_before(b, Stream::inp, kEnd, kc::plural_s);
    b.copyvar(kCode, plural ? global::number_pl : global::number_sg);
    b.call<"mark_number">(kStart, kEnd, kCode);
    b.call<"mark_word_stress">(kStart, global::stress_minus_1);
    return b.succeed();
}

std::int32_t mark_number_steps(RuleBody& b) {
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.bind(kCode, 3);
    b.fence(0, kc::empty_fence);
    // The singular code gives sg, the plural code pl; any other code
    // leaves the number as it is. The mark's answer changes nothing.
    const std::int32_t code = b.read(kCode);
    if (code == b.read(global::number_sg)) {
        if (mark_word(b, kStart, kEnd, kNumber, kSingular)) return b.succeed();
    }
    if (code == b.read(global::number_pl)) mark_word(b, kStart, kEnd, kNumber, kPlural);
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("mark_por_funct_words", kWordFrame), &mark_por_funct_words_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("mark_determiners", kDeterminerFrame), &mark_determiners_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("mark_number", kNumberFrame), &mark_number_steps>)

}  // namespace lorvana

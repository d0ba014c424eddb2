// The content words of rule module f61_31: a word that neither the
// lexicon nor the function-word rules classified gets its class from the
// first marker that takes it. Words the disambiguation reads by their
// letters (como, desse, muito, segundo ...) are left open; the stressed
// prepositions (durante, perante) are prepositions; then, in order, a
// proper name, an auxiliary, a number word, the nouns and adjectives of
// the word lists, the verbs of the lists (quotative ones among them), the
// forms that are nouns or verbs, and last the rules on a word's ending.
#include <cstdint>

#include "rules/procedures/shared/set_lookup.h"
#include "rules/procedures/word_classes/word_letters.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace kc = constant::word_classes;
using namespace word_classes;
using set_lookup::span_in_set;

constexpr std::uint8_t kPreposition = value_of(Stream::word, "category", "prep");
constexpr std::uint8_t kNounAdj = value_of(Stream::word, "category", "nounadj");
constexpr std::uint8_t kVerb = value_of(Stream::word, "category", "verb");
constexpr std::uint8_t kNounVerb = value_of(Stream::word, "category", "noun_verb");
constexpr std::uint8_t kInflected = value_of(Stream::word, "cat2", "inflect");
constexpr std::uint8_t kProperName = value_of(Stream::word, "subcat", "prop_name");
constexpr std::uint8_t kQuotative = value_of(Stream::word, "subcat", "quot");
constexpr std::uint8_t kStressLevel = field_of(Stream::word, "stress_level");

constexpr std::int16_t kLeftOpen = 17;               // set dictionary
constexpr std::int16_t kStressedPrepositions = 18;   // set dictionary
constexpr std::int16_t kVerbsTheEndingsMiss = 36;    // set dictionary
constexpr std::int16_t kQuotativeVerbs = 42;         // set dictionary
constexpr std::int16_t kNounOrVerbForms = 33;        // set dictionary

// Every marker of this file: the word's edges, and mark_verb_from_sets
// and mark_noun_verb_from_sets the number code they hand on.
constexpr auto kWordFrame = frame(kPointer, kPointer);
constexpr auto kCodedFrame = frame(kPointer, kPointer, kShort);
constexpr Local kStart = kCodedFrame[0];  // parameter 1
constexpr Local kEnd = kCodedFrame[1];    // parameter 2
constexpr Local kCode = kCodedFrame[2];

void bind_word(RuleBody& b) {
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.fence(0, kc::empty_fence);
}

std::int32_t mark_por_content_word_steps(RuleBody& b) {
    bind_word(b);
    // Words the disambiguation tells apart by their letters stay open.
    if (span_in_set(b, kStart, kEnd, kLeftOpen)) return b.fail();
    // A stressed preposition (durante), at the level of a weak word.
    if (span_in_set(b, kStart, kEnd, kStressedPrepositions) && mark_word(b, kStart, kEnd, kCategory, kPreposition)) {
        b.lpta_rpta_loadp(kStart, kEnd);
        if (b.mark_v(Stream::word, kStressLevel, global::stress_0, 0) == 0) return b.succeed();
    }
    // The first marker that takes the word has classified it.
    const bool marked =
        b.call<"mark_proper_name">(kStart, kEnd) == 0 || b.call<"mark_aux_verb">(kStart, kEnd) == 0 ||
        b.call<"mark_numbers">(kStart, kEnd) == 0 || b.call<"mark_nounadj_from_sets">(kStart, kEnd) == 0 ||
        b.call<"mark_verb_from_sets">(kStart, kEnd) == 0 || b.call<"mark_noun_verb_from_sets">(kStart, kEnd) == 0 ||
        b.call<"mark_prespart">(kStart, kEnd) == 0 || b.call<"mark_inf">(kStart, kEnd) == 0 ||
        b.call<"mark_adverb">(kStart, kEnd) == 0 || b.call<"mark_verb_by_rule">(kStart, kEnd) == 0 ||
        b.call<"mark_nounadj_by_rule">(kStart, kEnd) == 0 || b.call<"mark_noun_verb">(kStart, kEnd) == 0;
    return marked ? b.succeed() : b.fail();
}

std::int32_t mark_proper_name_steps(RuleBody& b) {
    bind_word(b);
    // A capital inside the sentence, not after the marks that open one.
    if (b.call<"is_proper_name">(kStart) != 0) return b.fail();
    return mark_word(b, kStart, kEnd, kCategory, kNounAdj) && mark_word(b, kStart, kEnd, kSubcat, kProperName)
               ? b.succeed()
               : b.fail();
}

// An inflected verb, singular (the word lists hold finite forms).
bool inflected_verb(RuleBody& b) {
    if (!mark_word(b, kStart, kEnd, kCategory, kVerb) || !mark_word(b, kStart, kEnd, kCat2, kInflected)) return false;
    b.call<"mark_number">(kStart, kEnd, kCode);
    return true;
}

std::int32_t mark_verb_from_sets_steps(RuleBody& b) {
    bind_word(b);
    b.numeric_local(kCode);
    b.copyvar(kCode, global::number_sg);
    // A verb the ending rules miss (diz, quer, pôs); a hit whose marks
    // cannot be made goes on to the quotative verbs.
    if (span_in_set(b, kStart, kEnd, kVerbsTheEndingsMiss) && inflected_verb(b)) return b.succeed();
    // A verb that introduces what is said (disse, perguntou).
    if (span_in_set(b, kStart, kEnd, kQuotativeVerbs) && mark_word(b, kStart, kEnd, kSubcat, kQuotative) &&
        inflected_verb(b)) {
        return b.succeed();
    }
    return b.fail();
}

std::int32_t mark_noun_verb_from_sets_steps(RuleBody& b) {
    bind_word(b);
    b.numeric_local(kCode);
    b.copyvar(kCode, global::number_sg);
    // A form that is as often a noun as a verb (conta, volta, jogo).
    if (!span_in_set(b, kStart, kEnd, kNounOrVerbForms) || !mark_word(b, kStart, kEnd, kCategory, kNounVerb)) {
        return b.fail();
    }
    b.call<"mark_number">(kStart, kEnd, kCode);
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("mark_por_content_word", kWordFrame), &mark_por_content_word_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("mark_proper_name", kWordFrame), &mark_proper_name_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("mark_verb_from_sets", kCodedFrame), &mark_verb_from_sets_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("mark_noun_verb_from_sets", kCodedFrame), &mark_noun_verb_from_sets_steps>)

}  // namespace lorvana

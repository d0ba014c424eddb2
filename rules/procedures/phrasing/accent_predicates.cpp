// The Portuguese accent predicates of rule module f61_32, asked by the
// accent rules about one stressed word: is it an adverb or a place or time
// word that opens the sentence ("Ontem, ele saiu.", "Em casa, ..."), the
// verb that opens a verb phrase after a low-high accent, an emphatic word
// ("mais", "muito", "bem" in "bem mais bonito"), the first of two stressed
// nouns or adjectives ("o menino alto e a menina"), or the verb that opens
// the sentence before a relative pronoun ("Sei que ela vem.")? Each only
// answers: nothing is marked, either way.
#include <cstdint>

#include "rules/procedures/phrasing/word_stress_scans.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using namespace word_stress;
using place_tests::same_place;
using scan_steps::passes;
using scan_steps::scan_is_at;

constexpr std::uint8_t kTimeWord = value_of(Stream::word, "subcat", "timex");
constexpr std::uint8_t kPlaceWord = value_of(Stream::word, "subcat", "placex");
constexpr std::uint8_t kNumeral = value_of(Stream::word, "subcat", "num");
constexpr std::uint8_t kProperName = value_of(Stream::word, "subcat", "prop_name");
constexpr std::uint8_t kLeftNp = value_of(Stream::word, "subcat", "leftnp");
constexpr std::uint8_t kMais = value_of(Stream::word, "subcat", "mais");
constexpr std::uint8_t kMuito = value_of(Stream::word, "subcat", "muito");
constexpr std::uint8_t kSer = value_of(Stream::word, "subcat", "ser");
constexpr std::uint8_t kLowHigh = value_of(Stream::word, "acc_valu", "lsh");

// Every predicate: the word's start; the places kept while matching.
constexpr auto kPredicateFrame = frame(kPointer, kPointer, kPointer);
constexpr Local kStart = kPredicateFrame[0];  // parameter 1
constexpr Local kX = kPredicateFrame[1];
constexpr Local kY = kPredicateFrame[2];

// The locals every predicate has, and its fence.
void open_predicate(RuleBody& b) {
    b.bind(kStart, 1);
    b.pointer_local(kX);
    b.pointer_local(kY);
    phrase_fence(b);
}

// judgement: savescptr in every predicate here each alternative is tried
// by scanning anew from the word's edge, and the place X is that edge: a
// retry at a sync mark coincident with it meets the same words, and the
// predicates change nothing, so neither changes an answer.

// ---- is_sentential_adverb ------------------------------------------------

// The word, passed leftward, is a preposition, and the scan then stands
// at the start of the major phrase.
bool preposition_opens_phrase(RuleBody& b) {
    return takes(b, kCategory, kPreposition) && scan_is_at(b, global::major_phrase_start);
}

std::int32_t is_sentential_adverb_steps(RuleBody& b) {
    open_predicate(b);
    // 1. An adverb that opens the major phrase ("Ontem, ...").
    if (same_place(b, kStart, global::major_phrase_start) && words_right(b, kStart) &&
        takes(b, kCategory, kAdverb)) {
        return b.succeed();
    }
    // 2. A noun, adjective, time or place word (no numeral) after a
    // preposition that opens the major phrase, maybe with a determiner or
    // pronoun between ("Em casa, ...", "No domingo, ...").
    if (!words_right(b, kStart)) return b.fail();
    if (!((is(b, kCategory, kNounAdj) || is(b, kSubcat, kTimeWord) || is(b, kSubcat, kPlaceWord)) &&
          !is(b, kSubcat, kNumeral) && passes(b))) {
        return b.fail();
    }
    const auto left = [&] { return words_left(b, kStart); };
    if ((left() && preposition_opens_phrase(b)) ||
        (left() && takes(b, kCat2, kDeterminer) && preposition_opens_phrase(b)) ||
        (left() && takes(b, kCat2, kPronoun) && preposition_opens_phrase(b))) {
        return b.succeed();
    }
    return b.fail();
}

// ---- is_start_VP -----------------------------------------------------------

// The word at the scan is a noun, adjective or pronoun with a low-high
// accent; the scan passes it.
bool takes_low_high_word(RuleBody& b) {
    return (is(b, kCategory, kNounAdj) || is(b, kCat2, kPronoun)) && is(b, kAccent, kLowHigh) && passes(b);
}

std::int32_t is_start_VP_steps(RuleBody& b) {
    open_predicate(b);
    // 1, 2. Leftward: the accented word, maybe after an adverb, a pronoun,
    // or a pronoun and an adverb nearer the word.
    const auto left = [&] { return words_left(b, kStart); };
    const bool context = (left() && takes_low_high_word(b)) ||
                         (left() && takes(b, kCategory, kAdverb) && takes_low_high_word(b)) ||
                         (left() && takes(b, kCat2, kPronoun) && takes_low_high_word(b)) ||
                         (left() && takes(b, kCat2, kPronoun) && takes(b, kCategory, kAdverb) &&
                          takes_low_high_word(b));
    if (!context) return b.fail();
    // 3. The word is a verb or auxiliary.
    if (words_right(b, kStart) &&
        (is(b, kCategory, kAuxiliary) || is(b, kCategory, kVerb) || is(b, kCategory, kNounVerb)) && passes(b)) {
        return b.succeed();
    }
    return b.fail();
}

// ---- is_emphatic_word ------------------------------------------------------

std::int32_t is_emphatic_word_steps(RuleBody& b) {
    open_predicate(b);
    const auto left = [&] { return words_left(b, kStart); };
    const auto right = [&] { return words_right(b, kStart); };
    // 1. "mais" after a left-of-noun-phrase word, before a noun or
    // adjective ("bem mais bonito"): the emphasis is the first word's.
    if (left() && takes(b, kSubcat, kLeftNp) && right() && takes(b, kSubcat, kMais) &&
        takes(b, kCategory, kNounAdj)) {
        return b.fail();
    }
    // 2. "mais" between two nouns or adjectives, before ser.
    if (left() && takes(b, kCategory, kNounAdj) && right() && takes(b, kSubcat, kMais) &&
        takes(b, kCategory, kNounAdj) && takes(b, kSubcat, kSer)) {
        return b.fail();
    }
    // 3. A left-of-noun-phrase word before "mais" and a noun or adjective.
    if (right() && takes(b, kSubcat, kLeftNp) && takes(b, kSubcat, kMais) && takes(b, kCategory, kNounAdj)) {
        return b.succeed();
    }
    // 4, 5. "mais" and "muito" themselves.
    if (right() && takes(b, kSubcat, kMais)) return b.succeed();
    if (!right()) return b.fail();
    return takes(b, kSubcat, kMuito) ? b.succeed() : b.fail();
}

// ---- is_first_adjacent_noun_accent -----------------------------------------

// A verb, or a form that can be a noun or a verb, that the scan can pass.
bool takes_any_verb(RuleBody& b) { return (is(b, kCategory, kVerb) || is(b, kCategory, kNounVerb)) && passes(b); }

std::int32_t is_first_adjacent_noun_accent_steps(RuleBody& b) {
    open_predicate(b);
    // 1. Past this word and the next; an emphatic next word has the accent.
    if (words_right(b, kStart) && passes(b)) {
        scan_steps::keep_scan_place(b, 1, kX);
        if (passes(b) && b.call<"is_emphatic_word">(kX) == 0) return b.fail();
    }
    // 2. After an unstressed word, a stressed noun or adjective (no name,
    // numeral or left-of-noun-phrase word), and another; no verb next.
    if (!words_left(b, kStart)) return b.fail();
    if (!(level_below(b, std::int16_t{1}) && passes(b))) return b.fail();
    if (!(words_right(b, kStart) && is(b, kCategory, kNounAdj) && !is(b, kSubcat, kProperName) &&
          !is(b, kSubcat, kNumeral) && !is(b, kSubcat, kLeftNp) && level_above(b, std::int16_t{0}) && passes(b))) {
        return b.fail();
    }
    if (!(is(b, kCategory, kNounAdj) && level_above(b, std::int16_t{0}) && passes(b))) return b.fail();
    return takes_any_verb(b) ? b.fail() : b.succeed();
}

// ---- is_initial_matrix_verb ------------------------------------------------

// Scans that read past the phrase: a sentence may open with its verb in
// a phrase of its own.
std::int32_t is_initial_matrix_verb_steps(RuleBody& b) {
    b.bind(kStart, 1);
    b.pointer_local(kX);
    b.pointer_local(kY);
    b.fence(0, constant::phrasing::no_streams);
    // 1, 2. Leftward: the phrase's edge right there, or after one
    // unstressed word that is no conjunction and no relative pronoun.
    if (!words_left(b, kStart)) return b.fail();
    const bool at_edge =
        at_phrase_edge(b) ||
        (words_left(b, kStart) && level_below(b, global::stress_1) && !is(b, kCategory, kCoordinator) &&
         !is(b, kCategory, kRelative) && passes(b) && at_phrase_edge(b));
    if (!at_edge) return b.fail();
    // 3. A verb, and a relative pronoun after it.
    if (words_right(b, kStart) && takes(b, kCategory, kVerb) && takes(b, kCategory, kRelative)) return b.succeed();
    return b.fail();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("is_sentential_adverb", kPredicateFrame), &is_sentential_adverb_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("is_start_VP", kPredicateFrame), &is_start_VP_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("is_emphatic_word", kPredicateFrame), &is_emphatic_word_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("is_first_adjacent_noun_accent", kPredicateFrame),
                  &is_first_adjacent_noun_accent_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("is_initial_matrix_verb", kPredicateFrame), &is_initial_matrix_verb_steps>)

}  // namespace lorvana

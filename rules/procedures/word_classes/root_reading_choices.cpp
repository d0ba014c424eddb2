// The two choices of rule module f61_31 that the root dictionary asks for
// a root with two readings, once every word of the sentence has its class.
// disambiguate_noun_from_adj answers whether the word is a noun: not after
// ser or estar (é travessa), but after a preposition, a determiner, a
// possessive, a pronoun, a number or a verb (a travessa). disambiguate_
// travesso sets its flag to 1 unless the word has a noun's context: de and
// a common noun after it (travessa de prata), or a preposition and a noun
// or adjective before it (na bela travessa).
#include <cstdint>

#include "rules/procedures/shared/scan_steps.h"
#include "rules/procedures/word_classes/function_word_context.h"
#include "rules/procedures/word_classes/word_letters.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace kc = constant::word_classes;
using namespace word_classes;
using scan_steps::onto_stream;
using scan_steps::passes;
using scan_steps::scan_right_from;

constexpr std::uint8_t kNounAdj = value_of(Stream::word, "category", "nounadj");
constexpr std::uint8_t kVerb = value_of(Stream::word, "category", "verb");
constexpr std::uint8_t kPreposition = value_of(Stream::word, "category", "prep");
constexpr std::uint8_t kDeterminer = value_of(Stream::word, "cat2", "det");
constexpr std::uint8_t kPronoun = value_of(Stream::word, "cat2", "pro");
constexpr std::uint8_t kPossessive = value_of(Stream::word, "subcat", "poss");
constexpr std::uint8_t kNumeral = value_of(Stream::word, "subcat", "num");
constexpr std::uint8_t kSer = value_of(Stream::word, "subcat", "ser");
constexpr std::uint8_t kEstar = value_of(Stream::word, "subcat", "estar");
constexpr std::uint8_t kProperName = value_of(Stream::word, "subcat", "prop_name");

// disambiguate_noun_from_adj: the word's start. disambiguate_travesso: its
// edges, the flag, and the left edge of the preposition two words back.
constexpr auto kNounFrame = frame(kPointer);
constexpr auto kTravessoFrame = frame(kPointer, kPointer, kShort, kPointer);
constexpr Local kStart = kTravessoFrame[0];  // parameter 1
constexpr Local kEnd = kTravessoFrame[1];    // parameter 2
constexpr Local kFlag = kTravessoFrame[2];   // parameter 3, in and out
constexpr Local kPrepositionStart = kTravessoFrame[3];

// The unit at the scan is ser or estar, and the scan passes it.
bool copula_passed(RuleBody& b) { return (has(b, kSubcat, kSer) || has(b, kSubcat, kEstar)) && passes(b); }

// A preposition, determiner, possessive, pronoun or number at the scan.
bool noun_context_at_scan(RuleBody& b) {
    return has(b, kCategory, kPreposition) || has(b, kCat2, kDeterminer) || has(b, kSubcat, kPossessive) ||
           has(b, kCat2, kPronoun) || has(b, kSubcat, kNumeral);
}

// ---- disambiguate_noun_from_adj -------------------------------------------------

std::int32_t disambiguate_noun_from_adj_steps(RuleBody& b) {
    b.bind(kStart, 1);
    phrase_fence(b);
    // Step 2: after ser or estar, or after them and one word that is no
    // determiner-like word (é muito travessa), the adjective.
    if (at_previous(b, kStart) && copula_passed(b)) return b.fail();
    if (at_previous(b, kStart) && !noun_context_at_scan(b) && passes(b) && copula_passed(b)) return b.fail();
    // Step 3: after a determiner-like word or a verb, the noun.
    if (at_previous(b, kStart) && (noun_context_at_scan(b) || has(b, kCategory, kVerb)) && passes(b)) {
        return b.succeed();
    }
    return b.fail();
}

// ---- disambiguate_travesso -----------------------------------------------------

// Step 2: after the word, with gaps on word around it, the letters de and
// then a word that is no name (travessa de prata).
bool de_and_noun_after(RuleBody& b) {
    return scan_right_from(b, Stream::word, kEnd) && b.advanc() == 0 && onto_stream(b, Stream::inp) &&
           then(b, kc::word_de, 2) && onto_stream(b, Stream::word) && b.advanc() == 0 &&
           !has(b, kSubcat, kProperName) && passes(b);
}

// Step 3: a noun or adjective, and before it a preposition whose first
// letters are na, da, pe or num (na bela travessa, da velha travessa).
bool preposition_and_noun_before(RuleBody& b) {
    constexpr Label kPlaceKept = 1;
    if (!(at_previous(b, kStart) && has(b, kCategory, kNounAdj) && passes(b) && has(b, kCategory, kPreposition) &&
          passes(b))) {
        return false;
    }
    // judgement: disambiguate_travesso the preposition's left edge is kept
    // as a read: a retry at a coincident sync meets the same letters.
    scan_steps::keep_scan_place(b, kPlaceKept, kPrepositionStart);
    const auto begins = [&b](Constant letters, std::uint8_t count) {
        return scan_right_from(b, Stream::inp, kPrepositionStart) && then(b, letters, count);
    };
    return begins(kc::prep_na, 2) || begins(kc::prep_da, 2) || begins(kc::prep_pe, 2) || begins(kc::prep_num, 3);
}

std::int32_t disambiguate_travesso_steps(RuleBody& b) {
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.bind(kFlag, 3);
    b.pointer_local(kPrepositionStart);
    phrase_fence(b);
    // A noun's context keeps the flag as the caller passed it; none sets
    // it to 1.
    if (!de_and_noun_after(b) && !preposition_and_noun_before(b)) b.move_i(kFlag, 1);
    b.write_back(kFlag, 3);
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("disambiguate_noun_from_adj", kNounFrame), &disambiguate_noun_from_adj_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("disambiguate_travesso", kTravessoFrame), &disambiguate_travesso_steps>)

}  // namespace lorvana

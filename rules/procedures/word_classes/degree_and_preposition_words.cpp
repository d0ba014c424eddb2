// Five more ambiguous content words of rule module f61_31, each read from
// its neighbours and its phrase. mais is a noun after a determiner (o
// mais bonito), an adverb at its phrase's end (quero mais.); mesmo is a
// noun after a determiner or a possessive (o mesmo), else the adverb;
// muito is a noun after ser (é muito), an adverb after a verb at its
// phrase's end (corre muito.), a noun first in its phrase before a noun;
// segundo is the preposition first in its major phrase (segundo ele), or
// before an article, a determiner, a pronoun or a number (segundo o
// jornal), else the number (o segundo); sobre is a noun after the
// singular definite article (o sobre), the verb sobrar before an enclitic
// or a preposition, or after a relative (que sobre), else the unstressed
// preposition (sobre a mesa).
#include <cstdint>

#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/procedures/word_classes/content_word_context.h"
#include "rules/procedures/word_classes/function_word_context.h"
#include "rules/procedures/word_classes/word_letters.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace kc = constant::word_classes;
using namespace word_classes;
using place_tests::same_place;
using scan_steps::boundary_at_scan;
using scan_steps::passes;
using scan_steps::scan_left_from;

constexpr std::uint8_t kAdverb = value_of(Stream::word, "category", "adv");
constexpr std::uint8_t kNounAdj = value_of(Stream::word, "category", "nounadj");
constexpr std::uint8_t kNounVerb = value_of(Stream::word, "category", "noun_verb");
constexpr std::uint8_t kVerb = value_of(Stream::word, "category", "verb");
constexpr std::uint8_t kPreposition = value_of(Stream::word, "category", "prep");
constexpr std::uint8_t kRelative = value_of(Stream::word, "category", "relpro");
constexpr std::uint8_t kNegation = value_of(Stream::word, "category", "neg");
constexpr std::uint8_t kDeterminer = value_of(Stream::word, "cat2", "det");
constexpr std::uint8_t kPronounOrDeterminer = value_of(Stream::word, "cat2", "pro_det");
constexpr std::uint8_t kPossessive = value_of(Stream::word, "subcat", "poss");
constexpr std::uint8_t kNumeral = value_of(Stream::word, "subcat", "num");
constexpr std::uint8_t kOrdinal = value_of(Stream::word, "subcat", "ord");
constexpr std::uint8_t kSer = value_of(Stream::word, "subcat", "ser");
constexpr std::uint8_t kSubcatA = value_of(Stream::word, "subcat", "a");
constexpr std::uint8_t kDegree = value_of(Stream::word, "subcat", "degree");
constexpr std::uint8_t kSubject = value_of(Stream::word, "subcat", "subj");
constexpr std::uint8_t kObject = value_of(Stream::word, "subcat", "obj");
constexpr std::uint8_t kDefinite = value_of(Stream::word, "subcat", "def");
constexpr std::uint8_t kMesmo = value_of(Stream::word, "subcat", "mesmo");
constexpr std::uint8_t kSentenceAdverb = value_of(Stream::word, "subcat", "sentadv");
constexpr std::uint8_t kSingular = value_of(Stream::word, "number", "sg");

// The word, and sobre the places around its second phone.
constexpr auto kWordFrame = frame(kPointer, kPointer);
constexpr auto kSobreFrame = frame(kPointer, kPointer, kPointer, kPointer);
constexpr Local kStart = kSobreFrame[0];  // parameter 1
constexpr Local kEnd = kSobreFrame[1];    // parameter 2
constexpr Local kLeft = kSobreFrame[2];
constexpr Local kRight = kSobreFrame[3];

constexpr Label kPlaceKept = 1;

// The previous word has `value` of `field`, and the scan passes it.
bool previous_is(RuleBody& b, std::uint8_t field, std::uint8_t value) {
    return previous_has(b, kStart, field, value) && passes(b);
}
bool next_is(RuleBody& b, std::uint8_t field, std::uint8_t value) { return next_has(b, kEnd, field, value); }
bool preposition_passed(RuleBody& b) { return has(b, kCategory, kPreposition) && passes(b); }

// Does the word begin its phrase (a boundary of the phrase among the syncs
// at its start)?
bool first_in_phrase(RuleBody& b) {
    return scan_left_from(b, Stream::word, kStart) && boundary_at_scan(b, kc::neighbour_fence);
}

// Does the word begin the major phrase?
bool first_in_major_phrase(RuleBody& b) { return same_place(b, kStart, global::major_phrase_start); }

// ---- disambiguate_mais --------------------------------------------------------

std::int32_t disambiguate_mais_steps(RuleBody& b) {
    bind_word_in_phrase(b, kStart, kEnd);
    bool noun = true;
    if (previous_is(b, kCat2, kDeterminer)) {
        // Rule 1: after a determiner, the noun (o mais bonito).
        noun = true;
    } else if (scan_left_from(b, Stream::inton_phr, kEnd)) {
        // Rule 2: last in its phrase, the adverb (quero mais.).
        noun = false;
    } else if (first_in_phrase(b)) {
        // Rule 3: first in its phrase, the noun before a noun or a
        // noun-or-verb form (mais gente), else the adverb.
        noun = next_is(b, kCategory, kNounAdj) || next_is(b, kCategory, kNounVerb);
    } else if (!last_pass(b)) {
        return b.fail();
    }
    // Rule 4: the noun, in the last pass. A mark that cannot be made is
    // left.
    mark_word(b, kStart, kEnd, kCategory, noun ? kNounAdj : kAdverb);
    return b.succeed();
}

// ---- disambiguate_mesmo -------------------------------------------------------

// mesmo as the noun: its marks, in order; false when one cannot be made.
bool mesmo_noun(RuleBody& b) {
    return mark_word(b, kStart, kEnd, kCategory, kNounAdj) && mark_word(b, kStart, kEnd, kSubcat, kMesmo);
}

std::int32_t disambiguate_mesmo_steps(RuleBody& b) {
    bind_word_in_phrase(b, kStart, kEnd);
    const bool noun = previous_is(b, kCat2, kDeterminer) || previous_is(b, kCat2, kPronounOrDeterminer) ||
                      previous_is(b, kSubcat, kPossessive) || previous_is(b, kSubcat, kNumeral);
    // Rule 1: after a determiner, a possessive or a number, the noun (o
    // mesmo); rule 2: in the last pass, the adverb (ele mesmo).
    if (!noun && !last_pass(b)) return b.fail();
    if (!noun && mark_word(b, kStart, kEnd, kCategory, kAdverb) && mark_word(b, kStart, kEnd, kSubcat, kMesmo)) {
        return b.succeed();
    }
    // The noun, and the adverb whose marks could not be made; tried once
    // more before the procedure fails.
    return mesmo_noun(b) || mesmo_noun(b) ? b.succeed() : b.fail();
}

// ---- disambiguate_muito -------------------------------------------------------

std::int32_t disambiguate_muito_steps(RuleBody& b) {
    bind_word_in_phrase(b, kStart, kEnd);
    bool noun = true;
    if (previous_is(b, kSubcat, kSer)) {
        // Rule 1: after ser, the noun (é muito).
        noun = true;
    } else if (previous_is(b, kCategory, kVerb) && phrase_ends_at(b, kEnd)) {
        // Rule 2: after a verb, last in its phrase, the adverb (corre
        // muito.).
        noun = false;
    } else if (first_in_phrase(b) && next_is(b, kCategory, kNounAdj)) {
        // Rule 3: first in its phrase before a noun, the noun (muito
        // obrigado).
        noun = true;
    } else {
        // Rule 4: nothing decides, in either pass.
        return b.fail();
    }
    if (noun) {
        if (mark_word(b, kStart, kEnd, kCategory, kNounAdj)) mark_word(b, kStart, kEnd, kNumber, kSingular);
    } else {
        mark_word(b, kStart, kEnd, kCategory, kAdverb);
    }
    return b.succeed();
}

// ---- disambiguate_segundo -----------------------------------------------------

std::int32_t disambiguate_segundo_steps(RuleBody& b) {
    bind_word_in_phrase(b, kStart, kEnd);
    bool preposition = false;
    if (first_in_major_phrase(b) && !phrase_ends_at(b, kEnd)) {
        // Rule 1: first in its major phrase, not alone in its phrase, the
        // preposition (segundo ele, ...).
        preposition = true;
    } else if (previous_is(b, kSubcat, kSubcatA) || previous_is(b, kCat2, kDeterminer)) {
        // Rule 2: after an article or a determiner, the number (o segundo).
        preposition = false;
    } else if (own(b, kStart, kSubcat, kNumeral) || own(b, kStart, kSubcat, kOrdinal)) {
        // Rule 3: a word marked as a number.
        preposition = false;
    } else if (next_is(b, kSubcat, kSubcatA) ||
               (next_has(b, kEnd, kCat2, kDeterminer) && !has(b, kCategory, kPreposition)) ||
               next_is(b, kSubcat, kNumeral) || next_is(b, kSubcat, kPossessive) || next_is(b, kSubcat, kDegree) ||
               next_is(b, kSubcat, kSubject) || next_is(b, kSubcat, kObject)) {
        // Rules 4 and 5: before an article, a determiner, a number, a
        // possessive, a degree word or a pronoun, the preposition
        // (segundo o jornal, segundo eles).
        preposition = true;
    } else if (!last_pass(b)) {
        return b.fail();
    }
    // Rule 6: the number, in the last pass. Each mark only when the one
    // before it was made.
    if (preposition) {
        // Unstressed, and a sentence adverb when it begins the major
        // phrase.
        if (mark_word(b, kStart, kEnd, kCategory, kPreposition) &&
            mark_word_level(b, kStart, kEnd, kStressLevel, 0) && first_in_major_phrase(b)) {
            mark_word(b, kStart, kEnd, kSubcat, kSentenceAdverb);
        }
    } else if (mark_word(b, kStart, kEnd, kCategory, kNounAdj) && mark_word(b, kStart, kEnd, kNumber, kSingular)) {
        mark_word(b, kStart, kEnd, kSubcat, kNumeral);
    }
    return b.succeed();
}

// ---- disambiguate_sobre -------------------------------------------------------

// sobre after a relative and a preposition, perhaps with a negation
// before (de que sobre, de que não sobre): the verb sobrar.
bool relative_clause_before(RuleBody& b) {
    return (previous_is(b, kCategory, kRelative) && preposition_passed(b)) ||
           (previous_is(b, kCategory, kNegation) && has(b, kCategory, kRelative) && passes(b) &&
            preposition_passed(b));
}

std::int32_t disambiguate_sobre_steps(RuleBody& b) {
    bind_word_in_phrase(b, kStart, kEnd);
    b.pointer_local(kLeft);
    b.pointer_local(kRight);
    enum class Reading { noun, verb, preposition };
    Reading reading = Reading::preposition;
    if (at_previous(b, kStart) && has(b, kCat2, kDeterminer) && has(b, kNumber, kSingular) &&
        has(b, kSubcat, kDefinite) && passes(b)) {
        // Rule 1: after the singular definite article, the noun (o sobre,
        // the envelope).
        reading = Reading::noun;
    } else if (clitic_follows(b, kStart, kEnd) || next_is(b, kCategory, kPreposition) ||
               relative_clause_before(b)) {
        // Rules 2 to 4: before an enclitic or a preposition, or in a
        // relative clause, the verb sobrar (sobre-lhe, que sobre).
        reading = Reading::verb;
    } else if (!last_pass(b)) {
        return b.fail();
    }
    // Rule 5: the preposition, in the last pass. A mark that cannot be
    // made ends the reading, with success.
    if (reading == Reading::preposition) {
        if (mark_word(b, kStart, kEnd, kCategory, kPreposition) &&
            mark_word_level(b, kStart, kEnd, kStressLevel, 0)) {
            b.call<"mark_word_stress">(kStart, global::stress_minus_1);
        }
        return b.succeed();
    }
    if (reading == Reading::noun) {
        if (mark_word(b, kStart, kEnd, kCategory, kNounAdj) && mark_word(b, kStart, kEnd, kNumber, kSingular) &&
            mark_word_level(b, kStart, kEnd, kStressLevel, 1)) {
            b.call<"mark_word_stress">(kStart, global::stress_1);
        }
        return b.succeed();
    }
    // The verb sobrar, its second phone the closed o.
    return closed_o_verb(b, kStart, kEnd, kLeft, kRight, kPlaceKept);
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("disambiguate_mais", kWordFrame), &disambiguate_mais_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("disambiguate_mesmo", kWordFrame), &disambiguate_mesmo_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("disambiguate_muito", kWordFrame), &disambiguate_muito_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("disambiguate_segundo", kWordFrame), &disambiguate_segundo_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("disambiguate_sobre", kSobreFrame), &disambiguate_sobre_steps>)

}  // namespace lorvana

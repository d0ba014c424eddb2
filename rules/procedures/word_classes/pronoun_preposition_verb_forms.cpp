// Pronouns, contracted prepositions and verb forms of rule module f61_31,
// each chosen from its neighbours. nos is the pronoun before a verb form
// or after a hyphen (ele nos viu), the contraction before a plural noun or
// a name (nos livros); pelo, pela, pelos, pelas are the noun after a
// determiner of their number (o pelo), the verb pelar after a singular
// subject or before a noun of another number, said with its open e (ele
// pela: péla), else the contraction (pelo caminho); por is the
// preposition; se is the pronoun in the contexts of a clitic (lembra-se,
// vai se casar), else the conjunction (se ele vier); são is a name before
// a name (São Paulo), the noun after a singular determiner or noun (o
// são), else the verb (eles são).
#include <cstdint>

#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/procedures/word_classes/function_word_context.h"
#include "rules/procedures/word_classes/word_letters.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace kc = constant::word_classes;
using namespace word_classes;
using place_tests::different_places;
using scan_steps::keep_scan_place;
using scan_steps::passes;
using scan_steps::scan_is_at;
using scan_steps::scan_right_from;
using scan_steps::string_before;

constexpr std::uint8_t kBare = value_of(Stream::word, "category", "bare");
constexpr std::uint8_t kNounAdj = value_of(Stream::word, "category", "nounadj");
constexpr std::uint8_t kPreposition = value_of(Stream::word, "category", "prep");
constexpr std::uint8_t kVerb = value_of(Stream::word, "category", "verb");
constexpr std::uint8_t kNegation = value_of(Stream::word, "category", "neg");
constexpr std::uint8_t kRelative = value_of(Stream::word, "category", "relpro");
constexpr std::uint8_t kAdverb = value_of(Stream::word, "category", "adv");
constexpr std::uint8_t kConjunction = value_of(Stream::word, "category", "coord");
constexpr std::uint8_t kDeterminer = value_of(Stream::word, "cat2", "det");
constexpr std::uint8_t kPronoun = value_of(Stream::word, "cat2", "pro");
constexpr std::uint8_t kPronounOrDeterminer = value_of(Stream::word, "cat2", "pro_det");
constexpr std::uint8_t kInflected = value_of(Stream::word, "cat2", "inflect");
constexpr std::uint8_t kObject = value_of(Stream::word, "subcat", "obj");
constexpr std::uint8_t kSubject = value_of(Stream::word, "subcat", "subj");
constexpr std::uint8_t kDefinite = value_of(Stream::word, "subcat", "def");
constexpr std::uint8_t kDemonstrative = value_of(Stream::word, "subcat", "dem");
constexpr std::uint8_t kProperName = value_of(Stream::word, "subcat", "prop_name");
constexpr std::uint8_t kSubcatA = value_of(Stream::word, "subcat", "a");
constexpr std::uint8_t kSubcatPor = value_of(Stream::word, "subcat", "por");
constexpr std::uint8_t kSubcatSe = value_of(Stream::word, "subcat", "se");
constexpr std::uint8_t kSer = value_of(Stream::word, "subcat", "ser");
constexpr std::uint8_t kSingular = value_of(Stream::word, "number", "sg");
constexpr std::uint8_t kPlural = value_of(Stream::word, "number", "pl");
constexpr std::uint8_t kUnknownNumber = value_of(Stream::word, "number", "unknown");

// The auxiliaries before se and an infinitive or participle (vai se
// casar, tinha se levantado).
constexpr std::uint8_t kAuxiliaries[] = {
    value_of(Stream::word, "subcat", "haver"), value_of(Stream::word, "subcat", "estar"),
    value_of(Stream::word, "subcat", "ter"),   value_of(Stream::word, "subcat", "fazer"),
    value_of(Stream::word, "subcat", "ir"),    value_of(Stream::word, "subcat", "dever"),
};

// The word and the reading chosen; pelo also the places around its
// second phone and its number (a word token, whose number field is read
// and written); se the place after the next word; são the next word's
// edges.
constexpr auto kReadingFrame = frame(kPointer, kPointer, kShort);
constexpr auto kPeloFrame = frame(kPointer, kPointer, kShort, kPointer, kPointer, token_of(Stream::word));
constexpr auto kSeFrame = frame(kPointer, kPointer, kShort, kPointer);
constexpr auto kSaoFrame = frame(kPointer, kPointer, kPointer, kPointer);
constexpr Local kStart = kReadingFrame[0];  // parameter 1
constexpr Local kEnd = kReadingFrame[1];    // parameter 2
constexpr Local kReading = kReadingFrame[2];
constexpr Local kAfterFirst = kPeloFrame[3];
constexpr Local kAfterSecond = kPeloFrame[4];
constexpr Local kOwnNumber = kPeloFrame[5];
constexpr Local kAfterNext = kSeFrame[3];
constexpr Local kNextStart = kSaoFrame[2];
constexpr Local kNextEnd = kSaoFrame[3];

// ---- disambiguate_nos -------------------------------------------------------

std::int32_t disambiguate_nos_steps(RuleBody& b) {
    bind_word_in_phrase(b, kStart, kEnd);
    b.numeric_local(kReading);
    if (next_has(b, kEnd, kCat2, kInflected) || after_hyphen(b, kStart)) {
        // Before a verb form (ele nos viu), or an enclitic (deu-nos).
        b.copyvar(kReading, global::wcat_5);
    } else if ((next_has(b, kEnd, kCategory, kNounAdj) && has(b, kNumber, kPlural)) ||
               next_has(b, kEnd, kSubcat, kProperName)) {
        // Before a plural noun (nos livros) or a name (nos Andes).
        b.copyvar(kReading, global::wcat_6);
    } else {
        // No other context tells them apart, in either pass.
        return b.fail();
    }
    if (reading_is(b, kReading, global::wcat_5)) {
        constexpr Mark kPronounMarks[] = {{kCategory, kBare}, {kCat2, kPronoun}, {kSubcat, kObject}};
        mark_in_order(b, kStart, kEnd, kPronounMarks);
    } else {
        constexpr Mark kPrepositionMarks[] = {
            {kCategory, kPreposition}, {kCat2, kDeterminer}, {kSubcat, kDefinite}, {kNumber, kPlural}};
        mark_in_order(b, kStart, kEnd, kPrepositionMarks);
    }
    return b.succeed();
}

// ---- disambiguate_pelo ------------------------------------------------------

// Does the unit at the scan have the number of pelo?
bool same_number(RuleBody& b) { return number_at_scan_is(b, field(kOwnNumber, kNumber)); }

std::int32_t disambiguate_pelo_steps(RuleBody& b) {
    constexpr Label kPlaceKept = 1;
    bind_word_in_phrase(b, kStart, kEnd);
    b.numeric_local(kReading);
    b.pointer_local(kAfterFirst);
    b.pointer_local(kAfterSecond);
    b.token_local(kOwnNumber);
    // Plural when the last letter is an s (pelos, pelas).
    b.npush_s(string_before(b, Stream::inp, kEnd, kc::plural_s) ? kPlural : kSingular);
    b.npop(field(kOwnNumber, kNumber));
    if (at_previous(b, kStart) && (has(b, kCat2, kDeterminer) || has(b, kCat2, kPronounOrDeterminer)) &&
        same_number(b)) {
        // Rule 1: after a determiner of its number, the noun (o pelo).
        b.copyvar(kReading, global::wcat_1);
    } else if (previous_has(b, kStart, kSubcat, kSubject) && has(b, kNumber, kSingular)) {
        // Rule 2: after a singular subject, the verb (ele pela).
        b.copyvar(kReading, global::wcat_2);
    } else if ((next_has(b, kEnd, kCategory, kNounAdj) && same_number(b)) ||
               next_has(b, kEnd, kSubcat, kProperName)) {
        // Rules 3 and 4: before a noun of its number (pelo caminho) or a
        // name (pelo Brasil).
        b.copyvar(kReading, global::wcat_6);
    } else if (next_has(b, kEnd, kCategory, kNounAdj) && !same_number(b) && !has(b, kNumber, kUnknownNumber)) {
        // Rule 5: before a noun of the other number, the verb with its
        // object (pela as penas).
        b.copyvar(kReading, global::wcat_2);
    } else if (!last_pass(b)) {
        return b.fail();
    } else {
        // Rule 6: the contraction.
        b.copyvar(kReading, global::wcat_6);
    }
    if (reading_is(b, kReading, global::wcat_1)) {
        if (mark_word(b, kStart, kEnd, kCategory, kNounAdj)) {
            b.lpta_rpta_loadp(kStart, kEnd);
            if (b.mark_i(Stream::word, kStressLevel, 1, 0) == 0) {
                b.lpta_rpta_loadp(kStart, kEnd);
                b.mark_v(Stream::word, kNumber, field(kOwnNumber, kNumber), 0);
            }
        }
        return b.succeed();
    }
    if (reading_is(b, kReading, global::wcat_6)) {
        constexpr Mark kPrepositionMarks[] = {{kCategory, kPreposition}, {kCat2, kDeterminer}, {kSubcat, kDemonstrative}};
        if (mark_in_order(b, kStart, kEnd, kPrepositionMarks)) {
            b.lpta_rpta_loadp(kStart, kEnd);
            b.mark_v(Stream::word, kNumber, field(kOwnNumber, kNumber), 0);
        }
        return b.succeed();
    }
    // The verb pelar, stressed, with its open e (pélo, péla).
    constexpr Mark kVerbMarks[] = {{kCategory, kVerb}, {kCat2, kInflected}, {kNumber, kSingular}};
    if (!mark_in_order(b, kStart, kEnd, kVerbMarks)) return b.succeed();
    b.lpta_rpta_loadp(kStart, kEnd);
    if (b.mark_i(Stream::word, kStressLevel, 1, 0) != 0) return b.succeed();
    // judgement: savescptr the places around the second phone are kept as
    // reads: a retry at a coincident sync spans the same phone, so it
    // cannot make a replacement that failed succeed.
    // judgement: starttest_l the replacement opens no test of its own:
    // nothing is retried after it, and its failure fails the procedure.
    if (scan_right_from(b, Stream::phone, kStart) && phone_passed_into(b, kPlaceKept, kAfterFirst)) {
        phone_passed_into(b, kPlaceKept, kAfterSecond);
    }
    return replace_phone(b, kAfterFirst, kAfterSecond, kc::open_e_phone) ? b.succeed() : b.fail();
}

// ---- disambiguate_por -------------------------------------------------------

std::int32_t disambiguate_por_steps(RuleBody& b) {
    bind_word_in_phrase(b, kStart, kEnd);
    b.numeric_local(kReading);
    // No context chooses the verb pôr, which keeps its circumflex: por
    // waits for the last pass and is the preposition.
    if (!last_pass(b)) return b.fail();
    b.copyvar(kReading, global::wcat_6);
    constexpr Mark kPrepositionMarks[] = {{kCategory, kPreposition}, {kSubcat, kSubcatPor}};
    mark_in_order(b, kStart, kEnd, kPrepositionMarks);
    return b.succeed();
}

// ---- disambiguate_se --------------------------------------------------------

// Is the unit at the scan an auxiliary?
bool auxiliary_at_scan(RuleBody& b) {
    for (std::uint8_t subcat : kAuxiliaries) {
        if (has(b, kSubcat, subcat)) return true;
    }
    return false;
}

// Does the word ending at the place after the next word end in `letters`
// after a, e or i (casar, levantado, vestindo)?
bool next_word_ends_in(RuleBody& b, Constant letters, std::uint8_t count) {
    return word_ends_in(b, kAfterNext, letters, count) &&
           (then(b, kc::letter_a) || then(b, kc::word_form_fence) || then(b, kc::letter_i));
}

// Rule 7: an auxiliary before se, perhaps with one adverb between (vai
// logo se casar), and an infinitive or a participle after it.
bool between_auxiliary_and_verb(RuleBody& b) {
    constexpr Label kPlaceKept = 1;
    if (!at_previous(b, kStart)) return false;
    if (!auxiliary_at_scan(b) && !(has(b, kCategory, kAdverb) && passes(b) && auxiliary_at_scan(b))) return false;
    if (!at_word(b, kStart) || !passes(b) || !passes(b)) return false;
    keep_scan_place(b, kPlaceKept, kAfterNext);
    return next_word_ends_in(b, kc::ending_do, 2) || next_word_ends_in(b, kc::plural_r, 1) ||
           next_word_ends_in(b, kc::ending_ndo, 3);
}

// Rule 8: se and one more word end the major phrase (ela se penteia).
bool one_word_to_phrase_end(RuleBody& b) {
    return at_word(b, kStart) && passes(b) && passes(b) && scan_is_at(b, global::major_phrase_end_ptr);
}

std::int32_t disambiguate_se_steps(RuleBody& b) {
    bind_word_in_phrase(b, kStart, kEnd);
    b.numeric_local(kReading);
    b.pointer_local(kAfterNext);
    if (next_has(b, kEnd, kCat2, kInflected) || previous_has(b, kStart, kCategory, kNegation) ||
        previous_has(b, kStart, kSubcat, kSubcatA) || previous_has(b, kStart, kCategory, kRelative) ||
        after_hyphen(b, kStart) || previous_has(b, kStart, kCategory, kPreposition) ||
        between_auxiliary_and_verb(b) || one_word_to_phrase_end(b)) {
        // Rules 1 to 8: before a verb form (se vê), after a negation, a,
        // a relative, a hyphen or a preposition (não se, que se,
        // lembra-se, para se), between an auxiliary and its verb, or one
        // word before the phrase's end: the pronoun.
        b.copyvar(kReading, global::wcat_5);
    } else if (!last_pass(b)) {
        return b.fail();
    } else {
        // Rule 9: the conjunction (se ele vier).
        b.copyvar(kReading, global::wcat_8);
    }
    if (reading_is(b, kReading, global::wcat_5)) {
        constexpr Mark kPronounMarks[] = {{kCategory, kBare}, {kCat2, kPronoun}, {kSubcat, kObject}};
        mark_in_order(b, kStart, kEnd, kPronounMarks);
    } else {
        constexpr Mark kConjunctionMarks[] = {{kCategory, kConjunction}, {kSubcat, kSubcatSe}};
        mark_in_order(b, kStart, kEnd, kConjunctionMarks);
    }
    return b.succeed();
}

// ---- disambiguate_sao -------------------------------------------------------

// The verb ser (eles são), at stress 0; false when a mark cannot be made.
bool verb_reading(RuleBody& b) {
    constexpr Mark kVerbMarks[] = {{kCategory, kVerb}, {kCat2, kInflected}, {kSubcat, kSer}, {kNumber, kPlural}};
    if (!mark_in_order(b, kStart, kEnd, kVerbMarks)) return false;
    b.lpta_rpta_loadp(kStart, kEnd);
    return b.mark_v(Stream::word, kStressLevel, global::stress_0, 0) == 0;
}

// The noun or adjective (o são: the healthy one), stressed.
bool noun_reading(RuleBody& b) {
    constexpr Mark kNounMarks[] = {{kCategory, kNounAdj}, {kNumber, kSingular}};
    if (!mark_in_order(b, kStart, kEnd, kNounMarks)) return false;
    b.lpta_rpta_loadp(kStart, kEnd);
    return b.mark_v(Stream::word, kStressLevel, global::stress_1, 0) == 0;
}

std::int32_t disambiguate_sao_steps(RuleBody& b) {
    constexpr Label kPlaceKept = 1;
    bind_word_in_phrase(b, kStart, kEnd);
    b.pointer_local(kNextStart);
    b.pointer_local(kNextEnd);
    // Rule 1: the next word's edges, when a sync stands between the two
    // words on word.
    if (at_next(b, kEnd) && b.advanc() == 0) {
        keep_scan_place(b, kPlaceKept, kNextStart);
        if (passes(b)) keep_scan_place(b, kPlaceKept, kNextEnd);
    }
    // Rule 2: a name before a name (São Paulo).
    if (different_places(b, kNextEnd, global::no_unit) && b.call<"is_proper_name">(kStart) == 0 &&
        b.call<"is_proper_name">(kNextStart) == 0) {
        constexpr Mark kNameMarks[] = {{kCategory, kBare}, {kCat2, kPronoun}, {kSubcat, kProperName}};
        if (mark_in_order(b, kStart, kEnd, kNameMarks)) return b.succeed();
    }
    // Rule 3: after a subject or a plural noun or pronoun (eles são), the
    // verb.
    if ((previous_has(b, kStart, kSubcat, kSubject) || (previous_has(b, kStart, kCategory, kNounAdj) && has(b, kNumber, kPlural)) ||
         (previous_has(b, kStart, kCat2, kPronoun) && has(b, kNumber, kPlural))) &&
        verb_reading(b)) {
        return b.succeed();
    }
    // Rule 4: after a singular determiner or noun that no preposition
    // comes before (o são; not em o são, which waits), the noun.
    if (at_previous(b, kStart) &&
        ((has(b, kCat2, kDeterminer) && has(b, kNumber, kSingular)) ||
         (has(b, kCategory, kNounAdj) && has(b, kNumber, kSingular))) &&
        passes(b) && !has(b, kCategory, kPreposition) && noun_reading(b)) {
        return b.succeed();
    }
    // Rule 5: in the last pass, the verb.
    return last_pass(b) && verb_reading(b) ? b.succeed() : b.fail();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("disambiguate_nos", kReadingFrame), &disambiguate_nos_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("disambiguate_pelo", kPeloFrame), &disambiguate_pelo_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("disambiguate_por", kReadingFrame), &disambiguate_por_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("disambiguate_se", kSeFrame), &disambiguate_se_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("disambiguate_sao", kSaoFrame), &disambiguate_sao_steps>)

}  // namespace lorvana

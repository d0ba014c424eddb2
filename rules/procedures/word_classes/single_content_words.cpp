// Five ambiguous content words of rule module f61_31, each read from its
// neighbours. acerca and cerca are adverbs before a preposition (cerca de
// dez), else the verb cercar with its open e (a polícia cerca o prédio);
// cedo is the verb ceder after eu or before an enclitic (eu cedo,
// cedo-lhe), else the adverb of time; colher is the noun, with its open e,
// after a determiner or before a noun of its number (a colher), else the
// infinitive; como is the verb comer after eu or before an enclitic, the
// subordinator before a clause (como você quer), else the coordinator
// (como ele); desse, deste, desses, destes are forms of dar after their
// subject or before a preposition, a conjunction or a determiner (ele
// desse, tu deste, vós destes), else the contraction of de and the
// demonstrative.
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
using scan_steps::keep_scan_place;
using scan_steps::passes;
using scan_steps::scan_left_from;
using scan_steps::string_before;

constexpr std::uint8_t kAdverb = value_of(Stream::word, "category", "adv");
constexpr std::uint8_t kNounAdj = value_of(Stream::word, "category", "nounadj");
constexpr std::uint8_t kVerb = value_of(Stream::word, "category", "verb");
constexpr std::uint8_t kPreposition = value_of(Stream::word, "category", "prep");
constexpr std::uint8_t kRelative = value_of(Stream::word, "category", "relpro");
constexpr std::uint8_t kSubordinator = value_of(Stream::word, "category", "subord");
constexpr std::uint8_t kCoordinator = value_of(Stream::word, "category", "coord");
constexpr std::uint8_t kDeterminer = value_of(Stream::word, "cat2", "det");
constexpr std::uint8_t kPronoun = value_of(Stream::word, "cat2", "pro");
constexpr std::uint8_t kPronounOrDeterminer = value_of(Stream::word, "cat2", "pro_det");
constexpr std::uint8_t kInflected = value_of(Stream::word, "cat2", "inflect");
constexpr std::uint8_t kInfinitive = value_of(Stream::word, "cat2", "inf");
constexpr std::uint8_t kComo = value_of(Stream::word, "cat2", "como");
constexpr std::uint8_t kTime = value_of(Stream::word, "subcat", "timex");
constexpr std::uint8_t kInterrogative = value_of(Stream::word, "subcat", "interrog");
constexpr std::uint8_t kSubject = value_of(Stream::word, "subcat", "subj");
constexpr std::uint8_t kDemonstrative = value_of(Stream::word, "subcat", "dem");
constexpr std::uint8_t kSingular = value_of(Stream::word, "number", "sg");
constexpr std::uint8_t kPlural = value_of(Stream::word, "number", "pl");

// The word and the reading chosen; acerca and como also the places around
// the phone they replace, acerca and desse_or_deste the stress level they
// give, colher the places around its phone, the place before its ending
// and its number (a word token whose number field is read and written).
constexpr auto kReadingFrame = frame(kPointer, kPointer, kShort);
constexpr auto kAcercaFrame = frame(kPointer, kPointer, kShort, kPointer, kPointer, kShort);
constexpr auto kComoFrame = frame(kPointer, kPointer, kShort, kPointer, kPointer);
constexpr auto kColherFrame = frame(kPointer, kPointer, kShort, kPointer, kPointer, kPointer, token_of(Stream::word));
constexpr auto kDesseFrame = frame(kPointer, kPointer, kShort, kShort);
constexpr Local kStart = kReadingFrame[0];  // parameter 1
constexpr Local kEnd = kReadingFrame[1];    // parameter 2
constexpr Local kReading = kReadingFrame[2];
constexpr Local kLeft = kComoFrame[3];
constexpr Local kRight = kComoFrame[4];
constexpr Local kAcercaLevel = kAcercaFrame[5];
constexpr Local kBeforeEnding = kColherFrame[5];
constexpr Local kOwnNumber = kColherFrame[6];
constexpr Local kDesseLevel = kDesseFrame[3];

constexpr Label kPlaceKept = 1;

void bind_word(RuleBody& b) {
    bind_word_in_phrase(b, kStart, kEnd);
    b.numeric_local(kReading);
}

bool spelt(RuleBody& b, Constant letters, std::uint8_t count) { return letters_are(b, kStart, kEnd, letters, count); }

// ---- disambiguate_acerca ------------------------------------------------------

std::int32_t disambiguate_acerca_steps(RuleBody& b) {
    bind_word(b);
    b.pointer_local(kLeft);
    b.pointer_local(kRight);
    b.numeric_local(kAcercaLevel);
    b.copyvar(kAcercaLevel, global::stress_1);
    // Before a preposition the adverb (cerca de dez, acerca do livro);
    // anything else, or nothing, makes it the verb (cerca o prédio).
    b.copyvar(kReading, next_has(b, kEnd, kCategory, kPreposition) ? global::wcat_7 : global::wcat_2);
    if (reading_is(b, kReading, global::wcat_7)) {
        mark_word(b, kStart, kEnd, kCategory, kAdverb);
    } else {
        // The verb cercar, acercar: the open e, fourth phone from the end.
        constexpr Mark kVerbMarks[] = {{kCategory, kVerb}, {kCat2, kInflected}, {kNumber, kSingular}};
        if (mark_in_order(b, kStart, kEnd, kVerbMarks)) {
            phone_places_from_end(b, kEnd, 4, kLeft, kRight, kPlaceKept);
            if (!replace_phone(b, kLeft, kRight, kc::open_e_phone)) return b.fail();
        }
    }
    b.call<"mark_word_stress">(kStart, kAcercaLevel);
    return b.succeed();
}

// ---- disambiguate_cedo --------------------------------------------------------

std::int32_t disambiguate_cedo_steps(RuleBody& b) {
    bind_word(b);
    // After eu, or before an enclitic, the verb ceder (eu cedo,
    // cedo-lhe); else the adverb (chegou cedo).
    const bool verb = previous_word_is(b, kStart, kc::word_eu, 2) || clitic_follows(b, kStart, kEnd);
    b.copyvar(kReading, verb ? global::wcat_2 : global::wcat_7);
    if (reading_is(b, kReading, global::wcat_2)) {
        if (mark_stressed_verb(b, kStart, kEnd)) {
            // judgement: disambiguate_cedo the verb keeps its closed e: it
            // follows eu or comes before an enclitic, so it is the first
            // person of ceder (eu cedo, with ê), and the phone stays.
            b.call<"mark_word_stress">(kStart, global::stress_1);
            return b.succeed();
        }
    }
    // The adverb of time, at stress 0; a mark that cannot be made fails.
    if (!mark_word(b, kStart, kEnd, kCategory, kAdverb) || !mark_word(b, kStart, kEnd, kSubcat, kTime)) {
        return b.fail();
    }
    b.call<"mark_word_stress">(kStart, global::stress_0);
    return b.succeed();
}

// ---- disambiguate_colher ------------------------------------------------------

std::int32_t disambiguate_colher_steps(RuleBody& b) {
    bind_word(b);
    b.pointer_local(kLeft);
    b.pointer_local(kRight);
    b.pointer_local(kBeforeEnding);
    b.token_local(kOwnNumber);
    // The word's number: plural when it ends in es (colheres).
    if (string_before(b, Stream::inp, kEnd, kc::plural_es, 2)) {
        keep_scan_place(b, kPlaceKept, kBeforeEnding);
    } else {
        b.copyvar(kBeforeEnding, kEnd);
    }
    b.npush_s(same_place(b, kBeforeEnding, kEnd) ? kSingular : kPlural);
    b.npop(field(kOwnNumber, kNumber));
    const Var own_number = field(kOwnNumber, kNumber);
    if (previous_has(b, kStart, kCat2, kDeterminer) && number_at_scan_is(b, own_number)) {
        // Rule 1: after a determiner of its number, the noun (a colher).
        b.copyvar(kReading, global::wcat_1);
    } else if (previous_has(b, kStart, kCat2, kInflected)) {
        // Rule 2: after a verb form, the infinitive (vou colher).
        b.copyvar(kReading, global::wcat_2);
    } else if (next_has(b, kEnd, kCategory, kNounAdj) && number_at_scan_is(b, own_number)) {
        // Rule 3: before a noun or an adjective of its number, the noun
        // (colher grande).
        b.copyvar(kReading, global::wcat_1);
    } else if (scan_left_from(b, Stream::inton_phr, kStart)) {
        // Rule 4: first in its phrase, the infinitive (colher flores).
        b.copyvar(kReading, global::wcat_2);
    } else if (last_pass(b)) {
        // Rule 5: in the last pass, the infinitive.
        b.copyvar(kReading, global::wcat_2);
    } else {
        return b.fail();
    }
    // The fourth phone, the e of either reading.
    phone_places_from_start(b, kStart, 4, kLeft, kRight, kPlaceKept);
    if (reading_is(b, kReading, global::wcat_1)) {
        // The noun is said with an open e (colhér, colhéres); its stress is
        // the lexicon's.
        if (!mark_word(b, kStart, kEnd, kCategory, kNounAdj)) return b.succeed();
        b.lpta_rpta_loadp(kStart, kEnd);
        if (b.mark_v(Stream::word, kNumber, own_number, 0) != 0) return b.succeed();
        replace_phone(b, kLeft, kRight, kc::open_e_phone);
        return b.succeed();
    }
    // The infinitive, a verb or a noun as the word before says.
    if (!mark_word(b, kStart, kEnd, kCat2, kInfinitive)) return b.succeed();
    b.call<"assign_inf_category">(kStart, kEnd);
    return b.succeed();
}

// ---- disambiguate_como --------------------------------------------------------

// Rule 3 of como: the words after it are nouns or adjectives, at most one
// pronoun, then a verb form or an infinitive (como você quer, como o
// menino sabe). Each position tries, in order, a verb form, an
// infinitive, a pronoun before one of them, and a noun before the same
// pattern again.
bool clause_follows(RuleBody& b) {
    constexpr Label kVerbForm = 11;
    constexpr Label kInfinitiveForm = 12;
    constexpr Label kPronounFirst = 13;
    constexpr Label kNounFirst = 14;
    constexpr Label kHolds = 15;
    constexpr Label kNone = 16;
    if (!at_next(b, kEnd)) return false;
    b.starttest(kNone);
    for (Label step = kVerbForm;;) {
        switch (step) {
            case kVerbForm:
                b.bspush_ca_scan(kInfinitiveForm);
                step = has(b, kCat2, kInflected) && passes(b) ? kHolds : b.backtrack();
                break;
            case kInfinitiveForm:
                b.bspush_ca_scan(kPronounFirst);
                step = has(b, kCat2, kInfinitive) && passes(b) ? kHolds : b.backtrack();
                break;
            case kPronounFirst:
                b.bspush_ca_scan(kNounFirst);
                step = has(b, kCat2, kPronoun) && passes(b) &&
                               (has(b, kCat2, kInflected) || has(b, kCat2, kInfinitive)) && passes(b)
                           ? kHolds
                           : b.backtrack();
                break;
            case kNounFirst:
                step = has(b, kCategory, kNounAdj) && passes(b) ? kVerbForm : b.backtrack();
                break;
            case kHolds:
                // A new statement: the alternatives the pattern left go.
                b.startloop(kNone);
                return true;
            default:  // kNone: no position matched.
                return false;
        }
    }
}

std::int32_t disambiguate_como_steps(RuleBody& b) {
    bind_word(b);
    b.pointer_local(kLeft);
    b.pointer_local(kRight);
    if (previous_word_is(b, kStart, kc::word_eu, 2) || clitic_follows(b, kStart, kEnd)) {
        // Rules 1 and 2: after eu, or before an enclitic, the verb comer
        // (eu como, come-o).
        b.copyvar(kReading, global::wcat_2);
    } else if (clause_follows(b)) {
        // Rule 3: before a clause, the subordinator (como você quer).
        b.copyvar(kReading, global::wcat_5);
    } else if (at_next(b, kEnd) && (has(b, kCat2, kDeterminer) || has(b, kCategory, kNounAdj) ||
                                    has(b, kCat2, kPronoun) || has(b, kCategory, kCoordinator))) {
        // Rule 4: before a determiner, a noun, a pronoun or a
        // conjunction, the coordinator (como ele, como o pai).
        b.copyvar(kReading, global::wcat_8);
    } else if (last_pass(b)) {
        // Rule 5: the coordinator.
        b.copyvar(kReading, global::wcat_8);
    } else {
        return b.fail();
    }
    if (reading_is(b, kReading, global::wcat_2)) {
        // The verb, stressed, with the closed o of the first person.
        return closed_o_verb(b, kStart, kEnd, kLeft, kRight, kPlaceKept);
    }
    if (reading_is(b, kReading, global::wcat_5)) {
        constexpr Mark kSubordinatorMarks[] = {{kCategory, kSubordinator}, {kCat2, kComo}, {kSubcat, kInterrogative}};
        if (!mark_in_order(b, kStart, kEnd, kSubordinatorMarks)) return b.succeed();
    } else {
        constexpr Mark kCoordinatorMarks[] = {{kCategory, kCoordinator}, {kCat2, kComo}};
        if (!mark_in_order(b, kStart, kEnd, kCoordinatorMarks)) return b.succeed();
    }
    // Unstressed, as a conjunction is.
    b.call<"mark_word_stress">(kStart, global::stress_minus_1);
    return b.succeed();
}

// ---- disambiguate_desse_or_deste ----------------------------------------------

// Rules 3.1 to 3.4: the form of dar that agrees with the subject before
// it (ele desse, vós destes, tu desses, tu deste).
bool agrees_with_subject(RuleBody& b) {
    return (previous_has(b, kStart, kNumber, kSingular) && spelt(b, kc::word_desse, 5)) ||
           (string_before(b, Stream::inp, kStart, kc::before_vos, 4) && spelt(b, kc::word_destes, 6)) ||
           (string_before(b, Stream::inp, kStart, kc::before_tu, 3) && spelt(b, kc::word_desses, 6)) ||
           (string_before(b, Stream::inp, kStart, kc::before_tu, 3) && spelt(b, kc::word_deste, 5));
}

std::int32_t disambiguate_desse_or_deste_steps(RuleBody& b) {
    bind_word(b);
    b.numeric_local(kDesseLevel);
    if (at_next(b, kEnd) && (has(b, kCategory, kPreposition) || has(b, kCategory, kRelative) ||
                             has(b, kCategory, kSubordinator) || has(b, kCategory, kCoordinator) ||
                             has(b, kCat2, kDeterminer))) {
        // Rule 1: before a preposition, a relative, a conjunction or a
        // determiner, the verb dar (se ele desse a ela).
        b.copyvar(kReading, global::wcat_2);
    } else if (clitic_follows(b, kStart, kEnd)) {
        // Rule 2: before an enclitic (deste-lhe).
        b.copyvar(kReading, global::wcat_2);
    } else if (previous_has(b, kStart, kSubcat, kSubject) && has(b, kCat2, kPronoun)) {
        // Rule 3: after a subject pronoun, the verb when they agree, else
        // the demonstrative.
        // judgement: disambiguate_desse_or_deste the letters before the
        // word are read leftward from start itself: the place the
        // rightward letter test starts from is start, so no local keeps it.
        b.copyvar(kReading, agrees_with_subject(b) ? global::wcat_2 : global::wcat_5);
    } else if (last_pass(b)) {
        // Rule 4: the demonstrative (desse homem).
        b.copyvar(kReading, global::wcat_5);
    } else {
        return b.fail();
    }
    if (reading_is(b, kReading, global::wcat_2)) {
        if (!mark_word(b, kStart, kEnd, kCategory, kVerb) || !mark_word(b, kStart, kEnd, kCat2, kInflected)) {
            return b.succeed();
        }
        b.move_i(kDesseLevel, 1);
        b.call<"mark_word_stress">(kStart, kDesseLevel);
        // Only destes (vós destes) is plural.
        if (spelt(b, kc::word_destes, 6) && mark_word(b, kStart, kEnd, kNumber, kPlural)) return b.succeed();
        return mark_word(b, kStart, kEnd, kNumber, kSingular) ? b.succeed() : b.fail();
    }
    // de and the demonstrative: a pronoun or a determiner, as its
    // neighbours say, unstressed.
    if (!mark_word(b, kStart, kEnd, kCategory, kPreposition) ||
        !mark_word(b, kStart, kEnd, kCat2, kPronounOrDeterminer)) {
        return b.succeed();
    }
    b.call<"pro_vs_det">(kStart, kEnd);
    if (!mark_word(b, kStart, kEnd, kSubcat, kDemonstrative)) return b.fail();
    b.call<"mark_word_stress">(kStart, global::stress_minus_1);
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("disambiguate_acerca", kAcercaFrame), &disambiguate_acerca_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("disambiguate_cedo", kReadingFrame), &disambiguate_cedo_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("disambiguate_colher", kColherFrame), &disambiguate_colher_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("disambiguate_como", kComoFrame), &disambiguate_como_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("disambiguate_desse_or_deste", kDesseFrame), &disambiguate_desse_or_deste_steps>)

}  // namespace lorvana

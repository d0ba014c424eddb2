// noun_vs_verb of rule module f61_31: a form that is as often a noun as a
// verb (conta, jogo, gosta) is read from its neighbours, the first rule
// that holds deciding. A verb form before it makes it a noun (deu conta);
// before a verb form it is the verb of a relative clause (o que ele conta
// é) or else the noun (a conta chegou); an enclitic after it makes it the
// verb (conta-se), a hyphen before it the noun (guarda-chuva); first in
// its phrase, or after a relative, a subject of its number, an object
// pronoun or a negation it is the verb (ele conta, não conta); after a
// preposition or a determiner of its number, the noun (a conta). In the
// last pass the rest of the context decides, or nothing does and the
// word stays noun_verb.
#include <cstdint>

#include "rules/procedures/shared/scan_steps.h"
#include "rules/procedures/word_classes/content_word_context.h"
#include "rules/procedures/word_classes/function_word_context.h"
#include "rules/procedures/word_classes/word_letters.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace kc = constant::word_classes;
using namespace word_classes;
using scan_steps::passes;
using scan_steps::scan_left_from;
using scan_steps::string_before;

constexpr std::uint8_t kNounAdj = value_of(Stream::word, "category", "nounadj");
constexpr std::uint8_t kVerb = value_of(Stream::word, "category", "verb");
constexpr std::uint8_t kPreposition = value_of(Stream::word, "category", "prep");
constexpr std::uint8_t kRelative = value_of(Stream::word, "category", "relpro");
constexpr std::uint8_t kSubordinator = value_of(Stream::word, "category", "subord");
constexpr std::uint8_t kNegation = value_of(Stream::word, "category", "neg");
constexpr std::uint8_t kDeterminer = value_of(Stream::word, "cat2", "det");
constexpr std::uint8_t kPronoun = value_of(Stream::word, "cat2", "pro");
constexpr std::uint8_t kInflected = value_of(Stream::word, "cat2", "inflect");
constexpr std::uint8_t kInfinitive = value_of(Stream::word, "cat2", "inf");
constexpr std::uint8_t kNotDetermined = value_of(Stream::word, "cat2", "nondef");
constexpr std::uint8_t kFirstPerson = value_of(Stream::word, "cat2", "first");
constexpr std::uint8_t kSecondPerson = value_of(Stream::word, "cat2", "second");
constexpr std::uint8_t kThirdPerson = value_of(Stream::word, "cat2", "third");
constexpr std::uint8_t kSubject = value_of(Stream::word, "subcat", "subj");
constexpr std::uint8_t kObject = value_of(Stream::word, "subcat", "obj");
constexpr std::uint8_t kNumeral = value_of(Stream::word, "subcat", "num");
constexpr std::uint8_t kPossessive = value_of(Stream::word, "subcat", "poss");
constexpr std::uint8_t kDegree = value_of(Stream::word, "subcat", "degree");
constexpr std::uint8_t kMais = value_of(Stream::word, "subcat", "mais");
constexpr std::uint8_t kTodo = value_of(Stream::word, "subcat", "todo");
constexpr std::uint8_t kProperName = value_of(Stream::word, "subcat", "prop_name");
constexpr std::uint8_t kSingular = value_of(Stream::word, "number", "sg");
constexpr std::uint8_t kPlural = value_of(Stream::word, "number", "pl");

// The word; the number of its ending (a word token whose number field is
// used), where strip_plural leaves its stem, and a copy of its own unit.
constexpr auto kNounVerbFrame =
    frame(kPointer, kPointer, token_of(Stream::word), kPointer, token_of(Stream::word));
constexpr Local kStart = kNounVerbFrame[0];  // parameter 1
constexpr Local kEnd = kNounVerbFrame[1];    // parameter 2
constexpr Local kEnding = kNounVerbFrame[2];
constexpr Local kStemEnd = kNounVerbFrame[3];
constexpr Local kOwn = kNounVerbFrame[4];

// The unit at the scan has `value` of `field`, and the scan passes it.
bool is(RuleBody& b, std::uint8_t field, std::uint8_t value) { return has(b, field, value) && passes(b); }

// W1, W2, W3: the scan stands before the n-th word left of the word.
bool at_w1(RuleBody& b) { return at_previous(b, kStart); }
bool at_w2(RuleBody& b) { return at_w1(b) && passes(b); }

// A determiner-like word: cat2 det, subcat num or poss, cat2 pro.
bool determiner_like(RuleBody& b) {
    return has(b, kCat2, kDeterminer) || has(b, kSubcat, kNumeral) || has(b, kSubcat, kPossessive) ||
           has(b, kCat2, kPronoun);
}

// ---- rule 2 -------------------------------------------------------------------

// A relative or a subordinator, passed.
bool relative_or_subordinator(RuleBody& b) {
    return (has(b, kCategory, kRelative) || has(b, kCategory, kSubordinator)) && passes(b);
}

// 2b's optional words after the noun: a numeral, possessive, pronoun or
// noun; a determiner that is no preposition.
bool modifier(RuleBody& b) {
    return (has(b, kSubcat, kNumeral) || has(b, kSubcat, kPossessive) || has(b, kCat2, kPronoun) ||
            has(b, kCategory, kNounAdj)) &&
           passes(b);
}
bool determiner_no_preposition(RuleBody& b) {
    return has(b, kCat2, kDeterminer) && !has(b, kCategory, kPreposition) && passes(b);
}

// 2a and 2b: before a verb form, a subject or a short noun group after a
// relative or a subordinator (que ele conta é, que o dinheiro conta
// foi): the verb of the clause.
bool clause_before_verb_form(RuleBody& b) {
    if (at_w1(b) && is(b, kSubcat, kSubject) && relative_or_subordinator(b)) return true;
    const auto noun = [&b] { return at_w1(b) && is(b, kCategory, kNounAdj); };
    return (noun() && relative_or_subordinator(b)) ||
           (noun() && determiner_no_preposition(b) && relative_or_subordinator(b)) ||
           (noun() && modifier(b) && relative_or_subordinator(b)) ||
           (noun() && modifier(b) && determiner_no_preposition(b) && relative_or_subordinator(b));
}

// ---- rules 4, 9, 12, 15 --------------------------------------------------------

// The hyphen of a compound just before the word, perhaps with a blank
// after it (guarda-chuva).
bool hyphen_before(RuleBody& b) {
    return string_before(b, Stream::inp, kStart, kc::enclitic_hyphen) ||
           (string_before(b, Stream::inp, kStart, kc::space_after_hyphen) && then(b, kc::enclitic_hyphen));
}

// A determiner of the ending's number before the word, or before a degree
// word before it.
bool determiner_of_ending(RuleBody& b) {
    const Var ending = field(kEnding, kNumber);
    return (at_w1(b) && has(b, kCat2, kDeterminer) && number_at_scan_is(b, ending) && passes(b)) ||
           (at_w1(b) && is(b, kSubcat, kDegree) && has(b, kCat2, kDeterminer) && number_at_scan_is(b, ending) &&
            passes(b));
}

// 15a: after a possessive that follows a noun (not todo) that no
// preposition comes before (o livro meu conta): the verb.
bool noun_before_possessive(RuleBody& b) {
    return at_w2(b) && has(b, kCategory, kNounAdj) && !has(b, kSubcat, kTodo) && passes(b) &&
           !(has(b, kCategory, kPreposition) && passes(b));
}

// ---- rules 21, 22 -------------------------------------------------------------

// A verb, or a preposition after a verb (read leftward).
bool verb_or_preposition_after_verb(RuleBody& b) {
    return (has(b, kCategory, kVerb) && passes(b)) ||
           (is(b, kCategory, kPreposition) && is(b, kCategory, kVerb));
}
bool determiner_like_passed(RuleBody& b) { return determiner_like(b) && passes(b); }

// 21: a verb, perhaps with a preposition, a determiner-like word and a
// noun between (viu o carro conta, gosto de sua conta): the noun.
bool object_of_verb(RuleBody& b) {
    return (at_w1(b) && verb_or_preposition_after_verb(b)) ||
           (at_w1(b) && determiner_like_passed(b) && verb_or_preposition_after_verb(b)) ||
           (at_w1(b) && is(b, kCategory, kNounAdj) && verb_or_preposition_after_verb(b)) ||
           (at_w1(b) && is(b, kCategory, kNounAdj) && determiner_like_passed(b) &&
            verb_or_preposition_after_verb(b));
}

// 22: a determiner-like word and a noun before the word, and after it
// (o menino conta uma história): the verb between two noun groups.
bool between_noun_groups(RuleBody& b) {
    if (!(at_w1(b) && is(b, kCategory, kNounAdj) && !has(b, kCategory, kPreposition) &&
          determiner_like_passed(b))) {
        return false;
    }
    return at_word(b, kStart) && passes(b) && determiner_like_passed(b) && is(b, kCategory, kNounAdj);
}

std::int32_t noun_vs_verb_steps(RuleBody& b) {
    bind_word_in_phrase(b, kStart, kEnd);
    b.token_local(kEnding);
    b.pointer_local(kStemEnd);
    b.token_local(kOwn);
    // The ending's number, and a copy of the word's own unit.
    b.npush_s(b.call<"strip_plural">(kStart, kStemEnd, kEnd) == 0 ? kPlural : kSingular);
    b.npop(field(kEnding, kNumber));
    const bool own_saved = at_word(b, kStart) && passes(b) && b.savetok(kOwn) == 0;

    bool noun = false;
    if (at_w1(b) && is(b, kCat2, kInflected)) {
        // Rule 1: after a verb form, the noun (deu conta).
        noun = true;
    } else if (next_has(b, kEnd, kCat2, kInflected) && passes(b)) {
        // Rule 2: before a verb form, the verb of a clause (2a, 2b), else
        // the noun, the clause's subject (2c: a conta chegou).
        noun = !clause_before_verb_form(b);
    } else if (clitic_follows(b, kStart, kEnd)) {
        // Rule 3: before an enclitic, the verb (conta-se).
        noun = false;
    } else if (hyphen_before(b)) {
        // Rule 4: after a compound's hyphen, the noun (guarda-chuva).
        noun = true;
    } else if (scan_left_from(b, Stream::inton_phr, kStart)) {
        // Rule 5: first in its phrase, the verb.
        noun = false;
    } else if (at_w1(b) && is(b, kCategory, kRelative)) {
        // Rule 6: after a relative (que conta).
        noun = false;
    } else if (at_w1(b) && is(b, kSubcat, kProperName) &&
               (own(b, kStart, kCat2, kFirstPerson) || own(b, kStart, kCat2, kSecondPerson))) {
        // Rule 7: a name, then a first or second person: the noun.
        noun = true;
    } else if (at_w1(b) && is(b, kSubcat, kProperName) && own(b, kStart, kCat2, kThirdPerson)) {
        // Rule 8: a name, then a third person: the verb (Maria conta).
        noun = false;
    } else if (own_saved && at_w1(b) && has(b, kSubcat, kSubject) &&
               number_at_scan_is(b, field(kOwn, kNumber)) && passes(b)) {
        // Rule 9: after a subject of its number, the verb (ele conta).
        // judgement: noun_vs_verb rule 9 does not hold when the word's own
        // unit was not saved: there is no number to compare.
        noun = false;
    } else if (at_w1(b) && has(b, kSubcat, kMais) && is(b, kCategory, kNounAdj)) {
        // Rule 10: after mais as a noun (mais conta).
        noun = true;
    } else if (at_w1(b) && has(b, kCategory, kPreposition) && is(b, kCat2, kNotDetermined)) {
        // Rule 11: after a preposition (de conta).
        noun = true;
    } else if (determiner_of_ending(b)) {
        // Rule 12: after a determiner of its number (a conta, a mesma
        // conta).
        noun = true;
    } else if (at_w1(b) && is(b, kSubcat, kObject)) {
        // Rule 13: after an object pronoun (me conta).
        noun = false;
    } else if (at_w1(b) && is(b, kCategory, kNegation)) {
        // Rule 14: after a negation (não conta).
        noun = false;
    } else if (at_w1(b) && has(b, kSubcat, kPossessive)) {
        // Rule 15: after a possessive, the verb when a noun comes before
        // it (15a), else the noun (sua conta).
        noun = !noun_before_possessive(b);
    } else if (!last_pass(b)) {
        // Rule 16: the neighbours may still be classified.
        return b.fail();
    } else if (next_has(b, kEnd, kCat2, kInfinitive) && passes(b)) {
        // Rule 17: before an infinitive (gosta de, quer falar), the verb.
        noun = false;
    } else if (own(b, kStart, kCat2, kSecondPerson)) {
        // Rule 18: a second person by its ending, the noun.
        noun = true;
    } else if (at_w1(b) && has(b, kCategory, kNounAdj) && is(b, kNumber, kSingular) &&
               own(b, kStart, kCat2, kFirstPerson)) {
        // Rule 19: a singular noun, then a first person: the noun.
        noun = true;
    } else if (at_w1(b) && has(b, kCategory, kNounAdj) && is(b, kNumber, kPlural) &&
               own(b, kStart, kNumber, kSingular)) {
        // Rule 20: a plural noun, then a singular: the noun.
        noun = true;
    } else if (object_of_verb(b)) {
        // Rule 21: the object of a verb before it.
        noun = true;
    } else if (between_noun_groups(b)) {
        // Rule 22: between two noun groups, the verb.
        noun = false;
    } else {
        // Rule 23: nothing decides.
        return b.fail();
    }
    if (noun) {
        // The noun, of its ending's number; each mark only when the one
        // before it was made.
        if (mark_word(b, kStart, kEnd, kCategory, kNounAdj) && mark_word(b, kStart, kEnd, kCat2, kNotDetermined)) {
            b.lpta_rpta_loadp(kStart, kEnd);
            b.mark_v(Stream::word, kNumber, field(kEnding, kNumber), 0);
        }
    } else if (mark_word(b, kStart, kEnd, kCategory, kVerb)) {
        mark_word(b, kStart, kEnd, kCat2, kInflected);
    }
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("noun_vs_verb", kNounVerbFrame), &noun_vs_verb_steps>)

}  // namespace lorvana

// Rule module f61_23, the root dictionary: por_roots gives a root the
// phones that the letter rules would get wrong, a word or the stem left
// once -mente, the plural or -zinho is off (muitos, muitas, ideias,
// sozinho, dez, fez), or a word the suffix strippers would break wrongly
// (cozinha). The letters are looked up in the root dictionary (action
// dictionary 1, rules/data/roots.actd); the action puts the root's phones
// and one root morph over them and records that the root's phones came
// from a dictionary. Some roots have two readings, chosen by the word's
// class or by the words around it: the verb and the noun of gosto and
// jogo, the verb and the adjective of travesso, the noun and the
// adjective of travessa. roots_dict_lookup is morph breaking's lookup of
// a root: the user's root dictionary first, this one second.
//
// por_roots fences the phrase: its context tests read the neighbouring
// words of the phrase, never those beyond it.
#include <cstdint>

#include "rules/procedures/dictionaries/action_dictionary.h"
#include "rules/procedures/dictionaries/morph_units.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace km = constant::morphology;
namespace L = constant::phonology;
namespace gm = global::morphology;
using action_dictionary::by_action;
using action_dictionary::put_between;
using scan_steps::passes;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;
using scan_steps::unit_has;

constexpr std::uint8_t kCategory = field_of(Stream::word, "category");
constexpr std::uint8_t kVerb = value_of(Stream::word, "category", "verb");
constexpr std::uint8_t kNounAdj = value_of(Stream::word, "category", "nounadj");
constexpr std::uint8_t kPreposition = value_of(Stream::word, "category", "prep");
constexpr std::uint8_t kCoordinator = value_of(Stream::word, "category", "coord");
constexpr std::uint8_t kCat2 = field_of(Stream::word, "cat2");
constexpr std::uint8_t kDeterminer = value_of(Stream::word, "cat2", "det");
constexpr std::uint8_t kPronoun = value_of(Stream::word, "cat2", "pro");
constexpr std::uint8_t kSubcat = field_of(Stream::word, "subcat");
constexpr std::uint8_t kPossessive = value_of(Stream::word, "subcat", "poss");
constexpr std::uint8_t kProperName = value_of(Stream::word, "subcat", "prop_name");
constexpr std::uint8_t kNumeral = value_of(Stream::word, "subcat", "num");
constexpr std::uint8_t kTer = value_of(Stream::word, "subcat", "ter");
constexpr std::uint8_t kNumber = field_of(Stream::word, "number");
constexpr std::uint8_t kSingular = value_of(Stream::word, "number", "sg");
constexpr std::uint8_t kMorphName = field_of(Stream::morph, "name");
constexpr std::uint8_t kRootMorph = value_of(Stream::morph, "name", "root");
constexpr std::uint8_t kSuffixMorph = value_of(Stream::morph, "name", "suf");

constexpr std::int16_t kRoots = 1;  // the action dictionary
constexpr Label kLastAction = 15;

// por_roots: the root's letters (first to second), the end of its word,
// the root morph, the flag disambiguate_travesso sets, and the places
// around the vowel of travessa that the adjective closes.
constexpr auto kRootsFrame = frame(kPointer, kPointer, kPointer, token_of(Stream::morph), kShort, kPointer, kPointer);
constexpr Local kFirst = kRootsFrame[0];   // parameter 1
constexpr Local kSecond = kRootsFrame[1];  // parameter 2
constexpr Local kThird = kRootsFrame[2];   // parameter 3
constexpr Local kMorph = kRootsFrame[3];
constexpr Local kVariant = kRootsFrame[4];
constexpr Local kBeforeVowel = kRootsFrame[5];
constexpr Local kAfterVowel = kRootsFrame[6];

// The roots of one reading, by the label of their action; the key follows.
// judgement: por_roots fez (3 letters, closed e) has action 15, added for it: action 1 is dez's, with its open e
using RootPhones = action_dictionary::ActionText;
constexpr RootPhones kOneReading[] = {
    {1, km::root_dez, 3},       // dez
    {4, km::root_muita, 5},     // muita
    {5, km::root_ideia, 5},     // ideia
    {6, km::root_sozinho, 6},   // sozinho
    {7, km::root_sozinha, 6},   // sozinha
    {15, km::root_fez, 3},      // fez
};

// The roots whose action chooses between two texts.
// judgement: por_roots a root of one reading under an action that chooses keeps the same phones in both texts (cozinha 8, boia 11, muito 12)
struct TwoReadings {
    Label action;
    Constant a;
    Constant b;
    std::uint8_t length;
};
constexpr TwoReadings kTwoReadings[] = {
    {8, km::root_cozinha, km::root_cozinha, 6},                 // cozinha
    {9, km::root_gosto_verb, km::root_gosto_noun, 5},           // gosto: the verb, the noun
    {10, km::root_jogo_verb, km::root_jogo_noun, 4},            // jogo: the verb, the noun
    {11, km::root_boia, km::root_boia, 4},                      // boia
    {12, km::word_muito, km::word_muito, 5},                    // muito (muitos)
    {13, km::root_travessa, km::root_travessa, 7},              // travessa: the noun (the adjective closes its e)
    {14, km::root_travesso_open, km::root_travesso_closed, 7},  // travesso: of travessar, the adjective
};
constexpr const TwoReadings* readings_of(Label action) {
    for (const TwoReadings& r : kTwoReadings) {
        if (r.action == action) return &r;
    }
    return nullptr;
}

// Actions 2 and 3 put a stress mark inside their phones; the others
// choose between two texts, each a step of the loop.
constexpr Label kDecided[] = {2, 3, 8, 9, 10, 11, 12, 13, 14};
constexpr action_dictionary::TextsByAction<kLastAction> kOneReadingByAction =
    by_action<kLastAction>(kOneReading, kDecided);

// The word the scan of the word stream from `at` meets first, rightward
// or leftward, has value `v` of field `f`.
bool word_right_has(RuleBody& b, Var at, std::uint8_t f, std::uint8_t v) {
    return scan_right_from(b, Stream::word, at) && unit_has(b, Stream::word, f, v);
}
bool word_left_has(RuleBody& b, Var at, std::uint8_t f, std::uint8_t v) {
    return scan_left_from(b, Stream::word, at) && unit_has(b, Stream::word, f, v);
}

// The word after the root's word is a preposition before a proper name
// (o jogo do Flamengo).
bool preposition_before_name(RuleBody& b) {
    return word_right_has(b, kThird, kCategory, kPreposition) && passes(b) &&
           unit_has(b, Stream::word, kSubcat, kProperName);
}

// The word before ends in o, or in om (o, do, nosso, bom): the masculine
// singular that stands before the noun, which a plural (os jogos) does not.
// judgement: por_roots the two letters read before the root are o and, before it, m: "os" would take the plural noun (os jogos, open o) for the singular's closed o
bool masculine_singular_before(RuleBody& b) {
    b.lpta_loadp(kFirst);
    if (b.lpta_tstmovel(Stream::word) != 0 || b.setscan_l(Stream::inp) != 0) return false;
    if (b.test_string_s(Stream::inp, 1, L::o) == 0) return true;
    b.lpta_loadp(kFirst);
    if (b.lpta_tstmovel(Stream::word) != 0 || b.setscan_l(Stream::inp) != 0) return false;
    return b.test_string_s(Stream::inp, 1, L::m) == 0 && b.test_string_s(Stream::inp, 1, L::o) == 0;
}

// A determiner, possessive, pronoun, numeral or noun stands before the
// root's word, ending as a masculine singular: the noun's reading. A
// class that matches while the letters do not lets the next be tried.
bool noun_context(RuleBody& b) {
    return (word_left_has(b, kFirst, kCat2, kDeterminer) && masculine_singular_before(b)) ||
           (word_left_has(b, kFirst, kSubcat, kPossessive) && masculine_singular_before(b)) ||
           (word_left_has(b, kFirst, kCat2, kPronoun) && masculine_singular_before(b)) ||
           (word_left_has(b, kFirst, kSubcat, kNumeral) && masculine_singular_before(b)) ||
           (word_left_has(b, kFirst, kCategory, kNounAdj) && masculine_singular_before(b));
}

// The word-class rules made the root's word a singular noun (tenho jogo,
// or Jogo said alone). The plural (jogos) keeps the verb's open o, which
// the plural noun shares.
// judgement: por_roots actions 9 and 10 give the noun's text to a word its class rules made a singular noun: without a determiner before it, the noun jogo or gosto was read with the verb's open o
bool singular_noun(RuleBody& b) {
    return word_right_has(b, kFirst, kCategory, kNounAdj) && unit_has(b, Stream::word, kNumber, kSingular);
}

// Text B of action 9 (gosto): the noun, by the word's own class, the words
// before it or the name after it; otherwise the verb.
bool gosto_reads_b(RuleBody& b) {
    if (word_right_has(b, kFirst, kCategory, kVerb)) return false;
    if (word_right_has(b, kFirst, kSubcat, kProperName)) return true;
    return singular_noun(b) || noun_context(b) || preposition_before_name(b);
}

// Text B of action 10 (jogo): the noun, by the word's own class or the
// words before it.
bool jogo_reads_b(RuleBody& b) {
    if (word_right_has(b, kFirst, kCategory, kVerb)) return false;
    return singular_noun(b) || noun_context(b);
}

// Text B of action 11: its word ends the phrase or comes before a
// coordinator, or a form of ter stands one or two words before it; text A
// when a suffix follows the root or a name follows it.
bool action_11_reads_b(RuleBody& b) {
    if (scan_right_from(b, Stream::morph, kSecond) && unit_has(b, Stream::morph, kMorphName, kSuffixMorph)) {
        return false;
    }
    if (preposition_before_name(b)) return false;
    if (scan_right_from(b, Stream::word, kThird) && scan_steps::boundary_at_scan(b, constant::phrasing::phrase_fence)) {
        return true;
    }
    if (word_right_has(b, kThird, kCategory, kCoordinator)) return true;
    if (!scan_left_from(b, Stream::word, kFirst)) return false;
    if (unit_has(b, Stream::word, kSubcat, kTer)) return true;
    return passes(b) && unit_has(b, Stream::word, kSubcat, kTer);
}

// Text B of action 13, the adjective travessa (menina travessa): the
// noun's phones with the closed e for the open one, the fifth phone.
// judgement: por_roots the adjective travessa is the noun's text with its fifth phone closed: the table of constants has no row for a second text of its own
bool close_travessa_vowel(RuleBody& b) {
    constexpr Label kPlaceKept = 13;
    if (!scan_right_from(b, Stream::phone, kFirst) || !passes(b) || !passes(b) || !passes(b) || !passes(b)) {
        return false;
    }
    scan_steps::keep_scan_place(b, kPlaceKept, kBeforeVowel);
    if (!passes(b)) return false;
    scan_steps::keep_scan_place(b, kPlaceKept, kAfterVowel);
    b.lpta_rpta_loadp(kBeforeVowel, kAfterVowel);
    return b.insert_2pt_s(Stream::phone, 1, L::e_circ_phone, 0) == 0;
}

// The root's phones replace whatever phones its letters had.
bool put_phones(RuleBody& b, Constant text, std::uint8_t length) {
    return put_between(b, Stream::phone, kFirst, kSecond, text, length);
}

// Text A or B; when A cannot be put, B is tried.
bool put_reading(RuleBody& b, const TwoReadings& r, bool second) {
    if (second) return put_phones(b, r.b, r.length);
    return put_phones(b, r.a, r.length) || put_phones(b, r.b, r.length);
}

std::int32_t por_roots_steps(RuleBody& b) {
    constexpr Label kLookup = 30;
    constexpr Label kDispatch = 31;
    constexpr Label kRootMorphStep = 32;
    constexpr Label kNoEntry = 33;
    b.bind(kFirst, 1);
    b.bind(kSecond, 2);
    b.bind(kThird, 3);
    b.token_local(kMorph);
    b.numeric_local(kVariant);
    b.pointer_local(kBeforeVowel);
    b.pointer_local(kAfterVowel);
    // judgement: por_roots its fence of count 1 is inton_phr: the context tests read the words of the phrase, and action 11's sync test finds the phrase's end
    b.fence(1, constant::phrasing::phrase_fence);
    for (Label step = kLookup;;) {
        // A root of one reading: its phones, or back to the test.
        if (action_dictionary::put_fixed_text(b, kOneReadingByAction, step, Stream::phone, kFirst, kSecond,
                                              kRootMorphStep)) {
            continue;
        }
        switch (step) {
            case kLookup:  // The root's entry; a failure from here on fails
                           // the procedure.
                if (!action_dictionary::look_up_in_test(b, kFirst, kSecond, kRoots, kNoEntry)) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(kVariant, 0);
                step = kDispatch;
                break;
            case kDispatch:
                step = action_dictionary::dispatch(b);
                break;
            case 2:  // joia: its first phone, the stress mark, then the
                     // stressed open oi.
            case 3:
                if (!put_phones(b, constant::consonants::row_postalveolar_z, 1)) {
                    step = b.backtrack();
                    break;
                }
                b.insert_l(Stream::phone, 1, constant::consonants::row_postalveolar_z, 0);
                b.lpta_storep(gm::dict_stress_ptr);
                step = b.insert_2pt_s(Stream::phone, 3, km::root_joia, 0) == 0 ? kRootMorphStep : b.backtrack();
                break;
            case 8:  // The noun's text when disambiguate_noun_from_adj holds.
            case 12:
                step = put_reading(b, *readings_of(step), b.call<"disambiguate_noun_from_adj">(kFirst) != 0)
                           ? kRootMorphStep
                           : b.backtrack();
                break;
            case 13: {  // travessa: the noun's text, else the flag decides:
                        // 1, no noun's context, the adjective's closed e.
                bool second = false;
                if (b.call<"disambiguate_noun_from_adj">(kFirst) != 0) {
                    b.call<"disambiguate_travesso">(kFirst, kThird, kVariant);
                    second = b.test_var_eq(kVariant, 1) == 0;
                }
                const TwoReadings& r = *readings_of(13);
                if (!put_phones(b, r.a, r.length)) {
                    step = b.backtrack();
                    break;
                }
                if (second) close_travessa_vowel(b);
                step = kRootMorphStep;
                break;
            }
            case 14: {  // travesso: the flag decides.
                b.call<"disambiguate_travesso">(kFirst, kThird, kVariant);
                const bool second = b.test_var_eq(kVariant, 1) == 0;
                const TwoReadings& r = *readings_of(14);
                step = (second && put_phones(b, r.b, r.length)) || put_phones(b, r.a, r.length) ? kRootMorphStep
                                                                                                 : b.backtrack();
                break;
            }
            case 9:  // gosto, jogo and action 11: by the words' classes and context.
                step = put_reading(b, *readings_of(9), gosto_reads_b(b)) ? kRootMorphStep : b.backtrack();
                break;
            case 10:
                step = put_reading(b, *readings_of(10), jogo_reads_b(b)) ? kRootMorphStep : b.backtrack();
                break;
            case 11:
                step = put_reading(b, *readings_of(11), action_11_reads_b(b)) ? kRootMorphStep : b.backtrack();
                break;
            case kRootMorphStep:  // One root morph over the root, whose phones
                                  // came from the dictionary.
                if (!morph_units::put_morph(b, kMorph, kFirst, kSecond, kRootMorph)) {
                    step = b.backtrack();
                    break;
                }
                b.assign(gm::phones_from_dict, 1);
                return b.succeed();
            default:  // kNoEntry: no entry, or what the entry puts could not be put.
                return b.fail_at(step, kNoEntry);
        }
    }
}

// roots_dict_lookup: the same three places as por_roots.
constexpr auto kLookupFrame = frame(kPointer, kPointer, kPointer);

std::int32_t roots_dict_lookup_steps(RuleBody& b) {
    constexpr Local kA = kLookupFrame[0];  // parameter 1
    constexpr Local kB = kLookupFrame[1];  // parameter 2
    constexpr Local kC = kLookupFrame[2];  // parameter 3
    b.bind(kA, 1);
    b.bind(kB, 2);
    b.bind(kC, 3);
    b.no_fence();
    // The user's root first, then the built-in one.
    if (b.call<"user_rootdict">(kA, kB) == 0) return b.succeed();
    if (b.call<"por_roots">(kA, kB, kC) == 0) return b.succeed();
    return b.fail();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("por_roots", kRootsFrame), &por_roots_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("roots_dict_lookup", kLookupFrame), &roots_dict_lookup_steps>)

}  // namespace lorvana

// Rule module f61_31: a word that is a major phrase on its own, and the
// subcategories the phrasing reads. Alone, a form that is a noun or a verb
// is taken as the noun, as a dictionary gives it (Jogo., a menu's Novo),
// and pelo as the verb pelar, with its open e (Pelo.: pélo), unless it is
// the plural; inside a longer phrase a word that is no verb may be a form
// of muito, a word of place or time, a word before a noun phrase, a
// sentence adverb or an adverb of manner.
#include <cstdint>

#include "rules/procedures/shared/scan_steps.h"
#include "rules/procedures/shared/set_lookup.h"
#include "rules/procedures/word_classes/word_letters.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace kc = constant::word_classes;
using namespace word_classes;
using scan_steps::scan_right_from;
using scan_steps::string_before;
using scan_steps::takes;
using set_lookup::span_in_set;

constexpr std::uint8_t kVerb = value_of(Stream::word, "category", "verb");
constexpr std::uint8_t kNounAdj = value_of(Stream::word, "category", "nounadj");
constexpr std::uint8_t kNotDetermined = value_of(Stream::word, "cat2", "nondef");
constexpr std::uint8_t kNounVerb = value_of(Stream::word, "category", "noun_verb");
constexpr std::uint8_t kPelo = value_of(Stream::word, "subcat", "pelo");

// ---- disambig_por_single_word -----------------------------------------------

// The word, and the places after its first and its second phone.
constexpr auto kSingleWordFrame = frame(kPointer, kPointer, kPointer, kPointer);

std::int32_t disambig_por_single_word_steps(RuleBody& b) {
    constexpr Local kStart = kSingleWordFrame[0];  // parameter 1
    constexpr Local kEnd = kSingleWordFrame[1];    // parameter 2
    constexpr Local kAfterFirst = kSingleWordFrame[2];
    constexpr Local kAfterSecond = kSingleWordFrame[3];
    constexpr Label kPlaceKept = 1;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.pointer_local(kAfterFirst);
    b.pointer_local(kAfterSecond);
    b.fence(0, kc::empty_fence);
    // A noun or a verb, alone, is the noun: a word said on its own (a menu
    // item, a word read by itself) is named, not said as a command or of
    // oneself, and names take the noun's vowel (jogo, olho closed).
    // judgement: disambig_por_single_word takes a noun-or-verb form alone as the noun, as noun_vs_verb marks a noun: taken as the verb, every lone noun or adjective that the ending rules leave noun_verb (novo, bolo, medo) got a verb's vowel
    if (scan_right_from(b, Stream::word, kStart) && takes(b, Stream::word, kCategory, kNounVerb) &&
        mark_word(b, kStart, kEnd, kCategory, kNounAdj)) {
        mark_word(b, kStart, kEnd, kCat2, kNotDetermined);
        return b.succeed();
    }
    // pelo and its forms: pelos stays the contraction; the others are
    // the verb pelar, whose second phone is the open e (pélo).
    if (!scan_right_from(b, Stream::word, kStart) || !takes(b, Stream::word, kSubcat, kPelo)) return b.fail();
    if (string_before(b, Stream::inp, kEnd, kc::ending_os, 2)) return b.succeed();
    if (scan_right_from(b, Stream::phone, kStart) && phone_passed_into(b, kPlaceKept, kAfterFirst)) {
        phone_passed_into(b, kPlaceKept, kAfterSecond);
    }
    if (!replace_phone(b, kAfterFirst, kAfterSecond, kc::open_e_phone)) return b.fail();
    mark_word(b, kStart, kEnd, kCategory, kVerb);
    return b.succeed();
}

// ---- mark_por_subcategory ---------------------------------------------------

// The word's edges.
constexpr auto kSubcategoryFrame = frame(kPointer, kPointer);

// The word lists, each with the subcategory its words get, in the order
// they are tried.
struct SubcategoryList {
    std::int16_t set;
    std::uint8_t subcat;
};
consteval SubcategoryList list(std::int16_t set, const char* subcat) {
    return {set, value_of(Stream::word, "subcat", subcat)};
}
constexpr SubcategoryList kSubcategoryLists[] = {
    list(49, "muito"), list(22, "placex"), list(21, "timex"),
    list(20, "leftnp"), list(24, "sentadv"), list(23, "advphr"),
};

std::int32_t mark_por_subcategory_steps(RuleBody& b) {
    constexpr Local kStart = kSubcategoryFrame[0];  // parameter 1
    constexpr Local kEnd = kSubcategoryFrame[1];    // parameter 2
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.fence(0, kc::empty_fence);
    // A verb keeps the subcategory it has (estar, ser ...).
    if (scan_right_from(b, Stream::word, kStart) && takes(b, Stream::word, kCategory, kVerb)) return b.fail();
    // The first list that holds the word and whose mark is made decides.
    for (const SubcategoryList& l : kSubcategoryLists) {
        if (span_in_set(b, kStart, kEnd, l.set) && mark_word(b, kStart, kEnd, kSubcat, l.subcat)) return b.succeed();
    }
    return b.fail();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("disambig_por_single_word", kSingleWordFrame), &disambig_por_single_word_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("mark_por_subcategory", kSubcategoryFrame), &mark_por_subcategory_steps>)

}  // namespace lorvana

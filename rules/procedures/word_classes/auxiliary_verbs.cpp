// The auxiliaries of rule module f61_31: a finite form of estar, fazer,
// ir, ser, ter, haver or dever is an inflected verb with the verb as its
// subcategory and the number its word list gives. Estar, ser and haver are
// said unstressed (está cansado, foi feito, há dias); the others keep the
// level of a weak word.
#include <cstdint>

#include "rules/procedures/shared/set_lookup.h"
#include "rules/procedures/word_classes/word_letters.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace kc = constant::word_classes;
using namespace word_classes;
using set_lookup::span_in_set;

constexpr std::uint8_t kVerb = value_of(Stream::word, "category", "verb");
constexpr std::uint8_t kInflected = value_of(Stream::word, "cat2", "inflect");
constexpr std::uint8_t kStressLevel = field_of(Stream::word, "stress_level");

// The word, the number code and the stress level the list gives.
constexpr auto kAuxFrame = frame(kPointer, kPointer, kShort, kShort);
constexpr Local kStart = kAuxFrame[0];  // parameter 1
constexpr Local kEnd = kAuxFrame[1];    // parameter 2
constexpr Local kCode = kAuxFrame[2];
constexpr Local kStress = kAuxFrame[3];

// One word list: its set, the verb it holds forms of, whether they are
// plural, and whether the verb is said unstressed.
struct AuxiliaryList {
    std::int16_t set;
    std::uint8_t subcat;
    bool plural;
    bool unstressed;
};
consteval AuxiliaryList list(std::int16_t set, const char* verb, bool plural, bool unstressed) {
    return {set, value_of(Stream::word, "subcat", verb), plural, unstressed};
}

// In the order they are looked up: a form of two verbs is the first's.
constexpr AuxiliaryList kAuxiliaryLists[] = {
    list(7, "estar", false, true),  list(8, "estar", true, true),  list(9, "fazer", false, false),
    list(10, "fazer", true, false), list(11, "ir", false, false),   list(12, "ir", true, false),
    list(13, "ser", false, true),   list(14, "ser", true, true),    list(15, "ter", false, false),
    list(16, "ter", true, false),   list(5, "haver", false, true),  list(6, "haver", true, true),
    list(3, "dever", false, false), list(4, "dever", true, false),
};

std::int32_t mark_aux_verb_steps(RuleBody& b) {
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.numeric_local(kCode);
    b.numeric_local(kStress);
    b.fence(0, kc::empty_fence);
    b.move_i(kCode, 0);
    b.copyvar(kStress, global::stress_0);
    // The first list that holds the word decides; a list whose marks
    // cannot be made hands the word on to the next.
    for (const AuxiliaryList& l : kAuxiliaryLists) {
        if (!span_in_set(b, kStart, kEnd, l.set)) continue;
        b.copyvar(kCode, l.plural ? global::number_pl : global::number_sg);
        b.copyvar(kStress, l.unstressed ? global::stress_minus_1 : global::stress_0);
        if (!mark_word(b, kStart, kEnd, kSubcat, l.subcat) || !mark_word(b, kStart, kEnd, kCategory, kVerb) ||
            !mark_word(b, kStart, kEnd, kCat2, kInflected)) {
            continue;
        }
        b.lpta_rpta_loadp(kStart, kEnd);
        if (b.mark_v(Stream::word, kStressLevel, kStress, 0) != 0) continue;
        b.call<"mark_number">(kStart, kEnd, kCode);
        return b.succeed();
    }
    return b.fail();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("mark_aux_verb", kAuxFrame), &mark_aux_verb_steps>)

}  // namespace lorvana

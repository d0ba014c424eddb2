// The word symbolic pipeline (rule module f61_44): for each word, in a
// fixed order, the per-word variables cleared, the morphs and dictionaries,
// letter to sound, syllables, lexical stress and the phonological rules.
// Each step works on whatever the step before left, whatever it answered.
#include <cstdint>

#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

// por_symbolic_rules: the word's start and end; the start as handed to the
// morph breaking, the end of what letter to sound converts, and the stem's
// end that letter to sound finds.
constexpr auto kSymbolicFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer);

std::int32_t por_symbolic_rules_steps(RuleBody& b) {
    constexpr Local kWordStart = kSymbolicFrame[0];  // parameter 1
    constexpr Local kWordEnd = kSymbolicFrame[1];    // parameter 2
    constexpr Local kStartCopy = kSymbolicFrame[2];
    constexpr Local kRootEnd = kSymbolicFrame[3];
    constexpr Local kStemEnd = kSymbolicFrame[4];
    b.bind(kWordStart, 1);
    b.bind(kWordEnd, 2);
    b.pointer_local(kStartCopy);
    b.pointer_local(kRootEnd);
    b.pointer_local(kStemEnd);
    b.no_fence();
    b.copyvar(kStartCopy, kWordStart);
    b.copyvar(kRootEnd, kWordEnd);
    b.call<"init_por_word_vars">();
    // The morphs may move the root's end left of stripped suffixes, whose
    // phones the suffix rules give; letter to sound converts up to it.
    b.call<"break_into_morphs">(kWordStart, kStartCopy, kRootEnd, kWordEnd);
    b.call<"generate_diaphones">(kStartCopy, kStemEnd, kRootEnd);
    b.call<"create_syllables">(kWordStart, kWordEnd);
    b.call<"assign_stress">(kWordStart, kWordEnd);
    b.call<"adjust_phones">(kWordStart, kStemEnd, kRootEnd, kWordEnd);
    return b.succeed();
}

// The per-word variables start clear for every word.
std::int32_t init_por_word_vars_steps(RuleBody& b) {
    b.no_fence();
    b.move_i(global::phonology::word_syllable_count, 0);
    b.move_i(global::phonology::dict_phones_found, 0);
    b.move_i(global::phonology::user_root_found, 0);
    b.move_i(global::phonology::suffix_found, 0);
    b.move_i(global::phonology::stem_syllable_count, 0);
    b.move_i(global::phonology::restored_accent, 0);
    b.move_i(global::phonology::stressed_syllable_index, 0);
    b.move_i(global::phonology::stripped_suffix_count, 0);
    b.copyvar(global::phonology::dict_stress_ptr, global::phonology::null_ptr);
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("por_symbolic_rules", kSymbolicFrame), &por_symbolic_rules_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("init_por_word_vars", kNoLocals), &init_por_word_vars_steps>)

}  // namespace lorvana

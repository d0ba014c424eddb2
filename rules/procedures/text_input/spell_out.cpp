// Spelling a span out whatever mode the annotations have set (rule module
// f61_18, the spell-out wrappers): the speller runs under the wrapper's
// own mode, and the mode is 0 afterwards. A mode set by an annotation
// before the call is not given back.
#include <cstdint>

#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

// The three wrappers: the start, and the end (in and out).
constexpr auto kSpellOutFrame = frame(kPointer, kPointer);

// Runs speller `Speller` on the span with spell_mode := `mode`.
template <SymbolName Speller>
std::int32_t spell_out(RuleBody& b, const GlobalEntry& mode) {
    constexpr Local kStart = kSpellOutFrame[0];  // parameter 1
    constexpr Local kEnd = kSpellOutFrame[1];    // parameter 2 (in and out)
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.no_fence();
    b.assign(global::text::spell_mode, b.read(mode));
    b.call<Speller>(kStart, kEnd);
    b.assign(global::text::spell_mode, b.read(global::text::spell_mode_0));
    b.write_back(kEnd, 2);
    return b.succeed();
}

// From the start up to the next space, under mode 2.
std::int32_t spell_out_token_steps(RuleBody& b) {
    return spell_out<"single_chars_token">(b, global::text::spell_mode_2);
}

// The span as given, under mode 2.
std::int32_t spell_out_sequence_steps(RuleBody& b) {
    return spell_out<"single_chars">(b, global::text::spell_mode_2);
}

// The span as given, under mode 1.
std::int32_t spell_out_alphanum_steps(RuleBody& b) {
    return spell_out<"single_chars">(b, global::text::spell_mode_1);
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("spell_out_token", kSpellOutFrame), &spell_out_token_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("spell_out_sequence", kSpellOutFrame), &spell_out_sequence_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("spell_out_alphanum", kSpellOutFrame), &spell_out_alphanum_steps>)

}  // namespace lorvana

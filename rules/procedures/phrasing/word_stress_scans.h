// What the Portuguese word-stress and accent tests of rule module f61_32
// share: the word fields and values they read, their fence (the
// intonation phrase the word lies in), the comparisons of a word's stress
// level, and the scans from the edge of a word.
//
// Every test here reads the word at the scan and does not move it, unless
// it says it passes the word; none changes the structure.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana::word_stress {

inline constexpr std::uint8_t kCategory = field_of(Stream::word, "category");
inline constexpr std::uint8_t kCat2 = field_of(Stream::word, "cat2");
inline constexpr std::uint8_t kSubcat = field_of(Stream::word, "subcat");
inline constexpr std::uint8_t kStressLevel = field_of(Stream::word, "stress_level");
inline constexpr std::uint8_t kAccent = field_of(Stream::word, "acc_valu");

inline constexpr std::uint8_t kAdverb = value_of(Stream::word, "category", "adv");
inline constexpr std::uint8_t kNounAdj = value_of(Stream::word, "category", "nounadj");
inline constexpr std::uint8_t kVerb = value_of(Stream::word, "category", "verb");
inline constexpr std::uint8_t kAuxiliary = value_of(Stream::word, "category", "aux");
inline constexpr std::uint8_t kCoordinator = value_of(Stream::word, "category", "coord");
inline constexpr std::uint8_t kNegation = value_of(Stream::word, "category", "neg");
inline constexpr std::uint8_t kPreposition = value_of(Stream::word, "category", "prep");
inline constexpr std::uint8_t kRelative = value_of(Stream::word, "category", "relpro");
inline constexpr std::uint8_t kNounVerb = value_of(Stream::word, "category", "noun_verb");

inline constexpr std::uint8_t kDeterminer = value_of(Stream::word, "cat2", "det");
inline constexpr std::uint8_t kPronoun = value_of(Stream::word, "cat2", "pro");
inline constexpr std::uint8_t kInfinitive = value_of(Stream::word, "cat2", "inf");
inline constexpr std::uint8_t kPresentParticiple = value_of(Stream::word, "cat2", "prespart");

// The word at the scan has value v of field f; the scan does not move.
inline bool is(RuleBody& b, std::uint8_t f, std::uint8_t v) {
    return scan_steps::unit_has(b, Stream::word, f, v);
}

// The word at the scan has that value of field f, and the scan passes it.
inline bool takes(RuleBody& b, std::uint8_t f, std::uint8_t v) {
    return scan_steps::takes(b, Stream::word, f, v);
}

// A verb in the wide sense of the rules that raise a negation: a verb, a
// form that can be a noun or a verb, or an infinitive; the scan passes it.
inline bool takes_verbal(RuleBody& b) {
    return (is(b, kCategory, kVerb) || is(b, kCategory, kNounVerb) || is(b, kCat2, kInfinitive)) &&
           scan_steps::passes(b);
}

// The fence of the word-stress and accent scans: the empty one, then the
// intonation phrase the word lies in.
inline void phrase_fence(RuleBody& b) {
    b.fence(0, constant::phrasing::no_streams);
    b.fence(1, constant::phrasing::phrase_streams);
}

// Pushes the stress level of the word at the scan, then the level it is
// compared with: a level cell, or a number the rule writes itself. No
// word there: false, nothing pushed.
inline bool push_levels(RuleBody& b, Var level) {
    if (b.npush_fld(Stream::word, kStressLevel) != 0) return false;
    b.npush_v(level);
    return true;
}
inline bool push_levels(RuleBody& b, std::int16_t level) {
    if (b.npush_fld(Stream::word, kStressLevel) != 0) return false;
    b.npush_i(level);
    return true;
}

// The stress level of the word at the scan is below, above, the same as,
// at least or at most `level`. No word there: false. The scan does not move.
template <typename Level>
bool level_below(RuleBody& b, Level level) {
    return push_levels(b, level) && b.if_testgt() == 0;
}
template <typename Level>
bool level_above(RuleBody& b, Level level) {
    return push_levels(b, level) && b.if_testlt() == 0;
}
template <typename Level>
bool level_is(RuleBody& b, Level level) {
    return push_levels(b, level) && b.if_testeq() == 0;
}
template <typename Level>
bool level_at_least(RuleBody& b, Level level) {
    return push_levels(b, level) && b.if_testle() == 0;
}
template <typename Level>
bool level_at_most(RuleBody& b, Level level) {
    return push_levels(b, level) && b.if_testge() == 0;
}

// Scans of the words from the edge `at`: rightward (the word after it
// first) or leftward (the word before it first); false when none can
// start.
inline bool words_right(RuleBody& b, Var at) { return scan_steps::scan_right_from(b, Stream::word, at); }
inline bool words_left(RuleBody& b, Var at) { return scan_steps::scan_left_from(b, Stream::word, at); }

// The scan stands, across sync marks that coincide with its place only,
// at an edge of the intonation phrase; it moves onto that edge.
inline bool at_phrase_edge(RuleBody& b) {
    return scan_steps::boundary_at_scan(b, constant::phrasing::phrase_streams);
}

}  // namespace lorvana::word_stress

// The context chains of the oral vowel rules: a chain is a table of
// rules tried in order, the first that holds decides. A chain rule is a
// test whose own alternative is the next rule; each of its alternatives
// starts from the same scan position (bspush_ca_scan), so that a failed
// one leaves the scan where the next one must start. The steps of chain
// rule r, alternative a, carry the label base + 10 r + a (a = 0 opens the
// rule's test and its scan).
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "rules/program/rule_body.h"

namespace lorvana::vowel_chains {

namespace G = global::acoustics;

inline constexpr std::uint8_t kName = field_of(Stream::phone, "name");
inline constexpr std::uint8_t kClass = field_of(Stream::phone, "class");
inline constexpr std::uint8_t kManner = field_of(Stream::phone, "manner_of_artic");
inline constexpr std::uint8_t kPlace = field_of(Stream::phone, "place_of_artic");
inline constexpr std::uint8_t kBackness = field_of(Stream::phone, "backness");
inline constexpr std::uint8_t kNoField = 0xFF;

// ---- Context tables -------------------------------------------------------

// One phone of a context: the phone a one-phone constant holds, or one or
// two field values of the unit (a name is a field value).
struct Phone {
    bool by_constant = false;
    Constant phone{0};
    std::uint8_t field = kNoField;
    std::uint8_t value = 0;
    std::uint8_t field2 = kNoField;
    std::uint8_t value2 = 0;
};
consteval Phone named(std::string_view n) { return {false, {0}, kName, value_of(Stream::phone, "name", n)}; }
consteval Phone held_by(Constant c) { return {true, c}; }
consteval Phone with(std::string_view f, std::string_view v) {
    return {false, {0}, field_of(Stream::phone, f), value_of(Stream::phone, f, v)};
}

// One alternative: a phone, or a phone and the one after it.
struct Alt {
    Phone first;
    Phone then{};
    bool two = false;
};
consteval Alt alt(Phone p) { return {p}; }
consteval Alt alt(Phone p, Phone q) { return {p, q, true}; }

using Change = void (*)(RuleBody&);
using Condition = bool (*)(RuleBody&);

struct Rule {
    std::array<Alt, 5> alts;
    std::uint8_t count;
    Change change;
    Condition also = nullptr;  // a target condition read once the phones matched
};

enum class ChainSide : std::uint8_t { previous, next };

struct Chain {
    ChainSide side;
    Label base;
    std::span<const Rule> rules;
};

// ---- Reads and changes ----------------------------------------------------

// Starts the scan of one side: leftward from the vowel's start, rightward
// from its end. False when the scan cannot start.
inline bool scan_side(RuleBody& b, ChainSide side) {
    if (side == ChainSide::previous) {
        b.lpta_loadp(G::phone_start_ptr);
        return b.setscan_l(Stream::phone) == 0;
    }
    b.lpta_loadp(G::phone_end_ptr);
    return b.setscan_r(Stream::phone) == 0;
}

// Is the phone at the scan `p`? The scan steps past it (a step the fence
// may refuse, failing the test).
inline bool phone_is(RuleBody& b, const Phone& p) {
    if (p.by_constant) return b.test_string_s(Stream::phone, 1, p.phone) == 0;
    if (b.testFldeq(Stream::phone, p.field, p.value) != 0) return false;
    if (p.field2 != kNoField && b.testFldeq(Stream::phone, p.field2, p.value2) != 0) return false;
    return b.advance_tok() == 0;
}

inline bool alt_holds(RuleBody& b, const Alt& a) { return phone_is(b, a.first) && (!a.two || phone_is(b, a.then)); }

inline bool is_chain_step(const Chain& c, Label step) {
    return step >= c.base && step < c.base + 10 * static_cast<Label>(c.rules.size());
}

// One step of a chain; answers the next step: `done` once a rule held,
// `none` when none did.
inline Label chain_step(RuleBody& b, const Chain& c, Label step, Label done, Label none) {
    const auto r = static_cast<std::size_t>((step - c.base) / 10);
    const auto a = static_cast<std::size_t>((step - c.base) % 10);
    const Rule& rule = c.rules[r];
    const Label here = static_cast<Label>(c.base + 10 * r);
    if (a == 0) {  // the rule's test; a scan that cannot start fails it
        b.starttest(r + 1 < c.rules.size() ? static_cast<Label>(here + 10) : none);
        return scan_side(b, c.side) ? static_cast<Label>(here + 1) : b.backtrack();
    }
    if (a < rule.count) b.bspush_ca_scan(static_cast<Label>(here + a + 1));
    if (!alt_holds(b, rule.alts[a - 1]) || (rule.also != nullptr && !rule.also(b))) return b.backtrack();
    rule.change(b);
    return done;
}

inline Label chain_step(RuleBody& b, const Chain& c, Label step, Label done) { return chain_step(b, c, step, done, done); }

// 16-bit target arithmetic: no guard of -1 and -2.
inline void add(RuleBody& b, Var v, std::int32_t n) { b.assign(v, static_cast<std::int16_t>(b.read(v) + n)); }
inline void put(RuleBody& b, Var v, std::int32_t n) { b.assign(v, n); }

inline bool weak_syllable(RuleBody& b) { return b.test_var_eq(G::syll_flag, 1) == 0; }

// The boundary at the scan has a sync mark of every stream of `list`: the
// retry the test leaves resumes `retry` at the next mark of the boundary.
inline bool boundary_here(RuleBody& b, Label retry, Constant list) { return b.test_synch(retry, 1, list) == 0; }

}  // namespace lorvana::vowel_chains

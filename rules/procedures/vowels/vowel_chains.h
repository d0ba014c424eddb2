// The context chains of the oral vowel rules, and the steps those rules
// share. A chain is the alternatives form of the ordered rule list of
// shared/rule_list.h: a new list is a rule_list.h list unless one of its
// rules needs each alternative of an element resumed on its own.
//
// A chain is a table of rules tried in order, the first that holds
// decides. A chain rule is a test whose own alternative is the next rule;
// each of its alternatives starts from the same scan position
// (bspush_ca_scan), so that a failed one leaves the scan where the next
// one must start. The steps of chain rule r, alternative a, carry the
// label base + 10 r + a (a = 0 opens the rule's test and its scan).
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "rules/procedures/shared/phone_targets.h"
#include "rules/procedures/shared/cell_arithmetic.h"
#include "rules/procedures/shared/phone_tests.h"
#include "rules/program/rule_body.h"

namespace lorvana::vowel_chains {

namespace G = global::acoustics;
using cell_arithmetic::add_to;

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
consteval Phone by_name(std::string_view n) { return {false, {0}, phone_tests::kName, phone_tests::phone(n)}; }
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
    return side == ChainSide::previous ? phone_targets::phone_before(b) : phone_targets::phone_after(b);
}

// Is the phone at the scan `p`? The scan steps past it (a step the fence
// may refuse, failing the test).
inline bool phone_matches(RuleBody& b, const Phone& p) {
    using namespace phone_tests;
    if (p.by_constant) return named_by(b, p.phone);
    if (!has(b, p.field, p.value)) return false;
    if (p.field2 != kNoField && !has(b, p.field2, p.value2)) return false;
    return passes(b);
}

inline bool alt_holds(RuleBody& b, const Alt& a) {
    return phone_matches(b, a.first) && (!a.two || phone_matches(b, a.then));
}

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

// ---- Steps of the oral vowel rules -----------------------------------------
// Target arithmetic is 16-bit (add_to, cell_arithmetic.h): no guard of -1
// and -2.

// The base targets of a vowel whose F1, F2 and F3 are flat over it.
inline void store_base(RuleBody& b, std::int16_t f1, std::int16_t f2, std::int16_t f3) {
    b.assign(G::F1_start, f1);
    b.assign(G::F1_end, f1);
    b.assign(G::F2_start, f2);
    b.assign(G::F2_end, f2);
    b.assign(G::F3_start, f3);
    b.assign(G::F3_end, f3);
}

inline bool weak_syllable(RuleBody& b) { return b.test_var_eq(G::syll_flag, 1) == 0; }

// The boundary at the scan has a sync mark of every stream of `list`: the
// retry the test leaves resumes `retry` at the next mark of the boundary
// (unlike boundary_at_scan of scan_steps.h, which leaves none).
inline bool boundary_retried(RuleBody& b, Label retry, Constant list) { return b.test_synch(retry, 1, list) == 0; }

}  // namespace lorvana::vowel_chains

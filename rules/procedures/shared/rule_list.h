// An ordered list of rules, the first that holds decides: the form of every
// "Order | the phone matches | assignments" table of the rules. A rule is a
// test whose own alternative is the next rule, so whatever a failing rule
// changed is undone before the next one is tried; when a rule holds, its
// change is made and the rest of the list is skipped.
//
// A list is a table, one row per rule, in the table's order:
//
//     constexpr ListRule kLeftRules[] = {
//         {[](RuleBody& b) { return has(b, kPlace, place("vel")) && passes(b); },
//          [](RuleBody& b) { set(b, gi::seg_f2_start, -2); }},
//         {palatal_set, [](RuleBody& b) { add(b, gi::seg_f2_start, 500); }},
//     };
//     constexpr RuleList kLeft = rule_list(10, kLeftRules, kRight, phone_before);
//
// and the body's step loop hands the lists' labels to them before its own
// cases:
//
//     if (run_listed_rule(b, step, kLeft, kRight)) continue;
//
// Rule k of a list runs at label first + k. A list's `start` (here the
// leftward scan from the consonant) opens every rule's test; when it cannot
// start, the rule does not hold. A rule whose `next` is not 0 goes on there
// when it holds (an inner test of its own) instead of at the list's end.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstddef>
#include <span>

#include "rules/program/rule_body.h"

namespace lorvana::rule_lists {

using RuleTest = bool (*)(RuleBody&);
using RuleChange = void (*)(RuleBody&);

// One rule: its test, the change it makes when it holds (none: nullptr),
// and where the body goes on then (0: after the list).
struct ListRule {
    RuleTest holds;
    RuleChange change = nullptr;
    Label next = 0;
};

// The rules of one list at labels first, first + 1, ...; the body goes on
// at `held` once a rule held and at `none_held` when none did.
struct RuleList {
    Label first;
    std::span<const ListRule> rules;
    Label held;
    Label none_held;
    RuleTest start = nullptr;

    constexpr bool covers(Label step) const {
        return step >= first && step < first + static_cast<Label>(rules.size());
    }
};

// A list that goes on at `end` whether a rule held or not.
template <std::size_t N>
constexpr RuleList rule_list(Label first, const ListRule (&rules)[N], Label end, RuleTest start = nullptr) {
    return {first, rules, end, end, start};
}
// A list that goes on at `held` once a rule held, at `none_held` otherwise.
template <std::size_t N>
constexpr RuleList rule_list(Label first, const ListRule (&rules)[N], Label held, Label none_held,
                             RuleTest start) {
    return {first, rules, held, none_held, start};
}

// The rule at label `step` of `list`: a test resumed at the next rule (after
// the last one, at none_held). Answers the step to go to.
inline Label run_rule(RuleBody& b, const RuleList& list, Label step) {
    const std::size_t k = static_cast<std::size_t>(step - list.first);
    const ListRule& rule = list.rules[k];
    b.starttest(k + 1 < list.rules.size() ? static_cast<Label>(step + 1) : list.none_held);
    if ((list.start != nullptr && !list.start(b)) || !rule.holds(b)) return b.backtrack();
    if (rule.change != nullptr) rule.change(b);
    return rule.next != 0 ? rule.next : list.held;
}

// When one of `lists` covers `step`, runs that rule and sets `step` to the
// step it answers; false when none covers it (a step of the body's own).
template <typename... Lists>
bool run_listed_rule(RuleBody& b, Label& step, const Lists&... lists) {
    return ((lists.covers(step) && (step = run_rule(b, lists, step), true)) || ...);
}

}  // namespace lorvana::rule_lists

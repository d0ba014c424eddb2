// The steps the bodies reading an action dictionary share: the fixed texts
// of their plain actions, tabled by action at compile time; the lookup of
// what stands between two places, which leaves the dispatch to the
// entry's action as the alternative to try (or, inside a test opened
// first, a failure), and that dispatch; and a text put in its place, on
// inp or another stream, also as the whole of an action.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "rules/program/rule_body.h"

namespace lorvana::action_dictionary {

// The text an action says, by the label of its action.
struct ActionText {
    Label action;
    Constant text;
    std::uint8_t length;  // units of the text's stream
};

// The texts of actions 1 to `Last`, by action; a row of length 0 is none.
template <Label Last>
using TextsByAction = std::array<ActionText, static_cast<std::size_t>(Last) + 1>;

// A table of texts by action; the rows go by action, once each, and none
// of the actions the step loop decides itself (`decided`) has one.
template <Label Last, std::size_t N, std::size_t M>
consteval TextsByAction<Last> by_action(const ActionText (&rows)[N], const Label (&decided)[M]) {
    TextsByAction<Last> table{};
    Label last = 0;
    for (const ActionText& row : rows) {
        if (row.action <= last || row.action > Last || row.length == 0) {
            throw "the texts go by action, once each";
        }
        for (const Label d : decided) {
            if (row.action == d) throw "an action the step loop decides has no fixed text";
        }
        table[static_cast<std::size_t>(row.action)] = row;
        last = row.action;
    }
    return table;
}

// The same when every action has its fixed text.
template <Label Last, std::size_t N>
consteval TextsByAction<Last> by_action(const ActionText (&rows)[N]) {
    constexpr Label kNone[] = {0};
    return by_action<Last>(rows, kNone);
}

// The text of the action at `step` in `table`, or null.
template <std::size_t Size>
constexpr const ActionText* text_at(const std::array<ActionText, Size>& table, Label step) {
    if (step < 1 || static_cast<std::size_t>(step) >= Size || table[static_cast<std::size_t>(step)].length == 0) {
        return nullptr;
    }
    return &table[static_cast<std::size_t>(step)];
}

// Looks up what stands between `from` and `to` in the action dictionary;
// with an entry, `dispatch` is planted as the alternative to try and the
// answer is true. Without one nothing is planted.
inline bool look_up(RuleBody& b, Var from, Var to, std::int16_t dictionary, Label dispatch) {
    b.lpta_rpta_loadp(from, to);
    if (b.actd_lookup(dictionary) != 0) return false;
    b.starttest(dispatch);
    return true;
}

// The same inside a test opened first, whose failure resumes at `none`:
// from the lookup on, any failure that nothing else takes goes there.
inline bool look_up_in_test(RuleBody& b, Var from, Var to, std::int16_t dictionary, Label none) {
    b.starttest(none);
    b.lpta_rpta_loadp(from, to);
    return b.actd_lookup(dictionary) == 0;
}

// On to the action of the entry looked up: the step to take next.
inline Label dispatch(RuleBody& b) {
    b.actd_goto();
    return b.backtrack();
}

// The text takes the place of what stands between `from` and `to` on its
// stream (inp unless named); false when it cannot be put there, and
// nothing has changed.
inline bool put_between(RuleBody& b, Stream s, Var from, Var to, Constant text, std::uint8_t length) {
    b.lpta_rpta_loadp(from, to);
    return b.insert_2pt_s(s, length, text, 0) == 0;
}
inline bool put_between(RuleBody& b, Var from, Var to, Constant text, std::uint8_t length) {
    return put_between(b, Stream::inp, from, to, text, length);
}

// An action of a fixed text: the text of the action at `step` in `table`
// takes the place of what stands between `from` and `to` on `s`, and
// `step` becomes `then`, or, when it cannot be put, the alternative to
// resume. False, with `step` as it was, for an action of no fixed text.
template <std::size_t Size>
bool put_fixed_text(RuleBody& b, const std::array<ActionText, Size>& table, Label& step, Stream s, Var from, Var to,
                    Label then) {
    const ActionText* fixed = text_at(table, step);
    if (fixed == nullptr) return false;
    step = put_between(b, s, from, to, fixed->text, fixed->length) ? then : b.backtrack();
    return true;
}

}  // namespace lorvana::action_dictionary

// Rule module f61_01: the language hooks. Each gives a language-neutral
// name to one language-specific step of the rules and hands the call to
// its Portuguese twin, when Portuguese is the language in force (the
// set-up hooks always do: they are what puts Portuguese in force).
//
// All 65 hooks share one body, parameterised by their row of kHooks.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "rules/procedures/driver/language_tests.h"
#include "rules/program/procedure_table.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using driver::language_is;

// Turns one table into a family of forwarding procedures. At compile time the parameter words of a
// row are parsed, checked against the procedure table and turned into a frame of locals. At run
// time the shared body binds the caller's arguments to that frame, applies the guard and language
// test its kind asks for, calls the twin with the chosen locals, and copies in-out values back on
// success. The row number is the procedure number throughout, so the order of the table matters.
constexpr std::uint32_t kLanguageHookCount = 65;

// The kind is read with if constexpr, so each hook's body holds just the steps of its own kind.
// Apart from an unexpected step label, a hook can fail only as Test, through its twin, or as
// Guarded, through its guard.
enum class HookKind : std::uint8_t {
    // In another language than Portuguese the twin is not called and the hook succeeds, so success
    // alone does not tell a caller that the twin's test held.
    Test,     // fails when its twin fails
    Plain,    // succeeds whatever its twin answers
    SetUp,    // plain, without the language test
    Guarded,  // plain behind the postnuclear guard
    // Such a row must leave both its twin name and its passed list empty; hooks_match_procedures
    // refuses it otherwise.
    Empty,    // calls nothing
};

// Which of the three equivalent primitives opens a test hook's statement.
enum class TestStart : std::uint8_t { E, L, Plain };

// A row may hand on fewer parameters than it takes: gramm_cat_dict_lookup has four, and {1, 4}
// gives its twin the first and the last.
struct LanguageHook {
    std::string_view name;
    HookKind kind;
    // One word per parameter, p1 first: U a unit reference, S a 16-bit
    // integer; a trailing * marks an in-out parameter.
    std::string_view parameters;
    std::string_view twin;
    // The parameter numbers handed to the twin, in order; 0 ends the list.
    std::array<std::uint8_t, 4> passed;
    // Read only for Test hooks. A row that leaves it out gets E.
    TestStart start = TestStart::E;
};

using enum HookKind;

// In procedure-number order: row n is procedure n.
constexpr LanguageHook kHooks[] = {
    {"tok_dict", Test, "U U", "por_tok_dict", {1, 2}},
    {"char_name", Test, "U U", "por_char_name", {1, 2}},
    {"abbr", Test, "U U* U", "por_abbr", {1, 2}},
    {"normalize_letters", Plain, "U U", "normalize_por_letters", {1, 2}},
    {"monetary_exp", Test, "U* U*", "por_monetary_exp", {1, 2}},
    {"acrotest", Test, "U U", "por_acrotest", {1, 2}},
    {"convert_lang_digits_to_words", Plain, "U U*", "convert_por_digits_to_words", {1, 2}},
    {"insert_lang_large_number", Plain, "U* U", "insert_por_large_number", {1, 2}},
    {"convert_single_digit", Plain, "U U*", "convert_por_single_digit", {1, 2}},
    {"convert_double", Plain, "U U*", "convert_por_double", {1, 2}},
    {"convert_hundreds", Plain, "U U*", "convert_por_hundreds", {1, 2}},
    {"convert_monetary_exp", Test, "U U* S S", "convert_por_monetary_exp", {1, 2, 3, 4}, TestStart::L},
    {"convert_roman_num", Test, "U U*", "convert_por_roman_num", {1, 2}},
    {"lang_hyphen_between_nums", Plain, "U U U U", "por_hyphen_between_nums", {1, 2, 3, 4}},
    {"assign_gender_to_number", Plain, "U U", "assign_gender_to_por_number", {1, 2}},
    {"adjust_num_in_ordinal", Plain, "U", "adjust_num_in_por_ordinal", {1}},
    {"assign_gend_to_roman_num", Plain, "U U", "assign_gend_to_por_roman_num", {1, 2}},
    {"insert_spr_phone", Test, "U U", "insert_por_spr_phone", {1, 2}, TestStart::Plain},
    {"breakup_spr_phones", Empty, "U U", "", {}},
    {"lang_specific_SPR", Test, "U U*", "print_por_SPR", {1, 2}},
    {"gramm_cat_dict_lookup", Test, "U U U U", "por_gramm_cat_dict", {1, 4}, TestStart::L},
    {"mark_function_word", Test, "U U U U", "mark_por_funct_words", {1, 4}, TestStart::L},
    {"mark_content_word", Plain, "U U U U", "mark_por_content_word", {1, 4}},
    {"disambiguate_single_word", Plain, "U U", "disambig_por_single_word", {1, 2}},
    {"disambiguate_functword", Plain, "U U", "disambig_por_functword", {1, 2}},
    {"disambiguate_content_word", Plain, "U U U", "disambig_por_content_word", {1, 3}},
    {"mark_subcategory", Plain, "U U U", "mark_por_subcategory", {1, 3}},
    {"lang_non_phrasal_comma", Plain, "U", "por_non_phrasal_comma", {1}},
    {"find_lang_obligatory_phrase", Test, "U U S*", "find_por_obligatory_phrase", {1, 2, 3}, TestStart::L},
    {"find_lang_potential_phrase", Plain, "U* U* S*", "find_por_potential_phrase", {1, 2, 3}},
    {"apply_lang_comma_rules", Test, "U U*", "apply_por_comma_rules", {1, 2}},
    {"isitWH", Test, "U U", "isit_por_WH", {1}},
    {"isitAlt", Test, "U U", "isit_por_Alt", {1, 2}},
    {"adjust_lg_specific_accents", Plain, "U U U U", "adjust_por_accents", {1, 2}},
    {"estimate_lang_nsylls", Plain, "S* U U", "estimate_por_nsylls", {1, 2, 3}},
    {"lang_phrase_level_rules", Plain, "U U", "por_phrase_level_rules", {1, 2}},
    {"get_nuc_AV", Plain, "", "get_por_nuc_AV", {}},
    {"con_vals", Plain, "", "por_con_vals", {}},
    {"nucleus_vals", Plain, "", "por_vals", {}},
    {"find_nucleus", Plain, "", "find_por_nucleus", {}},
    {"assign_cons_durs", Plain, "U U", "por_cons_durs", {1, 2}},
    {"assign_nuc_durs", Plain, "", "assign_por_nuc_durs", {}},
    {"get_trans_dur", Plain, "S*", "get_por_trans_dur", {1}},
    {"which_get_non_vowels", Plain, "", "get_por_non_vowels", {}},
    {"prenucl_f0", Plain, "", "por_prenucl_f0", {}},
    {"high_tone", Plain, "", "por_high_tone", {}},
    {"low_tone", Plain, "", "por_low_tone", {}},
    {"low_high_star_tone", Plain, "", "por_low_high_star_tone", {}},
    {"low_star_high_tone", Plain, "", "por_low_star_high_tone", {}},
    {"high_low_star_tone", Plain, "", "por_high_low_star_tone", {}},
    {"high_star_low_tone", Plain, "", "por_high_star_low_tone", {}},
    {"postnucl_f0", Guarded, "", "por_postnucl_f0", {}},
    {"phr_initial_F0", Plain, "", "por_phr_initial_F0", {}},
    {"position_t_ptrs", Plain, "", "por_position_t_ptrs", {}},
    {"nucl_high_tone", Plain, "", "por_nucl_high_tone", {}},
    {"nucl_low_tone", Plain, "", "por_nucl_low_tone", {}},
    {"nucl_low_high_star_tone", Plain, "", "por_nucl_low_high_star_tone", {}},
    {"nucl_high_low_star_tone", Plain, "", "por_nucl_high_low_star_tone", {}},
    {"nucl_high_star_low_tone", Plain, "", "por_nucl_high_star_low_tone", {}},
    {"nucl_low_star_high_tone", Plain, "", "por_nucl_low_star_high_tone", {}},
    {"phrase_tone", Plain, "", "por_phrase_tone", {}},
    {"boundary_tone", Empty, "", "", {}},
    {"init_lang_vars", SetUp, "", "init_por_vars", {}},
    {"reset_lang_sent_vars", Plain, "", "reset_por_sent_vars", {}},
    {"set_lang_global_constants", SetUp, "", "set_por_global_constants", {}},
};
// The array takes its size from its rows, so a row added or dropped without changing the count
// stops the build here. The count also bounds the loop in hooks_match_procedures.
static_assert(std::size(kHooks) == kLanguageHookCount);

// The parsed form of a row's parameter words. Entries from count on keep their zero and false and
// mean nothing.
struct HookParameters {
    std::uint32_t count = 0;
    std::array<std::int16_t, 4> type{};  // kTypeUnitRef or kTypeInt16
    std::array<bool, 4> in_out{};
};

// Constexpr, as passed_count: clang 14 rejects a consteval call on a
// template argument in a constant's initialiser inside a template.
constexpr HookParameters parameters_of(std::string_view words) {
    // For example "U U* S S" gives count 4, the types unit reference, unit reference, 16-bit
    // integer, 16-bit integer, and in_out true at index 1 alone.
    HookParameters p;
    std::size_t i = 0;
    while (i < words.size()) {
        if (words[i] == ' ') {
            ++i;
            continue;
        }
        // The parser runs in constant expressions, where reaching a throw is a compile error, so a
        // malformed row stops the build. This check comes before the writes below, so index 4 of
        // the arrays is never touched.
        if (p.count == 4) throw "a hook takes at most four parameters";
        if (words[i] == 'U') {
            p.type[p.count] = kTypeUnitRef;
        } else if (words[i] == 'S') {
            p.type[p.count] = kTypeInt16;
        } else {
            throw "a parameter is U or S";
        }
        ++i;
        // The asterisk must follow its letter directly. After a space it would be read as a new
        // word and end in the throw above.
        if (i < words.size() && words[i] == '*') {
            p.in_out[p.count] = true;
            ++i;
        }
        // The count goes up last, so that the type and the in-out mark of one parameter land at
        // the same index.
        ++p.count;
    }
    return p;
}

// Counts up to the first 0, or to 4 when the list is full. {1, 4} is stored as 1, 4, 0, 0 and
// gives 2; a 0 between two numbers would hide those after it.
constexpr std::uint32_t passed_count(const LanguageHook& h) {
    std::uint32_t n = 0;
    while (n < h.passed.size() && h.passed[n] != 0) ++n;
    return n;
}

// Every row is its procedure's: name, place, argument count; every twin
// takes what the hook hands it, and every handed-on parameter exists.
consteval bool hooks_match_procedures() {
    for (std::uint32_t n = 0; n < kLanguageHookCount; ++n) {
        const LanguageHook& h = kHooks[n];
        const HookParameters p = parameters_of(h.parameters);
        // The body of hook n takes its row by procedure number, so a row moved out of its place
        // would give a procedure another one's twin.
        if (procedure_numbered(h.name) != n) return false;
        // Argument counts in the procedure table are one higher than the parameters listed here:
        // tok_dict, with "U U", must have 3.
        if (kProcedureTable[n].argument_count != p.count + 1) return false;
        // An Empty row has no twin to look up, so it leaves the loop's round before
        // procedure_symbol is asked for a name.
        if (h.kind == Empty) {
            if (!h.twin.empty() || passed_count(h) != 0) return false;
            continue;
        }
        // The twin is measured by what is handed on, not by what the hook takes:
        // por_gramm_cat_dict must have 3 arguments, though its hook has 5.
        if (procedure_symbol(h.twin).arguments != passed_count(h) + 1) return false;
        for (std::uint32_t k = 0; k < passed_count(h); ++k) {
            // Keeps the indexing in call_twin inside the frame. The numbers tested are never 0,
            // since passed_count stops there, so taking 1 from them cannot wrap round.
            if (h.passed[k] > p.count) return false;
        }
    }
    return true;
}
static_assert(hooks_match_procedures());

// The twin's name as a symbol-name template argument.
template <std::uint32_t N>
consteval auto twin_name() {
    // RuleBody's call takes the procedure name as a template argument, which a std::string_view
    // cannot be, so the characters are copied into an array. The array is one longer than the name
    // and starts zeroed, which leaves the closing null: por_tok_dict has 12 characters and fills
    // 13 places.
    constexpr std::string_view twin = kHooks[N].twin;
    char text[twin.size() + 1] = {};
    for (std::size_t i = 0; i < twin.size(); ++i) text[i] = twin[i];
    return SymbolName<twin.size() + 1>(text);
}

// A hook's locals are its parameters, one 8-byte slot each: parameter k
// (from 0) is local k.
template <std::uint32_t N>
consteval auto make_hook_frame() {
    constexpr HookParameters kParameters = parameters_of(kHooks[N].parameters);
    // The number of locals is part of the frame's type, which is why the parsed parameters must be
    // a constant here. "S* U U" gives a frame of kShort, kPointer, kPointer; the in-out mark does
    // not change the kind.
    Frame<kParameters.count> f{};
    for (std::uint32_t k = 0; k < kParameters.count; ++k) {
        f.kinds[k] = kParameters.type[k] == kTypeUnitRef ? kPointer : kShort;
    }
    return f;
}
// Both the registration lines at the end and the shared body use this one constant, so the
// declared frame and the locals being bound cannot differ.
template <std::uint32_t N>
constexpr auto hook_frame = make_hook_frame<N>();

// Expands to one argument for each number handed on. Parameters count from 1 and locals from 0,
// hence the 1 taken off: {1, 4} passes locals 0 and 3. An empty list makes a call without
// arguments.
template <std::uint32_t N, std::size_t... I>
std::int32_t call_twin(RuleBody& b, std::index_sequence<I...>) {
    return b.call<twin_name<N>()>(hook_frame<N>[kHooks[N].passed[I] - 1u]...);
}

// Whichever primitive the row chooses, it gets the same label, so the steps after it are the same
// for all Test hooks.
template <std::uint32_t N>
void open_test_statement(RuleBody& b, Label label) {
    switch (kHooks[N].start) {
        case TestStart::E: b.starttest_e(label); break;
        case TestStart::L: b.starttest_l(label); break;
        case TestStart::Plain: b.starttest(label); break;
    }
}

// Steps of the shared body; the test statement of a test hook plants
// labels 2 and 3.
constexpr Label kCallTwin = 1;    // guard, language test, twin
// Plain, Guarded and SetUp hooks come here too after their call, whatever the twin answered, as do
// hooks that skipped the twin because of the language.
constexpr Label kTwinHeld = 2;    // write back the in-out parameters and succeed
// Only Test hooks plant this label.
constexpr Label kTwinFailed = 3;  // the block's alternative: close it and fail

// The shared steps of hook N, whose row is kHooks[N].
template <std::uint32_t N>
std::int32_t language_hook_steps(RuleBody& b) {
    // Ties the three numberings together: the template argument, the row and the procedure table
    // must agree on the name before the body is built.
    static_assert(N < kLanguageHookCount && kHooks[N].name == kProcedureTable[N].name);
    static constexpr LanguageHook kHook = kHooks[N];
    static constexpr HookParameters kParameters = parameters_of(kHook.parameters);

    // Local k holds parameter k + 1. All parameters are bound, also those the twin does not get,
    // since an in-out parameter is written back from its local.
    for (std::uint32_t k = 0; k < kParameters.count; ++k) b.bind(hook_frame<N>[k], k + 1);
    b.no_fence();
    if constexpr (kHook.kind == Empty) {
        // The other branch is discarded for an Empty hook, so twin_name is never built from its
        // empty name.
        return b.succeed();
    } else {
        for (Label step = kCallTwin;;) {
            switch (step) {
                case kCallTwin: {
                    // The guard stands before the language test, so it can fail the hook in any
                    // language.
                    if constexpr (kHook.kind == Guarded) {
                        // No postnuclear contour on the syllable that opens a
                        // phrase whose nucleus carries a tone.
                        b.npush_v(global::syll_inton_position);
                        b.npush_v(global::inton_pos_0);
                        // A result of 0 means that the comparison held. Both comparisons are made
                        // before the decision, so the second pair of pushed values meets its own
                        // test whatever the first one gave.
                        const bool phrase_initial = b.if_testeq() == 0;
                        b.npush_v(global::nuclear_tone_type);
                        b.npush_v(global::tone_type_0);
                        const bool nuclear_tone = b.if_testneq() == 0;
                        // Fails without calling the twin. A nuclear tone elsewhere in the phrase,
                        // or a phrase-initial syllable without one, goes on to the language test.
                        if (phrase_initial && nuclear_tone) return b.fail();
                    }
                    if constexpr (kHook.kind != SetUp) {
                        // Only Portuguese has rules behind the hooks.
                        if (!language_is(b, global::lang_portuguese)) {
                            // Going to kTwinHeld makes a hook without rules for the language a
                            // success; its in-out parameters go back as they were bound.
                            step = kTwinHeld;
                            break;
                        }
                    }
                    // Holds the indices 0 up to the number of parameters handed on, as a type from
                    // which call_twin deduces its pack.
                    constexpr auto kPassed = std::make_index_sequence<passed_count(kHook)>{};
                    if constexpr (kHook.kind == Test) {
                        // A test with a block of alternatives: the twin's success
                        // passes over the block to the test's own label.
                        open_test_statement<N>(b, kTwinHeld);
                        // The alternative has to be in place before the twin runs, since the
                        // backtrack after the call goes to it when the twin fails.
                        b.bspush_ca_boa(kTwinFailed);
                        // Any answer other than kProcedureSucceeded counts as a failure.
                        const bool held = call_twin<N>(b, kPassed) == kProcedureSucceeded;
                        const Label next = b.backtrack(held ? 1 : 0);
                        // An answer of 1 from backtrack stands for success and must be translated:
                        // as a step label, 1 is kCallTwin, and taking it as it is would call the
                        // twin again.
                        step = next == 1 ? kTwinHeld : next;
                    } else {
                        // The answer is dropped on purpose of the kind: even after a failing twin
                        // the hook goes on to write back its in-out locals.
                        call_twin<N>(b, kPassed);
                        step = kTwinHeld;
                    }
                    break;
                }
                case kTwinHeld:  // The in-out parameters go back to the caller.
                    // The twin worked on the hook's locals, so its changes reach the caller only
                    // through this loop. For convert_monetary_exp, "U U* S S", just parameter 2
                    // goes back.
                    for (std::uint32_t k = 0; k < kParameters.count; ++k) {
                        if (kParameters.in_out[k]) b.write_back(hook_frame<N>[k], k + 1);
                    }
                    return b.succeed();
                case kTwinFailed:  // The twin failed: close the block and fail.
                    // The block opened for the test is closed before the hook returns. This path
                    // skips the write-back, so a failing test hook hands no in-out values to its
                    // caller.
                    b.bspop_boa();
                    return b.fail();
                default:
                    // Takes any label without a step of its own, such as one that backtrack may
                    // return.
                    return b.fail_at(step);
            }
        }
    }
}

}  // namespace

// Each row of kHooks needs its line here, which binds the procedure of that name to the shared
// body and frame. A new hook therefore needs a row in its numbered place, a higher count and a
// registration line.
LORVANA_RULE_FAMILY_BODY(tok_dict, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(char_name, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(abbr, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(normalize_letters, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(monetary_exp, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(acrotest, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(convert_lang_digits_to_words, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(insert_lang_large_number, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(convert_single_digit, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(convert_double, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(convert_hundreds, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(convert_monetary_exp, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(convert_roman_num, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(lang_hyphen_between_nums, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(assign_gender_to_number, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(adjust_num_in_ordinal, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(assign_gend_to_roman_num, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(insert_spr_phone, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(breakup_spr_phones, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(lang_specific_SPR, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(gramm_cat_dict_lookup, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(mark_function_word, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(mark_content_word, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(disambiguate_single_word, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(disambiguate_functword, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(disambiguate_content_word, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(mark_subcategory, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(lang_non_phrasal_comma, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(find_lang_obligatory_phrase, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(find_lang_potential_phrase, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(apply_lang_comma_rules, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(isitWH, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(isitAlt, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(adjust_lg_specific_accents, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(estimate_lang_nsylls, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(lang_phrase_level_rules, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(get_nuc_AV, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(con_vals, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(nucleus_vals, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(find_nucleus, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(assign_cons_durs, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(assign_nuc_durs, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(get_trans_dur, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(which_get_non_vowels, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(prenucl_f0, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(high_tone, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(low_tone, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(low_high_star_tone, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(low_star_high_tone, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(high_low_star_tone, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(high_star_low_tone, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(postnucl_f0, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(phr_initial_F0, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(position_t_ptrs, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(nucl_high_tone, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(nucl_low_tone, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(nucl_low_high_star_tone, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(nucl_high_low_star_tone, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(nucl_high_star_low_tone, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(nucl_low_star_high_tone, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(phrase_tone, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(boundary_tone, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(init_lang_vars, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(reset_lang_sent_vars, hook_frame<kThisProcedure>, language_hook_steps)
LORVANA_RULE_FAMILY_BODY(set_lang_global_constants, hook_frame<kThisProcedure>, language_hook_steps)

}  // namespace lorvana

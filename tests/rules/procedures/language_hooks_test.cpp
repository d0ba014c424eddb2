// The 65 language hooks, each against its row of the hook table: what it
// hands its twin, whether the twin's failure is its own, what it writes
// back, and that nothing reaches the twin while another language is in
// force.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "procedure_test_support.h"
#include "rules/program/procedure_table.h"
#include "rules/program/body_table.h"
#include "rules/program/symbol_rows.h"
#include "rules/runtime/logical_files/command_record.h"
#include "rules/runtime/dispatch/procedure_dispatch.h"
#include "rules/runtime/core/rule_abort.h"

namespace lorvana::test {
namespace {

enum class Kind { Test, Plain, SetUp, Guarded, Empty };

// A row lists what the caller passes, not counting the rule context that goes in front of every
// call. For an Empty hook the twin is an empty string and nothing is handed on.
struct HookCase {
    const char* hook;
    Kind kind;
    // One letter per parameter, parted by spaces, with the star directly behind its letter. "U U*
    // S S" is two unit references, the second in-out, then two 16-bit values.
    const char* parameters;  // U, S; * in-out
    const char* twin;
    // Numbers count from 1 in the hook's own list and stand in the order the twin receives them.
    // {1, 4} on a four-parameter hook means the twin gets the first and the last, and the two
    // between stay with the hook.
    std::vector<int> passed;  // parameter numbers handed on
};

using enum Kind;

const HookCase kHookCases[] = {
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
    {"convert_monetary_exp", Test, "U U* S S", "convert_por_monetary_exp", {1, 2, 3, 4}},
    {"convert_roman_num", Test, "U U*", "convert_por_roman_num", {1, 2}},
    {"lang_hyphen_between_nums", Plain, "U U U U", "por_hyphen_between_nums", {1, 2, 3, 4}},
    {"assign_gender_to_number", Plain, "U U", "assign_gender_to_por_number", {1, 2}},
    {"adjust_num_in_ordinal", Plain, "U", "adjust_num_in_por_ordinal", {1}},
    {"assign_gend_to_roman_num", Plain, "U U", "assign_gend_to_por_roman_num", {1, 2}},
    {"insert_spr_phone", Test, "U U", "insert_por_spr_phone", {1, 2}},
    {"breakup_spr_phones", Empty, "U U", "", {}},
    {"lang_specific_SPR", Test, "U U*", "print_por_SPR", {1, 2}},
    {"gramm_cat_dict_lookup", Test, "U U U U", "por_gramm_cat_dict", {1, 4}},
    {"mark_function_word", Test, "U U U U", "mark_por_funct_words", {1, 4}},
    {"mark_content_word", Plain, "U U U U", "mark_por_content_word", {1, 4}},
    {"disambiguate_single_word", Plain, "U U", "disambig_por_single_word", {1, 2}},
    {"disambiguate_functword", Plain, "U U", "disambig_por_functword", {1, 2}},
    {"disambiguate_content_word", Plain, "U U U", "disambig_por_content_word", {1, 3}},
    {"mark_subcategory", Plain, "U U U", "mark_por_subcategory", {1, 3}},
    {"lang_non_phrasal_comma", Plain, "U", "por_non_phrasal_comma", {1}},
    {"find_lang_obligatory_phrase", Test, "U U S*", "find_por_obligatory_phrase", {1, 2, 3}},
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

struct Parameter {
    std::int16_t type;
    bool in_out;
};

// Turns a row's parameter string into types and in-out flags. "U U* U" gives three unit references
// with the second in-out; an empty string gives an empty list. Any letter but U counts as a 16-bit
// value, so a new type needs its own case here.
std::vector<Parameter> parameters_of(const std::string& words) {
    std::vector<Parameter> out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i] == ' ') continue;
        // The bound on i + 1 keeps the look-ahead inside the string when the last letter has no
        // star.
        const bool in_out = i + 1 < words.size() && words[i + 1] == '*';
        out.push_back({words[i] == 'U' ? kTypeUnitRef : kTypeInt16, in_out});
        // Steps over the star together with its letter; otherwise the next round would take it for
        // a parameter of its own, a 16-bit one.
        if (in_out) ++i;
    }
    return out;
}

// Finds a procedure's number by comparing the text of the names, first match winning. An unknown
// name gives kProcedureCount, one past the last valid index, so the result must not be used as an
// index unless the name is in the table.
std::uint32_t procedure_called(const char* name) {
    for (std::uint32_t p = 0; p < kProcedureCount; ++p) {
        if (std::string(kProcedureTable[p].name) == name) return p;
    }
    return kProcedureCount;
}

// The hooks whose twins are still to be written: every hook but the three
// set-up ones, whose twins are the Portuguese set-up procedures.
bool twin_stands_in(const HookCase& c) { return c.kind != Empty && c.kind != SetUp && std::string(c.twin) != "reset_por_sent_vars"; }

class LanguageHooks : public ProcedureTest {
protected:
    void SetUp() override {
        ProcedureTest::SetUp();
        // Both globals get the same number, which is what puts Portuguese in force. The tests
        // depend on the two being equal or not: 3 in current_language later serves as another
        // language.
        set_short(global::lang_portuguese, 7);
        set_short(global::current_language, 7);
    }

    // A caller cell per parameter, each holding its own value.
    std::vector<std::uint32_t> caller_cells(const std::vector<Parameter>& params) {
        std::vector<std::uint32_t> cells;
        for (std::size_t k = 0; k < params.size(); ++k) {
            // The value tells which parameter it came from: 100 for the first, 200 for the second,
            // and so on. Swapped or skipped arguments therefore show up, and the steps are wide
            // enough that a change of 7 cannot be mistaken for another parameter.
            cells.push_back(caller_cell(params[k].type, 100 * static_cast<std::int32_t>(k + 1)));
        }
        return cells;
    }

    // Calls the hook with the context's region value first and the caller's cells after it, so a
    // hook with two parameters is dispatched with three arguments. The cells themselves are handed
    // over, which lets in-out results be read back from them afterwards.
    std::int32_t call_hook(std::uint32_t hook, const std::vector<std::uint32_t>& cells) {
        std::vector<std::uint32_t> args{region_value(ctx_)};
        args.insert(args.end(), cells.begin(), cells.end());
        return dispatch_procedure(ctx_, &kProcedureTable[hook], args.data(), static_cast<std::int32_t>(args.size()));
    }
};

TEST_F(LanguageHooks, TableRowsAreTheFirstSixtyFiveProcedures) {
    // An ASSERT, since the loop below indexes the rows up to 64.
    ASSERT_EQ(std::size(kHookCases), 65u);
    for (std::uint32_t n = 0; n < 65; ++n) {
        const HookCase& c = kHookCases[n];
        // Ties row number to procedure number, which the other tests take for granted when they
        // index both tables with n.
        EXPECT_EQ(procedure_called(c.hook), n) << c.hook;
        EXPECT_TRUE(body_written(n)) << c.hook;
        // The extra one is the rule context, which the parameter strings leave out.
        EXPECT_EQ(kProcedureTable[n].argument_count, parameters_of(c.parameters).size() + 1) << c.hook;
    }
}

// With Portuguese in force the twin gets the handed-on parameters in order;
// its success is the hook's, and its in-out results come back to the
// caller's cells, the other cells staying as they were.
TEST_F(LanguageHooks, HandOnAndWriteBackWhenTheTwinSucceeds) {
    for (std::uint32_t n = 0; n < 65; ++n) {
        const HookCase& c = kHookCases[n];
        // The Guarded row passes this filter, so the success expected below also needs a starting
        // position and tone that do not trip its guard.
        if (!twin_stands_in(c)) continue;
        SCOPED_TRACE(c.hook);
        const std::uint32_t twin = procedure_called(c.twin);
        stand_in_for(twin);
        stand_in() = StandInRecord{};
        stand_in().change = 7;
        const std::vector<Parameter> params = parameters_of(c.parameters);
        const std::vector<std::uint32_t> cells = caller_cells(params);

        EXPECT_EQ(call_hook(n, cells), kProcedureSucceeded);

        // An ASSERT, because the recorded values mean nothing for this row unless the twin was
        // called exactly once.
        ASSERT_EQ(stand_in().calls, 1);
        EXPECT_EQ(stand_in().count, static_cast<std::int32_t>(c.passed.size() + 1));
        // The record's own size bounds the loop too: a wrong count above is only an EXPECT and
        // does not stop the test.
        for (std::size_t i = 0; i < c.passed.size() && i < stand_in().values.size(); ++i) {
            const int k = c.passed[i] - 1;
            // For gramm_cat_dict_lookup, which hands on {1, 4}, the twin must see 100 and then
            // 400.
            EXPECT_EQ(stand_in().values[i], 100 * (k + 1)) << "argument " << i + 1;
            EXPECT_EQ(stand_in().types[i], params[static_cast<std::size_t>(k)].type) << "argument " << i + 1;
        }
        for (std::size_t k = 0; k < params.size(); ++k) {
            bool handed_on = false;
            for (int p : c.passed) handed_on = handed_on || p == static_cast<int>(k + 1);
            // A cell moves only when it is both in-out and handed on. For abbr, "U U* U" with {1,
            // 2}, the three cells must end as 100, 207 and 300.
            const std::int32_t expected = 100 * static_cast<std::int32_t>(k + 1) + (params[k].in_out && handed_on ? 7 : 0);
            EXPECT_EQ(cell_value(cells[k]), expected) << "parameter " << k + 1;
        }
    }
}

// A twin that fails: a test hook fails with it and writes nothing back; a
// plain hook succeeds all the same.
TEST_F(LanguageHooks, TwinFailureIsTheTestHooksOnly) {
    for (std::uint32_t n = 0; n < 65; ++n) {
        const HookCase& c = kHookCases[n];
        if (!twin_stands_in(c)) continue;
        SCOPED_TRACE(c.hook);
        stand_in_for(procedure_called(c.twin));
        stand_in() = StandInRecord{};
        stand_in().answer = kProcedureFailed;
        const std::vector<Parameter> params = parameters_of(c.parameters);
        const std::vector<std::uint32_t> cells = caller_cells(params);

        // Kind is spelled out because inside a fixture the bare name Test finds GoogleTest's base
        // class, not the enumerator. The Guarded hook is held to the same answer as the Plain
        // ones.
        EXPECT_EQ(call_hook(n, cells), c.kind == Kind::Test ? kProcedureFailed : kProcedureSucceeded);
        EXPECT_EQ(stand_in().calls, 1);
        for (std::size_t k = 0; k < params.size(); ++k) {
            EXPECT_EQ(cell_value(cells[k]), 100 * static_cast<std::int32_t>(k + 1)) << "parameter " << k + 1;
        }
    }
}

// With another language in force no twin is called, every hook succeeds
// (test hooks too) and the in-out parameters keep what came in.
TEST_F(LanguageHooks, AnotherLanguageReachesNoTwin) {
    set_short(global::current_language, 3);
    for (std::uint32_t n = 0; n < 65; ++n) {
        const HookCase& c = kHookCases[n];
        if (!twin_stands_in(c)) continue;
        SCOPED_TRACE(c.hook);
        stand_in_for(procedure_called(c.twin));
        stand_in() = StandInRecord{};
        const std::vector<Parameter> params = parameters_of(c.parameters);
        const std::vector<std::uint32_t> cells = caller_cells(params);

        EXPECT_EQ(call_hook(n, cells), kProcedureSucceeded);
        EXPECT_EQ(stand_in().calls, 0);
        for (std::size_t k = 0; k < params.size(); ++k) {
            EXPECT_EQ(cell_value(cells[k]), 100 * static_cast<std::int32_t>(k + 1)) << "parameter " << k + 1;
        }
    }
}

TEST_F(LanguageHooks, EmptyHooksCallNothingAndChangeNothing) {
    for (const char* name : {"breakup_spr_phones", "boundary_tone"}) {
        SCOPED_TRACE(name);
        const std::uint32_t n = procedure_called(name);
        // The cells are made once and checked after both languages have run, so a write in either
        // run would show. boundary_tone has no parameters, which leaves only its answers to check.
        const std::vector<std::uint32_t> cells = caller_cells(parameters_of(kHookCases[n].parameters));
        for (const std::int16_t language : {std::int16_t{7}, std::int16_t{3}}) {
            set_short(global::current_language, language);
            EXPECT_EQ(call_hook(n, cells), kProcedureSucceeded);
        }
        for (std::size_t k = 0; k < cells.size(); ++k) EXPECT_EQ(cell_value(cells[k]), 100 * static_cast<std::int32_t>(k + 1));
    }
}

// The postnuclear contour is left out at the start of a phrase whose
// nucleus carries a tone: the hook fails there without reaching its twin.
TEST_F(LanguageHooks, PostnuclearGuard) {
    const std::uint32_t hook = procedure_called("postnucl_f0");
    stand_in_for(procedure_called("por_postnucl_f0"));
    struct Case {
        std::int16_t position;
        std::int16_t tone;
        std::int32_t answer;
        int calls;
    };
    // Only position 0 together with a tone stops the hook. Position 0 without a tone, or a tone at
    // position 1, still reaches the twin.
    const Case cases[] = {
        {0, 2, kProcedureFailed, 0},
        {0, 0, kProcedureSucceeded, 1},
        {1, 2, kProcedureSucceeded, 1},
        {4, 0, kProcedureSucceeded, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "position " << c.position << ", tone " << c.tone);
        stand_in() = StandInRecord{};
        set_short(global::syll_inton_position, c.position);
        set_short(global::nuclear_tone_type, c.tone);
        EXPECT_EQ(run(hook), c.answer);
        EXPECT_EQ(stand_in().calls, c.calls);
    }
    // The guard comes before the language test.
    set_short(global::current_language, 3);
    // Cleared once for both calls below, so the final count of 0 covers the two together.
    stand_in() = StandInRecord{};
    set_short(global::syll_inton_position, 0);
    set_short(global::nuclear_tone_type, 2);
    // Were the language tested first, this call would succeed, as the other hooks do when their
    // language is not in force.
    EXPECT_EQ(run(hook), kProcedureFailed);
    set_short(global::syll_inton_position, 1);
    // With the guard out of the way the language test decides: the hook succeeds, yet its twin is
    // not called.
    EXPECT_EQ(run(hook), kProcedureSucceeded);
    EXPECT_EQ(stand_in().calls, 0);
}

// A body for stand_in_for that leaves through rule_abort, so the hook under test never gets an
// ordinary answer from its twin.
std::int32_t aborting_body(RuleContext* ctx, const std::uint32_t*, std::int32_t) {
    rule_abort(ctx);
    return kProcedureSucceeded;  // not reached
}

// An abort in the twin leaves through the hook: it fails and writes
// nothing back, plain or test hook alike.
TEST_F(LanguageHooks, AbortInTheTwinPassesThrough) {
    // One Test hook and one Plain hook, both with in-out parameters. The Plain one is the telling
    // case: it succeeds when its twin merely fails, so a failure here can only come from the
    // abort.
    for (const char* name : {"monetary_exp", "find_lang_potential_phrase"}) {
        SCOPED_TRACE(name);
        const std::uint32_t n = procedure_called(name);
        stand_in_for(procedure_called(kHookCases[n].twin), &aborting_body);
        const std::vector<Parameter> params = parameters_of(kHookCases[n].parameters);
        const std::vector<std::uint32_t> cells = caller_cells(params);
        EXPECT_EQ(call_hook(n, cells), kProcedureFailed);
        EXPECT_NE(get_abort_flag(ctx_), 0);
        for (std::size_t k = 0; k < cells.size(); ++k) EXPECT_EQ(cell_value(cells[k]), 100 * static_cast<std::int32_t>(k + 1));
        // The abort flag outlasts the call, as checked above, so the run state is reset before the
        // next hook is tried.
        resetRunState(ctx_);
    }
}

// The set-up hooks reach Portuguese whatever language is in force: that is
// how it comes into force.
TEST_F(LanguageHooks, SetUpHooksSkipTheLanguageTest) {
    // 0 differs from the 7 in lang_portuguese, so Portuguese is not in force when the first hook
    // is called.
    set_short(global::current_language, 0);
    EXPECT_EQ(run(procedure_called("set_lang_global_constants")), kProcedureSucceeded);
    // Evidence that the real twin ran although the language did not match.
    EXPECT_EQ(short_of(global::min_token_b), 2);
    EXPECT_EQ(short_of(global::current_language), 0);
    EXPECT_EQ(run(procedure_called("reset_lang_sent_vars")), kProcedureSucceeded);
    EXPECT_EQ(short_of(global::current_language), 0);
    // Has to come last: it sets current_language to the 7 held in lang_portuguese, and the calls
    // above would prove nothing about skipping the language test if Portuguese were already in
    // force.
    EXPECT_EQ(run(procedure_called("init_lang_vars")), kProcedureSucceeded);
    EXPECT_EQ(short_of(global::current_language), 7);
}

}  // namespace
}  // namespace lorvana::test

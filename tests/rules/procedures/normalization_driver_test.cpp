// The normalisation walk over stand-in token procedures: the order in
// which a token is offered, a rewritten token offered again from the same
// place with its variables reset, words built for word classes only, the
// walk cut by forced synthesis or a delimited sentence, a phrase for the
// token that set its type, and the end of the input.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "context_globals.h"
#include "procedure_test_support.h"
#include "rules/program/procedure_table.h"
#include "rules/runtime/values/cell_access.h"
#include "rules/runtime/context/context_setup.h"
#include "rules/runtime/pointers/pta_primitives.h"
#include "rules/runtime/core/rule_abort.h"
#include "rules/runtime/core/rule_context.h"
#include "rules/runtime/values/resolve_ref.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/structure/ruvel_header.h"
#include "rules/runtime/dictionaries/stream_text.h"
#include "rules/runtime/structure/sync_mark.h"

namespace lorvana::test {
namespace {

// The token procedures in the order the walk offers them a token.
constexpr const char* kTokenProcedures[] = {
    "space",          "process_annotation",  "ellipsis",      "three_letter_extension",
    "interpret_single_char_modes", "tok_lookup", "punctuation", "parenthesis",
    "apostrophe",     "email_address",       "URL",           "is_pathname",
    "letter_sequence", "convert_digits_to_words", "hyphen",   "slash",
    "quote_mark",     "span_inverted_punct", "bracket",       "misc_chars"};
constexpr int kProcedures = 20;

// What a stand-in does when offered a token.
struct Action {
    bool take = false;          // handle (or rewrite) the token
    int times = 1000;           // how often it takes one
    std::int16_t token_class = 0;
    std::int16_t phrase_type = 0;
    bool delimit = false;       // set sentence_delimited
};

struct Offer {
    int procedure;
    std::uint32_t at;            // the token's sync
    std::int16_t token_class;    // token_class when offered
    std::int16_t prev_token_class;
};

struct Script {
    Action actions[kProcedures];
    std::vector<Offer> offers;
    int words_built = 0;
    int phrases_built = 0;
    int ends_handled = 0;
    bool force = false;          // forced_synthesis closes a sentence
};
Script& script() {
    static Script s;
    return s;
}

// The sync right after the first inp unit that follows `from`.
std::uint32_t after_next_unit(RuleContext* ctx, std::uint32_t from) {
    const int n = stream_count_of(ctx);
    std::uint32_t u = from;
    for (int steps = 0; steps < 100000; ++steps) {
        const std::uint32_t next = sync_view(u, n).fwd(kStreamInp);
        if (is_token(next)) return token_right(next);
        u = next;
    }
    return u;
}
// The sync right after the k-th inp unit (the begin sync for 0).
std::uint32_t inp_after_units(RuleContext* ctx, int k) {
    std::uint32_t u = ruvel_of(ctx).begin_sync;
    for (int i = 0; i < k; ++i) u = after_next_unit(ctx, u);
    return u;
}

template <int K>
std::int32_t token_procedure(RuleContext* ctx, const std::uint32_t* args, std::int32_t count) {
    Script& s = script();
    void* tok = region_address(args[1]);
    s.offers.push_back({K, pointer_cell_unit(tok), short_global(ctx, global::token_class),
                        short_global(ctx, global::prev_token_class)});
    Action& a = s.actions[K];
    if (!a.take || a.times == 0) return kProcedureFailed;
    --a.times;
    set_short_global(ctx, global::token_class, a.token_class);
    set_short_global(ctx, global::phrase_type, a.phrase_type);
    if (a.delimit) set_short_global(ctx, global::sentence_delimited, 1);
    if (count > 2) set_pointer_cell_unit(region_address(args[2]), after_next_unit(ctx, pointer_cell_unit(tok)));
    return kProcedureSucceeded;
}

std::int32_t counting_build_words(RuleContext*, const std::uint32_t*, std::int32_t) {
    ++script().words_built;
    return kProcedureSucceeded;
}
std::int32_t counting_build_phrases(RuleContext*, const std::uint32_t*, std::int32_t) {
    ++script().phrases_built;
    return kProcedureSucceeded;
}
std::int32_t counting_end_of_input(RuleContext*, const std::uint32_t*, std::int32_t) {
    ++script().ends_handled;
    return kProcedureSucceeded;
}
std::int32_t scripted_forced_synthesis(RuleContext*, const std::uint32_t*, std::int32_t) {
    return script().force ? kProcedureSucceeded : kProcedureFailed;
}


constexpr int kSpace = 0;
constexpr int kTokLookup = 5;
constexpr int kPunctuation = 6;
constexpr int kLetterSequence = 12;
constexpr int kMiscChars = 19;

class NormalizationDriver : public ProcedureTest {
protected:
    void SetUp() override {
        ProcedureTest::SetUp();
        script() = Script{};
        script().actions[kMiscChars].take = true;  // it always ends the offer with the token handled
        reset_globals(ctx_);
        ASSERT_NE(create_begin_end_syncs(ctx_, 1), 0);
        ASSERT_NE(reset_rule_state(ctx_), 0);
        ASSERT_EQ(run(procedure_numbered("RuvelProc_start")), kProcedureSucceeded);
        stand_in_for_token_procedures(std::make_integer_sequence<int, kProcedures>{});
        stand_in_for(procedure_numbered("build_words"), &counting_build_words);
        stand_in_for(procedure_numbered("build_phrases"), &counting_build_phrases);
        stand_in_for(procedure_numbered("handle_end_of_ruvel"), &counting_end_of_input);
        stand_in_for(procedure_numbered("forced_synthesis"), &scripted_forced_synthesis);
    }
    template <int... K>
    void stand_in_for_token_procedures(std::integer_sequence<int, K...>) {
        (stand_in_for(procedure_number_of(kTokenProcedures[K]), &token_procedure<K>), ...);
    }

    // The text read, the walk from its start to its end, with the input
    // exhausted or not.
    void read(const char* text, std::int16_t exhausted) {
        insert_stream_text(ctx_, kStreamInp, pointer_of(ctx_, global::input_end), text);
        set_pointer(ctx_, global::normalized_mark, ruvel_of(ctx_).begin_sync);
        set_pointer(ctx_, global::read_mark, pointer_of(ctx_, global::input_end));
        set_short_global(ctx_, global::input_status, exhausted);
    }
    std::int32_t normalize() {
        return run(procedure_numbered("normalize_text"),
                   {region_value(cell(global::normalized_mark)), region_value(cell(global::read_mark))});
    }

    std::vector<int> offered_at(std::uint32_t at) const {
        std::vector<int> out;
        for (const Offer& o : script().offers) {
            if (o.at == at) out.push_back(o.procedure);
        }
        return out;
    }
};

}  // namespace

TEST_F(NormalizationDriver, EveryProcedureIsOfferedTheTokenInOrderAndMiscCharsEndsTheList) {
    read("a", 1);
    ASSERT_EQ(normalize(), kProcedureSucceeded);
    std::vector<int> all;
    for (int k = 0; k < kProcedures; ++k) all.push_back(k);
    EXPECT_EQ(offered_at(inp_after_units(ctx_, 0)), all);
    EXPECT_EQ(script().offers.size(), all.size());
    // No class was set: no word. The token reached the end of the exhausted
    // input: the end of the input is handled.
    EXPECT_EQ(script().words_built, 0);
    EXPECT_EQ(short_global(ctx_, global::token_at_input_end), 1);
    EXPECT_EQ(script().ends_handled, 1);
    EXPECT_EQ(pointer_of(ctx_, global::normalized_mark), inp_after_units(ctx_, 1));
}

TEST_F(NormalizationDriver, TheFirstProcedureThatTakesTheTokenEndsTheOffer) {
    script().actions[kPunctuation] = {.take = true, .token_class = 10};
    read("a", 1);
    ASSERT_EQ(normalize(), kProcedureSucceeded);
    EXPECT_EQ(offered_at(inp_after_units(ctx_, 0)), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(script().words_built, 0);  // punctuation builds no word
    EXPECT_EQ(pointer_of(ctx_, global::normalized_mark), inp_after_units(ctx_, 1));
}

TEST_F(NormalizationDriver, ARewrittenTokenIsOfferedAgainFromTheSamePlaceWithItsVariablesReset) {
    script().actions[kTokLookup] = {.take = true, .times = 1, .token_class = 5};
    script().actions[kLetterSequence] = {.take = true, .token_class = 1};
    read("a", 1);
    ASSERT_EQ(normalize(), kProcedureSucceeded);
    const std::vector<int> expected{0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(offered_at(inp_after_units(ctx_, 0)), expected);
    // The second round starts from a reset token: the class the rewriting
    // set is the previous one now.
    const Offer& again = script().offers[6];
    EXPECT_EQ(again.procedure, kSpace);
    EXPECT_EQ(again.token_class, 0);
    EXPECT_EQ(again.prev_token_class, 5);
    EXPECT_EQ(script().words_built, 1);
}

TEST_F(NormalizationDriver, WordClassesBuildWordsAndTheInputReadSoFarGetsAFinalUnit) {
    script().actions[kLetterSequence] = {.take = true, .token_class = 1};
    read("a b", 0);
    ASSERT_EQ(normalize(), kProcedureSucceeded);
    // Three tokens, each of a word class.
    EXPECT_EQ(script().words_built, 3);
    EXPECT_EQ(short_global(ctx_, global::token_at_input_end), 1);
    // More text may come: a final separator unit, the walk resumes before it.
    EXPECT_EQ(script().ends_handled, 0);
    EXPECT_EQ(pointer_of(ctx_, global::normalized_mark), inp_after_units(ctx_, 3));
    EXPECT_EQ(after_next_unit(ctx_, inp_after_units(ctx_, 3)), pointer_of(ctx_, global::input_end));
}

TEST_F(NormalizationDriver, ForcedSynthesisEndsTheWalkAfterTheToken) {
    script().force = true;
    script().actions[kLetterSequence] = {.take = true, .token_class = 1};
    read("ab", 0);
    ASSERT_EQ(normalize(), kProcedureSucceeded);
    EXPECT_TRUE(offered_at(inp_after_units(ctx_, 1)).empty());
    EXPECT_EQ(pointer_of(ctx_, global::normalized_mark), inp_after_units(ctx_, 1));
    EXPECT_EQ(short_global(ctx_, global::token_at_input_end), 0);
}

TEST_F(NormalizationDriver, APhraseIsBuiltOnlyForTheTokenThatSetItsType) {
    script().actions[kPunctuation] = {.take = true, .times = 1, .token_class = 10, .phrase_type = 1};
    read(",ab", 1);
    ASSERT_EQ(normalize(), kProcedureSucceeded);
    EXPECT_EQ(script().phrases_built, 1);
    EXPECT_EQ(pointer_of(ctx_, global::normalized_mark), inp_after_units(ctx_, 3));
}

TEST_F(NormalizationDriver, ADelimitedSentenceEndsTheWalk) {
    script().actions[kLetterSequence] = {.take = true, .times = 1, .token_class = 1, .delimit = true};
    read("ab", 1);
    ASSERT_EQ(normalize(), kProcedureSucceeded);
    EXPECT_TRUE(offered_at(inp_after_units(ctx_, 1)).empty());
    EXPECT_EQ(script().ends_handled, 0);
    EXPECT_EQ(pointer_of(ctx_, global::normalized_mark), inp_after_units(ctx_, 1));
}

// The sentence loop walks the input inside a test of its own, so every
// pointer the walk sets is saved for undo. A sentence as long as the input
// limits allow (500 one-letter words and their blanks, a thousand tokens)
// is walked to its end all the same: each token's turn gives back what the
// last one saved, and the backtracking stack is as free afterwards as
// before.
TEST_F(NormalizationDriver, AWalkOfAThousandTokensInsideTheCallersTestIsNotCutShort) {
    script().actions[kLetterSequence] = {.take = true, .token_class = 1};
    std::string text;
    for (int k = 0; k < 500; ++k) text += "a ";
    read(text.c_str(), 1);
    const std::int32_t free_before = ruvel_of(ctx_).bs_free;
    rule_state_of(ctx_).undo_saving = 1;
    ASSERT_EQ(normalize(), kProcedureSucceeded);
    EXPECT_EQ(get_abort_flag(ctx_), 0);
    EXPECT_EQ(script().words_built, 1000);  // the stand-in takes every token as a word
    EXPECT_EQ(pointer_of(ctx_, global::normalized_mark), inp_after_units(ctx_, 1000));
    EXPECT_EQ(ruvel_of(ctx_).bs_free, free_before);
}

TEST_F(NormalizationDriver, NothingLeftOfAnExhaustedInputOnlyEndsTheInput) {
    read("ab", 1);
    set_pointer(ctx_, global::normalized_mark, pointer_of(ctx_, global::input_end));
    ASSERT_EQ(normalize(), kProcedureSucceeded);
    EXPECT_TRUE(script().offers.empty());
    EXPECT_EQ(script().ends_handled, 1);
}

namespace {

// Stand-ins of the phrasing rules for closing a sentence: the places each
// call received.
struct Closing {
    std::int32_t phrasing_answer = kProcedureSucceeded;
    std::vector<std::vector<std::uint32_t>> phrased, delimited;
};
Closing& closing() {
    static Closing c;
    return c;
}
std::vector<std::uint32_t> places_of(const std::uint32_t* args, std::int32_t count) {
    std::vector<std::uint32_t> out;
    for (std::int32_t k = 1; k < count; ++k) out.push_back(pointer_cell_unit(region_address(args[k])));
    return out;
}
std::int32_t closing_build_phrases(RuleContext*, const std::uint32_t* args, std::int32_t count) {
    closing().phrased.push_back(places_of(args, count));
    return closing().phrasing_answer;
}
std::int32_t closing_delimit_sentence(RuleContext*, const std::uint32_t* args, std::int32_t count) {
    closing().delimited.push_back(places_of(args, count));
    return kProcedureSucceeded;
}

}  // namespace

TEST_F(NormalizationDriver, ASentenceThePhrasingRulesCannotCloseIsDelimitedWhole) {
    stand_in_for(procedure_numbered("build_phrases"), &closing_build_phrases);
    stand_in_for(procedure_numbered("delimit_sentence"), &closing_delimit_sentence);
    read("ab", 0);
    const std::uint32_t end = caller_cell(kTypeUnitRef, static_cast<std::int32_t>(pointer_of(ctx_, global::input_end)));
    for (std::int32_t phrasing : {kProcedureSucceeded, kProcedureFailed}) {
        closing() = Closing{};
        closing().phrasing_answer = phrasing;
        ASSERT_EQ(run(procedure_numbered("create_sentence"), {end}), kProcedureSucceeded) << phrasing;
        ASSERT_EQ(closing().phrased.size(), 1u) << phrasing;
        if (phrasing == kProcedureSucceeded) {
            EXPECT_TRUE(closing().delimited.empty());
        } else {
            EXPECT_EQ(closing().delimited, closing().phrased);  // over the same stretch
        }
    }
}

}  // namespace lorvana::test

// The word drivers against what the word rules see: the fields each new
// word takes from the word record and carries to the next, the per-word
// pipeline with its phonetic-input flag, and the language's estimate for
// words that have no phones yet.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../program/stream_walk.h"
#include "procedure_test_support.h"
#include "rules/program/procedure_table.h"
#include "rules/program/rule_body.h"
#include "rules/runtime/values/cell_access.h"
#include "rules/runtime/edits/edit_primitives.h"
#include "rules/runtime/pointers/pta_primitives.h"
#include "rules/runtime/values/resolve_ref.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/structure/ruvel_header.h"
#include "rules/runtime/dictionaries/stream_text.h"
#include "rules/runtime/structure/sync_mark.h"
#include "rules/runtime/values/value_text.h"

namespace lorvana::test {
namespace {

constexpr std::uint8_t kName = field_of(Stream::word, "name");
constexpr std::uint8_t kCategory = field_of(Stream::word, "category");
constexpr std::uint8_t kSubcat = field_of(Stream::word, "subcat");
constexpr std::uint8_t kReproc = field_of(Stream::word, "reproc");
constexpr std::uint8_t kStressLevel = field_of(Stream::word, "stress_level");

// What the stand-in of the Portuguese pipeline saw at each call.
struct PipelineCall {
    std::int32_t symbolic_state;
    std::uint32_t word_start;
    std::uint32_t word_end;
};
std::vector<PipelineCall>& pipeline_calls() {
    static std::vector<PipelineCall> calls;
    return calls;
}

std::int32_t recording_pipeline(RuleContext* ctx, const std::uint32_t* args, std::int32_t /*count*/) {
    auto* base = reinterpret_cast<std::uint8_t*>(ctx);
    pipeline_calls().push_back({cell_read16(base + global::symbolic_state.offset + kCellShortAt),
                                pointer_cell_unit(region_address(args[1])),
                                pointer_cell_unit(region_address(args[2]))});
    return kProcedureSucceeded;
}

class WordDrivers : public ProcedureTest {
protected:
    void SetUp() override {
        ProcedureTest::SetUp();
        pipeline_calls().clear();
        ASSERT_EQ(run(procedure_numbered("set_global_constants")), kProcedureSucceeded);
    }

    // The input text, then the sentence start as the rules make it.
    void start_sentence(const char* text) {
        ASSERT_NE(insert_stream_text(ctx_, kStreamInp, end_sync(), text), 0);
        ASSERT_EQ(run(procedure_numbered("init_vars")), kProcedureSucceeded);
        ASSERT_EQ(run(procedure_numbered("reset_sent_vars")), kProcedureSucceeded);
    }


    // Field k of every word unit, as value texts, one blank between two.
    std::string word_fields(int k) const { return stream_field_text(ctx_, kStreamWord, k); }

    void set_record_field(std::uint8_t k, std::uint8_t value) {
        std::uint8_t* c = cell(global::word_record);
        cell_write16(c + kCellShortAt, k);
        *static_cast<std::uint8_t*>(resolve_ref(c).data) = value;
        reset_field_selector(c);
    }
    std::int32_t record_field(std::uint8_t k) const { return field_of_token(global::word_record, k); }
};

TEST_F(WordDrivers, EachWordTakesTheRecordAndTheNextCarriesItsReadingAndCategory) {
    start_sentence("ab cd");
    constexpr std::uint8_t kNoun = value_of(Stream::word, "category", "nounadj");
    constexpr std::uint8_t kDefinite = value_of(Stream::word, "subcat", "def");
    constexpr std::uint8_t kRoman = value_of(Stream::word, "reproc", "roman");
    set_record_field(kCategory, kNoun);
    set_record_field(kSubcat, kDefinite);
    set_record_field(kReproc, kRoman);
    const std::uint32_t first = place_after(0);
    const std::uint32_t last = place_after(5);
    ASSERT_EQ(run(procedure_numbered("build_words"), {first, last}), kProcedureSucceeded);

    EXPECT_EQ(word_fields(kName), "1 2");
    EXPECT_EQ(word_fields(kCategory), "nounadj nounadj");
    EXPECT_EQ(word_fields(kSubcat), "def def");
    EXPECT_EQ(word_fields(kReproc), "roman roman");
    // New words start with the template's stress.
    EXPECT_EQ(word_fields(kStressLevel), std::to_string(short_of(global::stress_1)) + " " +
                                             std::to_string(short_of(global::stress_1)));
    // After the span the reading, the category and the subcategory are the
    // template's again: the next span's words (those after a spelled
    // acronym) take their own classes.
    EXPECT_EQ(record_field(kName), 3);
    EXPECT_EQ(record_field(kReproc), value_of(Stream::word, "reproc", "no"));
    EXPECT_EQ(record_field(kCategory), field_of_token(global::word_template, kCategory));
    EXPECT_EQ(record_field(kSubcat), field_of_token(global::word_template, kSubcat));
    EXPECT_NE(record_field(kCategory), kNoun);
    EXPECT_NE(record_field(kSubcat), kDefinite);
}

TEST_F(WordDrivers, ARunOfLettersLongerThanTheBacktrackingStackHoldsIsOneWord) {
    const std::string text = std::string(1000, 'a') + " b";
    start_sentence(text.c_str());
    const std::uint32_t first = place_after(0);
    const std::uint32_t last = place_after(1002);
    ASSERT_EQ(run(procedure_numbered("build_words"), {first, last}), kProcedureSucceeded);
    EXPECT_EQ(word_fields(kName), "1 2");
}

TEST_F(WordDrivers, InitWordNumbersOnFromTheRecordAndResetWordValsResetsTheReadingAndClasses) {
    start_sentence("a");
    constexpr std::uint8_t kVerb = value_of(Stream::word, "category", "verb");
    constexpr std::uint8_t kNumber = value_of(Stream::word, "reproc", "numbr");
    set_record_field(kCategory, kVerb);
    set_record_field(kReproc, kNumber);
    cell_write16(cell(global::word_record) + kCellShortAt, kStressLevel);
    set_integer_value(resolve_ref(cell(global::word_record)), 9);
    reset_field_selector(cell(global::word_record));

    ASSERT_EQ(run(procedure_numbered("init_word")), kProcedureSucceeded);
    EXPECT_EQ(record_field(kName), 2);
    EXPECT_EQ(record_field(kCategory), kVerb);
    EXPECT_EQ(record_field(kReproc), kNumber);
    EXPECT_EQ(record_field(kStressLevel), short_of(global::stress_1));

    const std::uint32_t unused = place_after(0);
    ASSERT_EQ(run(procedure_numbered("reset_word_vals"), {unused}), kProcedureSucceeded);
    EXPECT_EQ(record_field(kReproc), value_of(Stream::word, "reproc", "no"));
    EXPECT_EQ(record_field(kCategory), field_of_token(global::word_template, kCategory));
    EXPECT_NE(record_field(kCategory), kVerb);
    EXPECT_EQ(record_field(kName), 2);
}

TEST_F(WordDrivers, TheWordRulesRunOncePerWordWithPhoneticInputMarked) {
    stand_in_for(procedure_numbered("por_symbolic_rules"), &recording_pipeline);
    start_sentence("xy ab cd");
    const std::uint32_t first = place_after(0);
    const std::uint32_t last = place_after(8);
    ASSERT_EQ(run(procedure_numbered("build_words"), {first, last}), kProcedureSucceeded);
    ASSERT_EQ(word_fields(kName), "1 2 3");
    // The first word's characters become the phonetic-input opener, "`[",
    // which the word builder itself would not make a word of.
    ctx_->lpta = {};
    ctx_->lpta.unit = after_units(kStreamInp, 0);
    ctx_->lpta.state = kPtaResolved;
    ctx_->rpta = {};
    ctx_->rpta.unit = after_units(kStreamInp, 2);
    ctx_->rpta.state = kPtaResolved;
    const std::uint8_t opener[] = {76, 80};
    ASSERT_EQ(insert_2pt_s(ctx_, kStreamInp, 2, opener, 0), 0);

    ASSERT_EQ(run(procedure_numbered("word_level_rules"), {first, last}), kProcedureSucceeded);
    const std::vector<PipelineCall>& calls = pipeline_calls();
    ASSERT_EQ(calls.size(), 3u);
    // The opener marks phonetic input for the first word; the flag is down
    // again for the next word and after the walk.
    EXPECT_EQ(calls[0].symbolic_state, 1);
    EXPECT_EQ(calls[1].symbolic_state, 0);
    EXPECT_EQ(calls[2].symbolic_state, 0);
    EXPECT_EQ(short_of(global::symbolic_state), 0);
    const std::uint32_t word_edges[3][2] = {{0, 2}, {3, 5}, {6, 8}};
    for (int w = 0; w < 3; ++w) {
        EXPECT_EQ(calls[w].word_start, after_units(kStreamInp, word_edges[w][0])) << "word " << w + 1;
        EXPECT_EQ(calls[w].word_end, after_units(kStreamInp, word_edges[w][1])) << "word " << w + 1;
    }
    // The caller's start has moved on to the end.
    EXPECT_EQ(cell_value(first), cell_value(last));

    // From the end to the end there is no word left to run.
    pipeline_calls().clear();
    ASSERT_EQ(run(procedure_numbered("word_level_rules"), {first, last}), kProcedureSucceeded);
    EXPECT_TRUE(pipeline_calls().empty());
}

TEST_F(WordDrivers, AWordWithoutPhonesGetsTheLanguagesEstimate) {
    // The estimate adds 2 for each stretch it is asked about.
    stand_in_for(procedure_numbered("estimate_por_nsylls"));
    stand_in().change = 2;
    start_sentence("ab cd");
    const std::uint32_t first = place_after(0);
    const std::uint32_t last = place_after(5);
    ASSERT_EQ(run(procedure_numbered("build_words"), {first, last}), kProcedureSucceeded);

    const std::uint32_t count = caller_cell(kTypeInt16, 7);
    ASSERT_EQ(run(procedure_numbered("estimate_nsylls"), {first, last, count}), kProcedureSucceeded);
    EXPECT_EQ(stand_in().calls, 2);
    EXPECT_EQ(cell_value(count), 4);
    // The count it was handed, then the stretch: the last word from its start to its end.
    ASSERT_EQ(stand_in().values.size(), 3u);
    EXPECT_EQ(static_cast<std::uint32_t>(stand_in().values[1]), after_units(kStreamInp, 3));
    EXPECT_EQ(static_cast<std::uint32_t>(stand_in().values[2]), after_units(kStreamInp, 5));
}

}  // namespace
}  // namespace lorvana::test

// The stress mark of a printed word: what print_word_stress writes on
// "sprout" for each stress level of a hand-built word.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "procedure_test_support.h"
#include "rules/program/procedure_table.h"
#include "rules/program/rule_body.h"
#include "rules/runtime/logical_files/buffer_pair.h"
#include "rules/runtime/logical_files/command_record.h"
#include "rules/runtime/edits/edit_primitives.h"
#include "rules/runtime/core/pta.h"
#include "rules/runtime/dictionaries/stream_text.h"
#include "rules/runtime/logical_files/text_buffer.h"

namespace lorvana::test {
namespace {

constexpr std::uint8_t kStressLevel = field_of(Stream::word, "stress_level");

class WordStressMarks : public ProcedureTest {
protected:
    void SetUp() override {
        ProcedureTest::SetUp();
        ASSERT_EQ(run(procedure_numbered("init_platform")), kProcedureSucceeded);  // opens "sprout"
        // Two words, so that the first is not alone in its phrase.
        ASSERT_EQ(insert_stream_text(ctx_, kStreamInp, end_sync(), "casa azul"), 1);
        const std::uint8_t one[2] = {0, 1};
        for (const auto& [from, to] : {std::pair{0, 4}, std::pair{5, 9}}) {
            ctx_->lpta = Pta{after_units(kStreamInp, from), kStreamInp, 0, kPtaResolved};
            ctx_->rpta = Pta{after_units(kStreamInp, to), kStreamInp, 0, kPtaResolved};
            ASSERT_EQ(insert_2pt_i(ctx_, kStreamWord, 2, one, 0), 0);
        }
    }
    std::string take_output() {
        BufferPair* pair = command_of(ctx_)->input_pair;
        std::vector<char> out(textbuf_length(pair->output) + 1);
        std::uint32_t n = 0;
        EXPECT_EQ(takeBufferText(pair, out.data(), static_cast<std::uint32_t>(out.size() - 1), &n), 1);
        return std::string(out.data(), n);
    }
    std::string mark_of_level(std::int32_t level) {
        ctx_->lpta = Pta{after_units(kStreamInp, 0), kStreamInp, 0, kPtaResolved};
        ctx_->rpta = Pta{after_units(kStreamInp, 4), kStreamInp, 0, kPtaResolved};
        EXPECT_EQ(mark_i(ctx_, kStreamWord, kStressLevel, level, 0), 0);
        EXPECT_EQ(run(procedure_numbered("print_word_stress"),
                      {caller_cell(kTypeUnitRef, static_cast<std::int32_t>(after_units(kStreamInp, 0)))}),
                  kProcedureSucceeded);
        return take_output();
    }
};

// Level 1 has no mark (the printed word reads back as phonetic input);
// every level below 0 shares one; 2 to 4 have their own; the others are
// written as a number, which does not read back.
TEST_F(WordStressMarks, EachLevelItsMark) {
    const struct {
        std::int32_t level;
        const char* mark;
    } cases[] = {{1, ""}, {-1, "-"}, {-3, "-"}, {2, "+"}, {3, "++"}, {4, "+++"}, {0, "<0 "}, {5, "<5 "}};
    for (const auto& c : cases) EXPECT_EQ(mark_of_level(c.level), c.mark) << c.level;
}

}  // namespace
}  // namespace lorvana::test

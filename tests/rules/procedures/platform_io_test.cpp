// The platform procedures: the logical files opened at a start and a
// restart, the flush that drops unread input, and the phoneme marks of a
// synthesized range.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/region/arena_test_hooks.h"
#include "procedure_test_support.h"
#include "rules/program/procedure_table.h"
#include "rules/runtime/logical_files/buffer_pair.h"
#include "rules/runtime/logical_files/command_record.h"
#include "rules/runtime/logical_files/logical_file_table.h"
#include "rules/runtime/output/output_record.h"
#include "rules/runtime/pointers/pta_primitives.h"
#include "rules/runtime/core/rule_abort.h"
#include "rules/runtime/core/rule_context.h"
#include "rules/runtime/dictionaries/stream_text.h"
#include "rules/runtime/logical_files/text_buffer.h"
#include "rules/runtime/value_io/value_io.h"

namespace lorvana::test {
namespace {

constexpr std::uint32_t kInitPlatform = procedure_numbered("init_platform");
constexpr std::uint32_t kFlush = procedure_numbered("RuvelProc_flush");
constexpr std::uint32_t kClosePlatform = procedure_numbered("close_platform");
constexpr std::uint32_t kPrintPrompt = procedure_numbered("print_prompt");
constexpr std::uint32_t kPhonemeIndex = procedure_numbered("PhonemeIndex");

constexpr std::uint8_t kInpName = field_of(Stream::inp, "name");
constexpr std::int32_t kWordsIn = 6;

// The marks as the output layer receives them: the name's bytes, the
// first in the low byte.
constexpr std::int32_t name_word(const char* name) {
    std::int32_t word = 0;
    for (int k = 0; k < 4 && name[k] != 0; ++k) word |= static_cast<std::int32_t>(static_cast<std::uint8_t>(name[k])) << (8 * k);
    return word;
}

struct SeenMark {
    std::int32_t value;
    std::int32_t time;
};
std::vector<SeenMark>& seen_marks() {
    static std::vector<SeenMark> marks;
    return marks;
}
int record_mark(std::int32_t value, std::int32_t time, void* /*user*/) {
    seen_marks().push_back({value, time});
    return 1;
}

class PlatformIo : public ProcedureTest {
protected:
    void SetUp() override {
        ProcedureTest::SetUp();
        seen_marks().clear();
    }
    BufferPair* input_pair() const { return command_of(ctx_)->input_pair; }

    // Phoneme marks on (the command record's control word), reported
    // through the event callback.
    void marks_on() {
        command_of(ctx_)->control_value = 1;
        output_control_of(ctx_)->event_callback = &record_mark;
        output_control_of(ctx_)->event_user = nullptr;
    }
};

TEST_F(PlatformIo, TheStartOpensTheFilesAndMakesInpAndCharCountNonSequential) {
    ASSERT_EQ(run(kInitPlatform), kProcedureSucceeded);
    ASSERT_NE(input_pair(), nullptr);
    for (int s = 0; s < kStreamCount; ++s) {
        EXPECT_EQ(stream_nonseq(ctx_, s), s == kStreamInp || s == kStreamCharCount) << s;
    }
    // The engine input is open for reading: what the engine puts there is read.
    ASSERT_EQ(setBufferText(input_pair(), "a"), 1);
    EXPECT_EQ(read_tvar(ctx_, kWordsIn, cell(global::input_token)), 0);
    EXPECT_EQ(field_of_token(global::input_token, kInpName), value_of(Stream::inp, "name", "a"));
    // A restart binds nothing new and accepts the files already open.
    EXPECT_EQ(run(kInitPlatform), kProcedureSucceeded);
    EXPECT_EQ(get_abort_flag(ctx_), 0);
}

// When the files cannot be bound, the start fails and nothing else is
// done: no stream is made non-sequential.
TEST_F(PlatformIo, NoRoomToBindTheFilesFailsTheStart) {
    ASSERT_EQ(run(kPrintPrompt), kProcedureSucceeded);  // the language's body cache is made
    arena_fail_after(1);
    const std::int32_t answer = run(kInitPlatform);
    const bool refused = !arena_fail_pending();
    arena_fail_after(0);
    ASSERT_TRUE(refused);
    EXPECT_EQ(answer, kProcedureFailed);
    for (int s = 0; s < kStreamCount; ++s) EXPECT_FALSE(stream_nonseq(ctx_, s)) << s;
}

TEST_F(PlatformIo, CloseAndPromptSucceed) {
    ASSERT_EQ(run(kInitPlatform), kProcedureSucceeded);
    EXPECT_EQ(run(kPrintPrompt), kProcedureSucceeded);
    EXPECT_EQ(run(kClosePlatform), kProcedureSucceeded);
}

// The flush, with nothing and with several values left unread: the input
// ends read, the input token holds the end marker, the character count is
// 0 and the sentence in the structure is gone.
TEST_F(PlatformIo, TheFlushDropsWhatIsLeftOfTheInput) {
    for (const char* left : {"", "resto da frase.\nmais"}) {
        SCOPED_TRACE(left);
        ASSERT_EQ(run(kInitPlatform), kProcedureSucceeded);
        ASSERT_EQ(run(procedure_numbered("init_vars")), kProcedureSucceeded);  // the end of the input
        ASSERT_EQ(setBufferText(input_pair(), left), 1);
        ASSERT_EQ(insert_stream_text(ctx_, kStreamInp, pointer_cell_unit(cell(global::input_end)), "frase"), 1);
        set_short(global::char_count_value, 12);
        EXPECT_EQ(run(kFlush), kProcedureSucceeded);
        EXPECT_EQ(short_of(global::char_count_value), 0);
        EXPECT_EQ(field_of_token(global::input_token, kInpName), value_of(Stream::inp, "name", "^"));
        EXPECT_EQ(textbuf_length(input_pair()->input), 0u);
        EXPECT_NE(read_tvar(ctx_, kWordsIn, cell(global::input_token)), 0);
        char text[16] = "?";
        ASSERT_NE(copy_stream_text(ctx_, kStreamInp, begin_sync(), pointer_cell_unit(cell(global::input_end)), text,
                                   sizeof text),
                  nullptr);
        EXPECT_STREQ(text, "");  // nothing lies before the end of the input
    }
}

struct RangeCase {
    const char* name;
    bool start_at_end;     // the range starts where no phone follows
    bool closes_sentence;  // the range ends at the sentence end
    std::vector<std::int32_t> marks;
};

class PhonemeMarks : public PlatformIo, public testing::WithParamInterface<RangeCase> {};

TEST_P(PhonemeMarks, FirstPhoneAndSentenceMark) {
    const RangeCase& c = GetParam();
    ASSERT_EQ(run(kInitPlatform), kProcedureSucceeded);
    ASSERT_EQ(insert_stream_text(ctx_, kStreamPhone, end_sync(), "ma"), 1);
    marks_on();
    set_word(global::sentence_end, static_cast<std::int32_t>(end_sync()));
    const std::uint32_t start = caller_cell(kTypeUnitRef, static_cast<std::int32_t>(c.start_at_end ? end_sync() : begin_sync()));
    const std::uint32_t end = caller_cell(kTypeUnitRef, static_cast<std::int32_t>(c.closes_sentence ? end_sync() : begin_sync()));
    EXPECT_EQ(run(kPhonemeIndex, {start, end}), kProcedureSucceeded);
    std::vector<std::int32_t> values;
    for (const SeenMark& m : seen_marks()) {
        values.push_back(m.value);
        EXPECT_EQ(m.time, 0);
    }
    EXPECT_EQ(values, c.marks);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, PhonemeMarks,
    testing::Values(RangeCase{"MidSentence", false, false, {name_word("m")}},
                    RangeCase{"ClosingTheSentence", false, true, {name_word("m"), name_word("\xA4")}},
                    RangeCase{"NoPhoneAfterTheStart", true, false, {name_word("GAP")}},
                    RangeCase{"NoPhoneAndTheSentenceEnd", true, true, {name_word("GAP"), name_word("\xA4")}}),
    [](const testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

TEST_F(PlatformIo, PhonemeMarksOffPlaceNothing) {
    ASSERT_EQ(run(kInitPlatform), kProcedureSucceeded);
    ASSERT_EQ(insert_stream_text(ctx_, kStreamPhone, end_sync(), "ma"), 1);
    output_control_of(ctx_)->event_callback = &record_mark;
    command_of(ctx_)->control_value = 0;
    set_word(global::sentence_end, static_cast<std::int32_t>(end_sync()));
    const std::uint32_t start = caller_cell(kTypeUnitRef, static_cast<std::int32_t>(begin_sync()));
    const std::uint32_t end = caller_cell(kTypeUnitRef, static_cast<std::int32_t>(end_sync()));
    EXPECT_EQ(run(kPhonemeIndex, {start, end}), kProcedureSucceeded);
    EXPECT_TRUE(seen_marks().empty());
}

}  // namespace
}  // namespace lorvana::test

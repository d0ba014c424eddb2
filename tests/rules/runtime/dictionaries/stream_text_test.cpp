/*
 * Checks the conversions between text or packed values and the tokens of a stream. Text is
 * inserted before a given sync and read back between two syncs, while value strings replace what
 * lies between lpta and rpta. Inserting values moves lpta, so a test that goes on to fill the same
 * span sets it back to the begin sync first. The structure is validated after many of the edits,
 * because a wrong link between syncs and tokens need not show in the names alone.
 */
#include "rules/runtime/dictionaries/stream_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/threads/thread_runtime.h"
#include "rules/program/stream_schema.h"
#include "rules/runtime/edits/encoded_values.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/structure/stream_access.h"
#include "rules/runtime/structure/structure_edits.h"
#include "rules/runtime/structure_test_support.h"
#include "rules/runtime/test_language.h"
#include "rules/runtime/structure/sync_mark.h"
#include "rules/runtime/values/value_text.h"

namespace lorvana {
namespace {

// The program schema is installed after the context is created, and the tests then work on its
// streams, such as `inp`, phone and ms.
class StreamTextTest : public testing::Test {
protected:
    void SetUp() override {
        sc.create();
        test::install_program_schema();
    }
    void TearDown() override { sc.destroy(); }
    RuleContext* ctx() { return sc.ctx; }
    std::uint32_t begin() { return ruvel_of(sc.ctx).begin_sync; }
    std::uint32_t end() { return ruvel_of(sc.ctx).end_sync; }

    // Every name is followed by the separator, the last one too, so "casa" reads "c|a|s|a|".
    std::string names(int s) { return test::token_names(ctx(), s, "|"); }
    std::vector<std::uint32_t> fill_ms(const std::vector<std::int16_t>& lengths) { return test::fill_ms(ctx(), lengths); }

    test::StructureContext sc;
};

TEST_F(StreamTextTest, InsertedTextReadsBack) {
    ASSERT_EQ(insert_stream_text(ctx(), kStreamInp, end(), "casa"), 1);
    EXPECT_EQ(names(kStreamInp), "c|a|s|a|");
    EXPECT_EQ(test::validate_structure(ctx()), "");
    // Features come with each character's name.
    const std::uint32_t first = test::stream_tokens(ctx(), kStreamInp)[0];
    EXPECT_STREQ(value_text(kStreamInp, first, 3), "letter");

    char buffer[16];
    EXPECT_STREQ(copy_stream_text(ctx(), kStreamInp, begin(), end(), buffer, sizeof buffer), "casa");
    char small[3] = {'x', 'x', 'x'};
    // A short buffer cuts the text and still ends it: size 3 holds two characters and the 0 byte.
    EXPECT_STREQ(copy_stream_text(ctx(), kStreamInp, begin(), end(), small, sizeof small), "ca");
    char one[1] = {'x'};
    // With room for one byte the answer is the buffer holding an empty text, whereas size 0
    // answers null and writes nothing.
    EXPECT_EQ(copy_stream_text(ctx(), kStreamInp, begin(), end(), one, 1), one);
    EXPECT_EQ(one[0], 0);
    char none[1] = {'x'};
    EXPECT_EQ(copy_stream_text(ctx(), kStreamInp, begin(), end(), none, 0), nullptr);
    EXPECT_EQ(none[0], 'x');
    // A span without tokens answers null, not an empty text, and so does a span given in the wrong
    // order.
    EXPECT_EQ(copy_stream_text(ctx(), kStreamInp, end(), end(), buffer, sizeof buffer), nullptr);
    EXPECT_EQ(copy_stream_text(ctx(), kStreamInp, end(), begin(), buffer, sizeof buffer), nullptr);

    // More text before the end, then a part of it cleared.
    ASSERT_EQ(insert_stream_text(ctx(), kStreamInp, end(), " de"), 1);
    // The name of the space includes its quotes, so this one token adds three characters to the
    // text.
    EXPECT_STREQ(copy_stream_text(ctx(), kStreamInp, begin(), end(), buffer, sizeof buffer), "casa' 'de");
    const std::vector<std::uint32_t> syncs = test::stream_syncs(ctx(), kStreamInp);
    // syncs[1] lies after c and syncs[4] after the last a of "casa", so the three tokens between
    // them go and the space stays.
    EXPECT_EQ(clear_stream_span(ctx(), kStreamInp, syncs[1], syncs[4]), 1);
    EXPECT_EQ(names(kStreamInp), "c|' '|d|e|");
    EXPECT_EQ(test::validate_structure(ctx()), "");
}

TEST_F(StreamTextTest, InsertingTextThatNamesNoValueFails) {
    // The a is made before the second character is found to name no value, and the failure does
    // not take it back.
    EXPECT_EQ(insert_stream_text(ctx(), kStreamInp, end(), "a\x01"), 0);
    EXPECT_EQ(names(kStreamInp), "a|");  // the tokens made before stay
    EXPECT_EQ(insert_stream_text(ctx(), kStreamWord, end(), "a"), 0);  // integer name, no text flag
    EXPECT_EQ(insert_stream_text(ctx(), kStreamInp, begin(), "a"), 0); // nothing before the begin sync
    EXPECT_EQ(insert_stream_text(ctx(), 9, end(), "a"), 0);
    EXPECT_EQ(test::validate_structure(ctx()), "");
    // An empty text only makes room before the sync: after a token a new
    // sync, after a sync nothing.
    const std::vector<std::uint32_t> syncs = test::stream_syncs(ctx(), kStreamInp);
    // The begin sync, the one after a, and the end sync. The last two have no token between them,
    // which is why the empty text before the end adds nothing below.
    ASSERT_EQ(syncs.size(), 3u);
    EXPECT_EQ(insert_stream_text(ctx(), kStreamInp, end(), ""), 1);
    EXPECT_EQ(test::stream_syncs(ctx(), kStreamInp).size(), 3u);
    EXPECT_EQ(insert_stream_text(ctx(), kStreamInp, syncs[1], ""), 1);
    EXPECT_EQ(test::stream_syncs(ctx(), kStreamInp).size(), 4u);
    EXPECT_EQ(test::validate_structure(ctx()), "");
}

TEST_F(StreamTextTest, ValueStringsBecomeTokensBetweenThePointers) {
    ctx()->lpta = Pta{begin(), kStreamPhone, 0, kPtaResolved};
    ctx()->rpta = Pta{end(), kStreamPhone, 0, kPtaResolved};
    // The first byte gives the type of the values and the rest are the values, here three of one
    // byte each.
    const std::uint8_t three[] = {kValueStringByteEnum, 3, 4, 5};
    ASSERT_EQ(insert_value_string(ctx(), kStreamPhone, three, sizeof three), 1);
    const std::vector<std::uint32_t> tokens = test::stream_tokens(ctx(), kStreamPhone);
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(*static_cast<std::uint8_t*>(program_streams()[kStreamPhone].getters[0](token_data(tokens[2]))), 5);
    // After the insertion lpta no longer marks the start of the span, so a caller who wants the
    // whole span again must reset it.
    EXPECT_EQ(ctx()->lpta.unit, token_left(tokens[2]));  // on the sync before the last token
    EXPECT_EQ(ctx()->rpta.unit, end());
    EXPECT_EQ(test::validate_structure(ctx()), "");

    // The type byte alone empties the span; unknown type bytes fail.
    ctx()->lpta.unit = begin();
    const std::uint8_t alone[] = {kValueStringByteEnum};
    EXPECT_EQ(insert_value_string(ctx(), kStreamPhone, alone, 1), 1);
    EXPECT_TRUE(test::stream_tokens(ctx(), kStreamPhone).empty());
    EXPECT_EQ(test::validate_structure(ctx()), "");
    const std::uint8_t bad[] = {0xC6, 1};
    EXPECT_EQ(insert_value_string(ctx(), kStreamPhone, bad, sizeof bad), 0);
    // A length of 0 fails because there is not even a type byte, unlike the type byte alone, which
    // is a valid empty string.
    EXPECT_EQ(insert_value_string(ctx(), kStreamPhone, bad, 0), 0);
}

TEST_F(StreamTextTest, PackedValuesDecodeAndConvertToTheNameType) {
    // Wider elements are stored high byte first as a sign bit and a magnitude, not in two's
    // complement: 0x80000005 is -5 and 0x8003 is -3. A byte has no sign bit, so 0x85 is 133.
    const std::uint8_t i32[] = {0x80, 0x00, 0x00, 0x05};
    const std::uint8_t i16[] = {0x80, 0x03};
    const std::uint8_t byte[] = {0x85};
    EXPECT_EQ(decode_element(i32, kTypeInt32), -5);
    EXPECT_EQ(decode_element(i16, kTypeInt16), -3);
    EXPECT_EQ(decode_element(i16, kTypeWordEnum), -3);
    EXPECT_EQ(decode_element(byte, kTypeByteEnum), 133);

    ctx()->lpta = Pta{begin(), kStreamMs, 0, kPtaResolved};
    ctx()->rpta = Pta{end(), kStreamMs, 0, kPtaResolved};
    // One type byte and two elements of four bytes. The second is 65543, and 65543 - 65536 leaves
    // 7 in the 16-bit name.
    const std::uint8_t mixed[] = {kValueStringInt32, 0x80, 0x00, 0x00, 0x05, 0x00, 0x01, 0x00, 0x07};
    ASSERT_EQ(insert_value_string(ctx(), kStreamMs, mixed, sizeof mixed), 1);
    std::string got;
    for (std::uint32_t t : test::stream_tokens(ctx(), kStreamMs)) got += std::to_string(time_unit_value(kStreamMs, t)) + " ";
    EXPECT_EQ(got, "-5 7 ");  // 0x00010007 keeps its low 16 bits
    // A byte string into an integer name leaves the names 0.
    ctx()->lpta.unit = begin();
    const std::uint8_t bytes[] = {9, 9};
    // insert_values takes the type as an argument, so the bytes have no type byte in front. The
    // two tokens are still made although their values are not converted.
    ASSERT_EQ(insert_values(ctx(), kStreamMs, bytes, sizeof bytes, kTypeByteEnum), 1);
    got.clear();
    for (std::uint32_t t : test::stream_tokens(ctx(), kStreamMs)) got += std::to_string(time_unit_value(kStreamMs, t)) + " ";
    EXPECT_EQ(got, "0 0 ");
    // A partial element is not read.
    ctx()->lpta.unit = begin();
    // Three bytes hold one whole 16-bit element, 0x0004, and the odd byte at the end makes no
    // token.
    const std::uint8_t partial[] = {0x00, 0x04, 0x01};
    ASSERT_EQ(insert_values(ctx(), kStreamMs, partial, sizeof partial, kTypeInt16), 1);
    EXPECT_EQ(test::stream_tokens(ctx(), kStreamMs).size(), 1u);
    EXPECT_EQ(test::validate_structure(ctx()), "");
}

TEST_F(StreamTextTest, TokenHelpers) {
    const std::vector<std::uint32_t> at = fill_ms({30, 30});
    EXPECT_EQ(time_unit_value(kStreamMs, test::stream_tokens(ctx(), kStreamMs)[0]), 30);
    // The phone stream has no time values, and -1 says so.
    EXPECT_EQ(time_unit_value(kStreamPhone, test::stream_tokens(ctx(), kStreamMs)[0]), -1);
    EXPECT_EQ(tokens_alike(ctx(), kStreamMs, at[1]), 1);  // time stream: the other fields agree
    // The begin sync has no token on its left to compare with.
    EXPECT_EQ(tokens_alike(ctx(), kStreamMs, begin()), 0);
    ASSERT_EQ(insert_stream_text(ctx(), kStreamInp, end(), "ab"), 1);
    // Adds a sync between b and the end sync, so that inp[2] has a token before it and a sync
    // after it.
    ASSERT_EQ(insert_stream_text(ctx(), kStreamInp, end(), ""), 1);
    const std::vector<std::uint32_t> inp = test::stream_syncs(ctx(), kStreamInp);
    ASSERT_EQ(inp.size(), 4u);
    EXPECT_EQ(tokens_alike(ctx(), kStreamInp, inp[2]), 1);  // a sync next to it
    EXPECT_EQ(tokens_alike(ctx(), kStreamInp, inp[1]), 0);  // names that are not GAP
    std::uint8_t upper = 2;
    // The token before inp[2] is b, the second of the stream; the value 2 in field 1 reads back as
    // "upper".
    EXPECT_EQ(mark_token_before(ctx(), kStreamInp, 1, &upper, inp[2]), 1);
    EXPECT_STREQ(value_text(kStreamInp, test::stream_tokens(ctx(), kStreamInp)[1], 1), "upper");
    // Nothing lies before the begin sync, so there is no token to mark and the answer is 0.
    EXPECT_EQ(mark_token_before(ctx(), kStreamInp, 1, &upper, begin()), 0);
}

}  // namespace
}  // namespace lorvana

// The callbacks raised by rules: word and annotation callbacks, phoneme
// marks, the further callbacks and the registration primitives.
#include "rules/runtime/context/rule_callbacks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/region/region.h"
#include "platform/threads/thread_runtime.h"
#include "rules/runtime/logical_files/command_record.h"
#include "rules/runtime/output/output_record.h"
#include "rules/runtime/test_language.h"

namespace lorvana {
namespace {

// The test language with named phones (a byte enumeration at byte 7 of
// the phone record).
const char* const kPhoneNames[] = {"undefined", "a", "tS", "nh", "abcd", "abcde", " "};
const FieldDescriptor kPhoneName[1] = {{"name", "%d", kPhoneNames, 0, 7, kTypeByteEnum, 1, 0}};

// The stream table is copied before its phone entry is changed, so the table that test_language()
// points to keeps its own fields. Both the copy and the record are static: the record holds a
// pointer into the copy, and the language in force is kept by address, so neither may end with the
// call. The initializer runs once, and later calls give the same record.
const LanguageRecord& phone_language() {
    static StreamDescriptor streams[kStreamCount];
    static LanguageRecord record = [] {
        LanguageRecord r = test::test_language();
        std::memcpy(streams, r.streams, sizeof streams);
        streams[kStreamPhone].fields = kPhoneName;
        r.streams = streams;
        return r;
    }();
    return record;
}

// One shape for the calls of all the callbacks, so that a test can compare order and content in
// one vector. For the word, annotation, event, mark and third auxiliary callbacks, `third` tells
// the kind: 0 for word and annotation, 1 for event, 2 for mark, 3 for auxiliary. on_aux4 uses it
// for a check of its own.
struct Call {
    int first;
    int second;
    int third;
    void* user_data;
    bool operator==(const Call&) const = default;
};
// The callbacks are plain functions with no fixture to reach, so they record here; SetUp empties
// it for each test.
std::vector<Call> g_calls;
// Only its address matters: it shows that the user pointer comes back unchanged.
int g_user_word;

void on_word(int word, void* user) { g_calls.push_back({word, 0, 0, user}); }
void on_annotation(int code, int value, void* user) { g_calls.push_back({code, value, 0, user}); }
int on_event(std::int32_t value, std::int32_t time, void* user) {
    g_calls.push_back({value, time, 1, user});
    return 0;
}
int on_mark(std::int32_t value, void* user) {
    g_calls.push_back({value, 0, 2, user});
    return 0;
}
int on_samples(std::int32_t, std::int32_t*, void*) { return 0; }

class RuleCallbacks : public ::testing::Test {
protected:
    // The context is a zeroed block with just the stream count, the command record and the output
    // record filled in, so no callback is set until a test sets one.
    void SetUp() override {
        set_language_in_force(&phone_language());
        g_calls.clear();
        ctx = static_cast<RuleContext*>(region_calloc(1, sizeof(RuleContext)));
        ASSERT_NE(ctx, nullptr);
        ctx->stream_count = kStreamCount;
        ASSERT_EQ(createCommandRecord(ctx), 0);
        ASSERT_EQ(output_create(ctx), 0);
        command = command_of(ctx);
    }
    // Both records are reached through ctx, so they go before the block itself. `command` must not
    // be used after this.
    void TearDown() override {
        output_destroy(ctx);
        freeCommandRecord(ctx);
        region_free(ctx);
        set_language_in_force(nullptr);
    }

    // placePhoneme of a phone token named kPhoneNames[name], at a x b / 1000.
    int place(std::uint8_t name, std::int16_t a, std::int16_t b, std::int16_t type = kStreamPhone) {
        // Zeroed apart from the name, which goes to byte 7, where kPhoneName says the field lies.
        std::uint8_t record[14] = {};
        record[7] = name;
        TypedValue phone{record, type, 0};
        // These point at the by-value parameters, so they hold only until place returns.
        TypedValue ta{&a, kTypeInt16, 0}, tb{&b, kTypeInt16, 0};
        return placePhoneme(ctx, &phone, &ta, &tb);
    }

    RuleContext* ctx = nullptr;
    CommandRecord* command = nullptr;
};

TEST_F(RuleCallbacks, WordAndAnnotationCallbacksReceiveTheSixteenBitNumbers) {
    std::int16_t word = 17, code = 12, value = 80;
    std::int32_t wide = 0x00050009;  // a 32-bit value: its first 16 bits
    TypedValue w{&word, kTypeInt16, 0}, c{&code, kTypeInt16, 0}, v{&value, kTypeInt16, 0};
    TypedValue wd{&wide, kTypeInt32, 0};
    // Not set: skipped.
    EXPECT_EQ(synthesizingWord(ctx, &w), 0);
    EXPECT_EQ(annoCallback(ctx, &c, &v), 0);
    EXPECT_TRUE(g_calls.empty());

    command->word_callback = {&on_word, &g_user_word};
    command->annotation_callback = {&on_annotation, &g_user_word};
    EXPECT_EQ(synthesizingWord(ctx, &w), 0);
    EXPECT_EQ(synthesizingWord(ctx, &wd), 0);
    // v holds the address of `value`, not a copy, so the next call reports -5 without v being
    // rebuilt.
    value = -5;
    EXPECT_EQ(annoCallback(ctx, &c, &v), 0);
    EXPECT_EQ(g_calls, (std::vector<Call>{{17, 0, 0, &g_user_word}, {9, 0, 0, &g_user_word},
                                          {kAnnoVolume, -5, 0, &g_user_word}}));
}

TEST_F(RuleCallbacks, PhonemeMarksCarryTheNameAndTime) {
    command->control_value = 0;  // marks off
    EXPECT_EQ(place(2, 250, 11), 0);
    EXPECT_TRUE(g_calls.empty());

    command->control_value = 1;
    ASSERT_EQ(output_set_event_callback(ctx, &on_event, &g_user_word), 1);
    // The division drops the remainder: 2750 / 1000 gives time 2.
    EXPECT_EQ(place(2, 250, 11), 0);  // "tS" at 2750 / 1000
    EXPECT_EQ(place(4, 1000, 30), 0);  // four characters fill the word
    // -3 * 1000 is -3000, which as an unsigned 32-bit number is 4294964296; divided by 1000 that
    // gives 4294964, not -3.
    EXPECT_EQ(place(1, -3, 1000), 0);  // a negative product divided unsigned
    EXPECT_EQ(place(0, 1, 1000), 0);   // "undefined" reads as "---"
    // The first character sits in the lowest byte, and unused bytes stay zero: "tS" is 0x5374.
    const std::int32_t ts = 't' | 'S' << 8;
    const std::int32_t abcd = 'a' | 'b' << 8 | 'c' << 16 | 'd' << 24;
    EXPECT_EQ(g_calls, (std::vector<Call>{{ts, 2, 1, &g_user_word},
                                          {abcd, 30, 1, &g_user_word},
                                          {'a', static_cast<std::int32_t>(0xFFFFF448u / 1000u), 1, &g_user_word},
                                          {'-' | '-' << 8 | '-' << 16, 1, 1, &g_user_word}}));
}

TEST_F(RuleCallbacks, WithoutAnEventCallbackThePhonemeMarkIsQueued) {
    command->control_value = 7;
    // Nothing is synthesized yet, so the mark is due at once.
    ASSERT_EQ(output_set_sample_callback(ctx, &on_samples, nullptr), 1);
    ASSERT_EQ(output_set_mark_callback(ctx, &on_mark, &g_user_word), 1);
    EXPECT_EQ(place(3, 100, 100), 0);  // "nh": the word holds the two characters and two zero bytes
    // on_mark is given no time, so its second number is 0 although the product comes to 10000 /
    // 1000 = 10.
    EXPECT_EQ(g_calls, (std::vector<Call>{{'n' | 'h' << 8, 0, 2, &g_user_word}}));
}

TEST_F(RuleCallbacks, PhonemeMarksThatAreRefused) {
    command->control_value = 1;
    ASSERT_EQ(output_set_event_callback(ctx, &on_event, nullptr), 1);
    EXPECT_EQ(place(5, 10, 10), 1);                 // "abcde": longer than 4
    // The one call here that is accepted: its answer is 0, and it accounts for the single entry
    // expected below.
    EXPECT_EQ(place(6, 10, 10), 0);                 // the blank reads as "' '"
    EXPECT_EQ(place(2, 10, 10, kTypeInt16), 1);     // not a token
    // Stream numbers start at 0, so kStreamCount is the first one past the end.
    EXPECT_EQ(place(2, 10, 10, kStreamCount), 1);   // no such stream
    std::int16_t a = 10;
    TypedValue ta{&a, kTypeInt16, 0};
    EXPECT_EQ(placePhonemeText(ctx, nullptr, &ta, &ta), 1);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].first, '\'' | ' ' << 8 | '\'' << 16);
}

TEST_F(RuleCallbacks, PlacePhonemeTextIsTheSameOperation) {
    command->control_value = 1;
    ASSERT_EQ(output_set_event_callback(ctx, &on_event, nullptr), 1);
    std::uint8_t record[14] = {};
    record[7] = 1;
    std::int16_t a = 500, b = 3;
    TypedValue phone{record, kStreamPhone, 0}, ta{&a, kTypeInt16, 0}, tb{&b, kTypeInt16, 0};
    EXPECT_EQ(placePhonemeText(ctx, &phone, &ta, &tb), 0);
    EXPECT_EQ(g_calls, (std::vector<Call>{{'a', 1, 1, nullptr}}));
}

void on_aux3(void* user, int word) { g_calls.push_back({word, 0, 3, user}); }
// Folds the five data pointers into two flags: `second` is 1 when the outer pair and the inner
// pair each match, `third` is 1 when the fourth is null. The 42 lets the test see that the
// callback's answer is handed back.
int on_aux4(int v, void* d1, void* d2, void* d3, void* d4, void* d5, void* user) {
    g_calls.push_back({v, d1 == d5 && d2 == d3 ? 1 : 0, d4 == nullptr ? 1 : 0, user});
    return 42;
}

TEST_F(RuleCallbacks, FurtherCallbacksAndRegistrationPrimitives) {
    std::int16_t v = 6;
    int p = 0, q = 0;
    TypedValue tv{&v, kTypeInt16, 0}, tp{&p, kTypeInt32, 0}, tq{&q, kTypeInt32, 0}, tn{nullptr, kTypeInt32, 0};
    EXPECT_EQ(callAuxCallback3(ctx, 11), 0);
    // Unlike the third auxiliary callback, which is skipped with 0 when unset, the fourth answers
    // nonzero, so a caller can tell that nothing ran.
    EXPECT_NE(callAuxCallback4(ctx, &tv, &tp, &tq, &tq, &tn, &tp), 0);  // none set
    EXPECT_TRUE(g_calls.empty());
    command->aux_callback3 = {&on_aux3, &g_user_word};
    command->aux_callback4 = {&on_aux4, &g_user_word};
    EXPECT_EQ(callAuxCallback3(ctx, 11), 0);
    // The arguments are arranged for on_aux4's flags: tp is first and last, tq second and third,
    // and tn, whose data is null, is fourth.
    EXPECT_EQ(callAuxCallback4(ctx, &tv, &tp, &tq, &tq, &tn, &tp), 42);
    EXPECT_EQ(g_calls, (std::vector<Call>{{11, 0, 3, &g_user_word}, {6, 1, 1, &g_user_word}}));

    EXPECT_EQ(registerLanguage(ctx), -1);
    EXPECT_EQ(registerPhoneme(ctx), -1);
    EXPECT_EQ(registerVoice(ctx), -1);
    EXPECT_EQ(registerSAPIVoice(ctx), 0);
}

}  // namespace
}  // namespace lorvana
